// 10,000 single-row inserts in one transaction: through Connection/Command
// (rewrite cache, prepared-statement cache, value conversion, notification)
// against bare Qt Sql with one prepared QSqlQuery, side by side, on SQLite and
// on PostgreSQL (when ./run bench exported its cluster).

#include "BenchMain.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/base/Money.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Both batches insert this many rows, and the rows/s headlines divide it by the measured time, so
// the three stay consistent if it changes. The benchmark and headline names with 10k in them would
// not follow.
constexpr int Rows = 10000;

// Written with the KVN schema for Connection to rewrite; the bare side uses Target::qtInsert,
// already in the back end's own form.
const QString Insert = QStringLiteral("INSERT INTO KVN.BENCH_ROWS (ID, NAME, AMOUNT, DUE, QTY) VALUES (?, ?, ?, ?, ?)");

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }



// One database per back end, with the table, opened both ways.
struct Target {
    std::unique_ptr<ado::Connection> cn;
    QSqlDatabase qt;
    QString qtInsert;
    QString dbname;
    bool postgres = false;

    ~Target()
    {
        // Both connections are closed before the database is dropped. The connection name is read
        // while the handle is still valid, because removeDatabase needs it afterwards.
        cn.reset();
        const QString name = qt.connectionName();
        qt.close();
        // Lets go of the handle's reference; removeDatabase warns that the connection is still in
        // use while a QSqlDatabase refers to it.
        qt = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (postgres)
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
    }
};

std::unique_ptr<Target> makeTarget(bool postgres)
{
    auto t = std::make_unique<Target>();
    t->postgres = postgres;
    const QString folder = QString::fromStdString(ldxbench::scratchFolder());
    const QString file = QDir(folder).filePath(QStringLiteral("connections.ini"));
    ado::DataSource source;
    source.alias = postgres ? QStringLiteral("BENCHPG") : QStringLiteral("BENCHLITE");
    if (postgres) {
        // The process id keeps benchmark processes running at the same time on one cluster apart.
        t->dbname = QStringLiteral("ldx_bench_%1").arg(::getpid());
        ldxbench::postgresAdminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(t->dbname).toStdString());
        source.driver = QStringLiteral("postgresql");
        source.host = env("LDX_TEST_PGHOST");
        source.port = env("LDX_TEST_PGPORT").toInt();
        source.dbname = t->dbname;
    } else {
        source.driver = QStringLiteral("sqlite");
        source.path = QDir(folder).filePath(QStringLiteral("bench.db"));
        // Opening for writing creates the file or cuts it to zero bytes. SQLite takes an empty
        // file as a new database, so CREATE TABLE below meets no table left by an earlier run.
        QFile f(source.path);
        f.open(QIODevice::WriteOnly);
    }
    ado::ConnectionsFile::registerAlias(source, file);
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));

    t->cn = std::make_unique<ado::Connection>();
    // The provider text is the same for both back ends; only the alias differs.
    t->cn->setConnectionString(
        QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=%1;").arg(source.alias));
    t->cn->setProperties(QStringLiteral("User Id"), env("LDX_TEST_PGUSER"));
    t->cn->Open();
    t->cn->Execute(QStringLiteral("CREATE SCHEMA KVN"));
    t->cn->Execute(QStringLiteral("CREATE TABLE KVN.BENCH_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), "
                                  "AMOUNT NUMERIC(19,4), DUE DATE, QTY INTEGER)"));

    // The bare Qt Sql side: a second connection to the same database, same settings.
    t->qt = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                      QStringLiteral("bench_qt_") + source.alias);
    if (postgres) {
        t->qt.setHostName(source.host);
        t->qt.setPort(source.port);
        t->qt.setUserName(env("LDX_TEST_PGUSER"));
        t->qt.setDatabaseName(source.dbname);
    } else {
        t->qt.setDatabaseName(source.path);
        // Two connections share the file, so a statement that meets the other's lock waits up to
        // 10 seconds instead of failing at once.
        t->qt.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    t->qt.open();
    t->qtInsert = postgres ? QStringLiteral("INSERT INTO kvn.bench_rows (ID, NAME, AMOUNT, DUE, QTY) VALUES (?, ?, ?, ?, ?)")
                           : QStringLiteral("INSERT INTO BENCH_ROWS (ID, NAME, AMOUNT, DUE, QTY) VALUES (?, ?, ?, ?, ?)");
    return t;
}

// Runs through cn after either side's batch, so that batch must have committed. Rows left behind
// would make the next batch fail on the primary key, as IDs start at 0 each time.
void clearRows(Target& t) { t.cn->Execute(QStringLiteral("DELETE FROM KVN.BENCH_ROWS")); }

const QDateTime Due(QDate(2024, 3, 1), QTime(12, 0));

// One batch through Connection/Command; seconds.
double adoBatch(Target& t)
{
    QElapsedTimer timer;
    timer.start();
    // Built after the timer starts, so the command's set-up counts here just as prepare does in
    // qtBatch.
    ado::Command cmd(t.cn.get(), Insert);
    t.cn->BeginTrans();
    for (int i = 0; i < Rows; ++i)
        cmd.Execute({i, QStringLiteral("row"), QVariant::fromValue(Money::fromRaw(123450 + i)), Due, i % 7});
    t.cn->CommitTrans();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The same batch through one prepared QSqlQuery, values bound as Qt takes them.
double qtBatch(Target& t)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(t.qt);
    q.setForwardOnly(true);
    q.prepare(t.qtInsert);
    // IMMEDIATE takes SQLite's write lock at the start rather than at the first insert; PostgreSQL
    // has no such form. A temporary query sends it, leaving q prepared.
    QSqlQuery(t.qt).exec(t.postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; i < Rows; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QStringLiteral("row"));
        // QSqlQuery has no binding for Money, so the amount goes as decimal text, which avoids
        // rounding through a double. The conversion is timed.
        q.bindValue(2, Money::fromRaw(123450 + i).toString());
        q.bindValue(3, Due);
        q.bindValue(4, i % 7);
        // Ends the process, so a batch with a failed insert never yields a time.
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    // Committed before the clock is read, as in adoBatch, so both sides pay for the commit.
    QSqlQuery(t.qt).exec(QStringLiteral("COMMIT"));
    return double(timer.nsecsElapsed()) / 1e9;
}

// The two sides in turns (ldxbench::sideBySide), the table emptied untimed
// before each batch.
void insertsSideBySide(benchmark::State& state, bool postgres)
{
    // Checked before makeTarget, which would already send CREATE DATABASE to the cluster.
    if (postgres && !ldxbench::havePostgres())
        return state.SkipWithError("no PostgreSQL cluster");
    auto t = makeTarget(postgres);
    clearRows(*t);
    // Wraps a batch function as a side. The batch pointer is captured by value because the
    // parameter is gone once this lambda returns; t is captured by reference and outlives the
    // sideBySide call.
    const auto side = [&](double (*batch)(Target&)) {
        return [&t, batch](ldxbench::Span& span) {
            span.time([&] {
                batch(*t);
                return true;
            });
            // Outside span.time, so emptying the table for the next batch is not measured.
            clearRows(*t);
            return true;
        };
    };
    // The order matters: the rows/s headlines read side 0, which is Connection/Command.
    ldxbench::sideBySide(state, side(adoBatch), side(qtBatch));
}

void BM_Insert10k_SQLite(benchmark::State& s) { insertsSideBySide(s, false); }
void BM_Insert10k_PostgreSQL(benchmark::State& s) { insertsSideBySide(s, true); }
LDX_SIDE_BY_SIDE(BM_Insert10k_SQLite);
LDX_SIDE_BY_SIDE(BM_Insert10k_PostgreSQL);

LDX_HEADLINE("connection.insert_10k_vs_qt.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Insert10k_SQLite"); });
LDX_HEADLINE("connection.insert_10k_vs_qt.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Insert10k_PostgreSQL"); });
// Milliseconds to seconds first: a batch of 50 ms gives 10000 / 0.05 = 200,000 rows/s.
LDX_HEADLINE("connection.insert_rows_per_s.sqlite", "rows/s",
             [](const ldxbench::Results& r) { return Rows / (r.sideMs("BM_Insert10k_SQLite", 0) / 1e3); });
LDX_HEADLINE("connection.insert_rows_per_s.postgresql", "rows/s",
             [](const ldxbench::Results& r) { return Rows / (r.sideMs("BM_Insert10k_PostgreSQL", 0) / 1e3); });

} // namespace
