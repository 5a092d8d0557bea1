// The stock ledger on generated companies of 10,000 and 1,000,000 ledger rows,
// SQLite and PostgreSQL: a 20-line sales issue written (and rolled back) in
// its transaction, side by side for both sizes, and the quantity in stock of
// 1,000 products after one current-stock load.

#include "BenchMain.h"

#include "DataGenerator.h"
#include "DbTarget.h"
#include "SchemaBuilder.h"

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
    DbTarget target;
    std::unique_ptr<ado::Connection> cn;
    QStringList codes; // every product code, in code order
};

int counter = 0;

// A new database with one generated company "900" of the given ledger size,
// opened as the session's shared connection.
Company& company(bool pg, qint64 ledgerRows)
{
    // Kept to the end of the process: the run's cluster and scratch folder go with it.
    static auto* made = new std::map<std::pair<bool, qint64>, std::unique_ptr<Company>>;
    auto& slot = (*made)[{pg, ledgerRows}];
    if (!slot) {
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        slot = std::make_unique<Company>();
        const QString folder = QString::fromStdString(ldxbench::scratchFolder());
        slot->target = pg ? DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=ldx_bench_ledger_%4_%5")
                                                     .arg(qEnvironmentVariable("LDX_TEST_PGHOST"),
                                                          qEnvironmentVariable("LDX_TEST_PGPORT"),
                                                          qEnvironmentVariable("LDX_TEST_PGUSER"))
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(++counter))
                          : DbTarget::sqlite(folder + QStringLiteral("/ledger%1.db").arg(++counter));
        slot->target.createEmpty();
        {
            auto c = slot->target.open();
            SchemaBuilder::createSchema(*c);
            GeneratorOptions o;
            o.products = Products;
            o.customers = 10;
            o.ledgerRows = ledgerRows;
            DataGenerator::generate(*c, o);
            QSqlQuery(c->database()).exec(QStringLiteral("ANALYZE"));
            c->Close();
        }
        const QString alias = QStringLiteral("LEDGER%1").arg(counter);
        const QString file = folder + QStringLiteral("/connections-%1.ini").arg(counter);
        ado::ConnectionsFile::registerAlias(slot->target.dataSource(alias), file);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
        const QString login = folder + QStringLiteral("/login-%1.ini").arg(counter);
        ado::LoginStore::write({qEnvironmentVariable("LDX_TEST_PGUSER"), QString()}, {QStringLiteral("sa"), QString()}, login);
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
        modDatabase::OpenConnection(slot->cn, QStringLiteral("Provider=MSDAORA;Data Source=") + alias + u';');
        QSqlQuery q = slot->cn->run(QStringLiteral("Select Product_Code From KVN.Products Where Company = '900' Order By Product_Code"));
        while (q.next())
            slot->codes << q.value(0).toString();
    }
    // The session of this company on its connection, cache warmed.
    modSession::ClearSession();
    modGetRS::ClearRecordsetCache();
    modDatabase::SetSharedConnection(slot->cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("900"));
    GetSharedLanguage()->LanguageInitialise(0, QString());
    modTrace::SetTraceFilePath(QString());
    ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("Company = '900'"));
    modSession::SetSessionUserRow(users);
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
// ledger sizes take turns in blocks of ten issues, so both see the same
// machine load; each switch re-opens the session's cache (not timed).
void issue(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    company(pg, 10000);
    ado::RecordsetPtr doc = lines(company(pg, 1000000).codes, 20, Products / 20 + 1);
    double ms[2] = {0, 0};
    int64_t runs[2] = {0, 0};
    int turn = 0;
    for (auto _ : state) {
        const int size = turn++ % 2;
        Company& c = company(pg, size == 0 ? 10000 : 1000000);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 10; ++i) {
            c.cn->BeginTrans();
            clsStockLedger ledger;
            ledger.setMovementType(901);
            ledger.setWarehouseId(1);
            ledger.setVoucherNumber(QStringLiteral("000001"));
            ledger.UpdateFromRs(*doc->Clone());
            c.cn->RollbackTrans();
        }
        ms[size] += timer.nsecsElapsed() / 1e6;
        runs[size] += 10;
    }
    state.counters["ms_10k"] = ms[0] / double(runs[0]);
    state.counters["ms_1m"] = ms[1] / double(runs[1]);
    state.counters["ratio"] = (ms[1] / double(runs[1])) / (ms[0] / double(runs[0]));
}

void BM_Issue20SQLite(benchmark::State& state) { issue(state, false); }
void BM_Issue20PostgreSQL(benchmark::State& state) { issue(state, true); }
BENCHMARK(BM_Issue20SQLite)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Issue20PostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Current stock of 1,000 products (two IN lists) and InStock for each.
void inStock(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg, 1000000);
    ado::RecordsetPtr doc = lines(c.codes, 1000, 2);
    int statements = 0;
    QObject::connect(c.cn.get(), &ado::Connection::ExecuteComplete, c.cn.get(), [&statements] { ++statements; });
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
    QObject::disconnect(c.cn.get(), &ado::Connection::ExecuteComplete, c.cn.get(), nullptr);
    state.counters["statements"] = perRun;
    state.counters["load_ms"] = runs ? loadMs / runs : 0;
}

void BM_InStock1000SQLite(benchmark::State& state) { inStock(state, false); }
void BM_InStock1000PostgreSQL(benchmark::State& state) { inStock(state, true); }
BENCHMARK(BM_InStock1000SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InStock1000PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

LDX_HEADLINE("ledger.issue20_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) { return r.counter("BM_Issue20SQLite/min_time:3.000", "ratio"); });
LDX_HEADLINE("ledger.issue20_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) { return r.counter("BM_Issue20PostgreSQL/min_time:3.000", "ratio"); });
LDX_HEADLINE("ledger.issue20_10k_sqlite", "ms", [](const ldxbench::Results& r) { return r.counter("BM_Issue20SQLite/min_time:3.000", "ms_10k"); });
LDX_HEADLINE("ledger.issue20_1m_sqlite", "ms", [](const ldxbench::Results& r) { return r.counter("BM_Issue20SQLite/min_time:3.000", "ms_1m"); });
LDX_HEADLINE("ledger.issue20_10k_postgresql", "ms", [](const ldxbench::Results& r) { return r.counter("BM_Issue20PostgreSQL/min_time:3.000", "ms_10k"); });
LDX_HEADLINE("ledger.issue20_1m_postgresql", "ms", [](const ldxbench::Results& r) { return r.counter("BM_Issue20PostgreSQL/min_time:3.000", "ms_1m"); });
LDX_HEADLINE("ledger.instock_1000_products_sqlite", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_InStock1000SQLite") * 1e3; });
LDX_HEADLINE("ledger.instock_1000_products_postgresql", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_InStock1000PostgreSQL") * 1e3; });
LDX_HEADLINE("ledger.instock_1000_products_statements", "count", [](const ldxbench::Results& r) { return r.counter("BM_InStock1000PostgreSQL", "statements"); });
