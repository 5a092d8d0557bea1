#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ado {
class Connection;
}

// Sends rows to one table as multi-row INSERT statements with bound values
// (one round trip per batch instead of per row). The statement text of a
// full batch is the same every time, so the data layer prepares it once.
class BulkInsert {
public:
    BulkInsert(ado::Connection& connection, const QString& table, const QStringList& columns,
               int rowsPerStatement = 500);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in column order.
    void add(const QVariantList& row);
    // Sends the rows still waiting.
    void flush();
    qint64 rowsSent() const { return m_sent; }

private:
    QString statementFor(int rows) const;

    ado::Connection& m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    int m_pending = 0;
    qint64 m_sent = 0;
    QVariantList m_values;
    QString m_fullStatement;
};
