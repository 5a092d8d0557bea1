// Client recordsets against bare Qt Sql, side by side, on SQLite and on
// PostgreSQL (when ./run bench exported its cluster):
//  - opening 100,000 rows x 12 columns against a QSqlQuery loop copying the
//    values into a std::vector<QVariant>, and the bytes the loaded rows take;
//  - Filter on an equality against the open time;
//  - Find on an "Optimize" field: 10,000 finds on 1,000 and on 100,000 rows;
//  - UpdateBatch of 10,000 new rows against prepared single-row inserts.

#include "BenchMain.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/base/Money.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <unistd.h>

using namespace ado;

namespace {

// Must stay a multiple of 50 and above 777: BM_FilterEquality expects exactly OpenRows / 50 rows
// per GROUP_ID, and BM_FilterText looks for the row numbered 777.
constexpr int OpenRows = 100000;
constexpr int InsertRows = 10000;
// Finds done in one iteration of BM_FindIndexed; the per-call headline divides by the same
// constant.
constexpr int Finds = 10000;

// The column order here, in ColumnList and in rowValues() must agree, because values are set and
// bound by position, not by name.
const QString Columns = QStringLiteral(
    "ID INTEGER PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(60), QTY INTEGER, PRICE NUMERIC(19,4), "
    "COST NUMERIC(19,4), GROUP_ID INTEGER, STATUS INTEGER, NOTE VARCHAR(250), CREATED DATE, "
    "RATE NUMERIC(19,4), FLAG INTEGER");
const QString ColumnList =
    QStringLiteral("ID, CODE, NAME, QTY, PRICE, COST, GROUP_ID, STATUS, NOTE, CREATED, RATE, FLAG");

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }


// Builds row i from i alone, so every run and both back ends get the same data. Row 777, for
// example, has CODE P000777, QTY 77, GROUP_ID 27, STATUS 0, the note text, CREATED 17 February
// 2024 08:30 and FLAG 1. NOTE is null on every fourth row, starting with row 0. ID is i itself, so
// rows are unique within one fill.
QVariantList rowValues(int i)
{
    return {i,
            QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Product number %1").arg(i),
            i % 100,
            QVariant::fromValue(Money::fromRaw(19990 + i)),
            QVariant::fromValue(Money::fromRaw(12345 + i * 3)),
            i % 50,
            i % 3,
            i % 4 ? QVariant(QStringLiteral("a note")) : nullVariant(),
            QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(8, 30)),
            QVariant::fromValue(Money::fromRaw(175000)),
            i % 2};
}

// One database with the 100,000-row table and an empty table for inserts.
struct Db {
    std::unique_ptr<Connection> cn;
    QString dbname;
    bool postgres = false;
    ~Db()
    {
        // The connection goes first, since PostgreSQL will not drop a database that the session
        // itself is using; FORCE ends other sessions still attached to it.
        cn.reset();
        if (postgres)
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
    }
};

// Returns the shared database for one back end, building and filling it on the first request.
// Callers fetch it before their timing loop, so the slow fill is not measured. The result is null
// only when PostgreSQL is asked for and not available; the slot then stays empty, and the next
// call checks again.
Db* database(bool postgres)
{
    static std::unique_ptr<Db> dbs[2];
    auto& slot = dbs[postgres ? 1 : 0];
    if (slot)
        return slot.get();
    if (postgres && !ldxbench::havePostgres())
        return nullptr;
    slot = std::make_unique<Db>();
    // The static initialiser runs once, so the routine is registered a single time even when both
    // slots get built. qAddPostRoutine takes a plain function pointer, so the lambda cannot
    // capture; it reaches dbs because that array is static. After the routine has run, the slots
    // are null and their later static destruction does nothing.
    static bool cleanup = [] {
        // Before the application object goes (databases need it).
        qAddPostRoutine([] {
            dbs[0].reset();
            dbs[1].reset();
        });
        return true;
    }();
    (void)cleanup;
    Db& d = *slot;
    // Set before the database is created, so that ~Db drops it even if a later setup step throws;
    // IF EXISTS covers the case where it was never made.
    d.postgres = postgres;
    const QString folder = QString::fromStdString(ldxbench::scratchFolder());
    const QString file = QDir(folder).filePath(QStringLiteral("rs-connections.ini"));
    DataSource source;
    source.alias = postgres ? QStringLiteral("RSPG") : QStringLiteral("RSLITE");
    if (postgres) {
        // The process id keeps runs going on at the same time on one machine from sharing a
        // database name.
        d.dbname = QStringLiteral("ldx_rsbench_%1").arg(::getpid());
        ldxbench::postgresAdminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(d.dbname).toStdString());
        source.driver = QStringLiteral("postgresql");
        source.host = env("LDX_TEST_PGHOST");
        source.port = env("LDX_TEST_PGPORT").toInt();
        source.dbname = d.dbname;
    } else {
        source.driver = QStringLiteral("sqlite");
        source.path = QDir(folder).filePath(QStringLiteral("rs-bench.db"));
        QFile f(source.path);
        // WriteOnly truncates, so a file left by an earlier run becomes empty, which SQLite opens
        // as a new database. The handle closes at the end of this block, before the connection
        // opens the file.
        f.open(QIODevice::WriteOnly);
    }
    ConnectionsFile::registerAlias(source, file);
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    d.cn = std::make_unique<Connection>();
    // Only the alias differs between the back ends here; driver, host and path are in the
    // DataSource registered above.
    d.cn->setConnectionString(
        QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=%1;").arg(source.alias));
    d.cn->setProperties(QStringLiteral("User Id"), env("LDX_TEST_PGUSER"));
    d.cn->Open();
    d.cn->Execute(QStringLiteral("CREATE SCHEMA KVN"));
    d.cn->Execute(QStringLiteral("CREATE TABLE KVN.BIG (%1)").arg(Columns));
    d.cn->Execute(QStringLiteral("CREATE TABLE KVN.INS (%1)").arg(Columns));
    // Filled with a fabricated recordset's batch (tested elsewhere to write each row once).
    Recordset rs;
    // The condition is never true, so no rows come back, yet the result still describes the twelve
    // columns that the loop below fills by index.
    rs.Open(QStringLiteral("Select * From KVN.BIG Where 1=2"), d.cn.get(), adOpenStatic, adLockBatchOptimistic);
    for (int i = 0; i < OpenRows; ++i) {
        rs.AddNew();
        const QVariantList v = rowValues(i);
        for (int c = 0; c < v.size(); ++c)
            rs.Fields(c).setValue(v[c]);
    }
    rs.UpdateBatch();
    return slot.get();
}

// Must stay below ColumnList: globals in one file are initialised in the order of their
// definitions.
const QString BigSelect = QStringLiteral("Select %1 From KVN.BIG").arg(ColumnList);

// ---- open ------------------------------------------------------------------

void BM_OpenRecordset(benchmark::State& state)
{
    // Argument 0 selects SQLite and 1 PostgreSQL, here and in the other benchmarks that take a
    // back end.
    Db* d = database(state.range(0) == 1);
    if (!d) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each iteration loads from scratch, and freeing the rows
        // counts towards the time too.
        Recordset rs;
        rs.Open(BigSelect, d->cn.get(), adOpenStatic, adLockBatchOptimistic);
        if (rs.RecordCount() != OpenRows)
            state.SkipWithError("wrong row count");
        bytes = ado::RecordsetInternals::memoryBytes(rs);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
// The fixed iteration count becomes part of the reported name, as in
// BM_OpenRecordset/0/iterations:5, which the headlines look up.
BENCHMARK(BM_OpenRecordset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenBareQt(benchmark::State& state)
{
    Db* d = database(state.range(0) == 1);
    if (!d) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    // Rewritten once outside the loop, so the timed part holds only running the query and copying
    // its values.
    const QString sql = d->cn->rewrite(BigSelect).statements.value(0);
    std::vector<QVariant> values;
    for (auto _ : state) {
        QSqlQuery q(d->cn->database());
        // Has to be set before exec(); it lets the driver skip keeping rows for backward moves.
        q.setForwardOnly(true);
        q.exec(sql);
        const int n = q.record().count();
        values.clear();
        // Room for 1,200,000 values. clear() keeps the capacity, so only the first iteration
        // allocates here, while later ones pay for destroying the previous copies.
        values.reserve(size_t(OpenRows) * size_t(n));
        while (q.next())
            for (int i = 0; i < n; ++i)
                values.push_back(q.value(i));
        if (values.size() != size_t(OpenRows) * size_t(n))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(values.data());
    }
    // The raw values (SQLite): 8 bytes a number or date text, a text's characters
    // as Qt hands them (UTF-16), and as UTF-8 for comparison.
    double raw = 0, rawUtf8 = 0;
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        // Text that starts with a digit is counted as a number or date, at 8 bytes. P000777 starts
        // with a letter and adds 14 bytes to raw and 7 to rawUtf8. front() needs a non-empty
        // string, which holds because rowValues() produces no empty text.
        if (v.metaType().id() == QMetaType::QString && !v.toString().front().isDigit()) {
            raw += 2.0 * double(v.toString().size());
            rawUtf8 += double(v.toString().toUtf8().size());
        } else {
            raw += 8;
            rawUtf8 += 8;
        }
    }
    state.counters["raw_bytes"] = raw;
    state.counters["raw_bytes_utf8"] = rawUtf8;
}
BENCHMARK(BM_OpenBareQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- filter ----------------------------------------------------------------

void BM_FilterEquality(benchmark::State& state)
{
    Db* d = database(false);
    Recordset rs;
    rs.Open(BigSelect, d->cn.get(), adOpenStatic, adLockReadOnly);
    int i = 0;
    for (auto _ : state) {
        // The group changes with every iteration, so the same criterion is never set twice in a
        // row. Each of the 50 groups holds 100,000 / 50 = 2,000 rows.
        rs.setFilter(QStringLiteral("GROUP_ID = %1").arg(i++ % 50));
        if (rs.RecordCount() != OpenRows / 50)
            state.SkipWithError("wrong filtered count");
    }
}
BENCHMARK(BM_FilterEquality)->Unit(benchmark::kMillisecond);

void BM_FilterText(benchmark::State& state)
{
    Db* d = database(false);
    Recordset rs;
    rs.Open(BigSelect, d->cn.get(), adOpenStatic, adLockReadOnly);
    for (auto _ : state) {
        // The stored code is P000777 with a capital, so the expected single match also checks that
        // the comparison ignores case.
        rs.setFilter(QStringLiteral("CODE = 'p000777'"));
        if (rs.RecordCount() != 1)
            state.SkipWithError("wrong filtered count");
    }
}
BENCHMARK(BM_FilterText)->Unit(benchmark::kMillisecond);

// ---- find on an indexed field ---------------------------------------------

void BM_FindIndexed(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Recordset rs;
    // This recordset has no connection: its fields are appended first, then Open() is called
    // without a source and the rows are added in memory.
    rs.Fields().Append(QStringLiteral("Key"), adVarChar, 50);
    rs.Fields().Append(QStringLiteral("Text"), adVarChar, 500);
    rs.Open();
    for (int i = 0; i < rows; ++i) {
        rs.AddNew();
        rs.Fields(0).setValue(QStringLiteral("K%1").arg(i));
        rs.Fields(1).setValue(QStringLiteral("text %1").arg(i));
    }
    rs.Update();
    // In ADO this property asks for a local index on the field. It is set after the rows are in
    // and before the timed loop.
    rs.Fields(0).setProperties(QStringLiteral("Optimize"), true);
    QStringList criteria;
    // 7919 is prime and shares no factor with 1,000 or 100,000, so the keys are scattered: with
    // 1,000 rows the first are K0, K919, K838. Each key then comes up ten times, while with
    // 100,000 rows all 10,000 are different. The largest product, about 79 million, fits an int.
    for (int i = 0; i < Finds; ++i)
        criteria << QStringLiteral("Key = 'K%1'").arg((i * 7919) % rows);
    for (auto _ : state) {
        for (const QString& c : criteria) {
            // Find searches onward from the current row, so each search must start again from the
            // first.
            rs.MoveFirst();
            rs.Find(c);
            if (rs.Eof())
                state.SkipWithError("not found");
        }
    }
}
BENCHMARK(BM_FindIndexed)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- batch inserts ---------------------------------------------------------

void BM_UpdateBatchInserts(benchmark::State& state)
{
    Db* d = database(state.range(0) == 1);
    if (!d) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The same IDs are inserted in every iteration, so the table must be emptied first or the
        // primary key would reject them.
        d->cn->Execute(QStringLiteral("DELETE FROM KVN.INS"));
        Recordset rs;
        rs.Open(QStringLiteral("Select * From KVN.INS Where 1=2"), d->cn.get(), adOpenStatic, adLockBatchOptimistic);
        for (int i = 0; i < InsertRows; ++i) {
            rs.AddNew();
            const QVariantList v = rowValues(i);
            for (int c = 0; c < v.size(); ++c)
                rs.Fields(c).setValue(v[c]);
        }
        // Finishes the last added row while the clock is stopped, leaving the batch write for the
        // timed part.
        rs.Update();
        state.ResumeTiming();
        rs.UpdateBatch();
    }
}
BENCHMARK(BM_UpdateBatchInserts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreparedInserts(benchmark::State& state)
{
    Db* d = database(state.range(0) == 1);
    if (!d) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    // The twelve placeholders match ColumnList and the twelve values of rowValues(), which are
    // bound by index.
    const QString sql = d->cn->rewrite(QStringLiteral("Insert Into KVN.INS (%1) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                           .arg(ColumnList))
                            .statements.value(0);
    std::vector<QVariantList> rows;
    for (int i = 0; i < InsertRows; ++i)
        rows.push_back(rowValues(i));
    for (auto _ : state) {
        state.PauseTiming();
        d->cn->Execute(QStringLiteral("DELETE FROM KVN.INS"));
        state.ResumeTiming();
        QSqlDatabase db = d->cn->database();
        // One transaction spans all 10,000 inserts; without it each exec() would commit on its
        // own, and the commits would dominate the time.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariantList& v : rows) {
            for (int c = 0; c < v.size(); ++c)
                q.bindValue(c, d->cn->bindValue(v[c])); // amounts and dates as the back end takes them
            if (!q.exec())
                state.SkipWithError("insert failed");
        }
        db.commit();
    }
}
BENCHMARK(BM_PreparedInserts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- headlines -------------------------------------------------------------

LDX_HEADLINE("recordset.open_vs_bare.sqlite", "ratio", [](const ldxbench::Results& r) {
    // These strings must equal the registered function name, argument and iteration suffix, so a
    // change to a BENCHMARK line needs the same change here.
    return r.ratio("BM_OpenRecordset/0/iterations:5", "BM_OpenBareQt/0/iterations:5");
});
LDX_HEADLINE("recordset.open_vs_bare.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_OpenRecordset/1/iterations:5", "BM_OpenBareQt/1/iterations:5");
});
LDX_HEADLINE("recordset.open_100k_x12.sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_OpenRecordset/0/iterations:5") * 1000;
});
LDX_HEADLINE("recordset.filter_equality_of_open.sqlite", "percent", [](const ldxbench::Results& r) {
    // The filter benchmarks set neither an argument nor an iteration count, so their names carry
    // no suffix.
    return 100 * r.ratio("BM_FilterEquality", "BM_OpenRecordset/0/iterations:5");
});
LDX_HEADLINE("recordset.filter_text_of_open.sqlite", "percent", [](const ldxbench::Results& r) {
    return 100 * r.ratio("BM_FilterText", "BM_OpenRecordset/0/iterations:5");
});
LDX_HEADLINE("recordset.find_indexed_10k_100k_vs_1k", "ratio", [](const ldxbench::Results& r) {
    // Both runs do the same 10,000 finds, so a value near 1 means the cost of a find hardly grows
    // with the number of rows.
    return r.ratio("BM_FindIndexed/100000", "BM_FindIndexed/1000");
});
LDX_HEADLINE("recordset.find_indexed_per_call", "us", [](const ldxbench::Results& r) {
    // One iteration covers all the finds: 0.02 seconds would give 0.02 / 10,000 * 1e6 = 2
    // microseconds, MoveFirst() included.
    return r.seconds("BM_FindIndexed/100000") / Finds * 1e6;
});
LDX_HEADLINE("recordset.updatebatch_vs_prepared.sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_UpdateBatchInserts/0/iterations:5", "BM_PreparedInserts/0/iterations:5");
});
LDX_HEADLINE("recordset.updatebatch_vs_prepared.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_UpdateBatchInserts/1/iterations:5", "BM_PreparedInserts/1/iterations:5");
});
LDX_HEADLINE("recordset.memory_vs_raw.sqlite", "ratio", [](const ldxbench::Results& r) {
    const double raw = r.counter("BM_OpenBareQt/0/iterations:5", "raw_bytes");
    // Gives 0 instead of dividing by zero when no raw size was recorded.
    return raw > 0 ? r.counter("BM_OpenRecordset/0/iterations:5", "bytes") / raw : 0;
});
LDX_HEADLINE("recordset.memory_vs_raw_utf8.sqlite", "ratio", [](const ldxbench::Results& r) {
    const double raw = r.counter("BM_OpenBareQt/0/iterations:5", "raw_bytes_utf8");
    return raw > 0 ? r.counter("BM_OpenRecordset/0/iterations:5", "bytes") / raw : 0;
});

} // namespace
