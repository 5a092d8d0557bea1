#pragma once

// Registers the sales order lists and enquiries with the forms registry.

namespace modSalesEnquiryForms {

void RegisterSalesEnquiryForms();

} // namespace modSalesEnquiryForms
