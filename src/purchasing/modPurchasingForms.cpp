/*
 * Ties the three purchasing windows to their names in the forms registry, each through a small
 * function that builds a new window when it is called, so registering alone creates none.
 */
#include "purchasing/modPurchasingForms.h"

#include "purchasing/frmPOBuyers.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmSuppliers.h"
#include "shell/modForms.h"

namespace modPurchasingForms {

void RegisterPurchasingForms()
{
    modForms::RegisterForm(QStringLiteral("frmSuppliers"), [] { return static_cast<QWidget*>(new frmSuppliers); });
    modForms::RegisterForm(QStringLiteral("frmPOBuyers"), [] { return static_cast<QWidget*>(new frmPOBuyers); });
    modForms::RegisterForm(QStringLiteral("frmPurchOrders"), [] { return static_cast<QWidget*>(new frmPurchOrders); });
}

} // namespace modPurchasingForms
