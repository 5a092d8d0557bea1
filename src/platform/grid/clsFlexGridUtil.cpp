/*
 * Arranges a grid's columns, fills its header texts and sets its tooltip from separated lists and
 * the mouse position. Both caption functions end in setCaptions(), which writes row 0. The
 * language variant first passes each trimmed key through one process-wide lookup, which has to be
 * installed beforehand: without it every listed caption becomes empty.
 */
#include "platform/grid/clsFlexGridUtil.h"

#include "platform/grid/FlexGrid.h"

#include <QFontMetrics>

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

void clsFlexGridUtil::SetFGToolTip(const QWidget& f, FlexGrid& grid)
{
    const int r = grid.mouseRow(), c = grid.mouseCol();
    // Positions outside the cells are rejected before cell() is asked for a text.
    if (r < grid.fixedRows() || c < grid.fixedCols() || r >= grid.rows() || c >= grid.cols()) {
        grid.setToolTip(QString());
        return;
    }
    const QString text = grid.cell(FlexGrid::CellTextDisplay, r, c).toString();
    if (text == grid.toolTip())
        return;
    grid.setToolTip(QFontMetrics(f.font()).horizontalAdvance(text) > grid.colWidth(c) ? text : QString());
}
