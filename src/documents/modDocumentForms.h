#pragma once

// Registers the document windows with the forms registry.

namespace modDocumentForms {

void RegisterDocumentForms();

} // namespace modDocumentForms
