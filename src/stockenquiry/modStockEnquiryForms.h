#pragma once

// Registers the stock enquiry windows with the forms registry.

namespace modStockEnquiryForms {

void RegisterStockEnquiryForms();

} // namespace modStockEnquiryForms
