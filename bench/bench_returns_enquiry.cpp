// The returns enquiry on a generated company of 1,000 credit notes of about
// 5,000 lines, SQLite and PostgreSQL, each step timed in turns with its bare
// equivalent:
// - Search Now over every date (statement, binding, nodes, fitting, first
//   paint) against the same statement and values through a QSqlQueryModel
//   with every row fetched into a QTableView of the grid's size, painted;
// - a header click on Customer (ascending and descending in turns: the
//   result re-sorted, the nodes and widths made again, painted) against
//   sorting the same rows in a QSortFilterProxyModel over that model, painted.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "returns/frmReturnsEnquiry.h"
#include "shell/EnquirySql.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <memory>

namespace {

// Both benchmarks come here with the same options and the same name, so a search and a re-sort on
// one back end are measured on equal data. Changing a size here shifts all four headline ratios.
ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 2000;
    o.customers = 300;
    o.ledgerRows = 80000;
    o.orderLines = 40000;
    o.orders = 1500;
    o.creditNotes = 1000;
    o.creditNoteLines = 9;
    return ldxbench::windowCompany(pg, o, QStringLiteral("returns_enquiry"));
}

// The window loaded, shown, with every date searched.
std::unique_ptr<frmReturnsEnquiry> openWindow()
{
    auto w = std::make_unique<frmReturnsEnquiry>();
    // The unique_ptr owns the window. If closing also deleted it, the pointer would later delete
    // it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->LoadForm())
        return nullptr;
    w->resize(1600, 800);
    w->show();
    // click() toggles the box and emits clicked as a user's click does, which setChecked() would
    // not. It has to come before BuildQuery() and SearchNow(), so that both sides work under the
    // same date condition.
    w->chkReturnDate->click();
    return w;
}

// The same statement into a bare model, every row fetched; -1 on failure.
qint64 fillModel(QSqlQueryModel& model, ldxbench::GeneratedCompany& c, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(c.cn->database());
    // QSqlQueryModel needs a query it can move about in, and the mode must be chosen before the
    // statement is prepared and executed.
    query.setForwardOnly(false);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(c.cn->bindValue(v));
    if (!query.exec())
        return -1;
    model.setQuery(std::move(query));
    // Where the driver can't report a result's size, as with SQLite, the model fetches rows in
    // blocks of about 256. Without this loop rowCount() would give only the first block, and the
    // bare side would do too little work.
    while (model.canFetchMore())
        model.fetchMore();
    return model.rowCount();
}

bool available(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return false;
    }
    return true;
}

void BM_Search(benchmark::State& state, bool pg)
{
    if (!available(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = openWindow();
    if (!w) {
        state.SkipWithError("the window did not load");
        return;
    }
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    QTableView view;
    view.resize(w->fgData->size());
    view.show();
    qint64 rows = 0;
    {
        // A trial run outside the measurement proves that the bare statement works and gives the
        // expected row count. The block releases the model and its query before the paired runs
        // begin.
        QSqlQueryModel model;
        rows = fillModel(model, c, bare, query.Values());
    }
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    ldxbench::pairedSearch(
        state, rows,
        [&] {
            if (!w->SearchNow())
                return qint64(-1);
            // grab() renders the widget at once, so painting falls within this call instead of
            // waiting for the event loop.
            benchmark::DoNotOptimize(w->fgData->grab());
            return qint64(w->Result()->RecordCount());
        },
        [&] {
            QSqlQueryModel model;
            const qint64 n = fillModel(model, c, bare, query.Values());
            view.setModel(&model);
            benchmark::DoNotOptimize(view.grab());
            // The view doesn't own its model, so it lets go before the local model is destroyed at
            // the end of the lambda.
            view.setModel(nullptr);
            return n;
        });
    // What remains after the header and data rows are the node rows, one per credit note. For
    // example, 6,001 grid rows less 1 fixed row and 5,000 lines leave 1,000.
    state.counters["credit_notes"] = double(w->fgData->rows() - w->fgData->fixedRows() - rows);
}

void BM_Resort(benchmark::State& state, bool pg)
{
    if (!available(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = openWindow();
    if (!w || !w->SearchNow()) {
        state.SkipWithError("the window did not search");
        return;
    }
    const qint64 rows = w->Result()->RecordCount();
    FlexGrid& g = *w->fgData;
    const int customerCol = g.colIndex(QStringLiteral("Account_Name"));
    const EnquirySql query = w->BuildQuery();
    // Declared before the proxy and the view, so it is destroyed after both of them.
    QSqlQueryModel model;
    if (fillModel(model, c, c.cn->rewrite(query.Text()).statements.value(0), query.Values()) != rows) {
        state.SkipWithError("the bare statement found other rows");
        return;
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    int modelCol = -1;
    // Case is ignored because PostgreSQL folds unquoted column names to lower case. With no match
    // modelCol stays -1 and the run is skipped below.
    for (int k = 0; k < model.columnCount(); ++k)
        if (model.headerData(k, Qt::Horizontal).toString().compare(QLatin1String("Account_Name"), Qt::CaseInsensitive) == 0)
            modelCol = k;
    QTableView view;
    view.resize(g.size());
    view.setModel(&proxy);
    view.show();
    if (modelCol < 0) {
        state.SkipWithError("no customer column in the bare model");
        return;
    }
    bool bareDescending = false;
    ldxbench::pairedSearch(
        state, rows,
        [&] {
            int order = FlexGrid::SortGenericAscending;
            emit g.beforeSort(customerCol, order);
            benchmark::DoNotOptimize(g.grab());
            return qint64(w->Result()->RecordCount());
        },
        [&] {
            // The order must change each time, because the proxy returns early when asked for the
            // column and order it already has. The first run sorts descending, the second
            // ascending.
            bareDescending = !bareDescending;
            proxy.sort(modelCol, bareDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
            benchmark::DoNotOptimize(view.grab());
            return qint64(proxy.rowCount());
        });
}

} // namespace

// The fixed iteration count and manual timing become part of the benchmark's registered name,
// which the headlines below look up as text. Changing either here means changing those strings
// too.
BENCHMARK_CAPTURE(BM_Search, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Resort, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Search, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Resort, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Median over median of the paired runs.
LDX_HEADLINE("enquiry.returns_search_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Search/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.returns_resort_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Resort/sqlite/iterations:10/manual_time", "ratio");
});
// Without a PostgreSQL cluster available() skips the run before any pairing, so there is no
// measured ratio behind this headline.
LDX_HEADLINE("enquiry.returns_search_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Search/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.returns_resort_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Resort/postgresql/iterations:10/manual_time", "ratio");
});
