/*
 * Turns the stock value of an invoice, credit note or stock movement into a voucher of paired
 * debit and credit rows. WriteHeader has to run first: it draws the voucher id and keeps the
 * parent, side and book text that the later rows use. WriteCostOfSales or WriteStockMovement then
 * opens the detail rows, values its lines and calls WriteLine twice per amount, changing
 * m_postingType between the calls so that the two rows fall on opposite sides. Values the caller
 * doesn't supply are asked of the parent window. The detail rows gather in m_detail and are sent
 * together at the end.
 */
#include "ledger/clsQLAGPVPosting.h"

#include "ledger/IStockLedgerOwner.h"
#include "ledger/modPostingInterface.h"

#include "core/modAppPublicQLA.h"
#include "core/modDatabase.h"
#include "core/modLDXRights.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QHash>

#include <utility>

using namespace modPostingInterface;

namespace {

const QString kGPVId = QStringLiteral("GPV_Id");

// Drops the group id that the lookup also returns; the stock row of a pair carries no cost centre
// or project, so it has no use for it.
QString stockAccount(int movementType, const QString& productCode)
{
    int32_t groupId = 0;
    return modLDX::GetStockAccount(movementType, productCode, groupId);
}

} // namespace

void clsQLAGPVPosting::WriteHeader(QObject* Parent, int GPVPostingType, const QDate& BookDate,
                                   const QString& VoucherNumber, const QString& BookText, int PostingType)
{
    // The arguments are checked before any member is set or a voucher id is drawn.
    if (GPVPostingType != 1 && GPVPostingType != 2)
        RaisePostingError(QStringLiteral("QLA Postings: Unrecognised GPVPostingType."));
    if (VoucherNumber.isEmpty())
        RaisePostingError(QStringLiteral("QLA Postings: VoucherNumber must be specified."));
    if (PostingType != 1 && PostingType != 2)
        RaisePostingError(QStringLiteral("QLA Postings: Unrecognised PostingType."));

    // The QPointer turns null by itself when the window is destroyed, so StockValue raises an
    // error instead of following a dangling pointer.
    m_parent = Parent;
    m_hasParent = Parent != nullptr;
    m_gpvPostingType = GPVPostingType;
    m_postingType = PostingType;
    m_bookText = BookText;
    m_voucherId = NextVoucherId(QStringLiteral("GPV_Id_Seq"), PostingType, VoucherNumber);

    // A stock movement stays in the "Other" group whatever its PostingType; only cost of sales
    // distinguishes invoice from credit note.
    QString group = QStringLiteral("Voucher_Group_Other");
    if (GPVPostingType == 1)
        group = PostingType == 1 ? QStringLiteral("Voucher_Group_COS") : QStringLiteral("Voucher_Group_CN");

    ado::RecordsetPtr rs = OpenInterfaceTable(QStringLiteral("TRANS_GPV_HEADER"));
    rs->AddNew();
    SetCommonHeaderColumns(*rs, kGPVId, m_voucherId, BookDate, ControlText(group), VoucherNumber);
    rs->Fields(QStringLiteral("Account")).setValue(QString(7, u' '));
    rs->Fields(QStringLiteral("Reverse")).setValue(QStringLiteral(" "));
    rs->Fields(QStringLiteral("Tax_Required")).setValue(QStringLiteral(" "));
    rs->Fields(QStringLiteral("FA_Disposal_Rate")).setValue(QStringLiteral(" "));
    rs->Fields(QStringLiteral("Conversion_Rate")).setValue(QString(7, u' '));
    rs->Update();
    // The header goes out at once, before a detail row exists; the rows are tied to it by
    // m_voucherId.
    SendRows(*rs);
}

void clsQLAGPVPosting::WriteCostOfSales(ado::Recordset* OrderLines, ado::Recordset* ReturnLines)
{
    OpenDetail();
    // The cost-of-sales (901) and stock (900) accounts of a product, those of
    // an account group looked up once for the voucher.
    QHash<int32_t, std::pair<QString, QString>> groupAccounts;
    // The pair holds the cost-of-sales account first and the stock account second, and the callers
    // unpack it in that order. Ten lines of one account group cost two account lookups instead of
    // twenty. A product without an account group gives two empty accounts, which WriteLine
    // refuses.
    const auto accounts = [&groupAccounts](const QString& product) -> std::pair<QString, QString> {
        int32_t accountGroup = 0, groupId = 0;
        if (!modLDX::GetStockAccountGroup(product, accountGroup, groupId))
            return {};
        auto it = groupAccounts.find(accountGroup);
        if (it == groupAccounts.end())
            it = groupAccounts.insert(accountGroup, {modLDX::GetGroupStockAccount(901, accountGroup),
                                                     modLDX::GetGroupStockAccount(900, accountGroup)});
        return *it;
    };
    if (m_postingType == 1) {
        // Walking a clone leaves the caller's current row where it was.
        ado::RecordsetPtr lines = RequiredRecordset(OrderLines).Clone();
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            const QString product = RequiredText(lines->Fields(QStringLiteral("Product_Code")).Value());
            if (modLDX::IsServiceProduct(product))
                continue;
            const Money value =
                StockValue(product, modDatabase::NullToCurrency(lines->Fields(QStringLiteral("Quantity")).Value()));
            // A line without value would only add two zero rows, so it gets no pair and uses up no
            // row numbers.
            if (value.isZero())
                continue;
            const auto [sales, stock] = accounts(product);
            // From here m_postingType is the side of the next row and no longer the header's type;
            // the branch above is already chosen, so the loop isn't affected. The side is set
            // again for each line because the previous pair left it at 2. A value of 12.50 gives
            // "D" 12.50 on cost of sales and "C" 12.50 on stock.
            m_postingType = 1;
            WriteLine(sales, value, lines->Fields(QStringLiteral("Cost_Centre")).Value(),
                      lines->Fields(QStringLiteral("Project")).Value());
            m_postingType = 2;
            WriteLine(stock, value, QVariant(), QVariant());
        }
    } else if (m_postingType == 2) {
        RequiredRecordset(ReturnLines);
        const QString prefix = GetSharedLanguage()->LGS(QStringLiteral("LitReturnShort"), QStringLiteral("Ret"));
        // BOF and Eof together mean an empty recordset, on which ADO's MoveFirst fails. The rows
        // are walked on ReturnLines itself, which is left at Eof.
        if (!(ReturnLines->BOF() && ReturnLines->Eof()))
            ReturnLines->MoveFirst();
        for (; !ReturnLines->Eof(); ReturnLines->MoveNext()) {
            const QString product = RequiredText(ReturnLines->Fields(QStringLiteral("Product_Code")).Value());
            if (modLDX::IsServiceProduct(product))
                continue;
            const Money value = StockValue(
                product, modDatabase::NullToCurrency(ReturnLines->Fields(QStringLiteral("Quantity")).Value()));
            if (value.isZero())
                continue;
            const QString invoice = RequiredText(ReturnLines->Fields(QStringLiteral("Invoice_Number")).Value());
            // Both rows of the pair name the invoice the goods came from: prefix "Ret" and invoice
            // 10023 give "Ret-10023".
            m_bookText = prefix + u'-' + invoice;
            // Cost centre and project come from the invoiced line of the same invoice and product,
            // so the return reverses the analysis first posted. A fresh clone keeps the filter
            // away from the caller's recordset.
            ado::RecordsetPtr invoiced = RequiredRecordset(OrderLines).Clone();
            invoiced->setFilter(QStringLiteral("Invoice_Number = ") + modDatabase::SQLQuote(invoice)
                                + QStringLiteral(" And Product_Code = ") + modDatabase::SQLQuote(product));
            const auto [sales, stock] = accounts(product);
            // The sides are the reverse of an invoice: cost of sales is credited and stock
            // debited.
            m_postingType = 2;
            WriteLine(sales, value, invoiced->Fields(QStringLiteral("Cost_Centre")).Value(),
                      invoiced->Fields(QStringLiteral("Project")).Value());
            m_postingType = 1;
            WriteLine(stock, value, QVariant(), QVariant());
        }
    }
    SendDetail();
}

void clsQLAGPVPosting::WriteStockMovement(int MoveType, const QString& ProductCode, Money QtyIn, Money QtyOut,
                                          Money ValueIn, Money ValueOut, ado::Recordset* rs)
{
    OpenDetail();
    if (ProductCode.isEmpty()) {
        if (MoveType == 100) {
            RequiredRecordset(rs);
            if (!(rs->BOF() && rs->Eof()))
                rs->MoveFirst();
            for (; !rs->Eof(); rs->MoveNext()) {
                const Money adjustment = modDatabase::NullToCurrency(rs->Fields(QStringLiteral("Adjustment_Value")).Value());
                // Starts at zero for each count line, so a zero or Null adjustment posts nothing.
                // An adjustment of -8 posts 8 with the movement account on "D" and stock on "C";
                // +8 swaps the sides.
                Money amount;
                if (adjustment > Money()) {
                    amount = adjustment;
                    m_postingType = 2;
                } else if (adjustment < Money()) {
                    amount = -adjustment;
                    m_postingType = 1;
                }
                if (amount > Money())
                    PostStockMovement(100, RequiredText(rs->Fields(QStringLiteral("Product_Code")).Value()), amount);
            }
        }
        SendDetail();
        return;
    }

    // A given value takes precedence over a quantity; only when neither value is positive is the
    // quantity valued through the parent.
    Money amount;
    if (ValueIn > Money())
        amount = ValueIn;
    else if (ValueOut > Money())
        amount = ValueOut;
    else {
        amount = StockValue(ProductCode, QtyIn > Money() ? QtyIn : QtyOut);
        if (amount.isZero())
            return;
    }
    // This is the movement account's side; stock gets the opposite one. Goods coming in worth 40
    // credit that account with 40 and debit stock with 40.
    m_postingType = (QtyIn > Money() || ValueIn > Money()) ? 2 : 1;
    PostStockMovement(MoveType, ProductCode, amount);
    SendDetail();
}

void clsQLAGPVPosting::PostStockMovement(int MoveType, const QString& ProductCode, Money Value)
{
    // Only inside a row member, which opens the rows and sends them.
    if (!m_detail)
        throw LdxError(91, QString(), QStringLiteral("Object variable or With block variable not set"));
    // The product code replaces the header's book text on both rows.
    m_bookText = PadOrCut12(ProductCode);
    int32_t groupId = 0;
    const QString account = modLDX::GetStockAccount(MoveType, ProductCode, groupId);
    QVariant costCentre, project;
    // Rule "C" asks for a cost centre, "P" for a project and "B" for both; otherwise they stay
    // Null. An empty account skips the lookup and is refused by WriteLine.
    if (!account.isEmpty()) {
        const QString rule = AnalysisRule(account);
        if (rule == u"C" || rule == u"B")
            costCentre = modLDX::GetProductGroupCostCentre(groupId);
        if (rule == u"P" || rule == u"B")
            project = modLDX::GetProductProject(ProductCode);
    }
    WriteLine(account, Value, costCentre, project);
    // The side is left flipped afterwards, so m_postingType must be set before each call.
    m_postingType = m_postingType == 2 ? 1 : 2;
    WriteLine(stockAccount(900, ProductCode), Value, QVariant(), QVariant());
}

QString clsQLAGPVPosting::AnalysisRule(const QString& account)
{
    const auto known = m_analysisRules.constFind(account);
    if (known != m_analysisRules.cend())
        return *known;
    // An empty rule is stored as well, so an account without one is not looked up again.
    const QString rule = modAppPublic::GetAnalysisRule(account);
    m_analysisRules.insert(account, rule);
    return rule;
}

void clsQLAGPVPosting::WriteLine(const QString& account, Money value, const QVariant& costCentre, const QVariant& project)
{
    // Leaving the row out instead would unbalance the voucher, as its counterpart would stand
    // alone.
    if (account.isEmpty())
        RaisePostingError(QStringLiteral("Missing Product Group Account."));
    DetailLine line;
    line.account = account;
    if (m_postingType == 1)
        line.debitOrCredit = QStringLiteral("D");
    else if (m_postingType == 2)
        line.debitOrCredit = QStringLiteral("C");
    else
        RaisePostingError(QStringLiteral("Unknown Posting Type '") + QString::number(m_postingType) + QStringLiteral("'."));
    line.netHome = value;
    // Stock rows bear no VAT, and their value is carried in the home amount alone.
    line.vatCode = QStringLiteral("00");
    line.vatHome = 0;
    line.currency = m_currency;
    line.actualAmount = 0;
    line.bookText = m_bookText;
    line.costCentre = costCentre;
    line.project = project;
    AddDetailRow(*m_detail, m_detailColumns, m_voucherId, ++m_detailId, line);
}

Money clsQLAGPVPosting::StockValue(const QString& productCode, Money quantity)
{
    // The cast gives null both for a missing parent and for one without the interface. A living
    // parent of the wrong kind raises 438, an absent or destroyed one 91.
    auto* owner = dynamic_cast<IStockLedgerOwner*>(m_parent.data());
    if (!owner) {
        if (m_hasParent && m_parent)
            throw LdxError(438, QStringLiteral("clsQLAGPVPosting"), QStringLiteral("Object doesn't support this property or method"));
        throw LdxError(91, QStringLiteral("clsQLAGPVPosting"), QStringLiteral("Object variable or With block variable not set"));
    }
    return owner->StockLedgerValue(productCode, quantity);
}

void clsQLAGPVPosting::OpenDetail()
{
    // Each call starts a new set of rows numbered from 1. The column set is built from this very
    // recordset, so the two must be replaced together.
    m_detail = OpenInterfaceTable(QStringLiteral("TRANS_GPV_DETAIL"));
    m_detailColumns = DetailColumns(*m_detail, kGPVId);
    m_detailId = 0;
    m_currency = CompanyCurrency();
}

void clsQLAGPVPosting::SendDetail()
{
    SendRows(*m_detail);
}
