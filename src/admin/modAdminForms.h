#pragma once

// The administration windows, registered with modForms under their form
// names (the main window enables their menu items).
namespace modAdminForms {

void RegisterAdminForms();

} // namespace modAdminForms
