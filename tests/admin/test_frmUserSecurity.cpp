// The user security window and its rights grid, driven through its public
// members, the scripted answerer and a second connection, on the demo
// company 001 (users 1-5 active, 6 removed; 1, 3, 4 buyers, 5 a removed buyer).

#include "DemoUsers.h"
#include "ExportedWorkbook.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "admin/frmUserSecurity.h"
#include "admin/frmUsersList.h"
#include "admin/modAdminForms.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "core/modAppPublic.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QAction>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;

// Each test runs against the backend given as its parameter. It signs in as ADM, opens one window
// through open(), drives that window with the helpers below, and then compares three places: the
// grid text (cell), the database table (stored) and the prompts recorded by answers. The helpers
// that touch the grid dereference w, so they need open() first.
class UserSecurityTest : public ::testing::TestWithParam<Backend> {
protected:
    // The session comes first because the sign-in goes through it. A test that needs another user
    // signs in again before open().
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        modAdminForms::RegisterAdminForms();
    }
    void TearDown() override
    {
        // The window goes before the session it was opened under. If a test has already closed the
        // window, w is null and the delete does nothing.
        delete w.data();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QLatin1String(name)); }
    // Overwrites w without deleting the window it pointed to, so a test that opens a second one
    // deletes the first itself. Events are processed after show() so that pending layout is done
    // before sizes and cells are read.
    frmUserSecurity& open()
    {
        w = new frmUserSecurity;
        w->LoadForm();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Changes the switch in the table and then forces the cached Application recordset to be read
    // again, because the SQL goes past the cache. The tests call it before open(), so that the
    // window is built from the new value.
    void setSwitch(const char* property, int value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET Value = ? WHERE Company = '001' AND Property = ?").arg(table("KVN.Application")),
                  {value, QLatin1String(property)});
        modGetRS::GetRS(QStringLiteral("Application"), true);
    }
    // Searches the User_Id column from the first row below the headers and gives -1 when the user
    // is not listed. The row is looked up at each use because sorting, refilling and removing move
    // the users about.
    int rowOf(int userId) const { return w->fgData->findRowNumber(userId, w->fgData->fixedRows(), w->Col(QStringLiteral("User_Id"))); }
    QString cell(int userId, const char* key) const { return w->fgData->textMatrix(rowOf(userId), w->Col(QLatin1String(key))); }
    // Puts the text into the grid directly instead of going through SetRightCell, so a case can
    // begin from whatever value it needs.
    void setCell(int userId, const char* key, const char* value)
    {
        w->fgData->setTextMatrix(rowOf(userId), w->Col(QLatin1String(key)), QLatin1String(value));
    }
    // Reads the table itself, which separates what was written from what the grid shows: a cell
    // showing 2 is stored as 0. The key becomes part of the SQL text and so must be a column name;
    // the user id is bound.
    int stored(int userId, const char* key)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE User_Id = ?").arg(QLatin1String(key), table("KVN.Users")), {userId}).toInt();
    }
    // Collects the visible keys from left to right, so comparing the list checks the order of the
    // columns as well as their presence. Hidden columns stay in the grid and are still counted by
    // cols().
    QStringList shownKeys() const
    {
        QStringList keys;
        for (int c = 0; c < w->fgData->cols(); ++c)
            if (!w->fgData->colHidden(c))
                keys << w->fgData->colKey(c);
        return keys;
    }
    // Mode -1 turns 0 into 1 and 1 into 0, and leaves an unavailable 2 alone. Going through
    // SetRightCell also updates the dependent rights, which setCell does not ask for.
    void toggle(int userId, const char* key) { w->SetRightCell(rowOf(userId), w->Col(QLatin1String(key)), -1); }
    // Gives the user ids in the order of the cached recordset, which need not be the order of the
    // grid. The removal test works out the expected neighbour from it.
    static QList<int> cacheOrder()
    {
        QList<int> ids;
        ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
        for (users->MoveFirst(); !users->Eof(); users->MoveNext())
            ids << users->Fields(QStringLiteral("User_Id")).Value().toInt();
        return ids;
    }
    // Prompts pile up in answers.asked until a test clears them, so this may still return one from
    // an earlier step. With no prompt so far it returns an empty string.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the window is destroyed, which is how the closing test sees that
    // the window is gone.
    QPointer<frmUserSecurity> w;
};

TEST_P(UserSecurityTest, ColumnsFollowTheSwitches)
{
    const QStringList all = {"QLA_User_Name", "QLA_User_Id", "MAINTAIN_ORDERS", "MAINTAIN_RETURNS", "CREDIT_HOLD_OVERRIDE",
                             "MAINTAIN_CUSTOMERS", "MAINTAIN_CUST_REG", "MAINTAIN_PURCHASES", "MAINTAIN_SUPPLIERS",
                             "MAINTAIN_SUPP_REG", "MAINTAIN_STK_MOVES", "MAINTAIN_STK_VALUE", "MAINTAIN_STK_COUNT",
                             "MAINTAIN_PRODUCTS", "MAINTAIN_SO_PRICES", "MAINTAIN_PO_PRICES", "MAINTAIN_PROD_GRPS",
                             "MAINTAIN_PICK_GRPS", "MAINTAIN_BUYERS", "MAINTAIN_WAREHOUSES", "MAINTAIN_CONTROL",
                             "MAINTAIN_FREIGHT", "MAINTAIN_PRICE_BANDS"};
    // A case sets one switch and lists the keys that must disappear from the 23 above. System Type
    // 1 takes away four and leaves 19; Stock Values Enabled 0 takes away one and leaves 22. The
    // first case, with nothing missing, checks the full list.
    struct Case {
        const char* property;
        int value;
        QStringList missing;
    } cases[] = {
        {"System Type", 2, {}},
        {"System Type", 1, {"MAINTAIN_PURCHASES", "MAINTAIN_SUPPLIERS", "MAINTAIN_SUPP_REG", "MAINTAIN_BUYERS"}},
        {"Stock Values Enabled", 0, {"MAINTAIN_STK_VALUE"}},
        {"Picking Enabled", 0, {"MAINTAIN_PICK_GRPS"}},
        {"Warehouses Enabled", 0, {"MAINTAIN_WAREHOUSES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        setSwitch(c.property, c.value);
        open();
        QStringList expected = all;
        for (const QString& m : c.missing)
            expected.removeAll(m);
        EXPECT_EQ(shownKeys(), expected);
        // The two header rows are part of rows(), so five users make 7 rows, and the first user is
        // in row 2.
        EXPECT_EQ(w->fgData->fixedRows(), 2);
        EXPECT_EQ(w->fgData->frozenCols(), 2);
        EXPECT_EQ(w->fgData->rows(), 2 + 5) << "the five active users";
        // Puts the switch back, System Type to 2 and the others to 1, so that the next case
        // differs from the full list by its own switch alone.
        setSwitch(c.property, c.property == QLatin1String("System Type") ? 2 : 1);
        delete w.data();
    }
    open();
    // This window is opened with the switches restored. Row 0 carries the group caption and row 1
    // the caption of the column itself.
    const int orders = w->Col(QStringLiteral("MAINTAIN_ORDERS"));
    EXPECT_EQ(w->fgData->textMatrix(0, orders), QStringLiteral("Sales"));
    EXPECT_EQ(w->fgData->textMatrix(1, orders), QStringLiteral("Orders"));
    // The line break inside a caption is part of the compared text: here it is \r, in the Product
    // Groups caption below it is \n.
    EXPECT_EQ(w->fgData->textMatrix(1, w->Col(QStringLiteral("CREDIT_HOLD_OVERRIDE"))), QStringLiteral("Credit Hold\rOverride"));
    EXPECT_EQ(w->fgData->textMatrix(0, w->Col(QStringLiteral("MAINTAIN_PROD_GRPS"))), QStringLiteral("Product\nGroups"));
    // KMA: products not granted, so both price rights are not available
    // (her stored sales-price 1 included); JBE holds products.
    EXPECT_EQ(cell(KMA, "MAINTAIN_SO_PRICES"), QStringLiteral("2"));
    EXPECT_EQ(cell(KMA, "MAINTAIN_PO_PRICES"), QStringLiteral("2"));
    // Stock value depends on stock moves in the way the two price rights depend on products:
    // without the prerequisite it shows 2.
    EXPECT_EQ(cell(KMA, "MAINTAIN_STK_VALUE"), QStringLiteral("2"));
    EXPECT_EQ(cell(JBE, "MAINTAIN_PO_PRICES"), QStringLiteral("1"));
    EXPECT_EQ(cell(JBE, "MAINTAIN_SO_PRICES"), QStringLiteral("0"));
}

// Covers the rules of a rights cell. The values are 0 for not granted, 1 for granted and 2 for not
// available because the prerequisite is missing. Mode -1 toggles, 0 takes the right away and 1
// grants it, but none of the modes tried here moves a 2 whose prerequisite is 0. Granting a
// prerequisite turns its dependants to 0, not to 1, so they have to be granted separately; taking
// it away turns them to 2.
TEST_P(UserSecurityTest, SetRightCellTransitions)
{
    open();
    w->cmdEdit_Click();
    ASSERT_EQ(w->state(), frmUserSecurity::EditState);
    // The cases share one window and one user, so cells carry over. Toggling MAINTAIN_PRODUCTS
    // from 1 gives 0 and sets both prices to 2. The next case puts 1 back into the cell and grants
    // it with mode 1: the cell stays 1, yet the prices must go to 0, so the dependants are brought
    // up to date even when the right itself does not change.
    struct Case {
        const char* col;
        const char* start;
        const char* prerequisite; // the start of the column's prerequisite, if any
        int mode;
        const char* after;
        const char* dependants; // the dependants after, if any
    } cases[] = {
        {"MAINTAIN_ORDERS", "0", nullptr, -1, "1", nullptr},
        {"MAINTAIN_ORDERS", "1", nullptr, -1, "0", nullptr},
        {"MAINTAIN_ORDERS", "0", nullptr, 0, "0", nullptr},
        {"MAINTAIN_ORDERS", "1", nullptr, 0, "0", nullptr},
        {"MAINTAIN_ORDERS", "0", nullptr, 1, "1", nullptr},
        {"MAINTAIN_ORDERS", "1", nullptr, 1, "1", nullptr},
        {"CREDIT_HOLD_OVERRIDE", "0", nullptr, -1, "1", nullptr},
        {"MAINTAIN_PRODUCTS", "0", nullptr, -1, "1", "0"},
        {"MAINTAIN_PRODUCTS", "1", nullptr, -1, "0", "2"},
        {"MAINTAIN_PRODUCTS", "1", nullptr, 1, "1", "0"},
        {"MAINTAIN_STK_MOVES", "1", nullptr, 0, "0", "2"},
        {"MAINTAIN_SO_PRICES", "2", "0", 1, "2", nullptr},
        {"MAINTAIN_SO_PRICES", "2", "0", -1, "2", nullptr},
        {"MAINTAIN_SO_PRICES", "0", "1", -1, "1", nullptr},
        {"MAINTAIN_PO_PRICES", "1", "1", 0, "0", nullptr},
        {"MAINTAIN_STK_VALUE", "2", "0", 1, "2", nullptr},
        {"MAINTAIN_STK_VALUE", "0", "1", 1, "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.col) + " " + c.start + " mode " + std::to_string(c.mode));
        setCell(SWE, c.col, c.start);
        const QString key = QLatin1String(c.col);
        // Chooses the prerequisite column from the key: a price right hangs on products, anything
        // else on stock moves. A new case with another kind of prerequisite needs this choice
        // extended.
        const bool price = key.endsWith(QLatin1String("_PRICES"));
        if (c.prerequisite)
            setCell(SWE, price ? "MAINTAIN_PRODUCTS" : "MAINTAIN_STK_MOVES", c.prerequisite);
        w->SetRightCell(rowOf(SWE), w->Col(key), c.mode);
        EXPECT_EQ(cell(SWE, c.col), QLatin1String(c.after));
        if (c.dependants) {
            // Products has two dependants and stock moves has one. Both price cells must end with
            // the same value.
            const QStringList deps = key == u"MAINTAIN_PRODUCTS" ? QStringList{"MAINTAIN_SO_PRICES", "MAINTAIN_PO_PRICES"}
                                                                 : QStringList{"MAINTAIN_STK_VALUE"};
            for (const QString& d : deps)
                EXPECT_EQ(w->fgData->textMatrix(rowOf(SWE), w->Col(d)), QLatin1String(c.dependants)) << d.toStdString();
        }
    }
    // Names, users and headers are no rights cells.
    const QString name = cell(SWE, "QLA_User_Name");
    // Column 0 holds the name, and the call further down aims at header row 1. Both must keep
    // their text.
    w->SetRightCell(rowOf(SWE), 0, -1);
    EXPECT_EQ(cell(SWE, "QLA_User_Name"), name);
    w->SetRightCell(1, w->Col(QStringLiteral("MAINTAIN_ORDERS")), 1);
    EXPECT_EQ(w->fgData->textMatrix(1, w->Col(QStringLiteral("MAINTAIN_ORDERS"))), QStringLiteral("Orders"));
    // Delete on an empty cell counts as a change.
    delete w.data();
    // A new window, so that the changes made by the cases above do not count in ChangesPending.
    open();
    w->cmdEdit_Click();
    setCell(LHO, "MAINTAIN_ORDERS", "0");
    EXPECT_FALSE(w->ChangesPending());
    // The cell already holds 0 and mode 0 leaves it at 0, but the call still marks a change.
    // Cancelling therefore has to ask first.
    w->SetRightCell(rowOf(LHO), w->Col(QStringLiteral("MAINTAIN_ORDERS")), 0);
    EXPECT_TRUE(w->ChangesPending());
    answers.answers = {Answer::No};
    w->cmdCancel_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to cancel these changes?"));
    EXPECT_EQ(w->state(), frmUserSecurity::EditState) << "No stays in edit mode";
}

TEST_P(UserSecurityTest, SaveWritesOnlyTheChangedCellsAndDependantsAsZero)
{
    setSwitch("Stock Values Enabled", 0); // the Value column is hidden
    // Stores a granted 1 under the hidden column. Taking away stock moves turns the hidden cell
    // into 2, which would be stored as 0 if it were written, so a stored 1 after the save shows
    // that it was left out.
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_STK_VALUE = 1, MAINTAIN_STK_MOVES = 1 WHERE User_Id = 3").arg(table("KVN.Users")));
    open();
    w->cmdEdit_Click();
    toggle(JBE, "MAINTAIN_STK_MOVES");      // 1 -> 0, the hidden Value becomes 2 in the grid
    toggle(JBE, "MAINTAIN_PRODUCTS");       // 1 -> 0: both price rights 2
    toggle(SWE, "MAINTAIN_ORDERS");         // 0 -> 1
    // The trace keeps growing through the session. The updates present before the save are counted
    // here and skipped with mid() afterwards, which leaves the statements of this save.
    const QStringList before = session->core().traceLines().filter(QStringLiteral("Execute SQL: Update"));
    w->cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(w->state(), frmUserSecurity::ViewState);
    EXPECT_FALSE(w->ChangesPending());
    const QStringList updates = session->core().traceLines().filter(QStringLiteral("Execute SQL: Update")).mid(before.size());
    // JBE, SWE, and KMA, whose stored sales-price right 1 shows as not
    // available (2) and is stored as 0.
    ASSERT_EQ(updates.size(), 3) << "one statement per changed row";
    for (const QString& u : updates) {
        EXPECT_FALSE(u.contains(QStringLiteral("MAINTAIN_STK_VALUE"))) << "a hidden column is never written";
        EXPECT_FALSE(u.contains(QStringLiteral("MAINTAIN_RETURNS"))) << "nor an unchanged one";
    }
    EXPECT_EQ(stored(JBE, "MAINTAIN_STK_MOVES"), 0);
    EXPECT_EQ(stored(JBE, "MAINTAIN_STK_VALUE"), 1) << "hidden: kept as stored";
    EXPECT_EQ(stored(JBE, "MAINTAIN_PRODUCTS"), 0);
    EXPECT_EQ(stored(JBE, "MAINTAIN_PO_PRICES"), 0) << "unavailable is stored as 0";
    EXPECT_EQ(stored(SWE, "MAINTAIN_ORDERS"), 1);
    EXPECT_EQ(stored(KMA, "MAINTAIN_SO_PRICES"), 0);
    EXPECT_EQ(stored(KMA, "MAINTAIN_ORDERS"), 1) << "untouched";
    // The commit line in the trace shows that the updates ran inside a transaction.
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("*Commit Transaction at ")).isEmpty());
    // Save without changes writes nothing and leaves edit mode.
    w->cmdEdit_Click();
    // KMA's sales-price right is now stored as 0 while the grid shows it as 2. The second save
    // must treat these as equal; otherwise it would write her row again each time.
    const qsizetype count = session->core().traceLines().filter(QStringLiteral("Execute SQL: Update")).size();
    w->cmdSave_Click();
    EXPECT_EQ(session->core().traceLines().filter(QStringLiteral("Execute SQL: Update")).size(), count);
    EXPECT_EQ(w->state(), frmUserSecurity::ViewState);
}

// The buyers' cache holds the buyers with their users' names: a save of
// rights leaves it as a fresh read of it would be.
TEST_P(UserSecurityTest, ARightsSaveLeavesTheBuyersCacheAsAFreshReadWouldBe)
{
    // Joins all field values of a buyer into one string, in cache order, so the comparison notices
    // a changed name, a missing row or a different order.
    const auto cachedBuyers = [] {
        QStringList rows;
        ado::RecordsetPtr buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
        for (buyers->MoveFirst(); !buyers->Eof(); buyers->MoveNext()) {
            QStringList values;
            for (int i = 0; i < buyers->Fields().Count(); ++i)
                values << buyers->Fields(i).Value().toString();
            rows << values.join(u'|');
        }
        return rows;
    };
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(cachedBuyers().isEmpty());
    open();
    w->cmdEdit_Click();
    toggle(JBE, "MAINTAIN_RETURNS");
    toggle(SWE, "MAINTAIN_ORDERS");
    w->cmdSave_Click();
    ASSERT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    ASSERT_EQ(stored(SWE, "MAINTAIN_ORDERS"), 1);
    // Has to be taken before the forced read below, which replaces the cached content that the
    // test is about.
    const QStringList afterSave = cachedBuyers();
    modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
    EXPECT_EQ(afterSave, cachedBuyers());
}

TEST_P(UserSecurityTest, AnotherAdministratorsChangesAreKeptOrTheSaveFails)
{
    open();
    w->cmdEdit_Click();
    toggle(LHO, "MAINTAIN_ORDERS"); // 0 -> 1
    // Another right of the same user changed meanwhile: both kept.
    auto other = session->core().openOther();
    // Changes a different column of the row being edited. The save goes through because it
    // concerns itself with the rights changed in this window: it neither overwrites
    // MAINTAIN_RETURNS nor objects to its new value.
    other->Execute(QStringLiteral("UPDATE KVN.Users SET MAINTAIN_RETURNS = 1 WHERE User_Id = 5"));
    w->cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(stored(LHO, "MAINTAIN_ORDERS"), 1);
    EXPECT_EQ(stored(LHO, "MAINTAIN_RETURNS"), 1);
    // The same right changed meanwhile: the save fails, nothing written.
    w->cmdEdit_Click();
    toggle(JBE, "MAINTAIN_ORDERS");  // 0 -> 1: written before LHO's row (by name)
    toggle(LHO, "MAINTAIN_CONTROL"); // 0 -> 1
    // Both administrators move the right from 0 to 1, so the wanted and the stored value agree.
    // The save must fail all the same, because the stored value is no longer the 0 this window
    // started from.
    other->Execute(QStringLiteral("UPDATE KVN.Users SET MAINTAIN_CONTROL = 1 WHERE User_Id = 5"));
    w->cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update User Security.\r\n\r\n"))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("Lena Hoffmann"))) << lastPrompt().toStdString();
    EXPECT_EQ(stored(JBE, "MAINTAIN_ORDERS"), 0) << "rolled back";
    EXPECT_EQ(stored(LHO, "MAINTAIN_CONTROL"), 1) << "the other administrator's";
    // After a failed save the window has to be usable again with the edits still in it: edit mode,
    // pending changes, enabled, no open transaction and no wait cursor, so the user can try again
    // or cancel.
    EXPECT_EQ(w->state(), frmUserSecurity::EditState);
    EXPECT_TRUE(w->ChangesPending());
    EXPECT_EQ(cell(JBE, "MAINTAIN_ORDERS"), QStringLiteral("1")) << "the user's cells stay";
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(session->core().cn().inTransaction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(UserSecurityTest, AFailureAtTheSecondRowLeavesTheFirstUnwritten)
{
    open();
    w->cmdEdit_Click();
    toggle(SWE, "MAINTAIN_ORDERS");
    toggle(LHO, "MAINTAIN_ORDERS");
    // The hook throws at the BeforeCommit step, so the failure comes from the commit and not from
    // a row's own statement. Neither user's change may then be left in the table.
    w->SetTransactionHook([](clsTransactionGuard::Step s) {
        if (s == clsTransactionGuard::BeforeCommit)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("Commit refused"));
    });
    // Called directly rather than through cmdSave_Click, for its return value: false means that
    // nothing was saved. The prompt joins a fixed heading, a blank line, and the number and text
    // of the caught error.
    EXPECT_FALSE(w->SaveUsers());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Unable to update User Security.\r\n\r\n%1: Commit refused").arg(LdxError::GeneralError));
    EXPECT_EQ(stored(SWE, "MAINTAIN_ORDERS"), 0);
    EXPECT_EQ(stored(LHO, "MAINTAIN_ORDERS"), 0);
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("*Rollback Transaction at ")).isEmpty());
}

TEST_P(UserSecurityTest, RemoveRefusesBuyersAndTheOwnUserAndSelectsTheNeighbour)
{
    // Adds a sixth active user, who is no buyer and so can be removed later. This happens before
    // open() so that the window lists the user.
    db().insertRow(QStringLiteral("KVN.Users"), {{QStringLiteral("User_Id"), 9}, {QStringLiteral("Company"), QStringLiteral("001")},
                                                 {QStringLiteral("QLA_USER_ID"), QStringLiteral("TFI")}, {QStringLiteral("Status"), 1}});
    open();
    // ADM has a buyer row too, yet gets the prompt about the own user, so that check comes before
    // the one for buyers. For LHO a buyer row marked as removed is enough for a refusal.
    struct Refusal {
        int user;
        const char* prompt;
    } refusals[] = {{ADM, "You cannot remove your own user."},
                    {LHO, "Deletion of a User who is a PO Buyer is not allowed."}, // a removed buyer row
                    {JBE, "Deletion of a User who is a PO Buyer is not allowed."}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.user);
        // Cleared for each user, because the check below expects exactly one prompt: the refusal,
        // with no question before it.
        answers.asked.clear();
        // Remove acts on the current row of the grid, so the user is chosen by setting the row.
        w->fgData->setRow(rowOf(r.user));
        w->cmdRemove_Click();
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QLatin1String(r.prompt));
        EXPECT_EQ(stored(r.user, "Status"), 1);
    }
    // Declined: nothing written.
    answers.asked.clear();
    answers.answers = {Answer::No};
    // KMA is neither the signed-in user nor a buyer, so Remove gets as far as the confirmation.
    w->fgData->setRow(rowOf(KMA));
    w->cmdRemove_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_EQ(stored(KMA, "Status"), 1);
    // Removed: the next user in cache order (the order the database gave,
    // not the grid's) is selected.
    QList<int> order = cacheOrder();
    // The order is taken while KMA is still in it, since the neighbour cannot be worked out once
    // she has gone. The five demo users and TFI make six.
    ASSERT_EQ(order.size(), 6);
    ASSERT_EQ(order.last(), 9) << "TFI comes last either way";
    // A buyer row written elsewhere meanwhile: in the buyers' cache after the removal.
    modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
    db().exec(QStringLiteral("INSERT INTO %1 (Company, User_Id, PO_Limit, Status) VALUES ('001', 6, 0, 0)").arg(table("KVN.PO_Buyers")));
    auto cachedBuyer = [](int userId) {
        ado::RecordsetPtr buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
        for (buyers->MoveFirst(); !buyers->Eof(); buyers->MoveNext())
            if (buyers->Fields(QStringLiteral("User_Id")).Value().toInt() == userId)
                return true;
        return false;
    };
    // The row was inserted by SQL, past the cache. It must be unknown here, or finding it after
    // the removal would not show that the cache was read again.
    ASSERT_FALSE(cachedBuyer(6));
    answers.answers = {Answer::Yes};
    // The current row is still KMA's, because the declined attempt above did not move it.
    w->cmdRemove_Click();
    // Removing a user sets Status to 2; the row stays in the table.
    EXPECT_EQ(stored(KMA, "Status"), 2);
    EXPECT_EQ(rowOf(KMA), -1) << "gone from the list";
    EXPECT_TRUE(cachedBuyer(6)) << "the buyers read again";
    EXPECT_EQ(w->UserIdAt(w->fgData->row()), order.at(order.indexOf(KMA) + 1));
    // The last one in cache order: the one before it.
    order = cacheOrder();
    answers.answers = {Answer::Yes};
    w->fgData->setRow(rowOf(9));
    w->cmdRemove_Click();
    EXPECT_EQ(stored(9, "Status"), 2);
    // This order was read after KMA had gone and holds five ids with 9 at the end, so index 5 - 2
    // = 3 is the user before it.
    EXPECT_EQ(w->UserIdAt(w->fgData->row()), order.at(order.size() - 2));
    // A buyer registered by somebody else after the refill is refused too.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 1 WHERE User_Id = 9").arg(table("KVN.Users")));
    // Refills the grid with the reactivated user and selects that row, which is the one Remove
    // then acts on. The buyer row is inserted after this refill on purpose.
    w->PopulateUsers(9);
    db().exec(QStringLiteral("INSERT INTO %1 (Company, User_Id, PO_Limit, Status) VALUES ('001', 9, 0, 1)").arg(table("KVN.PO_Buyers")));
    answers.asked.clear();
    w->cmdRemove_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Deletion of a User who is a PO Buyer is not allowed."));
    EXPECT_EQ(stored(9, "Status"), 1);
}

TEST_P(UserSecurityTest, ReadOnlyWithoutTheAdministrationRight)
{
    // Replaces the sign-in made by SetUp. It has to come before open(), because the new window
    // takes its read-only state from the signed-in user.
    session->SignIn(KMA, 2);
    open();
    EXPECT_TRUE(w->ReadOnly());
    EXPECT_EQ(w->state(), frmUserSecurity::ReadOnlyState);
    for (QPushButton* b : {w->cmdAdd, w->cmdEdit, w->cmdRemove, w->cmdSave, w->cmdCancel})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(w->cmdClose->isEnabled());
    const QString before = cell(JBE, "MAINTAIN_ORDERS");
    // The handlers are public and can be called although their buttons are disabled, so they must
    // hold back by themselves. The steps below also try the double click, SetRightCell, the keys
    // and the save.
    w->cmdEdit_Click();
    EXPECT_EQ(w->state(), frmUserSecurity::ReadOnlyState);
    emit w->fgData->dblClick();
    toggle(JBE, "MAINTAIN_ORDERS");
    w->fgData->setRow(rowOf(JBE));
    w->fgData->setCol(w->Col(QStringLiteral("MAINTAIN_ORDERS")));
    QTest::keyClick(w->fgData, Qt::Key_Space);
    QTest::keyClick(w->fgData, Qt::Key_Delete);
    EXPECT_EQ(cell(JBE, "MAINTAIN_ORDERS"), before);
    EXPECT_FALSE(w->ChangesPending());
    // Saving refuses with a prompt of its own, even though there are no changes to write.
    EXPECT_FALSE(w->SaveUsers());
    EXPECT_EQ(lastPrompt(), QStringLiteral("You do not have the right to make this change."));
    w->cmdRemove_Click();
    EXPECT_EQ(stored(JBE, "Status"), 1);
}

TEST_P(UserSecurityTest, StatesAndTheClosePrompt)
{
    open();
    EXPECT_EQ(w->state(), frmUserSecurity::ViewState);
    EXPECT_TRUE(w->cmdAdd->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    w->cmdEdit_Click();
    for (QPushButton* b : {w->cmdAdd, w->cmdEdit, w->cmdRemove, w->cmdExport, w->cmdClose})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_GE(w->fgData->col(), 2) << "off the frozen columns";
    // In edit mode a focus rectangle marks the single cell the keys act on and the highlight is
    // off. In view mode it is the other way round, as checked after the cancel below.
    EXPECT_EQ(w->fgData->highLight(), FlexGrid::HighLightNever);
    EXPECT_EQ(w->fgData->focusRect(), FlexGrid::FocusRectSolid);
    // Moves onto the headers and the frozen columns are refused.
    bool cancel = false;
    // The arguments are the old row and column, the new row and column, and a flag the handler
    // sets to refuse the move. Row 1 is a header, column 1 is frozen, and cell (3, 4) is an
    // ordinary one. The flag is reset before each further try, so an earlier refusal cannot be
    // mistaken for a new one.
    emit w->fgData->beforeRowColChange(w->fgData->row(), w->fgData->col(), 1, 3, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    emit w->fgData->beforeRowColChange(w->fgData->row(), w->fgData->col(), 3, 1, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    emit w->fgData->beforeRowColChange(w->fgData->row(), w->fgData->col(), 3, 4, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_GE(w->fgData->row(), 2) << "off the headers";
    // Cancel without changes asks nothing.
    w->cmdCancel_Click();
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(w->state(), frmUserSecurity::ViewState);
    EXPECT_EQ(w->fgData->highLight(), FlexGrid::HighLightAlways);
    EXPECT_EQ(w->fgData->focusRect(), FlexGrid::FocusRectNone);
    // Closing with changes: Cancel keeps the window, No closes without saving.
    w->cmdEdit_Click();
    toggle(LHO, "MAINTAIN_ORDERS");
    answers.answers = {Answer::Cancel};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Do you want to save these changes?"));
    ASSERT_FALSE(w.isNull());
    answers.answers = {Answer::No};
    EXPECT_TRUE(w->close());
    // The closed window is deleted through a deferred-delete event. A test has no running event
    // loop to deliver it, so it is sent here before w is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(stored(LHO, "MAINTAIN_ORDERS"), 0);
}

TEST_P(UserSecurityTest, TheSortIsKeptAcrossRefills)
{
    open();
    int order = FlexGrid::SortGenericDescending;
    // The signals before and after the sort are emitted by hand around sort(), so that the
    // window's handlers learn of the chosen column and direction. PopulateUsers must then apply
    // the same sort to the refilled rows.
    emit w->fgData->beforeSort(1, order);
    w->fgData->sort(order, 1);
    emit w->fgData->afterSort(1, order);
    const QString first = w->fgData->textMatrix(2, 1);
    w->PopulateUsers(0);
    EXPECT_EQ(w->fgData->textMatrix(2, 1), first);
    EXPECT_EQ(first, QStringLiteral("SWE"));
    // No user has this id, so the selection falls back to row 2, the first one below the headers.
    w->PopulateUsers(-3);
    EXPECT_EQ(w->fgData->row(), 2);
    w->PopulateUsers(LHO);
    EXPECT_EQ(w->UserIdAt(w->fgData->row()), LHO);
}

TEST_P(UserSecurityTest, ADoubleClickEntersEditModeAndTogglesTheCellOnce)
{
    open();
    // The widget under a cell (the frozen columns lie over the cells) and the point in it.
    auto doubleClick = [this](int userId, const char* key) {
        const int col = w->Col(QLatin1String(key));
        // The frozen name and user columns are drawn by a view of their own over the cells.
        QTableView* view = w->fgData;
        // For a frozen column the mouse has to hit the overlaid view, which is the QTableView
        // child that is not the grid itself. Events sent to the grid's own viewport would miss it.
        if (col < w->fgData->frozenCols())
            for (QTableView* v : w->fgData->findChildren<QTableView*>())
                if (v != w->fgData)
                    view = v;
        // The model does not count the header rows, so they are subtracted: grid row 4 is model
        // row 2. Columns have the same index in both.
        const QPoint at = view->visualRect(view->model()->index(rowOf(userId) - w->fgData->fixedRows(), col)).center();
        QWidget* under = view->viewport();
        // As a mouse does it: press, release, the second press as the
        // double click, release.
        QTest::mouseMove(under, at);
        QTest::mouseClick(under, Qt::LeftButton, {}, at);
        QTest::mouseDClick(under, Qt::LeftButton, {}, at);
        // By the time of this last release the window is already in edit mode, where a click
        // toggles. If it toggled as well, LHO's right would go 0 to 1 and back to 0, and the check
        // for 1 below would fail.
        QMouseEvent release(QEvent::MouseButtonRelease, at, under->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(under, &release);
        QApplication::processEvents();
    };
    // Not on a right that is not available.
    doubleClick(KMA, "MAINTAIN_SO_PRICES");
    EXPECT_EQ(w->state(), frmUserSecurity::ViewState);
    EXPECT_EQ(cell(KMA, "MAINTAIN_SO_PRICES"), QStringLiteral("2"));
    // On a name: edit mode only.
    doubleClick(LHO, "QLA_User_Name");
    EXPECT_EQ(w->state(), frmUserSecurity::EditState);
    EXPECT_FALSE(w->ChangesPending());
    w->cmdCancel_Click();
    // On a right: edit mode and the cell toggled once.
    doubleClick(LHO, "MAINTAIN_ORDERS");
    EXPECT_EQ(w->state(), frmUserSecurity::EditState);
    EXPECT_EQ(cell(LHO, "MAINTAIN_ORDERS"), QStringLiteral("1"));
    EXPECT_TRUE(w->ChangesPending());
    // A click in edit mode toggles it back.
    const QRect r = w->fgData->visualRect(w->fgData->model()->index(rowOf(LHO) - 2, w->Col(QStringLiteral("MAINTAIN_ORDERS"))));
    // MAINTAIN_ORDERS is not frozen, so the click goes to the grid's own viewport. The 2 taken off
    // the row above stands for the header rows.
    QTest::mouseMove(w->fgData->viewport(), r.center());
    QTest::mouseClick(w->fgData->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(cell(LHO, "MAINTAIN_ORDERS"), QStringLiteral("0"));
    // Space, Enter and Delete on the current cell.
    w->fgData->setFocus();
    QTest::keyClick(w->fgData, Qt::Key_Space);
    EXPECT_EQ(cell(LHO, "MAINTAIN_ORDERS"), QStringLiteral("1"));
    QTest::keyClick(w->fgData, Qt::Key_Return);
    EXPECT_EQ(cell(LHO, "MAINTAIN_ORDERS"), QStringLiteral("0"));
    // Space brings the cell back to 1 first, so that Delete has a granted right to take away.
    QTest::keyClick(w->fgData, Qt::Key_Space);
    QTest::keyClick(w->fgData, Qt::Key_Delete);
    EXPECT_EQ(cell(LHO, "MAINTAIN_ORDERS"), QStringLiteral("0"));
}

TEST_P(UserSecurityTest, AddRegistersThroughThePopUpAndSelectsTheNewUser)
{
    open();
    w->cmdAdd_Click();
    auto* popup = qobject_cast<frmUsersList*>(w->PopupForm());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(w->isEnabled()) << "disabled while the pop-up is open";
    QPointer<frmUsersList> guard(popup);
    // The demo's first unregistered user by name: Hanna Schulz, as user 9.
    popup->cmdOK_Click();
    // Delivers the pop-up's deferred delete, so that the guard can show it is really gone and not
    // merely hidden.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->PopupForm(), nullptr);
    // The new user is selected after the refill and, as the next checks show, has a name and no
    // right to orders yet.
    EXPECT_EQ(w->UserIdAt(w->fgData->row()), 9);
    EXPECT_EQ(cell(9, "QLA_User_Name"), QStringLiteral("Hanna Schulz"));
    EXPECT_EQ(cell(9, "MAINTAIN_ORDERS"), QStringLiteral("0"));
    // Nobody left to register: the pop-up's message, the window stays enabled.
    db().exec(QStringLiteral("INSERT INTO %1 (User_Id, Company, QLA_USER_ID, Status) VALUES (30, '001', 'MBR', 1), "
                             "(31, '001', 'OWA', 1), (32, '001', 'TFI', 1)")
                  .arg(table("KVN.Users")));
    // The remaining candidates were registered by SQL above, so there is nobody to offer. The
    // window is disabled while a pop-up is open, so it must be enabled again, with PopupForm null,
    // when none stays open.
    w->cmdAdd_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("There are no QLA Users to register."));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->PopupForm(), nullptr);
}

TEST_P(UserSecurityTest, ExportWritesTheGridUnderTheTitleLines)
{
    open();
    // Declared before the export runs, so that it can collect the strings written by it. The
    // edit-mode check below uses a second one, which must stay empty.
    ldxtest::ExportedWorkbook book;
    w->cmdExport_Click();
    ASSERT_FALSE(book.strings.isEmpty()) << lastPrompt().toStdString();
    for (const char* text : {"User Security", "Created on ", "Orders", "Credit Hold"})
        EXPECT_TRUE(book.strings.contains(QLatin1String(text))) << text;
    const QString name = w->fgData->textMatrix(rowOf(LHO), 0);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(book.strings.contains(name)) << name.toStdString();
    EXPECT_FALSE(book.strings.contains(QLatin1String("MAINTAIN_ORDERS"))) << "captions, not keys";
    // In edit mode there is no export.
    w->cmdEdit_Click();
    ldxtest::ExportedWorkbook none;
    w->cmdExport_Click();
    EXPECT_TRUE(none.strings.isEmpty());
}

TEST_P(UserSecurityTest, TheWindowSizesToTheGridAndSnapsBackToItsMinimum)
{
    open();
    // The window calculates in twips, 15 to a pixel, so pixel sizes are multiplied by 15 before
    // they are compared. The tolerance of 30 below is therefore two pixels.
    const int rowHeight = w->fgData->rowHeight(w->fgData->fixedRows() - 1) * 15;
    // Everything above and below the grid, and room for the header rows and ten rows.
    const int besides = w->height() * 15 - w->fgData->height() * 15;
    EXPECT_NEAR(w->MinHeightTwips(), besides + (2 + 10) * rowHeight + 2 * modAppPublic::GetEdgeHeight(), 30);
    // Adding 7 before dividing by 15 rounds to the nearest pixel: 112 twips give 119 / 15 = 7, and
    // 113 give 120 / 15 = 8.
    EXPECT_EQ(w->minimumWidth(), (frmUserSecurity::MinWidthTwips + 7) / 15);
    EXPECT_EQ(w->minimumHeight(), (w->MinHeightTwips() + 7) / 15);
    // The grid shows every column: its width is their sum, the edges and the scroll bar.
    int columns = 0;
    for (int c = 0; c < w->fgData->cols(); ++c)
        if (!w->fgData->colHidden(c))
            columns += w->fgData->colWidth(c);
    EXPECT_GE(w->fgData->width() + 2, columns);
    // Smaller than the minimum in either direction: it snaps back.
    for (const QSize& small : {QSize(w->width(), 60), QSize(300, w->height()), QSize(40, 40)}) {
        w->resize(small);
        QApplication::processEvents();
        EXPECT_GE(w->width(), w->minimumWidth());
        EXPECT_GE(w->height(), w->minimumHeight());
    }
    // The layout follows: Close at the bottom right, Export beside it, Cancel level with the grid's bottom.
    w->resize(w->minimumWidth() + 200, w->minimumHeight() + 100);
    QApplication::processEvents();
    // (within a pixel: the layout is in twips)
    EXPECT_NEAR(w->cmdClose->geometry().right() + 1, w->width() - 8, 1);
    EXPECT_NEAR(w->cmdClose->geometry().bottom() + 1, w->height() - 8, 1);
    EXPECT_NEAR(w->cmdExport->geometry().right() + 1, w->cmdClose->x() - 8, 1);
    EXPECT_NEAR(w->cmdCancel->geometry().bottom(), w->fgData->geometry().bottom(), 1);
    EXPECT_NEAR(w->fgData->geometry().right() + 1 + 8, w->cmdAdd->x(), 1);
}

TEST_P(UserSecurityTest, UserSecurityEditScreenshot)
{
    // The picture has one fixed file name, so a single backend writes it and the others skip.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    open();
    w->resize(1100, 330);
    w->cmdEdit_Click();
    toggle(LHO, "MAINTAIN_ORDERS");
    QApplication::processEvents();
    // The result is expected to be an empty string; anything else it returns is printed with the
    // failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("admin/user-security.png")), QString());
}

// Supplies the backends as parameters; without it the tests above would have nothing to run with.
LDX_INSTANTIATE_ON_BACKENDS(UserSecurityTest);

} // namespace

#include "test_frmUserSecurity.moc"
