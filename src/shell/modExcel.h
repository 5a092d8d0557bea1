#pragma once

#include "platform/grid/FlexGrid.h"
#include "platform/spreadsheet/XlsxWorkbook.h"

#include <QRect>
#include <QStringList>

#include <functional>

class ZqProgress;
#include <optional>
#include <vector>

// Export of list grids to a spreadsheet workbook (.xlsx): one sheet per grid,
// opened afterwards with the desktop's program for the file type.
struct ExcelExportOptions {
    std::vector<QStringList> Titles;    // title lines of cells; empty: no titles
    bool ShowTitles = true;
    bool KeepSubtotalRows = false;
    bool KeepHiddenRows = true;
    bool GreySubtotalRows = false;
    bool CopyCellColours = false;
    std::optional<bool> SpreadsheetFileRoute;
    bool CellAlignments = true;
    QString SaveAsFileName;
    bool ResetFonts = true;
    bool GridDateFormats = false;
    // The progress bar: its Max, Value and Visible as the export sets them
    // (ProgressOf gives this for a progress bar control).
    std::function<void(int value, int max, bool visible)> ProgressBar;
    std::optional<bool> TabTextRoute;
    bool SubtotalsOnly = false;
    bool CloseWhenSaved = false;
    int BorderColumns = 0;
    bool TitleFromTag = false;
    bool NumberFormatsFromText = false;
};

// The merge settings of a grid that its snapshot does not carry.
struct ExcelMergeInfo {
    int mergeCells = 0;
    std::vector<bool> mergeRow, mergeCol;
};
ExcelMergeInfo MergeInfoOf(const FlexGrid& grid);

// One sheet as it is written: the grid rows and columns kept, in order, the
// styles and merges in sheet coordinates.
struct ExcelSheetPlan {
    enum Kind { General = 0, Number, Date, Text };
    QString name;
    std::vector<QStringList> titles;
    int titleWidth = 0;
    int gridTop = 0;            // sheet row of the first kept grid row
    std::vector<int> cols, rows; // kept grid columns and rows
    std::vector<XlsxStyle> colStyles;
    std::vector<int> colKinds;
    std::vector<double> widths; // per kept column, character units
    std::vector<QRect> merges;  // sheet coordinates
    std::vector<QStringList> header; // header texts written, [fixed row][kept col]
    bool tabTextRoute = false;
    int fixedRows = 0, bandCols = 0;
    int gridRows = 0;      // the grid's Rows
    int borderColumns = 0; // above 0: the plain look with a bordered block
    // Style of a data cell; the column's unless the cell has its own.
    XlsxStyle cellStyle(const FlexGridSnapshot& s, int keptRowIndex, int keptColIndex) const;
    std::vector<XlsxStyle> special; // cell overrides, looked up through specialAt
    QHash<quint64, int> specialAt;  // (grid row << 32 | grid col) -> index into special
};

int GetExcelAlignment(int gridAlignment);
QString ExcelColumnFormat(const FlexGridSnapshot::Column& column, bool gridDateFormats);
// Regional numeric test: blanks around, sign, the regional separators.
bool ParseRegionalNumber(const QString& text, double& value);

ExcelSheetPlan PlanExcelSheet(const FlexGridSnapshot& grid, const ExcelMergeInfo& merge,
                              const ExcelExportOptions& options, bool tabTextRoute);
// rowWritten is called with the grid row after each data row.
void WriteExcelSheet(XlsxWorkbook& book, const FlexGridSnapshot& grid, const ExcelSheetPlan& plan,
                     const std::function<void(int gridRow)>& rowWritten = {});

// The ProgressBar option that drives a progress bar control.
std::function<void(int value, int max, bool visible)> ProgressOf(ZqProgress* bar);

// Opens a finished workbook; true when a program took it. Tests replace it.
using WorkbookOpener = std::function<bool(const QString& fileName)>;
void SetWorkbookOpener(WorkbookOpener opener);

void SetExcelExportDefaults(bool spreadsheetFileRoute = true, bool tabTextRoute = false);

// Returns true when the workbook was written (and opened or saved). Every
// failure is reported here and leaves no temporary file behind.
bool ExportGridsToExcel(const std::vector<FlexGrid*>& Grids, const ExcelExportOptions& options);
inline bool ExportGridsToExcel(FlexGrid* Grid, const ExcelExportOptions& options)
{
    return ExportGridsToExcel(std::vector<FlexGrid*>{Grid}, options);
}
