// The application core on a demo SQLite database: a cache hit against a load
// of a 5,000-row key, a document number drawn in its own transaction
// against a bare UPDATE ... RETURNING in the same run, and the business
// lookups a document save makes per line (stock account among 5,000
// products, conversion into the home currency, a right) against a cache hit.

#include "BenchMain.h"

#include "BenchDemoDatabase.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

// Seeds one temporary SQLite database, times calls into the core on it and turns the times into
// headline figures. The seeding runs in the constructor of a shared object that session() builds
// on first use; each benchmark asks for it before its loop, so the set-up stays out of the
// timings. The shared connection, the recordset cache and the session user outlive a single
// benchmark, so what one leaves behind the next can meet. The headline functions look up a
// benchmark's time by its function name, given as text.
struct Session {
    // Declared before the connection, so destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<ado::Connection> cn;

    Session()
    {
        cn = ldxbench::openDemoDatabase(dir.path());
        cn->Execute(QStringLiteral("Create Table KVN.Many_Rows (Id INTEGER NOT NULL PRIMARY KEY, Company CHAR(3), Name VARCHAR(40))"));
        // One transaction holds all 100 inserts; otherwise SQLite would commit after every
        // statement.
        cn->BeginTrans();
        for (int block = 0; block < 50; ++block) {
            QStringList values;
            for (int i = 0; i < 100; ++i)
                values << QStringLiteral("(%1, '001', 'Row %1')").arg(block * 100 + i);
            cn->Execute(QStringLiteral("Insert Into KVN.Many_Rows (Id, Company, Name) Values ") + values.join(u','));
        }
        for (int block = 0; block < 50; ++block) {
            QStringList values;
            // Codes run without padding from BENCH-0 to BENCH-4999, the form the stock account
            // benchmark rebuilds. Groups cycle through 1 to 6, so i = 99 gets group 4.
            for (int i = 0; i < 100; ++i)
                values << QStringLiteral("('001', 'BENCH-%1', 'Bench product', %2, 1, 1)").arg(block * 100 + i).arg(1 + i % 6);
            cn->Execute(QStringLiteral("Insert Into KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id, Status,"
                                       " Issue_Unit_Id) Values ") + values.join(u','));
        }
        cn->CommitTrans();
        // Passes a raw pointer; ownership stays with this object, which therefore has to live as
        // long as the core is used.
        modDatabase::SetSharedConnection(cn.get());
        modGetRS::SetGetRSCompany(QStringLiteral("001"));
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
    }
};

Session& session()
{
    static Session s;
    return s;
}

void BM_GetRSLoad(benchmark::State& state)
{
    session();
    for (auto _ : state) {
        // Emptied on every pass, inside the timing, so that GetRS has to load the key again.
        modGetRS::ClearRecordsetCache();
        benchmark::DoNotOptimize(modGetRS::GetRS(QStringLiteral("Many_Rows")));
    }
}
BENCHMARK(BM_GetRSLoad)->Unit(benchmark::kMillisecond);

void BM_GetRSHit(benchmark::State& state)
{
    session();
    // Fills the cache before the loop, so the first timed pass is a hit too, even when this
    // benchmark runs alone.
    modGetRS::GetRS(QStringLiteral("Many_Rows"));
    for (auto _ : state)
        benchmark::DoNotOptimize(modGetRS::GetRS(QStringLiteral("Many_Rows")));
}
BENCHMARK(BM_GetRSHit)->Unit(benchmark::kMicrosecond);

void BM_AllocateInvoiceNumber(benchmark::State& state)
{
    ado::Connection& cn = *session().cn;
    for (auto _ : state) {
        // Made anew on every pass, so each call starts from the same input.
        std::optional<QString> invoice = QStringLiteral("0");
        cn.BeginTrans();
        modLDX::AllocateOrderNumber(nullptr, &invoice, true);
        cn.CommitTrans();
    }
}
BENCHMARK(BM_AllocateInvoiceNumber)->Unit(benchmark::kMicrosecond);

void BM_BareUpdateReturning(benchmark::State& state)
{
    ado::Connection& cn = *session().cn;
    for (auto _ : state) {
        cn.BeginTrans();
        {
            // The number is stored as text of six characters: '000041' becomes 42, then '000042'.
            // The inner block destroys the query before the commit, which SQLite refuses while a
            // writing statement is still open.
            QSqlQuery q = cn.run(QStringLiteral("Update KVN.Control Set Invoice_Number = LPad(To_Char(To_Number(Invoice_Number) + 1), 6, '0')"
                                                " Where Company = '001' Returning Invoice_Number"));
            benchmark::DoNotOptimize(q.next());
        }
        cn.CommitTrans();
    }
}
BENCHMARK(BM_BareUpdateReturning)->Unit(benchmark::kMicrosecond);

void BM_StockAccountLookup(benchmark::State& state)
{
    session();
    int32_t group = 0;
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 5000, so the first 5,000 passes ask for 5,000 different
        // products, far apart: BENCH-0, BENCH-2919, BENCH-838.
        const QString code = QStringLiteral("BENCH-") + QString::number(i++ * 7919 % 5000);
        benchmark::DoNotOptimize(modLDX::GetStockAccount(901, code, group));
    }
}
BENCHMARK(BM_StockAccountLookup)->Unit(benchmark::kMicrosecond);

void BM_ConvertToHomeCurrency(benchmark::State& state)
{
    session();
    Money amount = Money::fromString(u"123.45");
    for (auto _ : state)
        benchmark::DoNotOptimize(modLDX::ConvertToHomeCurrency(amount, QStringLiteral("USD")));
}
BENCHMARK(BM_ConvertToHomeCurrency)->Unit(benchmark::kMicrosecond);

void BM_UserHasRight(benchmark::State& state)
{
    session();
    modGetRS::GetRS(QStringLiteral("QLA_Users"));
    ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
    // Narrowed to one user before the session takes the recordset; the user type below is handled
    // likewise.
    users->setFilter(QStringLiteral("User_Id = 2"));
    modSession::SetSessionUserRow(users);
    ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
    types->setFilter(QStringLiteral("User_Type_Id = 2"));
    modSession::SetSessionUserTypeRow(types);
    int right = 0;
    // Asks for rights 1 to 21 in turn, then 1 again, so the time is an average over them.
    for (auto _ : state)
        benchmark::DoNotOptimize(modLDX::UserHasRight(1 + right++ % 21));
    // Ends the sign-in made above, which would otherwise stay for later benchmarks.
    modSession::ClearSession();
}
BENCHMARK(BM_UserHasRight)->Unit(benchmark::kMicrosecond);

// A hit is a clone, not a query: at most a twentieth of a load (limit 5 %).
LDX_HEADLINE("core.cache_hit_share_of_load", "%", [](const ldxbench::Results& r) {
    return 100.0 * r.seconds("BM_GetRSHit") / r.seconds("BM_GetRSLoad");
});
LDX_HEADLINE("core.allocations_sqlite", "per_s", [](const ldxbench::Results& r) {
    // Seconds per allocation inverted: 250 microseconds give 4,000 per second.
    return 1.0 / r.seconds("BM_AllocateInvoiceNumber");
});
LDX_HEADLINE("core.allocation_vs_bare_update_sqlite", "ratio", [](const ldxbench::Results& r) {
    // Both sides include their begin and commit, so a value above 1 is the extra cost of the
    // allocation call.
    return r.seconds("BM_AllocateInvoiceNumber") / r.seconds("BM_BareUpdateReturning");
});

LDX_HEADLINE("core.stock_account_lookup_5000_products", "us", [](const ldxbench::Results& r) {
    // seconds() ignores the display unit chosen at registration, hence the factor to microseconds.
    return 1e6 * r.seconds("BM_StockAccountLookup");
});
LDX_HEADLINE("core.stock_account_lookup_vs_cache_hit", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountLookup") / r.seconds("BM_GetRSHit");
});
LDX_HEADLINE("core.convert_to_home_currency", "us", [](const ldxbench::Results& r) {
    return 1e6 * r.seconds("BM_ConvertToHomeCurrency");
});
LDX_HEADLINE("core.user_has_right", "us", [](const ldxbench::Results& r) {
    return 1e6 * r.seconds("BM_UserHasRight");
});

} // namespace
