/*
 * Tests a fixed-point amount of four decimals, held as an int64 count of ten-thousandths: 12.5 has
 * the raw value 125000. Expected amounts are written as text and read by the same parser as the
 * inputs, so the other tests rest on the parse table, which compares raw numbers. Failing
 * operations go through one helper that turns a thrown error into its number. Rounding, products
 * and parsing run from tables, while range edges, nulls and text forms have tests of their own.
 */
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QSize>

#include <limits>
#include <vector>

namespace {

// Takes a point as decimal separator and no grouping, and rounds a fifth decimal away from zero at
// once, so a test that writes 3.33335 starts from 3.3334.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// Gives the number of the LdxError that f throws, or 0 when f returns, so an expected 0 means that
// nothing was thrown. Other exception types pass through and fail the test.
int errorNumber(auto&& f)
{
    try {
        f();
    } catch (const LdxError& e) {
        return e.number();
    }
    return 0;
}

struct RoundCase {
    // Text rather than a double, so that 2.345 is an exact half and not the nearest binary
    // fraction.
    const char* value;
    int decimals;
    const char* awayFromZero;
    const char* bankers;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " to " << c.decimals; }

class MoneyRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(MoneyRounding, HalvesAwayFromZeroAndToEven)
{
    const RoundCase& c = GetParam();
    // At a half the two methods part only when the digit before it is even: 2.345 becomes 2.35 and
    // 2.34, while 2.355 becomes 2.36 both ways.
    EXPECT_EQ(M(c.value).round(c.decimals), M(c.awayFromZero)) << c.value << " to " << c.decimals;
    EXPECT_EQ(M(c.value).roundBankers(c.decimals), M(c.bankers)) << c.value << " to " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyRounding, ::testing::Values(
    RoundCase{"2.345", 2, "2.35", "2.34"},
    RoundCase{"2.355", 2, "2.36", "2.36"},
    RoundCase{"-2.345", 2, "-2.35", "-2.34"},
    RoundCase{"-2.355", 2, "-2.36", "-2.36"},
    RoundCase{"0.005", 2, "0.01", "0"},
    RoundCase{"-0.005", 2, "-0.01", "0"},
    RoundCase{"0.0049", 2, "0", "0"},
    RoundCase{"1.2344", 2, "1.23", "1.23"},
    RoundCase{"2.5", 0, "3", "2"},
    RoundCase{"3.5", 0, "4", "4"},
    RoundCase{"-2.5", 0, "-3", "-2"},
    RoundCase{"3.33335", 4, "3.3334", "3.3334"},
    RoundCase{"1.23456", 3, "1.235", "1.235"},
    RoundCase{"12.3456", 4, "12.3456", "12.3456"}));

struct ProductCase {
    const char* a;
    const char* b;
    const char* product;
};

void PrintTo(const ProductCase& c, std::ostream* os) { *os << c.a << " * " << c.b; }

class MoneyProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(MoneyProduct, TakenToFourDecimals)
{
    const ProductCase& c = GetParam();
    EXPECT_EQ(M(c.a) * M(c.b), M(c.product)) << c.a << " * " << c.b;
    EXPECT_EQ(M(c.b) * M(c.a), M(c.product)) << "commutes";
}

// On raw numbers 100000000 * 1000 is 10^12 * 10^7 = 10^19, beyond int64, although the raw result
// 10^15 fits. The last row therefore fails if the product is held in 64 bits before it is scaled
// back.
INSTANTIATE_TEST_SUITE_P(Table, MoneyProduct, ::testing::Values(
    ProductCase{"3", "3.3333", "9.9999"},
    ProductCase{"0.10", "0.175", "0.0175"},
    ProductCase{"0.0001", "0.5", "0.0001"},       // 0.00005 -> away from zero
    ProductCase{"-0.0001", "0.5", "-0.0001"},
    ProductCase{"0.0001", "0.4999", "0"},
    ProductCase{"11.99", "2", "23.98"},
    ProductCase{"1.3333", "1.3333", "1.7777"},    // 1.77768889
    ProductCase{"-12.5", "-0.2", "2.5"},
    ProductCase{"100000000", "1000", "100000000000"}));

// One rounding of the exact product, against rounding the four-decimal product.
struct MultiplyRoundCase {
    // Two or three factors: the test has one braced call for two and sends other counts to the one
    // that reads three.
    std::vector<const char*> factors;
    int decimals;
    int64_t divisor;
    const char* once;    // multiplyRound
    const char* twice;   // the product operator, then round
};

void PrintTo(const MultiplyRoundCase& c, std::ostream* os)
{
    for (const char* f : c.factors)
        *os << f << ' ';
    *os << "/ " << c.divisor << " to " << c.decimals;
}

class MoneyMultiplyRound : public ::testing::TestWithParam<MultiplyRoundCase> {};

TEST_P(MoneyMultiplyRound, RoundsTheExactProductOnce)
{
    const MultiplyRoundCase& c = GetParam();
    // Rebuilds the stepwise way, which rounds to four decimals at the products and at the
    // division. 2.0099 * 0.5 is 1.00495, kept as 1.005, which then rounds to 1.01; the exact
    // product rounds to 1.00.
    Money twice = M(c.factors.front());
    for (size_t i = 1; i < c.factors.size(); ++i)
        twice = twice * M(c.factors[i]);
    EXPECT_EQ((twice / c.divisor).round(c.decimals), M(c.twice)) << "the case shows the difference";
    if (c.factors.size() == 2)
        EXPECT_EQ(Money::multiplyRound({M(c.factors[0]), M(c.factors[1])}, c.decimals, c.divisor), M(c.once));
    else
        EXPECT_EQ(Money::multiplyRound({M(c.factors[0]), M(c.factors[1]), M(c.factors[2])}, c.decimals, c.divisor),
                  M(c.once));
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyMultiplyRound, ::testing::Values(
    MultiplyRoundCase{{"2.0099", "0.5"}, 2, 1, "1.00", "1.01"},          // 1.00495
    MultiplyRoundCase{{"-2.0099", "0.5"}, 2, 1, "-1.00", "-1.01"},
    MultiplyRoundCase{{"0.0299", "0.5"}, 2, 1, "0.01", "0.02"},          // 0.01495
    MultiplyRoundCase{{"12.3333", "1.5"}, 0, 1, "18", "19"},             // 18.49995
    MultiplyRoundCase{{"2.5", "4.9999", "0.1"}, 1, 1, "1.2", "1.3"},     // 1.249975
    MultiplyRoundCase{{"0.0299", "50"}, 2, 100, "0.01", "0.02"},         // a percentage: 0.01495
    MultiplyRoundCase{{"1", "1.0099", "50"}, 2, 100, "0.50", "0.51"},    // a gross value at 50 % discount
    MultiplyRoundCase{{"0.0001", "0.5"}, 4, 1, "0.0001", "0.0001"},      // a half at the last place rounds up
    MultiplyRoundCase{{"0.0001", "0.4999"}, 4, 1, "0", "0"},
    MultiplyRoundCase{{"2", "11.99", "80"}, 2, 100, "19.18", "19.18"},
    MultiplyRoundCase{{"0.10", "17.5"}, 2, 100, "0.02", "0.02"},         // 0.0175
    MultiplyRoundCase{{"12.3456", "3"}, 0, 1, "37", "37"}));

TEST(Money, MultiplyRoundChecksItsArguments)
{
    EXPECT_EQ(Money::multiplyRound({}, 2), Money());
    EXPECT_EQ(Money::multiplyRound({M("1.005")}, 2), M("1.01"));
    // Five decimals are more than an amount holds. This and a divisor of zero are refused as
    // arguments, unlike the division operators, which raise 11 for zero.
    EXPECT_EQ(errorNumber([] { (void)Money::multiplyRound({M("1"), M("2")}, 5); }), LdxError::InvalidArgument);
    EXPECT_EQ(errorNumber([] { (void)Money::multiplyRound({M("1"), M("2")}, 2, 0); }), LdxError::InvalidArgument);
    // Its raw value is 9 * 10^18, just inside int64. Two of them multiply to 8.1 * 10^37, which
    // fits 128 bits but is too large as a result; three pass 128 bits as well, so the overflow can
    // arise at two stages.
    const Money big = M("900000000000000");
    EXPECT_EQ(errorNumber([&] { (void)Money::multiplyRound({big, big}, 2); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)Money::multiplyRound({big, big, big}, 2); }), LdxError::Overflow);
}

TEST(Money, QuotientTakenToFourDecimals)
{
    EXPECT_EQ(M("10") / M("3"), M("3.3333"));
    EXPECT_EQ(M("20") / M("3"), M("6.6667"));
    EXPECT_EQ(M("-20") / M("3"), M("-6.6667"));
    EXPECT_EQ(M("20") / M("-3"), M("-6.6667"));
    EXPECT_EQ(M("10.0050") / 3, M("3.335"));
    EXPECT_EQ(M("1") / int64_t(-8), M("-0.125"));
    EXPECT_EQ(errorNumber([] { (void)(M("1") / Money()); }), 11);
    EXPECT_EQ(errorNumber([] { (void)(M("1") / int64_t(0)); }), 11);
}

TEST(Money, OverflowRaisesInsteadOfWrapping)
{
    const Money max = Money::fromRaw(std::numeric_limits<int64_t>::max());
    const Money min = Money::fromRaw(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(errorNumber([&] { (void)(max + Money::fromRaw(1)); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)(min - Money::fromRaw(1)); }), LdxError::Overflow);
    // Two's complement has one more negative value than positive ones, so the lowest amount has no
    // opposite.
    EXPECT_EQ(errorNumber([&] { (void)(-min); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)(max * M("1.0001")); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)(M("1000000000000") * M("1000000")); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)(max * int64_t(2)); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)Money::fromInt(std::numeric_limits<int64_t>::max() / 100); }),
              LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)Money::fromDouble(1e15); }), LdxError::Overflow);
    EXPECT_EQ(errorNumber([&] { (void)M("922337203685477.5808"); }), LdxError::Overflow);
    // Rounding can overflow too: 922337203685477.5807 goes up to 922337203685478, whose raw value
    // 9223372036854780000 is above the limit of 9223372036854775807.
    EXPECT_EQ(errorNumber([&] { (void)max.round(0); }), LdxError::Overflow);
    // The edges themselves are fine.
    EXPECT_EQ(M("922337203685477.5807"), max);
    EXPECT_EQ(M("-922337203685477.5808"), min);
    EXPECT_EQ(errorNumber([&] { (void)(max - M("1")); }), 0);
}

// A number box reads its text with tryFromString: a number out of range is no
// value there, never an error thrown out of a key press.
TEST(Money, TryFromStringGivesNoValueForANumberOutOfRange)
{
    // The first two lie one ten-thousandth outside the range on either side, the third is int64's
    // maximum before scaling, and the fourth, once scaled to four decimals, is too large even for
    // 128 bits.
    for (const char* text : {"922337203685477.5808", "-922337203685477.5809", "9223372036854775807",
                             "99999999999999999999999999999999999999.5", "1,000,000,000,000,000"}) {
        std::optional<Money> m;
        // The assignment sits inside the lambda so that a throw and an empty result can be told
        // apart.
        EXPECT_EQ(errorNumber([&] { m = Money::tryFromString(QString::fromLatin1(text), u'.', u','); }), 0) << text;
        EXPECT_FALSE(m.has_value()) << text;
        EXPECT_EQ(errorNumber([&] { (void)Money::fromString(QString::fromLatin1(text), u'.', u','); }),
                  LdxError::Overflow)
            << text;
    }
    EXPECT_EQ(Money::tryFromString(u"-922337203685477.5808"), Money::fromRaw(std::numeric_limits<int64_t>::min()));
}

struct ParseCase {
    const char* text;
    QChar decimal;
    QChar group;
    // The expected count of ten-thousandths, compared directly so that the parser isn't checked
    // against itself.
    int64_t raw;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, ReadsText)
{
    const ParseCase& c = GetParam();
    auto m = Money::tryFromString(QString::fromUtf8(c.text), c.decimal, c.group);
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(m->raw(), c.raw) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyParse, ::testing::Values(
    ParseCase{"0", u'.', QChar(), 0},
    ParseCase{"12.5", u'.', QChar(), 125000},
    ParseCase{" -12.5 ", u'.', QChar(), -125000},
    ParseCase{"+3", u'.', QChar(), 30000},
    ParseCase{".5", u'.', QChar(), 5000},
    ParseCase{"7.", u'.', QChar(), 70000},
    ParseCase{"1.00005", u'.', QChar(), 10001},       // fifth decimal rounds away
    ParseCase{"-1.00005", u'.', QChar(), -10001},
    ParseCase{"1.000049999", u'.', QChar(), 10000},
    ParseCase{"1.234,50", u',', u'.', 12345000},
    ParseCase{"1,234.50", u'.', u',', 12345000},
    ParseCase{"1234,5", u',', QChar(), 12345000},
    ParseCase{"0012.3400", u'.', QChar(), 123400}));

TEST(Money, RefusesWhatIsNotANumber)
{
    // The comma in 1,5 is refused since no group separator is given here. Text that is no number
    // raises TypeMismatch, apart from the Overflow for a number too large.
    for (const char* text : {"", " ", "-", "abc", "1.2.3", "1,5", "12a", "1e5", "--1", ","}) {
        EXPECT_FALSE(Money::tryFromString(QString::fromLatin1(text)).has_value()) << text;
        EXPECT_EQ(errorNumber([&] { (void)M(text); }), LdxError::TypeMismatch) << text;
    }
    // A group separator is taken only where one is given and only before the decimals.
    EXPECT_FALSE(Money::tryFromString(u"1.234,5", u'.', u',').has_value());
}

TEST(Money, TextRoundTrip)
{
    // The texts carry no plus sign and no spare zeros, because toPlainString must give them back
    // character for character: 100 and not 100.0000.
    for (const char* text : {"0", "1", "-1", "0.0001", "-0.0001", "123456.789", "922337203685477.5807",
                             "-922337203685477.5808", "3.3333", "100"}) {
        const Money m = M(text);
        EXPECT_EQ(M(m.toString().toLatin1().constData()), m) << text;
        EXPECT_EQ(Money::fromString(m.toString(4, u','), u','), m) << text;
        EXPECT_EQ(m.toPlainString(), QString::fromLatin1(text)) << text;
    }
}

TEST(Money, Formats)
{
    EXPECT_EQ(M("1234.5").toString(2), QStringLiteral("1234.50"));
    // The sign goes when nothing but zeros is left: -0.004 is 0.00, whereas -0.005 rounds away to
    // -0.01.
    EXPECT_EQ(M("-0.004").toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(M("-0.005").toString(2), QStringLiteral("-0.01"));
    EXPECT_EQ(M("2.5").toString(0), QStringLiteral("3"));
    EXPECT_EQ(M("3.33335").toString(), QStringLiteral("3.3334"));
    EXPECT_EQ(M("1.5").toString(2, u','), QStringLiteral("1,50"));
    EXPECT_EQ(errorNumber([] { (void)M("1").toString(5); }), LdxError::InvalidArgument);
}

TEST(Money, FromVariant)
{
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(42))), M("42"));
    EXPECT_EQ(Money::fromVariant(QVariant(int(-3))), M("-3"));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("12.3456"))), M("12.3456"));
    EXPECT_EQ(Money::fromVariant(QVariant(QByteArray("-0.5"))), M("-0.5"));
    // Doubles that carry a 4-decimal value come back exactly.
    EXPECT_EQ(Money::fromVariant(QVariant(1.005)), M("1.005"));
    EXPECT_EQ(Money::fromVariant(QVariant(99999999999.9999)), M("99999999999.9999"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double; rounding to four decimals drops the excess.
    EXPECT_EQ(Money::fromVariant(QVariant(0.1 + 0.2)), M("0.3"));
    EXPECT_EQ(Money::fromVariant(QVariant::fromValue(M("7.25"))), M("7.25"));
    // An untyped null and a typed null both raise 94; a value that is present but no number raises
    // TypeMismatch.
    EXPECT_EQ(errorNumber([] { (void)Money::fromVariant(QVariant()); }), 94);
    EXPECT_EQ(errorNumber([] { (void)Money::fromVariant(QVariant(QMetaType::fromType<QString>())); }), 94);
    EXPECT_EQ(errorNumber([] { (void)Money::fromVariant(QVariant(QStringLiteral("x"))); }),
              LdxError::TypeMismatch);
    EXPECT_EQ(errorNumber([] { (void)Money::fromVariant(QVariant(QSize(1, 1))); }), LdxError::TypeMismatch);
}

TEST(Money, ComparesAndAccumulates)
{
    Money total;
    for (int i = 0; i < 3; ++i)
        total += M("0.1");
    EXPECT_EQ(total, M("0.3"));
    EXPECT_LT(M("-0.0001"), Money());
    EXPECT_GT(M("1"), M("0.9999"));
    EXPECT_EQ(M("-5").abs(), M("5"));
    EXPECT_EQ(M("-5").sign(), -1);
    EXPECT_TRUE(Money().isZero());
    EXPECT_EQ(M("1.5").toVariant().toString(), QStringLiteral("1.5000"));
}

} // namespace
