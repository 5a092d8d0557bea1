// The stock buying advice on a generated company of 10,000 products,
// 1,000,000 ledger rows ending yesterday, 20,000 order lines and 5,000
// purchase orders, SQLite and PostgreSQL: Load of the product with the most
// sales issues (its three statements, four grids) and a change to another
// product with a date range of the last year (four statements), each timed
// in turns with the same statements and values through bare QSqlQuery
// objects kept prepared (as the window's connection keeps its statements; on
// PostgreSQL their results read in one piece) that copy every value. And Load on a company of 1,000,000 ledger rows
// against Load on one of 10,000 with the same products and history (2,000
// products, 2,000 order lines, 500 purchase orders, so that the small
// ledger holds it),
// timed in turns.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "purchaseenquiry/frmStockAdvice.h"
#include "services/modDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QSqlQuery>

#include <memory>

namespace {

GeneratorOptions options(qint64 ledgerRows, qint64 orderLines = 20000, qint64 purchaseOrders = 5000, int products = 10000)
{
    GeneratorOptions o;
    o.company = QStringLiteral("954");
    o.products = products;
    o.customers = 200;
    o.ledgerRows = ledgerRows;
    o.orderLines = orderLines;
    o.purchaseOrders = purchaseOrders;
    o.end = QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(-60);
    return o;
}

ldxbench::GeneratedCompany& company(bool pg) { return ldxbench::windowCompany(pg, options(1000000), QStringLiteral("advice1m")); }

// The ledger size pair: one history small enough for 10,000 rows, two ledger sizes.
ldxbench::GeneratedCompany& sizeCompany(bool pg, bool large)
{
    return large ? ldxbench::windowCompany(pg, options(1000000, 2000, 500, 2000), QStringLiteral("advice1m_pair"))
                 : ldxbench::windowCompany(pg, options(10000, 2000, 500, 2000), QStringLiteral("advice10k_pair"));
}

// The products with the most sales issues, busiest first.
QStringList busiestProducts(ldxbench::GeneratedCompany& c, int count)
{
    QSqlQuery q(c.cn->database());
    q.prepare(c.cn->rewrite(QStringLiteral("SELECT Product_Code, COUNT(*) FROM KVN.Stock_Ledger WHERE Company = ?"
                                           " AND Adjustment_Type_Id = 901 GROUP BY Product_Code"
                                           " ORDER BY COUNT(*) DESC, Product_Code"))
                  .statements.value(0));
    q.addBindValue(c.company);
    QStringList out;
    if (!q.exec())
        return out;
    while (out.size() < count && q.next())
        out << q.value(0).toString();
    return out;
}

QDate yesterday() { return modDatabase::GetServerDateTime().date().addDays(-1); }

// The window's statements for a product, as the back end gets them.
std::vector<ldxbench::BareStatement> bareLoad(ldxbench::GeneratedCompany& c, const QString& product, bool withRange)
{
    const QString co = modSession::SessionCompany();
    std::vector<EnquirySql> queries{frmStockAdvice::SalesHistoryQuery(co, product, yesterday()),
                                    frmStockAdvice::StockPositionQuery(co, product),
                                    frmStockAdvice::OpenOrdersQuery(co, product)};
    if (withRange)
        queries.push_back(frmStockAdvice::DateRangeQuery(co, product, yesterday().addDays(-364), yesterday()));
    std::vector<ldxbench::BareStatement> out;
    for (const EnquirySql& q : queries)
        out.push_back({c.cn->rewrite(q.Text()).statements.value(0), q.Values()});
    return out;
}

// A loaded window on the session's company.
std::unique_ptr<frmStockAdvice> adviceWindow()
{
    auto w = std::make_unique<frmStockAdvice>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->LoadForm();
    w->show();
    return w;
}

// The rows the window shows: the open order lines, plus the eight sales windows.
qint64 windowRows(const frmStockAdvice& w)
{
    const FlexGrid& orders = *w.fgData[frmStockAdvice::OrdersGrid];
    return w.picData->isVisible() ? -1 : orders.rows() - orders.fixedRows() + 8 + 1;
}

void BM_Load(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    ldxbench::useGeneratedCompany(c, 1);
    const QStringList products = busiestProducts(c, 1);
    std::unique_ptr<frmStockAdvice> w = adviceWindow();
    if (products.isEmpty()) {
        state.SkipWithError("no product has sales");
        return;
    }
    w->Load(products[0]);
    const qint64 rows = windowRows(*w);
    const auto bare = bareLoad(c, products[0], false);
    ldxbench::KeptBareStatements kept(*c.cn);
    if (rows <= 0 || kept.rows(bare) != rows) {
        state.SkipWithError("the window or the bare statements found other rows");
        return;
    }
    ldxbench::pairedSearch(
        state, rows,
        [&] {
            w->Load(products[0]);
            return windowRows(*w);
        },
        [&] { return kept.rows(bare, size_t(rows)); });
}

void BM_ProductChangeWithRange(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    ldxbench::useGeneratedCompany(c, 1);
    const QStringList products = busiestProducts(c, 2);
    std::unique_ptr<frmStockAdvice> w = adviceWindow();
    if (products.size() < 2) {
        state.SkipWithError("too few products with sales");
        return;
    }
    w->Load(products[1]);
    // The last year as the range.
    w->FromDateButton();
    bool cancel = false;
    emit w->c1dFromDate->CalendarDateChosen(yesterday().addDays(-364), cancel);
    w->ToDateButton();
    emit w->c1dToDate->CalendarDateChosen(yesterday(), cancel);
    // Each turn the window changes to the other product; the bare side reads
    // the four statements of the product the window changes to.
    int next = 0;
    std::vector<ldxbench::BareStatement> bare[2] = {bareLoad(c, products[0], true), bareLoad(c, products[1], true)};
    const auto change = [&] {
        w->zqddProduct->SetGridFromValue(products[next], 2);
        const qint64 rows = windowRows(*w) + 1;
        return rows;
    };
    qint64 rows[2] = {0, 0};
    ldxbench::KeptBareStatements kept(*c.cn);
    for (int k = 0; k < 2; ++k) {
        rows[next] = change();
        const qint64 bareCount = kept.rows(bare[next]);
        if (rows[next] <= 0 || bareCount != rows[next]) {
            state.SkipWithError("the window or the bare statements found other rows");
            return;
        }
        next = 1 - next;
    }
    ldxbench::Paired paired;
    int bareNext = 0;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            if (way == 0)
                return paired.time(0, [&] {
                    const int p = next;
                    const bool same = change() == rows[p];
                    next = 1 - next;
                    return same;
                });
            return paired.time(1, [&] {
                const int p = bareNext;
                bareNext = 1 - bareNext;
                return kept.rows(bare[p], size_t(rows[p])) == rows[p];
            });
        });
        if (!ok) {
            state.SkipWithError("a step failed or its count changed");
            break;
        }
    }
    paired.finish(state);
}

// Way 0 the company of 1,000,000 ledger rows, way 1 that of 10,000.
void BM_LedgerSize(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany* companies[2] = {&sizeCompany(pg, true), &sizeCompany(pg, false)};
    std::unique_ptr<frmStockAdvice> windows[2];
    QString products[2];
    for (int way = 0; way < 2; ++way) {
        ldxbench::useGeneratedCompany(*companies[way], 1);
        const QStringList busiest = busiestProducts(*companies[way], 1);
        windows[way] = adviceWindow();
        if (busiest.isEmpty()) {
            state.SkipWithError("no product has sales");
            return;
        }
        products[way] = busiest[0];
        windows[way]->Load(products[way]);
        if (windowRows(*windows[way]) <= 0) {
            state.SkipWithError("a window did not load");
            return;
        }
    }
    ldxbench::pairedCompanies(
        state, companies,
        [&](int way) {
            windows[way]->Load(products[way]);
            return windowRows(*windows[way]) > 0;
        },
        "a load failed");
}

} // namespace

BENCHMARK_CAPTURE(BM_Load, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_ProductChangeWithRange, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_LedgerSize, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_Load, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_ProductChangeWithRange, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_LedgerSize, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Median over median of the paired runs.
LDX_HEADLINE("stock_advice.load_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Load/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("stock_advice.change_with_range_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ProductChangeWithRange/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("stock_advice.load_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_LedgerSize/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("stock_advice.load_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Load/postgresql/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("stock_advice.change_with_range_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ProductChangeWithRange/postgresql/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("stock_advice.load_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_LedgerSize/postgresql/iterations:20/manual_time", "ratio");
});
