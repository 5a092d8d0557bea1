#pragma once

// The windows of products and product groups, registered with modForms
// under their form names (the main window enables their menu items).
namespace modProductForms {

void RegisterProductForms();

} // namespace modProductForms
