// The main window's menu items and the windows they open, on the demo
// database with every subsystem's windows registered: one row per item.
// An item is disabled until its window is registered; once it is, a click
// opens one window of its form name (maximised where the window asks for
// it), a second click brings the same window forward, the window's own
// Close takes its frame along, and the next click makes a fresh window.

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"

#include "admin/frmUserSecurity.h"
#include "admin/modAdminForms.h"
#include "customers/modCustomerForms.h"
#include "documents/modDocumentForms.h"
#include "platform/grid/FlexGrid.h"
#include "products/modProductForms.h"
#include "purchaseenquiry/frmPOEnquiry.h"
#include "purchaseenquiry/frmStockAdvice.h"
#include "purchaseenquiry/modPurchaseEnquiryForms.h"
#include "purchasing/modPurchasingForms.h"
#include "returns/frmReturnsEnquiry.h"
#include "returns/modReturnsForms.h"
#include "salesenquiry/frmSalesStatistics.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"
#include "stock/frmPickGroups.h"
#include "stock/frmStockMovement.h"
#include "stock/modStockForms.h"
#include "stockenquiry/frmStockEnquiry.h"
#include "stockenquiry/frmStockLedger.h"
#include "stockenquiry/modStockEnquiryForms.h"
#include "controls/binding/ZqDropdown.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <functional>
#include <memory>
#include <optional>

namespace {

using ldxtest::Backend;

// Fills the modForms registry that the menu items depend on. The tests call it before building the
// main window whose items they click, and the TearDown methods empty the registry again with
// ClearForms().
void registerEveryWindow()
{
    modStockForms::RegisterStockForms();
    modStockEnquiryForms::RegisterStockEnquiryForms();
    modCustomerForms::RegisterCustomerForms();
    modProductForms::RegisterProductForms();
    modDocumentForms::RegisterDocumentForms();
    modPurchasingForms::RegisterPurchasingForms();
    modAdminForms::RegisterAdminForms();
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    modReturnsForms::RegisterReturnsForms();
    modPurchaseEnquiryForms::RegisterPurchaseEnquiryForms();
}

// The rows of the window's list grid fgData (-1 without one), with or without its fixed rows.
int listRows(QWidget* form, bool dataOnly = true)
{
    // findChild() looks through all descendants for a FlexGrid with this object name, so the grid
    // may sit inside a panel. The -1 keeps "no such grid" apart from an empty list, which gives 0.
    // With dataOnly a grid of 5 rows, 1 of them fixed, counts as 4; without it, as 5.
    const auto* grid = form->findChild<FlexGrid*>(QStringLiteral("fgData"));
    return !grid ? -1 : grid->rows() - (dataOnly ? grid->fixedRows() : 0);
}

// One row of the table below. array and index together address the item through
// frmMDI::MenuItem(). The struct is filled as an aggregate, so a row may leave off the last field
// and get kept = false, and may pass {} for a check it doesn't need.
struct MenuWindowCase {
    const char* name;
    const char* array;
    int index;
    const char* caption;
    const char* formName;        // the class of the window it opens
    // Three states: true and false are both compared with the frame, so the false of StockAdvice
    // demands a frame that is not maximised, while {} skips the comparison.
    std::optional<bool> maximised; // unset: the window does not say
    // The button's object name, looked up with findChild(), not its caption. StockMovement closes
    // with cmdCancel where the other rows use cmdClose.
    const char* closeButton;     // the window's own button that closes it
    // What the opened window shows before anything is done in it.
    std::function<void(QWidget*, shelltest::MainWindowSession&)> check;
    // The main window keeps the window across its close and shows it again.
    bool kept = false;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failure messages then show the row's name instead of the raw bytes of the struct.
inline void PrintTo(const MenuWindowCase& c, std::ostream* os) { *os << c.name; }

// Each row becomes one test per backend. The name ends up in the test's name, so it must be unique
// in the table and hold only letters, digits or underscores. An ASSERT inside a check returns from
// that lambda alone: it protects the lines after it from a null pointer, but the test body carries
// on and still clicks and closes the window.
const MenuWindowCase menuWindowCases[] = {
    {"StockLedger", "mnuStockSub", 1, "Stock &Ledger", "frmStockLedger", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession& s) {
         auto* f = qobject_cast<frmStockLedger*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_FALSE(f->cmdRefresh()->isEnabled());
         // Counts the trace lines that name either read. A line holding both texts adds 1, not 2,
         // which makes no difference to a check for zero.
         int reads = 0;
         for (const QString& line : s.core().traceLines())
             reads += line.contains("Other_Warehouse_Name") || line.contains("clsStockLedger.GetStock") ? 1 : 0;
         EXPECT_EQ(reads, 0) << "nothing read before a product is chosen";
     }},
    {"StockMovement", "mnuStockSub", 3, "Add Stock &Movement", "frmStockMovement", {}, "cmdCancel",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmStockMovement*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_FALSE(f->zqddProduct->ReadOnly()) << "the product to choose";
         EXPECT_FALSE(f->cmdOK->isEnabled());
     }},
    {"StockEnquiry", "mnuStockSub", 4, "Stock Movement &Enquiry", "frmStockEnquiry", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmStockEnquiry*>(w);
         ASSERT_NE(f, nullptr);
         // isVisible() is true only while the parent widgets are shown as well, so this also
         // proves that the window itself is on screen.
         EXPECT_TRUE(f->picData->isVisible()) << "nothing searched yet";
     }},
    {"ReturnsEnquiry", "mnuReturnsSub", 2, "En&quiry", "frmReturnsEnquiry", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmReturnsEnquiry*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_FALSE(f->Locked());
         EXPECT_TRUE(f->picData->isVisible()) << "nothing searched yet";
         EXPECT_TRUE(f->cmdSearchNow->isEnabled());
     }},
    {"StockAdvice", "mnuStockSub", 7, "Stock Buying &Advice", "frmStockAdvice", false, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmStockAdvice*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_TRUE(f->picData->isVisible()) << "no product chosen";
         EXPECT_FALSE(f->cmdExport->isEnabled());
         EXPECT_FALSE(f->cmdView->isEnabled());
     }},
    {"SalesStatistics", "mnuSalesOrdersSub", 10, "Sales Statistics", "frmSalesStatistics", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmSalesStatistics*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_TRUE(f->Searched()) << "searched at load";
         EXPECT_GT(listRows(w), 0);
     },
     true},
    {"PODrafts", "mnuPurchOrdersSub", 2, "&Draft Orders", "frmPOEnquiry", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmPOEnquiry*>(w);
         ASSERT_NE(f, nullptr);
         // PODrafts and POEnquiry open the same class, so the class name checked by the test can't
         // tell them apart. The mode does: ModeDraft here, ModeEnquiry in the next row.
         EXPECT_EQ(f->OrderMenu(), frmPOEnquiry::ModeDraft);
         EXPECT_TRUE(f->Searched()) << "searched at load";
         EXPECT_FALSE(f->staInfo->currentMessage().isEmpty()) << "its result said";
     },
     true},
    {"POEnquiry", "mnuPurchOrdersSub", 5, "En&quiry", "frmPOEnquiry", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmPOEnquiry*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->OrderMenu(), frmPOEnquiry::ModeEnquiry);
         EXPECT_TRUE(f->picData->isVisible()) << "nothing searched yet";
     },
     true},
    {"ProductGroups", "mnuMasterDataSub", 0, "Product &Groups", "frmProductGroups", true, "cmdClose", {}},
    {"Products", "mnuMasterDataSub", 1, "&Products", "frmProducts", true, "cmdClose", {}},
    {"PickGroups", "mnuMasterDataSubPick", 1, "Pick Groups", "frmPickGroups", {}, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmPickGroups*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_TRUE(f->IsLoaded());
         // The header row and the demo's outline: the unassigned heading and its
         // three product groups, four pick groups and their seven.
         EXPECT_EQ(f->fgPickGroups()->rows(), 1 + 15);
     }},
    {"Customers", "mnuMasterDataSubCust", 1, "&Customers", "frmCustomerData", {}, "cmdClose", {}},
    {"Suppliers", "mnuMasterDataSubSupp", 1, "&Suppliers", "frmSuppliers", {}, "cmdClose", {}},
    {"Buyers", "mnuMasterDataSubBuyers", 1, "Our &Buyers", "frmPOBuyers", {}, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) { EXPECT_EQ(listRows(w), 4); }},
    {"Warehouses", "mnuMasterDataSubWare", 1, "&Warehouses", "frmWarehouses", {}, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) { EXPECT_EQ(listRows(w), 2); }},
    {"FreightCharges", "mnuAdminSub", 2, "&Freight Charges", "frmFreightCharges", {}, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) { EXPECT_EQ(listRows(w, false), 7); }},
    {"DocumentDestinations", "mnuAdminSub", 4, "&Document Destinations", "frmReportDest", {}, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) { EXPECT_EQ(listRows(w, false), 4); }},
    {"PriceBands", "mnuAdminSub", 6, "&Sales Price Bands", "frmProductPriceBands", {}, "cmdClose", {}},
    {"UserSecurity", "mnuAdminSub", 8, "&User Security", "frmUserSecurity", true, "cmdClose",
     [](QWidget* w, shelltest::MainWindowSession&) {
         auto* f = qobject_cast<frmUserSecurity*>(w);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->state(), frmUserSecurity::ViewState);
         EXPECT_EQ(f->fgData->rows(), 2 + 5);
     }},
};

// Shared by the tests that pair a backend with a table row: GetParam() holds the Backend at
// position 0 and the row at position 1. The base class depends on Case, which is why SetUp() has
// to write this->GetParam().
template <typename Case>
class MenuFixture : public ::testing::TestWithParam<std::tuple<Backend, Case>> {
protected:
    void SetUp() override
    {
        // The session is opened and signed in before any test body runs, so the main windows are
        // always built with a user signed in.
        session = std::make_unique<shelltest::MainWindowSession>(std::get<0>(this->GetParam()));
        session->SignIn(1, 1);
    }
    void TearDown() override
    {
        // The order matters: the main window goes while its session still exists, and the session
        // goes last. ClearForms() is needed because the registry outlives a fixture object;
        // without it the next test would find its item already enabled when it expects "not
        // registered yet".
        mdi.reset();
        modForms::ClearForms();
        session.reset();
    }
    // Builds a main window that reads the registry as it stands now. In "mdi = newMainWindow()"
    // the new window is complete before the old one is destroyed, so any QAction taken from the
    // old window must be looked up again.
    std::unique_ptr<frmMDI> newMainWindow()
    {
        auto m = std::make_unique<frmMDI>();
        m->Load();
        m->Show();
        return m;
    }
    // Needs mdi to be set. subWindowList() lists in creation order by default, so last() is the
    // newest window.
    QList<QMdiSubWindow*> frames() const { return mdi->mdiArea()->subWindowList(); }
    // Returns the opened window only when exactly one frame exists afterwards; with none, or with
    // two or more, the result is null. A null result can therefore mean an extra window as well as
    // a missing one, which is why callers also check frames().size().
    QWidget* openByMenu(QAction* item)
    {
        item->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> subs = frames();
        return subs.size() == 1 ? subs.first()->widget() : nullptr;
    }

    // Members are destroyed in reverse order, so even without TearDown() the main window would go
    // before the session.
    std::unique_ptr<shelltest::MainWindowSession> session;
    // Records in asked the questions put to the user; the tests end by checking that it is empty,
    // so no step may bring one up.
    ldxtest::ScriptedAnswerer answerer;
    std::unique_ptr<frmMDI> mdi;
};

// TEST_P builds identifiers from the fixture's name, so the template instance needs a plain class
// name of its own.
class MenuWindows : public MenuFixture<MenuWindowCase> {};

} // namespace

TEST_P(MenuWindows, ItemOpensItsWindow)
{
    const MenuWindowCase& c = std::get<1>(GetParam());
    // This first main window is built on an empty registry and serves only to show the item
    // present but disabled.
    mdi = newMainWindow();
    ASSERT_NE(mdi->MenuItem(c.array, c.index), nullptr);
    EXPECT_FALSE(mdi->MenuItem(c.array, c.index)->isEnabled()) << "not registered yet";

    registerEveryWindow();
    // Stops here when the table's formName doesn't match a registered name, before the disabled
    // item causes less obvious failures.
    ASSERT_TRUE(modForms::IsFormAvailable(QString::fromLatin1(c.formName)));
    mdi = newMainWindow();
    QAction* item = mdi->MenuItem(c.array, c.index);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
    // The caption is compared with its ampersand, so the shortcut letter is tested too.
    EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));

    // A QPointer turns null by itself when the widget is deleted; the check after the close relies
    // on that.
    QPointer<QWidget> form = openByMenu(item);
    ASSERT_EQ(frames().size(), 1);
    ASSERT_TRUE(form);
    // formName does double duty: it is the key in the registry and must equal the Qt class name of
    // the window.
    EXPECT_STREQ(form->metaObject()->className(), c.formName);
    if (c.maximised) {
        EXPECT_EQ(frames().first()->isMaximized(), *c.maximised);
    }
    if (c.check)
        c.check(form, *session);

    // A second window would make openByMenu() return null, so this fails for an extra frame as
    // well as for a replaced one.
    EXPECT_EQ(openByMenu(item), form.data()) << "one shared window";
    ASSERT_EQ(frames().size(), 1);

    auto* close = form->findChild<QPushButton*>(QString::fromLatin1(c.closeButton));
    ASSERT_NE(close, nullptr);
    close->click();
    // deleteLater() requests are not carried out by processEvents() here, so they are delivered
    // explicitly. Without this the closed window and its frame could still exist when they are
    // counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(frames().isEmpty()) << "the window's close takes its frame along";
    // For an ordinary row kept is false and the pointer must be null; for SalesStatistics,
    // PODrafts and POEnquiry kept is true and the pointer must still be set.
    EXPECT_EQ(form.isNull(), !c.kept) << "closing deletes the window unless it is kept";

    QWidget* again = openByMenu(item);
    ASSERT_EQ(frames().size(), 1) << "a fresh window after the close";
    EXPECT_NE(again, nullptr);
    // Only kept windows are compared by address. For the others form is null by now, and a new
    // window could reuse the old address anyway, so an address would prove nothing.
    if (c.kept) {
        EXPECT_EQ(again, form.data()) << "the kept window again";
    }
    EXPECT_TRUE(answerer.asked.empty());
    mdi->mdiArea()->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Purchases > Orders makes a new purchase order window per use.
class NewFormMenuWindows : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The parameter is a Backend alone, with no table row beside it, so this class sets up its
        // session itself instead of using MenuFixture.
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(1, 1);
    }
    void TearDown() override
    {
        // The windows are closed here, not at the end of the test, so it also happens when a
        // failed ASSERT leaves the test early. That may be before mdi is set, hence the null
        // check. The deferred deletes are then delivered while the main window still exists.
        if (mdi)
            mdi->mdiArea()->closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mdi.reset();
        modForms::ClearForms();
        session.reset();
    }
    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answerer;
    std::unique_ptr<frmMDI> mdi;
};

TEST_P(NewFormMenuWindows, PurchaseOrdersOpenANewWindowPerUse)
{
    registerEveryWindow();
    mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    QAction* item = mdi->MenuItem("mnuPurchOrdersSub", 0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("&Orders"));
    // Both windows stay open through the loop, so no address can be reused and a pointer not yet
    // in the list really is another window. The frame count must be 1 after the first click and 2
    // after the second.
    QList<QWidget*> opened;
    for (int i = 0; i < 2; ++i) {
        item->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> subs = mdi->mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), i + 1);
        QWidget* form = subs.last()->widget();
        EXPECT_STREQ(form->metaObject()->className(), "frmPurchOrders");
        EXPECT_FALSE(opened.contains(form));
        opened << form;
    }
    EXPECT_TRUE(answerer.asked.empty());
}

LDX_INSTANTIATE_ON_BACKENDS(NewFormMenuWindows);

// Items that open a new window at every click (Returns > New): each click
// adds a frame of the form, maximised; the window's Cancel closes its own.
struct NewWindowCase {
    // Becomes the last part of the test's name, with the same limits as in the table above:
    // unique, and only letters, digits or underscores.
    const char* name;
    const char* array;
    int index;
    const char* caption;
    const char* formName;
    const char* closeButton;
};
inline void PrintTo(const NewWindowCase& c, std::ostream* os) { *os << c.name; }

// There is no field for the maximised state or for keeping the window: the test requires every
// item listed here to open maximised and to be deleted on close.
const NewWindowCase newWindowCases[] = {
    {"ReturnsNew", "mnuReturnsSub", 0, "&New", "frmSalesReturns", "cmdCancel"},
};

class MenuNewWindows : public MenuFixture<NewWindowCase> {};

TEST_P(MenuNewWindows, ItemOpensANewWindowAtEveryClick)
{
    const NewWindowCase& c = std::get<1>(GetParam());
    mdi = newMainWindow();
    ASSERT_NE(mdi->MenuItem(c.array, c.index), nullptr);
    EXPECT_FALSE(mdi->MenuItem(c.array, c.index)->isEnabled()) << "not registered yet";

    registerEveryWindow();
    mdi = newMainWindow();
    QAction* item = mdi->MenuItem(c.array, c.index);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));

    // openByMenu() fits the first click only, when a single frame is expected.
    QPointer<QWidget> first = openByMenu(item);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->metaObject()->className(), c.formName);
    EXPECT_TRUE(frames().first()->isMaximized());
    // Triggered directly, because openByMenu() would return null once there are two frames.
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(frames().size(), 2) << "a new window per click";
    EXPECT_NE(frames().last()->widget(), first.data());

    auto* close = first->findChild<QPushButton*>(QString::fromLatin1(c.closeButton));
    ASSERT_NE(close, nullptr);
    // Closes the older of the two windows. One frame must remain and first must turn null, which
    // shows that the button closed its own window and not the newer one.
    close->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(frames().size(), 1) << "the window's close takes its frame along";
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(answerer.asked.empty());
    mdi->mdiArea()->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Combine() pairs each backend with each row of the table. The name function turns a pair into the
// backend's name, an underscore and the row's name, so this row's tests end in "_ReturnsNew".
INSTANTIATE_TEST_SUITE_P(Db, MenuNewWindows,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()),
                                            ::testing::ValuesIn(newWindowCases)),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The same pairing for the larger table: its 19 rows give 19 tests per backend, and a new row
// needs no change here.
INSTANTIATE_TEST_SUITE_P(Db, MenuWindows,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()),
                                            ::testing::ValuesIn(menuWindowCases)),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });
