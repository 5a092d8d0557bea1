// The save of a sales order delivery: its steps in one transaction on the
// shared connection, the page checks, and what it keeps between its steps.
//
// No message box is shown while the transaction is open: the stock check
// and its low-stock question run before the begin; inside, once the
// company's write lock is held, the check runs again silently: a shortage
// now rolls back and reports it, a low-stock text other than the accepted
// one rolls back and asks again.

#include "sales/clsSalesOrderSave.h"

#include "sales/ISalesOrderSaveWindow.h"
#include "sales/clsSalesOrderCustomer.h"
#include "sales/clsSalesOrderLines.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublicQLA.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsQLAInvoicePosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/MessageText.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "sales/modSalesLines.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

using namespace salesform;

namespace {

// The movement type prepareStockIssue sets on each ledger it makes, so the check and the issue
// written at completion work with the same kind of movement.
constexpr int32_t SalesIssueMovement = 901;

// The source given to errors the save raises itself. errorText shows only number and description,
// so the user does not see it.
const QString SaveSource = QStringLiteral("frmSalesOrders.SaveOrder");

// How often the low-stock text may change between the question and the
// write lock before the save gives up.
constexpr int StockRetries = 5;

// MAINTAIN_ORDERS.
constexpr int RightOrders = 1;

// Passed to SystemColour for the colour that clears the marks of an earlier stock check.
constexpr int ColorWindowText = 8;

// Being noreturn, it can end a branch without a return value. Inside saveOrder the throw reaches
// the outer catch, which rolls back and shows the description.
[[noreturn]] void raiseSaveError(const QString& source, const QString& description)
{
    throw LdxError(LdxError::GeneralError, source, description);
}

// "number: description" of an error that reached the save.
QString errorText(const std::exception& e)
{
    // Only an LdxError carries a number of its own. Any other exception is shown under
    // GeneralError, with its what() read in the local 8-bit encoding.
    const auto* error = dynamic_cast<const LdxError*>(&e);
    return QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
           + (error ? error->description() : QString::fromLocal8Bit(e.what()));
}

// A message of the window (exclamation unless other buttons are given).
int message(ISalesOrderSaveWindow& window, QString prompt, int buttons = 0)
{
    // 0 means that the caller gave no buttons. Callers that ask a question pass their buttons and
    // compare the returned answer.
    if (buttons == 0)
        buttons = MessageRoutine::OKOnly | MessageRoutine::Exclamation;
    return window.form().MsgBoxZq(prompt, buttons);
}

// "%1 is required." with the caption of the key; false.
bool refuseRequired(ISalesOrderSaveWindow& window, const QString& captionKey, const QString& english)
{
    // The inner lookup gives the caption that fills %1. The fixed false lets a page check refuse
    // and leave in one statement.
    message(window, GetLanguageString(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), 0,
                                      GetLanguageString(captionKey, english)));
    return false;
}

// Blank to null, else the money value.
QVariant moneyOrNull(const QString& cell)
{
    // A blank cell stays distinct from a typed 0: " " is written as Null, "0" as zero money.
    return cell.trimmed().isEmpty() ? QVariant() : QVariant::fromValue(Money::fromString(cell.trimmed()));
}

// Blank (or null) to null, else the text.
QVariant textOrNull(const QString& cell) { return cell.trimmed().isEmpty() ? QVariant() : QVariant(cell); }

// Whole units, grouped, negatives in parentheses.
QString units(Money m) { return vbFormat(QVariant::fromValue(m), QStringLiteral("#,##0;(#,##0)")); }

// The low-stock margin: the switch's Info as a whole number (empty is 0);
// none when the switch is off or missing.
std::optional<Money> stockMargin()
{
    // Three outcomes: no value turns the low-stock warning off, a number is the margin, and a text
    // such as "12.5" raises a type mismatch. A margin of 0 never warns, because
    // checkStockAvailability tests ordered > stock - 0 only where stock covers the order.
    QString info;
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info))
        return std::nullopt;
    const QString t = info.trimmed();
    if (t.isEmpty())
        return Money();
    bool ok = false;
    const int margin = t.toInt(&ok);
    if (!ok)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Type mismatch: the Stock Limit Warning '%1' is not a whole number").arg(t));
    return Money::fromInt(margin);
}

// The invoice number and date of the delivery row as the save has just written them.
void invoiceOfRow(ado::Recordset& row, QString& number, QDate& date)
{
    // Null becomes an empty number or an invalid date, and the time of day is dropped. The row
    // must already be written, so writeRows has to run before the postings that call this.
    number = modDatabase::NullToString(row.Fields(QStringLiteral("Invoice_Number")).Value()).trimmed();
    const QVariant at = row.Fields(QStringLiteral("Invoice_Date")).Value();
    date = modDatabase::IsNull(at) ? QDate() : at.toDateTime().date();
}

} // namespace

clsSalesOrderSave::clsSalesOrderSave() = default;

// Destroying the ledger and the transaction guard needs their full types, which the includes above
// provide.
clsSalesOrderSave::~clsSalesOrderSave() = default;

// --- the save ------------------------------------------------------------------------------------

bool clsSalesOrderSave::stockCheckNeeded(int NewStatus, int PreviousStatus)
{
    // Stock is checked once on the way to completion: on entering 20, or on going straight to 100
    // from 0, 5 or 10. From 20 to 100 it is not checked again. Any other step to 100, such as 100
    // to 100, raises an error; beginWithStockChecked asks before it begins the transaction, so
    // nothing has been written by then.
    if (NewStatus == 20)
        return PreviousStatus != 20;
    if (NewStatus != 100)
        return false;
    switch (PreviousStatus) {
    case 0:
    case 5:
    case 10:
        return true;
    case 20:
        return false;
    default:
        throw LdxError(LdxError::GeneralError, SaveSource,
                       QStringLiteral("Unable to write Stock entries. New Order Status: ") + QString::number(NewStatus)
                           + QStringLiteral("   Previous Status: ") + QString::number(PreviousStatus));
    }
}

// Works from the step, not only from the new status: 10 to 20 gives document 5, while 20 to 20
// gives none, as validateStatusPage tells the user. A save at 5 gives document 1 each time, and 20
// to 100 gives 1 and 2.
QList<int> clsSalesOrderSave::documentsAfterSave(int NewStatus, int PreviousStatus)
{
    if (NewStatus == 20 && PreviousStatus < 20)
        return {5};
    if (NewStatus == 5)
        return {1};
    if (NewStatus == 100)
        return {1, 2};
    return {};
}

// Runs the page checks, the stock check with the begin, the numbers, the rows, the postings, the
// commit and then the documents. It answers true once the order is committed, or when the window
// is not in a writing mode and passes the checks; false means that nothing was saved. Exceptions
// from the steps end in the catch blocks below and do not reach the caller.
bool clsSalesOrderSave::saveOrder(ISalesOrderSaveWindow& Window, bool CloseAfterSave)
{
    Window.trace(QStringLiteral(": SO"));
    // A transaction still open when the save returns is rolled back.
    const auto closeTransaction = qScopeGuard([this] { rollbackTransaction(); });
    // Runs before any number is drawn, so that forgetDrawnNumbers after a rollback concerns only
    // numbers of this run and leaves those the delivery already had.
    keepDrawnNumbers();
    try {
        const int newStatus = Window.GetOrderStatus_Current();
        // Cancelling an order that never got a number leaves nothing to store, so the window's own
        // cancel runs and the page checks are skipped.
        if (m_orderNumber.isEmpty() && newStatus == -100) {
            Window.cmdCancel_Click();
            return false;
        }
        // The orders right is checked on the write path, not only by the
        // buttons; a read-only window writes nothing.
        if (Window.EditMode() == 0 && !modLDX::UserHasRight(RightOrders)) {
            Window.form().MsgBoxZqStd(
                ZqMsg_Fail_Update, GetLanguageString(QStringLiteral("LitOrder"), QStringLiteral("Order")), QString(), 0,
                GetLanguageString(QStringLiteral("MsgNoRight"),
                                  QStringLiteral("You do not have the right to make this change.")));
            return false;
        }
        // The pages come before the begin because they show messages and ask questions. They also
        // fill the lines recordset that the stock check reads.
        if (!checkPages(Window))
            return false;
        modTrace::Trace(QStringLiteral("*** Order Validated ***"));
        // Set only after the page checks, since writeLines, which they run, ends by setting the
        // window to not busy.
        Window.setBusy(true);
        // Only edit mode 0 writes. Other modes skip numbers, stock and transaction and go straight
        // to what follows a save.
        if (Window.EditMode() != 0) {
            Window.afterSave(CloseAfterSave);
            return true;
        }
        // Finish stays off while the save runs, so each way out that leaves the order open must
        // turn it on again: the refusal below, the failed afterSave and the outer catch.
        Window.enableFinish(false);
        modTrace::Trace(QStringLiteral("*** Saving a Sales Order"));
        // Read before the rows are written and kept for the documents after the commit, which
        // depend on the step from the old status to the new one.
        const int previousStatus = Window.GetOrderStatus_Original();
        // True means that the transaction is open and the write lock held; everything up to the
        // commit relies on that. On false the user has had the message or has declined, and no
        // transaction is left open.
        if (!beginWithStockChecked(Window, newStatus, previousStatus)) {
            Window.enableFinish(true);
            Window.setBusy(false);
            return false;
        }

        // Runs on each save that writes, also when no invoice number is drawn. The second run
        // below is only for a number drawn just now.
        setPaymentTerms(Window);
        // The invoice's due date follows its number.
        if (drawNumbers(newStatus == 100))
            setPaymentTerms(Window);
        modTrace::Trace(QStringLiteral("Order Number ") + m_orderNumber + QStringLiteral(",   Invoice Number ")
                        + m_invoiceNumber);

        // The rows go before the postings, which read the invoice number and date back from the
        // delivery row and take their detail from the lines recordset.
        writeRows(Window);
        if (Window.externalOrder())
            writeNote(Window);
        if (newStatus == 100) {
            writeInvoicePostings(Window);
            // Here the ledger read under the lock can be used again. False means that no line
            // moves stock, as with an order of services only, and then neither voucher nor issue
            // is written. Both steps inside use the ledger this call prepares, so it must come
            // first.
            if (prepareStockIssue(Window, Window.lines().records())) {
                writeCostOfSalesVoucher(Window);
                writeStockIssue(Window);
            }
        }
        commitTransaction();
        // The committed rows now carry these numbers, so no later failure may clear them.
        keepDrawnNumbers();
        modTrace::Trace(QStringLiteral("SALES ORDER SAVED..."));
        // The order is saved: a failure from here on says so, and the save
        // still answers true, so that nobody enters the order again.
        const auto savedButFailed = [&Window](const QString& key, const QString& english, const std::exception& e) {
            // The busy state is lifted before the box opens, and the order number fills %1, so
            // that the user can find the saved order.
            Window.setBusy(false);
            QString prompt = GetLanguageString(key, english, 0, Window.orderFormatted()) + CrLf2 + errorText(e);
            message(Window, prompt);
        };
        // Documents and afterSave have a try each: a printer that fails must not keep the window
        // from going on after the save.
        try {
            for (const int document : documentsAfterSave(newStatus, previousStatus))
                Window.PrintDocument(document);
            modTrace::Trace(QStringLiteral("...And documents printed"));
        } catch (const std::exception& e) {
            savedButFailed(QStringLiteral("OrderSave002"),
                           QStringLiteral("Order %1 has been saved, but its documents could not be produced."), e);
        }
        try {
            Window.afterSave(CloseAfterSave);
        } catch (const std::exception& e) {
            // The window stays open when afterSave fails, so its button has to work again.
            Window.enableFinish(true);
            savedButFailed(QStringLiteral("OrderSave004"),
                           QStringLiteral("Order %1 has been saved, but the window could not go on after the save."),
                           e);
        }
        return true;
    } catch (const std::exception& e) {
        QString prompt = QStringLiteral("Unable to update Order.") + CrLf2 + errorText(e);
        // The rollback comes before the box, so that the company's write lock is not held while
        // the user reads. The scope guard calls it once more on return, which then does nothing.
        const bool rolledBack = rollbackTransaction();
        Window.form().MsgBoxZq(prompt, MessageRoutine::OKOnly | MessageRoutine::Exclamation);
        Window.enableFinish(true);
        Window.setBusy(false);
        // Numbers are drawn and the note is added only after the begin. A failure before that,
        // such as one in a page check, leaves nothing of the kind to undo.
        if (rolledBack) {
            forgetDrawnNumbers();
            // The note of the failed run is typed again by the next save.
            if (m_notes)
                m_notes->CancelBatch(ado::adAffectAll);
        }
        return false;
    }
}

// Checks the stock twice: first in the open, with its messages, then silently under the write
// lock. It returns true with the transaction open, and rolls back before each false and before
// each new question. For example, the user accepts a text showing stock 12; under the lock it is
// 11, so the text differs, the transaction is rolled back, the new text is asked, and attempt 2
// compares with that one.
bool clsSalesOrderSave::beginWithStockChecked(ISalesOrderSaveWindow& Window, int NewStatus, int PreviousStatus)
{
    // May raise for a step it does not know, so it is asked before the transaction begins.
    const bool checkStock = stockCheckNeeded(NewStatus, PreviousStatus);
    const ado::RecordsetPtr& lines = Window.lines().records();
    // The check with its messages, before the transaction.
    QString accepted;
    // Skipped when no line moves stock. A shortage or a declined question ends the save here,
    // before any lock is taken.
    if (checkStock && prepareStockIssue(Window, lines)) {
        QString text;
        if (!checkStockAvailability(Window, text) || !askLowStock(Window, text, accepted))
            return false;
    }
    for (int attempt = 1;; ++attempt) {
        // Each attempt has a transaction of its own, since the one before was rolled back to let
        // the user answer.
        beginTransaction();
        // The company's write lock, known to the stock ledger so that its
        // read under the lock does not take it again.
        clsStockLedger::LockForWriting();
        // A count started since the page check refuses the save.
        if (NewStatus >= 20 && stockCountRefuses(Window, PreviousStatus, NewStatus, [this] { rollbackTransaction(); }))
            return false;
        // Without a stock check the lock alone is needed, and the save goes on in the transaction
        // just begun.
        if (!checkStock)
            return true;
        // Again, now that no other save can move the stock; the check
        // shows a message only for a shortage, so that one is looked
        // for first and reported after the rollback.
        QString text;
        // The ledger of the open check was not read under the lock, so this call makes a new one
        // and reads the stock again.
        if (!prepareStockIssue(Window, lines))
            return true;
        if (linesShort(lines)) {
            rollbackTransaction();
            // Runs after the rollback to colour the lines and report the shortage. Should it find
            // none, the code goes on to the question and another attempt.
            if (!checkStockAvailability(Window, text))
                return false;
        } else if (checkStockAvailability(Window, text) && (text.isEmpty() || text == accepted)) {
            return true;
        } else {
            rollbackTransaction();
        }
        // Asks nothing when the text is empty or already accepted; the loop then simply tries
        // again.
        if (!askLowStock(Window, text, accepted))
            return false;
        // After the fifth attempt the save gives up even if the user has just accepted the new
        // text, so two busy stations cannot keep it looping. No transaction is open at this point.
        if (attempt == StockRetries)
            raiseSaveError(
                SaveSource,
                GetLanguageString(
                    QStringLiteral("OrderSave003"),
                    QStringLiteral("The stock of the ordered products kept changing while the order was saved.")));
    }
}

// --- the pages -------------------------------------------------------------------------------------

bool clsSalesOrderSave::checkPages(ISalesOrderSaveWindow& Window)
{
    // Stops at the first page that refuses, so the user gets one message at a time, in the order
    // of Pages().
    for (const QString& page : ISalesOrderSaveWindow::Pages())
        if (!Window.checkPage(page))
            return false;
    return true;
}

// Answers whether the page may be left. A page that passes is also written into its recordset, so
// the checks are not free of effects. A page name not listed here passes.
bool clsSalesOrderSave::validatePage(ISalesOrderSaveWindow& Window, const QString& Page)
{
    Window.trace(QStringLiteral(": VOP - ") + Page);
    // Edit mode 1 passes each page unchecked and writes nothing into the recordsets.
    if (Window.EditMode() == 1)
        return true;
    if (Page == QLatin1String("OrderWho"))
        return validateWhoPage(Window);
    if (Page == QLatin1String("OrderWhere")) {
        // An empty warehouse has to be refused here, because the stock count test and the stock
        // ledger both work on the warehouse's number.
        if (Window.warehouse().isNull())
            return refuseRequired(Window, QStringLiteral("LitWarehouse"), QStringLiteral("Warehouse"));
        // A row that could not take the values keeps the page.
        return Window.deliverySource().Save();
    }
    if (Page == QLatin1String("OrderWhat"))
        return validateWhatPage(Window);
    if (Page == QLatin1String("OrderStatus"))
        return validateStatusPage(Window);
    return true;
}

bool clsSalesOrderSave::validateWhoPage(ISalesOrderSaveWindow& Window)
{
    if (!Window.customerChosen())
        return refuseRequired(Window, QStringLiteral("LitCustomer"), QStringLiteral("Customer"));
    // An empty reference passes only when the user has marked it as deliberately blank.
    if (Window.poReference().isEmpty() && !Window.poReferenceBlank()) {
        message(Window, GetLanguageString(QStringLiteral("Order0065"),
                                          QStringLiteral("P.O. Reference required or set to be blank.")));
        return false;
    }
    // The default has to be set before the header source saves, or the row would be written
    // without a method.
    if (Window.orderMethod().isNull())
        Window.setOrderMethod(999);
    return Window.headerSource().Save();
}

// Looks for missing prices, quantities, the freight account and the VAT code, and only when all
// are there calls writeLines. That call refills the recordset and removes lines without quantity
// from the grid, so it must not run for a page that is refused.
bool clsSalesOrderSave::validateWhatPage(ISalesOrderSaveWindow& Window)
{
    const clsSalesOrderLines& lines = Window.lines();
    FlexGrid& fg = lines.grid();
    const auto noLines = [&Window] {
        message(Window, GetLanguageString(QStringLiteral("Order0082"),
                                          QStringLiteral("You must enter at least one Order line.")));
        return false;
    };
    // The filler is the grid's last row: with one fixed row and the filler in row 1 there are no
    // lines.
    if (lines.fillerRow() <= fg.fixedRows())
        return noLines();
    const int priceCol = fg.colIndex(QStringLiteral("Unit_Price_Net")),
              qtyCol = fg.colIndex(QStringLiteral("Ordered_Qty"));
    Money total;
    for (int r = fg.fixedRows(); r < lines.fillerRow(); ++r) {
        // Only a blank price is refused; a typed 0 passes. A line with quantity 0 is checked too,
        // as it is removed only later by writeLines.
        if (fg.textMatrix(r, priceCol).trimmed().isEmpty()) {
            // The cell is selected and scrolled into view before the box, so the user sees which
            // line is meant.
            fg.select(r, priceCol);
            fg.showCell(r, priceCol);
            return refuseRequired(Window, QStringLiteral("LitPrice"), QStringLiteral("Price"));
        }
        total += modDatabase::BlankToCurrency(fg.textMatrix(r, qtyCol));
    }
    // Lines whose quantities are all blank or 0 would be removed by writeLines, leaving an order
    // without lines, so they count as none.
    if (total.isZero())
        return noLines();
    // Charged freight is posted at completion, so its revenue account is asked for already now. A
    // missing control row counts as a missing account; without freight the account is not looked
    // at.
    if (!Window.freightCharged().isZero()) {
        ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true);
        const QString account =
            control && !control->Eof()
                ? modDatabase::NullToString(control->Fields(QStringLiteral("Freight_Revenue_Account")).Value())
                      .trimmed()
                : QString();
        if (account.isEmpty()) {
            const QString field =
                GetLanguageString(QStringLiteral("LitFreight"), QStringLiteral("Freight")) + QStringLiteral(" - ")
                + GetLanguageString(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account"));
            QString menu = GetLanguageString(QStringLiteral("mnu0041"), QStringLiteral("Control Parameters"));
            // The menu caption carries the & of its access key, which would show up in the
            // message.
            menu.remove(u'&');
            message(Window,
                    GetLanguageString(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), 0, field)
                        + QStringLiteral(" (") + menu + QStringLiteral(")."));
            return false;
        }
    }
    if (Window.GetTotalVATCode().isEmpty()) {
        message(Window, GetLanguageString(QStringLiteral("Order0088"),
                                          QStringLiteral("Mixed Rate VAT code has not been defined.")));
        return false;
    }
    // Fills the recordset the stock check reads before the transaction. On a new order the number
    // may still be empty here; writeRows writes the lines again once it is drawn.
    writeLines(Window);
    return true;
}

// Checks the step from the stored status to the chosen one. Cancelling (-100) is lower than the
// other statuses used here, so it is handled before the rule that a status may not go down.
bool clsSalesOrderSave::validateStatusPage(ISalesOrderSaveWindow& Window)
{
    const int stored = Window.GetOrderStatus_Original();
    const int chosen = Window.GetOrderStatus_Current();
    if (chosen == -100 && stored != -100) {
        // Anything but Yes keeps the order. An order already stored as cancelled is not asked
        // again.
        if (message(Window,
                    GetLanguageString(QStringLiteral("Order0084"),
                                      QStringLiteral("Are you sure you want to Cancel this Order?")),
                    MessageRoutine::YesNo | MessageRoutine::Exclamation)
            != MessageRoutine::Yes)
            return false;
    } else {
        // A step from 10 back to 5 is refused, while staying at the same status is allowed.
        if (chosen < stored) {
            message(Window, GetLanguageString(QStringLiteral("Order0085"),
                                              QStringLiteral("The Order may not return to an earlier stage.")));
            return false;
        }
        if (chosen == 10 && Window.reviewDateEmpty())
            return refuseRequired(Window, QStringLiteral("Order0027"), QStringLiteral("Review Date"));
        if (chosen >= 20) {
            // No transaction is open yet, so no rollback is handed in. beginWithStockChecked asks
            // again under the lock, as a count can start in between.
            if (stockCountRefuses(Window, stored, chosen))
                return false;
            if (Window.despatchDateEmpty())
                return refuseRequired(Window, QStringLiteral("Order0015"), QStringLiteral("Despatch Date"));
            // For information only: the page still passes. It fits documentsAfterSave, which gives
            // no document for 20 to 20.
            if (stored == 20 && chosen == 20)
                message(Window,
                        GetLanguageString(QStringLiteral("Order0079"), QStringLiteral("The Order will remain \"%1\"."),
                                          0, Window.GetOrderStatusName(20))
                            + CrLf2
                            + GetLanguageString(QStringLiteral("Order0080"),
                                                QStringLiteral("No new Pick List will be produced.")),
                        MessageRoutine::OKOnly | MessageRoutine::Information);
        }
    }
    // Outside the branches above, so it is asked for a cancellation too.
    if (!Window.CheckCreditForStatus(stored, chosen))
        return false;
    // Asked only when 20 is jumped over: 10 to 100 asks, 10 to 20 and 20 to 100 do not.
    if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")) && stored < 20 && chosen > 20) {
        const QString q = QStringLiteral("\"");
        const QString prompt = GetLanguageString(QStringLiteral("Order0036"),
                                                 QStringLiteral("Are you sure you want to progress this Order from"))
                               + QStringLiteral(" ") + q + Window.GetOrderStatusName(stored) + q + QStringLiteral(" ")
                               + GetLanguageString(QStringLiteral("LitTo"), QStringLiteral("to")) + QStringLiteral(" ")
                               + q + Window.GetOrderStatusName(chosen) + q + QStringLiteral(" ")
                               + GetLanguageString(QStringLiteral("Order0037"), QStringLiteral("and skip the"))
                               + QStringLiteral(" ") + q + Window.GetOrderStatusName(20) + q + QStringLiteral("  ")
                               + GetLanguageString(QStringLiteral("Order0039"), QStringLiteral("stage?"));
        if (message(Window, prompt, MessageRoutine::OKCancel | MessageRoutine::Exclamation) == MessageRoutine::Cancel)
            return false;
    }
    return true;
}

// --- the transaction ---------------------------------------------------------------------------

void clsSalesOrderSave::beginTransaction()
{
    ado::Connection* c = modDatabase::GetSharedConnection();
    if (!c)
        throw LdxError(LdxError::GeneralError, SaveSource, QStringLiteral("No database connection."));
    // The old guard must be gone before the new one is made. A plain assignment would construct
    // the new guard first and destroy the old one after it, with both on the same connection for a
    // moment.
    m_transaction.reset();
    m_transaction = std::make_unique<clsTransactionGuard>(*c);
}

// Needs the transaction that beginWithStockChecked left open. Afterwards the scope guard in
// saveOrder relies on the guard no longer being open.
void clsSalesOrderSave::commitTransaction() { m_transaction->Commit(); }

// True only when this call rolled something back. It may be called at any time and more than once,
// before a begin and after a commit included.
bool clsSalesOrderSave::rollbackTransaction()
{
    if (!m_transaction || !m_transaction->IsOpen())
        return false;
    m_transaction->Rollback();
    return true;
}

// --- numbers -----------------------------------------------------------------------------------

void clsSalesOrderSave::numberFirstDelivery()
{
    // 0 stands for a delivery not yet numbered; an existing number is kept.
    if (m_orderSubId == 0)
        m_orderSubId = 1;
}

// Draws what is still missing: order number and, on completion, invoice number. The answer tells
// whether an invoice number was drawn, upon which saveOrder sets the payment terms again. It must
// run inside the transaction, so that a rollback gives up the draw.
bool clsSalesOrderSave::drawNumbers(bool Completing)
{
    if (m_orderNumber.isEmpty()) {
        modTrace::Trace(QStringLiteral("Obtain an Order/Invoice Number..."));
        // The invoice stays without a value unless the order is completed at once; then one call
        // draws both numbers.
        std::optional<QString> order = QStringLiteral("0"), invoice;
        m_orderNumber = *order;
        // The flag is set before the call that may throw. By then the member already holds "0",
        // and without the flag this would survive the rollback and pass for a real order number in
        // the next save.
        m_drewOrder = true;
        if (Completing) {
            invoice = QStringLiteral("0");
            m_invoiceNumber = *invoice;
            m_drewInvoice = true;
        }
        modLDX::AllocateOrderNumber(&order, &invoice, true);
        m_orderNumber = *order;
        if (Completing)
            m_invoiceNumber = *invoice;
        return Completing;
    }
    // The order already has its number, for example on a step from 20 to 100, so only the invoice
    // number is asked for and the order argument is null.
    if (m_invoiceNumber.isEmpty()) {
        modTrace::Trace(QStringLiteral("Obtain an Invoice Number..."));
        if (Completing) {
            std::optional<QString> invoice = QStringLiteral("0");
            m_invoiceNumber = *invoice;
            m_drewInvoice = true;
            modLDX::AllocateOrderNumber(nullptr, &invoice, true);
            m_invoiceNumber = *invoice;
            return true;
        }
    }
    // Reached when the numbers are there already or no invoice is due yet.
    return false;
}

void clsSalesOrderSave::forgetDrawnNumbers()
{
    // The rollback has undone the draw. Left in place, the number would make the next save skip
    // drawNumbers and write under a number that was never allocated. Numbers from earlier saves
    // are not touched.
    if (m_drewOrder)
        m_orderNumber.clear();
    if (m_drewInvoice)
        m_invoiceNumber.clear();
    keepDrawnNumbers();
}

// --- stock ---------------------------------------------------------------------------------------

bool clsSalesOrderSave::prepareStockIssue(ISalesOrderSaveWindow& Window, const ado::RecordsetPtr& Lines)
{
    // Gets the ledger ready for the lines and answers whether any of them moves stock. linesShort,
    // checkStockAvailability, the voucher and the issue all work on the ledger left in m_stock, so
    // this has to run before them.
    Window.trace(QStringLiteral(": SHM"));
    const int32_t warehouse = int32_t(modDatabase::NullToLong(Window.warehouse()));
    // A ledger is used again only if its stock was read under the write lock and for this
    // warehouse. One from the open check is replaced, as other saves may have moved the stock
    // since.
    if (!m_stock || !m_stock->stockReadUnderLock() || m_stock->warehouseId() != warehouse) {
        m_stock = std::make_unique<clsStockLedger>();
        m_stock->setMovementType(SalesIssueMovement);
        m_stock->setWarehouseId(warehouse);
    }
    // The clone has its own current row, so reading it does not move the recordset the save is
    // working on.
    ado::RecordsetPtr lines = Lines->Clone();
    return m_stock->StockHasMoved(*lines);
}

// True means go on. An accepted text is remembered word for word, and as it contains the stock
// figures, any change in them asks again. On Cancel the accepted text stays as it was.
bool clsSalesOrderSave::askLowStock(ISalesOrderSaveWindow& Window, QString& Text, QString& Accepted)
{
    if (Text.isEmpty() || Text == Accepted)
        return true;
    if (Window.form().MsgBoxZq(Text, MessageRoutine::OKCancel | MessageRoutine::Exclamation) == MessageRoutine::Cancel)
        return false;
    Accepted = Text;
    return true;
}

// True when a count in the warehouse forbids the save; the message has then been shown.
// BeforeMessage runs only in that case and before the box, which lets a caller inside a
// transaction roll back first.
bool clsSalesOrderSave::stockCountRefuses(ISalesOrderSaveWindow& Window, int Stored, int Chosen,
                                          const std::function<void()>& BeforeMessage)
{
    if (!modLDX::IsStockCountInProgress(int32_t(modDatabase::NullToLong(Window.warehouse()))))
        return false;
    if (BeforeMessage)
        BeforeMessage();
    // The wording follows the step: 10 to 20 would send the order to the warehouse, while 20 to 20
    // or 20 to 100 would change one already there.
    if (Stored >= Chosen || Stored >= 20)
        message(Window, GetLanguageString(
                            QStringLiteral("Order0087"),
                            QStringLiteral("This Order may not be updated whilst a Stock Count is in progress.")));
    else
        message(Window, GetLanguageString(
                            QStringLiteral("Order0086"),
                            QStringLiteral("A Stock Count is in progress.  Orders cannot be sent to the Warehouse.")));
    return true;
}

// Finds a shortage without message or colours, so it can run while the lock is held. It reads the
// lines recordset, not the grid.
bool clsSalesOrderSave::linesShort(const ado::RecordsetPtr& Lines) const
{
    // The ordered quantity per product: two lines of one product draw on one stock.
    const QStringList& stocked = m_stock->productList();
    QHash<QString, Money> ordered;
    ado::RecordsetPtr lines = Lines->Clone();
    for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
        const QString code = lines->Fields(QStringLiteral("Product_Code")).Value().toString();
        // Products the ledger does not list, such as services, have no stock to fall short of.
        if (stocked.contains(code))
            ordered[code] += Money::fromVariant(lines->Fields(QStringLiteral("Quantity")).Value());
    }
    // Two lines of 6 against a stock of 10 fit one by one, but their sum of 12 is short.
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        if (m_stock->InStock(it.key()) < it.value())
            return true;
    return false;
}

// Writes the current stock into the grid, colours the lines and collects the low-stock text. False
// means a shortage, already reported through the window; true with a filled Message means that the
// user still has to be asked. Message is added to, so it has to come in empty.
bool clsSalesOrderSave::checkStockAvailability(ISalesOrderSaveWindow& Window, QString& Message)
{
    Window.trace(QStringLiteral(": SS"));
    // prepareStockIssue must have made the ledger before.
    if (!m_stock)
        throw LdxError(91, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Object variable or With block variable not set"));
    const clsSalesOrderLines& orderLines = Window.lines();
    FlexGrid& fg = orderLines.grid();
    const int filler = orderLines.fillerRow();
    const int service = fg.colIndex(QStringLiteral("Is_Service")), code = fg.colIndex(QStringLiteral("Product_Code")),
              name = fg.colIndex(QStringLiteral("Product_Name")), qty = fg.colIndex(QStringLiteral("Ordered_Qty")),
              inStock = fg.colIndex(QStringLiteral("In_Stock"));
    const std::optional<Money> margin = stockMargin();
    // Each check first repaints every line in this colour, services included, so marks of an
    // earlier check do not stay.
    const QColor windowText = modGraphics::ToQColor(modGraphics::SystemColour(ColorWindowText));
    const auto paint = [&fg](int r, const QColor& c) {
        fg.setCell(FlexGrid::CellForeColor, r, 0, r, fg.cols() - 1, QVariant::fromValue(c));
    };
    // Two lines of one product draw on one stock: each line is checked
    // against the product's whole ordered quantity.
    QHash<QString, Money> orderedOf;
    for (int r = fg.fixedRows(); r < filler; ++r)
        if (fg.textMatrix(r, service) == QLatin1String("0"))
            orderedOf[fg.textMatrix(r, code)] += Money::fromString(fg.textMatrix(r, qty).trimmed());
    QSet<QString> warned;
    bool shortage = false;
    for (int r = fg.fixedRows(); r < filler; ++r) {
        paint(r, windowText);
        if (fg.textMatrix(r, service) != QLatin1String("0"))
            continue;
        const QString product = fg.textMatrix(r, code);
        const Money ordered = orderedOf.value(product);
        const Money stock = m_stock->InStock(product);
        fg.setTextMatrix(r, inStock, stock.toPlainString());
        if (stock >= ordered) {
            // With stock 100 and margin 20, an order of 80 passes silently, 81 to 100 warn, and
            // 101 is a shortage. Without a margin there is no warning.
            if (margin && ordered > stock - *margin) {
                paint(r, QColor(230, 128, 0));
                // Each line of the product is coloured, but the text names the product once, with
                // its whole ordered quantity.
                if (warned.contains(product))
                    continue;
                warned.insert(product);
                Message +=
                    product + QStringLiteral(" - ") + fg.textMatrix(r, name) + QStringLiteral("  (")
                    + GetLanguageString(QStringLiteral("LitStockCurrent"), QStringLiteral("Current Stock"), tsColon)
                    + QStringLiteral(" ") + units(stock) + QStringLiteral(";") + QStringLiteral("   ")
                    + GetLanguageString(QStringLiteral("POrder0013"), QStringLiteral("Ordered"), tsColon)
                    + QStringLiteral(" ") + units(ordered) + QStringLiteral(")") + CrLf;
            }
        } else {
            paint(r, QColor(230, 0, 0));
            // The stock column may be hidden; a shortage brings it up so that the user can see how
            // much is left.
            if (fg.colHidden(inStock))
                fg.setColHidden(inStock, false);
            shortage = true;
        }
    }
    // A shortage goes before any low-stock warning: there is nothing to confirm when the stock
    // cannot cover the order.
    if (shortage) {
        Window.reportStockShortage(
            GetLanguageString(QStringLiteral("Order0034"),
                              QStringLiteral("One or more Products do not have sufficient stock available."))
            + CrLf + CrLf
            + GetLanguageString(QStringLiteral("Order0035"),
                                QStringLiteral("The appropriate Order Lines have been highlighted.")));
        return false;
    }
    // Heading and question are put around the product lines only if there are any, since an empty
    // text tells the callers that nothing needs asking.
    if (!Message.isEmpty())
        Message =
            GetLanguageString(QStringLiteral("Order0051"), QStringLiteral("Low Stock Balance"), tsColon) + CrLf + CrLf
            + Message + CrLf
            + GetLanguageString(QStringLiteral("Order0052"), QStringLiteral("OK to assume the stock is available?"));
    return true;
}

// --- the rows ------------------------------------------------------------------------------------

void clsSalesOrderSave::writeRows(ISalesOrderSaveWindow& Window)
{
    // A row the source refused, or a batch it could not send, fails the save.
    const auto saveRow = [](DataBindingSource& source, const QString& table) {
        if (!source.Save())
            raiseSaveError(SaveSource, GetLanguageString(QStringLiteral("OrderSave001"),
                                                         QStringLiteral("The %1 row could not be written."), 0, table));
        if (source.SaveBatch())
            return;
        // A row changed by someone else gets its own message, as the user has to load the order
        // again rather than correct a value. Either error ends in the rollback of saveOrder.
        if (source.Recordset()->Status() & ado::adRecConcurrencyViolation)
            raiseSaveError(SaveSource,
                           GetLanguageString(QStringLiteral("MsgFieldChangedElsewhere"),
                                             QStringLiteral("%1 has been changed elsewhere."), 0,
                                             GetLanguageString(QStringLiteral("LitOrder"), QStringLiteral("Order")))
                               + CrLf2
                               + GetLanguageString(QStringLiteral("MsgItemChgDiscarded"),
                                                   QStringLiteral("Your changes have been discarded.")));
        raiseSaveError(SaveSource, GetLanguageString(QStringLiteral("OrderSave001"),
                                                     QStringLiteral("The %1 row could not be written."), 0, table));
    };
    modTrace::Trace(QStringLiteral("Save Order Header..."));
    saveRow(Window.headerSource(), QStringLiteral("Orders"));
    // Must come before the delivery row, the lines, the VAT rows and the note, which are all
    // stored under this number.
    numberFirstDelivery();
    modTrace::Trace(QStringLiteral("Save Order_Sub..."));
    saveRow(Window.deliverySource(), QStringLiteral("Order_Sub"));
    // The page check wrote these lines before the numbers were drawn. They are written anew so
    // that each carries the final order and delivery number.
    writeLines(Window);
    clsSalesOrderLines& lines = Window.lines();
    modTrace::Trace(QStringLiteral("Save Order_Sub_Lines..."));
    // Sends the deleted old lines and the added new ones together; until here they were changed
    // only in the recordset.
    lines.records()->UpdateBatch(ado::adAffectAll);
    modTrace::Trace(QStringLiteral("Save Order_Sub_VAT..."));
    // The calculator reports failure by its return value, so it is turned into an error here;
    // otherwise the order would be committed without its VAT rows.
    if (!lines.vat().SaveData(m_orderNumber, m_orderSubId, QString()))
        raiseSaveError(QStringLiteral("SaveOrder_Lines.CalcVAT"), QStringLiteral("Failed to save VAT information."));
}

// Rebuilds the lines recordset from the grid: old records are deleted, then each line with a
// quantity is added. It changes only grid and recordset, and may run repeatedly, as it does in one
// save. Sending the batch is left to writeRows.
void clsSalesOrderSave::writeLines(ISalesOrderSaveWindow& Window)
{
    Window.trace(QStringLiteral(": SO_L"));
    Window.setBusy(true);
    // Also runs when a cell or field raises an error, so the window does not stay busy.
    const auto normal = qScopeGuard([&Window] { Window.setBusy(false); });
    const clsSalesOrderLines& lines = Window.lines();
    ado::Recordset& rs = *lines.records();
    // No old record is matched with a grid row, so removed, added and reordered lines need no
    // handling of their own.
    while (rs.RecordCount() > 0) {
        rs.MoveLast();
        rs.Delete();
    }
    FlexGrid& fg = lines.grid();
    const QString company = modSession::SessionCompany();
    // The grid's columns and the recordset's fields, looked up once.
    enum Key {
        Qty,
        Code,
        Disc,
        Gross,
        Net,
        Value,
        UnitWeight,
        LineWeight,
        VATCode,
        Rate,
        VAT,
        Revenue,
        Comments,
        Group,
        Keys
    };
    // Must keep the order of the Key values, which index it.
    static const char* const gridKeys[Keys] = {"Ordered_Qty",    "Product_Code",    "Discount",    "Unit_Price_Gross",
                                               "Unit_Price_Net", "Line_Value_Net",  "Unit_Weight", "Line_Weight",
                                               "VAT_Code",       "VAT_Rate",        "VAT_Amount",  "Revenue_Account",
                                               "Comments",       "Product_Group_Id"};
    int col[Keys];
    for (int k = 0; k < Keys; ++k)
        col[k] = fg.colIndex(QString::fromLatin1(gridKeys[k]));
    const auto cell = [&fg, &col](int r, Key k) { return fg.textMatrix(r, col[k]); };
    // The lines written, bottom up as they are added, and their numbers
    // (which follow the codes of all of them).
    std::vector<Money> quantities;
    QStringList codes;
    // This pass collects a quantity for each row but a code only for rows that will be written, in
    // the same bottom-up order as the writing pass below.
    for (int r = lines.fillerRow() - 1; r >= fg.fixedRows(); --r) {
        quantities.push_back(modDatabase::BlankToCurrency(cell(r, Qty)));
        if (!quantities.back().isZero())
            codes << cell(r, Code);
    }
    // Gives one number per code, at the same position. It needs the whole list, so the records
    // cannot be numbered while they are being added.
    const std::vector<int> ids = modSalesLines::LineNumbers(codes);
    // Each field by its name the first time, by its position after that.
    enum LineField {
        FCompany,
        FOrder,
        FSub,
        FLine,
        FCode,
        FQty,
        FDisc,
        FGross,
        FNet,
        FValue,
        FUnitWeight,
        FLineWeight,
        FVATCode,
        FRate,
        FVAT,
        FRevenue,
        FComments,
        FCentre,
        FProject,
        LineFields
    };
    // Must keep the order of the LineField values; a name out of place would put values into the
    // wrong field.
    static const char* const fieldNames[LineFields] = {
        "Company",          "Order_Number",    "Order_Sub_Id", "Order_Line_Id", "Product_Code", "Quantity", "Discount",
        "Unit_Price_Gross", "Unit_Price",      "Line_Value",   "Unit_Weight",   "Line_Weight",  "VAT_Code", "VAT_Rate",
        "VAT_Amount",       "Revenue_Account", "Comments",     "Cost_Centre",   "Project"};
    int field[LineFields];
    // -2 marks a field not looked up yet, distinct from the negative result for a name that is not
    // found.
    std::fill(std::begin(field), std::end(field), -2);
    const auto set = [&rs, &field](LineField f, const QVariant& v) {
        if (field[f] == -2)
            field[f] = rs.Fields().indexOf(QString::fromLatin1(fieldNames[f]));
        if (field[f] < 0)
            rs.Fields(QString::fromLatin1(fieldNames[f])); // raises the error of an unknown field
        rs.Fields(field[f]).setValue(v);
    };
    const auto money = [](Money m) { return QVariant::fromValue(m); };
    const int costCentreRule = Window.CostCentreRule(), projectRule = Window.ProjectRule();
    // Two counters, as rows without quantity are in quantities but not in codes. With quantities
    // 2, 0 and 5 from the bottom up, line runs 0, 1, 2, while the two written lines take codes and
    // ids 0 and 1.
    size_t line = 0, added = 0;
    // Goes bottom up because removeItem moves the rows below the removed one; the rows still to be
    // visited keep their numbers.
    for (int r = lines.fillerRow() - 1; r >= fg.fixedRows(); --r) {
        const Money qty = quantities[line++];
        if (qty.isZero()) {
            fg.removeItem(r);
            continue;
        }
        const QString code = codes[qsizetype(added)];
        rs.AddNew();
        set(FCompany, company);
        set(FOrder, m_orderNumber);
        set(FSub, int(m_orderSubId));
        set(FCode, code);
        set(FQty, money(qty));
        set(FDisc, money(modDatabase::BlankToCurrency(cell(r, Disc))));
        set(FGross, moneyOrNull(cell(r, Gross)));
        set(FNet, money(modDatabase::BlankToCurrency(cell(r, Net))));
        set(FValue, money(modDatabase::BlankToCurrency(cell(r, Value))));
        set(FUnitWeight, moneyOrNull(cell(r, UnitWeight)));
        set(FLineWeight, moneyOrNull(cell(r, LineWeight)));
        set(FVATCode, cell(r, VATCode));
        set(FRate, money(modDatabase::BlankToCurrency(cell(r, Rate))));
        set(FVAT, moneyOrNull(cell(r, VAT)));
        set(FRevenue, textOrNull(cell(r, Revenue)));
        set(FComments, textOrNull(cell(r, Comments)));
        // Empty analysis codes are written as Null.
        if (costCentreRule == 3) {
            // Rule 3 takes the customer's cost centre, or the one of the control row if that is
            // empty; rule 1 takes the one of the line's product group. Other rules leave the field
            // unset.
            QString centre = Window.customerCostCentre();
            if (centre.isEmpty())
                centre = text(controlRow()->Fields(QStringLiteral("Customer_Cost_Centre")).Value()).trimmed();
            set(FCentre, textOrNull(centre));
        } else if (costCentreRule == 1) {
            set(FCentre, textOrNull(modLDX::GetProductGroupCostCentre(int32_t(cell(r, Group).toInt()))));
        }
        // Both rules take the project of the product; with other rules the field is not set.
        if (projectRule == 1 || projectRule == 2)
            set(FProject, textOrNull(modLDX::GetProductProject(code)));
        set(FLine, ids[added++]);
        rs.Update();
    }
}

// Works out the payment terms text by the control row's rule: a due date, the name of the terms,
// or a fixed literal. Rule 1 at status 5 gets the literal, not a date.
void clsSalesOrderSave::setPaymentTerms(ISalesOrderSaveWindow& Window)
{
    ado::RecordsetPtr control = controlRow();
    const int rule = int(modDatabase::NullToLong(control->Fields(QStringLiteral("PAYMENT_TERMS_RULE")).Value()));
    const QString terms = Window.customer().paymentTerms();
    if (rule == 1 && Window.GetOrderStatus_Current() != 5) {
        // Counted from the server's date, so a wrong clock on the workstation does not change it.
        // m_dueDate is set in this branch only.
        const QDate due = modLDX::GetDueDate(terms, modDatabase::GetServerDateTime());
        m_dueDate = QDateTime(due, QTime(0, 0));
        m_paymentTermsText = GetLanguageString(QStringLiteral("LitDueDate"), QStringLiteral("Due Date"), tsColon)
                             + QStringLiteral(" ") + due.toString(modAppPublic::GetQLADateFormat());
    } else if (rule == 2) {
        m_paymentTermsText = GetLanguageString(QStringLiteral("Ctrl0027"), QStringLiteral("Payment Terms"), tsColon)
                             + QStringLiteral(" ") + modLDX::GetPaymentTermsName(terms);
    } else {
        QString literal = text(control->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value());
        // Stored text is translated with false for use here; writeNote translates with true for
        // storing. Without a shared translation the text is used as it is.
        if (const clsCharTranslation* t = GetSharedCharTranslation())
            literal = t->CharTranslateStr(literal, false);
        m_paymentTermsText = literal;
    }
}

// Adds the typed note as one more row of the delivery's notes. It needs the final order and
// delivery number, so it runs after writeRows. A blank note writes nothing.
void clsSalesOrderSave::writeNote(ISalesOrderSaveWindow& Window)
{
    Window.trace(QStringLiteral(": SO_N"));
    const QString note = Window.typedNote().trimmed();
    if (note.isEmpty())
        return;
    const QString company = modSession::SessionCompany();
    const int status = Window.GetOrderStatus_Current();
    const QString table = modDatabase::OwnSchema() + QStringLiteral(".Order_Sub_Notes");
    // The condition 1=2 returns no rows, only the fields to add to. The recordset is kept for
    // later saves, which is why saveOrder cancels its batch after a rollback.
    if (!m_notes) {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("Select * From ") + table + QStringLiteral(" Where 1=2"),
                 modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
        m_notes = rs;
    }
    // The next id of the delivery's notes, read inside the save's transaction.
    const QVariant last =
        modDatabase::DBGetField(QStringLiteral("Select Max(Order_Note_Id) From ") + table
                                    + QStringLiteral(" Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
                                {company, m_orderNumber, int(m_orderSubId)});
    QString comments = note;
    if (const clsCharTranslation* t = GetSharedCharTranslation())
        comments = t->CharTranslateStr(comments, true);
    ado::Recordset& rs = *m_notes;
    rs.AddNew();
    rs.Fields(QStringLiteral("Company")).setValue(company);
    rs.Fields(QStringLiteral("Order_Number")).setValue(m_orderNumber);
    rs.Fields(QStringLiteral("Order_Sub_Id")).setValue(int(m_orderSubId));
    rs.Fields(QStringLiteral("Order_Note_Type")).setValue(1);
    // Without earlier notes the maximum is Null and the first id is 1; after a highest id of 3 it
    // is 4.
    rs.Fields(QStringLiteral("Order_Note_Id")).setValue(int(modDatabase::NullToLong(last)) + 1);
    rs.Fields(QStringLiteral("date_added")).setValue(modDatabase::GetServerDateTime());
    rs.Fields(QStringLiteral("Comments")).setValue(comments);
    rs.Fields(QStringLiteral("order_sub_status")).setValue(status);
    rs.Update();
    modTrace::Trace(QStringLiteral("Save Order_Sub_Notes..."));
    rs.UpdateBatch(ado::adAffectAll);
}

// --- what a completion writes ----------------------------------------------------------------------

void clsSalesOrderSave::writeInvoicePostings(ISalesOrderSaveWindow& Window)
{
    Window.trace(QStringLiteral(": WIP"));
    const Money total = Window.invoiceTotal();
    // An invoice of zero gets no posting at all, not even a header.
    if (total.isZero())
        return;
    clsSalesOrderLines& orderLines = Window.lines();
    const Money freight = Window.freightCharged();
    QString freightCode;
    // The posting needs a VAT code for the freight, but the calculator gives only a rate, so the
    // code is taken from the first line with that rate. With lines at 20 and 5.1 and freight at
    // 5.1, it is the second line's code. If no line matches, the error rolls back the whole save.
    if (!freight.isZero()) {
        // Rates are compared as money: a single-precision rate such as 5.1
        // has no exact binary form.
        const Money rate = Money::fromDouble(orderLines.vat().FreightRate());
        ado::RecordsetPtr lines = orderLines.records()->Clone();
        bool found = false;
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            if (Money::fromVariant(lines->Fields(QStringLiteral("VAT_Rate")).Value()) == rate) {
                freightCode = modDatabase::NullToString(lines->Fields(QStringLiteral("VAT_Code")).Value());
                found = true;
                break;
            }
        }
        if (!found)
            throw LdxError(LdxError::GeneralError, QString(),
                           QStringLiteral("Unable to locate the VAT Code for Rate ") + rate.toPlainString()
                               + QStringLiteral("."));
    }
    QString invoiceNumber;
    QDate invoiceDate;
    invoiceOfRow(*Window.deliverySource().Recordset(), invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA Postings..."));
    clsQLAInvoicePosting posting;
    // Header, detail and totals go through one posting object, in this order.
    posting.WriteHeader(1, Window.customerAccount(), Window.orderFormatted(), invoiceDate, invoiceNumber,
                        Window.poReference());
    modTrace::Trace(QStringLiteral("...Header saved..."));
    ado::RecordsetPtr lines = orderLines.records()->Clone();
    posting.WriteDetail(lines.get(), freight, freightCode, orderLines.vat().FreightAmount(), nullptr);
    modTrace::Trace(QStringLiteral("...Detail saved..."));
    posting.WriteTotals(Window.customer().destinationType(), total, Window.invoiceVAT());
    modTrace::Trace(QStringLiteral("...Totals saved."));
}

// Posts the value of the issued stock when the switch is on and the lines have a stock value. It
// uses the ledger from prepareStockIssue and the invoice number and date already written to the
// delivery row.
void clsSalesOrderSave::writeCostOfSalesVoucher(ISalesOrderSaveWindow& Window)
{
    Window.trace(QStringLiteral(": WCOS"));
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    const ado::RecordsetPtr& records = Window.lines().records();
    ado::RecordsetPtr lines = records->Clone();
    if (!m_stock->StockHasValue(*lines))
        return;
    QString invoiceNumber;
    QDate invoiceDate;
    invoiceOfRow(*Window.deliverySource().Recordset(), invoiceNumber, invoiceDate);
    modTrace::Trace(QStringLiteral("Write QLA GPV Postings..."));
    clsQLAGPVPosting posting;
    posting.WriteHeader(Window.ledgerOwner(), 1, invoiceDate, invoiceNumber, Window.orderFormatted(), 1);
    modTrace::Trace(QStringLiteral("...Header saved..."));
    // A new clone, so that the voucher does not depend on where StockHasValue left the first one.
    lines = records->Clone();
    posting.WriteCostOfSales(lines.get(), nullptr);
    modTrace::Trace(QStringLiteral("...Cost of Sales saved."));
}

void clsSalesOrderSave::writeStockIssue(ISalesOrderSaveWindow& Window)
{
    modTrace::Trace(QStringLiteral("Writing to Stock Ledger..."));
    // Order and invoice number have to be set before UpdateFromRs, which writes the movements.
    // Warehouse and movement type were set when prepareStockIssue made the ledger.
    m_stock->setOrderNumber(Window.orderFormatted());
    m_stock->setVoucherNumber(m_invoiceNumber);
    ado::RecordsetPtr lines = Window.lines().records()->Clone();
    m_stock->UpdateFromRs(*lines);
    modTrace::Trace(QStringLiteral("...Stock Ledger Saved."));
}
