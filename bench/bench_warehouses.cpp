// The stock test of a warehouse delete side by side with its bare SQL in
// one run, on a generated company with a ledger of a million rows (1,000
// products in 3 warehouses): frmWarehouses::HoldsStock through the data
// layer against the same statement prepared once through QtSql, the two in
// turns (ldxbench::sideBySide), on SQLite and on PostgreSQL.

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

void stockTest(benchmark::State& state, bool postgres)
{
    const Database db = database(postgres);
    const QString text = db.cn->rewrite(modDatabase::ConvertSQL(frmWarehouses::StockTestSQL())).statements.first();
    QSqlQuery q(db.cn->database());
    q.prepare(text);
    int turn[2] = {0, 0};
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const int w = turn[0]++ % 3;
            return span.time([&] { return frmWarehouses::HoldsStock(db.firstWarehouse + w); })
                   || span.fail("a warehouse of the ledger holds no stock");
        },
        [&](ldxbench::Span& span) {
            const int w = turn[1]++ % 3;
            const bool found = span.time([&] {
                q.bindValue(0, db.firstWarehouse + w);
                q.bindValue(1, Company);
                const bool held = q.exec() && q.next() && q.value(0).toLongLong() != 0;
                q.finish();
                return held;
            });
            return found || span.fail("the bare statement found no stock");
        });
}

void BM_StockTest_SQLite(benchmark::State& s) { stockTest(s, false); }
void BM_StockTest_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, stockTest); }
LDX_SIDE_BY_SIDE(BM_StockTest_SQLite);
LDX_SIDE_BY_SIDE(BM_StockTest_PostgreSQL);

LDX_HEADLINE("warehouses.delete_stock_test.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockTest_SQLite"); });
LDX_HEADLINE("warehouses.delete_stock_test.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockTest_PostgreSQL"); });

} // namespace
