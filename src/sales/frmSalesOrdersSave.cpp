// The save of a sales order, handed to the save part: the window's public
// members of the save's steps, what the save reads of the window and asks
// of it (ISalesOrderSaveWindow), and what follows a save.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modSession.h"
#include "shell/modPopups.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace salesform;

// --- the save's steps ----------------------------------------------------------------------------

bool frmSalesOrders::SaveOrder(bool CloseAfterSave) { return m_save->saveOrder(*this, CloseAfterSave); }

// The window passes itself along, here and in the other steps, so the save part can call back for
// values and page changes while it works.
bool frmSalesOrders::ValidateOrderPage(const QString& Page) { return m_save->validatePage(*this, Page); }

bool frmSalesOrders::PrepareStockIssue(const ado::RecordsetPtr& Lines)
{
    return m_save->prepareStockIssue(*this, Lines);
}

// Message goes on by reference, so the caller sees whatever text the save part puts in it.
bool frmSalesOrders::CheckStockAvailability(QString& Message) { return m_save->checkStockAvailability(*this, Message); }

void frmSalesOrders::SaveOrder_Lines() { m_save->writeLines(*this); }

void frmSalesOrders::SetPaymentTermsAndDueDate() { m_save->setPaymentTerms(*this); }

void frmSalesOrders::SaveOrder_Notes() { m_save->writeNote(*this); }

void frmSalesOrders::WriteInvoicePostings() { m_save->writeInvoicePostings(*this); }

void frmSalesOrders::WriteCostOfSalesVoucher() { m_save->writeCostOfSalesVoucher(*this); }

void frmSalesOrders::WriteStockIssue() { m_save->writeStockIssue(*this); }

// --- what the save reads of the window -----------------------------------------------------------

void frmSalesOrders::setBusy(bool Busy)
{
    if (Busy)
        BusyPointer();
    else
        NormalPointer();
}

void frmSalesOrders::enableFinish(bool On)
{
    // Does nothing while the window has no such button.
    if (cmdNext)
        cmdNext->setEnabled(On);
}

bool frmSalesOrders::checkPage(const QString& Page)
{
    // The page has to be set up before it is validated. The check itself goes back to the save
    // part through ValidateOrderPage, so a save that calls this passes through the window and
    // returns.
    setUpPage(Page, false, false);
    return ValidateOrderPage(Page);
}

// A Null bound value, not an empty text, is what marks a customer as not chosen.
bool frmSalesOrders::customerChosen() const { return !zqddCustomer->BoundValue().isNull(); }

QString frmSalesOrders::poReference() const { return txtPORef->text(); }

bool frmSalesOrders::poReferenceBlank() const { return optPORefBlank->isChecked(); }

QVariant frmSalesOrders::orderMethod() const { return zqddOrderMethod->BoundValue(); }

void frmSalesOrders::setOrderMethod(int Method) { zqddOrderMethod->setBoundValue(Method); }

QVariant frmSalesOrders::warehouse() const { return zqddWarehouse->BoundValue(); }

bool frmSalesOrders::reviewDateEmpty() const { return c1dReviewDate->ValueIsNull(); }

bool frmSalesOrders::despatchDateEmpty() const { return c1dDespatchDate->ValueIsNull(); }

QString frmSalesOrders::typedNote() const { return txtAddNote->text(); }

Money frmSalesOrders::invoiceTotal() const { return Money::fromVariant(zqnoInvoiceTotal->Value()); }

Money frmSalesOrders::invoiceVAT() const { return Money::fromVariant(zqnoVAT->Value()); }

Money frmSalesOrders::freightCharged() const { return modDatabase::NullToCurrency(zqnoFreightCost->Value()); }

QString frmSalesOrders::customerCostCentre() const
{
    // The delivery address's cost centre goes before the customer's. Both are trimmed, so one made
    // of spaces counts as blank. When both are blank the result is empty and the caller has to
    // deal with that.
    const QString centre = text(zqddDeliveryAddress->ColValue(QStringLiteral("Cost_Centre"))).trimmed();
    return centre.isEmpty() ? text(zqddCustomer->ColValue(QStringLiteral("Cost_Centre"))).trimmed() : centre;
}

void frmSalesOrders::reportStockShortage(const QString& Prompt)
{
    // The page is changed before the message appears, so the user reads it with the order's
    // products in view.
    GoToPage(QStringLiteral("OrderWhat"));
    message(Prompt);
}

// --- what follows a save ---------------------------------------------------------------------------

void frmSalesOrders::afterSave(bool CloseAfterSave)
{
    // The tick for another delivery wins over CloseAfterSave: the window then stays open even if
    // the caller asked to close it.
    if (chkAddDelivery->isChecked()) {
        // Cleared at once, or the next save would start yet another delivery.
        chkAddDelivery->setChecked(false);
        resetPages();
        // All pages are set up again after the reset and before the move to the address page, so
        // none still shows the delivery just saved.
        for (const QString& page : ISalesOrderSaveWindow::Pages())
            setUpPage(page, false, true);
        NormalPointer();
        GoToPage(QStringLiteral("OrderWhere"));
    } else if (CloseAfterSave) {
        // Has to come before Unload, so the lines no longer count as changed while the window
        // closes.
        m_lines->setLinesChanged(false);
        // Status, opener and the opened-existing flag are copied before Unload, because the
        // window's members may not be usable after it.
        const int status = GetOrderStatus_Current();
        // A QPointer turns null if the opener is destroyed in the meantime, which the test before
        // the callback relies on.
        const QPointer<QWidget> opener = ParentForm();
        const bool openedExisting = mlngOpenedExisting != 0;
        Unload();
        // A window opened on an existing order reports the status to its opener, and to nobody if
        // the opener is gone. Otherwise the main window's sales order menu handler is called with
        // 0.
        if (openedExisting) {
            if (opener)
                modPopups::CallBack(opener, "PopupHidden", {status});
        } else if (QWidget* main = modSession::MainWindow()) {
            modPopups::CallBack(main, "mnuSalesOrdersSub_Click", {0});
        }
    } else {
        // The window stays open on the same order, so the button has to work again for a further
        // save.
        cmdNext->setEnabled(true);
    }
    NormalPointer();
}
