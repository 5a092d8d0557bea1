#pragma once

#include <functional>

class QString;
class ZqForm;

namespace modActionGuard {

// Runs one user action of a window: an error is traced under the window's
// and the action's name and shown through the window's message routine as
// "Unable to complete the action." with its number and description; it
// never leaves the action.
void Run(ZqForm& form, const QString& windowName, const char* action, const std::function<void()>& body);

} // namespace modActionGuard
