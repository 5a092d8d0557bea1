/*
 * Checks how the parameter rows of VOLMAR.KRTPAR become currency codes, conversion operators,
 * today's exchange rates and amounts in the home currency. A database test opens a CoreDatabase
 * for the backend it is given, writes rows through the fixture's helpers and then asks modLDX, so
 * the column positions in those helpers have to match what modLDX reads. The rate list is cached
 * after its first use: a test writes its rates before the first question, or passes true to have
 * the list read again. The two-digit year rule is checked on its own, with today passed in and no
 * database.
 */
#include "CoreDatabase.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

namespace {

using coretest::CoreDatabase;

class CoreCurrencies : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void par(CoreDatabase& s, const QString& key, const QString& data)
    {
        // The text goes between the quotes as it is, so key and data must not hold a single quote.
        s.cn().Execute(QStringLiteral("Insert Into VOLMAR.KRTPAR (PAR_DBKEY, PAR_DATA) Values ('%1', '%2')").arg(key, data));
    }
    // A currency of company 001: name 1-24, factor 26, code 65-66.
    void currency(CoreDatabase& s, const QString& cur, const QString& factor, const QString& code)
    {
        // Padding builds the columns: 25 characters put the factor at 26, and 25 + 39 = 64 puts
        // the code at 65. MUL gets the key 0001550MUL00. leftJustified pads but does not cut, so a
        // longer name would shift what follows.
        par(s, QStringLiteral("0001550") + cur + QStringLiteral("00"),
            (QStringLiteral("Test ") + cur).leftJustified(25) + factor.leftJustified(39) + code);
    }
    // A rate entry: rate 1-7, start date 10-15 (ddmmyy).
    void rate(CoreDatabase& s, const QString& cur, const QString& entry, const QString& value, const QDate& start)
    {
        rateText(s, cur, entry, value, start.toString(QStringLiteral("ddMMyy")));
    }
    // Takes the start date as text, for dates a test composes itself.
    void rateText(CoreDatabase& s, const QString& cur, const QString& entry, const QString& value, const QString& start)
    {
        // Nine characters for the rate put the date at 10. Entry 01 of USD has the key
        // 000156USD001, so the entries of a currency sort by entry code.
        par(s, QStringLiteral("000156") + cur + u'0' + entry, value.leftJustified(9) + start.leftJustified(20));
    }
};

TEST_P(CoreCurrencies, CurrenciesByCodeAndTheHomeCurrency)
{
    CoreDatabase s(GetParam());
    // The last three codes have no currency: the answer is an empty text, not an error.
    struct Case {
        const char* code;
        const char* currency;
    } cases[] = {{"00", "EUR"}, {"01", "USD"}, {"02", "GBP"}, {"03", "CHF"}, {"99", ""}, {"77", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::GetCurrencyFromCode(QLatin1String(c.code)), QLatin1String(c.currency)) << c.code;
    // An empty currency counts as home, and so does a code without a currency, because its lookup
    // gives an empty text. The comparison is case-sensitive.
    EXPECT_TRUE(modLDX::IsHomeCurrency(QString()));
    EXPECT_TRUE(modLDX::IsHomeCurrency(QStringLiteral("EUR")));
    EXPECT_TRUE(modLDX::IsHomeCurrency(modLDX::GetCurrencyFromCode(QStringLiteral("99"))));
    EXPECT_FALSE(modLDX::IsHomeCurrency(QStringLiteral("eur")));
    EXPECT_FALSE(modLDX::IsHomeCurrency(QStringLiteral("USD")));
}

TEST_P(CoreCurrencies, CompaniesSharingTheTableReadTheOwnersCurrencies)
{
    CoreDatabase s(GetParam());
    // Emptied before the company changes, so that nothing read earlier can answer for company 002.
    modGetRS::ClearRecordsetCache();
    modGetRS::SetGetRSCompany(QStringLiteral("002"));
    EXPECT_EQ(modLDX::GetCurrencyFromCode(QStringLiteral("02")), QStringLiteral("GBP"));
    EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QStringLiteral("CHF")), 0.938);
}

TEST_P(CoreCurrencies, ConversionOperator)
{
    CoreDatabase s(GetParam());
    currency(s, QStringLiteral("MUL"), QStringLiteral("M"), QStringLiteral("20"));
    currency(s, QStringLiteral("LOW"), QStringLiteral("m"), QStringLiteral("21"));
    // Of these cases only the upper-case M multiplies. A lower-case m, the USD row the database
    // brings and a currency without a row (XXX) all divide.
    EXPECT_EQ(modLDX::GetCurrencyConvOperator(QStringLiteral("MUL")), QStringLiteral("*"));
    EXPECT_EQ(modLDX::GetCurrencyConvOperator(QStringLiteral("LOW")), QStringLiteral("/"));
    EXPECT_EQ(modLDX::GetCurrencyConvOperator(QStringLiteral("USD")), QStringLiteral("/"));
    EXPECT_EQ(modLDX::GetCurrencyConvOperator(QStringLiteral("XXX")), QStringLiteral("/"));
    EXPECT_EQ(modLDX::GetCurrencyFromCode(QStringLiteral("20")), QStringLiteral("MUL"));
}

// The expected rates follow one rule: going through the entries by code, the first one that has
// started wins, and if none has, the last entry counts. ORD gives 1.4 from entry 01 although 02
// started later; TFF, with both starts ahead, gives 1.3 from 02.
TEST_P(CoreCurrencies, TodaysRateIsTakenInEntryCodeOrder)
{
    CoreDatabase s(GetParam());
    const QDate today = modDatabase::GetServerDateTime().date();
    rate(s, QStringLiteral("ONE"), QStringLiteral("01"), QStringLiteral("2.5"), today.addDays(1));
    // Entry 02 is written first: the order is the entry code's.
    rate(s, QStringLiteral("TWF"), QStringLiteral("02"), QStringLiteral("1.2"), today.addMonths(-1));
    rate(s, QStringLiteral("TWF"), QStringLiteral("01"), QStringLiteral("1.1"), today.addDays(1));
    rate(s, QStringLiteral("TFF"), QStringLiteral("01"), QStringLiteral("1.1"), today.addDays(1));
    rate(s, QStringLiteral("TFF"), QStringLiteral("02"), QStringLiteral("1.3"), today.addMonths(1));
    rate(s, QStringLiteral("ORD"), QStringLiteral("01"), QStringLiteral("1.4"), today.addYears(-1));
    rate(s, QStringLiteral("ORD"), QStringLiteral("02"), QStringLiteral("1.5"), today.addDays(-7));
    // A start date of today counts as started, so 2.0 wins.
    rate(s, QStringLiteral("TOD"), QStringLiteral("01"), QStringLiteral("2.0"), today);
    rate(s, QStringLiteral("TOD"), QStringLiteral("02"), QStringLiteral("2.1"), today.addYears(-1));
    // Starts in 2030-2049: a fixed 1930-2029 window would read it as started.
    const QString farYear = QString::number(QDate(today.year() + 10, 1, 1).year() % 100).rightJustified(2, u'0');
    // In 2026 farYear is 36 and the text 010136. Entry 01 must read as still ahead, which leaves
    // 1.25 from entry 02; read as 1936 it would give 9.9.
    rateText(s, QStringLiteral("WIN"), QStringLiteral("01"), QStringLiteral("9.9"), QStringLiteral("0101") + farYear);
    rate(s, QStringLiteral("WIN"), QStringLiteral("02"), QStringLiteral("1.25"), today.addMonths(-1));
    struct Case {
        const char* currency;
        double rate;
    } cases[] = {{"ONE", 2.5}, {"TWF", 1.2}, {"TFF", 1.3}, {"ORD", 1.4}, {"TOD", 2.0}, {"WIN", 1.25}, {"NON", 1.0}};
    // NON has no entry yet and gets 1. This loop also loads the list without NON, which the checks
    // after it depend on.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QLatin1String(c.currency)), c.rate) << c.currency;

    // The list is cached until a caller asks for it to be read again.
    rate(s, QStringLiteral("NON"), QStringLiteral("01"), QStringLiteral("4"), today);
    EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QStringLiteral("NON")), 1.0);
    EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QStringLiteral("NON"), true), 4.0);
    // Twelve entries are written in this test, NON's late one included; the other five come with
    // the database. Another rate call here changes the total.
    EXPECT_EQ(modLDX::GetExchangeRates()->RecordCount(), 17);
}

TEST_P(CoreCurrencies, ARateWithADecimalCommaReadsAsItsNumber)
{
    CoreDatabase s(GetParam());
    const QDate today = modDatabase::GetServerDateTime().date();
    rate(s, QStringLiteral("COM"), QStringLiteral("01"), QStringLiteral("1,25"), today);
    // BAD is in the table while COM is read, so a malformed rate must fail for its own currency
    // alone, and by raising, not by falling back to 1.
    rate(s, QStringLiteral("BAD"), QStringLiteral("01"), QStringLiteral("1,2,5"), today);
    EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QStringLiteral("COM")), 1.25);
    EXPECT_THROW(modLDX::GetExchangeRate(QStringLiteral("BAD")), LdxError);
}

TEST_P(CoreCurrencies, WhetherACurrencyHasARate)
{
    CoreDatabase s(GetParam());
    const QDate today = modDatabase::GetServerDateTime().date();
    // The only rate starts tomorrow and still counts as a rate, in line with GetExchangeRate
    // taking the last entry when none has started.
    rate(s, QStringLiteral("LAT"), QStringLiteral("01"), QStringLiteral("2.5"), today.addDays(1));
    struct Case {
        const char* currency;
        bool has;
    } cases[] = {{"", true}, {"EUR", true}, {"LAT", true}, {"NON", false}};
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::HasExchangeRate(QLatin1String(c.currency)), c.has) << c.currency;
    // Without a rate the rate is 1 and the conversion 1:1: callers ask first.
    EXPECT_DOUBLE_EQ(modLDX::GetExchangeRate(QStringLiteral("NON")), 1.0);
    EXPECT_EQ(modLDX::ConvertToHomeCurrency(Money::fromString(QStringLiteral("12.34")), QStringLiteral("NON")),
              Money::fromString(QStringLiteral("12.34")));
    // A rate entered later is seen once the list is read again.
    rate(s, QStringLiteral("NON"), QStringLiteral("01"), QStringLiteral("4"), today);
    // Still answered from the cached list, so this check has to come before the one that reads the
    // list again.
    EXPECT_FALSE(modLDX::HasExchangeRate(QStringLiteral("NON")));
    EXPECT_TRUE(modLDX::HasExchangeRate(QStringLiteral("NON"), true));
}

TEST_P(CoreCurrencies, ConversionIntoTheHomeCurrencyAndItsRounding)
{
    CoreDatabase s(GetParam());
    const QDate today = modDatabase::GetServerDateTime().date();
    currency(s, QStringLiteral("MUL"), QStringLiteral("M"), QStringLiteral("20"));
    currency(s, QStringLiteral("LOW"), QStringLiteral("m"), QStringLiteral("21"));
    currency(s, QStringLiteral("FIV"), QStringLiteral("M"), QStringLiteral("22"));
    // MUL, FIV and TIN have a currency row with M and multiply. EIG, DIV, ZER, TXT and HUG have a
    // rate but no currency row, so they divide, as LOW does.
    rate(s, QStringLiteral("MUL"), QStringLiteral("01"), QStringLiteral("1.5"), today);
    rate(s, QStringLiteral("FIV"), QStringLiteral("01"), QStringLiteral("0.98765"), today);
    rate(s, QStringLiteral("EIG"), QStringLiteral("01"), QStringLiteral("8"), today);
    rate(s, QStringLiteral("LOW"), QStringLiteral("01"), QStringLiteral("2"), today);
    rate(s, QStringLiteral("DIV"), QStringLiteral("01"), QStringLiteral("3"), today);
    rate(s, QStringLiteral("ZER"), QStringLiteral("01"), QStringLiteral("0"), today);
    rate(s, QStringLiteral("TXT"), QStringLiteral("01"), QStringLiteral("abc"), today);
    currency(s, QStringLiteral("TIN"), QStringLiteral("M"), QStringLiteral("23"));
    rate(s, QStringLiteral("TIN"), QStringLiteral("01"), QStringLiteral("2.5e-21"), today);
    rate(s, QStringLiteral("HUG"), QStringLiteral("01"), QStringLiteral("4e+17"), today);
    // Amounts stay text so that Money receives all four decimals; a double literal could not hold
    // 922337203685477.5807.
    struct Case {
        const char* amount;
        const char* currency;
        const char* home;
    } cases[] = {
        {"12.3456", "EUR", "12.3456"}, // home currency: untouched
        {"12.3456", "", "12.3456"},
        {"12.3456", "NON", "12.35"},   // no rate: 1, rounded
        {"0.125", "NON", "0.13"},      // halves away from zero
        {"-0.125", "NON", "-0.13"},
        {"10.005", "MUL", "15.01"},    // 15.0075
        {"10", "LOW", "5"},            // lower-case m divides
        {"100", "DIV", "33.33"},
        {"200", "DIV", "66.67"},
        {"100", "USD", "95.97"},       // the demo's entry 01 (since 2 January 2026)
        {"1", "EIG", "0.13"},          // 0.125
        {"-1", "EIG", "-0.13"},
        // Digits a double cannot hold: the cent comes from the exact value.
        {"10000082.8583", "FIV", "9876581.83"},            // 9876581.834999995
        {"123456789012.3449", "NON", "123456789012.34"},
        {"-123456789012.3449", "NON", "-123456789012.34"},
        {"922337203685477.5807", "NON", "922337203685477.58"},
        {"922337203685477.5807", "EIG", "115292150460684.70"}, // 115292150460684.6975...
        // Rates far from 1 are taken exactly as well.
        {"922337203685477.5807", "TIN", "0"},
        {"922337203685477.5807", "HUG", "0"},                  // 0.0023...
        {"-922337203685477.5807", "HUG", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::ConvertToHomeCurrency(Money::fromString(QString::fromLatin1(c.amount)), QLatin1String(c.currency)),
                  Money::fromString(QString::fromLatin1(c.home)))
            << c.amount << " " << c.currency;
    // The call is made by hand because the error's number is checked too; ADD_FAILURE covers the
    // case where nothing is raised.
    try {
        modLDX::ConvertToHomeCurrency(Money::fromInt(1), QStringLiteral("ZER"));
        ADD_FAILURE() << "a zero rate divided";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_THROW(modLDX::ConvertToHomeCurrency(Money::fromInt(1), QStringLiteral("TXT")), LdxError);
    try {
        // Times 1.5 this is about 1383505805528216, more than Money can hold: the conversion must
        // raise, not wrap round.
        modLDX::ConvertToHomeCurrency(Money::fromString(u"922337203685477.5807"), QStringLiteral("MUL"));
        ADD_FAILURE() << "a value past the range converted";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::Overflow);
    }
}

// The full year lies from 49 years before today's to 50 years after it. Seen from 2026, 76 is 2076
// and 77 is 1977; seen from 2080, 20 is 2120 and 31 is 2031. No fixed split of the century
// satisfies both.
TEST(CoreRateStartDate, TwoDigitYearsLieWithinFiftyYearsOfToday)
{
    struct Case {
        QDate today;
        const char* text;
        QDate start;
    } cases[] = {
        {{2026, 12, 15}, "150626", {2026, 6, 15}},
        {{2029, 6, 1}, "010130", {2030, 1, 1}},
        {{2031, 6, 1}, "311229", {2029, 12, 31}},
        {{2026, 12, 15}, "311276", {2076, 12, 31}},
        {{2026, 12, 15}, "010177", {1977, 1, 1}},
        {{2026, 12, 15}, "290200", {2000, 2, 29}},
        {{2080, 1, 1}, "010120", {2120, 1, 1}},
        {{2080, 1, 1}, "010131", {2031, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::ExchangeRateStartDate(QLatin1String(c.text), c.today), c.start) << c.text;
    // A day that does not exist, letters, an empty text and a short text must raise, not return an
    // invalid date.
    for (const char* bad : {"310226", "12ab56", "", "0101"})
        EXPECT_THROW(modLDX::ExchangeRateStartDate(QLatin1String(bad), QDate(2026, 1, 1)), LdxError) << bad;
}

LDX_INSTANTIATE_ON_BACKENDS(CoreCurrencies);

} // namespace
