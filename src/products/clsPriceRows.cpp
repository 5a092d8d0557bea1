/*
 * Applies the price row rules to rows that the caller owns; the object itself holds only the load
 * time and the band codes. EnteredBand, TypedStart and CheckPrice turn typed text into row values,
 * while IsEditable and Marks tell how a row is to be shown. Before a save, CheckRows looks for
 * missing or repeated starts, and SavedStart then gives the time to store.
 */
#include "products/clsPriceRows.h"

#include "controls/widgets/TDBDate.h"

#include <cmath>
#include <limits>

namespace {

bool sameBand(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const Money MaxPrice = Money::fromString(u"999999.99");

// The day of a row without a start.
constexpr qint64 NoDay = std::numeric_limits<qint64>::min();

} // namespace

clsPriceRows::clsPriceRows(const QDateTime& loadTime, const QStringList& bandCodes) : m_loadTime(loadTime), m_bands(bandCodes)
{
}

QString clsPriceRows::PriceBandPosition(const QString& code, int position) const
{
    if (!code.isEmpty()) {
        for (int i = 0; i < m_bands.size(); ++i)
            if (sameBand(m_bands[i], code))
                return QString::number(i + 1);
        return QString();
    }
    return position >= 1 && position <= m_bands.size() ? m_bands[position - 1] : QString();
}

QString clsPriceRows::EnteredBand(const QString& value) const
{
    // An exact code is tried before a number, so with the bands "A", "2", "B" the entry "2" means
    // the band coded "2", while "3" means "B".
    const QString text = value.trimmed();
    if (text.isEmpty() || m_bands.contains(text))
        return text;
    bool number = false;
    const double ordinal = text.toDouble(&number);
    // The size is checked before the cast, so a huge number never reaches int. "1.5" and "nan"
    // fail the floor test; "-1" gets through but finds no band at that position.
    if (number)
        return ordinal == std::floor(ordinal) && std::abs(ordinal) <= m_bands.size() ? PriceBandPosition({}, int(ordinal))
                                                                                     : QString();
    // Goes by way of the ordinal to get the code as the list spells it: "b" finds "3", which gives
    // "B". An unknown code turns into 0 and so into an empty text.
    return PriceBandPosition({}, PriceBandPosition(text).toInt());
}

bool clsPriceRows::IsFuture(const PriceRow& row) const
{
    // Compares days only: a saved price starting later on the load day already counts as started.
    return row.saved && row.start.isValid() && row.start.date() > LoadDay();
}

bool clsPriceRows::IsEditable(const PriceRow& row, Column column) const
{
    switch (column) {
    case BandNameColumn:
        return false;
    case BandColumn:
    case StartColumn:
        return !row.saved;
    case PriceColumn:
        return IsChangeable(row);
    }
    return false;
}

bool clsPriceRows::StartHasCalendar(const PriceRow& row) const
{
    return !row.saved && (!row.band.isEmpty() || m_bands.size() <= 1);
}

std::vector<int> clsPriceRows::Marks(const std::vector<PriceRow>& rows) const
{
    std::vector<int> marks(rows.size(), NoMark);
    if (rows.empty())
        return marks;
    QString lastCurrent;
    bool anyCurrent = false;
    // The last row is left to the code below. For one band with a future start, then March, then
    // January, the marks are 1, 2, 0: future rows do not touch lastCurrent. anyCurrent is needed
    // because an empty lastCurrent would otherwise match a first row with an empty band.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const PriceRow& r = rows[i];
        if (IsChangeable(r)) {
            marks[i] = DeleteMark;
        } else if (!anyCurrent || !sameBand(r.band, lastCurrent)) {
            marks[i] = CurrentMark;
            lastCurrent = r.band;
            anyCurrent = true;
        }
    }
    const PriceRow& blank = rows.back();
    const bool holdsValue = !blank.band.isEmpty() || blank.start.isValid()
                            || (blank.price.isValid() && !blank.price.isNull());
    if (!blank.saved && holdsValue)
        marks.back() = DeleteMark;
    return marks;
}

bool clsPriceRows::NeedsFurtherBlankRow(const std::vector<PriceRow>& rows)
{
    return !rows.empty() && !rows.back().saved && !rows.back().band.isEmpty();
}

QDateTime clsPriceRows::StartOfDay(const QDate& day) const
{
    if (day == LoadDay())
        return QDateTime(day, m_loadTime.time());
    return QDateTime(day, QTime(0, 0, 1));
}

QDateTime clsPriceRows::TypedStart(const QString& text, const QString& format, bool* beforeLoadDay) const
{
    // Tells the two invalid results apart: true for a real date before the load day, false for a
    // text that is no date. It is reset first so that an old value cannot survive.
    if (beforeLoadDay)
        *beforeLoadDay = false;
    const QDate day = TDBDate::ParseDate(text.trimmed(), format);
    if (!day.isValid())
        return {};
    if (day < LoadDay()) {
        if (beforeLoadDay)
            *beforeLoadDay = true;
        return {};
    }
    return StartOfDay(day);
}

clsPriceRows::PriceCheck clsPriceRows::CheckPrice(const QString& text, QVariant& value, QChar decimalSeparator,
                                                   QChar groupSeparator)
{
    // value is set only together with PriceValid and keeps its old content otherwise.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = QVariant();
        return PriceValid;
    }
    const auto number = Money::tryFromString(t, decimalSeparator, groupSeparator);
    if (!number)
        return PriceInvalid;
    // The limits apply to the rounded price: 999999.994 is accepted as 999999.99 and -0.004 as 0,
    // but 999999.996 becomes 1000000.00 and is out of range.
    const Money rounded = number->round(2);
    if (rounded < Money() || rounded > MaxPrice)
        return PriceOutOfRange;
    value = QVariant::fromValue(rounded);
    return PriceValid;
}

clsPriceRows::RowProblem clsPriceRows::CheckRows(const std::vector<PriceRow>& rows, int& row) const
{
    // This pass covers the whole list first, so a missing date is reported even if a duplicate
    // stands above it. It also means that the new rows with a band compared below have a valid
    // day.
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].band.isEmpty() && !rows[i].start.isValid()) {
            row = int(i);
            return MissingStartDate;
        }
    // Each row's day, worked out once: the day decides most comparisons.
    std::vector<qint64> days(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        days[i] = rows[i].start.isValid() ? rows[i].start.date().toJulianDay() : NoDay;
    const qint64 loadDay = LoadDay().toJulianDay();
    for (size_t i = 1; i < rows.size(); ++i) {
        const PriceRow& r = rows[i];
        if (r.saved || r.band.isEmpty())
            continue;
        // Runs from the row just above up to row 0; the decrement in the condition keeps the
        // unsigned index from wrapping. Two new rows "A" and "a" with the same day at indexes 0
        // and 1 report row 1, the lower one.
        for (size_t j = i; j-- > 0;) {
            if (days[j] == NoDay || days[j] != days[i] || !sameBand(rows[j].band, r.band))
                continue;
            // A new load-day price starts at the save, after the saved one.
            if (rows[j].saved && days[j] == loadDay)
                continue;
            row = int(i);
            return DuplicateStart;
        }
    }
    row = -1;
    return NoProblem;
}

QDateTime clsPriceRows::SavedStart(const PriceRow& row, const QDateTime& serverNow) const
{
    // Compared with the load day, not with the day of serverNow, so a load-day price saved after
    // midnight starts at the moment of the save. Saved rows and later starts keep their time.
    if (!row.saved && row.start.isValid() && row.start.date() == LoadDay())
        return serverNow;
    return row.start;
}
