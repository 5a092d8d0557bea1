// What the save reads of the window for a completion, and the window's
// members that have the save part write the invoice voucher, the
// cost-of-sales voucher and the stock issue inside the save's transaction.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "platform/ado/Recordset.h"

#include <QLineEdit>

Money frmSalesOrders::invoiceTotal() const { return Money::fromVariant(zqnoInvoiceTotal->Value()); }

Money frmSalesOrders::invoiceVAT() const { return Money::fromVariant(zqnoVAT->Value()); }

Money frmSalesOrders::freightCharged() const { return modDatabase::NullToCurrency(zqnoFreightCost->Value()); }

QString frmSalesOrders::poReference() const { return txtPORef->text(); }

int frmSalesOrders::destinationType() const { return m_customer->destinationType(); }

ado::Recordset& frmSalesOrders::deliveryRow() const { return *dbsOrderSub->Recordset(); }

void frmSalesOrders::WriteInvoicePostings()
{
    trace(QStringLiteral(": WIP"));
    m_save->writeInvoicePostings(*this);
}

void frmSalesOrders::WriteCostOfSalesVoucher()
{
    trace(QStringLiteral(": WCOS"));
    m_save->writeCostOfSalesVoucher(*this);
}

void frmSalesOrders::WriteStockIssue() { m_save->writeStockIssue(*this); }
