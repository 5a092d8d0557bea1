// The save of a purchase order: the pages checked, then the checks of the
// save path against the database (right, status, limit, prices); the number
// or lock, the header, the lines, the GRNI voucher and the stock receipt in
// one transaction; after the commit the purchase order printed on its first
// authorisation and the window closed into its opener or a new order.

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"
#include "purchasing/modPurchOrderLines.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmReportDest.h"
#include "ledger/clsQLAGRNIPosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsBusyPointer.h"
#include "shell/modPopups.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <exception>

using purchform::lgs;
using namespace purchlines;

namespace {

const QString SaveSource = QStringLiteral("frmPurchOrders.SaveOrder");
const QString CrLf2 = QStringLiteral("\n\n");

// MAINTAIN_PURCHASES and MAINTAIN_PO_PRICES.
constexpr int RightPurchases = 5, RightPOPrices = 13;

// Gives "number: description". An exception that is not an LdxError has no number of its own and
// gets GeneralError with its what() text.
QString errorText(const std::exception& e)
{
    const auto* error = dynamic_cast<const LdxError*>(&e);
    return QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
           + (error ? error->description() : QString::fromLocal8Bit(e.what()));
}

QString text(const QVariant& v) { return modDatabase::NullToString(v).trimmed(); }

// A right of the signed-in user as the database holds it now, not as the
// session read it.
bool rightHeldNow(int Number, const char* Column)
{
    // Both answers must be yes: this one can refuse without a query, and the query below can then
    // only take the right away.
    if (!modLDX::UserHasRight(Number))
        return false;
    const ado::RecordsetPtr user = modSession::SessionUserRow();
    if (!user || user->BOF() || user->Eof())
        return false;
    // A column name cannot be bound as a parameter, so it goes into the statement as text and must
    // be a literal from this code; the user id is bound.
    const QVariant v = modDatabase::DBGetField(QStringLiteral("Select %1 From %2.Users Where User_Id = ?")
                                                   .arg(QLatin1String(Column), modDatabase::OwnSchema()),
                                               {user->Fields(QStringLiteral("User_Id")).Value()});
    // A missing row, a Null or a value other than 1 all count as not having the right.
    return v.isValid() && !modDatabase::IsNull(v) && modDatabase::NullToLong(v) == 1;
}

} // namespace

int clsPurchOrderSave::message(const QString& prompt) const
{
    QString p = prompt;
    return m_form.LDXForm->MsgBoxZq(p, MessageRoutine::OKOnly | MessageRoutine::Exclamation);
}

// Returns true once the order is committed, even if printing or closing fails afterwards, because
// the caller must not take a stored order for an unsaved one. False means that nothing was stored.
// In edit mode 1 nothing is written and only the closing steps run.
bool clsPurchOrderSave::SaveOrder(bool CloseAfter)
{
    frmPurchOrders& f = m_form;
    modTrace::Trace(QStringLiteral("frmPurchOrders: SO"));
    try {
        // The right is checked on the write path, not only by the menu.
        if (f.EditMode() == 0 && !rightHeldNow(RightPurchases, "MAINTAIN_PURCHASES")) {
            message(lgs("MsgNoRight", "You do not have the right to make this change."));
            return false;
        }
        if (!f.ValidateAllPages(false))
            return false;
    } catch (const std::exception& e) {
        message(QStringLiteral("Unable to update PO.") + CrLf2 + errorText(e));
        return false;
    }
    clsBusyPointer busy;
    const int status = f.GetOrderStatus_Current();
    if (f.EditMode() == 1) {
        afterSave(CloseAfter, status);
        return true;
    }
    try {
        if (!saveAllowed())
            return false;
    } catch (const std::exception& e) {
        message(QStringLiteral("Unable to update PO.") + CrLf2 + errorText(e));
        return false;
    }

    // Keeps a second save from being started with this button while the first one runs. The
    // failure path below and afterSave turn it on again if the window stays open.
    f.cmdNext->setEnabled(false);
    // Each attempt gets a new ledger, so nothing set in a failed attempt is carried into the next.
    // PostStockReceipt relies on it being there.
    f.StockLedger = std::make_unique<clsStockLedger>();
    f.StockLedger->setMovementType(10);
    // Has to be worked out before the save, since mlngPOStatus takes the new status after the
    // commit and the comparison with Draft would then fail.
    const bool firstAuthorisation = status == Authorised && f.mlngPOStatus == Draft;
    bool drewNumber = false;
    mstrGRNIVoucher.clear();
    try {
        // The guard spans everything writeOrder does. An exception leaves the block before Commit
        // is reached, so number, header, lines and postings stand or fall together.
        clsTransactionGuard transaction(*modDatabase::GetSharedConnection());
        writeOrder(drewNumber);
        transaction.Commit();
    } catch (const std::exception& e) {
        // Rolled back: a number drawn is given up; header and lines stay
        // pending, so that the next attempt writes them once.
        if (drewNumber) {
            f.mstrPONumber.clear();
            f.ldxOrderNo->setOrderNo(QString());
        }
        mstrGRNIVoucher.clear();
        // Set by writeOrder just before it throws; it selects the message that tells the user to
        // reopen the order, as trying again from this window would meet the same difference.
        if (m_changedElsewhere)
            message(lgs("POrder0121", "This order has been changed by another user since you opened it. Close it and open it again."));
        else
            message(QStringLiteral("Unable to update PO.") + CrLf2 + errorText(e));
        f.cmdNext->setEnabled(true);
        return false;
    }
    modTrace::Trace(QStringLiteral("PURCHASE ORDER SAVED..."));
    // Must follow the commit: the quantities just written become the ones the next save from this
    // window expects in the database. Without it, that save would take the user's own receipt for
    // another user's change.
    RememberStored();
    // Saved: what follows cannot undo it. The window takes the saved status,
    // so that nothing after this counts as a first authorisation again.
    f.mlngPOStatus = status;
    f.Lines().setOrderChanged(false);
    const auto failedAfterSave = [&](const std::exception& e) {
        message(lgs("POrder0122", "Purchase order %1 has been saved, but a following step failed.", tsNone, f.OrderFormatted())
                + CrLf2 + errorText(e));
    };
    // Printing and closing have a try block each, so a failed print is reported and the window
    // still goes on to close.
    try {
        if (firstAuthorisation)
            PrintOrder();
    } catch (const std::exception& e) {
        failedAfterSave(e);
    }
    try {
        afterSave(CloseAfter, status);
    } catch (const std::exception& e) {
        f.cmdNext->setEnabled(true);
        failedAfterSave(e);
    }
    return true;
}

// Runs before the transaction, so a refusal needs no rollback. Each refusal shows its own message,
// and the caller only has to stop.
bool clsPurchOrderSave::saveAllowed()
{
    frmPurchOrders& f = m_form;
    const int status = f.GetOrderStatus_Current();
    if (!StatusAllowed(f.mlngPOStatus, !f.mstrPONumber.isEmpty(), status)) {
        message(lgs("POrder0123", "This order cannot be given the status %1.", tsNone, f.GetStatusName(status)));
        return false;
    }
    // The limit and price checks belong to the step from Draft to Authorised alone; a receipt on
    // an order authorised earlier does not go through them again.
    if (status != Authorised || f.mlngPOStatus != Draft)
        return true;
    // The limit as the database holds it now, not as the box showed it.
    modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
    const auto totals = f.Pages().AuthorisationTotals();
    // Without an exchange rate there is no total to hold against the limit, so the order is
    // refused rather than let through.
    if (!totals) {
        message(lgs("POrder0115", "This order cannot be authorised because no exchange rate can be found for this Supplier's currency."));
        return false;
    }
    // A total equal to the limit passes: with a limit of 500, an order of 500.00 is accepted and
    // one of 500.01 is refused.
    if (totals->first > modLDX::GetPOLimit()) {
        message(lgs("POrder0101", "This order cannot be authorised because you have exceeded your PO Limit."));
        return false;
    }
    // The prices are checked only for a user without the right to maintain them. The page with the
    // lines is brought up before the message, so that the lines it speaks of are in view.
    if (!rightHeldNow(RightPOPrices, "MAINTAIN_PO_PRICES") && f.CheckPriceApproval()) {
        f.ShowPage(QStringLiteral("OrderWhat"));
        message(lgs("POrder0116", "One or more of the Purchase Prices do not have prior approval.  See highlighted line(s)."));
        return false;
    }
    return true;
}

// The order of steps matters: lock, number, comparison with the stored order, header, lines,
// postings and last the batch of lines. It runs inside SaveOrder's transaction and reports failure
// by throwing.
void clsPurchOrderSave::writeOrder(bool& DrewNumber)
{
    frmPurchOrders& f = m_form;
    clsPurchOrderLines& lines = f.Lines();
    // Cleared on each attempt, so that an earlier conflict does not choose the message for a
    // different error.
    m_changedElsewhere = false;
    const bool numbered = !f.mstrPONumber.isEmpty();
    // Lock order: the order's row, then the company's Control row.
    if (numbered) {
        // Setting the status to itself changes no data but locks the row until the transaction
        // ends. A second save of the same order waits here, and then compares against what the
        // first one stored.
        ado::Command lock(modDatabase::GetSharedConnection(),
                          QStringLiteral("Update ") + modDatabase::OwnSchema()
                              + QStringLiteral(".Purch_Orders Set PO_Status = PO_Status Where Company = ? And PO_Number = ?"));
        lock.Execute({modSession::SessionCompany(), f.mstrPONumber});
    }
    if (!numbered) {
        QString number;
        modLDX::AllocatePONumber(number, true);
        f.mstrPONumber = number;
        f.ldxOrderNo->setOrderNo(number);
        // Tells SaveOrder to take the number off the form again if a later step fails; an order
        // that had its number before keeps it.
        DrewNumber = true;
    } else if (lines.PostGRNI()) {
        mstrGRNIVoucher = modLDX::AllocateVoucherNumber(false);
    } else if (lines.StockReceipt()) {
        // Reached for a receipt without a GRNI voucher, where no allocation is made but the
        // Control row is still taken at this point in the lock order.
        modLDX::LockControlRow();
    }
    modTrace::Trace(QStringLiteral("Purchase Order Number ") + f.mstrPONumber);
    // Compared only after the lock, since a check made earlier could be out of date by the time
    // the rows are written. A new order has nothing stored to compare.
    if (numbered && !storedAsLoaded()) {
        m_changedElsewhere = true;
        throw LdxError(LdxError::GeneralError, SaveSource, QStringLiteral("The order was changed by another user."));
    }

    // A row the binding refused, or a batch it could not send, fails the save.
    if (!f.dbsOrder->Save() || !f.dbsOrder->SaveBatch())
        throw LdxError(LdxError::GeneralError, SaveSource,
                       lgs("OrderSave001", "The %1 row could not be written.", tsNone, QStringLiteral("Purch_Orders")));
    // Needs the number set above, which each new line carries, and comes before the postings,
    // which read the quantities it puts into the recordset.
    WriteOrderLines();
    if (lines.PostGRNI())
        PostGRNI();
    if (lines.StockReceipt())
        PostStockReceipt();
    // Comes after the postings because sending the batch makes the new values the original ones.
    // With 4 received before and 10 now, the receipt is 6; after this call the pending rise would
    // be gone.
    f.mrsPurchOrderLines->UpdateBatch(ado::adAffectAll);
}

bool clsPurchOrderSave::storedAsLoaded() const
{
    const frmPurchOrders& f = m_form;
    const QVariantList key{modSession::SessionCompany(), f.mstrPONumber};
    const QString own = modDatabase::OwnSchema();
    const QVariant status =
        modDatabase::DBGetField(QStringLiteral("Select PO_Status From ") + own + QStringLiteral(".Purch_Orders Where Company = ? And PO_Number = ?"), key);
    // An order whose status cannot be read, for instance because its row is gone, counts as
    // changed.
    if (!status.isValid() || modDatabase::IsNull(status) || modDatabase::NullToLong(status) != f.mlngPOStatus)
        return false;
    ado::Recordset lines;
    modDatabase::OpenWithValues(lines, QStringLiteral("Select PO_Line_Id, Received_Qty From ") + own
                                           + QStringLiteral(".Purch_Order_Lines Where Company = ? And PO_Number = ?"),
                                key);
    QMap<int, Money> stored;
    for (; !lines.Eof(); lines.MoveNext())
        stored.insert(int(modDatabase::NullToLong(lines.Fields(0).Value())),
                      modDatabase::NullToCurrency(lines.Fields(1).Value()));
    // Maps are equal only if they have the same keys and values, so an added or removed line shows
    // up as well as a changed quantity.
    return stored == m_storedReceived;
}

void clsPurchOrderSave::RememberStored()
{
    // Cleared before the early return, so an order without lines is remembered as having none
    // instead of keeping the former ones.
    m_storedReceived.clear();
    const ado::RecordsetPtr& rs = m_form.mrsPurchOrderLines;
    if (!rs || rs->RecordCount() == 0)
        return;
    // The clone has a position of its own, so reading through it does not move the current row of
    // the form's recordset.
    ado::RecordsetPtr rows = rs->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        m_storedReceived.insert(int(modDatabase::NullToLong(rows->Fields(QStringLiteral("PO_Line_Id")).Value())),
                                modDatabase::NullToCurrency(rows->Fields(QStringLiteral("Received_Qty")).Value()));
}

// Carries the grid into the recordset in one of two ways. A draft has its lines deleted and
// written anew with ids from 1; any other order keeps its lines and takes only received quantity,
// received value and line status. The changes stay pending until writeOrder sends the batch.
void clsPurchOrderSave::WriteOrderLines()
{
    frmPurchOrders& f = m_form;
    const ado::RecordsetPtr& rs = f.mrsPurchOrderLines;
    if (!rs)
        return;
    const FlexGrid& g = *f.fgOrderLines;
    clsPurchOrderLines& lines = f.Lines();
    // This is the status before the save, so a draft being authorised now still has its lines
    // written in full.
    const bool draft = f.mlngPOStatus == Draft;
    const bool stockOrder = f.NonStock() != 1;
    const int status = f.GetOrderStatus_Current();
    const clsCharTranslation* ct = GetSharedCharTranslation();
    // Without a shared translation object the text is stored as it stands.
    const auto toDb = [ct](const QString& s) { return ct ? ct->CharTranslateStr(s, true) : s; };
    // Empty text is stored as Null, not as an empty string.
    const auto textOrNull = [&](const QString& s) { return s.isEmpty() ? modDatabase::Null() : QVariant(toDb(s)); };
    const auto money = [](Money m) { return QVariant::fromValue(m); };
    const QString company = modSession::SessionCompany();

    // Lines added by a failed attempt are still pending here and are deleted with the rest, so a
    // retry does not double them. The count is tested first because moving in an empty recordset
    // is an error.
    if (draft && rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->Eof()) {
            rs->Delete();
            // A deleted record stays current until the position moves, so the step forward is
            // needed after each Delete.
            rs->MoveNext();
        }
    }
    int lineId = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // For a draft both amounts keep their starting value, so its lines are written with
        // nothing received.
        Money received, receivedValue;
        if (!draft) {
            // A blank quantity leaves the stored line untouched, whereas a typed 0 is not blank
            // and is written.
            if (lines.Cell(r, QStringLiteral("Received_Qty")).trimmed().isEmpty())
                continue;
            const QString id = lines.Cell(r, QStringLiteral("PO_Line_Id")).trimmed();
            received = lines.CellAmount(r, QStringLiteral("Received_Qty"));
            receivedValue = lines.CellAmount(r, QStringLiteral("Received_Val"));
            // Find searches forward from the current record, so each search starts at the top;
            // otherwise a grid sorted differently from the recordset would miss lines.
            rs->MoveFirst();
            rs->Find(QStringLiteral("PO_Line_Id = ") + QString::number(id.toInt()));
            // A grid line without its record stops the whole save, as skipping it would lose the
            // receipt without notice.
            if (rs->Eof())
                throw LdxError(LdxError::GeneralError, QStringLiteral("frmPurchOrders.WriteOrderLines"),
                               QStringLiteral("Line %1 of the order was not found.").arg(id));
        } else {
            if (lines.Cell(r, QStringLiteral("Ordered_Qty")).trimmed().isEmpty())
                continue;
            rs->AddNew();
            rs->Fields(QStringLiteral("Company")).setValue(company);
            rs->Fields(QStringLiteral("PO_Number")).setValue(f.mstrPONumber);
            rs->Fields(QStringLiteral("PO_Line_Id")).setValue(++lineId);
            // The grid knows its line by the id once the lines are written.
            lines.setCell(r, QStringLiteral("PO_Line_Id"), QString::number(lineId));
            // Non-stock and own-use orders have no product from the list, so these two columns are
            // not set for them.
            if (stockOrder) {
                rs->Fields(QStringLiteral("Product_Code")).setValue(textOrNull(lines.Cell(r, QStringLiteral("Product_Code"))));
                const QString unit = lines.Cell(r, QStringLiteral("Issue_Unit_Id")).trimmed();
                rs->Fields(QStringLiteral("Issue_Unit_Id")).setValue(unit.isEmpty() ? modDatabase::Null() : QVariant(unit.toInt()));
            }
            rs->Fields(QStringLiteral("Supplier_Code")).setValue(textOrNull(lines.Cell(r, QStringLiteral("Supplier_Code"))));
            rs->Fields(QStringLiteral("Description")).setValue(textOrNull(lines.Cell(r, QStringLiteral("Product_Name"))));
            rs->Fields(QStringLiteral("Unit_Price")).setValue(money(lines.CellAmount(r, QStringLiteral("Unit_Price"))));
            rs->Fields(QStringLiteral("Ordered_Qty")).setValue(money(lines.CellAmount(r, QStringLiteral("Ordered_Qty"))));
            rs->Fields(QStringLiteral("Ordered_Value")).setValue(money(lines.CellAmount(r, QStringLiteral("Ordered_Val"))));
        }
        rs->Fields(QStringLiteral("Received_Qty")).setValue(money(received));
        rs->Fields(QStringLiteral("Received_Value")).setValue(money(receivedValue));
        // Worked out from the quantities and the status being saved, not from the former status of
        // the line.
        rs->Fields(QStringLiteral("PO_Line_Status"))
            .setValue(LineStatusAtSave(received, lines.CellAmount(r, QStringLiteral("Ordered_Qty")), status));
        rs->Update();
    }
}

// Posts the received goods under the voucher number drawn in writeOrder. With the setting off it
// writes nothing, and the save goes on.
void clsPurchOrderSave::PostGRNI()
{
    frmPurchOrders& f = m_form;
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    const Money cost = f.zqnoFreightCost->ValueIsNull() ? Money() : Money::fromVariant(f.zqnoFreightCost->Value());
    // Freight is posted with the first receipt only. With a cost of 25, the first delivery carries
    // 25 and later ones carry zero, so it is not charged again for each part delivery. An empty or
    // negative cost gives zero too.
    const Money freight = cost > Money() && f.Lines().FirstReceipt() ? cost : Money();
    // Read after the header was saved, so buyer and date come from the record as written.
    const ado::RecordsetPtr header = f.dbsOrder->Recordset();
    clsQLAGRNIPosting posting;
    // The delivery note is cut to 12 characters for this posting, while the stock ledger is given
    // the full text.
    posting.WriteHeader(text(f.zqddSupplier->BoundValue()), text(f.zqddSuppCurrency->BoundValue()),
                        f.txtSuppAccrual->text().trimmed(), f.txtDelNoteNo->text().left(12),
                        text(header->Fields(QStringLiteral("Buyer_Id")).Value()), f.mstrPONumber, mstrGRNIVoucher,
                        header->Fields(QStringLiteral("Updated_At")).Value().toDateTime().date());
    posting.WriteDetail(f.mrsPurchOrderLines.get(), freight);
}

// Hands the order's details to the ledger created in SaveOrder, then the lines. All properties
// must be set before UpdateFromRs, which does the booking.
void clsPurchOrderSave::PostStockReceipt()
{
    frmPurchOrders& f = m_form;
    clsStockLedger& ledger = *f.StockLedger;
    const QString currency = text(f.zqddSuppCurrency->BoundValue());
    // Case is ignored, so "eur" against a home currency of "EUR" is not foreign. For the home
    // currency the ledger's own default is left alone.
    if (currency.compare(purchform::HomeCurrency(), Qt::CaseInsensitive) != 0)
        ledger.setCurrencyCode(currency);
    ledger.setOrderNumber(f.OrderFormatted());
    // Empty when the receipt has no GRNI posting, as SaveOrder clears it before each attempt.
    ledger.setVoucherNumber(mstrGRNIVoucher);
    ledger.setDelNoteNumber(f.txtDelNoteNo->text());
    ledger.setWarehouseId(int32_t(modDatabase::NullToLong(f.zqddWarehouse->BoundValue())));
    // A clone shares the pending changes: the receipt is the rise of Received_Qty.
    ado::RecordsetPtr lines = f.mrsPurchOrderLines->Clone();
    ledger.UpdateFromRs(*lines);
}

void clsPurchOrderSave::PrintOrder()
{
    // Disables and enables, maximises and raises the window on every path.
    frmReportDest::PrintAfterSave(m_form, frmReportDest::RptPurchaseOrder, 0);
}

// Either leaves the window open for more work, or closes it and passes control to its opener or,
// without one, to the main window. An exception from here does not undo the save.
void clsPurchOrderSave::afterSave(bool CloseAfter, int Status)
{
    frmPurchOrders& f = m_form;
    if (!CloseAfter) {
        f.cmdNext->setEnabled(true);
        return;
    }
    f.Lines().setOrderChanged(false);
    // A QPointer turns null when its widget is destroyed, so an opener that has already gone is
    // treated like none at all.
    const QPointer<QWidget> opener = f.ParentForm();
    if (!opener) {
        f.Unload();
        if (QWidget* main = modSession::MainWindow())
            modPopups::CallBack(main, "mnuPurchOrdersSub_Click", {0});
        return;
    }
    // The order is saved: the window closes even when the opener fails.
    std::exception_ptr failed;
    try {
        // The opener is told the saved status while this window still exists, so the call comes
        // before Unload.
        modPopups::CallBack(opener, "PopupHidden", {Status});
    } catch (...) {
        failed = std::current_exception();
    }
    // The binding lets go of the order's recordset before the window is unloaded.
    f.dbsOrder->setRecordset(nullptr);
    f.Unload();
    // Thrown again only after the window is closed, so that the caller can still report the
    // opener's failure.
    if (failed)
        std::rethrow_exception(failed);
}
