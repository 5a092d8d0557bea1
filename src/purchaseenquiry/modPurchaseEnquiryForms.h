#pragma once

// Registers the purchase order lists and enquiries with the forms registry.

namespace modPurchaseEnquiryForms {

void RegisterPurchaseEnquiryForms();

} // namespace modPurchaseEnquiryForms
