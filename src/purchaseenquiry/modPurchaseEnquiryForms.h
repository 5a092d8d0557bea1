#pragma once

// Registers the purchase order lists and enquiries and the stock buying
// advice with the forms registry.

namespace modPurchaseEnquiryForms {

void RegisterPurchaseEnquiryForms();

} // namespace modPurchaseEnquiryForms
