// The enquiry kit on a generated company of 1,000,000 ledger rows, SQLite
// and PostgreSQL. Each search runs in turns with its bare side
// (ldxbench::sideBySide): the window's search until its grid is filled and
// the window, open and shown at its own size, is painted, against the same
// statements and values through a QSqlQuery kept prepared (as the window's
// connection keeps its statements; on PostgreSQL its result read in one
// piece, as the window reads it) that copies every value, the copy shown in
// a bare QTableView of the window's size that stays shown between searches,
// and painted (ldxbench::BareSearch):
// - a search of every movement of the company (open, sort, bind, layout and
//   column fitting);
// - Search Now of the stock movement enquiry with its default 91 days and
//   with the dates unticked;
// - Refresh of the stock ledger of the product with the most movements,
//   dates unticked, against its two statements (the current stock of the
//   product in every warehouse, read, and its movements, shown);
// - the stock balances as at a mid-history day (all warehouses and one) and
//   the stock quantities, each Refresh, on the 1,000,000-row company and on
//   one of 10,000 rows with the same 2,000 products.
// And the column fitting alone on the bound result (the window alone).

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "shell/EnquiryWindow.h"
#include "ledger/clsStockLedger.h"
#include "stockenquiry/frmStockEnquiry.h"
#include "stockenquiry/frmStockLedger.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "stockenquiry/frmStockBalances.h"
#include "stockenquiry/frmStockQuantities.h"

#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <map>
#include <memory>
#include <utility>

namespace {

constexpr qint64 LedgerRows = 1000000;

const QString Statement = QStringLiteral(
    "Select SL.Stock_Ledger_Id, SL.Updated_At, SL.Product_Code, SL.Adjustment_Type_Id, SL.Movement_Qty_In, "
    "SL.Movement_Qty_Out, SL.Stock_Qty, SL.Movement_Value_In, SL.Movement_Value_Out, SL.Stock_Value, "
    "SL.Warehouse_Id, SL.Order_Number, SL.Voucher_Number, SL.Comments From Stock_Ledger SL Where SL.Company = ?");

EnquiryGrid::Column column(const char* key, const char* english, const char* group = "", const char* format = "",
                          int alignment = -1)
{
    return EnquiryGrid::MakeColumn(key, "", english, group, QString::fromLatin1(format), alignment);
}

EnquiryGrid::Group group(const char* id, const char* caption)
{
    return EnquiryGrid::MakeGroup(id, QString::fromLatin1(caption));
}

// The movements of the company in the columns of a movement enquiry.
class BenchEnquiry : public EnquiryWindow {
public:
    explicit BenchEnquiry(QString company) : EnquiryWindow(16200, 7455), m_company(std::move(company)) {}
    void Fit() { FitColumns(); }

protected:
    QString FormCaption() const override { return QStringLiteral("Stock Movement Enquiry"); }
    void BuildCriteria() override
    {
        ResultGrid()->SetFrozenCols(1);
        EnquiryColumnFitter::Plan plan;
        plan.minimum = 600;
        plan.giveWay = {{QStringLiteral("Comments"), 3000, 240}};
        Fitter().SetPlan(plan);
    }
    EnquirySql Query() override
    {
        EnquirySql sql;
        sql.Append(Statement, m_company);
        return sql;
    }
    QString DefaultSort() const override { return QStringLiteral("[Stock_Ledger_Id] Desc"); }
    QString DefaultSortKey() const override { return QStringLiteral("Updated_At"); }
    void SetupGrid() override
    {
        const char* qty = "###,###,##0(";
        const char* money = "###,###,##0.00(";
        const int right = FlexGrid::AlignRightCenter;
        ResultGrid()->Layout(
            {column("Updated_At", "Date", "", "dd/MM/yy HH:mm"), column("Product_Code", "Product"),
             column("Adjustment_Type_Id", "Movement Type"), column("Movement_Qty_In", "Plus", "Q", qty, right),
             column("Movement_Qty_Out", "Minus", "Q", qty, right), column("Stock_Qty", "Balance", "Q", qty, right),
             column("Movement_Value_In", "Plus", "V", money, right),
             column("Movement_Value_Out", "Minus", "V", money, right),
             column("Stock_Value", "Balance", "V", money, right), column("Warehouse_Id", "In/Out"),
             column("Order_Number", "Order No."), column("Voucher_Number", "Number"), column("Comments", "Comment")},
            {group("Q", "Quantity"), group("V", "Value")});
        FitColumns();
    }

private:
    QString m_company;
};

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

// The window painted after its search; the rows of its result.
template <typename Window>
qint64 painted(Window& w)
{
    ldxbench::showPainted(w);
    return w.Result()->RecordCount();
}

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 2000;
    o.customers = 10;
    o.ledgerRows = LedgerRows;
    return ldxbench::windowCompany(pg, o, QStringLiteral("enquiry"));
}

std::unique_ptr<BenchEnquiry> openWindow(const QString& companyCode)
{
    auto w = std::make_unique<BenchEnquiry>(companyCode);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->LoadForm())
        return nullptr;
    ldxbench::showPainted(*w);
    return w;
}

void BM_KitSearchPaired(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = openWindow(c.company);
    if (!w) {
        state.SkipWithError("the window did not load");
        return;
    }
    const QString bare = c.cn->rewrite(Statement).statements.value(0);
    const qint64 rows = ldxbench::countRows(*c.cn, bare, {c.company});
    if (rows <= 0) {
        state.SkipWithError("the count failed or found nothing");
        return;
    }
    ldxbench::BareSearch search(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows, [&]() -> qint64 { return w->RefreshData(false) ? painted(*w) : -1; },
        [&] { return search.run({c.company}, size_t(rows)); });
}

// A window with the company's movements bound, kept from one repetition
// of a fitting benchmark to the next (each search takes seconds); with every
// cell measured when a row attribute turns the candidates off. Null when the
// search failed.
BenchEnquiry* searchedWindow(bool pg, bool everyCell)
{
    static std::map<std::pair<bool, bool>, std::unique_ptr<BenchEnquiry>> kept;
    static const bool tidy = (ldxbench::atExit([] { kept.clear(); }), true);
    (void)tidy;
    std::unique_ptr<BenchEnquiry>& w = kept[{pg, everyCell}];
    if (!w) {
        w = openWindow(company(pg).company);
        if (!w || !w->RefreshData(false)) {
            w.reset();
            return nullptr;
        }
        if (everyCell)
            w->fgData->setRowData(w->fgData->fixedRows(), 1);
    }
    return w.get();
}

// The fitting of the bound result alone.
void BM_KitFit(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    BenchEnquiry* w = searchedWindow(pg, false);
    if (!w) {
        state.SkipWithError("the search failed");
        return;
    }
    for (auto _ : state)
        w->Fit();
    state.counters["rows"] = double(w->Result()->RecordCount());
}

// The same fitting with every cell measured: the plain path the candidates
// stand for.
void BM_KitFitEveryCell(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    BenchEnquiry* w = searchedWindow(pg, true);
    if (!w) {
        state.SkipWithError("the search failed");
        return;
    }
    for (auto _ : state)
        w->Fit();
}

// Search Now of the stock movement enquiry against its statement and values.
void movements(benchmark::State& state, bool pg, bool allDates)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    auto w = std::make_unique<frmStockEnquiry>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not load");
        return;
    }
    ldxbench::showPainted(*w);
    w->chkMoveDate->setChecked(!allDates);
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::countRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the count failed or found nothing");
        return;
    }
    ldxbench::BareSearch search(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows, [&]() -> qint64 { return w->SearchNow() ? painted(*w) : -1; },
        [&] { return search.run(query.Values(), size_t(rows)); });
}

void BM_StockMovements91d(benchmark::State& state, bool pg) { movements(state, pg, false); }
void BM_StockMovementsAll(benchmark::State& state, bool pg) { movements(state, pg, true); }

// The product of the company with the most ledger rows.
QString busiestProduct(ldxbench::GeneratedCompany& c)
{
    QSqlQuery q = c.cn->run(QStringLiteral("Select Product_Code, Count(*) From KVN.Stock_Ledger Where Company = ?"
                                           " Group By Product_Code Order By 2 Desc, 1"),
                            {c.company});
    return q.next() ? q.value(0).toString() : QString();
}

// Refresh of the stock ledger window against its two statements.
void BM_StockLedgerRefresh(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    const QString product = busiestProduct(c);
    auto w = std::make_unique<frmStockLedger>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (product.isEmpty() || !w->Load(product)) {
        state.SkipWithError("the window did not load the product");
        return;
    }
    ldxbench::showPainted(*w);
    w->chkMoveDate->setChecked(false);
    // The current stock statement as the window's ledger object sends it.
    clsStockLedger ledger;
    ledger.setProductCode(product);
    ledger.ForAllWarehouses();
    ledger.GetStock();
    const QString stockSql = c.cn->rewrite(ledger.currentStockQuery()).statements.value(0);
    const EnquirySql query = w->BuildQuery();
    const QString movementsSql = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 stockRows = ldxbench::bareRows(*c.cn, stockSql, {});
    const qint64 rows = ldxbench::bareRows(*c.cn, movementsSql, query.Values());
    if (stockRows <= 0 || rows <= 0) {
        state.SkipWithError("a bare statement failed");
        return;
    }
    QSqlQuery stock = ldxbench::keptBareQuery(*c.cn, stockSql);
    ldxbench::BareSearch search(*c.cn, movementsSql, w->size());
    ldxbench::sideBySideSearch(
        state, rows, [&] { return w->Refresh() ? painted(*w) : qint64(-1); },
        [&] {
            return ldxbench::keptBareRows(*c.cn, stock, {}, size_t(stockRows)) == stockRows
                       ? search.run(query.Values(), size_t(rows))
                       : qint64(-1);
        });
    state.counters["stock_rows"] = double(stockRows);
}

// --- stock balances and quantities --------------------------------------------------

constexpr qint64 SmallLedgerRows = 10000;

ldxbench::GeneratedCompany& positionCompany(bool pg, bool large)
{
    if (large)
        return company(pg);
    GeneratorOptions o;
    o.products = 2000;
    o.customers = 10;
    o.ledgerRows = SmallLedgerRows;
    return ldxbench::windowCompany(pg, o, QStringLiteral("position10k"));
}

// The day halfway between the company's first and last movement.
QDate midHistoryDay(ldxbench::GeneratedCompany& c)
{
    QSqlQuery q = c.cn->run(QStringLiteral("Select Min(Updated_At), Max(Updated_At) From KVN.Stock_Ledger Where Company = ?"),
                            {c.company});
    if (!q.next())
        return {};
    const QDateTime first = q.value(0).toDateTime(), last = q.value(1).toDateTime();
    return first.addSecs(first.secsTo(last) / 2).date();
}

int firstWarehouse(ldxbench::GeneratedCompany& c)
{
    QSqlQuery q = c.cn->run(QStringLiteral("Select Min(Warehouse_Id) From KVN.Stock_Ledger Where Company = ?"), {c.company});
    return q.next() ? q.value(0).toInt() : 0;
}

// Refresh of a stock list window against its statement through QSqlQuery.
template <typename Window>
void stockListRefresh(benchmark::State& state, bool pg, bool large, const std::function<void(Window&, ldxbench::GeneratedCompany&)>& set)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = positionCompany(pg, large);
    ldxbench::useGeneratedCompany(c, 1);
    auto w = std::make_unique<Window>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not load");
        return;
    }
    ldxbench::showPainted(*w);
    set(*w, c);
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::bareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    ldxbench::BareSearch search(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows, [&] { return w->RefreshData(false) ? painted(*w) : qint64(-1); },
        [&] { return search.run(query.Values(), size_t(rows)); });
}

// A stock list window at both sizes in turns: way 0 on the company of
// 1,000,000 ledger rows, way 1 on that of 10,000, each its session's company
// while its window refreshes, so that both sizes see the same machine load.
template <typename Window>
void stockListSizes(benchmark::State& state, bool pg, const std::function<void(Window&, ldxbench::GeneratedCompany&)>& set)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany* companies[2] = {&positionCompany(pg, true), &positionCompany(pg, false)};
    std::unique_ptr<Window> windows[2];
    qint64 rows[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        ldxbench::useGeneratedCompany(*companies[way], 1);
        windows[way] = std::make_unique<Window>();
        windows[way]->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!windows[way]->LoadForm()) {
            state.SkipWithError("a window did not load");
            return;
        }
        ldxbench::showPainted(*windows[way]);
        set(*windows[way], *companies[way]);
        rows[way] = windows[way]->RefreshData(false) ? painted(*windows[way]) : -1;
        if (rows[way] <= 0) {
            state.SkipWithError("a window's refresh failed or found nothing");
            return;
        }
    }
    ldxbench::pairedCompanies(
        state, companies, [&](int way) { return windows[way]->RefreshData(false) && painted(*windows[way]) == rows[way]; },
        "a refresh failed or its count changed");
    state.counters["rows_1m"] = double(rows[0]);
    state.counters["rows_10k"] = double(rows[1]);
}

void setAsAt(frmStockBalances& w, ldxbench::GeneratedCompany& c)
{
    w.c1AsAt->setValue(QDateTime(midHistoryDay(c), QTime(0, 0)));
}

void setAsAtWarehouse(frmStockBalances& w, ldxbench::GeneratedCompany& c)
{
    setAsAt(w, c);
    w.zqddWarehouse->setBoundValue(firstWarehouse(c));
}

void BM_BalancesAsAt(benchmark::State& state, bool pg, bool large)
{
    stockListRefresh<frmStockBalances>(state, pg, large, setAsAt);
}

void BM_BalancesAsAtWarehouse(benchmark::State& state, bool pg, bool large)
{
    stockListRefresh<frmStockBalances>(state, pg, large, setAsAtWarehouse);
}

void BM_Quantities(benchmark::State& state, bool pg, bool large)
{
    stockListRefresh<frmStockQuantities>(state, pg, large, [](frmStockQuantities&, ldxbench::GeneratedCompany&) {});
}

void BM_BalancesSizes(benchmark::State& state, bool pg) { stockListSizes<frmStockBalances>(state, pg, setAsAt); }
void BM_BalancesWarehouseSizes(benchmark::State& state, bool pg)
{
    stockListSizes<frmStockBalances>(state, pg, setAsAtWarehouse);
}
void BM_QuantitiesSizes(benchmark::State& state, bool pg)
{
    stockListSizes<frmStockQuantities>(state, pg, [](frmStockQuantities&, ldxbench::GeneratedCompany&) {});
}

} // namespace

LDX_SIDE_BY_SIDE_CAPTURE(BM_StockMovements91d, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockMovementsAll, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockMovements91d, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockMovementsAll, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockLedgerRefresh, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockLedgerRefresh, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_KitSearchPaired, sqlite, false);
BENCHMARK_CAPTURE(BM_KitFit, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
// One fit a repetition: every cell of a million rows takes 10 to 20 s.
BENCHMARK_CAPTURE(BM_KitFitEveryCell, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(1);
LDX_SIDE_BY_SIDE_CAPTURE(BM_KitSearchPaired, postgresql, true);
BENCHMARK_CAPTURE(BM_KitFit, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// Median over median of the sides.
LDX_HEADLINE("enquiry.kit_search_1m_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_KitSearchPaired/sqlite");
});
LDX_HEADLINE("enquiry.kit_search_1m_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_KitSearchPaired/postgresql");
});
LDX_HEADLINE("enquiry.stock_movements_91d_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockMovements91d/sqlite");
});
LDX_HEADLINE("enquiry.stock_movements_all_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockMovementsAll/sqlite");
});
LDX_HEADLINE("enquiry.stock_movements_91d_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockMovements91d/postgresql");
});
LDX_HEADLINE("enquiry.stock_movements_all_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockMovementsAll/postgresql");
});
LDX_HEADLINE("enquiry.stock_ledger_refresh_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockLedgerRefresh/sqlite");
});
LDX_HEADLINE("enquiry.stock_ledger_refresh_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_StockLedgerRefresh/postgresql");
});
LDX_HEADLINE("enquiry.fit_1m_candidates_vs_every_cell_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_KitFit/sqlite/iterations:3", "BM_KitFitEveryCell/sqlite/iterations:1");
});
LDX_HEADLINE("enquiry.fit_1m_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_KitFit/sqlite/iterations:3") * 1000.0;
});
LDX_HEADLINE("enquiry.fit_1m_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_KitFit/postgresql/iterations:3") * 1000.0;
});

LDX_SIDE_BY_SIDE_CAPTURE(BM_BalancesAsAt, sqlite_1m, false, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_BalancesAsAt, postgresql_1m, true, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_BalancesAsAtWarehouse, sqlite_1m, false, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_BalancesAsAtWarehouse, postgresql_1m, true, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Quantities, sqlite_1m, false, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_Quantities, postgresql_1m, true, true);
// Both sizes in turns, ten refreshes of each.
BENCHMARK_CAPTURE(BM_BalancesSizes, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_BalancesSizes, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_BalancesWarehouseSizes, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_BalancesWarehouseSizes, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_QuantitiesSizes, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_QuantitiesSizes, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

LDX_HEADLINE("enquiry.balances_asat_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_BalancesSizes/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.balances_asat_refresh_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_BalancesAsAt/sqlite_1m");
});
LDX_HEADLINE("enquiry.balances_asat_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_BalancesSizes/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.balances_asat_refresh_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_BalancesAsAt/postgresql_1m");
});
LDX_HEADLINE("enquiry.balances_asat_warehouse_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_BalancesWarehouseSizes/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.balances_asat_warehouse_refresh_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_BalancesAsAtWarehouse/sqlite_1m");
});
LDX_HEADLINE("enquiry.balances_asat_warehouse_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_BalancesWarehouseSizes/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.balances_asat_warehouse_refresh_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_BalancesAsAtWarehouse/postgresql_1m");
});
LDX_HEADLINE("enquiry.quantities_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_QuantitiesSizes/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.quantities_refresh_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Quantities/sqlite_1m");
});
LDX_HEADLINE("enquiry.quantities_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_QuantitiesSizes/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.quantities_refresh_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_Quantities/postgresql_1m");
});
