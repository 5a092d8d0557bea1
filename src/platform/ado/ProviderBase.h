#pragma once

// The back end beneath a Connection: how it opens, begins transactions,
// binds values and reports errors. One class per back end.

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/Errors.h"
#include "platform/ado/SqlRewrite.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <memory>

namespace ado {

class ProviderBase {
public:
    virtual ~ProviderBase() = default;
    virtual Backend backend() const = 0;
    virtual Dialect dialect() const = 0;
    // The Source of the provider's errors.
    virtual QString name() const = 0;
    // Opens `db` (already added under its connection name); on failure fills
    // `errors` and returns false. `user`/`password` never go into error texts.
    virtual bool open(QSqlDatabase& db, const DataSource& source, const QString& user,
                      const QString& password, ado::Errors& errors) = 0;
    virtual QString qtDriver() const = 0;
    virtual QString beginStatement() const = 0;
    virtual QVariant bindValue(const QVariant& value) const = 0;
    virtual bool isConnectionLost(const QSqlError& error) const = 0;
    virtual bool isIntegrityError(const QSqlError& error) const = 0;
    // Whether a transaction is still open after a failed COMMIT.
    virtual bool transactionOpenAfterFailedCommit(const QSqlDatabase& db) const = 0;
    // Before the driver closes `db`: statements the provider holds are let go.
    virtual void closing(const QSqlDatabase& db) { Q_UNUSED(db); }

    // The ADO-style error of a driver error (credentials removed from the text).
    Error toError(const QSqlError& error, const QString& user = {}, const QString& password = {}) const;
    static QString scrub(QString text, const QString& user, const QString& password);
    // Values every back end binds the same way: Money as exact text, booleans
    // as 0/1, dates as "yyyy-MM-dd HH:mm:ss" text, empty text as Null (as Oracle).
    static QVariant commonBindValue(const QVariant& value);
    // "yyyy-MM-dd HH:mm:ss", the form dates are stored and bound in.
    static QString storedDateText(QDate date, QTime time);
};

std::unique_ptr<ProviderBase> makeSQLiteProvider();
std::unique_ptr<ProviderBase> makePostgreSQLProvider();

// The SQL Server provider is recognised but has no driver here: it fills
// `errors` with the provider's error and never opens.
void sqlServerOpenErrors(ado::Errors& errors);

} // namespace ado

struct sqlite3;
namespace ado {
// The raw handle of a Qt SQLite connection; null for other drivers.
sqlite3* sqliteHandleOf(const QSqlDatabase& db);
} // namespace ado
