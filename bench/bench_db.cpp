// The database tool: building the schema, and the generator's bulk load of
// the stock ledger (one transaction, multi-row inserts) on both back ends.
// On SQLite the generator is set against a bare prepared multi-row insert of
// the very rows it wrote, in the same run: db.generate_ledger_rows_per_s_vs_bulk_insert
// is the bare insert's rows per second over the generator's (limit 1.5: the
// generator's figures, conversions and other tables cost at most half as
// much again as sending the rows).
#include "BenchMain.h"

#include "DataGenerator.h"
#include "DbTarget.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each benchmark works on databases of its own: a target takes its name from this counter, is
// created empty, filled through one connection and dropped before the iteration ends. The schema
// benchmarks time everything up to the close of the connection, the generator benchmarks the load
// alone. On SQLite the filled database then goes to bareInsertSeconds, which copies its ledger
// into a second one. The rates travel as counters of the benchmark state, and the headlines at the
// end look them up by run name. Both back ends draw on the one counter.
int counter = 0;

// The counter is raised before use, so the calls give bench1.db, bench2.db and so on; generate
// relies on this to hold two SQLite databases at once.
DbTarget sqliteTarget()
{
    return DbTarget::sqlite(QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/bench%1.db").arg(++counter));
}

// Looks at the port alone; the host and user that postgresTarget reads come out empty when unset.
bool postgres() { return std::getenv("LDX_TEST_PGPORT") != nullptr; }

DbTarget postgresTarget()
{
    // The three-value arg fills %1 to %3 in one pass and leaves %4 as the lowest marker for the
    // counter. Putting the counter first would write it into the host.
    return DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=ldx_bench_%4")
                                    .arg(qEnvironmentVariable("LDX_TEST_PGHOST"), qEnvironmentVariable("LDX_TEST_PGPORT"),
                                         qEnvironmentVariable("LDX_TEST_PGUSER"))
                                    .arg(++counter));
}

void createSchema(benchmark::State& state, bool pg)
{
    for (auto _ : state) {
        const DbTarget t = pg ? postgresTarget() : sqliteTarget();
        t.createEmpty();
        {
            // The inner block destroys the connection before the drop, and keeps opening and
            // closing it inside the measured time.
            auto c = t.open();
            SchemaBuilder::createSchema(*c);
            c->Close();
        }
        state.PauseTiming();
        t.drop();
        state.ResumeTiming();
    }
}

void BM_CreateSchemaSQLite(benchmark::State& state) { createSchema(state, false); }
// The fixed iteration count becomes part of the run's name, which the headline below spells out,
// so the two must change together.
BENCHMARK(BM_CreateSchemaSQLite)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CreateSchemaPostgreSQL(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        // SkipWithError only marks the run, so the return is needed to keep from connecting.
        return;
    }
    createSchema(state, true);
}
BENCHMARK(BM_CreateSchemaPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

// Sends the ledger rows of the company from one SQLite database to the empty
// schema of another: the rows are read back 250 at a time and sent by one
// prepared 250-row INSERT of every column, bound from the values read, in one
// transaction with the generator's page cache. Only the inserts and the
// commit are timed; returns their seconds.
double bareInsertSeconds(ado::Connection& from, ado::Connection& to, const QString& company)
{
    // Every column of every row is one bound parameter, so this times the column count must stay
    // within SQLite's limit of parameters per statement.
    constexpr int Batch = 250;
    sqlite3* src = from.sqliteHandle();
    sqlite3* dst = to.sqliteHandle();
    if (!src || !dst)
        throw std::runtime_error("bare insert: not SQLite");
    // Accepts the success codes of prepare, bind, exec and step alike. The message is read from
    // the handle passed, which must be the one that made the call.
    auto check = [](sqlite3* db, int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string("bare insert: ") + sqlite3_errmsg(db));
    };
    auto native = [](ado::Connection& c, const QString& sql) {
        return c.rewrite(sql).statements.value(0).toUtf8();
    };
    const QByteArray select = native(from, QStringLiteral("SELECT * FROM KVN.Stock_Ledger WHERE Company = '%1'"
                                                          " ORDER BY Stock_Ledger_Id").arg(company));
    sqlite3_stmt* read = nullptr;
    check(src, sqlite3_prepare_v2(src, select.constData(), int(select.size()), &read, nullptr));
    // The column list, the markers and the bound values all follow this count and the order of the
    // SELECT, so a new ledger column needs no change here.
    const int columns = sqlite3_column_count(read);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names << QString::fromUtf8(sqlite3_column_name(read, i));
    // Three columns would give (?,?,?).
    QString row = QStringLiteral("(?") + QStringLiteral(",?").repeated(columns - 1) + u')';
    QString insert = QStringLiteral("INSERT INTO KVN.Stock_Ledger (%1) VALUES ").arg(names.join(u','));
    for (int i = 0; i < Batch; ++i)
        insert += (i ? QStringLiteral(",") : QString()) + row;
    const QByteArray full = native(to, insert);
    // A negative cache size counts KiB, so this is 1 GiB. It is set before the transaction and
    // outside the timing.
    sqlite3_exec(dst, "PRAGMA cache_size = -1048576", nullptr, nullptr, nullptr);
    sqlite3_stmt* write = nullptr;
    check(dst, sqlite3_prepare_v2(dst, full.constData(), int(full.size()), &write, nullptr));

    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    // Adds up separate intervals, so that reading the source, copying values and building SQL text
    // between them stay out of the result.
    auto timed = [&spent](auto&& step) {
        const auto start = Clock::now();
        step();
        spent += Clock::now() - start;
    };
    timed([&] { check(dst, sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr)); });
    // Holds the batch row after row: with 14 columns, the first value of the second row is at
    // index 14 and binds to parameter 15. The copies are owned here and must go through release.
    std::vector<sqlite3_value*> values;
    values.reserve(size_t(Batch) * columns);
    auto release = [&values] {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
        values.clear();
    };
    auto sendRows = [&](int rows) {
        // A full batch reuses the one prepared statement. 1,010 rows make four of these and a tail
        // of 10.
        if (rows == Batch) {
            timed([&] {
                for (int i = 0; i < int(values.size()); ++i)
                    check(dst, sqlite3_bind_value(write, i + 1, values[i]));
                check(dst, sqlite3_step(write));
                // Without the reset the next batch could not bind. Old bindings survive it, but a
                // full batch overwrites every one.
                sqlite3_reset(write);
            });
            return;
        }
        // The last, shorter batch: its own statement.
        QString tail = QStringLiteral("INSERT INTO KVN.Stock_Ledger (%1) VALUES ").arg(names.join(u','));
        for (int i = 0; i < rows; ++i)
            tail += (i ? QStringLiteral(",") : QString()) + row;
        const QByteArray sql = native(to, tail);
        // Preparing the short statement counts as insert time here, while the full one was
        // prepared before the clock ran.
        timed([&] {
            sqlite3_stmt* last = nullptr;
            check(dst, sqlite3_prepare_v2(dst, sql.constData(), int(sql.size()), &last, nullptr));
            for (int i = 0; i < int(values.size()); ++i)
                check(dst, sqlite3_bind_value(last, i + 1, values[i]));
            check(dst, sqlite3_step(last));
            sqlite3_finalize(last);
        });
    };
    int pending = 0;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        // A column's value belongs to the reading statement and is gone at the next step, so a
        // batch needs duplicates.
        for (int i = 0; i < columns; ++i)
            values.push_back(sqlite3_value_dup(sqlite3_column_value(read, i)));
        if (++pending == Batch) {
            sendRows(pending);
            release();
            pending = 0;
        }
    }
    // The loop also ends on an error; this throws then, so that a broken read does not pass for
    // the end of the rows.
    check(src, rc);
    if (pending)
        sendRows(pending);
    release();
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    // Timed because the commit is where the transaction's pages must reach the file.
    timed([&] { check(dst, sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr)); });
    // Back to SQLite's default cache size.
    sqlite3_exec(dst, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
    return std::chrono::duration<double>(spent).count();
}

void generate(benchmark::State& state, bool pg)
{
    for (auto _ : state) {
        state.PauseTiming();
        const DbTarget t = pg ? postgresTarget() : sqliteTarget();
        t.createEmpty();
        auto c = t.open();
        SchemaBuilder::createSchema(*c);
        state.ResumeTiming();
        GeneratorOptions o;
        o.products = 2000;
        o.customers = 500;
        o.ledgerRows = state.range(0);
        const GeneratorResult r = DataGenerator::generate(*c, o);
        // The generator's own figure for the ledger, whereas the benchmark's time covers the whole
        // generate call.
        state.counters["ledger_rows_per_s"] = r.ledgerRowsPerSecond;
        state.PauseTiming();
        if (!pg) {
            // The same rows again, by a bare prepared insert into a second database.
            const DbTarget bare = sqliteTarget();
            bare.createEmpty();
            auto b = bare.open();
            SchemaBuilder::createSchema(*b);
            // The company comes from the same options the generator was given, so the copy selects
            // the rows just written.
            const double seconds = bareInsertSeconds(*c, *b, o.company);
            // 1,000,000 rows in 2 s give 500,000; a zero time gives 0 instead of a division by
            // zero.
            state.counters["bare_insert_rows_per_s"] = seconds > 0 ? r.ledgerRows / seconds : 0;
            b->Close();
            b.reset();
            bare.drop();
        }
        // The connection is closed and released before its database is dropped, as for the second
        // one above.
        c->Close();
        c.reset();
        t.drop();
        state.ResumeTiming();
    }
}

void BM_GenerateSQLite(benchmark::State& state) { generate(state, false); }
BENCHMARK(BM_GenerateSQLite)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

void BM_GeneratePostgreSQL(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    generate(state, true);
}
BENCHMARK(BM_GeneratePostgreSQL)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

LDX_HEADLINE("db.create_schema_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_CreateSchemaSQLite/iterations:10") * 1000;
});
LDX_HEADLINE("db.create_schema_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_CreateSchemaPostgreSQL/iterations:5") * 1000;
});
LDX_HEADLINE("db.generate_1m_ledger_rows_sqlite", "s", [](const ldxbench::Results& r) {
    return r.seconds("BM_GenerateSQLite/1000000/iterations:1");
});
LDX_HEADLINE("db.generate_ledger_sqlite", "rows/s", [](const ldxbench::Results& r) {
    return r.counter("BM_GenerateSQLite/1000000/iterations:1", "ledger_rows_per_s");
});
LDX_HEADLINE("db.generate_ledger_rows_per_s_vs_bulk_insert", "ratio", [](const ldxbench::Results& r) {
    const std::string run = "BM_GenerateSQLite/1000000/iterations:1";
    const double generator = r.counter(run, "ledger_rows_per_s");
    // 600,000 bare rows per second against the generator's 500,000 give 1.2, so higher means a
    // slower generator. A zero rate gives 0, not infinity.
    return generator > 0 ? r.counter(run, "bare_insert_rows_per_s") / generator : 0;
});
LDX_HEADLINE("db.generate_ledger_postgresql", "rows/s", [](const ldxbench::Results& r) {
    return r.counter("BM_GeneratePostgreSQL/200000/iterations:1", "ledger_rows_per_s");
});

} // namespace
