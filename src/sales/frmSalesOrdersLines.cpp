// The sales order window's ordered lines grid: its 22 keyed columns and
// the filler row, the column widths, which cells may be edited, the checks
// and effects of an edit, the cursor rules, and the keys and focus that
// lead back to the product search.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"
#include "sales/modSalesLines.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

using namespace salesform;

namespace {

// Columns are addressed by these keys through colIndex, not by number. The spelling must match the
// entries in LineKeys, or the lookup finds no column.
const QString PriceNet = QStringLiteral("Unit_Price_Net");
const QString InStock = QStringLiteral("In_Stock");
const QString Disc = QStringLiteral("Discount");
const QString LineValue = QStringLiteral("Line_Value_Net");
const QString LineWeight = QStringLiteral("Line_Weight");
const QString Comments = QStringLiteral("Comments");

// The position in this array is the column number. The count 22 also appears in
// InitProductsOrdered, in the column setup and in the test for a grid that is already built, so
// adding a key means changing all of them.
const char* const LineKeys[22] = {
    "Product_Group_Id", "Product_Group_Name", "Product_Code", "Product_Name", "VAT_Code", "VAT_Rate",
    "VAT_Amount", "Unit_Price_Net", "Unit_Price_Gross", "Ordered_Qty", "In_Stock", "Line_Value_Net",
    "Is_Service", "Revenue_Account", "Cost_Centre", "Project", "Allow_Order_Price", "Unit_Weight",
    "Line_Weight", "Discount", "Comments", "Product_Add_Desc"};

} // namespace

// Row 0 holds the headings, order lines run from 1 to fillerRow() - 1, and the filler closes the
// grid. Loops and range checks in this file use it as the exclusive upper bound: with three lines,
// rows 1 to 3 are lines and row 4 is the filler.
int frmSalesOrders::fillerRow() const { return m_lines->fillerRow(); }

// --- building ------------------------------------------------------------------------------

void frmSalesOrders::InitProductsOrdered(bool ClearLines)
{
    trace(QStringLiteral(": IPO"));
    FlexGrid& fg = *fgProductsOrdered;
    if (ClearLines) {
        // Removal runs from the bottom up so the rows still to go keep their numbers. With five
        // rows it removes 3, 2 and 1, leaving the headings and the filler; columns and formats
        // stay as built.
        for (int r = fg.rows() - 2; r >= 1; --r)
            fg.removeItem(r);
        return;
    }
    // The column count doubles as the sign that the grid has been built, so repeated calls neither
    // reset it nor add a second filler row.
    if (fg.cols() == 22)
        return;
    // Painting stays off until the end of the build. A new exit between here and the matching call
    // has to turn it on again.
    fg.setRedraw(false);
    fg.setFixedCols(0);
    fg.setFixedRows(1);
    fg.setRows(1);
    fg.setCols(22);
    for (int c = 0; c < 22; ++c)
        fg.setColKey(c, QString::fromLatin1(LineKeys[c]));
    // This list and the captions that follow are matched by position, eleven entries each; a
    // column moved in one must be moved in the other.
    modFlexGridUtil::SetFGColumns(fg, QStringList{GroupName, Code, ProductName, Qty, PriceNet, InStock, Disc, LineValue,
                                                  LineWeight, Comments, AddDesc}
                                          .join(u';'));
    modFlexGridUtil::SetFGColumnCaptions(
        fg, QStringList{lgs(QStringLiteral("LitProductGroup"), QStringLiteral("Product Group")),
                        lgs(QStringLiteral("LitProductCodeShort"), QStringLiteral("Product")),
                        lgs(QStringLiteral("LitProductName"), QStringLiteral("Product Name")),
                        lgs(QStringLiteral("LitQuantity"), QStringLiteral("Quantity")),
                        lgs(QStringLiteral("LitPrice"), QStringLiteral("Price")),
                        lgs(QStringLiteral("Stock0074"), QStringLiteral("Available")),
                        lgs(QStringLiteral("Order0089"), QStringLiteral("Disc %")),
                        lgs(QStringLiteral("Order0017"), QStringLiteral("Line Value")),
                        lgs(QStringLiteral("LitWeight"), QStringLiteral("Weight")),
                        lgs(QStringLiteral("LitComment"), QStringLiteral("Comment")),
                        lgs(QStringLiteral("Prod0015"), QStringLiteral("Additional Information"))}
                .join(u';'));
    fg.setBackColorFrozen(colour(modGraphics::GetColourGreen()));
    fg.setBackColorAlternate(colour(modGraphics::ColourLightYellow()));
    for (const QString& k : {GroupName, Code, ProductName, Comments, AddDesc})
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignLeftCenter);
    for (const QString& k : {PriceNet, Qty, Disc, LineValue, LineWeight, InStock})
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignRightCenter);
    fg.setColFormat(fg.colIndex(PriceNet), QStringLiteral(",0.00"));
    fg.setColFormat(fg.colIndex(LineValue), QStringLiteral(",0.00"));
    fg.setColFormat(fg.colIndex(InStock), QStringLiteral("###,###,##0("));
    fg.setColFormat(fg.colIndex(Disc), QStringLiteral(",0.00"));
    fg.setColFormat(fg.colIndex(LineWeight), QStringLiteral(",0.00"));
    // These columns are hidden, not removed, so code can still reach their cells by key.
    for (const QString& k : {InStock, AddDesc, LineWeight})
        fg.setColHidden(fg.colIndex(k), true);
    fg.setColHidden(fg.colIndex(Comments), false);
    fg.setColHidden(fg.colIndex(Disc), !modLDX::GetApplicationSetting(QStringLiteral("Discount Enabled")));

    // The filler row: the rest of the grid's height, in the empty area's colour.
    fg.addItem(QString());
    const int filler = fillerRow();
    int top = 0;
    for (int r = 0; r < filler; ++r)
        top += fg.rowHeight(r);
    const int edge = Twips::toPixelsY(modAppPublic::GetEdgeHeight());
    // Takes up height left under the headings but is never lower than the heading row, even when
    // the grid itself is very short.
    fg.setRowHeight(filler, std::max(fg.rowHeight(0), fg.height() - 2 * top - 2 * edge));
    const QColor empty = fg.backColorBkg();
    fg.setCellBorder(filler, 0, filler, fg.cols() - 1, empty, 1, 1, 1, 1);
    // Only the headings and the filler exist at this point, so no cell should be current.
    fg.selectionModel()->clearCurrentIndex();
    fg.setCell(FlexGrid::CellBackColor, filler, 0, filler, fg.cols() - 1, QVariant::fromValue(empty));

    // Only an order without a number is sized here, with no comments to allow for. For a numbered
    // order this method leaves the widths alone.
    if (OrderNumber().isEmpty())
        ResizeProductsOrdered(false);
    fg.setRedraw(true);
}

// Widths are set in three passes: fit to content, adjust for the kind of order, then narrow the
// group and name columns if a visible comment column does not fit. HasComments matters only in
// edit mode 1 or for an external order.
void frmSalesOrders::ResizeProductsOrdered(bool HasComments)
{
    trace(QStringLiteral(": RPO"));
    FlexGrid& fg = *fgProductsOrdered;
    FlexGrid& avail = *fgProductsAvail;
    auto col = [&](const QString& k) { return fg.colIndex(k); };
    fg.autoSize(0, fg.cols() - 1);
    const int comment = col(Comments);
    // Caps the fitted width, so one long comment cannot take over the grid.
    fg.setColWidth(comment, std::min(fg.colWidth(comment), px(2700)));
    if (mintEditMode == 1 || mblnExternalOrder) {
        fg.setColHidden(comment, !HasComments);
        fg.setWordWrapCells(HasComments); // long comments wrap
    } else {
        // While an order is being entered, these columns copy their widths from the product search
        // grid so the two line up. A column missing from that grid keeps its fitted width.
        for (const QString& k : {GroupName, Code, ProductName})
            if (avail.colIndex(k) >= 0)
                fg.setColWidth(col(k), avail.colWidth(avail.colIndex(k)));
        // Only ever widens: a column fitted at 60 with a minimum of 80 becomes 80, while one at
        // 100 stays at 100.
        auto atLeast = [&](const QString& k, int width) { fg.setColWidth(col(k), std::max(fg.colWidth(col(k)), width)); };
        if (avail.colIndex(QStringLiteral("Sales_Price")) >= 0)
            atLeast(PriceNet, avail.colWidth(avail.colIndex(QStringLiteral("Sales_Price"))));
        atLeast(Qty, px(720));
        // Line value follows the price width and stock follows the quantity width, so both calls
        // must come after price and quantity have been raised to their own minimums.
        atLeast(LineValue, fg.colWidth(col(PriceNet)));
        atLeast(InStock, fg.colWidth(col(Qty)));
        atLeast(Disc, px(600));
    }
    if (!fg.colHidden(comment)) {
        const int group = col(GroupName), name = col(ProductName);
        const QFontMetrics fm = fg.fontMetrics();
        // Neither column is narrowed past its heading text plus 8 pixels.
        const int groupMin = fm.horizontalAdvance(fg.textMatrix(0, group)) + 8;
        const int nameMin = fm.horizontalAdvance(fg.textMatrix(0, name)) + 8;
        const int extra = px(modAppPublic::GetVScrollWidth() + 2 * modAppPublic::GetEdgeWidth());
        // Each pass takes twice as much from the group as from the name, until the comment column
        // and the extra room fit or both columns reach their minimum. In a grid 800 wide, a
        // comment column starting at 650, 180 wide, with 20 extra needs 850, so 51 pixels must go
        // because the test asks for strictly less than the grid's width.
        while (fg.width() <= fg.colLeft(comment) + fg.colWidth(comment) + extra
               && (fg.colWidth(group) > groupMin || fg.colWidth(name) > nameMin)) {
            fg.setColWidth(group, std::max(groupMin, fg.colWidth(group) - px(60)));
            fg.setColWidth(name, std::max(nameMin, fg.colWidth(name) - px(30)));
        }
    }
}

// The one test for editable cells here: starting an edit, clicking and moving the cursor all ask
// it, so the three cannot disagree.
bool frmSalesOrders::IsCellEditable(int Row, int Col) { return m_lines->isCellEditable(Row, Col); }

// --- row appearance --------------------------------------------------------------------------

void frmSalesOrders::SelectOrderedLine(const QString& ProductCode)
{
    FlexGrid& fg = *fgProductsOrdered;
    const int codeCol = fg.colIndex(Code);
    if (codeCol < 0)
        return;
    // A current line that already has this product is kept. When the same product is on two lines,
    // the search below would otherwise jump from the second to the first.
    const int current = fg.row();
    if (current >= 1 && current < fillerRow() && fg.textMatrix(current, codeCol) == ProductCode)
        return;
    for (int r = 1; r < fillerRow(); ++r)
        if (fg.textMatrix(r, codeCol) == ProductCode) {
            fg.setRow(r);
            fg.setTopRow(r);
            return;
        }
    // Without a match no line stays current, so the grid does not point at a different product.
    fg.selectionModel()->clearCurrentIndex();
}

// --- editing ---------------------------------------------------------------------------------

void frmSalesOrders::fgProductsOrdered_BeforeEdit(int Row, int Col, bool& Cancel)
{
    // Cancel is only ever raised, so a refusal already set by the caller is kept.
    if (!IsCellEditable(Row, Col))
        Cancel = true;
}

void frmSalesOrders::fgProductsOrdered_StartEdit(int, int Col, bool&)
{
    // The limit depends on the column, so it is set anew at the start of each edit.
    fgProductsOrdered->setEditMaxLength(modSalesLines::LineEditMaxLength(fgProductsOrdered->colKey(Col)));
}

void frmSalesOrders::fgProductsOrdered_KeyPressEdit(int, int Col, int& KeyAscii)
{
    // The filter's result goes back through the reference, so the grid carries on with the
    // returned key instead of the typed one.
    modActionGuard::Run(*this, "fgProductsOrdered_KeyPressEdit",
            [&] { KeyAscii = modSalesLines::FilterLineKey(fgProductsOrdered->colKey(Col), KeyAscii); });
}

void frmSalesOrders::fgProductsOrdered_KeyDownEdit(int Row, int Col, int& KeyCode, int)
{
    modActionGuard::Run(*this, "fgProductsOrdered_KeyDownEdit", [&] {
        FlexGrid& fg = *fgProductsOrdered;
        // Enter leads back to the product search only while the line counts as added from there;
        // AfterEdit drops that mark, so later edits of the line behave normally. The key code is
        // left as it is, unlike in the Tab case.
        if ((KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) && fg.isAncestorOf(QApplication::focusWidget())
            && Row == fg.row() && Col == fg.col() && m_lines->addedFromSearch()) {
            // Set before the focus moves: if the grid receives focus again as the editor closes,
            // GotFocus sees the mark and passes it on to the search box.
            m_lines->setReturnToSearch(true);
            zqtxtProduct->setFocus();
        } else if (KeyCode == Qt::Key_Tab && fg.colKey(Col) == Comments) {
            // Tab in the comment column ends the line: the cursor returns to quantity, focus goes
            // to the search, and the zeroed key code stops the grid from making its own Tab move
            // as well.
            fg.setCol(fg.colIndex(Qty));
            m_lines->setReturnToSearch(true);
            zqtxtProduct->setFocus();
            KeyCode = 0;
        }
    });
}

// Text is passed by reference because the check may rewrite it; the caller has to put a changed
// text back into the editor. A message appears only when the check fails.
bool frmSalesOrders::ValidateLineText(int Col, QString& Text)
{
    const modSalesLines::LineCheck check =
        modSalesLines::CheckLineText(fgProductsOrdered->colKey(Col), Text, modAppPublic::RegionalDecimalSeparator());
    if (check.ok)
        return true;
    message(lgs(check.messageKey, check.messageText, 0, lgs(check.captionKey, check.captionText)), 48);
    return false;
}

void frmSalesOrders::fgProductsOrdered_ValidateEdit(int, int Col, bool& Cancel)
{
    modActionGuard::Run(*this, "fgProductsOrdered_ValidateEdit", [&] {
        FlexGrid& fg = *fgProductsOrdered;
        QString text = fg.editText();
        const bool ok = ValidateLineText(Col, text);
        // Writes back only a text the check has changed, leaving the editor untouched otherwise.
        if (text != fg.editText())
            fg.setEditText(text);
        Cancel = !ok;
    });
}

void frmSalesOrders::fgProductsOrdered_AfterEdit(int Row, int Col)
{
    modActionGuard::Run(*this, "fgProductsOrdered_AfterEdit", [&] {
        FlexGrid& fg = *fgProductsOrdered;
        const QString key = fg.colKey(Col);
        m_lines->setLinesChanged(true);
        if (key == Qty || key == Disc) {
            // The cell is rewritten as a plain number before the totals are worked out below, so
            // they start from the tidied quantity or discount.
            fg.setTextMatrix(Row, Col, modDatabase::BlankToCurrency(fg.textMatrix(Row, Col)).toPlainString());
            if (key == Qty)
                m_lines->paintLineText(Row);
        }
        CalcTotals();
        m_lines->setAddedFromSearch(false);
    });
}

// --- mouse, cursor, keys and focus -------------------------------------------------------------

void frmSalesOrders::fgProductsOrdered_BeforeMouseDown(int Button, int X, int Y, bool& Cancel)
{
    // Set before anything else, so every press is reported as handled, including other buttons and
    // clicks outside the cells. eventFilter returns this value, which keeps the press from the
    // grid's own handling.
    Cancel = true;
    if (Button != 1)
        return;
    modActionGuard::Run(*this, "fgProductsOrdered_BeforeMouseDown", [&] {
        FlexGrid& fg = *fgProductsOrdered;
        const int d = fg.rowAt(Y), c = fg.columnAt(X);
        if (d < 0 || c < 0)
            return;
        // rowAt counts from the first row below the headings, so with one fixed row a result of 0
        // means grid row 1.
        const int r = d + fg.fixedRows();
        fg.setFocus(Qt::MouseFocusReason);
        // An editable cell is selected directly. Elsewhere on another row the click lands in
        // quantity, and a click on a non-editable cell of the current row leaves the cursor alone.
        if (IsCellEditable(r, c))
            fg.select(r, c);
        else if (r != fg.row())
            fg.select(r, fg.colIndex(Qty));
    });
}

void frmSalesOrders::fgProductsOrdered_BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool& Cancel)
{
    FlexGrid& fg = *fgProductsOrdered;
    if (NewRow >= fillerRow()) {
        // Moves onto the filler row are refused once mblnWhatReady is set; before that they pass.
        Cancel = mblnWhatReady;
        return;
    }
    if (IsCellEditable(NewRow, NewCol))
        return;
    // The requested cell is refused first, then the cursor is sent to a column chosen from the old
    // and new positions. If that selection raises this handler again, an editable target passes
    // the test above, so it does not go round in circles. A negative target leaves the cursor
    // where it was.
    Cancel = true;
    const int target = modSalesLines::RedirectColumn(OldRow, OldCol, NewRow, NewCol, fg.cols(),
                                                     [&](int c) { return IsCellEditable(NewRow, c); });
    if (target >= 0)
        fg.select(NewRow, target);
}

void frmSalesOrders::fgProductsOrdered_AfterRowColChange(int OldRow, int, int NewRow, int)
{
    FlexGrid& fg = *fgProductsOrdered;
    if (NewRow != -1)
        m_lines->tintLine(NewRow, true);
    // The old row is checked against the current line range, because it may no longer be an order
    // line after rows have been removed.
    if (OldRow >= 1 && OldRow < fillerRow() && OldRow != NewRow)
        m_lines->tintLine(OldRow, false);
    // Moves within one row stop here; the product search grid follows only when another order line
    // becomes current.
    if (OldRow == NewRow || NewRow < 1 || NewRow >= fillerRow())
        return;
    const QString code = fg.textMatrix(NewRow, fg.colIndex(Code));
    if (code.isEmpty())
        return;
    FlexGrid& avail = *fgProductsAvail;
    const int availCode = avail.colIndex(Code);
    if (availCode < 0)
        return;
    const int current = avail.row();
    // Avoids selecting and scrolling again when the search grid already stands on this product.
    // SelectOrderedLine makes the same test in the other direction.
    if (current >= 1 && current < avail.rows() && avail.textMatrix(current, availCode) == code)
        return;
    // Starts at row 1 to pass over the headings. A product not in the current search result clears
    // that grid's current row.
    const int found = avail.findRow(code, 1, availCode, true, true);
    if (found >= 1) {
        avail.setRow(found);
        avail.setTopRow(found);
    } else {
        avail.selectionModel()->clearCurrentIndex();
    }
}

// Tab handling while no cell is being edited: from comments the focus goes to the product search,
// from quantity to the freight cost. Zeroing the key code keeps the grid from moving on as well;
// in other columns its own Tab handling applies.
void frmSalesOrders::fgProductsOrdered_KeyDown(int& KeyCode, int)
{
    modActionGuard::Run(*this, "fgProductsOrdered_KeyDown", [&] {
        if (KeyCode != Qt::Key_Tab)
            return;
        FlexGrid& fg = *fgProductsOrdered;
        const QString key = fg.col() >= 0 ? fg.colKey(fg.col()) : QString();
        if (key == Comments) {
            fg.setCol(fg.colIndex(Qty));
            zqtxtProduct->setFocus();
            KeyCode = 0;
        } else if (key == Qty) {
            zqnoFreightCost->setFocus();
            KeyCode = 0;
        }
    });
}

void frmSalesOrders::fgProductsOrdered_GotFocus()
{
    if (!m_lines->returnToSearch())
        return;
    // The mark is cleared before the focus moves, so it works once. Left set, it would send the
    // user back to the search every time the grid was entered.
    m_lines->setReturnToSearch(false);
    zqtxtProduct->setFocus();
}

void frmSalesOrders::fgProductsOrdered_LostFocus()
{
    FlexGrid& fg = *fgProductsOrdered;
    // Focus passing to a widget inside the grid, such as a cell editor, does not count as leaving.
    // When focus really leaves an order line, the cursor is parked in quantity.
    if (fg.isAncestorOf(QApplication::focusWidget()) || fg.row() < 1 || fg.row() >= fillerRow())
        return;
    modActionGuard::Run(*this, "fgProductsOrdered_LostFocus", [&] { fg.setCol(fg.colIndex(Qty)); });
}

// Turns raw Qt events into the form's handlers. Only a mouse press on the grid's viewport can be
// swallowed; focus events are acted on and then passed to the base class, so the widgets still
// receive them.
bool frmSalesOrders::eventFilter(QObject* watched, QEvent* event)
{
    if (fgProductsOrdered && watched == fgProductsOrdered->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const int button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
        bool cancel = false;
        fgProductsOrdered_BeforeMouseDown(button, int(me->position().x()), int(me->position().y()), cancel);
        return cancel;
    }
    // Focus may land on a child of the freight box, so its descendants count too. The widget test
    // comes first because the cast is valid only for widgets.
    if (zqnoFreightCost && watched->isWidgetType()
        && (watched == zqnoFreightCost || zqnoFreightCost->isAncestorOf(static_cast<QWidget*>(watched)))) {
        if (event->type() == QEvent::FocusIn) {
            zqnoFreightCost_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            zqnoFreightCost_LostFocus();
            zqnoFreightCost_Validate();
        }
    }
    if (fgProductsOrdered && watched == fgProductsOrdered) {
        if (event->type() == QEvent::FocusIn)
            fgProductsOrdered_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            fgProductsOrdered_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// Call once per grid: connecting the lambdas again would run each handler twice for every signal.
void frmSalesOrders::wireLinesGrid()
{
    FlexGrid* fg = fgProductsOrdered;
    fg->setEditable(2);
    fg->setTabBehavior(FlexGrid::TabCells);
    // Both filters are needed, since eventFilter looks for mouse presses on the viewport and for
    // focus changes on the grid itself.
    fg->viewport()->installEventFilter(this);
    fg->installEventFilter(this);
    connect(fg, &FlexGrid::beforeEdit, this, [this](int r, int c, bool& cancel) { fgProductsOrdered_BeforeEdit(r, c, cancel); });
    connect(fg, &FlexGrid::startEdit, this, [this](int r, int c, bool& cancel) { fgProductsOrdered_StartEdit(r, c, cancel); });
    connect(fg, &FlexGrid::keyPressEdit, this, [this](int r, int c, int& k) { fgProductsOrdered_KeyPressEdit(r, c, k); });
    connect(fg, &FlexGrid::keyDownEdit, this, [this](int r, int c, int& k, int s) { fgProductsOrdered_KeyDownEdit(r, c, k, s); });
    connect(fg, &FlexGrid::validateEdit, this, [this](int r, int c, bool& cancel) { fgProductsOrdered_ValidateEdit(r, c, cancel); });
    connect(fg, &FlexGrid::afterEdit, this, [this](int r, int c) { fgProductsOrdered_AfterEdit(r, c); });
    connect(fg, &FlexGrid::beforeRowColChange, this, [this](int oR, int oC, int nR, int nC, bool& cancel) {
        fgProductsOrdered_BeforeRowColChange(oR, oC, nR, nC, cancel);
    });
    connect(fg, &FlexGrid::afterRowColChange, this, [this](int oR, int oC, int nR, int nC) {
        // This handler has no guard of its own, so the connection wraps it.
        modActionGuard::Run(*this, "fgProductsOrdered_AfterRowColChange", [&] { fgProductsOrdered_AfterRowColChange(oR, oC, nR, nC); });
    });
    connect(fg, &FlexGrid::keyDown, this, [this](int& k, int s) { fgProductsOrdered_KeyDown(k, s); });
    connect(fg, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgProductsOrdered); });
}
