// Whether a page of the purchase order window may be left, and the
// authorisation rules: required fields, at least one line, the buyer's
// limit, prices without prior approval, the accrual warning and the
// confirmations of a cancel, abort or lapse.

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"
#include "shell/LDXOrderNo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

using purchform::lgs;

namespace {

// MAINTAIN_PO_PRICES.
constexpr int RightPOPrices = 13;

// A value made up of spaces counts as empty, just as Null does.
bool emptyValue(const QVariant& v) { return modDatabase::IsNull(v) || modDatabase::NullToString(v).trimmed().isEmpty(); }

} // namespace

// Returns true when the page may be left. Each refusal shows its own message, so the caller need
// not add one. Edit mode 1 and page keys not handled below pass without any check.
bool clsPurchOrderPages::ValidatePage(const QString& PageKey, bool SkipAccrualWarning)
{
    frmPurchOrders& f = m_form;
    if (f.EditMode() == 1)
        return true;
    // The focus is moved on a refusal just when the page being checked is the one on screen.
    // Otherwise the message stands alone.
    const bool shown = PageKey.compare(f.CurrentPage(), Qt::CaseInsensitive) == 0;
    const auto refuse = [&](QWidget* focus, const QString& prompt) {
        if (shown && focus)
            focus->setFocus();
        message(prompt);
        return false;
    };
    const auto required = [&](QWidget* focus, const QString& field) {
        return refuse(focus, lgs("MsgFieldReqd", "%1 is required.", tsNone, field));
    };
    const QString key = PageKey.toLower();
    // True while the user has chosen Authorised (10) for an order whose status is still Draft (0).
    // An order that is already authorised does not go through the limit and price rules again.
    const bool authorising = f.GetOrderStatus_Current() == 10 && f.PurchOrderStatus() == 0;

    // The key was turned to lower case above, so the names compared here must be written in lower
    // case.
    if (key == u"orderwho") {
        if (emptyValue(f.zqddSupplier->BoundValue()))
            return required(f.zqddSupplier, lgs("LitSupplier", "Supplier"));
        if (emptyValue(f.zqddSuppCurrency->BoundValue()))
            return required(f.zqddSuppCurrency, lgs("LitCurrency", "Currency"));
        f.dbsOrder->Save();
        return true;
    }
    if (key == u"orderwhere") {
        // An order with NonStock 1 needs no warehouse.
        if (f.NonStock() != 1 && emptyValue(f.zqddWarehouse->BoundValue()))
            return required(nullptr, lgs("LitWarehouse", "Warehouse"));
        f.dbsOrder->Save();
        return true;
    }
    if (key == u"orderwhat") {
        // The lines are written first because the count below is taken from the recordset, not
        // from the grid.
        f.Saving().WriteOrderLines();
        if (!f.mrsPurchOrderLines || f.mrsPurchOrderLines->RecordCount() == 0)
            return refuse(nullptr, lgs("POrder0119", "You must enter at least one Order line."));
        // The limit is looked at on this page while authorising and with the page on screen. An
        // order without a limit value passes here, but AuthorisationTotals refuses it on the
        // status page.
        if (!authorising || !shown || f.zqnoOrderLimit->ValueIsNull())
            return true;
        const Money limit = Money::fromVariant(f.zqnoOrderLimit->Value());
        // A missing total counts as zero. With a limit of 500, a total of 500 passes and 500.01
        // brings up the warning.
        const Money home = f.zqnoOrderedHome->ValueIsNull() ? Money() : Money::fromVariant(f.zqnoOrderedHome->Value());
        if (home <= limit)
            return true;
        QString prompt = lgs("POrder0100", "Warning: You have exceeded your PO Limit.");
        // Here the limit is a warning the user may accept with OK. The same excess on the status
        // page is a refusal.
        return f.LDXForm->MsgBoxZq(prompt, MessageRoutine::OKCancel | MessageRoutine::Exclamation) == MessageRoutine::OK;
    }
    if (key != u"orderstatus")
        return true;

    FlexGrid& status = *f.fgOrderStatus;
    const int row = status.row();
    // HideAllStatusRows can leave a hidden row current, so a hidden row is treated as no choice at
    // all.
    if (row < 0 || row >= status.rows() || status.rowHidden(row))
        return required(&status, lgs("LitOrderStatus", "Order Status"));
    if (f.c1dRequiredDate->ValueIsNull())
        return required(f.c1dRequiredDate, lgs("POrder0010", "Required Date"));
    const int chosen = f.GetOrderStatus_Current();
    if (authorising) {
        // The right is tested first, so for a user who holds it CheckPriceApproval does not run
        // and the lines keep their colours.
        if (!modLDX::UserHasRight(RightPOPrices) && CheckPriceApproval()) {
            f.ShowPage(QStringLiteral("OrderWhat"));
            message(lgs("POrder0116", "One or more of the Purchase Prices do not have prior approval.  See highlighted line(s)."));
            return false;
        }
        // The totals come back empty when they cannot be compared, and the order is then refused
        // instead of being taken as within the limit.
        const auto totals = AuthorisationTotals();
        if (!totals)
            return refuse(&status, lgs("POrder0115", "This order cannot be authorised because no exchange rate can be found for this Supplier's currency."));
        const auto [home, limit] = *totals;
        if (home > limit)
            return refuse(&status, lgs("POrder0101", "This order cannot be authorised because you have exceeded your PO Limit."));
    }
    // This is a warning and does not stop the page. It concerns stock orders still in Draft, with
    // Draft or Authorised chosen, while the posting setting is on and the accrual box is blank.
    if (!SkipAccrualWarning && (chosen == 0 || chosen == 10) && f.PurchOrderStatus() == 0 && f.NonStock() != 1
        && modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")) && f.txtSuppAccrual->text().trimmed().isEmpty())
        message(lgs("POrder0104", "Warning: Supplier does not have an associated Accrual account.") + QStringLiteral("\n\n")
                + lgs("POrder0105", "This Order is Authorised but an Accrual account will be needed when the goods are received."));
    // The accepting button is passed in because the questions differ: cancel and abort ask Yes or
    // No, a lapse asks OK or Cancel.
    const auto confirmed = [&](QString prompt, int buttons, int yes) {
        return f.LDXForm->MsgBoxZq(prompt, buttons | MessageRoutine::Exclamation) == yes;
    };
    // The questions come last, so the user is not asked to confirm a change that one of the checks
    // above would have refused.
    switch (chosen) {
    case -100:
        return confirmed(lgs("MsgCancelOrder", "Are you sure you want to cancel this Order?"), MessageRoutine::YesNo,
                         MessageRoutine::Yes);
    case -10:
        return confirmed(lgs("POrder0108", "Are you sure you want to abort this order?"), MessageRoutine::YesNo,
                         MessageRoutine::Yes);
    case 20:
        return confirmed(lgs("POrder0109", "This action should only be applied if you are confident that there will be no "
                                           "further deliveries forthcoming in relation to this Purchase Order.")
                             + QStringLiteral("\n\n")
                             + lgs("POrder0110", "Please confirm Lapsed Notification for Purchase Order: %1", tsNone,
                                   f.ldxOrderNo->Formatted()),
                         MessageRoutine::OKCancel, MessageRoutine::OK);
    default: return true;
    }
}

// The pair holds the order's home total first and the limit second, and ValidatePage unpacks it in
// that order. It is empty when either figure is missing or a foreign currency has no rate.
std::optional<std::pair<Money, Money>> clsPurchOrderPages::AuthorisationTotals() const
{
    const frmPurchOrders& f = m_form;
    // Without a rate the order's total in the home currency is not known:
    // it is never taken as converted at 1.
    const QString currency = f.zqddSuppCurrency->Text().trimmed();
    // The home currency needs no rate, so the rate is looked up for other currencies alone.
    if (f.zqnoOrderLimit->ValueIsNull() || f.zqnoOrderedHome->ValueIsNull()
        || (currency.compare(purchform::HomeCurrency(), Qt::CaseInsensitive) != 0 && !modLDX::HasExchangeRate(currency)))
        return std::nullopt;
    return std::pair{Money::fromVariant(f.zqnoOrderedHome->Value()), Money::fromVariant(f.zqnoOrderLimit->Value())};
}

// Returns true when at least one line lacks approval, and colours those lines red as it goes.
// Orders with NonStock 1 and an empty grid have nothing to approve.
bool clsPurchOrderPages::CheckPriceApproval()
{
    frmPurchOrders& f = m_form;
    if (f.NonStock() == 1)
        return false;
    FlexGrid& g = *f.fgOrderLines;
    if (g.rows() == 0 || g.cols() == 0)
        return false;
    // The search moves the cursor, so it works on a clone and leaves the shared Products recordset
    // where it was.
    ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"))->Clone();
    // Red left by an earlier check is cleared first, so a line that has since been corrected loses
    // its colour. With one fixed row the range starts at row 0 and takes in the header.
    g.setCell(FlexGrid::CellForeColor, std::max(0, g.fixedRows() - 1), 0, g.rows() - 1, g.cols() - 1,
              QApplication::palette().color(QPalette::WindowText));
    const QString currency = modDatabase::NullToString(f.zqddSuppCurrency->BoundValue()).trimmed();
    clsPurchOrderLines& lines = f.Lines();
    bool marked = false;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Money price = lines.CellAmount(r, QStringLiteral("Unit_Price"));
        bool approved = false;
        // Find searches onward from the current row, so each line has to start again at the first
        // product. MoveFirst would fail on an empty recordset, hence the count.
        if (products->RecordCount() > 0) {
            products->MoveFirst();
            products->Find(QStringLiteral("Product_Code = ")
                           + modDatabase::SQLQuote(lines.Cell(r, QStringLiteral("Product_Code"))));
        }
        if (products->RecordCount() > 0 && !products->Eof()) {
            const Money approvedPrice = modDatabase::NullToCurrency(products->Fields(QStringLiteral("PO_Unit_Price")).Value());
            const QString approvedCurrency = modDatabase::NullToString(products->Fields(QStringLiteral("PO_Currency")).Value()).trimmed();
            // With an approved price of 12.50 EUR, a line at 12.50 EUR passes, while 12.51 EUR or
            // 12.00 USD does not. When the order has no currency yet, the price alone decides.
            approved = price <= approvedPrice
                       && (currency.isEmpty() || currency.compare(approvedCurrency, Qt::CaseInsensitive) == 0);
        } else {
            // A product missing from the list has no approved price.
            approved = price <= Money();
        }
        // The loop goes on after the first refusal so that all lines without approval are marked
        // in one pass.
        if (!approved) {
            g.setCell(FlexGrid::CellForeColor, r, 0, r, g.cols() - 1, QColor(255, 0, 0));
            marked = true;
        }
    }
    return marked;
}
