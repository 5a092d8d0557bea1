/*
 * Keeps two date boxes in order and turns them into a condition of a search. A change of one box
 * runs its handler, which moves the other box when From has passed To. m_moving is set around
 * these moves so that the second box's Change does not start the opposite handler. The check box
 * decides whether the boxes are enabled and whether AppendTo adds anything.
 */
#include "shell/EnquiryDateRange.h"

#include "controls/widgets/TDBDate.h"
#include "services/modDatabase.h"
#include "shell/EnquirySql.h"

#include <QAbstractButton>

namespace {

QDate dateOf(const TDBDate* box) { return box ? box->Value().toDateTime().date() : QDate(); }

// The date within the box's allowed range.
QDate clamped(const TDBDate* box, QDate d)
{
    // An invalid bound means no limit on that side. The upper bound is applied last and so wins.
    const QDate lo = box->MinDate().toDateTime().date(), hi = box->MaxDate().toDateTime().date();
    if (lo.isValid() && d < lo)
        d = lo;
    if (hi.isValid() && d > hi)
        d = hi;
    return d;
}

} // namespace

// Without a parent the object belongs to the From box and is destroyed with it.
EnquiryDateRange::EnquiryDateRange(TDBDate* from, TDBDate* to, QAbstractButton* check, QObject* parent)
    : QObject(parent ? parent : from), m_from(from), m_to(to), m_check(check)
{
    connect(from, &TDBDate::Change, this, &EnquiryDateRange::fromChanged);
    connect(to, &TDBDate::Change, this, &EnquiryDateRange::toChanged);
    if (check) {
        connect(check, &QAbstractButton::toggled, this, &EnquiryDateRange::checkChanged);
        // The signal reports changes only, so the boxes take their starting state here. Without a
        // check box their enabled state is left alone.
        checkChanged();
    }
}

void EnquiryDateRange::SetDefaults(const QDate& today, bool todayIsLatest)
{
    if (todayIsLatest) {
        m_from->setMaxDate(QDateTime(today, QTime(0, 0)));
        m_to->setMaxDate(QDateTime(today, QTime(0, 0)));
    }
    // Both values are set under the flag, or a new From later than the old To would first move To.
    m_moving = true;
    m_from->setValue(QDateTime(today.addDays(-91), QTime(0, 0)));
    m_to->setValue(QDateTime(today, QTime(0, 0)));
    m_moving = false;
}

void EnquiryDateRange::SetServerDefaults(bool todayIsLatest)
{
    SetDefaults(modDatabase::GetServerDateTime().date(), todayIsLatest);
}

bool EnquiryDateRange::InUse() const
{
    return (!m_check || m_check->isChecked()) && From().isValid() && To().isValid();
}

QDate EnquiryDateRange::From() const { return dateOf(m_from); }
QDate EnquiryDateRange::To() const { return dateOf(m_to); }

void EnquiryDateRange::AppendTo(EnquirySql& sql, const QString& column) const
{
    if (InUse())
        sql.AndDateRange(column, From(), To());
}

void EnquiryDateRange::fromChanged()
{
    if (m_moving || !m_from || !m_to)
        return;
    const QDate from = From(), to = To();
    // Equal dates stay as they are, a range of one day.
    if (from.isValid() && to.isValid() && from > to) {
        m_moving = true;
        m_to->setValue(QDateTime(clamped(m_to, from), QTime(0, 0)));
        m_moving = false;
    }
}

void EnquiryDateRange::toChanged()
{
    if (m_moving || !m_from || !m_to)
        return;
    const QDate from = From(), to = To();
    if (from.isValid() && to.isValid() && to < from) {
        m_moving = true;
        m_from->setValue(QDateTime(clamped(m_from, to), QTime(0, 0)));
        m_moving = false;
    }
}

void EnquiryDateRange::checkChanged()
{
    const bool on = m_check && m_check->isChecked();
    if (m_from)
        m_from->setEnabled(on);
    if (m_to)
        m_to->setEnabled(on);
}
