/*
 * Maps the bits of a request's style to a button list and an icon, then returns the answer code of
 * the button pressed. An installed answerer gets the request before a box is built, and its result
 * is returned as it is. The same button list serves the default button, Escape and the way back
 * from click to code.
 */
#include "platform/dialogs/MessageRoutine.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace MessageRoutine {

namespace {

Answerer& answerer()
{
    static Answerer a;
    return a;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

// The order matters: the default button is picked by index, and the last entry supplies the
// fallback answer.
std::vector<ButtonSpec> buttonsOf(int style)
{
    switch (style & 7) {
    case OKCancel:
        return {{QMessageBox::Ok, OK}, {QMessageBox::Cancel, Cancel}};
    case AbortRetryIgnore:
        return {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}};
    case YesNoCancel:
        return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
    case YesNo:
        return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}};
    case RetryCancel:
        return {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}};
    default:
        return {{QMessageBox::Ok, OK}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    // Compared as a whole field, since Exclamation (48) is Critical and Question (16 + 32) set
    // together.
    switch (style & 0x70) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

void setAnswerer(Answerer a) { answerer() = std::move(a); }

int show(const Request& request)
{
    const auto specs = buttonsOf(request.style);
    if (answerer())
        return answerer()(request);

    QMessageBox box(iconOf(request.style), request.title, request.prompt, QMessageBox::NoButton,
                    request.owner ? request.owner : QApplication::activeWindow());
    for (const auto& s : specs)
        box.addButton(s.button);
    // DefaultButton2 is 256, which shifts down to index 1, the second button. An index past the
    // list leaves the default to Qt.
    const size_t def = size_t((request.style & 0x300) >> 8);
    if (def < specs.size())
        box.setDefaultButton(specs[def].button);
    // Escape answers Cancel where there is one, else the only button.
    for (const auto& s : specs)
        if (s.answer == Cancel || specs.size() == 1)
            box.setEscapeButton(s.button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& s : specs)
        if (s.button == clicked)
            return s.answer;
    // Reached when the clicked button matches no entry; YesNo then gives No.
    return specs.back().answer;
}

} // namespace MessageRoutine
