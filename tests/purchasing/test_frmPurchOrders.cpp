// The purchase order window, driven offscreen through its public members
// and the scripted answerer on a session of the demo database as JBE
// (a purchasing buyer of company 001 with a limit of 25,000 EUR).

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "DemoUsers.h"
#include "FakeDocumentForms.h"
#include "FakeWindow.h"
#include "PurchOrderTestAccess.h"
#include "LocaleGuard.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGraphics.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/modPurchOrderLines.h"
#include "core/modGetRS.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;
using purchlines::PlanLinesLayout;

// The line breaks are part of the expected value: the invoice address box and the saved header
// column are both compared with this whole text, so it has to come through the control and the row
// unchanged.
const QString CompanyAddress = QStringLiteral("Nordlicht Büro GmbH\nHafenstraße 12\n20457 Hamburg");

// A window whose page checks and save answer from a script (pass and
// "not saved" when it is empty) and record what was asked.
class ScriptedPOWindow : public frmPurchOrders {
public:
    // Stands in for the real page check, so a test can drive the page moves without filling in a
    // valid order. The second argument is ignored; only the page keys are recorded, in the order
    // they were asked.
    bool ValidatePage(const QString& PageKey, bool) override
    {
        validated << PageKey;
        // An empty queue passes, so a test scripts answers only up to the refusal it needs. With
        // {true, false} the first page checked passes, the second fails, and any later check would
        // pass again.
        if (pageAnswers.empty())
            return true;
        const bool a = pageAnswers.front();
        pageAnswers.pop_front();
        return a;
    }
    // Nothing is written to the database here. The CloseAfter value of the call is kept, so a test
    // can tell a save that should close the window from one that should not, and saveAnswer
    // decides what the window is told.
    bool SaveOrder(bool CloseAfter) override
    {
        saves << CloseAfter;
        return saveAnswer;
    }
    QStringList validated;
    std::deque<bool> pageAnswers;
    QList<bool> saves;
    bool saveAnswer = false;
};

// The main window's Purchases menu as the list tasks call it by name.
class FakeMain : public QMainWindow {
    Q_OBJECT
public:
    // The area is created as a child of this window and becomes its central widget, so it lives
    // exactly as long as the FakeMain. The pointer given to SetMdiArea must not be used after
    // that.
    FakeMain() { setCentralWidget(area = new QMdiArea(this)); }
    QMdiArea* area;
    QList<int> items;
public slots:
    // Being called by name, this slot has to keep its exact spelling and its int argument; a
    // rename would still compile. The indexes are kept in call order.
    void mnuPurchOrdersSub_Click(int Index) { items << Index; }
};

// A value-parameterised fixture: GetParam() names the database backend, and a session is built for
// it in SetUp and dropped in TearDown. Tests get their window through open() for a bare window or
// created() for one with an order started.
class PurchOrdersTest : public ::testing::TestWithParam<Backend> {
protected:
    // The company address is set after the sign-in and before a test opens its window, because
    // CreateNew copies it into the invoice address of the new order.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(JBE, 2);
        modSessionCompany::SetCompanyAddress(CompanyAddress);
    }
    // The order matters: the window goes first, then the fake windows it may have opened, then
    // deletions still queued, and the session last, so that the database is still there while the
    // windows are being destroyed.
    void TearDown() override
    {
        // The QPointer is null when a test opened no window or the window is already gone, and
        // deleting null does nothing.
        delete w.data();
        // topLevelWidgets() returns its own list, so deleting widgets does not disturb the
        // iteration. The fakes are matched by class name as text, so the namespace-qualified names
        // must follow a rename of those classes.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("ldxtest::FakeWindow") || top->inherits("salestest::FakeDocumentWindow"))
                delete top;
        // Objects released with deleteLater() wait for an event loop that no longer runs here.
        // Naming the DeferredDelete type with a null receiver delivers these events to all objects
        // now, while the session still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test may have registered the area of a main window that was local to its body;
        // clearing the pointer keeps the next test from finding it.
        modAppPublic::SetMdiArea(nullptr);
        modSessionCompany::SetCompanyAddress(QString());
        session.reset();
    }
    // The window is held only by the QPointer w, so opening a second one without deleting the
    // first loses track of the first. Tests that loop over cases therefore delete w.data() before
    // they call this. The load is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    ScriptedPOWindow& open()
    {
        w = new ScriptedPOWindow;
        EXPECT_TRUE(w->LoadForm());
        return *w;
    }
    // Goes through the same task click as a user, so the new order has its defaults and stands on
    // the OrderWho page when this returns.
    ScriptedPOWindow& created()
    {
        ScriptedPOWindow& f = open();
        f.TaskClick(task(f, "CreateNew"));
        return f;
    }
    static Task* task(frmPurchOrders& f, const char* key) { return f.tasksSideBar->tasks()->Item(QString::fromLatin1(key)); }
    static int state(frmPurchOrders& f, const char* key) { return task(f, key)->State(); }
    // Reads the record behind the controls, not the controls themselves, so it shows what the data
    // binding has really written into the row.
    QVariant header(frmPurchOrders& f, const char* column)
    {
        return f.dbsOrder->Recordset()->Fields(QString::fromLatin1(column)).Value();
    }
    // Only the texts, in the order asked. Tests compare the whole list, so an extra question fails
    // them as well as one that did not come.
    QStringList prompts() const
    {
        QStringList p;
        for (const auto& r : answerer.asked)
            p << r.prompt;
        return p;
    }
    ldxtest::TestDatabase& db() { return session->db(); }

    // Held by pointer so that TearDown can end it at a chosen point, after the windows, instead of
    // at the destruction of the fixture.
    std::unique_ptr<shelltest::MainWindowSession> session;
    // A member of the fixture, so it exists before SetUp and outlasts TearDown; a question asked
    // while the windows are torn down still reaches it.
    ldxtest::ScriptedAnswerer answerer;
    QPointer<ScriptedPOWindow> w;
};

TEST_P(PurchOrdersTest, ANewWindowShowsOnlyTheSideBarAndClosesWithoutAQuestion)
{
    frmPurchOrders& f = open();
    EXPECT_TRUE(f.fraxOrder->isHidden());
    EXPECT_TRUE(f.CurrentPage().isEmpty());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Purchase Orders - New"));
    EXPECT_EQ(f.cmdCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(state(f, "CreateNew"), tsMenuItem);
    for (const char* page : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"})
        EXPECT_EQ(state(f, page), tsNotVisible) << page;
    // No list window registered: the list tasks are shown but cannot be clicked.
    for (const char* list : {"Drafts", "Authorised", "Enquiry", "DetailEnquiry"})
        EXPECT_EQ(state(f, list), tsInactive) << list;
    // The header must not be written behind the user's back when the binding moves or closes; a
    // save has to be asked for.
    EXPECT_FALSE(f.dbsOrder->AutoSaveBatch());
    EXPECT_FALSE(f.cmdStock->isEnabled());
    EXPECT_TRUE(f.close());
    // The window object is read after close(), so closing may mark it unloaded but must not delete
    // it on the spot.
    EXPECT_TRUE(f.IsUnloaded());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(PurchOrdersTest, CreateNewStartsTheOrderWithItsDefaultsAndSummary)
{
    frmPurchOrders& f = open();
    f.TaskClick(task(f, "CreateNew"));
    EXPECT_EQ(task(f, "CreateNew")->BulletType(), tbtDown);
    EXPECT_EQ(state(f, "CreateNew"), tsActiveItem);
    EXPECT_EQ(state(f, "OrderWho"), tsActiveItem);
    for (const char* page : {"OrderWhere", "OrderWhat", "OrderStatus"})
        EXPECT_EQ(state(f, page), tsInactive) << page;
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWho"));
    EXPECT_FALSE(f.fraxOrder->isHidden());
    EXPECT_FALSE(f.fraxOrderWho->isHidden());
    EXPECT_TRUE(f.fraxOrderWhere->isHidden());
    EXPECT_FALSE(f.cmdBack->isEnabled());
    // The condition 1=2 matches no row, so the query yields the columns of the header table
    // without data, ready for a new record. A count of 1 shows that it is opened exactly once for
    // a new order.
    EXPECT_EQ(session->core().traceLines().filter(QStringLiteral("Select * From KVN.Purch_Orders Where 1=2")).size(), 1);

    ASSERT_TRUE(f.dbsOrder->Recordset());
    // The expected date comes from the server's clock, not from the local one, because the two
    // machines need not agree on the day.
    const QDate today = modDatabase::GetServerDateTime().date();
    EXPECT_EQ(f.txtBuyerId->text(), QString::number(JBE));
    EXPECT_EQ(f.c1dOrderedDate->Value().toDateTime().date(), today);
    EXPECT_EQ(f.zqddWarehouse->BoundValue().toInt(), 1);
    EXPECT_EQ(f.txtInvoiceAddress->toPlainText(), CompanyAddress);
    // Null and zero are checked separately, so that an empty number field does not pass for a 0.
    for (ZqNumber* zero : {f.zqnoOrdered, f.zqnoReceived, f.zqnoFreightCost, f.zqnoOrderedTotal, f.zqnoReceivedTotal}) {
        EXPECT_FALSE(zero->ValueIsNull()) << zero->objectName().toStdString();
        EXPECT_EQ(Money::fromVariant(zero->Value()), Money()) << zero->objectName().toStdString();
    }
    EXPECT_FALSE(f.chkNonStock->isChecked());
    EXPECT_FALSE(f.chkOwnUse->isChecked());
    // The buyer's contact data are those of JBE's buyer row.
    const struct {
        const char* column;
        QLineEdit* box;
    } buyer[] = {{"Telephone", f.txtBuyerTelephone}, {"Telephone_Ext", f.txtBuyerTelephoneExt}, {"Mobile", f.txtBuyerMobile},
                 {"Fax", f.txtBuyerFax}, {"Email", f.txtBuyerEmail}};
    for (const auto& b : buyer) {
        // The user id is written out in the query, so it has to stay in step with the JBE constant
        // that the session signs in with. Company is compared as text, with its leading zeros.
        const QVariant stored = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND User_Id = 3")
                                                .arg(QLatin1String(b.column), db().tableName(QStringLiteral("KVN.PO_Buyers"))));
        // Guards the comparison below: if the demo data had no value here, two empty texts would
        // match and the test would prove nothing.
        EXPECT_FALSE(stored.toString().isEmpty()) << b.column;
        EXPECT_EQ(b.box->text(), stored.toString()) << b.column;
    }
    EXPECT_FALSE(f.txtBuyerName->text().isEmpty());

    // The summary shows the buyer's user id and today both as order and as required date.
    const QString date = vbFormat(QVariant(QDateTime(today, QTime(12, 0))), GetSharedPublic()->GetShortDateFormat(sdfWithoutCentury));
    EXPECT_EQ(f.lblSmryBuyer->Caption(), QStringLiteral("JBE"));
    // Both date labels are formatted with a two-digit year, through the shared date format, so the
    // comparison follows the regional setting instead of a fixed text.
    EXPECT_EQ(f.lblSmryPODate->Caption(), date);
    EXPECT_EQ(f.lblSmryRequired->Caption(), date);

    // A new order offers Authorised and Draft, Draft chosen.
    EXPECT_EQ(f.GetOrderStatus_Current(), 0);
    const FlexGrid& g = *f.fgOrderStatus;
    // All six statuses are in the grid from the start, and those not on offer are only hidden. The
    // loop below therefore has to skip hidden rows; column 2 holds the status id.
    ASSERT_EQ(g.rows(), 6);
    QStringList shown;
    for (int r = 0; r < g.rows(); ++r)
        if (!g.rowHidden(r))
            shown << g.textMatrix(r, 2);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0"), QStringLiteral("10")}));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(PurchOrdersTest, PageMovesBySideBarBackAndNext)
{
    ScriptedPOWindow& f = created();
    // Next asks the current page for its check before it leaves; Back and Jump ask nothing. That
    // is why the validated column is filled only on Next steps.
    enum Action { Next, Back, Jump };
    // The steps build on each other in one window, so their order matters. For example the jump to
    // OrderStatus is possible only because the fourth step has already shown that page, and "next
    // refused" stays on OrderWhere, which the step after it then leaves.
    const struct {
        const char* name;
        Action action;
        const char* target; // Jump: the task clicked
        std::deque<bool> pageAnswers;
        const char* page;   // where the window is afterwards
        const char* validated;
        bool backEnabled;
        const char* nextCaption;
    } steps[] = {
        {"next to delivery", Next, nullptr, {}, "OrderWhere", "OrderWho", true, "&Next >"},
        {"next refused", Next, nullptr, {false}, "OrderWhere", "OrderWhere", true, "&Next >"},
        {"next to products", Next, nullptr, {}, "OrderWhat", "OrderWhere", true, "&Next >"},
        {"next to status", Next, nullptr, {}, "OrderStatus", "OrderWhat", true, "&Finish"},
        {"back to products", Back, nullptr, {}, "OrderWhat", "", true, "&Next >"},
        {"jump to the supplier", Jump, "OrderWho", {}, "OrderWho", "", false, "&Next >"},
        {"jump forward to the status", Jump, "OrderStatus", {}, "OrderStatus", "", true, "&Finish"},
        {"back from status", Back, nullptr, {}, "OrderWhat", "", true, "&Next >"},
    };
    // Mirrors which pages the window has shown so far. It starts with OrderWho because created()
    // already stands there.
    QSet<QString> visited{QStringLiteral("OrderWho")};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        f.validated.clear();
        // Replaces the whole queue, so an answer left unused by one step cannot leak into the
        // next.
        f.pageAnswers = s.pageAnswers;
        switch (s.action) {
        case Next: f.cmdNext->click(); break;
        case Back: f.cmdBack->click(); break;
        case Jump:
            // Asserted before the click, because a jump is meaningful only to a page that the side
            // bar offers as a menu item.
            ASSERT_EQ(state(f, s.target), tsMenuItem);
            f.TaskClick(task(f, s.target));
            break;
        }
        EXPECT_EQ(f.CurrentPage(), QLatin1String(s.page));
        // The joined text is empty when no page was checked, which is what the Back and Jump rows
        // expect.
        EXPECT_EQ(f.validated.join(u','), QLatin1String(s.validated));
        EXPECT_EQ(f.cmdBack->isEnabled(), s.backEnabled);
        EXPECT_EQ(f.cmdNext->text(), QLatin1String(s.nextCaption));
        EXPECT_EQ(state(f, s.page), tsActiveItem);
        visited.insert(QLatin1String(s.page));
        int visible = 0;
        for (const char* page : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"}) {
            // Counted through the frames themselves, so a page left showing under the new one is
            // noticed even when CurrentPage() is right.
            visible += f.pageFrame(QLatin1String(page))->isHidden() ? 0 : 1;
            // Pages left are menu items; pages never shown stay inactive.
            if (QLatin1String(page) != QLatin1String(s.page))
                EXPECT_EQ(state(f, page), visited.contains(QLatin1String(page)) ? tsMenuItem : tsInactive) << page;
        }
        EXPECT_EQ(visible, 1);
    }
    // Finish on the status page saves and closes.
    f.TaskClick(task(f, "OrderStatus"));
    // On the last page the Next button carries the Finish caption, so the same button now saves
    // instead of moving on.
    f.cmdNext->click();
    // One entry that is true means one save, with the request to close. It also shows that none of
    // the page moves before it saved anything.
    EXPECT_EQ(f.saves, QList<bool>{true});
    // The status page set the order date and a required date two days on.
    const QDate today = modDatabase::GetServerDateTime().date();
    EXPECT_EQ(f.c1dOrderedDate->Value().toDateTime().date(), today);
    EXPECT_EQ(f.c1dRequiredDate->Value().toDateTime().date(), today.addDays(2));
    EXPECT_TRUE(answerer.asked.empty());
}

// The refused check leaves the window on its first page, and the later pages stay inactive because
// they become clickable only once they have been shown.
TEST_P(PurchOrdersTest, NextOnAFreshWindowStaysAndUnvisitedPagesCannotBeClicked)
{
    ScriptedPOWindow& f = created();
    f.pageAnswers = {false};
    f.cmdNext->click();
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWho"));
    EXPECT_EQ(state(f, "OrderWhat"), tsInactive);
    EXPECT_EQ(state(f, "OrderStatus"), tsInactive);
}

TEST_P(PurchOrdersTest, ReceiptSettlesTheStatusWhenTheProductsPageIsLeft)
{
    // The line has 2 ordered. With 0 received nothing is settled, with 2 the order is completed
    // (100), and with 1 one item is open, so the user is asked: Yes keeps the order authorised
    // (10), No completes it, Cancel stays on the products page.
    const struct {
        const char* name;
        const char* qtyIn; // received now on a line of 2 ordered
        std::deque<int> answers;
        const char* page; // after Next from the products page
        int chosen;
        // locked means that the status list is disabled, because the receipt has decided the
        // status. After Cancel the page is not left, so the list stays usable.
        bool asked, locked;
    } cases[] = {
        {"nothing received", "0", {}, "OrderStatus", 10, false, false},
        {"all fulfilled", "2", {}, "OrderStatus", 100, false, true},
        {"more to follow: yes", "1", {Answer::Yes}, "OrderStatus", 10, true, true},
        {"more to follow: no", "1", {Answer::No}, "OrderStatus", 100, true, true},
        {"more to follow: cancel", "1", {Answer::Cancel}, "OrderWhat", 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.asked.clear();
        // The window of the previous case must go first, since created() overwrites w.
        delete w.data();
        ScriptedPOWindow& f = created();
        f.cmdNext->click();
        f.cmdNext->click();
        ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
        // An authorised order being received: its status list offers Authorised.
        PurchOrderTestAccess(f).setPOStatus(10);
        // The status has to be set before the list is filled. Filling hides every row, so the row
        // for Authorised must be shown afterwards.
        f.FillStatusGrid();
        f.ShowStatusRow(10);
        PurchOrderTestAccess(f).setPONumber(QStringLiteral("1")); // a stored order: no status preset
        // Rebuilds the grid after the change to status 10, because the columns depend on the
        // status: a draft hides the received quantity that is typed below.
        f.SetupLinesGrid();
        FlexGrid& g = *f.fgOrderLines;
        // Two rows are the fixed header row and one order line, which is therefore row 1.
        g.setRows(2);
        f.Lines().setCell(1, QStringLiteral("Ordered_Qty"), QStringLiteral("2"));
        f.Lines().setCell(1, QStringLiteral("Unit_Price"), QStringLiteral("1"));
        f.Lines().setCell(1, QStringLiteral("Qty_In"), QString::fromLatin1(c.qtyIn));
        // Set only now, just before the click that may ask, so that no earlier step can use up the
        // answer.
        answerer.answers = c.answers;
        f.cmdNext->click();
        EXPECT_EQ(f.CurrentPage(), QLatin1String(c.page));
        EXPECT_EQ(f.GetOrderStatus_Current(), c.chosen);
        // Matched on a part of the text, because only this question matters here, whatever stands
        // around it in the prompt.
        EXPECT_EQ(prompts().filter(QStringLiteral("are you expecting any further deliveries?")).size(), c.asked ? 1 : 0);
        EXPECT_EQ(!f.fgOrderStatus->isEnabled(), c.locked);
    }
}

TEST_P(PurchOrdersTest, StatusListMarksTheChosenAndTheOriginalStatus)
{
    ScriptedPOWindow& f = created();
    PurchOrderTestAccess(f).setActivated(true);
    FlexGrid& g = *f.fgOrderStatus;
    // After a fill every row is hidden and the original (Draft) is current.
    f.FillStatusGrid();
    for (int r = 0; r < g.rows(); ++r)
        EXPECT_TRUE(g.rowHidden(r)) << r;
    EXPECT_EQ(f.GetOrderStatus_Current(), 0);
    // The flag that marks a fill in progress must be down again once the fill is done.
    EXPECT_FALSE(f.FillingStatus());
    QStringList ids;
    for (int r = 0; r < g.rows(); ++r)
        ids << g.textMatrix(r, 2);
    // The row numbers used below depend on this order: Cancelled (-100) is row 0, Draft (0) is row
    // 2, Authorised (10) is row 3 and Completed (100) is row 5.
    EXPECT_EQ(ids.join(u','), QStringLiteral("-100,-10,0,10,20,100"));

    // Both rows are made visible; the one shown last becomes the chosen row, while Draft stays the
    // original.
    f.ShowStatusRow(0);
    f.ShowStatusRow(10);
    EXPECT_EQ(f.GetOrderStatus_Current(), 10);
    const QColor pale = modGraphics::ToQColor(modGraphics::GetColourPaleHighlight());
    const QColor green = modGraphics::ToQColor(modGraphics::ColourLightGreen());
    const int draft = 2, authorised = 3, cancelled = 0;
    // Chosen: large triangle on the highlight; original: small triangle on light green.
    EXPECT_EQ(g.textMatrix(authorised, 0), QStringLiteral("4"));
    EXPECT_EQ(g.cell(FlexGrid::CellFontSize, authorised, 0).toInt(), 11);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, authorised, 1).value<QColor>(), pale);
    EXPECT_EQ(g.textMatrix(draft, 0), QStringLiteral("4"));
    EXPECT_EQ(g.cell(FlexGrid::CellFontSize, draft, 0).toInt(), 9);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, draft, 1).value<QColor>(), green);
    EXPECT_EQ(g.cell(FlexGrid::CellForeColor, cancelled, 1).value<QColor>(), QColor(255, 0, 0));
    // The row after Authorised is Lapsed, which shows that the red text belongs to Cancelled and
    // is not given to every row outside the normal course.
    EXPECT_EQ(g.cell(FlexGrid::CellForeColor, authorised + 1, 1).value<QColor>(), QColor(0, 0, 0));
    // The marks are characters of the Marlett symbol font, where the digit 4 is drawn as a
    // triangle. In another font the cell would show a plain 4.
    EXPECT_EQ(g.cell(FlexGrid::CellFontName, authorised, 0).toString(), QStringLiteral("Marlett"));
    EXPECT_EQ(f.zqlblOrderStatus[0]->Caption(), QStringLiteral("This Order will progress to:  Authorised"));
    // Choosing the original again leaves one triangle.
    f.SelectStatus(0);
    // The mark has to be taken off the row that is no longer chosen. QString() equals an empty
    // text in this comparison.
    EXPECT_EQ(g.textMatrix(authorised, 0), QString());
    EXPECT_EQ(f.zqlblOrderStatus[0]->Caption(), QStringLiteral("The Order will remain:  Draft"));
    // Choosing the current row again re-runs its handling.
    f.zqlblOrderStatus[0]->setCaption(QStringLiteral("stale"));
    // The caption would read the same whether or not the handling ran, so it was overwritten
    // first; only a fresh run can replace the word stale.
    f.SelectStatus(0);
    EXPECT_EQ(f.zqlblOrderStatus[0]->Caption(), QStringLiteral("The Order will remain:  Draft"));
    // SelectStatus does not unhide a row.
    f.SelectStatus(100);
    EXPECT_EQ(f.GetOrderStatus_Current(), 100);
    // Choosing and showing are separate: the status is now 100 although its row, number 5, is
    // still hidden. Code that wants the user to see the choice has to call ShowStatusRow.
    EXPECT_TRUE(g.rowHidden(5));
}

TEST_P(PurchOrdersTest, StatusNamesInEnglishAndGerman)
{
    frmPurchOrders& f = open();
    const struct {
        int language;
        const char* names;
    } cases[] = {{langEnglish, "Cancelled,Aborted,Draft,Authorised,Lapsed,Completed"},
                 {langGerman, "Storniert,Abgebrochen,Entwurf,Freigegeben,Verfallen,Abgeschlossen"}};
    for (const auto& c : cases) {
        // The language object is not handed to the window, so the names can change only through
        // the shared state that LanguageInitialise sets. The window is opened once, before both
        // cases, and still answers in the language set last.
        clsLanguage language;
        language.LanguageInitialise(c.language, DefaultLanguageFile());
        QStringList names;
        for (int id : {-100, -10, 0, 10, 20, 100})
            names << f.GetStatusName(id);
        EXPECT_EQ(names.join(u','), QString::fromUtf8(c.names));
    }
}

TEST_P(PurchOrdersTest, PublicMembersOfAnOrder)
{
    frmPurchOrders& f = open();
    EXPECT_EQ(f.PurchOrderNumber(), QString());
    EXPECT_EQ(f.OrderFormatted(), QString());
    EXPECT_EQ(f.PurchOrderStatus(), 0);
    EXPECT_EQ(f.GetOrderStatus_Original(), 0);
    // No status list yet: no current row, 0 as Draft.
    EXPECT_EQ(f.fgOrderStatus->rows(), 0);
    // Zero is both the id of Draft and the answer when the grid has no rows, so a caller cannot
    // tell the two apart by this value alone.
    EXPECT_EQ(f.GetOrderStatus_Current(), 0);
    const struct {
        const char* number;
        const char* formatted;
    } cases[] = {{"25000123", "25-000123"}, {"05000042", "05-000042"}, {"26100000", "26-100000"}, {"00000007", "00-000007"}};
    // The first two digits are split off with a hyphen and the rest is kept as it is: 05000042
    // becomes 05-000042. The number is handled as text, so leading zeros survive.
    for (const auto& c : cases) {
        PurchOrderTestAccess(f).setPONumber(QLatin1String(c.number));
        EXPECT_EQ(f.OrderFormatted(), QLatin1String(c.formatted)) << c.number;
        // The same value has to be reachable as a Qt property, which callers look up by this name
        // at run time; a renamed property would still compile and return an invalid value.
        EXPECT_EQ(f.property("OrderFormatted").toString(), QLatin1String(c.formatted));
    }
    EXPECT_EQ(f.Name(), QStringLiteral("frmPurchOrders"));
    // The header source is published as a property too, so that code which knows the window only
    // as a QObject can get at the same object, not a copy.
    EXPECT_EQ(f.property("dbsOrder").value<QObject*>(), f.dbsOrder);
    // The goods-in history of an order not yet authorised stays empty and hidden.
    f.ShowGoodsInHistory(QString());
    EXPECT_FALSE(f.GoodsIn());
    EXPECT_TRUE(f.fgGoodsIn->isHidden());
}

TEST_P(PurchOrdersTest, SavingTheHeaderWritesCompanyNumberAndChosenStatus)
{
    ScriptedPOWindow& f = created();
    PurchOrderTestAccess(f).setPONumber(QStringLiteral("26000815"));
    f.ShowStatusRow(10);
    f.txtSuppRef->setText(QStringLiteral("REF-1"));
    // Saves through the binding source directly. SaveOrder is scripted in this window and would
    // write nothing, so it cannot be used to look at the row.
    ASSERT_TRUE(f.dbsOrder->Save());
    // Trimmed because a fixed-length character column can come back padded with blanks; the
    // backends need not agree on that.
    EXPECT_EQ(header(f, "Company").toString().trimmed(), QStringLiteral("001"));
    EXPECT_EQ(header(f, "PO_Number").toString().trimmed(), QStringLiteral("26000815"));
    // The status saved is the one chosen in the list, 10, and not the 0 the order started with.
    EXPECT_EQ(header(f, "PO_Status").toInt(), 10);
    EXPECT_EQ(header(f, "Supplier_Ref").toString(), QStringLiteral("REF-1"));
    // The new order's defaults are in the row the save hands on.
    EXPECT_EQ(header(f, "Buyer_Id").toInt(), JBE);
    EXPECT_EQ(header(f, "Warehouse_Id").toInt(), 1);
    EXPECT_EQ(header(f, "Invoice_Address").toString(), CompanyAddress);
    EXPECT_EQ(header(f, "PO_Date").toDateTime().date(), modDatabase::GetServerDateTime().date());
    EXPECT_EQ(header(f, "Freight_Cost").toDouble(), 0.0);
}

TEST_P(PurchOrdersTest, LayoutKeepsTheWorkingExtent)
{
    frmPurchOrders& f = open();
    const int gap = 8;
    const struct {
        int width, height;
        // Expected right and bottom edge of the Next button. At 1400 by 900 that is 1400 - 201 - 8
        // = 1191 and 900 - 49 - 8 = 843. At 700 by 400 the content stops shrinking at 810 by 561,
        // which gives 802 and 553.
        int nextRight, nextBottom; // inside fraxOrder
    } cases[] = {{1400, 900, 1400 - 201 - gap, 900 - 49 - gap}, {700, 400, 810 - gap, 561 - gap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        f.resize(c.width, c.height);
        // Called directly because the window is never shown in this test, and Qt holds back the
        // resize event of a hidden widget until it is shown.
        f.Form_Resize();
        // The layout is compared within one pixel to leave room for rounding. The other buttons
        // are checked relative to their neighbours, so a shift of Next moves the whole chain.
        EXPECT_NEAR(f.cmdNext->x() + f.cmdNext->width(), c.nextRight, 1);
        EXPECT_NEAR(f.cmdNext->y() + f.cmdNext->height(), c.nextBottom, 1);
        EXPECT_NEAR(f.cmdBack->x() + f.cmdBack->width(), f.cmdNext->x() - gap, 1);
        EXPECT_NEAR(f.cmdCancel->x() + f.cmdCancel->width(), f.cmdBack->x() - 2 * gap, 1);
        EXPECT_NEAR(f.cmdReport->x(), gap, 1);
        EXPECT_NEAR(f.cmdStock->x(), f.cmdReport->x() + f.cmdReport->width() + 2 * gap, 1);
        EXPECT_EQ(f.cmdReport->y(), f.cmdNext->y());
        // The frame itself follows the window even when it is small: at 700 it is 499 wide while
        // its content keeps an extent of 810, so the buttons lie outside the visible part.
        EXPECT_NEAR(f.fraxOrder->width(), c.width - 201, 1);
        EXPECT_NEAR(f.fraxOrder->height(), c.height - 49, 1);
        EXPECT_NEAR(f.fraxOrderStatus->x() + f.fraxOrderStatus->width(), c.nextRight, 1);
    }
    // Narrower than twice the side bar: nothing moves.
    const QPoint before = f.cmdNext->pos();
    // 350 is less than 2 * 201 = 402, so the layout is skipped altogether and the buttons keep
    // their places from the last case.
    f.resize(350, 900);
    f.Form_Resize();
    EXPECT_EQ(f.cmdNext->pos(), before);
}

TEST_P(PurchOrdersTest, CancelAndCloseOfANewOrder)
{
    enum How { CancelButton, CloseBox };
    // A question comes only when an order was started and then changed; a bare window or an
    // untouched new order closes at once. The button and the close box must behave alike, so every
    // situation appears once for each of them.
    const struct {
        const char* name;
        How how;
        bool start, edit;
        std::deque<int> answers;
        bool closed;
        int asked;
    } cases[] = {
        {"cancel before the order", CancelButton, false, false, {}, true, 0},
        {"close before the order", CloseBox, false, false, {}, true, 0},
        {"cancel unchanged", CancelButton, true, false, {}, true, 0},
        {"close unchanged", CloseBox, true, false, {}, true, 0},
        {"cancel changed, No", CancelButton, true, true, {Answer::No}, false, 1},
        {"cancel changed, Yes", CancelButton, true, true, {Answer::Yes}, true, 1},
        {"close changed, No", CloseBox, true, true, {Answer::No}, false, 1},
        {"close changed, Yes", CloseBox, true, true, {Answer::Yes}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.asked.clear();
        // Without this the window of a case that answered No would stay open while the next one
        // replaces it in w.
        delete w.data();
        ScriptedPOWindow& f = c.start ? created() : open();
        if (c.edit) {
            // Typed as real key events, the way a user changes the field. The assertion that
            // follows makes sure the header counts as changed, since otherwise no question would
            // be due and the case would test nothing.
            QTest::keyClicks(f.txtSuppRef, QStringLiteral("X"));
            ASSERT_TRUE(f.dbsOrder->DataChanged());
        }
        answerer.answers = c.answers;
        if (c.how == CancelButton)
            f.cmdCancel->click();
        else
            f.close();
        EXPECT_EQ(f.IsUnloaded(), c.closed);
        // Asserted, because the entry at index 0 is read below and does not exist when nothing was
        // asked.
        ASSERT_EQ(int(answerer.asked.size()), c.asked);
        if (c.asked) {
            EXPECT_EQ(answerer.asked[0].prompt, QStringLiteral("Are you sure you want to cancel this Order?"));
            EXPECT_EQ(answerer.asked[0].style, MessageRoutine::YesNo | MessageRoutine::Exclamation);
        }
        // Neither answer saves: Yes gives up the order and No goes back to it.
        EXPECT_TRUE(f.saves.isEmpty());
    }
}

TEST_P(PurchOrdersTest, ListTasksOpenThePurchasesMenuItems)
{
    FakeMain main;
    // The area and the list form have to be in place before the window opens, because the first
    // test shows that the list tasks are inactive without them.
    modAppPublic::SetMdiArea(main.area);
    modForms::RegisterForm(QStringLiteral("frmPOEnquiry"), [] { return new QWidget; });
    frmPurchOrders& f = open();
    for (const char* key : {"Drafts", "Authorised", "Enquiry", "DetailEnquiry"}) {
        ASSERT_EQ(state(f, key), tsMenuItem) << key;
        f.TaskClick(task(f, key));
    }
    // The clicks must arrive as these menu indexes, in the order of the keys above. They are fixed
    // numbers in the main window's menu, so a change there has to be repeated here and in the
    // window.
    EXPECT_EQ(main.items, (QList<int>{2, 3, 5, 6}));
    EXPECT_FALSE(f.IsUnloaded());
}

TEST_P(PurchOrdersTest, PopupsOpenByFormNameAndHandBackTheirId)
{
    // The log is shared between the registration and the test, so it can be read after the fake
    // windows are gone. Both forms must be registered before anything tries to open them by name.
    std::shared_ptr<ldxtest::FakeWindow::Log> contacts = ldxtest::RegisterFakeWindow(QStringLiteral("frmBuyerContact"));
    std::shared_ptr<ldxtest::FakeWindow::Log> ledger = ldxtest::RegisterFakeWindow(QStringLiteral("frmStockLedger"));
    ScriptedPOWindow& f = created();
    EXPECT_FALSE(f.lblContactAdd->isHidden());

    ASSERT_TRUE(f.OpenPopup(QStringLiteral("frmBuyerContact"), {1, QStringLiteral("7000120")}));
    ASSERT_EQ(contacts->made.size(), 1u);
    EXPECT_EQ(f.PopupForm(), contacts->made[0].data());
    EXPECT_EQ(contacts->made[0]->ParentForm(), &f);
    // The order window is disabled while its pop-up is open and enabled again by the pop-up's
    // close, which gives the effect of a modal dialogue without a nested event loop.
    EXPECT_FALSE(f.isEnabled());
    contacts->made[0]->closeWith(0);
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.PopupForm(), nullptr);

    // A pop-up that refuses its load leaves the window as it was.
    contacts->loadAnswer = false;
    // After a refused load the window must be usable again and remember no pop-up; a window left
    // disabled could not be operated any more.
    EXPECT_FALSE(f.OpenPopup(QStringLiteral("frmBuyerContact"), {1}));
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.PopupForm(), nullptr);
    // A form that is not registered opens nothing.
    EXPECT_FALSE(f.OpenPopup(QStringLiteral("frmAddressEdit"), {}));

    // View Stock without a current line does nothing.
    f.cmdStock->setEnabled(true);
    // The button is enabled by hand first, since click() on a disabled button does nothing and the
    // handler under test would never run.
    f.cmdStock->click();
    // The ledger form is registered, so the empty list means that it was not asked for, and not
    // that it could not be opened.
    EXPECT_TRUE(ledger->made.empty());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(PurchOrdersTest, ViewDocumentsGoesThroughTheDocumentRoute)
{
    std::shared_ptr<salestest::DocumentLog> log = salestest::registerDocumentFakes();
    ScriptedPOWindow& f = created();
    f.cmdReport->click();
    ASSERT_EQ(log->opens.size(), 1u);
    EXPECT_EQ(log->opens[0].parent, &f);
    // Recorded by the fake at the moment it was opened. Together with the check further down it
    // shows that the window is disabled only while the viewer is up.
    EXPECT_TRUE(log->opens[0].parentDisabled);
    // All four pages are checked before the document opens, in page order, although the window
    // stands on the first one.
    EXPECT_EQ(f.validated, (QStringList{QStringLiteral("OrderWho"), QStringLiteral("OrderWhere"), QStringLiteral("OrderWhat"),
                                        QStringLiteral("OrderStatus")}));
    EXPECT_TRUE(f.isEnabled());
    // A page that fails keeps the viewer closed.
    log->opens.clear();
    f.validated.clear();
    // The first page passes and the second fails. Exactly two checks show that the run stops at
    // the first failure and does not go on to the other pages.
    f.pageAnswers = {true, false};
    f.cmdReport->click();
    EXPECT_TRUE(log->opens.empty());
    EXPECT_EQ(f.validated.size(), 2);
}

TEST_P(PurchOrdersTest, CurrencyWithoutRateLeavesTheOrderLimitEmpty)
{
    ScriptedPOWindow& f = created();
    // The supplier list is replaced by two codes of the test's own, so the result does not depend
    // on the demo suppliers. The buyer's limit is held in EUR, and XTS has no rate to convert it
    // with.
    f.zqddSuppCurrency->Clear();
    f.zqddSuppCurrency->setColumns(1);
    f.zqddSuppCurrency->AddItem(QStringLiteral("EUR"));
    f.zqddSuppCurrency->AddItem(QStringLiteral("XTS"));
    const struct {
        int index;
        QVariant limit;
        const char* caption;
    } cases[] = {{0, 25000.0, "Order Total EUR:"}, {1, QVariant(), "Order Total XTS:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // A value that neither case expects, so a handler that left the field alone would fail in
        // both.
        f.zqnoOrderLimit->setValue(1);
        f.zqddSuppCurrency->setListIndex(c.index);
        // The handler is called explicitly, as a user's choice would do; the test does not rely on
        // setListIndex to trigger it.
        f.zqddSuppCurrency_Click();
        EXPECT_EQ(f.lblOrderTotal->Caption(), QLatin1String(c.caption));
        if (c.limit.isValid())
            EXPECT_EQ(Money::fromVariant(f.zqnoOrderLimit->Value()), Money::fromVariant(c.limit)) << prompts().join(u'|').toStdString();
        else
            EXPECT_TRUE(f.zqnoOrderLimit->ValueIsNull()) << prompts().join(u'|').toStdString();
    }
}

TEST_P(PurchOrdersTest, SuppliersCodeIsUpperCase)
{
    ScriptedPOWindow& f = created();
    // A stock order takes the code from the product chosen: locked until then.
    EXPECT_TRUE(f.txtOrigRef->isReadOnly());
    EXPECT_FALSE(f.cmdAdd->isEnabled());
    // Only a non-stock or own-use order enables Add by the texts.
    f.chkNonStock->setChecked(true);
    // Asserted first, since for a stock order the field stays read-only and the keys typed below
    // would be lost.
    ASSERT_EQ(f.NonStock(), 1);
    QTest::keyClicks(f.txtOrigRef, QStringLiteral("ab-12x"));
    EXPECT_EQ(f.txtOrigRef->text(), QStringLiteral("AB-12X"));
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    f.txtOrigRef->clear();
    QTest::keyClicks(f.txtOrigRef, QStringLiteral("z"));
    // Typing one character and removing it again leaves both texts empty, so Add has to be
    // disabled again. This goes through the change of the text and not through a fresh set-up of
    // the page.
    QTest::keyClick(f.txtOrigRef, Qt::Key_Backspace);
    EXPECT_FALSE(f.cmdAdd->isEnabled());
}

TEST_P(PurchOrdersTest, InactiveSupplierClosesAnEditableOrderOnlyAtItsFirstActivation)
{
    // Builds a supplier account that lives in memory only. The column must be appended before
    // Open, because the fields of a recordset are fixed once it is open, and the status 2 stands
    // for an account that is not active.
    auto account = [] {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Fields().Append(QStringLiteral("Status"), ado::adInteger);
        rs->Open();
        rs->AddNew();
        rs->Fields(QStringLiteral("Status")).setValue(2);
        rs->Update();
        // Puts the cursor back on the one record, so that the window reads its status without
        // having to move first.
        rs->MoveFirst();
        return rs;
    };
    // An editable order is reported and closed at its first activation and left alone later, so a
    // user already at work is not thrown out. A read-only order stays open and is reported on
    // every activation.
    const struct {
        const char* name;
        int editMode;
        bool activatedBefore;
        bool closed;
        int asked;
    } cases[] = {{"editable, first activation", 0, false, true, 1},
                 {"editable, later activation", 0, true, false, 0},
                 {"read-only", 1, false, false, 1},
                 {"read-only, later activation", 1, true, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.asked.clear();
        delete w.data();
        ScriptedPOWindow& f = open();
        PurchOrderTestAccess(f).setPONumber(QStringLiteral("26000001"));
        PurchOrderTestAccess(f).setEditMode(c.editMode);
        PurchOrderTestAccess(f).setActivated(c.activatedBefore);
        // A fresh recordset per case, so that no case sees a cursor moved by the one before.
        f.setSupplierAccount(account());
        // Called directly, so the handler runs exactly once. A real activation depends on the
        // window system and might come twice or not at all.
        f.Form_Activate();
        EXPECT_EQ(f.IsUnloaded(), c.closed);
        ASSERT_EQ(int(answerer.asked.size()), c.asked);
        if (c.asked)
            EXPECT_EQ(answerer.asked[0].prompt, QStringLiteral("The supplier account is not active."));
    }
}

// --- the line grid and its totals ---------------------------------------------------------

// A new order's products page with lines typed straight into the grid
// (key order: code, supplier's code, description, quantity, price).
ScriptedPOWindow& onProducts(ScriptedPOWindow& f)
{
    // Expects a window that still stands on the first page with no refusals scripted; each Next
    // then passes, going by OrderWhere to OrderWhat.
    f.cmdNext->click();
    f.cmdNext->click();
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
    return f;
}

// Appends one line and returns its row. Row 0 is the header, so the first line is row 1. The line
// value and the totals are not calculated here; a test that needs them has to call RecalcTotals.
int addLine(frmPurchOrders& f, const QString& code, const QString& qty, const QString& price,
            const QString& qtyIn = QStringLiteral("0"), const QString& original = QStringLiteral("0"))
{
    FlexGrid& g = *f.fgOrderLines;
    const int row = g.rows();
    g.setRows(row + 1);
    clsPurchOrderLines& l = f.Lines();
    l.setCell(row, QStringLiteral("Product_Code"), code);
    l.setCell(row, QStringLiteral("Product_Name"), code + QStringLiteral(" item"));
    l.setCell(row, QStringLiteral("Ordered_Qty"), qty);
    l.setCell(row, QStringLiteral("Unit_Price"), price);
    l.setCell(row, QStringLiteral("Qty_In"), qtyIn);
    // This column counts what was received earlier, while Qty_In is what comes in now. With 5
    // ordered, 1 here and 0 in Qty_In, 4 are still to follow.
    l.setCell(row, QStringLiteral("Original_Qty"), original);
    return row;
}

QStringList visibleKeys(const FlexGrid& g)
{
    QStringList keys;
    for (int c = 0; c < g.cols(); ++c)
        if (!g.colHidden(c))
            keys << g.colKey(c);
    return keys;
}

TEST_P(PurchOrdersTest, ANewDraftShowsTheDraftLineGrid)
{
    ScriptedPOWindow& f = onProducts(created());
    const FlexGrid& g = *f.fgOrderLines;
    EXPECT_EQ(g.cols(), 15);
    EXPECT_EQ(f.Lines().LineCount(), 0);
    // The expected columns come from the same planning function, called for a plain draft, so this
    // checks that the grid applies the plan and in which order, not which columns the plan
    // chooses.
    EXPECT_EQ(visibleKeys(g), PlanLinesLayout(false, 0, false).visible);
    const int value = g.colIndex(QStringLiteral("Ordered_Val"));
    EXPECT_EQ(g.textMatrix(0, value), QStringLiteral("Line Value"));
    EXPECT_EQ(g.colFormat(value), QStringLiteral(",0.00"));
    EXPECT_EQ(g.colAlignment(value), int(FlexGrid::AlignRightCenter));
    EXPECT_EQ(g.textMatrix(0, g.colIndex(QStringLiteral("Qty_In"))), QString());
    EXPECT_TRUE(f.Lines().CanEditCell(0, g.colIndex(QStringLiteral("Product_Code")))); // the header row
    ScriptedPOWindow& n = f;
    addLine(n, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("3"));
    // The product is fixed once it is on a line; to change it the line has to be removed and
    // another one added. The price stays open.
    EXPECT_FALSE(n.Lines().CanEditCell(1, g.colIndex(QStringLiteral("Product_Code"))));
    EXPECT_TRUE(n.Lines().CanEditCell(1, g.colIndex(QStringLiteral("Unit_Price"))));
    EXPECT_FALSE(n.Lines().CanEditCell(1, g.colIndex(QStringLiteral("Qty_In")))); // hidden in a draft
    EXPECT_FALSE(n.Lines().CanEditCell(2, g.colIndex(QStringLiteral("Unit_Price")))); // beyond the last line
}

TEST_P(PurchOrdersTest, RecalcTotalsOfADraftAgainstTheBuyersLimit)
{
    ScriptedPOWindow& f = onProducts(created());
    f.zqnoOrderLimit->setValue(QStringLiteral("25000"));
    const int row = addLine(f, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("12500"));
    f.RecalcTotals();
    EXPECT_EQ(f.Lines().CellAmount(row, QStringLiteral("Ordered_Val")), Money::fromInt(25000));
    EXPECT_EQ(Money::fromVariant(f.zqnoOrderedTotal->Value()), Money::fromInt(25000));
    EXPECT_EQ(f.GetOrderStatus_Current(), 10);
    // 2 * 12500 is exactly the limit, and that still counts as within it: the order may be
    // authorised and the total stays black.
    EXPECT_EQ(f.zqnoOrderedTotal->ForeColor(), 0u);

    // One cent more is enough: 2 * 12500.005 = 25000.01, so the status falls back to Draft and
    // both totals turn red.
    f.Lines().setCell(row, QStringLiteral("Unit_Price"), QStringLiteral("12500.005"));
    f.RecalcTotals();
    // Shows that the product is rounded and not the price. A price rounded to 12500.01 first would
    // give 25000.02.
    EXPECT_EQ(f.Lines().CellAmount(row, QStringLiteral("Ordered_Val")), Money::fromString(u"25000.01"));
    EXPECT_EQ(f.GetOrderStatus_Current(), 0);
    // Colours are numbers with red in the lowest byte, so 255 is pure red and 0 is black.
    EXPECT_EQ(f.zqnoOrderedTotal->ForeColor(), 255u);
    EXPECT_EQ(f.zqnoOrderedHome->ForeColor(), 255u);
}

// A quantity changed on one line: the recalculation writes only the cells
// whose text changes, so only they are repainted.
TEST_P(PurchOrdersTest, RecalcTotalsWritesOnlyTheCellsThatChange)
{
    ScriptedPOWindow& f = onProducts(created());
    FlexGrid& g = *f.fgOrderLines;
    const int a = addLine(f, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("10"));
    const int b = addLine(f, QStringLiteral("B1"), QStringLiteral("3"), QStringLiteral("5"));
    // The first run fills in the line values, which is a real change. The spy is attached only
    // afterwards, so that it sees just what a repeated run writes.
    f.RecalcTotals();
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    f.RecalcTotals();
    EXPECT_EQ(changed.count(), 0) << "nothing changed";
    f.Lines().setCell(b, QStringLiteral("Ordered_Qty"), QStringLiteral("4"));
    // Typing the new quantity has itself reported a changed cell, which must not be taken for one
    // written by the recalculation.
    changed.clear();
    f.RecalcTotals();
    QStringList written;
    for (const QList<QVariant>& args : changed) {
        // The first argument of dataChanged is the top left cell. Model rows do not count the
        // fixed header, so fixedRows() is added to get back to the grid rows that addLine
        // returned.
        const QModelIndex i = args.at(0).toModelIndex();
        written << QStringLiteral("%1:%2").arg(i.row() + g.fixedRows()).arg(g.colKey(i.column()));
    }
    EXPECT_TRUE(written.contains(QStringLiteral("%1:Ordered_Val").arg(b))) << written.join(u' ').toStdString();
    for (const QString& w : written)
        EXPECT_FALSE(w.startsWith(QStringLiteral("%1:").arg(a))) << w.toStdString();
    // 4 * 5 = 20 for the changed line; with 2 * 10 from the untouched one the total is 40.
    EXPECT_EQ(f.Lines().CellAmount(b, QStringLiteral("Ordered_Val")), Money::fromInt(20));
    EXPECT_EQ(Money::fromVariant(f.zqnoOrderedTotal->Value()), Money::fromInt(40));
}

TEST_P(PurchOrdersTest, AForeignCurrencyWithoutARateConvertsAtOne)
{
    ScriptedPOWindow& f = onProducts(created());
    f.zqddSuppCurrency->Clear();
    f.zqddSuppCurrency->setColumns(1);
    f.zqddSuppCurrency->AddItem(QStringLiteral("XTS"));
    f.zqddSuppCurrency->setListIndex(0);
    // Set after the currency is chosen, so the limit the test needs is the one in force when the
    // totals are calculated.
    f.zqnoOrderLimit->setValue(QStringLiteral("100"));
    addLine(f, QStringLiteral("A1"), QStringLiteral("3"), QStringLiteral("33.335"));
    f.RecalcTotals();
    ASSERT_FALSE(f.zqnoOrderedHome->ValueIsNull());
    // 3 * 33.335 = 100.005, rounded up to 100.01. At a rate of one the home value is the same,
    // which is just over the limit of 100, so the order stays a draft.
    EXPECT_EQ(Money::fromVariant(f.zqnoOrderedHome->Value()), Money::fromString(u"100.01"));
    EXPECT_EQ(f.GetOrderStatus_Current(), 0);
}

TEST_P(PurchOrdersTest, ReceiptFlagsFollowTheQuantitiesTypedNow)
{
    ScriptedPOWindow& f = onProducts(created());
    PurchOrderTestAccess(f).setPOStatus(10);
    PurchOrderTestAccess(f).setPONumber(QStringLiteral("1"));
    // The grid has to be set up again after the status change, and before the lines are added, so
    // that the columns of a goods receipt are in force.
    f.SetupLinesGrid();
    const int a = addLine(f, QStringLiteral("A1"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("4"));
    const int b = addLine(f, QStringLiteral("B1"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0"),
                          QStringLiteral("1"));
    f.RecalcTotals();
    clsPurchOrderLines& l = f.Lines();
    // Status 200 marks a line received in full, 201 one with goods still to follow. The receipt as
    // a whole is 201 as soon as one line is open.
    EXPECT_EQ(l.Cell(a, QStringLiteral("Line_Status")), QStringLiteral("200"));
    EXPECT_EQ(l.Cell(b, QStringLiteral("Line_Status")), QStringLiteral("201"));
    EXPECT_EQ(l.CellAmount(b, QStringLiteral("To_Follow")), Money::fromInt(4));
    EXPECT_EQ(l.ReceiptStatus(), 201);
    EXPECT_TRUE(l.GoodsReceived());
    EXPECT_TRUE(l.StockReceipt());
    EXPECT_TRUE(l.PostGRNI());
    // Counts earlier and present receipts: 4 * 2 for the first line and 1 * 1 for the second, of
    // which one piece came before.
    EXPECT_EQ(Money::fromVariant(f.zqnoReceived->Value()), Money::fromInt(9));
    EXPECT_FALSE(f.chkCompleted->isEnabled());
    // typed and set back to 0: nothing is received any more
    l.setCell(a, QStringLiteral("Qty_In"), QStringLiteral("0"));
    f.RecalcTotals();
    // The three flags go by what is received now. The piece that came earlier on the second line
    // does not raise them, so nothing would be posted twice.
    EXPECT_FALSE(l.GoodsReceived());
    EXPECT_FALSE(l.StockReceipt());
    EXPECT_FALSE(l.PostGRNI());
    EXPECT_EQ(l.Cell(a, QStringLiteral("Line_Status")), QStringLiteral("201"));
}

TEST_P(PurchOrdersTest, ValidateLineCellCases)
{
    // The cases cover the format of the text, the price range, the line value and the received
    // quantity. For the value, 1000 * 10000.00 = 10000000 is refused whichever of the two factors
    // is typed last.
    const struct {
        const char* name;
        int status; // as loaded: 0 a draft, 10 a goods receipt
        const char* key;
        const char* qty;
        const char* price;
        const char* typed;
        std::deque<int> answers;
        // Without messages the over-receipt is accepted unasked, so a caller that turns them off
        // must not take acceptance for the user's consent.
        bool messages;
        bool accepted;
        const char* asked;  // the message shown, empty for none
        const char* editor; // the editor's text afterwards, null when unchanged
    } cases[] = {
        {"letters in a quantity", 0, "Ordered_Qty", "1", "1", "12a", {}, true, false, "Ordered Qty is invalid.", nullptr},
        {"blank", 0, "Ordered_Qty", "1", "1", "  ", {}, true, false, "", nullptr},
        {"price rounded", 0, "Unit_Price", "1", "1", "1.005", {}, true, true, "", "1.01"},
        {"highest price", 0, "Unit_Price", "1", "1", "9999999.99", {}, true, true, "", nullptr},
        {"price too high", 0, "Unit_Price", "1", "1", "10000000", {}, true, false, "Price beyond acceptable range.",
         nullptr},
        {"value too high by the quantity", 0, "Ordered_Qty", "1", "10000.00", "1000", {}, true, false,
         "Line Value beyond acceptable range.", nullptr},
        {"value too high by the price", 0, "Unit_Price", "1000", "1", "10000.00", {}, true, false,
         "Line Value beyond acceptable range.", nullptr},
        // 5 ordered, 2 received before: 4 more makes 6
        {"over-receipt OK", 10, "Qty_In", "5", "1", "4", {Answer::OK}, true, true,
         "Total Received Quantity 6 exceeds original Ordered Quantity.", nullptr},
        {"over-receipt Cancel", 10, "Qty_In", "5", "1", "4", {Answer::Cancel}, true, false,
         "Total Received Quantity 6 exceeds original Ordered Quantity.", nullptr},
        {"over-receipt without messages", 10, "Qty_In", "5", "1", "4", {}, false, true, "", nullptr},
        {"letters received", 10, "Qty_In", "5", "1", "x", {}, true, false, "Qty In is invalid.", nullptr},
    };
    ScriptedPOWindow& f = onProducts(created());
    // The grid opens its editor only in a window that is shown, and the check reads the text from
    // that editor.
    f.show();
    FlexGrid& g = *f.fgOrderLines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchOrderTestAccess(f).setPOStatus(c.status);
        // The columns change between the draft and goods receipt cases, so the column number is
        // looked up again after this and not kept from one case to the next.
        f.SetupLinesGrid();
        answerer.asked.clear();
        answerer.answers = c.answers;
        const int row = addLine(f, QStringLiteral("A1"), QString::fromLatin1(c.qty), QString::fromLatin1(c.price),
                                QStringLiteral("0"), QStringLiteral("2"));
        const int col = g.colIndex(QString::fromLatin1(c.key));
        g.select(row, col);
        g.editCell();
        ASSERT_TRUE(g.isEditing());
        g.setEditText(QString::fromLatin1(c.typed));
        // The editor limits the length of its text. A value cut short would still be checked, but
        // it would no longer be the one the case is about.
        ASSERT_EQ(g.editText(), QString::fromLatin1(c.typed)); // within the editor's length
        EXPECT_EQ(f.Lines().ValidateLineCell(row, col, c.messages), c.accepted);
        EXPECT_EQ(prompts().join(u'|'), QString::fromLatin1(c.asked));
        if (c.editor)
            EXPECT_EQ(g.editText(), QLatin1String(c.editor));
        g.setEditText(QStringLiteral("1")); // an accepted text closes the editor
        ASSERT_TRUE(g.finishEditing());
    }
}

TEST_P(PurchOrdersTest, AddingLinesRefusesDuplicatesAndMissingDescriptions)
{
    ScriptedPOWindow& f = onProducts(created());
    addLine(f, QStringLiteral("abc1"), QStringLiteral("1"), QStringLiteral("1"));
    f.txtDescription->clear();
    // A stock line needs its description before anything else is looked at; the line already in
    // the grid stays as it was.
    f.Lines().cmdAdd_Click();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Description is required")});
    EXPECT_EQ(f.Lines().LineCount(), 1);

    // non-stock: a description alone is enough; the supplier's code alone is not
    answerer.asked.clear();
    // Back to the header row alone, so that the counts below start from no lines.
    f.fgOrderLines->setRows(1);
    f.chkNonStock->setChecked(true);
    f.SetupLinesGrid();
    f.txtOrigRef->setText(QStringLiteral("X1"));
    f.Lines().cmdAdd_Click();
    EXPECT_EQ(f.Lines().LineCount(), 0);
    f.txtOrigRef->clear();
    f.txtDescription->setText(QStringLiteral("Coffee"));
    f.Lines().cmdAdd_Click();
    ASSERT_EQ(f.Lines().LineCount(), 1);
    EXPECT_EQ(f.Lines().Cell(1, QStringLiteral("Product_Name")), QStringLiteral("Coffee"));
    // A line typed in by description has no product to take a price from, so it starts with 1
    // piece at 0 and the user fills in the rest.
    EXPECT_EQ(f.Lines().Cell(1, QStringLiteral("Unit_Price")), QStringLiteral("0"));
    EXPECT_EQ(f.Lines().Cell(1, QStringLiteral("Ordered_Qty")), QStringLiteral("1"));
    EXPECT_TRUE(f.txtDescription->text().isEmpty());
    // Adding a line has to count as a change of the order, because lines are not part of the
    // header's own change tracking.
    EXPECT_TRUE(f.Lines().OrderChanged());
}

// Opens the editor on a cell and returns its input field, or null when the cell does not open. The
// window must be shown first, since the editor is recognised by being visible.
QLineEdit* openEditor(FlexGrid& g, int row, const QString& key)
{
    g.select(row, g.colIndex(key));
    g.editCell();
    // The search goes through all children, and hidden input fields may be among them; only the
    // visible one takes the keys.
    for (QLineEdit* e : g.findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

TEST_P(PurchOrdersTest, KeysInTheLineGrid)
{
    ScriptedPOWindow& f = onProducts(created());
    f.show();
    FlexGrid& g = *f.fgOrderLines;
    clsPurchOrderLines& l = f.Lines();
    const QString qty = QStringLiteral("Ordered_Qty"), price = QStringLiteral("Unit_Price");
    // Brings the grid to a known state: 2 * 5 for A1 in row 1 and 1 * 7 for B1 in row 2, 17
    // together. The change flag is cleared last, after the set-up has raised it.
    auto reset = [&] {
        g.setRows(1);
        addLine(f, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("5"));
        addLine(f, QStringLiteral("B1"), QStringLiteral("1"), QStringLiteral("7"));
        f.RecalcTotals();
        l.setOrderChanged(false);
        answerer.asked.clear();
    };

    reset(); // Delete in the editor stores 0 in the cell
    QLineEdit* e = openEditor(g, 1, qty);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(l.Cell(1, qty), QStringLiteral("0"));
    EXPECT_TRUE(l.OrderChanged());
    g.finishEditing();

    reset(); // a letter in a quantity is refused with a beep
    int beeps = 0;
    modAppPublic::SetBeepHandler([&beeps] { ++beeps; });
    e = openEditor(g, 1, qty);
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClicks(e, QStringLiteral("3a"));
    // The handler refers to the local counter, so it is taken out again as soon as the keys are
    // typed and cannot outlive it.
    modAppPublic::SetBeepHandler({});
    EXPECT_EQ(e->text(), QStringLiteral("3"));
    EXPECT_EQ(beeps, 1);
    // Enter accepts and moves on to the price; the value follows
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(l.Cell(1, qty), QStringLiteral("3"));
    // 3 * 5 = 15: leaving the editor recalculates the line without a call from the test.
    EXPECT_EQ(l.CellAmount(1, QStringLiteral("Ordered_Val")), Money::fromInt(15));
    EXPECT_EQ(g.colKey(g.col()), price);
    EXPECT_TRUE(prompts().isEmpty());

    reset(); // Tab from the price goes to the next line's description
    e = openEditor(g, 1, price);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Tab);
    // The price is the last cell to fill in on a line, so Tab carries on with the first open one
    // of the next line.
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.colKey(g.col()), QStringLiteral("Product_Name"));

    reset(); // a quantity of 0 removes the line without a question
    e = openEditor(g, 1, qty);
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("0"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(l.LineCount(), 1);
    // The rows move up, so B1 is now row 1. Code that holds a row number across an edit has to
    // look it up again.
    EXPECT_EQ(l.Cell(1, QStringLiteral("Product_Code")), QStringLiteral("B1"));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(Money::fromVariant(f.zqnoOrdered->Value()), Money::fromInt(7));

    // Delete on a quantity outside the editor asks first
    for (const int answer : {int(Answer::No), int(Answer::Yes)}) {
        // Each answer gets fresh lines, because Yes removes one. With No both lines remain.
        reset();
        answerer.answers = {answer};
        g.select(1, g.colIndex(qty));
        QTest::keyClick(&g, Qt::Key_Delete);
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("Are you sure you want to delete this item?")});
        EXPECT_EQ(l.LineCount(), answer == Answer::Yes ? 1 : 2);
    }
    // ... and on a price stores 0
    reset();
    g.select(2, g.colIndex(price));
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(l.Cell(2, price), QStringLiteral("0"));
    // Only the price of B1 is now 0, so the total is A1's 2 * 5 = 10 and the line itself stays.
    EXPECT_EQ(Money::fromVariant(f.zqnoOrdered->Value()), Money::fromInt(10));
    EXPECT_TRUE(prompts().isEmpty());

    // Tab leaves the grid from the price of the last line, not from other lines
    reset();
    g.select(2, g.colIndex(price));
    // The behaviour follows the current cell, so it has to be set anew on every move. Otherwise
    // Tab would either leave the grid too early or be trapped at its end.
    EXPECT_EQ(g.tabBehavior(), int(FlexGrid::TabControls));
    g.select(2, g.colIndex(qty));
    EXPECT_EQ(g.tabBehavior(), int(FlexGrid::TabCells));
    g.select(1, g.colIndex(price));
    EXPECT_EQ(g.tabBehavior(), int(FlexGrid::TabCells));

    // a locked cell clicked lands on the nearest editable one, leftwards first
    reset();
    const int unit = g.colIndex(QStringLiteral("Issue_Unit_Id"));
    const QPoint at(g.columnViewportPosition(unit) + 2, g.rowViewportPosition(1) + 2);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.colKey(g.col()), QStringLiteral("Product_Name"));
}

TEST_P(PurchOrdersTest, AddingStockLinesByTheSuppliersCurrency)
{
    ScriptedPOWindow& f = onProducts(created());
    clsPurchOrderLines& l = f.Lines();
    ZqDropdown& dd = *f.zqddProduct;
    // Two different products are needed: one to add twice and another one for the currency that
    // does not match.
    ASSERT_GE(dd.ListCount(), 2);
    dd.setListIndex(0);
    const QString code = dd.ColValue(QStringLiteral("Product_Code")).toString();
    const QString currency = modDatabase::NullToString(dd.ColValue(QStringLiteral("PO_Currency"))).trimmed();
    const QVariant stored = dd.ColValue(QStringLiteral("PO_Unit_Price"));
    ASSERT_FALSE(code.isEmpty());
    f.zqddSuppCurrency->Clear();
    f.zqddSuppCurrency->setColumns(1);
    // In lower case on purpose: the currencies must be compared without regard to case, or the
    // stored price would not be taken over below.
    f.zqddSuppCurrency->AddItem(currency.toLower());
    f.zqddSuppCurrency->AddItem(QStringLiteral("XTS"));
    f.zqddSuppCurrency->setListIndex(0);
    f.txtOrigRef->setText(QStringLiteral("S-1"));
    f.txtDescription->setText(QStringLiteral("First"));
    l.cmdAdd_Click();
    ASSERT_EQ(l.LineCount(), 1);
    EXPECT_EQ(l.Cell(1, QStringLiteral("Product_Code")), code);
    EXPECT_EQ(l.Cell(1, QStringLiteral("Supplier_Code")), QStringLiteral("S-1"));
    EXPECT_EQ(l.Cell(1, QStringLiteral("Issue_Unit_Id")),
              modDatabase::NullToString(dd.ColValue(QStringLiteral("Issue_Unit_Id"))));
    // The purchase price of the product is used because the currencies agree; a product without a
    // stored price gives 0.
    EXPECT_EQ(l.CellAmount(1, QStringLiteral("Unit_Price")), stored.isNull() ? Money() : Money::fromVariant(stored));
    // The new line is ready for its quantity, the next thing the user has to enter.
    EXPECT_EQ(f.fgOrderLines->colKey(f.fgOrderLines->col()), QStringLiteral("Ordered_Qty"));
    EXPECT_TRUE(f.txtOrigRef->text().isEmpty());

    // the same product again, the line's code in other letters: refused
    l.setCell(1, QStringLiteral("Product_Code"), code.toLower() == code ? code.toUpper() : code.toLower());
    f.txtDescription->setText(QStringLiteral("Again"));
    l.cmdAdd_Click();
    // The code in the grid was changed to the other case beforehand, so the refusal shows that
    // duplicates are found regardless of case.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("This Product is already included in the Order.")});
    EXPECT_EQ(l.LineCount(), 1);

    // another product while the supplier's currency is not its purchase currency: price 0
    dd.setListIndex(1);
    f.zqddSuppCurrency->setListIndex(1);
    f.txtDescription->setText(QStringLiteral("Second"));
    l.cmdAdd_Click();
    ASSERT_EQ(l.LineCount(), 2);
    // A price in another currency is not converted but dropped, so the user has to enter one. The
    // line itself is still added.
    EXPECT_EQ(l.Cell(2, QStringLiteral("Unit_Price")), QStringLiteral("0"));
    EXPECT_EQ(l.Cell(2, QStringLiteral("Product_Name")), QStringLiteral("Second"));
}

TEST_P(PurchOrdersTest, GermanDecimalsInTheLineGrid)
{
    // Set before the window is created, so that its controls start out with German number formats.
    ldxtest::LocaleGuard german("de_DE");
    ScriptedPOWindow& f = onProducts(created());
    f.show();
    clsPurchOrderLines& l = f.Lines();
    const int row = addLine(f, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("1.234,56"));
    f.RecalcTotals();
    // The dot of the input is a thousands separator: 2 * 1234.56 = 2469.12. The cell is written
    // back with a decimal comma and without grouping, and has to be readable again in this form.
    EXPECT_EQ(l.Cell(row, QStringLiteral("Ordered_Val")), QStringLiteral("2469,12"));
    EXPECT_EQ(Money::fromVariant(f.zqnoOrdered->Value()), Money::fromString(u"2469.12"));
    FlexGrid& g = *f.fgOrderLines;
    QLineEdit* e = openEditor(g, row, QStringLiteral("Unit_Price"));
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("1,005"));
    EXPECT_TRUE(l.ValidateLineCell(row, g.col(), true));
    EXPECT_EQ(g.editText(), QStringLiteral("1,01"));
    ASSERT_TRUE(g.finishEditing());
    // The rounded price counts, 2 * 1.01 = 2.02, and the line value follows from leaving the
    // editor alone. The unrounded 1.005 would have given 2.01.
    EXPECT_EQ(l.CellAmount(row, QStringLiteral("Ordered_Val")), Money::fromString(u"2.02"));
}

TEST_P(PurchOrdersTest, ScreenshotOfANewOrdersProducts)
{
    // The picture goes to one fixed file name, so only one backend draws it; the other runs skip
    // the test.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    ScriptedPOWindow& f = onProducts(created());
    f.resize(1200, 650);
    f.show();
    f.zqddSuppCurrency->Clear();
    f.zqddSuppCurrency->setColumns(1);
    f.zqddSuppCurrency->AddItem(QStringLiteral("EUR"));
    f.zqddSuppCurrency->setListIndex(0);
    f.zqddSuppCurrency_Click();
    ZqDropdown& dd = *f.zqddProduct;
    ASSERT_GE(dd.ListCount(), 5);
    for (int i = 0; i < 5; ++i) {
        dd.setListIndex(i);
        // Choosing the product by index is not relied on to fill in the texts; cmdAdd_Click takes
        // both from these fields and clears them, so they are set again for every line.
        f.txtOrigRef->setText(modDatabase::NullToString(dd.ColValue(QStringLiteral("Orig_Ref"))));
        f.txtDescription->setText(modDatabase::NullToString(dd.ColValue(QStringLiteral("Product_Name"))));
        f.Lines().cmdAdd_Click();
        // The lines go in one after the other, so product i stands in row i + 1, with the
        // quantities 5, 10, 15, 20 and 25.
        f.Lines().setCell(i + 1, QStringLiteral("Ordered_Qty"), QString::number(5 * (i + 1)));
    }
    f.RecalcTotals();
    ASSERT_EQ(f.Lines().LineCount(), 5);
    f.fgOrderLines->select(2, f.fgOrderLines->colIndex(QStringLiteral("Ordered_Qty")));
    // The side bar tasks and the redraw are finished by timers; a picture taken before they have
    // run could show a half-built window.
    ASSERT_TRUE(ldxtest::WaitForTimers(f, {QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")}));
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-products.png")), QString());
    f.hide();
}

// Creates the test runs for the backends. Tests written with TEST_P do not run at all without such
// an instantiation.
LDX_INSTANTIATE_ON_BACKENDS(PurchOrdersTest);

} // namespace

#include "test_frmPurchOrders.moc"
