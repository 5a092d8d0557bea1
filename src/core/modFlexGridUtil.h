#pragma once

#include <QHash>
#include <QString>

#include <memory>

class FlexGrid;
class QColor;
class QWidget;

// Column routines of the screens' grids: columns from key lists, captions,
// tooltips for truncated cells, auto-size within limits, column widths
// remembered across refreshes, and columns wide enough for their captions.
namespace modFlexGridUtil {

// Widths remembered per column key (keys compare ignoring case; columns with
// the same or an empty key share one width).
struct ColumnWidthMemory {
    QHash<QString, int> widths;
};

void SetFGColumns(FlexGrid& grid, const QString& keys, const QString& separator = QStringLiteral(";"));
void SetFGColumnCaptions(FlexGrid& grid, const QString& captions, const QString& separator = QStringLiteral(";"));
void SetFGToolTip(const QWidget& window, FlexGrid& grid);
// Sizes columns first..last to their contents, then keeps each within
// minimum and maximum (0 = no limit).
void AutoSizeColumns(FlexGrid& grid, int first, int last, bool equal, int extraSpace, int minimum, int maximum);
// After a refresh (userResize false) no column becomes narrower than it was
// made before; after the user resized `col` (userResize true) its width is
// remembered as it is now. The memory is created on first use.
void RetainColumnWidths(FlexGrid& grid, std::unique_ptr<ColumnWidthMemory>& memory, bool userResize, int col = -1);

// Widens every visible column whose caption in header row `row` would be cut
// to the caption's width, with room for the cell margins and a sort arrow, up
// to `maxWidth` pixels (0: no limit). A caption merged across columns widens
// none of them.
void FitColumnsToCaptions(FlexGrid& grid, int row, int maxWidth = 0);
// Widens the column to its widest text (header and cells as shown); never narrows it.
void GrowColumnToTexts(FlexGrid& grid, int col);

// The bands of a list with key columns: the frozen cells green, every second
// data row light yellow with its frozen cells the two blended 65 %.
void SetKeyBands(FlexGrid& grid);
// The lines of a list by product group: a line right of the group column's
// data cells (-1: none) and, with underGroups, one under the last row of
// each group (names compared ignoring case).
void SetGroupLines(FlexGrid& grid, int groupCol, bool underGroups, const QColor& colour);

} // namespace modFlexGridUtil
