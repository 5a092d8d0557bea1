// The database tool: building the schema, and the generator's bulk load of
// the stock ledger (one transaction, multi-row inserts) on both back ends.
#include "BenchMain.h"

#include "DataGenerator.h"
#include "DbTarget.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>

namespace {

int counter = 0;

DbTarget sqliteTarget()
{
    return DbTarget::sqlite(QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/bench%1.db").arg(++counter));
}

bool postgres() { return std::getenv("LDX_TEST_PGPORT") != nullptr; }

DbTarget postgresTarget()
{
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
BENCHMARK(BM_CreateSchemaSQLite)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CreateSchemaPostgreSQL(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    createSchema(state, true);
}
BENCHMARK(BM_CreateSchemaPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        state.counters["ledger_rows_per_s"] = r.ledgerRowsPerSecond;
        state.PauseTiming();
        c->Close();
        c.reset();
        t.drop();
        state.ResumeTiming();
    }
}

void BM_GenerateSQLite(benchmark::State& state) { generate(state, false); }
BENCHMARK(BM_GenerateSQLite)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GeneratePostgreSQL(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    generate(state, true);
}
BENCHMARK(BM_GeneratePostgreSQL)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);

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
LDX_HEADLINE("db.generate_ledger_postgresql", "rows/s", [](const ldxbench::Results& r) {
    return r.counter("BM_GeneratePostgreSQL/200000/iterations:1", "ledger_rows_per_s");
});

} // namespace
