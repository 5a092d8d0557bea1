#include "stockenquiry/modStockEnquiryForms.h"

#include "shell/modForms.h"
#include "stockenquiry/frmStockEnquiry.h"
#include "stockenquiry/frmStockLedger.h"

namespace modStockEnquiryForms {

void RegisterStockEnquiryForms()
{
    modForms::RegisterForm(QStringLiteral("frmStockEnquiry"), [] { return static_cast<QWidget*>(new frmStockEnquiry); });
    modForms::RegisterForm(QStringLiteral("frmStockLedger"), [] { return static_cast<QWidget*>(new frmStockLedger); });
}

} // namespace modStockEnquiryForms
