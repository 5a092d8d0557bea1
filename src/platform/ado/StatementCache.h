#pragma once

// The prepared statements a Connection keeps between runs. Statements that
// return no rows go back into the cache by themselves; on SQLite a query
// that Connection::run returned is given back here once its rows are read
// (on PostgreSQL such queries are dropped: the driver cannot run them again).
// Keyed by the statement as sent to the back end; emptied on Close and
// after a schema change; a statement that failed is never kept.

#include <QSqlQuery>

namespace ado {

class Connection;

// Takes back a query that `connection.run` returned; queries it did not hand
// out, or handed out before a Close or a schema change, are dropped.
void recycleQuery(Connection& connection, QSqlQuery&& query);

} // namespace ado
