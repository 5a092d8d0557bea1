// The sales order window's first page: "Create a Sales Order" on a new
// window until page OrderWho is shown, on a generated company of 10,000
// products and 5,000 customers, with an empty recordset cache (every cache
// statement runs), against the same statements read through bare QtSql into
// a bare QTableView, side by side, on SQLite and PostgreSQL.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "sales/frmSalesOrders.h"
#include "services/clsPublic.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// The generated company of 10,000 products and 5,000 customers as the
// session's company, with its administrator signed in.
ldxbench::GeneratedCompany& company(bool pg)
{
    static auto* made = new std::map<bool, std::unique_ptr<ldxbench::GeneratedCompany>>;
    static clsPublic* pub = new clsPublic;
    (void)pub;
    auto& slot = (*made)[pg];
    if (!slot) {
        GeneratorOptions o;
        o.products = 10000;
        o.customers = 5000;
        o.ledgerRows = 10000;
        slot = ldxbench::makeGeneratedCompany(pg, o, QStringLiteral("sales"));
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(QString::fromStdString(ldxbench::scratchFolder())));
    }
    ldxbench::useGeneratedCompany(*slot, 1);
    return *slot;
}

// The statements the first page reads: the cache keys it asks for and the
// two empty rows of the new order.
QStringList firstPageStatements()
{
    QStringList sql;
    for (const char* key : {"Control", "Application", "Countries", "Order_Methods", "Product_Prices"})
        sql << modGetRS::StatementForKey(QString::fromLatin1(key));
    sql << QStringLiteral("Select * From KVN.Orders Where 1=2") << QStringLiteral("Select * From KVN.Order_Sub Where 1=2");
    return sql;
}

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

void firstPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    company(pg);
    for (auto _ : state) {
        modGetRS::ClearRecordsetCache();
        frmSalesOrders w;
        w.Form_Load();
        w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
        if (w.CurrentPage() != QLatin1String("OrderWho")) {
            state.SkipWithError("page OrderWho not shown");
            return;
        }
    }
}

void bareFirstPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    const QStringList statements = firstPageStatements();
    for (auto _ : state) {
        for (const QString& sql : statements) {
            QStandardItemModel model;
            QSqlQuery q = c.cn->run(sql, {});
            const int columns = q.record().count();
            model.setColumnCount(columns);
            while (q.next()) {
                QList<QStandardItem*> row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << new QStandardItem(q.value(i).toString());
                model.appendRow(row);
            }
            QTableView view;
            view.setModel(&model);
            benchmark::DoNotOptimize(model.rowCount());
        }
    }
}

void BM_SalesFirstPageSQLite(benchmark::State& s) { firstPage(s, false); }
void BM_BareFirstPageSQLite(benchmark::State& s) { bareFirstPage(s, false); }
void BM_SalesFirstPagePostgreSQL(benchmark::State& s) { firstPage(s, true); }
void BM_BareFirstPagePostgreSQL(benchmark::State& s) { bareFirstPage(s, true); }
BENCHMARK(BM_SalesFirstPageSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareFirstPageSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesFirstPagePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareFirstPagePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's run against the bare run (the names carry the minimum time).
double ratio(const ldxbench::Results& r, const char* window, const char* bare)
{
    const std::string suffix = "/min_time:2.000";
    const double b = r.seconds(bare + suffix);
    return b > 0 ? r.seconds(window + suffix) / b : 0;
}

LDX_HEADLINE("sales.first_page.sqlite", "ratio",
             [](const ldxbench::Results& r) { return ratio(r, "BM_SalesFirstPageSQLite", "BM_BareFirstPageSQLite"); });
LDX_HEADLINE("sales.first_page.postgresql", "ratio", [](const ldxbench::Results& r) {
    return ratio(r, "BM_SalesFirstPagePostgreSQL", "BM_BareFirstPagePostgreSQL");
});

LDX_HEADLINE("sales.first_page", "ratio", [](const ldxbench::Results& r) {
    return std::max(ratio(r, "BM_SalesFirstPageSQLite", "BM_BareFirstPageSQLite"),
                    ratio(r, "BM_SalesFirstPagePostgreSQL", "BM_BareFirstPagePostgreSQL"));
});

} // namespace
