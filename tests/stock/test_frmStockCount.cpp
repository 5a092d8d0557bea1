// The stock count window on the demo database: the phases with their texts
// and questions, the frozen book stock, the one-user lock, the sheet's sort,
// filter, entry and write-back, the apply through the stock ledger and the
// stock-value voucher, and the export's title block.

#include "StockSession.h"

#include "LockWaiter.h"
#include "Screenshot.h"

#include "HistoryGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXRights.h"
#include "platform/base/Money.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "stock/frmStockCount.h"
#include "stock/modStockCountRules.h"
#include "stock/modStockForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSignalSpy>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

using stocktest::ADM;
using stocktest::LHO;
using namespace modStockCountRules;

// The aliases are plain ints, so they fit both PhaseCase::answers and the answer list of the
// session's answerer.
constexpr int Yes = MessageRoutine::Yes, No = MessageRoutine::No, OK = MessageRoutine::OK,
              Cancel = MessageRoutine::Cancel;

// Holds the session, up to two count windows and the beep counter. Tests change the tables by
// plain SQL through the helpers and then look at the window and the tables separately, so a figure
// that only the window knows shows up as a difference between the two.
class StockCountFixture : public ::testing::Test {
public:
    // Not a SetUp, because the derived fixtures take different parameter types: StockCountTest
    // gets a backend alone, StockCountPhases a tuple. Each SetUp picks the backend out of its
    // parameter and calls this first, since the other helpers work through the session.
    void start(ldxtest::Backend backend, int userId = ADM)
    {
        session = std::make_unique<stocktest::StockSession>(backend);
        session->SignIn(userId, 1);
        // The handler keeps a pointer to this fixture, which is why TearDown replaces it with an
        // empty one before the object goes away.
        modAppPublic::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The posting hook is static and outlives any window, and tests set hooks that throw or
        // that refer to their local variables. Without this line a hook left behind would run in
        // the next test's apply.
        frmStockCount::SetPostingHook({});
        modAppPublic::SetBeepHandler({});
        // The windows go before the session, because they work on its database and hold the count
        // lock in it.
        w.reset();
        other.reset();
        session.reset();
    }
    // A window for the warehouse, loaded; false when it closed itself.
    bool open(int warehouse = 2, std::unique_ptr<frmStockCount>* into = nullptr)
    {
        // Lets the lock test keep two windows alive at once: the second goes into other while w
        // stays open.
        auto& target = into ? *into : w;
        // The new window is built before the assignment destroys the old one. A test that opens
        // repeatedly should close the old window first, or its lock is still in the table when the
        // new one loads.
        target = std::make_unique<frmStockCount>();
        // The unique_ptr owns the window. With delete-on-close left on, close() would have Qt
        // delete it too, and tests that read the window after closing it would touch freed memory.
        target->setAttribute(Qt::WA_DeleteOnClose, false);
        // The warehouse goes in as dynamic properties before LoadForm, because the load already
        // needs it. For any warehouse but 2 the name stays empty, so a window that ends up with a
        // name after open(1) must have found it itself.
        target->setProperty("Warehouse_Id", warehouse);
        target->setProperty("Warehouse_Name", warehouse == 2 ? QStringLiteral("Hannover Branch") : QString());
        return target->LoadForm();
    }
    void exec(const QString& sql, const QVariantList& values = {}) { session->db().exec(sql, values); }
    // Every row of a query, on a Qt connection of the test's own.
    std::vector<QVariantList> rows(const QString& sql)
    {
        std::vector<QVariantList> out;
        const QString name = session->db().openQtConnection(QStringLiteral("stockcount_rows"));
        {
            // The inner block ends the query before removeDatabase runs; Qt warns about a
            // connection still in use and leaves such queries unusable.
            QSqlQuery q(QSqlDatabase::database(name));
            // A failed statement is reported but does not stop the helper, which then returns no
            // rows. A statement without a result set, such as the DROP TABLE of one test, also
            // comes back empty.
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
            while (q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                out.push_back(r);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return session->db().scalar(sql, values); }
    QString t(const char* table) const { return session->table(table); }
    void setStatus(int status, const QVariant& warehouse = 2)
    {
        // Status 0 writes NULL as the warehouse, the same pair a finished or cancelled count
        // leaves. setStatus(3) writes 3 and warehouse 2. The write goes past an open window, whose
        // CountStatus() keeps its old value; one apply test depends on that.
        exec("UPDATE " + t("KVN.Control") + " SET Stock_Count_Status = ?, Stock_Count_Id = ? WHERE Company = '001'",
             {status, status == 0 ? QVariant() : warehouse});
    }
    int controlInt(const char* column)
    {
        // Column and table names cannot be bound as parameters, so they are pasted into the text.
        // NULL comes back as -1, which keeps it apart from a stored 0: a count at status 0 gives 0
        // for the status and -1 for the warehouse.
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001'").arg(QLatin1String(column), t("KVN.Control")));
        return v.isNull() ? -1 : v.toInt();
    }
    // n orders of warehouse 2 in picking, one of warehouse 1 always.
    void setPicking(int n)
    {
        // Deletes the rows of an earlier call first, so the number can be changed within a test:
        // setPicking(1) then setPicking(0) leaves just the order of warehouse 1. That order checks
        // that picking in another warehouse does not hold up this count.
        exec("DELETE FROM " + t("KVN.Order_Sub") + " WHERE Company = '001' AND Order_Number LIKE '99%'");
        session->db().insertRow(QStringLiteral("KVN.Order_Sub"), {{"Company", "001"}, {"Order_Number", "99000900"},
                                                                  {"Order_Sub_Id", 1}, {"Order_Sub_Status", 20}, {"Warehouse_Id", 1}});
        // The index becomes the last digit of the order number: n = 2 gives 99000000 and 99000001.
        // All of them start with 99, which is what the delete above looks for.
        for (int i = 0; i < n; ++i)
            session->db().insertRow(QStringLiteral("KVN.Order_Sub"),
                                    {{"Company", "001"}, {"Order_Number", QStringLiteral("9900000%1").arg(i)},
                                     {"Order_Sub_Id", 1}, {"Order_Sub_Status", 20}, {"Warehouse_Id", 2}});
    }
    // Replaces the count sheet by rows (code, book, physical, adjustment, value, comment); Null for empty texts.
    void setSheet(const std::vector<QStringList>& rows)
    {
        // Clears the sheet for all companies, not just 001.
        exec("DELETE FROM " + t("KVN.Stock_Count"));
        for (const QStringList& r : rows) {
            QVariantList v = {QStringLiteral("001")};
            for (const QString& s : r)
                v << (s.isEmpty() ? QVariant() : QVariant(s));
            // Pads a short row with NULL to the seven columns of the table: {"PAP-A4-80", "10"}
            // becomes 001, PAP-A4-80, 10 and four NULLs, which is a product with book stock 10 and
            // nothing counted.
            while (v.size() < 7)
                v << QVariant();
            // There is no column list, so the order of the values must match the order of the
            // table's columns, company first.
            exec("INSERT INTO " + t("KVN.Stock_Count") + " VALUES (?, ?, ?, ?, ?, ?, ?)", v);
        }
    }
    QString sheetValue(const QString& code, const char* column)
    {
        // Reads what is stored, not what the grid shows. Going through double makes 129 and 129.00
        // both "129" whichever way the backend returns them, and the text "null" tells an empty
        // figure from 0. It suits number columns only, as a comment text would come out as 0.
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND Product_Code = ?")
                                      .arg(QLatin1String(column), t("KVN.Stock_Count")),
                                  {code});
        return v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble());
    }
    // The condition is pasted in as it stands, so it can hold any SQL but must bring its own
    // quotes.
    int countRows(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toInt();
    }
    QString voucherCounter() { return scalar("SELECT VOUCHER_NUMBER_OTHER FROM " + t("KVN.Control") + " WHERE Company = '001'").toString(); }
    QStringList prompts() const
    {
        // Used mainly as failure output, so that an unexpected message box shows its text in the
        // test log.
        QStringList out;
        for (const auto& r : session->answerer.asked)
            out << r.prompt;
        return out;
    }
    // Type-100 ledger rows: "code in value-in out value-out wh-qty".
    QStringList countLedgerRows()
    {
        QStringList out;
        // One text per row lets a whole apply be compared as a list. Three pieces found without
        // value in warehouse 2 read "PAP-A4-75 3 0 0 0 wh2 #" followed by the voucher number. Demo
        // data with a history contains such rows too, so a test on it must filter by voucher.
        for (const QVariantList& q : rows("SELECT Product_Code, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT,"
                                          " Warehouse_Id, Voucher_Number FROM " + t("KVN.Stock_Ledger")
                                          + " WHERE Company = '001' AND Adjustment_Type_Id = 100 ORDER BY Stock_Ledger_Id"))
            out << QStringLiteral("%1 %2 %3 %4 %5 wh%6 #%7")
                       .arg(q[0].toString())
                       .arg(q[1].toDouble())
                       .arg(q[2].toDouble())
                       .arg(q[3].toDouble())
                       .arg(q[4].toDouble())
                       .arg(q[5].toInt())
                       .arg(q[6].toString());
        return out;
    }
    // Detail rows of the stock-value voucher numbered so: "account side amount".
    QStringList voucherRows(const QString& number)
    {
        QStringList out;
        // The detail rows carry no voucher number, so they are reached through their header. The
        // account is trimmed in case the column comes back padded. An unknown number gives an
        // empty list, which is how tests check that no voucher was written.
        for (const QVariantList& q : rows("SELECT D.Account, D.Debit_Or_Credit, D.Net_Amount_Home FROM " + t("KVN.TRANS_GPV_DETAIL")
                                          + " D JOIN " + t("KVN.TRANS_GPV_HEADER") + " H ON H.GPV_Id = D.GPV_Id"
                                          " WHERE H.Company = '001' AND H.Voucher_Number = '" + number + "' ORDER BY D.Detail_Id"))
            out << QStringLiteral("%1 %2 %3").arg(q[0].toString().trimmed(), q[1].toString()).arg(q[2].toDouble());
        return out;
    }
    double wac(const QString& code)
    {
        // Takes the newest ledger row in any warehouse, as the cost is kept per product and not
        // per warehouse. Call it before an apply, which adds ledger rows of its own.
        return scalar("SELECT WAC FROM " + t("KVN.Stock_Ledger") + " WHERE Company = '001' AND Product_Code = ? ORDER BY Stock_Ledger_Id DESC LIMIT 1",
                      {code})
            .toDouble();
    }

    std::unique_ptr<stocktest::StockSession> session;
    std::unique_ptr<frmStockCount> w, other;
    int beeps = 0;
};

// The side bar draws its tasks in a deferred pass.
void waitForSideBar(frmStockCount& w)
{
    // The timer is a private child of the side bar and is found by its object name, so renaming it
    // there makes this assertion fail.
    auto* timer = w.tasksSideBar()->findChild<QTimer*>(QStringLiteral("tmrDisplayTasks"));
    ASSERT_NE(timer, nullptr);
    if (timer->isActive()) {
        // The spy is created before the event loop runs, so the one timeout cannot slip by unseen.
        // An inactive timer means the tasks are already drawn, and waiting for it would only run
        // into the limit.
        QSignalSpy pass(timer, &QTimer::timeout);
        ASSERT_TRUE(pass.wait(5000));
    }
    // Handles the paint events that the drawing pass has queued, so a screenshot taken next
    // contains the tasks.
    QCoreApplication::processEvents();
}

// Runs each test once per backend. StockCountApply and StockCountEntry derive from it for its
// SetUp, but they are suites of their own to gtest and need their own instantiation.
class StockCountTest : public StockCountFixture, public ::testing::WithParamInterface<ldxtest::Backend> {
public:
    void SetUp() override { start(GetParam()); }
};

// --- phases ----------------------------------------------------------------------------------------

struct PhaseCase {
    const char* name;
    // The stored status when the window loads, the argument of MoveToPhase, and the number of
    // warehouse 2 orders in picking at the moment of the step.
    int status, step, picking;
    // Serves twice: as the answers given in turn and, by its length, as the exact number of
    // questions the step may ask. An empty list means the step must be silent.
    std::vector<int> answers;
    int toStatus;
    // What MoveToPhase returns, and whether the step rebuilt the sheet from the book stock.
    bool result, snapshot;
    const char* text; // one of the panel texts, or nullptr
};

// Makes gtest print the case's name in a failure; without it the struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const PhaseCase& c) { return os << c.name; }

// Derives from the fixture and not from StockCountTest, because a test class can have only one
// parameter type and this one combines backend and case.
class StockCountPhases : public StockCountFixture,
                         public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, PhaseCase>> {
public:
    void SetUp() override { start(std::get<0>(GetParam())); }
};

TEST_P(StockCountPhases, Step)
{
    const PhaseCase& c = std::get<1>(GetParam());
    setPicking(1); // the load keeps status 1 while an order is in picking
    setStatus(c.status);
    ASSERT_TRUE(open());
    ASSERT_EQ(w->CountStatus(), c.status);
    // Set only after the load, so the step and not the opening sees the case's picking figure.
    // PickingGoneByRefresh loads with one order, stays at 1, and then finds 0.
    setPicking(c.picking);
    // A row that no snapshot would produce. If it is gone after the step, the sheet was replaced;
    // if it is still there, the step left the sheet alone.
    exec("INSERT INTO " + t("KVN.Stock_Count") + " (Company, Product_Code) VALUES ('001', 'MARKER')");
    session->answerer.asked.clear();
    // A message box waits for the user as long as it takes, and a transaction open during that
    // time would keep its locks against everybody else. The check runs on each question.
    session->answerer.onAsk = [this](const MessageRoutine::Request&) {
        EXPECT_FALSE(session->core().cn().inTransaction()) << "a question while the transaction is open";
    };
    for (int a : c.answers)
        session->answerer.answers.push_back(a);
    EXPECT_EQ(w->MoveToPhase(c.step), c.result);
    EXPECT_EQ(w->CountStatus(), c.toStatus);
    EXPECT_EQ(controlInt("Stock_Count_Status"), c.toStatus);
    // The warehouse is stored as long as a count runs and goes back to NULL with status 0, which
    // controlInt reads as -1.
    EXPECT_EQ(controlInt("Stock_Count_Id"), c.toStatus == 0 ? -1 : 2);
    EXPECT_EQ(countRows(t("KVN.Stock_Count"), "Product_Code = 'MARKER'"), c.snapshot ? 0 : 1);
    // Catches a question too many as well as one too few, such as a start that no longer asks.
    EXPECT_EQ(session->answerer.asked.size(), c.answers.size()) << prompts().join(" | ").toStdString();
    if (c.text)
        EXPECT_TRUE(w->PanelTexts().contains(QString::fromUtf8(c.text))) << w->PanelTexts().join(" | ").toStdString();
    // The check other parts of the program use must agree with the window: the warehouse counts as
    // blocked from status 1 on, so already while the last orders are being picked.
    EXPECT_EQ(modLDX::IsStockCountInProgress(2), c.toStatus > 0);
}

const char* const noPicking = "There are no Orders in Picking.  Stock Count can be started.";
const char* const suspended = "The ability to send new Orders for Picking has been suspended.";

// The sheet is rebuilt once, when the start is confirmed. StartWhilePicking goes from 0 to 1 and
// already takes the snapshot; PickingGoneByRefresh later goes from 1 to 2 and keeps it. Back from
// review (4 to 3) also keeps the sheet, so counted figures survive. Cancelling leaves the rows as
// well and only ends the count.
INSTANTIATE_TEST_SUITE_P(
    Db, StockCountPhases,
    ::testing::Combine(::testing::ValuesIn(ldxtest::backends()),
                       ::testing::Values(PhaseCase{"TextsOnly", 0, 0, 0, {}, 0, false, false, noPicking},
                                         PhaseCase{"StartFree", 0, 2, 0, {Yes}, 2, true, true, suspended},
                                         PhaseCase{"StartWhilePicking", 0, 2, 2, {Yes}, 1, true, true, "Orders currently in Picking: 2"},
                                         PhaseCase{"StartAnsweredNo", 0, 2, 0, {No}, 0, false, false, noPicking},
                                         PhaseCase{"StillPicking", 1, 2, 1, {}, 1, false, false, "Stock Count cannot be started."},
                                         PhaseCase{"PickingGoneByRefresh", 1, 2, 0, {}, 2, true, false, suspended},
                                         PhaseCase{"PickingGoneByRecheck", 1, 1, 0, {}, 2, true, false, nullptr},
                                         PhaseCase{"ReadyPickingAgain", 2, 2, 1, {}, 2, false, false, nullptr},
                                         PhaseCase{"ReadyRewritten", 2, 2, 0, {}, 2, true, false, nullptr},
                                         PhaseCase{"Enter", 2, 3, 1, {}, 3, true, false, nullptr},
                                         PhaseCase{"Review", 3, 4, 1, {}, 4, true, false, nullptr},
                                         PhaseCase{"BackToEntry", 4, 3, 1, {}, 3, true, false, nullptr},
                                         PhaseCase{"CancelYes", 2, 6, 1, {Yes}, 0, true, false, nullptr},
                                         PhaseCase{"CancelNo", 3, 6, 1, {No}, 3, false, false, nullptr},
                                         PhaseCase{"CancelWaiting", 1, 6, 1, {Yes}, 0, true, false, nullptr})),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in these names and needs them unique,
        // hence the backend in front of the case name.
        return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

TEST_P(StockCountTest, StartQuestionAndTextsFollowPickingOff)
{
    exec("UPDATE " + t("KVN.Application") + " SET Value = 0 WHERE Company = '001' AND Property = 'Picking Enabled'");
    // The property was changed by plain SQL, so the Application recordset is fetched again before
    // the window reads it.
    modGetRS::GetRS(QStringLiteral("Application"), true);
    setPicking(0);
    ASSERT_TRUE(open());
    EXPECT_EQ(w->PanelTexts()[2], "Stock Count can be started.");
    session->answerer.answers = {Yes};
    EXPECT_TRUE(w->MoveToPhase(2));
    ASSERT_EQ(session->answerer.asked.size(), 1u);
    // With picking switched off, "Completed" takes the place of picking in the question and in the
    // panel text, as that is then the step a running count holds back.
    EXPECT_EQ(session->answerer.asked[0].prompt, "Do you want to prevent any more Orders from being marked as \"Completed\"?");
    EXPECT_EQ(session->answerer.asked[0].title, "Stock Count - Hannover Branch");
    EXPECT_EQ(session->answerer.asked[0].style, MessageRoutine::YesNo | MessageRoutine::Exclamation);
    EXPECT_EQ(w->PanelTexts()[3], "The ability to mark new Orders as \"Completed\" has been suspended.");
}

TEST_P(StockCountTest, OpeningAtStatusOneWithoutPickingMovesToTwo)
{
    // The opposite of the phase cases, which keep an order in picking during the load: with none
    // left, the load itself moves a waiting count from 1 to 2 and writes that to the table without
    // asking.
    setPicking(0);
    setStatus(1);
    ASSERT_TRUE(open());
    EXPECT_EQ(w->CountStatus(), 2);
    EXPECT_EQ(controlInt("Stock_Count_Status"), 2);
    EXPECT_TRUE(session->answerer.asked.empty());
}

TEST_P(StockCountTest, PhaseControlsFollowTheStatus)
{
    struct Expected {
        int status;
        bool back, next, refresh, adjustBox, panel;
        std::vector<int> tasks; // positions 2-6
    };
    // Read the row for status 4 like this: Back and Next enabled, no Refresh, the adjustments box
    // shown, the grid in place of the panel, and tasks 2 to 6 as inactive, menu item, active, menu
    // item, menu item. The sixth task, Cancel, can be clicked in every phase but 0.
    const Expected cases[] = {
        {0, false, true, false, false, true, {tsMenuItem, tsInactive, tsInactive, tsInactive, tsInactive}},
        {1, false, false, true, false, true, {tsMenuItem, tsInactive, tsInactive, tsInactive, tsMenuItem}},
        {2, false, true, false, false, true, {tsActiveItem, tsMenuItem, tsInactive, tsInactive, tsMenuItem}},
        {3, false, true, false, false, false, {tsInactive, tsActiveItem, tsMenuItem, tsInactive, tsMenuItem}},
        {4, true, true, false, true, false, {tsInactive, tsMenuItem, tsActiveItem, tsMenuItem, tsMenuItem}},
    };
    // Without an order in picking the load would lift status 1 to 2, and the second row could not
    // be tested.
    setPicking(1);
    for (const Expected& e : cases) {
        setStatus(e.status);
        ASSERT_TRUE(open()) << e.status;
        // isVisible() is true only if the parents are shown too, so the visibility checks below
        // need the window on the screen.
        w->show();
        EXPECT_EQ(w->cmdBack()->isEnabled(), e.back) << e.status;
        EXPECT_EQ(w->cmdNext()->isEnabled(), e.next) << e.status;
        EXPECT_EQ(w->cmdRefresh()->isVisible(), e.refresh) << e.status;
        EXPECT_EQ(w->cmdRefresh()->isDefault(), e.refresh) << e.status;
        EXPECT_EQ(w->chkAdjustOnly()->isVisible(), e.adjustBox) << e.status;
        EXPECT_EQ(w->picData()->isVisible(), e.panel) << e.status;
        Tasks* tasks = w->tasksSideBar()->tasks();
        ASSERT_EQ(tasks->Count(), 6);
        EXPECT_EQ(tasks->Item(1)->State(), tsActiveItem);
        // The collection counts from 1 and its first task is checked above, so entry i of the list
        // belongs to task i + 2.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tasks->Item(i + 2)->State(), e.tasks[size_t(i)]) << e.status << " task " << i + 2;
        // The first activation's focus.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Called directly so that the focus is set even if the platform's own activation event has
        // not arrived. The focus goes to Refresh at status 1, to the group choice from 3 on, and
        // otherwise to Close.
        w->Form_Activate();
        QWidget* focused = e.status == 1 ? static_cast<QWidget*>(w->cmdRefresh())
                                         : e.status >= 3 ? static_cast<QWidget*>(w->zqddGroup()) : w->cmdClose();
        EXPECT_TRUE(focused->hasFocus()) << e.status;
        // Closing gives the lock back; the next round's open() would be refused without it.
        ASSERT_TRUE(w->close());
    }
}

TEST_P(StockCountTest, CancelTaskEndsTheCountAndClosesTheWindow)
{
    setPicking(1);
    setStatus(1);
    ASSERT_TRUE(open());
    session->answerer.answers = {No};
    // With No as the answer the count goes on and the window stays open with its lock.
    w->TaskClick(w->tasksSideBar()->tasks()->Item(QStringLiteral("Cancel")));
    EXPECT_EQ(controlInt("Stock_Count_Status"), 1);
    EXPECT_TRUE(w->IsLocked());
    // A dimmed task raises nothing.
    w->TaskClick(w->tasksSideBar()->tasks()->Item(4));
    EXPECT_EQ(session->answerer.asked.size(), 1u);
    session->answerer.answers = {Yes};
    w->TaskClick(w->tasksSideBar()->tasks()->Item(QStringLiteral("Cancel")));
    ASSERT_EQ(session->answerer.asked.size(), 2u);
    EXPECT_EQ(session->answerer.asked[1].prompt,
              "Are you sure that you want to cancel this Stock Count?\r\n\r\nOrders will then be allowed to be sent for Picking.");
    // A confirmed cancel clears status and warehouse; the cleared user shows that the window
    // closed as well, since closing is what releases the lock.
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
    EXPECT_EQ(controlInt("Stock_Count_Id"), -1);
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
}

TEST_P(StockCountTest, SheetThatCannotOpenClosesTheWindowAndReleasesTheLock)
{
    setStatus(3);
    // The window loads a sheet only in the later phases, hence status 3 with the table gone. This
    // makes the load fail after the lock was taken, which is the case worth testing.
    rows("DROP TABLE " + t("KVN.Stock_Count")); // not a statement the helper may prepare
    EXPECT_FALSE(open());
    ASSERT_EQ(session->answerer.asked.size(), 1u);
    EXPECT_TRUE(session->answerer.asked[0].prompt.startsWith("Unable to display Stock Count list.\r\n\r\n"))
        << session->answerer.asked[0].prompt.toStdString();
    // A lock left behind by a failed load would keep everybody out, as not even the same user may
    // take it again. The status stays at 3, because the count itself has not ended.
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
    EXPECT_EQ(controlInt("Stock_Count_Status"), 3);
}

// --- snapshot ------------------------------------------------------------------------------------

TEST_P(StockCountTest, SnapshotFreezesTheLatestWarehouseQuantityOfEveryProduct)
{
    setPicking(0);
    // A row of another company, to show that the snapshot replaces the sheet of the signed-in
    // company only.
    exec("INSERT INTO " + t("KVN.Stock_Count") + " (Company, Product_Code, Physical_Stock) VALUES ('002', 'OTHER', 3)");
    ASSERT_TRUE(open());
    session->answerer.answers = {Yes};
    ASSERT_TRUE(w->MoveToPhase(2));
    // Every product of the company, no other company's; the other company's own rows stay.
    EXPECT_EQ(countRows(t("KVN.Stock_Count"), "Company = '001'"), countRows(t("KVN.Products"), "Company = '001'"));
    EXPECT_EQ(countRows(t("KVN.Stock_Count"), "Company = '002'"), 1);
    EXPECT_EQ(countRows(t("KVN.Stock_Count"), "Company = '001' AND (Physical_Stock IS NOT NULL OR Stock_Adjustment IS NOT NULL"
                                              " OR Adjustment_Value IS NOT NULL OR Comments IS NOT NULL)"),
              0);
    // The book stock is the warehouse quantity of the product's latest row in warehouse 2.
    int n = 0, nulls = 0;
    // The subquery works out the expected figure independently: the newest ledger row of the
    // product in warehouse 2. NULL must match NULL, so a product that was never there has no book
    // stock and not a book stock of 0.
    for (const QVariantList& q : rows(
             "SELECT C.Product_Code, C.Book_Stock, (SELECT L.Warehouse_Qty FROM " + t("KVN.Stock_Ledger")
             + " L WHERE L.Company = C.Company AND L.Product_Code = C.Product_Code AND L.Warehouse_Id = 2"
               " ORDER BY L.Stock_Ledger_Id DESC LIMIT 1) FROM " + t("KVN.Stock_Count") + " C WHERE C.Company = '001'")) {
        ++n;
        EXPECT_EQ(q[1].isNull(), q[2].isNull()) << q[0].toString().toStdString();
        if (q[2].isNull())
            ++nulls;
        else
            EXPECT_DOUBLE_EQ(q[1].toDouble(), q[2].toDouble()) << q[0].toString().toStdString();
    }
    // Make sure the loop above has tested something: enough products in the demo, and at least one
    // of them without a row in this warehouse.
    EXPECT_GT(n, 40);
    EXPECT_GT(nulls, 0);
    // Moved elsewhere, never in warehouse 2; never moved at all.
    EXPECT_EQ(sheetValue("PAP-A4-75", "Book_Stock"), "null");
    EXPECT_EQ(sheetValue("DSK-CLIP", "Book_Stock"), "null");
    EXPECT_NE(sheetValue("PAP-A4-80", "Book_Stock"), "null");
}

// --- lock ----------------------------------------------------------------------------------------

TEST_P(StockCountTest, LockIsTakenAtLoadAndReleasedAtClose)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(w->IsLocked());
    EXPECT_EQ(controlInt("Stock_Count_User"), ADM);
    // The lock is a user and a time in the control row. The time is what a refused user gets to
    // read, so both must be set and cleared together.
    EXPECT_FALSE(scalar("SELECT Stock_Count_Date FROM " + t("KVN.Control") + " WHERE Company = '001'").isNull());
    EXPECT_TRUE(w->close());
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
    EXPECT_TRUE(scalar("SELECT Stock_Count_Date FROM " + t("KVN.Control") + " WHERE Company = '001'").isNull());
}

TEST_P(StockCountTest, LockHeldByAnyoneRefusesTheWindowAndChangesNothing)
{
    // The second holder is the signed-in user. The same user is refused as well, since the lock
    // may belong to another window or another workstation.
    for (int holder : {LHO, ADM}) {
        const QDateTime since(QDate(2026, 3, 4), QTime(10, 20, 30));
        // Written straight into the table, as a window elsewhere would have done. The fixed time
        // makes the text of the message predictable.
        exec("UPDATE " + t("KVN.Control") + " SET Stock_Count_User = ?, Stock_Count_Date = ? WHERE Company = '001'", {holder, since});
        session->answerer.asked.clear();
        EXPECT_FALSE(open());
        ASSERT_EQ(session->answerer.asked.size(), 1u);
        const QString holderName = scalar("SELECT QLA_USER_ID FROM " + t("KVN.Users") + " WHERE User_Id = ?", {holder}).toString().trimmed();
        const QString prompt = session->answerer.asked[0].prompt;
        EXPECT_TRUE(prompt.startsWith("Stock Count is limited to one user at a time.  It has been in use by ")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(" (" + holderName + ") since ")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QLocale().toString(since, QLocale::ShortFormat))) << prompt.toStdString();
        // The refused window must know that it holds nothing; otherwise its close would clear the
        // lock of the real holder.
        EXPECT_FALSE(w->IsLocked());
        EXPECT_EQ(controlInt("Stock_Count_User"), holder);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(controlInt("Stock_Count_User"), holder);
    }
}

TEST_P(StockCountTest, SecondWindowIsRefusedAndTheFirstReleasesOnlyItsOwnLock)
{
    ASSERT_TRUE(open());
    EXPECT_FALSE(open(2, &other));
    EXPECT_FALSE(other->IsLocked());
    // Both windows belong to the same user, so the user in the table cannot tell them apart. What
    // keeps the lock in place here is that the second window never took it.
    other->close();
    EXPECT_EQ(controlInt("Stock_Count_User"), ADM);
    // The lock passed to someone else meanwhile: closing leaves it.
    exec("UPDATE " + t("KVN.Control") + " SET Stock_Count_User = ? WHERE Company = '001'", {LHO});
    // The first window still believes it is locked. The release must therefore also compare the
    // stored user, or it would throw out LHO.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(controlInt("Stock_Count_User"), LHO);
}

TEST_P(StockCountTest, TakingTheLockIsOneConditionalStatement)
{
    ASSERT_TRUE(open());
    // Another process took it between the read and the write: the write takes nothing.
    exec("UPDATE " + t("KVN.Control") + " SET Stock_Count_User = ? WHERE Company = '001'", {LHO});
    // The refusal has to come from the UPDATE itself finding no free row. A separate check before
    // the write would leave a gap in which two users could both succeed. The window's own flag
    // drops to false as well, although it was true after the load.
    EXPECT_FALSE(w->SetCountLock(false));
    EXPECT_FALSE(w->IsLocked());
    EXPECT_EQ(controlInt("Stock_Count_User"), LHO);
}

TEST_P(StockCountTest, RunningCountOfAnotherWarehouseIsAdopted)
{
    setSheet({{"PAP-A4-80", "10"}});
    setStatus(3, 2);
    // Opened for warehouse 1 while warehouse 2 is being counted. There is one control row per
    // company and so one count at a time; the window switches to the running one, including name
    // and caption.
    ASSERT_TRUE(open(1));
    EXPECT_EQ(w->Warehouse_Id(), 2);
    EXPECT_EQ(w->Warehouse_Name(), "Hannover Branch");
    EXPECT_EQ(w->LDXFormHeader()->CaptionLeft(), "Stock Count - Hannover Branch");
    ASSERT_TRUE(w->MoveToPhase(4));
    // The step writes the adopted warehouse. Writing the requested 1 would turn the sheet of
    // warehouse 2 into a count of the wrong branch.
    EXPECT_EQ(controlInt("Stock_Count_Id"), 2);
}

// --- apply -------------------------------------------------------------------------------------------

QString money2(double v) { return QString::number(std::round(v * 100) / 100, 'f', 2); }

// Adds a prepared sheet at review and the arithmetic for voucher numbers. The tests apply it
// either through cmdNext_Click or through MoveToPhase(5).
class StockCountApply : public StockCountTest {
public:
    // A sheet at review: a gain, a loss, a gain without value, an uncounted row and an unchanged one.
    void reviewSheet()
    {
        // Computed from the demo's own cost, so the expected values follow the demo data. money2
        // rounds to two decimals, as 3.456 to 3.46, and returns text that can go straight into the
        // sheet.
        gainValue = money2(5 * wac("PAP-A4-80"));
        lossValue = money2(-2 * wac("PAP-A4-100"));
        // Three rows have an adjustment other than 0 and must reach the ledger: +5, -2 and +3. The
        // last of these has value 0, as a product without a cost would. PAP-A3-80 was not counted,
        // and ENV-DL-1000 was counted at exactly its book stock of 84; neither may be posted.
        setSheet({{"PAP-A4-80", "124", "129", "5", gainValue, "found"},
                  {"PAP-A4-100", "120", "118", "-2", lossValue},
                  {"PAP-A4-75", "", "3", "3", "0"},
                  {"PAP-A3-80", "20"},
                  {"ENV-DL-1000", "84", "84", "0", "0"}});
        // Status and sheet must be in the tables before open(), because the load reads them and
        // goes directly to review.
        setStatus(4);
        ASSERT_TRUE(open());
        ASSERT_EQ(w->CountStatus(), 4);
        counterBefore = voucherCounter();
        session->answerer.onAsk = [this](const MessageRoutine::Request&) {
            EXPECT_FALSE(session->core().cn().inTransaction()) << "a question while the transaction is open";
        };
    }
    // Voucher numbers are text with leading zeros to six places: 42 becomes 000042. counter() goes
    // the other way, so next(counter(x) + 1) is the number after x.
    QString next(int counter) const { return QStringLiteral("%1").arg(counter, 6, 10, QLatin1Char('0')); }
    int counter(const QString& text) const { return text.toInt(); }
    QString gainValue, lossValue, counterBefore;
};

TEST_P(StockCountApply, GainLossAndZeroValueRowsAndTheirVoucher)
{
    reviewSheet();
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    ASSERT_EQ(session->answerer.asked.size(), 1u) << prompts().join(" | ").toStdString();
    EXPECT_EQ(session->answerer.asked[0].prompt,
              "Please confirm that all Physical Stock figures have been entered.\r\n\r\n"
              "Following confirmation you will not be able to make any further amendments.\r\n\r\n"
              "Orders will then be allowed to be sent for Picking.");
    EXPECT_EQ(session->answerer.asked[0].style, MessageRoutine::OKCancel | MessageRoutine::Exclamation);
    const QString voucher = next(counter(counterBefore) + 1);
    EXPECT_EQ(w->VoucherNumber(), voucher);
    EXPECT_EQ(voucherCounter(), voucher);
    QStringList ledger = countLedgerRows();
    // The order in which the products are posted is not part of the test, so both lists are
    // sorted. As plain text PAP-A4-100 comes before PAP-A4-75 and PAP-A4-80.
    ledger.sort();
    // The sheet holds a loss as a negative value, while the ledger and the voucher hold it as a
    // positive amount on the out or opposite side.
    const double lossOut = -lossValue.toDouble();
    EXPECT_EQ(ledger, (QStringList{QStringLiteral("PAP-A4-100 0 0 2 %1 wh2 #%2").arg(lossOut).arg(voucher),
                                   "PAP-A4-75 3 0 0 0 wh2 #" + voucher,
                                   QStringLiteral("PAP-A4-80 5 %1 0 0 wh2 #%2").arg(gainValue.toDouble()).arg(voucher)}));
    QStringList lines = voucherRows(voucher);
    lines.sort();
    // The gain debits 3100000 and credits 5910000, and the loss does the reverse. The two are not
    // netted against each other. PAP-A4-75 has value 0 and adds no line, although it has a ledger
    // row.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("3100000 C %1").arg(lossOut), QStringLiteral("3100000 D %1").arg(gainValue.toDouble()),
                                  QStringLiteral("5910000 C %1").arg(gainValue.toDouble()), QStringLiteral("5910000 D %1").arg(lossOut)}));
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
    EXPECT_EQ(controlInt("Stock_Count_Id"), -1);
    EXPECT_EQ(w->CountStatus(), 0);
    // The window closed and gave the lock back; the sheet's rows stay.
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
    EXPECT_EQ(sheetValue("PAP-A4-80", "Physical_Stock"), "129");
    EXPECT_FALSE(modLDX::IsStockCountInProgress(2));
}

TEST_P(StockCountApply, NothingAdjustedOnlyDrawsTheVoucherNumber)
{
    setSheet({{"PAP-A3-80", "20"}, {"ENV-DL-1000", "84", "84", "0", "0"}});
    setStatus(4);
    ASSERT_TRUE(open());
    const QString before = voucherCounter();
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    // The number is drawn before it is known whether anything will be posted, so a count without
    // differences still uses one up. Neither a ledger row nor a voucher carries it.
    EXPECT_EQ(voucherCounter(), next(counter(before) + 1));
    EXPECT_TRUE(countLedgerRows().isEmpty());
    EXPECT_TRUE(voucherRows(voucherCounter()).isEmpty());
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
}

TEST_P(StockCountApply, ZeroValueAloneAndPostingOffWriteNoVoucher)
{
    // Two ways to end up without a voucher: first an adjustment whose value is 0, then one that
    // has a value while the posting of stock values is switched off. The quantity must reach the
    // ledger both times.
    for (bool postingOff : {false, true}) {
        session->answerer.asked.clear();
        if (postingOff) {
            exec("UPDATE " + t("KVN.Application") + " SET Value = 0 WHERE Company = '001' AND Property = 'Stock Values Posting'");
            modGetRS::GetRS(QStringLiteral("Application"), true);
            setSheet({{"PAP-A4-80", "124", "126", "2", money2(2 * wac("PAP-A4-80"))}});
        } else {
            setSheet({{"PAP-A4-75", "", "3", "3", "0"}});
        }
        // Removes the row posted in the round before, so that each round expects exactly one.
        exec("DELETE FROM " + t("KVN.Stock_Ledger") + " WHERE Adjustment_Type_Id = 100");
        setStatus(4);
        // Opening in the second round also shows that the first apply gave the lock back.
        ASSERT_TRUE(open()) << prompts().join(" | ").toStdString();
        session->answerer.answers = {OK};
        w->cmdNext_Click();
        EXPECT_EQ(countLedgerRows().size(), 1) << postingOff;
        EXPECT_TRUE(voucherRows(voucherCounter()).isEmpty()) << postingOff;
        EXPECT_EQ(countRows(t("KVN.TRANS_GPV_HEADER"), "Voucher_Number = '" + voucherCounter() + "'"), 0) << postingOff;
        EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
    }
}

TEST_P(StockCountApply, CancelledConfirmationChangesNothing)
{
    reviewSheet();
    // The confirmation comes before anything is written, so Cancel leaves the number, the ledger,
    // the phase and the lock as they were.
    session->answerer.answers = {Cancel};
    w->cmdNext_Click();
    EXPECT_EQ(voucherCounter(), counterBefore);
    EXPECT_TRUE(countLedgerRows().isEmpty());
    EXPECT_EQ(controlInt("Stock_Count_Status"), 4);
    EXPECT_EQ(w->CountStatus(), 4);
    EXPECT_TRUE(w->IsLocked());
}

TEST_P(StockCountApply, FailedVoucherLeavesNothingAndTheRetryPostsOnce)
{
    reviewSheet();
    // Throws in the middle of the apply. Number, ledger rows, voucher and status belong to one
    // transaction, so a failure here must undo all of them.
    frmStockCount::SetPostingHook([] { throw LdxError(-5, QStringLiteral("test"), QStringLiteral("voucher refused")); });
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    ASSERT_EQ(session->answerer.asked.size(), 2u);
    // The second prompt is the error message; the first was the confirmation. It shows the number
    // and the description of the error thrown above.
    EXPECT_EQ(session->answerer.asked[1].prompt, "Unable to update Stock.\r\n\r\n-5: voucher refused");
    EXPECT_EQ(voucherCounter(), counterBefore);
    EXPECT_TRUE(countLedgerRows().isEmpty());
    EXPECT_EQ(countRows(t("KVN.TRANS_GPV_HEADER"), "Voucher_Number = '" + next(counter(counterBefore) + 1) + "'"), 0);
    EXPECT_EQ(controlInt("Stock_Count_Status"), 4);
    // The phase kept in the window must go back with the database. Had it moved on to 0, the user
    // could not try again.
    EXPECT_EQ(w->CountStatus(), 4);
    EXPECT_TRUE(w->IsLocked());
    EXPECT_EQ(sheetValue("PAP-A4-80", "Stock_Adjustment"), "5");

    frmStockCount::SetPostingHook({});
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    // The retry gets the same number the failed attempt had drawn, so no gap is left, and three
    // ledger rows, not six, show that nothing was posted twice.
    EXPECT_EQ(voucherCounter(), next(counter(counterBefore) + 1));
    EXPECT_EQ(countLedgerRows().size(), 3);
    EXPECT_EQ(voucherRows(voucherCounter()).size(), 4);
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
}

TEST_P(StockCountApply, ApplyOfACountEndedElsewhereIsRefused)
{
    reviewSheet();
    // Another instance applied it meanwhile (or the status write of an apply was lost).
    setStatus(0);
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    // The window still shows review and asks for confirmation, so the refusal comes second. The
    // status has to be checked in the database at the apply, because the one in the window is out
    // of date; otherwise the same adjustments would be posted a second time.
    ASSERT_EQ(session->answerer.asked.size(), 2u);
    EXPECT_TRUE(session->answerer.asked[1].prompt.startsWith("Unable to update Stock.\r\n\r\n")) << session->answerer.asked[1].prompt.toStdString();
    EXPECT_TRUE(session->answerer.asked[1].prompt.contains("applied or cancelled"));
    EXPECT_EQ(voucherCounter(), counterBefore);
    EXPECT_TRUE(countLedgerRows().isEmpty());
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
    EXPECT_EQ(w->CountStatus(), 4);
}

TEST_P(StockCountApply, ApplyUsesTheWholeSheetWhateverTheFilter)
{
    reviewSheet();
    // Only one group's adjustments shown: every adjusted row is still posted.
    w->zqddGroup()->setBoundValue(2);
    w->zqddGroup_Click(2);
    // None of the three adjusted products is in group 2, so the filtered sheet is empty. An apply
    // that walked over the visible rows would post nothing.
    ASSERT_TRUE(w->StockCountSheet()->RecordCount() == 0);
    session->answerer.answers = {OK};
    ASSERT_TRUE(w->MoveToPhase(5));
    EXPECT_EQ(countLedgerRows().size(), 3);
}

// Running figures of a product's latest ledger rows: "type qty-in qty-out stock-qty wh-qty".
QStringList latestRows(StockCountFixture& f, const QString& code, int n)
{
    QStringList out;
    // Picks the newest n rows, then prepends each one, so the list runs from old to new. For n = 2
    // the last entry is the latest movement.
    for (const QVariantList& r : f.rows("SELECT Adjustment_Type_Id, MOVEMENT_QTY_IN, MOVEMENT_QTY_OUT, STOCK_QTY, Warehouse_Qty FROM "
                                        + f.t("KVN.Stock_Ledger") + " WHERE Company = '001' AND Product_Code = '" + code
                                        + "' ORDER BY Stock_Ledger_Id DESC LIMIT " + QString::number(n)))
        out.prepend(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(r[0].toInt())
                        .arg(r[1].toDouble())
                        .arg(r[2].toDouble())
                        .arg(r[3].toDouble())
                        .arg(r[4].toDouble()));
    return out;
}

TEST_P(StockCountApply, ApplyWaitsForASalesIssueHeldElsewhereAndStartsFromItsRow)
{
    if (GetParam() != ldxtest::Backend::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises every write transaction";
    reviewSheet();
    const QStringList before = latestRows(*this, "PAP-A4-80", 1);
    ASSERT_EQ(before.size(), 1);
    // Field 3 of the text is the stock over all warehouses. The quantity in the warehouse is
    // queried separately, since the newest row of the product may belong to another warehouse.
    const double stock = before[0].split(' ')[3].toDouble();
    const double inWarehouse = scalar("SELECT Warehouse_Qty FROM " + t("KVN.Stock_Ledger")
                                      + " WHERE Company = '001' AND Product_Code = 'PAP-A4-80' AND Warehouse_Id = 2"
                                        " ORDER BY Stock_Ledger_Id DESC LIMIT 1")
                                   .toDouble();
    QProcess probe;
    // Issues 3 pieces from warehouse 2 in a process of its own, as ledger type 901. With "hold" it
    // keeps its transaction open after writing.
    probe.start(QStringLiteral(LEDGER_ISSUE_PROBE), {"PAP-A4-80", "3", "2", "901", "hold"});
    ASSERT_TRUE(probe.waitForStarted());
    // The apply may start only once the issue's row is written but not committed. Started earlier,
    // it could finish first and would have nothing to wait for.
    ASSERT_FALSE(ldxtest::ReadLineAfter(probe, "written").isNull()) << probe.readAllStandardError().toStdString();
    // The apply waits for the issue's commit (the probe commits once it sees
    // the wait, and ends with 5 when none came).
    session->answerer.answers = {OK};
    ASSERT_TRUE(w->MoveToPhase(5)) << prompts().join(" | ").toStdString();
    ASSERT_TRUE(probe.waitForFinished(180000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // The count must build on the issue's row: stock - 3, then - 3 + 5 = + 2. Had it read the
    // ledger before waiting, its row would show + 5 and the issue would be lost from the running
    // figures.
    EXPECT_EQ(latestRows(*this, "PAP-A4-80", 2),
              (QStringList{QStringLiteral("901 0 3 %1 %2").arg(stock - 3).arg(inWarehouse - 3),
                           QStringLiteral("100 5 0 %1 %2").arg(stock + 2).arg(inWarehouse + 2)}));
}

TEST_P(StockCountApply, SalesIssueDuringTheApplyWaitsAndStartsFromTheCountsRow)
{
    if (GetParam() != ldxtest::Backend::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises every write transaction";
    reviewSheet();
    const double stock = latestRows(*this, "PAP-A4-80", 1).at(0).split(' ')[3].toDouble();
    const double inWarehouse = scalar("SELECT Warehouse_Qty FROM " + t("KVN.Stock_Ledger")
                                      + " WHERE Company = '001' AND Product_Code = 'PAP-A4-80' AND Warehouse_Id = 2"
                                        " ORDER BY Stock_Ledger_Id DESC LIMIT 1")
                                   .toDouble();
    QProcess probe;
    bool waited = false;
    QString why;
    // Inside the apply's transaction, its rows written: the issue starts and waits.
    frmStockCount::SetPostingHook([&] {
        // The session id of the connection that holds the locks. Together with the id of the
        // issuing process it lets the watcher recognise this very wait and not just any waiting
        // session.
        const qint64 holder = ldxtest::BackendPid(session->core().cn().database());
        probe.start(QStringLiteral(LEDGER_ISSUE_PROBE), {"PAP-A4-80", "3", "2", "901"});
        // The probe prints its session id after "issuing ". 0 stands for a probe that did not
        // start or did not report, and then the wait is not even tried.
        const qint64 issue = probe.waitForStarted() ? ldxtest::ReadLineAfter(probe, "issuing ").toLongLong() : 0;
        // The watcher needs its own connection, because the one of the apply is in the middle of
        // its transaction.
        auto watcher = session->core().openOther();
        waited = issue != 0 && ldxtest::WaitForLockWaiter(watcher->database(), holder, issue, 180000, &why);
    });
    session->answerer.answers = {OK};
    ASSERT_TRUE(w->MoveToPhase(5)) << prompts().join(" | ").toStdString();
    // Without this check the test could pass although the issue simply ran after the apply, which
    // would prove nothing about the lock.
    EXPECT_TRUE(waited) << why.toStdString() << probe.readAllStandardError().toStdString();
    ASSERT_TRUE(probe.waitForFinished(180000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // The reverse order of the test before: the count's + 5 comes first and the issue continues
    // from it, + 5 - 3 = + 2. The end figure is the same in both orders; only the first row tells
    // them apart.
    EXPECT_EQ(latestRows(*this, "PAP-A4-80", 2),
              (QStringList{QStringLiteral("100 5 0 %1 %2").arg(stock + 5).arg(inWarehouse + 5),
                           QStringLiteral("901 0 3 %1 %2").arg(stock + 2).arg(inWarehouse + 2)}));
}

INSTANTIATE_TEST_SUITE_P(Db, StockCountApply, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName());

// --- the window on the screen ---------------------------------------------------------------------

TEST_P(StockCountTest, ScreenshotOfTheEntryOnTheDemo)
{
    if (GetParam() != ldxtest::Backend::SQLite)
        GTEST_SKIP() << "one picture is enough";
    setPicking(0);
    ASSERT_TRUE(open());
    session->answerer.answers = {Yes};
    ASSERT_TRUE(w->MoveToPhase(2));
    ASSERT_TRUE(w->MoveToPhase(3));
    w->resize(1280, 720);
    w->show();
    w->Form_Activate();
    FlexGrid& g = *w->fgData();
    const int physical = g.colIndex("Physical_Stock");
    // The rows are looked up by product code, so the picture shows the same entries even if the
    // demo gets more products.
    for (const auto& [code, figure] : std::vector<std::pair<QString, QString>>{{"PAP-A4-80", "58"}, {"DSK-ORGAN", "5"}, {"ENV-C4-250", "100"}}) {
        const int r = w->RowOfProduct(code);
        ASSERT_GE(r, 0);
        g.select(r, physical);
        g.editCell();
        ASSERT_TRUE(g.isEditing());
        g.setEditText(figure);
        ASSERT_TRUE(g.finishEditing());
    }
    // Moves the cursor to a row without a figure, so the three entered rows appear without the
    // highlight.
    g.select(w->RowOfProduct("FIL-BOX"), physical);
    g.setFocus();
    waitForSideBar(*w);
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, "stock/stock-count.png"), "");
}

// --- entry ---------------------------------------------------------------------------------------------

class StockCountEntry : public StockCountTest {
public:
    // Opens a four-row sheet at entry and activates the window, because the tests send real key
    // presses and those need focus. The book stocks are 10, none, 20 and 4; the expected
    // adjustments below follow from them.
    void SetUp() override
    {
        StockCountTest::SetUp();
        setSheet({{"PAP-A4-80", "10"}, {"PAP-A4-100", ""}, {"PAP-A3-80", "20"}, {"PAP-A4-REC", "4"}});
        setStatus(3);
        ASSERT_TRUE(open());
        w->chkStockOnly()->click(); // every row, the never-moved one too
        w->resize(1200, 700);
        w->show();
        w->Form_Activate();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    FlexGrid& g() { return *w->fgData(); }
    int colOf(const char* key) { return g().colIndex(QLatin1String(key)); }
    // Finds the row by product code each time, so it stays right after sorting and filtering. The
    // text is the formatted one that the user sees.
    QString cell(const QString& code, const char* key) { return g().textMatrix(w->RowOfProduct(code), colOf(key)); }
    // The open editor (closed ones wait for their deletion).
    QLineEdit* editor()
    {
        for (QLineEdit* e : g().findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Opens the editor of the product's cell; false when refused.
    bool edit(const QString& code, const char* key)
    {
        const int r = w->RowOfProduct(code);
        EXPECT_GE(r, 0) << code.toStdString();
        // Goes through the same select and edit calls whether or not the cell may be opened; the
        // window's own rules decide, and isEditing() tells the outcome.
        g().select(r, colOf(key));
        g().setFocus();
        g().editCell();
        return g().isEditing();
    }
    // Sends single key presses to the editor, so the check of each key runs as it does for a user.
    // Ends with Enter unless told otherwise.
    void type(const QString& code, const QString& keys, Qt::Key end = Qt::Key_Return)
    {
        ASSERT_TRUE(edit(code, "Physical_Stock"));
        ASSERT_NE(editor(), nullptr);
        QTest::keyClicks(editor(), keys);
        QTest::keyClick(editor(), end);
    }
};

TEST_P(StockCountEntry, FigureGivesTheAdjustmentAndItsValueAtTheOpeningWac)
{
    // Book 10, counted 7: -3 at the weighted average cost.
    type("PAP-A4-80", "7");
    // Comparing through Money removes the number format of the cell, such as thousands separators,
    // from the comparison.
    EXPECT_EQ(cell("PAP-A4-80", "Physical_Stock"), "7");
    EXPECT_EQ(Money::fromVariant(cell("PAP-A4-80", "Stock_Adjustment")).toString(0), "-3");
    EXPECT_EQ(Money::fromVariant(cell("PAP-A4-80", "Adjustment_Value")).toString(2), money2(-3 * wac("PAP-A4-80")));
    // Never moved in the warehouse: the book stock counts as 0.
    type("PAP-A4-100", "5");
    EXPECT_EQ(Money::fromVariant(cell("PAP-A4-100", "Stock_Adjustment")).toString(0), "5");
    EXPECT_EQ(Money::fromVariant(cell("PAP-A4-100", "Adjustment_Value")).toString(2), money2(5 * wac("PAP-A4-100")));
    // Typed figures stay pending until a save.
    EXPECT_EQ(sheetValue("PAP-A4-80", "Physical_Stock"), "null");
    // A comment is editable now; clearing the figure empties the row's figures and comment.
    ASSERT_TRUE(edit("PAP-A4-80", "Comments"));
    QTest::keyClicks(editor(), "shelf 3");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(cell("PAP-A4-80", "Comments"), "shelf 3");
    ASSERT_TRUE(edit("PAP-A4-80", "Physical_Stock"));
    editor()->clear();
    // Clearing goes further than the figure: adjustment, value and comment belong to the count of
    // this row and mean nothing without it.
    ASSERT_TRUE(g().finishEditing());
    for (const char* k : {"Physical_Stock", "Stock_Adjustment", "Adjustment_Value", "Comments"})
        EXPECT_EQ(cell("PAP-A4-80", k), "") << k;
    EXPECT_EQ(beeps, 0);
}

TEST_P(StockCountEntry, KeysAndTextsTheFigureRefuses)
{
    ASSERT_TRUE(edit("PAP-A3-80", "Physical_Stock"));
    // Letter, minus and point are each refused with a beep, which makes three, and the 1 remains.
    QTest::keyClicks(editor(), "a-1.");
    EXPECT_EQ(editor()->text(), "1");
    EXPECT_EQ(beeps, 3);
    editor()->clear();
    // The eighth digit is dropped silently: the counter stands at 4 further down, and the fourth
    // beep belongs to the pasted text.
    QTest::keyClicks(editor(), "12345678");
    EXPECT_EQ(editor()->text(), "1234567");
    // A pasted text with a letter: refused on leaving, the editor stays.
    editor()->setText("12a");
    EXPECT_FALSE(g().finishEditing());
    EXPECT_TRUE(g().isEditing());
    EXPECT_EQ(beeps, 4);
    // setText goes past the key check, so the text is checked again when the editor closes. A
    // refused text keeps the editor open until it is corrected.
    editor()->setText("12");
    EXPECT_TRUE(g().finishEditing());
    EXPECT_EQ(cell("PAP-A3-80", "Physical_Stock"), "12");
}

TEST_P(StockCountEntry, OnlyThePhysicalCellAndAFiguresCommentOpen)
{
    // Comments is in the list because this row has no figure yet. It opens as soon as one is
    // entered, even though 4 equals the book stock and the adjustment is 0.
    for (const char* k : {"Product_Group_Name", "Product_Code", "Product_Name", "Book_Stock", "Stock_Adjustment", "Adjustment_Value", "Comments"})
        EXPECT_FALSE(edit("PAP-A4-REC", k)) << k;
    type("PAP-A4-REC", "4");
    EXPECT_TRUE(edit("PAP-A4-REC", "Comments"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    // At review nothing opens.
    ASSERT_TRUE(w->MoveToPhase(4));
    // Review starts with the adjustments box ticked, which hides this row with its adjustment of
    // 0. Unticking brings it back, so the refusal below is about the phase and not about a missing
    // row.
    w->chkAdjustOnly()->click();
    EXPECT_FALSE(edit("PAP-A4-REC", "Physical_Stock"));
}

TEST_P(StockCountEntry, DeleteOnThePhysicalCellClearsTheRow)
{
    type("PAP-A4-80", "7");
    ASSERT_TRUE(edit("PAP-A4-80", "Comments"));
    QTest::keyClicks(editor(), "x");
    QTest::keyClick(editor(), Qt::Key_Return);
    g().select(w->RowOfProduct("PAP-A4-80"), colOf("Comments"));
    // On the comment the key empties that cell only; on the physical figure it empties the row's
    // entries.
    QTest::keyClick(&g(), Qt::Key_Delete);
    EXPECT_EQ(cell("PAP-A4-80", "Comments"), "");
    EXPECT_EQ(cell("PAP-A4-80", "Physical_Stock"), "7");
    g().select(w->RowOfProduct("PAP-A4-80"), colOf("Physical_Stock"));
    QTest::keyClick(&g(), Qt::Key_Delete);
    for (const char* k : {"Physical_Stock", "Stock_Adjustment", "Adjustment_Value", "Comments"})
        EXPECT_EQ(cell("PAP-A4-80", k), "") << k;
    const int r = w->RowOfProduct("PAP-A4-80");
    // With the figure gone the comment is closed again, and its colour must say so at once.
    EXPECT_EQ(g().cell(FlexGrid::CellBackColor, r, colOf("Comments")).value<QColor>(),
              modGraphics::ToQColor(modGraphics::ResolveColour(modGraphics::GetColourReadOnly())));
    EXPECT_FALSE(edit("PAP-A4-80", "Comments"));
}

TEST_P(StockCountEntry, EnterAndTabMoveThroughTheEntryCells)
{
    const int first = g().fixedRows(), last = g().rows() - 1;
    const int physical = colOf("Physical_Stock"), comments = colOf("Comments");
    // Enter goes down; Tab right after a first figure goes down too.
    g().select(first, physical);
    g().editCell();
    QTest::keyClicks(editor(), "3");
    // The figure is still being typed, so the row has none stored yet and Tab moves on to the next
    // product. With a stored figure, as in the next step, the same key goes to the comment.
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(g().row(), first + 1);
    EXPECT_EQ(g().col(), physical);
    // Tab on a stored figure goes to its comment; Shift+Tab back to the figure.
    g().select(first, physical);
    QTest::keyClick(&g(), Qt::Key_Tab);
    EXPECT_EQ(g().row(), first);
    EXPECT_EQ(g().col(), comments);
    QTest::keyClick(&g(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g().col(), physical);
    // Backwards from the next row lands on the comment of the row with a figure.
    g().select(first + 1, physical);
    QTest::keyClick(&g(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g().row(), first);
    EXPECT_EQ(g().col(), comments);
    // Shift+Tab on the first data row's figure and Enter on the last row: the Close button.
    g().select(first, physical);
    // The moves before may have left the focus elsewhere, and the key has to arrive in the grid.
    g().setFocus();
    QTest::keyClick(&g(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w->cmdClose()->hasFocus());
    g().select(last, physical);
    g().setFocus();
    g().editCell();
    // Even with nothing typed, Enter on the last row leaves the grid, because there is no row
    // below to go to.
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_TRUE(w->cmdClose()->hasFocus());
}

TEST_P(StockCountEntry, HighlightFollowsTheCursorAndBandsComeBack)
{
    const int first = g().fixedRows();
    const int name = colOf("Product_Name"), code = colOf("Product_Code"), physical = colOf("Physical_Stock");
    // Returns the colour set on the cell itself, without any effect of selection or focus drawing.
    auto back = [this](int r, int c) { return g().cell(FlexGrid::CellBackColor, r, c).value<QColor>(); };
    const QColor readOnly = modGraphics::ToQColor(modGraphics::ResolveColour(modGraphics::GetColourReadOnly()));
    g().select(first + 1, physical); // a band row
    const QColor pale = back(first + 1, name);
    EXPECT_NE(pale, readOnly);
    EXPECT_EQ(back(first + 1, code), pale);
    // The highlight colours the name and code cells alike but gives the entry cell a colour of its
    // own, so the place to type stands out in the row.
    EXPECT_NE(back(first + 1, physical), pale);
    g().select(first + 2, physical);
    // Leaving a row must restore the colours it had, and these depend on the row: a band row
    // returns to the two band colours, the next one to the read-only colour for the name and the
    // grid's own background for the code.
    EXPECT_EQ(back(first + 1, name), w->BandColour());
    EXPECT_EQ(back(first + 1, code), w->BandKeyColour());
    EXPECT_EQ(back(first + 2, name), pale);
    g().select(first + 3, physical);
    EXPECT_EQ(back(first + 2, name), readOnly);
    EXPECT_EQ(back(first + 2, code), g().backColor());
}

// --- writing the sheet back --------------------------------------------------------------------------

TEST_P(StockCountEntry, FiguresAreWrittenOnlyAtTheFourMoments)
{
    type("PAP-A4-80", "7");
    // Review and back, sorting, the adjustments box and export keep them pending.
    ASSERT_TRUE(w->MoveToPhase(4));
    // Two clicks, so the box ends as it was and both directions are shown not to write.
    w->chkAdjustOnly()->click();
    w->chkAdjustOnly()->click();
    // Emitted directly, because a real press on the header would first have to pass the rules for
    // phase and column.
    emit w->ListGrid()->SortRequested();
    ASSERT_TRUE(w->MoveToPhase(3));
    EXPECT_EQ(sheetValue("PAP-A4-80", "Physical_Stock"), "null");
    // The stock-only box writes.
    w->chkStockOnly()->click();
    EXPECT_EQ(sheetValue("PAP-A4-80", "Physical_Stock"), "7");
    EXPECT_EQ(sheetValue("PAP-A4-80", "Stock_Adjustment"), "-3");
    EXPECT_EQ(sheetValue("PAP-A4-80", "Adjustment_Value").toDouble(), money2(-3 * wac("PAP-A4-80")).toDouble());
    // A group set by code does not; one chosen by the user does.
    type("PAP-A3-80", "21");
    w->zqddGroup()->setBoundValue(1);
    // The argument tells how the group was changed: 1 from code, 2 by the user. Only the second is
    // a reason to save what has been typed.
    w->zqddGroup_Click(1);
    EXPECT_EQ(sheetValue("PAP-A3-80", "Physical_Stock"), "null");
    w->zqddGroup_Click(2);
    EXPECT_EQ(sheetValue("PAP-A3-80", "Physical_Stock"), "21");
    // Closing writes without a question.
    type("PAP-A4-REC", "6");
    session->answerer.asked.clear();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(session->answerer.asked.empty());
    EXPECT_EQ(sheetValue("PAP-A4-REC", "Physical_Stock"), "6");
    // Counted 6 against a book stock of 4. The adjustment is stored along with the figure, so
    // nothing has to be recalculated when the sheet is opened again.
    EXPECT_EQ(sheetValue("PAP-A4-REC", "Stock_Adjustment"), "2");
    // Only the sheet's own columns were written: names and groups are not stored.
    EXPECT_EQ(countRows(t("KVN.Stock_Count"), "Company = '001'"), 4);
}

TEST_P(StockCountEntry, FailedWriteOnClosingKeepsTheWindowAndTheFigures)
{
    type("PAP-A4-80", "7");
    // Another user's change to the same row: the batch save conflicts.
    exec("UPDATE " + t("KVN.Stock_Count") + " SET Physical_Stock = 9 WHERE Company = '001' AND Product_Code = 'PAP-A4-80'");
    session->answerer.asked.clear();
    // The close is refused, not merely reported, since closing would drop the typed figures. The
    // save notices that the stored value is no longer the one it was loaded with, so the other
    // user's 9 is not overwritten unseen.
    EXPECT_FALSE(w->close());
    ASSERT_EQ(session->answerer.asked.size(), 1u);
    EXPECT_TRUE(session->answerer.asked[0].prompt.startsWith("Unable to update Stock.\r\n\r\n")) << session->answerer.asked[0].prompt.toStdString();
    EXPECT_TRUE(w->IsLocked());
    EXPECT_EQ(controlInt("Stock_Count_User"), ADM);
    EXPECT_EQ(cell("PAP-A4-80", "Physical_Stock"), "7");
}

// --- review: sort and export -------------------------------------------------------------------------

TEST_P(StockCountEntry, ReviewSortsByTheLossesFirstAndHeaderClicksFollowTheRules)
{
    // The adjustments are 7 - 10 = -3, 25 - 20 = 5 and 1 - 4 = -3. At review the two losses come
    // first, and their tie is settled by group name and then code, which puts PAP-A4-80 before
    // PAP-A4-REC.
    type("PAP-A4-80", "7");
    type("PAP-A3-80", "25");
    type("PAP-A4-REC", "1");
    ASSERT_TRUE(w->MoveToPhase(4));
    EXPECT_EQ(w->SortCol(), ColAdjustment);
    EXPECT_EQ(w->StockCountSheet()->Sort(), "Stock_Adjustment Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
    const int first = g().fixedRows();
    EXPECT_EQ(g().textMatrix(first, colOf("Product_Code")), "PAP-A4-80");
    EXPECT_EQ(g().textMatrix(first + 1, colOf("Product_Code")), "PAP-A4-REC");
    // Presses on the header: the lower row of a figure column sorts, a second press reverses.
    FlexGrid& grid = g();
    // The header has two rows in a single Qt header view, so the row is chosen by height: a
    // quarter of the way down hits the upper one, three quarters the lower. The click lands in the
    // middle of the column.
    auto press = [&grid](int row, int col) {
        QHeaderView* header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        const int y = row == 0 ? header->height() / 4 : header->height() * 3 / 4;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    };
    press(1, colOf("Book_Stock"));
    EXPECT_EQ(w->SortCol(), ColBook);
    // Order 1 is ascending and 2 descending. A press on a new column starts at 1, a second press
    // on the same one switches to 2.
    EXPECT_EQ(w->SortOrder(), 1);
    press(1, colOf("Book_Stock"));
    EXPECT_EQ(w->SortOrder(), 2);
    EXPECT_EQ(w->StockCountSheet()->Sort(), "[Book_Stock] Desc, [Product_Group_Name] Asc, [Product_Code] Asc");
    // The upper row over the figures and the comment column do nothing.
    press(0, colOf("Adjustment_Value"));
    press(1, colOf("Comments"));
    EXPECT_EQ(w->SortCol(), ColBook);
    EXPECT_EQ(w->SortOrder(), 2);
    press(0, colOf("Product_Code"));
    EXPECT_EQ(w->SortCol(), ColCode);
    EXPECT_EQ(w->StockCountSheet()->Sort(), "[Product_Code] Asc");
    // At entry every press is refused.
    ASSERT_TRUE(w->MoveToPhase(3));
    press(1, colOf("Book_Stock"));
    EXPECT_EQ(w->SortCol(), ColCode);
}

TEST_P(StockCountEntry, ExportTitleBlock)
{
    // Asks for the titles anew on each call, so it reflects the boxes as they stand at that
    // moment.
    auto line3 = [this] { return w->ExportTitles().at(2); };
    const std::vector<QStringList> titles = w->ExportTitles();
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0], QStringList{"Stock Count - Hannover Branch"});
    EXPECT_EQ(titles[1].join(""), "");
    EXPECT_EQ(titles[3].join(""), "");
    EXPECT_TRUE(titles[4].at(0).startsWith("Created on ")) << titles[4].at(0).toStdString();
    // At entry the hidden adjustments box is never named; the stock-only box is off here.
    EXPECT_EQ(line3(), QStringList{"Product Group: [All]"});
    w->chkStockOnly()->click();
    EXPECT_EQ(line3(), (QStringList{"Product Group: [All]", "", "", "Show Products with stock only"}));
    ASSERT_TRUE(w->MoveToPhase(4));
    // Each criterion starts three cells after the one before: cells 0, 3 and 6. With the stock box
    // off, the adjustments text moves up from cell 6 to cell 3 and leaves no gap.
    EXPECT_EQ(line3(), (QStringList{"Product Group: [All]", "", "", "Show Products with stock only", "", "",
                                    "Show Stock Adjustments only"}));
    w->chkStockOnly()->click();
    EXPECT_EQ(line3(), (QStringList{"Product Group: [All]", "", "", "Show Stock Adjustments only"}));
}

TEST_P(StockCountEntry, ExportWithAGroupLeavesTheGroupColumnOut)
{
    w->zqddGroup()->setBoundValue(1);
    w->zqddGroup_Click(2);
    bool hiddenWhileWritten = false;
    // Takes the place of opening the finished workbook, and is the moment to look at the grid
    // while the export still has it changed. If the opener is not called, the flag stays false and
    // the test fails.
    SetWorkbookOpener([&](const QString&) {
        hiddenWhileWritten = g().colHidden(colOf("Product_Group_Name"));
        return true;
    });
    w->cmdExport_Click();
    // The opener refers to a local variable, so it must be gone before the test returns.
    SetWorkbookOpener({});
    EXPECT_TRUE(hiddenWhileWritten);
    // The column is hidden just for the export, where the title already names the group, and must
    // be back on the screen afterwards.
    EXPECT_FALSE(g().colHidden(colOf("Product_Group_Name")));
    EXPECT_TRUE(session->answerer.asked.empty()) << prompts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, StockCountEntry, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName());

// --- a count through, on the demo with its trading history ---------------------------------------

TEST_P(StockCountTest, CountOfTheHannoverBranchRunsThroughOnTheDemoHistory)
{
    HistoryGenerator::writeDemo(session->core().cn(), QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    // The history is written past the cached recordsets, so they are dropped and the sign-in is
    // repeated on the new data.
    modGetRS::ClearRecordsetCache();
    session->SignIn(ADM, 1);
    // The history's deliveries in picking are all of the main warehouse: the branch starts at once.
    const QString picking = "Company = '001' AND Order_Sub_Status = 20 AND Warehouse_Id ";
    // Check what the test builds on: orders in picking exist, but none outside warehouse 1.
    // Otherwise the step to 2 would stop at 1 and the failure would look like one of the window.
    ASSERT_GT(countRows(t("KVN.Order_Sub"), picking + "= 1"), 0) << "the history keeps orders in picking";
    ASSERT_EQ(countRows(t("KVN.Order_Sub"), picking + "<> 1"), 0);
    ASSERT_TRUE(open());
    session->answerer.answers = {Yes};
    ASSERT_TRUE(w->MoveToPhase(2));
    ASSERT_EQ(w->CountStatus(), 2) << prompts().join(" | ").toStdString();
    EXPECT_TRUE(modLDX::IsStockCountInProgress(2));
    EXPECT_FALSE(modLDX::IsStockCountInProgress(1)) << "the main warehouse keeps picking";
    w->cmdNext_Click();
    ASSERT_EQ(w->CountStatus(), 3);
    FlexGrid& g = *w->fgData();
    ASSERT_GT(g.rows(), g.fixedRows());
    const int r = g.fixedRows();
    const QString code = g.textMatrix(r, g.colIndex("Product_Code"));
    // An empty book stock reads as 0, so the row works even if the product was never in the
    // branch. Entering book + 4 makes the adjustment 4 in either case.
    const double book = g.textMatrix(r, g.colIndex("Book_Stock")).toDouble();
    w->show();
    g.select(r, g.colIndex("Physical_Stock"));
    g.editCell();
    ASSERT_TRUE(g.isEditing());
    g.setEditText(QString::number(int(book) + 4));
    ASSERT_TRUE(g.finishEditing());
    w->cmdNext_Click();
    ASSERT_EQ(w->CountStatus(), 4);
    session->answerer.answers = {OK};
    w->cmdNext_Click();
    EXPECT_EQ(w->CountStatus(), 0);
    EXPECT_EQ(controlInt("Stock_Count_Status"), 0);
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
    // The history holds counts of its own: this count's rows carry its voucher.
    const QStringList ledger = countLedgerRows().filter(" #" + w->VoucherNumber());
    // An empty number would turn the filter above into " #", which matches all count rows, so it
    // is ruled out before the size is checked.
    ASSERT_FALSE(w->VoucherNumber().isEmpty());
    ASSERT_EQ(ledger.size(), 1) << ledger.join(" | ").toStdString();
    EXPECT_TRUE(ledger[0].startsWith(code + " 4 ")) << ledger[0].toStdString();
    EXPECT_TRUE(ledger[0].contains(" wh2 #")) << ledger[0].toStdString();
}

// --- registration ----------------------------------------------------------------------------------

TEST_P(StockCountTest, StockMenuOpensTheCountOfTheChosenWarehouseMaximised)
{
    // The list of forms is shared by the whole test program. It starts empty here and is emptied
    // again at the end, so that other tests do not find these forms.
    modForms::ClearForms();
    modStockForms::RegisterStockForms();
    EXPECT_TRUE(modForms::IsFormAvailable(QStringLiteral("frmStockCount")));
    session->SignIn(ADM, 1);
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    const std::vector<QAction*>& items = mdi.StockCountItems();
    int hannover = -1;
    // The entry is looked up by its caption, since its position depends on the warehouses in the
    // demo. mnuStockCount_Click expects that position.
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(items[i]->isEnabled()) << items[i]->text().toStdString();
        if (items[i]->text() == "Hannover Branch")
            hannover = int(i);
    }
    ASSERT_GE(hannover, 0);
    mdi.mnuStockCount_Click(hannover);
    QList<QMdiSubWindow*> subs = mdi.mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* form = qobject_cast<frmStockCount*>(subs[0]->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Warehouse_Id(), 2);
    EXPECT_EQ(form->LDXFormHeader()->CaptionLeft(), "Stock Count - Hannover Branch");
    EXPECT_TRUE(form->IsLocked());
    EXPECT_TRUE(subs[0]->isMaximized());
    EXPECT_EQ(prompts(), QStringList());
    // Restored and made smaller, or cascaded, it keeps the client area's size at least.
    const QSize inner = mdi.mdiArea()->viewport()->size();
    subs[0]->showNormal();
    // The window must be normal for the resize to count. 300 by 200 is well below the client area,
    // so the size checked next can only come from the window's own lower limit.
    subs[0]->resize(300, 200);
    EXPECT_GE(subs[0]->width(), inner.width());
    EXPECT_GE(subs[0]->height(), inner.height());
    mdi.MenuItem("mnuWindowSub", 0)->trigger();
    EXPECT_GE(subs[0]->width(), inner.width());
    EXPECT_GE(subs[0]->height(), inner.height());
    subs[0]->close();
    // A closed child window is deleted through a posted event, which waits for an event loop that
    // this test does not run. Sending it here finishes the window while the main window and the
    // session still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controlInt("Stock_Count_User"), -1);
    modForms::ClearForms();
}

// --- rules without a window ----------------------------------------------------------------------

TEST(StockCountRules, SortText)
{
    struct Case {
        int status, col, order;
        const char* sort;
        int colAfter;
    } cases[] = {
        {3, -1, 1, "[Product_Group_Name] Asc, [Product_Code] Asc", -1},
        {3, 4, 2, "[Product_Group_Name] Asc, [Product_Code] Asc", 4},
        {4, -1, 1, "Stock_Adjustment Asc, [Product_Group_Name] Asc, [Product_Code] Asc", 5},
        {4, 1, 1, "[Product_Code] Asc", 1},
        {4, 2, 2, "[Product_Name] Desc", 2},
        {4, 3, 1, "[Book_Stock] Asc, [Product_Group_Name] Asc, [Product_Code] Asc", 3},
        {4, 6, 2, "[Adjustment_Value] Desc, [Product_Group_Name] Asc, [Product_Code] Asc", 6},
        {4, 0, 1, "[Product_Group_Name] Asc, [Product_Group_Name] Asc, [Product_Code] Asc", 0},
        {4, 0, 2, "[Product_Group_Name] Desc, [Product_Code] Asc", 0},
    };
    for (const Case& c : cases) {
        // SortText may change the column, so each case passes a copy. At review without a chosen
        // column (-1) it sorts by the adjustment and sets 5; at entry it ignores the column for
        // the text and leaves 4 or -1 as it was.
        int col = c.col;
        EXPECT_EQ(SortText(c.status, col, c.order), c.sort) << c.status << ' ' << c.col << ' ' << c.order;
        EXPECT_EQ(col, c.colAfter);
    }
}

TEST(StockCountRules, FilterText)
{
    // The adjustments box counts only at status 4; at 3 it is ignored even when ticked. With both
    // boxes on, the other conditions are repeated in each half of the Or, because ADO filters do
    // not accept an Or group joined to the rest by And.
    struct Case {
        int group, status;
        bool adjust, stock;
        const char* filter;
    } cases[] = {
        {0, 3, true, false, ""},
        {0, 3, true, true, "Book_Stock <> 0 Or Physical_Stock <> 0"},
        {0, 4, true, false, "Stock_Adjustment <> 0"},
        {5, 3, false, false, "Product_Group_Id = 5"},
        {5, 4, true, false, "Product_Group_Id = 5 And Stock_Adjustment <> 0"},
        {5, 4, true, true,
         "(Product_Group_Id = 5 And Stock_Adjustment <> 0 And Book_Stock <> 0) Or (Product_Group_Id = 5 And Stock_Adjustment <> 0 And Physical_Stock <> 0)"},
        {0, 4, true, true, "(Stock_Adjustment <> 0 And Book_Stock <> 0) Or (Stock_Adjustment <> 0 And Physical_Stock <> 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterText(c.group, c.status, c.adjust, c.stock), c.filter);
}

TEST(StockCountRules, NextEntryCell)
{
    // Rows 2..5 are data rows; rows 3 and 5 hold figures.
    auto figure = [](int r) { return r == 3 || r == 5; };
    struct Case {
        int row, col;
        bool back, tab;
        bool close;
        int toRow, toCol;
    } cases[] = {
        {5, ColPhysical, false, false, true, 0, 0},        // Enter on the last row
        {3, ColPhysical, false, true, false, 3, ColComments}, // Tab on a stored figure
        {2, ColPhysical, false, true, false, 3, ColPhysical}, // Tab without a figure
        {3, ColPhysical, false, false, false, 4, ColPhysical}, // Enter goes down
        {3, ColComments, false, true, false, 4, ColPhysical},
        {4, ColComments, true, true, false, 4, ColPhysical},  // back from a comment
        {2, ColPhysical, true, true, true, 0, 0},            // back on the first row
        {4, ColPhysical, true, true, false, 3, ColComments}, // row above holds a figure
        {5, ColPhysical, true, true, false, 4, ColPhysical},
    };
    for (const Case& c : cases) {
        // First and last data row are 2 and 5. Going back from row 4 lands on the comment of row
        // 3, which holds a figure; going back from row 5 lands on the figure of row 4, which has
        // none and so no open comment.
        const EntryMove m = NextEntryCell(c.row, c.col, c.back, c.tab, 2, 5, figure);
        EXPECT_EQ(m.toClose, c.close) << c.row << ' ' << c.col;
        // When the move leaves the grid for the Close button, row and column have no meaning and
        // are not compared.
        if (!c.close) {
            EXPECT_EQ(m.row, c.toRow) << c.row << ' ' << c.col;
            EXPECT_EQ(m.col, c.toCol) << c.row << ' ' << c.col;
        }
    }
}

TEST(StockCountRules, HeaderPressAccepted)
{
    // At entry all presses are refused. Otherwise the group, code and name columns accept a press
    // in either header row, the figure columns only in the lower one, and the comments in neither.
    struct Case {
        int status, row, col;
        bool accepted;
    } cases[] = {
        {3, 0, ColCode, false},     {3, 1, ColBook, false},   {4, 0, ColGroup, true},  {4, 1, ColName, true},
        {4, 0, ColBook, false},     {4, 1, ColBook, true},    {4, 0, ColValue, false}, {4, 1, ColValue, true},
        {4, 1, ColComments, false}, {4, 0, ColComments, false}, {2, 1, ColAdjustment, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderPressAccepted(c.status, c.row, c.col), c.accepted) << c.status << ' ' << c.row << ' ' << c.col;
}

INSTANTIATE_TEST_SUITE_P(Db, StockCountTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName());

} // namespace
