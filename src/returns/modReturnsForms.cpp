/*
 * Ties each form name to a function that makes a new window at every call and hands it back as a
 * plain QWidget.
 */
#include "returns/modReturnsForms.h"

#include "returns/frmReturnsEnquiry.h"
#include "returns/frmSalesReturns.h"
#include "shell/modForms.h"

namespace modReturnsForms {

void RegisterReturnsForms()
{
    modForms::RegisterForm(QStringLiteral("frmSalesReturns"), [] { return static_cast<QWidget*>(new frmSalesReturns); });
    modForms::RegisterForm(QStringLiteral("frmReturnsEnquiry"), [] { return static_cast<QWidget*>(new frmReturnsEnquiry); });
}

} // namespace modReturnsForms
