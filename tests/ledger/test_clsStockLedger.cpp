// The stock ledger on both back ends: WAC arithmetic, the document scans per
// movement type with running figures, transfers, returns into several
// warehouses, goods received, stock counts, current stock and its chunked
// product lists, quantities in picking, and the company write lock.
#include "LedgerSession.h"
#include "LockWaiter.h"

#include "ledger/clsStockLedger.h"

#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <functional>

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QScopeGuard>
#include <QProcess>

using namespace ledgertest;

namespace {

// Runs each test once per back end on a LedgerSession of its own, made in SetUp and dropped in
// TearDown. Most tests seed stock with s->move, drive a clsStockLedger inside a transaction they
// open themselves, and read the rows back through s->rows or s->last. Several cases in one test
// share that session, so they delete their product's rows or take a new product to start from
// known figures.
class StockLedger : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override { s = std::make_unique<LedgerSession>(GetParam()); }
    void TearDown() override { s.reset(); }

    // Writes a document's lines with a new instance inside one transaction.
    void writeDocument(int type, ado::Recordset& lines, int warehouse = 0, const QString& voucher = QString())
    {
        // The transaction is opened before the ledger writes, because UpdateFromRs throws when
        // none is open.
        s->cn().BeginTrans();
        try {
            clsStockLedger ledger;
            ledger.setMovementType(type);
            // Warehouse 0 leaves the property unset, so the ledger works with what the lines say,
            // as returns do.
            if (warehouse > 0)
                ledger.setWarehouseId(warehouse);
            ledger.setVoucherNumber(voucher);
            ledger.UpdateFromRs(*lines.Clone());
            s->cn().CommitTrans();
        } catch (...) {
            // Rolls back before passing the exception on, so a failing document leaves neither
            // rows nor an open transaction to the rest of the test.
            s->cn().RollbackTrans();
            throw;
        }
    }

    std::unique_ptr<LedgerSession> s;
};

// Compares company and warehouse figures exactly. The expected values come as decimal text and
// become Money through M, so no floating point rounding enters. The text in where names the case
// and step in the failure message.
void expectFigures(const LedgerRow& r, const char* stockQty, const char* stockValue, const char* wac,
                   const char* whQty, const char* whValue, const std::string& where)
{
    EXPECT_EQ(r.stockQty, M(stockQty)) << where;
    EXPECT_EQ(r.stockValue, M(stockValue)) << where;
    EXPECT_EQ(r.wac, M(wac)) << where;
    EXPECT_EQ(r.whQty, M(whQty)) << where;
    EXPECT_EQ(r.whValue, M(whValue)) << where;
}

// --- WAC arithmetic ------------------------------------------------------------

struct Step {
    int type;       // 50 in with value, 60 out with value, 70 in at WAC, 80 out at WAC
    int warehouse;
    const char* qty;
    const char* value; // supplied value (types 50 and 60)
    // From here on the fields are expected results. For types 70 and 80 the movement's value is
    // quantity x WAC at two decimals: 1 x 3.3333 gives 3.33. For types 50 and 60 it is the
    // supplied value as it stands, even 0.
    const char* movementValue;
    const char* stockQty;
    const char* stockValue;
    const char* wac;
    // Figures of this step's warehouse alone, while the three fields before it cover the company.
    // After 6 in warehouse 1 and 6 in warehouse 2 the company has 12 and each warehouse 6.
    const char* whQty;
    const char* whValue;
};

// The steps of a case build on each other: each starts from the row that the step before it left
// for the same product.
struct WacCase {
    const char* name;
    std::vector<Step> steps;
};

// WAC becomes value / quantity at four decimals when both are nonzero and have the same sign;
// otherwise the previous WAC stays. So 10 / 3 gives 3.3333 and -30 / -3 gives 10, while 5 / -1, -2
// / 4 and 0 / 0 keep what was there. In the case rounded once, 1.00495 must become 1.00; going
// through 1.0050 first could end at 1.01. What remains is 19.099 / 9.5 = 2.0104.
const std::vector<WacCase> wacCases = {
    {"ReceiptIssueSecondWarehouse",
     {{50, 1, "10", "20", "20", "10", "20", "2", "10", "20"},
      {80, 1, "4", "0", "8", "6", "12", "2", "6", "12"},
      {50, 2, "6", "18", "18", "12", "30", "2.5", "6", "18"}}},
    {"ThirdsRoundToFourDecimals",
     {{50, 1, "3", "10", "10", "3", "10", "3.3333", "3", "10"},
      {80, 1, "1", "0", "3.33", "2", "6.67", "3.335", "2", "6.67"}}},
    {"ZeroValuedReceiptIntoEmptyStock", {{50, 1, "5", "0", "0", "5", "0", "0", "5", "0"}}},
    {"ReceiptAtWacKeepsWac",
     {{50, 1, "4", "10", "10", "4", "10", "2.5", "4", "10"},
      {70, 2, "2", "0", "5", "6", "15", "2.5", "2", "5"}}},
    {"EmptiedStockKeepsWac",
     {{50, 1, "4", "10", "10", "4", "10", "2.5", "4", "10"},
      {80, 1, "4", "0", "10", "0", "0", "2.5", "0", "0"}}},
    {"NegativeQuotientKeepsWac",
     {{50, 1, "2", "10", "10", "2", "10", "5", "2", "10"},
      {60, 1, "3", "5", "5", "-1", "5", "5", "-1", "5"}}},
    {"ValueOnlyMovementsMoveValueNotQuantity",
     {{50, 1, "4", "10", "10", "4", "10", "2.5", "4", "10"},
      {50, 1, "0", "2", "2", "4", "12", "3", "4", "12"},
      {60, 1, "0", "4", "4", "4", "8", "2", "4", "8"}}},
    {"IssueOfEnteredValueTypeWithoutValueIsZero",
     {{50, 1, "3", "10", "10", "3", "10", "3.3333", "3", "10"},
      {60, 1, "1", "0", "0", "2", "10", "5", "2", "10"}}},
    {"NegativeQuantityAndValueTakeTheirQuotient",
     {{50, 1, "2", "10", "10", "2", "10", "5", "2", "10"},
      {60, 1, "5", "40", "40", "-3", "-30", "10", "-3", "-30"}}},
    {"NegativeValueOfPositiveStockKeepsWac",
     {{50, 1, "4", "10", "10", "4", "10", "2.5", "4", "10"},
      {60, 1, "0", "12", "12", "4", "-2", "2.5", "4", "-2"}}},
    {"ValueOfAQuantityIsRoundedOnce", // 2.0099 x 0.5 = 1.00495
     {{50, 1, "10", "20.099", "20.099", "10", "20.099", "2.0099", "10", "20.099"},
      {80, 1, "0.5", "0", "1", "9.5", "19.099", "2.0104", "9.5", "19.099"}}},
    {"NegativeStockBothNegativeTakesQuotient",
     {{50, 1, "2", "10", "10", "2", "10", "5", "2", "10"},
      {80, 1, "5", "0", "25", "-3", "-15", "5", "-3", "-15"},
      {50, 1, "4", "30", "30", "1", "15", "15", "1", "15"}}},
};

TEST_P(StockLedger, WacArithmeticOfSingleMovements)
{
    for (const WacCase& c : wacCases) {
        // The position of c in the vector, plus 10, numbers the product, so the first case uses
        // T-10, the next T-11. This needs c to be a reference to the element itself, and it keeps
        // each case on a product without earlier rows.
        const QString product = QStringLiteral("T-%1").arg(&c - wacCases.data() + 10);
        s->addProducts(&c - wacCases.data() + 10, 1);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            const bool in = st.type == 50 || st.type == 70;
            const Money qty = M(st.qty), value = M(st.value);
            // The value goes in for types 50 and 60 alone. Types 70 and 80 get zero, so the value
            // found in the row must have been worked out from the WAC.
            s->move(st.type, product, st.warehouse, 0, in ? qty : Money(), in ? Money() : qty,
                    st.type == 50 ? value : Money(), st.type == 60 ? value : Money());
            const LedgerRow r = s->last(product);
            const std::string where = std::string(c.name) + " step " + std::to_string(i + 1);
            // Each step adds exactly one row. The assertion ends the test here, since with a wrong
            // count the last row need not belong to this step.
            ASSERT_EQ(s->rows(product).size(), i + 1) << where;
            EXPECT_EQ(r.type, st.type) << where;
            EXPECT_EQ(r.warehouse, st.warehouse) << where;
            EXPECT_EQ(in ? r.qtyIn : r.qtyOut, qty) << where;
            EXPECT_EQ(in ? r.valueIn : r.valueOut, M(st.movementValue)) << where;
            // The side that the movement does not use has to stay zero, or the running sums over
            // in and out would count it.
            EXPECT_TRUE((in ? r.qtyOut : r.qtyIn).isZero()) << where;
            expectFigures(r, st.stockQty, st.stockValue, st.wac, st.whQty, st.whValue, where);
        }
    }
}

TEST_P(StockLedger, MovementWithNothingToMoveWritesNoRow)
{
    // Quantities and values are all zero here. A zero quantity alone does not suppress the row:
    // type 50 with quantity 0 and value 2 writes one in the arithmetic cases.
    s->move(50, QStringLiteral("T-1"), 1, 0, Money(), Money());
    EXPECT_TRUE(s->rows(QStringLiteral("T-1")).empty());
}

// --- documents: two lines of one product carry running figures -------------------

struct DocumentCase {
    const char* name;
    int type;
    std::vector<Line> lines;
    int warehouse;                  // set on the instance (0: from the lines)
    // This list and the two after it have one entry per row the document writes; the seeding row
    // is not among them.
    std::vector<const char*> stock; // STOCK_QTY of the rows written, in order
    std::vector<const char*> value; // STOCK_VALUE of the rows
    std::vector<const char*> whQty; // Warehouse_Qty of the rows
};

// The second line has to start from the first line's result, not from the stored stock. For the
// sales issue that means 10 - 3 = 7 and then 7 - 3 = 4; starting twice from the stored 10 would
// give 7 both times. The stock count goes 10 - 3 = 7 and 7 + 2 = 9, with values 20 - 6 = 14 and 14
// + 4 = 18.
TEST_P(StockLedger, DocumentWithOneProductOnTwoLinesCarriesRunningFigures)
{
    // Before each document: T-1 has 10 valued 20.00 in warehouse 1 (WAC 2).
    const std::vector<DocumentCase> cases = {
        {"SalesIssue", 901, {{"T-1", 3}, {"T-1", 3}}, 1, {"7", "4"}, {"14", "8"}, {"7", "4"}},
        {"StockCount", 100, {{"T-1", {}, {}, -3, -6}, {"T-1", {}, {}, 2, 4}}, 1, {"7", "9"}, {"14", "18"}, {"7", "9"}},
        {"Return", 90, {{"T-1", 3, 1}, {"T-1", 2, 1}}, 0, {"13", "15"}, {"26", "30"}, {"13", "15"}},
        // Warehouse 0 holds nothing of T-1: its figures run apart from the company's.
        {"SalesIssueWithoutWarehouse", 901, {{"T-1", 3}, {"T-1", 3}}, 0, {"7", "4"}, {"14", "8"}, {"-3", "-6"}},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share T-1 in one session, so the rows of the case before must go for the stock
        // to be 10 again.
        s->cn().Execute(QStringLiteral("Delete From KVN.Stock_Ledger Where Product_Code = 'T-1'"));
        s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
        auto lines = documentLines(c.lines);
        writeDocument(c.type, *lines, c.warehouse);
        const auto rows = s->rows(QStringLiteral("T-1"));
        // The additional row is the seeding receipt at index 0, which is why the document's rows
        // are read at i + 1 below.
        ASSERT_EQ(rows.size(), c.stock.size() + 1);
        for (size_t i = 0; i < c.stock.size(); ++i) {
            EXPECT_EQ(rows[i + 1].type, c.type);
            EXPECT_EQ(rows[i + 1].stockQty, M(c.stock[i])) << "row " << i + 1;
            EXPECT_EQ(rows[i + 1].stockValue, M(c.value[i])) << "row " << i + 1;
            EXPECT_EQ(rows[i + 1].whQty, M(c.whQty[i])) << "row " << i + 1;
            // Every movement here is worth 2 per piece, so the WAC has to stay at 2 on each row.
            EXPECT_EQ(rows[i + 1].wac, M("2")) << "row " << i + 1;
        }
    }
}

// A document's rows are numbered in the order of its lines, all of them by
// one draw of the sequence.
TEST_P(StockLedger, DocumentRowsAreNumberedInLineOrderByOneDraw)
{
    // The codes are neither ascending nor descending, so ids that followed the product code
    // instead of the line order would fail the comparison below.
    const QStringList order{QStringLiteral("T-3"), QStringLiteral("T-1"), QStringLiteral("T-4"), QStringLiteral("T-2")};
    std::vector<Line> lines;
    for (const QString& product : order)
        lines.push_back({product, 1});
    auto document = documentLines(lines);
    int draws = 0;
    // Counts the completed statements whose text names the sequence. A draw per line would bring
    // the count to four for this document.
    QObject::connect(&s->cn(), &ado::Connection::ExecuteComplete, &s->cn(),
                     [&draws](qint64, const ado::Error&, int, const QString& sql) {
                         if (sql.contains(QLatin1String("Stock_Ledger_Id_Seq"), Qt::CaseInsensitive))
                             ++draws;
                     });
    writeDocument(901, *document, 1);
    EXPECT_EQ(draws, 1);
    qint64 previous = 0;
    for (const QString& product : order) {
        // Each product stands on one line, so its single row gives the id for that line, and the
        // ids must rise strictly from line to line.
        const auto rows = s->rows(product);
        ASSERT_EQ(rows.size(), 1u) << product.toStdString();
        EXPECT_GT(rows[0].id, previous) << product.toStdString() << " comes after the line before it";
        previous = rows[0].id;
    }
}

TEST_P(StockLedger, SalesIssueLeavesServiceProductsOutAndValuesAtWac)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("3"), Money(), M("10"));
    auto lines = documentLines({{"T-SVC", 1}, {"T-1", 1}});
    writeDocument(901, *lines, 1, QStringLiteral("000123"));
    EXPECT_TRUE(s->rows(QStringLiteral("T-SVC")).empty());
    const LedgerRow r = s->last(QStringLiteral("T-1"));
    EXPECT_EQ(r.qtyOut, M("1"));
    EXPECT_EQ(r.valueOut, M("3.33"));
    EXPECT_EQ(r.voucherNumber, QStringLiteral("000123"));
    // No order number was set on the instance, so the row must not have one; the voucher number
    // does not spill into it.
    EXPECT_TRUE(r.orderNumber.isEmpty());
    expectFigures(r, "2", "6.67", "3.335", "2", "6.67", "issue");
}

// --- returns ------------------------------------------------------------------------

TEST_P(StockLedger, ReturnIntoTwoWarehousesKeepsBothWarehousesFigures)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    s->move(50, QStringLiteral("T-1"), 2, 0, M("4"), Money(), M("8"));
    // The T-2 line has no warehouse and stands between counting lines, and warehouse 1 comes back
    // after warehouse 2. The scan therefore has to skip a line and keep the figures of two
    // warehouses side by side.
    auto lines = documentLines({{"T-1", 2, 1}, {"T-2", 1, {}}, {"T-1", 3, 2}, {"T-1", 1, 1}});
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(90);
    // This scan collects the distinct warehouses and products of the lines that count and loads
    // their current stock. Two lines name warehouse 1, yet the list holds it once, and T-2 does
    // not get into the product list.
    ASSERT_TRUE(ledger.StockHasMoved(*lines->Clone()));
    EXPECT_EQ(ledger.warehouseList(), (QList<int32_t>{1, 2}));
    EXPECT_EQ(ledger.productList(), QStringList{QStringLiteral("T-1")});
    ledger.setVoucherNumber(QStringLiteral("R00042"));
    ledger.UpdateFromRs(*lines->Clone());
    s->cn().CommitTrans();
    // On a return the ledger takes the warehouse from the lines, so the property ends at the value
    // of the last line that counted and not at one set by the caller.
    EXPECT_EQ(ledger.warehouseId(), 1) << "the warehouse of the last counting line";
    const auto rows = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].warehouse, 1);
    // Before the document the company has 14 valued 28 and warehouse 1 has 10 valued 20. Two
    // pieces at WAC 2 make 16 valued 32 and 12 valued 24.
    expectFigures(rows[2], "16", "32", "2", "12", "24", "first line");
    EXPECT_EQ(rows[3].warehouse, 2);
    // Warehouse 2 goes from its own 4 valued 8 to 7 valued 14, while the company goes on from the
    // line before: 16 + 3 = 19.
    expectFigures(rows[3], "19", "38", "2", "7", "14", "second warehouse starts from its own stock");
    EXPECT_EQ(rows[4].warehouse, 1);
    // The third row goes on from warehouse 1's 12 of the first row, although a row of warehouse 2
    // lies between them: 12 + 1 = 13.
    expectFigures(rows[4], "20", "40", "2", "13", "26", "running figures of warehouse 1");
    EXPECT_EQ(rows[4].voucherNumber, QStringLiteral("R00042"));
    EXPECT_TRUE(s->rows(QStringLiteral("T-2")).empty()) << "a line without a warehouse writes nothing";
}

TEST_P(StockLedger, ReturnWithoutWarehousesMovesNothing)
{
    // A Null warehouse and warehouse 0 are treated alike: neither line counts for a return.
    auto lines = documentLines({{"T-1", 2, {}}, {"T-2", 1, 0}});
    clsStockLedger ledger;
    ledger.setMovementType(90);
    // Set beforehand to show that the scan replaces it: with no counting line the property ends at
    // 0, not at 2.
    ledger.setWarehouseId(2);
    EXPECT_FALSE(ledger.StockHasMoved(*lines->Clone()));
    EXPECT_EQ(ledger.warehouseId(), 0);
    EXPECT_TRUE(ledger.warehouseList().isEmpty());
    EXPECT_THROW(ledger.Value(QStringLiteral("T-1"), M("1")), LdxError) << "no current stock loaded";
    // Writing such a document is no failure: it commits and leaves the ledger without a row.
    writeDocument(90, *lines);
    EXPECT_TRUE(s->rows(QStringLiteral("T-1")).empty());
}

// --- transfers ------------------------------------------------------------------------

TEST_P(StockLedger, TransferWritesIssueThenReceiptAndKeepsCompanyQuantity)
{
    s->move(50, QStringLiteral("T-1"), 2, 0, M("10"), Money(), M("25"));
    // For a transfer the warehouse is the receiving one and the other warehouse the issuing one.
    // The same quantity goes in as both in and out, and one call writes two rows.
    s->move(40, QStringLiteral("T-1"), 1, 2, M("4"), M("4"));
    const auto rows = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(rows.size(), 3u);
    // The issue row is written under the issuing warehouse 2 and names warehouse 1 as the other.
    // For the moment the company is down to 6 valued 15.
    const LedgerRow& out = rows[1];
    EXPECT_EQ(out.type, 40);
    EXPECT_EQ(out.warehouse, 2);
    EXPECT_EQ(out.otherWarehouse, 1);
    EXPECT_EQ(out.qtyOut, M("4"));
    EXPECT_EQ(out.valueOut, M("10"));
    expectFigures(out, "6", "15", "2.5", "6", "15", "issue row");
    // The receipt swaps the two warehouses and brings the company back to 10 valued 25. Warehouse
    // 1 starts from nothing and ends at 4 valued 10.
    const LedgerRow& in = rows[2];
    EXPECT_EQ(in.warehouse, 1);
    EXPECT_EQ(in.otherWarehouse, 2);
    EXPECT_EQ(in.qtyIn, M("4"));
    EXPECT_EQ(in.valueIn, M("10"));
    expectFigures(in, "10", "25", "2.5", "4", "10", "receipt row");
    EXPECT_GT(in.id, out.id);
}

TEST_P(StockLedger, TransferLeavesCompanyValueAndWacAsTheyWere)
{
    // 3 valued 10.00 (WAC 3.3333): the issue row takes 3.33 and leaves WAC
    // 3.3350; the receipt carries the same 3.33 back, not 1 x 3.3350 = 3.34.
    const struct {
        // With 2 pieces the issue takes 2 x 3.3333 = 6.67 and leaves 1 valued 3.33. Valuing the
        // receipt anew would give 2 x 3.33 = 6.66 and lose 0.01 of company value, so it must carry
        // 6.67.
        const char* qty, *moved, *whQty, *whValue;
    } cases[] = {{"1", "3.33", "1", "3.33"}, {"2", "6.67", "2", "6.67"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        s->cn().Execute(QStringLiteral("Delete From KVN.Stock_Ledger Where Product_Code = 'T-1'"));
        s->move(50, QStringLiteral("T-1"), 2, 0, M("3"), Money(), M("10"));
        s->move(40, QStringLiteral("T-1"), 1, 2, M(c.qty), M(c.qty));
        const auto rows = s->rows(QStringLiteral("T-1"));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1].valueOut, M(c.moved));
        EXPECT_EQ(rows[2].valueIn, M(c.moved));
        // Quantity, value and WAC are again those of the seeding row. Comparing the WAC as well
        // shows that the 3.3350 of the issue row did not remain.
        expectFigures(rows[2], "3", "10", "3.3333", c.whQty, c.whValue, "receipt row");
    }
}

// --- what a row carries besides the figures ----------------------------------------------

TEST_P(StockLedger, RowCarriesReferenceTextsOnlyWhenNotBlankAndTheSessionsStamp)
{
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(50);
    ledger.setProductCode(QStringLiteral("T-1"));
    ledger.setWarehouseId(1);
    // The spaces around this text are part of the test: trimming may decide whether a text is
    // blank, but must not change what is stored.
    ledger.setComments(QStringLiteral("  found on shelf "));
    // Three kinds of blank follow: spaces, a null string and a tab. Each has to reach the table as
    // Null and not as an empty or white text.
    ledger.setVoucherNumber(QStringLiteral("   "));
    ledger.setOrderNumber(QString());
    ledger.setDelNoteNumber(QStringLiteral("\t"));
    ledger.AddNew(M("1"), Money(), M("2"), Money());
    s->cn().CommitTrans();
    // Reads the table's columns directly, because the test is about Null itself and about columns
    // such as Comments and UPDATED_BY.
    ado::Recordset rs;
    rs.Open(QStringLiteral("Select * From KVN.Stock_Ledger Where Product_Code = 'T-1'"), &s->cn(), ado::adOpenStatic,
            ado::adLockReadOnly);
    ASSERT_EQ(rs.RecordCount(), 1);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(QStringLiteral("Comments")).Value().toString(), QStringLiteral("  found on shelf "))
        << "written untrimmed";
    // The other warehouse was not set on this instance, so its column is Null too, rather than 0.
    for (const char* blank : {"Voucher_Number", "Order_Number", "DEL_NOTE_NUMBER", "OTHER_WAREHOUSE_ID"})
        EXPECT_TRUE(rs.Fields(QLatin1String(blank)).Value().isNull()) << blank;
    EXPECT_EQ(rs.Fields(QStringLiteral("Company")).Value().toString(), QStringLiteral("001"));
    EXPECT_EQ(rs.Fields(QStringLiteral("UPDATED_BY")).Value().toInt(), 1);
    EXPECT_FALSE(rs.Fields(QStringLiteral("UPDATED_AT")).Value().isNull());
}

// The stamp is the database clock read under the lock, not a time the
// session read earlier: here the session's clock is held still, so its
// cached server time never expires, and the database clock moves past it.
TEST_P(StockLedger, TheStampIsTheDatabaseClockReadUnderTheLock)
{
    modDatabase::SetServerTimeClock([] { return qint64(0); });
    // Takes the stopped clock out again on every way out of the test, including the early return
    // of a failed ASSERT, so later code does not go on with it.
    const auto restore = qScopeGuard([] { modDatabase::SetServerTimeClock({}); });
    // This read fills the cache. With the session's clock standing still, later calls would keep
    // giving this time, which is the stale stamp the test wants to be able to recognise.
    const QDateTime cached = modDatabase::GetServerDateTime();
    ASSERT_TRUE(cached.isValid());
    // A second connection asks for the time, so the polling does not go through the session whose
    // cached time is under test.
    auto other = s->core().openOther();
    const auto databaseNow = [&other] {
        ado::Recordset rs;
        rs.Open(QStringLiteral("Select SysDate From Dual"), other.get(), ado::adOpenStatic, ado::adLockReadOnly);
        return rs.Fields(0).Value().toDateTime();
    };
    // The database clock has a resolution of one second.
    QDateTime later = databaseNow();
    // Waits until the database time is strictly later than the cached one; equal seconds could not
    // tell the two sources apart. The first pass starts the timer and the following ones give up
    // after five seconds.
    for (QElapsedTimer t; later <= cached; later = databaseNow())
        if (!t.isValid())
            t.start();
        else
            ASSERT_LT(t.elapsed(), 5000) << "the database clock does not move";
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(50);
    ledger.setProductCode(QStringLiteral("T-1"));
    ledger.setWarehouseId(1);
    ledger.AddNew(M("1"), Money(), M("2"), Money());
    s->cn().CommitTrans();
    ado::Recordset rs;
    rs.Open(QStringLiteral("Select UPDATED_AT From KVN.Stock_Ledger Where Product_Code = 'T-1'"), &s->cn(), ado::adOpenStatic,
            ado::adLockReadOnly);
    ASSERT_EQ(rs.RecordCount(), 1);
    // later was read before the write and is greater than cached, so a stamp from the database
    // clock satisfies this and the cached time cannot.
    EXPECT_GE(rs.Fields(0).Value().toDateTime(), later);
}

// --- goods received -------------------------------------------------------------------

TEST_P(StockLedger, GoodsReceivedWritesOnlyTheIncreaseOverTheStoredQuantity)
{
    s->cn().Execute(QStringLiteral(
        "Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Unit_Price, Ordered_Qty,"
        " Received_Qty, PO_Line_Status) Values ('001', '26000077', 1, 'T-1', 2.5, 10, 0, 201),"
        " ('001', '26000077', 2, 'T-2', 1, 10, 5, 201), ('001', '26000077', 3, 'T-1', 2.5, 10, 0, 201)"));
    // Enters new received quantities in an order held in batch mode and writes the ledger from
    // them. The quantities are totals, not deliveries: the ledger takes their difference to what
    // is stored.
    const auto receive = [&](const std::vector<const char*>& received, const QString& currency) {
        ado::Recordset po;
        po.Open(QStringLiteral("Select * From KVN.Purch_Order_Lines Where Company = '001' And PO_Number = '26000077'"
                               " Order By PO_Line_Id"),
                &s->cn(), ado::adOpenStatic, ado::adLockBatchOptimistic);
        po.MoveFirst();
        // Pairs the quantities with the order lines by position, which rests on the Order By in
        // the query.
        for (const char* qty : received) {
            po.Fields(QStringLiteral("Received_Qty")).setValue(QVariant::fromValue(M(qty)));
            po.MoveNext();
        }
        clsStockLedger ledger;
        ledger.setMovementType(10);
        s->cn().BeginTrans();
        ledger.setCurrencyCode(currency);
        ledger.setOrderNumber(QStringLiteral("PO26000077"));
        ledger.setDelNoteNumber(QStringLiteral("LS-991"));
        ledger.setWarehouseId(1);
        // Has to come before UpdateBatch. Once the new totals are stored there is no increase left
        // to find, and the ledger would write nothing. Both happen in one transaction, so order
        // and ledger change together.
        ledger.UpdateFromRs(*po.Clone());
        po.UpdateBatch();
        s->cn().CommitTrans();
    };
    receive({"5", "3", "2"}, QString());
    auto t1 = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(t1.size(), 2u);
    EXPECT_EQ(t1[0].qtyIn, M("5"));
    EXPECT_EQ(t1[0].valueIn, M("12.5"));
    EXPECT_EQ(t1[0].orderNumber, QStringLiteral("PO26000077"));
    EXPECT_EQ(t1[0].delNote, QStringLiteral("LS-991"));
    EXPECT_EQ(t1[1].qtyIn, M("2"));
    expectFigures(t1[1], "7", "17.5", "2.5", "7", "17.5", "second line of T-1");
    EXPECT_TRUE(s->rows(QStringLiteral("T-2")).empty()) << "a lowered quantity writes nothing";

    // 5 then 8 in total on line 1, in the supplier's currency at today's rate.
    receive({"8", "3", "3"}, QStringLiteral("USD"));
    const Money first = modLDX::ConvertToHomeCurrency(M("7.5"), QStringLiteral("USD"));
    const Money second = modLDX::ConvertToHomeCurrency(M("2.5"), QStringLiteral("USD"));
    // Were the rate 1, the checks below would pass without any conversion, so the test insists on
    // a different amount first.
    ASSERT_NE(first, M("7.5")) << "the demo's USD rate converts";
    t1 = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(t1.size(), 4u);
    EXPECT_EQ(t1[2].qtyIn, M("3"));
    EXPECT_EQ(t1[2].valueIn, first);
    EXPECT_EQ(t1[3].qtyIn, M("1"));
    EXPECT_EQ(t1[3].valueIn, second);
    EXPECT_EQ(t1[3].stockQty, M("11"));
    EXPECT_EQ(t1[3].stockValue, M("17.5") + first + second);
    EXPECT_EQ(t1[3].wac, (M("17.5") + first + second) / M("11"));
}

// 3 x 0.3333 = 0.9999 has to be stored as it is. Rounding to two decimals, as issues at WAC do,
// would make the value 1.00.
TEST_P(StockLedger, GoodsReceivedInTheHomeCurrencyKeepsFourDecimals)
{
    s->cn().Execute(QStringLiteral(
        "Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Unit_Price, Ordered_Qty,"
        " Received_Qty, PO_Line_Status) Values ('001', '26000078', 1, 'T-1', 0.3333, 10, 0, 201)"));
    ado::Recordset po;
    po.Open(QStringLiteral("Select * From KVN.Purch_Order_Lines Where PO_Number = '26000078'"), &s->cn(), ado::adOpenStatic,
            ado::adLockBatchOptimistic);
    po.Fields(QStringLiteral("Received_Qty")).setValue(QVariant::fromValue(M("3")));
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(10);
    ledger.setWarehouseId(1);
    ledger.UpdateFromRs(*po.Clone());
    s->cn().CommitTrans();
    expectFigures(s->last(QStringLiteral("T-1")), "3", "0.9999", "0.3333", "3", "0.9999", "home currency");
}

// --- stock count ----------------------------------------------------------------------

TEST_P(StockLedger, StockCountAdjustments)
{
    // Each case describes one count line and the row it should lead to. The sign of moved picks
    // the side: "4" is looked for in the in columns, "-4" as a positive 4 in the out columns.
    struct CountCase {
        const char* name;
        QVariant adjustment;
        QVariant value;
        // The expected answer of StockAdjusted, which is not the same as whether a row was
        // written: the gain of 4 with value 0 writes a row at WAC and still gives false.
        bool adjusted;
        int rows;
        const char* moved;      // quantity in (+) or out (-)
        const char* movedValue; // value of the row
    };
    // The stock is 10 valued 20, so WAC is 2. A gain with a value takes that value, here 10. A
    // loss ignores its -10 and goes out at 4 x 2 = 8, and a gain without a value comes in at 8. A
    // Null adjustment writes nothing even though the line has a value.
    const std::vector<CountCase> cases = {
        {"GainWithValue", 4, 10, true, 1, "4", "10"},
        {"LossValuedAtWac", -4, -10, true, 1, "-4", "8"},
        {"GainWithoutValueAtWac", 4, 0, false, 1, "4", "8"},
        {"NoAdjustment", {}, 5, false, 0, "0", "0"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        s->cn().Execute(QStringLiteral("Delete From KVN.Stock_Ledger Where Product_Code = 'T-1'"));
        s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
        auto lines = documentLines({{"T-1", {}, {}, c.adjustment, c.value}});
        s->cn().BeginTrans();
        clsStockLedger ledger;
        ledger.setMovementType(100);
        ledger.setWarehouseId(1);
        ledger.UpdateFromRs(*lines->Clone());
        s->cn().CommitTrans();
        EXPECT_EQ(ledger.StockAdjusted(), c.adjusted);
        const auto rows = s->rows(QStringLiteral("T-1"));
        ASSERT_EQ(int(rows.size()), 1 + c.rows);
        if (c.rows == 0)
            continue;
        const Money moved = M(c.moved);
        if (moved > Money()) {
            EXPECT_EQ(rows[1].qtyIn, moved);
            EXPECT_EQ(rows[1].valueIn, M(c.movedValue));
        } else {
            // The out column holds a positive quantity, so the negative expectation is turned
            // round before comparing.
            EXPECT_EQ(rows[1].qtyOut, -moved);
            EXPECT_EQ(rows[1].valueOut, M(c.movedValue));
        }
    }
}

// --- current stock --------------------------------------------------------------------

TEST_P(StockLedger, ProductListsHoldAtMost999CodesPerInList)
{
    // Makes T-1000 to T-1999. Two of them get stock, one at either end of the range, so each of
    // the two IN lists has a product that can be looked up.
    s->addProducts(1000, 1000);
    s->move(50, QStringLiteral("T-1999"), 1, 0, M("7"), Money(), M("14"));
    s->move(50, QStringLiteral("T-1000"), 1, 0, M("3"), Money(), M("3"));
    for (int count : {999, 1000}) {
        SCOPED_TRACE(count);
        std::vector<Line> lines;
        // The codes run downwards from T-1999, so the 999th is T-1001 and the 1000th is T-1000.
        // The longer document therefore differs from the shorter one by exactly the product that
        // needs the second list.
        for (int i = 0; i < count; ++i)
            lines.push_back({QStringLiteral("T-%1").arg(1999 - i), 1});
        auto rs = documentLines(lines);
        clsStockLedger ledger;
        ledger.setMovementType(901);
        ASSERT_TRUE(ledger.GetStock(rs.get()));
        const QString sql = ledger.currentStockQuery();
        EXPECT_EQ(int(sql.count(QStringLiteral("P.Product_Code IN ("))), count == 999 ? 1 : 2);
        EXPECT_EQ(ledger.Value(QStringLiteral("T-1999"), M("1")), M("2"));
        // T-1000 has WAC 1, so two pieces are worth 2. With 999 lines it was not asked for, and a
        // product without a stock row is valued at zero instead of raising an error.
        EXPECT_EQ(ledger.Value(QStringLiteral("T-1000"), M("2")), count == 1000 ? M("2") : Money())
            << "the 1000th code stands in the second list";
        // Products that have not moved give no row, so 1000 codes yield just the two stocked ones.
        EXPECT_EQ(ledger.Clone()->RecordCount(), count == 1000 ? 2 : 1);
    }
    clsStockLedger all;
    all.ForAllProducts();
    EXPECT_EQ(all.productList().size(), modCacheLookup::Rows(QStringLiteral("Products"))->RecordCount());
    // Reads without a document: the products are those that ForAllProducts took from the cached
    // Products table.
    ASSERT_TRUE(all.GetStock());
    EXPECT_EQ(all.Value(QStringLiteral("T-1000"), M("1")), M("1"));
}

TEST_P(StockLedger, CurrentStockWithWarehouseListGivesCompanyAndWarehouseRows)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    s->move(50, QStringLiteral("T-1"), 2, 0, M("5"), Money(), M("15"));
    clsStockLedger both;
    both.setProductCode(QStringLiteral("T-1"));
    both.setWarehouseId(1);
    ado::RecordsetPtr rows = both.GetStock();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RecordCount(), 2);
    rows->MoveFirst();
    // The company row is the product's latest row whatever its warehouse. The last receipt went
    // into warehouse 2, hence the 2, although warehouse 1 was asked for.
    EXPECT_EQ(rows->Fields(QStringLiteral("Warehouse_Id")).Value().toInt(), 2) << "company row first";
    EXPECT_EQ(both.InStock(QStringLiteral("T-1")), M("10"));
    // The company has 15 valued 35, so WAC is 2.3333. Three pieces make 6.9999, rounded to 7, and
    // the sign of the quantity carries over to the value.
    EXPECT_EQ(both.Value(QStringLiteral("T-1"), M("-3")), M("-7")) << "WAC 2.3333 x -3";

    clsStockLedger productOnly;
    productOnly.setProductCode(QStringLiteral("T-1"));
    ASSERT_EQ(productOnly.GetStock()->RecordCount(), 1);
    // InStock answers for the instance's warehouse and does not fall back on the company's 15 when
    // that warehouse has no row.
    EXPECT_EQ(productOnly.InStock(QStringLiteral("T-1")), Money()) << "warehouse 0 has no row";

    clsStockLedger warehouses;
    warehouses.ForAllWarehouses();
    EXPECT_TRUE(warehouses.warehouseList().contains(1));
    EXPECT_TRUE(warehouses.warehouseList().contains(2));
    rows = warehouses.GetStock();
    ASSERT_TRUE(rows);
    rows->setFilter(QStringLiteral("Product_Code = 'T-1'"));
    // Two rows and not three: the latest row of warehouse 2 is also the company's latest row and
    // appears once.
    EXPECT_EQ(rows->RecordCount(), 2);
}

TEST_P(StockLedger, InStockSubtractsPickingOfItsOwnWarehouse)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    s->move(50, QStringLiteral("T-1"), 2, 0, M("4"), Money(), M("8"));
    // Parts 1 and 2 have status 20 and part 3 has status 10. Part 3 asks for 100 of T-1 in
    // warehouse 1, so counting it by mistake would show at once in the figures below.
    s->cn().Execute(QStringLiteral("Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status,"
                                   " Warehouse_Id) Values ('001', '26009901', 1, 20, 1), ('001', '26009901', 2, 20, 2),"
                                   " ('001', '26009901', 3, 10, 1)"));
    s->cn().Execute(QStringLiteral("Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id,"
                                   " Product_Code, Quantity) Values ('001', '26009901', 1, 1, 'T-1', 2),"
                                   " ('001', '26009901', 1, 2, 'T-3', 1), ('001', '26009901', 2, 1, 'T-1', 5),"
                                   " ('001', '26009901', 3, 1, 'T-1', 100)"));
    clsStockLedger ledger;
    ledger.ForAllWarehouses();
    ledger.setWarehouseId(1);
    ledger.setOtherWhId(2);
    ASSERT_TRUE(ledger.GetStock());
    // 10 in warehouse 1 less the 2 of part 1. Neither the 5 picked in warehouse 2 nor the 100 of
    // part 3 are taken off.
    EXPECT_EQ(ledger.InStock(QStringLiteral("T-1")), M("8"));
    EXPECT_EQ(ledger.InStock(QStringLiteral("T-3")), M("-1")) << "never moved: minus its picking";
    EXPECT_EQ(ledger.InStock(QStringLiteral("T-2")), Money());
    // Switching the warehouse after GetStock is enough to ask about the other one, since the stock
    // read covers both: 4 - 5 = -1 for T-1.
    ledger.setWarehouseId(2);
    EXPECT_EQ(ledger.InStock(QStringLiteral("T-1")), M("-1")) << "warehouse 2's own picking";
    EXPECT_EQ(ledger.InStock(QStringLiteral("T-3")), Money());
}

TEST_P(StockLedger, StockHasValue)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("3"), Money(), M("10"));
    // T-2 has pieces but no value, which separates having stock from having stock with a value.
    s->move(50, QStringLiteral("T-2"), 1, 0, M("3"), Money(), Money());
    const struct {
        std::vector<Line> lines;
        bool value;
    } cases[] = {
        {{{"T-2", 5}, {"T-3", 1}}, false},
        {{{"T-2", 5}, {"T-1", -1}}, true},
        {{}, false},
    };
    for (const auto& c : cases) {
        auto lines = documentLines(c.lines);
        clsStockLedger ledger;
        ledger.setMovementType(901);
        // Gives the case without lines a product to load. T-1 does have value, yet the answer must
        // be false, because the question is about the document's lines.
        ledger.setProductCode(QStringLiteral("T-1"));
        // The empty document is passed as a null pointer, so the stock is read for the product
        // property instead of for the lines.
        ledger.GetStock(lines->RecordCount() ? lines.get() : nullptr);
        EXPECT_EQ(ledger.StockHasValue(*lines->Clone()), c.value) << c.lines.size();
    }
}

// --- failures ---------------------------------------------------------------------------

TEST_P(StockLedger, FailuresReachTheCallerAndItsRollbackLeavesNoRow)
{
    clsStockLedger unknown;
    EXPECT_THROW(unknown.setMovementType(12345), LdxError) << "a type that Stock_Adjustment_Types lacks";
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    // The first line is sound and the Null quantity comes second, so the failure happens inside a
    // document and not at its start.
    auto lines = documentLines({{"T-1", 2}, {"T-1", {}}});
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(901);
    ledger.setWarehouseId(1);
    EXPECT_THROW(ledger.UpdateFromRs(*lines->Clone()), LdxError) << "a Null quantity";
    // The ledger passes the error on and the caller rolls back. Whatever had been done for the
    // first line goes with it, and the seeding row remains.
    s->cn().RollbackTrans();
    EXPECT_EQ(s->rows(QStringLiteral("T-1")).size(), 1u);
}

// --- the write lock ----------------------------------------------------------------------

TEST_P(StockLedger, WritingNeedsATransactionAndRereadsStockLoadedBeforeIt)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    auto lines = documentLines({{"T-1", 1}});
    clsStockLedger ledger;
    ledger.setMovementType(901);
    ledger.setWarehouseId(1);
    // Loads the stock while no transaction is open, so the 10 read here is not protected against
    // other sessions.
    ASSERT_TRUE(ledger.StockHasMoved(*lines->Clone()));
    EXPECT_THROW(ledger.UpdateFromRs(*lines->Clone()), LdxError);
    // Another session issues 4 after this stock was read.
    auto other = s->core().openOther();
    // Written past the ledger with figures that fit an issue of 4: 6 left, valued 12 at WAC 2.
    other->Execute(QStringLiteral(
        "Insert Into KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
        " MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE,"
        " UPDATED_AT, UPDATED_BY) Values (Stock_Ledger_Id_Seq.NextVal, '001', 'T-1', 80, 1, 4, 8, 6, 12, 2, 6, 12,"
        " SYSDATE, 1)"));
    other->Close();
    s->cn().BeginTrans();
    // The instance still has the 10 it read earlier. Using it would give 9; reading again under
    // the lock gives 6 - 1 = 5.
    ledger.UpdateFromRs(*lines->Clone());
    s->cn().CommitTrans();
    expectFigures(s->last(QStringLiteral("T-1")), "5", "10", "2", "5", "10", "starts from the stock under the lock");
}

// The stock read under the lock is kept for the rest of the transaction only
// while nothing it rests on changed: same lines, properties, transaction, and
// no row written since.
TEST_P(StockLedger, StockReadUnderTheLockIsReusedOnlyWhileItHolds)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    s->move(50, QStringLiteral("T-2"), 1, 0, M("10"), Money(), M("20"));
    // Raises T-1 in warehouse 1 to 16 behind the ledger's back.
    const auto raise = [this] {
        s->cn().Execute(QStringLiteral(
            "Insert Into KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
            " MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE,"
            " UPDATED_AT, UPDATED_BY) Values (Stock_Ledger_Id_Seq.NextVal, '001', 'T-1', 70, 1, 6, 12, 16, 32, 2, 16, 32,"
            " SYSDATE, 1)"));
    };
    const struct {
        const char* name;
        // Here the ledger itself writes an issue between the two reads, which has to end the
        // reuse. The row inserted afterwards states 16 outright, so the issue does not alter the
        // expected figure.
        std::function<void(clsStockLedger&, ado::Recordset&)> before; // after the first read, before the raise
        std::function<void(clsStockLedger&)> after;                  // after the raise
        // Lines that differ from the first read's single T-1 line must lead to a new read, even if
        // T-1 is still among them.
        std::vector<Line> lines;                                      // of the second read
        const char* inStock;
    } cases[] = {
        {"same lines in the same transaction", {}, {}, {{"T-1", 1}}, "10"},
        {"a line of another product", {}, {}, {{"T-1", 1}, {"T-2", 1}}, "16"},
        {"the warehouse set again", {}, [](clsStockLedger& l) { l.setWarehouseId(1); }, {{"T-1", 1}}, "16"},
        {"a row written since", [](clsStockLedger& l, ado::Recordset& lines) { l.UpdateFromRs(*lines.Clone()); }, {},
         {{"T-1", 1}}, "16"},
        // Last: it commits the raised row.
        {"a later transaction", {}, [this](clsStockLedger&) {
             // Ends the transaction, and with it the lock, and opens another at once. Stock read
             // under the earlier lock can no longer be relied on.
             s->cn().CommitTrans();
             s->cn().BeginTrans();
         },
         {{"T-1", 1}}, "16"},
    };
    for (const auto& c : cases) {
        auto first = documentLines({{"T-1", 1}});
        auto second = documentLines(c.lines);
        s->cn().BeginTrans();
        clsStockLedger ledger;
        ledger.setMovementType(901);
        ledger.setWarehouseId(1);
        ASSERT_TRUE(ledger.StockHasMoved(*first->Clone())) << c.name;
        EXPECT_TRUE(ledger.stockReadUnderLock()) << c.name;
        if (c.before)
            c.before(ledger, *first);
        raise();
        if (c.after)
            c.after(ledger);
        ASSERT_TRUE(ledger.StockHasMoved(*second->Clone())) << c.name;
        EXPECT_EQ(ledger.InStock(QStringLiteral("T-1")), M(c.inStock)) << c.name;
        // Takes the raised row back, so the next case finds 10 in stock again.
        s->cn().RollbackTrans();
    }
    // Outside a transaction nothing is held.
    clsStockLedger outside;
    outside.setMovementType(901);
    outside.setWarehouseId(1);
    // The same call as in the cases, but with no transaction open, so the stock is read without
    // being marked as held.
    ASSERT_TRUE(outside.StockHasMoved(*documentLines({{"T-1", 1}})->Clone()));
    EXPECT_FALSE(outside.stockReadUnderLock());
}

// --- one instance, several writes in one transaction -----------------------------------

// One step on the instance: a property, a movement or a document.
struct Op {
    // The first four kinds set a property that stays in force for the steps after it; Move and
    // Document write rows.
    enum Kind { Type, Product, Warehouse, Other, Move, Document } kind;
    int number = 0;          // Type, Warehouse, Other; Document: its movement type
    const char* product = nullptr;
    // Amounts are kept as text and become Money when the step is run. Left at "0", a side or value
    // takes no part in the movement.
    const char* qtyIn = "0";
    const char* qtyOut = "0";
    const char* valueIn = "0";
    std::vector<Line> lines = {};
};

// These helpers fill Op by position, so the order of its fields must stay as it is, or the values
// land in the wrong ones without an error where the types agree.
Op type(int t) { return {Op::Type, t}; }
Op product(const char* p) { return {Op::Product, 0, p}; }
Op warehouse(int w) { return {Op::Warehouse, w}; }
Op other(int w) { return {Op::Other, w}; }
Op in(const char* qty, const char* value = "0") { return {Op::Move, 0, nullptr, qty, "0", value}; }
Op out(const char* qty) { return {Op::Move, 0, nullptr, "0", qty}; }
// In and out are the same quantity, which is how AddNew is given a transfer.
Op transfer(const char* qty) { return {Op::Move, 0, nullptr, qty, qty}; }
Op document(int t, std::vector<Line> lines) { return {Op::Document, t, nullptr, "0", "0", "0", std::move(lines)}; }

// Every row of the product, in id order, against the running sums of the rows
// before it: company figures, each warehouse's figures and the WAC rule.
void expectRunningSums(const std::vector<LedgerRow>& rows, const std::string& where)
{
    // The figures start at zero, so the rows passed in must include the product's first one. The
    // check then recomputes each row from movements alone and does not trust any stored total.
    Money qty, value, wac;
    QHash<int, QPair<Money, Money>> wh;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LedgerRow& r = rows[i];
        const std::string at = where + " " + r.product.toStdString() + " row " + std::to_string(i + 1);
        qty += r.qtyIn - r.qtyOut;
        value += r.valueIn - r.valueOut;
        // A warehouse seen for the first time starts as a pair of zeros.
        QPair<Money, Money>& w = wh[r.warehouse];
        w.first += r.qtyIn - r.qtyOut;
        w.second += r.valueIn - r.valueOut;
        // When this does not hold, wac keeps the value from the row before, as it does when stock
        // runs empty.
        if (!qty.isZero() && !value.isZero() && qty.sign() == value.sign())
            wac = value / qty;
        EXPECT_EQ(r.stockQty, qty) << at;
        EXPECT_EQ(r.stockValue, value) << at;
        EXPECT_EQ(r.wac, wac) << at;
        EXPECT_EQ(r.whQty, w.first) << at;
        EXPECT_EQ(r.whValue, w.second) << at;
    }
}

TEST_P(StockLedger, WritesOnOneInstanceStartFromTheRowsWrittenBeforeThem)
{
    // T-1 starts with 14 in all and T-2 with 10, and lastQty follows from the steps: two issues
    // give 14 - 2 - 3 = 9. If the second write began from the stock loaded for the first, it would
    // give 14 - 3 = 11. The transfer changes no company quantity, so with the issue of 1 after it
    // 13 remain.
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::pair<const char*, const char*>> lastQty; // product, STOCK_QTY of its last row
    };
    const std::vector<Case> cases = {
        {"TwoIssues", {type(80), product("T-1"), warehouse(1), out("2"), out("3")}, {{"T-1", "9"}}},
        {"SecondWarehouse", {type(80), product("T-1"), warehouse(1), out("2"), warehouse(2), out("1")}, {{"T-1", "11"}}},
        {"TypeChange", {type(50), product("T-1"), warehouse(1), in("5", "15"), type(80), out("2")}, {{"T-1", "17"}}},
        {"TransferThenIssue",
         {type(40), product("T-1"), warehouse(2), other(1), transfer("3"), type(80), other(0), out("1")}, {{"T-1", "13"}}},
        {"DocumentThenMovement", {type(901), warehouse(1), document(901, {{"T-1", 2}}), type(80), product("T-1"), out("1")},
         {{"T-1", "11"}}},
        {"TwoDocuments", {type(901), warehouse(1), document(901, {{"T-1", 2}}), document(901, {{"T-1", 1}, {"T-2", 4}})},
         {{"T-1", "11"}, {"T-2", "6"}}},
        {"DocumentOfTwoLinesTwice", {type(901), warehouse(1), document(901, {{"T-1", 2}, {"T-1", 1}}), document(901, {{"T-1", 3}})},
         {{"T-1", "8"}}},
        {"SecondProduct", {type(80), product("T-1"), warehouse(1), out("2"), product("T-2"), out("2")},
         {{"T-1", "12"}, {"T-2", "8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its rows to begin with the three receipts below; the running sums are
        // counted from there.
        s->cn().Execute(QStringLiteral("Delete From KVN.Stock_Ledger Where Product_Code In ('T-1', 'T-2')"));
        // T-1: 10 valued 20 in warehouse 1 and 4 valued 10 in warehouse 2; T-2: 10 valued 30 in warehouse 1.
        s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
        s->move(50, QStringLiteral("T-1"), 2, 0, M("4"), Money(), M("10"));
        s->move(50, QStringLiteral("T-2"), 1, 0, M("10"), Money(), M("30"));
        s->cn().BeginTrans();
        {
            // A single instance takes all steps of a case within one transaction. A new instance
            // per step would read the stock afresh and prove nothing about what the old one keeps.
            clsStockLedger ledger;
            for (const Op& op : c.ops) {
                switch (op.kind) {
                case Op::Type: ledger.setMovementType(op.number); break;
                case Op::Product: ledger.setProductCode(QLatin1String(op.product)); break;
                case Op::Warehouse: ledger.setWarehouseId(op.number); break;
                case Op::Other: ledger.setOtherWhId(op.number); break;
                case Op::Move: ledger.AddNew(M(op.qtyIn), M(op.qtyOut), M(op.valueIn), Money()); break;
                case Op::Document: {
                    auto lines = documentLines(op.lines);
                    ledger.UpdateFromRs(*lines->Clone());
                    break;
                }
                }
            }
        }
        s->cn().CommitTrans();
        // Checks both products in every case, so a write that touched the wrong product shows up
        // as well. An untouched T-2 has just its seeding row.
        for (const char* p : {"T-1", "T-2"})
            expectRunningSums(s->rows(QLatin1String(p)), c.name);
        for (const auto& [p, qty] : c.lastQty)
            EXPECT_EQ(s->last(QLatin1String(p)).stockQty, M(qty)) << p;
    }
    // The second product after the first one's issue (the last case): 8 left, valued 24 at WAC 3.
    expectFigures(s->last(QStringLiteral("T-2")), "8", "24", "3", "8", "24", "second product");
}

// The rows, the current stock and the write lock all name the company of the
// session's cache and lock; a company without its Control row writes nothing.
TEST_P(StockLedger, TheLedgerWritesForTheCompanyWhoseControlRowItLocks)
{
    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), Money(), M("20"));
    // Company 999 has no Control row, so there is nothing to lock, and AddNew must fail before it
    // writes under either company.
    modGetRS::SetGetRSCompany(QStringLiteral("999"));
    s->cn().BeginTrans();
    clsStockLedger ledger;
    ledger.setMovementType(80);
    ledger.setProductCode(QStringLiteral("T-1"));
    ledger.setWarehouseId(1);
    EXPECT_THROW(ledger.AddNew(Money(), M("1"), Money(), Money()), LdxError);
    s->cn().RollbackTrans();
    // Goes back to company 001 before the rows are counted, as the stock was seeded under it.
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    EXPECT_EQ(s->rows(QStringLiteral("T-1")).size(), 1u);
}

LDX_INSTANTIATE_ON_BACKENDS(StockLedger);

// Two sessions issue the same product at once: the second waits for the
// first one's commit and starts from its row.
class StockLedgerConcurrent : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(StockLedgerConcurrent, SecondIssueWaitsForTheFirstAndStartsFromItsRow)
{
    // Skips before a session is made, so the SQLite run of this test does no database work.
    if (GetParam() != ldxtest::Backend::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises every write transaction";
    LedgerSession s(GetParam());
    s.move(50, QStringLiteral("T-1"), 1, 0, M("20"), Money(), M("40"));
    s.cn().BeginTrans();
    clsStockLedger first;
    first.setMovementType(80);
    first.setProductCode(QStringLiteral("T-1"));
    first.setWarehouseId(1);
    // The row is written but not committed. From here until CommitTrans this session holds the
    // company's write lock.
    first.AddNew(Money(), M("2"), Money(), Money());

    const qint64 holder = ldxtest::BackendPid(s.cn().database());
    // The second issue runs in a process of its own, so it can block in the database while this
    // test goes on.
    QProcess probe;
    probe.start(QStringLiteral(LEDGER_ISSUE_PROBE), {QStringLiteral("T-1"), QStringLiteral("3")});
    ASSERT_TRUE(probe.waitForStarted());
    // The probe reports the id of its database session before it issues. A line that is missing or
    // not a number gives 0, which the next check catches.
    const qint64 second = ldxtest::ReadLineAfter(probe, "issuing ").toLongLong();
    ASSERT_NE(second, 0) << probe.readAllStandardError().toStdString();
    // Until the second session waits for the lock; it fails at once when the
    // second issue commits without waiting.
    auto watcher = s.core().openOther();
    QString why;
    ASSERT_TRUE(ldxtest::WaitForLockWaiter(watcher->database(), holder, second, 180000, &why))
        << "the second issue did not wait: " << why.toStdString();
    // Commits only after the waiting was seen. An earlier commit could let the second issue run
    // with no contention, and the test would pass without having tested the lock.
    s.cn().CommitTrans();
    ASSERT_TRUE(probe.waitForFinished(180000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const auto rows = s.rows(QStringLiteral("T-1"));
    ASSERT_EQ(rows.size(), 3u);
    // 20 - 2 = 18 valued 36, then 18 - 3 = 15 valued 30. Had the second session started from the
    // stock before the first commit, its row would say 17.
    expectFigures(rows[1], "18", "36", "2", "18", "36", "first issue");
    expectFigures(rows[2], "15", "30", "2", "15", "30", "second issue starts from the first");
}

LDX_INSTANTIATE_ON_BACKENDS(StockLedgerConcurrent);

} // namespace
