// The pages of the sales order window: navigation by side bar and buttons,
// the page set-ups, the balance query, the P.O. reference options, the
// close request and Cancel, and errors during set-up.

#include "FakeWindow.h"
#include "SalesSession.h"
#include "StoredOrder.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

using salestest::SalesSession;
using salestest::ScriptedOrderWindow;
using salestest::setSwitch;
using salestest::settle;
using salestest::taskState;

// Drives the sales order window inside a SalesSession and compares the page shown, the side bar
// states, the trace and the questions asked. Most tests start with newOrder and then move with
// cmdNext_Click, cmdBack_Click or TaskClick, the same handlers for every table row. The session
// comes before the window in each test, as it supplies the database, the trace and the scripted
// answers to message boxes. ScriptedOrderWindow takes the result of a page check from pageAnswers,
// passes when none is queued, and records the checks and saves; tests of the window's own
// behaviour on closing use frmSalesOrders directly.
class SalesOrderPages : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderPages);

// Loads the window and clicks the NewOrder task, which leads to the customer page. The window is
// not shown, so the tests ask isHidden: in Qt, isVisible would be false for every child of a
// window that is not on screen.
void newOrder(frmSalesOrders& w)
{
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
}

// These keys serve both as side bar tasks and as the page names that CurrentPage returns. They
// stand in the order in which Next walks through the pages.
const QString Who = QStringLiteral("OrderWho"), Where = QStringLiteral("OrderWhere"), What = QStringLiteral("OrderWhat"),
              Status = QStringLiteral("OrderStatus");

TEST_P(SalesOrderPages, CreateASalesOrderShowsTheCustomerPage)
{
    SalesSession s(GetParam());
    ldxtest::RegisterFakeWindow(QStringLiteral("frmAccountsList"));
    ldxtest::RegisterFakeWindow(QStringLiteral("frmBuyerContact"));
    frmSalesOrders w;
    newOrder(w);
    EXPECT_EQ(w.CurrentPage(), Who);
    EXPECT_FALSE(w.fraxOrder->isHidden());
    EXPECT_FALSE(w.fraxOrderWho->isHidden());
    // Two tasks are active at once: the NewOrder entry and the task of the page on show.
    EXPECT_EQ(taskState(w, QStringLiteral("NewOrder")), tsActiveItem);
    EXPECT_EQ(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder"))->BulletType(), tbtDown);
    EXPECT_EQ(taskState(w, Who), tsActiveItem);
    for (const QString& p : {Where, What, Status})
        EXPECT_EQ(taskState(w, p), tsInactive);
    EXPECT_FALSE(w.cmdBack->isEnabled());
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
    // An empty header and delivery row, added.
    ASSERT_TRUE(w.dbsOrder->Recordset());
    ASSERT_TRUE(w.dbsOrderSub->Recordset());
    // Both rows are still being added, yet the new header already counts as one record.
    EXPECT_EQ(w.dbsOrder->EditMode(), ZqDataAdding);
    EXPECT_EQ(w.dbsOrderSub->EditMode(), ZqDataAdding);
    EXPECT_EQ(w.dbsOrder->Recordset()->RecordCount(), 1);
    // The administrator holds rights 3 and 4; the buyer links wait for a customer.
    EXPECT_FALSE(w.lblCustAdd->isHidden());
    EXPECT_FALSE(w.lblBuyerAdd->isHidden());
    EXPECT_FALSE(w.lblBuyerAdd->Enabled());
    EXPECT_FALSE(w.lblBuyerEdit->Enabled());
    EXPECT_TRUE(w.zqddOrderMethod->ListCount() > 0);
    EXPECT_TRUE(w.zqddCustCountry->ListCount() > 0);
    // The prices are in the cache while the customer page is on show, before the products page has
    // been opened.
    EXPECT_TRUE(modGetRS::IsCached(QStringLiteral("Product_Prices")));
    EXPECT_EQ(s.traced(QStringLiteral(": GTOP - OrderWho")).size(), 1);
    EXPECT_EQ(s.traced(QStringLiteral(": LDX - OrderWho")).size(), 1);
}

// Without the rights the links are hidden altogether. This differs from the administrator's new
// order, where the buyer links are shown but disabled until a customer is chosen.
TEST_P(SalesOrderPages, LinksFollowTheUsersRights)
{
    // LHO (user 5) holds none of the rights.
    SalesSession s(GetParam(), 5, 3);
    frmSalesOrders w;
    newOrder(w);
    EXPECT_TRUE(w.lblCustAdd->isHidden());
    EXPECT_TRUE(w.lblBuyerAdd->isHidden());
    EXPECT_TRUE(w.lblBuyerEdit->isHidden());
}

// One action and the state it must leave behind. An empty validated list means that the step must
// not check any page at all.
struct NavStep {
    // The text after the five characters "task:" is the key of the side bar task to click.
    const char* action; // "next", "back", "task:<key>"
    const char* page;   // the page shown afterwards
    std::vector<const char*> validated; // pages checked by this step
    // Set this only on a step that checks a page: the queued refusal is not cleared between steps
    // and would otherwise be left for a later one.
    bool refuse = false;                 // the check of this step fails
};

// The steps run in order on one window, each starting from the page where the one before ended;
// the first starts on the customer page.
struct NavCase {
    const char* name;
    std::vector<NavStep> steps;
};

// A page is checked only on a move to the page directly after it, whether by Next or by the side
// bar. From OrderWho, the task OrderWhere checks OrderWho and stays there if refused, while the
// task OrderStatus jumps over two pages and checks nothing. Moves backwards are not checked
// either.
TEST_P(SalesOrderPages, NavigationTable)
{
    // The second "back" in "Back never validates" is pressed on the first page and must simply
    // stay there.
    const std::vector<NavCase> cases = {
        {"Next validates the page left",
         {{"next", "OrderWhere", {"OrderWho"}}, {"next", "OrderWhat", {"OrderWhere"}},
          {"next", "OrderStatus", {"OrderWhat"}}}},
        {"a refused page stays", {{"next", "OrderWho", {"OrderWho"}, true}, {"next", "OrderWhere", {"OrderWho"}}}},
        {"Back never validates",
         {{"next", "OrderWhere", {"OrderWho"}}, {"back", "OrderWho", {}}, {"back", "OrderWho", {}}}},
        {"side bar skip is not validated",
         {{"task:OrderStatus", "OrderStatus", {}}, {"task:OrderWho", "OrderWho", {}}, {"task:OrderWhat", "OrderWhat", {}}}},
        {"side bar to the next page is validated",
         {{"task:OrderWhere", "OrderWho", {"OrderWho"}, true}, {"task:OrderWhere", "OrderWhere", {"OrderWho"}}}},
        {"the same page again does nothing", {{"task:OrderWho", "OrderWho", {}}}},
        {"Create a Sales Order returns to the customer page",
         {{"next", "OrderWhere", {"OrderWho"}}, {"task:NewOrder", "OrderWho", {}}}},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own session and window, so that neither task states nor queued
        // answers carry over.
        SalesSession s(GetParam());
        ScriptedOrderWindow w;
        newOrder(w);
        for (const NavStep& step : c.steps) {
            SCOPED_TRACE(step.action);
            // Emptied before every step, so that the comparison below sees only the checks of this
            // step and not those of earlier ones.
            w.validated.clear();
            if (step.refuse)
                w.pageAnswers.push_back(false);
            // For "task:OrderWhat", mid(5) further down leaves the key "OrderWhat"; the words
            // "next" and "back" are matched whole.
            const QString action = QString::fromLatin1(step.action);
            if (action == QLatin1String("next"))
                w.cmdNext_Click();
            else if (action == QLatin1String("back"))
                w.cmdBack_Click();
            else
                w.TaskClick(w.tasksSideBar->tasks()->Item(action.mid(5)));
            EXPECT_EQ(w.CurrentPage(), QString::fromLatin1(step.page));
            QStringList want;
            for (const char* p : step.validated)
                want << QString::fromLatin1(p);
            EXPECT_EQ(w.validated, want);
            // This holds after a refused step as well, since the user has to be able to press Next
            // again.
            EXPECT_TRUE(w.cmdNext->isEnabled());
            EXPECT_FALSE(w.pageFrame(QString::fromLatin1(step.page))->isHidden());
            // Exactly one of the four page frames may be showing, so the other three are checked
            // as hidden.
            for (const QString& p : {Who, Where, What, Status}) {
                if (p != QLatin1String(step.page)) {
                    EXPECT_TRUE(w.pageFrame(p)->isHidden()) << p.toStdString();
                }
            }
            EXPECT_EQ(taskState(w, QString::fromLatin1(step.page)), tsActiveItem);
        }
        // The scripted refusals bring up no message, so any question here would come from the
        // navigation itself.
        EXPECT_TRUE(s.answerer.asked.empty());
    }
}

// A page task goes from inactive to active when its page is shown and to clickable when the page
// is left. After two moves forward, Who and Where are clickable, What is active and Status, not
// yet visited, is inactive.
TEST_P(SalesOrderPages, PageTasksBecomeClickableOnceLeft)
{
    SalesSession s(GetParam());
    ScriptedOrderWindow w; // every page passes
    newOrder(w);
    w.cmdNext_Click();
    w.cmdNext_Click();
    EXPECT_EQ(taskState(w, Who), tsMenuItem);
    EXPECT_EQ(taskState(w, Where), tsMenuItem);
    EXPECT_EQ(taskState(w, What), tsActiveItem);
    EXPECT_EQ(taskState(w, Status), tsInactive);
    w.cmdNext_Click();
    // The caption changes to Finish on the last page of an editable order and must change back
    // when the page is left.
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Finish"));
    w.cmdBack_Click();
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
    // Leaving a page by Back makes its task clickable just as leaving it by Next does.
    EXPECT_EQ(taskState(w, Status), tsMenuItem);
    // "Create a Sales Order" returns to the customer page: the page left
    // stays clickable, the other page tasks become inactive.
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    EXPECT_EQ(w.CurrentPage(), Who);
    EXPECT_EQ(taskState(w, Who), tsActiveItem);
    EXPECT_EQ(taskState(w, What), tsMenuItem);
    EXPECT_EQ(taskState(w, Where), tsInactive);
    EXPECT_EQ(taskState(w, Status), tsInactive);
    // Clicked again on the customer page: every page task inactive, the page stays.
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    EXPECT_EQ(w.CurrentPage(), Who);
    for (const QString& p : {Who, Where, What, Status})
        EXPECT_EQ(taskState(w, p), tsInactive) << p.toStdString();
}

// Set-up belongs to the first visit. Running it again would overwrite the user's choice and
// replace the order lines, so the test changes a choice, goes back and forth, and then looks for
// both.
TEST_P(SalesOrderPages, APageIsSetUpOnceAndKeepsTheUsersChoices)
{
    SalesSession s(GetParam());
    ScriptedOrderWindow w; // every page passes
    newOrder(w);
    w.cmdNext_Click();
    ASSERT_EQ(w.zqddDeliveryMethod->ListCount(), 2);
    EXPECT_EQ(w.zqddDeliveryMethod->Text(), QStringLiteral("Standard"));
    // Index 1 is the second entry, Customer Collection. It differs from the preset Standard, so a
    // repeated set-up would show.
    w.zqddDeliveryMethod->setListIndex(1);
    w.cmdNext_Click();
    // The pointer is kept to compare identity later: a newly built recordset would also have no
    // rows, and its count alone would not give it away.
    const ado::RecordsetPtr lines = w.mrsOrderSubLines;
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->RecordCount(), 0);
    EXPECT_EQ(w.OrderSubId(), 1);
    ASSERT_TRUE(w.CalcVAT);
    // The five moves from here show Where, What, Where, Who and Where. With the first visit above,
    // that makes the four visits to Where counted at the end.
    w.cmdBack_Click();
    w.cmdNext_Click();
    w.cmdBack_Click();
    w.cmdBack_Click();
    w.cmdNext_Click();
    EXPECT_EQ(w.zqddDeliveryMethod->Text(), QStringLiteral("Customer Collection"));
    EXPECT_EQ(w.mrsOrderSubLines, lines);
    // A page stays ready after it has been left; the status page was never reached and so is not
    // ready.
    for (const QString& p : {Who, Where, What})
        EXPECT_TRUE(w.PageReady(p));
    EXPECT_FALSE(w.PageReady(Status));
    // Each page was set up once, whatever the visits.
    EXPECT_EQ(s.traced(QStringLiteral("Select * From KVN.Order_Sub_Lines Where 1=2")).size(), 1);
    EXPECT_EQ(s.traced(QStringLiteral("Select * From KVN.Orders Where 1=2")).size(), 1);
    // Four visits (consecutive repeats of a trace line are written once, counted).
    EXPECT_EQ(s.traced(QStringLiteral(": LDX - OrderWhere")).size(), 4);
}

// The warehouse frame shows only with the switch on and more than one active warehouse. The preset
// choice is made even while the frame is hidden: warehouse 1 if it is active, otherwise the only
// active one. With 1 inactive and several others active, nothing is preset.
TEST_P(SalesOrderPages, WarehouseFrameBySwitchAndActiveWarehouses)
{
    struct Case {
        const char* name;
        bool enabled;
        std::vector<int> inactive;
        bool frameShown;
        QString chosen;
    };
    // Taking warehouse 1 out leaves Hannover as the only active one, so it is chosen and the frame
    // is hidden. The last case also activates warehouse 3, which makes two active warehouses
    // without number 1: the frame shows and the choice is empty.
    const std::vector<Case> cases = {
        {"two active, switch on", true, {}, true, QStringLiteral("Hamburg Central Warehouse")},
        {"switch off", false, {}, false, QStringLiteral("Hamburg Central Warehouse")},
        {"one active", true, {1}, false, QStringLiteral("Hannover Branch")},
        {"no warehouse 1 among several", true, {1}, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        setSwitch(s.db(), "Warehouses Enabled", c.enabled ? 1 : 0);
        // The changes are made before the window exists, so that its page set-up already finds
        // them.
        for (int id : c.inactive)
            s.db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE Warehouse_Id = ?")
                            .arg(s.db().tableName(QStringLiteral("KVN.Warehouses"))),
                        {id});
        // One side has to be a std::string: comparing two char pointers would compare addresses,
        // not the text.
        if (c.name == std::string("no warehouse 1 among several"))
            s.db().exec(QStringLiteral("UPDATE %1 SET Status = 1 WHERE Warehouse_Id = 3")
                            .arg(s.db().tableName(QStringLiteral("KVN.Warehouses"))));
        ScriptedOrderWindow w; // every page passes
        newOrder(w);
        w.cmdNext_Click();
        EXPECT_EQ(!w.zqfraWarehouse->isHidden(), c.frameShown);
        EXPECT_EQ(w.zqddWarehouse->Text(), c.chosen);
        // With no lines yet the three totals are zero; they are compared as Money, whatever type
        // the control's variant holds.
        for (ZqNumber* n : {w.zqnoTotalValue, w.zqnoFreightCost, w.zqnoInvoiceTotal})
            EXPECT_EQ(Money::fromVariant(n->Value()), Money());
        EXPECT_TRUE(s.answerer.asked.empty());
    }
}

// The status page is reached in two ways, because the state of Next depends on the way taken:
// disabled after a click in the side bar, enabled after Next.
TEST_P(SalesOrderPages, ReadOnlyWindowNextOnTheStatusPage)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100, QStringLiteral("26000001"));
    ScriptedOrderWindow w;
    // The last argument, 1, opens the order read-only; the printing test passes 0 there to be able
    // to complete its order.
    ASSERT_TRUE(w.OpenExistingOrder(QStringLiteral("26000001"), 1, 1));
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    // Through the side bar: Next is disabled on the status page.
    w.TaskClick(w.tasksSideBar->tasks()->Item(Status));
    EXPECT_EQ(w.CurrentPage(), Status);
    EXPECT_FALSE(w.cmdNext->isEnabled());
    // The caption does not change to Finish here, unlike on the status page of an editable order.
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
    EXPECT_FALSE(w.AccountBalance()); // no balance query in a read-only window
    EXPECT_TRUE(w.chkAddDelivery->isHidden());
    EXPECT_FALSE(w.fgOrderStatus->isEnabled());
    // Reached with Next: enabled, and pressing it saves nothing.
    w.cmdBack_Click();
    w.cmdNext_Click();
    EXPECT_TRUE(w.cmdNext->isEnabled());
    w.cmdNext_Click();
    // The press is recorded as exactly one save request, with true. The page then stays where it
    // is and both buttons can be used again.
    EXPECT_EQ(w.saves, QList<bool>{true});
    EXPECT_EQ(w.CurrentPage(), Status);
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_TRUE(w.cmdBack->isEnabled());
    // The products page of a read-only window shows only the lines.
    EXPECT_TRUE(w.fraxProductsAvail->isHidden());
    EXPECT_TRUE(w.cmdAddToOrder->isHidden());
    EXPECT_TRUE(w.zqchkShowLinePrices->isHidden());
    // The buyer's name appears in a plain text box in place of the drop-down.
    EXPECT_TRUE(w.zqddBuyer->isHidden());
    EXPECT_FALSE(w.txtBuyerName->isHidden());
    EXPECT_TRUE(w.txtFAO->isReadOnly());
}

// Both values of the setting are tried, so the check box has to follow it and cannot pass by being
// always shown or always hidden.
TEST_P(SalesOrderPages, StatusPageOffersAnotherDeliveryByTheCompanySetting)
{
    for (const int multi : {0, 1}) {
        SCOPED_TRACE(multi);
        SalesSession s(GetParam());
        s.db().exec(QStringLiteral("UPDATE %1 SET Multi_Deliv_Orders = ? WHERE Company = '001'")
                        .arg(s.db().tableName(QStringLiteral("KVN.Control"))),
                    {multi});
        frmSalesOrders w;
        newOrder(w);
        w.TaskClick(w.tasksSideBar->tasks()->Item(Status));
        EXPECT_EQ(!w.chkAddDelivery->isHidden(), multi == 1);
        EXPECT_TRUE(w.fraOrderSubNotes->isHidden());
    }
}

// --- the balance query ---------------------------------------------------------------------

// A customer list of the one account (any text), taken by code.
void chooseAccount(frmSalesOrders& w, const QString& account)
{
    // The columns and their keys are set before the row is added, since the row's text is split at
    // semicolons and filled in by position. "Customer;1000100;" gives the name Customer, the
    // account 1000100 and an empty cost centre. An account that itself contains a semicolon would
    // therefore spill into the next column.
    w.zqddCustomer->Clear();
    w.zqddCustomer->setColumns(3);
    w.zqddCustomer->setColKey(0, QStringLiteral("Account_Name"));
    w.zqddCustomer->setColKey(1, QStringLiteral("Account"));
    w.zqddCustomer->setColKey(2, QStringLiteral("Cost_Centre"));
    w.zqddCustomer->setBoundColumn(QStringLiteral("Account"));
    w.zqddCustomer->AddItem(QStringLiteral("Customer;") + account + u';');
    // Looks the value up in the bound column, Account, so the row has to be in the list by now.
    w.zqddCustomer->setBoundValue(account);
}

// The query runs in the background, so the status page can be entered again while an earlier one
// is still open. The second visit must get a recordset of its own, and the first must be finished
// and closed by then.
TEST_P(SalesOrderPages, BalanceQueryOpenedTwiceWaitsForTheFirst)
{
    SalesSession s(GetParam());
    ScriptedOrderWindow w; // every page passes
    newOrder(w);
    chooseAccount(w, QStringLiteral("1000100"));
    w.TaskClick(w.tasksSideBar->tasks()->Item(Status));
    const ado::RecordsetPtr first = w.AccountBalance();
    ASSERT_TRUE(first);
    // Back and Next enter the status page a second time, which starts the query again.
    w.cmdBack_Click();
    w.cmdNext_Click();
    const ado::RecordsetPtr second = w.AccountBalance();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->State(), ado::adStateClosed); // waited for, then closed
    // The second query may still be running; its state and fields are read only after this wait.
    modDatabase::WaitForRecordset(*second, false);
    EXPECT_EQ(second->State(), ado::adStateOpen);
    ASSERT_FALSE(second->Eof());
    // The account does return a row, and its balance is zero; an empty result would have failed
    // the Eof check above.
    EXPECT_EQ(Money::fromVariant(second->Fields(QStringLiteral("ACCOUNTBALANCE")).Value()), Money());
    // One statement per visit is expected, with a placeholder where the account goes.
    const QStringList statements = s.traced(QStringLiteral(".CUSTOMER_ACCOUNT_BALANCE Where COMPANY_NUMBER = ?"));
    EXPECT_EQ(statements.size(), 2);
}

TEST_P(SalesOrderPages, BalanceQueryBindsTheAccountAndFollowsTheSynchronousSwitch)
{
    SalesSession s(GetParam());
    // Has to be on before the status page is opened, as that is where the query starts.
    modGetRS::SetForceSynchronous(true);
    frmSalesOrders w;
    newOrder(w);
    // Pasted into the statement, this text would close the quoted value and add a condition that
    // is true for every row, and Eof would be false. Bound as a parameter, it is just an account
    // that does not exist.
    chooseAccount(w, QStringLiteral("10' OR '1'='1"));
    w.TaskClick(w.tasksSideBar->tasks()->Item(Status));
    const ado::RecordsetPtr rs = w.AccountBalance();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->State(), ado::adStateOpen); // synchronous: open at once
    EXPECT_TRUE(rs->Eof());                   // the quote is a value, not SQL
    EXPECT_TRUE(s.answerer.asked.empty());
    // The switch is held by modGetRS and not by the window, so it is turned off again for the
    // tests that follow.
    modGetRS::SetForceSynchronous(false);
}

// --- P.O. reference options ------------------------------------------------------------------

TEST_P(SalesOrderPages, POReferenceOptionTable)
{
    struct Case {
        const char* name;
        int editMode;
        bool external;
        const char* text;
        bool chooseBlank;
        bool refEnabled, blankEnabled, textEnabled, refChecked;
    };
    // The options can be used only in an editable window on an order that is not external. There,
    // "no reference" is enabled only while the box is empty, and the box is locked only while that
    // option is chosen. With PO-1 typed, for example, the reference option and the box are usable
    // and the blank option is not. The locked rows keep the reference option checked, even without
    // text.
    const std::vector<Case> cases = {
        {"editable, empty", 0, false, "", false, true, true, true, true},
        {"editable, empty, no reference chosen", 0, false, "", true, true, true, false, false},
        {"editable, reference typed", 0, false, "PO-1", false, true, false, true, true},
        {"external order, empty", 0, true, "", false, false, false, false, true},
        {"external order, reference", 0, true, "PO-1", false, false, false, false, true},
        {"read-only, empty", 1, false, "", false, false, false, false, true},
        {"read-only, reference", 1, false, "PO-1", false, false, false, false, true},
    };
    // One session serves all rows, but each row gets a new window, so no option stays chosen from
    // the row before.
    SalesSession s(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSalesOrders w;
        w.Form_Load();
        SalesOrderTestAccess(w).setEditMode(c.editMode);
        w.mblnExternalOrder = c.external;
        w.txtPORef->setText(QString::fromLatin1(c.text));
        // A real click is used because in Qt setChecked does not emit clicked.
        if (c.chooseBlank)
            w.optPORefBlank->click();
        // Called after the edit mode and the external flag have been set directly, so that the
        // controls are worked out from the final values.
        w.SetPORefControls();
        EXPECT_EQ(w.optPOReference->isEnabled(), c.refEnabled);
        EXPECT_EQ(w.optPORefBlank->isEnabled(), c.blankEnabled);
        // A locked box is read-only, so that is what is tested and not isEnabled.
        EXPECT_EQ(!w.txtPORef->isReadOnly(), c.textEnabled);
        EXPECT_EQ(w.optPOReference->isChecked(), c.refChecked);
        // Only the click chooses the blank option; an empty box on its own does not.
        EXPECT_EQ(w.optPORefBlank->isChecked(), c.chooseBlank);
    }
    // Typing a reference after "No P.O. Reference" is impossible: the box is locked.
    frmSalesOrders w;
    w.Form_Load();
    w.txtPORef->setText(QStringLiteral("X"));
    // SetPORefControls is not called here: entering the text is enough to disable the blank
    // option.
    EXPECT_FALSE(w.optPORefBlank->isEnabled());
    EXPECT_TRUE(w.optPOReference->isChecked());
}

// --- closing -----------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    // When false, the window is loaded but no order has been started in it.
    bool showPage;
    bool typeData;
    // Sets the flag for changed lines directly, without adding any lines.
    bool linesChanged;
    int editMode;
    // Replies for the message box in the order they are used; empty where no question is expected.
    std::vector<int> answers;
    bool asked;
    bool closes;
};

// The question appears only if a page has been shown, the window is editable, and either data was
// entered or lines were changed. Yes then closes and No keeps the window. The read-only row has
// both kinds of change and must still close without asking.
TEST_P(SalesOrderPages, CloseRequestOfANewOrder)
{
    const std::vector<CloseCase> cases = {
        {"no page shown", false, false, false, 0, {}, false, true},
        {"page shown, nothing entered", true, false, false, 0, {}, false, true},
        {"data entered, No keeps it", true, true, false, 0, {MessageRoutine::No}, true, false},
        {"data entered, Yes closes", true, true, false, 0, {MessageRoutine::Yes}, true, true},
        {"lines added, Yes closes", true, false, true, 0, {MessageRoutine::Yes}, true, true},
        {"read-only window", true, true, true, 1, {}, false, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        // Closing may destroy the window, so it is held by a QPointer, which turns null then.
        QPointer<frmSalesOrders> w = new frmSalesOrders;
        w->Form_Load();
        w->show();
        if (c.showPage)
            w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
        if (c.typeData)
            w->txtPORef->setText(QStringLiteral("PO 4711"));
        w->setLinesChanged(c.linesChanged);
        SalesOrderTestAccess(*w).setEditMode(c.editMode);
        // The answers are queued before the close request, because the question is asked and
        // answered inside that call.
        s.answerer.answers.assign(c.answers.begin(), c.answers.end());
        const bool closed = w->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(!s.answerer.asked.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Are you sure you want to cancel this Order?"));
            EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::YesNo | MessageRoutine::Exclamation));
        }
        // Only a window that was kept can be read: the refused close must leave the changed-lines
        // flag as it was.
        if (w && !closed) {
            EXPECT_EQ(w->LinesChanged(), c.linesChanged);
        }
        // The close request is traced once per case, whether it was asked about, refused or
        // granted.
        EXPECT_EQ(s.traced(QStringLiteral(": F_QU")).size(), 1);
        delete w.data();
    }
}

// The reference typed here would bring up the question on a close request; Unload must succeed
// without it.
TEST_P(SalesOrderPages, ProgrammaticUnloadAsksNothing)
{
    SalesSession s(GetParam());
    QPointer<frmSalesOrders> w = new frmSalesOrders;
    newOrder(*w);
    w->txtPORef->setText(QStringLiteral("PO 1"));
    EXPECT_TRUE(w->Unload());
    // The QPointer turns null only once the window has been deleted, so the test settles before
    // looking at it.
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Three presses of Cancel are made: with changes and the answer No, with the answer Yes, and on a
// second window without changes. Only the first two may ask.
TEST_P(SalesOrderPages, CancelAsksOnlyWithChanges)
{
    SalesSession s(GetParam());
    {
        QPointer<frmSalesOrders> w = new frmSalesOrders;
        newOrder(*w);
        w->txtFAO->setText(QStringLiteral("Goods in"));
        s.answerer.answers = {MessageRoutine::No};
        w->cmdCancel_Click();
        settle();
        ASSERT_FALSE(w.isNull());
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Are you sure you want to cancel this Order?"));
        // After No the entry is still there, so the same window can be cancelled again below.
        EXPECT_EQ(w->txtFAO->text(), QStringLiteral("Goods in"));
        s.answerer.answers = {MessageRoutine::Yes};
        w->cmdCancel_Click();
        settle();
        EXPECT_TRUE(w.isNull()); // the close request then asks nothing more
        EXPECT_EQ(s.answerer.asked.size(), 2u);
    }
    // Emptied so that the last check speaks only of the second window.
    s.answerer.asked.clear();
    QPointer<frmSalesOrders> w = new frmSalesOrders;
    newOrder(*w);
    w->cmdCancel_Click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(s.answerer.asked.empty());
    // The three presses are counted over both windows, the one without a question included.
    EXPECT_EQ(s.traced(QStringLiteral(": cmdCancel_Click")).size(), 3);
}

// --- errors -------------------------------------------------------------------------------------

// A statement that cannot be prepared (DDL), on a Qt connection of its own.
void ddl(const ldxtest::TestDatabase& db, const QString& sql)
{
    // The block below ends before the connection is removed. Qt expects no query or database
    // object to use a connection when removeDatabase is called, so both must have gone out of
    // scope.
    const QString name = db.openQtConnection(QStringLiteral("sales_ddl"));
    {
        QSqlQuery q(QSqlDatabase::database(name));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Renaming the lines table makes the set-up of the products page fail. The window must report this
// once, stay on the page before, and be able to repeat the same move after the table is back.
TEST_P(SalesOrderPages, ASetUpErrorIsReportedAndTheWindowStaysUsable)
{
    SalesSession s(GetParam());
    const QString lines = s.db().tableName(QStringLiteral("KVN.Order_Sub_Lines"));
    // The table is renamed before the window is created, and under a name that the later rename
    // can find again.
    ddl(s.db(), QStringLiteral("ALTER TABLE %1 RENAME TO order_sub_lines_away").arg(lines));
    ScriptedOrderWindow w; // every page passes
    newOrder(w);
    w.cmdNext_Click();
    w.cmdNext_Click();
    // The first Next succeeds and only the second meets the renamed table, hence a single message.
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    const QString prompt = s.answerer.asked[0].prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("The Sales Order window could not complete the operation.\r\n\r\n")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral(": "))) << prompt.toStdString();
    EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::Critical));
    EXPECT_EQ(w.CurrentPage(), Where); // the move did not happen
    // The failed page must not count as ready, or the next attempt would skip the set-up it still
    // needs.
    EXPECT_FALSE(w.PageReady(What));
    EXPECT_TRUE(w.cmdNext->isEnabled());

    // PostgreSQL needs the schema in front of the old name but accepts only a bare new name:
    // kvn.order_sub_lines_away becomes order_sub_lines. SQLite has no such prefix here and takes
    // back the full table name.
    ddl(s.db(), QStringLiteral("ALTER TABLE %1order_sub_lines_away RENAME TO %2")
                    .arg(GetParam() == ldxtest::Backend::PostgreSQL ? QStringLiteral("kvn.") : QString(),
                         GetParam() == ldxtest::Backend::PostgreSQL ? QStringLiteral("order_sub_lines") : lines));
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentPage(), What);
    // Still the one message from before: the repeated move succeeded without another.
    EXPECT_EQ(s.answerer.asked.size(), 1u);
}

} // namespace
