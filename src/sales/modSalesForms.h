#pragma once

// The windows of the sales order subsystem, registered by form name
// (modForms) so the main window's menu items for them are enabled.
namespace modSalesForms {

// Registers "frmSalesOrders".
void RegisterSalesForms();

} // namespace modSalesForms
