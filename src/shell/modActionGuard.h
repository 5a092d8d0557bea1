#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace modActionGuard {

// How a window reports a failed action: the prompt before the error's number
// and description (empty: "Unable to complete the action."), the buttons and
// icon of the message, and what is undone first (a busy pointer).
struct Failure {
    QString prompt;
    int buttons = 48;
    std::function<void()> before;
};

// Runs one user action of a window: an error is traced under the window's
// and the action's name and shown through the window's message routine with
// its number and description; it never leaves the action.
void Run(QWidget& window, const char* action, const std::function<void()>& body);

// Replaces the window's report of a failed action (kept while the window lives).
void SetFailure(QWidget& window, Failure failure);

} // namespace modActionGuard
