/*
 * Registers a factory under the form's name; each call of it creates a new window.
 */
#include "sales/modSalesForms.h"

#include "sales/frmSalesOrders.h"
#include "shell/modForms.h"

namespace modSalesForms {

void RegisterSalesForms()
{
    modForms::RegisterForm(QStringLiteral("frmSalesOrders"), [] { return static_cast<QWidget*>(new frmSalesOrders); });
}

} // namespace modSalesForms
