/*
 * Keeps one shared connection for the process and answers from it which kind of server is behind
 * it and what time that server shows. GetServerDateTime returns the cached reading while it is
 * fresh and otherwise falls through to ReadServerDateTime, which queries the server and renews the
 * cache. Both work on the same function-local SharedConnection, so SetSharedConnection has to come
 * before either of them. The server kind is derived from the connection's provider and decides the
 * SQL that asks for the time. The value, field-type and quoting helpers at the end pass their
 * arguments on to the ado and sqltext layers.
 */
#include "services/modDatabase.h"

#include "services/clsDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"
#include "platform/base/SqlText.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlQuery>


namespace modDatabase {

namespace {

constexpr int32_t ErrObjectMissing = 91;

// Marked noreturn, so a caller may dereference its connection pointer right after the null check
// without an else branch.
[[noreturn]] void objectMissing(const char* member)
{
    throw LdxError(ErrObjectMissing, QLatin1StringView(member),
                   QStringLiteral("Object variable or With block variable not set"));
}

struct SharedConnection {
    // Not owned: the QPointer turns null by itself when the connection object is destroyed, and
    // callers then get the missing-object error instead of a dangling pointer.
    QPointer<ado::Connection> connection;
    // The last server-time read: on which open connection, when, what.
    QString readOn;
    // Milliseconds as given by now(); only the difference from a later now() has a meaning, not
    // the number itself.
    qint64 readAt = 0;
    QDateTime value;
    std::function<qint64()> clock;
};

SharedConnection& shared()
{
    static SharedConnection s;
    return s;
}

qint64 now()
{
    // A clock that was set takes precedence; otherwise the time counts from the first call that
    // reaches the timer below.
    if (shared().clock)
        return shared().clock();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QDateTime toDateTime(const QVariant& v)
{
    // A driver may deliver the time as a real date or as text. Text is tried with a blank between
    // date and time first, then as ISO; text that fits neither gives an invalid QDateTime.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    return d;
}

} // namespace

ado::Connection* GetSharedConnection() { return shared().connection; }

void SetSharedConnection(ado::Connection* connection) { shared().connection = connection; }

void SetServerTimeClock(std::function<qint64()> clock) { shared().clock = std::move(clock); }

QDateTime GetServerDateTime()
{
    SharedConnection& s = shared();
    ado::Connection* cn = s.connection;
    if (!cn)
        objectMissing("clsDatabase.ServerDateTime");
    // The connection's Qt name changes with every open, so a closed and
    // reopened or replaced connection is read afresh.
    const QString openName = cn->State() == ado::adStateOpen ? cn->connectionName() : QString();
    // With a reading at 5000, a call at 6000 still gets the cached value and a call at 6001 reads
    // again. A connection that is not open has an empty name here and so never uses the cache.
    if (!openName.isEmpty() && openName == s.readOn && now() - s.readAt <= 1000)
        return s.value;
    return ReadServerDateTime();
}

QDateTime ReadServerDateTime()
{
    SharedConnection& s = shared();
    ado::Connection* cn = s.connection;
    if (!cn)
        objectMissing("clsDatabase.ServerDateTime");
    // Taken before the query, so the time the query itself needs counts towards the age of the
    // cached value.
    const qint64 t = now();
    // Any kind other than SQL Server, ST_Unknown included, is asked in the Oracle form.
    const QString sql = GetConnectionServerType(*cn) == ST_SQLServer ? QStringLiteral("Select GetDate()")
                                                                     : QStringLiteral("Select SysDate From Dual");
    QSqlQuery q = cn->run(sql);
    const QDateTime value = q.next() ? toDateTime(q.value(0)) : QDateTime();
    s.value = value;
    // Noted after the query has run. If the connection is not open by then, the empty name keeps
    // the next GetServerDateTime from using this value.
    s.readOn = cn->State() == ado::adStateOpen ? cn->connectionName() : QString();
    s.readAt = t;
    return value;
}

int GetServerType()
{
    ado::Connection* cn = shared().connection;
    if (!cn)
        objectMissing("clsDatabase.ServerType");
    return GetConnectionServerType(*cn);
}

int GetConnectionServerType(const ado::Connection& connection)
{
    const QString provider = connection.Provider();
    if (provider == QLatin1String("SQLOLEDB.1"))
        return ST_SQLServer;
    if (provider == QLatin1String("MSDAORA.1"))
        return ST_Oracle;
    // The data shaping provider sits on top of another one, so the real server is told by its
    // "Data Provider" property, whose names are compared here without the ".1" ending.
    if (provider == QLatin1String("MSDataShape.1")) {
        const QString data = connection.Properties(QStringLiteral("Data Provider"));
        if (data == QLatin1String("SQLOLEDB"))
            return ST_SQLServer;
        if (data == QLatin1String("MSDAORA"))
            return ST_Oracle;
    }
    return ST_Unknown;
}

bool IsEmpty(const QVariant& value) { return !value.isValid(); }

// From here on each helper forwards unchanged to the data layer or to sqltext, so a control and a
// recordset judge the same value alike.
bool IsNull(const QVariant& value) { return ado::isNullValue(value); }

QVariant Null() { return ado::nullVariant(); }

bool IsNumericFieldType(int fieldType) { return ado::IsNumericFieldType(fieldType); }

bool IsShortStringFieldType(int fieldType) { return ado::IsShortStringFieldType(fieldType); }

bool IsStringFieldType(int fieldType) { return ado::IsStringFieldType(fieldType); }

int NullToBoolean(const QVariant& value) { return ado::NullToBoolean(value); }

int32_t NullToLong(const QVariant& value) { return ado::NullToLong(value); }

QString NullToString(const QVariant& value) { return ado::NullToString(value); }

bool ValuesMatch(const QVariant& Value1, const QVariant& Value2, bool CaseSensitive)
{
    return ado::ValuesMatch(Value1, Value2, CaseSensitive);
}

QString EscapeSQLText(const QString& text) { return sqltext::Escape(text); }

QString SQLQuote(const QString& text) { return sqltext::Quote(text); }

ado::RecordsetPtr CloneRecordsetView(const ado::Recordset& source) { return ado::CloneRecordsetView(source); }

} // namespace modDatabase
