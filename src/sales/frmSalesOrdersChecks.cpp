// The sales order window's page checks: each page refuses with its message
// (the first failure wins) or passes; the customer and delivery pages write
// their bound values into the rows, the products page rebuilds the lines.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// Puts an empty line between two paragraphs of one message.
const QString Break = QStringLiteral("\r\n\r\n");

} // namespace

// Shows the message and returns false, so a check can refuse in one statement with return
// refuseRequired(...). The caption is looked up first and then put into the %1 of the general
// text: with the English texts, LitWarehouse reads "Warehouse is required."
bool frmSalesOrders::refuseRequired(const QString& CaptionKey, const QString& English)
{
    message(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), 0, lgs(CaptionKey, English)));
    return false;
}

// Picks the check by the page's name; true lets the page pass. In edit mode 1 it returns before
// any check, so nothing is saved or rebuilt either.
bool frmSalesOrders::ValidateOrderPage(const QString& Page)
{
    trace(QStringLiteral(": VOP - ") + Page);
    if (mintEditMode == 1)
        return true;
    if (Page == QLatin1String("OrderWho"))
        return validateWhoPage();
    if (Page == QLatin1String("OrderWhere")) {
        // The warehouse is tested before Save, so a page without one writes nothing to the
        // delivery row.
        if (zqddWarehouse->BoundValue().isNull())
            return refuseRequired(QStringLiteral("LitWarehouse"), QStringLiteral("Warehouse"));
        // A row that could not take the values keeps the page.
        return dbsOrderSub->Save();
    }
    if (Page == QLatin1String("OrderWhat"))
        return validateWhatPage();
    if (Page == QLatin1String("OrderStatus"))
        return validateStatusPage();
    // A page name other than the four above has no check and passes.
    return true;
}

bool frmSalesOrders::validateWhoPage()
{
    if (zqddCustomer->BoundValue().isNull())
        return refuseRequired(QStringLiteral("LitCustomer"), QStringLiteral("Customer"));
    // An empty reference passes only when the blank option is ticked. The text is not trimmed, so
    // a reference of spaces counts as entered.
    if (txtPORef->text().isEmpty() && !optPORefBlank->isChecked()) {
        message(lgs(QStringLiteral("Order0065"), QStringLiteral("P.O. Reference required or set to be blank.")));
        return false;
    }
    // A missing order method is not refused: 999 is filled in. This must stay ahead of Save, which
    // writes the bound values into the order row.
    if (zqddOrderMethod->BoundValue().isNull())
        zqddOrderMethod->setBoundValue(999);
    // The result of Save is the page's result, so a failed save keeps the user here.
    return dbsOrder->Save();
}

// Runs its checks from the lines to the freight account and the VAT code, and rebuilds the lines
// only after the last one has passed.
bool frmSalesOrders::validateWhatPage()
{
    FlexGrid& fg = *fgProductsOrdered;
    const auto noLines = [this] {
        message(lgs(QStringLiteral("Order0082"), QStringLiteral("You must enter at least one Order line.")));
        return false;
    };
    // Order lines stand from fixedRows() up to, but not including, fillerRow(). With one fixed
    // row, a filler row of 1 means no lines, and a filler row of 3 means lines in rows 1 and 2.
    if (fillerRow() <= fg.fixedRows())
        return noLines();
    const int priceCol = fg.colIndex(QStringLiteral("Unit_Price_Net")), qtyCol = fg.colIndex(QStringLiteral("Ordered_Qty"));
    Money total;
    for (int r = fg.fixedRows(); r < fillerRow(); ++r) {
        // Only an empty price is refused; a typed 0 is text and passes. The cell is selected and
        // scrolled into view first, so the user sees which line the message is about.
        if (fg.textMatrix(r, priceCol).trimmed().isEmpty()) {
            fg.select(r, priceCol);
            fg.showCell(r, priceCol);
            return refuseRequired(QStringLiteral("LitPrice"), QStringLiteral("Price"));
        }
        total += modDatabase::BlankToCurrency(fg.textMatrix(r, qtyCol));
    }
    // The test is on the sum of the quantities, not on each line: 0 and 3 pass, 0 and 0 are
    // refused with the same message as an empty grid.
    if (total.isZero())
        return noLines();
    // Freight needs a revenue account only when there is a cost other than 0; a Null or 0 cost
    // skips the look at the Control row.
    const QVariant freight = zqnoFreightCost->Value();
    if (!freight.isNull() && !Money::fromVariant(freight).isZero()) {
        ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true);
        // A missing Control row and a blank account both end as an empty string, so one test below
        // covers them.
        const QString account =
            control && !control->Eof()
                ? modDatabase::NullToString(control->Fields(QStringLiteral("Freight_Revenue_Account")).Value()).trimmed()
                : QString();
        if (account.isEmpty()) {
            const QString field = lgs(QStringLiteral("LitFreight"), QStringLiteral("Freight")) + QStringLiteral(" - ")
                                  + lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account"));
            QString menu = lgs(QStringLiteral("mnu0041"), QStringLiteral("Control Parameters"));
            // The menu caption may carry an & marking its shortcut letter, which would look wrong
            // inside a sentence.
            menu.remove(u'&');
            message(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), 0, field) + QStringLiteral(" (")
                    + menu + QStringLiteral(")."));
            return false;
        }
    }
    if (GetTotalVATCode().isEmpty()) {
        message(lgs(QStringLiteral("Order0088"), QStringLiteral("Mixed Rate VAT code has not been defined.")));
        return false;
    }
    // Must stay last: a refusal above returns before it, so the lines are not rebuilt from a page
    // that failed.
    SaveOrder_Lines();
    return true;
}

// Compares the stored status with the chosen one and passes or refuses the change; it does not
// write the status itself. The rules of the status come first, then the credit check, then the
// question about skipping status 20.
bool frmSalesOrders::validateStatusPage()
{
    const int stored = GetOrderStatus_Original();
    const int chosen = GetOrderStatus_Current();
    // Here -100 is the cancelled status. An order already stored as -100 is not asked again: it
    // takes the other branch, where -100 against -100 meets none of the conditions.
    if (chosen == -100 && stored != -100) {
        if (message(lgs(QStringLiteral("Order0084"), QStringLiteral("Are you sure you want to Cancel this Order?")),
                    MessageRoutine::YesNo | MessageRoutine::Exclamation)
            != MessageRoutine::Yes)
            return false;
    } else {
        // Stored 20 and chosen 10 is refused. Cancelling also goes down in number, but it was
        // dealt with in the branch above.
        if (chosen < stored) {
            message(lgs(QStringLiteral("Order0085"), QStringLiteral("The Order may not return to an earlier stage.")));
            return false;
        }
        if (chosen == 10 && c1dReviewDate->ValueIsNull())
            return refuseRequired(QStringLiteral("Order0027"), QStringLiteral("Review Date"));
        // From 20 upwards the stock count is asked first and the despatch date after it, so a
        // stock refusal hides a missing date until the next try.
        if (chosen >= 20) {
            if (stockCountRefuses(stored, chosen))
                return false;
            if (c1dDespatchDate->ValueIsNull())
                return refuseRequired(QStringLiteral("Order0015"), QStringLiteral("Despatch Date"));
            // Information only: the order stays at 20 and the checks go on.
            if (stored == 20 && chosen == 20)
                message(lgs(QStringLiteral("Order0079"), QStringLiteral("The Order will remain \"%1\"."), 0,
                            GetOrderStatusName(20))
                            + Break + lgs(QStringLiteral("Order0080"), QStringLiteral("No new Pick List will be produced.")),
                        MessageRoutine::OKOnly | MessageRoutine::Information);
        }
    }
    // Runs after a confirmed cancellation too, but -100 is neither 20 nor 100, so
    // CheckCreditForStatus lets it through at once.
    if (!CheckCreditForStatus(stored, chosen))
        return false;
    // Asks only when the change jumps over 20: from 10 to 100 it does, from 10 to 20 or from 20 to
    // 100 it does not.
    if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")) && stored < 20 && chosen > 20) {
        const QString q = QStringLiteral("\"");
        const QString prompt = lgs(QStringLiteral("Order0036"), QStringLiteral("Are you sure you want to progress this Order from"))
                               + QStringLiteral(" ") + q + GetOrderStatusName(stored) + q + QStringLiteral(" ")
                               + lgs(QStringLiteral("LitTo"), QStringLiteral("to")) + QStringLiteral(" ") + q
                               + GetOrderStatusName(chosen) + q + QStringLiteral(" ")
                               + lgs(QStringLiteral("Order0037"), QStringLiteral("and skip the")) + QStringLiteral(" ") + q
                               + GetOrderStatusName(20) + q + QStringLiteral("  ")
                               + lgs(QStringLiteral("Order0039"), QStringLiteral("stage?"));
        if (message(prompt, MessageRoutine::OKCancel | MessageRoutine::Exclamation) == MessageRoutine::Cancel)
            return false;
    }
    return true;
}
