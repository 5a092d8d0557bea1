#include "customers/modCustomerForms.h"

#include "customers/frmProductPriceBands.h"
#include "customers/frmAddressLines.h"
#include "customers/frmBuyerContact.h"
#include "shell/modForms.h"

namespace modCustomerForms {

void RegisterCustomerForms()
{
    modForms::RegisterForm(QStringLiteral("frmProductPriceBands"), [] { return new frmProductPriceBands; });
    // Pop-ups, opened by their owners (no menu items).
    modForms::RegisterForm(QStringLiteral("frmAddressLines"), [] { return new frmAddressLines; });
    modForms::RegisterForm(QStringLiteral("frmBuyerContact"), [] { return new frmBuyerContact; });
}

} // namespace modCustomerForms
