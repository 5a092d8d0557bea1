#pragma once

// The invoiced order the document benchmarks print: the trading history's
// large invoice (GeneratorOptions::largeInvoiceLines), order sub 1, with the
// company's letterheads.

#include <QString>

namespace ado {
class Connection;
}

namespace ldxbench {

// The order number of the company's invoiced order sub 1 of `Lines` lines;
// adds the demo letterheads. Raises LdxError when the history has none.
QString invoicedOrder(ado::Connection& cn, const QString& company, int Lines);

} // namespace ldxbench
