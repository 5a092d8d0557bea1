// The trading history of a generated company: a million ledger rows with a
// hundred thousand order lines, their returns and purchase orders, in one
// transaction (SQLite; PostgreSQL at 200,000 ledger rows).
#include "BenchMain.h"

#include "DataGenerator.h"
#include "DbTarget.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>

namespace {

// Shared by both kinds of target and incremented before use, so no two databases of one process
// get the same name: after history1.db, a PostgreSQL run would create ldx_history_2.
int counter = 0;

DbTarget target(bool pg)
{
    if (!pg)
        return DbTarget::sqlite(QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/history%1.db").arg(++counter));
    return DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=ldx_history_%4")
                                    .arg(qEnvironmentVariable("LDX_TEST_PGHOST"), qEnvironmentVariable("LDX_TEST_PGPORT"),
                                         qEnvironmentVariable("LDX_TEST_PGUSER"))
                                    .arg(++counter));
}

void generate(benchmark::State& state, bool pg)
{
    for (auto _ : state) {
        // Creating the empty database and its schema stays off the benchmark's clock; only the
        // generation is timed.
        state.PauseTiming();
        const DbTarget t = target(pg);
        t.createEmpty();
        auto c = t.open();
        SchemaBuilder::createSchema(*c);
        state.ResumeTiming();
        GeneratorOptions o;
        o.products = 2000;
        o.customers = 500;
        o.ledgerRows = state.range(0);
        o.orderLines = state.range(1);
        const GeneratorResult r = DataGenerator::generate(*c, o);
        // The rates use the generator's own r.seconds, not the benchmark's timer. A run of zero
        // seconds reports 0 instead of dividing by it.
        state.counters["rows_per_s"] = r.seconds > 0 ? double(r.rows) / r.seconds : 0;
        state.counters["ledger_rows_per_s"] = r.ledgerRowsPerSecond;
        state.PauseTiming();
        // The connection must be gone before the drop, because PostgreSQL refuses to drop a
        // database that still has a session.
        c->Close();
        c.reset();
        t.drop();
        // The loop expects a running timer both when it ends and at the next PauseTiming, so the
        // pause can't be left open.
        state.ResumeTiming();
    }
}

void BM_GenerateHistorySQLite(benchmark::State& state) { generate(state, false); }
// Args fill range(0) with ledger rows and range(1) with order lines. They and the iteration count
// become part of the run's name, so a change here must be repeated in the headline lookups below.
BENCHMARK(BM_GenerateHistorySQLite)->Args({1000000, 100000})->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

void BM_GenerateHistoryPostgreSQL(benchmark::State& state)
{
    if (std::getenv("LDX_TEST_PGPORT") == nullptr) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    generate(state, true);
}
BENCHMARK(BM_GenerateHistoryPostgreSQL)->Args({200000, 20000})->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

LDX_HEADLINE("db.generate_history_sqlite", "s", [](const ldxbench::Results& r) {
    return r.seconds("BM_GenerateHistorySQLite/1000000/100000/iterations:1");
});
LDX_HEADLINE("db.generate_history_sqlite_rows", "rows/s", [](const ldxbench::Results& r) {
    return r.counter("BM_GenerateHistorySQLite/1000000/100000/iterations:1", "rows_per_s");
});
LDX_HEADLINE("db.generate_history_postgresql_rows", "rows/s", [](const ldxbench::Results& r) {
    return r.counter("BM_GenerateHistoryPostgreSQL/200000/20000/iterations:1", "rows_per_s");
});

} // namespace
