#pragma once

// Registers the document windows with the forms registry, and the one route
// by which a document window is run for a source window.

#include <QString>

#include <functional>

class IDocumentSource;
class QWidget;

namespace modDocumentForms {

void RegisterDocumentForms();

enum class RunResult {
    NotAvailable, // the form is not registered
    CannotOpen,   // its window has no such open member
    NotShown,     // opened, nothing to wait for
    Shown         // shown and waited for
};

// Runs a document window for the source: the source window disabled, a new
// window of the form made by name (tests register doubles), opened through
// `open` (which sets `opened`, and answers false when the window has no such
// member) and, when it opened, waited for on a local event loop until its
// bool property turns true (on the property's notify signal) or the window
// goes. Then, also when an error passes through (raised again), the window
// is unloaded and released and the source window enabled and active again.
RunResult RunDocumentWindow(IDocumentSource& Source, const QString& FormName, const char* Property,
                            const std::function<bool(QWidget* form, bool& opened)>& open);

} // namespace modDocumentForms
