#pragma once

// Registers the purchasing windows with the forms registry (the main
// window enables their menu items).

namespace modPurchasingForms {

void RegisterPurchasingForms();

} // namespace modPurchasingForms
