// The stock the save of a sales order relies on, through the save part: the
// stock ledger of the sales issue from the delivery's warehouse and the
// check of the lines; a shortage is shown with the lines on the products page.

#include "sales/frmSalesOrders.h"

#include "controls/binding/ZqDropdown.h"
#include "services/modDatabase.h"

bool frmSalesOrders::PrepareStockIssue(const ado::RecordsetPtr& Lines)
{
    trace(QStringLiteral(": SHM"));
    return m_save->prepareStockIssue(int32_t(modDatabase::NullToLong(zqddWarehouse->BoundValue())), Lines);
}

bool frmSalesOrders::CheckStockAvailability(QString& Message)
{
    trace(QStringLiteral(": SS"));
    return m_save->checkStockAvailability(*this, Message);
}

void frmSalesOrders::reportStockShortage(const QString& Prompt)
{
    GoToPage(QStringLiteral("OrderWhat"));
    message(Prompt);
}
