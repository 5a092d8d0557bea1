// Document numbers drawn by concurrent sessions, each allocation in its own
// transaction: the core's allocation against a bare UPDATE ... RETURNING in
// the same run, 8 sessions on PostgreSQL and 4 processes on one SQLite file,
// in alternating rounds (medians compared).
// Every session is a separate process that connects first and starts on a
// signal, so only the allocations are timed.

#include "BenchMain.h"

#include "SchemaBuilder.h"

#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kAllocations = 500;

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A demo database of its own, reachable as TESTDB by the sessions.
struct Database {
    bool postgres = false;
    QString dbname;

    explicit Database(bool pg) : postgres(pg)
    {
        const QString folder = QString::fromStdString(ldxbench::scratchFolder());
        ado::DataSource source;
        source.alias = QStringLiteral("TESTDB");
        if (postgres) {
            dbname = QStringLiteral("bench_numbers");
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
            ldxbench::postgresAdminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(dbname).toStdString());
            source.driver = QStringLiteral("postgresql");
            source.host = env("LDX_TEST_PGHOST");
            source.port = env("LDX_TEST_PGPORT").toInt();
            source.dbname = dbname;
        } else {
            source.driver = QStringLiteral("sqlite");
            source.path = folder + QStringLiteral("/numbers.db");
            QFile::remove(source.path);
            QFile(source.path).open(QIODevice::WriteOnly);
        }
        const QString connections = folder + QStringLiteral("/numbers-connections.ini");
        QFile::remove(connections);
        ado::ConnectionsFile::registerAlias(source, connections);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(connections));
        const QString login = folder + QStringLiteral("/numbers-login.ini");
        ado::LoginStore::write({postgres ? env("LDX_TEST_PGUSER") : QString(), QString()}, {QStringLiteral("sa"), QString()}, login);
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
        std::unique_ptr<ado::Connection> cn;
        if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
            throw std::runtime_error("cannot open the benchmark database");
        SchemaBuilder::createSchema(*cn);
        SchemaBuilder::loadDemo(*cn);
    }
    ~Database()
    {
        if (postgres)
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
    }
};

// Starts the sessions, waits until each is connected, then times the run.
// Fails the benchmark when a number was drawn twice or a session failed.
double runSessions(benchmark::State& state, int sessions, const char* mode)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < sessions; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CORE_NUMBERS_PROBE),
                 {QString::number(kAllocations), QStringLiteral("0"), QLatin1String(mode), QStringLiteral("wait")});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        p->setReadChannel(QProcess::StandardError);
        QByteArray said;
        while (!(said += p->readAllStandardError()).contains("ready"))
            if (!p->waitForReadyRead(30000)) {
                state.SkipWithError(("a session did not start: " + said.toStdString()).c_str());
                for (auto& q : procs)
                    q->kill(), q->waitForFinished();
                return 0;
            }
    }
    QElapsedTimer timer;
    timer.start();
    for (auto& p : procs)
        p->write("go\n");
    for (auto& p : procs)
        p->waitForFinished(300000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    QSet<int> numbers;
    for (auto& p : procs) {
        if (p->exitCode() != 0) {
            state.SkipWithError(("a session failed: " + p->readAllStandardError().toStdString()).c_str());
            return 0;
        }
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("C "))
                numbers.insert(line.mid(4).toInt()); // "C I 000123"
    }
    if (numbers.size() != sessions * kAllocations)
        state.SkipWithError("a number was drawn twice or not at all");
    return seconds;
}

// The core's allocation and the bare update in turns on one database
// (ldxbench::sideBySide, after an untimed warm-up round); the medians are
// compared.
void allocations(benchmark::State& state, bool postgres, int sessions)
{
    if (postgres && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    Database db(postgres);
    const auto side = [&](const char* mode) {
        return [&state, sessions, mode](ldxbench::Span& span) {
            // The sessions' own clock: from "go" until every one has finished.
            const double seconds = runSessions(state, sessions, mode);
            span.add(seconds);
            return seconds > 0 || span.fail("a session failed");
        };
    };
    ldxbench::sideBySide(state, side("modLDX"), side("bare"));
    state.counters["sessions"] = sessions;
}

void BM_AllocationsPostgreSQL(benchmark::State& s) { allocations(s, true, 8); }
void BM_AllocationsSQLite(benchmark::State& s) { allocations(s, false, 4); }
LDX_SIDE_BY_SIDE(BM_AllocationsPostgreSQL);
LDX_SIDE_BY_SIDE(BM_AllocationsSQLite);

const char* const kPg = "BM_AllocationsPostgreSQL";
const char* const kLite = "BM_AllocationsSQLite";
LDX_HEADLINE("numbers.allocations_per_s.postgresql_8", "per_s",
             [](const ldxbench::Results& r) { return 8 * kAllocations / (r.sideMs(kPg, 0) / 1e3); });
LDX_HEADLINE("numbers.bare_update_per_s.postgresql_8", "per_s",
             [](const ldxbench::Results& r) { return 8 * kAllocations / (r.sideMs(kPg, 1) / 1e3); });
LDX_HEADLINE("numbers.allocation_vs_bare.postgresql_8", "ratio", [](const ldxbench::Results& r) { return r.sideRatio(kPg); });
LDX_HEADLINE("numbers.allocation_vs_bare.sqlite_4", "ratio", [](const ldxbench::Results& r) { return r.sideRatio(kLite); });

} // namespace
