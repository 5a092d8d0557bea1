#pragma once

// The date box: the one date entry of the program. Every date field of every
// window is a TDBDate.
//
// Entry. The box shows the date in its Format ("dd/mm/yy", "mm.dd.yy",
// "yy-mm-dd", ... : two digits each of day, month and year, the year without
// century unless the format has "yyyy"); the default is the session's short
// date format without century (clsPublic::GetShortDateFormat). The text is
// typed into a mask of the format's digits: an empty box shows the mask with
// blanks ("__/__/__"). Two-digit years are read within 50 years of today.
//
// Value. A QDateTime, or Null (an invalid QVariant) when the box is empty.
// While the text is incomplete or no date, Value keeps the last date held;
// such a text is an invalid entry (IsValidEntry false). A value set by the
// program keeps its time of day as long as its date is not retyped; a typed
// date has the time 00:00. MinDate / MaxDate (Null = no limit, both
// inclusive) bound what the box accepts and what the calendar offers; a
// value set outside them by the program is shown as it is (the binding
// source clamps bound values with its own message).
//
// Drop-down calendar. The button at the right, Alt+Down, F4 or DropDown()
// open a QCalendarWidget under the box (above when there is no room). Open
// raises DropDownOpen(Cancel) first; a click on a date raises
// CalendarDateChosen(Date, Cancel): unless cancelled the box takes the date,
// raises Change and the calendar closes. Escape or a click outside closes it
// without a change. WeekdayNames ("Sun,Mon,...", Sunday first, as
// GetWeekdayNames returns them) captions the calendar's weekday columns.
//
// Events. Change on every change of the text, typed or set by the program.
// Validate(Cancel) when the focus leaves the box for a control whose
// CausesValidation property is not false (a Cancel button sets it false, so
// leaving for it validates nothing). Cancel comes in true for an invalid
// entry (incomplete text, no such date, outside MinDate..MaxDate) and false
// otherwise; the handler may change it. Cancel true keeps the focus in the
// box; false with an invalid entry puts the last date held back in the text.
//
// Members reached by name (binding source, EnableControl, InitDateControls):
// DataField, Value, Text, MinDate, MaxDate, ReadOnly, Enabled, BackColor,
// ForeColor, TabStop, Format, DisplayFormat, CausesValidation.

#include "controls/widgets/ZqControlBase.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariant>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class TDBDate : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(bool ValueIsNull READ ValueIsNull)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QVariant MinDate READ MinDate WRITE setMinDate)
    Q_PROPERTY(QVariant MaxDate READ MaxDate WRITE setMaxDate)
    Q_PROPERTY(QString Format READ Format WRITE setFormat)
    Q_PROPERTY(QString DisplayFormat READ Format WRITE setFormat)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)
    Q_PROPERTY(bool CausesValidation READ CausesValidation WRITE setCausesValidation)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString WeekdayNames READ WeekdayNames WRITE setWeekdayNames)

public:
    explicit TDBDate(QWidget* parent = nullptr);
    ~TDBDate() override;

    QVariant Value() const;
    void setValue(const QVariant& value);
    bool ValueIsNull() const { return !m_value.isValid(); }
    // The text as shown, blanks of the mask included ("__/__/__" when empty).
    QString Text() const;
    // Takes a text in the format (an empty text empties the box).
    void setText(const QString& text);
    // The text forms a date in range, or the box is empty.
    bool IsValidEntry() const;

    QVariant MinDate() const { return m_min; }
    void setMinDate(const QVariant& v);
    QVariant MaxDate() const { return m_max; }
    void setMaxDate(const QVariant& v);

    QString Format() const { return m_format; }
    // A format of day, month and year fields ("dd", "mm", "yy" or "yyyy");
    // anything else is refused (error 380).
    void setFormat(const QString& format);

    QString DataField() const { return m_dataField; }
    void setDataField(const QString& v) { m_dataField = v; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool v);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool v);
    bool TabStop() const;
    void setTabStop(bool v);
    bool CausesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool v) { m_causesValidation = v; }
    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor v);
    OleColor ForeColor() const { return m_fore; }
    void setForeColor(OleColor v);
    QString WeekdayNames() const { return m_weekdayNames; }
    void setWeekdayNames(const QString& names);

    // Opens the calendar (raises DropDownOpen first); nothing when read-only.
    void DropDown();
    void CloseUp();
    bool IsDroppedDown() const;
    // The calendar is made when it is first needed.
    QCalendarWidget* calendar() const;
    // The window the calendar drops down in (hidden when it closes).
    QWidget* dropDownWindow() const;
    QLineEdit* edit() const { return m_edit; }
    QToolButton* dropButton() const { return m_button; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

    // The date a text in the format stands for (invalid when none).
    static QDate ParseDate(const QString& text, const QString& format);
    static QString FormatDate(const QDate& date, const QString& format);

signals:
    void Change();
    void Validate(bool& Cancel);
    void DropDownOpen(bool& Cancel);
    void CalendarDateChosen(const QDate& Date, bool& Cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void applyMask();
    void showValue();
    void textEdited();
    void leaving(QWidget* next);
    void dateClicked(const QDate& date);
    bool inRange(const QDate& date) const;
    void applyColours();
    void applyWeekdayNames();
    void applyCalendarRange();
    void buildCalendar();

    QLineEdit* m_edit;
    QToolButton* m_button;
    QFrame* m_popup;
    QCalendarWidget* m_calendar = nullptr;
    QWidget* m_weekdayHeader = nullptr;
    QLabel* m_weekday[7] = {};
    QDateTime m_value;
    QVariant m_min, m_max;
    QString m_format, m_dataField, m_weekdayNames;
    bool m_readOnly = false, m_causesValidation = true, m_validating = false;
    OleColor m_back = SysColor::Window, m_fore = SysColor::WindowText;
};
