/*
 * Turns the command line's description of a database into a DbTarget and does the file and server
 * work on it: creating, checking, opening and dropping. sqlite() and postgresql() validate the
 * text and fill the struct; the other methods branch on its kind. Server administration runs on a
 * short-lived Qt connection to the maintenance database, since the target may not exist yet or is
 * about to go. open() instead uses the data layer, which it points at the target through a
 * temporary connections file. Failures are raised as LdxError through fail(); drop() catches them
 * in its server branch.
 */
#include "DbTarget.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString Source = QStringLiteral("ldx-db");

[[noreturn]] void fail(const QString& text)
{
    throw LdxError(LdxError::GeneralError, Source, text);
}

// Splits libpq "key=value key='quoted value'" text.
QList<QPair<QString, QString>> parseConninfo(const QString& text)
{
    // One pass with a single position: key, equals sign, value, with optional spaces between them.
    // For example host=db1 password='a b' gives (host, db1) and (password, a b), in the order
    // written.
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace())
            ++i;
        // Lower case, so that the comparisons in postgresql() match however the key was typed.
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        while (i < n && text[i].isSpace())
            ++i;
        // Catches a word without an equals sign and a setting that starts with one.
        if (i >= n || text[i] != u'=' || key.isEmpty())
            fail(QStringLiteral("The connection text \"%1\" is not a list of key=value settings.").arg(text));
        ++i;
        // Spaces after the equals sign are skipped as well, so an empty value has to be written as
        // two quotes: in password= user=x the password becomes user=x.
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            while (i < n && text[i] != u'\'') {
                // Inside quotes a backslash makes the next character literal, so an escaped quote
                // does not end the value. Without quotes a backslash is kept as it stands.
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            if (i >= n)
                fail(QStringLiteral("The connection text \"%1\" has an unterminated quote.").arg(text));
            ++i;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        pairs.append({key, value});
    }
    return pairs;
}

QString adminConnectionName()
{
    // Qt keeps connections in a registry by name, so a fresh number per call stops one
    // administrative connection from replacing another.
    static int counter = 0;
    return QStringLiteral("ldxdb_admin_%1").arg(++counter);
}

// Runs `work` on a Qt connection to the server's maintenance database.
template <class Work>
void withMaintenanceDb(const DbTarget& t, Work work)
{
    // The inner block makes sure db is destroyed before the last removeDatabase(): Qt wants no
    // handle left on a connection that is being removed.
    const QString name = adminConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(t.host);
        db.setPort(t.port);
        db.setUserName(t.user);
        db.setPassword(t.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setConnectOptions(t.options);
        if (!db.open()) {
            // The error text is taken before the handle is reset, because the reset gives up the
            // connection it comes from.
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            fail(QStringLiteral("Cannot connect to the PostgreSQL server %1: %2")
                     .arg(t.describe(), error.trimmed()));
        }
        try {
            work(db);
        } catch (...) {
            // The same clean-up as on the normal way out, then the original exception goes on to
            // the caller. The callbacks keep their queries as locals, so these are gone by now.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool databaseExists(QSqlDatabase& db, const QString& dbname)
{
    QSqlQuery q(db);
    // The name is bound as a value and compared with its case, which agrees with
    // quotedIdentifier() preserving the case in CREATE and DROP.
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(dbname);
    if (!q.exec())
        fail(QStringLiteral("Cannot read the list of databases: %1").arg(q.lastError().text()));
    return q.next();
}

QString quotedIdentifier(const QString& name)
{
    QString s = name;
    // An identifier cannot be bound as a parameter, so it is quoted with inner quotes doubled:
    // my"db becomes "my""db".
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Sets an environment variable for the life of the object.
class EnvironmentOverride {
public:
    // The initialisers read the old state before the body overwrites it. The name is kept as a
    // pointer, so it must outlive the object, as a string literal does.
    EnvironmentOverride(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        // A variable that was not set before is removed again instead of being left behind empty.
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_previous;
};

} // namespace

DbTarget DbTarget::sqlite(const QString& path)
{
    if (path.trimmed().isEmpty())
        fail(QStringLiteral("No SQLite file given."));
    DbTarget t;
    t.kind = Kind::SQLite;
    // Made absolute now, so that a later change of the working directory does not move the target.
    t.file = QFileInfo(path).absoluteFilePath();
    return t;
}

DbTarget DbTarget::postgresql(const QString& conninfo)
{
    DbTarget t;
    t.kind = Kind::PostgreSQL;
    t.host.clear();
    QStringList options;
    // A repeated key is no error: the last one wins, and host and hostaddr share one field.
    // Without a port the struct's 5432 stays.
    for (const auto& [key, value] : parseConninfo(conninfo)) {
        if (key == u"host" || key == u"hostaddr")
            t.host = value;
        else if (key == u"port") {
            bool ok = false;
            t.port = value.toInt(&ok);
            if (!ok || t.port <= 0 || t.port > 65535)
                fail(QStringLiteral("The port \"%1\" is not a port number.").arg(value));
        } else if (key == u"dbname")
            t.dbname = value;
        else if (key == u"user")
            t.user = value;
        else if (key == u"password")
            t.password = value;
        else
            options << key + u'=' + value;
    }
    if (t.dbname.isEmpty())
        fail(QStringLiteral("The connection text names no database (dbname=...)."));
    // Qt separates connect options with semicolons: sslmode=require connect_timeout=5 becomes
    // sslmode=require;connect_timeout=5.
    t.options = options.join(u';');
    return t;
}

QString DbTarget::describe() const
{
    if (kind == Kind::SQLite)
        return file;
    return QStringLiteral("%1:%2/%3").arg(host.isEmpty() ? QStringLiteral("(local socket)") : host).arg(port).arg(dbname);
}

// The entry carries neither user nor password; open() hands those to the connection as properties.
ado::DataSource DbTarget::dataSource(const QString& alias) const
{
    ado::DataSource d;
    d.alias = alias;
    if (kind == Kind::SQLite) {
        d.driver = QStringLiteral("sqlite");
        d.path = file;
    } else {
        d.driver = QStringLiteral("postgresql");
        d.host = host;
        d.port = port;
        d.dbname = dbname;
        d.options = options;
    }
    return d;
}

void DbTarget::createEmpty() const
{
    if (kind == Kind::SQLite) {
        const QFileInfo info(file);
        if (info.exists())
            fail(QStringLiteral("The file %1 exists already; the tool makes new databases only.").arg(file));
        const QFileInfo folder(info.absolutePath());
        if (!folder.isDir())
            fail(QStringLiteral("Cannot create %1: the folder %2 does not exist.").arg(file, folder.filePath()));
        QFile f(file);
        // NewOnly makes the open fail if the file has appeared since the check above. The
        // zero-byte file left behind counts as an empty database for SQLite.
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            fail(QStringLiteral("Cannot create %1: %2").arg(file, f.errorString()));
        return;
    }
    withMaintenanceDb(*this, [&](QSqlDatabase& db) {
        if (databaseExists(db, dbname))
            fail(QStringLiteral("The database %1 exists already; the tool makes new databases only.").arg(describe()));
        QSqlQuery q(db);
        // template0 accepts an encoding that differs from the server's default, which template1
        // may refuse.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedIdentifier(dbname))))
            fail(QStringLiteral("Cannot create the database %1: %2").arg(describe(), q.lastError().text()));
    });
}

void DbTarget::drop() const
{
    if (kind == Kind::SQLite) {
        // The empty suffix stands for the database itself, the others for the files SQLite keeps
        // beside it. A leftover journal could otherwise be applied to a new database of the same
        // name.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        return;
    }
    try {
        withMaintenanceDb(*this, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            // FORCE ends other sessions on the database, which would otherwise block the drop; IF
            // EXISTS makes a missing database no error.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedIdentifier(dbname)));
        });
    } catch (const LdxError&) {
        // The server is gone: nothing is left to drop.
    }
}

void DbTarget::requireExisting() const
{
    if (kind == Kind::SQLite) {
        if (!QFileInfo(file).isFile())
            fail(QStringLiteral("The file %1 does not exist.").arg(file));
        return;
    }
    withMaintenanceDb(*this, [&](QSqlDatabase& db) {
        if (!databaseExists(db, dbname))
            fail(QStringLiteral("The database %1 does not exist.").arg(describe()));
    });
}

std::unique_ptr<ado::Connection> DbTarget::open() const
{
    // The data layer opens data sources by alias: name the target in a
    // private connections file for the moment of the open.
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("Cannot create a temporary folder."));
    const QString connections = dir.filePath(QStringLiteral("connections.ini"));
    ado::ConnectionsFile::registerAlias(dataSource(QStringLiteral("LDXDB")), connections);
    // Lives until the function returns and so covers Open(). Being declared after the temporary
    // folder, it is restored before the folder is deleted.
    EnvironmentOverride env("LDX_CONNECTIONS_FILE", QFile::encodeName(connections));
    auto connection = std::make_unique<ado::Connection>();
    try {
        connection->setConnectionString(QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=LDXDB;"));
        // Given to the connection directly, so that the credentials stay out of the temporary
        // file. Empty ones are left unset.
        if (!user.isEmpty())
            connection->setProperties(QStringLiteral("User Id"), user);
        if (!password.isEmpty())
            connection->setProperties(QStringLiteral("Password"), password);
        connection->Open();
    } catch (const LdxError& e) {
        // Raised again with the target's description, because the data layer's own text knows the
        // target by its alias.
        fail(QStringLiteral("Cannot open %1: %2").arg(describe(), e.description()));
    }
    return connection;
}
