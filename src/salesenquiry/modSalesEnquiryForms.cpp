#include "salesenquiry/modSalesEnquiryForms.h"

#include "salesenquiry/frmSalesOrderEnquiry.h"
#include "shell/modForms.h"

namespace modSalesEnquiryForms {

void RegisterSalesEnquiryForms()
{
    modForms::RegisterForm(QStringLiteral("frmSalesOrderEnquiry"),
                           [] { return static_cast<QWidget*>(new frmSalesOrderEnquiry); });
}

} // namespace modSalesEnquiryForms
