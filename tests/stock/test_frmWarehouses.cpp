// The Warehouses window, driven offscreen through its public members and
// the scripted answerer on a session of the demo database (company 001:
// warehouses 1 "Hamburg Central Warehouse" and 2 "Hannover Branch" active,
// both holding stock, 3 deleted; 002's warehouse 4).

#include "StockSession.h"
#include "Screenshot.h"
#include "ExportedWorkbook.h"
#include "DemoUsers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modGetRS.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modExcel.h"
#include "stock/frmWarehouses.h"
#include "stock/modStockForms.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <thread>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;

// Drives the Warehouses window on a test database of the back end given as parameter, calling its
// click handlers directly and then reading the grid, the mode, the prompts asked and the table
// itself. SetUp signs a user in, and open() makes and loads the window that the other helpers work
// on, so it comes before select, add, names or current. Answers to a prompt are queued in the
// answerer before the click that raises it, and the prompts asked are collected there. A test that
// opens the window a second time deletes the first one itself.
class WarehousesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<stocktest::StockSession>(GetParam());
        session->SignIn(SWE, 2);
    }
    void TearDown() override
    {
        // The window goes before the session whose database it works on. A window the test has
        // already deleted leaves w null, and deleting null does nothing.
        delete w.data();
        SetWorkbookOpener({});
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->table(name); }
    ldxtest::ScriptedAnswerer& answers() { return session->answerer; }
    // Overwrites w without deleting the window it held, so a test must delete that one before it
    // opens again. A failed load is recorded but the test runs on.
    frmWarehouses& open()
    {
        w = new frmWarehouses;
        EXPECT_TRUE(w->LoadForm());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    FlexGrid& grid() const { return *w->fgData; }
    // Reads the shown text from the first row under the heading to the last, so the result gives
    // the sort order as well as the contents.
    QStringList names() const
    {
        QStringList out;
        const int c = grid().colIndex(QStringLiteral("Warehouse_Name"));
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            out << grid().textDisplay(r, c);
        return out;
    }
    // Gives 0 when the current row is not a data row. The id is read from a hidden column, which
    // still holds its text.
    int current() const
    {
        return grid().row() < grid().fixedRows()
                   ? 0
                   : grid().textMatrix(grid().row(), grid().colIndex(QStringLiteral("Warehouse_Id"))).trimmed().toInt();
    }
    // The ASSERT leaves only this helper, not the calling test: after a name that isn't found, the
    // row stays where it was.
    void select(const QString& name)
    {
        const int r = grid().findRow(name, grid().fixedRows(), grid().colIndex(QStringLiteral("Warehouse_Name")));
        ASSERT_GE(r, 0) << name.toStdString();
        grid().setRow(r);
    }
    // Reads the table and not the list, so it also finds rows the list leaves out. Only the table
    // name is put into the text; the id is bound.
    QVariant status(int id)
    {
        return db().scalar(QStringLiteral("SELECT Status FROM %1 WHERE Warehouse_Id = ?").arg(table("KVN.Warehouses")), {id});
    }
    // A warehouse added through the window.
    int add(const QString& name)
    {
        // The handlers are called without a mouse click, so a disabled button would not hold them
        // up.
        w->cmdAdd_Click();
        w->txtWarehouse->setText(name);
        w->cmdSave_Click();
        return w->NewWarehouseId();
    }
    // Calling back() on an empty container is undefined, hence the check; no prompt at all reads
    // as an empty text.
    QString lastPrompt() { return answers().asked.empty() ? QString() : answers().asked.back().prompt; }

    std::unique_ptr<stocktest::StockSession> session;
    // Becomes null by itself when the window is deleted, whoever deletes it.
    QPointer<frmWarehouses> w;
};

TEST_P(WarehousesTest, ReadOnlyAgainstMaintainMode)
{
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        // Replaces the user SetUp signed in, before the window is opened.
        session->SignIn(readOnly ? LHO : SWE, readOnly ? 3 : 2);
        frmWarehouses& f = open();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Warehouses"));
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), readOnly ? QStringLiteral("Enquiry") : QString());
        EXPECT_EQ(f.lblWarehouse->text(), QStringLiteral("Warehouse:"));
        EXPECT_EQ(grid().textMatrix(0, 0), QStringLiteral("Warehouse"));
        for (QPushButton* b : {f.cmdAdd, f.cmdEdit, f.cmdDelete})
            EXPECT_EQ(b->isEnabled(), !readOnly) << b->objectName().toStdString();
        // Save is off and Export on for both users: the window opens viewing, and exporting needs
        // no right to change anything.
        EXPECT_FALSE(f.cmdSave->isEnabled());
        EXPECT_TRUE(f.cmdExport->isEnabled());
        EXPECT_EQ(f.cmdEdit->isDefault(), !readOnly);
        // 7950 / 15 is 530 and 4800 / 15 is 320. The width must match exactly, while the height
        // may be larger.
        EXPECT_EQ(f.width(), 7950 / 15);
        EXPECT_GE(f.height(), 4800 / 15);
        // Ends this pass's window, so that the next pass signs in and opens with none left over.
        delete w.data();
    }
}

TEST_P(WarehousesTest, ListsTheActiveWarehousesSortedByTheHeading)
{
    frmWarehouses& f = open();
    EXPECT_EQ(names(), (QStringList{"Hamburg Central Warehouse", "Hannover Branch"}));
    // Column 0 holds the name; the other columns carry data for the window but must stay out of
    // sight.
    for (int c = 1; c < grid().cols(); ++c)
        EXPECT_TRUE(grid().colHidden(c));
    int order = 0;
    // Raises the signal of a header click. The list opens ascending, so the first click turns it
    // to descending and the second turns it back.
    emit grid().beforeSort(0, order);
    EXPECT_EQ(names(), (QStringList{"Hannover Branch", "Hamburg Central Warehouse"}));
    EXPECT_EQ(f.dbsData->Recordset()->Sort(), QStringLiteral("[Warehouse_Name] Desc"));
    emit grid().beforeSort(0, order);
    EXPECT_EQ(names(), (QStringList{"Hamburg Central Warehouse", "Hannover Branch"}));
    // Row 0 is the heading, so the window has to put the current row back on the first data row.
    grid().setRow(0);
    EXPECT_EQ(grid().row(), grid().fixedRows()) << "no move onto the heading";
}

TEST_P(WarehousesTest, NewIdsAreTheTableMaximumPlusOne)
{
    frmWarehouses& f = open();
    // The highest id, 4, belongs to another company, so the maximum is taken over the whole table:
    // 4 + 1 = 5.
    EXPECT_EQ(add(QStringLiteral("Kiel Depot")), 5) << "after 002's warehouse 4";
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(current(), 5) << "the new warehouse is current";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Company FROM %1 WHERE Warehouse_Id = 5").arg(table("KVN.Warehouses"))).toString(),
              QStringLiteral("001"));
    EXPECT_EQ(status(5).toInt(), 1);
    // Another session adds one meanwhile: the next id is drawn at the save, not from the list.
    db().exec(QStringLiteral("INSERT INTO %1 (Warehouse_Id, Company, Warehouse_Name, Status) VALUES (6, '002', 'Other', 1)")
                  .arg(table("KVN.Warehouses")));
    // The row with id 6 was written past the window, whose own highest id is still 5. Counting
    // from the list would give 6 and collide; reading the table gives 6 + 1 = 7.
    EXPECT_EQ(add(QStringLiteral("Lübeck Depot")), 7);
    EXPECT_EQ(grid().colIndex(QStringLiteral("Warehouse_Name")), 0) << "formatted again after the re-read";
    for (int c = 1; c < grid().cols(); ++c)
        EXPECT_TRUE(grid().colHidden(c));
    EXPECT_TRUE(answers().asked.empty()) << lastPrompt().toStdString();
    delete w.data();
    // An empty table starts at 1.
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("KVN.Warehouses")));
    // The rows were deleted by plain SQL, so recordsets held in the cache no longer match the
    // table.
    modGetRS::ClearRecordsetCache();
    open();
    // MAX over no rows is NULL in SQL, so the first id needs a start value of its own.
    EXPECT_EQ(add(QStringLiteral("First")), 1);
}

TEST_P(WarehousesTest, RequiredNameAndNothingChanged)
{
    frmWarehouses& f = open();
    select(QStringLiteral("Hannover Branch"));
    f.cmdEdit_Click();
    // Three blanks count as no name.
    f.txtWarehouse->setText(QStringLiteral("   "));
    f.cmdSave_Click();
    ASSERT_EQ(answers().asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Warehouse is required."));
    EXPECT_EQ(f.mode(), frmListEdit::EditingMode) << "editing goes on";
    f.cmdCancel_Click();
    EXPECT_EQ(names(), (QStringList{"Hamburg Central Warehouse", "Hannover Branch"}));
    // Add and Save with nothing typed acts as Cancel.
    f.cmdAdd_Click();
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    // The count covers all companies and deleted rows too: warehouses 1 to 4 and nothing added.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("KVN.Warehouses"))).toInt(), 4);
    // A name like another's is accepted.
    select(QStringLiteral("Hannover Branch"));
    f.cmdEdit_Click();
    f.txtWarehouse->setText(QStringLiteral("Hamburg Central Warehouse"));
    f.cmdSave_Click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Warehouse_Name FROM %1 WHERE Warehouse_Id = 2").arg(table("KVN.Warehouses"))).toString(),
              QStringLiteral("Hamburg Central Warehouse"));
    // Two rows now carry the same name, so the position is checked by id: finding the row again by
    // name could end on warehouse 1.
    EXPECT_EQ(current(), 2);
}

TEST_P(WarehousesTest, DeleteRefusalsAndASoftDelete)
{
    frmWarehouses& f = open();
    // The id of a warehouse without movements, used by the second and third case below.
    const int empty = add(QStringLiteral("Kiel Depot"));
    // In setup, {T} stands for the control table and {W} for the id of the new warehouse; both are
    // filled in just before the statement runs.
    struct Case {
        const char* what;
        const char* name;
        const char* setup; // before the delete (nullptr: none)
        bool deleted;
    } cases[] = {
        {"holding stock", "Hannover Branch", nullptr, false},
        {"being counted", "Kiel Depot", "UPDATE {T} SET Stock_Count_Status = 2, Stock_Count_Id = {W} WHERE Company = '001'", false},
        {"without stock", "Kiel Depot", "UPDATE {T} SET Stock_Count_Status = 0, Stock_Count_Id = NULL WHERE Company = '001'", true},
    };
    // The cases share one window and one database, so their order counts: the second puts Kiel
    // Depot under a count, and the third lifts the count again and deletes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup)
            db().exec(QString::fromLatin1(c.setup).replace(QStringLiteral("{T}"), table("KVN.Control"))
                          .replace(QStringLiteral("{W}"), QString::number(empty)));
        select(QLatin1String(c.name));
        // Prompts pile up over the cases, and the size checks below need to count this delete's
        // alone.
        answers().asked.clear();
        answers().answers = {Answer::Yes};
        f.cmdDelete_Click();
        if (c.deleted) {
            ASSERT_EQ(answers().asked.size(), 1u) << "the confirmation only: " << lastPrompt().toStdString();
            // The row stays in the table with Status 2 and only drops out of the list.
            EXPECT_EQ(status(empty).toInt(), 2);
            EXPECT_FALSE(names().contains(QStringLiteral("Kiel Depot")));
        } else {
            ASSERT_EQ(answers().asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QLatin1String(c.name) + QStringLiteral(" cannot be deleted."));
            // Whatever is left of the queued answer must not reply to a later prompt.
            answers().answers.clear();
        }
    }
    // Stock moved in after the window opened is seen by the delete.
    const int late = add(QStringLiteral("Late Depot"));
    // The figures agree with each other: a quantity of 5 at a cost of 3 makes the value 15, for
    // the company and the warehouse alike.
    db().insertRow(QStringLiteral("KVN.Stock_Ledger"),
                   {{QStringLiteral("Stock_Ledger_Id"), 9001}, {QStringLiteral("Company"), QStringLiteral("001")},
                    {QStringLiteral("Product_Code"), QStringLiteral("PAP-A4-80")}, {QStringLiteral("Adjustment_Type_Id"), 50},
                    {QStringLiteral("Warehouse_Id"), late}, {QStringLiteral("MOVEMENT_QTY_IN"), 5},
                    {QStringLiteral("STOCK_QTY"), 5}, {QStringLiteral("STOCK_VALUE"), 15}, {QStringLiteral("WAC"), 3},
                    {QStringLiteral("Warehouse_Qty"), 5}, {QStringLiteral("WAREHOUSE_VALUE"), 15},
                    {QStringLiteral("UPDATED_AT"), QDateTime::currentDateTime()}, {QStringLiteral("UPDATED_BY"), 1}});
    select(QStringLiteral("Late Depot"));
    answers().asked.clear();
    answers().answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Late Depot cannot be deleted."));
    EXPECT_EQ(status(late).toInt(), 1);
    // The only active warehouse.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE Company = '001' AND Warehouse_Id <> 1").arg(table("KVN.Warehouses")));
    // Opened afresh, the list holds Hamburg alone as its first row, so nothing needs selecting
    // before the delete.
    delete w.data();
    frmWarehouses& g = open();
    answers().asked.clear();
    g.cmdDelete_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Hamburg Central Warehouse cannot be deleted."));
    EXPECT_EQ(status(1).toInt(), 1);
}

// Another session adds a warehouse while this one commits its own: each
// draws under the table lock, so the ids differ.
TEST_P(WarehousesTest, TwoSessionsAddingAtOnceGetDistinctIds)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "concurrent sessions on PostgreSQL";
    frmWarehouses& f = open();
    std::thread other;
    int otherId = 0;
    // Runs inside the save's transaction. The joinable() check starts the other session once only;
    // assigning to a thread that is still joinable would end the program.
    f.SetTransactionHook([&](clsTransactionGuard::Step step) {
        if (step != clsTransactionGuard::BeforeCommit || other.joinable())
            return;
        // This session holds the lock with its row written: the other waits for the commit.
        other = std::thread([&] {
            // A Qt database connection may be used only in the thread that made it, so the other
            // session opens its own here.
            const QString name = db().openQtConnection(QStringLiteral("warehouses_other"));
            {
                // The inner block destroys the query and the connection handle before
                // removeDatabase, which must not run while either still exists.
                QSqlDatabase cn = QSqlDatabase::database(name);
                cn.transaction();
                QSqlQuery q(cn);
                // This lock mode conflicts with itself and with the lock a writing session holds,
                // so the statement waits until the first session commits. The MAX after it then
                // sees warehouse 5 and gives 6.
                q.exec(QStringLiteral("LOCK TABLE kvn.warehouses IN SHARE ROW EXCLUSIVE MODE"));
                q.exec(QStringLiteral("SELECT MAX(warehouse_id) + 1 FROM kvn.warehouses"));
                otherId = q.next() ? q.value(0).toInt() : 0;
                q.prepare(QStringLiteral("INSERT INTO kvn.warehouses (warehouse_id, company, warehouse_name, status) VALUES (?, '002', 'Other', 1)"));
                q.addBindValue(otherId);
                q.exec();
                cn.commit();
            }
            QSqlDatabase::removeDatabase(name);
        });
    });
    const int mine = add(QStringLiteral("Kiel Depot"));
    // otherId is written by the thread without a lock, so it may be read only after the join.
    other.join();
    EXPECT_EQ(mine, 5);
    EXPECT_EQ(otherId, 6);
    // The four demo warehouses and the two new ones.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT Warehouse_Id) FROM kvn.warehouses")).toInt(), 6);
}

TEST_P(WarehousesTest, PositionAfterCancelSaveAndDelete)
{
    frmWarehouses& f = open();
    // The names are spread over the sort order: Celle, Hamburg, Hannover, Kiel, Uelzen. Uelzen
    // Depot is thus both the last added and the last listed.
    for (const char* name : {"Celle Depot", "Kiel Depot", "Uelzen Depot"})
        add(QLatin1String(name));
    EXPECT_EQ(names().last(), QStringLiteral("Uelzen Depot"));
    EXPECT_EQ(grid().textDisplay(grid().row(), 0), QStringLiteral("Uelzen Depot")) << "the new warehouse is current";
    select(QStringLiteral("Hannover Branch"));
    f.cmdEdit_Click();
    f.cmdCancel_Click();
    EXPECT_EQ(grid().textDisplay(grid().row(), 0), QStringLiteral("Hannover Branch")) << "Cancel keeps the row";
    // The deleted last row: the new last row is current.
    select(QStringLiteral("Uelzen Depot"));
    answers().answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(grid().textDisplay(grid().row(), 0), QStringLiteral("Kiel Depot"));
    // A row in the middle: the remembered row is gone, the last row becomes current.
    select(QStringLiteral("Celle Depot"));
    answers().answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_FALSE(names().contains(QStringLiteral("Celle Depot")));
    // Hamburg, Hannover and Kiel are left, and Kiel is current.
    EXPECT_EQ(grid().row(), grid().rows() - 1);
}

TEST_P(WarehousesTest, ExportHeading)
{
    frmWarehouses& f = open();
    ldxtest::ExportedWorkbook book;
    f.cmdExport_Click();
    for (const char* text : {"Warehouses", "Created on ", "Hannover Branch"})
        EXPECT_TRUE(book.strings.contains(QLatin1String(text))) << text;
    EXPECT_FALSE(book.strings.contains(QStringLiteral("Altona"))) << "deleted warehouses are not listed";
}

TEST_P(WarehousesTest, ReadOnlyDeleteIsRefusedByTheRight)
{
    session->SignIn(LHO, 3);
    frmWarehouses& f = open();
    select(QStringLiteral("Hannover Branch"));
    // The button itself is disabled for this user. Calling the handler goes past it, so the
    // refusal must come from the handler's own check of the right.
    f.cmdDelete_Click();
    ASSERT_EQ(answers().asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right"))) << lastPrompt().toStdString();
    EXPECT_EQ(status(2).toInt(), 1);
}

TEST_P(WarehousesTest, WarehousesScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmWarehouses& f = open();
    select(QStringLiteral("Hannover Branch"));
    // Lets the changed selection be painted before the picture is taken.
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("stock/warehouses.png")), QString());
}

// Tests written with TEST_P run only once their suite is instantiated.
LDX_INSTANTIATE_ON_BACKENDS(WarehousesTest);

} // namespace
