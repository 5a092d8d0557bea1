// What the save of a sales order delivery keeps between its steps.

#include "sales/clsSalesOrderSave.h"

#include "sales/ISalesOrderSaveWindow.h"
#include "sales/clsSalesOrderLines.h"

#include "core/modDatabase.h"
#include "core/modGraphics.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAInvoicePosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/MessageText.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsCharTranslation.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <QColor>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

constexpr int32_t SalesIssueMovement = 901;

const QString SaveSource = QStringLiteral("frmSalesOrders.SaveOrder");

constexpr int ColorWindowText = 8;

// Whole units, grouped, negatives in parentheses.
QString units(Money m) { return vbFormat(QVariant::fromValue(m), QStringLiteral("#,##0;(#,##0)")); }

// The low-stock margin: the switch's Info as a whole number (empty is 0);
// none when the switch is off or missing.
std::optional<Money> stockMargin()
{
    QString info;
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info))
        return std::nullopt;
    const QString t = info.trimmed();
    if (t.isEmpty())
        return Money();
    bool ok = false;
    const int margin = t.toInt(&ok);
    if (!ok)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Type mismatch: the Stock Limit Warning '%1' is not a whole number").arg(t));
    return Money::fromInt(margin);
}

// The invoice number and date of the delivery row as the save has just written them.
void invoiceOfRow(ado::Recordset& row, QString& number, QDate& date)
{
    number = modDatabase::NullToString(row.Fields(QStringLiteral("Invoice_Number")).Value()).trimmed();
    const QVariant at = row.Fields(QStringLiteral("Invoice_Date")).Value();
    date = modDatabase::IsNull(at) ? QDate() : at.toDateTime().date();
}

} // namespace

clsSalesOrderSave::clsSalesOrderSave() = default;

clsSalesOrderSave::~clsSalesOrderSave() = default;

// --- the transaction ---------------------------------------------------------------------------

bool clsSalesOrderSave::stockCheckNeeded(int NewStatus, int PreviousStatus)
{
    if (NewStatus == 20)
        return PreviousStatus != 20;
    if (NewStatus != 100)
        return false;
    switch (PreviousStatus) {
    case 0:
    case 5:
    case 10:
        return true;
    case 20:
        return false;
    default:
        throw LdxError(LdxError::GeneralError, SaveSource,
                       QStringLiteral("Unable to write Stock entries. New Order Status: ") + QString::number(NewStatus)
                           + QStringLiteral("   Previous Status: ") + QString::number(PreviousStatus));
    }
}

void clsSalesOrderSave::beginTransaction()
{
    ado::Connection* c = modDatabase::GetSharedConnection();
    if (!c)
        throw LdxError(LdxError::GeneralError, SaveSource, QStringLiteral("No database connection."));
    m_transaction.reset();
    m_transaction = std::make_unique<clsTransactionGuard>(*c);
}

void clsSalesOrderSave::commitTransaction() { m_transaction->Commit(); }

bool clsSalesOrderSave::rollbackTransaction()
{
    if (!m_transaction || !m_transaction->IsOpen())
        return false;
    m_transaction->Rollback();
    return true;
}

// --- numbers -----------------------------------------------------------------------------------

void clsSalesOrderSave::numberFirstDelivery()
{
    if (m_orderSubId == 0)
        m_orderSubId = 1;
}

bool clsSalesOrderSave::drawNumbers(bool Completing)
{
    if (m_orderNumber.isEmpty()) {
        modTrace::Trace(QStringLiteral("Obtain an Order/Invoice Number..."));
        std::optional<QString> order = QStringLiteral("0"), invoice;
        m_orderNumber = *order;
        m_drewOrder = true;
        if (Completing) {
            invoice = QStringLiteral("0");
            m_invoiceNumber = *invoice;
            m_drewInvoice = true;
        }
        modLDX::AllocateOrderNumber(&order, &invoice, true);
        m_orderNumber = *order;
        if (Completing)
            m_invoiceNumber = *invoice;
        return Completing;
    }
    if (m_invoiceNumber.isEmpty()) {
        modTrace::Trace(QStringLiteral("Obtain an Invoice Number..."));
        if (Completing) {
            std::optional<QString> invoice = QStringLiteral("0");
            m_invoiceNumber = *invoice;
            m_drewInvoice = true;
            modLDX::AllocateOrderNumber(nullptr, &invoice, true);
            m_invoiceNumber = *invoice;
            return true;
        }
    }
    return false;
}

void clsSalesOrderSave::forgetDrawnNumbers()
{
    if (m_drewOrder)
        m_orderNumber.clear();
    if (m_drewInvoice)
        m_invoiceNumber.clear();
    keepDrawnNumbers();
}

// --- stock ---------------------------------------------------------------------------------------

bool clsSalesOrderSave::prepareStockIssue(int32_t Warehouse, const ado::RecordsetPtr& Lines)
{
    if (!m_stock || !m_stock->stockReadUnderLock() || m_stock->warehouseId() != Warehouse) {
        m_stock = std::make_unique<clsStockLedger>();
        m_stock->setMovementType(SalesIssueMovement);
        m_stock->setWarehouseId(Warehouse);
    }
    ado::RecordsetPtr lines = Lines->Clone();
    return m_stock->StockHasMoved(*lines);
}

bool clsSalesOrderSave::linesShort(const ado::RecordsetPtr& Lines) const
{
    // The ordered quantity per product: two lines of one product draw on one stock.
    const QStringList& stocked = m_stock->productList();
    QHash<QString, Money> ordered;
    ado::RecordsetPtr lines = Lines->Clone();
    for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
        const QString code = lines->Fields(QStringLiteral("Product_Code")).Value().toString();
        if (stocked.contains(code))
            ordered[code] += Money::fromVariant(lines->Fields(QStringLiteral("Quantity")).Value());
    }
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        if (m_stock->InStock(it.key()) < it.value())
            return true;
    return false;
}

bool clsSalesOrderSave::checkStockAvailability(ISalesOrderSaveWindow& Window, QString& Message)
{
    if (!m_stock)
        throw LdxError(91, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Object variable or With block variable not set"));
    const clsSalesOrderLines& orderLines = Window.lines();
    FlexGrid& fg = orderLines.grid();
    const int filler = orderLines.fillerRow();
    const int service = fg.colIndex(QStringLiteral("Is_Service")), code = fg.colIndex(QStringLiteral("Product_Code")),
              name = fg.colIndex(QStringLiteral("Product_Name")), qty = fg.colIndex(QStringLiteral("Ordered_Qty")),
              inStock = fg.colIndex(QStringLiteral("In_Stock"));
    const std::optional<Money> margin = stockMargin();
    const QColor windowText = modGraphics::ToQColor(modGraphics::SystemColour(ColorWindowText));
    const auto paint = [&fg](int r, const QColor& c) {
        fg.setCell(FlexGrid::CellForeColor, r, 0, r, fg.cols() - 1, QVariant::fromValue(c));
    };
    // Two lines of one product draw on one stock: each line is checked
    // against the product's whole ordered quantity.
    QHash<QString, Money> orderedOf;
    for (int r = fg.fixedRows(); r < filler; ++r)
        if (fg.textMatrix(r, service) == QLatin1String("0"))
            orderedOf[fg.textMatrix(r, code)] += Money::fromString(fg.textMatrix(r, qty).trimmed());
    QSet<QString> warned;
    bool shortage = false;
    for (int r = fg.fixedRows(); r < filler; ++r) {
        paint(r, windowText);
        if (fg.textMatrix(r, service) != QLatin1String("0"))
            continue;
        const QString product = fg.textMatrix(r, code);
        const Money ordered = orderedOf.value(product);
        const Money stock = m_stock->InStock(product);
        fg.setTextMatrix(r, inStock, stock.toPlainString());
        if (stock >= ordered) {
            if (margin && ordered > stock - *margin) {
                paint(r, QColor(230, 128, 0));
                if (warned.contains(product))
                    continue;
                warned.insert(product);
                Message += product + QStringLiteral(" - ") + fg.textMatrix(r, name) + QStringLiteral("  (")
                           + GetLanguageString(QStringLiteral("LitStockCurrent"), QStringLiteral("Current Stock"), tsColon)
                           + QStringLiteral(" ") + units(stock) + QStringLiteral(";") + QStringLiteral("   ")
                           + GetLanguageString(QStringLiteral("POrder0013"), QStringLiteral("Ordered"), tsColon)
                           + QStringLiteral(" ") + units(ordered) + QStringLiteral(")") + CrLf;
            }
        } else {
            paint(r, QColor(230, 0, 0));
            if (fg.colHidden(inStock))
                fg.setColHidden(inStock, false);
            shortage = true;
        }
    }
    if (shortage) {
        Window.reportStockShortage(
            GetLanguageString(QStringLiteral("Order0034"), QStringLiteral("One or more Products do not have sufficient stock available."))
            + CrLf + CrLf
            + GetLanguageString(QStringLiteral("Order0035"), QStringLiteral("The appropriate Order Lines have been highlighted.")));
        return false;
    }
    if (!Message.isEmpty())
        Message = GetLanguageString(QStringLiteral("Order0051"), QStringLiteral("Low Stock Balance"), tsColon) + CrLf + CrLf
                  + Message + CrLf
                  + GetLanguageString(QStringLiteral("Order0052"), QStringLiteral("OK to assume the stock is available?"));
    return true;
}

// --- what a completion writes ----------------------------------------------------------------------

void clsSalesOrderSave::writeInvoicePostings(ISalesOrderSaveWindow& Window)
{
    const Money total = Window.invoiceTotal();
    if (total.isZero())
        return;
    clsSalesOrderLines& orderLines = Window.lines();
    const Money freight = Window.freightCharged();
    QString freightCode;
    if (!freight.isZero()) {
        // Rates are compared as money: a single-precision rate such as 5.1
        // has no exact binary form.
        const Money rate = Money::fromDouble(orderLines.vat().FreightRate());
        ado::RecordsetPtr lines = orderLines.records()->Clone();
        bool found = false;
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            if (Money::fromVariant(lines->Fields(QStringLiteral("VAT_Rate")).Value()) == rate) {
                freightCode = modDatabase::NullToString(lines->Fields(QStringLiteral("VAT_Code")).Value());
                found = true;
                break;
            }
        }
        if (!found)
            throw LdxError(LdxError::GeneralError, QString(),
                           QStringLiteral("Unable to locate the VAT Code for Rate ") + rate.toPlainString()
                               + QStringLiteral("."));
    }
    QString invoiceNumber;
    QDate invoiceDate;
    invoiceOfRow(Window.deliveryRow(), invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA Postings..."));
    clsQLAInvoicePosting posting;
    posting.WriteHeader(1, Window.customerAccount(), Window.orderFormatted(), invoiceDate, invoiceNumber,
                        Window.poReference());
    modTrace::Trace(QStringLiteral("...Header saved..."));
    ado::RecordsetPtr lines = orderLines.records()->Clone();
    posting.WriteDetail(lines.get(), freight, freightCode, orderLines.vat().FreightAmount(), nullptr);
    modTrace::Trace(QStringLiteral("...Detail saved..."));
    posting.WriteTotals(Window.destinationType(), total, Window.invoiceVAT());
    modTrace::Trace(QStringLiteral("...Totals saved."));
}

void clsSalesOrderSave::writeCostOfSalesVoucher(ISalesOrderSaveWindow& Window)
{
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    const ado::RecordsetPtr& records = Window.lines().records();
    ado::RecordsetPtr lines = records->Clone();
    if (!m_stock->StockHasValue(*lines))
        return;
    QString invoiceNumber;
    QDate invoiceDate;
    invoiceOfRow(Window.deliveryRow(), invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA GPV Postings..."));
    clsQLAGPVPosting posting;
    posting.WriteHeader(Window.ledgerOwner(), 1, invoiceDate, invoiceNumber, Window.orderFormatted(), 1);
    modTrace::Trace(QStringLiteral("...Header saved..."));
    lines = records->Clone();
    posting.WriteCostOfSales(lines.get(), nullptr);
    modTrace::Trace(QStringLiteral("...Cost of Sales saved."));
}

void clsSalesOrderSave::writeStockIssue(ISalesOrderSaveWindow& Window)
{
    modTrace::Trace(QStringLiteral("Writing to Stock Ledger..."));
    m_stock->setOrderNumber(Window.orderFormatted());
    m_stock->setVoucherNumber(m_invoiceNumber);
    ado::RecordsetPtr lines = Window.lines().records()->Clone();
    m_stock->UpdateFromRs(*lines);
    modTrace::Trace(QStringLiteral("...Stock Ledger Saved."));
}

// --- notes of an external order ---------------------------------------------------------------------

void clsSalesOrderSave::addNote(const QString& Company, const QString& Note, int Status)
{
    const QString table = modDatabase::OwnSchema() + QStringLiteral(".Order_Sub_Notes");
    if (!m_notes) {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("Select * From ") + table + QStringLiteral(" Where 1=2"), modDatabase::GetSharedConnection(),
                 ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
        m_notes = rs;
    }
    // The next id of the delivery's notes, read inside the save's transaction.
    const QVariant last = modDatabase::DBGetField(
        QStringLiteral("Select Max(Order_Note_Id) From ") + table
            + QStringLiteral(" Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
        {Company, m_orderNumber, int(m_orderSubId)});
    QString comments = Note;
    if (const clsCharTranslation* t = GetSharedCharTranslation())
        comments = t->CharTranslateStr(comments, true);
    ado::Recordset& rs = *m_notes;
    rs.AddNew();
    rs.Fields(QStringLiteral("Company")).setValue(Company);
    rs.Fields(QStringLiteral("Order_Number")).setValue(m_orderNumber);
    rs.Fields(QStringLiteral("Order_Sub_Id")).setValue(int(m_orderSubId));
    rs.Fields(QStringLiteral("Order_Note_Type")).setValue(1);
    rs.Fields(QStringLiteral("Order_Note_Id")).setValue(int(modDatabase::NullToLong(last)) + 1);
    rs.Fields(QStringLiteral("date_added")).setValue(modDatabase::GetServerDateTime());
    rs.Fields(QStringLiteral("Comments")).setValue(comments);
    rs.Fields(QStringLiteral("order_sub_status")).setValue(Status);
    rs.Update();
    modTrace::Trace(QStringLiteral("Save Order_Sub_Notes..."));
    rs.UpdateBatch(ado::adAffectAll);
}

void clsSalesOrderSave::cancelNotes()
{
    if (m_notes)
        m_notes->CancelBatch(ado::adAffectAll);
}
