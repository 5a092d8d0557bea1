/*
 * Compares formatted text with expected text over tables of value and pattern for numbers, number
 * texts, dates and plain text. One parameterized test runs all the tables; the kind of the value
 * and the signs in the pattern decide how a case is treated. A second function writes plain
 * decimal texts into a string the caller keeps. It reports whether it took the text, and what it
 * writes is compared with the general function's result.
 */
#include "platform/base/Money.h"
#include "platform/base/vbFormat.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

struct FormatCase {
    // The stored type matters: a number may arrive as an integer, a double, a text or Money, and a
    // text that isn't a number comes back unchanged, as abc does with ,0.00.
    QVariant value;
    const char* pattern;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.value.toString().toStdString() << " with \"" << c.pattern << "\"";
}

class VbFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VbFormatTable, FormatsLikeTheClassicFunction)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(vbFormat(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
}

// Hour, minute and second have one digit, which shows the padding of hh against h; day 14 can't be
// taken for a month.
const QDateTime When(QDate(2026, 12, 14), QTime(9, 5, 7));

// Zero places pad and hash places don't: 123 through 000000 is 000123, and 0 through #,### is
// empty. The double 2.675 lies slightly below the half in binary, yet must give 2.68 as the text
// does. An open bracket at the end of a pattern puts negatives in brackets, judged after rounding:
// -1234 gives (1,234), but -0.4 gives 0. Sections after a semicolon serve negatives and then zero.
// A percent sign multiplies by 100, so 0.125 gives 12.5%. True counts as -1.
INSTANTIATE_TEST_SUITE_P(Numbers, VbFormatTable, ::testing::Values(
    FormatCase{1234.5, ",0.00", "1,234.50"},
    FormatCase{QString("1234567.891"), ",0.00", "1,234,567.89"},
    FormatCase{-1234.5, ",0.00", "-1,234.50"},
    FormatCase{0, ",0.00", "0.00"},
    FormatCase{QString("2.675"), "0.00", "2.68"},
    FormatCase{2.675, "0.00", "2.68"},
    FormatCase{-2.675, "0.00", "-2.68"},
    FormatCase{QString("-0.004"), "0.00", "0.00"},
    FormatCase{1234567, "#,##0", "1,234,567"},
    // Beyond a Double's range a text is no number and comes back as it is.
    FormatCase{QString("1e3000"), ".00", "1e3000"},
    FormatCase{QString("1e999999999"), "#,##0", "1e999999999"},
    FormatCase{QString("1.5e3"), "#,##0", "1,500"},
    FormatCase{0, "#,##0", "0"},
    FormatCase{0, "#,###", ""},
    FormatCase{999.5, "#,###", "1,000"},
    FormatCase{0.5, "#,###.00", ".50"},
    FormatCase{12345.678, "#,###.00", "12,345.68"},
    FormatCase{123, "000000", "000123"},
    FormatCase{1234567, "000000", "1234567"},
    FormatCase{7, "00", "07"},
    FormatCase{24000123, "00-000000", "24-000123"},
    FormatCase{123, "00-000000", "00-000123"},
    FormatCase{0.25, ".00", ".25"},
    FormatCase{12.5, ".00", "12.50"},
    FormatCase{QString("123.455"), "000000000.00", "000000123.46"},
    FormatCase{QString("-123.455"), "000000000.00", "-000000123.46"},
    FormatCase{1.5, "0.000000", "1.500000"},
    FormatCase{12345.6789, "##,##0.00", "12,345.68"},
    FormatCase{-1234567.5, "###,###,##0.00", "-1,234,567.50"},
    FormatCase{-1234, "###,###,##0(", "(1,234)"},
    FormatCase{1234, "###,###,##0(", "1,234"},
    FormatCase{-0.4, "###,###,##0(", "0"},
    FormatCase{-12.345, "#,###,##0.00(", "(12.35)"},
    FormatCase{-1.23456, "###,###,##0.0000(", "(1.2346)"},
    FormatCase{-5, "#,##0;(#,##0)", "(5)"},
    FormatCase{0, "#,##0;(#,##0);\"nil\"", "nil"},
    FormatCase{0.125, "0.0%", "12.5%"},
    FormatCase{1234.5, "Standard", "1,234.50"},
    FormatCase{QVariant::fromValue(Money::fromString(u"1234.5678")), ",0.00", "1,234.57"},
    FormatCase{QString("abc"), ",0.00", "abc"},
    FormatCase{QVariant(), ",0.00", ""},
    FormatCase{12.5, "", "12.5"},
    FormatCase{1e20, "#,##0", "100,000,000,000,000,000,000"},
    FormatCase{qlonglong(-9876543210), "#,##0", "-9,876,543,210"},
    FormatCase{qulonglong(18446744073709551615u), "#,##0", "18,446,744,073,709,551,615"},
    FormatCase{10u, "#,##0.00", "10.00"},
    FormatCase{QVariant::fromValue(short(-7)), "000", "-007"},
    FormatCase{qlonglong(-3), "#,##0;(#,##0)", "(3)"},
    FormatCase{qlonglong(0), "#,##0;(#,##0);\"nil\"", "nil"},
    FormatCase{qlonglong(1230), "0.0%", "123000.0%"},
    FormatCase{true, "0", "-1"}));

// Number texts as grids hold them, through patterns of digits, grouping and decimals.
INSTANTIATE_TEST_SUITE_P(NumberTexts, VbFormatTable, ::testing::Values(
    FormatCase{QString("1234.5"), ",0.00", "1,234.50"},
    FormatCase{QString("-1234.5"), ",0.00", "-1,234.50"},
    FormatCase{QString("0"), ",0.00", "0.00"},
    FormatCase{QString("-0.005"), ",0.00", "-0.01"},
    FormatCase{QString("0.125"), ",0.00", "0.13"},
    FormatCase{QString("999.995"), ",0.00", "1,000.00"},
    FormatCase{QString(".5"), ",0.00", "0.50"},
    FormatCase{QString("5."), ",0.00", "5.00"},
    FormatCase{QString("+3"), ",0.00", "3.00"},
    FormatCase{QString("007"), ",0.00", "7.00"},
    FormatCase{QString("-0"), ",0.00", "0.00"},
    FormatCase{QString(" 12.5"), ",0.00", "12.50"},
    FormatCase{QString("1e3"), ",0.00", "1,000.00"},
    FormatCase{QString("12.5.1"), ",0.00", "12.5.1"},
    FormatCase{QString("-"), ",0.00", "-"},
    FormatCase{QString("0.001"), "#,##0.00", "0.00"},
    FormatCase{QString("1234.5"), "0.00", "1234.50"},
    FormatCase{QString("0.5"), "#.##", ".5"},
    FormatCase{QString("0"), "#.##", "."},
    FormatCase{QString("12.30"), "#.##", "12.3"},
    FormatCase{QString("2.5"), "0", "3"},
    FormatCase{QString("-0.4"), "0", "0"},
    FormatCase{QString("-0.5"), "0", "-1"},
    FormatCase{QString("1.5"), "0.0#", "1.5"},
    FormatCase{QString("1.256"), "0.0#", "1.26"},
    FormatCase{QString("1"), "0.", "1."},
    FormatCase{QString("0"), "#,###", ""},
    FormatCase{QString("-1234"), "###,###,##0(", "(1,234)"},
    FormatCase{QString("-0.4"), "###,###,##0(", "0"},
    FormatCase{QString("1234567"), "#,##0,", "1,235"},
    FormatCase{QString("1234567"), "0,", "1235"},
    FormatCase{QString("42"), "00000", "00042"},
    FormatCase{QString("123456789012345678901234.5"), ",0.00", "123,456,789,012,345,678,901,234.50"}));

// mm is the month except after the hour, where it means minutes: dd/mm/yy gives 14/12/26 and
// hh:mm:ss gives 09:05:07, while nn stands for minutes in its own right. A text can be read as a
// date when the pattern is one: 2026-12-14 through dd/mm/yy gives 14/12/26.
INSTANTIATE_TEST_SUITE_P(Dates, VbFormatTable, ::testing::Values(
    FormatCase{When, "yyyymmdd", "20261214"},
    FormatCase{When, "yymmdd", "261214"},
    FormatCase{When, "yymmdd hh:nn:ss", "261214 09:05:07"},
    FormatCase{When, "yyyy-mm-dd hh:nn:ss", "2026-12-14 09:05:07"},
    FormatCase{When, "hh:mm:ss", "09:05:07"},
    FormatCase{When, "dd/mm/yy", "14/12/26"},
    FormatCase{When, "dd/mm/yy HH:mm", "14/12/26 09:05"},
    FormatCase{When, "dd.mm.yy", "14.12.26"},
    FormatCase{When, "d mmmm yyyy", "14 December 2026"},
    FormatCase{When, "ddd dd mmm", "Mon 14 Dec"},
    FormatCase{QDate(2026, 1, 2), "dd/mm/yyyy", "02/01/2026"},
    FormatCase{QString("2026-12-14"), "dd/mm/yy", "14/12/26"},
    FormatCase{When, "h:nn AM/PM", "9:05 AM"}));

// Places fill from the right, or from the left after an exclamation mark. A place left over is a
// blank for @ and nothing for &, so 12345 in the seven places of @.@@@@@@ starts with a blank, the
// point and another blank. Surplus characters are kept: filling from the right they go in at the
// first place, so abcdef through @@-@ gives abcde-f; from the left they follow the last, giving
// ab-cdef.
INSTANTIATE_TEST_SUITE_P(Text, VbFormatTable, ::testing::Values(
    FormatCase{QString("1234567"), "@.@@@@@@", "1.234567"},
    FormatCase{QString("12345"), "@.@@@@@@", " . 12345"},
    FormatCase{QString("123456789"), "@.@@@@@@", "123.456789"},
    FormatCase{QString("ab"), "!@@@@", "ab  "},
    FormatCase{QString("Ab"), ">@@", "AB"},
    FormatCase{QString("Ab"), "<&&&", "ab"},
    FormatCase{QString("abcdef"), "!@@-@", "ab-cdef"},
    FormatCase{QString("abcdef"), "@@-@", "abcde-f"},
    FormatCase{QString("x"), "(&&)@", "()x"},
    FormatCase{QString("x"), "!(&&)@", "(x) "},
    FormatCase{QString("ab"), "&@&", "ab"},
    FormatCase{QString(""), "@-@", " - "}));

TEST(VbFormat, WritesTheGivenSeparators)
{
    // The decimal separator comes first and the group separator second; the pattern itself keeps
    // its point and comma whatever is written.
    EXPECT_EQ(vbFormat(1234.5, ",0.00", u',', u'.'), "1.234,50");
    QString out;
    ASSERT_TRUE(vbFormatPlainNumber(u"1234.5", QStringLiteral(",0.00"), out, u',', u'.'));
    EXPECT_EQ(out, "1.234,50");
}

TEST(VbFormat, PlainNumbersWrittenIntoOneTextAsVbFormatWritesThem)
{
    const struct {
        const char* text;
        const char* pattern;
        // False marks what the writer refuses: texts that aren't plain decimals, such as 1e5, and
        // patterns that are empty or have a percent sign or a scaling comma.
        bool plain; // the writer takes it
    } cases[] = {
        {"1234567.5", ",0.00", true},   {"12.5", ",0.00", true},     {"0.125", "0.00", true},
        {"999.995", "0.00", true},      {"-0.004", "0.00", true},    {"-12", "#,##0(", true},
        {"007", "000", true},           {"5", "00000", true},        {"0.5", "#", true},
        {"+3.75", "#,##0.0#", true},    {"1000000", "#,##0", true},  {"12", "0.00%", false},
        {"abc", ",0.00", false},        {"1.2.3", ",0.00", false},   {"12", "", false},
        {"1e5", "0.00", false},         {"12", "0,.00", false},      {"", ",0.00", false},
    };
    // One text for all, the longest written first: nothing of an earlier one stays.
    QString out;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.pattern);
        const QString pattern = QString::fromLatin1(c.pattern);
        const bool plain = vbFormatPlainNumber(QString::fromLatin1(c.text), pattern, out);
        EXPECT_EQ(plain, c.plain);
        // After a refusal out is not compared, as only an accepted text promises a result there.
        if (plain)
            EXPECT_EQ(out, vbFormat(QString::fromLatin1(c.text), pattern));
    }
}

} // namespace
