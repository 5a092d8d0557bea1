// The grid bound to a 100,000-row record source, side by side with a bare
// QTableView over a minimal table model on the same data: binding and
// showing the first page, scrolling to the end, sorting one column, and the
// memory the grid adds to the records it shows.
#include "BenchMain.h"

#include "platform/grid/FlexDataSource.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QTableView>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

constexpr int Records = 100000;

// Records held as variants, the way a client-side recordset holds them.
class Records100k : public FlexDataSource {
public:
    Records100k()
    {
        m_rows.reserve(Records);
        const QDate base(2026, 1, 1);
        for (int i = 0; i < Records; ++i)
            m_rows.push_back({QVariant(QStringLiteral("P%1").arg(i, 6, 10, QChar('0'))),
                              QVariant(QStringLiteral("Product name %1").arg((i * 7919) % Records)),
                              QVariant(QStringLiteral("Group %1").arg(i % 40)), QVariant(i % 1000),
                              QVariant(1.25 * (i % 5000)), QVariant(base.addDays(i % 365))});
    }
    int recordCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return 6; }
    QString fieldName(int f) const override
    {
        static const char* names[] = {"Product_Code", "Product_Name", "Group_Name", "Qty", "Price", "Updated_At"};
        return QString::fromLatin1(names[f]);
    }
    int fieldType(int f) const override
    {
        static const int types[] = {200, 200, 200, 3, 5, 7};
        return types[f];
    }
    QVariant value(int r, int f) const override { return m_rows[size_t(r)][size_t(f)]; }
    bool setValue(int r, int f, const QVariant& v) override
    {
        m_rows[size_t(r)][size_t(f)] = v;
        return true;
    }
    int currentRecord() const override { return m_current; }
    void moveTo(int r) override { m_current = r; }

private:
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = 0;
};

// The minimal model of the baseline: every value as its text.
class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(const FlexDataSource& src) : m_src(src) {}
    int rowCount(const QModelIndex& = {}) const override { return m_src.recordCount(); }
    int columnCount(const QModelIndex& = {}) const override { return m_src.fieldCount(); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_src.value(i.row(), i.column()).toString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        return m_src.fieldName(s);
    }

private:
    const FlexDataSource& m_src;
};

Records100k& records()
{
    static Records100k r;
    return r;
}

void showFirstPage(QWidget& w)
{
    w.resize(900, 600);
    w.show();
    w.repaint();
    QApplication::processEvents();
}

void BM_BareTableView_BindAndShow(benchmark::State& state)
{
    Records100k& src = records();
    for (auto _ : state) {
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
    Records100k& src = records();
    for (auto _ : state) {
        FlexGrid grid;
        grid.setDataSource(&src);
        grid.setColFormat(4, ",0.00");
        showFirstPage(grid);
        benchmark::DoNotOptimize(grid.topRow());
    }
}
BENCHMARK(BM_FlexGrid_BindAndShow)->Unit(benchmark::kMillisecond);

void BM_FlexGrid_ScrollToEnd(benchmark::State& state)
{
    Records100k& src = records();
    FlexGrid grid;
    grid.setDataSource(&src);
    showFirstPage(grid);
    for (auto _ : state) {
        grid.setTopRow(grid.rows() - 1);
        grid.viewport()->repaint();
        grid.setTopRow(grid.fixedRows());
        grid.viewport()->repaint();
    }
}
BENCHMARK(BM_FlexGrid_ScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_FlexGrid_SortOneColumn(benchmark::State& state)
{
    Records100k& src = records();
    FlexGrid grid;
    grid.setDataSource(&src);
    showFirstPage(grid);
    bool up = true;
    for (auto _ : state) {
        grid.sort(up ? FlexGrid::SortStringNoCaseAscending : FlexGrid::SortStringNoCaseDescending, 1);
        grid.viewport()->repaint();
        up = !up;
    }
}
BENCHMARK(BM_FlexGrid_SortOneColumn)->Unit(benchmark::kMillisecond);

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
        auto src = std::make_unique<Records100k>();
        const size_t withRecords = heapInUse();
        {
            auto grid = std::make_unique<FlexGrid>();
            grid->setDataSource(src.get());
            showFirstPage(*grid);
            const size_t withGrid = heapInUse();
            recordsBytes = double(withRecords - start);
            gridBytes = double(withGrid - withRecords);
        }
    }
    state.counters["records_mb"] = recordsBytes / 1e6;
    state.counters["grid_mb"] = gridBytes / 1e6;
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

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
LDX_HEADLINE("grid.memory_with_grid_vs_records", "ratio", [](const ldxbench::Results& r) {
    const double rec = r.counter("BM_Memory/iterations:1", "records_mb");
    return rec > 0 ? (rec + r.counter("BM_Memory/iterations:1", "grid_mb")) / rec : 0;
});

} // namespace
