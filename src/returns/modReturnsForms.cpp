#include "returns/modReturnsForms.h"

#include "returns/frmSalesReturns.h"
#include "shell/modForms.h"

namespace modReturnsForms {

void RegisterReturnsForms()
{
    modForms::RegisterForm(QStringLiteral("frmSalesReturns"), [] { return static_cast<QWidget*>(new frmSalesReturns); });
}

} // namespace modReturnsForms
