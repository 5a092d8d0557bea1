#include "stockenquiry/modStockEnquiryForms.h"

#include "shell/modForms.h"
#include "stockenquiry/frmStockEnquiry.h"

namespace modStockEnquiryForms {

void RegisterStockEnquiryForms()
{
    modForms::RegisterForm(QStringLiteral("frmStockEnquiry"), [] { return static_cast<QWidget*>(new frmStockEnquiry); });
}

} // namespace modStockEnquiryForms
