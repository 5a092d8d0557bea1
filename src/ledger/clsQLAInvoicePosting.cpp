/*
 * Posts a sales invoice or credit note as a header row, revenue rows with their VAT and one totals
 * row. The calls must come in the order WriteHeader, WriteDetail, WriteTotals. The header sets the
 * voucher id and posting type that the later rows read, and the totals row takes its VAT code from
 * the detail rows still held in m_detail. WriteLine puts revenue on the credit side for an invoice
 * and on the debit side for a credit note.
 */
#include "ledger/clsQLAInvoicePosting.h"

#include "ledger/modPostingInterface.h"

#include "core/modDatabase.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

using namespace modPostingInterface;

void clsQLAInvoicePosting::WriteHeader(int PostingType, const QString& Account, const QString& BookText,
                                       const QDate& BookDate, const QString& VoucherNumber, const QString& Reference)
{
    // These checks come before the members are set and before a voucher id is drawn.
    if (PostingType != 1 && PostingType != 2)
        RaisePostingError(QStringLiteral("QLA Postings: Unrecognised PostingType."));
    if (Account.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: Account must be specified."));
    if (BookText.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: BookText must be specified."));
    if (VoucherNumber.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: VoucherNumber must be specified."));

    m_postingType = PostingType;
    // The text is kept twice because return lines overwrite m_bookText, while the freight row
    // needs the header's text again.
    m_headerBookText = BookText;
    m_bookText = BookText;
    m_voucherId = NextVoucherId(QStringLiteral("Invoice_Id_Seq"), PostingType, VoucherNumber);

    ado::RecordsetPtr rs = OpenInterfaceTable(modDatabase::GetInvoiceHeaderTable());
    rs->AddNew();
    // The voucher group follows the posting type, so invoices and credit notes are booked under
    // separate groups.
    SetCommonHeaderColumns(*rs, QStringLiteral("Invoice_Id"), m_voucherId, BookDate,
                           ControlText(PostingType == 1 ? QStringLiteral("Voucher_Group_Inv")
                                                        : QStringLiteral("Voucher_Group_CN")),
                           VoucherNumber);
    rs->Fields(QStringLiteral("Reference")).setValue(PostingReference(Reference));
    rs->Fields(QStringLiteral("Account")).setValue(Account);
    rs->Fields(QStringLiteral("Currency")).setValue(CompanyCurrency());
    rs->Fields(QStringLiteral("Book_Text")).setValue(BookText);
    rs->Fields(QStringLiteral("Discount_Perc")).setValue(0);
    rs->Fields(QStringLiteral("Voucher_Type")).setValue(PostingType == 1 ? QStringLiteral("ID") : QStringLiteral("CD"));
    rs->Fields(QStringLiteral("Conversion_Rate")).setValue(QString(7, u' '));
    rs->Update();
    SendRows(*rs);
}

void clsQLAInvoicePosting::WriteDetail(ado::Recordset* OrderLines, Money FreightAmountNet, const QString& FreightVATCode,
                                       Money FreightVATAmount, ado::Recordset* ReturnLines)
{
    // Held in a member rather than a local because TotalsVatCode reads the rows again after they
    // have been sent.
    m_detail = OpenInterfaceTable(modDatabase::GetInvoiceDetailTable());
    m_detailColumns = DetailColumns(*m_detail, QStringLiteral("Invoice_Id"));
    m_detailId = 0;
    m_currency = CompanyCurrency();
    ado::Recordset& rs = *m_detail;

    if (m_postingType == 1) {
        // The clone has its own current row, so the caller's position in OrderLines isn't moved.
        ado::RecordsetPtr lines = RequiredRecordset(OrderLines).Clone();
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            const Money value = modDatabase::NullToCurrency(lines->Fields(QStringLiteral("Line_Value")).Value());
            // Lines without value, Null included, get no row and use up no row number.
            if (value.isZero())
                continue;
            // Account, VAT and analysis all come from the order line itself; a credit note has to
            // gather them from two recordsets.
            WriteLine(rs, RequiredText(lines->Fields(QStringLiteral("Revenue_Account")).Value()), value,
                      RequiredText(lines->Fields(QStringLiteral("VAT_Code")).Value()),
                      Money::fromVariant(lines->Fields(QStringLiteral("VAT_Amount")).Value()),
                      lines->Fields(QStringLiteral("Cost_Centre")).Value(), lines->Fields(QStringLiteral("Project")).Value());
        }
    } else if (m_postingType == 2) {
        RequiredRecordset(ReturnLines);
        const QString prefix = GetSharedLanguage()->LGS(QStringLiteral("LitReturnShort"), QStringLiteral("Ret"));
        for (; !ReturnLines->Eof(); ReturnLines->MoveNext()) {
            const Money value = modDatabase::NullToCurrency(ReturnLines->Fields(QStringLiteral("Line_Value")).Value());
            if (value.isZero())
                continue;
            const QString invoice = RequiredText(ReturnLines->Fields(QStringLiteral("Invoice_Number")).Value());
            const QString product = RequiredText(ReturnLines->Fields(QStringLiteral("Product_Code")).Value());
            // Names the invoice being credited: prefix "Ret" and invoice 10023 give "Ret-10023".
            m_bookText = prefix + u'-' + invoice;
            // The return line supplies value and VAT, the invoiced line of the same invoice and
            // product supplies revenue account, cost centre and project. The credit therefore
            // reaches the account on which the sale was booked. The filter is set on a new clone
            // for each return line, so OrderLines itself stays unfiltered.
            ado::RecordsetPtr invoiced = RequiredRecordset(OrderLines).Clone();
            invoiced->setFilter(QStringLiteral("Invoice_Number = ") + modDatabase::SQLQuote(invoice)
                                + QStringLiteral(" And Product_Code = ") + modDatabase::SQLQuote(product));
            WriteLine(rs, RequiredText(invoiced->Fields(QStringLiteral("Revenue_Account")).Value()), value,
                      RequiredText(ReturnLines->Fields(QStringLiteral("VAT_Code")).Value()),
                      Money::fromVariant(ReturnLines->Fields(QStringLiteral("VAT_Amount")).Value()),
                      invoiced->Fields(QStringLiteral("Cost_Centre")).Value(),
                      invoiced->Fields(QStringLiteral("Project")).Value());
        }
    }

    // Freight is posted for any amount other than zero and always as the last row. Its account and
    // analysis come from the control parameters, its VAT from the caller.
    if (!FreightAmountNet.isZero()) {
        m_bookText = m_headerBookText;
        WriteLine(rs, RequiredText(ControlValue(QStringLiteral("Freight_Revenue_Account"))), FreightAmountNet,
                  FreightVATCode, FreightVATAmount, ControlValue(QStringLiteral("Freight_Revenue_Cost_Centre")),
                  ControlValue(QStringLiteral("Freight_Revenue_Project")));
    }
    SendRows(rs);
}

void clsQLAInvoicePosting::WriteLine(ado::Recordset& rs, const QString& account, Money netAmount, const QString& vatCode,
                                     Money vatAmount, const QVariant& costCentre, const QVariant& project)
{
    DetailLine line;
    line.account = account;
    // The side depends on the posting type alone, not on the sign: an invoice line of -20 is
    // passed on as "C" with -20, not as a debit of 20. Freight follows the same rule.
    if (m_postingType == 1)
        line.debitOrCredit = QStringLiteral("C");
    else if (m_postingType == 2)
        line.debitOrCredit = QStringLiteral("D");
    else
        RaisePostingError(QStringLiteral("Unknown Posting Type '") + QString::number(m_postingType) + QStringLiteral("'."));
    line.netHome = netAmount;
    line.vatCode = vatCode;
    line.vatHome = Scaled(vatAmount);
    line.currency = m_currency;
    line.actualAmount = 0;
    line.bookText = m_bookText;
    line.costCentre = costCentre;
    line.project = project;
    // The counter is raised before use, so the first row is number 1, and it runs on through the
    // freight row.
    AddDetailRow(rs, m_detailColumns, m_voucherId, ++m_detailId, line);
}

void clsQLAInvoicePosting::WriteTotals(int DestinationType, Money TotalGross, Money TotalVATAmount)
{
    ado::RecordsetPtr rs = OpenInterfaceTable(modDatabase::GetInvoiceTotalsTable());
    // Determined before the row is added, so a missing VAT code raises its error while the totals
    // recordset is still untouched.
    const QString vatCode = TotalsVatCode(DestinationType);
    rs->AddNew();
    rs->Fields(QStringLiteral("Invoice_Id")).setValue(m_voucherId);
    rs->Fields(QStringLiteral("Due_Date_YMD")).setValue(QStringLiteral("000000"));
    // The discount date column has a different name on SQL Server.
    rs->Fields(modDatabase::IsSQLServer() ? QStringLiteral("Disc_Date_YMD") : QStringLiteral("Discount_Date_YMD"))
        .setValue(QStringLiteral("000000"));
    rs->Fields(QStringLiteral("Discount_Actual")).setValue(0);
    // Gross and VAT are the caller's totals and aren't summed from the detail rows, so they have
    // to cover the same lines and freight.
    rs->Fields(QStringLiteral("Gross_Home")).setValue(Scaled(TotalGross));
    rs->Fields(QStringLiteral("Gross_Actual")).setValue(0);
    rs->Fields(QStringLiteral("VAT_Home")).setValue(Scaled(TotalVATAmount));
    rs->Fields(QStringLiteral("VAT_Actual")).setValue(0);
    rs->Fields(QStringLiteral("VAT_Code")).setValue(vatCode);
    rs->Fields(QStringLiteral("Match_No")).setValue(QStringLiteral("+"));
    rs->Update();
    SendRows(*rs);
}

QString clsQLAInvoicePosting::TotalsVatCode(int destinationType)
{
    // Without a preceding WriteDetail there are no rows to take a VAT code from.
    if (!m_detail)
        throw LdxError(91, QStringLiteral("clsQLAInvoicePosting"), QStringLiteral("Object variable or With block variable not set"));
    // Works on a clone, because the filter set below would otherwise hide rows of m_detail.
    ado::RecordsetPtr rows = m_detail->Clone();
    // Counted before filtering, for comparison with the rows that share the first row's code.
    // Codes 01, 01, 01 give 3 of 3, and 01 is returned; codes 01, 01, 02 give 2 of 3, and the
    // mixed code is needed.
    const int count = rows->RecordCount();
    rows->MoveFirst();
    const QString first = modDatabase::NullToString(rows->Fields(QStringLiteral("VAT_Code")).Value());
    rows->setFilter(QStringLiteral("VAT_Code = ") + modDatabase::SQLQuote(first));
    if (rows->RecordCount() == count)
        return first;

    // The mixed code is set up per destination. Any value other than 0, 1 or 2 leaves the suffix
    // empty, so the parameter is looked up under the bare prefix.
    QString suffix;
    if (destinationType == 0)
        suffix = QStringLiteral("INLAND");
    else if (destinationType == 1)
        suffix = QStringLiteral("INTRA_EC");
    else if (destinationType == 2)
        suffix = QStringLiteral("EXPORT");
    const QString mixed = ControlText(QStringLiteral("VAT_CODE_MIXED_") + suffix);
    // A code of blanks counts as missing. The trimming serves this test only; the code is returned
    // as stored.
    if (mixed.trimmed().isEmpty())
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("The required mixed rate tax code was not found in the Control Parameters."));
    return mixed;
}
