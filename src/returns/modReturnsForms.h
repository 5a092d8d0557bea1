#pragma once

// The windows of the sales returns subsystem, registered by form name
// (modForms) so the main window's menu items for them are enabled.
namespace modReturnsForms {

// Registers "frmSalesReturns" and "frmReturnsEnquiry".
void RegisterReturnsForms();

} // namespace modReturnsForms
