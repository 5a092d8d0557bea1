/*
 * Ties the form names of the stock enquiry windows to functions that create them, so that a window
 * can be opened by its name.
 */
#include "stockenquiry/modStockEnquiryForms.h"

#include "shell/modForms.h"
#include "stockenquiry/frmStockAdjustmentsArchive.h"
#include "stockenquiry/frmStockBalances.h"
#include "stockenquiry/frmStockEnquiry.h"
#include "stockenquiry/frmStockLedger.h"
#include "stockenquiry/frmStockQuantities.h"

namespace modStockEnquiryForms {

void RegisterStockEnquiryForms()
{
    // Each call of a factory makes a new window without a parent. The name must match the text
    // callers ask for, and the cast gives each lambda the common return type QWidget*.
    modForms::RegisterForm(QStringLiteral("frmStockEnquiry"), [] { return static_cast<QWidget*>(new frmStockEnquiry); });
    modForms::RegisterForm(QStringLiteral("frmStockLedger"), [] { return static_cast<QWidget*>(new frmStockLedger); });
    modForms::RegisterForm(QStringLiteral("frmStockBalances"), [] { return static_cast<QWidget*>(new frmStockBalances); });
    modForms::RegisterForm(QStringLiteral("frmStockQuantities"), [] { return static_cast<QWidget*>(new frmStockQuantities); });
    modForms::RegisterForm(QStringLiteral("frmStockAdjustmentsArchive"),
                           [] { return static_cast<QWidget*>(new frmStockAdjustmentsArchive); });
}

} // namespace modStockEnquiryForms
