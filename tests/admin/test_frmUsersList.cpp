// Registering accounting users as system users or purchasing buyers, driven
// through the window's members, the scripted answerer and an opener of each
// name that records its call-backs, on the demo database with a few
// accounting users of its own in company 001.

#include "FakeWindow.h"
#include "DemoUsers.h"
#include "LockWaiter.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "admin/frmUsersList.h"
#include "admin/modAdminForms.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using ldxtest::Backend;
using namespace ldxtest::demo_users;

// The opener: named as the user security or the buyers window, recording
// every call-back; PopulateUsers can be made to fail.
class Opener : public ldxtest::FakeWindow {
    Q_OBJECT
public:
    using FakeWindow::FakeWindow;
    // Q_INVOKABLE, so that the method can be called by name through Qt's meta-object. The call is
    // recorded before the throw, so a failing call-back still shows up in the list of calls.
    Q_INVOKABLE void PopulateUsers(int Id)
    {
        calls << QStringLiteral("PopulateUsers(%1)").arg(Id);
        if (failPopulate)
            throw LdxError(LdxError::GeneralError, QStringLiteral("Opener.PopulateUsers"), QStringLiteral("Grid gone"));
    }
    Q_INVOKABLE void PopulateBuyers(int Id) { calls << QStringLiteral("PopulateBuyers(%1)").arg(Id); }
    bool failPopulate = false;
};

// Runs each test once per backend given by the instantiation at the end. A typical test opens the
// window with make(), picks a row, calls a handler, runs flush() and then compares the opener's
// calls, the prompts asked and the table rows.
class UsersListTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        modAdminForms::RegisterAdminForms();
        // Registered for company 002 only (the highest id), and removed in 001.
        accountingUser("XCO", "Xaver Cord");
        // Id 20 is the highest in the table, so the first registration of a test is expected to
        // get 21 although 20 belongs to another company.
        user(20, "002", "XCO", 1);
        accountingUser("RMV", "Rita Mover");
        // Status 2 marks a removed user. The row still counts as a registration, so RMV is missing
        // from the users list, but it does appear in the buyers list.
        user(12, "001", "RMV", 2);
        // The rows above went straight into the table, past the cached recordset, so the cache is
        // refreshed before a window reads it.
        modGetRS::GetRS(QStringLiteral("Users"), true);
        opener = std::make_unique<Opener>(QStringLiteral("frmUserSecurity"));
    }
    // The order matters. The window goes first, while its opener and the database still exist;
    // deleting a null pointer is harmless if it has closed already. The opener goes before the
    // main window because one test makes it a child of that window, which would otherwise delete
    // it a second time. The session, which holds the database, goes last.
    void TearDown() override
    {
        delete w.data();
        opener.reset();
        mdi.reset();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QLatin1String(name)); }
    void accountingUser(const char* id, const char* name, const char* company = "001")
    {
        // The key is put together from its parts: company 001 and user XCO give 0001T40XCO00. The
        // closing 00 is passed as an argument because QString::arg would read %200 in the pattern
        // as marker 20 followed by a 0. The name is padded with blanks to 30 characters.
        db().insertRow(QStringLiteral("VOLMAR.KRTPAR"),
                       {{QStringLiteral("PAR_DBKEY"), QStringLiteral("0%1T40%2%3").arg(QLatin1String(company), QLatin1String(id), QStringLiteral("00"))},
                        {QStringLiteral("PAR_DATA"), QString::fromUtf8(name).leftJustified(30)}});
    }
    // Sets four columns and leaves the rest of the row to the table's defaults. The id is given by
    // the caller and has to be unused.
    void user(int userId, const char* company, const char* qlaUser, int status)
    {
        db().insertRow(QStringLiteral("KVN.Users"), {{QStringLiteral("User_Id"), userId},
                                                     {QStringLiteral("Company"), QLatin1String(company)},
                                                     {QStringLiteral("QLA_USER_ID"), QLatin1String(qlaUser)},
                                                     {QStringLiteral("Status"), status}});
    }
    // Opens the window the way a caller does: create, load, show. Gives nullptr if the window
    // can't be created or its load answers false, so ASSERT_TRUE(make()) stops a test that has no
    // window. It can be called again in the same test once the previous window has closed.
    frmUsersList* make(const char* openerName = "frmUserSecurity")
    {
        // The name must be set before the popup is created, since it decides between users mode
        // and buyers mode.
        opener->setObjectName(QLatin1String(openerName));
        w = qobject_cast<frmUsersList*>(modPopups::NewPopup(QStringLiteral("frmUsersList"), opener.get()));
        if (!w)
            return nullptr;
        if (!modPopups::LoadPopup(w))
            return nullptr;
        modPopups::ShowPopup(w);
        QApplication::processEvents();
        return w;
    }
    // Reads the texts of one column in display order, without the header rows. Index 0 is
    // therefore the first data row, and fixedRows() must be added before an index is used with
    // setRow.
    QStringList column(const char* key) const
    {
        QStringList out;
        const int c = w->fgData->colIndex(QLatin1String(key));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c);
        return out;
    }
    QStringList names() const { return column("QLA_USER_NAME"); }
    // Makes the row of the accounting user current.
    void choose(const QString& qlaUser)
    {
        const int r = int(column("QLA_USER_ID").indexOf(qlaUser));
        // indexOf gives -1 for a user that is not listed. The assertion then leaves only this
        // helper: the test is marked as failed but goes on with the row that was current before.
        ASSERT_GE(r, 0) << qlaUser.toStdString();
        w->fgData->setRow(r + w->fgData->fixedRows());
    }
    // The condition is pasted into the statement as text, while the values are bound to its
    // placeholders.
    int count(const char* tableName, const QString& where, const QVariantList& values = {})
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table(tableName), where), values).toInt();
    }
    // Asks for the recordset without forcing a refresh, so the count shows what the window left in
    // the cache and not what the table holds.
    int cachedUsers(const QString& filter) const
    {
        ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
        users->setFilter(filter);
        return int(users->RecordCount());
    }
    // Answers an empty string when nothing was asked, because back() must not be called on an
    // empty container. The failure messages use it in just that case.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Deletes the objects waiting in deleteLater. Qt holds such deletions back until control
    // returns to the event loop, which a test does not do, so a closed window would still look
    // alive without this call.
    void flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<Opener> opener;
    std::unique_ptr<frmMDI> mdi;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the window is deleted, which is how the tests tell a closed
    // window from one that stayed open.
    QPointer<frmUsersList> w;
};

TEST_P(UsersListTest, UsersModeListsTheAccountingUsersWithoutAUserOfTheCompany)
{
    ASSERT_TRUE(make());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_FALSE(w->BuyersMode());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("QLA Users"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->fgData->textMatrix(0, w->fgData->colIndex(QStringLiteral("QLA_USER_NAME"))), QStringLiteral("Name"));
    EXPECT_EQ(w->fgData->textMatrix(0, w->fgData->colIndex(QStringLiteral("QLA_USER_ID"))), QStringLiteral("User"));
    EXPECT_TRUE(w->fgData->colHidden(w->fgData->colIndex(QStringLiteral("LDX_User_Id"))));
    // The demo's unregistered users and the one registered for company 002;
    // neither the removed user nor company 002's own accounting users.
    EXPECT_EQ(names(), (QStringList{"Hanna Schulz", "Marie Brandt", "Oliver Wagner", "Tobias Fischer", "Xaver Cord"}));
    EXPECT_EQ(column("QLA_USER_ID"), (QStringList{"HSC", "MBR", "OWA", "TFI", "XCO"}));
    // The hidden column is empty here because these accounting users have no user row in the
    // company yet. In buyers mode it carries the User_Id.
    for (const QString& id : column("LDX_User_Id"))
        EXPECT_EQ(id, QString());
    EXPECT_EQ(w->ListGrid->SortCol(), w->fgData->colIndex(QStringLiteral("QLA_USER_NAME")));
    // 1 stands for ascending and 2 for descending, as the header click test shows.
    EXPECT_EQ(w->ListGrid->SortOrder(), 1);
    // The trace shows that the accounting users are picked by a pattern on the key, with the
    // pattern bound as a value.
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("PAR_DBKEY Like ?")).isEmpty());
    EXPECT_FALSE(opener->isEnabled()) << "the opener waits";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(UsersListTest, BuyersModeListsTheCompanysUsersThatAreNoBuyersRemovedOnesToo)
{
    ASSERT_TRUE(make("frmPOBuyers"));
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(w->BuyersMode());
    // KMA active (2) and removed (6), the removed RMV; not the buyers (LHO's
    // removed buyer row included), nobody without a user row of 001.
    EXPECT_EQ(names(), (QStringList{"Katrin Mahler", "Katrin Mahler", "Rita Mover"}));
    QStringList ids = column("LDX_User_Id");
    // Two rows bear the same name, so sorting by name does not settle which comes first. The ids
    // are sorted as text, which puts 12 before 2.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"12", "2", "6"}));
}

TEST_P(UsersListTest, NothingToRegisterShowsTheMessageAndLoadAnswersFalse)
{
    // Each setup empties the list of its mode. The second builds on the first: users 30 to 34 are
    // still in the table, so they are moved to company 002 together with 2, 6 and 12. User 32 has
    // status 2, so a removed user also counts as registered in users mode.
    struct Case {
        const char* opener;
        const char* setup;
    } cases[] = {
        {"frmUserSecurity", "INSERT INTO %1 (User_Id, Company, QLA_USER_ID, Status) VALUES (30, '001', 'HSC', 1), "
                            "(31, '001', 'MBR', 1), (32, '001', 'OWA', 2), (33, '001', 'TFI', 1), (34, '001', 'XCO', 1)"},
        {"frmPOBuyers", "UPDATE %1 SET Company = '002' WHERE User_Id IN (2, 6, 12, 30, 31, 32, 33, 34)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        db().exec(QString::fromLatin1(c.setup).arg(table("KVN.Users")));
        answers.asked.clear();
        opener->calls.clear();
        EXPECT_EQ(make(c.opener), nullptr);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QStringLiteral("There are no QLA Users to register."));
        // The mask 0x70 cuts the icon out of the message box style, leaving the button bits aside.
        // 48 is the exclamation icon.
        EXPECT_EQ(answers.asked.back().style & 0x70, 48) << "exclamation";
        flush();
        EXPECT_TRUE(w.isNull()) << "released";
        EXPECT_EQ(opener->PopupForm(), nullptr);
        EXPECT_TRUE(opener->isEnabled());
    }
}

TEST_P(UsersListTest, OKRegistersTheUserWithTheNextNumberOfAllCompanies)
{
    ASSERT_TRUE(make());
    choose(QStringLiteral("MBR"));
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // 21 is the highest id of any company plus one, 20 being company 002's. The opener first gets
    // the new id to show and then PopupHidden, with -1 for a registration and 0 for none.
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(21)", "PopupHidden(-1)"}));
    EXPECT_TRUE(w.isNull()) << "closed";
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id = 21 AND Company = '001' AND QLA_USER_ID = 'MBR' AND Status = 1")), 1);
    // The flags are joined into one string, so a single comparison covers the 21 of them and a
    // failure shows the position of the odd one. A NULL would add nothing and make the string too
    // short.
    QString rights;
    for (const char* flag : {"MAINTAIN_ORDERS", "MAINTAIN_RETURNS", "CREDIT_HOLD_OVERRIDE", "MAINTAIN_CUSTOMERS", "MAINTAIN_CUST_REG",
                             "MAINTAIN_PURCHASES", "MAINTAIN_SUPPLIERS", "MAINTAIN_SUPP_REG", "MAINTAIN_STK_MOVES",
                             "MAINTAIN_STK_VALUE", "MAINTAIN_STK_COUNT", "MAINTAIN_PRODUCTS", "MAINTAIN_SO_PRICES",
                             "MAINTAIN_PO_PRICES", "MAINTAIN_PROD_GRPS", "MAINTAIN_PICK_GRPS", "MAINTAIN_BUYERS",
                             "MAINTAIN_WAREHOUSES", "MAINTAIN_CONTROL", "MAINTAIN_FREIGHT", "MAINTAIN_PRICE_BANDS"})
        rights += db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE User_Id = 21").arg(QLatin1String(flag), table("KVN.Users"))).toString();
    EXPECT_EQ(rights, QString(21, u'0'));
    EXPECT_EQ(count("KVN.PO_Buyers", QStringLiteral("User_Id = 21")), 0) << "no buyer in users mode";
    EXPECT_EQ(cachedUsers(QStringLiteral("User_Id = 21")), 1) << "the cache is read again";
    const QStringList trace = session->core().traceLines();
    EXPECT_FALSE(trace.filter(QStringLiteral("*Begin Transaction at ")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("*Commit Transaction at ")).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The very first user of an empty table gets 1.
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("KVN.Users")));
    // Forgets the calls of the first registration, so that the list compared below holds the
    // second one's alone.
    opener->calls.clear();
    ASSERT_TRUE(make());
    choose(QStringLiteral("TFI"));
    w->cmdOK_Click();
    flush();
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(1)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id = 1 AND QLA_USER_ID = 'TFI'")), 1);
}

TEST_P(UsersListTest, BuyersModeAddsTheBuyerOfTheChosenUserAndNoUser)
{
    session->SignIn(JBE, 2); // right 16, not the administration right
    ASSERT_TRUE(make("frmPOBuyers"));
    const int usersBefore = count("KVN.Users", QStringLiteral("1 = 1"));
    // The row is looked up by User_Id because Katrin Mahler is listed twice, as 2 and as 6, and
    // her accounting id would not tell the two apart.
    const int row = int(column("LDX_User_Id").indexOf(QStringLiteral("6")));
    ASSERT_GE(row, 0);
    w->fgData->setRow(row + w->fgData->fixedRows());
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(opener->calls, (QStringList{"PopulateBuyers(6)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("1 = 1")), usersBefore);
    EXPECT_EQ(count("KVN.PO_Buyers", QStringLiteral("Company = '001' AND User_Id = 6 AND PO_Limit = 0 AND Status = 1")), 1);
    EXPECT_EQ(count("KVN.PO_Buyers", QStringLiteral("User_Id = 6 AND Telephone IS NULL AND Email IS NULL")), 1);
    // Read without a forced refresh, so the new buyer can only be found if the window refreshed
    // the cache itself.
    ado::RecordsetPtr buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
    buyers->setFilter(QStringLiteral("User_Id = 6"));
    EXPECT_EQ(buyers->RecordCount(), 1) << "the cache is read again";
}

TEST_P(UsersListTest, AFailedRegistrationLeavesNothingAndTheRetrySucceeds)
{
    ASSERT_TRUE(make());
    choose(QStringLiteral("OWA"));
    // Throws at the last step before the commit, when the work of the transaction has been done,
    // so the checks below prove that it was rolled back.
    w->SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("Commit refused"));
    });
    w->cmdOK_Click();
    flush();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Unable to import Users from QLA.\r\n\r\n%1: Commit refused").arg(LdxError::GeneralError));
    EXPECT_EQ(answers.asked.back().style & 0x70, 48);
    EXPECT_EQ(count("KVN.Users", QStringLiteral("QLA_USER_ID = 'OWA'")), 0);
    EXPECT_EQ(cachedUsers(QStringLiteral("QLA_USER_ID = 'OWA'")), 0);
    EXPECT_FALSE(session->core().cn().inTransaction());
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("*Rollback Transaction at ")).isEmpty());
    ASSERT_FALSE(w.isNull()) << "the window stays";
    EXPECT_TRUE(w->isEnabled());
    // The id must be back at 0, or closing the window would report a registration that did not
    // happen.
    EXPECT_EQ(w->UserId(), 0);
    EXPECT_TRUE(opener->calls.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is popped";
    // The retry.
    w->SetTransactionHook({});
    w->cmdOK_Click();
    flush();
    // The count is still 1: that is the message of the failed attempt, and the retry asked
    // nothing. The number 21 is given out again because the rollback left no row with it.
    EXPECT_EQ(answers.asked.size(), 1u) << lastPrompt().toStdString();
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(21)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("QLA_USER_ID = 'OWA' AND User_Id = 21")), 1);

    // Closed after a failed registration: 0.
    opener->calls.clear();
    ASSERT_TRUE(make());
    // This time the failure comes before the transaction has begun. The window must stay open here
    // too, and closing it then reports 0.
    w->SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeBegin)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("No begin"));
    });
    w->cmdOK_Click();
    ASSERT_FALSE(w.isNull());
    w->close();
    flush();
    EXPECT_EQ(opener->calls, QStringList{"PopupHidden(0)"});
}

TEST_P(UsersListTest, AFailingCallBackIsAListErrorAndTheRegistrationStays)
{
    opener->failPopulate = true;
    ASSERT_TRUE(make());
    choose(QStringLiteral("HSC"));
    w->cmdOK_Click();
    flush();
    ASSERT_EQ(answers.asked.size(), 1u);
    // The message speaks of the list and not of the import, because the row is already committed
    // when the opener's call-back fails. The window therefore still closes with -1 and the row
    // stays.
    EXPECT_EQ(lastPrompt(), QStringLiteral("Unable to display Users list.\r\n\r\n%1: Grid gone").arg(LdxError::GeneralError));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("QLA_USER_ID = 'HSC'")), 1);
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(21)", "PopupHidden(-1)"}));
    EXPECT_TRUE(w.isNull());
}

TEST_P(UsersListTest, WithoutTheModesRightNothingIsListedOrWritten)
{
    // Each case signs in a user who lacks the right of the mode opened. JBE is refused for users
    // here but may add buyers in the test above, so the two modes ask for different rights.
    struct Case {
        int user, type;
        const char* opener;
    } refusedAtLoad[] = {{JBE, 2, "frmUserSecurity"}, {KMA, 2, "frmPOBuyers"}, {LHO, 3, "frmPOBuyers"}};
    for (const Case& c : refusedAtLoad) {
        SCOPED_TRACE(c.opener);
        session->SignIn(c.user, c.type);
        answers.asked.clear();
        EXPECT_EQ(make(c.opener), nullptr);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QStringLiteral("You do not have the right to make this change."));
    }
    // Withdrawn while the window is open: OK refuses.
    session->SignIn(ADM, 1);
    opener->calls.clear();
    ASSERT_TRUE(make());
    choose(QStringLiteral("TFI"));
    // Changes the signed-in user behind the open window. The check made at load no longer holds,
    // so OK has to check the right again before it writes.
    session->SignIn(JBE, 2);
    answers.asked.clear();
    w->cmdOK_Click();
    // Run before the window is tested, since a window that had wrongly closed itself would be gone
    // only after this.
    flush();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("You do not have the right to make this change."));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("QLA_USER_ID = 'TFI'")), 0);
    EXPECT_FALSE(w.isNull());
    EXPECT_TRUE(opener->calls.isEmpty());
}

TEST_P(UsersListTest, HeaderClicksSortTheListAndDoNotRegister)
{
    ASSERT_TRUE(make());
    const int nameCol = w->fgData->colIndex(QStringLiteral("QLA_USER_NAME"));
    const int userCol = w->fgData->colIndex(QStringLiteral("QLA_USER_ID"));
    int order = 1;
    // The signal is sent directly in place of a click. The list starts ascending by name, so
    // choosing the same column again turns it to descending.
    emit w->fgData->beforeSort(nameCol, order);
    EXPECT_EQ(names().first(), QStringLiteral("Xaver Cord")) << "name descending";
    EXPECT_EQ(w->ListGrid->SortOrder(), 2);
    const QStringList ascending{"HSC", "MBR", "OWA", "TFI", "XCO"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // A newly chosen column starts ascending, whatever the order of the previous one, and each
    // further click on it reverses the order.
    for (const QStringList& expected : {ascending, descending, ascending}) {
        emit w->fgData->beforeSort(userCol, order);
        EXPECT_EQ(column("QLA_USER_ID"), expected);
        EXPECT_EQ(w->ListGrid->SortCol(), userCol);
    }
    // A double click on the header row registers nobody; on a data row it is OK.
    QHeaderView* header = w->fgData->horizontalHeader();
    // The point lies 5 pixels inside the name column's header section, wherever the column widths
    // put it.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(nameCol) + 5, 5));
    flush();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(opener->calls.isEmpty());
    EXPECT_EQ(count("KVN.Users", QStringLiteral("Company = '001' AND QLA_USER_ID IN ('HSC', 'MBR', 'OWA', 'TFI', 'XCO')")), 0);
    // Model row 0 is the first data row, as the model does not count the header, unlike the row
    // numbers of setRow.
    const QRect cell = w->fgData->visualRect(w->fgData->model()->index(0, nameCol));
    QTest::mouseDClick(w->fgData->viewport(), Qt::LeftButton, {}, cell.center());
    flush();
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(21)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id = 21 AND QLA_USER_ID = 'HSC'")), 1) << "the first row, ascending by user";
}

TEST_P(UsersListTest, CancelAndTheCloseBoxCallBackWithZero)
{
    ASSERT_TRUE(make());
    w->cmdCancel_Click();
    flush();
    EXPECT_TRUE(w.isNull());
    ASSERT_TRUE(make());
    // Escape has to take the same way out as the Cancel button and the close box, so the opener
    // gets one PopupHidden(0) for each.
    QTest::keyClick(w, Qt::Key_Escape);
    flush();
    EXPECT_TRUE(w.isNull());
    ASSERT_TRUE(make());
    w->close();
    flush();
    EXPECT_EQ(opener->calls, (QStringList{"PopupHidden(0)", "PopupHidden(0)", "PopupHidden(0)"}));
    // Ids above 20 could only come from a registration, since 20 is the highest one set up.
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id > 20")), 0);
    EXPECT_TRUE(opener->isEnabled());
}

TEST_P(UsersListTest, SizesComeFromTheGridMetrics)
{
    ASSERT_TRUE(make());
    int columns = 0;
    // Adds up the visible columns in twips, at 15 twips to the pixel. The hidden id column takes
    // no room and must not count.
    for (int c = 0; c < w->fgData->cols(); ++c)
        if (!w->fgData->colHidden(c))
            columns += w->fgData->colWidth(c) * 15;
    EXPECT_GE(w->fgData->colWidth(w->fgData->colIndex(QStringLiteral("QLA_USER_NAME"))) * 15, 2400);
    // The 240 twips are 16 pixels, the margin of 8 pixels on the left and on the right of the
    // grid.
    EXPECT_EQ(w->MinWidthTwips(), columns + 2 * modAppPublic::GetEdgeWidth() + modAppPublic::GetVScrollWidth() + 240);
    const int rowHeight = w->fgData->rowHeight(0) * 15;
    EXPECT_EQ(w->MinHeightTwips(), 735 + 6 * rowHeight + 2 * modAppPublic::GetEdgeHeight());
    // Adding 7 before dividing by 15 rounds to the nearest pixel: 3007 twips give 200 and 3008
    // give 201.
    EXPECT_EQ(w->minimumWidth(), (w->MinWidthTwips() + 7) / 15);
    EXPECT_EQ(w->width(), w->minimumWidth());
    // The height follows the number of rows, header included. The tolerance of 15 twips allows for
    // one pixel of rounding.
    EXPECT_NEAR(w->height() * 15,
                735 + rowHeight * w->fgData->rows() + 2 * modAppPublic::GetEdgeHeight() + modAppPublic::GetHScrollHeight(), 15);
    // Buttons at the bottom right, the grid above them.
    EXPECT_EQ(w->cmdCancel->geometry().right() + 1, w->width() - 8);
    EXPECT_EQ(w->cmdOK->geometry().right() + 1, w->cmdCancel->x() - 8);
    EXPECT_EQ(w->fgData->geometry().bottom() + 1, w->cmdOK->y() - 8);
    // Smaller than the minimum: it snaps back.
    w->resize(50, 50);
    EXPECT_GE(w->width(), w->minimumWidth());
    EXPECT_GE(w->height(), w->minimumHeight());
}

TEST_P(UsersListTest, ALongListIsAsHighAsTheMainWindowAndScrolls)
{
    // The numbers are written in base 36 so that 120 of them fit in two characters: 0 gives Z00,
    // 35 gives Z0Z and 119 gives Z3B. The ids stay three characters long and distinct.
    for (int i = 0; i < 120; ++i)
        accountingUser(QStringLiteral("Z%1").arg(i, 2, 36, QChar(u'0')).toUpper().toLatin1().constData(),
                       QStringLiteral("Zoe %1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData());
    mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    // The opener becomes a window of its own that belongs to the main window, which is why
    // TearDown has to delete it first.
    opener->setParent(mdi.get(), Qt::Window);
    ASSERT_TRUE(make());
    ASSERT_GT(w->fgData->rows(), 120);
    QMdiArea* area = modAppPublic::MdiArea();
    ASSERT_NE(area, nullptr);
    // With 125 users the height wanted by the rows is cut to what the main window's area can show,
    // but never below the minimum.
    EXPECT_LE(w->height(), area->viewport()->height());
    EXPECT_GE(w->height(), w->minimumHeight());
}

TEST_P(UsersListTest, TwoRegistrationsAtOnceGetDistinctNumbers)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the whole file for the writer";
    ASSERT_TRUE(make());
    choose(QStringLiteral("TFI"));
    std::thread other;
    ldxtest::TestDatabase* database = &db();
    const QString users = table("KVN.Users");
    // The hook runs inside cmdOK_Click, on this thread, while the transaction is still open.
    w->SetTransactionHook([&](clsTransactionGuard::Step s) {
        if (s != clsTransactionGuard::BeforeCommit)
            return;
        // The window holds the lock and has its row: another registration
        // of the same kind waits for it.
        other = std::thread([database, users] {
            // A Qt database connection may be used only in the thread that created it, so the
            // thread opens its own.
            const QString name = database->openQtConnection(QStringLiteral("other-registration"));
            {
                QSqlDatabase cn = QSqlDatabase::database(name);
                QSqlQuery q(cn);
                q.exec(QStringLiteral("BEGIN"));
                // This lock mode conflicts with itself, so one registration at a time gets past
                // this point while plain reads go on. The statement waits until the window has
                // committed.
                q.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(users));
                // The maximum is read after the lock is granted, so it already includes the
                // window's 21 and the result is 22.
                q.exec(QStringLiteral("INSERT INTO %1 (User_Id, Company, QLA_USER_ID, Status) "
                                      "SELECT MAX(User_Id) + 1, '001', 'MBR', 1 FROM %1").arg(users));
                q.exec(QStringLiteral("COMMIT"));
            }
            // The connection object and the query must be gone before the connection is removed,
            // or Qt warns that it is still in use. The inner block ends their lives in time.
            QSqlDatabase::removeDatabase(name);
        });
        // Holds the commit back until the other session is really waiting for this one. Without it
        // the thread might start too late and the two registrations would simply follow each
        // other.
        EXPECT_TRUE(ldxtest::WaitForLockWaiter(*database, ldxtest::BackendPid(session->core().cn().database())));
    });
    w->cmdOK_Click();
    // Joined after the click, because the other thread can finish only once the window has
    // committed, and before the counts, which need its row.
    other.join();
    flush();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(opener->calls, (QStringList{"PopulateUsers(21)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id = 21 AND QLA_USER_ID = 'TFI'")), 1);
    EXPECT_EQ(count("KVN.Users", QStringLiteral("User_Id = 22 AND QLA_USER_ID = 'MBR'")), 1);
}

TEST_P(UsersListTest, ABuyerRegistrationWaitsForTheUserRowsLock)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the whole file for the writer";
    ASSERT_TRUE(make("frmPOBuyers"));
    const int row = int(column("LDX_User_Id").indexOf(QStringLiteral("2")));
    ASSERT_GE(row, 0);
    w->fgData->setRow(row + w->fgData->fixedRows());
    // Another administrator removes user 2 and holds its row meanwhile.
    ldxtest::TestDatabase* database = &db();
    const QString users = table("KVN.Users");
    // Tells this thread that the row lock is held, so OK is not pressed before there is something
    // to wait for.
    QSemaphore locked;
    std::atomic<bool> waited = false;
    std::thread other([database, users, &locked, &waited] {
        const QString name = database->openQtConnection(QStringLiteral("other-removal"));
        // A second connection watches for the waiter, apart from the transaction that holds the
        // row.
        const QString watch = database->openQtConnection(QStringLiteral("other-watch"));
        {
            QSqlDatabase cn = QSqlDatabase::database(name);
            QSqlQuery q(cn);
            q.exec(QStringLiteral("BEGIN"));
            // FOR UPDATE locks the row of user 2 until the COMMIT below, so a registration that
            // needs this row stops there.
            q.exec(QStringLiteral("SELECT User_Id FROM %1 WHERE User_Id = 2 FOR UPDATE").arg(users));
            const qint64 holder = ldxtest::BackendPid(cn);
            locked.release();
            // The removal goes on only after the registration has been seen waiting, or the helper
            // has given up. The result is kept for the check after the join.
            waited = ldxtest::WaitForLockWaiter(QSqlDatabase::database(watch), holder);
            q.exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE User_Id = 2").arg(users));
            q.exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(name);
        QSqlDatabase::removeDatabase(watch);
    });
    locked.acquire();
    // Blocks this thread until the other one commits, so the removal has to run on a thread of its
    // own.
    w->cmdOK_Click();
    other.join();
    flush();
    EXPECT_TRUE(waited) << "the registration waited for the row";
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // The buyer is still added although the user was removed meanwhile, which fits the list: it
    // offers removed users too.
    EXPECT_EQ(opener->calls, (QStringList{"PopulateBuyers(2)", "PopupHidden(-1)"}));
    EXPECT_EQ(count("KVN.PO_Buyers", QStringLiteral("Company = '001' AND User_Id = 2")), 1);
}

TEST_P(UsersListTest, UsersListScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    // On the demo's own accounting users.
    opener = std::make_unique<Opener>(QStringLiteral("frmUserSecurity"));
    // The old session is ended before the new one is built, so the two never exist together. The
    // new one starts without the rows added in SetUp, and the sign-in and registration are
    // repeated for it.
    session.reset();
    session = std::make_unique<shelltest::MainWindowSession>(GetParam());
    session->SignIn(ADM, 1);
    modAdminForms::RegisterAdminForms();
    ASSERT_TRUE(make());
    // Row 0 is the header, so 2 is the second user. The selection is moved there to show in the
    // picture.
    w->fgData->setRow(2);
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("admin/users-list.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(UsersListTest);

} // namespace

#include "test_frmUsersList.moc"
