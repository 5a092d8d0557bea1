#include "products/modProductForms.h"

#include "products/frmProducts.h"
#include "shell/modForms.h"

namespace modProductForms {

void RegisterProductForms()
{
    modForms::RegisterForm(QStringLiteral("frmProducts"), [] { return static_cast<QWidget*>(new frmProducts); });
}

} // namespace modProductForms
