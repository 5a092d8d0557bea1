#pragma once

// The demo company's letterheads: a header and a footer picture (PNG, drawn
// here) for each document type 1 to 4 in KVN.DOCUMENT_GRAPHICS.

#include <QByteArray>
#include <QString>

namespace ado {
class Connection;
}

namespace DemoLetterheads {

// The PNG of a document type's header (footer false) or footer.
QByteArray picture(int documentType, bool footer);

// Adds the eight rows of the company (any language: -1).
void add(ado::Connection& connection, const QString& company);

} // namespace DemoLetterheads
