// Export of a 50,000 x 12 grid to a workbook against writing the same cells
// with libxlsxwriter directly.
#include "BenchMain.h"

#include "shell/modExcel.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QFile>

namespace {

// Times ExportGridsToExcel on a shared grid, with and without a progress callback, and a plain
// libxlsxwriter loop over the same cells. The grid is filled on the first call to grid(), ahead of
// the timed loops, and every benchmark then reads that one instance. The headlines divide the
// export times by the direct time, so a ratio above 1 means the export is slower.
constexpr int Rows = 50000, Cols = 12;

FlexGrid& grid()
{
    static FlexGrid* g = [] {
        auto* g = new FlexGrid;
        g->setCols(Cols);
        // One row more than the data, for the fixed header: 50,001 rows by 12 columns, or 600,012
        // cells.
        g->setRows(Rows + 1);
        g->setFixedRows(1);
        for (int c = 0; c < Cols; ++c) {
            g->setTextMatrix(0, c, QStringLiteral("Column %1").arg(c));
            // Parity splits the columns: odd ones get type 6 and hold numbers as text, such as
            // "1.50" at row 2, column 1; even ones get type 8 and hold strings. BM_DirectWrite
            // relies on the same split.
            g->setColDataType(c, c % 2 ? 6 : 8);
        }
        for (int r = 1; r <= Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                g->setTextMatrix(r, c, c % 2 ? QString::number(r * 0.25 + c, 'f', 2)
                                             : QStringLiteral("P%1-%2").arg(r).arg(c));
        return g;
    }();
    return *g;
}

// Exports the grid, optionally with a progress bar (about a hundred steps per
// sheet, each repainting).
void exportGrid(benchmark::State& state, bool withProgress)
{
    FlexGrid& g = grid();
    SetWorkbookOpener([](const QString&) { return true; });
    ExcelExportOptions o;
    o.SaveAsFileName = QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/e.xlsx");
    o.Titles = {{QStringLiteral("Bench")}};
    int steps = 0;
    if (withProgress)
        o.ProgressBar = [&](int, int, bool) { ++steps; };
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportGridsToExcel(&g, o));
    // The count runs on over all iterations, so dividing gives the callbacks per export.
    if (withProgress)
        state.counters["steps"] = double(steps) / double(state.iterations());
}

void BM_ExportGrid(benchmark::State& state) { exportGrid(state, false); }
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportGridWithProgress(benchmark::State& state) { exportGrid(state, true); }
BENCHMARK(BM_ExportGridWithProgress)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DirectWrite(benchmark::State& state)
{
    FlexGrid& g = grid();
    const std::string f = ldxbench::scratchFolder() + "/d.xlsx";
    for (auto _ : state) {
        lxw_workbook* b = workbook_new(f.c_str());
        lxw_worksheet* s = workbook_add_worksheet(b, nullptr);
        lxw_format* num = workbook_add_format(b);
        format_set_num_format(num, "_(#,0.00_);(#,0.00)");
        for (int r = 0; r <= Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                // Reading and parsing the cell text is timed too, so the direct figure includes
                // the grid's reads.
                const QString t = g.textMatrix(r, c);
                if (r > 0 && c % 2)
                    worksheet_write_number(s, lxw_row_t(r), lxw_col_t(c), t.toDouble(), num);
                else
                    worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
            }
        // Closing writes the file and frees the workbook with its sheet and format, so it belongs
        // in the timed loop.
        workbook_close(b);
    }
}
BENCHMARK(BM_DirectWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

LDX_HEADLINE("export.grid_50000x12_vs_direct", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ExportGrid/iterations:1") / r.seconds("BM_DirectWrite/iterations:1");
});
LDX_HEADLINE("export.grid_50000x12_progress_vs_direct", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ExportGridWithProgress/iterations:1") / r.seconds("BM_DirectWrite/iterations:1");
});
LDX_HEADLINE("export.grid_50000x12", "s", [](const ldxbench::Results& r) {
    return r.seconds("BM_ExportGrid/iterations:1");
});

} // namespace
