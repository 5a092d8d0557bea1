#pragma once

// The windows of the customers and sales masters, registered with modForms
// under their form names (the main window enables their menu items).
namespace modCustomerForms {

void RegisterCustomerForms();

} // namespace modCustomerForms
