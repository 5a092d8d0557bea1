/*
 * Runs clsQLAGPVPosting against a database session and compares the rows it leaves in
 * TRANS_GPV_HEADER and TRANS_GPV_DETAIL. In each posting WriteHeader comes first, and
 * WriteCostOfSales or WriteStockMovement then adds the detail in debit and credit pairs. Where a
 * quantity comes without a value, the calling window is asked for it: mostly a StockLedgerWindow
 * with preset average costs, in one test a window around a real clsStockLedger. The helpers at the
 * top build the input recordsets and the expected rows, whose order must match the column lists.
 */
#include "PostingSession.h"
#include "StockLedgerWindow.h"

#include "core/modLDXRights.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsStockLedger.h"

#include "platform/ado/Connection.h"

#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using posttest::null;
using posttest::PostingSession;
using posttest::m;
using posttest::SP1;
using posttest::SP12;
using posttest::StockLedgerWindow;

namespace {

// The five columns added here come last, so the last five values of each expected header row
// belong to them, in this order.
QStringList gpvHeaderColumns()
{
    return posttest::headerColumns(QStringLiteral("GPV_Id"))
           << QStringLiteral("Account") << QStringLiteral("Reverse") << QStringLiteral("Tax_Required")
           << QStringLiteral("FA_Disposal_Rate") << QStringLiteral("Conversion_Rate");
}

// Each row lists invoice number, product, cost centre, project and quantity in that order.
ado::RecordsetPtr gpvOrderLines(const std::vector<std::vector<QVariant>>& rows)
{
    return posttest::makeLines({QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"),
                                QStringLiteral("Cost_Centre"), QStringLiteral("Project")},
                               {QStringLiteral("Quantity")}, rows);
}

// The sign of Adjustment_Value gives the direction: positive is a gain, negative a loss, and zero
// posts nothing.
ado::RecordsetPtr countLines(const std::vector<std::vector<QVariant>>& rows)
{
    return posttest::makeLines({QStringLiteral("Product_Code")}, {QStringLiteral("Adjustment_Value")}, rows);
}

// The rows are read by voucher and then detail number, so the expected rows must be listed in
// posting order, not grouped by account.
void expectDetail(const PostingSession& s, const std::vector<QStringList>& rows)
{
    s.expectRows(QStringLiteral("TRANS_GPV_DETAIL"), posttest::detailColumns(QStringLiteral("GPV_Id")),
                 QStringLiteral("GPV_Id, Detail_Id"), rows);
}

// Builds one expected detail row in the order of posttest::detailColumns. The account is at index
// 2, which a later test relies on. The defaults of vCode and aCodes describe a row without
// analysis, as on the stock account; rows with analysis pass both.
QStringList row(const char* id, const char* detail, const char* account, const char* side, const char* value,
                const QString& book, const char* vCode = " ", const QString& aCodes = SP12)
{
    return {id, detail, account, side, value, "00", "0", "EUR", "0", book, vCode, aCodes, SP1, SP12, SP1, "0"};
}

// The parameter is the database backend, so each test body runs once per backend and opens its own
// PostingSession on it.
class GPVPosting : public ::testing::TestWithParam<ldxtest::Backend> {};

// A calling window whose StockLedger is a real stock ledger.
class LedgerWindow : public QObject, public IStockLedgerOwner {
public:
    // Empty until a test assigns it. It is replaced for each document, so that the posting is
    // valued from stock loaded for that document.
    std::unique_ptr<clsStockLedger> StockLedger;
    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override
    {
        // An unset ledger raises error 91, the Visual Basic number for an unset object variable,
        // instead of dereferencing a null pointer.
        if (!StockLedger)
            throw LdxError(91, QStringLiteral("StockLedger"), QStringLiteral("Object variable or With block variable not set"));
        return StockLedger->Value(ProductCode, Quantity);
    }
};

// MOVEMENT_VALUE_OUT of the product's latest ledger row.
Money lastIssueValue(PostingSession& s, const QString& product)
{
    ado::Recordset rs;
    // The descending id puts the newest row first, so reading field 0 without moving the cursor
    // gives the latest movement.
    rs.Open(QStringLiteral("Select MOVEMENT_VALUE_OUT From KVN.Stock_Ledger Where Company = '001' And Product_Code = '") + product
                + QStringLiteral("' Order By Stock_Ledger_Id Desc"),
            &s.cn(), ado::adOpenStatic, ado::adLockReadOnly);
    // With no rows the result is -1, which cannot be mistaken for an issue value, whereas 0 could
    // be a real one.
    return rs.RecordCount() > 0 ? Money::fromVariant(rs.Fields(0).Value()) : Money::fromInt(-1);
}

} // namespace

// Posts an invoice and then a credit note with the same average cost. The invoice line gives 10 x
// 4.00 = 40, debited to cost of sales and credited to stock. The return gives 5 x 4.00 = 20 with
// the two sides swapped.
TEST_P(GPVPosting, CostOfSalesOfAnInvoiceAndOfACreditNoteAgainstIt)
{
    PostingSession s(GetParam());
    StockLedgerWindow window;
    // Only this product has a cost. ENV-DL-1000 is left without one on purpose, so it reaches the
    // window but yields no detail rows.
    window.wac[QStringLiteral("PAP-A4-80")] = m("4.00");
    // A service line, a stock line worth 40.00 and a stock line without ledger rows.
    ado::RecordsetPtr lines = gpvOrderLines({{"000123", "SRV-EXPRESS", "900", null(), "1"},
                                          {"000123", "PAP-A4-80", "100", null(), "10"},
                                          {"000123", "ENV-DL-1000", "100", "WEBSHOP", "2"}});
    {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 1, QDate(2026, 12, 14), QStringLiteral("000123"), QStringLiteral("26-000123-01"), 1);
        p.WriteCostOfSales(lines.get(), nullptr);
    }
    // The whole list is compared, so it also fixes the order of the requests and that each stock
    // line is asked for once.
    EXPECT_EQ(window.asked, (QStringList{"PAP-A4-80 10", "ENV-DL-1000 2"})) << "a service product is never valued";

    // The customer returns 5 of them; the invoiced lines of two invoices.
    ado::RecordsetPtr invoiced = gpvOrderLines({{"000119", "PAP-A4-80", null(), "WEBSHOP", "3"},
                                             {"000123", "PAP-A4-80", "100", null(), "10"}});
    // The returned line carries no cost centre or project; these must come from the invoiced
    // lines. Invoice 000119 has the same product with project WEBSHOP, so matching on the product
    // alone would take the wrong analysis. The expected code with cost centre 100 shows that the
    // invoice number counts too.
    ado::RecordsetPtr returned = posttest::makeLines({QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code")},
                                                     {QStringLiteral("Quantity")}, {{"000123", "PAP-A4-80", "5"}});
    returned->MoveLast();
    {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 1, QDate(2027, 3, 5), QStringLiteral("000045"), QString(), 2);
        p.WriteCostOfSales(invoiced.get(), returned.get());
    }
    // Posting type 1 gives a CS header and type 2 a CN header. The dates appear as year, month and
    // day in two digits each, so 5 March 2027 is 270305.
    s.expectRows(QStringLiteral("TRANS_GPV_HEADER"), gpvHeaderColumns(), QStringLiteral("GPV_Id"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "CS", "000123", "261214", "       ", SP1, SP1, SP1, "       "},
                  {"2", "LDX", "ADM", "001", "270305", "0000", "CN", "000045", "270305", "       ", SP1, SP1, SP1, "       "}});
    const QString book = QStringLiteral("26-000123-01");
    // The analysis code is seven characters of project followed by the cost centre, hence seven
    // blanks before 100. It stands on the cost-of-sales rows only. The credit note's rows refer to
    // the invoice returned against, 000123, and not to its own voucher number 000045.
    expectDetail(s, {
                        row("1", "1", "5100000", "D", "40", book, "C", QStringLiteral("       100")),
                        row("1", "2", "3100000", "C", "40", book),
                        row("2", "1", "5100000", "C", "20", QStringLiteral("Ret-000123"), "C", QStringLiteral("       100")),
                        row("2", "2", "3100000", "D", "20", QStringLiteral("Ret-000123")),
                    });
}

// Products of three account groups (one taking another group's accounts),
// one of them twice: each row carries the accounts of its own product.
TEST_P(GPVPosting, CostOfSalesRowsCarryTheAccountsOfTheirProductsGroup)
{
    PostingSession s(GetParam());
    StockLedgerWindow window;
    // The repeated product is kept apart from its first occurrence, so accounts left over from the
    // product before it would show up in the last pair.
    const char* products[] = {"TNR-26A", "PAP-A4-80", "FIL-LEVER-80", "TNR-26A"};
    // Cost and quantity are the same for every line, 3 x 2.00 = 6, so the pairs differ only in
    // their accounts and detail numbers.
    for (const char* product : products)
        window.wac[QLatin1String(product)] = m("2.00");
    ado::RecordsetPtr lines = gpvOrderLines({{"000123", "TNR-26A", "100", null(), "3"},
                                             {"000123", "PAP-A4-80", "100", null(), "3"},
                                             {"000123", "FIL-LEVER-80", "100", null(), "3"},
                                             {"000123", "TNR-26A", "100", null(), "3"}});
    {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 1, QDate(2026, 12, 14), QStringLiteral("000123"), QStringLiteral("26-000123-01"), 1);
        p.WriteCostOfSales(lines.get(), nullptr);
    }
    std::vector<QStringList> expected;
    int detail = 0;
    for (const char* product : products) {
        int32_t group = 0;
        // Usage 901 gives the account of the debit row and 900 that of the credit row. They are
        // looked up per product, so the test does not depend on literal account numbers.
        const QString sales = modLDX::GetStockAccount(901, QLatin1String(product), group);
        const QString stock = modLDX::GetStockAccount(900, QLatin1String(product), group);
        // An empty account would make the expected rows meaningless, so the test stops here rather
        // than compare against blanks.
        ASSERT_FALSE(sales.isEmpty() || stock.isEmpty()) << product;
        const QString book = QStringLiteral("26-000123-01");
        // The temporary byte arrays live until the end of the full expression, and row copies the
        // text into QStrings, so the constData pointers are still valid when they are read. The
        // detail number runs on across products, giving 1 to 8 for the four lines.
        expected.push_back(row("1", QByteArray::number(++detail).constData(), sales.toLatin1().constData(), "D", "6", book, "C",
                               QStringLiteral("       100")));
        expected.push_back(row("1", QByteArray::number(++detail).constData(), stock.toLatin1().constData(), "C", "6", book));
    }
    // Guards the test data: if both groups shared one account, the comparison below would pass
    // even with the accounts mixed up.
    EXPECT_NE(expected[0][2], expected[2][2]) << "the groups' cost-of-sales accounts differ";
    expectDetail(s, expected);
}

// Each count line posts its own pair. The gain of 50 credits the differences account and debits
// stock; the loss of 30 does the opposite, with the amount unsigned. The zero line leaves no rows
// and no gap in the detail numbers.
TEST_P(GPVPosting, StockCountWithAGainALossAndAZeroLine)
{
    PostingSession s(GetParam());
    // The count differences account takes cost centre and project.
    s.exec(QStringLiteral("Update VOLMAR.KRTG01N Set Analysis_Rule = 'B' Where G01_DBKey = '001591000000'"));
    // Different projects on the two products show that the analysis code is formed per line even
    // though the account's rule is read only once.
    s.exec(QStringLiteral("Update KVN.Products Set Project = 'MESSE26' Where Company = '001' And Product_Code = 'PAP-A4-80'"));
    s.exec(QStringLiteral("Update KVN.Products Set Project = 'SCHUL26' Where Company = '001' And Product_Code = 'ENV-DL-1000'"));
    QObject countWindow;  // the stock-count window has no stock ledger
    ado::RecordsetPtr count = countLines({{"PAP-A4-80", "50.00"}, {"ENV-DL-1000", "-30.00"}, {"PAP-A4-100", "0"}});
    int ruleReads = 0;
    // Counts the statements on the session's connection that mention Analysis_Rule. It is
    // connected after the setup, whose own update names that column and would otherwise be
    // counted.
    const auto watch = QObject::connect(&s.cn(), &ado::Connection::ExecuteComplete,
                                        [&ruleReads](qint64, const ado::Error&, int, const QString& text) {
                                            ruleReads += text.contains(QLatin1String("Analysis_Rule"), Qt::CaseInsensitive);
                                        });
    clsQLAGPVPosting p;
    p.WriteHeader(&countWindow, 2, QDate(2026, 12, 14), QStringLiteral("000007"), QString(), 1);
    // For type 100 the product, quantities and values stay empty because the count lines supply
    // them. No ledger is needed, since each line brings its value.
    p.WriteStockMovement(100, QString(), Money(), Money(), Money(), Money(), count.get());
    // Disconnected before the test's own queries, so that only statements sent by the posting are
    // counted.
    QObject::disconnect(watch);
    // Both lines post to the count differences account: its rule is read once.
    EXPECT_EQ(ruleReads, 1);
    s.expectRows(QStringLiteral("TRANS_GPV_HEADER"), gpvHeaderColumns(), QStringLiteral("GPV_Id"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "ST", "000007", "261214", "       ", SP1, SP1, SP1, "       "}});
    // The reference on these rows is the product code padded with blanks to twelve characters, so
    // both codes end in spaces here.
    expectDetail(s, {
                        row("1", "1", "5910000", "C", "50", QStringLiteral("PAP-A4-80   "), "B", QStringLiteral("MESSE26100")),
                        row("1", "2", "3100000", "D", "50", QStringLiteral("PAP-A4-80   ")),
                        row("1", "3", "5910000", "D", "30", QStringLiteral("ENV-DL-1000 "), "B", QStringLiteral("SCHUL26100")),
                        row("1", "4", "3100000", "C", "30", QStringLiteral("ENV-DL-1000 ")),
                    });
}

// A movement with a quantity but no value is priced by the window: 5 x 4.00 = 20. Stock leaves, so
// the movement account is debited and stock credited.
TEST_P(GPVPosting, ASingleManualMovement)
{
    PostingSession s(GetParam());
    StockLedgerWindow window;
    window.wac[QStringLiteral("PAP-A4-80")] = m("4.00");
    clsQLAGPVPosting p;
    p.WriteHeader(&window, 2, QDate(2026, 12, 14), QStringLiteral("000008"), QString(), 1);
    // Manual movement out of 5 units given without value: valued by the window's ledger.
    p.WriteStockMovement(80, QStringLiteral("PAP-A4-80"), Money(), m("5"), Money(), Money(), nullptr);
    // One request serves both rows, which keeps the debit and the credit equal.
    EXPECT_EQ(window.asked, QStringList{"PAP-A4-80 5"});
    s.expectRows(QStringLiteral("TRANS_GPV_HEADER"), gpvHeaderColumns(), QStringLiteral("GPV_Id"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "ST", "000008", "261214", "       ", SP1, SP1, SP1, "       "}});
    expectDetail(s, {
                        row("1", "1", "5900000", "D", "20", QStringLiteral("PAP-A4-80   ")),
                        row("1", "2", "3100000", "C", "20", QStringLiteral("PAP-A4-80   ")),
                    });
}

TEST_P(GPVPosting, MovementSidesAndValues)
{
    PostingSession s(GetParam());
    StockLedgerWindow window;
    // Four decimals make the rounding visible: 3 x 3.3333 = 9.9999 is posted as 10, and 1 x 3.3333
    // as 3.33.
    window.wac[QStringLiteral("PAP-A4-80")] = m("3.3333");
    // The movement side belongs to the pair's first row, on the account given, and the stock side
    // to its second row on 3100000. The two must be opposite for the voucher to balance.
    struct Case {
        int type;
        Money qtyIn, qtyOut, valueIn, valueOut;
        const char *account, *movementSide, *stockSide, *amount;
    } cases[] = {
        {50, m("10"), Money(), m("31.50"), Money(), "5900000", "C", "D", "31.5"}, // increase with value: stock in
        {60, Money(), m("2"), Money(), m("6.67"), "5920000", "D", "C", "6.67"},   // decrease with value: stock out
        {70, m("3"), Money(), Money(), Money(), "5900000", "C", "D", "10"},       // in without value: 3 x 3.3333
        {80, Money(), m("1"), Money(), Money(), "5900000", "D", "C", "3.33"},     // out without value
        {50, Money(), Money(), m("5"), Money(), "5900000", "C", "D", "5"},        // a value alone counts as in
    };
    // Serves as both voucher number and row counter: each case adds two detail rows, so after case
    // n there must be 2n.
    int voucher = 0;
    for (const Case& c : cases) {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 2, QDate(2026, 12, 14), QString::number(++voucher).rightJustified(6, u'0'), QString(), 1);
        p.WriteStockMovement(c.type, QStringLiteral("PAP-A4-80"), c.qtyIn, c.qtyOut, c.valueIn, c.valueOut, nullptr);
        const auto rows = s.rows(QStringLiteral("TRANS_GPV_DETAIL"),
                                 {QStringLiteral("GPV_Id"), QStringLiteral("Account"), QStringLiteral("Debit_Or_Credit"),
                                  QStringLiteral("Net_Amount_Home")},
                                 QStringLiteral("GPV_Id, Detail_Id"));
        // The rows of all earlier cases are read too. This check must come before the indexing
        // below, which takes the last two as the current pair.
        ASSERT_EQ(int(rows.size()), 2 * voucher);
        const QString id = QString::number(p.VoucherId());
        EXPECT_EQ(rows[2 * voucher - 2], (QStringList{id, c.account, c.movementSide, c.amount})) << c.type;
        EXPECT_EQ(rows[2 * voucher - 1], (QStringList{id, "3100000", c.stockSide, c.amount})) << c.type;
    }

    // Nothing to post: a product without ledger rows moved out without value.
    clsQLAGPVPosting none;
    none.WriteHeader(&window, 2, QDate(2026, 12, 14), QStringLiteral("000099"), QString(), 1);
    none.WriteStockMovement(80, QStringLiteral("ENV-DL-1000"), Money(), m("5"), Money(), Money(), nullptr);
    // Five cases leave ten detail rows and five headers. The unvalued movement adds only its
    // header, which WriteHeader had already written, making six.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GPV_DETAIL")), 2 * voucher);
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GPV_HEADER")), voucher + 1) << "the header stays";
}

// The cost of sales and a movement valued by the window's real stock ledger,
// loaded in the save's transaction before the document's rows: the voucher
// carries what the ledger then writes for the same quantity.
TEST_P(GPVPosting, ValuesFromARealStockLedgerMatchItsRows)
{
    PostingSession s(GetParam());
    const QString product = QStringLiteral("PAP-A4-80");
    // Existing rows are removed so that the average comes from the receipt below alone: 20.099 /
    // 10 = 2.0099.
    s.exec(QStringLiteral("Delete From KVN.Stock_Ledger Where Company = '001' And Product_Code = 'PAP-A4-80'"));
    // 10 received valued 20.099: WAC 2.0099.
    s.cn().BeginTrans();
    {
        clsStockLedger receipt;
        receipt.setMovementType(50);
        receipt.setProductCode(product);
        receipt.setWarehouseId(1);
        receipt.AddNew(m("10"), Money(), m("20.099"), Money());
    }
    s.cn().CommitTrans();

    LedgerWindow window;
    s.cn().BeginTrans();
    window.StockLedger = std::make_unique<clsStockLedger>();
    window.StockLedger->setMovementType(901);
    window.StockLedger->setWarehouseId(1);
    ado::RecordsetPtr lines = gpvOrderLines({{"000123", "PAP-A4-80", "100", null(), "3"}});
    // The clone has a cursor of its own, so reading it does not move the position of lines, which
    // the posting uses next.
    ASSERT_TRUE(window.StockLedger->StockHasMoved(*lines->Clone()));
    {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 1, QDate(2026, 12, 14), QStringLiteral("000123"), QStringLiteral("26-000123-01"), 1);
        p.WriteCostOfSales(lines.get(), nullptr);
    }
    // The ledger rows are written after the voucher, in the same transaction. The posting
    // therefore takes its value from the stock as loaded before this issue.
    window.StockLedger->UpdateFromRs(*lines->Clone());
    s.cn().CommitTrans();
    EXPECT_EQ(lastIssueValue(s, product), m("6.03")) << "3 x 2.0099 = 6.0297";
    const auto detail = s.rows(QStringLiteral("TRANS_GPV_DETAIL"), {QStringLiteral("Debit_Or_Credit"), QStringLiteral("Net_Amount_Home")},
                               QStringLiteral("GPV_Id, Detail_Id"));
    ASSERT_EQ(detail.size(), 2u);
    EXPECT_EQ(detail[0], (QStringList{"D", "6.03"}));
    EXPECT_EQ(detail[1], (QStringList{"C", "6.03"}));

    // A manual issue of 0.5 given without value: 0.5 x 2.0099 = 1.00495 is 1.00, the value the row takes.
    s.cn().BeginTrans();
    window.StockLedger = std::make_unique<clsStockLedger>();
    window.StockLedger->setMovementType(80);
    window.StockLedger->setProductCode(product);
    window.StockLedger->setWarehouseId(1);
    // The product and warehouse must be set before this call, which takes no arguments and loads
    // the stock they select.
    window.StockLedger->GetStock();
    {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, 2, QDate(2026, 12, 14), QStringLiteral("000009"), QString(), 1);
        // The amount is rounded once. Rounding 1.00495 to 1.005 first and then half up to cents
        // would give 1.01, and the voucher would differ from the ledger row.
        p.WriteStockMovement(80, product, Money(), m("0.5"), Money(), Money(), nullptr);
    }
    window.StockLedger->AddNew(Money(), m("0.5"), Money(), Money());
    s.cn().CommitTrans();
    EXPECT_EQ(lastIssueValue(s, product), m("1"));
    const auto movement = s.rows(QStringLiteral("TRANS_GPV_DETAIL"), {QStringLiteral("Net_Amount_Home")}, QStringLiteral("GPV_Id, Detail_Id"));
    ASSERT_EQ(movement.size(), 4u);
    // Entries 0 and 1 belong to the invoice posted before; the manual issue is the second pair.
    EXPECT_EQ(movement[2], QStringList{"1"});
    EXPECT_EQ(movement[3], QStringList{"1"});
}

// Covers bad header arguments, a product without account, row members called without their lines,
// and a window that cannot supply a value. Errors are compared by number, and by text where the
// posting words the message itself.
TEST_P(GPVPosting, FailuresAndTheirMessages)
{
    PostingSession s(GetParam());
    auto failure = posttest::errorOf;
    const int32_t general = int32_t(0x80040000u);
    StockLedgerWindow window;
    window.wac[QStringLiteral("PAP-A4-80")] = m("4");
    const QDate d(2026, 12, 14);
    // The second case has both a wrong GPV type and an empty voucher number and reports the type,
    // so that check comes first.
    struct Case {
        int gpvType, postingType;
        const char *voucher, *expected;
    } cases[] = {
        {0, 1, "000001", "QLA Postings: Unrecognised GPVPostingType."},
        {3, 3, "", "QLA Postings: Unrecognised GPVPostingType."},
        {1, 3, "", "QLA Postings: VoucherNumber must be specified."},
        {2, 0, "000001", "QLA Postings: Unrecognised PostingType."},
    };
    for (const Case& c : cases) {
        clsQLAGPVPosting p;
        EXPECT_EQ(failure([&] { p.WriteHeader(&window, c.gpvType, d, QString::fromLatin1(c.voucher), QString(), c.postingType); }),
                  std::make_pair(general, std::string(c.expected)));
    }
    // A rejected header must leave nothing behind, so the checks have to run before the insert.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GPV_HEADER")), 0);

    // No stock account for an unknown product; the message has no prefix.
    clsQLAGPVPosting missing;
    missing.WriteHeader(&window, 2, d, QStringLiteral("000002"), QString(), 1);
    // A value is passed along with the quantity, so no valuation is needed and the failure comes
    // from the account lookup.
    EXPECT_EQ(failure([&] { missing.WriteStockMovement(50, QStringLiteral("NO-SUCH"), m("1"), Money(), m("1"), Money(), nullptr); }),
              std::make_pair(general, std::string("Missing Product Group Account.")));

    // The lines a row member reads must be passed.
    struct Missing {
        int gpvType, postingType;
        std::function<void(clsQLAGPVPosting&)> call;
    } missingLines[] = {
        {1, 1, [](clsQLAGPVPosting& p) { p.WriteCostOfSales(nullptr, nullptr); }},
        {1, 2, [](clsQLAGPVPosting& p) { p.WriteCostOfSales(nullptr, nullptr); }},
        {2, 1, [](clsQLAGPVPosting& p) { p.WriteStockMovement(100, QString(), Money(), Money(), Money(), Money(), nullptr); }},
        // A pair outside a row member would never be sent.
        {2, 1, [](clsQLAGPVPosting& p) { p.PostStockMovement(50, QStringLiteral("PAP-A4-80"), m("1")); }},
    };
    // The header is written outside the checked call, so an error 91 can come only from the row
    // member. Only the number is compared.
    for (const Missing& c : missingLines) {
        clsQLAGPVPosting p;
        p.WriteHeader(&window, c.gpvType, d, QStringLiteral("000005"), QString(), c.postingType);
        EXPECT_EQ(failure([&] { c.call(p); }).first, 91) << c.gpvType << " " << c.postingType;
    }

    // A window without a stock ledger when a value is needed.
    ado::RecordsetPtr lines = gpvOrderLines({{"000123", "PAP-A4-80", null(), null(), "1"}});
    // A plain QObject offers no stock value at all, which gives 438, the Visual Basic number for
    // an unsupported member. The window further down does offer one but has its ledger unset,
    // which gives 91. Callers can tell the two apart.
    QObject plain;
    clsQLAGPVPosting noLedger;
    noLedger.WriteHeader(&plain, 1, d, QStringLiteral("000003"), QStringLiteral("B"), 1);
    EXPECT_EQ(failure([&] { noLedger.WriteCostOfSales(lines.get(), nullptr); }).first, 438);
    window.ledgerSet = false;
    clsQLAGPVPosting unset;
    unset.WriteHeader(&window, 1, d, QStringLiteral("000004"), QStringLiteral("B"), 1);
    EXPECT_EQ(failure([&] { unset.WriteCostOfSales(lines.get(), nullptr); }).first, 91);
}

// Parameterised tests run only once they are instantiated, so this line is what makes the tests
// above execute on the backends.
LDX_INSTANTIATE_ON_BACKENDS(GPVPosting);
