#include "customers/modCustomerForms.h"

#include "customers/frmProductPriceBands.h"
#include "customers/frmAccountsList.h"
#include "customers/frmAddressEdit.h"
#include "customers/frmFreightCharges.h"
#include "shell/modForms.h"

namespace modCustomerForms {

void RegisterCustomerForms()
{
    modForms::RegisterForm(QStringLiteral("frmProductPriceBands"), [] { return new frmProductPriceBands; });
    modForms::RegisterForm(QStringLiteral("frmFreightCharges"), [] { return new frmFreightCharges; });
    modForms::RegisterForm(QStringLiteral("frmAccountsList"), [] { return new frmAccountsList; });
    modForms::RegisterForm(QStringLiteral("frmAddressEdit"), [] { return new frmAddressEdit; });
}

} // namespace modCustomerForms
