#pragma once

// The rules of the stock count sheet that need no window: the sort and the
// filter of the sheet, the keyboard movement between entry cells and the
// header presses that may sort.

#include <QString>

#include <functional>

namespace modStockCountRules {

// Grid positions of the sheet's columns.
enum SheetColumn {
    ColGroup = 0, ColCode = 1, ColName = 2, ColBook = 3, ColPhysical = 4, ColAdjustment = 5, ColValue = 6,
    ColComments = 7
};
// The data columns in the order of the grid.
extern const char* const SheetKeys[8];

// The sort of the sheet for the status and the header choice; sortCol may be
// changed (review opens sorted by the adjustment: column 5).
QString SortText(int status, int& sortCol, int sortOrder);
// The filter of the sheet; empty for all rows.
QString FilterText(int groupId, int status, bool adjustOnly, bool stockOnly);

// Where Enter or Tab moves from an entry cell.
struct EntryMove {
    bool toClose = false; // focus the Close button
    int row = 0, col = 0;
};
// hasFigure: whether a row's Physical cell holds a stored figure.
EntryMove NextEntryCell(int row, int col, bool backwards, bool tab, int firstDataRow, int lastRow,
                        const std::function<bool(int row)>& hasFigure);

// Whether a mouse press on header row `row` (0 upper, 1 lower) of column
// `col` may sort the sheet.
bool HeaderPressAccepted(int status, int row, int col);

} // namespace modStockCountRules
