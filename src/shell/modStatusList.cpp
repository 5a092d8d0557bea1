/*
 * Formats the rows of a status grid and paints its mark column. FormatRow writes the mark text,
 * colours and font size into a row's cells, and the handler installed by DrawMarks reads those
 * same cells back at paint time. The grid itself thus carries the state between the two.
 */
#include "shell/modStatusList.h"

#include "core/modGraphics.h"
#include "platform/grid/FlexGrid.h"

#include <QPainter>
#include <QPolygon>

namespace modStatusList {

namespace {

const QString Mark = QStringLiteral("4");

QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }

} // namespace

void DrawMarks(FlexGrid& grid)
{
    // The grid is also the connection's context object, so the handler goes away with the grid it
    // captures by reference.
    QObject::connect(&grid, &FlexGrid::drawCell, &grid, [&grid](QPainter* painter, int row, int col, const QRect& rect, bool& done) {
        if (col != 0 || grid.textMatrix(row, 0) != Mark)
            return;
        const QColor back = grid.cell(FlexGrid::CellBackColor, row, 0).value<QColor>();
        painter->fillRect(rect, back.isValid() ? back : grid.palette().color(QPalette::Base));
        // Size 11, which FormatRow gives the current row, yields 5: a triangle from y - 5 to y + 5
        // and from x - 2 to x + 5.
        const int size = grid.cell(FlexGrid::CellFontSize, row, 0).toInt() >= 11 ? 5 : 4;
        const QPoint c = rect.center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(grid.palette().color(QPalette::Text));
        painter->drawPolygon(QPolygon({QPoint(c.x() - size / 2, c.y() - size), QPoint(c.x() - size / 2, c.y() + size),
                                       QPoint(c.x() + size, c.y())}));
        painter->restore();
        done = true;
    });
}

void FormatRow(FlexGrid& grid, int Row, int IdCol, int Original)
{
    if (Row < grid.fixedRows() || Row >= grid.rows())
        return;
    const int last = grid.cols() - 1;
    // The current row is settled first and returns, so its text colour stays as it was.
    if (Row == grid.row()) {
        grid.setCell(FlexGrid::CellBackColor, Row, 0, Row, last, QVariant::fromValue(colour(modGraphics::GetColourPaleHighlight())));
        grid.setCell(FlexGrid::CellFontSize, Row, 0, Row, 0, 11);
        grid.setTextMatrix(Row, 0, Mark);
        return;
    }
    grid.setCell(FlexGrid::CellFontSize, Row, 0, Row, 0, 9);
    const int id = grid.textMatrix(Row, IdCol).toInt();
    grid.setCell(FlexGrid::CellForeColor, Row, 0, Row, last, QVariant::fromValue(id < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0)));
    const bool original = id == Original;
    grid.setTextMatrix(Row, 0, original ? Mark : QString());
    // An invalid QColor takes the highlight off a formerly current row; DrawMarks then paints on
    // the palette's base colour.
    grid.setCell(FlexGrid::CellBackColor, Row, 0, Row, last,
                 QVariant::fromValue(original ? colour(modGraphics::ColourLightGreen()) : QColor()));
}

} // namespace modStatusList
