#pragma once

#include <QSet>

// What a batch needs to know of a recordset's base table: the single table of
// a SELECT, its columns, key and nullability (read from the database).

#include <QString>
#include <QStringList>

#include <memory>

namespace ado {

class Connection;

struct TableInfo {
    QString name;            // as the statements write it ("KVN.Orders")
    QSet<QString> columns;     // folded to lower case
    QSet<QString> keyColumns;  // folded to lower case
    QSet<QString> notNull;     // folded to lower case
};

// The one base table of a SELECT (schema and table), empty when the statement
// reads more than one table, a derived table or no table.
bool singleBaseTable(const QString& select, QString* schema, QString* table);

// Columns and key of schema.table; null when the table is unknown.
std::shared_ptr<const TableInfo> tableInfo(Connection& connection, const QString& schema, const QString& table);

} // namespace ado
