// The purchase order window's navigation: the side-bar tasks, Back, Next
// and Finish, moving to a page and preparing it.

#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "purchasing/clsPurchOrderLines.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

using purchform::lgs;

namespace {

// The order of these keys is the order of the wizard. Back and Next step through it by one, and
// pageFrame, showPage and setUpPage switch on the bare positions 0 to 3, so a page added or moved
// here needs those numbers and the limits in pageIndex and cmdNext_Click changed as well.
const char* const PageKeys[] = {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"};

// One row of the side bar that opens a list: key names the task, captionKey and english go to lgs
// for its caption, and menuIndex is the argument handed to the main window's menu slot.
struct ListTask {
    const char* key;
    const char* captionKey;
    const char* english;
    int menuIndex;
};

// TaskClick tests "CreateNew" and the page keys before it searches this table, so a key here must
// differ from all of those or its row is not reached.
const ListTask ListTasks[] = {
    {"Drafts", "OrderTask0021", "Draft Orders", 2},
    {"Authorised", "POrderTask0031", "Orders Awaiting Fulfilment", 3},
    {"Enquiry", "OrderTask0051", "Order Enquiry", 5},
    {"DetailEnquiry", "OrderTask0052", "Order Detail Enquiry", 6},
};

// The window the Purchases menu's list items open.
const QString ListForm = QStringLiteral("frmPOEnquiry");

// The page's position in the wizard; -1 for another key.
int pageIndex(const QString& key)
{
    // Case is ignored, so "orderwhat" gives 2 just as "OrderWhat" does.
    for (int i = 0; i < 4; ++i)
        if (key.compare(QLatin1String(PageKeys[i]), Qt::CaseInsensitive) == 0)
            return i;
    // An empty key ends here too. showPage relies on that: while no page is current it has nothing
    // to validate or hide.
    return -1;
}


// The window that receives the list tasks: the top-level window around the MDI area where there is
// one, otherwise the session's main window. The result can be null, which TaskClick tests before
// it calls.
QObject* mainWindow()
{
    if (QMdiArea* area = modAppPublic::MdiArea())
        return area->window();
    return modSession::MainWindow();
}

} // namespace

// --- side bar -------------------------------------------------------------------

void frmPurchOrders::addTasks()
{
    Tasks* tasks = tasksSideBar->tasks();
    tasks->Add(QStringLiteral("CreateNew"), lgs("POrderTask0001", "Create a Purchase Order"), 0, tbtRight, tsMenuItem);
    // The four page tasks must be added one after another, from OrderWho to OrderStatus, because
    // TaskClick changes their state by walking the indexes between those two. They start out not
    // visible; "CreateNew" makes them inactive, and loading a stored order makes them menu items.
    tasks->Add(QStringLiteral("OrderWho"), lgs("LitSupplier", "Supplier"), 1, tbtRight, tsNotVisible);
    tasks->Add(QStringLiteral("OrderWhere"), lgs("LitDeliveryDetails", "Delivery Details"), 1, tbtRight, tsNotVisible);
    tasks->Add(QStringLiteral("OrderWhat"), lgs("LitProducts", "Products"), 1, tbtRight, tsNotVisible);
    tasks->Add(QStringLiteral("OrderStatus"), lgs("LitOrderStatus", "Order Status"), 1, tbtRight, tsNotVisible);
    // The list tasks belong to a window in edit mode 0 only; in another mode the side bar ends
    // with the pages.
    if (mlngEditMode != 0)
        return;
    // Without the list window the list tasks are shown but cannot be clicked.
    const int state = modForms::IsFormAvailable(ListForm) ? tsMenuItem : tsInactive;
    for (const ListTask& t : ListTasks)
        tasks->Add(QString::fromLatin1(t.key), lgs(t.captionKey, t.english), 0, tbtRight, state);
}

// Gives the frame for a page key, or null for an unknown key. showPage uses the result without a
// test, which holds because it has already checked both keys with pageIndex.
QWidget* frmPurchOrders::pageFrame(const QString& PageKey) const
{
    switch (pageIndex(PageKey)) {
    case 0: return fraxOrderWho;
    case 1: return fraxOrderWhere;
    case 2: return fraxOrderWhat;
    case 3: return fraxOrderStatus;
    default: return nullptr;
    }
}

// The key decides the route, in this order: start a new order, go to a page, open a list through
// the main window. A key that fits none of them does nothing.
void frmPurchOrders::TaskClick(Task* task)
{
    modActionGuard::Run(*this, "TaskClick", [&] {
        if (!task)
            return;
        const QString key = task->Key();
        trace(QStringLiteral(": TC - ") + key);
        if (key.compare(QLatin1String("CreateNew"), Qt::CaseInsensitive) == 0) {
            task->setBulletType(tbtDown);
            task->setState(tsActiveItem);
            Tasks* tasks = tasksSideBar->tasks();
            // The whole range is made inactive before showPage runs, since showPage then marks the
            // supplier task as active. The other way round, this loop would wipe out that mark.
            const int first = tasks->Item(QStringLiteral("OrderWho"))->Index();
            const int last = tasks->Item(QStringLiteral("OrderStatus"))->Index();
            for (int i = first; i <= last; ++i)
                tasks->Item(i)->setState(tsInactive);
            showPage(QStringLiteral("OrderWho"));
            return;
        }
        // Page tasks take the same road as Back and Next, so the checks on leaving a page apply to
        // a click in the side bar too.
        if (pageIndex(key) >= 0) {
            showPage(key);
            return;
        }
        for (const ListTask& t : ListTasks)
            if (key.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0) {
                // The slot is found by its name and argument type while the program runs. Renaming
                // mnuPurchOrdersSub_Click or changing its int parameter still compiles, but the
                // list tasks would then stop working.
                if (QObject* main = mainWindow())
                    QMetaObject::invokeMethod(main, "mnuPurchOrdersSub_Click", Q_ARG(int, t.menuIndex));
                return;
            }
    });
}

void frmPurchOrders::cmdBack_Click()
{
    modActionGuard::Run(*this, "cmdBack_Click", [this] {
        // Positions 0 and -1 both stop here, so Back does nothing on the first page or before a
        // page is shown. From OrderWhat (2) it goes to position 1, OrderWhere, and as that is not
        // a step forward ValidatePage is not called.
        const int i = pageIndex(mstrCurrentPage);
        if (i > 0)
            showPage(QString::fromLatin1(PageKeys[i - 1]));
    });
}

void frmPurchOrders::cmdNext_Click()
{
    modActionGuard::Run(*this, "cmdNext_Click", [this] {
        const int i = pageIndex(mstrCurrentPage);
        if (i < 0)
            return;
        // Positions 0 to 2 move on by one. On the last page the same button is Finish and saves,
        // but only in edit mode 0; in another mode a click there has no effect.
        if (i < 3)
            showPage(QString::fromLatin1(PageKeys[i + 1]));
        else if (mlngEditMode == 0)
            SaveOrder(true);
    });
}

// --- moving to a page -----------------------------------------------------------------

void frmPurchOrders::ShowPage(const QString& PageKey)
{
    // The guarded entry. Code that already runs inside a guard, such as TaskClick and the Back and
    // Next handlers, calls showPage directly, and so does loadExistingOrder, whose caller catches
    // the errors itself.
    modActionGuard::Run(*this, "ShowPage", [&] { showPage(PageKey); });
}

// Everything that can refuse the move comes first, so a refusal leaves the current page, its task
// and the buttons as they were. After that the old page is hidden, the new one prepared and shown,
// and mstrCurrentPage changed last.
void frmPurchOrders::showPage(const QString& PageKey)
{
    trace(QStringLiteral(": SP - ") + PageKey);
    const int to = pageIndex(PageKey);
    // Asking for the page already shown is no move: it is neither validated nor prepared again.
    if (to < 0 || PageKey.compare(mstrCurrentPage, Qt::CaseInsensitive) == 0)
        return;
    // The key is taken from the table so that the task lookup and mstrCurrentPage carry one
    // spelling, whatever case the caller used.
    const QString key = QString::fromLatin1(PageKeys[to]);
    const int from = pageIndex(mstrCurrentPage);
    Tasks* tasks = tasksSideBar->tasks();
    if (from >= 0) {
        // Only a step to the very next page validates the page being left. Going from 0 to 1
        // checks page 0, while going from 2 to 1 does not check page 2.
        if (to == from + 1 && !ValidatePage(mstrCurrentPage, false))
            return;
        // Leaving the products page of an editable order with status 10, in either direction,
        // first settles which status the entered receipts lead to. If the user cancels that
        // question, the page stays.
        if (from == 2 && mlngPOStatus == 10 && mlngEditMode == 0 && !settleReceipt())
            return;
        // The page left becomes clickable in the side bar. In a new order the pages not reached
        // yet therefore stay inactive until the user has been through them.
        tasks->Item(QString::fromLatin1(PageKeys[from]))->setState(tsMenuItem);
        pageFrame(mstrCurrentPage)->hide();
    }
    setUpPage(key);

    const bool readOnly = mlngEditMode == 1;
    // Once a draft has lines, the choices those lines rest on are locked: supplier and currency on
    // the first page, the Non-Stock and Own Use boxes on the second.
    const bool draftWithLines = m_lines->LineCount() > 0 && mlngPOStatus == 0;
    cmdBack->setEnabled(to != 0);
    if (to == 0 && draftWithLines) {
        modAppPublic::EnableControl(zqddSupplier, false, false);
        // A currency box that is already read-only is left as it is; only one opened for choosing
        // has to be locked here.
        if (!zqddSuppCurrency->ReadOnly())
            modAppPublic::EnableControl(zqddSuppCurrency, false, false);
    }
    if (to == 1 && draftWithLines) {
        modAppPublic::EnableControl(chkNonStock, false, true);
        modAppPublic::EnableControl(chkOwnUse, false, true);
        // The warehouse can still be changed on such a draft, but only if one has been chosen and
        // the order is not read-only.
        modAppPublic::EnableControl(zqddWarehouse, !readOnly && !modDatabase::IsNull(zqddWarehouse->BoundValue()), false);
    }
    // The two modes use the Next button differently. Read-only keeps its caption and disables it
    // on the last page; editing leaves it enabled and changes the caption to Finish there, so each
    // branch undoes only what its own mode does on page 3.
    if (to != 3) {
        if (readOnly)
            cmdNext->setEnabled(true);
        else
            cmdNext->setText(lgs("cmdNext", "&Next >"));
    } else if (readOnly) {
        cmdNext->setEnabled(false);
    } else {
        // A draft gets a fresh order date on each arrival at the status page. The time comes from
        // the server, so it does not depend on the workstation's clock.
        if (mlngPOStatus == 0)
            c1dOrderedDate->setValue(modDatabase::GetServerDateTime());
        cmdNext->setText(lgs("cmdFinish", "&Finish"));
    }
    tasks->Item(key)->setState(tsActiveItem);
    pageFrame(key)->show();
    mstrCurrentPage = key;

    // The rest only places the focus, which has no use while the window is not on screen, for
    // instance when an order is loaded before the window is shown.
    if (!isVisible())
        return;
    // Pending events, such as those of the frame just shown, are handled before a control on it is
    // given the focus.
    QCoreApplication::processEvents();
    switch (to) {
    case 0:
        if (modDatabase::IsNull(zqddSupplier->BoundValue()))
            zqddSupplier->setFocus();
        break;
    case 2:
        // Where typing starts depends on the order: the delivery note number when goods are being
        // received, the reference box for a non-stock order, otherwise the product list. A
        // read-only order has nothing to type in.
        if (!readOnly) {
            if (mlngPOStatus == 10)
                txtDelNoteNo->setFocus();
            else if (NonStock() == 1)
                txtOrigRef->setFocus();
            else
                zqddProduct->setFocus();
        }
        break;
    case 3: {
        // The current row is the chosen status, so a row of -1, one past the end or a hidden one
        // means nothing is chosen yet. The list then takes the focus for the user to choose.
        const int r = fgOrderStatus->row();
        if (r < 0 || r >= fgOrderStatus->rows() || fgOrderStatus->rowHidden(r))
            fgOrderStatus->setFocus();
        break;
    }
    default: break;
    }
}

// Turns the quantities received into the status the order will have and leaves that as the one row
// shown. Returns false only when the user cancels the question, which makes showPage stay on the
// products page.
bool frmPurchOrders::settleReceipt()
{
    // The totals are brought up to date first, because the tests below ask the lines about their
    // receipts.
    RecalcTotals();
    // With nothing received the status list keeps its rows and the user's choice.
    if (!m_lines->GoodsReceived())
        return true;
    // All rows go first, so that exactly one of 100 and 10 is brought back below.
    HideAllStatusRows();
    if (m_lines->ReceiptStatus() == 200) {
        ShowStatusRow(100);
        SelectStatus(100);
    } else if (m_lines->ReceiptStatus() == 201) {
        // Receipt status 201 needs the user's word. No means that nothing more will come, and the
        // order goes to 100 like a completed one; Yes falls through to the default and ends with
        // row 10 below.
        switch (message(lgs("POrder0111", "This order is not yet fulfilled, are you expecting any further deliveries?"),
                                  MessageRoutine::YesNoCancel | MessageRoutine::Exclamation)) {
        case MessageRoutine::Cancel: return false;
        case MessageRoutine::No:
            ShowStatusRow(100);
            SelectStatus(100);
            break;
        default: break;
        }
    }
    // If no branch above selected a row, the current one is still hidden by HideAllStatusRows. The
    // order then stays at 10, ready for further deliveries.
    const int r = fgOrderStatus->row();
    if (r < 0 || r >= fgOrderStatus->rows() || fgOrderStatus->rowHidden(r)) {
        ShowStatusRow(10);
        SelectStatus(10);
    }
    modAppPublic::EnableControl(fgOrderStatus, false, false);
    // Not editable is not enough for a list whose current row is the choice.
    fgOrderStatus->setEnabled(false);
    return true;
}

// --- preparing a page ------------------------------------------------------------------

void frmPurchOrders::SetupPage(const QString& PageKey)
{
    modActionGuard::Run(*this, "SetupPage", [&] { setUpPage(PageKey); });
}

// Gives a new order its record. The condition 1=2 matches no row but still brings the table's
// columns, so Add can create a blank row with the right fields. The batch lock type is the ADO one
// for changes that are kept until a batch update.
void frmPurchOrders::openEmptyOrder()
{
    auto rs = std::make_shared<ado::Recordset>();
    const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Purch_Orders Where 1=2");
    modTrace::Trace(sql);
    rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    dbsOrder->setRecordset(rs);
    dbsOrder->Add();
}

// Shows the statuses the order may have from where it stands. A new draft gets 10 and 0, a draft
// with a number gets -10 as well, and an order with status 10, 20, 100, -10 or -100 gets only its
// own row. loadExistingOrder adds to this for an order being received.
void frmPurchOrders::offerStatusRows()
{
    const bool numbered = !mstrPONumber.isEmpty();
    if (mlngPOStatus == 0 || mlngPOStatus == 10)
        ShowStatusRow(10);
    if (mlngPOStatus == 0)
        ShowStatusRow(0);
    if ((numbered && mlngPOStatus == 0) || mlngPOStatus == -10)
        ShowStatusRow(-10);
    for (int status : {100, 20, -100})
        if (mlngPOStatus == status)
            ShowStatusRow(status);
}

// Prepares a page once; the mblnSetup flags make later visits cheap. Each flag is set after its
// page's work, so an error on the way leaves the page to be prepared again next time. Only the
// currency part of the products page runs on every visit.
void frmPurchOrders::setUpPage(const QString& PageKey)
{
    trace(QStringLiteral(": SUP - ") + PageKey);
    const bool readOnly = mlngEditMode == 1;
    switch (pageIndex(PageKey)) {
    case 0:
        if (mblnSetupWho)
            break;
        fraxOrder->show();
        // No recordset means a new order. For a stored one loadExistingOrder has already put a
        // recordset into the binding source, even if still an empty one, and the branch below fits
        // the page to its status and mode.
        if (!dbsOrder->Recordset()) {
            lblOrderProducts->setCaption(lgs("OrderTask0013", "Which Products are on the Order"));
            openEmptyOrder();
            const bool contacts = modLDX::UserHasRight(6) && modForms::IsFormAvailable(QStringLiteral("frmBuyerContact"));
            lblContactAdd->setVisible(contacts);
            lblContactEdit->setVisible(contacts);
            FillStatusGrid();
            offerStatusRows();
        } else {
            modAppPublic::EnableControl(chkNonStock, false, true);
            modAppPublic::EnableControl(chkOwnUse, false, true);
            // Past the draft stage, or when only viewing, the order's terms are fixed: the header
            // controls are locked, the controls for adding and editing lines disappear, and a
            // plain text box takes the product list's place.
            if (readOnly || mlngPOStatus != 0) {
                for (QWidget* w : std::initializer_list<QWidget*>{zqddSupplier, zqddContact, txtSuppRef, txtSpecInst,
                                                                  c1dRequiredDate, zqddWarehouse})
                    modAppPublic::EnableControl(w, false, false);
                for (QWidget* w : std::initializer_list<QWidget*>{lblContactAdd, lblContactEdit, lblSuppEdit, cmdAdd,
                                                                  lblSuppCode, zqddProduct, txtOrigRef, lblDescription,
                                                                  txtDescription, lblOrderLimit, zqnoOrderLimit})
                    w->hide();
                zqtxtProduct->show();
            } else {
                lblOrderProducts->setCaption(lgs("OrderTask0013", "Which Products are on the Order"));
            }
            if (readOnly) {
                modAppPublic::EnableControl(zqnoFreightCost, false, false);
                fgOrderStatus->setEnabled(false);
                lblOrderProducts->setCaption(lgs("POrder0054", "These Products are Included in this Order"));
                if (mlngPOStatus != 0 && mlngPOStatus != 10)
                    c1dUpdatedDate->show();
            } else if (mlngPOStatus != 0) {
                lblOrderProducts->setCaption(lgs("POrder0055", "Which Products have you received?"));
                modAppPublic::EnableControl(zqnoFreightCost, false, false);
                lblDelNoteNo->show();
                txtDelNoteNo->show();
                chkCompleted->show();
            }
            // From these statuses on, the line editor and the totals show what was received
            // instead of what was ordered. Statuses 0 and -10 keep the ordered figures.
            if (mlngPOStatus == 10 || mlngPOStatus == 20 || mlngPOStatus == 100 || mlngPOStatus == -100) {
                zqnoReceived->show();
                zqnoReceivedTotal->show();
                // Clearing the data field unties the ordered box from the data before it is
                // hidden.
                zqnoOrdered->setDataField(QString());
                zqnoOrdered->hide();
                zqnoOrderedTotal->hide();
            }
        }
        PopulateSuppliers(QString(), false);
        if (ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("Countries"))) {
            countries->setSort(QStringLiteral("Sort, Name"));
            zqddSuppCountry->setRowSource(countries);
        }
        // The contacts depend on the supplier chosen, so they are filled after the supplier list.
        PopulateContacts();
        mblnSetupWho = true;
        break;
    case 1:
        if (mblnSetupWhere)
            break;
        // The zeros are starting values. loadExistingOrder prepares this page before it binds the
        // stored header, so the stored amounts come after them; in the opposite order the zeros
        // would overwrite the order's figures.
        for (ZqNumber* n : {zqnoOrdered, zqnoFreightCost, zqnoOrderedTotal, zqnoOrderedHome, zqnoReceivedTotal})
            n->setValue(0);
        mblnSetupWhere = true;
        break;
    case 2: {
        const QString home = purchform::HomeCurrency();
        const QString supplier = zqddSuppCurrency->Text().trimmed();
        // Worked out on each visit, because the supplier and with it the currency can change
        // between visits. With home currency GBP, a supplier in USD shows the warning and the home
        // total, while one in "gbp" hides both.
        const bool foreign = home.compare(supplier, Qt::CaseInsensitive) != 0;
        if (foreign) {
            lblCurrencyWarning->setCaption(lgs("POrder0117", "All Prices and Values are in %1", tsNone, supplier));
            lblOrderHome->setCaption(lgs("POrder0019", "Order Total %1", tsColon, home));
        }
        for (QWidget* w : std::initializer_list<QWidget*>{lblCurrencyWarning, lblOrderHome, zqnoOrderedHome})
            w->setVisible(foreign);
        if (mblnSetupWhat)
            break;
        // A stored order already has its lines recordset by now; only a new order needs the empty
        // one, opened in the same way as its header.
        if (!mrsPurchOrderLines) {
            auto rs = std::make_shared<ado::Recordset>();
            const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema()
                                + QStringLiteral(".Purch_Order_Lines Where 1=2");
            modTrace::Trace(sql);
            rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
            mrsPurchOrderLines = rs;
        }
        SetupLinesGrid();
        if (readOnly) {
            fgOrderLines->setEditable(0);
            fgOrderLines->setFocusRect(0);
        }
        mblnSetupWhat = true;
        break;
    }
    case 3:
        if (mblnSetupStatus)
            break;
        // A new order filled this list on the supplier page. A stored order fills it here, after
        // its status has been read, since the rows offered depend on that status.
        if (fgOrderStatus->rows() == 0) {
            FillStatusGrid();
            offerStatusRows();
        }
        // Without a required date the proposal is midnight at the start of the second day after
        // the server's date. The stored header is bound before this page is prepared, so a date it
        // holds is kept.
        if (c1dRequiredDate->ValueIsNull())
            c1dRequiredDate->setValue(QDateTime(modDatabase::GetServerDateTime().date().addDays(2), QTime(0, 0)));
        mblnSetupStatus = true;
        break;
    default: return;
    }
    QCoreApplication::processEvents();
}
