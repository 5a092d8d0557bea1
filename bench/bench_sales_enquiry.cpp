// The sales order lists and enquiries on a generated company of 100,000
// order lines, SQLite and PostgreSQL, each search timed in turns with its
// statement and values through a bare QSqlQuery that copies every value:
// - In Picking: the search the list runs at load;
// - Enquiry: Search Now over its default 91 days;
// - Detail Enquiry: Search Now over its default 28 days, the lines grouped
//   by delivery.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "salesenquiry/frmSalesOrderEnquiry.h"
#include "shell/EnquirySql.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 2000;
    o.customers = 500;
    o.ledgerRows = 250000;
    o.orderLines = 100000;
    return ldxbench::windowCompany(pg, o, QStringLiteral("sales_enquiry"));
}

void search(benchmark::State& state, bool pg, int mode)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = std::make_unique<frmSalesOrderEnquiry>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setOrderMenu(mode);
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not load");
        return;
    }
    w->resize(1600, 800);
    w->show();
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::bareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    ldxbench::pairedSearch(
        state, rows, [&] { return w->SearchNow() ? w->Result()->RecordCount() : qint64(-1); },
        [&] { return ldxbench::bareRows(*c.cn, bare, query.Values(), size_t(rows)); });
}

void BM_InPicking(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeInPicking); }
void BM_Enquiry91d(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeEnquiry); }
void BM_Detail28d(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeDetail); }

} // namespace

BENCHMARK_CAPTURE(BM_InPicking, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Enquiry91d, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Detail28d, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_InPicking, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Enquiry91d, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Detail28d, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Median over median of the paired runs.
LDX_HEADLINE("enquiry.sales_orders_in_picking_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_InPicking/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_orders_enquiry_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Enquiry91d/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_orders_detail_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Detail28d/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_orders_in_picking_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_InPicking/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_orders_enquiry_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Enquiry91d/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_orders_detail_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Detail28d/postgresql/iterations:10/manual_time", "ratio");
});
