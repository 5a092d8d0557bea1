#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace ado {
class Connection;
}

// Sends rows to one table as multi-row INSERT statements with bound values
// (one round trip per batch instead of per row), inside the caller's
// transaction. The statement of a full batch is prepared once. On SQLite a
// single-row statement, prepared once, runs on the connection's own handle,
// one step per row, which spares the per-value cost of the Qt binding layer
// and the statement journal of a multi-row statement; on PostgreSQL a batch
// is one COPY on the connection's own handle, which spares the server the
// parsing of a statement of thousands of values. Values are converted as
// the data layer binds them (Money as its exact number, dates as the stored
// text), and the back end reads each as it reads the statement's literal.
class BulkInsert {
public:
    // Native: the back end's own way above; Statements: the INSERT statements
    // on every back end (what the native ways are compared with).
    enum class Way { Native, Statements };
    BulkInsert(ado::Connection& connection, const QString& table, const QStringList& columns,
               int rowsPerStatement = 250, Way way = Way::Native);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in column order.
    void add(const QVariantList& row);
    // Sends the rows still waiting.
    void flush();
    qint64 rowsSent() const { return m_sent; }

private:
    struct Native;
    QString statementFor(int rows) const;
    void sendNative(int rows);
    void sendCopy(int rows);

    ado::Connection& m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    int m_pending = 0;
    qint64 m_sent = 0;
    QVariantList m_values;
    QString m_fullStatement;
    std::unique_ptr<Native> m_native;
    void* m_pg = nullptr;  // the PostgreSQL handle (PGconn) for COPY
    QByteArray m_copyStatement;
};
