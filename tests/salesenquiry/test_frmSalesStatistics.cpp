// The sales statistics on the demo database with products, stock and
// deliveries of their own in 2001: which products are listed and what each
// delivery and return adds under each criterion (both forms of the sums),
// the grid's texts, the sort texts of header clicks, the group separators,
// the default button, the drill-down with the shown criteria, the export's
// title block, a failed first search, an empty company and the Sales menu.

#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "ExportedWorkbook.h"
#include "SalesEnquiryFixture.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/frmProductSalesEnquiry.h"
#include "salesenquiry/frmSalesStatistics.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

// GoogleTest looks PrintTo up in the namespace of the argument's type, so the overload has to
// stand where Qt declares its classes. The macros open that namespace when Qt is built with one
// and do nothing otherwise. A failed list comparison then prints the rows as plain text, such as
// {S-1, S-2}.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

// Midnight at the start of the day, the same form in which the criteria carry their From and To
// dates. A To date of 31 March made here must still take in a delivery at 23:59 of that day, which
// the listing test checks.
QVariant day(int m, int d) { return QDateTime(QDate(2001, m, d), QTime(0, 0)); }
QVariant at(int m, int d, int h, int mi = 0) { return QDateTime(QDate(2001, m, d), QTime(h, mi)); }
// A null variant that still has the type QString stands for a dropdown with nothing chosen. The
// tests pass it as a criterion and also set it on a control to clear the choice.
const QVariant NoChoice(QMetaType(QMetaType::QString));

// Runs once per database backend on a small world of its own. SetUp writes products, ledger rows,
// deliveries and returns of 2001, and the helpers read the outcome either from the query itself
// (rowsOf) or from the grid (column, rowOf). Many expectations add up the quantities inserted
// here, so changing one row in SetUp means working out the sums of several tests again.
class SalesStatisticsTest : public SalesEnquiryFixture<frmSalesStatistics> {
protected:
    // The base class goes first because it provides m_db. The form is opened later by each test
    // through open(), so a test can still change the data before the first search, as the empty
    // company test does.
    void SetUp() override
    {
        SalesEnquiryFixture::SetUp();
        auto& db = m_db->db();
        const QStringList accounts = customerAccounts(2);
        // Leaves SetUp before the two accounts are read from the list by index.
        ASSERT_EQ(accounts.size(), 2);
        a = accounts[0];
        b = accounts[1];
        // Only the fixture's products: the demo's go to another company.
        for (const char* table : {"KVN.Stock_Ledger", "KVN.Products"})
            db.exec("UPDATE " + db.tableName(table) + " SET Company = 'ZZ8' WHERE Company = '001'");
        const QString groups = db.tableName("KVN.Product_Groups");
        // One above the highest id of all companies, so the new groups cannot collide with an
        // existing one. The same reasoning makes g + 9, used for S-G below, an id without any
        // group behind it.
        const int g = db.scalar("SELECT MAX(Product_Group_Id) FROM " + groups).toInt() + 1;
        for (const auto& [id, name, service] :
             {std::tuple{g, "ZZ Alpha", 0}, std::tuple{g + 1, "zz beta", 0}, std::tuple{g + 2, "ZZ Service", 1}})
            db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, ?, ?)",
                    {id, QString::fromLatin1(name), service});
        // One product for each reason to be listed or left out: S-1, S-2 and S-3 are active, S-I
        // is inactive with stock, S-Z inactive with a stock of 0, S-N inactive without a ledger
        // row, S-S belongs to a service group and S-G to a group that doesn't exist. The listing
        // is expected to hold S-1, S-2, S-3 and S-I.
        const struct {
            const char* code;
            int group, status;
        } products[] = {{"S-1", g, 1},     {"S-2", g, 1},     {"S-3", g + 1, 1}, {"S-I", g, 2},
                        {"S-Z", g + 1, 2}, {"S-N", g + 1, 2}, {"S-S", g + 2, 1}, {"S-G", g + 9, 1}};
        for (const auto& p : products)
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id, Status, Issue_Unit_Id) VALUES ('001', ?, ?, ?, ?, 1)",
                    {QString::fromLatin1(p.code), QStringLiteral("Name ") + QString::fromLatin1(p.code), p.group, p.status});
        // The latest row counts, not the largest quantity: S-1 5, S-3 0,
        // S-I -2, S-Z 0, S-S 3; S-2 and S-N never moved.
        int id = 980000;
        // All rows carry the same Updated_At, so it is the rising Stock_Ledger_Id that makes the 5
        // of S-1 later than its 9. The order of the pairs therefore matters: swapping the first
        // two would turn the expected stock into 9.
        for (const auto& [code, qty] : {std::pair{"S-1", 9}, std::pair{"S-1", 5}, std::pair{"S-3", 0}, std::pair{"S-I", -2},
                                        std::pair{"S-Z", 0}, std::pair{"S-S", 3}})
            db.exec("INSERT INTO " + db.tableName("KVN.Stock_Ledger")
                        + " (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, Stock_Qty, Stock_Value,"
                          " WAC, Warehouse_Qty, Warehouse_Value, Updated_At, Updated_By) VALUES (?, '001', ?, 50, 1, ?, 0, 0, ?, 0, ?, 1)",
                    {++id, QString::fromLatin1(code), qty, qty, at(1, 2, 10)});

        // Deliveries: number, sub, status, country, despatched; order date and customer.
        insertOrder("01000001", a, at(3, 1, 9).toDateTime());
        // The first sub order has both products, so it is the one source of sales for S-3 (1
        // piece, value 10). Its S-1 line adds 2 pieces and 20 to the sums.
        insertSub("01000001", 1, 100, "DE", at(3, 5, 10));
        insertLine("01000001", 1, 1, "S-1", 2, 20);
        insertLine("01000001", 1, 2, "S-3", 1, 10);
        // Not despatched yet, hence the null date. Its 9 pieces must stay out of the sums under
        // each criterion, but the drill-down enquiry does list the line, which is why that test
        // counts four lines for S-1.
        insertSub("01000001", 2, 20, "DE", QVariant(QMetaType(QMetaType::QDateTime))); // in picking
        insertLine("01000001", 2, 1, "S-1", 9, 90);
        insertOrder("01000002", b, at(3, 2, 23, 59).toDateTime());
        // Ordered and despatched in the last minute of a day, on 2 March and 31 March. A range
        // that ended at the midnight with which its To day begins would lose these 3 pieces.
        insertSub("01000002", 1, 100, "AT", at(3, 31, 23, 59)); // the last minute of March
        insertLine("01000002", 1, 1, "S-1", 3, 33);
        insertOrder("01000003", a, at(2, 15, 9).toDateTime()); // ordered in February, despatched in March
        // Tells the two kinds of date apart: its 4 pieces count for March by despatch date and not
        // by order date. 01000005 is the opposite case, with 5 pieces that count by order date
        // alone.
        insertSub("01000003", 1, 100, "DE", at(3, 10, 9));
        insertLine("01000003", 1, 1, "S-1", 4, 44);
        insertOrder("01000004", a, at(3, 3, 9).toDateTime());
        // Ordered and despatched within March, so nothing but the status keeps its 7 pieces out.
        // The return booked against it must be left out as well.
        insertSub("01000004", 1, -100, "DE", at(3, 6, 9)); // cancelled
        insertLine("01000004", 1, 1, "S-1", 7, 70);
        insertOrder("01000005", a, at(3, 4, 9).toDateTime());
        insertSub("01000005", 1, 100, "DE", at(4, 1, 0)); // despatched on 1 April at midnight
        insertLine("01000005", 1, 1, "S-1", 5, 55);
        // Sales of the service and of the product without a group. They show that having been sold
        // doesn't bring a product into the list.
        insertLine("01000005", 1, 2, "S-S", 1, 1);
        insertLine("01000005", 1, 3, "S-G", 1, 1);
        // Returns, all dated in May: against 01000001 (ordered in March),
        // 01000004 (cancelled) and 01000003 (ordered in February).
        int returnNumber = 0;
        // The May date of the returns lies outside March, so a return can count there solely
        // through the order or delivery it refers to. By order date that leaves 1 piece worth 10.
        // By despatch date 01000003 joins in, giving 1 + 2 = 3 pieces and 10 + 22 = 32.
        for (const auto& [order, qty, value] :
             {std::tuple{"01000001", 1, 10}, std::tuple{"01000004", 1, 70}, std::tuple{"01000003", 2, 22}}) {
            // Pads the counter with zeros to six digits: 000001, 000002, 000003.
            const QString number = QStringLiteral("%1").arg(++returnNumber, 6, 10, QLatin1Char('0'));
            insertReturn(number, a, at(5, 10, 9).toDateTime());
            insertReturnLine(number, 1, "S-1", qty, value, "000042", order, 1);
        }
        // The rows above were written straight to the database, so a recordset cached earlier
        // could still show the state before them.
        modGetRS::ClearRecordsetCache();
    }
    // The criteria of March by order date, and of the whole of March in the controls.
    static frmSalesStatistics::Criteria march(int kind = 0)
    {
        // The fields are country, customer, date kind, the switch for the dates, From and To. Kind
        // 0 goes by order date and kind 2 by despatch date.
        return {NoChoice, NoChoice, QString::number(kind), 1, day(3, 1), day(3, 31)};
    }
    // Sets the two dates and leaves the date kind and the switch as they are. Setting From first
    // keeps the range in order at each step, because To still lies on a later day, so the coupling
    // of the two controls has nothing to move.
    void setMarch()
    {
        w->c1DateFrom->setValue(day(3, 1));
        w->c1DateTo->setValue(day(3, 31));
    }
    // Each listed row as "code stock sold-qty sold-value returned-qty
    // returned-value", an empty figure as "-".
    static QStringList rowsOf(const EnquirySql& sql)
    {
        // Sorting the recordset here by product code makes the result independent of the order in
        // which a backend returns the rows, and equal for both forms of the query.
        ado::RecordsetPtr rs = sql.Open(false);
        rs->setSort(QStringLiteral("Product_Code"));
        QStringList out;
        // Keeps null and zero apart: a product that never moved gives "-", one with a stock of 0
        // gives "0". Going through Money and double drops trailing decimals, so 108.00 becomes
        // "108" on each backend. The default number format has six significant digits, enough for
        // the small sums used here.
        const auto figure = [&rs](const char* field) {
            const QVariant v = rs->Fields(QString::fromLatin1(field)).Value();
            return v.isNull() ? QStringLiteral("-") : QString::number(Money::fromVariant(v).toDouble());
        };
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << QStringList{rs->Fields(QStringLiteral("Product_Code")).Value().toString(), figure("Stock_Qty"),
                               figure("Sold_Qty"), figure("Sold_Value"), figure("Returned_Qty"), figure("Returned_Value")}
                       .join(u' ');
        return out;
    }
    // Reads a column of the data rows by its key, leaving out the header rows. With display it
    // returns the text as the user sees it, such as "(2)" for a stock of -2, otherwise the cell's
    // own text.
    QStringList column(const char* key, bool display = true) const
    {
        QStringList out;
        const FlexGrid& g = *w->fgData;
        const int col = g.colIndex(QString::fromLatin1(key));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << (display ? g.textDisplay(r, col) : g.textMatrix(r, col));
        return out;
    }
    // The code must be listed. For a missing one indexOf gives -1 and the result would be the last
    // header row instead of a data row.
    int rowOf(const char* code) const
    {
        return int(column("Product_Code", false).indexOf(QString::fromLatin1(code))) + w->fgData->fixedRows();
    }
    // Imitates the click by emitting the grid's signal. The order goes in by reference and the
    // form's handler sets it to 0, which keeps the grid from sorting by itself, since the form
    // sorts its recordset instead. The check relies on the handler running during the emit.
    void clickHeader(const char* key)
    {
        int order = FlexGrid::SortGenericAscending;
        emit w->fgData->beforeSort(w->fgData->colIndex(QString::fromLatin1(key)), order);
        EXPECT_EQ(order, 0) << "the grid's own sort cancelled";
    }
    // Customer a placed the orders 01000001, 01000003, 01000004 and 01000005, customer b placed
    // 01000002.
    QString a, b;
};

// Tests the query without the grid: for each set of criteria it compares the rows of the form that
// BuildQuery chooses with those of the form that is made to read Orders. Both must agree,
// otherwise leaving out the Orders table would change the figures.
TEST_P(SalesStatisticsTest, ListingAndAttributionOfEachDeliveryAndReturn)
{
    open();
    // Puts a dot after the first character, so an account 12345 would read 1.2345. The query has
    // to search for the account without it.
    const QString dotted = b.left(1) + u'.' + b.mid(1);
    // These two rows are the same under all criteria, because the criteria limit the sums and not
    // the products listed. S-2 has no ledger row, so its stock is empty. S-I is inactive, but its
    // stock of -2 is not zero and keeps it in the list.
    const QStringList neverSold{"S-2 - - - - -", "S-I -2 - - - -"};
    // Worked sums for S-1: March by order date takes 01000001, 01000002 and 01000005, so 2 + 3 + 5
    // = 10 pieces and 20 + 33 + 55 = 108. March by despatch date takes 01000003 in place of
    // 01000005, so 2 + 3 + 4 = 9 and 20 + 33 + 44 = 97. Without dates all four count: 14 pieces
    // and 152.
    const struct {
        const char* name;
        frmSalesStatistics::Criteria criteria;
        QStringList s1, s3; // the rows of S-1 and S-3
        // Expected to be false for a despatch range without a customer and for a country alone. A
        // customer or an order date range needs the table, and it is also read when there are no
        // criteria at all.
        bool orders;        // the sums read Orders
    } cases[] = {
        {"March by order date: status 100 only, the May return of a March order counted", march(),
         {"S-1 5 10 108 1 10"}, {"S-3 0 1 10 - -"}, true},
        {"March by despatch date: the last minute counts, 1 April at midnight not", march(2),
         {"S-1 5 9 97 3 32"}, {"S-3 0 1 10 - -"}, false},
        {"no dates: every completed delivery, no return of the cancelled one",
         {NoChoice, NoChoice, QStringLiteral("0"), 0, day(1, 1), day(3, 31)}, {"S-1 5 14 152 3 32"}, {"S-3 0 1 10 - -"}, true},
        {"the customer shown with its dot", {NoChoice, dotted, QStringLiteral("0"), 1, day(3, 1), day(3, 31)},
         {"S-1 5 3 33 - -"}, {"S-3 0 - - - -"}, true},
        {"a country without dates", {QStringLiteral("AT"), NoChoice, QStringLiteral("0"), 0, day(1, 1), day(1, 1)},
         {"S-1 5 3 33 - -"}, {"S-3 0 - - - -"}, false},
        {"a customer by despatch date", {NoChoice, a, QStringLiteral("2"), 1, day(3, 1), day(3, 31)},
         {"S-1 5 6 64 3 32"}, {"S-3 0 1 10 - -"}, true},
        {"one order day to its last minute", {NoChoice, NoChoice, QStringLiteral("0"), 1, day(3, 2), day(3, 2)},
         {"S-1 5 3 33 - -"}, {"S-3 0 - - - -"}, true},
        {"despatched on the To day at 23:59", {NoChoice, NoChoice, QStringLiteral("2"), 1, day(3, 31), day(3, 31)},
         {"S-1 5 3 33 - -"}, {"S-3 0 - - - -"}, false},
        {"a country by order date", {QStringLiteral("DE"), NoChoice, QStringLiteral("0"), 1, day(3, 1), day(3, 31)},
         {"S-1 5 7 75 1 10"}, {"S-3 0 1 10 - -"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frmSalesStatistics::NeedsOrders(c.criteria), c.orders);
        const EnquirySql sql = frmSalesStatistics::BuildQuery(c.criteria);
        // Looks for the table with its alias in the text, so the test would notice a query that
        // disagrees with NeedsOrders. Renaming the alias in the query means changing this text
        // too.
        EXPECT_EQ(sql.Text().contains(QStringLiteral(".Orders O ")), c.orders);
        // Inactive only with stock, never a service or a product without a group.
        const QStringList expected = QStringList{c.s1} + QStringList{neverSold[0]} + c.s3 + QStringList{neverSold[1]};
        EXPECT_EQ(rowsOf(sql), expected);
        // The second argument asks for the form with Orders even where the criteria could do
        // without it.
        EXPECT_EQ(rowsOf(frmSalesStatistics::BuildQuery(c.criteria, true)), expected) << "the same rows with Orders";
        // Account and country bound, never in the text.
        for (const QString& v : {a, b, dotted})
            EXPECT_FALSE(sql.Text().contains(v));
        EXPECT_FALSE(sql.Text().contains(QStringLiteral("'AT'")));
        EXPECT_FALSE(sql.Text().contains(QStringLiteral("'001'")));
        if (c.criteria.customer.toString() == dotted) {
            // The bound value must be the plain account. With the dot it would match no customer,
            // and the sums would come out empty without any error.
            EXPECT_TRUE(sql.Values().contains(QVariant(b)));
            EXPECT_FALSE(sql.Values().contains(QVariant(dotted)));
        }
    }
    EXPECT_TRUE(answerer.asked.empty());
}

// The search at load covers this year, so setMarch and a second search are needed before the grid
// shows the figures of 2001.
TEST_P(SalesStatisticsTest, GridShowsEmptyCellsStatusNamesAndTwoHeaderRows)
{
    open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Sales Orders - Sales Statistics");
    EXPECT_EQ(w->cmdSales()->text(), "Analysis...");
    EXPECT_FALSE(w->staInfo->isVisible());
    setMarch();
    ASSERT_TRUE(w->SearchNow());
    // S-I comes last although its group ZZ Alpha sorts before zz beta, because the status is the
    // first sort key.
    EXPECT_EQ(column("Product_Code"), (QStringList{"S-1", "S-2", "S-3", "S-I"})) << "active first, by group and code";
    EXPECT_EQ(column("Product_Group_Name"), (QStringList{"ZZ Alpha", "ZZ Alpha", "zz beta", "ZZ Alpha"}));
    EXPECT_EQ(column("Status"), (QStringList{"Active", "Active", "Active", "Inactive"}));
    // Three different states in one column: empty for a product without a ledger row, 0 for a
    // counted stock of nothing and brackets for a negative one.
    EXPECT_EQ(column("Stock_Qty"), (QStringList{"5", "", "0", "(2)"})) << "never moved: empty";
    EXPECT_EQ(column("Sold_Qty"), (QStringList{"10", "", "1", ""})) << "no sales: empty, not 0";
    EXPECT_EQ(column("Sold_Value"), (QStringList{"108.00", "", "10.00", ""}));
    EXPECT_EQ(column("Returned_Qty"), (QStringList{"1", "", "", ""}));
    EXPECT_EQ(column("Returned_Value"), (QStringList{"10.00", "", "", ""}));

    const FlexGrid& g = *w->fgData;
    const char* keys[] = {"Product_Group_Name", "Product_Code", "Product_Name", "Status", "Stock_Qty",
                          "Sold_Qty",           "Sold_Value",   "Returned_Qty", "Returned_Value"};
    // The first five columns carry the same text in both header rows. The last four have Sales or
    // Returns above and Quantity or Value below.
    const QStringList top{"Product Group", "Product", "Product Name", "Status", "Current\nStock",
                          "Sales",         "Sales",   "Returns",      "Returns"};
    const QStringList second{"Product Group", "Product", "Product Name", "Status", "Current\nStock",
                             "Quantity",      "Value",   "Quantity",     "Value"};
    for (int pos = 0; pos < 9; ++pos) {
        SCOPED_TRACE(keys[pos]);
        // Compared in lower case, so the spelling of the field names may differ between the
        // backends in upper and lower case.
        EXPECT_EQ(g.colKey(pos).toLower(), QString::fromLatin1(keys[pos]).toLower());
        EXPECT_EQ(g.textMatrix(0, pos), top[pos]);
        EXPECT_EQ(g.textMatrix(1, pos), second[pos]);
        EXPECT_FALSE(g.colHidden(pos));
        // Alignment to the right begins with the stock at position 4, so the five figure columns
        // have it and the four text columns don't.
        EXPECT_EQ(g.colAlignment(pos) == FlexGrid::AlignRightCenter, pos >= 4);
    }
    EXPECT_EQ(g.frozenCols(), 2);
    EXPECT_EQ(g.autoSearch(), FlexGrid::AutoSearchFromTop);
    EXPECT_EQ(g.autoSearchDelay(), 3);
    EXPECT_EQ(g.backColorFrozen(), modGraphics::ToQColor(modGraphics::GetColourGreen()));
    EXPECT_EQ(g.backColorFrozenAlternate(),
              modGraphics::ToQColor(
                  modGraphics::BlendColours(modGraphics::GetColourGreen(), 65, modGraphics::GetColourLightYellow())));
    EXPECT_EQ(g.backColorAlternate(), modGraphics::ToQColor(modGraphics::GetColourLightYellow()));
    EXPECT_EQ(g.colSeparatorCol(), 0) << "the right border of the group column";
    EXPECT_EQ(g.row(), g.fixedRows());
    EXPECT_TRUE(answerer.asked.empty());
}

// The sort text belongs to the form's recordset. A click on the column already sorted by turns the
// direction round, a click on another column starts ascending, and the status stays in front with
// the same direction as the clicked column.
TEST_P(SalesStatisticsTest, HeaderClicksGiveTheSortTexts)
{
    open();
    const auto sortText = [this] { return w->Result()->Sort().toLower(); };
    // The state right after the search at load. It includes the product code, as does the first
    // click on the group column, while the second click on it gives a text without the code.
    EXPECT_EQ(sortText(), QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc").toLower());
    EXPECT_EQ(w->ListGrid()->SortCol(), 0);
    EXPECT_EQ(w->ListGrid()->SortOrder(), 1);
    // The order of the clicks matters, since each result depends on the column and direction left
    // by the one before. The first click already gives Desc because the list starts out sorted
    // ascending by group.
    const struct {
        const char* key;
        const char* sort;
    } clicks[] = {
        {"Product_Group_Name", "[Status] Desc, [Product_Group_Name] Desc, [Product_Code] Desc"},
        {"Product_Group_Name", "[Status] Asc, [Product_Group_Name] Asc"},
        {"Sold_Value", "[Status] Asc, [Sold_Value] Asc"},
        {"Sold_Value", "[Status] Desc, [Sold_Value] Desc"},
        {"Status", "[Status] Asc"},
        {"Status", "[Status] Desc"},
    };
    // Remembers the length of the trace, so that the check after the loop sees just the lines
    // written during the clicks.
    const qsizetype lines = m_db->traceLines().size();
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.key);
        clickHeader(c.key);
        EXPECT_EQ(sortText(), QString::fromLatin1(c.sort).toLower());
        EXPECT_EQ(w->ListGrid()->SortCol(), w->fgData->colIndex(QString::fromLatin1(c.key)));
    }
    for (const QString& line : m_db->traceLines().mid(lines))
        EXPECT_FALSE(line.contains(QStringLiteral("SOLD"))) << "a re-sort reads nothing";
    // The last click sorted by status descending, which brings S-I to the top.
    EXPECT_EQ(column("Status").first(), "Inactive");
    // A new search drops the clicked sorting and returns to the default one.
    w->cmdSearchNow->click();
    EXPECT_EQ(sortText(), QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc").toLower());
    EXPECT_EQ(w->ListGrid()->SortCol(), 0);
}

TEST_P(SalesStatisticsTest, SeparatorsOnlyWhileSortedByGroup)
{
    open();
    FlexGrid& g = *w->fgData;
    // One entry for each pair of neighbouring data rows. The last row has no neighbour below and
    // is left out, so four rows give three entries.
    const auto below = [&g] {
        std::vector<bool> out;
        for (int r = g.fixedRows(); r < g.rows() - 1; ++r)
            out.push_back(g.hasRowSeparatorBelow(r));
        return out;
    };
    // Rows: S-1 S-2 (Alpha) | S-3 (beta) | S-I (Alpha, inactive).
    EXPECT_EQ(g.rowSeparatorCol(), 0);
    // No line between S-1 and S-2, which share ZZ Alpha. One follows S-2 and one follows S-3,
    // because the group changes from ZZ Alpha to zz beta and back again for the inactive S-I.
    EXPECT_EQ(below(), (std::vector<bool>{false, true, true}));
    clickHeader("Sold_Value");
    // The value -1 means that no column drives the separators. Sorted by value, neighbouring rows
    // of different groups say nothing about where a group ends.
    EXPECT_EQ(g.rowSeparatorCol(), -1);
    EXPECT_EQ(below(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g.colSeparatorCol(), 0) << "the group column keeps its border";
    clickHeader("Product_Group_Name");
    EXPECT_EQ(g.rowSeparatorCol(), 0) << "sorted by group again";
    clickHeader("Product_Group_Name");
    EXPECT_EQ(g.rowSeparatorCol(), 0) << "downwards too";
    EXPECT_EQ(g.row(), g.fixedRows()) << "the first row after each re-sort";
}

// The form compares its controls with the criteria of the last search that succeeded. While they
// agree, the analysis button is the default, so Enter opens the selected product. Once they
// differ, Enter has to search first.
TEST_P(SalesStatisticsTest, DefaultButtonFollowsTheShownCriteria)
{
    open();
    // Taken from the server, so the expected dates don't depend on the clock of the machine that
    // runs the test.
    const QDate today = modDatabase::GetServerDateTime().date();
    EXPECT_FALSE(w->CriteriaChanged());
    EXPECT_TRUE(w->cmdSales()->isEnabled());
    EXPECT_TRUE(w->cmdSales()->isDefault());
    EXPECT_FALSE(w->cmdSearchNow->isDefault());
    // The changes are not undone within the first loop. They add up from case to case and are
    // taken back together after the date switch has been tried.
    const struct {
        const char* name;
        std::function<void(frmSalesStatistics&)> change, undo;
    } cases[] = {
        {"country", [](frmSalesStatistics& f) { f.zqddCountries->setBoundValue("AT"); },
         [](frmSalesStatistics& f) { f.zqddCountries->setBoundValue(NoChoice); }},
        {"customer", [this](frmSalesStatistics& f) { f.zqddCustomers->setBoundValue(a); },
         [](frmSalesStatistics& f) { f.zqddCustomers->setBoundValue(NoChoice); }},
        {"date kind", [](frmSalesStatistics& f) { f.zqddDates->setBoundValue("2"); },
         [](frmSalesStatistics& f) { f.zqddDates->setBoundValue("0"); }},
        {"From", [](frmSalesStatistics& f) { f.c1DateFrom->setValue(day(1, 2)); },
         [today](frmSalesStatistics& f) { f.c1DateFrom->setValue(QDateTime(QDate(today.year(), 1, 1), QTime())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*w);
        EXPECT_TRUE(w->CriteriaChanged());
        EXPECT_TRUE(w->cmdSearchNow->isDefault());
        EXPECT_FALSE(w->cmdSales()->isDefault());
        EXPECT_TRUE(w->cmdSales()->isEnabled()) << "Sales keeps its state";
    }
    // The date switch: off resets kind and range, so it differs in three.
    w->chkDates->click();
    EXPECT_TRUE(w->CriteriaChanged());
    // Switching the dates on again does not restore the old range: From stays 91 days before
    // today. The two date values therefore have to be set by hand before the criteria agree again.
    w->chkDates->click();
    // Back to the shown criteria: Sales the default again.
    for (const auto& c : cases)
        c.undo(*w);
    w->c1DateFrom->setValue(QDateTime(QDate(today.year(), 1, 1), QTime()));
    w->c1DateTo->setValue(QDateTime(today, QTime()));
    EXPECT_FALSE(w->CriteriaChanged());
    EXPECT_TRUE(w->cmdSales()->isDefault());

    // New Search: no rows, Sales disabled, the shown criteria kept.
    w->zqddCustomers->setBoundValue(a);
    // Resets the controls and empties the grid without touching the shown criteria, which still
    // begin on 1 January. These change with the next successful search, when From becomes the day
    // 91 days back.
    w->NewSearch();
    EXPECT_EQ(w->fgData->rows(), w->fgData->fixedRows());
    EXPECT_FALSE(w->cmdSales()->isEnabled());
    EXPECT_TRUE(w->cmdSearchNow->isDefault());
    EXPECT_TRUE(w->zqddCustomers->BoundValue().isNull());
    EXPECT_TRUE(w->chkDates->isChecked());
    EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(w->ShownCriteria().from.toDateTime().date(), QDate(today.year(), 1, 1));
    EXPECT_TRUE(w->cmdExport->isEnabled()) << "Export still works";
    ASSERT_TRUE(w->SearchNow());
    EXPECT_TRUE(w->cmdSales()->isDefault());
    EXPECT_EQ(w->ShownCriteria().from.toDateTime().date(), today.addDays(-91));
    EXPECT_TRUE(answerer.asked.empty());
}

// Covers the two ranges the form uses: 1 January to today after loading, and the last 91 days once
// the dates are switched off.
TEST_P(SalesStatisticsTest, DateSwitchAndCoupling)
{
    open();
    const QDate today = modDatabase::GetServerDateTime().date();
    const auto dateOf = [](TDBDate* d) { return d->Value().toDateTime().date(); };
    EXPECT_TRUE(w->chkDates->isChecked());
    EXPECT_EQ(dateOf(w->c1DateFrom), QDate(today.year(), 1, 1));
    EXPECT_EQ(dateOf(w->c1DateTo), today);
    EXPECT_EQ(w->c1DateFrom->MaxDate().toDateTime().date(), today);
    EXPECT_EQ(w->c1DateTo->MaxDate().toDateTime().date(), today);
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    // Moves the kind away from its default first, otherwise the reset to 0 by the switch could not
    // be seen.
    w->zqddDates->setBoundValue("2");
    w->chkDates->click(); // off
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    EXPECT_EQ(dateOf(w->c1DateFrom), today.addDays(-91));
    EXPECT_EQ(dateOf(w->c1DateTo), today);
    EXPECT_FALSE(w->c1DateFrom->isEnabled());
    EXPECT_TRUE(w->zqddDates->ReadOnly());
    w->chkDates->click(); // on again: the values stay
    EXPECT_EQ(dateOf(w->c1DateFrom), today.addDays(-91));
    EXPECT_TRUE(w->c1DateTo->isEnabled());
    EXPECT_FALSE(w->zqddDates->ReadOnly());
    // From becomes 9 March and To then 1 March, so From is pulled back to 1 March. Below, From
    // goes to 20 March, past that To date, and To follows. The control set last wins.
    w->c1DateFrom->setValue(day(3, 9));
    w->c1DateTo->setValue(day(3, 1));
    EXPECT_EQ(dateOf(w->c1DateFrom), QDate(2001, 3, 1)) << "a To date before the From date moves it";
    w->c1DateFrom->setValue(day(3, 20));
    EXPECT_EQ(dateOf(w->c1DateTo), QDate(2001, 3, 20)) << "and the reverse";
}

TEST_P(SalesStatisticsTest, DrillDownTakesTheShownCriteriaAndTicksReturnsOnlyWithReturns)
{
    // The main window has to exist before the drill-down, because the enquiries are expected as
    // child windows in its area.
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    open();
    setMarch();
    ASSERT_TRUE(w->SearchNow());
    // Changed after the search: the drill-down still takes the searched criteria.
    w->zqddCustomers->setBoundValue(b);
    w->zqddDates->setBoundValue("2");
    ASSERT_TRUE(w->CriteriaChanged());
    // Guarded pointers turn null when their window is destroyed, which the end of the test uses to
    // prove that closing frees it.
    std::vector<QPointer<frmProductSalesEnquiry>> opened;
    for (const char* code : {"S-1", "S-3"}) {
        SCOPED_TRACE(code);
        // The button acts on the grid's current row, so the row is chosen before the click.
        w->fgData->setRow(rowOf(code));
        w->cmdSales()->click();
        // The list comes in order of creation by default, so its last entry is the window just
        // opened.
        const QList<QMdiSubWindow*> subs = mdi.mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), int(opened.size()) + 1) << "one new enquiry per click";
        auto* f = qobject_cast<frmProductSalesEnquiry*>(subs.last()->widget());
        ASSERT_NE(f, nullptr);
        opened.emplace_back(f);
        EXPECT_EQ(f->zqddProduct->BoundValue().toString(), code);
        EXPECT_TRUE(f->zqddCustomers->BoundValue().isNull()) << "the shown customer: none";
        EXPECT_TRUE(f->zqddCountries->BoundValue().isNull());
        EXPECT_EQ(f->zqddDates->BoundValue().toString(), "0");
        EXPECT_TRUE(f->chkDates->isChecked());
        EXPECT_EQ(f->c1DateFrom->Value().toDateTime().date(), QDate(2001, 3, 1));
        EXPECT_EQ(f->c1DateTo->Value().toDateTime().date(), QDate(2001, 3, 31));
        // S-1 shows a returned quantity for March and S-3 has none, so the box is ticked for the
        // first alone.
        EXPECT_EQ(f->chkReturns->isChecked(), QString::fromLatin1(code) == QLatin1String("S-1"));
        EXPECT_TRUE(f->Searched());
    }
    // S-1's lines of March by order date in In Picking and Completed (the
    // enquiry's own statuses): 01000001 (two deliveries), 01000002, 01000005.
    EXPECT_EQ(opened[0]->Result()->RecordCount(), 4);
    // The single S-3 line is the one in the first delivery of 01000001.
    EXPECT_EQ(opened[1]->Result()->RecordCount(), 1);
    EXPECT_TRUE(w->CriteriaChanged()) << "this window is unchanged";
    EXPECT_EQ(w->zqddCustomers->BoundValue().toString(), b);

    // A double click on the header opens nothing, on a data row one more.
    QHeaderView* header = w->fgData->horizontalHeader();
    // Aims five pixels inside the third section, so the click lands on the header itself and not
    // on the border used for resizing.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    QApplication::processEvents();
    EXPECT_EQ(mdi.mdiArea()->subWindowList().size(), 2);
    const QRect cell = w->fgData->visualRect(w->fgData->model()->index(0, 2));
    QTest::mouseDClick(w->fgData->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(mdi.mdiArea()->subWindowList().size(), 3);
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
    // Windows closed with a delayed delete are freed by an event that processEvents doesn't
    // deliver here, as no event loop is running. Sending it explicitly makes the pointers null
    // before they are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& f : opened)
        EXPECT_TRUE(f.isNull()) << "a drill-down window goes with its close";
}

TEST_P(SalesStatisticsTest, ExportTitleBlockShapes)
{
    open();
    // Flattens the title block to one text per row, with the cells joined by a bar and an empty
    // row as an empty text.
    const auto firstCells = [this] {
        QStringList out;
        for (const QStringList& row : w->ExportTitles())
            out << (row.isEmpty() ? QString() : row.join(u'|'));
        return out;
    };
    w->chkDates->click(); // off
    QStringList t = firstCells();
    // Without criteria the block is the title, a blank row, the creation line and two blank rows.
    // Each criterion adds its own row and a blank one, so dates, customer and country together
    // give 5 + 3 * 2 = 11.
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t[0], w->windowTitle());
    EXPECT_EQ(t[1], "");
    EXPECT_TRUE(t[2].startsWith("Created on ")) << t[2].toStdString();
    EXPECT_EQ(t[3], "");
    EXPECT_EQ(t[4], "");

    // The controls at the click, searched or not.
    w->chkDates->click();
    setMarch();
    w->zqddDates->setBoundValue("2");
    w->zqddCustomers->setBoundValue(a);
    w->zqddCountries->setBoundValue("AT");
    t = firstCells();
    ASSERT_EQ(t.size(), 11);
    EXPECT_EQ(t[2], "Despatch Date: " + w->c1DateFrom->Text() + " to " + w->c1DateTo->Text());
    EXPECT_EQ(t[4], "Customer: " + w->zqddCustomers->Text());
    EXPECT_FALSE(w->zqddCustomers->Text().isEmpty());
    EXPECT_EQ(t[6], "Deliver To: Austria");
    EXPECT_TRUE(t[8].startsWith("Created on "));
    EXPECT_EQ(t[9] + t[10], "");

    // Set up before the export and read after it. The grid still holds the rows of the search at
    // load, while the title names the criteria now in the controls, so S-1 and Austria can appear
    // together.
    ldxtest::ExportedWorkbook book;
    ASSERT_TRUE(w->Export());
    EXPECT_TRUE(book.strings.contains("Deliver To: Austria")) << book.strings.toStdString();
    EXPECT_TRUE(book.strings.contains("Returns"));
    EXPECT_TRUE(book.strings.contains("S-1"));
    EXPECT_TRUE(answerer.asked.empty());
}

// Two failures with different outcomes. A later search that fails must leave rows, sorting and
// shown criteria alone, since the drill-down depends on them. A failed search during load leaves
// nothing to show, so the form unloads.
TEST_P(SalesStatisticsTest, AFailedSearchKeepsTheResultAndAFailedFirstSearchUnloads)
{
    open();
    setMarch();
    ASSERT_TRUE(w->SearchNow());
    // Moves the sorting away from the default, so a reset by the failed search would show up in
    // the sort column.
    clickHeader("Sold_Value");
    const QStringList codes = column("Product_Code", false);
    const int sortCol = w->ListGrid()->SortCol();
    w->zqddCountries->setBoundValue("AT");
    // Both forms of the query read the returns, so dropping this table makes the next search fail
    // in the database. It stays dropped for the second form below.
    m_db->db().execDdl(QStringLiteral("DROP TABLE ") + m_db->db().tableName("KVN.Return_Lines"));
    EXPECT_FALSE(w->SearchNow());
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Sales Orders - Sales Statistics list."))
        << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(column("Product_Code", false), codes) << "the rows as they were";
    EXPECT_EQ(w->ListGrid()->SortCol(), sortCol);
    EXPECT_TRUE(w->ShownCriteria().country.isNull()) << "the shown criteria as they were";
    EXPECT_TRUE(w->CriteriaChanged());
    EXPECT_TRUE(w->cmdSales()->isEnabled());
    delete w.data();
    answerer.asked.clear();

    // Taken before the load, because a failed load has to give back the wait pointer it requested.
    const int depth = m_pub.MousePointerDepth();
    w = new frmSalesStatistics;
    const qsizetype from = m_db->traceLines().size();
    modAppPublic::ShowForm(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m_pub.MousePointerDepth(), depth) << "the load's pointer released";
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Sales Orders - Sales Statistics list."))
        << answerer.asked[0].prompt.toStdString();
    const QStringList lines = m_db->traceLines().mid(from);
    // One load and one unload in the trace show that the failed form went through its regular
    // unloading and did so once.
    EXPECT_TRUE(lines.filter("Sales Statistics: Form_Load").size() == 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter("Sales Statistics: Form_Unload").size() == 1) << lines.join(u'\n').toStdString();
    delete w.data();
}

TEST_P(SalesStatisticsTest, AnEmptyCompanyListsNothingWithoutAMessage)
{
    auto& db = m_db->db();
    // Moves the products of the fixture away before open(), so the very first search finds
    // nothing. An empty result is not an error and must not ask or tell the user anything.
    for (const char* table : {"KVN.Stock_Ledger", "KVN.Products"})
        db.exec("UPDATE " + db.tableName(table) + " SET Company = 'ZZ7' WHERE Company = '001'");
    open();
    EXPECT_EQ(w->fgData->rows(), w->fgData->fixedRows());
    EXPECT_FALSE(w->cmdSales()->isEnabled());
    EXPECT_TRUE(w->cmdSearchNow->isDefault());
    EXPECT_EQ(w->fgData->colSeparatorCol(), -1);
    // Without a data row there is no product to analyse, so no window is made and the caller gets
    // a null pointer.
    EXPECT_EQ(w->OpenProductSales(), nullptr);
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesStatisticsTest, SalesMenuKeepsOneWindowThatLoadsAgain)
{
    // Registration comes before the menu is used, as it connects the Sales menu with the forms of
    // this area.
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    mdi.resize(1700, 900); // room for every column
    const int depth = m_pub.MousePointerDepth();
    QAction* item = mdi.MenuItem("mnuSalesOrdersSub", 10);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    const qsizetype from = m_db->traceLines().size();
    // The second click must find the window of the first and bring up no other, which the count of
    // one confirms.
    mdi.mnuSalesOrdersSub_Click(10);
    mdi.mnuSalesOrdersSub_Click(10);
    QApplication::processEvents();
    ASSERT_EQ(mdi.mdiArea()->subWindowList().size(), 1);
    QPointer<frmSalesStatistics> f = qobject_cast<frmSalesStatistics*>(mdi.mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(mdi.mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_EQ(m_pub.MousePointerDepth(), depth);
    EXPECT_TRUE(f->Searched()) << "searched at load";
    EXPECT_GT(f->fgData->rows(), f->fgData->fixedRows());

    // The user widens a column and changes the criteria, then closes the window.
    FlexGrid& g = *f->fgData;
    const int name = g.colIndex("Product_Name");
    // The width is read back after setting it, so the later comparison uses what the grid really
    // accepted. Setting it in code is not a user's resize, so the signal is emitted by hand to
    // have the width remembered.
    g.setColWidth(name, g.colWidth(name) + 150);
    const int wide = g.colWidth(name);
    emit g.afterUserResize(-1, name);
    f->zqddCountries->setBoundValue("AT");
    f->chkDates->click();
    // Closing unloads the form but keeps the object, so the reference g to its grid remains valid
    // for the checks that follow.
    modForms::CloseForm(f);
    QApplication::processEvents();
    EXPECT_TRUE(mdi.mdiArea()->subWindowList().isEmpty());
    mdi.mnuSalesOrdersSub_Click(10);
    QApplication::processEvents();
    ASSERT_FALSE(f.isNull()) << "kept across its close";
    ASSERT_EQ(mdi.mdiArea()->subWindowList().size(), 1);
    // The same object as before the close, placed in a new or reused child window. Its criteria
    // start again from their defaults because it is loaded a second time.
    EXPECT_EQ(mdi.mdiArea()->subWindowList()[0]->widget(), f.data());
    EXPECT_TRUE(mdi.mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_EQ(m_pub.MousePointerDepth(), depth);
    // Loaded again with its defaults and first search; the width stays.
    EXPECT_TRUE(f->zqddCountries->BoundValue().isNull());
    EXPECT_TRUE(f->chkDates->isChecked());
    EXPECT_EQ(f->c1DateFrom->Value().toDateTime().date().dayOfYear(), 1);
    EXPECT_FALSE(f->CriteriaChanged());
    EXPECT_GE(g.colWidth(name), wide) << "the width memory belongs to the object";
    const QStringList lines = m_db->traceLines().mid(from);
    // Three menu clicks but two loads: the second click found the form open, the third came after
    // the close. The single unload belongs to that close.
    EXPECT_EQ(lines.filter("Sales Statistics: Form_Load").size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter("Sales Statistics: Form_Unload").size(), 1);
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
}

// Repeats the tests of the class for each database backend that the helper reports and names them
// after it.
INSTANTIATE_TEST_SUITE_P(Db, SalesStatisticsTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo company's statistics of this year.
TEST(SalesStatisticsPicture, DemoSalesStatisticsScreenshot)
{
    // Uses the demo data unchanged, unlike the class above, which moves the demo products to
    // another company.
    coretest::DemoPictureSession demo;
    frmSalesStatistics w;
    ASSERT_TRUE(w.LoadForm());
    w.resize(1500, 640);
    w.show();
    QApplication::processEvents();
    w.chkDates->click(); // every date
    ASSERT_TRUE(w.SearchNow());
    EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows());
    const int returned = w.fgData->colIndex("Returned_Qty");
    bool anyReturn = false;
    // Looks for at least one filled cell in the returned quantity, so the picture is sure to show
    // the return columns in use.
    for (int r = w.fgData->fixedRows(); r < w.fgData->rows(); ++r)
        anyReturn = anyReturn || !w.fgData->textMatrix(r, returned).isEmpty();
    EXPECT_TRUE(anyReturn);
    QApplication::processEvents();
    // The helper returns an error text, so an empty string means that the picture was saved.
    ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("salesenquiry/sales-statistics.png")), QString());
    EXPECT_TRUE(demo.answerer.asked.empty());
}

} // namespace
