#pragma once

// The main program's database unit: the session's connection, the routines
// every subsystem reads and writes through, the SQL dialect of the server and
// the names of the accounting product's posting interface. It extends the
// library's modDatabase (shared connection, value and field-type helpers).

#include "services/modDatabase.h"

#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace ado {
class Connection;
class Recordset;
}

namespace modDatabase {

// The data layer's converters and comparisons, under the names callers use.
using ado::BlankToCurrency;
using ado::BlankToNull;
using ado::BlankToNullCurrency;
using ado::NullToCurrency;
using ado::RecordsetHasChanges;
using ado::SQLTimestamp;
using ado::ValuesEqual;

// "KVN" after an Oracle-type connection string, "LDX" after an SQL Server one.
const QString& OwnSchema();
// Names the own schema of a connection opened elsewhere (the database tool).
void SetOwnSchema(const QString& schema);

// Opens the session's connection through the shaping provider with the
// installation's login; reports every failure itself and returns false.
// The variable receives a new connection in every case.
bool OpenConnection(std::unique_ptr<ado::Connection>& connection, const QString& connectionString);
// Shows text, or the standard text for the connection's failure when empty.
void ShowConnectionError(QString& text, ado::Connection* connection);

// The first column of the first row: Null for a NULL, Empty (invalid) when the
// query returns no row. Traces "DBGetField: " + the statement.
QVariant DBGetField(const QString& sql, ado::Connection* connection = nullptr);
// The same for a statement with "?" parameters, bound to the values in order.
QVariant DBGetField(const QString& sql, const QVariantList& values, ado::Connection* connection = nullptr);
// The next count values of a sequence ("Stock_Ledger_Id_Seq"), in rising
// order, drawn by one statement; none for a count of 0. Traces
// "NextSequenceValues: " + the statement.
QList<qint64> NextSequenceValues(const QString& sequence, int count, ado::Connection* connection = nullptr);
// Opens a statement with "?" parameters (bound to the values in order)
// read-only on the connection (the shared one when none is given).
void OpenWithValues(ado::Recordset& rs, const QString& sql, const QVariantList& values,
                    ado::Connection* connection = nullptr);
// Runs a statement; traces "Execute SQL: " + the statement. Returns the
// number of rows it changed.
qint64 ExecuteSQL(ado::Connection* connection, const QString& sql, int options = 0);
// Returns once the recordset is neither executing nor fetching; pending
// events are processed meanwhile (with the busy pointer when asked).
void WaitForRecordset(ado::Recordset& rs, bool busyPointer = true);
// Reopens a recordset saved with its pending changes and resynchronises the
// underlying values on the shared connection.
void RestoreRecordsetFromStream(ado::Recordset* rs, const QByteArray* stream);
// The same for a copy kept in memory (Recordset::SaveCopy).
void RestoreRecordsetFromCopy(ado::Recordset* rs, const ado::RecordsetCopy& copy);

// "Replace(expression, <two line breaks>, <one line break>)" in the Oracle dialect.
QString SQLRemoveBlankLines(const QString& expression);

// --- dialects -----------------------------------------------------------------
// True when the shared connection's "Data Provider" is SQLOLEDB (any case).
bool IsSQLServer();
// The seven blind replacements for SQL Server; unchanged on other servers.
QString ConvertSQL(const QString& sql);
// The replacements alone, whatever the server (what ConvertSQL applies).
QString ConvertSQLForSQLServer(const QString& sql);

// Posting interface names, decided at their first request and kept.
QString GetInterfaceSchema();
QString GetInvoiceHeaderTable();
QString GetInvoiceDetailTable();
QString GetInvoiceTotalsTable();
QString GetGRNIDetailTable();
QString GetGRNIProductTable();
QString GetGRNIFreightTable();
// Hundredths on SQL Server, units otherwise.
Money ScaleInterfaceAmount(Money amount);

} // namespace modDatabase
