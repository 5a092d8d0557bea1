/*
 * A date box made of a masked line edit, a button and a calendar popup that share m_value. The
 * format string drives it: splitFormat breaks it into fields, from which applyMask builds the
 * input mask and ParseDate and FormatDate convert. Typing reaches m_value through textEdited once
 * the text is a complete date in range; setValue and a calendar click set m_value and rewrite the
 * text through showValue. Losing the focus runs leaving, which checks the entry and emits
 * Validate. The calendar is built on first use, so its range and weekday names are stored and
 * applied when it exists.
 */
#include "controls/widgets/TDBDate.h"

#include "platform/base/LdxError.h"
#include "platform/base/YearWindow.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int InvalidPropertyValue = 380;

// The grid's date cells edit with the date box (the control library is loaded as a whole).
[[maybe_unused]] const bool gridDateCells = [] {
    // Registered while static objects are initialised; the constant exists just to make this call.
    // The grid gets a plain QWidget and need not know the class.
    FlexGrid::SetDateEditorFactory([](QWidget* parent) {
        auto* box = new TDBDate(parent);
        box->setObjectName(QStringLiteral("c1dCell"));
        return static_cast<QWidget*>(box);
    });
    return true;
}();

// The fields of a date format in their order: 'd', 'm' or 'y' with its
// width, and the separator after each but the last.
struct DateFields {
    QChar kind[3];
    int width[3] = {};
    QString separator[2];
    // Set only when the whole format was used up; when false, the other members may be half
    // filled.
    bool valid = false;
};

// Accepts day, month and year once each in any order and either case: two letters for day and
// month, two or four for the year, with one separator character between them. "dd/mm/yyyy" gives
// widths 2, 2, 4; "d/m/yy" and "dd/mmm/yy" stay invalid.
DateFields splitFormat(const QString& format)
{
    DateFields f;
    int field = 0;
    qsizetype i = 0;
    QString seen;
    while (i < format.size() && field < 3) {
        const QChar c = format.at(i).toLower();
        if (c != u'd' && c != u'm' && c != u'y')
            return f;
        qsizetype j = i;
        while (j < format.size() && format.at(j).toLower() == c)
            ++j;
        const int width = int(j - i);
        if (seen.contains(c) || (c == u'y' ? (width != 2 && width != 4) : width != 2))
            return f;
        seen += c;
        f.kind[field] = c;
        f.width[field] = width;
        i = j;
        if (field < 2) {
            // The separator must not be a letter or digit, since it could not be told from a field
            // or from what is typed.
            if (i >= format.size() || format.at(i).isLetterOrNumber())
                return f;
            f.separator[field] = format.at(i);
            ++i;
        }
        ++field;
    }
    // Also refuses a format with text left over after the third field.
    f.valid = field == 3 && i == format.size();
    return f;
}

QString defaultFormat()
{
    if (clsPublic* pub = GetSharedPublic())
        return pub->GetShortDateFormat(sdfWithoutCentury);
    return QStringLiteral("dd/mm/yy");
}

// Turns the accepted kinds of input into a date and time. Null, empty text and text that is not an
// ISO date give an invalid result, which the class treats as "no date".
QDateTime toDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        QDateTime d = QDateTime::fromString(s, Qt::ISODate);
        // A bare date counts as midnight of that day.
        if (!d.isValid())
            d = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
        return d;
    }
    return v.toDateTime();
}

} // namespace

TDBDate::TDBDate(QWidget* parent)
    : ZqControlBase(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
    , m_popup(new QFrame(this, Qt::Popup))
    , m_format(defaultFormat())
{
    // Focus given to the control goes to the line edit; its keys and focus loss come back through
    // the event filter.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_edit->setObjectName(QStringLiteral("txtDate"));
    m_edit->installEventFilter(this);
    m_button->setObjectName(QStringLiteral("cmdDropDown"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &TDBDate::DropDown);

    m_popup->setObjectName(QStringLiteral("fraCalendar"));
    m_popup->setFrameShape(QFrame::Box);

    // textChanged fires for typing and for setText, textEdited only for typing. Change therefore
    // covers both, while text written by showValue is not parsed again.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(m_edit, &QLineEdit::textEdited, this, &TDBDate::textEdited);
    applyMask();
    applyColours();
    resize(90, 21);
}

TDBDate::~TDBDate() = default;

QCalendarWidget* TDBDate::calendar() const
{
    // The getter builds the calendar if need be, so its result is not null even before the first
    // drop-down.
    const_cast<TDBDate*>(this)->buildCalendar();
    return m_calendar;
}

QWidget* TDBDate::dropDownWindow() const { return m_popup; }

void TDBDate::buildCalendar()
{
    if (m_calendar)
        return;
    auto* box = new QVBoxLayout(m_popup);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);
    m_weekdayHeader = new QWidget(m_popup);
    auto* header = new QHBoxLayout(m_weekdayHeader);
    header->setContentsMargins(0, 2, 0, 2);
    header->setSpacing(0);
    for (QLabel*& label : m_weekday) {
        label = new QLabel(m_weekdayHeader);
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label, 1);
    }
    m_weekdayHeader->hide();
    box->addWidget(m_weekdayHeader);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calDropDown"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    box->addWidget(m_calendar);
    // clicked covers the mouse, activated the Enter key.
    connect(m_calendar, &QCalendarWidget::clicked, this, &TDBDate::dateClicked);
    connect(m_calendar, &QCalendarWidget::activated, this, &TDBDate::dateClicked);
    // A range or weekday names set before the calendar existed were only stored, so they are
    // applied now.
    applyCalendarRange();
    applyWeekdayNames();
}

// --- value and text ---------------------------------------------------------

QVariant TDBDate::Value() const { return m_value.isValid() ? QVariant(m_value) : QVariant(); }

void TDBDate::setValue(const QVariant& value)
{
    // Stored before the text is written, because the new text emits Change and a handler may then
    // ask for Value.
    m_value = toDateTime(value);
    showValue();
}

// displayText keeps the mask's blanks, as in "12/0_/__", so each field stays in its place for
// ParseDate; text() would drop them.
QString TDBDate::Text() const { return m_edit->displayText(); }

void TDBDate::setText(const QString& text)
{
    // Text without a digit, such as an empty string or bare separators, clears the date.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        setValue(QVariant());
        return;
    }
    m_edit->setText(text);
    // setText raises no textEdited, so the parsing is started by hand.
    textEdited();
}

bool TDBDate::IsValidEntry() const
{
    const QString digits = m_edit->text();
    bool empty = true;
    for (QChar c : digits)
        if (c.isDigit())
            empty = false;
    // An empty box is a valid entry; anything typed must be a complete date within the limits.
    if (empty)
        return true;
    const QDate d = ParseDate(Text(), m_format);
    return d.isValid() && inRange(d);
}

void TDBDate::showValue()
{
    if (m_value.isValid())
        m_edit->setText(FormatDate(m_value.date(), m_format));
    else
        m_edit->clear();
}

void TDBDate::textEdited()
{
    bool empty = true;
    for (QChar c : m_edit->text())
        if (c.isDigit())
            empty = false;
    if (empty) {
        m_value = {};
        return;
    }
    const QDate d = ParseDate(Text(), m_format);
    // An incomplete or out-of-range entry leaves m_value at the last good date, which leaving can
    // show again. The same date is not assigned anew, so a time of day in m_value survives.
    if (d.isValid() && inRange(d) && (!m_value.isValid() || m_value.date() != d))
        m_value = QDateTime(d, QTime(0, 0));
}

bool TDBDate::inRange(const QDate& date) const
{
    // Compared by date only, so a maximum of 5 March 10:00 still admits the whole of 5 March. A
    // missing limit leaves that side open.
    const QDateTime lo = toDateTime(m_min), hi = toDateTime(m_max);
    return (!lo.isValid() || date >= lo.date()) && (!hi.isValid() || date <= hi.date());
}

void TDBDate::setMinDate(const QVariant& v)
{
    // Stored either as a valid date and time or as an invalid variant, so input that is no date
    // removes the limit.
    m_min = toDateTime(v).isValid() ? QVariant(toDateTime(v)) : QVariant();
    applyCalendarRange();
}

void TDBDate::setMaxDate(const QVariant& v)
{
    m_max = toDateTime(v).isValid() ? QVariant(toDateTime(v)) : QVariant();
    applyCalendarRange();
}

void TDBDate::applyCalendarRange()
{
    if (!m_calendar)
        return;
    const QDateTime lo = toDateTime(m_min), hi = toDateTime(m_max);
    m_calendar->setDateRange(lo.isValid() ? lo.date() : QDate(100, 1, 1), hi.isValid() ? hi.date() : QDate(9999, 12, 31));
}

// --- format -----------------------------------------------------------------

void TDBDate::setFormat(const QString& format)
{
    // Checked before anything changes, so a refused format leaves the old format, mask and text in
    // place.
    if (!splitFormat(format).valid)
        throw LdxError(InvalidPropertyValue, QStringLiteral("TDBDate.Format"), QStringLiteral("Invalid property value"));
    m_format = format;
    // The mask goes first, since the text that showValue writes has to fit it.
    applyMask();
    showValue();
}

void TDBDate::applyMask()
{
    const DateFields f = splitFormat(m_format);
    QString mask;
    for (int i = 0; i < 3; ++i) {
        // "dd/mm/yy" becomes 99\/99\/99;_ with '_' as the blank. The backslash keeps a separator
        // literal even if it has a meaning in masks.
        mask += QString(f.width[i], u'9');
        if (i < 2)
            mask += u'\\' + f.separator[i];
    }
    m_edit->setInputMask(mask + QStringLiteral(";_"));
}

// Reads the fields at fixed widths, so "05/03/24" with "dd/mm/yy" gives day 5, month 3 and the
// year WindowedYear(24). A blank in a field, a wrong separator or text left over gives an invalid
// date.
QDate TDBDate::ParseDate(const QString& text, const QString& format)
{
    const DateFields f = splitFormat(format);
    if (!f.valid)
        return {};
    int day = 0, month = 0, year = 0;
    qsizetype pos = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = text.mid(pos, f.width[i]);
        if (part.size() != f.width[i])
            return {};
        for (QChar c : part)
            if (!c.isDigit())
                return {};
        const int n = part.toInt();
        if (f.kind[i] == u'd')
            day = n;
        else if (f.kind[i] == u'm')
            month = n;
        else
            year = f.width[i] == 2 ? WindowedYear(n) : n;
        pos += f.width[i];
        if (i < 2) {
            if (text.mid(pos, 1) != f.separator[i])
                return {};
            ++pos;
        }
    }
    if (pos != text.size())
        return {};
    // QDate refuses impossible days such as 31 February and comes out invalid.
    return QDate(year, month, day);
}

// The reverse of ParseDate: 5 March 2024 with "dd/mm/yy" gives "05/03/24". An invalid date or
// format gives an empty string.
QString TDBDate::FormatDate(const QDate& date, const QString& format)
{
    const DateFields f = splitFormat(format);
    if (!f.valid || !date.isValid())
        return {};
    QString out;
    for (int i = 0; i < 3; ++i) {
        int n = f.kind[i] == u'd' ? date.day() : (f.kind[i] == u'm' ? date.month() : date.year());
        // A two-digit year keeps only its last two digits, and 2005 is padded to "05" below.
        if (f.kind[i] == u'y' && f.width[i] == 2)
            n %= 100;
        out += QStringLiteral("%1").arg(n, f.width[i], 10, QLatin1Char('0'));
        if (i < 2)
            out += f.separator[i];
    }
    return out;
}

// --- state and look -----------------------------------------------------------

void TDBDate::setReadOnly(bool v)
{
    m_readOnly = v;
    m_edit->setReadOnly(v);
    m_button->setEnabled(!v);
    // dateClicked does not look at m_readOnly, so an open calendar has to be closed or a click
    // would still change the date.
    if (v)
        CloseUp();
    propertyChanged("ReadOnly");
}

void TDBDate::setEnabled(bool v)
{
    QWidget::setEnabled(v);
    if (!v)
        CloseUp();
}

bool TDBDate::TabStop() const { return m_edit->focusPolicy() != Qt::NoFocus && focusPolicy() != Qt::NoFocus; }

void TDBDate::setTabStop(bool v)
{
    const Qt::FocusPolicy policy = v ? Qt::StrongFocus : Qt::ClickFocus;
    setFocusPolicy(policy);
    m_edit->setFocusPolicy(policy);
}

void TDBDate::setBackColor(OleColor v)
{
    m_back = v;
    applyColours();
}

void TDBDate::setForeColor(OleColor v)
{
    m_fore = v;
    applyColours();
}

void TDBDate::applyColours() { setColours(m_edit, m_back, m_fore); }

void TDBDate::setWeekdayNames(const QString& names)
{
    m_weekdayNames = names;
    applyWeekdayNames();
}

void TDBDate::applyWeekdayNames()
{
    if (!m_calendar)
        return;
    const QStringList names = m_weekdayNames.split(u',');
    // Own names need exactly seven entries; any other count brings back the calendar's short day
    // names.
    const bool own = names.size() == 7;
    m_calendar->setHorizontalHeaderFormat(own ? QCalendarWidget::NoHorizontalHeader
                                              : QCalendarWidget::ShortDayNames);
    m_weekdayHeader->setVisible(own);
    if (!own)
        return;
    const int first = int(m_calendar->firstDayOfWeek()); // 1 Monday .. 7 Sunday
    // The list starts with Sunday. With Monday as first day (1) the first column takes entry 1 and
    // the last takes (1 + 6) % 7 = 0, Sunday; with Sunday first (7) the first column takes entry
    // 0.
    for (int i = 0; i < 7; ++i)
        m_weekday[i]->setText(names.at((first + i) % 7).trimmed());
}

void TDBDate::resizeEvent(QResizeEvent*)
{
    // The button is a square as wide as the box is high: at 90 by 21 the edit gets 69 and the
    // button 21.
    const int b = height();
    m_edit->setGeometry(0, 0, std::max(0, width() - b), height());
    m_button->setGeometry(width() - b, 0, b, height());
}

void TDBDate::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_edit->setFont(font());
    ZqControlBase::changeEvent(event);
}

// --- calendar -------------------------------------------------------------------

void TDBDate::DropDown()
{
    if (m_readOnly || !isEnabled() || IsDroppedDown())
        return;
    bool cancel = false;
    // A handler can set cancel to keep the calendar closed; this comes before the calendar is
    // built.
    emit DropDownOpen(cancel);
    if (cancel)
        return;
    const QDate shown = m_value.isValid() ? m_value.date() : QDate::currentDate();
    buildCalendar();
    m_calendar->setSelectedDate(shown);
    m_popup->adjustSize();
    const QSize size = m_popup->sizeHint();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Opens below the box, and above it only if it would pass the bottom of the screen and
        // fits on top. With the box at 1000 to 1021, a popup 200 high and the screen ending at
        // 1039, 1221 is too low and it moves up to 800.
        if (at.y() + size.height() > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - size.height() >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TDBDate::CloseUp() { m_popup->hide(); }

bool TDBDate::IsDroppedDown() const { return m_popup->isVisible(); }

void TDBDate::dateClicked(const QDate& date)
{
    bool cancel = false;
    emit CalendarDateChosen(date, cancel);
    // A cancelled choice leaves the popup open and the value as it was.
    if (cancel)
        return;
    CloseUp();
    // Choosing the day already set keeps m_value with its time of day; another day starts at
    // midnight.
    m_value = m_value.isValid() && m_value.date() == date ? m_value : QDateTime(date, QTime(0, 0));
    showValue();
    m_edit->setFocus(Qt::PopupFocusReason);
}

// --- focus and keys ---------------------------------------------------------------

bool TDBDate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // F4 and Alt+Down open the calendar and are used up here, so the line edit does not
            // see them.
            if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                DropDown();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a popup or switching to another window is not leaving the box, so neither
            // starts validation.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                leaving(QApplication::focusWidget());
        }
    }
    return ZqControlBase::eventFilter(watched, event);
}

void TDBDate::leaving(QWidget* next)
{
    // m_validating stops a second round when a Validate handler moves the focus itself. Moving to
    // the box's own parts or its calendar does not count as leaving.
    if (m_validating || (next && (next == this || isAncestorOf(next) || m_popup->isAncestorOf(next))))
        return;
    if (!CausesValidationOf(next))
        return;
    m_validating = true;
    // An invalid entry starts out cancelled, and the Validate handler may clear the flag to let
    // the user go or set it for a valid date.
    bool cancel = !IsValidEntry();
    const bool invalid = cancel;
    emit Validate(cancel);
    m_validating = false;
    if (cancel) {
        QPointer<QLineEdit> edit(m_edit);
        // Waits until the running focus change is over; the guarded pointer covers an edit
        // destroyed in the meantime.
        QTimer::singleShot(0, this, [edit] {
            if (edit)
                edit->setFocus(Qt::OtherFocusReason);
        });
    } else if (invalid) {
        // The handler let an invalid entry pass, so the text goes back to the last good date, or
        // to blank without one.
        showValue();
    }
}

// --- persistence ----------------------------------------------------------------

void TDBDate::ReadProperties(const QVariantMap& bag)
{
    // Read first: a bad format throws before any other property is changed. The setters are used
    // so that mask, text, calendar and button follow.
    setFormat(PropertyBag::read(bag, "Format", defaultFormat()).toString());
    setMinDate(PropertyBag::read(bag, "MinDate", {}));
    setMaxDate(PropertyBag::read(bag, "MaxDate", {}));
    setDataField(PropertyBag::read(bag, "DataField", QString()).toString());
    setReadOnly(PropertyBag::read(bag, "ReadOnly", false).toBool());
    setCausesValidation(PropertyBag::read(bag, "CausesValidation", true).toBool());
    setBackColor(PropertyBag::read(bag, "BackColor", SysColor::Window).toUInt());
    setForeColor(PropertyBag::read(bag, "ForeColor", SysColor::WindowText).toUInt());
}

QVariantMap TDBDate::WriteProperties() const
{
    QVariantMap bag;
    // Names and defaults repeat those in ReadProperties and have to be changed together with them.
    // The date itself is not stored.
    PropertyBag::write(bag, "Format", m_format, defaultFormat());
    PropertyBag::write(bag, "MinDate", m_min, {});
    PropertyBag::write(bag, "MaxDate", m_max, {});
    PropertyBag::write(bag, "DataField", m_dataField, QString());
    PropertyBag::write(bag, "ReadOnly", m_readOnly, false);
    PropertyBag::write(bag, "CausesValidation", m_causesValidation, true);
    PropertyBag::write(bag, "BackColor", m_back, SysColor::Window);
    PropertyBag::write(bag, "ForeColor", m_fore, SysColor::WindowText);
    return bag;
}
