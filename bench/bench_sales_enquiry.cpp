// The sales order lists and enquiries on a generated company of 100,000
// order lines, SQLite and PostgreSQL, each search until the window's grid is
// filled and the window, shown at its own size, is painted, timed in turns
// (ldxbench::sideBySide) with its statement and values through a QSqlQuery
// kept prepared (as the window's connection keeps its statements; on
// PostgreSQL its result read in one piece, as the window reads it) that
// copies every value, the copy shown in a bare QTableView of the window's
// size that stays shown between searches, and painted (ldxbench::BareSearch):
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
    ldxbench::showPainted(*w);
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::bareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    ldxbench::BareSearch bareSearch(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows,
        [&] {
            if (!w->SearchNow())
                return qint64(-1);
            ldxbench::showPainted(*w);
            return qint64(w->Result()->RecordCount());
        },
        [&] { return bareSearch.run(query.Values(), size_t(rows)); });
}

void BM_InPicking(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeInPicking); }
void BM_Enquiry91d(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeEnquiry); }
void BM_Detail28d(benchmark::State& state, bool pg) { search(state, pg, frmSalesOrderEnquiry::ModeDetail); }

} // namespace

LDX_SIDE_BY_SIDE_CAPTURE(BM_InPicking, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Enquiry91d, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Detail28d, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_InPicking, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Enquiry91d, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Detail28d, postgresql, true);

// Median over median of the sides.
LDX_HEADLINE("enquiry.sales_orders_in_picking_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_InPicking/sqlite");
});
LDX_HEADLINE("enquiry.sales_orders_enquiry_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Enquiry91d/sqlite");
});
LDX_HEADLINE("enquiry.sales_orders_detail_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Detail28d/sqlite");
});
LDX_HEADLINE("enquiry.sales_orders_in_picking_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_InPicking/postgresql");
});
LDX_HEADLINE("enquiry.sales_orders_enquiry_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Enquiry91d/postgresql");
});
LDX_HEADLINE("enquiry.sales_orders_detail_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Detail28d/postgresql");
});
