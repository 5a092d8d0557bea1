// The list grid behaviour: sort texts, header clicks, header-row refusal,
// the position memory and its fallbacks, the value hook and the export's
// title block.

#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "shell/clsListGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Here current is the sort text in force and field the one to sort by; order is 1 for ascending
// and 2 for descending.
struct SortCase {
    const char* name;
    const char* current;
    const char* field;
    int order;
    const char* defaultSort;
    const char* fixed;
    const char* expected;
};

class SortExpressionTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortExpressionTest, GivesTheSortText)
{
    const SortCase& c = GetParam();
    EXPECT_EQ(clsListGrid::SortExpression(QString::fromLatin1(c.current), QString::fromLatin1(c.field), c.order,
                                          QString::fromLatin1(c.defaultSort), QString::fromLatin1(c.fixed)),
              QString::fromLatin1(c.expected));
}

// Ascending builds a new text: the default sort when the field is its first one, in any letter
// case, otherwise the fixed field, if it is another, and then the field. So Name with the fixed
// field Status gives [Status] Asc, [Name] Asc, and the old [Code] goes. Descending keeps the
// current text and turns its direction words alone, so a field named Asc keeps its name. It
// presumes that the current text already sorts by the field.
const SortCase sortCases[] = {
    {"AscendingByTheField", "[Price_Band] Asc", "Band_Name", 1, "[Price_Band] Asc", "", "[Band_Name] Asc"},
    {"DescendingTurnsEveryAsc", "[Sort] Asc, [Adjustment_Type_Id] Asc", "Sort", 2, "", "",
     "[Sort] Desc, [Adjustment_Type_Id] Desc"},
    {"DescendingIgnoresCase", "[A] ASC, [B] asc", "A", 2, "", "", "[A] Desc, [B] Desc"},
    {"DescendingKeepsADescAlready", "[A] Desc", "A", 2, "", "", "[A] Desc"},
    {"DefaultSortForItsFirstColumn", "[Id] Desc", "sort", 1, "[Sort] Asc, [Id] Asc", "", "[Sort] Asc, [Id] Asc"},
    {"OtherColumnNotTheDefault", "[Sort] Asc, [Id] Asc", "Id", 1, "[Sort] Asc, [Id] Asc", "", "[Id] Asc"},
    {"FixedFieldFirst", "[Status] Asc, [Code] Asc", "Name", 1, "", "Status", "[Status] Asc, [Name] Asc"},
    {"FixedFieldNotDoubled", "", "Status", 1, "", "Status", "[Status] Asc"},
    {"FixedFieldTurnsDescendingToo", "[Status] Asc, [Name] Asc", "Name", 2, "", "Status",
     "[Status] Desc, [Name] Desc"},
    {"AscInsideANameUntouched", "[Asc] Asc", "Asc", 2, "", "", "[Asc] Desc"},
};
// The case name becomes part of the test name, so it has to be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ListGrid, SortExpressionTest, ::testing::ValuesIn(sortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept second key and the direct sort of the enquiry grids.
struct KeptSortCase {
    const char* name;
    const char* current;
    const char* field;
    int order;
    const char* defaultSort;
    const char* expected;
};

class KeptSecondKeyTest : public ::testing::TestWithParam<KeptSortCase> {};

// The empty argument is the fixed field. The last two name a group field and the field kept as
// second key behind it.
TEST_P(KeptSecondKeyTest, GivesTheSortText)
{
    const KeptSortCase& c = GetParam();
    EXPECT_EQ(clsListGrid::SortExpression(QString::fromLatin1(c.current), QString::fromLatin1(c.field), c.order,
                                          QString::fromLatin1(c.defaultSort), {}, QStringLiteral("Product_Group_Name"),
                                          QStringLiteral("Product_Code")),
              QString::fromLatin1(c.expected));
}

// The second key joins when the field is the group, compared in any letter case. Another field,
// the code included, sorts alone. A default sort that starts with the group goes before the pair,
// so [Id] follows there and not the code.
const KeptSortCase keptCases[] = {
    {"GroupKeepsTheCode", "[Updated_At] Desc", "Product_Group_Name", 1, "", "[Product_Group_Name] Asc, [Product_Code] Asc"},
    {"GroupKeyInAnyCase", "", "PRODUCT_GROUP_NAME", 1, "", "[PRODUCT_GROUP_NAME] Asc, [Product_Code] Asc"},
    {"DescendingTurnsBoth", "[Product_Group_Name] Asc, [Product_Code] Asc", "Product_Group_Name", 2, "",
     "[Product_Group_Name] Desc, [Product_Code] Desc"},
    {"OtherFieldAlone", "[Product_Group_Name] Asc, [Product_Code] Asc", "Product_Name", 1, "", "[Product_Name] Asc"},
    {"CodeItselfNotDoubled", "", "Product_Code", 1, "", "[Product_Code] Asc"},
    {"DefaultSortWins", "", "Product_Group_Name", 1, "[Product_Group_Name] Asc, [Id] Asc",
     "[Product_Group_Name] Asc, [Id] Asc"},
};
INSTANTIATE_TEST_SUITE_P(ListGrid, KeptSecondKeyTest, ::testing::ValuesIn(keptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListGridSort, DirectSortNamesTheOrder)
{
    EXPECT_EQ(clsListGrid::DirectSortExpression(QStringLiteral("Order_Date"), 1), QStringLiteral("[Order_Date] Asc"));
    EXPECT_EQ(clsListGrid::DirectSortExpression(QStringLiteral("Order_Date"), 2), QStringLiteral("[Order_Date] Desc"));
}

TEST(ListGridSort, ApplySortDirectIgnoresTheCurrentText)
{
    FlexGrid g;
    g.setCols(2);
    // The column keys are the field names that the sort text is built from, so column 0 sorts by
    // A.
    g.setColKey(0, QStringLiteral("A"));
    g.setColKey(1, QStringLiteral("B"));
    clsListGrid list(&g);
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("A"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("B"), ado::adInteger);
    rs->Open();
    rs->setSort(QStringLiteral("[A] Asc, [B] Asc"));
    // The normal sort turns the whole current text, [B] included; the direct one names the sort
    // column's field alone and drops the rest.
    list.SetSort(0, clsListGrid::SortDescending);
    list.ApplySort(rs);
    EXPECT_EQ(rs->Sort(), QStringLiteral("[A] Desc, [B] Desc"));
    list.SetDirectSort(true);
    rs->setSort(QStringLiteral("[A] Asc, [B] Asc"));
    list.ApplySort(rs);
    EXPECT_EQ(rs->Sort(), QStringLiteral("[A] Desc"));
}

TEST(ListGridSort, FirstSortField)
{
    // Leading blanks, brackets and the direction fall away, a name without brackets is taken too,
    // and no text gives no field.
    EXPECT_EQ(clsListGrid::FirstSortField(QStringLiteral("[Price_Band] Asc")), QStringLiteral("Price_Band"));
    EXPECT_EQ(clsListGrid::FirstSortField(QStringLiteral(" [Sort] Asc, [Id] Asc")), QStringLiteral("Sort"));
    EXPECT_EQ(clsListGrid::FirstSortField(QStringLiteral("Code Desc")), QStringLiteral("Code"));
    EXPECT_EQ(clsListGrid::FirstSortField(QString()), QString());
}

// A list of keyed rows under one header row, shown.
struct KeyedGrid {
    // The grid comes first, since the list is built on its address; in this order the list is also
    // destroyed before the grid.
    FlexGrid g;
    clsListGrid list{&g};
    explicit KeyedGrid(const QStringList& keys, clsListGrid::KeyType type = clsListGrid::TextKey)
    {
        g.setCols(2);
        g.setColKey(0, QStringLiteral("Code"));
        g.setColKey(1, QStringLiteral("Name"));
        setKeys(keys);
        list.SetKey(QStringLiteral("Code"), type);
        // Leaves room for ten rows, the header among them, plus 4 pixels, so 40 keys have to
        // scroll. Showing the grid and letting events run gives it real sizes before a test asks
        // for its top or bottom row.
        g.resize(300, 10 * g.rowHeight(0) + 4);
        g.show();
        QApplication::processEvents();
    }
    // Key r of the list goes to row r + 1, under the header. Called again it stands for reloaded
    // data: the rows change and the remembered keys do not.
    void setKeys(const QStringList& keys)
    {
        g.setRows(1 + int(keys.size()));
        for (int r = 0; r < keys.size(); ++r) {
            g.setTextMatrix(r + 1, 0, keys[r]);
            g.setTextMatrix(r + 1, 1, QStringLiteral("name ") + keys[r]);
        }
    }
};

// The last key is from + n - 1, so numbered(38, 3) gives 3 to 40.
QStringList numbered(int n, int from = 1)
{
    QStringList keys;
    for (int i = from; i < from + n; ++i)
        keys << QString::number(i);
    return keys;
}

TEST(ListGridPosition, TopRowWhenGoneFillsTheGridWithTheLastRows)
{
    // The rows that fit are the grid height less both edges, over the row height, with halves
    // rounded to even. The result is the row count less that number: 41 - 12 = 29 in the first
    // case. A result above the first data row, as 5 - 12 = -7, becomes 1, and so does the case
    // with a row height of 0, which could not divide.
    struct Case {
        int rows, gridH, edge, rowH, expected;
    } cases[] = {
        {41, 3000, 30, 240, 29},  // (3000-60)/240 = 12.25 -> 12
        {41, 3060, 0, 240, 28},   // 12.75 -> 13
        {41, 3000, 0, 240, 29},   // 12.5 -> 12 (to even)
        {41, 3240, 0, 240, 27},   // 13.5 -> 14 (to even)
        {5, 3000, 30, 240, 1},    // negative: the first data row
        {1, 3000, 30, 240, 1},    // no data rows
        {41, 3000, 30, 0, 1},     // no row height
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsListGrid::TopRowWhenGone(c.rows, 1, c.gridH, c.edge, c.rowH), c.expected)
            << c.rows << " " << c.gridH << " " << c.rowH;
}

TEST(ListGridPosition, RememberAndRestore)
{
    KeyedGrid k(numbered(40));
    k.g.setTopRow(5);
    k.g.setRow(8);
    k.list.RememberPosition();
    EXPECT_EQ(k.list.TopRowKey(), QStringLiteral("5"));
    EXPECT_EQ(k.list.CurrentRowKey(), QStringLiteral("8"));

    // Both rows still there (at other places after rows above them went).
    k.setKeys(numbered(38, 3));
    // The keys now start at 3, so 5 is in row 3 and 8 in row 6. Moving both positions to 1 first
    // shows that the restore sets them.
    k.g.setTopRow(1);
    k.g.setRow(1);
    k.list.RestorePosition();
    EXPECT_EQ(k.g.topRow(), 3);
    EXPECT_EQ(k.g.row(), 6);
    EXPECT_TRUE(k.g.redraw());

    // The current row gone: the last row.
    k.list.SetCurrentRowKey(QStringLiteral("99"));
    k.list.RestorePosition();
    EXPECT_EQ(k.g.row(), k.g.rows() - 1);

    // A new key (after a save) becomes current.
    k.setKeys(numbered(41));
    k.list.SetCurrentRowKey(QStringLiteral("41"));
    k.list.RestorePosition();
    EXPECT_EQ(k.g.row(), 41);
}

TEST(ListGridPosition, TopRowGoneScrollsToTheEnd)
{
    KeyedGrid k(numbered(40));
    k.g.setTopRow(20);
    k.g.setRow(22);
    k.list.RememberPosition();
    QStringList keys = numbered(40);
    // Both remembered keys go, which leaves 38 data rows. With no key to return to, the top row is
    // worked out from the end of the list and lands below the old row 20.
    keys.removeAll(QStringLiteral("20"));
    keys.removeAll(QStringLiteral("22"));
    k.setKeys(keys);
    k.list.RestorePosition();
    EXPECT_EQ(k.g.row(), k.g.rows() - 1) << "the current row gone: the last row";
    EXPECT_EQ(k.g.bottomRow(), k.g.rows() - 1) << "the last rows fill the grid";
    EXPECT_GT(k.g.topRow(), 20);
}

TEST(ListGridPosition, EmptyListGivesTheMissingKeys)
{
    KeyedGrid k({});
    k.list.RememberPosition();
    // A missing key is 0, for text keys as well as numeric ones.
    EXPECT_EQ(k.list.TopRowKey(), QStringLiteral("0"));
    EXPECT_EQ(k.list.CurrentRowKey(), QStringLiteral("0"));
    k.list.RestorePosition(); // nothing to find, nothing fails
    EXPECT_EQ(k.g.rows(), 1);
    // After the first row is added it becomes current.
    k.setKeys({QStringLiteral("A")});
    k.list.SetCurrentRowKey(QStringLiteral("A"));
    k.list.RestorePosition();
    EXPECT_EQ(k.g.row(), 1);
}

TEST(ListGridPosition, TextKeysMatchExactlyNumericKeysByNumber)
{
    KeyedGrid text({QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("AB")});
    text.list.SetCurrentRowKey(QStringLiteral("A"));
    text.list.RestorePosition();
    EXPECT_EQ(text.g.row(), 2) << "letter case counts, the whole value";

    KeyedGrid num({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("70")}, clsListGrid::NumericKey);
    // 007 becomes 7, which is row 2; the 70 below it begins with 7 but is another number.
    num.list.SetCurrentRowKey(QStringLiteral("007"));
    EXPECT_EQ(num.list.CurrentRowKey(), QStringLiteral("7"));
    num.list.RestorePosition();
    EXPECT_EQ(num.g.row(), 2);
    EXPECT_EQ(num.list.Normalised(QStringLiteral("x")), QStringLiteral("0"));
}

TEST(ListGridPosition, NumericKeysTakeTheFormOfTheirNumber)
{
    KeyedGrid num({QStringLiteral("1")}, clsListGrid::NumericKey);
    // Text that is no whole number, or lies outside the signed 64-bit range, becomes 0:
    // -9223372036854775808 still fits, 9223372036854775808 is one too many. A plus sign, outer
    // blanks and leading zeros fall away, so that different spellings of one number compare equal.
    const struct {
        const char* key;
        const char* normalised;
    } cases[] = {
        {"7", "7"},           {"70", "70"},          {"0", "0"},
        {"-7", "-7"},         {"-0", "0"},           {"007", "7"},
        {"-007", "-7"},       {" 7 ", "7"},          {"+7", "7"},
        {"00", "0"},          {"", "0"},             {"-", "0"},
        {"7a", "0"},          {"1.5", "0"},          {"123456789012345678", "123456789012345678"},
        {"1234567890123456789", "1234567890123456789"}, {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(num.list.Normalised(QString::fromLatin1(c.key)), QString::fromLatin1(c.normalised)) << c.key;
}

TEST(ListGridRules, HeaderClicksToggleTheOrderAndCancelTheGridSort)
{
    KeyedGrid k({QStringLiteral("B"), QStringLiteral("A")});
    k.list.SetDefaultSort(QStringLiteral("[Code] Asc"));
    // The reset takes column 0 ascending from the default sort, so the first click on it already
    // turns to descending.
    k.list.ResetSort();
    QSignalSpy requested(&k.list, &clsListGrid::SortRequested);
    // A click on the sort column flips between 1 and 2; a click on another column starts at 1.
    struct Click {
        int col, expectedCol, expectedOrder;
    } clicks[] = {{0, 0, 2}, {0, 0, 1}, {1, 1, 1}, {1, 1, 2}, {0, 0, 1}};
    for (const Click& c : clicks) {
        int order = FlexGrid::SortGenericAscending;
        // The signal is emitted by hand and passes the order by reference: a 0 written there tells
        // the grid not to sort, as the list asks for a sort through SortRequested instead.
        emit k.g.beforeSort(c.col, order);
        EXPECT_EQ(order, 0) << "the grid never sorts itself";
        EXPECT_EQ(k.list.SortCol(), c.expectedCol);
        EXPECT_EQ(k.list.SortOrder(), c.expectedOrder);
    }
    EXPECT_EQ(requested.count(), 5);
    EXPECT_EQ(k.g.textMatrix(1, 0), QStringLiteral("B")) << "rows untouched by the grid";
    // Limited sortable columns.
    k.list.SetSortableColumns({0});
    int order = 1;
    emit k.g.beforeSort(1, order);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(k.list.SortCol(), 0);
    EXPECT_EQ(requested.count(), 5);
}

TEST(ListGridSort, OtherColumnsLeftToTheGrid)
{
    KeyedGrid k({QStringLiteral("B"), QStringLiteral("A")});
    k.list.SetSortableColumns({0});
    // Columns outside the set now keep their order value, so the grid sorts them. Column 0 starts
    // descending, so the later click on it gives ascending.
    k.list.SetGridSortsOtherColumns(true);
    k.list.SetSort(0, clsListGrid::SortDescending);
    QSignalSpy requested(&k.list, &clsListGrid::SortRequested);
    int order = FlexGrid::SortGenericDescending;
    emit k.g.beforeSort(1, order);
    EXPECT_EQ(order, FlexGrid::SortGenericDescending) << "the grid sorts the column itself";
    EXPECT_EQ(k.list.SortCol(), 0) << "the arrow stays on the sort column";
    EXPECT_EQ(k.list.SortOrder(), clsListGrid::SortDescending);
    EXPECT_EQ(requested.count(), 0);
    order = FlexGrid::SortGenericAscending;
    emit k.g.beforeSort(0, order);
    EXPECT_EQ(order, 0) << "a sortable column still sorts the recordset";
    EXPECT_EQ(k.list.SortOrder(), clsListGrid::SortAscending);
    EXPECT_EQ(requested.count(), 1);
}

TEST(ListGridRules, HeaderRowRefusedWhileThereAreRows)
{
    KeyedGrid k({QStringLiteral("A"), QStringLiteral("B")});
    // The signal passes the old row and column, then the new ones. The flag is shared by the
    // calls, so it goes back to false before a move that must be allowed.
    bool cancel = false;
    emit k.g.beforeRowColChange(1, 0, 0, 0, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    emit k.g.beforeRowColChange(0, 0, 2, 0, cancel);
    EXPECT_FALSE(cancel);
    k.list.SetRefuseHeaderRow(false);
    emit k.g.beforeRowColChange(1, 0, 0, 0, cancel);
    EXPECT_FALSE(cancel);
    KeyedGrid empty({});
    emit empty.g.beforeRowColChange(0, 0, 0, 0, cancel);
    EXPECT_FALSE(cancel) << "no data rows: nothing to protect";
}

TEST(ListGridRules, AccountColumnsShowWithAPointAfterTheFirstDigit)
{
    KeyedGrid k({QStringLiteral("4000100")});
    k.g.setColKey(1, QStringLiteral("Account"));
    k.g.setTextMatrix(1, 1, QStringLiteral("4000100"));
    EXPECT_EQ(k.g.textDisplay(1, 1), QStringLiteral("4000100"));
    // Column keys are compared without regard to letter case: account finds Account.
    k.list.SetAccountColumns({QStringLiteral("account")});
    EXPECT_EQ(k.g.textDisplay(1, 1), QStringLiteral("4.000100"));
    EXPECT_EQ(k.g.textDisplay(1, 0), QStringLiteral("4000100")) << "other columns as they are";
    EXPECT_EQ(k.list.FilterValue(QStringLiteral("Account"), QStringLiteral("4000100"), true), QStringLiteral("4000100"))
        << "saving direction unformatted";
}

TEST(ListGridRules, WindowRewriteRunsBeforeTheValueHook)
{
    KeyedGrid k({QStringLiteral("0"), QStringLiteral("7")});
    k.g.setColKey(1, QStringLiteral("Account"));
    k.g.setTextMatrix(1, 1, QStringLiteral("A"));
    k.list.SetAccountColumns({QStringLiteral("Account")});
    QStringList seen;
    QList<int> rows;
    // The value comes by reference, and a change reaches the display but not the cell. Here A
    // turns into 4000100, which the account format makes 4.000100; in the other order the format
    // would see A, and the number would show without its point.
    k.list.SetValueRewrite([&](int row, const QString& key, QString& value) {
        seen << key;
        rows << row;
        if (key == QStringLiteral("Code") && value == QStringLiteral("0"))
            value.clear(); // zero movements shown empty
        if (key == QStringLiteral("Account") && value == QStringLiteral("A"))
            value = QStringLiteral("4000100");
    });
    EXPECT_EQ(k.g.textDisplay(1, 0), QString());
    EXPECT_EQ(k.g.textDisplay(2, 0), QStringLiteral("7"));
    EXPECT_EQ(k.g.textDisplay(1, 1), QStringLiteral("4.000100")) << "the hook formats what the rewrite gave";
    EXPECT_EQ(k.g.textMatrix(1, 0), QStringLiteral("0")) << "the value itself kept";
    EXPECT_TRUE(seen.contains(QStringLiteral("Code")));
    EXPECT_FALSE(seen.contains(QString())) << "no header row reaches the rewrite";
    EXPECT_TRUE(rows.contains(2)) << "the rewrite is told the cell's row";
    EXPECT_FALSE(rows.contains(0));
}

TEST(ListGridExport, TitleBlock)
{
    clsPublic regional; // the shared helpers: the regional short date
    // Month 03, day 09 and minute 05 differ, so a mix-up of month and minute would show.
    const QDateTime now(QDate(2026, 3, 9), QTime(14, 5, 0));
    const auto titles = clsListGrid::ExportTitles(QStringLiteral("Sales Price Bands"), {QStringLiteral("Own")}, now);
    // The rows are the title, a blank, each own line followed by a blank, and the creation line: 3
    // + 2 x 1 = 5, and 3 with no own line.
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0], QStringList{QStringLiteral("Sales Price Bands")});
    EXPECT_EQ(titles[1], QStringList{QString()});
    EXPECT_EQ(titles[2], QStringList{QStringLiteral("Own")});
    EXPECT_EQ(titles[3], QStringList{QString()});
    EXPECT_TRUE(titles[4].at(0).startsWith(QStringLiteral("Created on "))) << titles[4].at(0).toStdString();
    const QString line = titles[4].at(0);
    const int at = line.indexOf(QStringLiteral(" at "));
    // The words before the date take 10 characters, and the date runs from there up to the found
    // position. A position of -1 would give the cut below a negative length.
    ASSERT_GT(at, 0) << line.toStdString();
    // The date's day, month and year, whatever their regional order; the month is not the minutes.
    QStringList parts = line.mid(10, at - 10).trimmed().split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
    parts.sort();
    EXPECT_EQ(parts, (QStringList{QStringLiteral("03"), QStringLiteral("09"), QStringLiteral("26")})) << line.toStdString();
    EXPECT_TRUE(titles[4].at(0).contains(QStringLiteral("05"))) << titles[4].at(0).toStdString();
    EXPECT_EQ(clsListGrid::ExportTitles(QStringLiteral("X"), {}, now).size(), 3u);
}

TEST(ListGridExport, TitleRowsKeepTheirCells)
{
    clsPublic regional;
    const QDateTime now(QDate(2026, 3, 9), QTime(14, 5, 0));
    const auto titles = clsListGrid::ExportTitleRows(
        QStringLiteral("Stock Movement Enquiry"),
        {{QStringLiteral("Product:"), QStringLiteral("A100"), QStringLiteral("B200")}, {}, {QStringLiteral("Dates:")}},
        now);
    // Three own rows, the empty one counted, give 3 + 2 x 3 = 9. They stand at 2, 4 and 6 with a
    // blank row after each.
    ASSERT_EQ(titles.size(), 9u);
    EXPECT_EQ(titles[0], QStringList{QStringLiteral("Stock Movement Enquiry")});
    EXPECT_EQ(titles[2], (QStringList{QStringLiteral("Product:"), QStringLiteral("A100"), QStringLiteral("B200")}));
    EXPECT_EQ(titles[4], QStringList{QString()}) << "an empty line keeps its row";
    EXPECT_EQ(titles[6], QStringList{QStringLiteral("Dates:")});
    for (size_t r : {1u, 3u, 5u, 7u})
        EXPECT_EQ(titles[r], QStringList{QString()}) << r;
    EXPECT_TRUE(titles[8].at(0).startsWith(QStringLiteral("Created on "))) << "the server time last";
}

} // namespace
