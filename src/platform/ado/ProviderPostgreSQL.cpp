// PostgreSQL beneath a Connection: real schemas with search_path kvn, exact
// NUMERIC values (text with Qt's high-precision policy), plain transactions.

#include "platform/ado/ProviderBase.h"

#include <QSqlQuery>
#include <QTimeZone>

namespace ado {

namespace {

// Opening sets up the session in a fixed order: the connection settings, then the search path,
// which lets unqualified names resolve in kvn before public, then the time zone. A failure in
// either of the first two ends the open with one error.
class ProviderPostgreSQL final : public ProviderBase {
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    Dialect dialect() const override { return Dialect::PostgreSQL; }
    QString name() const override { return QStringLiteral("PostgreSQL Provider"); }
    QString qtDriver() const override { return QStringLiteral("QPSQL"); }
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    bool open(QSqlDatabase& db, const DataSource& source, const QString& user, const QString& password,
              ado::Errors& errs) override
    {
        auto fail = [&](const QSqlError& e) {
            Error err = toError(e, user, password);
            // A refused or failed open is always the provider's general error.
            err.Number = errors::adErrProviderGeneral;
            errs.append(err);
            return false;
        };
        // The timeout is joined to the entry's own options: "sslmode=require" becomes
        // "sslmode=require;connect_timeout=10", and empty options become the timeout alone.
        db.setHostName(source.host);
        db.setPort(source.port);
        db.setDatabaseName(source.dbname);
        db.setUserName(user);
        db.setPassword(password);
        // An unreachable server fails after ten seconds unless the entry says otherwise.
        db.setConnectOptions(source.options.contains(u"connect_timeout")
                                 ? source.options
                                 : (source.options.isEmpty() ? QString() : source.options + u';')
                                       + QStringLiteral("connect_timeout=10"));
        // Set before the first query is made, because a query takes its precision policy from the
        // connection when it is created.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open(user, password))
            return fail(db.lastError());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET search_path TO kvn, public")))
            return fail(q.lastError());
        // SYSDATE is the local time of the program's zone, as on the client.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        // The name goes into the statement as quoted text, so one with a quote in it is left out.
        // The result is not tested: a zone the server does not know leaves the session's zone as
        // it was and the connection open.
        if (!zone.isEmpty() && !zone.contains('\'') && zone != "UTC")
            q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone)));
        return true;
    }

    QVariant bindValue(const QVariant& value) const override { return commonBindValue(value); }

    bool isConnectionLost(const QSqlError& error) const override
    {
        if (error.type() == QSqlError::ConnectionError)
            return true;
        const QString state = error.nativeErrorCode();
        // SQLSTATE class 08 is a connection failure, and 57P covers cases such as a server
        // shutdown; 57014, a cancelled query, does not match.
        if (state.startsWith(u"08") || state.startsWith(u"57P"))
            return true;
        // A dropped connection can be reported without an SQLSTATE, so the words of the message
        // decide then.
        const QString text = error.databaseText() + u' ' + error.driverText();
        return text.contains(u"server closed the connection") || text.contains(u"no connection to the server")
               || text.contains(u"terminating connection") || text.contains(u"connection to server");
    }

    bool isIntegrityError(const QSqlError& error) const override
    {
        // Class 23 covers constraint errors, such as 23505 for a duplicate key.
        return error.nativeErrorCode().startsWith(u"23");
    }

    // PostgreSQL ends the transaction even when COMMIT fails, so nothing is left to roll back.
    bool transactionOpenAfterFailedCommit(const QSqlDatabase&) const override { return false; }
};

} // namespace

std::unique_ptr<ProviderBase> makePostgreSQLProvider() { return std::make_unique<ProviderPostgreSQL>(); }

} // namespace ado
