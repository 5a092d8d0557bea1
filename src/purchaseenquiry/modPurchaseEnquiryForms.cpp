#include "purchaseenquiry/modPurchaseEnquiryForms.h"

#include "purchaseenquiry/frmPOEnquiry.h"
#include "shell/modForms.h"

namespace modPurchaseEnquiryForms {

void RegisterPurchaseEnquiryForms()
{
    modForms::RegisterForm(QStringLiteral("frmPOEnquiry"), [] { return static_cast<QWidget*>(new frmPOEnquiry); });
}

} // namespace modPurchaseEnquiryForms
