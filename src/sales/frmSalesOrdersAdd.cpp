// Adding a product to the sales order: "Add to Order", the new or raised
// line with its price, VAT code and rate, the one kind of price per
// delivery, the lock of customer and delivery address after the first
// line, and the delivery's total VAT code.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modSessionCompany.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace salesform;

namespace {

// A column of the company's Control row (empty when null or missing).
QString control(const QString& column)
{
    // Re-read through GetRS on each call. Callers cannot tell an absent row from a blank column,
    // as both give empty text.
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Control"));
    return rs && !rs->Eof() ? text(rs->Fields(column).Value()).trimmed() : QString();
}

} // namespace

// Adds the product on the current catalogue row, then clears the search box and places the focus
// according to where the user started. The clearing also happens when AddProductToOrder refuses
// the product, since it returns nothing to say so; an exception from it skips the rest.
void frmSalesOrders::cmdAddToOrder_Click()
{
    trace(QStringLiteral(": cmdAddToOrder_Click"));
    modActionGuard::Run(*this, "cmdAddToOrder_Click", [this] {
        // The focus is read before the add, because message boxes and disabled controls on the way
        // can move it.
        const QWidget* focus = QApplication::focusWidget();
        const bool fromSearch = focus && (focus == zqtxtProduct || zqtxtProduct->isAncestorOf(focus));
        const bool fromCatalogue = focus && (focus == fgProductsAvail || fgProductsAvail->isAncestorOf(focus));
        FlexGrid& avail = *fgProductsAvail;
        const int r = avail.row();
        if (r >= 1 && r < avail.rows()) {
            // A hidden row may still be the grid's current row. This leaves only the lambda, so
            // the search text and focus stay as they are.
            if (avail.rowHidden(r))
                return;
            AddProductToOrder(avail.textMatrix(r, avail.colIndex(Code)));
        }
        zqtxtProduct->setText(QString());
        if (fromSearch) {
            m_lines->setAddedFromSearch(true);
            fgProductsOrdered->setFocus();
            // Opens the current cell with its whole text selected, so typing replaces it. After a
            // successful add that cell is the quantity, because AddProductToOrder selects it.
            if (fgProductsOrdered->row() >= 1) {
                fgProductsOrdered->editCell();
                fgProductsOrdered->setEditSelStart(0);
                fgProductsOrdered->setEditSelLength(fgProductsOrdered->editText().size());
            }
        } else if (!fromCatalogue) {
            fgProductsOrdered->setFocus();
        }
    });
}

// Raises the quantity if the product is already on the order, otherwise inserts a new line at row
// 1. Both paths then share the discount reset, the selection and the totals. A failure on a new
// line takes the line out again and shows a message, while a failure on a raised line goes to the
// caller.
void frmSalesOrders::AddProductToOrder(const QString& ProductCode)
{
    trace(QStringLiteral(": APTO - ") + ProductCode);
    FlexGrid& avail = *fgProductsAvail;
    FlexGrid& fg = *fgProductsOrdered;
    const int availCode = avail.colIndex(Code);
    int src = avail.row();
    // The current row is used if it holds this code, otherwise the catalogue is searched from row
    // 1, below the header. A result under 1 means the product was not found.
    if (src < 1 || src >= avail.rows() || avail.textMatrix(src, availCode) != ProductCode)
        src = avail.findRow(ProductCode, 1, availCode, true, false);
    if (src < 1)
        return;
    auto availText = [&](const char* key) { return avail.textMatrix(src, avail.colIndex(QString::fromLatin1(key))); };
    const QString code = availText("Product_Code");
    // Only an empty price is refused, and only when the product does not allow a price on the
    // order; a price of "0" passes.
    if (availText("Sales_Price").isEmpty() && availText("Allow_Order_Price") != QLatin1String("1")) {
        message(lgs(QStringLiteral("Order0032"),
                    QStringLiteral("This Product may not be added to this Order, as it does not have an Active Price "
                                   "for this Customer's Price Band.")));
        return;
    }

    int line = -1;
    bool inserted = false;
    const int codeCol = fg.colIndex(Code);
    // Product lines lie between the header at row 0 and the filler row. The search stops at the
    // first match.
    for (int r = 1; r < fillerRow() && line < 0; ++r)
        if (fg.textMatrix(r, codeCol) == code)
            line = r;
    if (line >= 0) {
        // Errors while raising a quantity reach the caller.
        const Money qty = modDatabase::BlankToCurrency(m_lines->text(line, Qty));
        fg.setTextMatrix(line, fg.colIndex(Qty), (qty + Money::fromInt(1)).toPlainString());
        m_lines->paintLineText(line);
    } else {
        // Must run before the insert, while the current row number still refers to the same line;
        // addItem at row 1 moves the existing lines down by one.
        fgProductsOrdered_AfterRowColChange(fg.row(), fg.col(), -1, -1);
        fg.selectionModel()->clearCurrentIndex();
        fg.addItem(QString(), 1);
        line = 1;
        inserted = true;
        try {
            int groupId = 0;
            bool incVat = false;
            std::optional<Money> price;
            for (int c = 0; c < avail.cols(); ++c) {
                const QString key = avail.colKey(c);
                const QString value = avail.textMatrix(src, c);
                // Columns are matched by key, so catalogue columns the order grid lacks are not
                // copied. Group, VAT flag and price are picked up either way.
                const int to = fg.colIndex(key);
                if (to >= 0)
                    fg.setTextMatrix(line, to, value);
                if (key == QLatin1String("Product_Group_Id"))
                    groupId = value.toInt();
                else if (key == QLatin1String("Prices_Inc_VAT"))
                    incVat = value.toInt() != 0;
                else if (key == QLatin1String("Sales_Price") && !value.isEmpty())
                    price = Money::fromString(value);
            }
            if (incVat != m_lines->pricesIncVAT()) {
                // Three rows are the header, the new line and the filler, so this is the first
                // product and it sets the kind of price for the order. Later products must match
                // it.
                if (fg.rows() == 3) {
                    m_lines->setPricesIncVAT(incVat);
                } else {
                    // The line goes before the message is shown, so the refused product is not
                    // left in the grid.
                    fg.removeItem(line);
                    if (modLDX::IsECCountry(control(QStringLiteral("Country_Code"))))
                        message(lgs(QStringLiteral("Order0071"),
                                    QStringLiteral("If \"VAT-inclusive Price\" applies to one line on the Order, it must apply to all.")));
                    else
                        message(lgs(QStringLiteral("Order0072"),
                                    QStringLiteral("If \"Tax-inclusive Price\" applies to one line on the Order, it must apply to all.")));
                    return;
                }
            }
            QString vatCode;
            Money rate;
            // Must come before the prices, as the net price is worked out from the rate.
            AddProductLine(groupId, vatCode, rate);
            fg.setTextMatrix(line, fg.colIndex(QStringLiteral("VAT_Code")), vatCode);
            fg.setTextMatrix(line, fg.colIndex(QStringLiteral("VAT_Rate")), rate.toPlainString());
            if (price) {
                if (m_lines->pricesIncVAT()) {
                    fg.setTextMatrix(line, fg.colIndex(QStringLiteral("Unit_Price_Gross")), price->toPlainString());
                    // Net is gross times 100 divided by 100 plus the rate, rounded to two places:
                    // 12.00 at a rate of 20 gives 12.00 * 100 / 120 = 10.00. The divisor is a raw
                    // scaled value, which the factor Money::Scale balances.
                    const Money net = Money::multiplyRound({*price, Money::fromInt(100), Money::fromInt(Money::Scale)}, 2,
                                                           (Money::fromInt(100) + rate).raw());
                    fg.setTextMatrix(line, fg.colIndex(QStringLiteral("Unit_Price_Net")), net.toPlainString());
                } else {
                    fg.setTextMatrix(line, fg.colIndex(QStringLiteral("Unit_Price_Net")), price->toPlainString());
                }
            }
            fg.setTextMatrix(line, fg.colIndex(Qty), QStringLiteral("1"));
            m_lines->paintLineText(line);
        } catch (const LdxError& e) {
            addFailed(line, e.description());
            return;
        }
    }
    try {
        // Applies to a raised line as well, so adding a product again sets its discount back to 0.
        fg.setTextMatrix(line, fg.colIndex(QStringLiteral("Discount")), QStringLiteral("0"));
        fg.select(line, fg.colIndex(Qty));
        fg.setTopRow(line);
        CalcTotals();
    } catch (const LdxError& e) {
        // Removing a raised line would lose one that was there before this call, so its error is
        // passed on instead.
        if (!inserted)
            throw;
        addFailed(line, e.description());
        return;
    }
    // Line VAT codes depend on the customer's VAT number and destination type at the time of
    // adding, and lines already present are not recomputed here.
    if (!zqddCustomer->property("ReadOnly").toBool()) {
        modAppPublic::EnableControl(zqddCustomer, false, false);
        modAppPublic::EnableControl(txtDeliveryAddress, false, false);
        zqddDeliveryAddress->setEnabled(false);
        for (ZqLabel* l : {lblCustAdd, lblDelivAdd, lblDelivEdit})
            l->hide();
    }
    // Reached only after a successful add; refusals and failures return or throw earlier.
    m_lines->setLinesChanged(true);
}

void frmSalesOrders::addFailed(int Line, const QString& Description)
{
    // The range check keeps the header and the filler row from being removed.
    if (Line >= 1 && Line < fillerRow())
        fgProductsOrdered->removeItem(Line);
    QString prompt = lgs(QStringLiteral("OrderErr001"), QStringLiteral("Unable to add this Product to the Order."));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::OKOnly | MessageRoutine::Exclamation, QString(), 0, Description);
}

// Adds no line itself: it finds the VAT code and rate for a product group and hands them back
// through the references. It throws when no rate is found, except for an inter-company customer,
// and the caller then removes the new line.
void frmSalesOrders::AddProductLine(int ProductGroupId, QString& VATCode, Money& VATRate)
{
    trace(QStringLiteral(": GLVR"));
    const QString own = modSessionCompany::CompanyVATRegNo();
    // Without the check for an empty own number, a customer with no VAT number would match a
    // company with none and count as inter-company.
    const bool interCompany = !own.isEmpty() && txtCustVATRegNo->text() == own;
    if (interCompany) {
        VATCode = control(QStringLiteral("Inter_Co_VAT_Code"));
    } else {
        ado::RecordsetPtr groups = modGetRS::GetRS(QStringLiteral("Product_Groups"));
        // An unknown product group leaves the code blank, which skips the rate lookup and ends in
        // the error below.
        VATCode.clear();
        if (modCacheLookup::FindEquals(*groups, QStringLiteral("Product_Group_Id"), ProductGroupId)) {
            static const char* const columns[3] = {"VAT_Code_Internal", "VAT_Code_Intra_EC", "VAT_Code_Non_EC"};
            const int type = m_customer->destinationType();
            // Type 1 picks VAT_Code_Intra_EC and type 2 VAT_Code_Non_EC; a value outside 0 to 2,
            // such as -1, falls back to the internal code.
            const int t = type >= 0 && type <= 2 ? type : 0;
            VATCode = text(groups->Fields(QString::fromLatin1(columns[t])).Value()).trimmed();
        }
    }
    ado::RecordsetPtr taxes = modGetRS::GetRS(QStringLiteral("QLA_Tax_Types"), false, false, ado::adLockReadOnly);
    // A tax row whose rate is null counts as not found, so it is not taken as a zero rate.
    if (!VATCode.isEmpty() && modCacheLookup::FindEquals(*taxes, QStringLiteral("Tax_Code"), VATCode)
        && !taxes->Fields(QStringLiteral("Tax_Rate")).Value().isNull()) {
        VATRate = Money::fromVariant(taxes->Fields(QStringLiteral("Tax_Rate")).Value());
        return;
    }
    // An inter-company sale goes ahead without a matching tax row, using the default Money value
    // as its rate.
    if (interCompany) {
        VATRate = Money();
        return;
    }
    throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders.AddProductLine"),
                   QStringLiteral("VAT Rate with Code \"") + VATCode + QStringLiteral("\" not found in QLA."));
}

// Gives the code for the delivery's total. When the lines share no code, the destination type
// selects a mixed-rate column of the Control row, and a missing row or blank column yields empty
// text.
QString frmSalesOrders::GetTotalVATCode()
{
    trace(QStringLiteral(": GTVC"));
    // One code on every line with a quantity is the delivery's; else the mixed-rate code.
    if (const QString common = m_lines->commonVATCode(); !common.isEmpty())
        return common;
    static const char* const columns[3] = {"VAT_CODE_MIXED_INLAND", "VAT_CODE_MIXED_INTRA_EC", "VAT_CODE_MIXED_EXPORT"};
    const int type = m_customer->destinationType();
    // Uses the same fallback as AddProductLine, so an unexpected type is treated as inland both
    // for the lines and for the total.
    const int t = type >= 0 && type <= 2 ? type : 0;
    return control(QString::fromLatin1(columns[t]));
}
