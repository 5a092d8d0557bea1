// The sales order window as a whole: load (side bar, captions), activation,
// the close request, unload, the opener's unload, summary and caption,
// layout, registration and the picture of a new order.

#include "SalesPages.h"
#include "SalesSession.h"
#include "StoredOrder.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "core/modRegFunctions.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/registry/Registry.h"
#include "sales/modSalesForms.h"
#include "services/mail/clsEmail.h"
#include "shell/frmMDI.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QSplitter>
#include <QTimer>

namespace {

using salestest::SalesSession;
using salestest::ScriptedOrderWindow;
using salestest::setSwitch;
using salestest::settle;
using salestest::taskState;

// The parameter is the database backend, and each test hands it to its own SalesSession. A TEST_P
// runs only once the suite is instantiated, as the next line does.
class SalesOrderWindow : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderWindow);

// Holds bare pointers. The expected rows point at literals, and the rows read from a window point
// into the texts kept by tasksOf.
struct TaskRow {
    const char* key;
    const char* caption;
    int indent;
    int state;
};

// Reads the side bar into rows that compare directly with the expected table, and checks the
// bullet of each task on the way.
std::vector<TaskRow> tasksOf(frmSalesOrders& w)
{
    std::vector<TaskRow> rows;
    // Keeps the UTF-8 texts alive after the return, because the rows point into them. The vector
    // may grow and move its arrays, but their character data stays where it is. It is not emptied
    // between calls, so earlier rows remain valid too.
    static std::vector<QByteArray> keep;
    for (const auto& t : *w.tasksSideBar->tasks()) {
        keep.push_back(t->Key().toUtf8());
        keep.push_back(t->Caption().toUtf8());
        // Two texts were just added, so the key is the last but one and the caption is the last.
        rows.push_back({keep[keep.size() - 2].constData(), keep.back().constData(), t->IndentLevel(), t->State()});
        EXPECT_EQ(t->BulletType(), tbtRight) << t->Key().toStdString();
    }
    return rows;
}

// The task list depends on the picking switch, on the mode known at load and on which list windows
// are registered. Each case varies these and compares the tasks in order.
TEST_P(SalesOrderWindow, TaskTableBySwitchAndMode)
{
    // The full table in display order. The five entries of the order itself must stay in front,
    // because the comparison below takes index 5 and up for list links.
    const std::vector<TaskRow> all = {
        {"NewOrder", "Create a Sales Order", 0, tsMenuItem},
        {"OrderWho", "Customer", 1, tsNotVisible},
        {"OrderWhere", "Delivery Details", 1, tsNotVisible},
        {"OrderWhat", "Products", 1, tsNotVisible},
        {"OrderStatus", "Order Status", 1, tsNotVisible},
        {"Draft", "Draft Orders", 0, tsMenuItem},
        {"Quotations", "Quotations", 0, tsMenuItem},
        {"OnHold", "Orders On Hold", 0, tsMenuItem},
        {"InPicking", "Orders In Picking", 0, tsMenuItem},
        {"Enquiry", "Order Enquiry", 0, tsMenuItem},
        {"DetailEnquiry", "Order Detail Enquiry", 0, tsMenuItem},
        {"SalesStatistics", "Sales Statistics", 0, tsMenuItem},
        {"ProductAnalysis", "Product Sales Analysis", 0, tsMenuItem},
    };
    struct Case {
        const char* name;
        bool picking;
        int editMode;
        // An empty list stands for the whole table, not for no tasks.
        std::vector<const char*> keys;
        std::vector<const char*> registered; // list windows built (the others' links are inactive)
    };
    const std::vector<const char*> lists = {"frmSalesOrderEnquiry", "frmSalesStatistics", "frmProductSalesEnquiry"};
    // Without picking, InPicking alone drops out. In read-only mode the list links go altogether.
    // An unregistered list window does not shorten the table; it makes the link inactive.
    const std::vector<Case> cases = {
        {"picking on, editable", true, 0, {}, lists},
        {"picking off", false, 0, {"NewOrder", "OrderWho", "OrderWhere", "OrderWhat", "OrderStatus", "Draft",
                                    "Quotations", "OnHold", "Enquiry", "DetailEnquiry", "SalesStatistics",
                                    "ProductAnalysis"}, lists},
        {"mode known at load: read-only", true, 1, {"NewOrder", "OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"}, lists},
        {"no list window built", true, 0, {}, {}},
        {"only the statistics built", true, 0, {}, {"frmSalesStatistics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case. The case with no list window built depends on the
        // registrations of the earlier cases being gone.
        SalesSession s(GetParam());
        // A bare widget will do, since the link's state depends on the form being registered and
        // not on what it contains.
        for (const char* form : c.registered)
            modForms::RegisterForm(QString::fromLatin1(form), [] { return new QWidget; });
        // Statistics and product analysis have a form each, and the other list tasks share
        // frmSalesOrderEnquiry. With only frmSalesStatistics registered, "SalesStatistics" gives
        // true and "Draft" gives false.
        const auto built = [&c](const char* key) {
            const char* form = qstrcmp(key, "SalesStatistics") == 0   ? "frmSalesStatistics"
                               : qstrcmp(key, "ProductAnalysis") == 0 ? "frmProductSalesEnquiry"
                                                                      : "frmSalesOrderEnquiry";
            return std::any_of(c.registered.begin(), c.registered.end(), [form](const char* r) { return qstrcmp(r, form) == 0; });
        };
        // The switch and the mode must be in place before Form_Load, which makes the task list
        // from them.
        setSwitch(s.db(), "Picking Enabled", c.picking ? 1 : 0);
        frmSalesOrders w;
        SalesOrderTestAccess(w).setEditMode(c.editMode);
        w.Form_Load();
        const std::vector<TaskRow> got = tasksOf(w);
        std::vector<TaskRow> want;
        // Filters the full table by key and keeps its order, so the case lists need not be sorted.
        for (const TaskRow& r : all)
            if (c.keys.empty() || std::find_if(c.keys.begin(), c.keys.end(), [&](const char* k) { return qstrcmp(k, r.key) == 0; })
                                      != c.keys.end())
                want.push_back(r);
        // Stops here on a difference in length, because the loop below indexes both vectors.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_STREQ(got[i].key, want[i].key);
            EXPECT_STREQ(got[i].caption, want[i].caption);
            EXPECT_EQ(got[i].indent, want[i].indent) << want[i].key;
            // Holds in each case because none of them drops one of the first five tasks. The
            // read-only case ends at index 4 and has no links to test.
            const bool list = i >= 5;
            EXPECT_EQ(got[i].state, list && !built(want[i].key) ? int(tsInactive) : want[i].state) << want[i].key;
        }
        // A click on a list's link reaches the window only when its window is built.
        if (c.editMode == 0 && c.picking) {
            // Three cases get here. Draft is built in the first alone, so the expected clicks are
            // 1, 0 and 0.
            w.show();
            salestest::waitForSideBar(w);
            // The label is found by its caption, as the side bar creates its labels itself.
            ZqLabel* draft = nullptr;
            for (ZqLabel* l : w.tasksSideBar->findChildren<ZqLabel*>())
                if (l->Caption() == QLatin1String("Draft Orders"))
                    draft = l;
            ASSERT_NE(draft, nullptr);
            // The spy has to be connected before the click, or the signal would go uncounted.
            QSignalSpy clicks(w.tasksSideBar, &TasksSideBar::TaskClick);
            QTest::mouseMove(draft, QPoint(3, 3));
            QTest::mouseClick(draft, Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_EQ(clicks.count(), built("Draft") ? 1 : 0);
        }
        // Mode 1 was known at load here, and the button says Close. The next test reaches mode 1
        // by another way and finds Cancel.
        EXPECT_EQ(w.cmdCancel->text(), c.editMode == 0 ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    }
}

// A window opened by OpenExistingOrder ends in mode 1 but has the button text and the tasks of an
// editable one, unlike the read-only case in the table above.
TEST_P(SalesOrderWindow, ReadOnlyWindowOpenedByACallerShowsCancelAndTheListTasks)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100, QStringLiteral("26000001"));
    frmSalesOrders w;
    // The arguments are the order, delivery 1 and mode 1, as the number, the formatted text and
    // the mode read back below confirm.
    ASSERT_TRUE(w.OpenExistingOrder(QStringLiteral("26000001"), 1, 1));
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.EditMode(), 1);
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Cancel"));
    // 13 is the length of the full task table, where a window that knows its mode at load shows 5.
    EXPECT_EQ(w.tasksSideBar->tasks()->Count(), 13);
    EXPECT_EQ(w.OrderFormatted(), QStringLiteral("26-000001-01"));
    EXPECT_EQ(s.traced(QStringLiteral(": OEO - 26000001-1")).size(), 1);
}

// Most captions are the same in both rounds. Only the tax label, one info label and the VAT number
// field follow the home country.
TEST_P(SalesOrderWindow, CaptionsTable)
{
    for (const bool ec : {true, false}) {
        SCOPED_TRACE(ec ? "home country in the EC" : "home country outside the EC");
        SalesSession s(GetParam());
        // Changes the company's country before the window is made, so that the load already reads
        // CH.
        if (!ec)
            s.db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'CH' WHERE Company = '001'")
                            .arg(s.db().tableName(QStringLiteral("KVN.Control"))));
        frmSalesOrders w;
        w.Form_Load();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Sales Orders - New"));
        EXPECT_EQ(w.LDXFormHeader->CaptionLeft(), QStringLiteral("Sales Orders"));
        EXPECT_EQ(w.zqddCustomer->ColumnCaptions(), QStringLiteral("Account Name;Account"));
        EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
        EXPECT_EQ(w.cmdBack->text(), QStringLiteral("< &Back"));
        EXPECT_EQ(w.cmdAddToOrder->text(), QStringLiteral("Add to Order"));
        EXPECT_EQ(w.cmdReport->text(), QStringLiteral("View Documents..."));
        EXPECT_EQ(w.cmdReturns->text(), QStringLiteral("View Returns..."));
        EXPECT_EQ(w.chkAddDelivery->text(), QStringLiteral("Add another delivery to this order"));
        EXPECT_EQ(w.zqtxtProduct->DefaultText(), QStringLiteral("Type here to find a Product by Code or Description"));
        EXPECT_EQ(w.zqchkShowLinePrices->Caption(), QStringLiteral("Hide Product Prices on Invoice document"));
        EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(w.optPORefBlank->text(), QStringLiteral("No P.O. Reference"));
        EXPECT_EQ(w.zlblInfo(30)->Caption(), ec ? QStringLiteral("VAT:") : QStringLiteral("Tax:"));
        // isHidden is asked because the window is never shown: isVisible would be false for each
        // control in either round.
        EXPECT_EQ(w.zlblInfo(15)->isHidden(), !ec);
        EXPECT_EQ(w.txtCustVATRegNo->isHidden(), !ec);
        for (TDBDate* d : {w.c1PODate, w.c1dDespatchDate, w.c1dReviewDate})
            EXPECT_EQ(d->WeekdayNames(), modAppPublic::GetWeekdayNames()) << d->objectName().toStdString();
        // Exactly one trace of each kind shows that the load ran once, with the new-order title
        // already set.
        EXPECT_EQ(s.traced(QStringLiteral("Sales Orders - New: FLS")).size(), 1);
        EXPECT_EQ(s.traced(QStringLiteral("Sales Orders - New: F_L")).size(), 1);
    }
}

// Form_Load is not called, so the names and binding fields have to be there from the constructor.
TEST_P(SalesOrderWindow, ControlsCarryTheirNamesAndBindingFields)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    // The part before the dot names the data source: dbsOrder for fields of the order, dbsOrderSub
    // for fields of the single delivery.
    const std::pair<const char*, const char*> bound[] = {
        {"zqddCustomer", "dbsOrder.Account"},         {"txtInvoiceAddress", "dbsOrder.Invoice_Address"},
        {"txtCustVATRegNo", "dbsOrder.VAT_Reg_No"},   {"txtBuyerName", "dbsOrder.Buyer_Name"},
        {"txtBuyerTelephone", "dbsOrder.Telephone"},  {"txtBuyerTelephoneExt", "dbsOrder.Telephone_ext"},
        {"txtBuyerMobile", "dbsOrder.Mobile"},        {"txtBuyerFax", "dbsOrder.Fax"},
        {"txtBuyerEmail", "dbsOrder.Email"},          {"txtPORef", "dbsOrder.PO_Ref"},
        {"zqddOrderMethod", "dbsOrder.Order_Method"}, {"zqchkShowLinePrices", "dbsOrder.Hide_Line_Prices"},
        {"txtInvoiceNotes", "dbsOrderSub.Invoice_Notes"}, {"txtDeliveryAddress", "dbsOrderSub.Delivery_Address"},
        {"txtFAO", "dbsOrderSub.FAO"},                {"txtDeliveryNotes", "dbsOrderSub.Delivery_Notes"},
        {"zqddDeliveryMethod", "dbsOrderSub.Delivery_Type"}, {"zqddWarehouse", "dbsOrderSub.Warehouse_Id"},
        {"zqnoTotalValue", "dbsOrderSub.Total_Line_Value"}, {"zqnoTotalWeight", "dbsOrderSub.Total_Line_Weight"},
        {"zqnoFreightCost", "dbsOrderSub.Freight_Cost"}, {"zqnoInvoiceNet", "dbsOrderSub.Invoice_Net"},
        {"zqnoVAT", "dbsOrderSub.VAT"},               {"zqnoInvoiceTotal", "dbsOrderSub.Invoice_Total"},
    };
    // The lookup goes by object name, so renaming a control breaks it even though the code still
    // compiles. ASSERT prevents reading a property from a null pointer.
    for (const auto& [name, field] : bound) {
        QObject* c = w.findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->property("DataField").toString(), QString::fromLatin1(field)) << name;
    }
    // The index in brackets is part of the object name, as with lblSummary(0).
    for (const char* name : {"TasksSideBar", "LDXFormHeader", "LDXForm", "fraxOrder", "zqfraSummary", "lblSummary(0)",
                             "lblSummary(7)", "zqlnHeaderSep", "fraxOrderWho", "fraxOrderWhere", "fraxOrderWhat",
                             "fraxOrderStatus", "zqlnFooterSep", "cmdReport", "cmdReturns", "cmdCancel", "cmdBack",
                             "cmdNext", "dbsOrder", "dbsOrderSub", "c1elProducts", "lblSmryOrderDate"})
        EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(w.dbsOrder->AutoSaveBatch());
    EXPECT_FALSE(w.dbsOrderSub->AutoSaveBatch());
    EXPECT_TRUE(w.fraxOrder->isHidden());
    EXPECT_TRUE(w.cmdReturns->isHidden());
    EXPECT_FALSE(w.cmdCancel->property("CausesValidation").toBool());
    // Published under their names: the open-order search reads OrderNumber.
    EXPECT_EQ(w.property("OrderNumber").toString(), QString());
    EXPECT_EQ(w.property("mblnExternalOrder").toBool(), false);
    EXPECT_TRUE(w.property("ParentForm").isValid());
}

// --- activation -------------------------------------------------------------------

ado::RecordsetPtr customerRow(int status)
{
    // One row in memory with the two fields the activation tests set. In the tests below, status 1
    // is an active account and 2 an inactive one.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Account"), ado::adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Status"), ado::adInteger);
    rs->Open();
    rs->AddNew();
    rs->Fields(QStringLiteral("Account")).setValue(QStringLiteral("1000100"));
    rs->Fields(QStringLiteral("Status")).setValue(status);
    rs->Update();
    return rs;
}

// The message is the same in both modes, but what follows differs: the editable window closes,
// while the read-only one stays open and asks again at the next activation.
TEST_P(SalesOrderWindow, InactiveAccountClosesAnEditableWindowAndRepeatsInAReadOnlyOne)
{
    SalesSession s(GetParam());
    const QString message = QStringLiteral("The customer account is not active.");
    {
        // Made with new because the window deletes itself when it closes. QPointer turns null at
        // that moment, which is what the test looks for.
        QPointer<frmSalesOrders> w = new frmSalesOrders;
        w->Form_Load();
        w->OrderSave().setOrderNumber(QStringLiteral("26000001"));
        w->CustomerState().setRecord(customerRow(2));
        w->Form_Activate();
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        EXPECT_EQ(s.answerer.asked[0].prompt, message);
        EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::Exclamation));
        // The window goes away after the call returns, so the waiting events have to run before
        // the pointer is tested.
        settle();
        EXPECT_TRUE(w.isNull());
    }
    // The session lives on through the three blocks, so its questions are cleared to count each
    // block from zero. The traces are not cleared.
    s.answerer.asked.clear();
    {
        frmSalesOrders w;
        w.Form_Load();
        w.OrderSave().setOrderNumber(QStringLiteral("26000001"));
        SalesOrderTestAccess(w).setEditMode(1);
        w.CustomerState().setRecord(customerRow(2));
        w.Form_Activate();
        w.Form_Activate();
        // Two activations, two messages: the check has no memory in this mode.
        EXPECT_EQ(s.answerer.asked.size(), 2u);
        // Counts over both windows so far. The one trace belongs to the first, as the second is
        // still open here.
        EXPECT_EQ(s.traced(QStringLiteral(": F_U")).size(), 1u); // only the editable window unloaded
    }
    s.answerer.asked.clear();
    {
        frmSalesOrders w; // an active account and a new order: nothing asked
        w.Form_Load();
        w.CustomerState().setRecord(customerRow(1));
        w.Form_Activate();
        w.OrderSave().setOrderNumber(QStringLiteral("26000001"));
        w.Form_Activate();
        EXPECT_TRUE(s.answerer.asked.empty());
    }
}

// Compares the stored total with the value of the loaded lines at the first activation. Agreement
// is remembered, and a difference reports an error and closes the window.
TEST_P(SalesOrderWindow, ReconciliationCheckRunsOnce)
{
    SalesSession s(GetParam());
    {
        frmSalesOrders w;
        w.Form_Load();
        w.OrderSave().setOrderNumber(QStringLiteral("26000007"));
        w.OrderSave().setOrderSubId(1);
        // Total and lines agree at 120.50, so the first activation passes. The later 99.00 would
        // fail the comparison if it were made again.
        w.zqnoTotalValue->setValue(QStringLiteral("120.50"));
        SalesOrderTestAccess(w).setLoadedLinesValue(Money::fromString(QStringLiteral("120.50")));
        w.Form_Activate();
        w.zqnoTotalValue->setValue(QStringLiteral("99.00")); // checked once only
        w.Form_Activate();
        EXPECT_TRUE(s.answerer.asked.empty());
    }
    // The error report is made: a screenshot of the main window, mailed as a draft.
    QWidget main;
    // The report takes its picture from the main window, so one with a real size has to be shown
    // and set.
    main.resize(320, 200);
    main.show();
    modSession::SetMainWindow(&main);
    const QString mail = s.settingsFolder() + QStringLiteral("/mail");
    const QString mailKey = QStringLiteral("Software\\Zq Zezaziv\\Email");
    // Mail goes to the test's own settings folder, and the mail program is /bin/true, which exits
    // at once without opening anything.
    Registry::setValue(Registry::Root::CurrentUser, mailKey, QStringLiteral("Mail Folder"), mail);
    Registry::setValue(Registry::Root::CurrentUser, mailKey, QStringLiteral("Mail Program"), QStringLiteral("/bin/true"));
    clsEmail::Default().Email_SetSendMethod(ESM_Outlook);
    // Runs on an early return from a failed ASSERT as well. It is declared after main, so the
    // pointer to that widget is cleared before the widget is destroyed.
    const auto restore = qScopeGuard([] {
        clsEmail::Default().Email_SetSendMethod(ESM_Auto);
        modSession::SetMainWindow(nullptr);
    });
    // On the heap, because this window is expected to close and delete itself.
    QPointer<frmSalesOrders> w = new frmSalesOrders;
    w->Form_Load();
    w->OrderSave().setOrderNumber(QStringLiteral("26000007"));
    w->OrderSave().setOrderSubId(2);
    // Half a unit less than the 120.50 of the lines, enough to count as a difference.
    w->zqnoTotalValue->setValue(QStringLiteral("120.00"));
    SalesOrderTestAccess(*w).setLoadedLinesValue(Money::fromString(QStringLiteral("120.50")));
    w->Form_Activate();
    // Order 26000007 and delivery 2 appear in their formatted form, 26-000007-02.
    const QString text = QStringLiteral("Unable to proceed with Order 26-000007-02, a serious reconciliation error has occurred.");
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_EQ(s.answerer.asked[0].prompt, text + QStringLiteral("\r\n\r\nAn error report to Zq Zezaziv will be created automatically."));
    // The mask keeps the icon bits of the message style, so the buttons do not affect the
    // comparison.
    EXPECT_EQ(s.answerer.asked[0].style & 0x70, int(MessageRoutine::Critical));
    EXPECT_EQ(s.traced(QStringLiteral("CreateErrorReport: ") + text).size(), 1);
    // One draft means that the report was made once and written as a file.
    EXPECT_EQ(QDir(mail + QStringLiteral("/Drafts")).entryList({QStringLiteral("*.eml")}, QDir::Files).size(), 1);
    settle();
    EXPECT_TRUE(w.isNull());
}

// The window is set back to normal between the two activations. If the second one maximised too, a
// user could not keep a smaller window.
TEST_P(SalesOrderWindow, FirstActivationMaximisesAndTracesEachTime)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    w.Form_Load();
    w.Form_Activate();
    EXPECT_TRUE(w.isMaximized());
    w.showNormal();
    w.Form_Activate();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(s.traced(QStringLiteral("Sales Orders - New: F_A")).isEmpty());
}

// --- opener, unload --------------------------------------------------------------------

TEST_P(SalesOrderWindow, OpenerUnloadOrDestructionClearsParentForm)
{
    // The window keeps a pointer to its opener without owning it, so the pointer has to be cleared
    // when the opener closes or is destroyed. Both ways are tried.
    SalesSession s(GetParam());
    frmSalesOrders w;
    w.Form_Load();
    {
        // Destroyed at the end of this block without having been closed, which is the first way.
        QWidget opener;
        opener.show();
        w.setParentForm(&opener);
        EXPECT_EQ(w.ParentForm(), &opener);
        // The property must give the same pointer as the method, for callers that know the window
        // as a plain object.
        EXPECT_EQ(w.property("ParentForm").value<QWidget*>(), &opener);
    }
    EXPECT_EQ(w.ParentForm(), nullptr);
    // Still one trace: the opener's going is handled once.
    EXPECT_EQ(s.traced(QStringLiteral(": PF_U")).size(), 1);

    // This opener outlives the check, so a null pointer afterwards must come from the close and
    // not from a destructor.
    QWidget list;
    list.show();
    w.setParentForm(&list);
    list.close(); // an accepted close unloads the opener
    // Gives any work queued by the close a chance to run before the pointer is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ParentForm(), nullptr);
}

// The sort order is a user setting and is written at unload, so it must be read from the registry
// after the window has gone.
TEST_P(SalesOrderWindow, UnloadStoresTheCatalogueSortOrder)
{
    SalesSession s(GetParam());
    QPointer<frmSalesOrders> w = new frmSalesOrders;
    w->Form_Load();
    // Set through the catalogue and not by a click. The unload has to store what the catalogue
    // holds at the end.
    w->Catalogue().setSortBy(QStringLiteral("Product_Name"));
    EXPECT_TRUE(w->Unload());
    settle();
    EXPECT_TRUE(w.isNull());
    // Read back under the program's own key for the current user, with the same helpers that the
    // program's registry code offers.
    modRegFunctions::RegKey key;
    modRegFunctions::OpenRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                modRegFunctions::KEY_ALL_ACCESS_USED, key);
    EXPECT_EQ(modRegFunctions::ReadRegString(key, QStringLiteral("Products Sort By")), QStringLiteral("Product_Name"));
    EXPECT_EQ(s.traced(QStringLiteral(": F_U")).size(), 1);
}

// --- summary and caption -------------------------------------------------------------------

TEST_P(SalesOrderWindow, AmpersandsShowAsWrittenInSummaryAndCaption)
{
    // Qt takes a single & in a label as the mark of a shortcut key, so the summary doubles it. A
    // window title has no such marks and keeps the text as typed.
    SalesSession s(GetParam());
    frmSalesOrders w;
    w.Form_Load();
    // The list is filled by hand: column 0 is the name, column 1 the account, and the account is
    // the bound value. The bound value 1000100 thus leads to the row whose name is Smith & Sons.
    w.zqddCustomer->setColumns(2);
    w.zqddCustomer->setColKey(0, QStringLiteral("Account_Name"));
    w.zqddCustomer->setColKey(1, QStringLiteral("Account"));
    w.zqddCustomer->setBoundColumn(QStringLiteral("Account"));
    w.zqddCustomer->AddItem(QStringLiteral("Smith & Sons;1000100"));
    w.zqddCustomer->setColHidden(QStringLiteral("1"), true);
    w.zqddCustomer->setBoundValue(QStringLiteral("1000100"));
    // The address mixes CR LF with a bare LF on purpose: each kind of line break becomes a comma
    // and a space in the one-line summary.
    w.txtInvoiceAddress->setText(QStringLiteral("Smith & Sons\r\nHigh St 1\nA&B Town"));
    w.txtBuyerName->setText(QStringLiteral("Jo & Al"));
    w.txtDeliveryAddress->setText(QStringLiteral("Dock 4\r\nHarbour"));
    w.c1dDespatchDate->setValue(QDate(2026, 4, 1));
    w.UpdateSummary();
    EXPECT_EQ(w.lblSmryCustomer->Caption(), QStringLiteral("Smith && Sons"));
    EXPECT_EQ(w.lblSmryCustInvoiceAddress->Caption(), QStringLiteral("Smith && Sons, High St 1, A&&B Town"));
    EXPECT_EQ(w.lblSmryBuyer->Caption(), QStringLiteral("Jo && Al"));
    EXPECT_EQ(w.lblSmryCustDelivAddress->Caption(), QStringLiteral("Dock 4, Harbour"));
    // Compared with the control's own text, so the test does not depend on the date format.
    EXPECT_EQ(w.lblSmryDespatchDate->Caption(), w.c1dDespatchDate->Text());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sales Orders - Smith & Sons"));
    // With a number the title gains a second part. Order 26000042 with delivery 3 reads
    // 26-000042-03.
    w.OrderSave().setOrderNumber(QStringLiteral("26000042"));
    w.OrderSave().setOrderSubId(3);
    // An emptied date must clear the label, or the summary would go on showing 1 April.
    w.c1dDespatchDate->setValue(QVariant());
    w.UpdateSummary();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sales Orders - Smith & Sons, 26-000042-03"));
    EXPECT_EQ(w.lblSmryDespatchDate->Caption(), QString());
    // A lower bound, because other changes to the controls may update the summary as well.
    EXPECT_GE(s.traced(QStringLiteral(": USD")).size(), 2);
}

// --- layout ---------------------------------------------------------------------------------

TEST_P(SalesOrderWindow, LayoutKeepsTheMinimumPageAreaAndSkipsNarrowWindows)
{
    // Form_Resize is called by hand after each resize, since Qt holds back the resize event of a
    // window that is not shown.
    SalesSession s(GetParam());
    frmSalesOrders w;
    w.Form_Load();
    w.resize(1280, 800);
    w.Form_Resize();
    // The page frame fills what lies to the right of and below its top left corner, so the
    // expected size is the window's less that offset.
    const int W = 1280 - w.fraxOrder->x(), H = 800 - w.fraxOrder->y();
    EXPECT_EQ(w.fraxOrder->width(), W);
    EXPECT_EQ(w.fraxOrder->height(), H);
    // The footer is laid out from the right: Next ends 8 pixels from the edge, Back ends 8 before
    // Next, and Cancel ends 16 before Back.
    EXPECT_EQ(w.cmdNext->x() + w.cmdNext->width(), W - 8);
    EXPECT_EQ(w.cmdNext->y() + w.cmdNext->height(), H - 8);
    EXPECT_EQ(w.cmdBack->x() + w.cmdBack->width(), w.cmdNext->x() - 8);
    EXPECT_EQ(w.cmdCancel->x() + w.cmdCancel->width(), w.cmdBack->x() - 16);
    // The two document buttons start from the left edge and so do not move with the width.
    EXPECT_EQ(w.cmdReport->x(), 8);
    EXPECT_EQ(w.cmdReturns->x(), w.cmdReport->x() + w.cmdReport->width() + 8 + 8);
    EXPECT_EQ(w.zqlnFooterSep->y(), w.cmdNext->y() - 8);
    EXPECT_EQ(w.zqlnFooterSep->width(), W);
    // The status page shares its right edge with Next and ends 8 pixels above the footer line, so
    // it follows both when they move.
    EXPECT_EQ(w.fraxOrderStatus->x() + w.fraxOrderStatus->width(), w.cmdNext->x() + w.cmdNext->width());
    EXPECT_EQ(w.fraxOrderStatus->y() + w.fraxOrderStatus->height(), w.zqlnFooterSep->y() - 8);
    // Measured inside the status page, not the window: the label keeps 8 pixels from the page's
    // own right and bottom edges.
    EXPECT_EQ(w.zqlblOrderStatus[1]->x() + w.zqlblOrderStatus[1]->width(), w.fraxOrderStatus->width() - 8);
    EXPECT_EQ(w.zqlblOrderStatus[1]->y() + w.zqlblOrderStatus[1]->height(), w.fraxOrderStatus->height() - 8);

    // Below 12150 x 8895 twips of page area the buttons stay at the minimum
    // positions while the frame shrinks (and scrolls).
    w.resize(700, 500);
    w.Form_Resize();
    EXPECT_EQ(w.fraxOrder->width(), 700 - w.fraxOrder->x());
    EXPECT_EQ(w.fraxOrder->height(), 500 - w.fraxOrder->y());
    EXPECT_EQ(w.cmdNext->x() + w.cmdNext->width(), 12150 / 15 - 8);
    EXPECT_EQ(w.cmdNext->y() + w.cmdNext->height(), 8895 / 15 - 8);
    // The header line keeps the minimum width of 810 as well, not the narrower width of the frame.
    EXPECT_EQ(w.zqlnHeaderSep->width(), 810);

    // The window is never made narrower than twice the side bar ...
    const QRect next = w.cmdNext->geometry(), frame = w.fraxOrder->geometry();
    // One pixel too narrow. The window's minimum width raises it to exactly twice the side bar.
    w.resize(2 * w.tasksSideBar->width() - 1, 500);
    EXPECT_EQ(w.width(), 2 * w.tasksSideBar->width());
    // ... and narrower, the layout stays as it was.
    w.setMinimumSize(0, 0);
    // With the minimum lifted the window does become one pixel narrower than the limit, and
    // Form_Resize has to leave the saved positions alone.
    w.resize(2 * w.tasksSideBar->width() - 1, 500);
    w.Form_Resize();
    EXPECT_EQ(w.cmdNext->geometry(), next);
    EXPECT_EQ(w.fraxOrder->geometry(), frame);
}

// --- registration ------------------------------------------------------------------------------

TEST_P(SalesOrderWindow, RegistrationMakesTheOrdersMenuWindow)
{
    SalesSession s(GetParam());
    // Checked before registering, so that the later success can be put down to RegisterSalesForms.
    EXPECT_FALSE(modForms::IsFormAvailable(QStringLiteral("frmSalesOrders")));
    modSalesForms::RegisterSalesForms();
    ASSERT_TRUE(modForms::IsFormAvailable(QStringLiteral("frmSalesOrders")));
    // The caller owns the new form. It comes back as a plain QWidget, and the cast proves which
    // class was made.
    std::unique_ptr<QWidget> w(modForms::NewForm(QStringLiteral("frmSalesOrders")));
    ASSERT_NE(qobject_cast<frmSalesOrders*>(w.get()), nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmSalesOrders"));
}

// Goes the whole way from the menu item to an activated child window, then from the side bar back
// to the main window's lists.
TEST_P(SalesOrderWindow, OrdersMenuItemOpensANewOrderWindow)
{
    SalesSession s(GetParam());
    // Registered before the main window loads, because the menu item is expected to be enabled
    // right after it.
    modSalesForms::RegisterSalesForms();
    // A stand-in for the order lists, which take their mode by property.
    modForms::RegisterForm(QStringLiteral("frmSalesOrderEnquiry"), [] {
        auto* list = new QWidget;
        list->setProperty("OrderMenu", 0);
        return list;
    });
    auto mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    ASSERT_TRUE(mdi->MenuItem("mnuSalesOrdersSub", 0)->isEnabled());
    // Triggered twice: each time a further window opens, where a list might only be brought to the
    // front.
    mdi->MenuItem("mnuSalesOrdersSub", 0)->trigger();
    mdi->MenuItem("mnuSalesOrdersSub", 0)->trigger();
    QCoreApplication::processEvents();
    const QList<QMdiSubWindow*> subs = mdi->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 2);
    // The windows are listed in order of creation, so index 1 is the one from the second trigger.
    auto* w = qobject_cast<frmSalesOrders*>(subs[1]->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sales Orders - New"));
    EXPECT_TRUE(subs[1]->isMaximized()); // the first activation maximises
    // No page is open yet. The window waits for a task such as NewOrder to be chosen.
    EXPECT_EQ(w->CurrentPage(), QString());
    // The side bar's list tasks reach the main window's Sales menu handler.
    const std::pair<const char*, int> lists[] = {{"Draft", 2}, {"Quotations", 8}, {"OnHold", 3}, {"Enquiry", 6}};
    // Each click must leave a list in front that carries the task's mode, such as 2 for Draft and
    // 8 for Quotations. The null check comes first because the mode is read from the active
    // window.
    for (const auto& [task, mode] : lists) {
        w->TaskClick(w->tasksSideBar->tasks()->Item(QString::fromLatin1(task)));
        QMdiSubWindow* active = mdi->mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr) << task;
        EXPECT_EQ(active->widget()->property("OrderMenu").toInt(), mode) << task;
    }
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_FALSE(s.traced(QStringLiteral("Sales Orders - New: F_A")).isEmpty());
    // Unloads the main window while the session it works with is still there.
    mdi->MDIForm_Unload();
}

// --- picture ------------------------------------------------------------------------------------

TEST(SalesOrderScreenshot, NewOrderCustomerPage)
{
    // An ordinary TEST with a fixed backend, so the picture is made once and not for each
    // database.
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    salestest::pictureWindow(w);
    // The picture is meant to show the customer page, so the test stops if the window is on
    // another one.
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWho"));
    // Waits for the side bar first, so that it is ready when the picture is taken.
    salestest::waitForSideBar(w);
    // SaveScreenshot answers with a text, and an empty one is expected here. Any other text is
    // shown in the failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-new.png")), "");
}

} // namespace
