#pragma once

// Registers the returns windows with the forms registry.

namespace modReturnsForms {

void RegisterReturnsForms();

} // namespace modReturnsForms
