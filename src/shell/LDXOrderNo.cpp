/*
 * Runs an order number entry made of three line edits in a row, year, serial and sub id, with
 * dashes between. Keys reach the parts through eventFilter, which filters characters, moves the
 * focus between parts and pads a part on leaving it. Text changes, typed or set by code, go
 * through partChanged, which opens later parts as earlier ones fill and signals the host when the
 * number becomes complete or stops being so. The limits in m_max, the full state and the
 * read-only, manual and PO flags are shared by these paths.
 */
#include "shell/LDXOrderNo.h"

#include "shell/modKeyFilter.h"

#include "controls/widgets/InnerEvents.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "controls/widgets/Twips.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

using Twips::px;
// The default limit of a QLineEdit, so in effect no limit.
constexpr int NoMaxLength = 32767;

} // namespace

LDXOrderNo::LDXOrderNo(QWidget* parent) : ZqControlBase(parent)
{
    // In twips, with the dashes set 15 clear of their neighbours: the year ends at 360, the dash
    // runs from 375 to 495 and the serial starts at 510.
    static const int lefts[] = {0, 510, 1440}, widths[] = {360, 780, 360};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtOrderNo%1").arg(i));
        e->setMaxLength(m_max[size_t(i)]);
        e->setGeometry(px(lefts[i]), 0, px(widths[i]), px(285));
        e->installEventFilter(this);
        auto* events = new InnerEvents(e);
        connect(events, &InnerEvents::MouseDown, this, &LDXOrderNo::MouseDown);
        connect(events, &InnerEvents::MouseMove, this, &LDXOrderNo::MouseMove);
        connect(events, &InnerEvents::MouseUp, this, &LDXOrderNo::MouseUp);
        // textChanged also fires for setText and clear, so values set by code pass the same
        // completeness check as typed ones.
        connect(e, &QLineEdit::textChanged, this, [this] { partChanged(); });
        m_parts[size_t(i)] = e;
    }
    QFont dashFont(QStringLiteral("Segoe UI"));
    dashFont.setPointSizeF(11.25);
    dashFont.setBold(true);
    for (int i = 0; i < 2; ++i) {
        auto* l = new ZqLabel(this);
        l->setObjectName(QStringLiteral("lblOrderDash%1").arg(i));
        l->setCaption(QStringLiteral("\u2013"));
        l->setAlignmentH(2); // centred
        l->setFont(dashFont);
        l->setGeometry(px(i ? 1305 : 375), 0, px(120), px(285));
        m_dashes[size_t(i)] = l;
    }
    for (int i = 1; i < 3; ++i)
        modAppPublic::EnableControl(m_parts[size_t(i)], false, true);
    resize(px(1815), px(360));
    setFocusProxy(m_parts[0]); // a host giving the control the focus starts at the year
    // An empty bag applies the defaults. This comes last because the setters it calls work on the
    // parts made above.
    ReadProperties({});
}

QFont LDXOrderNo::Font() const { return m_parts[0]->font(); }

void LDXOrderNo::setFont(const QFont& font)
{
    for (QLineEdit* e : m_parts)
        e->setFont(font);
    propertyChanged("Font");
}

QString LDXOrderNo::OrderNo() const { return m_parts[0]->text() + m_parts[1]->text(); }

// Splits the value by position: "24000123" gives year "24" and serial "000123". A longer remainder
// keeps its last six characters. An empty value clears the sub id too, while any other value
// leaves it as it was.
void LDXOrderNo::setOrderNo(const QString& value)
{
    if (value.isEmpty()) {
        for (QLineEdit* e : m_parts)
            e->clear();
        return;
    }
    m_parts[0]->setText(value.left(2));
    // Callers pass year and serial; the serial is what follows the year.
    m_parts[1]->setText(value.size() > 2 ? value.mid(2).right(6) : QString());
}

QString LDXOrderNo::OrderSubId() const { return m_parts[2]->text(); }

void LDXOrderNo::setOrderSubId(const QString& value)
{
    if (value.isEmpty())
        m_parts[2]->clear();
    else
        m_parts[2]->setText(value.size() < 2 ? value.rightJustified(2, QLatin1Char('0')) : value);
}

// Gives for example "24-000123-01", or "24-000123" for a PO number. The dashes stay even when the
// parts are empty.
QString LDXOrderNo::Formatted() const
{
    QString s = m_parts[0]->text() + QLatin1Char('-') + m_parts[1]->text();
    if (!m_po)
        s += QLatin1Char('-') + m_parts[2]->text();
    return s;
}

void LDXOrderNo::setPONumber(bool on)
{
    m_po = on;
    if (on) { // the sub id goes out of use, for good
        m_dashes[1]->hide();
        m_parts[2]->hide();
        // A limit of 0 takes the sub id out of the total in partChanged, so year and serial alone
        // can complete the number.
        m_max[2] = 0;
        m_parts[2]->setMaxLength(NoMaxLength);
    }
    propertyChanged("PONumber");
}

void LDXOrderNo::setReadOnly(bool on)
{
    m_readOnly = on;
    if (on)
        for (QLineEdit* e : m_parts)
            modAppPublic::EnableControl(e, false, false);
    else
        modAppPublic::EnableControl(m_parts[0], true, false);
    propertyChanged("ReadOnly");
}

// Opens the serial even on a read-only control. The flag also lets keys past the read-only check
// in eventFilter and switches leavePart to its manual padding.
void LDXOrderNo::IsManuallyAssigned()
{
    m_manual = true;
    modAppPublic::EnableControl(m_parts[1], true, false);
}

void LDXOrderNo::setEnabled(bool enabled) { modAppPublic::EnableControl(m_parts[1], enabled, false); }

void LDXOrderNo::ReadProperties(const QVariantMap& bag)
{
    if (bag.contains(QStringLiteral("Font"))) {
        const QFont font = bag.value(QStringLiteral("Font")).value<QFont>();
        for (QLineEdit* e : m_parts)
            e->setFont(font);
    }
    setPONumber(PropertyBag::read(bag, "PONumber", false).toBool());
    setReadOnly(PropertyBag::read(bag, "ReadOnly", false).toBool());
}

QVariantMap LDXOrderNo::WriteProperties() const
{
    QVariantMap bag;
    if (m_parts[0]->testAttribute(Qt::WA_SetFont)) // the container's font otherwise
        bag.insert(QStringLiteral("Font"), Font());
    PropertyBag::write(bag, "PONumber", m_po, false);
    PropertyBag::write(bag, "ReadOnly", m_readOnly, false);
    return bag;
}

int LDXOrderNo::indexOf(QObject* o) const
{
    for (int i = 0; i < 3; ++i)
        if (m_parts[size_t(i)] == o)
            return i;
    return -1;
}

// The serial opens once the year has two characters, the sub id only when the serial also holds
// something.
void LDXOrderNo::applyOpeningRule()
{
    const bool yearFull = m_parts[0]->text().size() >= 2;
    modAppPublic::EnableControl(m_parts[1], yearFull, true);
    modAppPublic::EnableControl(m_parts[2], yearFull && !m_parts[1]->text().isEmpty(), true);
}

void LDXOrderNo::partChanged()
{
    if (m_readOnly)
        return;
    int maxTotal = 0, len = 0;
    for (int i = 0; i < 3; ++i) {
        maxTotal += m_max[size_t(i)];
        len += int(m_parts[size_t(i)]->text().size());
    }
    // Complete means the lengths add up to the sum of the limits; with limits of 2, 6 and 2 that
    // is 10 characters.
    const bool full = len == maxTotal;
    if (full) {
        // m_full remembers the last state, so EnableControls is emitted on a change only: false on
        // becoming full, true on the first edit that breaks it.
        if (!m_full) {
            m_full = true;
            bool state = false;
            emit EnableControls(state);
        }
        return;
    }
    const bool cleared = m_full;
    m_full = false;
    applyOpeningRule();
    if (cleared) {
        bool state = true;
        emit EnableControls(state);
    }
}

void LDXOrderNo::focusPart(int index)
{
    if (index >= 0 && index < 3)
        m_parts[size_t(index)]->setFocus(Qt::OtherFocusReason);
}

// Tidies a part as the focus leaves it. Its setText calls run partChanged again, so padding alone
// can complete the number.
void LDXOrderNo::leavePart(int i)
{
    QLineEdit* e = m_parts[size_t(i)];
    const int max = m_max[size_t(i)];
    if (m_manual) {
        if (e->text().isEmpty())
            return;
        // With a limit of 6, "42" becomes "000042"; a serial of zeros only is then emptied.
        if (e->text().size() < max)
            e->setText(e->text().rightJustified(max, QLatin1Char('0')));
        if (e->text() == QLatin1String("000000"))
            e->clear();
        return;
    }
    if (e->text().isEmpty()) {
        // Emptying a part empties those after it, so no serial stays behind without its year.
        for (int j = i + 1; j < 3; ++j)
            m_parts[size_t(j)]->clear();
        return;
    }
    // The year is not padded here: a lone digit stays as typed.
    if (i == 0)
        return;
    if (e->text().trimmed().isEmpty())
        e->clear();
    else if (e->text().size() < max)
        e->setText(e->text().rightJustified(max, QLatin1Char('0')));
}

bool LDXOrderNo::eventFilter(QObject* watched, QEvent* event)
{
    const int i = indexOf(watched);
    if (i < 0)
        return ZqControlBase::eventFilter(watched, event);
    QLineEdit* e = m_parts[size_t(i)];
    // Taken before the edit handles the key. Selected text does not count as being at the start,
    // so Backspace first deletes a selection and only a later press steps back.
    const bool atStart = e->cursorPosition() == 0 && !e->hasSelectedText();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Left || k->key() == Qt::Key_Up) && !m_readOnly && i > 0 && atStart) {
            focusPart(i - 1);
            return true;
        }
        if (m_readOnly && !m_manual)
            return false; // the parts are locked
        const int ascii = KeyAscii(k);
        if (ascii != 0 &&
            modAppPublic::FilterTextKey(ascii, true, false, true, false, false, false, false, false) == 0)
            return true; // swallowed without a sound
        if (k->key() == Qt::Key_Backspace && !m_manual && i > 0 && atStart) {
            QLineEdit* prev = m_parts[size_t(i - 1)];
            // The focus moves before the text is cut, because FocusIn selects the whole part and
            // shortening the year closes the serial being left. From an empty serial, a year of
            // "24" becomes "2" with the cursor at its end.
            focusPart(i - 1);
            if (!prev->text().isEmpty()) {
                prev->setText(prev->text().chopped(1));
                prev->setCursorPosition(int(prev->text().size()));
            }
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        // The last part in use has no successor to move on to: the sub id normally, the serial for
        // a PO number.
        if (m_readOnly || (i == 2 && !m_po) || (i == 1 && m_po))
            return false;
        // Must run before the focus moves, as a disabled part cannot take it, and partChanged
        // skips this rule when the number is full.
        applyOpeningRule();
        const int max = m_max[size_t(i)];
        // On release the typed character is already in the text, so a filled part passes the focus
        // on, but only with the cursor at its end.
        if (max > 0 && e->text().size() == max && e->cursorPosition() == max && !e->hasSelectedText())
            focusPart(i + 1);
        return false;
    }
    case QEvent::FocusIn:
        if (!m_readOnly || m_manual)
            e->selectAll();
        return false;
    case QEvent::FocusOut: {
        // Another window or a menu taking the focus does not leave the part.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            leavePart(i);
        return false;
    }
    default:
        return false;
    }
}

// Only the heights follow the control; positions and widths stay as the constructor set them.
void LDXOrderNo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QLineEdit* e : m_parts)
        e->resize(e->width(), height());
    for (ZqLabel* l : m_dashes)
        l->resize(l->width(), height());
}
