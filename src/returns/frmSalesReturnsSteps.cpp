// The returns window's steps: the side bar and its tasks, showing a step
// and preparing it once, dropping the customer data, and Back / Next /
// Cancel.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnCustomer.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsBusyPointer.h"
#include "shell/modActionGuard.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

#include <optional>

using namespace returnsform;

namespace {

void readOnly(QWidget* w) { modAppPublic::EnableControl(w, false, false); }

} // namespace

// Finds the frame by object name, "frax" followed by the step's key, among the direct children of
// fraxReturn only. A frame renamed or nested deeper gives null, which ShowStep skips without a
// message.
QWidget* frmSalesReturns::stepFrame(const QString& Key) const
{
    return fraxReturn->findChild<QWidget*>(QStringLiteral("frax") + Key, Qt::FindDirectChildrenOnly);
}

// --- side bar -----------------------------------------------------------------------

void frmSalesReturns::addTasks()
{
    Tasks* tasks = tasksSideBar->tasks();
    tasks->Add(QStringLiteral("NewReturn"), lgs(QStringLiteral("ReturnTask0001"), QStringLiteral("New Sales Return")), 0,
               tbtRight, tsMenuItem);
    // Both step tasks start out of sight; the New Sales Return task brings them into view. They
    // must stay next to each other in this order, because TaskClick walks the index range from Who
    // to What.
    tasks->Add(Who, lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer")), 1, tbtRight, tsNotVisible);
    tasks->Add(What, lgs(QStringLiteral("LitProducts"), QStringLiteral("Products")), 1, tbtRight, tsNotVisible);
    if (mlngEditMode == 0)
        tasks->Add(QStringLiteral("Enquiry"), lgs(QStringLiteral("ReturnTask0051"), QStringLiteral("Returns Enquiry")), 0,
                   tbtRight, tsMenuItem);
}

void frmSalesReturns::TaskClick(Task* task)
{
    modActionGuard::Run(*this, "TaskClick", [&] {
        if (!task)
            return;
        const QString key = task->Key();
        if (key == QLatin1String("NewReturn")) {
            task->setBulletType(tbtDown);
            task->setState(tsActiveItem);
            Tasks* tasks = tasksSideBar->tasks();
            // Setting the whole range to inactive makes the step tasks visible; ShowStep then
            // marks the one being shown as active.
            for (int i = tasks->Item(Who)->Index(); i <= tasks->Item(What)->Index(); ++i)
                tasks->Item(i)->setState(tsInactive);
            ShowStep(Who);
        } else if (key == Who || key == What) {
            ShowStep(key);
        } else if (key == QLatin1String("Enquiry")) {
            // The slot is called by its name and an int argument, so renaming it or changing its
            // signature still compiles and fails only at run time.
            if (QObject* main = mainWindow())
                QMetaObject::invokeMethod(main, "mnuReturnsSub_Click", Q_ARG(int, 2));
        }
    });
}

// --- steps ----------------------------------------------------------------------------

void frmSalesReturns::ShowStep(const QString& Key)
{
    modActionGuard::Run(*this, "ShowStep", [&] {
        trace(QStringLiteral(": SS - ") + Key);
        if (Key == mstrCurrentStep)
            return;
        if (!mstrCurrentStep.isEmpty()) {
            // Only the move from Who to What is validated. A failed check returns before any task,
            // frame or button has changed, so the window stays on Who.
            if (mstrCurrentStep == Who && Key == What && !ValidateStep(Who))
                return;
            tasksSideBar->tasks()->Item(mstrCurrentStep)->setState(tsMenuItem);
            if (QWidget* frame = stepFrame(mstrCurrentStep))
                frame->hide();
        }
        PrepareStep(Key);
        cmdBack->setEnabled(Key != Who);
        // With mlngEditMode 0 one button serves as Next on Who and Finish on What. In other modes
        // its caption is left alone and it is disabled on What, where there is nothing to save.
        if (Key == Who) {
            if (mlngEditMode != 0)
                cmdNext->setEnabled(true);
            else
                cmdNext->setText(lgs(QStringLiteral("cmdNext"), QStringLiteral("&Next >")));
        } else if (mlngEditMode != 0) {
            cmdNext->setEnabled(false);
        } else {
            cmdNext->setText(lgs(QStringLiteral("cmdFinish"), QStringLiteral("&Finish")));
        }
        tasksSideBar->tasks()->Item(Key)->setState(tsActiveItem);
        if (QWidget* frame = stepFrame(Key))
            frame->show();
        // Set before events are processed below, so a handler that runs there sees the new step,
        // and a repeated ShowStep for it returns at once.
        mstrCurrentStep = Key;
        if (Key == What && !m_products->invoiceLines()) {
            // Lets the new frame paint before the lines are loaded. The events handled here may
            // also close the window, hence the test of m_unloaded before loading.
            QCoreApplication::processEvents();
            if (!m_unloaded)
                LoadInvoiceLines(CustomerAccount());
        }
    });
}

void frmSalesReturns::PrepareStep(const QString& Key)
{
    trace(QStringLiteral(": PS - ") + Key);
    if (StepReady(Key))
        return;
    // The busy pointer is made only when there is no return number, and lasts until the function
    // is left, by an exception too.
    std::optional<clsBusyPointer> busy;
    if (mstrReturnNumber.isEmpty())
        busy.emplace();
    if (Key == Who) {
        fraxReturn->show();
        // A condition that is never true fetches the columns of Returns without rows; Add then
        // supplies the one new row. A recordset already in the binding source is kept.
        if (!dbsReturn->Recordset()) {
            auto rs = std::make_shared<ado::Recordset>();
            const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Returns Where 1=2");
            modTrace::Trace(sql);
            rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
            dbsReturn->setRecordset(rs);
            dbsReturn->Add();
        }
        if (mlngEditMode != 0)
            for (QWidget* w : std::initializer_list<QWidget*>{zqddCustomer, txtCustRef, txtReturnNotes, zqnoFreightCost})
                readOnly(w);
        lockCustomerLists();
        PopulateCustomers(QString(), false);
        ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("Countries"));
        countries->setSort(QStringLiteral("Sort, Name"));
        zqddCustCountry->setRowSource(countries);
        zqddCustCountry->setColumnList(QStringLiteral("Name;Code"));
        for (ZqNumber* n : {zqnoTotalValue, zqnoTotalWeight, zqnoFreightCost, zqnoInvoiceNet, zqnoVAT, zqnoInvoiceTotal})
            n->setValue(0);
        // Set last, so an exception during the preparation leaves the step unready and the next
        // call runs it again.
        mblnReturnWhoReady = true;
    } else if (Key == What) {
        m_lines->loadLookups(mlngEditMode != 0);
        if (!mrsReturnLines)
            m_lines->openEmptyRecords();
        m_lines->refreshVAT(modSession::SessionCompany(), mstrReturnNumber);
        if (mlngEditMode != 0) {
            cmdAddToReturn->hide();
            fraxProductsAvail->hide();
            // Gives the upper pane no height and the lower one all of it: a splitter 400 high gets
            // 0 and 400.
            c1elProducts->setSizes({0, c1elProducts->height()});
            fgProductsReturned->setEditable(0);
        } else {
            LoadAvailableProducts();
        }
        m_lines->setUp();
        mblnReturnWhatReady = true;
    }
}

void frmSalesReturns::lockCustomerLists()
{
    for (ZqDropdown* dd : {zqddDeliveryAddress, zqddOrderNo, zqddInvoiceNo}) {
        readOnly(dd);
        dd->setEnabledFlag(false);
    }
}

void frmSalesReturns::ClearCustomerData()
{
    trace(QStringLiteral(": CCD"));
    m_products->clear();
    m_customer->clear();
}

// --- buttons ---------------------------------------------------------------------------

void frmSalesReturns::cmdNext_Click()
{
    // Declared outside the guarded action so the code after it can read the result; it stays false
    // unless SaveReturn returns true.
    bool saved = false;
    modActionGuard::Run(*this, "cmdNext_Click", [&] {
        trace(QStringLiteral(": cmdNext_Click"));
        if (mstrCurrentStep == Who) {
            ShowStep(What);
        } else if (mstrCurrentStep == What) {
            // Disabled before the save starts, so a second click cannot begin another one while it
            // runs.
            cmdNext->setEnabled(false);
            saved = SaveReturn(true);
        }
    });
    // Gives Finish back after a save that did not succeed. The window may have been unloaded
    // meanwhile, and a return in another edit mode keeps the button disabled as ShowStep left it.
    if (!saved && !m_unloaded && mstrCurrentStep == What && mlngEditMode == 0)
        cmdNext->setEnabled(true);
}

void frmSalesReturns::cmdBack_Click()
{
    modActionGuard::Run(*this, "cmdBack_Click", [this] {
        trace(QStringLiteral(": cmdBack_Click"));
        if (mstrCurrentStep == What)
            ShowStep(Who);
    });
}

// Drops the pending edits of the header row and clears the lines' changed mark, the two things
// cmdCancel_Click tests before asking.
void frmSalesReturns::discardChanges()
{
    dbsReturn->Cancel();
    m_lines->setChanged(false);
}

void frmSalesReturns::cmdCancel_Click()
{
    modActionGuard::Run(*this, "cmdCancel_Click", [this] {
        trace(QStringLiteral(": cmdCancel_Click"));
        // The recordset is tested first because it is null until the Who step has been prepared.
        // Changed lines alone are enough to ask, and other edit modes close without a question.
        if (mlngEditMode == 0 && ((dbsReturn->Recordset() && dbsReturn->DataChanged()) || m_lines->changed())) {
            if (LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) == MessageRoutine::No)
                return;
            discardChanges();
        }
        Unload();
    });
}
