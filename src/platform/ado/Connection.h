#pragma once

// A database connection in the shape callers know from ADO: a connection
// string with properties, Open/Close/State, Execute, transactions, the Errors
// of the last failure and an execute-complete notification.
//
// Connection strings:
//   "Provider=MSDataShape;Data Provider=MSDAORA;Data Source=ALIAS;" (or the same
//   without the shaping provider) opens the database that ALIAS names in the
//   connections file (see ConnectionsFile.h); "User Id" and "Password" are taken
//   from the properties (set them after the connection string) or the string.
//   "Data Provider=SQLOLEDB" (or "Provider=SQLOLEDB") is recognised and fails to
//   open: no SQL Server driver is installed here.
// After a successful open, Provider reads with its version ("MSDataShape.1",
// "MSDAORA.1"), as the type tests of the shared connection expect.
//
// Every statement goes through the Oracle-dialect rewrite of the back end
// (SqlRewrite.h); the rewrite of a text is cached, and statements with bound
// parameters are prepared once per text.

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Errors.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace ado {

class ProviderBase;
struct RewrittenSql;
struct StatementFields;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // --- ADO members ---------------------------------------------------------
    // As set; once open without its "Password" part.
    QString ConnectionString() const;
    // Parses "key=value;..." into the properties; raises adErrObjectOpen when open.
    void setConnectionString(const QString& text);
    // The "Provider" of the connection string (with its version once open).
    QString Provider() const;
    // Dynamic properties, names compared without letter case ("Data Source",
    // "Initial Catalog", "Data Provider", "User Id", "Password"). Unknown names
    // read as empty text.
    QString Properties(const QString& name) const;
    bool hasProperty(const QString& name) const;
    void setProperties(const QString& name, const QString& value);

    CursorLocationEnum CursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(CursorLocationEnum location) { m_cursorLocation = location; }

    // Raises LdxError (the first provider error) and fills Errors on failure.
    void Open();
    void Close();
    ObjectStateEnum State() const;

    // Runs a statement (or a Begin ... End; block) written in the Oracle dialect;
    // returns the number of rows affected (-1 when the statement returns rows).
    qint64 Execute(const QString& commandText, int options = adCmdText);

    // Transactions: one level (a nested BeginTrans raises adErrTransactionExists).
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const { return m_inTransaction; }
    // How many transactions BeginTrans has begun on this connection.
    quint64 transactionSerial() const { return m_transactionSerial; }

    ado::Errors& Errors() { return m_errors; }
    const ado::Errors& Errors() const { return m_errors; }

    // --- Hooks for recordsets and commands -----------------------------------
    // (QSqlQuery, QSqlDatabase and RewrittenSql are declared here only: a
    // caller that runs statements includes <QSqlQuery> or SqlRewrite.h.)
    Backend backend() const { return m_backend; }
    // The open Qt Sql connection (invalid while closed).
    QSqlDatabase database() const;
    // The name of the open Qt Sql connection (empty while closed).
    const QString& connectionName() const { return m_connectionName; }
    // The SQLite handle (for sqlite3_column_decltype); null on other back ends.
    sqlite3* sqliteHandle() const;

    // The statement rewritten for this back end (cached by text). Raises
    // LdxError with the statement in its text for an unknown construct.
    const RewrittenSql& rewrite(const QString& oracleSql);

    // Runs one Oracle-dialect statement with positional values. A statement that
    // returns rows gives its executed, forward-only query, positioned before its
    // first row and owned by the caller; other statements give an inactive query
    // (the count is lastRecordsAffected()). Values may be Money, dates, Null (an
    // invalid or null QVariant) and plain values. Parameterised statements that
    // return no rows stay prepared, once per text. A block runs its statements in
    // order. On failure fills Errors, notifies ExecuteComplete with the error
    // (when notify) and raises it.
    QSqlQuery run(const QString& oracleSql, const QVariantList& values = {}, bool notify = true);

    // SQLite: runs one Oracle-dialect statement that returns rows on a
    // statement kept prepared on the handle, past Qt's driver (which works
    // out its fields and copies its first row at every run): bound as the
    // driver binds, stepped once (*hasRow tells whether a row stands) and
    // notified as run() does; on failure as run(). The caller reads the rows
    // and gives the statement back (giveBackSqliteStatement) under *sql, its
    // text as sent. Null, with nothing run, where run() takes the statement:
    // another back end, a block, a statement that returns no rows, one that
    // does not rewrite or prepare (run() reports why).
    sqlite3_stmt* runSqlite(const QString& oracleSql, const QVariantList& values, QString* sql, bool* hasRow);

    // The fields of a statement's rows as its first open worked them out
    // (see loadRows), kept by the statement's text until Close or a schema
    // change; null when none is kept.
    std::shared_ptr<const StatementFields> statementFields(const QString& select) const;
    void keepStatementFields(const QString& select, std::shared_ptr<const StatementFields> fields);

    // Rows affected by the last run (-1 for a query).
    qint64 lastRecordsAffected() const { return m_lastAffected; }

    // The value as the back end's driver should bind it (Money as exact text,
    // dates as the back end stores them, Null and empty text as a typed null).
    QVariant bindValue(const QVariant& value) const;

    // Converts a driver error: fills Errors with it and returns the LdxError to
    // raise (lost or refused connections: 0x80004005 with the driver's text).
    LdxError providerError(const QSqlError& error, const QString& statement);
    // True when the error means the connection is gone.
    bool isConnectionLost(const QSqlError& error) const;

    // Sends ExecuteComplete (status adStatusOK when error.Number is 0).
    void notifyExecuteComplete(qint64 recordsAffected, const ado::Error& error, const QString& commandText);

    // A new open connection with the same settings, owned by the caller and
    // used on the calling thread (asynchronous opens on a worker thread).
    std::unique_ptr<Connection> openSibling() const;

    // What the recordsets' own units keep for this connection (the tables'
    // descriptions, named chapters; see ConnectionKept.h): it goes with the
    // connection.
    struct Kept;
    Kept& kept() const { return *m_kept; }

signals:
    // After every statement or recordset run on the connection.
    void ExecuteComplete(qint64 RecordsAffected, const ado::Error& pError, int adStatus,
                         const QString& CommandText);

private:
    // The rewrites, prepared statements and queries kept between runs, and
    // how the transactions ended; reached by the statement cache's functions
    // through CachesOf.
    struct Caches;
    friend struct CachesOf;
    // A rewrite as kept, with what each of its statements needs at every run.
    struct CachedRewrite;
    const CachedRewrite& cachedRewrite(const QString& oracleSql);
    void requireOpen(const char* member) const;
    [[noreturn]] void raise(const Error& error, const QString& commandText, bool notify);
    QSqlQuery runOne(const QString& sql, size_t hash, const QString& original, const QVariantList& values,
                     bool notify, qint64* affected);
    void execControl(const QString& sql, const char* member);

    QString m_connectionString;
    QList<QPair<QString, QString>> m_properties;
    CursorLocationEnum m_cursorLocation = adUseServer;
    Backend m_backend = Backend::None;
    bool m_open = false;
    // The SQLite handle of the open connection, taken once at the open.
    sqlite3* m_sqliteHandle = nullptr;
    bool m_inTransaction = false;
    quint64 m_transactionSerial = 0;
    qint64 m_lastAffected = -1;
    QString m_versionedProvider;
    QString m_connectionName;
    std::unique_ptr<ProviderBase> m_provider;
    ado::Errors m_errors;
    std::unique_ptr<Caches> m_caches;
    std::unique_ptr<Kept> m_kept;
};

} // namespace ado
