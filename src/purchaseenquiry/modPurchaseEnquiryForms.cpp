/*
 * Enters the two purchase enquiry windows in the forms registry under their class names, each with
 * a factory that builds a new window on every call.
 */
#include "purchaseenquiry/modPurchaseEnquiryForms.h"

#include "purchaseenquiry/frmPOEnquiry.h"
#include "purchaseenquiry/frmStockAdvice.h"
#include "shell/modForms.h"

namespace modPurchaseEnquiryForms {

void RegisterPurchaseEnquiryForms()
{
    modForms::RegisterForm(QStringLiteral("frmPOEnquiry"), [] { return static_cast<QWidget*>(new frmPOEnquiry); });
    modForms::RegisterForm(QStringLiteral("frmStockAdvice"), [] { return static_cast<QWidget*>(new frmStockAdvice); });
}

} // namespace modPurchaseEnquiryForms
