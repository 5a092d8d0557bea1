#pragma once

// A demo database of a benchmark's own, on SQLite (a file in the scratch
// folder) or on the run's PostgreSQL cluster (a new database of that name),
// opened by the core's OpenConnection through an alias of its own; messages
// go to the error output, so a benchmark never waits on a dialog. The
// PostgreSQL database is dropped again with the object. Under ./run bench
// the demo database (with what `more` adds to it) is built once per run and
// copied for every later use (DatabaseCache.h). For benchmarks that link the
// core and the database tool.

#include "BenchMain.h"
#include "DatabaseCache.h"
#include "DbTarget.h"
#include "SchemaBuilder.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ldxbench {

// The session of company 001's administrator (user 1, user type 1) on the
// connection, without a trace file, the cache emptied.
inline void StartDemoSession(ado::Connection* cn)
{
    modTrace::SetTraceFilePath(QString());
    modDatabase::SetSharedConnection(cn);
    modGetRS::ClearRecordsetCache();
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("User_Id = 1"));
    modSession::SetSessionUserRow(users);
    ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
    types->setFilter(QStringLiteral("User_Type_Id = 1"));
    modSession::SetSessionUserTypeRow(types);
}

class ServerDemoDatabase {
public:
    // The demo database, and `more(connection)` run on it once it is loaded;
    // `key` names what `more` adds (empty when there is nothing more).
    ServerDemoDatabase(bool postgres, const QString& name, const QString& key = QString(),
                       const std::function<void(ado::Connection&)>& more = {})
        : m_postgres(postgres), m_name(name)
    {
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        const QString folder = QString::fromStdString(scratchFolder());
        DbTarget target;
        if (postgres) {
            dropDatabase();
            target = DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                              .arg(env("LDX_TEST_PGHOST"), env("LDX_TEST_PGPORT"), env("LDX_TEST_PGUSER"), name));
        } else {
            target = DbTarget::sqlite(folder + u'/' + name + QStringLiteral(".db"));
            target.drop();
        }
        makeOrCopyDatabase(target, QStringLiteral("demo|") + key, [&more](ado::Connection& cn) {
            SchemaBuilder::createSchema(cn);
            SchemaBuilder::loadDemo(cn);
            if (more)
                more(cn);
        });
        ado::DataSource source = target.dataSource(QStringLiteral("BENCHDB"));
        const QString connections = folder + u'/' + name + QStringLiteral("-connections.ini");
        QFile::remove(connections);
        ado::ConnectionsFile::registerAlias(source, connections);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(connections));
        const QString login = folder + u'/' + name + QStringLiteral("-login.ini");
        ado::LoginStore::write({postgres ? env("LDX_TEST_PGUSER") : QString(), QString()}, {QStringLiteral("sa"), QString()},
                               login);
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
        if (!modDatabase::OpenConnection(m_cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHDB;")))
            throw std::runtime_error("cannot open the benchmark database");
    }
    ~ServerDemoDatabase()
    {
        m_cn.reset();
        if (m_postgres)
            dropDatabase();
    }
    ServerDemoDatabase(const ServerDemoDatabase&) = delete;
    ServerDemoDatabase& operator=(const ServerDemoDatabase&) = delete;

    bool postgres() const { return m_postgres; }
    ado::Connection& cn() { return *m_cn; }
    ado::Connection* connection() { return m_cn.get(); }

private:
    static QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }
    void dropDatabase() const
    {
        postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name).toStdString());
    }

    bool m_postgres;
    QString m_name;
    std::unique_ptr<ado::Connection> m_cn;
};

} // namespace ldxbench
