// What a completed delivery writes inside the save's transaction: the
// invoice voucher, the cost-of-sales voucher and the stock issue. Nothing is
// caught here: every error reaches the save, which rolls back.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAInvoicePosting.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

#include <QLineEdit>

namespace {

// The invoice number and date of the delivery row as the save has just written them.
void invoiceOfRow(DataBindingSource* source, QString& number, QDate& date)
{
    ado::Recordset& row = *source->Recordset();
    number = modDatabase::NullToString(row.Fields(QStringLiteral("Invoice_Number")).Value()).trimmed();
    const QVariant at = row.Fields(QStringLiteral("Invoice_Date")).Value();
    date = modDatabase::IsNull(at) ? QDate() : at.toDateTime().date();
}

} // namespace

void frmSalesOrders::WriteInvoicePostings()
{
    trace(QStringLiteral(": WIP"));
    const Money total = Money::fromVariant(zqnoInvoiceTotal->Value());
    if (total.isZero())
        return;
    // An empty freight box is no freight.
    const Money freight = modDatabase::NullToCurrency(zqnoFreightCost->Value());
    QString freightCode;
    if (!freight.isZero()) {
        // Rates are compared as money: a single-precision rate such as 5.1
        // has no exact binary form.
        const Money rate = Money::fromDouble(CalcVAT->FreightRate());
        ado::RecordsetPtr lines = mrsOrderSubLines->Clone();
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
    invoiceOfRow(dbsOrderSub, invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA Postings..."));
    clsQLAInvoicePosting posting;
    posting.WriteHeader(1, customerAccount(), OrderFormatted(), invoiceDate, invoiceNumber, txtPORef->text());
    modTrace::Trace(QStringLiteral("...Header saved..."));
    ado::RecordsetPtr lines = mrsOrderSubLines->Clone();
    posting.WriteDetail(lines.get(), freight, freightCode, CalcVAT->FreightAmount(), nullptr);
    modTrace::Trace(QStringLiteral("...Detail saved..."));
    posting.WriteTotals(m_customer->destinationType(), total, Money::fromVariant(zqnoVAT->Value()));
    modTrace::Trace(QStringLiteral("...Totals saved."));
}

void frmSalesOrders::WriteCostOfSalesVoucher()
{
    trace(QStringLiteral(": WCOS"));
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    ado::RecordsetPtr lines = mrsOrderSubLines->Clone();
    if (!StockLedger->StockHasValue(*lines))
        return;
    QString invoiceNumber;
    QDate invoiceDate;
    invoiceOfRow(dbsOrderSub, invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA GPV Postings..."));
    clsQLAGPVPosting posting;
    posting.WriteHeader(this, 1, invoiceDate, invoiceNumber, OrderFormatted(), 1);
    modTrace::Trace(QStringLiteral("...Header saved..."));
    lines = mrsOrderSubLines->Clone();
    posting.WriteCostOfSales(lines.get(), nullptr);
    modTrace::Trace(QStringLiteral("...Cost of Sales saved."));
}

void frmSalesOrders::WriteStockIssue()
{
    modTrace::Trace(QStringLiteral("Writing to Stock Ledger..."));
    StockLedger->setOrderNumber(OrderFormatted());
    StockLedger->setVoucherNumber(InvoiceNumber());
    ado::RecordsetPtr lines = mrsOrderSubLines->Clone();
    StockLedger->UpdateFromRs(*lines);
    modTrace::Trace(QStringLiteral("...Stock Ledger Saved."));
}
