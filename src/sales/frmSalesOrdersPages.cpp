// The sales order window's pages: moving between them, setting each up
// once, the page checks in order, Back / Next / Cancel, the P.O. reference
// options and the customer-balance query of the status page.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Errors.h"
#include "platform/ado/RecordsetAsync.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modForms.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>

#include <algorithm>

namespace {

// The busy pointer while a set-up runs; the normal pointer after it.
struct PagePointer {
    explicit PagePointer(bool busy)
    {
        // Only the start depends on the flag; the destructor sets the normal pointer even when
        // busy was false.
        if (busy)
            frmSalesOrders::BusyPointer();
    }
    ~PagePointer() { frmSalesOrders::NormalPointer(); }
};

// Both helpers use the vertical scale, so they are meant for heights and tops, not widths.
int twips(int pixels) { return Twips::fromPixelsY(pixels); }
int pixels(int twipsValue) { return Twips::toPixelsY(twipsValue); }

} // namespace

// The page name is part of the frame's object name: "OrderWho" finds fraxOrderWho. Only direct
// children of fraxOrder are searched, and the result is null when none matches, which GoToPage
// tests.
QWidget* frmSalesOrders::pageFrame(const QString& Page) const
{
    return fraxOrder->findChild<QWidget*>(QStringLiteral("frax") + Page, Qt::FindDirectChildrenOnly);
}

// --- GoToPage -------------------------------------------------------------------

void frmSalesOrders::GoToPage(const QString& Page)
{
    // A return inside the lambda leaves the lambda only, so the early exits below end the move
    // without skipping the guard.
    modActionGuard::Run(*this, "GoToPage", [&] {
        trace(QStringLiteral(": GTOP - ") + Page);
        if (Page == mstrCurrentPage)
            return;
        if (!mstrCurrentPage.isEmpty()) {
            const QStringList& pages = ISalesOrderSaveWindow::Pages();
            const qsizetype from = pages.indexOf(mstrCurrentPage), to = pages.indexOf(Page);
            // Only a step to the very next page is checked. From index 1, going to 2 runs the
            // check, while going to 0 or 3 does not. A failed check leaves before anything has
            // changed, so the old page stays as it was.
            if (to == from + 1 && !ValidateOrderPage(mstrCurrentPage))
                return;
            if (Task* left = tasksSideBar->tasks()->Item(mstrCurrentPage))
                left->setState(tsMenuItem);
            if (QWidget* frame = pageFrame(mstrCurrentPage))
                frame->hide();
        }
        // Calls setUpPage directly and not InitialisePage, so an error ends the whole move here,
        // before mstrCurrentPage changes.
        setUpPage(Page, false, false);
        cmdBack->setEnabled(Page != QLatin1String("OrderWho"));
        if (Page != QLatin1String("OrderStatus")) {
            // In enquiry the button is switched on and off, since the last page has nowhere to go.
            // In edit mode its text changes instead, because on the last page it saves.
            if (mintEditMode != 0)
                cmdNext->setEnabled(true);
            else
                cmdNext->setText(lgs(QStringLiteral("cmdNext"), QStringLiteral("&Next >")));
        } else if (mintEditMode != 0) {
            cmdNext->setEnabled(false);
        } else {
            cmdNext->setText(lgs(QStringLiteral("cmdFinish"), QStringLiteral("&Finish")));
            // Asked for on each arrival at the status page in edit mode, so the balance belongs to
            // the customer selected at that moment.
            openAccountBalance();
        }
        tasksSideBar->tasks()->Item(Page)->setState(tsActiveItem);
        // The set-up does this only once, so it is repeated on each visit to catch a change made
        // on an earlier page.
        if (Page == QLatin1String("OrderWhat"))
            refreshDestinationType();
        if (QWidget* frame = pageFrame(Page))
            frame->show();
        // The available products are hidden for enquiries and external orders, and then the focus
        // is left alone. isVisibleTo ignores whether the window itself is on screen yet.
        if (Page == QLatin1String("OrderWhat") && fgProductsAvail->isEnabled() && fgProductsAvail->isVisibleTo(this)
            && fraxProductsAvail->isVisibleTo(this))
            fgProductsAvail->setFocus();
        // Set last, because the steps above still need the page being left.
        mstrCurrentPage = Page;
    });
}

void frmSalesOrders::openAccountBalance()
{
    m_customer->openBalance(modSession::SessionCompany(), zqddCustomer->BoundValue());
}

// Clears only the ready flag; controls and recordsets stay as they are until the next setUpPage
// call runs the set-up again. An unknown name changes nothing.
void frmSalesOrders::resetPage(const QString& Page)
{
    if (Page == QLatin1String("OrderWho"))
        mblnWhoReady = false;
    else if (Page == QLatin1String("OrderWhere"))
        mblnWhereReady = false;
    else if (Page == QLatin1String("OrderWhat"))
        mblnWhatReady = false;
    else if (Page == QLatin1String("OrderStatus"))
        mblnStatusReady = false;
}

void frmSalesOrders::resetPages()
{
    for (const QString& page : ISalesOrderSaveWindow::Pages())
        resetPage(page);
}

// --- InitialisePage ------------------------------------------------------------------

void frmSalesOrders::openEmpty(DataBindingSource* source, const QString& table)
{
    auto rs = std::make_shared<ado::Recordset>();
    // The condition is never true, so the statement brings the table's columns without rows. The
    // table name goes into the text as it stands, so callers pass fixed names.
    const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + u'.' + table + QStringLiteral(" Where 1=2");
    modTrace::Trace(sql);
    rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    source->setRecordset(rs);
    // The new row exists only in the recordset, which the batch lock keeps from writing to the
    // table at once.
    source->Add();
}

void frmSalesOrders::InitialisePage(const QString& Page, bool IsDraft, bool NewDelivery)
{
    // The entry for callers that want errors handled by the guard. Code that must see the
    // exception itself, such as loadExistingOrder, calls setUpPage directly.
    modActionGuard::Run(*this, "InitialisePage", [&] { setUpPage(Page, IsDraft, NewDelivery); });
}

void frmSalesOrders::setUpPage(const QString& Page, bool IsDraft, bool NewDelivery)
{
    {
        trace(QStringLiteral(": LDX - ") + Page);
        // A ready page is skipped even when NewDelivery is set, so its flag must first be cleared
        // through resetPage or resetPages.
        if (PageReady(Page))
            return;
        // An empty number means a new order that has not been stored; with a number, the customer
        // is fixed and its fields are locked below.
        const bool noNumber = OrderNumber().isEmpty();
        const bool readOnly = mintEditMode != 0;
        PagePointer pointer(noNumber && Page != QLatin1String("OrderWhere"));
        auto enable = [](QWidget* w, bool on) { modAppPublic::EnableControl(w, on, false); };

        if (Page == QLatin1String("OrderWho")) {
            fraxOrder->show();
            // A further delivery reads the header again by its number and keeps the lists already
            // filled, which is why the list code below is skipped for it.
            if (NewDelivery) {
                auto rs = std::make_shared<ado::Recordset>();
                const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema()
                                    + QStringLiteral(".Orders Where Company = ? And Order_Number = ?");
                modTrace::Trace(sql);
                ado::Command command(modDatabase::GetSharedConnection(), sql);
                command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0,
                                                                          modSession::SessionCompany()));
                command.Parameters().Append(
                    ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, OrderNumber()));
                rs->Open(command, ado::adOpenStatic, ado::adLockBatchOptimistic);
                dbsOrder->setRecordset(rs);
            } else if (!dbsOrder->Recordset()) {
                openEmpty(dbsOrder, QStringLiteral("Orders"));
                // A link whose pop-up is not available stays hidden.
                lblCustAdd->setVisible(modLDX::UserHasRight(4) && modForms::IsFormAvailable(QStringLiteral("frmAccountsList")));
                const bool buyers = modLDX::UserHasRight(3) && modForms::IsFormAvailable(QStringLiteral("frmBuyerContact"));
                const bool addresses = modForms::IsFormAvailable(QStringLiteral("frmAddressLines"));
                lblDelivAdd->setVisible(addresses);
                lblDelivEdit->setVisible(addresses);
                lblBuyerAdd->setVisible(buyers);
                lblBuyerEdit->setVisible(buyers);
                enable(zqddBuyer, false);
                for (ZqLabel* l : {lblBuyerAdd, lblBuyerEdit}) {
                    l->setEnabled(false);
                    l->setForeColor(SysColor::GrayText);
                }
            }
            // A clone shares the rows but has its own position. It keeps the previous delivery
            // within reach while openEmpty swaps the recordset and adds the new row, and it is
            // released straight after.
            if (NewDelivery && dbsOrderSub->Recordset())
                mrsPrevOrderSub = dbsOrderSub->Recordset()->Clone();
            if (!dbsOrderSub->Recordset() || NewDelivery)
                openEmpty(dbsOrderSub, QStringLiteral("Order_Sub"));
            if (NewDelivery)
                mrsPrevOrderSub.reset();
            if (!noNumber || NewDelivery) {
                enable(zqddCustomer, false);
                // All three conditions are needed. An order opened with status 0 in edit mode can
                // change these fields; one with status 5 cannot, since it is not passed as a
                // draft.
                const bool poChangeable = !NewDelivery && IsDraft && mintEditMode == 0;
                for (QWidget* w : std::initializer_list<QWidget*>{txtPORef, c1PODate, zqddOrderMethod})
                    enable(w, poChangeable);
                for (ZqLabel* l : {lblCustAdd, lblBuyerAdd, lblBuyerEdit})
                    l->hide();
                // The delivery address opens up only for a further delivery; for an order loaded
                // from the database it stays locked.
                enable(zqddDeliveryAddress, NewDelivery);
                const bool addresses = NewDelivery && modForms::IsFormAvailable(QStringLiteral("frmAddressLines"));
                lblDelivAdd->setVisible(addresses);
                lblDelivEdit->setVisible(addresses);
                enable(txtDeliveryAddress, NewDelivery);
            }
            if (readOnly || mblnExternalOrder) {
                zqddBuyer->hide();
                // The plain text box takes the place of the buyer list, so the name is shown
                // without a choice to make.
                txtBuyerName->move(zqddBuyer->pos());
                txtBuyerName->show();
                for (QWidget* w : std::initializer_list<QWidget*>{txtInvoiceNotes, txtDeliveryAddress, txtFAO,
                                                                  txtDeliveryNotes, zqddDeliveryMethod, zqddWarehouse,
                                                                  zqnoFreightCost})
                    enable(w, false);
            }
            if (readOnly) {
                enable(c1dDespatchDate, false);
                enable(c1dReviewDate, false);
                fgOrderStatus->setEnabled(false);
            }
            // Lists are filled on the first set-up only; a further delivery uses the rows already
            // there.
            if (!NewDelivery) {
                PopulateCustomers(QString(), false);
                ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("Countries"));
                countries->setSort(QStringLiteral("Sort, Name"));
                zqddCustCountry->setBoundColumn(QStringLiteral("Code"));
                zqddCustCountry->setColumnList(QStringLiteral("Name"));
                zqddCustCountry->setRowSource(countries);
                ado::RecordsetPtr methods = modGetRS::GetRS(QStringLiteral("Order_Methods"), false, false, ado::adLockReadOnly);
                methods->setSort(QStringLiteral("Order_Method_Id"));
                zqddOrderMethod->setBoundColumn(QStringLiteral("Order_Method_Id"));
                zqddOrderMethod->setColumnList(QStringLiteral("Order_Method_Name"));
                zqddOrderMethod->setRowSource(methods);
            }
            // Set only after the work above has succeeded, so a throw leaves the page not ready
            // and the next visit tries again. A failure in the price lookup below does not cause
            // that, as the flag is already set.
            mblnWhoReady = true;
            if (!NewDelivery) // loaded for the products page; no clone is needed here
                modGetRS::LookupRS(QStringLiteral("Product_Prices"));
        } else if (Page == QLatin1String("OrderWhere")) {
            if (!NewDelivery) {
                // Only a new order without a number loads the address list here.
                if (noNumber)
                    LoadDeliveryAddresses();
                zqddDeliveryMethod->Clear();
                zqddDeliveryMethod->setColumns(2);
                zqddDeliveryMethod->setColKey(0, QStringLiteral("Delivery_Type_Name"));
                zqddDeliveryMethod->setColKey(1, QStringLiteral("Delivery_Type"));
                zqddDeliveryMethod->setBoundColumn(QStringLiteral("Delivery_Type"));
                // The semicolon parts the two columns: the text before it is shown, and the 0
                // after it is the value bound to the delivery.
                zqddDeliveryMethod->AddItem(lgs(QStringLiteral("Order0030"), QStringLiteral("Standard")) + QStringLiteral(";0"));
                zqddDeliveryMethod->AddItem(lgs(QStringLiteral("Order0031"), QStringLiteral("Customer Collection"))
                                            + QStringLiteral(";1"));
                zqddDeliveryMethod->setColHidden(QStringLiteral("1"), true);
                zqddDeliveryMethod->setListIndex(0);

                ado::RecordsetPtr warehouses = modGetRS::GetRS(QStringLiteral("Warehouses"));
                warehouses->setFilter(QStringLiteral("Status = ") + QString::number(1));
                warehouses->setSort(QStringLiteral("Warehouse_Name"));
                zqddWarehouse->setBoundColumn(QStringLiteral("Warehouse_Id"));
                zqddWarehouse->setColumnList(QStringLiteral("Warehouse_Name"));
                zqddWarehouse->setRowSource(warehouses);
                // With at least two active warehouses and the setting on, the user may choose and
                // warehouse 1 is offered first. Otherwise the frame is hidden and the first by
                // name is taken; an empty list selects nothing.
                if (zqddWarehouse->ListCount() > 1 && modLDX::GetApplicationSetting(QStringLiteral("Warehouses Enabled"))) {
                    zqfraWarehouse->show();
                    try {
                        zqddWarehouse->setBoundValue(1);
                    } catch (const LdxError&) {
                        // No warehouse 1 among the active ones: nothing is selected.
                    }
                } else {
                    zqfraWarehouse->hide();
                    if (zqddWarehouse->ListCount() > 0)
                        zqddWarehouse->setListIndex(0);
                }
            }
            // Runs for a further delivery too, so the totals of the previous one do not carry
            // over.
            for (ZqNumber* n : {zqnoTotalValue, zqnoTotalWeight, zqnoFreightCost, zqnoInvoiceNet, zqnoVAT, zqnoInvoiceTotal})
                n->setValue(0);
            mblnWhereReady = true;
        } else if (Page == QLatin1String("OrderWhat")) {
            if (!NewDelivery)
                m_customer->refreshDestinationType(txtCustVATRegNo->text());
            // Lines already handed over by loadExistingOrder are kept; a further delivery always
            // starts with empty ones.
            if (!mrsOrderSubLines || NewDelivery)
                m_lines->openEmptyRecords();
            // Must come before refreshVAT, which is given the delivery's sub id.
            m_save->numberFirstDelivery();
            m_lines->refreshVAT(modSession::SessionCompany(), OrderNumber(), m_save->orderSubId());
            if (!NewDelivery) {
                if (readOnly || mblnExternalOrder) {
                    cmdAddToOrder->hide();
                    fraxProductsAvail->hide();
                    // The ordered lines get the full height of the splitter, as there is nothing
                    // to pick from in this case.
                    c1elProducts->setSizes({0, c1elProducts->height()});
                    fgProductsOrdered->setEditable(0);
                    modAppPublic::EnableControl(zqchkShowLinePrices, false, true);
                    zqchkShowLinePrices->hide();
                } else {
                    LoadProductsAvail();
                    const int avail = pixels(3600);
                    c1elProducts->setSizes({avail, std::max(0, c1elProducts->height() - avail)});
                }
                // An external order loads the products as well, although their frame is hidden.
                if (mblnExternalOrder)
                    LoadProductsAvail();
            }
            InitProductsOrdered(NewDelivery);
            mblnWhatReady = true;
        } else if (Page == QLatin1String("OrderStatus")) {
            // A stored order opened again cannot get another delivery from here. Otherwise the
            // Control row decides, and without such a row the box stays hidden.
            if (!noNumber && !NewDelivery) {
                chkAddDelivery->hide();
            } else {
                bool multi = false;
                if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof())
                    multi = modDatabase::NullToLong(control->Fields(QStringLiteral("Multi_Deliv_Orders")).Value()) != 0;
                chkAddDelivery->setVisible(multi);
            }
            // A further delivery selects its status among those already set up, while a first
            // set-up builds them with InitOrderStatuses.
            if (NewDelivery) {
                SelectOrderSubStatus();
                UpdateSummary();
                cmdNext->setEnabled(true);
            } else {
                InitOrderStatuses();
            }
            fraOrderSubNotes->setVisible(mblnExternalOrder);
            mblnStatusReady = true;
        }
    }
}

bool frmSalesOrders::ValidateOrder()
{
    // Stays false when the check throws, so an error is never reported as a valid order.
    bool valid = false;
    modActionGuard::Run(*this, "ValidateOrder", [&] {
        trace(QStringLiteral(": VO"));
        valid = m_save->checkPages(*this);
    });
    return valid;
}

// --- buttons ---------------------------------------------------------------------------

void frmSalesOrders::cmdNext_Click()
{
    // Stays false for a plain page change, a failed check and an exception, and in each of these
    // cases the buttons come back below.
    bool saved = false;
    modActionGuard::Run(*this, "cmdNext_Click", [&] {
        trace(QStringLiteral(": cmdNext_Click"));
        // Both buttons are off while the step runs, so a second click cannot start another move or
        // save.
        cmdNext->setEnabled(false);
        cmdBack->setEnabled(false);
        if (mstrCurrentPage == QLatin1String("OrderWho"))
            GoToPage(QStringLiteral("OrderWhere"));
        else if (mstrCurrentPage == QLatin1String("OrderWhere"))
            GoToPage(QStringLiteral("OrderWhat"));
        else if (mstrCurrentPage == QLatin1String("OrderWhat"))
            GoToPage(QStringLiteral("OrderStatus"));
        else if (mstrCurrentPage == QLatin1String("OrderStatus"))
            saved = SaveOrder(true);
    });
    // After a save, or once the window has been unloaded, the buttons are left alone.
    if (!saved && !m_unloaded) {
        cmdNext->setEnabled(true);
        cmdBack->setEnabled(true);
    }
}

// Goes one page back through GoToPage, which checks nothing in that direction, so a page with
// faulty input can still be left. On the first page nothing happens.
void frmSalesOrders::cmdBack_Click()
{
    modActionGuard::Run(*this, "cmdBack_Click", [this] {
        trace(QStringLiteral(": cmdBack_Click"));
        if (mstrCurrentPage == QLatin1String("OrderWhere"))
            GoToPage(QStringLiteral("OrderWho"));
        else if (mstrCurrentPage == QLatin1String("OrderWhat"))
            GoToPage(QStringLiteral("OrderWhere"));
        else if (mstrCurrentPage == QLatin1String("OrderStatus"))
            GoToPage(QStringLiteral("OrderWhat"));
    });
}

void frmSalesOrders::cmdCancel_Click()
{
    modActionGuard::Run(*this, "cmdCancel_Click", [this] {
        trace(QStringLiteral(": cmdCancel_Click"));
        // The delivery is looked at only when the header has a recordset. Changes to the lines are
        // kept apart and asked for separately in the next condition.
        const bool changed = dbsOrder->Recordset()
                             && (dbsOrder->DataChanged() || (dbsOrderSub->Recordset() && dbsOrderSub->DataChanged()));
        // An enquiry, or an order without changes, closes without a question.
        if (mintEditMode == 0 && (changed || m_lines->linesChanged())) {
            int answer;
            if (!OrderNumber().isEmpty()) {
                answer = LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm);
            } else {
                QString prompt = lgs(QStringLiteral("MsgCancelOrder"), QStringLiteral("Are you sure you want to cancel this Order?"));
                answer = LDXForm->MsgBoxZq(prompt, MessageRoutine::YesNo | MessageRoutine::Exclamation);
            }
            // Only No keeps the window open with its changes; any other answer goes on to discard
            // them.
            if (answer == MessageRoutine::No)
                return;
            // Pending edits are dropped and the lines flag is cleared before Unload, so nothing is
            // left marked as changed when the window closes.
            dbsOrder->Cancel();
            dbsOrderSub->Cancel();
            m_lines->setLinesChanged(false);
        }
        Unload();
    });
}

// --- P.O. reference options --------------------------------------------------------------

void frmSalesOrders::SetPORefControls()
{
    const bool changeable = mintEditMode == 0 && !mblnExternalOrder;
    // Without a reference both options can be chosen. With one, the blank option is locked and
    // unticked and the reference option is ticked, so the options cannot contradict the text.
    if (txtPORef->text().isEmpty()) {
        modAppPublic::EnableControl(optPOReference, changeable, !changeable);
        modAppPublic::EnableControl(optPORefBlank, changeable, !changeable);
    } else {
        modAppPublic::EnableControl(optPORefBlank, false, true);
        modAppPublic::EnableControl(optPOReference, changeable, !changeable);
        optPOReference->setChecked(true);
        optPORefBlank->setChecked(false);
    }
    // Read after the block above, which may just have changed the tick. While the blank option is
    // ticked, no reference can be typed.
    if (optPORefBlank->isChecked())
        modAppPublic::EnableControl(txtPORef, false, false);
    else
        modAppPublic::EnableControl(txtPORef, changeable, false);
}

// --- frames of the products page -----------------------------------------------------------

namespace {

// The grid of a products frame: the frame's height minus the grid's top
// minus 60 twips.
void fitGrid(QWidget* frame, QWidget* grid)
{
    // With 15 twips to a pixel, a frame 300 pixels high and a grid top of 20 give 4500 - 300 - 60
    // = 4140 twips, or 276 pixels. A frame too low for its grid gives a negative result, which
    // becomes height 0.
    const int h = twips(frame->height()) - twips(grid->y()) - 60;
    grid->resize(grid->width(), std::max(0, pixels(h)));
}

} // namespace

void frmSalesOrders::fraxProductsAvail_Resize() { fitGrid(fraxProductsAvail, fgProductsAvail); }

void frmSalesOrders::fraxProductsInc_Resize() { fitGrid(fraxProductsInc, fgProductsOrdered); }
