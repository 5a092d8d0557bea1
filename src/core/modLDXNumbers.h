#pragma once

// Document numbers drawn from the company's Control row. Every routine runs
// inside the caller's transaction on the shared connection: the increment
// locks the row until the caller commits or rolls back, so concurrent saves
// are served one after the other and a rolled-back save gives its number back.
// Outside a transaction every routine raises (the lock would end at once).

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace modLDX {

// orderNumber present ("0") asks for a new order number, invoiceNumber
// present for a new invoice number. With raiseErrors false a failure answers false.
bool AllocateOrderNumber(std::optional<QString>* orderNumber, std::optional<QString>* invoiceNumber, bool raiseErrors);
bool AllocatePONumber(QString& poNumber, bool raiseErrors);
bool AllocateReturnNumber(QString& returnNumber, QDateTime& returnDate, bool raiseErrors);
// The next voucher number of VOUCHER_NUMBER_OTHER (other) or VOUCHER_NUMBER_GRNI.
QString AllocateVoucherNumber(bool other);
// Locks the company's Control row without drawing a number. Raises outside a
// transaction and when the company has no Control row.
void LockControlRow();

// Replaces the database's clock that decides the year of year-prefixed
// numbers (read with the Control row locked); an empty function restores it (tests).
void SetNumberingClock(std::function<QDateTime()> clock);

// The prefix of order numbers in a year: "05" for "06" unless the system type is 2.
QString OrderNumberPrefix(const QString& yearDigits, int32_t systemType);

} // namespace modLDX
