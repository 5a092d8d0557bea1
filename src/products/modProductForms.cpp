/*
 * Hands modForms one factory for each product window, keyed by form name; a factory call makes a
 * new window without a parent, and registering builds none.
 */
#include "products/modProductForms.h"

#include "products/frmProducts.h"
#include "products/frmProductGroupStkAccs.h"
#include "products/frmProductGroups.h"
#include "products/frmProductsPopup.h"
#include "shell/modForms.h"

namespace modProductForms {

void RegisterProductForms()
{
    // The cast gives the lambda the return type QWidget*, whichever window class it creates.
    modForms::RegisterForm(QStringLiteral("frmProducts"), [] { return static_cast<QWidget*>(new frmProducts); });
    modForms::RegisterForm(QStringLiteral("frmProductGroups"), [] { return static_cast<QWidget*>(new frmProductGroups); });
    modForms::RegisterForm(QStringLiteral("frmProductGroupStkAccs"),
                           [] { return static_cast<QWidget*>(new frmProductGroupStkAccs); });
    modForms::RegisterForm(QStringLiteral("frmProductsPopup"), [] { return static_cast<QWidget*>(new frmProductsPopup); });
}

} // namespace modProductForms
