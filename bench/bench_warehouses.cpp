// The stock test of a warehouse delete side by side with its bare SQL in
// one run, on a generated company with a ledger of a million rows (1,000
// products in 3 warehouses): frmWarehouses::HoldsStock through the data
// layer against the same statement prepared once through QtSql, on SQLite
// and on PostgreSQL.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "stock/frmWarehouses.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>


namespace {

const QString Company = QStringLiteral("900");

struct Database {
    ado::Connection* cn;
    int firstWarehouse;
};

Database database(bool postgres)
{
    GeneratorOptions options;
    options.company = Company;
    options.products = 1000;
    options.customers = 0;
    options.ledgerRows = 1000000;
    options.warehouses = 3;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(postgres, options, QStringLiteral("warehouses"));
    const int first = int(modDatabase::NullToLong(
        modDatabase::DBGetField(QStringLiteral("SELECT MIN(Warehouse_Id) FROM KVN.Warehouses WHERE Company = '900'"))));
    return {c.cn.get(), first};
}

void stockTestWindow(benchmark::State& state, bool postgres)
{
    const Database db = database(postgres);
    int w = 0;
    for (auto _ : state) {
        if (!frmWarehouses::HoldsStock(db.firstWarehouse + w))
            state.SkipWithError("a warehouse of the ledger holds no stock");
        w = (w + 1) % 3;
    }
}

void stockTestBare(benchmark::State& state, bool postgres)
{
    const Database db = database(postgres);
    const QString text = db.cn->rewrite(modDatabase::ConvertSQL(frmWarehouses::StockTestSQL())).statements.first();
    QSqlQuery q(db.cn->database());
    q.prepare(text);
    int w = 0;
    for (auto _ : state) {
        q.bindValue(0, db.firstWarehouse + w);
        q.bindValue(1, Company);
        if (!q.exec() || !q.next() || q.value(0).toLongLong() == 0)
            state.SkipWithError("the bare statement found no stock");
        q.finish();
        w = (w + 1) % 3;
    }
}

void BM_StockTestWindow_SQLite(benchmark::State& s) { stockTestWindow(s, false); }
void BM_StockTestBare_SQLite(benchmark::State& s) { stockTestBare(s, false); }
BENCHMARK(BM_StockTestWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTestBare_SQLite)->Unit(benchmark::kMillisecond);

void BM_StockTestWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, stockTestWindow); }
void BM_StockTestBare_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, stockTestBare); }
BENCHMARK(BM_StockTestWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTestBare_PostgreSQL)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("warehouses.delete_stock_test.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_StockTestWindow_SQLite", "BM_StockTestBare_SQLite"); });
LDX_HEADLINE("warehouses.delete_stock_test.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_StockTestWindow_PostgreSQL", "BM_StockTestBare_PostgreSQL");
});

} // namespace
