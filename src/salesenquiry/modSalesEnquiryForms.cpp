/*
 * Enters four enquiry windows in the forms registry, each under its class name with a function
 * that builds it, so registering creates no window.
 */
#include "salesenquiry/modSalesEnquiryForms.h"

#include "salesenquiry/frmIntrastat.h"
#include "salesenquiry/frmProductSalesEnquiry.h"
#include "salesenquiry/frmSalesOrderEnquiry.h"
#include "salesenquiry/frmSalesStatistics.h"
#include "shell/modForms.h"

namespace modSalesEnquiryForms {

void RegisterSalesEnquiryForms()
{
    // Each call of the function makes a new window, handed over as a plain QWidget pointer;
    // nothing here keeps or deletes it.
    modForms::RegisterForm(QStringLiteral("frmSalesOrderEnquiry"),
                           [] { return static_cast<QWidget*>(new frmSalesOrderEnquiry); });
    modForms::RegisterForm(QStringLiteral("frmProductSalesEnquiry"),
                           [] { return static_cast<QWidget*>(new frmProductSalesEnquiry); });
    modForms::RegisterForm(QStringLiteral("frmIntrastat"), [] { return static_cast<QWidget*>(new frmIntrastat); });
    modForms::RegisterForm(QStringLiteral("frmSalesStatistics"),
                           [] { return static_cast<QWidget*>(new frmSalesStatistics); });
}

} // namespace modSalesEnquiryForms
