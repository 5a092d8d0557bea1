// The Products window on a generated company of 10,000 products, 4 price
// bands and 3 prices per band (the last in the future for a tenth of them),
// side by side with bare Qt in one run: opening the window to its first
// painted page against a QTableView on a QSqlQueryModel of the same SQL with
// every row fetched, on SQLite and on PostgreSQL; then one type-ahead
// keystroke, a status-filter change, a header sort and a full reload.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProducts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

constexpr int Products = 10000;
const QSize WindowSize(1200, 700);

std::unique_ptr<ldxbench::GeneratedCompany>& current()
{
    static std::unique_ptr<ldxbench::GeneratedCompany> company;
    return company;
}

ldxbench::GeneratedCompany& company(bool pg)
{
    auto& c = current();
    const bool isPg = c && c->target.kind == DbTarget::Kind::PostgreSQL;
    if (!c || isPg != pg) {
        c.reset();
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        GeneratorOptions options;
        options.company = QStringLiteral("950");
        options.products = Products;
        options.customers = 10;
        options.ledgerRows = 100;
        options.priceBands = 4;
        options.pricesPerBand = 3;
        // Released while the application still exists.
        static const bool cleanup = (qAddPostRoutine([] { current().reset(); }), true);
        (void)cleanup;
        c = ldxbench::makeGeneratedCompany(pg, options, QStringLiteral("products"));
        ldxbench::useGeneratedCompany(*c, 1);
    }
    return *c;
}

std::unique_ptr<frmProducts> openWindow()
{
    auto w = std::make_unique<frmProducts>();
    if (!w->LoadForm())
        return nullptr;
    w->resize(WindowSize);
    w->show();
    return w;
}

void BM_ProductsOpen(benchmark::State& state, bool pg)
{
    company(pg);
    for (auto _ : state) {
        auto w = openWindow();
        if (!w) {
            state.SkipWithError("the list did not open");
            break;
        }
        benchmark::DoNotOptimize(w->grab());
    }
}
BENCHMARK_CAPTURE(BM_ProductsOpen, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ProductsOpen, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's statement with its values, through the back end's rewrite.
void BM_BareOpen(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    QStringList bands;
    for (int b = 0; b < 4; ++b)
        bands << QString(QChar(u'A' + b));
    const frmProducts::ListQuery q = frmProducts::BuildListQuery(
        bands, c.company, frmProducts::NewThreshold(modDatabase::GetServerDateTime(), 30));
    const QString sql = c.cn->rewrite(q.sql).statements.first();
    for (auto _ : state) {
        QTableView view;
        view.resize(WindowSize);
        QSqlQuery query(c.cn->database());
        query.setForwardOnly(false);
        query.prepare(sql);
        for (const QVariant& v : q.values)
            query.addBindValue(c.cn->bindValue(v));
        if (!query.exec()) {
            state.SkipWithError(query.lastError().text().toStdString().c_str());
            break;
        }
        QSqlQueryModel model;
        model.setQuery(std::move(query));
        while (model.canFetchMore())
            model.fetchMore();
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK_CAPTURE(BM_BareOpen, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_BareOpen, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One keystroke of the type-ahead search (the codes P0000001 ...).
void BM_TypeAhead(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    const QString typed = QStringLiteral("P0009999");
    int i = 0;
    for (auto _ : state) {
        w->fgData->typeAhead(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(w->fgData->row());
    }
}
BENCHMARK(BM_TypeAhead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StatusFilter(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    int i = 0;
    for (auto _ : state) {
        w->zqddStatus->SetGridFromValue(i++ % 3, ddcrChangedByUser);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->fgData->rows());
    }
}
BENCHMARK(BM_StatusFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HeaderSort(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    const int name = w->fgData->colIndex(QStringLiteral("Product_Name"));
    for (auto _ : state) {
        w->HeaderClick(name);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->fgData->textMatrix(2, name));
    }
}
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FullReload(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    for (auto _ : state) {
        if (!w->RefreshData()) {
            state.SkipWithError("the reload failed");
            break;
        }
        benchmark::DoNotOptimize(w->fgData->rows());
    }
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("products.list_open_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ProductsOpen/sqlite/min_time:2.000") / r.seconds("BM_BareOpen/sqlite/min_time:2.000");
});
LDX_HEADLINE("products.list_open_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ProductsOpen/postgresql/min_time:2.000") / r.seconds("BM_BareOpen/postgresql/min_time:2.000");
});
LDX_HEADLINE("products.type_ahead_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_TypeAhead/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.status_filter_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StatusFilter/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.header_sort_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_HeaderSort/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.full_reload_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FullReload/min_time:1.000") * 1000.0;
});

} // namespace
