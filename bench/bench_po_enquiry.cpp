// The purchase order lists and enquiries on a generated company of 20,000
// purchase orders, SQLite and PostgreSQL, each search (Search Now to the
// laid-out grid) timed in turns with its statement and values through a
// QSqlQuery kept prepared (as the window's connection keeps its statements;
// on PostgreSQL its result read in one piece, as the window reads it) that
// copies every value:
// - Draft Orders and Goods Received: the search the lists run at load;
// - Enquiry: Search Now over its default 91 days, and again with every
//   value in the home currency;
// - Detail Enquiry: Search Now over its default 91 days, the lines grouped
//   by order.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "purchaseenquiry/frmPOEnquiry.h"
#include "shell/EnquirySql.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QSqlQuery>

#include <memory>

namespace {

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 2000;
    o.ledgerRows = 200000;
    o.orderLines = 20000;
    o.purchaseOrders = 20000;
    return ldxbench::windowCompany(pg, o, QStringLiteral("po_enquiry"));
}

void search(benchmark::State& state, bool pg, int mode, bool home)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = std::make_unique<frmPOEnquiry>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setOrderMenu(mode);
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not load");
        return;
    }
    w->resize(1600, 800);
    w->show();
    w->chkHomeCurrency->setChecked(home);
    // The window's statement as the search builds it (with home currency the
    // rates as it reads them), handed to the bare side as the back end gets it.
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::bareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    QSqlQuery kept = ldxbench::keptBareQuery(*c.cn, bare);
    ldxbench::pairedSearch(
        state, rows, [&] { return w->SearchNow() ? w->Result()->RecordCount() : qint64(-1); },
        [&] { return ldxbench::keptBareRows(*c.cn, kept, query.Values(), size_t(rows)); });
}

void BM_Drafts(benchmark::State& state, bool pg) { search(state, pg, frmPOEnquiry::ModeDraft, false); }
void BM_GoodsReceived(benchmark::State& state, bool pg) { search(state, pg, frmPOEnquiry::ModeAuthorised, false); }
void BM_Enquiry(benchmark::State& state, bool pg) { search(state, pg, frmPOEnquiry::ModeEnquiry, false); }
void BM_EnquiryHome(benchmark::State& state, bool pg) { search(state, pg, frmPOEnquiry::ModeEnquiry, true); }
void BM_Detail(benchmark::State& state, bool pg) { search(state, pg, frmPOEnquiry::ModeDetail, false); }

} // namespace

#define PO_BENCH(fn)                                                                                                   \
    BENCHMARK_CAPTURE(fn, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);              \
    BENCHMARK_CAPTURE(fn, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)
PO_BENCH(BM_Drafts);
PO_BENCH(BM_GoodsReceived);
PO_BENCH(BM_Enquiry);
PO_BENCH(BM_EnquiryHome);
PO_BENCH(BM_Detail);

// Median over median of the paired runs.
#define PO_HEADLINE(name, fn, backend)                                                                                 \
    LDX_HEADLINE(name, "ratio", [](const ldxbench::Results& r) {                                                       \
        return r.counter(#fn "/" backend "/iterations:10/manual_time", "ratio");                                       \
    })
PO_HEADLINE("poenquiry.mode2.sqlite", BM_Drafts, "sqlite");
PO_HEADLINE("poenquiry.mode4.sqlite", BM_GoodsReceived, "sqlite");
PO_HEADLINE("poenquiry.mode5.sqlite", BM_Enquiry, "sqlite");
PO_HEADLINE("poenquiry.mode5home.sqlite", BM_EnquiryHome, "sqlite");
PO_HEADLINE("poenquiry.mode6.sqlite", BM_Detail, "sqlite");
PO_HEADLINE("poenquiry.mode2.postgresql", BM_Drafts, "postgresql");
PO_HEADLINE("poenquiry.mode4.postgresql", BM_GoodsReceived, "postgresql");
PO_HEADLINE("poenquiry.mode5.postgresql", BM_Enquiry, "postgresql");
PO_HEADLINE("poenquiry.mode5home.postgresql", BM_EnquiryHome, "postgresql");
PO_HEADLINE("poenquiry.mode6.postgresql", BM_Detail, "postgresql");
