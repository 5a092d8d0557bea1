/*
 * Checks what clsQLAInvoicePosting writes for invoices (type 1) and credit notes (type 2). A
 * posting goes through WriteHeader, WriteDetail and WriteTotals on one object, in that order: the
 * header fixes the type, the detail step writes a row per valued line plus freight, and the totals
 * step depends on the VAT codes met in the detail step. Lines come from recordsets built in
 * memory, and the results are read back from the three TRANS_INVOICE tables. Other tests cover the
 * choice of the totals VAT code, error messages, and a rollback after a failed credit note.
 */
#include "PostingSession.h"

#include "ledger/clsQLAInvoicePosting.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

using posttest::null;
using posttest::PostingSession;
using posttest::m;
using posttest::SP1;
using posttest::SP12;

namespace {

// Nine shared columns from headerColumns are followed by the seven added here, matching the
// sixteen values of each expected header row by position.
QStringList invoiceHeaderColumns()
{
    return posttest::headerColumns(QStringLiteral("Invoice_Id"))
           << QStringLiteral("Reference") << QStringLiteral("Account") << QStringLiteral("Currency")
           << QStringLiteral("Book_Text") << QStringLiteral("Discount_Perc") << QStringLiteral("Voucher_Type")
           << QStringLiteral("Conversion_Rate");
}

const QStringList totalsColumns = {QStringLiteral("Invoice_Id"), QStringLiteral("Due_Date_YMD"),
                                   QStringLiteral("Discount_Date_YMD"), QStringLiteral("Discount_Actual"),
                                   QStringLiteral("Gross_Home"), QStringLiteral("Gross_Actual"),
                                   QStringLiteral("VAT_Home"), QStringLiteral("VAT_Actual"),
                                   QStringLiteral("VAT_Code"), QStringLiteral("Match_No")};

// The delivery's order lines (and, with an invoice number, the customer's invoiced lines).
ado::RecordsetPtr orderLines(const std::vector<std::vector<QVariant>>& rows)
{
    // Each row gives its values in the order of the two lists taken together: six text columns,
    // then value, VAT and quantity. A value in the wrong place would land in another column.
    return posttest::makeLines({QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"),
                                QStringLiteral("Revenue_Account"), QStringLiteral("VAT_Code"),
                                QStringLiteral("Cost_Centre"), QStringLiteral("Project")},
                               {QStringLiteral("Line_Value"), QStringLiteral("VAT_Amount"), QStringLiteral("Quantity")},
                               rows);
}

ado::RecordsetPtr returnLines(const std::vector<std::vector<QVariant>>& rows)
{
    // Return lines carry no revenue account, cost centre or project. For a credit note these have
    // to come from the invoiced line with the same invoice number and product code.
    return posttest::makeLines({QStringLiteral("Invoice_Number"), QStringLiteral("Product_Code"), QStringLiteral("VAT_Code")},
                               {QStringLiteral("Line_Value"), QStringLiteral("VAT_Amount"), QStringLiteral("Quantity")},
                               rows);
}

// Invoice 000123 of order 26-000123-01: three valued lines with each kind of
// analysis code, one line of value 0, freight at code 01.
ado::RecordsetPtr invoice123()
{
    // The codes expected from these lines are "C" for a cost centre alone, "P" for a project alone
    // and "B" for both. The project fills the first seven characters and the cost centre follows:
    // SCHUL26 and 200 give "SCHUL26200", 100 alone gives seven blanks and "100".
    return orderLines({
        {"000123", "P-100", "4000000", "01", "100", null(), "100.00", "19.00", "2"},
        {"000123", "P-200", "4000000", "01", null(), null(), "0", "0", "1"},
        {"000123", "P-300", "4100000", "01", "200", "SCHUL26", "49.99", "9.50", "1"},
        {"000123", "P-400", "4200000", "01", null(), "MESSE26", "10.50", "2.00", "3"},
    });
}

class InvoicePosting : public ::testing::TestWithParam<ldxtest::Backend> {};

} // namespace

// Both vouchers are made in one session, so the credit note's rows are checked together with the
// invoice's, and the second comparison also proves that the first voucher was left untouched.
TEST_P(InvoicePosting, InvoiceAndACreditNoteAgainstItGoldenRows)
{
    PostingSession s(GetParam());
    ado::RecordsetPtr lines = invoice123();
    {
        clsQLAInvoicePosting p;
        p.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("26-000123-01"), QDate(2026, 12, 14),
                      QStringLiteral("000123"), QStringLiteral("PO-4711"));
        // An invoice has no return lines, hence the null last argument. Freight is passed as
        // amount, VAT code and VAT amount.
        p.WriteDetail(lines.get(), m("12.00"), QStringLiteral("01"), m("2.28"), nullptr);
        // Gross and VAT are supplied by the caller and agree with the detail: 100.00 + 49.99 +
        // 10.50 + 12.00 = 172.49 net, plus 32.78 VAT, makes 205.27.
        p.WriteTotals(0, m("205.27"), m("32.78"));
        EXPECT_EQ(p.VoucherId(), 1);
    }
    const QString book = QStringLiteral("26-000123-01");
    s.expectRows(QStringLiteral("TRANS_INVOICE_HEADER"), invoiceHeaderColumns(), QStringLiteral("Invoice_Id"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "IV", "000123", "261214", "PO-4711", "1000100", "EUR",
                   book, "0", "ID", "       "}});
    // P-200 has value 0 and gets no row, and the numbering closes up, so P-300 is detail 2.
    // Invoice rows are credits, and freight comes last on its own account, 4400000.
    std::vector<QStringList> detail = {
                     {"1", "1", "4000000", "C", "100", "01", "19", "EUR", "0", book, "C", "       100", SP1, SP12, SP1, "0"},
                     {"1", "2", "4100000", "C", "49.99", "01", "9.5", "EUR", "0", book, "B", "SCHUL26200", SP1, SP12, SP1, "0"},
                     {"1", "3", "4200000", "C", "10.5", "01", "2", "EUR", "0", book, "P", "MESSE26     ", SP1, SP12, SP1, "0"},
                     {"1", "4", "4400000", "C", "12", "01", "2.28", "EUR", "0", book, "C", "       100", SP1, SP12, SP1, "0"},
    };
    s.expectRows(QStringLiteral("TRANS_INVOICE_DETAIL"), posttest::detailColumns(QStringLiteral("Invoice_Id")),
                 QStringLiteral("Invoice_Id, Detail_Id"), detail);
    // The lines and the freight share code 01, so the totals row carries it too. The actual
    // amounts stay 0 for this EUR voucher.
    s.expectRows(QStringLiteral("TRANS_INVOICE_TOTALS"), totalsColumns, QStringLiteral("Invoice_Id"),
                 {{"1", "000000", "000000", "0", "205.27", "0", "32.78", "0", "01", "+"}});
    // Each table is opened empty, and the statement traced.
    QStringList opened;
    // Read at this point, the trace covers the invoice only. section() counts tab-separated fields
    // from 0, so this takes everything from the fourth field on, which is the statement itself.
    for (const QString& line : s.core().traceLines())
        if (line.contains(QStringLiteral("Where 1=2")))
            opened << line.section(u'\t', 3);
    // The list also fixes the order in which the tables are opened: header, detail, totals.
    EXPECT_EQ(opened, (QStringList{"Select * From KVN.TRANS_INVOICE_HEADER Where 1=2",
                                   "Select * From KVN.TRANS_INVOICE_DETAIL Where 1=2",
                                   "Select * From KVN.TRANS_INVOICE_TOTALS Where 1=2"}));

    // The customer returns P-100 and P-300 of that invoice and P-100 of an
    // earlier one (other revenue account and codes), with freight.
    ado::RecordsetPtr invoiced = orderLines({
        {"000119", "P-100", "4100000", "01", null(), "WEBSHOP", "50.00", "9.50", "1"},
        {"000123", "P-100", "4000000", "01", "100", null(), "100.00", "19.00", "2"},
        {"000123", "P-300", "4100000", "01", "200", "SCHUL26", "49.99", "9.50", "1"},
    });
    // P-100 is returned from two invoices with different accounts, so matching on the product
    // alone would not do: 50.00 belongs to 000123 and account 4000000, 25.00 to 000119 and account
    // 4100000. The P-300 line has value 0 and must give no row.
    ado::RecordsetPtr returned = returnLines({
        {"000123", "P-100", "01", "50.00", "9.50", "1"},
        {"000123", "P-300", "02", "0", "0", "1"},
        {"000119", "P-100", "01", "25.00", "4.75", "1"},
    });
    {
        clsQLAInvoicePosting p;
        p.WriteHeader(2, QStringLiteral("1000100"), QStringLiteral("Inv 000119, 000123"), QDate(2027, 3, 5),
                      QStringLiteral("000045"), QString());
        // For a credit note the first argument holds the invoiced lines, used for lookup, and the
        // last one the lines actually returned.
        p.WriteDetail(invoiced.get(), m("5.00"), QStringLiteral("02"), m("0.35"), returned.get());
        // The amounts are passed as positive numbers: 50.00 + 25.00 + 5.00 net plus 14.60 VAT
        // gives 94.60. The reversal shows in the detail rows, which are debits instead of credits.
        p.WriteTotals(1, m("94.60"), m("14.60"));
    }
    s.expectRows(QStringLiteral("TRANS_INVOICE_HEADER"), invoiceHeaderColumns(), QStringLiteral("Invoice_Id"),
                 {{"1", "LDX", "ADM", "001", "261214", "0000", "IV", "000123", "261214", "PO-4711", "1000100", "EUR",
                   book, "0", "ID", "       "},
                  {"2", "LDX", "ADM", "001", "270305", "0000", "CN", "000045", "270305", SP12, "1000100", "EUR",
                   "Inv 000119, 000123", "0", "CD", "       "}});
    // Product rows name the invoice they return, such as "Ret-000123", while the freight row keeps
    // the header's book text because it belongs to no single invoice.
    detail.insert(detail.end(), {
                     {"2", "1", "4000000", "D", "50", "01", "9.5", "EUR", "0", "Ret-000123", "C", "       100", SP1, SP12, SP1, "0"},
                     {"2", "2", "4100000", "D", "25", "01", "4.75", "EUR", "0", "Ret-000119", "P", "WEBSHOP     ", SP1, SP12, SP1, "0"},
                     {"2", "3", "4400000", "D", "5", "02", "0.35", "EUR", "0", "Inv 000119, 000123", "C", "       100", SP1, SP12, SP1, "0"},
                 });
    s.expectRows(QStringLiteral("TRANS_INVOICE_DETAIL"), posttest::detailColumns(QStringLiteral("Invoice_Id")),
                 QStringLiteral("Invoice_Id, Detail_Id"), detail);
    // Two VAT codes: the mixed code of an intra-EC delivery.
    s.expectRows(QStringLiteral("TRANS_INVOICE_TOTALS"), totalsColumns, QStringLiteral("Invoice_Id"),
                 {{"1", "000000", "000000", "0", "205.27", "0", "32.78", "0", "01", "+"},
                  {"2", "000000", "000000", "0", "94.6", "0", "14.6", "0", "11", "+"}});
}

TEST_P(InvoicePosting, TotalsCodeIsTheCommonCodeElseTheMixedCodeOfTheDestination)
{
    PostingSession s(GetParam());
    // The lines all use code 01, so the freight code decides whether there is a mixture.
    // Destinations 0, 1 and 2 then give 10, 11 and 12. In the last case there is no freight, so
    // its empty code must not count as a second one, even though a VAT amount is passed.
    struct Case {
        const char* freightCode;
        Money freight;
        int destination;
        const char* totalsCode;
    } cases[] = {
        {"01", m("12.00"), 0, "01"}, {"02", m("12.00"), 0, "10"}, {"02", m("12.00"), 1, "11"},
        {"02", m("12.00"), 2, "12"}, {"", Money(), 2, "01"},
    };
    int id = 0;
    int details = 0;
    for (const Case& c : cases) {
        ado::RecordsetPtr lines = invoice123();
        clsQLAInvoicePosting p;
        p.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("26-000123-01"), QDate(2026, 12, 14),
                      QStringLiteral("000123"), QString());
        p.WriteDetail(lines.get(), c.freight, QString::fromLatin1(c.freightCode), m("2.28"), nullptr);
        // The amounts of 1 do not match the detail; the posting writes totals as given, and only
        // the VAT code matters here.
        p.WriteTotals(c.destination, m("1"), m("1"));
        ++id;
        // Adds the three valued lines of invoice123, plus one row if there is freight. The count
        // runs on across the cases: 4, 8, 12, 16, 19.
        details += 3 + (c.freight.isZero() ? 0 : 1);
        const auto totals = s.rows(QStringLiteral("TRANS_INVOICE_TOTALS"), {QStringLiteral("VAT_Code")},
                                   QStringLiteral("Invoice_Id"));
        // Each case writes one totals row, so a wrong count stops the test before back() is used
        // on a missing or older row.
        ASSERT_EQ(int(totals.size()), id);
        EXPECT_EQ(totals.back()[0].trimmed().toStdString(), c.totalsCode) << c.freightCode << " " << c.destination;
        EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_DETAIL")), details) << "a freight row only with freight";
    }
}

TEST_P(InvoicePosting, OnlyFreightWhenEveryLineIsZero)
{
    PostingSession s(GetParam());
    // The second line has nulls for its account, VAT code and value. A null value has to count as
    // zero and be skipped before the missing account can matter.
    ado::RecordsetPtr lines = orderLines({{"", "P-1", "4000000", "01", null(), null(), "0", "0", "1"},
                                          {"", "P-2", null(), null(), null(), null(), null(), null(), "1"}});
    clsQLAInvoicePosting p;
    p.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("26-000124-01"), QDate(2026, 12, 14),
                  QStringLiteral("000124"), QString());
    p.WriteDetail(lines.get(), m("7.50"), QStringLiteral("01"), m("1.43"), nullptr);
    p.WriteTotals(0, m("8.93"), m("1.43"));
    const auto detail = s.rows(QStringLiteral("TRANS_INVOICE_DETAIL"),
                               {QStringLiteral("Detail_Id"), QStringLiteral("Account"), QStringLiteral("Net_Amount_Home")},
                               QStringLiteral("Detail_Id"));
    // Freight takes number 1, since skipped lines use up no Detail_Id. The size is asserted first
    // because detail[0] is read next.
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_EQ(detail[0], (QStringList{"1", "4400000", "7.5"}));
}

TEST_P(InvoicePosting, FailuresAndTheirMessages)
{
    PostingSession s(GetParam());
    // Takes away the mixed code for exports up front; only the last check in this test, with
    // destination 2, needs it.
    s.exec(QStringLiteral("Update KVN.Control Set VAT_CODE_MIXED_EXPORT = NULL Where Company = '001'"));
    auto message = [](const std::function<void()>& f) {
        const auto [number, text] = posttest::errorOf(f);
        EXPECT_EQ(number, int32_t(0x80040000u)) << text;
        return text;
    };
    const QDate d(2026, 12, 14);
    // The first case has a bad type and empty texts, and the type error is expected, so the type
    // is checked first. The second shows that 0, the type of an object without a header, is
    // refused as well.
    struct Case {
        int type;
        const char *account, *book, *voucher, *expected;
    } cases[] = {
        {3, "", "", "", "QLA Postings: Unrecognised PostingType."},
        {0, "1000100", "B", "000001", "QLA Postings: Unrecognised PostingType."},
        {1, "", "B", "000001", "QLA Postings: Account must be specified."},
        {2, "1000100", "", "000001", "QLA Postings: BookText must be specified."},
        {1, "1000100", "B", "", "QLA Postings: VoucherNumber must be specified."},
    };
    for (const Case& c : cases) {
        clsQLAInvoicePosting p;
        EXPECT_EQ(message([&] {
                      p.WriteHeader(c.type, QString::fromLatin1(c.account), QString::fromLatin1(c.book), d,
                                    QString::fromLatin1(c.voucher), QString());
                  }),
                  c.expected);
    }
    // The arguments are checked before the header row is written, so none of the failed calls
    // leaves one.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_HEADER")), 0);

    // Freight without a header: the posting type is 0.
    clsQLAInvoicePosting noHeader;
    // The lines are null here too, but the unknown type is what gets reported.
    EXPECT_EQ(message([&] { noHeader.WriteDetail(nullptr, m("1"), QStringLiteral("01"), m("0"), nullptr); }),
              "Unknown Posting Type '0'.");

    // A voucher whose lines were not passed is not written as one without lines.
    for (int type : {1, 2}) {
        // An invoice needs its lines in the first argument, a credit note also needs the returned
        // lines in the last. Each pass leaves out just the one its type depends on and expects
        // error 91.
        clsQLAInvoicePosting p;
        p.WriteHeader(type, QStringLiteral("1000100"), QStringLiteral("B"), d, QStringLiteral("000200"), QString());
        ado::RecordsetPtr lines = invoice123();
        EXPECT_EQ(posttest::errorOf([&] {
                      p.WriteDetail(type == 1 ? nullptr : lines.get(), m("1"), QStringLiteral("01"), m("0"), nullptr);
                  }).first,
                  91)
            << type;
    }
    // Freight of 1 was passed in both passes, so this also shows that no freight row is written
    // before the missing lines are noticed.
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_DETAIL")), 0);

    // Two codes, no mixed export code in the Control row.
    ado::RecordsetPtr lines = invoice123();
    clsQLAInvoicePosting mixed;
    mixed.WriteHeader(1, QStringLiteral("1000100"), QStringLiteral("B"), d, QStringLiteral("000125"), QString());
    // Lines at 01 and freight at 02 make two codes. That is allowed at this stage; the mixed code
    // is only looked up by WriteTotals, which is where the error appears.
    mixed.WriteDetail(lines.get(), m("1"), QStringLiteral("02"), m("0.07"), nullptr);
    EXPECT_EQ(message([&] { mixed.WriteTotals(2, m("1"), m("1")); }),
              "The required mixed rate tax code was not found in the Control Parameters.");
}

// P-999 is not on invoice 000123, so there is no revenue account to post the return to. By then
// the header is already in the table, as the count of 1 shows, and the posting does not remove it:
// the caller must open a transaction before WriteHeader and roll it back on failure.
TEST_P(InvoicePosting, AReturnLineWithoutItsInvoiceLineFailsAndTheRollbackLeavesNoHeader)
{
    PostingSession s(GetParam());
    ado::RecordsetPtr invoiced = invoice123();
    ado::RecordsetPtr returned = returnLines({{"000123", "P-999", "01", "10.00", "1.90", "1"}});
    s.cn().BeginTrans();
    clsQLAInvoicePosting p;
    p.WriteHeader(2, QStringLiteral("1000100"), QStringLiteral("Inv 000123"), QDate(2026, 12, 14),
                  QStringLiteral("000046"), QString());
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_HEADER")), 1);
    EXPECT_THROW(p.WriteDetail(invoiced.get(), Money(), QString(), Money(), returned.get()), LdxError);
    s.cn().RollbackTrans();
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_HEADER")), 0);
    EXPECT_EQ(s.count(QStringLiteral("TRANS_INVOICE_DETAIL")), 0);
}

// Supplies the backends as parameters; without an instantiation the TEST_P bodies above would not
// be run.
LDX_INSTANTIATE_ON_BACKENDS(InvoicePosting);
