/*
 * Maps a focused widget to the control it belongs to, then reads or replaces that control's
 * selection. targetOf works out the kind of control and whether it can be edited. The Can
 * functions test that result, while the Edit functions act without asking them, so a caller has to
 * ask first. A widget of no known kind gives an empty Target, on which setSelText does nothing.
 */
#include "shell/modCutCopyPasteDelete.h"

#include "shell/LDXOrderNo.h"
#include "controls/widgets/ZqNumber.h"
#include "shell/modExcel.h"
#include "platform/base/Money.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace modCutCopyPasteDelete {
namespace {

// The kinds of editable controls and how each is asked.
struct Target {
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;
    ZqNumber* number = nullptr;
    bool known = false, editable = false;

    QString selText() const
    {
        if (line)
            return line->selectedText();
        if (rich)
            return rich->textCursor().selectedText();
        if (plain)
            return plain->textCursor().selectedText();
        if (number)
            return number->SelText();
        return {};
    }
    // In the Qt editors an insert replaces the selection, so empty text deletes it; with nothing
    // selected the text goes in at the cursor.
    void setSelText(const QString& t) const
    {
        if (line)
            line->insert(t);
        else if (rich)
            rich->textCursor().insertText(t);
        else if (plain)
            plain->textCursor().insertText(t);
        else if (number)
            number->setSelText(t);
    }
};

// The control that a focused widget belongs to: a wrapper control whose
// focus goes to the widget (number, text and product code boxes, combo and
// date boxes), or the order number control of a part; else the widget.
QWidget* controlOf(QWidget* w)
{
    // Climbs one parent at a time, so nested wrappers are passed too: when a parent hands its
    // focus to w, the parent becomes w and is tested in turn. It ends at a parent that does not,
    // or once w is a window.
    while (w && !w->isWindow()) {
        QWidget* p = w->parentWidget();
        if (!p || (p->focusProxy() != w && !qobject_cast<LDXOrderNo*>(p)))
            break;
        w = p;
    }
    return w;
}

Target targetOf(QWidget* control)
{
    Target t;
    QWidget* w = controlOf(control);
    if (!w)
        return t;
    if (auto* n = qobject_cast<ZqNumber*>(w)) {
        t.number = n;
        t.known = true;
        t.editable = !n->ReadOnly();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        t.known = true;
        // Null for a combo box that is not editable: the control stays known, but selText() is
        // then empty, so cut and copy are refused as well.
        t.line = c->lineEdit();
        t.editable = c->isEditable() && t.line && !t.line->isReadOnly();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) { // date boxes
        t.known = true;
        t.line = s->findChild<QLineEdit*>();
        t.editable = !s->isReadOnly() && t.line;
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        t.known = true;
        t.line = l;
        t.editable = !l->isReadOnly();
    } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
        t.known = true;
        t.rich = r;
        t.editable = !r->isReadOnly();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        t.known = true;
        t.plain = p;
        t.editable = !p->isReadOnly();
    }
    return t;
}

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

} // namespace

bool CanCut(QWidget* control)
{
    const Target t = targetOf(control);
    return t.known && !t.selText().isEmpty() && t.editable;
}

bool CanCopy(QWidget* control)
{
    const Target t = targetOf(control);
    return t.known && !t.selText().isEmpty();
}

bool CanPaste(QWidget* control)
{
    if (clipboard()->text().isEmpty())
        return false;
    const Target t = targetOf(control);
    return t.known && t.editable;
}

bool CanDelete(QWidget* control) { return CanCut(control); }

void EditCopy(QWidget* control)
{
    clipboard()->clear();
    clipboard()->setText(targetOf(control).selText());
}

void EditCut(QWidget* control)
{
    // Copy first: the next step removes the selection that the copy reads.
    EditCopy(control);
    targetOf(control).setSelText(QString());
}

void EditDelete(QWidget* control) { targetOf(control).setSelText(QString()); }

void EditPaste(QWidget* control)
{
    const Target t = targetOf(control);
    const QString text = clipboard()->text();
    if (t.number) {
        double dummy = 0;
        // The text has to pass both this test and Money's own parsing; if either refuses it, the
        // number box is left as it was. Only the parsed amount goes in, so spaces around a copied
        // number are dropped.
        if (!ParseRegionalNumber(text, dummy))
            return;
        const QLocale loc;
        const auto amount = Money::tryFromString(QStringView(text).trimmed(), loc.decimalPoint().at(0),
                                                 loc.groupSeparator().at(0));
        if (amount)
            t.number->setSelText(amount->toPlainString(loc.decimalPoint().at(0)));
        return;
    }
    t.setSelText(text);
}

} // namespace modCutCopyPasteDelete
