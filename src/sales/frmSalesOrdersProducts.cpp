// The sales order window's product catalogue page: loading the catalogue
// for the customer's band, its events (header click, current row and its
// link to the lines grid, double click, scroll tip), the search box and
// typing into the catalogue.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"
#include "sales/modSalesLines.h"

#include "controls/widgets/ZqText.h"
#include "core/modFlexGridUtil.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"

#include <QPushButton>

using namespace salesform;

// --- loading and sorting ---------------------------------------------------------------

void frmSalesOrders::LoadProductsAvail()
{
    trace(QStringLiteral(": IPA"));
    // The freight charges are loaded only in edit mode 0, and before the catalogue; in the other
    // modes the lines part is left as it is.
    if (mintEditMode == 0)
        m_lines->loadFreightCharges();
    m_catalogue->load(m_customer->priceBand(), GetOrderStatus_Original() == 20);
}

void frmSalesOrders::WriteProductsAvailRow(int Row, ado::Recordset& Products, CatalogueLookups& Lookups,
                                           ado::Recordset* PickGroup)
{
    m_catalogue->writeRow(Row, Products, Lookups, PickGroup);
}

void frmSalesOrders::SortProductsAvail(const QString& Key) { m_catalogue->sort(Key); }

QString frmSalesOrders::GetProductsSortBy() { return clsSalesCatalogue::storedSortBy(); }

void frmSalesOrders::SaveProductsSortBy(const QString& Key) { clsSalesCatalogue::storeSortBy(Key); }

void frmSalesOrders::fgProductsAvail_AfterSort(int Col)
{
    // The guard wraps the sort because this runs straight from a grid signal. Only the column is
    // passed on, so the catalogue part decides key and direction.
    modActionGuard::Run(*this, "fgProductsAvail_AfterSort", [&] { m_catalogue->sortByColumn(Col); });
}

// --- current row, search and typing --------------------------------------------------------------

void frmSalesOrders::fgProductsAvail_RowChange(int OldRow, int NewRow)
{
    // The catalogue part answers with a product code when the lines grid should follow the new
    // row. An empty code leaves the lines grid's selection alone.
    if (const QString code = m_catalogue->rowChange(OldRow, NewRow); !code.isEmpty())
        SelectOrderedLine(code);
}

void frmSalesOrders::zqtxtProduct_Change()
{
    modActionGuard::Run(*this, "zqtxtProduct_Change", [this] {
        const QString find = zqtxtProduct->Text();
        if (find.isEmpty())
            return;
        // Edit mode 1 and external orders search the order's own lines; otherwise the search runs
        // over the catalogue. Both grids use the same column keys, so the rest of the method
        // serves either.
        FlexGrid& fg = (mintEditMode == 1 || mblnExternalOrder) ? *fgProductsOrdered : *fgProductsAvail;
        const int codeCol = fg.colIndex(Code), nameCol = fg.colIndex(ProductName);
        if (codeCol < 0 || nameCol < 0)
            return;
        // The lines grid's last row is its filler row.
        const int end = &fg == fgProductsOrdered ? fillerRow() : fg.rows();
        // The search starts at row 1, below the header, and end is one past the last row to look
        // at. The two lambdas let FindProduct read code and name without knowing the grid.
        const int found = modSalesLines::FindProduct(
            1, end, find, [&](int r) { return fg.textMatrix(r, codeCol); }, [&](int r) { return fg.textMatrix(r, nameCol); });
        if (found < 0) {
            // Without a match the current row is cleared, so that an earlier hit doesn't look like
            // the answer to the new text.
            fg.selectionModel()->clearCurrentIndex();
            return;
        }
        fg.setRow(found);
        if (!fg.rowIsVisible(found))
            fg.showCell(found, codeCol);
    });
}

void frmSalesOrders::fgProductsAvail_KeyPress(int& KeyAscii)
{
    modActionGuard::Run(*this, "fgProductsAvail_KeyPress", [&] {
        // Enter acts as a click on the add button, but only when the button is visible and
        // enabled. The key is set to 0 first, so the grid gets nothing to handle in either case.
        if (KeyAscii == 13) {
            KeyAscii = 0;
            if (cmdAddToOrder->isVisible() && cmdAddToOrder->isEnabled())
                cmdAddToOrder->click();
            return;
        }
        // Escape and Backspace keep their value and don't start a search.
        if (KeyAscii == 27 || KeyAscii == 8)
            return;
        const QChar typed(KeyAscii);
        KeyAscii = 0;
        zqtxtProduct->setFocus();
        zqtxtProduct->setText(QString(typed));
        // The typed character replaces the old search text and the caret goes behind it, so typing
        // continues in the box: "b" then "o" gives "bo", not "ob".
        zqtxtProduct->setSelStart(1);
    });
}

void frmSalesOrders::fgProductsAvail_DblClick()
{
    // The row under the mouse counts, not the current row, so a double click on the header or
    // outside the rows adds nothing.
    const int r = fgProductsAvail->mouseRow();
    if (r < 1)
        return;
    AddProductToOrder(fgProductsAvail->textMatrix(r, fgProductsAvail->colIndex(Code)));
}

void frmSalesOrders::fgProductsAvail_BeforeScrollTip(int Row)
{
    if (Row >= 1 && Row < fgProductsAvail->rows())
        fgProductsAvail->setScrollTipText(m_catalogue->scrollTip(Row));
}

void frmSalesOrders::wireProductsPage()
{
    FlexGrid* fg = fgProductsAvail;
    fg->setExplorerBarSort(true);
    fg->setScrollTips(true);
    fg->setSelectionSetting(FlexGrid::SelectionByRow);
    fg->setBackColorSel(tint());
    connect(fg, &FlexGrid::beforeSort, this, [this](int col, int& order) {
        order = 0; // the window sorts itself
        // Called from the signal before the sort, despite the handler's name, since the grid's own
        // sort is switched off one line above.
        fgProductsAvail_AfterSort(col);
    });
    connect(fg, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        // The guard sits here because fgProductsAvail_RowChange has none of its own, unlike the
        // key handler.
        modActionGuard::Run(*this, "fgProductsAvail_RowColChange", [&] { fgProductsAvail_RowChange(oldRow, newRow); });
    });
    connect(fg, &FlexGrid::keyPress, this, [this](int& k) { fgProductsAvail_KeyPress(k); });
    connect(fg, &FlexGrid::dblClick, this, [this] { modActionGuard::Run(*this, "fgProductsAvail_DblClick", [this] { fgProductsAvail_DblClick(); }); });
    connect(fg, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgProductsAvail); });
    connect(fg, &FlexGrid::beforeScrollTip, this, [this](int row) { fgProductsAvail_BeforeScrollTip(row); });
    // Texts only change on a server with another character set: without one
    // the grids need no data filter. An unchanged value keeps the column's format.
    if (const clsCharTranslation* t = GetSharedCharTranslation(); t && t->Translates())
        for (FlexGrid* g : {fgProductsAvail, fgProductsOrdered, fgOrderStatus})
            connect(g, &FlexGrid::filterData, this, [](int, int, QString& value, int direction, bool& changed) {
                // The shared object is fetched again for each value instead of being captured, so
                // nothing is translated once it is gone.
                if (const clsCharTranslation* t = GetSharedCharTranslation()) {
                    const QString translated = t->CharTranslateStr(value, direction == FlexGrid::ToData);
                    if (translated != value) {
                        value = translated;
                        changed = true;
                    }
                }
            });
    connect(zqtxtProduct, &ZqText::Change, this, [this] { zqtxtProduct_Change(); });
    connect(cmdAddToOrder, &QPushButton::clicked, this, [this] { cmdAddToOrder_Click(); });
    wireLinesGrid();
}
