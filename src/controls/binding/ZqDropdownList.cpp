/*
 * Joins the list model of ZqDropdownCore to a framed grid that exists from construction, so m_grid
 * is used here without a check. Mouse clicks, forwarded keys and a successful Find all end in
 * CommitListSelection, which takes over the grid's row. ApplyGridSettings computes the layout from
 * the grid's present width; floatShow runs it, but a resize does not, so the host calls it after
 * changing size or columns. floatShow and floatHide work as a pair around the saved parent and
 * position.
 */
#include "controls/binding/ZqDropdownList.h"

#include <QApplication>

#include "platform/ado/RecordsetHelpers.h"
#include "platform/grid/FlexGrid.h"
#include "services/modPublic.h"

#include <QFrame>

ZqDropdownList::ZqDropdownList(QWidget* parent)
    : ZqControlBase(parent), ZqDropdownCore(QStringLiteral("ZqDropdownList"), new FlexGrid)
{
    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The grid was created without a parent in the initializer list; from here on the frame owns
    // it.
    m_grid->setParent(m_frame);
    m_grid->setFrameStyle(QFrame::NoFrame);
    m_grid->setGridLines(0);
    connect(m_grid, &FlexGrid::click, this, &ZqDropdownList::gridClicked);
    // The flags are read at each move, so a later setReadOnly or setEnabledFlag takes effect
    // without reconnecting.
    connect(m_grid, &FlexGrid::beforeRowColChange, this, [this](int, int, int newRow, int newCol, bool& cancel) {
        keepCursorColumn(newRow, newCol, m_enabled && !m_readOnly, cancel);
    });
}

// The container's font, as a new control takes it.
static QFont containerFontOf(const QWidget* w)
{
    // Serves as the default font for both reading and writing the properties, so the two must keep
    // using it together.
    return w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
}

void ZqDropdownList::ReadProperties(const QVariantMap& bag)
{
    // Each default here matches the one WriteProperties passes for the same name; change them in
    // pairs.
    setAllowDeepRows(PropertyBag::read(bag, "AllowDeepRows", false).toBool());
    setAllowNullSelection(PropertyBag::read(bag, "AllowNullSelection", false).toBool());
    setAutoExtendCol(PropertyBag::read(bag, "AutoExtendCol", QString()).toString());
    setBoundColumn(PropertyBag::read(bag, "BoundColumn", QString()).toString());
    setDataField(PropertyBag::read(bag, "DataField", QString()).toString());
    setEnabledFlag(PropertyBag::read(bag, "Enabled", true).toBool());
    setReadOnly(PropertyBag::read(bag, "ReadOnly", false).toBool());
    readSharedProperties(bag);
    const QFont f = PropertyBag::read(bag, "Font", containerFontOf(this)).value<QFont>();
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_frame), static_cast<QWidget*>(grid())})
        w->setFont(f);
}

QVariantMap ZqDropdownList::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "AllowDeepRows", m_deepRows, false);
    PropertyBag::write(bag, "AllowNullSelection", AllowNullSelection(), false);
    PropertyBag::write(bag, "AutoExtendCol", m_autoExtend, QString());
    PropertyBag::write(bag, "BoundColumn", BoundColumn(), QString());
    PropertyBag::write(bag, "DataField", DataField(), QString());
    PropertyBag::write(bag, "Enabled", m_enabled, true);
    PropertyBag::write(bag, "ReadOnly", m_readOnly, false);
    writeSharedProperties(bag);
    PropertyBag::write(bag, "Font", font(), containerFontOf(this));
    return bag;
}

void ZqDropdownList::setEnabledFlag(bool on)
{
    // Kept apart from QWidget's own enabled state, which also turns false when a parent is
    // disabled.
    m_enabled = on;
    setEnabled(on);
}

void ZqDropdownList::setAllowDeepRows(bool on)
{
    m_deepRows = on;
    m_grid->setWordWrapCells(on);
    m_grid->setGridLines(on ? 4 : 0);
}

void ZqDropdownList::setAutoExtendCol(const QString& key)
{
    m_autoExtend = key;
    // Only one column takes the spare width: with an empty key the grid stretches its last column,
    // otherwise ApplyGridSettings sizes the named one.
    m_grid->setExtendLastCol(key.isEmpty());
}

void ZqDropdownList::setSort(const QString& sort)
{
    ZqDropdownCore::setSort(sort);
}

void ZqDropdownList::gridClicked()
{
    if (!m_enabled || m_readOnly)
        return;
    CommitListSelection(ddlcrChangedByUser_Mouse);
    emit Click(ddlcrChangedByUser_Mouse);
}

void ZqDropdownList::KeyDown(int& keyCode, int shift)
{
    const int rows = m_grid->rows(), first = m_grid->fixedRows(), last = rows - 1;
    if (!m_rsList || rows <= first)
        return; // no rows: nothing to move
    // s is the signed row step. A page moves one row less than the distance between top and bottom
    // row: with rows 10 to 19 in view, PageDown gives 19 - 10 - 1 = 8 and PageUp gives -8.
    int s = 0;
    if (keyCode == Qt::Key_Up && shift == 0)
        s = -1;
    else if (keyCode == Qt::Key_Down && shift == 0)
        s = 1;
    else if (keyCode == Qt::Key_PageUp && shift == 0)
        s = m_grid->topRow() + 1 - m_grid->bottomRow();
    else if (keyCode == Qt::Key_PageDown && shift == 0)
        s = m_grid->bottomRow() - m_grid->topRow() - 1;
    else if ((keyCode == Qt::Key_End || keyCode == Qt::Key_Home) && shift == 2) {
        m_grid->setRow(keyCode == Qt::Key_End ? last : first);
        s = 0;
    } else
        return;
    // A page step can be 0, as with top row 3 and bottom row 4; the key is then left to the host.
    // Home and End also have s = 0 but have already set the row.
    if (s == 0 && keyCode != Qt::Key_End && keyCode != Qt::Key_Home)
        return;
    const int r = m_grid->currentIndex().isValid() ? m_grid->row() : -1;
    if (r < 0) {
        if (s < 0)
            m_grid->setRow(last);
        else if (s > 0)
            m_grid->setRow(first);
    } else if (r == first && s < 0) {
        // Only a fresh press wraps from the first row to the last; a held key stops at the end.
        // This relies on the host forwarding KeyUp, which clears m_heldKey.
        if (keyCode != m_heldKey)
            m_grid->setRow(last);
    } else if (r == last && s >= 1) {
        if (keyCode != m_heldKey)
            m_grid->setRow(first);
    } else if (s != 0) {
        // A step past the end stops there: from row 5 of 0 to 10, a step of 8 lands on 10, and the
        // next fresh press wraps.
        m_grid->setRow(std::clamp(r + s, first, last));
    }
    CommitListSelection(ddlcrChangedByUser_Keybd);
    m_grid->showCell(m_grid->row(), m_grid->fixedCols());
    m_heldKey = keyCode;
    // Zero marks the key as used; the early returns above leave it unchanged.
    keyCode = 0;
}

void ZqDropdownList::KeyUp(int& keyCode, int)
{
    if (keyCode == m_heldKey)
        m_heldKey = 0;
}

bool ZqDropdownList::Find(const QString& text)
{
    // The match in the topmost row wins, and the leftmost column on a tie: row 7 in column 1 loses
    // to row 2 in column 3.
    int bestRow = -1, bestCol = -1;
    for (int c = m_grid->fixedCols(); c < m_grid->cols(); ++c) {
        if (m_grid->colHidden(c) || m_grid->colKey(c).isEmpty())
            continue;
        const int r = m_grid->findRow(text, m_grid->fixedRows(), c, false, false);
        if (r >= 0 && (bestRow < 0 || r < bestRow)) {
            bestRow = r;
            bestCol = c;
        }
    }
    if (bestRow < 0) {
        clearGridRow();
        return false;
    }
    const int firstCol = m_grid->fixedCols();
    if (bestCol != firstCol) {
        m_grid->setColPosition(bestCol, firstCol);
        // The matching column now comes first, so the cached first visible column no longer holds.
        m_firstVisible = -1;
    }
    m_grid->setRow(bestRow);
    m_grid->setTopRow(bestRow);
    CommitListSelection(0);
    return true;
}

void ZqDropdownList::ApplyGridSettings()
{
    // The previous redraw state is restored at the end, so a caller that had switched drawing off
    // keeps it off.
    const bool redraw = m_grid->redraw();
    m_grid->setRedraw(false);
    int total = 0;
    for (int c = 0; c < m_grid->cols(); ++c) {
        if (m_grid->colHidden(c))
            continue;
        const QString key = m_grid->colKey(c);
        const int f = m_rsBound && !key.isEmpty() ? m_rsBound->Fields().indexOf(key) : -1;
        if (f >= 0) {
            const int type = m_rsBound->Fields(f).Type();
            m_grid->setColAlignment(c, ado::IsNumericFieldType(type)  ? FlexGrid::AlignRightTop
                                       : ado::IsStringFieldType(type) ? FlexGrid::AlignLeftTop
                                                                      : FlexGrid::AlignCenterTop);
        }
        // total gathers what the other visible columns use, borders included; the extending column
        // gets the rest. In a grid 300 wide, two columns of 80 with 1 pixel borders and a 17 pixel
        // scroll bar leave 300 - 162 - 17 = 121.
        if (key.compare(m_autoExtend, Qt::CaseInsensitive) != 0)
            total += m_grid->colWidth(c) + TwipsToPixels(modPublic::GetBorderWidth());
    }
    const int extend = m_autoExtend.isEmpty() ? -1 : m_grid->colIndex(m_autoExtend);
    if (extend >= 0) {
        total += TwipsToPixels(modPublic::GetVScrollWidth());
        const int w = std::max(m_grid->width() - total, 0);
        if (m_grid->colWidth(extend) != w)
            m_grid->setColWidth(extend, w);
    }
    // Row heights come after the widths, because wrapped text needs more or fewer lines as its
    // column changes.
    if (m_deepRows)
        for (int r = 0; r < m_grid->rows(); ++r)
            m_grid->resizeRowToContents(r - m_grid->fixedRows());
    m_grid->setRedraw(redraw);
}

void ZqDropdownList::floatShow()
{
    SyncListPosition();
    // A second call while floating skips this block, so the saved parent and position are not
    // overwritten.
    if (!m_savedParent && parentWidget()) {
        m_savedParent = parentWidget();
        m_savedPos = pos();
        // The screen place must be taken while the widget still has its parent, since pos() is
        // relative to it.
        const QPoint screenPos = m_savedParent->mapToGlobal(pos());
        setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        move(screenPos);
    }
    // Changing the parent hides a widget, so it is shown again here; the layout follows because
    // showing delivers pending resizes, which give the grid its real width.
    show();
    ApplyGridSettings();
}

void ZqDropdownList::floatHide()
{
    hide();
    if (m_savedParent) {
        setParent(m_savedParent, Qt::Widget);
        move(m_savedPos);
        // Clearing the saved parent lets the next floatShow save the place anew; a further
        // floatHide then only hides.
        m_savedParent = nullptr;
    }
}

void ZqDropdownList::resizeEvent(QResizeEvent*)
{
    // There is no layout object, so both children are placed by hand, the grid inset by the
    // frame's width on each side to keep the border visible.
    m_frame->setGeometry(0, 0, width(), height());
    const int b = m_frame->frameWidth();
    m_grid->setGeometry(b, b, width() - 2 * b, height() - 2 * b);
}
