/*
 * Gives modForms a form name and a creating lambda for each customer and sales master window, so
 * that other units can ask for a window by name without including its class.
 */
#include "customers/modCustomerForms.h"

#include "customers/frmProductPriceBands.h"
#include "customers/frmAddressLines.h"
#include "customers/frmBuyerContact.h"
#include "customers/frmAccountsList.h"
#include "customers/frmAddressEdit.h"
#include "customers/frmFreightCharges.h"
#include "customers/frmCustomerData.h"
#include "shell/modForms.h"

namespace modCustomerForms {

void RegisterCustomerForms()
{
    // The lambda captures nothing and calls new without a parent, so whoever runs it receives a
    // fresh window and has to see to its ownership.
    modForms::RegisterForm(QStringLiteral("frmProductPriceBands"), [] { return new frmProductPriceBands; });
    // Pop-ups, opened by their owners (no menu items).
    modForms::RegisterForm(QStringLiteral("frmAddressLines"), [] { return new frmAddressLines; });
    modForms::RegisterForm(QStringLiteral("frmBuyerContact"), [] { return new frmBuyerContact; });
    modForms::RegisterForm(QStringLiteral("frmFreightCharges"), [] { return new frmFreightCharges; });
    modForms::RegisterForm(QStringLiteral("frmAccountsList"), [] { return new frmAccountsList; });
    modForms::RegisterForm(QStringLiteral("frmAddressEdit"), [] { return new frmAddressEdit; });
    modForms::RegisterForm(QStringLiteral("frmCustomerData"), [] { return new frmCustomerData; });
}

} // namespace modCustomerForms
