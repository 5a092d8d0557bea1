// The rules of the catalogue and the lines grid that need no widgets.

#include "LocaleGuard.h"

#include "core/modAppPublicHelpers.h"
#include "sales/modSalesLines.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using modSalesLines::CheckLineText;

// LineNumbers returns, at the place of each code, its rank from 1 in sorted order, and leaves the
// codes where they are. For pen, Bolt, ANT the ranks are 3, 2, 1.
TEST(SalesLineRules, LineNumbersFollowTheCodesNumbersFirst)
{
    const struct {
        const char* name;
        // A code counts as a number only if the whole text reads as one: -5, 20 and 100 come first
        // by value, while 1e2x is text and is placed before A1. Equal codes keep their order, so
        // B, A, B gives 2, 1, 3 and no rank occurs twice.
        QStringList codes;
        std::vector<int> ids;
    } cases[] = {
        {"texts ignoring case", {"pen", "Bolt", "ANT"}, {3, 2, 1}},
        {"numbers by value before texts", {"A1", "100", "20", "-5", "1e2x"}, {5, 3, 2, 1, 4}},
        {"signs, points and spaces", {" 7", "+3", ".5", "x"}, {3, 2, 1, 4}},
        {"infinity and not-a-number read as numbers", {"inf", "Zed", "-inf", "nan"}, {2, 4, 1, 3}},
        {"one product twice keeps its order", {"B", "A", "B"}, {2, 1, 3}},
        {"codes alike but letters", {"P0000006", "P0000005", "N0000001", "I0000002"}, {4, 3, 2, 1}},
        {"letters beyond ASCII fold and follow z", {"Ärger", "apfel", "Zebra", "äb", "APFEL"}, {5, 1, 3, 4, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modSalesLines::LineNumbers(c.codes), c.ids) << c.name;
}

TEST(SalesLineRules, SortKeysNeverPutTheCodeAfterTheName)
{
    // The two groups come first in both cases, and the column asked for is the last key and takes
    // the place of the other one.
    EXPECT_EQ(modSalesLines::CatalogueSortKeys(QStringLiteral("Product_Code")),
              (QStringList{"Pick_Group_Name", "Product_Group_Name", "Product_Code"}));
    EXPECT_EQ(modSalesLines::CatalogueSortKeys(QStringLiteral("Product_Name")),
              (QStringList{"Pick_Group_Name", "Product_Group_Name", "Product_Name"}));
}

TEST(SalesLineRules, SearchTriesTheWholeCodeThenTheCodeThenTheNameIgnoringCase)
{
    // The data makes the three steps compete: ab is the whole code of row 1, the beginning of the
    // code in row 0 and the whole name of row 3. Row 1 has to win although row 0 comes earlier.
    const QStringList codes{"AB-100", "Ab", "QQ-1", "ZZ"};
    const QStringList names{"Zeta block", "Alpha", "abacus wooden", "ab"};
    // The search reads codes and names through two callbacks by row, so plain lists can stand in
    // for the grid. No match gives -1, and so does an empty text, although it is the beginning of
    // any code.
    auto find = [&](const QString& t) {
        return modSalesLines::FindProduct(
            0, int(codes.size()), t, [&](int r) { return codes[r]; }, [&](int r) { return names[r]; });
    };
    const struct {
        const char* text;
        int row;
    } cases[] = {
        {"ab", 1}, {"AB", 1}, {"aB", 1},  // the whole code wins over an earlier prefix
        {"ab-", 0}, {"q", 2},             // the code's beginning
        {"abac", 2}, {"zeta", 0},         // the name's beginning
        {"nothing", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromLatin1(c.text)), c.row) << c.text;
}

TEST(SalesLineRules, TypedValuesAreCheckedAndRounded)
{
    // The locale is fixed because typed numbers are read with its separators.
    ldxtest::LocaleGuard locale("en_GB");
    const struct {
        const char* key;
        const char* typed;
        bool ok;
        const char* message;
        const char* caption;
        // CheckLineText changes the text it is given, and this is what it must leave behind: the
        // rounded number, or the typed text where it is refused as invalid.
        const char* kept;
    } cases[] = {
        {"Ordered_Qty", "1.5", false, "MsgFieldInvalid", "LitQuantity", "1.5"},
        {"Ordered_Qty", "007", true, "", "", "007"},
        {"Ordered_Qty", "", true, "", "", ""},
        {"Unit_Price_Net", "1000000", false, "MsgFieldRange", "LitPrice", "1000000"},
        {"Unit_Price_Net", "999999.99", true, "", "", "999999.99"},
        {"Unit_Price_Net", "12.345", true, "", "", "12.34"},
        {"Unit_Price_Net", "0.125", true, "", "", "0.12"},
        {"Unit_Price_Net", "0.135", true, "", "", "0.14"},
        {"Unit_Price_Net", " 5 ", true, "", "", "5"},
        {"Unit_Price_Net", "", true, "", "", ""},
        {"Unit_Price_Net", "1.2.3", false, "MsgFieldInvalid", "LitPrice", "1.2.3"},
        {"Discount", "100", true, "", "", "100"},
        {"Discount", "100.5", false, "MsgFieldRange", "Order0089", "100.5"},
        {"Discount", "100.005", false, "MsgFieldRange", "Order0089", "100"}, // rounded, still refused
        {"Comments", "1.5 -x", true, "", "", "1.5 -x"},
    };
    // Halves go to the even cent: 12.345 becomes 12.34 and 0.125 becomes 0.12, but 0.135 becomes
    // 0.14. The range is checked on the value before rounding, so 100.005 is refused even though
    // the text left is 100.
    for (const auto& c : cases) {
        // A fresh copy for each case, since the call may rewrite it.
        QString text = QString::fromLatin1(c.typed);
        const auto check = CheckLineText(QString::fromLatin1(c.key), text, u'.');
        EXPECT_EQ(check.ok, c.ok) << c.key << " " << c.typed;
        EXPECT_EQ(check.messageKey, QString::fromLatin1(c.message)) << c.key << " " << c.typed;
        EXPECT_EQ(check.captionKey, QString::fromLatin1(c.caption)) << c.key << " " << c.typed;
        EXPECT_EQ(text, QString::fromLatin1(c.kept)) << c.key << " " << c.typed;
    }
}

TEST(SalesLineRules, KeysAndLengthsOfTheEditors)
{
    ldxtest::LocaleGuard locale("en_GB");
    int beeps = 0;
    // The handler counts beeps in a local variable it holds by reference.
    modAppPublic::SetBeepHandler([&] { ++beeps; });
    const struct {
        const char* key;
        char typed;
        bool passes;
    } cases[] = {
        {"Ordered_Qty", '7', true}, {"Ordered_Qty", '.', false}, {"Ordered_Qty", '-', false},
        {"Unit_Price_Net", '.', true}, {"Unit_Price_Net", '-', false}, {"Unit_Price_Net", ',', false},
        {"Discount", '.', true}, {"Discount", '-', false}, {"Discount", 'a', false},
        {"Ordered_Qty", '\b', true}, {"Comments", '-', true},
    };
    int refused = 0;
    for (const auto& c : cases) {
        // A result of 0 means the key is swallowed. Backspace has to pass even in the number
        // columns, or nothing could be deleted there.
        const int k = modSalesLines::FilterLineKey(QString::fromLatin1(c.key), c.typed);
        EXPECT_EQ(k != 0, c.passes) << c.key << " " << c.typed;
        refused += c.passes ? 0 : 1;
    }
    // One beep for each refused key and none for those let through.
    EXPECT_EQ(beeps, refused);
    // The handler must be removed before the test ends, because the counter it refers to goes away
    // with this function.
    modAppPublic::SetBeepHandler({});
    EXPECT_EQ(modSalesLines::LineEditMaxLength(QStringLiteral("Ordered_Qty")), 7);
    EXPECT_EQ(modSalesLines::LineEditMaxLength(QStringLiteral("Discount")), 5);
    // Nine characters are just enough for 999999.99, the largest price CheckLineText accepts
    // above.
    EXPECT_EQ(modSalesLines::LineEditMaxLength(QStringLiteral("Unit_Price_Net")), 9);
    EXPECT_EQ(modSalesLines::LineEditMaxLength(QStringLiteral("Comments")), 100);
}

TEST(SalesLineRules, TheCursorGoesToTheNearestEditableCell)
{
    // Columns 0..5: editable are 2 and 4.
    auto editable = [](int c) { return c == 2 || c == 4; };
    // Within a row the search goes on in the direction of the move. On a change of row it tries to
    // the left of the new column first, then to the right. A target of -1 means there is no cell
    // to go to.
    const struct {
        int oldRow, oldCol, newRow, newCol, target;
    } cases[] = {
        {1, 2, 1, 1, -1}, // left from the first editable cell: stays
        {1, 4, 1, 5, -1}, // right from the last: stays
        {1, 2, 1, 3, 4},  // right: the next editable to the right
        {1, 4, 1, 3, 2},  // left: the next editable to the left
        {1, 4, 2, 3, 2},  // down into a cell that cannot be edited: left first
        {1, 2, 2, 1, 2},  // down, nothing to the left: then to the right
        {1, 2, 2, 5, -1}, // right of everything: nothing found
    };
    // The 6 is the number of columns, which bounds the search to the right.
    for (const auto& c : cases)
        EXPECT_EQ(modSalesLines::RedirectColumn(c.oldRow, c.oldCol, c.newRow, c.newCol, 6, editable), c.target)
            << c.oldRow << "," << c.oldCol << " -> " << c.newRow << "," << c.newCol;
}

} // namespace
