/*
 * Checks which of Cut, Copy, Paste and Delete are offered for a focused control, and what the four
 * actions then do to its text and to the clipboard. The answer depends on the kind of control, its
 * selection, its read-only state and whether the clipboard holds text. The clipboard is shared by
 * the whole program, so each test sets the text it needs before it asks. Amount boxes are the
 * special case: Paste is offered for any text, and the paste itself turns away what is not a
 * number.
 */
#include "shell/modCutCopyPasteDelete.h"

#include "LocaleGuard.h"
#include "shell/LDXOrderNo.h"
#include "shell/LDXProdCode.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextEdit>

using namespace modCutCopyPasteDelete;

namespace {

struct Enabled {
    bool cut, copy, paste, del;
    bool operator==(const Enabled&) const = default;
};
// Lets a failed comparison print four digits in the order cut, copy, paste, delete: 0100 means
// that only Copy is offered.
std::ostream& operator<<(std::ostream& o, const Enabled& e)
{
    return o << e.cut << e.copy << e.paste << e.del;
}
Enabled enabled(QWidget* w) { return {CanCut(w), CanCopy(w), CanPaste(w), CanDelete(w)}; }

TEST(EditMenu, EnablingByControlKind)
{
    // With text on the clipboard, a false for Paste can only come from the control itself.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    QLineEdit empty, selected, locked;
    selected.setText(QStringLiteral("abc"));
    selected.selectAll();
    locked.setText(QStringLiteral("abc"));
    locked.selectAll();
    locked.setReadOnly(true);
    QComboBox list, editable;
    list.addItem(QStringLiteral("One"));
    editable.setEditable(true);
    editable.setEditText(QStringLiteral("Two"));
    editable.lineEdit()->selectAll();
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("text"));
    rich.selectAll();
    QDateEdit date(QDate(2026, 12, 15));
    // The date box has no selection of its own to set; its inner line edit holds it.
    date.findChild<QLineEdit*>()->selectAll();
    QCheckBox check;
    ZqNumber number, readOnlyNumber;
    for (ZqNumber* n : {&number, &readOnlyNumber}) {
        n->setValue(1234);
        n->findChild<QLineEdit*>()->selectAll();
    }
    readOnlyNumber.setReadOnly(true);
    // Selected again after the switch to read-only, so that Copy surely has text to work on.
    readOnlyNumber.findChild<QLineEdit*>()->selectAll();
    struct Case {
        const char* what;
        QWidget* w;
        Enabled expected;
    } cases[] = {
        {"empty selection", &empty, {false, false, true, false}},
        {"selected text", &selected, {true, true, true, true}},
        {"locked text box", &locked, {false, true, false, false}},
        {"drop-down list", &list, {false, false, false, false}},
        {"editable combo", &editable, {true, true, true, true}},
        {"text edit", &rich, {true, true, true, true}},
        {"date box", &date, {true, true, true, true}},
        {"check box", &check, {false, false, false, false}},
        {"number box", &number, {true, true, true, true}},
        {"read-only number box", &readOnlyNumber, {false, true, false, false}},
        {"no control", nullptr, {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.w), c.expected) << c.what;
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(CanPaste(&selected)); // nothing to paste
}

TEST(EditMenu, ActionsOnALineEdit)
{
    QLineEdit box;
    box.setText(QStringLiteral("hello world"));
    box.setSelection(0, 5);
    EditCut(&box);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_EQ(box.text(), QStringLiteral(" world"));
    // Skips the blank that the cut left in front: of " world" the five characters from position 1
    // are "world".
    box.setSelection(1, 5);
    EditCopy(&box);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
    // Deleting must leave the clipboard alone; the paste below still brings back the copied
    // "world".
    EditDelete(&box);
    EXPECT_EQ(box.text(), QStringLiteral(" "));
    EditPaste(&box);
    EXPECT_EQ(box.text(), QStringLiteral(" world"));
}

TEST(EditMenu, NumberBoxPasteTakesOnlyAmounts)
{
    ldxtest::LocaleGuard de("de_DE");
    struct Case {
        QString clip, arrives; // the inner box's text without group separators
    } cases[] = {
        {"12abc", ""},            // not a number: nothing happens
        {"nan", ""},
        {"1.234,50 ", "1234,5"}, // separators and blanks do not arrive
        {" -7 ", "-7"},
        {"0,123456", "0,1235"},  // four decimals at most
    };
    for (const Case& c : cases) {
        ZqNumber number;
        QLineEdit* inner = number.findChild<QLineEdit*>();
        ASSERT_NE(inner, nullptr);
        QGuiApplication::clipboard()->setText(c.clip);
        EditPaste(&number);
        // The box may show group separators, so they are taken out first: 1.234,5 is compared as
        // 1234,5.
        EXPECT_EQ(inner->text().trimmed().remove(QLatin1Char('.')), c.arrives) << c.clip.toStdString();
    }
}

TEST(EditMenu, FocusInsideAWrapperControlCountsAsThatControl)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("12abc"));
    QWidget window;
    ZqNumber number(&window);
    ZqText text(&window);
    LDXProdCode code(&window);
    LDXOrderNo order(&window);
    ZqFrame frame(&window);
    QLineEdit inFrame(&frame);
    QComboBox combo(&window);
    combo.setEditable(true);
    // Each box gets selected text, so a refused Cut or Copy is due to the control around it and
    // not to a missing selection.
    for (QLineEdit* e : {text.txt(), code.box(), order.part(0), &inFrame, combo.lineEdit()}) {
        e->setText(QStringLiteral("abc"));
        e->selectAll();
    }
    struct Case {
        const char* what;
        QWidget* focused;
        Enabled expected;
    } cases[] = {
        {"text control of the library", text.txt(), {false, false, false, false}},
        {"product code control", code.box(), {false, false, false, false}},
        {"order number part", order.part(0), {false, false, false, false}},
        {"text box inside a frame", &inFrame, {true, true, true, true}},
        {"editable combo's line", combo.lineEdit(), {true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.focused), c.expected) << c.what;

    // The number box's inner editor still takes only amounts.
    QLineEdit* inner = number.findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    // The clipboard still holds 12abc. Paste is offered all the same, and the refusal comes only
    // when it is carried out.
    EXPECT_TRUE(CanPaste(inner));
    EditPaste(inner);
    EXPECT_FALSE(inner->text().contains(QStringLiteral("abc")));
}

} // namespace
