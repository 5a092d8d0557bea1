#pragma once

#include <QDateTime>
#include <QVariant>

#include <cstdint>
#include <functional>

#include <memory>

namespace ado {
class Connection;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
}

// The library's database unit: the shared connection, the server's time and
// kind, and the value and field-type helpers of its controls (those of the
// data layer).
//
// Values: an invalid QVariant is Empty (never assigned); a valid QVariant
// holding no value (QVariant(QMetaType), as the data layer gives for a
// database NULL, or a nullptr) is Null.
namespace modDatabase {

// --- The shared connection --------------------------------------------------
ado::Connection* GetSharedConnection();
void SetSharedConnection(ado::Connection* connection);
// The server's date and time, read at most once a second: within a second of
// the last read every call returns that value unchanged. Raises the
// missing-object error (91) without a shared connection.
QDateTime GetServerDateTime();
// The database clock read now (no cached value), e.g. for stamps under a
// write lock; the read also renews the cached value.
QDateTime ReadServerDateTime();
int GetServerType();
// By the provider ("SQLOLEDB.1", "MSDAORA.1", or "MSDataShape.1" with its
// "Data Provider"), compared exactly.
int GetConnectionServerType(const ado::Connection& connection);
// Replaces the monotonic clock (milliseconds) the server-time cache ages by;
// an empty function restores the steady clock (tests).
void SetServerTimeClock(std::function<qint64()> clock);

bool IsEmpty(const QVariant& value);
bool IsNull(const QVariant& value);
// The Null value.
QVariant Null();

// ADO field type numbers.
bool IsNumericFieldType(int fieldType);
bool IsShortStringFieldType(int fieldType);
bool IsStringFieldType(int fieldType);

// Check-box state: 0 for Null, else 1 when the value reads as true.
int NullToBoolean(const QVariant& value);
// 0 for Null or Empty, else the value as a 32-bit integer.
int32_t NullToLong(const QVariant& value);
// Empty text for Null or Empty, else the value as text.
QString NullToString(const QVariant& value);

// Null matches only Null, Empty only Empty; values of one type compare by
// value (texts without regard to case unless CaseSensitive); values of
// different types compare by their texts, exactly.
bool ValuesMatch(const QVariant& Value1, const QVariant& Value2, bool CaseSensitive);

// A text for use inside an SQL string literal or a filter string: inner
// quotes doubled. SQLQuote gives the whole literal, quotes included.
QString EscapeSQLText(const QString& text);
QString SQLQuote(const QString& text);

// A clone with the source's lock type, filter and sort and its own current row.
ado::RecordsetPtr CloneRecordsetView(const ado::Recordset& source);

} // namespace modDatabase
