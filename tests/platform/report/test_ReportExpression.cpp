/*
 * Checks that expression text parses, evaluates against a context and formats as a report prints
 * it. An expression is parsed once from text, then evaluated against an ExpressionContext, which
 * answers for fields, parameters, formulas, page numbers, aggregates and user functions.
 * FakeContext supplies fixed answers, so an expected text depends on the expression alone. Two
 * value-parameterised tables hold the cases, one for evaluation through ReportValue::toText and
 * one for ReportFormat. Separate tests cover parse errors and the query whether an expression uses
 * the total page count.
 */
#include "platform/base/LdxError.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportTemplate.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Holds no state, so one instance could serve several evaluations and the order of lookups does
// not matter.
class FakeContext : public ExpressionContext {
public:
    QVariant field(const QString& table, const QString& f) const override
    {
        // Qty comes back as an integer and Price as text. The case {Lines.Qty} * {Lines.Price}
        // therefore needs the text turned into a number: 3 * 3.3333 = 9.9999.
        if (table == QLatin1String("Lines") && f == QLatin1String("Qty"))
            return QVariant(qlonglong(3));
        if (table == QLatin1String("Lines") && f == QLatin1String("Price"))
            return QVariant(QStringLiteral("3.3333"));
        // An invalid QVariant stands for a null field. The table expects null + 1 to give an empty
        // text, and null = 1 to give False rather than null.
        if (f == QLatin1String("Missing"))
            return {};
        // Other fields echo their own name, so the Orders.Order_Number case shows that table and
        // field reach the context split at the dot, with the underscore intact.
        return QStringLiteral("%1.%2").arg(table, f);
    }
    QVariant parameter(const QString& name) const override
    {
        // Unknown parameters are null: IsNull({?Other}) is true, and joining {?Other} with "x"
        // leaves just "x".
        return name == QLatin1String("Lang") ? QVariant(QStringLiteral("1")) : QVariant();
    }
    QVariant formula(const QString& name) const override
    {
        // Net is a Money value, so {@Net} >= 19.98 compares Money with a number literal, and
        // equality must hold exactly for the case to be True.
        return name == QLatin1String("Net") ? QVariant::fromValue(Money::fromString(u"19.98")) : QVariant();
    }
    int pageNumber() const override { return 2; }
    int totalPageCount() const override { return 5; }
    QVariant aggregate(const QString& fn, const QString& table, const QString& f) const override
    {
        // Returns the request itself as text. Sum({Lines.Value}) is expected as sum(Lines.Value),
        // so the function name must arrive in lower case.
        return QStringLiteral("%1(%2.%3)").arg(fn, table, f);
    }
    QVariant userFunction(const QString& name, const QVariantList& args) const override
    {
        // args.value(0) yields an invalid QVariant when the list is empty, so a call without
        // arguments does not read out of range.
        if (name == QLatin1String("twice"))
            return ReportValue::toText(args.value(0)) + ReportValue::toText(args.value(0));
        throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("unknown ") + name);
    }
};

struct ExprCase {
    const char* text;
    const char* expected;  // the value as plain text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExprCase. A failed case then shows its expression instead of raw bytes.
void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.text; }

class ReportExpressionTable : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ReportExpressionTable, Evaluates)
{
    const ExprCase c = GetParam();
    FakeContext ctx;
    // The comparison is made on text, so a case fixes the printed value but not its type: "7" may
    // come from an integer or a decimal.
    const QVariant v = ReportExpression::parse(QString::fromUtf8(c.text)).evaluate(ctx);
    EXPECT_EQ(ReportValue::toText(v), QString::fromUtf8(c.expected));
}

// Some cases fix rules that are easy to break. 10 / 3 stops at four decimals, Round(2.345, 2) goes
// up to 2.35, and a doubled quote inside quotes is one quote. Mid counts from 1: Mid("Invoice", 3,
// 2) is "vo", after "Inv" from Left and "ce" from Right.
INSTANTIATE_TEST_SUITE_P(Table, ReportExpressionTable, ::testing::Values(
    ExprCase{"1 + 2 * 3", "7"},
    ExprCase{"(1 + 2) * 3", "9"},
    ExprCase{"10 / 4", "2.5"},
    ExprCase{"10 / 3", "3.3333"},
    ExprCase{"-2.5 + 1", "-1.5"},
    ExprCase{"{Lines.Qty} * {Lines.Price}", "9.9999"},
    ExprCase{"'It''s' & \" ok\"", "It's ok"},
    ExprCase{"\"Page \" & PageNumber & \" of \" & TotalPageCount", "Page 2 of 5"},
    ExprCase{"IIf({?Lang} = \"1\", \"Rechnung\", \"Invoice\")", "Rechnung"},
    ExprCase{"IIf(IsNull({?Other}), \"none\", \"some\")", "none"},
    ExprCase{"{?Other} & \"x\"", "x"},
    ExprCase{"{Lines.Missing} + 1", ""},
    ExprCase{"{Lines.Missing} = 1", "False"},
    ExprCase{"{@Net} >= 19.98 And Not (1 > 2)", "True"},
    ExprCase{"1 <> 1 Or 2 <= 1", "False"},
    ExprCase{"\"abc\" < \"abd\"", "True"},
    ExprCase{"ToText(2.5, 2)", "2.50"},
    ExprCase{"UpperCase(Trim('  de '))", "DE"},
    ExprCase{"Left(\"Invoice\", 3) & Right(\"Invoice\", 2) & Mid(\"Invoice\", 3, 2)", "Invcevo"},
    ExprCase{"Len(\"abc\")", "3"},
    ExprCase{"Replace(\"a:b:c\", \":\", \", \")", "a, b, c"},
    ExprCase{"Round(2.345, 2)", "2.35"},
    ExprCase{"Sum({Lines.Value})", "sum(Lines.Value)"},
    ExprCase{"twice('ab')", "abab"},
    ExprCase{"{Orders.Order_Number}", "Orders.Order_Number"}));

TEST(ReportExpression, ParseErrorsNameTheText)
{
    // Covers input that ends too early, an unknown character, leftover text after a complete
    // expression ("1 2") and a literal too large for 64 bits.
    for (const char* bad : {"1 +", "(1", "{Lines.Qty", "'open", "{NoTable}", "1 $ 2", "IIf(1, 2", "1 2",
                            "99999999999999999999 + 1"}) {
        try {
            (void)ReportExpression::parse(QString::fromLatin1(bad));
            // ADD_FAILURE does not end the test, so the remaining texts are still tried after one
            // parses by mistake.
            ADD_FAILURE() << "parsed: " << bad;
        } catch (const LdxError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(bad))) << e.description().toStdString();
        }
    }
}

TEST(ReportExpression, KnowsWhenItNeedsThePageCount)
{
    // The answer comes from the parsed expression alone; no context or evaluation is needed.
    EXPECT_TRUE(ReportExpression::parse(QStringLiteral("\"of \" & TotalPageCount")).usesTotalPageCount());
    EXPECT_FALSE(ReportExpression::parse(QStringLiteral("PageNumber")).usesTotalPageCount());
}

struct FormatCase {
    QVariant value;
    int decimals;
    bool thousands;
    const char* decimalSymbol;
    const char* thousandsSymbol;
    int dateOrder;
    bool blankWhenZero;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.expected; }

class ReportFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReportFormatTable, Formats)
{
    const FormatCase& c = GetParam();
    // Settings not assigned below keep the defaults of ReportFormat.
    ReportFormat f;
    f.decimals = c.decimals;
    f.thousands = c.thousands;
    f.decimalSymbol = QString::fromUtf8(c.decimalSymbol);
    f.thousandsSymbol = QString::fromUtf8(c.thousandsSymbol);
    f.dateOrder = c.dateOrder;
    f.blankWhenZero = c.blankWhenZero;
    EXPECT_EQ(f.format(c.value), QString::fromUtf8(c.expected));
}

// Rounding comes before the sign and the grouping: -0.004 prints as 0.00 without a minus, and
// 999.999 becomes 1,000.00 with its separator. 1234.5 without decimals gives 1235. For 7 March
// 2026, dateOrder 0 puts the year first, 1 the day and 2 the month; the number settings leave
// dates and plain text alone.
INSTANTIATE_TEST_SUITE_P(Table, ReportFormatTable, ::testing::Values(
    FormatCase{QVariant(1234567.891), 2, true, ".", ",", 1, false, "1,234,567.89"},
    FormatCase{QVariant(1234567.891), 2, true, ",", ".", 1, false, "1.234.567,89"},
    FormatCase{QVariant(1234.5), 2, true, ".", " ", 1, false, "1 234.50"},
    FormatCase{QVariant(1234.5), 0, false, ".", ",", 1, false, "1235"},
    FormatCase{QVariant(-1234.5), 2, true, ".", ",", 1, false, "-1,234.50"},
    FormatCase{QVariant(-0.004), 2, true, ".", ",", 1, false, "0.00"},
    FormatCase{QVariant::fromValue(Money::fromString(u"17.5")), 1, true, ".", ",", 1, false, "17.5"},
    FormatCase{QVariant(0), 2, true, ".", ",", 1, true, ""},
    FormatCase{QVariant(999.999), 2, true, ".", ",", 1, false, "1,000.00"},
    FormatCase{QVariant(QDate(2026, 3, 7)), 2, true, ".", ",", 1, false, "07.03.2026"},
    FormatCase{QVariant(QDate(2026, 3, 7)), 2, true, ".", ",", 2, false, "03.07.2026"},
    FormatCase{QVariant(QDate(2026, 3, 7)), 2, true, ".", ",", 0, false, "2026.03.07"},
    FormatCase{QVariant(), 2, true, ".", ",", 1, false, ""},
    FormatCase{QVariant(QStringLiteral("text")), 2, true, ".", ",", 1, false, "text"}));

} // namespace
