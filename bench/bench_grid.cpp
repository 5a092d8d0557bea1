// The grid bound to a 100,000-row recordset, side by side with a bare
// QTableView over a minimal table model on the same data: binding and
// showing the first page, scrolling to the end, sorting one column, and the
// memory the grid adds to the records it shows.
#include "BenchMain.h"

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTableView>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

// Fills a recordset in memory and shows it through FlexGrid and through a QTableView over
// BareModel, timing both and measuring the heap each one takes. The timing benchmarks share the
// recordset from records(), while the memory ones build their own so that heap readings can be
// taken around known steps. showFirstPage gives each widget the same size and forces a paint,
// which keeps the two sides comparable. The headlines then combine the times and counters into
// ratios, milliseconds and megabytes.
constexpr int Records = 100000;

// A fabricated recordset of `count` products.
ado::RecordsetPtr makeRecords(int count = Records)
{
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append("Product_Code", ado::adVarChar, 20);
    rs->Fields().Append("Product_Name", ado::adVarChar, 50);
    rs->Fields().Append("Group_Name", ado::adVarChar, 30);
    rs->Fields().Append("Qty", ado::adInteger);
    rs->Fields().Append("Price", ado::adNumeric);
    rs->Fields().Append("Updated_At", ado::adDBTimeStamp);
    // The columns are appended first because an ADO recordset built by hand takes new fields only
    // while it is closed.
    rs->Open();
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0));
    // Rows as an open reads them from the database: read values, no edits.
    ado::RowStore& store = ado::RecordsetInternals::store(*rs);
    store.reserve(size_t(count));
    // The values depend on i alone, so every run gets the same data. 7919 shares no factor with
    // 100,000, so the names are all different but out of row order: row 1 gets 7919 and row 13
    // gets 2947 (102,947 modulo 100,000). Groups repeat every 40 rows, and timestamps advance by
    // one minute per row.
    for (int i = 0; i < count; ++i)
        store.appendBaseRow({QStringLiteral("P%1").arg(i, 6, 10, QChar('0')),
                             QStringLiteral("Product name %1").arg((i * 7919) % Records),
                             QStringLiteral("Group %1").arg(i % 40), i % 1000,
                             QVariant::fromValue(Money::fromRaw(12500LL * (i % 5000))),
                             base.addSecs(qint64(i) * 60)});
    // The rows went straight into the store, bypassing the recordset, so this call comes before
    // MoveFirst sets the position.
    store.rowsMoved();
    rs->MoveFirst();
    return rs;
}

// The minimal model of the baseline: every value of the row store as its text.
class BareModel : public QAbstractTableModel {
public:
    // The shared pointer keeps the recordset alive for as long as the model exists.
    explicit BareModel(const ado::RecordsetPtr& rs) : m_rs(rs) {}
    int rowCount(const QModelIndex& = {}) const override { return m_rs->RecordCount(); }
    int columnCount(const QModelIndex& = {}) const override { return ado::RecordsetInternals::store(*m_rs).fieldCount(); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // Other roles get an invalid QVariant, which leaves fonts, colours and alignment to the
        // view's defaults.
        if (role != Qt::DisplayRole)
            return {};
        // Reads by row index from the store, so painting does not move the recordset's current
        // record.
        return ado::RecordsetInternals::store(*m_rs).value(uint32_t(i.row()), i.column()).toString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        return ado::RecordsetInternals::store(*m_rs).field(s).name;
    }

private:
    ado::RecordsetPtr m_rs;
};

// Built on the first call and kept until exit. The benchmarks call it before their loops, so
// making the rows is not timed.
ado::RecordsetPtr& records()
{
    static ado::RecordsetPtr r = makeRecords();
    return r;
}

void showFirstPage(QWidget& w)
{
    w.resize(900, 600);
    w.show();
    // repaint() paints at once instead of queueing an update; processEvents() then handles what
    // showing the window left pending.
    w.repaint();
    QApplication::processEvents();
}

void BM_BareTableView_BindAndShow(benchmark::State& state)
{
    ado::RecordsetPtr& src = records();
    for (auto _ : state) {
        // Declared before the view so that it is destroyed after it. Construction and destruction
        // of both fall within the timed loop, as they do for FlexGrid below.
        BareModel model(src);
        QTableView view;
        view.setModel(&model);
        showFirstPage(view);
        benchmark::DoNotOptimize(view.rowAt(0));
    }
}
BENCHMARK(BM_BareTableView_BindAndShow)->Unit(benchmark::kMillisecond);

void BM_FlexGrid_BindAndShow(benchmark::State& state)
{
    ado::RecordsetPtr& src = records();
    for (auto _ : state) {
        FlexGrid grid;
        grid.setDataSource(src);
        // Price is field 4, counting from 0.
        grid.setColFormat(4, ",0.00");
        showFirstPage(grid);
        benchmark::DoNotOptimize(grid.topRow());
    }
}
BENCHMARK(BM_FlexGrid_BindAndShow)->Unit(benchmark::kMillisecond);

void BM_FlexGrid_ScrollToEnd(benchmark::State& state)
{
    ado::RecordsetPtr& src = records();
    FlexGrid grid;
    grid.setDataSource(src);
    showFirstPage(grid);
    for (auto _ : state) {
        // One iteration is a round trip: a jump to the last row and back to the first row below
        // the fixed ones, each followed by a forced paint. The reported time therefore covers two
        // jumps and two paints.
        grid.setTopRow(grid.rows() - 1);
        grid.viewport()->repaint();
        grid.setTopRow(grid.fixedRows());
        grid.viewport()->repaint();
    }
}
BENCHMARK(BM_FlexGrid_ScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_FlexGrid_SortOneColumn(benchmark::State& state)
{
    ado::RecordsetPtr& src = records();
    FlexGrid grid;
    grid.setDataSource(src);
    showFirstPage(grid);
    // The direction flips on each pass; otherwise every pass after the first would sort rows
    // already in the requested order.
    bool up = true;
    for (auto _ : state) {
        grid.sort(up ? FlexGrid::SortStringNoCaseAscending : FlexGrid::SortStringNoCaseDescending, 1);
        grid.viewport()->repaint();
        up = !up;
    }
}
BENCHMARK(BM_FlexGrid_SortOneColumn)->Unit(benchmark::kMillisecond);

// Returns the bytes in allocated blocks, not the memory the process holds, so differences between
// two readings show what was allocated and not yet freed.
size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Heap of the records alone, and of the records with a grid bound and shown.
void BM_Memory(benchmark::State& state)
{
    double recordsBytes = 0, gridBytes = 0;
    for (auto _ : state) {
        const size_t start = heapInUse();
        ado::RecordsetPtr rs = makeRecords();
        const size_t withRecords = heapInUse();
        {
            auto grid = std::make_unique<FlexGrid>();
            grid->setDataSource(rs);
            showFirstPage(*grid);
            // Must be read while the grid is still alive; after this scope its memory is freed and
            // the difference would be lost.
            const size_t withGrid = heapInUse();
            recordsBytes = double(withRecords - start);
            gridBytes = double(withGrid - withRecords);
        }
    }
    state.counters["records_mb"] = recordsBytes / 1e6;
    state.counters["grid_mb"] = gridBytes / 1e6;
}
BENCHMARK(BM_Memory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// The same for the bare table view, for comparison.
void BM_MemoryBare(benchmark::State& state)
{
    double viewBytes = 0;
    // Made before the first reading, so the counter holds only the model and the view.
    ado::RecordsetPtr rs = makeRecords();
    for (auto _ : state) {
        const size_t start = heapInUse();
        BareModel model(rs);
        QTableView view;
        view.setModel(&model);
        showFirstPage(view);
        // Read before the view and model go out of scope at the end of the iteration.
        viewBytes = double(heapInUse() - start);
    }
    state.counters["view_mb"] = viewBytes / 1e6;
}
BENCHMARK(BM_MemoryBare)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// The same grid shown over no records: what a shown window costs whatever
// it holds (its backing store, style and font caches).
void BM_MemoryEmpty(benchmark::State& state)
{
    double emptyBytes = 0;
    for (auto _ : state) {
        ado::RecordsetPtr none = makeRecords(0);
        // Taken after the empty recordset exists, so its fields are not charged to the grid.
        const size_t start = heapInUse();
        {
            FlexGrid grid;
            grid.setDataSource(none);
            showFirstPage(grid);
            emptyBytes = double(heapInUse() - start);
        }
    }
    state.counters["empty_mb"] = emptyBytes / 1e6;
}
BENCHMARK(BM_MemoryEmpty)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// Both sides include building, showing and destroying the widget; above 1 the grid is slower.
LDX_HEADLINE("grid.bind_show_100k_vs_tableview", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_FlexGrid_BindAndShow") / r.seconds("BM_BareTableView_BindAndShow");
});
LDX_HEADLINE("grid.bind_show_100k", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FlexGrid_BindAndShow") * 1e3;
});
LDX_HEADLINE("grid.scroll_end_and_back_100k", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FlexGrid_ScrollToEnd") * 1e3;
});
LDX_HEADLINE("grid.sort_one_column_100k", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FlexGrid_SortOneColumn") * 1e3;
});
// Total memory relative to the records alone: 40 MB of records and a 2 MB view give 1.05. A
// records figure of zero yields 0 instead of a division by zero.
LDX_HEADLINE("grid.memory_bare_view_vs_records", "ratio", [](const ldxbench::Results& r) {
    const double rec = r.counter("BM_Memory/iterations:1", "records_mb");
    return rec > 0 ? (rec + r.counter("BM_MemoryBare/iterations:1", "view_mb")) / rec : 0;
});
// A difference in megabytes, negative if the grid takes less than the bare view.
LDX_HEADLINE("grid.memory_over_bare_view", "MB", [](const ldxbench::Results& r) {
    return r.counter("BM_Memory/iterations:1", "grid_mb") - r.counter("BM_MemoryBare/iterations:1", "view_mb");
});
LDX_HEADLINE("grid.memory_with_grid_vs_records", "ratio", [](const ldxbench::Results& r) {
    const double rec = r.counter("BM_Memory/iterations:1", "records_mb");
    return rec > 0 ? (rec + r.counter("BM_Memory/iterations:1", "grid_mb")) / rec : 0;
});
LDX_HEADLINE("grid.memory_empty_window", "MB", [](const ldxbench::Results& r) {
    return r.counter("BM_MemoryEmpty/iterations:1", "empty_mb");
});
// Subtracts the cost of an empty window first, leaving what the grid adds because of its rows.
// With 40 MB of records, 12 MB for the grid and 8 MB for the empty one, the result is (40 + 4) /
// 40 = 1.1.
LDX_HEADLINE("grid.memory_rows_vs_records", "ratio", [](const ldxbench::Results& r) {
    const double rec = r.counter("BM_Memory/iterations:1", "records_mb");
    const double rows = r.counter("BM_Memory/iterations:1", "grid_mb") - r.counter("BM_MemoryEmpty/iterations:1", "empty_mb");
    return rec > 0 ? (rec + rows) / rec : 0;
});

} // namespace
