#pragma once

// Registers the stock control windows with the forms registry.

namespace modStockForms {

void RegisterStockForms();

} // namespace modStockForms
