#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <unistd.h>

namespace ldxtest {

namespace {

QString env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

// Runs one statement on the cluster's maintenance database.
bool adminExec(const QString& sql, QString* error)
{
    static QAtomicInt counter;
    const QString conn = QStringLiteral("ldxtest_admin_%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(env("LDX_TEST_PGHOST"));
        db.setPort(env("LDX_TEST_PGPORT").toInt());
        db.setUserName(env("LDX_TEST_PGUSER"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

} // namespace

bool postgresAvailable()
{
    return !env("LDX_TEST_PGPORT").isEmpty();
}

std::vector<Backend> backends()
{
    std::vector<Backend> list{Backend::SQLite};
    if (postgresAvailable())
        list.push_back(Backend::PostgreSQL);
    return list;
}

std::string backendName(Backend backend)
{
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

std::unique_ptr<TestDatabase> makeDatabase(Backend backend)
{
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    db->m_backend = backend;
    db->m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ldxtest-XXXXXX"));
    if (!db->m_dir->isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder";
        return nullptr;
    }
    if (backend == Backend::SQLite) {
        db->m_name = db->m_dir->filePath(QStringLiteral("test.db"));
        return db;
    }
    if (!postgresAvailable()) {
        ADD_FAILURE() << "PostgreSQL test settings are not exported (run ./run test)";
        return nullptr;
    }
    db->m_host = env("LDX_TEST_PGHOST");
    db->m_port = env("LDX_TEST_PGPORT").toInt();
    db->m_user = env("LDX_TEST_PGUSER");
    db->m_name = QStringLiteral("ldxt_%1_%2")
                     .arg(::getpid())
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    QString error;
    if (!adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(db->m_name), &error)) {
        ADD_FAILURE() << "CREATE DATABASE failed: " << error.toStdString();
        return nullptr;
    }
    return db;
}

TestDatabase::~TestDatabase()
{
    if (m_backend == Backend::PostgreSQL && !m_name.isEmpty()) {
        QString error;
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), &error);
    }
}

QString TestDatabase::connectionInfo() const
{
    if (m_backend == Backend::SQLite)
        return m_name;
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(m_host).arg(m_port).arg(m_user, m_name);
}

QString TestDatabase::workFolder() const { return m_dir->path(); }

QString TestDatabase::openQtConnection(const QString& connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_backend == Backend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connectionName);
    db.setDatabaseName(m_name);
    if (m_backend == Backend::PostgreSQL) {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
    }
    if (!db.open())
        ADD_FAILURE() << "cannot open test database: " << db.lastError().text().toStdString();
    return connectionName;
}

} // namespace ldxtest
