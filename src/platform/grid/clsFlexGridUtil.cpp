#include "platform/grid/clsFlexGridUtil.h"

#include "platform/grid/FlexGrid.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

clsFlexGridUtil::LanguageLookup& lookup()
{
    static clsFlexGridUtil::LanguageLookup f;
    return f;
}

void setCaptions(FlexGrid& fg, const QStringList& captions)
{
    for (int i = 0; i < captions.size(); ++i)
        fg.setTextMatrix(0, i, captions[i]);
}

} // namespace

void clsFlexGridUtil::setLanguageLookup(LanguageLookup f)
{
    lookup() = std::move(f);
}

void clsFlexGridUtil::SetFGColumns(FlexGrid& fg, const QString& columnList, const QString& listSeparator)
{
    const QStringList items = columnList.split(listSeparator);
    for (int i = 0; i < items.size(); ++i)
        fg.setColPosition(fg.colIndex(items[i].trimmed()), i);
    for (int c = int(items.size()); c < fg.cols(); ++c)
        fg.setColHidden(c, true);
}

void clsFlexGridUtil::SetFGColumnCaptions(FlexGrid& fg, const QString& columnCaptionList,
                                          const QString& listSeparator)
{
    QStringList captions = columnCaptionList.split(listSeparator);
    for (QString& c : captions)
        c = c.trimmed();
    setCaptions(fg, captions);
}

void clsFlexGridUtil::SetFGColumnCaptionsLGS(FlexGrid& fg, const QString& lgsKeyList,
                                             const QString& listSeparator)
{
    QStringList captions = lgsKeyList.split(listSeparator);
    for (QString& c : captions)
        c = lookup() ? lookup()(c.trimmed()) : QString();
    setCaptions(fg, captions);
}

void clsFlexGridUtil::FitColumnsToCaptions(FlexGrid& fg, int row, int maxWidth)
{
    // The cell's text margins (3 pixels a side, as autoSize counts them) and a sort arrow.
    constexpr int Margins = 8, SortArrow = 10;
    const QFontMetrics fm(fg.font());
    for (int c = 0; c < fg.cols(); ++c) {
        if (fg.colHidden(c) || fg.mergedRange(row, c).width() > 1)
            continue;
        int needed = fm.horizontalAdvance(fg.textMatrix(row, c)) + Margins + SortArrow;
        if (maxWidth > 0)
            needed = std::min(needed, maxWidth);
        if (fg.colWidth(c) < needed)
            fg.setColWidth(c, needed);
    }
}

void clsFlexGridUtil::GrowColumnToTexts(FlexGrid& fg, int col)
{
    if (col < 0 || col >= fg.cols())
        return;
    const int before = fg.colWidth(col);
    fg.autoSize(col);
    if (fg.colWidth(col) < before)
        fg.setColWidth(col, before);
}

void clsFlexGridUtil::SetFGToolTip(const QWidget& f, FlexGrid& grid)
{
    const int r = grid.mouseRow(), c = grid.mouseCol();
    if (r < grid.fixedRows() || c < grid.fixedCols() || r >= grid.rows() || c >= grid.cols()) {
        grid.setToolTip(QString());
        return;
    }
    const QString text = grid.cell(FlexGrid::CellTextDisplay, r, c).toString();
    if (text == grid.toolTip())
        return;
    grid.setToolTip(QFontMetrics(f.font()).horizontalAdvance(text) > grid.colWidth(c) ? text : QString());
}
