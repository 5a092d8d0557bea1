#include "stock/modStockForms.h"

#include "shell/modForms.h"
#include "stock/frmPickGroups.h"

namespace modStockForms {

void RegisterStockForms()
{
    modForms::RegisterForm(QStringLiteral("frmPickGroups"), [] { return static_cast<QWidget*>(new frmPickGroups); });
}

} // namespace modStockForms
