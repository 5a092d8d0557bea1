/*
 * Draws a grid's fixed rows as one horizontal header and turns mouse actions on it into grid
 * signals, column widths and sorting. A press notes the column and clears m_resized, a section
 * resize sets it, and the release reads both to tell a resize from a click. Row heights, merged
 * ranges and texts are read from the grid each time, so the header holds no copy to keep in step.
 */
#include "platform/grid/FlexGridHeader.h"

#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridDelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSet>

FlexGridHeader::FlexGridHeader(FlexGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // Without tracking, moves with no button held would not reach mouseMoveEvent.
    setMouseTracking(true);
    setMinimumSectionSize(0);
    connect(this, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Qt reports hiding a section as a resize to 0; storing that would lose the column's
        // width.
        if (m_grid->m_hidingSections)
            return;
        if (col >= 0 && col < int(m_grid->m_cols.size()))
            m_grid->m_cols[size_t(col)].width = size;
        m_resized = true;
    });
}

// The fixed rows' height; the view takes only the height of a horizontal
// header's size hint, so the sections' contents are never measured for it.
QSize FlexGridHeader::sizeHint() const
{
    int h = 0;
    for (int r = 0; r < m_grid->m_fixedRows; ++r)
        h += m_grid->rowHeight(r);
    return QSize(length(), h);
}

// Also takes the row after the last, giving the total height: with heights 20 and 24, row 1 starts
// at 20 and row 2 gives 44, which paintEvent uses as a bottom edge.
int FlexGridHeader::fixedRowTop(int row) const
{
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += m_grid->rowHeight(r);
    return y;
}

int FlexGridHeader::fixedRowAt(int y) const
{
    int top = 0;
    for (int r = 0; r < m_grid->m_fixedRows; ++r) {
        const int h = m_grid->rowHeight(r);
        // The lower edge belongs to the next row: with a first row 20 high, y 19 is row 0 and y 20
        // is row 1. A row of height 0 never matches.
        if (y >= top && y < top + h)
            return r;
        top += h;
    }
    return -1;
}

void FlexGridHeader::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), m_grid->m_backColorFixed);
    QSet<quint64> painted;
    for (int c = 0; c < count(); ++c) {
        if (isSectionHidden(c))
            continue;
        for (int r = 0; r < m_grid->m_fixedRows; ++r) {
            const QRect range = m_grid->mergedRange(r, c);
            // The top-left cell identifies a merged range, so its other cells are skipped once it
            // is handled. Top goes in the upper 32 bits and left in the lower.
            const quint64 key = (quint64(range.top()) << 32) | quint64(range.left());
            if (painted.contains(key))
                continue;
            painted.insert(key);
            // The range starts at its first column this header shows.
            const int left = c;
            int right = range.right();
            // A range may end in a hidden column or beyond this header's columns; its right edge
            // is taken from the last column shown.
            while (right > left && (right >= count() || isSectionHidden(right)))
                --right;
            const int x1 = sectionViewportPosition(left);
            const int x2 = sectionViewportPosition(right) + sectionSize(right);
            const int y1 = fixedRowTop(range.top());
            const int y2 = fixedRowTop(range.bottom() + 1);
            const QRect rect(x1, y1, x2 - x1, y2 - y1);
            if (rect.right() < 0 || rect.left() > viewport()->width())
                continue;
            // Text and style come from the range's first cell, even when that cell's column is
            // hidden.
            FlexGridDelegate::paintCell(m_grid, &p, rect, range.top(), range.left(), false, true,
                                        m_grid->textDisplay(range.top(), range.left()));
            bool done = false;
            // One painter serves the whole header, so a handler's changes must not reach the next
            // cell.
            p.save();
            emit m_grid->drawCell(&p, range.top(), range.left(), rect, done);
            p.restore();
        }
    }
}

void FlexGridHeader::track(const QPoint& pos, QMouseEvent* event)
{
    m_grid->m_mouseRow = fixedRowAt(pos.y());
    m_grid->m_mouseCol = logicalIndexAt(pos.x());
    // The shift brings Qt's modifier bits down to small numbers: Shift becomes 1, Control 2 and
    // Alt 4, so Shift with Control gives 3. Callers passing a null event only update the position.
    if (event)
        emit m_grid->mouseMoved(int(event->buttons()), int(event->modifiers() >> 25), pos.x(), pos.y());
}

void FlexGridHeader::mousePressEvent(QMouseEvent* event)
{
    track(event->position().toPoint(), nullptr);
    m_pressCol = logicalIndexAt(event->position().toPoint().x());
    // Cleared before the base class acts, so that earlier resizes, such as those made by code, do
    // not count for this press.
    m_resized = false;
    QHeaderView::mousePressEvent(event);
}

void FlexGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first so that a resize it completes is already noted in m_resized.
    QHeaderView::mouseReleaseEvent(event);
    const int col = logicalIndexAt(event->position().toPoint().x());
    if (m_resized) {
        emit m_grid->afterUserResize(-1, m_pressCol);
        m_resized = false;
        // A resize ends here, without a click or a sort.
        return;
    }
    emit m_grid->click();
    // The click signal is sent for any button, but sorting needs the left one, pressed and
    // released over the same column.
    if (event->button() == Qt::LeftButton && m_grid->m_explorerSort && col >= 0 && col == m_pressCol) {
        const int current = m_grid->colSort(col);
        int order = current == FlexGrid::SortGenericAscending ? FlexGrid::SortGenericDescending
                                                              : FlexGrid::SortGenericAscending;
        // A handler can change the order or set it to 0, which cancels the sort.
        emit m_grid->beforeSort(col, order);
        if (order != 0) {
            m_grid->setColSort(col, order);
            m_grid->sortRows(col, order);
            emit m_grid->afterSort(col, order);
        }
    }
}

void FlexGridHeader::mouseMoveEvent(QMouseEvent* event)
{
    track(event->position().toPoint(), event);
    QHeaderView::mouseMoveEvent(event);
}

void FlexGridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class is not called, so its own double-click signals are not sent.
    track(event->position().toPoint(), nullptr);
    emit m_grid->dblClick();
}
