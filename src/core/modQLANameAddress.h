#pragma once

// The accounting product's name-and-address text (lines separated by ":")
// turned into an address block.

#include <QString>
#include <QVariant>

#include <array>

namespace modQLANameAddress {

// The address block (lines joined by CR LF) of the text, with a "P.O. BOX"
// line after the name, the postcode as the last line unless the text holds
// it already, at most seven lines (also written to lines; lines past the
// text's keep their values) and, for a foreign country, its accounting name.
// A Null or invalid PO box, postcode or country counts as absent. Text
// comparisons ignore letter case.
QString SplitNameAddress(const QString& nameAddress, const QVariant& poBox, const QVariant& postcode,
                         std::array<QString, 7>& lines, const QString& separator = QStringLiteral(":"),
                         const QVariant& country = QVariant());

} // namespace modQLANameAddress
