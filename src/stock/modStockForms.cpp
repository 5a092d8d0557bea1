/*
 * Gives the forms registry a name and a creating function for each of four stock windows; a window
 * is built when its function is called, not at registration, and gets no parent there.
 */
#include "stock/modStockForms.h"

#include "shell/modForms.h"
#include "stock/frmPickGroups.h"
#include "stock/frmWarehouses.h"
#include "stock/frmStockCount.h"
#include "stock/frmStockMovement.h"

namespace modStockForms {

void RegisterStockForms()
{
    modForms::RegisterForm(QStringLiteral("frmPickGroups"), [] { return static_cast<QWidget*>(new frmPickGroups); });
    modForms::RegisterForm(QStringLiteral("frmWarehouses"), [] { return static_cast<QWidget*>(new frmWarehouses); });
    modForms::RegisterForm(QStringLiteral("frmStockCount"), [] { return static_cast<QWidget*>(new frmStockCount); });
    modForms::RegisterForm(QStringLiteral("frmStockMovement"), [] { return static_cast<QWidget*>(new frmStockMovement); });
}

} // namespace modStockForms
