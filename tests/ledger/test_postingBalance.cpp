// Random documents through every voucher writer: each voucher balances,
// debits against credits in the company and in the supplier currency, and
// every goods-received amount is whole cents (its line costs of four
// decimals are rounded before they are summed into the accrual credit).

#include "PostingSession.h"
#include "StockLedgerWindow.h"

#include "ledger/clsCalcVAT.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAGRNIPosting.h"
#include "ledger/clsQLAInvoicePosting.h"

#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using posttest::PostingSession;

namespace {

// One voucher's sums, in the company currency (home) and the supplier currency (actual). An entry
// starts at zero when the map first creates it.
struct Sides {
    Money debit, credit, debitActual, creditActual;
};

Money amountOf(const QString& text) { return Money::fromString(text); }

// An amount that rounding to two decimals leaves unchanged: 12.30 passes, 12.3456 does not.
bool wholeCents(Money amount) { return amount.round(2) == amount; }

// Debits and credits per voucher of a detail table.
std::map<QString, Sides> sidesOf(const PostingSession& s, const QString& table, const QString& idColumn, bool cents)
{
    std::map<QString, Sides> out;
    for (const QStringList& r : s.rows(table,
                                       {idColumn, QStringLiteral("Debit_Or_Credit"), QStringLiteral("Net_Amount_Home"),
                                        QStringLiteral("Net_Amount_Actual")},
                                       idColumn + QStringLiteral(", Detail_Id"))) {
        // Rows with the same voucher id add into one entry. The key is the id as text, so numeric
        // ids sort as text too.
        Sides& sides = out[r[0]];
        // The accounting product books each row in cents.
        const Money home = amountOf(r[2]), actual = amountOf(r[3]);
        // The caller asks for this check on the goods-received table alone. Cost-of-sales and
        // count rows may carry four decimals and are just rounded below.
        if (cents) {
            EXPECT_TRUE(wholeCents(home)) << table.toStdString() << " " << r.join(u' ').toStdString();
            EXPECT_TRUE(wholeCents(actual)) << table.toStdString() << " " << r.join(u' ').toStdString();
        }
        // Trimmed so that a padded column value still matches. Anything other than D, a blank
        // included, counts as a credit.
        if (r[1].trimmed() == u"D") {
            // Rounded row by row and not on the sum, because that is how the rows are booked: two
            // rows of 1.004 give 2.00, while their sum 2.008 would round to 2.01.
            sides.debit += home.round(2);
            sides.debitActual += actual.round(2);
        } else {
            sides.credit += home.round(2);
            sides.creditActual += actual.round(2);
        }
    }
    return out;
}

// One generator feeds all the draws of the test, so their order decides the documents. An added or
// removed draw changes everything generated after it, even with the same seed.
class Random {
public:
    explicit Random(unsigned seed) : m_gen(seed) {}
    // Both ends are included, and lo must not be above hi.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    // An amount of 0 to maxUnits with the given decimals.
    Money amount(int maxUnits, int decimals)
    {
        // scale is 10 to the power of decimals. With decimals 2 and maxUnits 30, raw is drawn from
        // 0 to 3000, and 1234 stands for 12.34.
        int64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        const int64_t raw = std::uniform_int_distribution<int64_t>(0, int64_t(maxUnits) * scale)(m_gen);
        // A whole-number division: scale must divide Money::Scale. A scale above it would give the
        // factor 0 and turn every amount into zero.
        return Money::fromRaw(raw * (Money::Scale / scale));
    }
    // The vector must not be empty, since the upper bound would then be -1. The result refers into
    // the vector and is valid as long as that is.
    template <class T> const T& pick(const std::vector<T>& from) { return from[size_t(between(0, int(from.size()) - 1))]; }

private:
    std::mt19937 m_gen;
};

// Stock counts and goods receipts draw from this list alone; the invoices add a service product to
// their own copy.
const std::vector<QString> kStockProducts = {QStringLiteral("PAP-A4-80"), QStringLiteral("ENV-DL-1000"),
                                             QStringLiteral("TNR-26X"), QStringLiteral("CAL-DESK-27"),
                                             QStringLiteral("DSK-LAMP")};

class PostingBalance : public ::testing::TestWithParam<ldxtest::Backend> {};

} // namespace

// Each round posts an invoice with its cost of sales, perhaps a credit note with its own, a stock
// count and a goods receipt. The tables are read back after the last round, so a voucher that
// disturbs an earlier one is noticed too.
TEST_P(PostingBalance, EveryVoucherOfRandomDocumentsBalances)
{
    PostingSession s(GetParam());
    const unsigned seed = 20261215;
    Random rnd(seed);
    // Adds the seed to the message of any failure in this test, so that the run can be repeated.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const int documents = 12;

    posttest::StockLedgerWindow window;
    for (const QString& p : kStockProducts)
        if (p != u"DSK-LAMP")  // no ledger rows: valued 0
            window.wac[p] = rnd.amount(40, 4);
    std::vector<QString> salesProducts = kStockProducts;
    // Has no entry in window.wac either, so a sales line can name a product without a cost.
    salesProducts.push_back(QStringLiteral("SRV-EXPRESS"));

    // Caller totals of the invoices and credit notes, per voucher id.
    std::map<QString, std::pair<Money, Money>> invoiceTotals;
    for (int doc = 1; doc <= documents; ++doc) {
        // Invoices start at 100001, credit notes at 200001, counts at 300001 and receipts at
        // 400001, which keeps the document numbers of one run apart.
        const QString invoice = QString::number(100000 + doc);
        // An invoice: lines at 19 % or 7 %, values in cents as the order window makes them.
        std::vector<std::vector<QVariant>> rows;
        Money gross, vat;
        const int lines = rnd.between(1, 6);
        for (int i = 0; i < lines; ++i) {
            const bool reduced = rnd.between(0, 1) == 1;
            // About one line in six is given the value zero on purpose, to cover lines without an
            // amount.
            const Money value = rnd.between(0, 5) == 0 ? Money() : rnd.amount(800, 2);
            // VAT is rounded on the line and then summed: 33.33 at 19 % is 6.3327, booked as 6.33.
            // Rounding the VAT of the whole invoice once could differ by cents from the written
            // lines.
            const Money lineVat = (value * Money::fromString(reduced ? u"0.07" : u"0.19")).round(2);
            gross += value + lineVat;
            vat += lineVat;
            // The order must match the field names given to makeLines below. The credit note also
            // picks by position: 1 product, 3 VAT code, 6 value, 7 VAT, 8 quantity.
            rows.push_back({invoice, rnd.pick(salesProducts), QStringLiteral("4000000"),
                            reduced ? QStringLiteral("02") : QStringLiteral("01"), posttest::null(), posttest::null(),
                            value.toString(), lineVat.toString(), rnd.amount(20, 0).toString()});
        }
        ado::RecordsetPtr orderLines = posttest::makeLines(
            {QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"), QStringLiteral("Revenue_Account"),
             QStringLiteral("VAT_Code"), QStringLiteral("Cost_Centre"), QStringLiteral("Project")},
            {QStringLiteral("Line_Value"), QStringLiteral("VAT_Amount"), QStringLiteral("Quantity")}, rows);
        const Money freight = rnd.between(0, 1) ? rnd.amount(30, 2) : Money();
        // The rate has to agree with VAT code 01, which WriteDetail gets for the freight.
        const Money freightVat = (freight * Money::fromString(u"0.19")).round(2);
        gross += freight + freightVat;
        vat += freightVat;
        {
            clsQLAInvoicePosting p;
            p.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("Order ") + invoice, QDate(2026, 12, 14), invoice, QString());
            p.WriteDetail(orderLines.get(), freight, QStringLiteral("01"), freightVat, nullptr);
            p.WriteTotals(rnd.between(0, 2), gross, vat);
            // Keyed by the voucher id as text, the form in which the Invoice_Id column is read
            // back at the end.
            invoiceTotals[QString::number(p.VoucherId())] = {gross, vat};
        }
        {
            clsQLAGPVPosting p;
            p.WriteHeader(&window, 1, QDate(2026, 12, 14), invoice, QStringLiteral("Order ") + invoice, 1);
            p.WriteCostOfSales(orderLines.get(), nullptr);
        }

        // A credit note for some of the lines, at the invoiced values.
        std::vector<std::vector<QVariant>> returned;
        Money cnGross, cnVat;
        for (const auto& r : rows)
            if (rnd.between(0, 1)) {
                // The line keeps the number of the original invoice; the credit note's own number
                // goes into the header only.
                returned.push_back({invoice, r[1], r[3], r[6], r[7], r[8]});
                cnGross += amountOf(r[6].toString()) + amountOf(r[7].toString());
                cnVat += amountOf(r[7].toString());
            }
        // The draws may leave out all lines, and then this round has no credit note.
        if (!returned.empty()) {
            ado::RecordsetPtr returnLines = posttest::makeLines(
                {QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"), QStringLiteral("VAT_Code")},
                {QStringLiteral("Line_Value"), QStringLiteral("VAT_Amount"), QStringLiteral("Quantity")}, returned);
            const QString number = QString::number(200000 + doc);
            {
                clsQLAInvoicePosting p;
                p.WriteHeader(2, QStringLiteral("1000100"), QStringLiteral("Inv ") + invoice, QDate(2026, 12, 15), number, QString());
                p.WriteDetail(orderLines.get(), Money(), QString(), Money(), returnLines.get());
                // Values are not negative, so a zero gross means that all returned lines are worth
                // nothing. Totals and map entry are skipped together, which keeps the row count at
                // the end equal to the map's size.
                if (!cnGross.isZero()) {
                    p.WriteTotals(0, cnGross, cnVat);
                    invoiceTotals[QString::number(p.VoucherId())] = {cnGross, cnVat};
                }
            }
            clsQLAGPVPosting p;
            p.WriteHeader(&window, 1, QDate(2026, 12, 15), number, QString(), 2);
            p.WriteCostOfSales(orderLines.get(), returnLines.get());
        }

        // A stock count with differences of four decimals, gains and losses.
        std::vector<std::vector<QVariant>> count;
        for (int i = rnd.between(1, 5); i > 0; --i) {
            const Money difference = rnd.amount(300, 4);
            // A product may be drawn more than once, so a count can hold several differences for
            // it, even with opposite signs.
            count.push_back({rnd.pick(kStockProducts), (rnd.between(0, 1) ? difference : -difference).toString()});
        }
        ado::RecordsetPtr countLines =
            posttest::makeLines({QStringLiteral("Product_Code")}, {QStringLiteral("Adjustment_Value")}, count);
        // A plain object without costs is enough here, as the count lines bring their own values.
        QObject countWindow;
        clsQLAGPVPosting c;
        c.WriteHeader(&countWindow, 2, QDate(2026, 12, 16), QString::number(300000 + doc), QString(), 1);
        c.WriteStockMovement(100, QString(), Money(), Money(), Money(), Money(), countLines.get());

        // A goods receipt: quantities with decimals, unit prices with four, in
        // the company currency or in dollars, freight on some receipts.
        const QString po = QStringLiteral("2600") + QString::number(doc).rightJustified(4, u'0');
        for (int line = 1, n = rnd.between(1, 6); line <= n; ++line)
            s.exec(QStringLiteral("Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code,"
                                  " Issue_Unit_Id, Description, Unit_Price, Ordered_Qty, Ordered_Value, Received_Qty,"
                                  " Received_Value, PO_Line_Status) Values ('001', '")
                   + po + QStringLiteral("', ") + QString::number(line) + QStringLiteral(", '") + rnd.pick(kStockProducts)
                   + QStringLiteral("', 1, 'Line', ") + rnd.amount(60, 4).toPlainString() + QStringLiteral(", 100, 0, ")
                   + rnd.amount(5, 0).toPlainString() + QStringLiteral(", 0, 201)"));
        auto poLines = std::make_shared<ado::Recordset>();
        // With batch locking, Update below keeps the edits in the recordset. No UpdateBatch
        // follows here, so WriteDetail is handed rows whose received quantity differs from the one
        // stored.
        poLines->Open(QStringLiteral("Select * From KVN.Purch_Order_Lines Where PO_Number = '") + po + u'\'', &s.cn(),
                      ado::adOpenStatic, ado::adLockBatchOptimistic);
        for (poLines->MoveFirst(); !poLines->Eof(); poLines->MoveNext()) {
            // A stored 3 plus a drawn 7.5 gives 10.5; at a unit price of 1.2345 the line costs
            // 12.96225, which needs rounding.
            const Money qty = Money::fromVariant(poLines->Fields(QStringLiteral("Received_Qty")).Value()) + rnd.amount(20, 1);
            poLines->Fields(QStringLiteral("Received_Qty")).setValue(QVariant::fromValue(qty));
            poLines->Fields(QStringLiteral("Received_Value")).setValue(QVariant::fromValue(qty * Money::fromInt(1)));
            poLines->Update();
        }
        clsQLAGRNIPosting g;
        g.WriteHeader(QStringLiteral("7000100"), rnd.between(0, 1) ? QStringLiteral("USD") : QStringLiteral("EUR"),
                      QStringLiteral("3900000"), QString(), QStringLiteral("3"), po, QString::number(400000 + doc),
                      QDate(2026, 12, 17));
        // The freight has four decimals as well, so it must not reach a detail row unrounded.
        g.WriteDetail(poLines.get(), rnd.between(0, 1) ? rnd.amount(25, 4) : Money());
    }

    for (const QString& table : {QStringLiteral("TRANS_GPV_DETAIL"), QStringLiteral("TRANS_GRNI_DETAIL")}) {
        const QString id = table == u"TRANS_GPV_DETAIL" ? QStringLiteral("GPV_Id") : QStringLiteral("GRNI_ID");
        const auto vouchers = sidesOf(s, table, id, table == u"TRANS_GRNI_DETAIL");
        // Without this an empty table would pass, as the loop below would have nothing to compare.
        // It is a lower bound because credit notes and counts share the first table.
        EXPECT_GE(int(vouchers.size()), documents) << table.toStdString();
        for (const auto& [voucher, sides] : vouchers) {
            EXPECT_EQ(sides.debit, sides.credit) << table.toStdString() << " " << voucher.toStdString();
            EXPECT_EQ(sides.debitActual, sides.creditActual) << table.toStdString() << " " << voucher.toStdString();
        }
    }

    // Invoices: the lines and their VAT make up the customer's gross, and
    // the lines' VAT the VAT total.
    std::map<QString, std::pair<Money, Money>> written;
    for (const QStringList& r : s.rows(QStringLiteral("TRANS_INVOICE_DETAIL"),
                                       {QStringLiteral("Invoice_Id"), QStringLiteral("Net_Amount_Home"), QStringLiteral("VAT_Home")},
                                       QStringLiteral("Invoice_Id, Detail_Id"))) {
        written[r[0]].first += amountOf(r[1]) + amountOf(r[2]);
        written[r[0]].second += amountOf(r[2]);
    }
    for (const QStringList& r : s.rows(QStringLiteral("TRANS_INVOICE_TOTALS"),
                                       {QStringLiteral("Invoice_Id"), QStringLiteral("Gross_Home"), QStringLiteral("VAT_Home")},
                                       QStringLiteral("Invoice_Id"))) {
        // An id without detail rows reads as zero here, so totals without lines fail unless they
        // are zero themselves.
        EXPECT_EQ(written[r[0]].first, amountOf(r[1])) << "voucher " << r[0].toStdString();
        EXPECT_EQ(written[r[0]].second, amountOf(r[2])) << "voucher " << r[0].toStdString();
        // Compares with the gross the test passed in, which catches lines and totals that agree
        // with each other but are both wrong.
        EXPECT_EQ(invoiceTotals[r[0]].first, amountOf(r[1])) << "voucher " << r[0].toStdString();
    }
    // The loop above sees just the rows that exist; the count finds a totals row that is missing.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_TOTALS")), int(invoiceTotals.size()));
}

// An order whose lines take their VAT from the calculator, a credit line at a
// rate of its own among them: the invoice voucher's lines and their VAT make
// up the gross and the VAT total that the order shows.
TEST_P(PostingBalance, AnInvoiceWithACreditLineAtItsOwnRateBalances)
{
    PostingSession s(GetParam());
    // rate goes to the calculator and code to the voucher line, so the two must describe the same
    // VAT.
    struct Line {
        float rate;
        const char *code, *net;
    };
    // The last line has 0.006 of VAT, which becomes 0.01 when rounded on the line and would be
    // lost in a sum rounded later.
    const Line lines[] = {{20.0f, "01", "100.00"}, {5.0f, "02", "-10.00"}, {20.0f, "01", "0.03"}};
    const Money freight = posttest::m("12.00");

    clsCalcVAT calc;
    ASSERT_TRUE(calc.RefreshData(clsCalcVAT::VATOrderSub, ado::adLockBatchOptimistic, QStringLiteral("001"), QString(),
                                 1, QString()));
    calc.Clear();
    std::vector<std::vector<QVariant>> rows;
    Money net;
    for (const Line& l : lines) {
        const Money value = posttest::m(l.net);
        // The calculator is given rate and net of each line before TotalVAT is asked for; LineVAT
        // supplies the amount stored on the voucher line.
        calc.setRate(l.rate);
        calc.setNet(value);
        const Money vat = calc.LineVAT(value, l.rate);
        net += value;
        rows.push_back({QStringLiteral("100123"), QStringLiteral("PAP-A4-80"), QStringLiteral("4000000"),
                        QString::fromLatin1(l.code), posttest::null(), posttest::null(), value.toString(), vat.toString(),
                        QStringLiteral("1")});
    }
    // Includes the VAT on the freight, whose share is read from FreightAmount afterwards.
    const Money vat = calc.TotalVAT(freight, false, true);
    ado::RecordsetPtr orderLines = posttest::makeLines(
        {QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"), QStringLiteral("Revenue_Account"),
         QStringLiteral("VAT_Code"), QStringLiteral("Cost_Centre"), QStringLiteral("Project")},
        {QStringLiteral("Line_Value"), QStringLiteral("VAT_Amount"), QStringLiteral("Quantity")}, rows);
    clsQLAInvoicePosting p;
    p.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("26-000123-01"), QDate(2026, 12, 14),
                  QStringLiteral("100123"), QString());
    p.WriteDetail(orderLines.get(), freight, QStringLiteral("01"), calc.FreightAmount(), nullptr);
    // Net 90.03, freight 12.00 and VAT 21.91 make a gross of 123.94.
    p.WriteTotals(0, net + freight + vat, vat);

    Money gross, lineVAT;
    for (const QStringList& r : s.rows(QStringLiteral("TRANS_INVOICE_DETAIL"),
                                       {QStringLiteral("Net_Amount_Home"), QStringLiteral("VAT_Home")},
                                       QStringLiteral("Detail_Id"))) {
        gross += amountOf(r[0]) + amountOf(r[1]);
        lineVAT += amountOf(r[1]);
    }
    // 20.00 + 0.01 on the lines at 20 %, -0.50 at 5 %, 2.40 on the freight.
    EXPECT_EQ(lineVAT, posttest::m("21.91"));
    // The expected totals are summed from the detail rows just read, not from the arguments of
    // WriteTotals, so lines and totals must agree in the database.
    s.expectRows(QStringLiteral("TRANS_INVOICE_TOTALS"), {QStringLiteral("Gross_Home"), QStringLiteral("VAT_Home")},
                 QStringLiteral("Invoice_Id"), {{gross.toPlainString(), lineVAT.toPlainString()}});
}

// The TEST_P bodies run only for an instantiated suite; this supplies the backends that GetParam
// returns.
LDX_INSTANTIATE_ON_BACKENDS(PostingBalance);
