#pragma once

// An invoiced order sub of the given number of lines at two VAT rates
// (order sub 1, invoice 900001, completed), with the company's
// letterheads, written through the data layer.

#include <QString>

namespace ado {
class Connection;
}

namespace ldxbench {

void writeInvoiceOrder(ado::Connection& cn, const QString& company, const QString& Order, int Lines);

} // namespace ldxbench
