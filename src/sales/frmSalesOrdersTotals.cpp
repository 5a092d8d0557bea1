// The sales order window's totals: line values, per-rate VAT through the
// VAT calculator, line weights and the automatic freight of a new order,
// the six totals bound to the delivery row, and the freight cost box.

#include "sales/frmSalesOrders.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A money cell: blank (or unreadable) is 0.
Money amount(const QString& text)
{
    const auto m = Money::tryFromString(text.trimmed());
    return m ? *m : Money();
}

Money boxValue(const ZqNumber* box)
{
    const QVariant v = box->Value();
    return v.isNull() ? Money() : Money::fromVariant(v);
}

} // namespace

QString frmSalesOrders::lineText(int Row, const QString& Key) const
{
    return fgProductsOrdered->textMatrix(Row, fgProductsOrdered->colIndex(Key));
}

void frmSalesOrders::CalcTotals()
{
    trace(QStringLiteral(": CT"));
    FlexGrid& fg = *fgProductsOrdered;
    if (!CalcVAT)
        CalcVAT = std::make_unique<clsCalcVAT>();
    CalcVAT->Clear();
    const int valueCol = fg.colIndex(QStringLiteral("Line_Value_Net"));
    const int vatCol = fg.colIndex(QStringLiteral("VAT_Amount"));
    const int weightCol = fg.colIndex(QStringLiteral("Line_Weight"));
    // The columns read, found once for all lines.
    const int qtyCol = fg.colIndex(QStringLiteral("Ordered_Qty")), discCol = fg.colIndex(QStringLiteral("Discount")),
              netCol = fg.colIndex(QStringLiteral("Unit_Price_Net")), rateCol = fg.colIndex(QStringLiteral("VAT_Rate")),
              grossCol = fg.colIndex(QStringLiteral("Unit_Price_Gross")),
              unitWeightCol = fg.colIndex(QStringLiteral("Unit_Weight"));
    const Money hundred = Money::fromInt(100);
    Money total, weight, freight;
    const bool autoFreight = mstrOrderNumber.isEmpty() && !mblnFreightEdited;
    bool freightWorkedOut = false;
    for (int r = 1; r < fillerRow(); ++r) {
        const Money q = amount(fg.textMatrix(r, qtyCol));
        const Money d = amount(fg.textMatrix(r, discCol));
        const QString net = fg.textMatrix(r, netCol).trimmed();
        if (net.isEmpty()) {
            fg.setTextMatrix(r, valueCol, QString());
            fg.setTextMatrix(r, vatCol, QString());
            continue;
        }
        const Money rate = amount(fg.textMatrix(r, rateCol));
        const Money gross = amount(fg.textMatrix(r, grossCol));
        // One rounding of the exact value, halves away from zero.
        const Money value = mblnPricesIncVAT
                                ? Money::multiplyRound({gross, q, hundred - d, Money::fromInt(Money::Scale)}, 2,
                                                       (rate + hundred).raw())
                                : Money::multiplyRound({q, amount(net), hundred - d}, 2, 100);
        fg.setTextMatrix(r, valueCol, value.toString(2));
        total += value;
        CalcVAT->setRate(float(rate.toDouble()));
        CalcVAT->setNet(value);
        Money lineVAT;
        if (mblnPricesIncVAT) {
            lineVAT = CalcVAT->IncVAT(q, gross, d, QVariant::fromValue(value));
            CalcVAT->setVAT(lineVAT);
        } else {
            lineVAT = CalcVAT->LineVAT(value, float(rate.toDouble()));
        }
        fg.setTextMatrix(r, vatCol, lineVAT.toString(2));
        const QString unitWeight = fg.textMatrix(r, unitWeightCol).trimmed();
        if (!unitWeight.isEmpty()) {
            const Money lineWeight = q * amount(unitWeight);
            fg.setTextMatrix(r, weightCol, lineWeight.toPlainString());
            weight += lineWeight;
            if (autoFreight) {
                freight = CalcFreight(weight);
                freightWorkedOut = true;
            }
        }
    }
    // A line value never shows cut: its column grows with it.
    modFlexGridUtil::GrowColumnToTexts(fg, valueCol);
    zqnoTotalValue->setValue(QVariant::fromValue(total));
    zqnoTotalWeight->setValue(QVariant::fromValue(weight));
    // A worked-out freight replaces the box, 0 included (a weight above the
    // highest band): an earlier weight's freight never stays.
    if (!freight.isZero() || freightWorkedOut)
        zqnoFreightCost->setValue(QVariant::fromValue(freight));
    else
        freight = boxValue(zqnoFreightCost);
    zqnoInvoiceNet->setValue(QVariant::fromValue(total + freight));
    zqnoVAT->setValue(QVariant::fromValue(CalcVAT->TotalVAT(freight, mblnPricesIncVAT, true)));
    zqnoInvoiceTotal->setValue(QVariant::fromValue(total + freight + boxValue(zqnoVAT)));
}

Money frmSalesOrders::CalcFreight(Money Weight)
{
    trace(QStringLiteral(": CF"));
    if (!modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled")) || Weight.isZero())
        return Money();
    if (modDatabase::NullToLong(zqddDeliveryMethod->BoundValue()) == 1)
        return Money();
    if (!mrsFreightCharges || mrsFreightCharges->RecordCount() == 0)
        return Money();
    QString home;
    if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof())
        home = modDatabase::NullToString(control->Fields(QStringLiteral("Country_Code")).Value()).trimmed();
    const bool internal = !home.isEmpty() && home == mstrDeliveryCountry.trimmed();
    for (mrsFreightCharges->MoveFirst(); !mrsFreightCharges->Eof(); mrsFreightCharges->MoveNext()) {
        if (Money::fromVariant(mrsFreightCharges->Fields(QStringLiteral("Weight")).Value()) < Weight)
            continue;
        const QVariant cost = mrsFreightCharges
                                  ->Fields(internal ? QStringLiteral("Freight_Cost_Internal")
                                                    : QStringLiteral("Freight_Cost_Export"))
                                  .Value();
        return cost.isNull() ? Money() : Money::fromVariant(cost);
    }
    return Money();
}

void frmSalesOrders::refreshDestinationType()
{
    // Once a line exists the address is locked and its VAT codes stay.
    const bool lines = fgProductsOrdered->cols() == 22 && fillerRow() > 1;
    if (!lines && mintEditMode == 0)
        mlngDestinationType = modLDX::GetDestinationType(mstrDeliveryCountry, txtCustVATRegNo->text());
}

// --- the freight cost box ------------------------------------------------------------------

void frmSalesOrders::zqnoFreightCost_Change()
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == zqnoFreightCost || zqnoFreightCost->isAncestorOf(focus)))
        mblnFreightEdited = true;
}

void frmSalesOrders::zqnoFreightCost_GotFocus() { cmdAddToOrder->setDefault(false); }

void frmSalesOrders::zqnoFreightCost_LostFocus() { cmdAddToOrder->setDefault(true); }

void frmSalesOrders::zqnoFreightCost_KeyDown(int& KeyCode)
{
    if (KeyCode != 13 && KeyCode != Qt::Key_Return && KeyCode != Qt::Key_Enter)
        return;
    modActionGuard::Run(*this, "zqnoFreightCost_KeyDown", [this] { CalcTotals(); });
}

void frmSalesOrders::zqnoFreightCost_Validate()
{
    if (mintEditMode == 1 || zqnoFreightCost->ReadOnly())
        return;
    modActionGuard::Run(*this, "zqnoFreightCost_Validate", [this] { CalcTotals(); });
}

void frmSalesOrders::wireTotals()
{
    cmdAddToOrder->setDefault(true);
    connect(zqnoFreightCost, &ZqNumber::Change, this, [this] { zqnoFreightCost_Change(); });
    connect(zqnoFreightCost, &ZqNumber::KeyDown, this, [this](int& key, int&) { zqnoFreightCost_KeyDown(key); });
    for (QWidget* w : zqnoFreightCost->findChildren<QWidget*>())
        w->installEventFilter(this);
    zqnoFreightCost->installEventFilter(this);
}
