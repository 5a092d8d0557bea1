/*
 * Posts the goods newly received on a purchase order as a voucher whose single accrual credit
 * equals the sum of its debits. WriteHeader must run first, since it draws the voucher id and
 * stores the supplier's accounts, currency and order number for the rows. WriteDetail then takes
 * the received lines, writes a product row for each and sums their cost per stock account.
 * Freight, the account sums and the accrual total are turned into debit and credit rows by
 * WriteLine. Each amount is carried in supplier and home currency side by side, so both balance.
 */
#include "ledger/clsQLAGRNIPosting.h"

#include "ledger/modPostingInterface.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "platform/base/LdxError.h"

#include <cmath>

using namespace modPostingInterface;

namespace {

const QString kGRNIId = QStringLiteral("GRNI_ID");

// A number as the buyer's user id; "INF" and "NAN" are initials, not numbers.
bool isNumeric(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

QString clsQLAGRNIPosting::BookText(const QString& poNumber)
{
    // A numeric order number loses its leading zeros first, so "123" and "0000000123" both become
    // "PO 00-000123". Text that is no number is padded as it stands: "A77" gives "PO 00-000A77".
    bool ok = false;
    const qlonglong value = poNumber.trimmed().toLongLong(&ok);
    QString digits = ok ? QString::number(value) : poNumber.trimmed();
    // Padding to eight guarantees at least two characters before the dash. Longer numbers aren't
    // cut: 123456789 becomes "PO 123-456789".
    digits = digits.rightJustified(8, u'0');
    return QStringLiteral("PO ") + digits.left(digits.size() - 6) + u'-' + digits.right(6);
}

void clsQLAGRNIPosting::WriteHeader(const QString& SuppAccount, const QString& SuppCurrency, const QString& SuppAccrual,
                                    const QString& Reference, const QString& Buyer, const QString& PONumber,
                                    const QString& VoucherNumber, const QDate& VoucherDate)
{
    // These values are checked before the buyer lookup and before a voucher id is drawn.
    if (SuppAccount.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: Account must be specified."));
    if (SuppCurrency.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: SuppCurrency must be specified."));
    if (SuppAccrual.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: SuppAccrual must be specified."));
    if (Buyer.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: Buyer must be specified."));
    if (PONumber.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: PONumber must be specified."));
    if (VoucherNumber.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: VoucherNumber must be specified."));

    QString buyer = Buyer;
    // A numeric buyer is taken as a user id and replaced by that user's QLA_USER_ID; other text is
    // written unchanged.
    if (isNumeric(Buyer)) {
        ado::RecordsetPtr buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
        buyers->setFilter(QStringLiteral("USER_ID = ") + QString::number(Buyer.trimmed().toDouble()));
        buyer = modDatabase::NullToString(buyers->Fields(QStringLiteral("QLA_USER_ID")).Value());
    }
    // Kept because WriteDetail receives only lines and freight and takes the rest from these
    // members.
    m_suppAccount = SuppAccount;
    m_suppAccrual = SuppAccrual;
    m_suppCurrency = SuppCurrency;
    m_poNumber = PONumber;
    m_voucherId = NextVoucherId(QStringLiteral("GRNI_Id_Seq"), 0, VoucherNumber);

    ado::RecordsetPtr rs = OpenInterfaceTable(QStringLiteral("TRANS_GRNI_HEADER"));
    rs->AddNew();
    SetCommonHeaderColumns(*rs, kGRNIId, m_voucherId, VoucherDate, ControlText(QStringLiteral("Voucher_Group_GRNI")),
                           VoucherNumber);
    rs->Fields(QStringLiteral("Reference")).setValue(PostingReference(Reference));
    rs->Fields(QStringLiteral("Account")).setValue(SuppAccount);
    rs->Fields(QStringLiteral("Currency")).setValue(SuppCurrency);
    rs->Fields(QStringLiteral("PO_Number")).setValue(PONumber);
    rs->Fields(QStringLiteral("Buyer")).setValue(buyer);
    rs->Fields(QStringLiteral("ACCRUAL_ACCOUNT")).setValue(SuppAccrual);
    rs->Fields(QStringLiteral("VARIANCE_ACCOUNT")).setValue(QString(7, u' '));
    rs->Fields(QStringLiteral("V_CODE")).setValue(QStringLiteral(" "));
    rs->Fields(QStringLiteral("A_CODES")).setValue(QString(12, u' '));
    rs->Update();
    SendRows(*rs);
}

void clsQLAGRNIPosting::WriteDetail(ado::Recordset* PurchOrderLines, Money Freight)
{
    m_firstConversion = true;
    // Sums per stock account, in both currencies; their debit rows can only be written once all
    // lines have been read.
    std::vector<AccountTotal> accounts;
    m_products = OpenInterfaceTable(modDatabase::GetGRNIProductTable());
    m_detail = OpenInterfaceTable(modDatabase::GetGRNIDetailTable());
    m_detailColumns = DetailColumns(*m_detail, kGRNIId);
    m_productId = 0;
    m_detailId = 0;
    // Fetched once and searched again for each line.
    ado::RecordsetPtr units = modGetRS::GetRS(QStringLiteral("Issue_Units"));

    Money total, homeTotal;
    ado::RecordsetPtr lines = RequiredRecordset(PurchOrderLines).Clone();
    for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
        // Value holds the edited quantity and OriginalValue the stored one: 10 before and 15 now
        // means 5 were received. Once the order lines are saved the two are equal and no line
        // would be posted, so this has to run before that save.
        ado::Field& received = lines->Fields(QStringLiteral("Received_Qty"));
        const Money now = modDatabase::NullToCurrency(received.Value());
        const Money before = modDatabase::NullToCurrency(received.OriginalValue());
        // Passes over lines without a positive received value and lines whose quantity is
        // unchanged or was lowered.
        if (!(modDatabase::NullToCurrency(lines->Fields(QStringLiteral("Received_Value")).Value()) > Money()) || !(now > before))
            continue;
        const Money quantity = now - before;
        const Money unitPrice = Money::fromVariant(lines->Fields(QStringLiteral("Unit_Price")).Value());
        // Rounded to cents before it is summed, so that the debits and the
        // accrual credit agree to the cent.
        const Money lineCost = Money::multiplyRound({quantity, unitPrice}, 2);
        // Converted once per line, with the same result added to homeTotal and to the account's
        // sum. Converting the finished totals instead could round differently and leave debits and
        // credit apart in home currency.
        const Money homeCost = ToHomeAmount(lineCost);
        total += lineCost;
        homeTotal += homeCost;

        // ADO's Find searches onward from the current row, so without going back to the start a
        // unit that lies before the previous hit would be missed.
        units->MoveFirst();
        units->Find(QStringLiteral("Issue_Unit_Id = ")
                    + QString::number(modDatabase::NullToLong(lines->Fields(QStringLiteral("Issue_Unit_Id")).Value())));
        const QString productCode = RequiredText(lines->Fields(QStringLiteral("Product_Code")).Value());
        WriteProductLine(productCode, RequiredText(lines->Fields(QStringLiteral("Description")).Value()), unitPrice,
                         RequiredText(units->Fields(QStringLiteral("Issue_Unit_Name")).Value()), quantity, lineCost);

        int32_t groupId = 0;
        const QString account = modLDX::GetStockAccount(900, productCode, groupId);
        if (account.isEmpty())
            RaisePostingError(QStringLiteral("QLA Postings: Inventory account must be specified."));
        // Searching a list keeps the accounts in order of first appearance. Lines of 100 on
        // account A, 40 on B and 25 on A give debits of 125 and 40, and a credit of 165.
        auto it = std::find_if(accounts.begin(), accounts.end(), [&](const AccountTotal& a) { return a.account == account; });
        if (it == accounts.end())
            accounts.push_back({account, lineCost, homeCost});
        else {
            it->supplierAmount += lineCost;
            it->homeAmount += homeCost;
        }
    }

    // Freight is rounded like the lines and added to both totals before the accrual credit is
    // written. With line costs of 165, a freight of 10 raises that credit to 175. Zero or negative
    // freight adds neither a freight row nor a debit.
    if (Freight > Money()) {
        const Money freight = Freight.round(2);
        const Money homeFreight = ToHomeAmount(freight);
        total += freight;
        homeTotal += homeFreight;
        ado::RecordsetPtr rs = OpenInterfaceTable(modDatabase::GetGRNIFreightTable());
        rs->AddNew();
        rs->Fields(kGRNIId).setValue(m_voucherId);
        rs->Fields(QStringLiteral("ACCRUAL_ACCOUNT")).setValue(m_suppAccrual);
        rs->Fields(QStringLiteral("Currency")).setValue(m_suppCurrency);
        rs->Fields(QStringLiteral("Amount")).setValue(Scaled(freight));
        rs->Fields(QStringLiteral("V_CODE")).setValue(QStringLiteral(" "));
        rs->Fields(QStringLiteral("A_CODES")).setValue(QString(12, u' '));
        // The supplier is also entered as the carrier.
        rs->Fields(QStringLiteral("CARRIER_ACCOUNT")).setValue(m_suppAccount);
        rs->Update();
        SendRows(*rs);

        const QString expense = ControlText(QStringLiteral("Freight_Expense_Account"));
        if (expense.isEmpty())
            RaisePostingError(QStringLiteral("QLA Postings: Freight Expense Account must be specified."));
        // The freight debit is the only row of the voucher with a cost centre and project, both
        // taken from the control parameters. It is written before the stock debits and so gets the
        // first row number.
        WriteLine(QStringLiteral("D"), expense, freight, homeFreight, ControlValue(QStringLiteral("Freight_Expense_Cost_Centre")),
                  ControlValue(QStringLiteral("FREIGHT_EXPENSE_PROJECT")));
    }
    for (const AccountTotal& a : accounts)
        WriteLine(QStringLiteral("D"), a.account, a.supplierAmount, a.homeAmount, QVariant(), QVariant());
    // Written last because it needs the complete totals.
    WriteLine(QStringLiteral("C"), m_suppAccrual, total, homeTotal, QVariant(), QVariant());

    SendRows(*m_products);
    SendRows(*m_detail);
}

void clsQLAGRNIPosting::WriteLine(const QString& debitOrCredit, const QString& account, Money supplierAmount,
                                  Money homeAmount, const QVariant& costCentre, const QVariant& project)
{
    DetailLine line;
    line.account = account;
    line.debitOrCredit = debitOrCredit;
    line.netHome = homeAmount;
    line.vatCode = QStringLiteral("00");
    line.vatHome = 0;
    line.currency = m_suppCurrency;
    // In home currency the amount already stands in netHome, so the actual amount is 0; for
    // another currency it holds the supplier's amount.
    line.actualAmount = modLDX::IsHomeCurrency(m_suppCurrency) ? QVariant(0) : Scaled(supplierAmount);
    line.bookText = BookText(m_poNumber);
    line.costCentre = costCentre;
    line.project = project;
    // Only the accrual credit gets the plus sign; the debits get a blank.
    line.matchNo = debitOrCredit == u"C" ? QStringLiteral("+") : QStringLiteral(" ");
    AddDetailRow(*m_detail, m_detailColumns, m_voucherId, ++m_detailId, line);
}

void clsQLAGRNIPosting::WriteProductLine(const QString& productCode, const QString& description, Money unitPrice,
                                         const QString& unitName, Money quantity, Money lineCost)
{
    ado::Recordset& rs = *m_products;
    rs.AddNew();
    rs.Fields(kGRNIId).setValue(m_voucherId);
    // Product rows have their own counter, because they don't match the detail rows one to one:
    // three products on one stock account give product rows 1 to 3 but a single debit.
    rs.Fields(QStringLiteral("PRODUCT_ARRIV_ID")).setValue(++m_productId);
    rs.Fields(QStringLiteral("V_CODE")).setValue(QStringLiteral(" "));
    rs.Fields(QStringLiteral("A_CODES")).setValue(QString(12, u' '));
    // Longer texts are cut without a message: of a product code of 20 characters the first 16 are
    // kept.
    rs.Fields(QStringLiteral("Product_Code")).setValue(productCode.left(16));
    rs.Fields(QStringLiteral("PRODUCT_DESC")).setValue(description.left(30));
    rs.Fields(QStringLiteral("Quantity")).setValue(QVariant::fromValue(quantity));
    rs.Fields(QStringLiteral("OUR_UOM")).setValue(unitName.left(10));
    rs.Fields(QStringLiteral("SUPPLIER_UOM")).setValue(QString(10, u' '));
    rs.Fields(QStringLiteral("LINE_COST")).setValue(Scaled(lineCost));
    rs.Fields(QStringLiteral("OUR_UNIT_PRICE")).setValue(Scaled(unitPrice));
    // The column has a different name on SQL Server; both price columns receive the order's unit
    // price.
    rs.Fields(modDatabase::IsSQLServer() ? QStringLiteral("SUPP_UNIT_PRICE") : QStringLiteral("SUPPLIER_UNIT_PRICE"))
        .setValue(Scaled(unitPrice));
    rs.Fields(QStringLiteral("WARN_FLAG")).setValue(QStringLiteral("  "));
    rs.Fields(QStringLiteral("VARIANCE_ACCOUNT")).setValue(QString(7, u' '));
    rs.Update();
}

Money clsQLAGRNIPosting::ToHomeAmount(Money amount)
{
    const Money home = modLDX::ConvertToHomeCurrency(amount, m_suppCurrency, m_firstConversion);
    // Only the first conversion after WriteDetail resets the flag passes true; the later ones of
    // that voucher pass false.
    m_firstConversion = false;
    return home;
}
