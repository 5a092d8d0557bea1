// The returns window's return-lines grid: which cells may be edited, the
// cursor rules, the quantity editor, the choice of a line's invoice line,
// the totals, and the keys and focus that lead back to the product search.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublicHelpers.h"
#include "core/modFlexGridUtil.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QPushButton>

using namespace returnsform;

namespace {

// Controls editing, cursor movement and focus in the return-lines grid and keeps the window's
// totals in step with it. An edit passes through BeforeEdit, StartEdit, the key filter,
// ValidateEdit and AfterEdit, and the last of these either recalculates or fills the line from a
// chosen invoice line. Flags in m_lines remember that a line came from the product search, so that
// the focus can go back there after its first edit. The invoice-lines recordset is shared, and
// looking up lines moves its current row. The event filter also serves the customer and freight
// boxes.
bool digitsOnly(const QString& text)
{
    // Only the characters 0 to 9 pass, so a sign, a decimal point or digits of other scripts fail.
    // Empty text passes.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// --- totals ------------------------------------------------------------------------------------

void frmSalesReturns::CalculateTotals()
{
    trace(QStringLiteral(": CT"));
    const clsSalesReturnLines::Totals t = m_lines->calculate();
    zqnoTotalValue->setValue(QVariant::fromValue(t.value));
    zqnoTotalWeight->setValue(QVariant::fromValue(t.weight));
    const QVariant box = zqnoFreightCost->Value();
    // An empty freight box counts as zero.
    const Money freight = box.isNull() ? Money() : Money::fromVariant(box);
    zqnoInvoiceNet->setValue(QVariant::fromValue(t.value + freight));
    // The VAT must be in its box before the grand total is formed, because the total reads it back
    // from there. With lines of 100, freight of 10 and VAT of 22, the net is 110 and the total
    // 132.
    zqnoVAT->setValue(QVariant::fromValue(m_lines->totalVAT(freight, t)));
    const QVariant vat = zqnoVAT->Value();
    zqnoInvoiceTotal->setValue(QVariant::fromValue(t.value + freight + (vat.isNull() ? Money() : Money::fromVariant(vat))));
}

bool frmSalesReturns::IsLineCellEditable(int Row, int Col) const { return m_lines->isCellEditable(Row, Col); }

// --- editing ---------------------------------------------------------------------------------

int frmSalesReturns::setInvoiceLineList(int Row, int Col)
{
    FlexGrid& fg = *fgProductsReturned;
    const int orderCol = fg.colIndex(OrderId), invoiceCol = fg.colIndex(InvoiceNumberKey);
    // Only the cell being edited lists the invoice lines of its product.
    for (const int c : {orderCol, invoiceCol})
        fg.setColCodeNames(c, {});
    // Any other column, including the -1 passed by the close-up handler, ends here with both lists
    // cleared and a count of 0.
    if (Col != orderCol && Col != invoiceCol)
        return 0;
    const ado::RecordsetPtr& lines = m_products->invoiceLines();
    if (!lines)
        return 0;
    FlexGrid::CodeNames items;
    const QString shown = Col == orderCol ? QStringLiteral("Order_No") : QStringLiteral("Invoice_Number");
    for (const int position : m_products->linesOfProduct(m_lines->text(Row, Code))) {
        // The fields read next belong to the current row of the shared recordset, so it has to be
        // moved for each line first.
        m_products->moveToPosition(position);
        // Both columns use Order_Id as the code behind the entry and differ only in the text
        // shown. A choice in either cell therefore leads to the same invoice line.
        items.emplace_back(text(lines->Fields(QStringLiteral("Order_Id")).Value()),
                           text(lines->Fields(shown).Value()).trimmed());
    }
    fg.setColCodeNames(Col, items);
    return int(items.size());
}

void frmSalesReturns::fgProductsReturned_BeforeEdit(int Row, int Col, bool& Cancel)
{
    modActionGuard::Run(*this, "fgProductsReturned_BeforeEdit", [&] {
        FlexGrid& fg = *fgProductsReturned;
        // Done before the check on editing, so the lists of the cell edited before are removed
        // even if this edit is refused.
        const int choices = setInvoiceLineList(Row, Col);
        if (!IsLineCellEditable(Row, Col)) {
            Cancel = true;
            return;
        }
        const QString& key = fg.colKey(Col);
        if (key == OrderId || key == InvoiceNumberKey) {
            // Nothing to choose without invoice lines of the product: no free text either.
            if (choices == 0) {
                Cancel = true;
                return;
            }
            // Kept for fgProductsReturned_ComboCloseUp, which puts it back when the choice leads
            // to no invoice line.
            m_editOldText = fg.textMatrix(Row, Col);
        }
    });
}

void frmSalesReturns::fgProductsReturned_StartEdit(int, int Col)
{
    // Set at each start of an edit, so the seven characters allowed for a quantity, at most
    // 9999999, do not carry over to the next column.
    fgProductsReturned->setEditMaxLength(fgProductsReturned->colKey(Col) == Qty ? 7 : 0);
}

void frmSalesReturns::fgProductsReturned_KeyPressEdit(int, int Col, int& KeyAscii)
{
    // Filters single keystrokes only; the finished text as a whole is checked in
    // fgProductsReturned_ValidateEdit.
    if (fgProductsReturned->colKey(Col) == QLatin1String("QUANTITY"))
        KeyAscii = modAppPublic::FilterNumericKey(KeyAscii, true, false, false, false);
}

void frmSalesReturns::fgProductsReturned_ValidateEdit(int, int Col, bool& Cancel)
{
    modActionGuard::Run(*this, "fgProductsReturned_ValidateEdit", [&] {
        FlexGrid& fg = *fgProductsReturned;
        if (fg.colKey(Col) != Qty)
            return;
        const QString typed = fg.editText();
        // "12" is accepted, "1.5" and "-3" are refused. Empty text is let through because
        // AfterEdit turns it into 0.
        if (typed.isEmpty() || digitsOnly(typed))
            return;
        message(lgs(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid."), tsNone,
                    lgs(QStringLiteral("LitQuantity"), QStringLiteral("Quantity"))),
                MessageRoutine::OKOnly | MessageRoutine::Exclamation);
        Cancel = true;
    });
}

void frmSalesReturns::fgProductsReturned_AfterEdit(int Row, int Col)
{
    modActionGuard::Run(*this, "fgProductsReturned_AfterEdit", [&] {
        FlexGrid& fg = *fgProductsReturned;
        const QString& key = fg.colKey(Col);
        if (key == Qty) {
            // The quantity cell is never left empty by an edit, and the zero is written before the
            // line is repainted and the totals are calculated.
            if (fg.textMatrix(Row, Col).isEmpty())
                fg.setTextMatrix(Row, Col, QStringLiteral("0"));
            m_lines->paintLineText(Row);
            m_lines->setChanged(true);
            CalculateTotals();
        } else if (key == OrderId || key == InvoiceNumberKey) {
            // No recalculation is needed in this branch, since the called method ends with one.
            fgProductsReturned_ComboCloseUp(Row, Col);
        }
        const QWidget* focus = QApplication::focusWidget();
        const bool gridHasFocus = focus && (focus == &fg || fg.isAncestorOf(focus));
        // Returns to the search box only if the user is still in the edited cell. If a click or a
        // key has already moved the cursor or the focus elsewhere, that move stands.
        if (gridHasFocus && Row == fg.row() && Col == fg.col() && m_lines->addedFromSearch()) {
            // Set before the focus moves: should the grid receive the focus once more, for
            // instance as its editor closes, fgProductsReturned_GotFocus sends it on to the search
            // box.
            m_lines->setBackToSearch(true);
            zqtxtProduct->setFocus();
        }
        // Cleared after any edit, so only the first one after adding a product leads back to the
        // search.
        m_lines->setAddedFromSearch(false);
    });
}

// The invoice line chosen in an order or invoice cell (its Order_Id, as
// the cell's list commits it) fills the line.
void frmSalesReturns::fgProductsReturned_ComboCloseUp(int Row, int Col)
{
    FlexGrid& fg = *fgProductsReturned;
    fg.setRedraw(false);
    // Read before the lists are cleared on the next line. At this point the cell holds an
    // Order_Id, even in the invoice number column.
    const QString chosen = fg.textMatrix(Row, Col);
    setInvoiceLineList(Row, -1);
    // On success the shared recordset stands on the chosen line, and the fields read below are
    // taken from there. An empty or unknown choice restores the text from before the edit.
    if (!chosen.isEmpty() && m_products->moveToLine(chosen)) {
        ado::Recordset& rs = *m_products->invoiceLines();
        m_lines->fillFromInvoiceLine(Row, rs,
                                     OrderFormatted(text(rs.Fields(QStringLiteral("Order_Number")).Value()),
                                                    modDatabase::NullToLong(rs.Fields(QStringLiteral("Order_Sub_Id")).Value())));
    } else {
        fg.setTextMatrix(Row, Col, m_editOldText);
    }
    CalculateTotals();
    fg.setRedraw(true);
}

// --- cursor ------------------------------------------------------------------------------------

void frmSalesReturns::fgProductsReturned_BeforeRowColChange(int, int, int NewRow, int NewCol, bool& Cancel)
{
    FlexGrid& fg = *fgProductsReturned;
    // Rows from BlankRow on hold no line. The move there is refused once mblnReturnWhatReady is
    // set and let through before that.
    if (NewRow >= BlankRow()) {
        Cancel = mblnReturnWhatReady;
        return;
    }
    if (NewRow < 1 || IsLineCellEditable(NewRow, NewCol))
        return;
    // The move to a locked cell is refused first and the nearest editable column of the same row
    // is selected instead. If the row has none, the cursor stays where it was.
    Cancel = true;
    const int target = m_lines->nearestEditableColumn(NewRow, NewCol);
    if (target >= 0)
        fg.select(NewRow, target);
}

void frmSalesReturns::fgProductsReturned_AfterRowColChange(int OldRow, int, int NewRow, int)
{
    if (NewRow >= 1)
        m_lines->tintLine(NewRow, true);
    // The old row loses its tint only if it is a real line and not the current one, so a move
    // within a row keeps the highlight.
    if (OldRow >= 1 && OldRow < BlankRow() && OldRow != NewRow)
        m_lines->tintLine(OldRow, false);
    if (OldRow == NewRow || NewRow < 1 || NewRow >= BlankRow())
        return;
    // From here on the list of available products follows the cursor to the product of the new
    // line. Without a code or a loaded list it stays as it is.
    const QString code = m_lines->text(NewRow, Code);
    if (code.isEmpty() || !m_products->loaded())
        return;
    FlexGrid& avail = *fgProductsAvail;
    const int current = avail.row();
    // If the list already stands on this product it is not touched, which spares the user a
    // needless scroll.
    if (current >= 1 && current < avail.rows() && m_products->text(current, Code) == code)
        return;
    const int found = m_products->findRow(code);
    if (found >= 1) {
        avail.setRow(found);
        avail.setTopRow(found);
    } else {
        // A product that is not in the list leaves it without a current row, so that it does not
        // point to a different product.
        avail.selectionModel()->clearCurrentIndex();
    }
}

// --- focus -------------------------------------------------------------------------------------

void frmSalesReturns::fgProductsReturned_GotFocus()
{
    // While the grid has the focus, Enter belongs to the grid and not to the Add button.
    cmdAddToReturn->setDefault(false);
    if (!m_lines->backToSearch())
        return;
    // Cleared before the focus moves on, so the grid is skipped once and can be entered normally
    // the next time.
    m_lines->setBackToSearch(false);
    zqtxtProduct->setFocus();
}

void frmSalesReturns::fgProductsReturned_LostFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    // The focus has only gone to a widget inside the grid, such as a cell editor, so the button
    // must not become the default yet.
    if (focus && fgProductsReturned->isAncestorOf(focus))
        return;
    cmdAddToReturn->setDefault(true);
}

bool frmSalesReturns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fgProductsReturned) {
        if (event->type() == QEvent::FocusIn)
            fgProductsReturned_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            fgProductsReturned_LostFocus();
    } else if (watched == zqddCustomer && event->type() == QEvent::FocusOut) {
        // Not when the focus only moves into the dropdown's own list.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The hold warning is wanted only when the user leaves the customer box. Moving into its
        // own list, opening a popup or switching to another window does not count, or the message
        // would come up in the middle of a choice.
        QWidget* next = QApplication::focusWidget();
        const bool intoList = next && (zqddCustomer->isAncestorOf(next) || zqddCustomer->listWindow()->isAncestorOf(next));
        if (!intoList && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            zqddCustomer_LostFocus();
    } else if (zqnoFreightCost && watched->isWidgetType()
               && (watched == zqnoFreightCost || zqnoFreightCost->isAncestorOf(static_cast<QWidget*>(watched)))) {
        if (event->type() == QEvent::FocusIn) {
            zqnoFreightCost_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            // The default button is restored before the check, so this happens for a move to
            // Cancel too.
            zqnoFreightCost_LostFocus();
            // Moving to Cancel runs no check.
            if (QApplication::focusWidget() != cmdCancel)
                zqnoFreightCost_Validate();
        }
    }
    // The handlers above only observe; the event itself goes on to the base class and is not
    // swallowed.
    return QWidget::eventFilter(watched, event);
}

void frmSalesReturns::wireLinesGrid()
{
    FlexGrid* fg = fgProductsReturned;
    fg->setEditable(2);
    fg->installEventFilter(this);
    connect(fg, &FlexGrid::beforeEdit, this, [this](int r, int c, bool& cancel) { fgProductsReturned_BeforeEdit(r, c, cancel); });
    connect(fg, &FlexGrid::startEdit, this, [this](int r, int c, bool&) { fgProductsReturned_StartEdit(r, c); });
    connect(fg, &FlexGrid::keyPressEdit, this, [this](int r, int c, int& k) { fgProductsReturned_KeyPressEdit(r, c, k); });
    connect(fg, &FlexGrid::validateEdit, this,
            [this](int r, int c, bool& cancel) { fgProductsReturned_ValidateEdit(r, c, cancel); });
    connect(fg, &FlexGrid::afterEdit, this, [this](int r, int c) { fgProductsReturned_AfterEdit(r, c); });
    connect(fg, &FlexGrid::beforeRowColChange, this, [this](int oR, int oC, int nR, int nC, bool& cancel) {
        fgProductsReturned_BeforeRowColChange(oR, oC, nR, nC, cancel);
    });
    connect(fg, &FlexGrid::afterRowColChange, this, [this](int oR, int oC, int nR, int nC) {
        // The guard is placed here because fgProductsReturned_AfterRowColChange has none of its
        // own, unlike the edit handlers.
        modActionGuard::Run(*this, "fgProductsReturned_AfterRowColChange",
                            [&] { fgProductsReturned_AfterRowColChange(oR, oC, nR, nC); });
    });
    // The cell coordinates are not used; the helper gets the grid itself to set the tooltip as the
    // mouse moves.
    connect(fg, &FlexGrid::mouseMoved, this,
            [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgProductsReturned); });
}
