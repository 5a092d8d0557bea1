#pragma once

// Registers the sales order lists and enquiries and the product sales
// enquiry with the forms registry.

namespace modSalesEnquiryForms {

void RegisterSalesEnquiryForms();

} // namespace modSalesEnquiryForms
