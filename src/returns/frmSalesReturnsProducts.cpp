// The returns window's returnable products: the list and its quantities,
// the customer's invoice lines, the search box, and adding a product to
// the return.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modFlexGridUtil.h"
#include "core/modLDXAddresses.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace returnsform;

// --- wiring -------------------------------------------------------------------------------

void frmSalesReturns::wireProductsStep()
{
    FlexGrid* fg = fgProductsAvail;
    fg->setScrollTips(true);
    fg->setSelectionSetting(FlexGrid::SelectionByRow);
    fg->setBackColorSel(tint());
    connect(fg, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        modActionGuard::Run(*this, "fgProductsAvail_RowColChange", [&] { fgProductsAvail_RowChange(oldRow, newRow); });
    });
    connect(fg, &FlexGrid::dblClick, this,
            [this] { modActionGuard::Run(*this, "fgProductsAvail_DblClick", [this] { fgProductsAvail_DblClick(); }); });
    connect(fg, &FlexGrid::mouseMoved, this, [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *fgProductsAvail); });
    connect(fg, &FlexGrid::beforeScrollTip, this, [this](int row) { fgProductsAvail_BeforeScrollTip(row); });
    // Texts only change on a server with another character set.
    if (const clsCharTranslation* t = GetSharedCharTranslation(); t && t->Translates())
        for (FlexGrid* g : {fgProductsAvail, fgProductsReturned})
            connect(g, &FlexGrid::filterData, this, [](int, int, QString& value, int direction, bool& changed) {
                if (const clsCharTranslation* t = GetSharedCharTranslation()) {
                    value = t->CharTranslateStr(value, direction == FlexGrid::ToData);
                    changed = true;
                }
            });
    connect(zqtxtProduct, &ZqText::Change, this, [this] { zqtxtProduct_Change(); });
    connect(cmdAddToReturn, &QPushButton::clicked, this, [this] { cmdAddToReturn_Click(); });
    cmdAddToReturn->setDefault(true);
}

// --- loading ---------------------------------------------------------------------------------

void frmSalesReturns::LoadAvailableProducts()
{
    trace(QStringLiteral(": LAP"));
    m_products->load();
}

QString frmSalesReturns::GetReturnDeliveryAddress() const
{
    if (!mstrReturnNumber.isEmpty())
        return crlfText(txtDeliveryAddress);
    return text(zqddDeliveryAddress->BoundValue());
}

clsSalesReturnProducts::Customer frmSalesReturns::productsCustomer(const QString& Account) const
{
    clsSalesReturnProducts::Customer who;
    who.company = modSession::SessionCompany();
    who.account = Account;
    who.address = GetReturnDeliveryAddress();
    who.restriction = clsSalesReturnProducts::Restriction::fromChoices(text(zqddOrderNo->BoundValue()),
                                                                       text(zqddInvoiceNo->BoundValue()));
    return who;
}

bool frmSalesReturns::LoadDeliveredProducts(const QString& Account)
{
    trace(QStringLiteral(": LDP"));
    clsBusyPointer busy;
    try {
        if (!m_products->loadDelivered(productsCustomer(Account)))
            return true;
    } catch (const LdxError& e) {
        m_products->clear();
        listFailed(lgs(QStringLiteral("LitProducts"), QStringLiteral("Products")), e.description());
        return false;
    }
    if (mblnReturnWhatReady)
        m_products->refreshQuantities();
    return true;
}

void frmSalesReturns::LoadInvoiceLines(const QString& Account)
{
    trace(QStringLiteral(": LIL"));
    clsBusyPointer busy;
    try {
        m_products->loadInvoiceLines(productsCustomer(Account));
    } catch (const LdxError& e) {
        m_products->clear();
        listFailed(lgs(QStringLiteral("LitProducts"), QStringLiteral("Products")), e.description());
    }
}

// --- current row, search and the scroll tip -------------------------------------------------------

void frmSalesReturns::fgProductsAvail_RowChange(int OldRow, int NewRow)
{
    FlexGrid& avail = *fgProductsAvail;
    if (OldRow == NewRow)
        return;
    if (NewRow >= 1 && NewRow < avail.rows())
        avail.setCell(FlexGrid::CellBackColor, NewRow, 0, NewRow, avail.cols() - 1, QVariant::fromValue(tint()));
    if (OldRow >= 1 && OldRow < avail.rows())
        avail.setCell(FlexGrid::CellBackColor, OldRow, 0, OldRow, avail.cols() - 1, QVariant::fromValue(QColor()));
    if (NewRow < 1 || NewRow >= avail.rows())
        return;
    const QString code = m_products->text(NewRow, Code);
    if (code.isEmpty() || !m_lines->hasColumns())
        return;
    FlexGrid& fg = *fgProductsReturned;
    const int current = fg.row();
    if (current >= 1 && current < BlankRow() && m_lines->text(current, Code) == code)
        return;
    const int line = m_lines->findLine(code);
    if (line >= 1) {
        fg.setRow(line);
        fg.setTopRow(line);
    } else {
        fg.selectionModel()->clearCurrentIndex();
    }
}

void frmSalesReturns::zqtxtProduct_Change()
{
    modActionGuard::Run(*this, "zqtxtProduct_Change", [this] {
        const QString find = zqtxtProduct->Text();
        if (find.isEmpty())
            return;
        int found = -1;
        FlexGrid* fg = fgProductsAvail;
        if (mlngEditMode == 1) {
            fg = fgProductsReturned;
            const int codeCol = fg->colIndex(Code), nameCol = fg->colIndex(ProductName);
            found = modSalesLines::FindProduct(
                1, BlankRow(), find, [&](int r) { return fg->textMatrix(r, codeCol); },
                [&](int r) { return fg->textMatrix(r, nameCol); });
        } else {
            found = m_products->find(find);
        }
        if (found < 0) {
            fg->selectionModel()->clearCurrentIndex();
            return;
        }
        fg->setRow(found);
        if (!fg->rowIsVisible(found))
            fg->showCell(found, fg->colIndex(Code));
    });
}

void frmSalesReturns::fgProductsAvail_DblClick()
{
    const int r = fgProductsAvail->mouseRow();
    if (r < 1 || r >= fgProductsAvail->rows())
        return;
    AddProductToReturn(m_products->text(r, Code));
}

void frmSalesReturns::fgProductsAvail_BeforeScrollTip(int Row)
{
    if (Row >= 1 && Row < fgProductsAvail->rows())
        fgProductsAvail->setScrollTipText(m_products->scrollTip(Row));
}

// --- adding a product --------------------------------------------------------------------------

void frmSalesReturns::cmdAddToReturn_Click()
{
    trace(QStringLiteral(": cmdAddToReturn_Click"));
    modActionGuard::Run(*this, "cmdAddToReturn_Click", [this] {
        const QWidget* focus = QApplication::focusWidget();
        const bool fromSearch = focus && (focus == zqtxtProduct || zqtxtProduct->isAncestorOf(focus));
        const bool fromList = focus && (focus == fgProductsAvail || fgProductsAvail->isAncestorOf(focus));
        FlexGrid& avail = *fgProductsAvail;
        const int r = avail.row();
        if (r >= 1 && r < avail.rows()) {
            if (avail.rowHidden(r))
                return;
            AddProductToReturn(m_products->text(r, Code));
        }
        zqtxtProduct->setText(QString());
        FlexGrid& fg = *fgProductsReturned;
        if (fromSearch) {
            m_lines->setAddedFromSearch(true);
            fg.setFocus();
            if (fg.row() >= 1 && fg.row() < BlankRow()) {
                fg.editCell();
                fg.setEditSelStart(0);
                fg.setEditSelLength(int(fg.editText().size()));
            }
        } else if (!fromList) {
            fg.setFocus();
        }
    });
}

void frmSalesReturns::AddProductToReturn(const QString& ProductCode)
{
    trace(QStringLiteral(": APTR - ") + ProductCode);
    FlexGrid& avail = *fgProductsAvail;
    FlexGrid& fg = *fgProductsReturned;
    int src = avail.row();
    if (src < 1 || src >= avail.rows() || m_products->text(src, Code) != ProductCode)
        src = m_products->findRow(ProductCode);
    if (src < 1)
        return;
    if (modDatabase::BlankToCurrency(m_products->text(src, Returned))
        == modDatabase::BlankToCurrency(m_products->text(src, Delivered))) {
        message(lgs(QStringLiteral("Return0002"), QStringLiteral("This Product has already been returned in full.")));
        return;
    }
    if (m_lines->findLine(ProductCode) >= 1
        && message(lgs(QStringLiteral("Return0022"),
                       QStringLiteral("Warning: Product is already included in this Returns List. OK to continue")),
                   MessageRoutine::OKCancel | MessageRoutine::Exclamation)
               == MessageRoutine::Cancel)
        return;

    fgProductsReturned_AfterRowColChange(fg.row(), fg.col(), -1, -1);
    fg.selectionModel()->clearCurrentIndex();
    fg.addItem(QString(), 1);
    const int line = 1;
    bool incVat = false;
    for (int c = 0; c < avail.cols(); ++c) {
        const QString& key = avail.colKey(c);
        const int to = fg.colIndex(key);
        if (to < 0)
            continue;
        fg.setTextMatrix(line, to, avail.textMatrix(src, c));
        if (key.compare(ProductName, Qt::CaseInsensitive) != 0)
            fg.setColWidth(to, avail.colWidth(c));
        if (key == IncVat)
            incVat = modDatabase::NullToLong(avail.textMatrix(src, c)) != 0;
    }
    if (incVat != m_lines->pricesIncVAT()) {
        if (BlankRow() == 2) {
            m_lines->setPricesIncVAT(incVat);
        } else {
            fg.removeItem(line);
            if (modLDX::IsECCountry(modLDX::GetHomeCountryCode()))
                message(lgs(QStringLiteral("Return0014"),
                            QStringLiteral("If \"VAT-inclusive Price\" applies to one line on the Return, it must apply to all.")));
            else
                message(lgs(QStringLiteral("Return0016"),
                            QStringLiteral("If \"Tax-inclusive Price\" applies to one line on the Return, it must apply to all.")));
            return;
        }
    }
    for (const QString& k : {VatAmount, Price, LineValue, UnitWeight, LineWeight, Discount})
        m_lines->setText(line, k, QStringLiteral("0"));
    m_lines->setText(line, Qty, QStringLiteral("1"));

    const std::vector<int> invoiceLines = m_products->linesOfProduct(ProductCode);
    if (invoiceLines.size() == 1) {
        m_products->moveToPosition(invoiceLines.front());
        ado::Recordset& rs = *m_products->invoiceLines();
        m_lines->fillFromInvoiceLine(line, rs,
                                     OrderFormatted(text(rs.Fields(QStringLiteral("Order_Number")).Value()),
                                                    modDatabase::NullToLong(rs.Fields(QStringLiteral("Order_Sub_Id")).Value())));
        CalculateTotals();
    }
    fg.select(line, fg.colIndex(Qty));
    fg.setTopRow(line);

    if (!zqddCustomer->ReadOnly()) {
        modAppPublic::EnableControl(zqddCustomer, false, false);
        for (ZqDropdown* dd : {zqddDeliveryAddress, zqddOrderNo, zqddInvoiceNo})
            dd->setEnabledFlag(false);
        modAppPublic::EnableControl(txtDeliveryAddress, false, false);
    }
    m_lines->setChanged(true);
}
