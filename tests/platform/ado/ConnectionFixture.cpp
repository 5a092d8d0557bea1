/*
 * Makes a test database reachable by alias: the database is registered in an ini file, an
 * environment variable names that file, and the connection string refers to the alias.
 * openConnection does this before it opens, and sets the user as a property apart from the string.
 */
#include "ConnectionFixture.h"

#include "platform/ado/ConnectionsFile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace adotest {

QString writeConnectionsFile(const ldxtest::TestDatabase& db, const QString& alias)
{
    const QString file = QDir(db.workFolder()).filePath(QStringLiteral("connections.ini"));
    ado::DataSource source;
    source.alias = alias;
    if (db.backend() == ldxtest::Backend::SQLite) {
        QFile f(db.name());
        // An existing file is left alone, so a further connection to the same database keeps its
        // data.
        if (!f.exists()) {
            f.open(QIODevice::WriteOnly);
            f.close();
        }
        source.driver = QStringLiteral("sqlite");
        source.path = db.name();
    } else {
        source.driver = QStringLiteral("postgresql");
        source.host = db.host();
        source.port = db.port();
        source.dbname = db.name();
    }
    ado::ConnectionsFile::registerAlias(source, file);
    // Applies to the whole process: the file written last is the one in force.
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    return file;
}

QString shapedConnectionString(const QString& alias)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=%1;").arg(alias);
}

std::unique_ptr<ado::Connection> openConnection(const ldxtest::TestDatabase& db)
{
    writeConnectionsFile(db);
    auto cn = std::make_unique<ado::Connection>();
    cn->setConnectionString(shapedConnectionString());
    cn->setProperties(QStringLiteral("User Id"), db.user());
    cn->Open();
    return cn;
}

QVariant firstValue(ado::Connection& cn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = cn.run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace adotest
