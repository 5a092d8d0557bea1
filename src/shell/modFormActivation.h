#pragma once

// A window's Activate event: its MDI sub-window becoming the active one (and
// once when it is shown already active), or, for a window shown on its own,
// each activation of it.

#include <functional>

class QWidget;

namespace modFormActivation {

// Calls Activate at each activation of the window while it lives; the calls
// come from the event loop, never from inside the show.
void Watch(QWidget* form, std::function<void()> Activate);

} // namespace modFormActivation
