// The rules of the price rows, as tables: a load day of 15 December 2026 at
// 10:30:15 and the bands A, B and 3.

#include "products/clsPriceRows.h"

#include <gtest/gtest.h>

namespace {

// The time of day matters: a start typed for the load day takes exactly this time, while later
// days start at 00:00:01.
const QDateTime LoadTime(QDate(2026, 12, 15), QTime(10, 30, 15));
// The order gives the places 1, 2 and 3. The last code is itself a number, which lets the tests
// tell codes from places.
const QStringList Bands{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("3")};

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); }
// A row as it comes from the database: the last field marks it as saved, and it carries a price.
PriceRow saved(const char* band, const QDateTime& start, double price = 1)
{
    return {QLatin1String(band), start, QVariant::fromValue(Money::fromDouble(price)), true};
}
// A row the user has added but not saved. It has no price, and without a start argument its date
// is invalid.
PriceRow fresh(const char* band, const QDateTime& start = {}) { return {QLatin1String(band), start, QVariant(), false}; }
PriceRow blank() { return {}; }

TEST(PriceRows, EditableCellsByRowKindAndColumn)
{
    const clsPriceRows rules(LoadTime, Bands);
    using C = clsPriceRows;
    // Saved rows keep band and start fixed, and their price stays open only while the start lies
    // after the load day. The comparison goes by day: 23:00 on 15 December is later than the load
    // time of 10:30:15, yet the row counts as started.
    const struct {
        const char* kind;
        PriceRow row;
        bool band, name, start, price;
    } cases[] = {
        {"new", fresh("A", at(2027, 1, 1)), true, false, true, true},
        {"blank", blank(), true, false, true, true},
        {"future", saved("A", at(2026, 12, 16, 0, 0, 1)), false, false, false, true},
        {"started yesterday", saved("A", at(2026, 12, 14)), false, false, false, false},
        {"started on the load day", saved("A", at(2026, 12, 15, 23, 0)), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(rules.IsEditable(c.row, C::BandColumn), c.band);
        EXPECT_EQ(rules.IsEditable(c.row, C::BandNameColumn), c.name);
        EXPECT_EQ(rules.IsEditable(c.row, C::StartColumn), c.start);
        EXPECT_EQ(rules.IsEditable(c.row, C::PriceColumn), c.price);
    }
}

TEST(PriceRows, CalendarOpensOnceTheBandIsKnown)
{
    // The band is known when the row holds one or when the list has just one to offer, as with X
    // below. A saved row gets no calendar even with a future start, because its start cannot be
    // edited.
    EXPECT_FALSE(clsPriceRows(LoadTime, Bands).StartHasCalendar(blank()));
    EXPECT_TRUE(clsPriceRows(LoadTime, Bands).StartHasCalendar(fresh("B")));
    EXPECT_TRUE(clsPriceRows(LoadTime, {QStringLiteral("X")}).StartHasCalendar(blank()));
    EXPECT_FALSE(clsPriceRows(LoadTime, Bands).StartHasCalendar(saved("B", at(2027, 1, 1))));
}

TEST(PriceRows, MarksForABandWithTwoStartedPricesAndOneFuturePrice)
{
    const clsPriceRows rules(LoadTime, Bands);
    const std::vector<PriceRow> rows{
        saved("A", at(2027, 3, 1, 0, 0, 1)), // future
        saved("A", at(2026, 6, 1)),          // current
        saved("A", at(2025, 6, 1)),          // history
        saved("3", at(2026, 1, 1)),          // current of band 3
        fresh("B", at(2027, 1, 1)),          // new
        blank(),
    };
    // The marks follow the order of the rows. 1 is a price not yet in force, whether saved or new,
    // and 2 is the latest started price of its band. 0 is an older one or a row without a band.
    // Band A thus gives 1, 2, 0, and band 3 has its own 2.
    EXPECT_EQ(rules.Marks(rows), (std::vector<int>{1, 2, 0, 2, 1, 0}));
    std::vector<PriceRow> typed = rows;
    // Done on a copy, so the untouched rows can still show that a last row without a band needs no
    // further one. A band alone, without date or price, is enough to change both answers.
    typed.back().band = QStringLiteral("B");
    EXPECT_EQ(rules.Marks(typed).back(), 1) << "the blank row holding a band";
    EXPECT_TRUE(clsPriceRows::NeedsFurtherBlankRow(typed));
    EXPECT_FALSE(clsPriceRows::NeedsFurtherBlankRow(rows));
}

TEST(PriceRows, LoadDayTimeRules)
{
    const clsPriceRows rules(LoadTime, Bands);
    const QString format = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(rules.StartOfDay(QDate(2026, 12, 15)), at(2026, 12, 15, 10, 30, 15));
    EXPECT_EQ(rules.StartOfDay(QDate(2026, 12, 16)), at(2026, 12, 16, 0, 0, 1));
    // The flag is raised just for a real date before the load day. 31/02/27 and 1/1 give no start
    // either but leave it false, so a caller can tell a date that is too early from one that
    // cannot be read.
    const struct {
        const char* typed;
        QDateTime start;
        bool before;
    } cases[] = {
        {"15/12/26", at(2026, 12, 15, 10, 30, 15), false},
        {"01/01/27", at(2027, 1, 1, 0, 0, 1), false},
        {"14/12/26", QDateTime(), true},
        {"31/02/27", QDateTime(), false},
        {"1/1", QDateTime(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bool before = false;
        EXPECT_EQ(rules.TypedStart(QLatin1String(c.typed), format, &before), c.start);
        EXPECT_EQ(before, c.before);
    }
    // Almost half an hour after loading. A new row dated on the load day moves from 10:30:15 to
    // this time, so the price starts when it is saved; later days keep 00:00:01.
    const QDateTime now = at(2026, 12, 15, 11, 0, 5);
    EXPECT_EQ(rules.SavedStart(fresh("A", at(2026, 12, 15, 10, 30, 15)), now), now) << "a load-day start is the save's time";
    EXPECT_EQ(rules.SavedStart(fresh("A", at(2026, 12, 20, 0, 0, 1)), now), at(2026, 12, 20, 0, 0, 1));
    EXPECT_EQ(rules.SavedStart(saved("A", at(2026, 12, 15, 8, 0)), now), at(2026, 12, 15, 8, 0)) << "saved rows keep theirs";
}

TEST(PriceRows, RowCheckRefusesDuplicatesAndMissingDates)
{
    const clsPriceRows rules(LoadTime, Bands);
    // The expected row is the index of the later row of a clashing pair, or -1 without a problem.
    // Bands compare in any case, so A and a clash. A saved start at 8:00 and a new one at 10:30:15
    // on the load day differ in time and pass. Two B rows without dates are reported as a missing
    // date at index 1, not as duplicates.
    const struct {
        const char* name;
        std::vector<PriceRow> rows;
        clsPriceRows::RowProblem problem;
        int row;
    } cases[] = {
        {"a saved row on the load day allows a new one",
         {saved("A", at(2026, 12, 15, 8, 0)), fresh("A", at(2026, 12, 15, 10, 30, 15)), blank()}, clsPriceRows::NoProblem, -1},
        {"two new rows on the load day", {fresh("A", at(2026, 12, 15, 10, 30, 15)), fresh("a", at(2026, 12, 15, 10, 30, 15)), blank()},
         clsPriceRows::DuplicateStart, 1},
        {"two new rows on one later day", {fresh("B", at(2027, 1, 1, 0, 0, 1)), fresh("B", at(2027, 1, 1, 0, 0, 1)), blank()},
         clsPriceRows::DuplicateStart, 1},
        {"a new row on a saved future day", {saved("A", at(2027, 1, 1, 0, 0, 1)), fresh("A", at(2027, 1, 1, 0, 0, 1)), blank()},
         clsPriceRows::DuplicateStart, 1},
        {"other bands and days", {fresh("A", at(2027, 1, 1, 0, 0, 1)), fresh("B", at(2027, 1, 1, 0, 0, 1)), fresh("A", at(2027, 1, 2, 0, 0, 1)), blank()},
         clsPriceRows::NoProblem, -1},
        {"a band without a start date", {saved("A", at(2026, 1, 1)), fresh("B"), fresh("B"), blank()}, clsPriceRows::MissingStartDate, 1},
        {"rows without a band pass", {saved("A", at(2026, 1, 1)), blank()}, clsPriceRows::NoProblem, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither an index nor -1, so the check below also proves that CheckRows sets the row when
        // it finds nothing wrong.
        int row = -2;
        EXPECT_EQ(rules.CheckRows(c.rows, row), c.problem);
        EXPECT_EQ(row, c.row);
    }
}

TEST(PriceRows, PriceCheck)
{
    // The highest price is 999999.99, and 999999.995 is refused rather than cut to fit. Within the
    // range further decimals are rounded to two, so 12.3456 becomes 12.35. Where the value is
    // nullptr only the result code is checked.
    const struct {
        const char* typed;
        clsPriceRows::PriceCheck check;
        const char* value; // empty: Null
    } cases[] = {
        {"999999.99", clsPriceRows::PriceValid, "999999.99"},
        {"1000000", clsPriceRows::PriceOutOfRange, nullptr},
        {"999999.995", clsPriceRows::PriceOutOfRange, nullptr},
        {"12.3456", clsPriceRows::PriceValid, "12.35"},
        {" 0 ", clsPriceRows::PriceValid, "0"},
        {"-1", clsPriceRows::PriceOutOfRange, nullptr},
        {"", clsPriceRows::PriceValid, ""},
        {"12a", clsPriceRows::PriceInvalid, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts out valid, so the Null case passes only if CheckPrice really clears it.
        QVariant value = QStringLiteral("untouched");
        EXPECT_EQ(clsPriceRows::CheckPrice(QLatin1String(c.typed), value), c.check);
        if (!c.value)
            continue;
        if (*c.value == 0)
            EXPECT_FALSE(value.isValid());
        else
            EXPECT_EQ(value.value<Money>(), Money::fromString(QString::fromLatin1(c.value)));
    }
}

TEST(PriceRows, BandsKeepTheirCodes)
{
    EXPECT_EQ(clsPriceRows(LoadTime, {QStringLiteral("X")}).DefaultBand(), QStringLiteral("X")) << "the only band, not \"A\"";
    // With several bands there is no default; the user has to choose.
    EXPECT_EQ(clsPriceRows(LoadTime, Bands).DefaultBand(), QString());
    const clsPriceRows rules(LoadTime, Bands);
    const std::vector<PriceRow> rows{saved("3", at(2026, 1, 1)), blank()};
    EXPECT_EQ(rows.front().band, QStringLiteral("3")) << "a saved row of band 3 is band 3";
    EXPECT_EQ(rules.Marks(rows).front(), 2);
}

// Places count from the first band of the list as given; codes match in any case.
TEST(PriceRows, BandPositionsAndEnteredBands)
{
    const clsPriceRows rules(LoadTime, Bands);
    // With position 0 the code is looked up and its place comes back as text, so b gives 2.
    // Positions 1 to 3 give the code at that place, so 3 gives the band 3.
    const struct {
        const char* code;
        int position;
        const char* result;
    } positions[] = {
        {"A", 0, "1"}, {"b", 0, "2"}, {"3", 0, "3"}, {"Z", 0, ""}, {"", 1, "A"}, {"", 3, "3"}, {"", 4, ""}, {"", 0, ""},
    };
    for (const auto& c : positions) {
        SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.position));
        EXPECT_EQ(rules.PriceBandPosition(QLatin1String(c.code), c.position), QLatin1String(c.result));
    }
    // Text that is no code is read as a place if it is a whole number from 1 to 3: 2 and 1.0 are
    // accepted, 1.5 and 4 are not. Spaces around it are ignored.
    const struct {
        const char* entered;
        const char* band;
    } entries[] = {
        {"B", "B"},  // a band's code
        {"3", "3"},  // a band's code that is a number stays that band
        {"2", "B"},  // a number is the band at that place
        {" 1 ", "A"}, {"1.0", "A"},
        {"b", "B"},  // the code in another case
        {"4", ""}, {"0", ""}, {"-1", ""}, {"1.5", ""}, {"Z", ""}, {"", ""},
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(rules.EnteredBand(QLatin1String(c.entered)), QLatin1String(c.band));
    }
}

} // namespace
