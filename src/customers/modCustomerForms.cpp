#include "customers/modCustomerForms.h"

#include "customers/frmProductPriceBands.h"
#include "shell/modForms.h"

namespace modCustomerForms {

void RegisterCustomerForms()
{
    modForms::RegisterForm(QStringLiteral("frmProductPriceBands"), [] { return new frmProductPriceBands; });
}

} // namespace modCustomerForms
