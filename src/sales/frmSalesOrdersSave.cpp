// The save of a sales order: the pages checked, stock checked, numbers
// drawn and every row, voucher and ledger row written in one transaction on
// the shared connection; after the commit the documents, then the next
// delivery or the window closed.
//
// No message box is shown while the transaction is open: the stock check
// and its low-stock question run before the begin; inside, once the
// company's write lock is held, the check runs again silently: a shortage
// now rolls back and reports it, a low-stock text other than the accepted
// one rolls back and asks again.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "core/modDatabase.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "shell/modPopups.h"

#include <QCheckBox>
#include <QHash>
#include <QPointer>
#include <QPushButton>

#include <QScopeGuard>

using namespace salesform;

namespace {

const QString SaveSource = QStringLiteral("frmSalesOrders.SaveOrder");

// How often the low-stock text may change between the question and the
// write lock before the save gives up.
constexpr int StockRetries = 5;

// MAINTAIN_ORDERS.
constexpr int RightOrders = 1;

[[noreturn]] void raiseSaveError(const QString& source, const QString& description)
{
    throw LdxError(LdxError::GeneralError, source, description);
}

} // namespace

bool frmSalesOrders::stockCountRefuses(int Stored, int Chosen, const std::function<void()>& BeforeMessage)
{
    if (!modLDX::IsStockCountInProgress(int32_t(modDatabase::NullToLong(zqddWarehouse->BoundValue()))))
        return false;
    if (BeforeMessage)
        BeforeMessage();
    if (Stored >= Chosen || Stored >= 20)
        message(lgs(QStringLiteral("Order0087"), QStringLiteral("This Order may not be updated whilst a Stock Count is in progress.")));
    else
        message(lgs(QStringLiteral("Order0086"),
                    QStringLiteral("A Stock Count is in progress.  Orders cannot be sent to the Warehouse.")));
    return true;
}

bool frmSalesOrders::linesShort() { return m_save->linesShort(mrsOrderSubLines); }

bool frmSalesOrders::askLowStock(QString& Text, QString& Accepted)
{
    if (Text.isEmpty() || Text == Accepted)
        return true;
    if (LDXForm->MsgBoxZq(Text, MessageRoutine::OKCancel | MessageRoutine::Exclamation) == MessageRoutine::Cancel)
        return false;
    Accepted = Text;
    return true;
}

bool frmSalesOrders::SaveOrder(bool CloseAfterSave)
{
    trace(QStringLiteral(": SO"));
    // A transaction still open when the save returns is rolled back.
    const auto closeTransaction = qScopeGuard([this] { m_save->rollbackTransaction(); });
    m_save->keepDrawnNumbers();
    try {
        const int newStatus = GetOrderStatus_Current();
        if (OrderNumber().isEmpty() && newStatus == -100) {
            cmdCancel_Click();
            return false;
        }
        // The orders right is checked on the write path, not only by the
        // buttons; a read-only window writes nothing.
        if (mintEditMode == 0 && !modLDX::UserHasRight(RightOrders)) {
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, lgs(QStringLiteral("LitOrder"), QStringLiteral("Order")), QString(), 0,
                                 lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
            return false;
        }
        for (const char* page : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"}) {
            setUpPage(QLatin1String(page), false, false);
            if (!ValidateOrderPage(QLatin1String(page)))
                return false;
        }
        modTrace::Trace(QStringLiteral("*** Order Validated ***"));
        BusyPointer();
        if (mintEditMode != 0) {
            afterSave(CloseAfterSave);
            return true;
        }
        cmdNext->setEnabled(false);
        modTrace::Trace(QStringLiteral("*** Saving a Sales Order"));
        const int previousStatus = GetOrderStatus_Original();
        const bool checkStock = clsSalesOrderSave::stockCheckNeeded(newStatus, previousStatus);
        const auto stop = [this] {
            cmdNext->setEnabled(true);
            NormalPointer();
            return false;
        };
        // The check with its messages, before the transaction.
        QString accepted;
        if (checkStock && PrepareStockIssue(mrsOrderSubLines)) {
            QString text;
            if (!CheckStockAvailability(text) || !askLowStock(text, accepted))
                return stop();
        }
        for (int attempt = 1;; ++attempt) {
            m_save->beginTransaction();
            // The company's write lock, known to the stock ledger so that its
            // read under the lock does not take it again.
            clsStockLedger::LockForWriting();
            // A count started since the page check refuses the save.
            if (newStatus >= 20 && stockCountRefuses(previousStatus, newStatus, [this] { m_save->rollbackTransaction(); }))
                return stop();
            if (!checkStock)
                break;
            // Again, now that no other save can move the stock; the check
            // shows a message only for a shortage, so that one is looked
            // for first and reported after the rollback.
            QString text;
            if (PrepareStockIssue(mrsOrderSubLines)) {
                if (linesShort()) {
                    m_save->rollbackTransaction();
                    if (!CheckStockAvailability(text))
                        return stop();
                } else if (CheckStockAvailability(text) && (text.isEmpty() || text == accepted)) {
                    break;
                } else {
                    m_save->rollbackTransaction();
                }
            } else {
                break;
            }
            if (!askLowStock(text, accepted))
                return stop();
            if (attempt == StockRetries)
                raiseSaveError(SaveSource, lgs(QStringLiteral("OrderSave003"),
                                               QStringLiteral("The stock of the ordered products kept changing while the order was saved.")));
        }

        SetPaymentTermsAndDueDate();
        // The invoice's due date follows its number.
        if (m_save->drawNumbers(newStatus == 100))
            SetPaymentTermsAndDueDate();
        modTrace::Trace(QStringLiteral("Order Number ") + OrderNumber() + QStringLiteral(",   Invoice Number ")
                        + InvoiceNumber());

        // A row the source refused, or a batch it could not send, fails the save.
        const auto saveRow = [this](DataBindingSource* source, const QString& table) {
            if (!source->Save())
                raiseSaveError(SaveSource, lgs(QStringLiteral("OrderSave001"), QStringLiteral("The %1 row could not be written."), 0, table));
            if (source->SaveBatch())
                return;
            if (source->Recordset()->Status() & ado::adRecConcurrencyViolation)
                raiseSaveError(SaveSource, lgs(QStringLiteral("MsgFieldChangedElsewhere"), QStringLiteral("%1 has been changed elsewhere."),
                                      0, lgs(QStringLiteral("LitOrder"), QStringLiteral("Order")))
                                      + CrLf2
                                      + lgs(QStringLiteral("MsgItemChgDiscarded"), QStringLiteral("Your changes have been discarded.")));
            raiseSaveError(SaveSource, lgs(QStringLiteral("OrderSave001"), QStringLiteral("The %1 row could not be written."), 0, table));
        };
        modTrace::Trace(QStringLiteral("Save Order Header..."));
        saveRow(dbsOrder, QStringLiteral("Orders"));
        m_save->numberFirstDelivery();
        modTrace::Trace(QStringLiteral("Save Order_Sub..."));
        saveRow(dbsOrderSub, QStringLiteral("Order_Sub"));
        SaveOrder_Lines();
        modTrace::Trace(QStringLiteral("Save Order_Sub_Lines..."));
        mrsOrderSubLines->UpdateBatch(ado::adAffectAll);
        modTrace::Trace(QStringLiteral("Save Order_Sub_VAT..."));
        if (!m_lines->vat().SaveData(OrderNumber(), m_save->orderSubId(), QString()))
            raiseSaveError(QStringLiteral("SaveOrder_Lines.CalcVAT"), QStringLiteral("Failed to save VAT information."));
        if (mblnExternalOrder)
            SaveOrder_Notes();
        if (newStatus == 100) {
            WriteInvoicePostings();
            if (PrepareStockIssue(mrsOrderSubLines)) {
                WriteCostOfSalesVoucher();
                WriteStockIssue();
            }
        }
        m_save->commitTransaction();
        m_save->keepDrawnNumbers();
        modTrace::Trace(QStringLiteral("SALES ORDER SAVED..."));
        // The order is saved: a failure from here on says so, and the save
        // still answers true, so that nobody enters the order again.
        const auto savedButFailed = [this](const QString& key, const QString& text, const std::exception& e) {
            const auto* error = dynamic_cast<const LdxError*>(&e);
            NormalPointer();
            message(lgs(key, text, 0, OrderFormatted()) + CrLf2 + QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
                    + (error ? error->description() : QString::fromLocal8Bit(e.what())));
        };
        try {
            printSavedDocuments(newStatus, previousStatus);
        } catch (const std::exception& e) {
            savedButFailed(QStringLiteral("OrderSave002"), QStringLiteral("Order %1 has been saved, but its documents could not be produced."), e);
        }
        try {
            afterSave(CloseAfterSave);
        } catch (const std::exception& e) {
            if (cmdNext)
                cmdNext->setEnabled(true);
            savedButFailed(QStringLiteral("OrderSave004"),
                           QStringLiteral("Order %1 has been saved, but the window could not go on after the save."), e);
        }
        return true;
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const LdxError*>(&e);
        QString prompt = QStringLiteral("Unable to update Order.") + CrLf2
                         + QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
                         + (error ? error->description() : QString::fromLocal8Bit(e.what()));
        const bool rolledBack = m_save->rollbackTransaction();
        LDXForm->MsgBoxZq(prompt, MessageRoutine::OKOnly | MessageRoutine::Exclamation);
        if (cmdNext)
            cmdNext->setEnabled(true);
        NormalPointer();
        if (rolledBack) {
            m_save->forgetDrawnNumbers();
            // The note of the failed run is typed again by the next save.
            m_save->cancelNotes();
        }
        return false;
    }
}

void frmSalesOrders::printSavedDocuments(int NewStatus, int PreviousStatus)
{
    if (NewStatus == 20 && PreviousStatus < 20) {
        PrintDocument(5);
    } else if (NewStatus == 5) {
        PrintDocument(1);
    } else if (NewStatus == 100) {
        PrintDocument(1);
        PrintDocument(2);
    }
    modTrace::Trace(QStringLiteral("...And documents printed"));
}

void frmSalesOrders::afterSave(bool CloseAfterSave)
{
    if (chkAddDelivery->isChecked()) {
        chkAddDelivery->setChecked(false);
        resetPages();
        for (const char* page : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"})
            setUpPage(QLatin1String(page), false, true);
        NormalPointer();
        GoToPage(QStringLiteral("OrderWhere"));
    } else if (CloseAfterSave) {
        m_lines->setLinesChanged(false);
        const int status = GetOrderStatus_Current();
        const QPointer<QWidget> opener = ParentForm();
        const bool openedExisting = mlngOpenedExisting != 0;
        Unload();
        if (openedExisting) {
            if (opener)
                modPopups::CallBack(opener, "PopupHidden", {status});
        } else if (QWidget* main = modSession::MainWindow()) {
            modPopups::CallBack(main, "mnuSalesOrdersSub_Click", {0});
        }
    } else {
        cmdNext->setEnabled(true);
    }
    NormalPointer();
}
