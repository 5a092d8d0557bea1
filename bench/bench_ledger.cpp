// The stock ledger on generated companies of 10,000 and 1,000,000 ledger rows,
// SQLite and PostgreSQL: a 20-line sales issue written (and rolled back) in
// its transaction, side by side for both sizes, and the quantity in stock of
// 1,000 products after one current-stock load.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "ledger/clsStockLedger.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int Products = 2000;

struct Company {
    std::unique_ptr<ldxbench::GeneratedCompany> made;
    ado::Connection* cn = nullptr;
    QStringList codes; // every product code, in code order
};

// A new database with one generated company "900" of the given ledger size,
// opened as the session's shared connection.
Company& company(bool pg, qint64 ledgerRows)
{
    // Kept to the end of the process: the run's cluster and scratch folder go with it.
    static auto* made = new std::map<std::pair<bool, qint64>, std::unique_ptr<Company>>;
    auto& slot = (*made)[{pg, ledgerRows}];
    if (!slot) {
        slot = std::make_unique<Company>();
        GeneratorOptions o;
        o.products = Products;
        o.customers = 10;
        o.ledgerRows = ledgerRows;
        slot->made = ldxbench::makeGeneratedCompany(pg, o, QStringLiteral("ledger"));
        slot->cn = slot->made->cn.get();
        QSqlQuery q = slot->cn->run(QStringLiteral("Select Product_Code From KVN.Products Where Company = '900' Order By Product_Code"));
        while (q.next())
            slot->codes << q.value(0).toString();
    }
    // The session of this company on its connection, cache warmed.
    ldxbench::useGeneratedCompany(*slot->made);
    modCacheLookup::Rows(QStringLiteral("Products"));
    modCacheLookup::Rows(QStringLiteral("Stock_Adjustment_Types"));
    return *slot;
}

ado::RecordsetPtr lines(const QStringList& codes, int count, int stride)
{
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Product_Code"), ado::adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Quantity"), ado::adNumeric);
    rs->Open();
    for (int i = 0; i < count; ++i) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Product_Code")).setValue(codes[(i * stride) % codes.size()]);
        rs->Fields(QStringLiteral("Quantity")).setValue(QVariant::fromValue(Money::fromInt(1)));
        rs->Update();
    }
    return rs;
}

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

// A 20-line sales issue: lock, current stock, 20 rows, rolled back. The two
// ledger sizes take turns in blocks of ten issues (ldxbench::sideBySide,
// side 0 the 1,000,000-row ledger, side 1 the 10,000-row one), so both see
// the same machine load; each switch re-opens the session's cache (not
// timed).
void issue(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    company(pg, 10000);
    ado::RecordsetPtr doc = lines(company(pg, 1000000).codes, 20, Products / 20 + 1);
    const auto block = [&](qint64 rows) {
        return [&doc, pg, rows](ldxbench::Span& span) {
            Company& c = company(pg, rows);
            span.start();
            for (int i = 0; i < 10; ++i) {
                c.cn->BeginTrans();
                clsStockLedger ledger;
                ledger.setMovementType(901);
                ledger.setWarehouseId(1);
                ledger.setVoucherNumber(QStringLiteral("000001"));
                ledger.UpdateFromRs(*doc->Clone());
                c.cn->RollbackTrans();
            }
            span.stop();
            return true;
        };
    };
    ldxbench::SideBySideOptions options;
    options.minSeconds = 1.5;
    ldxbench::sideBySide(state, block(1000000), block(10000), options);
}

void BM_Issue20SQLite(benchmark::State& state) { issue(state, false); }
void BM_Issue20PostgreSQL(benchmark::State& state) { issue(state, true); }
LDX_SIDE_BY_SIDE(BM_Issue20SQLite);
LDX_SIDE_BY_SIDE(BM_Issue20PostgreSQL);

// Current stock of 1,000 products (two IN lists) and InStock for each.
void inStock(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg, 1000000);
    ado::RecordsetPtr doc = lines(c.codes, 1000, 2);
    int statements = 0;
    QObject::connect(c.cn, &ado::Connection::ExecuteComplete, c.cn, [&statements] { ++statements; });
    int perRun = 0;
    double loadMs = 0;
    int runs = 0;
    for (auto _ : state) {
        statements = 0;
        clsStockLedger ledger;
        ledger.setMovementType(901);
        ledger.setWarehouseId(1);
        QElapsedTimer timer;
        timer.start();
        ledger.GetStock(doc.get());
        loadMs += timer.nsecsElapsed() / 1e6;
        ++runs;
        Money total;
        for (int i = 0; i < 1000; ++i)
            total += ledger.InStock(c.codes[i * 2]);
        benchmark::DoNotOptimize(total);
        perRun = statements;
    }
    QObject::disconnect(c.cn, &ado::Connection::ExecuteComplete, c.cn, nullptr);
    state.counters["statements"] = perRun;
    state.counters["load_ms"] = runs ? loadMs / runs : 0;
}

void BM_InStock1000SQLite(benchmark::State& state) { inStock(state, false); }
void BM_InStock1000PostgreSQL(benchmark::State& state) { inStock(state, true); }
BENCHMARK(BM_InStock1000SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InStock1000PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

// The blocks are of ten issues: a side's median over ten is one issue.
LDX_HEADLINE("ledger.issue20_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Issue20SQLite"); });
LDX_HEADLINE("ledger.issue20_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Issue20PostgreSQL"); });
LDX_HEADLINE("ledger.issue20_10k_sqlite", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Issue20SQLite", 1) / 10; });
LDX_HEADLINE("ledger.issue20_1m_sqlite", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Issue20SQLite", 0) / 10; });
LDX_HEADLINE("ledger.issue20_10k_postgresql", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Issue20PostgreSQL", 1) / 10; });
LDX_HEADLINE("ledger.issue20_1m_postgresql", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Issue20PostgreSQL", 0) / 10; });
LDX_HEADLINE("ledger.instock_1000_products_sqlite", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_InStock1000SQLite") * 1e3; });
LDX_HEADLINE("ledger.instock_1000_products_postgresql", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_InStock1000PostgreSQL") * 1e3; });
LDX_HEADLINE("ledger.instock_1000_products_statements", "count", [](const ldxbench::Results& r) { return r.counter("BM_InStock1000PostgreSQL", "statements"); });
