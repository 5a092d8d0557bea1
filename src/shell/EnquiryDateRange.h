#pragma once

// The From and To boxes of an enquiry's date range with its check box: a
// From date later than the To date moves the To date with it and the
// reverse, each within the other box's allowed range; the boxes are usable
// only while the check box is ticked; the defaults are today minus 91 days
// through today, today being the server's date.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

class EnquirySql;
class QAbstractButton;
class TDBDate;

class EnquiryDateRange : public QObject {
    Q_OBJECT
public:
    EnquiryDateRange(TDBDate* from, TDBDate* to, QAbstractButton* check = nullptr, QObject* parent = nullptr);

    // From today - 91 to today; `latest` (when valid) becomes both boxes' MaxDate.
    void SetDefaults(const QDate& today, bool todayIsLatest = true);
    // Today from the server's date and time.
    void SetServerDefaults(bool todayIsLatest = true);

    // The range counts: ticked (or no check box) and both dates given.
    bool InUse() const;
    QDate From() const;
    QDate To() const;
    // Adds the range of `column` when it is in use.
    void AppendTo(EnquirySql& sql, const QString& column) const;

private:
    void fromChanged();
    void toChanged();
    void checkChanged();

    QPointer<TDBDate> m_from, m_to;
    QPointer<QAbstractButton> m_check;
    bool m_moving = false;
};
