/*
 * Sizes, remembers and colours the columns of a FlexGrid, changing the grid passed in. Column
 * keys, captions and tooltips are handed on to clsFlexGridUtil. The only state kept between calls
 * is the width memory, which the caller owns and passes to RetainColumnWidths after each sizing.
 */
#include "core/modFlexGridUtil.h"

#include "core/modGraphics.h"

#include "platform/grid/FlexGrid.h"
#include "platform/grid/clsFlexGridUtil.h"

#include <QFontMetrics>

#include <algorithm>

namespace modFlexGridUtil {

void SetFGColumns(FlexGrid& grid, const QString& keys, const QString& separator)
{
    clsFlexGridUtil::SetFGColumns(grid, keys, separator);
}

void SetFGColumnCaptions(FlexGrid& grid, const QString& captions, const QString& separator)
{
    clsFlexGridUtil::SetFGColumnCaptions(grid, captions, separator);
}

void SetFGToolTip(const QWidget& window, FlexGrid& grid)
{
    clsFlexGridUtil::SetFGToolTip(window, grid);
}

// A last column before the first means just the first. The limits apply after autoSize, which
// would otherwise overwrite them.
void AutoSizeColumns(FlexGrid& grid, int first, int last, bool equal, int extraSpace, int minimum, int maximum)
{
    if (last < first)
        last = first;
    grid.autoSize(first, last, equal, extraSpace);
    if (minimum + maximum <= 0)
        return;
    for (int c = first; c <= last; ++c) {
        const int w = grid.colWidth(c);
        if (minimum > 0 && w < minimum)
            grid.setColWidth(c, minimum);
        else if (maximum > 0 && w > maximum)
            grid.setColWidth(c, maximum);
    }
}

// With 120 remembered, a refresh to 90 puts the column back to 120, while one to 150 is remembered
// as 150. A user's drag to 90 replaces the 120.
void RetainColumnWidths(FlexGrid& grid, std::unique_ptr<ColumnWidthMemory>& memory, bool userResize, int col)
{
    if (!memory)
        memory = std::make_unique<ColumnWidthMemory>();
    const int first = userResize ? col : 0;
    const int last = userResize ? col : grid.cols() - 1;
    for (int c = first; c <= last; ++c) {
        const QString key = grid.colKey(c).toLower();
        const int current = grid.colWidth(c);
        auto it = memory->widths.find(key);
        if (it == memory->widths.end())
            memory->widths.insert(key, current);
        else if (userResize || current >= it.value())
            it.value() = current;
        else
            grid.setColWidth(c, it.value());
    }
}

void FitColumnsToCaptions(FlexGrid& grid, int row, int maxWidth)
{
    // The cell's text margins (as autoSize counts them) and a sort arrow.
    constexpr int Margins = 8, SortArrow = 10;
    const QFontMetrics fm(grid.font());
    for (int c = 0; c < grid.cols(); ++c) {
        // A merged caption has the width of several columns, so its text says nothing about one of
        // them.
        if (grid.colHidden(c) || grid.mergedRange(row, c).width() > 1)
            continue;
        // A caption 60 pixels wide needs 60 + 8 + 10 = 78.
        int needed = fm.horizontalAdvance(grid.textMatrix(row, c)) + Margins + SortArrow;
        if (maxWidth > 0)
            needed = std::min(needed, maxWidth);
        if (grid.colWidth(c) < needed)
            grid.setColWidth(c, needed);
    }
}

void GrowColumnToTexts(FlexGrid& grid, int col)
{
    if (col < 0 || col >= grid.cols())
        return;
    // autoSize may also shrink the column, so the old width is put back if it was larger.
    const int before = grid.colWidth(col);
    grid.autoSize(col);
    if (grid.colWidth(col) < before)
        grid.setColWidth(col, before);
}

void SetKeyBands(FlexGrid& grid)
{
    const modGraphics::Colour green = modGraphics::GetColourGreen();
    const modGraphics::Colour yellow = modGraphics::GetColourLightYellow();
    grid.setBackColorFrozen(modGraphics::ToQColor(green));
    grid.setBackColorFrozenAlternate(modGraphics::ToQColor(modGraphics::BlendColours(green, 65, yellow)));
    grid.setBackColorAlternate(modGraphics::ToQColor(yellow));
}

void SetGroupLines(FlexGrid& grid, int groupCol, bool underGroups, const QColor& colour)
{
    grid.setColSeparator(groupCol, colour);
    // Without underGroups, -1 switches the row lines off.
    grid.setRowSeparator(underGroups ? groupCol : -1, colour, true);
}

} // namespace modFlexGridUtil
