/*
 * Checks the rows and errors that clsQLAGRNIPosting produces when goods are received against
 * purchase order 26000042. Order puts lines in the database, opens them as a batch recordset and
 * raises the received quantities there; WriteHeader and then WriteDetail turn that into header,
 * product, freight and ledger detail rows, which expectRows compares with literal text.
 * WriteDetail has to see the recordset before UpdateBatch saves it, because what is posted is the
 * change from the stored quantity. The failure test wraps its postings in transactions to show
 * that a half-written one can be undone.
 */
#include "PostingSession.h"

#include "ledger/clsQLAGRNIPosting.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <functional>

using posttest::PostingSession;
using posttest::m;
using posttest::SP1;
using posttest::SP7;
using posttest::SP12;

namespace {

// Names eighteen columns in the order of the expected rows: nine shared ones from headerColumns,
// starting with the id, then the nine added here. Values are matched to columns by position, so a
// column added here needs a value at the same place in each expected row.
QStringList grniHeaderColumns()
{
    return posttest::headerColumns(QStringLiteral("GRNI_ID"))
           << QStringLiteral("Reference") << QStringLiteral("Account") << QStringLiteral("Currency")
           << QStringLiteral("PO_Number") << QStringLiteral("Buyer") << QStringLiteral("ACCRUAL_ACCOUNT")
           << QStringLiteral("VARIANCE_ACCOUNT") << QStringLiteral("V_CODE") << QStringLiteral("A_CODES");
}

// Expected product rows list their values in this order. The tenth is the cost of the line and the
// next two its unit prices: 10 received at 2.50 reads "25", "2.5", "2.5".
const QStringList productColumns = {
    QStringLiteral("GRNI_ID"),      QStringLiteral("PRODUCT_ARRIV_ID"), QStringLiteral("V_CODE"),
    QStringLiteral("A_CODES"),      QStringLiteral("Product_Code"),     QStringLiteral("PRODUCT_DESC"),
    QStringLiteral("Quantity"),     QStringLiteral("OUR_UOM"),          QStringLiteral("SUPPLIER_UOM"),
    QStringLiteral("LINE_COST"),    QStringLiteral("OUR_UNIT_PRICE"),   QStringLiteral("SUPPLIER_UNIT_PRICE"),
    QStringLiteral("WARN_FLAG"),    QStringLiteral("VARIANCE_ACCOUNT")};

// ACCRUAL_ACCOUNT is expected to hold the third argument of WriteHeader (3900000) and
// CARRIER_ACCOUNT the first (7000100).
const QStringList freightColumns = {QStringLiteral("GRNI_ID"), QStringLiteral("ACCRUAL_ACCOUNT"), QStringLiteral("Currency"),
                                    QStringLiteral("Amount"),  QStringLiteral("V_CODE"),          QStringLiteral("A_CODES"),
                                    QStringLiteral("CARRIER_ACCOUNT")};

// Builds one expected ledger row in the column order of posttest::detailColumns. The defaults suit
// stock and accrual rows, which carry blank analysis codes; the freight row passes its own, "C"
// and "       900".
QStringList detail(const char* id, const char* detailId, const char* account, const char* side, const char* home,
                   const char* currency, const char* actual, const char* vCode = " ", const QString& aCodes = SP12)
{
    // The third value from the end depends on the side: a credit row such as 3900000 is expected
    // with "+", a debit row with a blank.
    return {id, detailId, account, side, home, "00", "0", currency, actual, "PO 26-000042", vCode, aCodes,
            SP1, SP12, QString::fromLatin1(*side == 'C' ? "+" : " "), "0"};
}

// Purchase order 26000042 with its lines as stored; receipts change
// Received_Qty and Received_Value in the recordset before it is saved.
class Order {
public:
    explicit Order(PostingSession& s) : m_s(s) {}
    void addLine(int id, const char* product, int unit, const QString& description, const char* price, const char* received)
    {
        // Price and quantity arrive as text, so 0.3333 reaches the database with exactly those
        // digits. %5 and %6 are used twice, which keeps Received_Value in step with Received_Qty:
        // price 4.00 with 5 received stores 20.
        m_s.exec(QStringLiteral("Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code,"
                                " Issue_Unit_Id, Description, Unit_Price, Ordered_Qty, Ordered_Value, Received_Qty,"
                                " Received_Value, PO_Line_Status) Values ('001', '26000042', %1, '%2', %3, '%4', %5,"
                                " 100, 0, %6, %6 * %5, 201)")
                     .arg(id)
                     .arg(QString::fromLatin1(product))
                     .arg(unit)
                     .arg(description)
                     .arg(QString::fromLatin1(price))
                     .arg(QString::fromLatin1(received)));
    }
    ado::RecordsetPtr open()
    {
        // With a batch optimistic lock, edits stay in the recordset until UpdateBatch, so the
        // stored quantity and the new one exist side by side. The sort by PO_Line_Id makes a row's
        // position predictable, which receive relies on.
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("Select * From KVN.Purch_Order_Lines Where Company = '001' And PO_Number = '26000042'"
                                " Order By PO_Line_Id"),
                 &m_s.cn(), ado::adOpenStatic, ado::adLockBatchOptimistic);
        return rs;
    }
    // Sets the received quantity (and value) of a line, as the receipt does.
    static void receive(ado::Recordset& rs, int line, const char* quantity)
    {
        rs.MoveFirst();
        rs.Move(line - 1);
        // The quantity is the new total received, not the increase. After 10 have been stored,
        // passing "15" means that 5 more have arrived.
        const Money qty = m(quantity);
        rs.Fields(QStringLiteral("Received_Qty")).setValue(QVariant::fromValue(qty));
        rs.Fields(QStringLiteral("Received_Value"))
            .setValue(QVariant::fromValue(qty * Money::fromVariant(rs.Fields(QStringLiteral("Unit_Price")).Value())));
        // Update completes the edit in the recordset only; the table keeps its old values until
        // UpdateBatch is called.
        rs.Update();
    }

private:
    // Held by reference, so the session must outlive the Order and its connection must stay open
    // while lines are in use.
    PostingSession& m_s;
};

void useRate(PostingSession& s, const char* currency, const char* rate)
{
    // Removes the currency's existing rows first, so that the rate inserted below is the only one
    // with this key prefix. arg() replaces just %1 and leaves the final % as the wildcard: for USD
    // the pattern is '000156USD%'.
    s.exec(QStringLiteral("Delete From VOLMAR.KRTPAR Where PAR_DBKEY Like '000156%1%'").arg(QString::fromLatin1(currency)));
    // PAR_DATA is laid out by position. The rate is padded to six characters so that the text
    // behind it starts at the same place: "1.2500" fills the width exactly, while "1.25" would get
    // two blanks.
    s.exec(QStringLiteral("Insert Into VOLMAR.KRTPAR (PAR_DBKEY, PAR_DATA) Values ('000156") + QString::fromLatin1(currency)
           + QStringLiteral("001', '") + QString::fromLatin1(rate).leftJustified(6, u' ')
           + QStringLiteral("   010120               ')"));
}

class GRNIPosting : public ::testing::TestWithParam<ldxtest::Backend> {};

} // namespace

TEST_P(GRNIPosting, TwoProductsOnOneStockAccountInAForeignCurrencyWithFreightOnTheFirstReceiptOnly)
{
    PostingSession s(GetParam());
    useRate(s, "USD", "1.2500");  // "/" currency: 1 EUR = 1.25 USD
    // The unit name is deliberately longer than its column allows: "Half Pallets" is expected back
    // as its first ten characters, "Half Palle".
    s.exec(QStringLiteral("Insert Into KVN.Issue_Units (ISSUE_UNIT_ID, ISSUE_UNIT_NAME_0, ISSUE_UNIT_NAME_1)"
                          " Values (11, 'Half Pallets', 'Halbpaletten')"));
    Order order(s);
    const QString longDescription = QStringLiteral("Copy Paper A4 80 g, 500 sheets, white, FSC");  // 43 characters
    order.addLine(1, "PAP-A4-80", 3, longDescription, "2.50", "0");
    order.addLine(2, "ENV-DL-1000", 11, QStringLiteral("Envelopes DL"), "5.00", "0");
    order.addLine(3, "PAP-A4-100", 3, QStringLiteral("Premium Paper"), "4.00", "5");  // received before, not now

    ado::RecordsetPtr lines = order.open();
    Order::receive(*lines, 1, "10");
    Order::receive(*lines, 2, "4");
    {
        clsQLAGRNIPosting p;
        // The reference has 15 characters and is expected cut to 12, "LS-2026-12-0". Buyer "3" is
        // a user id and is written as that user's code, JBE.
        p.WriteHeader(QStringLiteral("7000100"), QStringLiteral("USD"), QStringLiteral("3900000"),
                      QStringLiteral("LS-2026-12-0815"), QStringLiteral("3"), QStringLiteral("26000042"),
                      QStringLiteral("000007"), QDate(2026, 12, 14));
        p.WriteDetail(lines.get(), m("12.00"));
    }
    lines->UpdateBatch();

    // The second receipt of the same order: 5 more of line 1, no freight.
    lines = order.open();
    // The stored quantity is now 10, so a total of 15 posts 5 pieces: 5 x 2.50 = 12.50 USD, or
    // 10.00 at the rate of 1.25. Without the UpdateBatch before this, the whole 15 would count as
    // new.
    Order::receive(*lines, 1, "15");
    {
        clsQLAGRNIPosting p;
        p.WriteHeader(QStringLiteral("7000100"), QStringLiteral("USD"), QStringLiteral("3900000"), QString(),
                      QStringLiteral("ABC"), QStringLiteral("26000042"), QStringLiteral("000008"), QDate(2026, 12, 15));
        // A default Money is zero freight: the second voucher gets neither a freight row nor a
        // freight debit, and its detail numbering starts with the stock account.
        p.WriteDetail(lines.get(), Money());
    }

    s.expectRows(QStringLiteral("TRANS_GRNI_HEADER"), grniHeaderColumns(), QStringLiteral("GRNI_ID"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "GR", "000007", "261214", "LS-2026-12-0", "7000100",
                   "USD", "26000042", "JBE", "3900000", SP7, SP1, SP12},
                  {"2", "LDX", "ADM", "001", "261215", "0000", "GR", "000008", "261215", SP12, "7000100", "USD",
                   "26000042", "ABC", "3900000", SP7, SP1, SP12}});
    s.expectRows(QStringLiteral("TRANS_GRNI_PRODUCT"), productColumns, QStringLiteral("GRNI_ID, PRODUCT_ARRIV_ID"),
                 {{"1", "1", SP1, SP12, "PAP-A4-80", longDescription.left(30), "10", "Pack", QString(10, u' '), "25",
                   "2.5", "2.5", "  ", SP7},
                  {"1", "2", SP1, SP12, "ENV-DL-1000", "Envelopes DL", "4", "Half Palle", QString(10, u' '), "20", "5",
                   "5", "  ", SP7},
                  {"2", "1", SP1, SP12, "PAP-A4-80", longDescription.left(30), "5", "Pack", QString(10, u' '), "12.5",
                   "2.5", "2.5", "  ", SP7}});
    // Only voucher 1 appears, which also proves that zero freight writes no row with amount 0.
    s.expectRows(QStringLiteral("TRANS_GRNI_FREIGHT"), freightColumns, QStringLiteral("GRNI_ID"),
                 {{"1", "3900000", "USD", "12", SP1, SP12, "7000100"}});
    // Home amounts: 25.00 / 1.25 = 20.00, 20.00 / 1.25 = 16.00, freight 12.00 / 1.25 = 9.60.
    s.expectRows(QStringLiteral("TRANS_GRNI_DETAIL"), posttest::detailColumns(QStringLiteral("GRNI_ID")),
                 QStringLiteral("GRNI_ID, Detail_Id"),
                 {
                     detail("1", "1", "5200000", "D", "9.6", "USD", "12", "C", QStringLiteral("       900")),
                     detail("1", "2", "3100000", "D", "36", "USD", "45"),
                     detail("1", "3", "3900000", "C", "45.6", "USD", "57"),
                     detail("2", "1", "3100000", "D", "10", "USD", "12.5"),
                     detail("2", "2", "3900000", "C", "10", "USD", "12.5"),
                 });
}

// Rounding each line matters here. Rounded costs give 1.01 + 1.00 + 1.01 = 3.02, equal to the
// debits 2.01 and 1.01; the raw costs would sum to 3.0099 and credit 3.01, a cent short.
TEST_P(GRNIPosting, HomeCurrencyReceiptKeepsTheActualAmountsAtZeroAndBalancesToTheCent)
{
    PostingSession s(GetParam());
    s.exec(QStringLiteral("Insert Into KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id)"
                          " Values ('001', 'PAP-A4-80-WHITE-500', 'Copy Paper, 20 characters', 1)"));
    Order order(s);
    // Two stock accounts (3100000, 3110000); unit prices with four decimals.
    order.addLine(1, "PAP-A4-80-WHITE-500", 3, QStringLiteral("Copy Paper"), "1.0050", "0");
    order.addLine(2, "ENV-DL-1000", 2, QStringLiteral("Envelopes"), "0.3333", "0");
    order.addLine(3, "TNR-26X", 1, QStringLiteral("Toner"), "1.0050", "0");
    ado::RecordsetPtr lines = order.open();
    Order::receive(*lines, 1, "1");
    Order::receive(*lines, 2, "3");
    Order::receive(*lines, 3, "1");
    clsQLAGRNIPosting p;
    p.WriteHeader(QStringLiteral("7000200"), QStringLiteral("EUR"), QStringLiteral("3900000"), QStringLiteral("D-1"),
                  QStringLiteral("1"), QStringLiteral("26000042"), QStringLiteral("000009"), QDate(2026, 12, 14));
    // No UpdateBatch is called in this test: the edited recordset alone is enough for WriteDetail.
    p.WriteDetail(lines.get(), Money());
    // Each line cost is rounded to the cent before it is summed: 1.01, 1.00 (3 x 0.3333), 1.01.
    s.expectRows(QStringLiteral("TRANS_GRNI_DETAIL"),
                 {QStringLiteral("Detail_Id"), QStringLiteral("Account"), QStringLiteral("Debit_Or_Credit"),
                  QStringLiteral("Net_Amount_Home"), QStringLiteral("Net_Amount_Actual"), QStringLiteral("Match_No")},
                 QStringLiteral("Detail_Id"),
                 {{"1", "3100000", "D", "2.01", "0", " "}, {"2", "3110000", "D", "1.01", "0", " "},
                  {"3", "3900000", "C", "3.02", "0", "+"}});
    // The long product code is expected cut to 16 characters, "PAP-A4-80-WHITE-", while the stock
    // account is still found for the full code.
    s.expectRows(QStringLiteral("TRANS_GRNI_PRODUCT"),
                 {QStringLiteral("PRODUCT_ARRIV_ID"), QStringLiteral("Product_Code"), QStringLiteral("Quantity"),
                  QStringLiteral("LINE_COST")},
                 QStringLiteral("PRODUCT_ARRIV_ID"),
                 {{"1", "PAP-A4-80-WHITE-", "1", "1.01"}, {"2", "ENV-DL-1000", "3", "1"}, {"3", "TNR-26X", "1", "1.01"}});
    s.expectRows(QStringLiteral("TRANS_GRNI_HEADER"), {QStringLiteral("Buyer"), QStringLiteral("Currency")},
                 QStringLiteral("GRNI_ID"), {{"ADM", "EUR"}});
}

TEST_P(GRNIPosting, FailuresAndTheirMessages)
{
    PostingSession s(GetParam());
    // Checks the error number shared by these failures and hands back the text for comparison.
    // EXPECT is used because an ASSERT cannot stand in a lambda that returns a value. The cast is
    // needed as 0x80040000 is a negative number in 32 bits.
    auto message = [](const std::function<void()>& f) {
        const auto [number, text] = posttest::errorOf(f);
        EXPECT_EQ(number, int32_t(0x80040000u)) << text;
        return text;
    };
    // Each case leaves exactly one argument empty, so the message can only come from that
    // argument. The reference is empty throughout and is never the one complained about.
    struct Case {
        const char *account, *currency, *accrual, *buyer, *po, *voucher, *expected;
    } cases[] = {
        {"", "EUR", "3900000", "1", "26000042", "000001", "QLA Postings: Account must be specified."},
        {"7000100", "", "3900000", "1", "26000042", "000001", "QLA Postings: SuppCurrency must be specified."},
        {"7000100", "EUR", "", "1", "26000042", "000001", "QLA Postings: SuppAccrual must be specified."},
        {"7000100", "EUR", "3900000", "", "26000042", "000001", "QLA Postings: Buyer must be specified."},
        {"7000100", "EUR", "3900000", "1", "", "000001", "QLA Postings: PONumber must be specified."},
        {"7000100", "EUR", "3900000", "1", "26000042", "", "QLA Postings: VoucherNumber must be specified."},
    };
    for (const Case& c : cases) {
        clsQLAGRNIPosting p;
        EXPECT_EQ(message([&] {
                      p.WriteHeader(QString::fromLatin1(c.account), QString::fromLatin1(c.currency),
                                    QString::fromLatin1(c.accrual), QString(), QString::fromLatin1(c.buyer),
                                    QString::fromLatin1(c.po), QString::fromLatin1(c.voucher), QDate(2026, 12, 14));
                  }),
                  c.expected);
    }
    // "77" is numeric, so it is looked up as a user id, and no such user exists. A text such as
    // "ABC" would be written unchanged instead.
    clsQLAGRNIPosting unknownBuyer;
    EXPECT_THROW(unknownBuyer.WriteHeader(QStringLiteral("7000100"), QStringLiteral("EUR"), QStringLiteral("3900000"),
                                          QString(), QStringLiteral("77"), QStringLiteral("26000042"),
                                          QStringLiteral("000001"), QDate(2026, 12, 14)),
                 LdxError);
    // The arguments and the buyer are checked before anything is written, so no failed call leaves
    // a header behind.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GRNI_HEADER")), 0);

    // A service product has no stock account; freight without an expense account.
    s.exec(QStringLiteral("Update KVN.Control Set Freight_Expense_Account = NULL Where Company = '001'"));
    Order order(s);
    order.addLine(1, "SRV-INSTALL", 10, QStringLiteral("Installation"), "50", "0");
    order.addLine(2, "PAP-A4-80", 3, QStringLiteral("Copy Paper"), "2.50", "0");
    // The first receipt has no freight, so the missing freight account cannot interfere and the
    // stock account is what fails. The second uses a product with a stock account and gets as far
    // as the freight.
    struct Receipt {
        int line;
        Money freight;
        const char* expected;
    } receipts[] = {
        {1, Money(), "QLA Postings: Inventory account must be specified."},
        {2, m("10"), "QLA Postings: Freight Expense Account must be specified."},
    };
    for (const Receipt& r : receipts) {
        ado::RecordsetPtr lines = order.open();
        Order::receive(*lines, r.line, "2");
        // The transaction must start before WriteHeader, which succeeds here; otherwise the
        // rollback could not remove the header when WriteDetail fails.
        s.cn().BeginTrans();
        clsQLAGRNIPosting p;
        p.WriteHeader(QStringLiteral("7000100"), QStringLiteral("EUR"), QStringLiteral("3900000"), QString(),
                      QStringLiteral("1"), QStringLiteral("26000042"), QStringLiteral("000002"), QDate(2026, 12, 14));
        EXPECT_EQ(message([&] { p.WriteDetail(lines.get(), r.freight); }), r.expected);
        s.cn().RollbackTrans();
    }
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GRNI_HEADER")), 0);
    EXPECT_EQ(s.count(QStringLiteral("TRANS_GRNI_FREIGHT")), 0) << "the freight row sent is undone by the rollback";
}

TEST_P(GRNIPosting, ANumericBuyerIsAUserIdAnyOtherTextIsWrittenAsItIs)
{
    PostingSession s(GetParam());
    // "INF" and "NaN" are included because a floating-point parse can accept them as numbers; as
    // buyers they have to stay plain text.
    struct Case {
        const char *buyer, *written;
    } cases[] = {{"3", "JBE"}, {"1", "ADM"}, {"ABC", "ABC"}, {"INF", "INF"}, {"NaN", "NaN"}};
    int voucher = 0;
    for (const Case& c : cases) {
        clsQLAGRNIPosting p;
        p.WriteHeader(QStringLiteral("7000100"), QStringLiteral("EUR"), QStringLiteral("3900000"), QString(),
                      QString::fromLatin1(c.buyer), QStringLiteral("26000042"),
                      QString::number(++voucher).rightJustified(6, u'0'), QDate(2026, 12, 14));
        const auto rows = s.rows(QStringLiteral("TRANS_GRNI_HEADER"), {QStringLiteral("Buyer")}, QStringLiteral("GRNI_ID"));
        // Each case adds one header, so the row count equals the voucher counter. Stopping on a
        // mismatch also keeps rows.back() from being read on an empty list; sorted by GRNI_ID, the
        // last row is the newest.
        ASSERT_EQ(int(rows.size()), voucher) << c.buyer;
        EXPECT_EQ(rows.back()[0].toStdString(), c.written) << c.buyer;
    }
}

// The first two digits are split off with a hyphen and the other six follow. The second number
// shows that a leading zero survives: "05000001" becomes "PO 05-000001".
TEST(GRNIPostingText, BookTextFormatsTheOrderNumber)
{
    EXPECT_EQ(clsQLAGRNIPosting::BookText(QStringLiteral("24000123")), QStringLiteral("PO 24-000123"));
    EXPECT_EQ(clsQLAGRNIPosting::BookText(QStringLiteral("05000001")), QStringLiteral("PO 05-000001"));
}

// TEST_P bodies run only for the parameters supplied by an instantiation, here the backends. The
// BookText test is a plain TEST and needs no database.
LDX_INSTANTIATE_ON_BACKENDS(GRNIPosting);
