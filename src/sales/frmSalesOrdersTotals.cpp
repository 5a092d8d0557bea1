// The sales order window's totals: line values, per-rate VAT through the
// VAT calculator, line weights and the automatic freight of a new order,
// the six totals bound to the delivery row, and the freight cost box.

#include "sales/frmSalesOrders.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

Money boxValue(const ZqNumber* box)
{
    const QVariant v = box->Value();
    return v.isNull() ? Money() : Money::fromVariant(v);
}

} // namespace

void frmSalesOrders::CalcTotals()
{
    trace(QStringLiteral(": CT"));
    // A new order's freight follows its weight until the user types one.
    const bool autoFreight = OrderNumber().isEmpty() && !m_lines->freightEdited();
    const clsSalesOrderLines::Totals t =
        m_lines->calculate(autoFreight ? std::function<Money(Money)>([this](Money w) { return CalcFreight(w); }) : nullptr);
    Money freight = t.freight;
    zqnoTotalValue->setValue(QVariant::fromValue(t.lines));
    zqnoTotalWeight->setValue(QVariant::fromValue(t.weight));
    // A worked-out freight replaces the box, 0 included (a weight above the
    // highest band): an earlier weight's freight never stays.
    if (!freight.isZero() || t.freightWorkedOut)
        zqnoFreightCost->setValue(QVariant::fromValue(freight));
    else
        freight = boxValue(zqnoFreightCost);
    zqnoInvoiceNet->setValue(QVariant::fromValue(t.lines + freight));
    zqnoVAT->setValue(QVariant::fromValue(m_lines->totalVAT(freight)));
    zqnoInvoiceTotal->setValue(QVariant::fromValue(t.lines + freight + boxValue(zqnoVAT)));
}

Money frmSalesOrders::CalcFreight(Money Weight)
{
    trace(QStringLiteral(": CF"));
    if (!modLDX::GetApplicationSetting(QStringLiteral("Product Weight Enabled")) || Weight.isZero())
        return Money();
    if (modDatabase::NullToLong(zqddDeliveryMethod->BoundValue()) == 1)
        return Money();
    if (const ado::RecordsetPtr bands = m_lines->freightCharges(); !bands || bands->RecordCount() == 0)
        return Money();
    QString home;
    if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof())
        home = modDatabase::NullToString(control->Fields(QStringLiteral("Country_Code")).Value()).trimmed();
    return m_lines->bandFreight(Weight, !home.isEmpty() && home == m_customer->deliveryCountry().trimmed());
}

void frmSalesOrders::refreshDestinationType()
{
    // Once a line exists the address is locked and its VAT codes stay.
    const bool lines = m_lines->hasColumns() && fillerRow() > 1;
    if (!lines && mintEditMode == 0)
        m_customer->refreshDestinationType(txtCustVATRegNo->text());
}

// --- the freight cost box ------------------------------------------------------------------

void frmSalesOrders::zqnoFreightCost_Change()
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == zqnoFreightCost || zqnoFreightCost->isAncestorOf(focus)))
        m_lines->setFreightEdited(true);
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

bool frmSalesOrders::PricesIncVAT() const { return m_lines->pricesIncVAT(); }

bool frmSalesOrders::FreightEdited() const { return m_lines->freightEdited(); }

void frmSalesOrders::wireTotals()
{
    cmdAddToOrder->setDefault(true);
    connect(zqnoFreightCost, &ZqNumber::Change, this, [this] { zqnoFreightCost_Change(); });
    connect(zqnoFreightCost, &ZqNumber::KeyDown, this, [this](int& key, int&) { zqnoFreightCost_KeyDown(key); });
    for (QWidget* w : zqnoFreightCost->findChildren<QWidget*>())
        w->installEventFilter(this);
    zqnoFreightCost->installEventFilter(this);
}
