#pragma once

// The prepared statements a Connection keeps between runs. Statements that
// return no rows go back into the cache by themselves; on SQLite a query
// that Connection::run returned is given back here once its rows are read
// (on PostgreSQL such queries are dropped: the driver cannot run them again).
// Keyed by the statement as sent to the back end; emptied on Close and
// after a schema change; a statement that failed is never kept.

#include <QSqlQuery>

#include <memory>

struct sqlite3_stmt;

namespace ado {

class Connection;
class RowStore;

// Takes back a query that `connection.run` returned; queries it did not hand
// out, or handed out before a Close or a schema change, are dropped.
void recycleQuery(Connection& connection, QSqlQuery&& query);

// SQLite: a prepared statement of the SQLite text on the connection's handle,
// kept between uses (taken out while in use; finalized on Close and after a
// schema change). Null when it cannot be prepared (the handle's error says
// why). Given back with `ok` false after a failure, it is finalized.
sqlite3_stmt* takeSqliteStatement(Connection& connection, const QString& sql);
void giveBackSqliteStatement(Connection& connection, const QString& sql, sqlite3_stmt* statement, bool ok);

// SQLite: binds one value as Connection::bindValue gives it (Null, whole
// numbers, doubles, bytes, text; anything else as its text). With `kept`,
// text and bytes are bound in place: the caller keeps `value` unchanged
// until the statement is reset and its bindings cleared or bound again.
// Text of plain ASCII goes as its bytes (SQLite's own encoding, nothing
// for it to convert): with `kept` and `asciiRoom` (room for as many bytes
// as the text has characters, kept as long as `value`) they are written
// there and bound in place, else copied. Returns SQLite's result code.
int bindSqliteValue(sqlite3_stmt* stmt, int index, const QVariant& value, bool kept, char* asciiRoom = nullptr);

// SQLite: a value of the row a statement stands on, as Qt's driver gives it.
QVariant sqliteValue(sqlite3_stmt* stmt, int column);

// The fields (no rows) of a query of plain columns of one table whose
// condition is never true ("Select * From T Where 1=2", how an empty
// recordset to add rows to is opened), kept per connection like its
// statements, so that opening it again needs no round trip; null when none
// is kept.
bool neverReturnsRows(const QString& sql);
std::shared_ptr<const RowStore> keptEmptyShape(const Connection& connection, const QString& sql);
void keepEmptyShape(const Connection& connection, const QString& sql, std::shared_ptr<const RowStore> shape);

} // namespace ado
