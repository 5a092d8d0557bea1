// The main window's load, commands and window policies, printing, the Edit
// and Window menus, the closing check, the unload sequence and the trace hook.

#include "DemoUsers.h"
#include "MainWindowSession.h"
#include "ModalWindow.h"
#include "ScriptedAnswerer.h"

#include "controls/widgets/ZqProgress.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/modPublic.h"
#include "shell/frmAbout2004.h"
#include "shell/frmMDI.h"
#include "shell/modPopups.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using namespace ldxtest::demo_users;

// Offers PrintData as an invokable method, so it can be called by name on a plain QWidget pointer.
// Q_OBJECT in a .cpp file needs the moc include at the end of the file.
class PrintableForm : public QWidget {
    Q_OBJECT
public:
    int printed = 0;
    bool fail = false;
    Q_INVOKABLE void PrintData()
    {
        // Throwing comes before counting, so a failed print leaves printed unchanged.
        if (fail)
            throw LdxError(482, QStringLiteral("frmReports.PrintData"), QStringLiteral("Printer error"));
        ++printed;
    }
};

// A window whose load step is counted.
class CountedLoadForm : public QWidget, public modAppPublic::LoadableForm {
public:
    // Reads 1 after two choices of an open list and 2 after a close and a new choice.
    int loads = 0;
    bool LoadForm() override
    {
        ++loads;
        return true;
    }
};

// An opener of pop-ups: keeps its pop-up and counts the call-backs.
class PopupOpener : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm MEMBER m_popup)
public:
    // The default argument makes moc register the method both with and without a parameter, so
    // either form of call by name finds it.
    Q_INVOKABLE void PopupHidden(const QVariant& = {}) { ++hidden; }
    int hidden = 0;

private:
    // Set by name through the PopupForm property. The pointer is not owned and is not cleared when
    // the pop-up is deleted.
    QObject* m_popup = nullptr;
};

// A fixed-size pop-up whose Cancel tells its opener before its frame closes,
// or only as it is deleted, as the program's pop-ups do.
class FixedPopup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm MEMBER m_parent)
public:
    // The flag picks one of the two orders in which an opener can hear of the closing; the test
    // runs both.
    explicit FixedPopup(bool tellsAtDeletion) : m_tellsAtDeletion(tellsAtDeletion)
    {
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        cmdCancel->setGeometry(200, 140, 90, 25);
        setFixedSize(300, 180);
        // Takes away the maximise and minimise buttons. The flags are set before the form is
        // shown, and the test expects its MDI frame to lack both buttons too.
        setWindowFlags((windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
                       | Qt::MSWindowsFixedSizeDialogHint);
        connect(cmdCancel, &QPushButton::clicked, this, [this] {
            // When the flag is false the opener hears before CloseForm starts; when it is true the
            // destructor is the first to tell.
            if (!m_tellsAtDeletion)
                tell();
            modForms::CloseForm(this);
        });
    }
    // Runs in both variants. The FixedPopup part still exists here, so ParentForm can still be
    // read through the property while the opener is told.
    ~FixedPopup() override { tell(); }
    QPushButton* cmdCancel;

private:
    // Reports at most once: after a click on Cancel the later call from the destructor finds
    // m_told set and does nothing. Without a ParentForm nobody is told, and m_told is set all the
    // same.
    void tell()
    {
        if (!m_told && m_parent)
            modPopups::PopupClosed(this);
        m_told = true;
    }
    QObject* m_parent = nullptr;
    bool m_tellsAtDeletion;
    bool m_told = false;
};

// A session with the administrator signed in and the main window loaded.
class MainWindowTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // The session must exist and the user be signed in before load() builds the main window, whose
    // caption and company values come from that session.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
    }
    void TearDown() override
    {
        // The print hook is static and would outlive the test, while the lambda set by FilePrint
        // refers to a local of that test. It is therefore cleared first; then the window goes
        // before the session it works on.
        frmMDI::SetPrintFormImage({});
        w.reset();
        session.reset();
    }
    frmMDI& load()
    {
        // On a second call the new window is built before the old one is destroyed. References
        // from an earlier load() are dangling afterwards.
        w = std::make_unique<frmMDI>();
        w->Load();
        w->Show();
        return *w;
    }
    // Registers a form whose windows are plain widgets named by the form.
    void registerForm(const QString& name, int* made = nullptr)
    {
        // The factory runs once per window built, so made counts windows and not menu choices. The
        // counter must live as long as the factory can be called.
        modForms::RegisterForm(name, [made] {
            if (made)
                ++*made;
            auto* form = new QWidget;
            form->resize(200, 150);
            return form;
        });
    }
    QList<QWidget*> children() const
    {
        // Gives the forms inside the MDI frames, in the order in which they were opened.
        QList<QWidget*> list;
        for (QMdiSubWindow* sub : w->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            list.append(sub->widget());
        return list;
    }
    QStringList traceLines() const { return session->core().traceLines(); }

    // Members are destroyed in reverse order, so w would go before session even without the resets
    // in TearDown.
    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<frmMDI> w;
    // Messages raised by the code under test are collected in asked, where the tests read their
    // number, prompt and style.
    ldxtest::ScriptedAnswerer answers;
};

TEST_P(MainWindowTest, LoadCaptionsTheWindowAndSetsTheCompanyValues)
{
    frmMDI& mdi = load();
    EXPECT_EQ(mdi.windowTitle(), QStringLiteral("QLA-LDX - 001 Nordlicht Bürobedarf GmbH"));
    EXPECT_EQ(modSession::SessionCompanyName(), QStringLiteral("Nordlicht Bürobedarf GmbH"));
    // The address lines end in CR LF, so the line end is part of the text searched for.
    EXPECT_TRUE(modSessionCompany::CompanyAddress().contains(QStringLiteral("Am Sandtorkai 12\r\n")));
    EXPECT_EQ(modSessionCompany::CompanyCountry(), QStringLiteral("DE"));
    EXPECT_EQ(modSessionCompany::CompanyVATRegNo(), QStringLiteral("DE 287331456"));
    EXPECT_EQ(modAppPublic::MdiArea(), mdi.mdiArea());
}

TEST_P(MainWindowTest, ItemsOfScreensNotAvailableAreDisabled)
{
    // The one form registered here, and before load(), so its menu item is enabled while those of
    // the other screens are not.
    registerForm(QStringLiteral("frmCustomerData"));
    frmMDI& mdi = load();
    EXPECT_TRUE(mdi.MenuItem("mnuMasterDataSubCust", 1)->isEnabled());
    for (QAction* item : {mdi.MenuItem("mnuSalesOrdersSub", 0), mdi.MenuItem("mnuSalesOrdersSub", 2), mdi.MenuItem("mnuStockSub", 0), mdi.MenuItem("mnuAdminSub", 8),
                          mdi.MenuItem("mnuMasterDataSub", 1), mdi.StockCountItems()[0]})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    // Items of the main window itself always work.
    for (QAction* item : {mdi.MenuItem(QStringLiteral("mnuFileExit")), mdi.MenuItem("mnuWindowSub", 0), mdi.MenuItem("mnuWindowSub", 1), mdi.MenuItem("mnuHelpSub", 2)})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // No window is made for a screen that does not exist.
    mdi.mnuSalesOrdersSub_Click(2);
    // The handlers are called directly, past the disabled items, so they must cope with an
    // unregistered form themselves: no window and no message.
    mdi.mnuStockSub_Click(0);
    EXPECT_TRUE(children().isEmpty());
    EXPECT_TRUE(answers.asked.empty());
}

TEST_P(MainWindowTest, ListWindowsAreKeptPerModeWithTheirOrderMenu)
{
    // Counts the windows built. Six modes of one form give six windows, and later choices must not
    // raise the number.
    int made = 0;
    registerForm(QStringLiteral("frmSalesOrderEnquiry"), &made);
    frmMDI& mdi = load();
    mdi.mnuSalesOrdersSub_Click(2);
    QWidget* drafts = mdi.KeptWindow(QStringLiteral("mfDraft"));
    ASSERT_NE(drafts, nullptr);
    EXPECT_EQ(drafts->property("OrderMenu").toInt(), 2);
    // Overwritten on purpose. If the second choice merely brought the window forward, the 0 would
    // remain.
    drafts->setProperty("OrderMenu", 0);
    mdi.mnuSalesOrdersSub_Click(2);
    EXPECT_EQ(mdi.KeptWindow(QStringLiteral("mfDraft")), drafts);
    EXPECT_EQ(drafts->property("OrderMenu").toInt(), 2) << "set again on every choice";

    // Pairs of menu index and expected OrderMenu. The two differ, so an index must not be passed
    // on as it is: index 3 gives 8 and index 4 gives 3.
    const std::pair<int, int> modes[] = {{3, 8}, {4, 3}, {5, 4}, {7, 6}, {8, 7}};
    for (auto [index, orderMenu] : modes) {
        mdi.mnuSalesOrdersSub_Click(index);
        EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget()->property("OrderMenu").toInt(), orderMenu) << index;
    }
    EXPECT_EQ(made, 6);
    EXPECT_EQ(children().size(), 6);

    // Closing the list hides it; the next choice shows the same window again.
    drafts->parentWidget()->close();
    // Lets work queued by the close run first, so a window deleted late would show up as a lost
    // KeptWindow.
    QCoreApplication::processEvents();
    ASSERT_NE(mdi.KeptWindow(QStringLiteral("mfDraft")), nullptr);
    mdi.mnuSalesOrdersSub_Click(2);
    EXPECT_EQ(mdi.KeptWindow(QStringLiteral("mfDraft")), drafts);
    EXPECT_TRUE(drafts->parentWidget()->isVisible());
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget(), drafts);
    EXPECT_EQ(made, 6);
}

TEST_P(MainWindowTest, ClosedListWindowIsUnloadedAndLoadedAgainByItsItem)
{
    // A QPointer turns null when its widget is deleted, so the test can tell a kept list from a
    // destroyed one without touching freed memory.
    std::vector<QPointer<CountedLoadForm>> made;
    modForms::RegisterForm(QStringLiteral("frmPOEnquiry"), [&made] {
        auto* form = new CountedLoadForm;
        made.emplace_back(form);
        return form;
    });
    frmMDI& mdi = load();
    mdi.mnuPurchOrdersSub_Click(5);
    mdi.mnuPurchOrdersSub_Click(5);
    ASSERT_EQ(made.size(), 1u);
    CountedLoadForm* list = made[0];
    EXPECT_EQ(list->loads, 1) << "an open list is only brought forward";

    // The parent of the form is its MDI frame; closing that is what the user does with the close
    // button.
    list->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(made[0].isNull()) << "the main window keeps the list";
    EXPECT_EQ(mdi.KeptWindow(QStringLiteral("mfPOEnquiry")), list);
    EXPECT_TRUE(children().isEmpty());
    EXPECT_FALSE(modAppPublic::LoadedWindows().contains(list)) << "a closed list is not a loaded window";
    // Works out the state of the Print item anew. A kept but closed list must not count as a
    // window to print.
    mdi.mnuFile_Click();
    EXPECT_FALSE(mdi.MenuItem(QStringLiteral("mnuFilePrint"))->isEnabled()) << "only the main window is loaded";

    // Cleared so that the 5 expected below can only come from the new choice.
    list->setProperty("OrderMenu", 0);
    mdi.mnuPurchOrdersSub_Click(5);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(list->loads, 2) << "loaded again";
    EXPECT_EQ(list->property("OrderMenu").toInt(), 5);
    ASSERT_NE(mdi.mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget(), list);
    EXPECT_TRUE(list->isVisible());

    // The kept lists end with the main window.
    list->parentWidget()->close();
    QCoreApplication::processEvents();
    // The closed list is no longer in the MDI area, so the main window itself must delete it. The
    // raw pointer list must not be used after this.
    w.reset();
    EXPECT_TRUE(made[0].isNull());
}

TEST_P(MainWindowTest, PurchaseListsAndIntrastatModes)
{
    registerForm(QStringLiteral("frmPOEnquiry"));
    registerForm(QStringLiteral("frmIntrastat"));
    frmMDI& mdi = load();
    // Index 3 gives OrderMenu 4, while 2, 5 and 6 keep their number.
    const std::pair<int, int> modes[] = {{2, 2}, {3, 4}, {5, 5}, {6, 6}};
    for (auto [index, orderMenu] : modes) {
        mdi.mnuPurchOrdersSub_Click(index);
        EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget()->property("OrderMenu").toInt(), orderMenu) << index;
    }
    // Both items use the one registered form but keep a window each, told apart by ForSales: index
    // 1 sets it to true and index 3 to false.
    mdi.mnuIntrastatSub_Click(1);
    mdi.mnuIntrastatSub_Click(3);
    ASSERT_TRUE(mdi.KeptWindow(QStringLiteral("mfIntraSales")) && mdi.KeptWindow(QStringLiteral("mfIntraReturns")));
    EXPECT_NE(mdi.KeptWindow(QStringLiteral("mfIntraSales")), mdi.KeptWindow(QStringLiteral("mfIntraReturns")));
    EXPECT_TRUE(mdi.KeptWindow(QStringLiteral("mfIntraSales"))->property("ForSales").toBool());
    EXPECT_FALSE(mdi.KeptWindow(QStringLiteral("mfIntraReturns"))->property("ForSales").toBool());
}

TEST_P(MainWindowTest, TenSalesOrderWindowsAtMost)
{
    int made = 0;
    registerForm(QStringLiteral("frmSalesOrders"), &made);
    frmMDI& mdi = load();
    // Ten choices build ten windows without a message. The eleventh builds none, so made stays at
    // 10, and it raises one message.
    for (int i = 0; i < 10; ++i)
        mdi.mnuSalesOrdersSub_Click(0);
    EXPECT_EQ(children().size(), 10);
    EXPECT_TRUE(answers.asked.empty());
    mdi.mnuSalesOrdersSub_Click(0);
    EXPECT_EQ(children().size(), 10);
    EXPECT_EQ(made, 10);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Maximum number of Sales Orders forms already open.")));
}

TEST_P(MainWindowTest, SharedWindowsAndTheFrontRule)
{
    // Shared by both forms: 1 after the stock ledger, 2 once the customer window is there.
    int made = 0;
    registerForm(QStringLiteral("frmCustomerData"), &made);
    registerForm(QStringLiteral("frmStockLedger"), &made);
    frmMDI& mdi = load();
    mdi.mnuStockSub_Click(1);
    mdi.mnuStockSub_Click(1);
    EXPECT_EQ(made, 1) << "one shared stock ledger window";

    mdi.mnuMasterDataSubCust_Click(1);
    QWidget* customers = mdi.mdiArea()->activeSubWindow()->widget();
    EXPECT_EQ(modAppPublic::FormName(customers), QStringLiteral("frmCustomerData"));
    // The customer window opens a pop-up; another window comes to the front.
    auto* popup = new QWidget;
    // ShowForm gets a form that did not come from the registry, so it is named by hand and does
    // not add to made.
    popup->setObjectName(QStringLiteral("frmAddressLines"));
    modAppPublic::ShowForm(popup);
    // A plain QWidget declares no such property, so this adds a dynamic one. The value is stored
    // as QObject* because that is the type the property has in real openers such as PopupOpener.
    customers->setProperty("PopupForm", QVariant::fromValue<QObject*>(popup));
    mdi.mnuStockSub_Click(1);
    // Makes sure that the ledger is in front, so the next choice really has to bring the pop-up
    // forward.
    ASSERT_NE(mdi.mdiArea()->activeSubWindow()->widget(), popup);

    mdi.mnuMasterDataSubCust_Click(1);
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget(), popup);
    EXPECT_EQ(made, 2) << "no second customer window";
    // The ledger, the customer window and its pop-up.
    EXPECT_EQ(children().size(), 3);

    // Without a pop-up the customer window itself comes forward.
    customers->setProperty("PopupForm", QVariant::fromValue<QObject*>(nullptr));
    mdi.mnuMasterDataSubCust_Click(1);
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget(), customers);
}

TEST_P(MainWindowTest, StockCountItemsFollowTheCountInProgress)
{
    registerForm(QStringLiteral("frmStockCount"));
    frmMDI& mdi = load();
    ASSERT_EQ(mdi.StockCountItems().size(), 2u); // Hamburg (1), Hannover (2)
    // Writes the warehouse being counted to the control table and then calls the menu handler that
    // sets the item states from it. Without that call the items would still show the state before
    // the change.
    auto setCounting = [&](const QVariant& warehouse) {
        session->db().exec(QStringLiteral("UPDATE %1 SET Stock_Count_Id = ? WHERE Company = '001'")
                               .arg(session->db().tableName(QStringLiteral("KVN.Control"))),
                           {warehouse});
        mdi.mnuStockSub_Click(10);
    };
    // While warehouse 2 is being counted only its own item, at position 1, may be chosen. Both 0
    // and no value mean that no count is running, and the items open up again.
    setCounting(2);
    EXPECT_FALSE(mdi.StockCountItems()[0]->isEnabled());
    EXPECT_TRUE(mdi.StockCountItems()[1]->isEnabled());
    setCounting(0);
    EXPECT_TRUE(mdi.StockCountItems()[0]->isEnabled());
    EXPECT_TRUE(mdi.StockCountItems()[1]->isEnabled());
    setCounting(QVariant());
    EXPECT_TRUE(mdi.StockCountItems()[0]->isEnabled());

    // A chosen warehouse opens the count; a visible count keeps its warehouse.
    mdi.mnuStockCount_Click(0);
    // The handler takes the position in the list and not the warehouse number: position 0 leads to
    // Warehouse_Id 1.
    QWidget* count = mdi.mdiArea()->activeSubWindow()->widget();
    EXPECT_EQ(count->property("Warehouse_Id").toInt(), 1);
    EXPECT_EQ(count->property("Warehouse_Name").toString(), QStringLiteral("Hamburg Central Warehouse"));
    // Position 1 would be warehouse 2, but the visible count is merely brought forward and keeps
    // warehouse 1. Changing it would move a running count to another warehouse.
    mdi.mnuStockCount_Click(1);
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow()->widget(), count);
    EXPECT_EQ(count->property("Warehouse_Id").toInt(), 1);
    EXPECT_EQ(children().size(), 1);
}

TEST_P(MainWindowTest, SingleStockCountItemTakesItsWarehouseFromTheTag)
{
    // Switched off before load(), so the window starts with the single item 9, which is expected
    // to be visible.
    session->db().exec(QStringLiteral("UPDATE %1 SET Value = 0 WHERE Company = '001' AND Property = 'Warehouses Enabled'")
                           .arg(session->db().tableName(QStringLiteral("KVN.Application"))));
    int made = 0;
    registerForm(QStringLiteral("frmStockCount"), &made);
    frmMDI& mdi = load();
    ASSERT_TRUE(mdi.MenuItem("mnuStockSub", 9)->isVisible());
    mdi.mnuStockSub_Click(9);
    // Watches whether the close below really deletes the form. Unlike the lists, the count window
    // is not kept.
    QPointer<QWidget> count = mdi.mdiArea()->activeSubWindow()->widget();
    EXPECT_EQ(count->property("Warehouse_Id").toInt(), 1);
    EXPECT_EQ(made, 1);
    // A tag that names no warehouse opens nothing.
    count->parentWidget()->close();
    // Outside a running event loop processEvents() does not carry out a deleteLater(), so the
    // deferred deletions are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(count.isNull());
    // "x" is no number, so TagWarehouseId gives 0 and the click stops before a form is built; made
    // stays at 1.
    mdi.MenuItem("mnuStockSub", 9)->setData(QStringLiteral("x"));
    EXPECT_EQ(frmMDI::TagWarehouseId(mdi.MenuItem("mnuStockSub", 9)), 0);
    mdi.mnuStockSub_Click(9);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(children().isEmpty());
}

TEST_P(MainWindowTest, ReturnsWithAnUnallocatedIndexSaySo)
{
    registerForm(QStringLiteral("frmSalesReturns"));
    frmMDI& mdi = load();
    // Both choices build a window, unlike the order lists, which are reused.
    mdi.mnuReturnsSub_Click(0);
    mdi.mnuReturnsSub_Click(0);
    EXPECT_EQ(children().size(), 2) << "a new return window per choice";
    mdi.mnuReturnsSub_Click(1);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Nothing has been allocated to this menu!"));
}

TEST_P(MainWindowTest, FilePrint)
{
    frmMDI& mdi = load();
    std::vector<std::pair<QWidget*, bool>> images;
    // Replaces the printing of a window image and notes the window and the ask flag. Returning
    // true tells the caller that the print went well.
    frmMDI::SetPrintFormImage([&](QWidget* window, bool ask) {
        images.emplace_back(window, ask);
        return true;
    });
    mdi.mnuFile_Click();
    EXPECT_FALSE(mdi.MenuItem(QStringLiteral("mnuFilePrint"))->isEnabled()) << "only the main window is loaded";
    // The handler can be reached although the item is disabled, so it must also do nothing by
    // itself when no window is there to print.
    mdi.mnuFilePrint_Click();
    EXPECT_TRUE(images.empty());

    auto* viewer = new PrintableForm;
    // The name decides the way of printing: a frmReports window prints through its own PrintData,
    // and the image hook is not called.
    viewer->setObjectName(QStringLiteral("frmReports"));
    modAppPublic::ShowForm(viewer);
    mdi.mnuFile_Click();
    EXPECT_TRUE(mdi.MenuItem(QStringLiteral("mnuFilePrint"))->isEnabled());
    mdi.mnuFilePrint_Click();
    EXPECT_EQ(viewer->printed, 1);
    EXPECT_TRUE(images.empty());

    // The LdxError thrown by PrintData must end in the handler and come out as one message that
    // carries the error's own text.
    viewer->fail = true;
    mdi.mnuFilePrint_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Unable to print Window.")));
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("Printer error")));

    // The viewer is still open, but the window shown last is in front and is the one printed. It
    // is no frmReports, so it goes to the image hook, with ask set to true.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("frmStockBalances"));
    modAppPublic::ShowForm(list);
    mdi.mnuFilePrint_Click();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].first, list);
    EXPECT_TRUE(images[0].second);
}

TEST_P(MainWindowTest, EditMenuFollowsTheFocusedControl)
{
    frmMDI& mdi = load();
    // setFocus() takes effect at once only in a visible, active window, so the main window is
    // shown before the controls are focused.
    mdi.show();
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmCustomerData"));
    auto* layout = new QVBoxLayout(form);
    auto* check = new QCheckBox(form);
    auto* edit = new QLineEdit(QStringLiteral("Hamburg"), form);
    layout->addWidget(check);
    layout->addWidget(edit);
    modAppPublic::ShowForm(form);
    mdi.mnuEdit_Click();

    // A check box has no text to edit, so all four items must be off.
    check->setFocus();
    mdi.mnuEdit_Click();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(mdi.MenuItem("mnuEditSub", i)->isEnabled()) << i;

    edit->setFocus();
    // Without a selection there would be nothing to cut or copy.
    edit->selectAll();
    mdi.mnuEdit_Click();
    EXPECT_TRUE(mdi.MenuItem("mnuEditSub", 0)->isEnabled());
    EXPECT_TRUE(mdi.MenuItem("mnuEditSub", 1)->isEnabled());
    EXPECT_TRUE(mdi.MenuItem("mnuEditSub", 3)->isEnabled());
    // Item 0 takes the selected text out of the field and item 2 puts it back, so the field reads
    // "Hamburg" again.
    mdi.mnuEditSub_Click(0);
    EXPECT_TRUE(edit->text().isEmpty());
    mdi.mnuEditSub_Click(2);
    EXPECT_EQ(edit->text(), QStringLiteral("Hamburg"));
}

TEST_P(MainWindowTest, WindowMenuArrangesAndListsTheWindows)
{
    frmMDI& mdi = load();
    mdi.resize(900, 700);
    mdi.show();
    QWidget* forms[2];
    for (int i = 0; i < 2; ++i) {
        forms[i] = new QWidget;
        forms[i]->setObjectName(QStringLiteral("frmList%1").arg(i));
        forms[i]->setWindowTitle(QStringLiteral("List %1").arg(i));
        forms[i]->resize(300, 200);
        modAppPublic::ShowForm(forms[i]);
    }
    // Item 1 tiles and item 0 cascades. The parents are compared because the MDI frames are what
    // gets arranged.
    mdi.mnuWindowSub_Click(1);
    const QRect a = forms[0]->parentWidget()->geometry(), b = forms[1]->parentWidget()->geometry();
    EXPECT_FALSE(a.intersects(b)) << "tiled";
    mdi.mnuWindowSub_Click(0);
    EXPECT_TRUE(forms[0]->parentWidget()->geometry().intersects(forms[1]->parentWidget()->geometry())) << "cascaded";

    // Qt emits this when a menu opens; emitting it by hand has the window list built without
    // showing the menu.
    emit mdi.Menu(QStringLiteral("mnuWindow"))->aboutToShow();
    QStringList listed;
    for (QAction* item : mdi.Menu(QStringLiteral("mnuWindow"))->actions())
        if (!item->isSeparator() && item != mdi.MenuItem("mnuWindowSub", 0) && item != mdi.MenuItem("mnuWindowSub", 1))
            listed << item->text();
    // The numbers start at 1, and the ampersand makes the digit the access key.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 List 0"), QStringLiteral("&2 List 1")}));
    // Opened twice, the list is built afresh.
    emit mdi.Menu(QStringLiteral("mnuWindow"))->aboutToShow();
    // Two fixed items, one separator and two windows make 5. A list that was only added to would
    // have grown with the second opening.
    EXPECT_EQ(mdi.Menu(QStringLiteral("mnuWindow"))->actions().size(), 2 + 1 + 2);
}

// Opens a plain window of that size through ShowForm, maximised when asked.
QWidget* openWindow(const QString& name, QSize minimum, bool maximised)
{
    // The MDI frame becomes the owner of the form, so callers must not delete it but close it
    // through CloseForm.
    auto* form = new QWidget;
    form->setObjectName(name);
    form->setWindowTitle(name);
    // Minimum and starting size are the same, so an arrangement that squeezes the form breaks the
    // size checks.
    form->setMinimumSize(minimum);
    form->resize(minimum);
    modAppPublic::ShowForm(form);
    if (maximised)
        modForms::FrameOf(form)->showMaximized();
    // Lets activation and layout settle before the caller reads sizes or opens the next window.
    QCoreApplication::processEvents();
    return form;
}

TEST_P(MainWindowTest, PopupOpensAtItsOwnSizeInFrontOfAMaximisedOpenerWhichIsActiveAgainWhenItCloses)
{
    frmMDI& mdi = load();
    // Leaves a maximised state first, since the size set next is meant for a normal window.
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(1000, 700);
    mdi.show();
    for (const bool tellsAtDeletion : {false, true}) {
        SCOPED_TRACE(tellsAtDeletion ? "the pop-up tells its opener as it is deleted" : "the pop-up tells its opener first");
        // Registered anew in each pass, so the same name builds the other variant of the pop-up.
        modForms::RegisterForm(QStringLiteral("frmAddressLines"),
                               [tellsAtDeletion] { return new FixedPopup(tellsAtDeletion); });
        // A second maximised window, which the MDI area could pick as the next active one when the
        // pop-up closes.
        QWidget* other = openWindow(QStringLiteral("frmOther"), {400, 300}, true);
        auto* opener = new PopupOpener;
        opener->setObjectName(QStringLiteral("frmOpener"));
        modAppPublic::ShowForm(opener);
        QMdiSubWindow* openerFrame = qobject_cast<QMdiSubWindow*>(modForms::FrameOf(opener));
        ASSERT_NE(openerFrame, nullptr);
        // By default QMdiArea maximises the next window activated while the current one is
        // maximised. This sets up that situation, so the pop-up must be kept from growing with it.
        openerFrame->showMaximized();
        mdi.mdiArea()->setActiveSubWindow(openerFrame);

        auto* popup = qobject_cast<FixedPopup*>(modPopups::NewPopup(QStringLiteral("frmAddressLines"), opener));
        ASSERT_NE(popup, nullptr);
        modPopups::ShowPopup(popup);
        QCoreApplication::processEvents();
        QMdiSubWindow* popupFrame = mdi.mdiArea()->activeSubWindow();
        ASSERT_NE(popupFrame, nullptr);
        EXPECT_EQ(popupFrame->widget(), popup) << "the pop-up is in front";
        EXPECT_FALSE(popupFrame->isMaximized());
        EXPECT_FALSE(popupFrame->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(popup->size(), QSize(300, 180));
        EXPECT_TRUE(openerFrame->isMaximized()) << "the opener stays as it was behind the pop-up";
        // Stacking order runs from the bottom to the top, so the last entry is the window in
        // front.
        EXPECT_EQ(mdi.mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), popupFrame);
        // The opener is locked while its pop-up is open and must be usable again after the close.
        EXPECT_FALSE(opener->isEnabled());

        QTest::mouseClick(popup->cmdCancel, Qt::LeftButton);
        // Runs the destructor of the pop-up, which in the second pass is the first to tell the
        // opener. In the first pass it calls tell() again, and hidden must still be 1.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(opener->hidden, 1);
        EXPECT_TRUE(opener->isEnabled());
        EXPECT_EQ(mdi.mdiArea()->activeSubWindow(), openerFrame) << "the opener, not another window, is active";
        EXPECT_TRUE(openerFrame->isMaximized());
        EXPECT_EQ(mdi.mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), openerFrame);
        // Both windows go before the next pass, so it does not start with a maximised leftover.
        modForms::CloseForm(opener);
        modForms::CloseForm(other);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TEST_P(MainWindowTest, WindowMenuKeepsTheMainWindowsSizeAndEveryWindowsMinimum)
{
    frmMDI& mdi = load();
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(1000, 700);
    mdi.show();
    QCoreApplication::processEvents();
    // Taken once the events have run, so it is the settled size and not just the one asked for.
    const QSize mainSize = mdi.size();
    // The viewport's own coordinates are also those of the frame geometries, so the two can be
    // compared directly.
    const QRect inside = mdi.mdiArea()->viewport()->rect();
    // Windows with a minimum larger than their share of the area, one maximised, one without a layout's size hint.
    QList<QWidget*> forms;
    // Three windows of at least 700 by 450 cannot lie side by side in a main window of 1000 by
    // 700. The minimum must win over the equal share, and so only the top left corner is required
    // to be inside.
    for (int i = 0; i < 3; ++i)
        forms << openWindow(QStringLiteral("frmWide%1").arg(i), {700, 450}, i == 2);
    struct Step {
        const char* what;
        int index;
    };
    // Tiles, cascades and tiles again, so that each arrangement also starts from the result of
    // another one.
    for (const Step& step : {Step{"Arrange Icons", 1}, Step{"Cascade", 0}, Step{"Arrange Icons again", 1}}) {
        SCOPED_TRACE(step.what);
        // Goes through the menu action and not the handler, so the connection between the two is
        // tested as well.
        mdi.MenuItem("mnuWindowSub", step.index)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(mdi.size(), mainSize) << "the main window keeps its size";
        for (QWidget* form : forms) {
            QWidget* frame = modForms::FrameOf(form);
            EXPECT_FALSE(frame->isMaximized()) << form->objectName().toStdString();
            EXPECT_GE(form->width(), 700) << form->objectName().toStdString();
            EXPECT_GE(form->height(), 450) << form->objectName().toStdString();
            EXPECT_TRUE(inside.contains(frame->geometry().topLeft())) << form->objectName().toStdString();
        }
    }
    // Two small windows tile side by side without overlapping, inside the area.
    for (QWidget* form : forms)
        modForms::CloseForm(form);
    // The large windows must be gone before the tiling below, or they would take part in it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* a = openWindow(QStringLiteral("frmSmallA"), {200, 150}, false);
    // The second one is maximised, so tiling must first bring it back to normal size.
    QWidget* b = openWindow(QStringLiteral("frmSmallB"), {200, 150}, true);
    mdi.MenuItem("mnuWindowSub", 1)->trigger();
    QCoreApplication::processEvents();
    const QRect ga = modForms::FrameOf(a)->geometry(), gb = modForms::FrameOf(b)->geometry();
    EXPECT_FALSE(ga.intersects(gb));
    EXPECT_TRUE(inside.contains(ga) && inside.contains(gb));
    EXPECT_EQ(mdi.size(), mainSize);
}

struct ClosingCase {
    const char* name;
    std::vector<std::pair<const char*, QVariant>> forms; // name, CanUnload (invalid: none)
    const char* message;                                 // nullptr: closing goes on
};

TEST_P(MainWindowTest, ClosingCheck)
{
    // A message also means that the close is expected to be cancelled. In the last case both
    // windows would refuse: the one opened first gives the text, and there is no second message.
    const ClosingCase cases[] = {
        {"no window", {}, nullptr},
        {"a list window", {{"frmStockBalances", {}}}, nullptr},
        {"the document viewer", {{"frmStockBalances", {}}, {"frmReports", {}}},
         "LDX cannot be closed whilst a document is open."},
        {"a destination run waiting to print", {{"frmReportDest", false}},
         "Cannot close whilst a document is waiting to be printed."},
        {"a destination that can unload", {{"frmReportDest", true}}, nullptr},
        {"the first match decides", {{"frmReportDest", false}, {"frmReports", {}}},
         "Cannot close whilst a document is waiting to be printed."},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The answerer serves all cases, so the messages of the case before are dropped.
        answers.asked.clear();
        // Each case gets a new main window; the forms opened in the case before go with the old
        // one.
        frmMDI& mdi = load();
        for (const auto& [name, canUnload] : c.forms) {
            auto* form = new QWidget;
            form->setObjectName(QString::fromLatin1(name));
            // An invalid value leaves the property out altogether, which is not the same as false.
            if (canUnload.isValid())
                form->setProperty("CanUnload", canUnload);
            modAppPublic::ShowForm(form);
        }
        bool cancel = false;
        // Asks the closing check alone, so nothing is unloaded whatever it answers.
        mdi.MDIForm_QueryUnload(cancel);
        EXPECT_EQ(cancel, c.message != nullptr);
        if (c.message) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(answers.asked[0].prompt, QString::fromLatin1(c.message));
            // The mask drops the other bits of the style, leaving the part that is compared with
            // Exclamation.
            EXPECT_EQ(answers.asked[0].style & 0x70, int(MessageRoutine::Exclamation));
        } else {
            EXPECT_TRUE(answers.asked.empty());
        }
    }
}

TEST_P(MainWindowTest, RefusedCloseKeepsTheSession)
{
    frmMDI& mdi = load();
    mdi.show();
    auto* viewer = new QWidget;
    viewer->setObjectName(QStringLiteral("frmReports"));
    modAppPublic::ShowForm(viewer);
    // The open frmReports window makes the closing check refuse, so none of the session's end may
    // have run: the user row is still there and the connection is still open.
    mdi.mnuFileExit_Click();
    EXPECT_TRUE(mdi.isVisible());
    EXPECT_FALSE(mdi.IsUnloaded());
    EXPECT_NE(modSession::SessionUserRow(), nullptr);
    EXPECT_TRUE(modDatabase::GetSharedConnection()->State() != 0);
}

// Records what the session looks like when the automation object raises Unload.
struct FakeSessionPublic : modSession::ISessionPublic {
    // The starting values are the opposite of what the test expects, so a call that does not come,
    // or a field left unwritten, fails the test.
    int raised = 0;
    bool connectionSet = false;
    int connectionState = -1;
    bool hostMainWindowSet = true;
    bool cacheCleared = false;
    void RaiseUnload() override
    {
        ++raised;
        // Read once and tested for null; -1 then marks a missing connection, which differs from 0
        // for a closed one.
        ado::Connection* cn = modDatabase::GetSharedConnection();
        connectionSet = cn != nullptr;
        connectionState = cn ? cn->State() : -1;
        hostMainWindowSet = modPublic::HostMainWindow() != nullptr;
        cacheCleared = !modGetRS::IsCached(QStringLiteral("Users"));
    }
};

TEST_P(MainWindowTest, UnloadEndsTheSessionInOrder)
{
    FakeSessionPublic automation;
    // The session keeps the address of this local object. The unload is expected to clear it, so
    // it is not left pointing at the object after the test.
    modSession::SetSessionPublic(&automation);
    frmMDI& mdi = load();
    // The main window is now known both to the session and to the controls library. The unload has
    // to clear both, or they would point to a window that is gone.
    modSession::SetMainWindow(&mdi);
    session->pub().InitZqControls({}, nullptr, &mdi);
    mdi.show();
    mdi.mnuFileExit_Click();

    EXPECT_TRUE(mdi.IsUnloaded());
    EXPECT_FALSE(mdi.isVisible());
    EXPECT_EQ(automation.raised, 1);
    // Together these values show the order: at the time of Unload the host window is forgotten,
    // the cache is empty and the connection is closed but still set. The connection pointer is
    // dropped only afterwards.
    EXPECT_TRUE(automation.connectionSet);
    EXPECT_EQ(automation.connectionState, 0) << "closed before Unload is raised";
    EXPECT_FALSE(automation.hostMainWindowSet) << "the library forgot the window first";
    EXPECT_TRUE(automation.cacheCleared);
    EXPECT_EQ(modDatabase::GetSharedConnection(), nullptr);
    EXPECT_EQ(modSession::SessionPublic(), nullptr);
    EXPECT_EQ(modSession::SessionUserRow(), nullptr);
    EXPECT_EQ(modSession::MainWindow(), nullptr);
    EXPECT_TRUE(modSessionCompany::CompanyAddress().isEmpty());
    const QStringList lines = traceLines();
    ASSERT_FALSE(lines.isEmpty());
    // The closing line must be the last one written. The pattern is open at the front, so text
    // before the equals signs does not matter, while $ allows nothing after them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("===== LDX Closing down at \\d\\d:\\d\\d:\\d\\d =====$"))
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
    // A second close does not run the unload again.
    mdi.close();
    EXPECT_EQ(automation.raised, 1);
}

TEST_P(MainWindowTest, TraceHookWritesUntilTheUnload)
{
    frmMDI& mdi = load();
    // A direct call writes its line and gives back an empty text.
    EXPECT_TRUE(mdi.TraceFromZqControls2(QStringLiteral("direct"), 0).isEmpty());
    // From here on the library knows the window as its host, and TraceToHost reaches the same hook
    // by that way.
    session->pub().InitZqControls({}, nullptr, &mdi);
    modPublic::TraceToHost(QStringLiteral("ZqNumber: range checked"), 0.25f);
    QStringList lines = traceLines();
    ASSERT_GE(lines.size(), 2);
    // The direct call came first, so its line is the last but one. At least two lines are asserted
    // above, which keeps the index in range.
    EXPECT_TRUE(lines[lines.size() - 2].contains(QStringLiteral("direct")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("ZqNumber: range checked")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("Time taken: ")));
    // After the unload the library has no host left, so the next trace text is dropped and no
    // window that has ended is called.
    mdi.MDIForm_Unload();
    modPublic::TraceToHost(QStringLiteral("after the unload"), 0);
    lines = traceLines();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("after the unload")));
}

TEST_P(MainWindowTest, StatusBarAndMinimumSize)
{
    frmMDI& mdi = load();
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(800, 600);
    mdi.show();
    QCoreApplication::processEvents();
    // Three fixed widths: 120 + 200 + 140 = 460, the least width that the status area is checked
    // for below.
    EXPECT_EQ(mdi.StatusPanel(1)->width(), 120);
    EXPECT_EQ(mdi.StatusPanel(2)->width(), 200);
    EXPECT_EQ(mdi.StatusPanel(3)->width(), 140);
    EXPECT_EQ(mdi.StatusPanel(0)->height(), 21);
    EXPECT_FALSE(mdi.ProgressBar()->isVisible());
    EXPECT_EQ(mdi.ProgressBar()->Value(), 100);
    // The progress bar lies over panel 0, one pixel inside it on each side, and follows the
    // panel's size.
    EXPECT_EQ(mdi.ProgressBar()->geometry(), mdi.StatusPanel(0)->rect().adjusted(1, 1, -1, -1));
    mdi.StatusPanel(0)->setText(QStringLiteral("12 accounts registered"));

    // 300 is less than the 460 that panels 1 to 3 need, so the status area must stop at 460.
    mdi.resize(300, 600);
    EXPECT_EQ(mdi.StatusArea()->width(), 460) << "panels 1 to 3 fit";
    mdi.resize(600, 300);
    EXPECT_EQ(mdi.width(), 600);
    // At 15 twips to the pixel 6000 twips are 400 pixels. The limit counts for the frame, title
    // bar included, so the 300 asked for gives 400.
    EXPECT_EQ(mdi.frameGeometry().height(), 400) << "6000 twips high at least";
    mdi.setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
}

TEST_P(MainWindowTest, HelpAboutShowsTheConnection)
{
    frmMDI& mdi = load();
    mdi.show();
    // The texts are copied out while the box is open, since it is closed by the time the menu
    // handler returns.
    QString connected, caption;
    // Set up before the click, because the handler of the menu item blocks until the box closes.
    ldxtest::WhenModal<frmAbout2004> box([&](frmAbout2004* about) {
        connected = about->lblDatabaseVersion->text();
        caption = about->windowTitle();
        // Ends the modal loop; without it mnuHelpSub_Click would not return by itself.
        about->reject();
    });
    mdi.mnuHelpSub_Click(2);
    // Shows that the box really opened and the texts were read from it.
    EXPECT_TRUE(box.seen());
    // The session's own back end, never a database it does not run on.
    EXPECT_EQ(connected, GetParam() == ldxtest::Backend::PostgreSQL ? QStringLiteral("Connected to TESTDB (PostgreSQL)")
                                                                   : QStringLiteral("Connected to TESTDB (SQLite)"));
    EXPECT_EQ(caption, QStringLiteral("About QLA-LDX"));
}

// Runs each TEST_P above once per back end, which GetParam() hands to the session in SetUp.
// Without an instantiation the parameterised tests would not run at all.
LDX_INSTANTIATE_ON_BACKENDS(MainWindowTest);

} // namespace

#include "test_frmMDI.moc"
