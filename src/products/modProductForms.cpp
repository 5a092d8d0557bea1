#include "products/modProductForms.h"

#include "products/frmProducts.h"
#include "products/frmProductsPopup.h"
#include "shell/modForms.h"

namespace modProductForms {

void RegisterProductForms()
{
    modForms::RegisterForm(QStringLiteral("frmProducts"), [] { return static_cast<QWidget*>(new frmProducts); });
    modForms::RegisterForm(QStringLiteral("frmProductsPopup"), [] { return static_cast<QWidget*>(new frmProductsPopup); });
}

} // namespace modProductForms
