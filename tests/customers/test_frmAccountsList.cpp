// Registering accounting accounts as customers or suppliers, driven through
// the window's members, the scripted answerer and an opener that records
// its call-backs, on a demo database whose company 001 gets a fixture of
// accounting accounts of its own.

#include "FakeWindow.h"
#include "DemoUsers.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "customers/frmAccountsList.h"
#include "customers/modCustomerForms.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

using ldxtest::Backend;

using namespace ldxtest::demo_users;

// Records the refresh calls in the same list in which FakeWindow notes PopupHidden, so a test can
// compare the calls and their order in one step. Q_INVOKABLE makes the methods callable by name
// through the meta-object. Q_OBJECT in a source file needs the moc include at the end of the file.
class Opener : public ldxtest::FakeWindow {
    Q_OBJECT
public:
    Q_INVOKABLE void PopulateCustomers(const QString& Account, bool Refresh)
    {
        calls << QStringLiteral("PopulateCustomers(%1, %2)").arg(Account, Refresh ? u"True" : u"False");
    }
    Q_INVOKABLE void PopulateSuppliers(const QString& Account, bool Refresh)
    {
        calls << QStringLiteral("PopulateSuppliers(%1, %2)").arg(Account, Refresh ? u"True" : u"False");
    }
};

// Holds a signed-in session, an opener and the window under test. Tests tick rows and press the
// buttons through the window's members, then look at the database, the trace, the recorded
// messages and the opener's calls.
class AccountsListTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The session comes first, because the statements below and the windows all work on its
        // database.
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        // Company 001's accounts are the fixture's alone; subledgers 1 and 3
        // hold customers, 7 suppliers.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE G01_DBKey LIKE '001%' AND G01_DBKey <> '001000000000'").arg(table("VOLMAR.KRTG01")));
        db().exec(QStringLiteral("UPDATE %1 SET Ledger3_Cust_Supp = 1 WHERE Company = '001'").arg(table("KVN.Control")));
        modGetRS::GetRS(QStringLiteral("Control"), true);
        addAccounts("0011", 12);          // subledger 1: offered
        addAccounts("0013", 8);           // subledger 3: offered
        // This account and the next four each break one condition for being offered: already a
        // customer, status 2, a key ending in 01, company 002, and a subledger that is not marked.
        // The key holds company, account and suffix, so 001110002000 is company 001, account
        // 1100020 and 00.
        account("001110002000", "Registered Ltd", 1);
        db().exec(QStringLiteral("INSERT INTO %1 (Company, Account, Price_Band) VALUES ('001', '1100020', 'B')").arg(table("KVN.Customers")));
        account("001110002100", "Inactive GmbH", 2);
        account("001110002201", "Sub-account 01", 1);   // key not ending in "00"
        account("002110002300", "Other Company AG", 1); // company 002
        account("001510000100", "Unmarked Ledger KG", 1);
        account("001710000100", "Supplier One", 1);
        account("001710000200", "Supplier Two", 1);
        opener = std::make_unique<Opener>();
        opener->setObjectName(QStringLiteral("frmCustomerData"));
    }
    // The pop-up goes before its opener, and the session with the database goes last. If the
    // window has already closed itself, w is null and the delete does nothing.
    void TearDown() override
    {
        delete w.data();
        opener.reset();
        mdi.reset();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QLatin1String(name)); }
    void account(const char* key, const char* name, int status)
    {
        db().insertRow(QStringLiteral("VOLMAR.KRTG01"), {{QStringLiteral("G01_DBKey"), QLatin1String(key)},
                                                          {QStringLiteral("Account_Name"), QString::fromUtf8(name)},
                                                          {QStringLiteral("Status"), status}});
    }
    // Accounts <prefix>00001 ... named "Account <prefix> nn", active.
    void addAccounts(const char* prefix, int count, int from = 1)
    {
        // The number is padded to six digits: prefix 0011 and 1 give the key 001100000100, which
        // is account 1000001 of company 001, named "Account 1 01". The two-digit number in the
        // name keeps name order equal to number order up to 99.
        for (int i = from; i < from + count; ++i)
            account(QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(i, 6, 10, QChar(u'0')).arg(QStringLiteral("00")).toLatin1(),
                    QStringLiteral("Account %1 %2").arg(QLatin1String(prefix).mid(3)).arg(i, 2, 10, QChar(u'0')).toUtf8(), 1);
    }
    // Goes through the opener's three steps: create, load with the kind of account, show. Null
    // comes back when loading refuses, which happens when there is nothing to offer. The result is
    // also kept in w, which the other helpers read, so call this before them.
    frmAccountsList* make(bool suppliers = false)
    {
        w = qobject_cast<frmAccountsList*>(modPopups::NewPopup(QStringLiteral("frmAccountsList"), opener.get()));
        if (!w)
            return nullptr;
        if (!modPopups::LoadPopup(w, {suppliers}))
            return nullptr;
        modPopups::ShowPopup(w);
        QApplication::processEvents();
        return w;
    }
    // Reads the text as the grid displays it, with a dot after the subledger, such as 1.000001.
    // Use accountAt for the stored form 1000001.
    QStringList shownAccounts() const
    {
        QStringList out;
        const int c = w->fgData->colIndex(QStringLiteral("Account"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textDisplay(r, c);
        return out;
    }
    // The account of the n-th data row (from 0) as stored.
    QString accountAt(int n) const { return QString(shownAccounts().at(n)).remove(u'.'); }
    QStringList names() const
    {
        QStringList out;
        const int c = w->fgData->colIndex(QStringLiteral("Account_Name"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c);
        return out;
    }
    // Row 0 is the header, so this selects data rows 0 to count - 1 in accountAt's counting. The
    // last ticked account is accountAt(count - 1).
    void tick(int count)
    {
        for (int r = 1; r <= count; ++r)
            w->fgData->setIsSelected(r, true);
    }
    int registered(const char* tableName = "KVN.Customers")
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(table(tableName))).toInt();
    }
    // The trace keeps growing during a session, so a test notes the size beforehand and looks only
    // at what follows.
    QStringList insertsTraced() const
    {
        return session->core().traceLines().filter(QStringLiteral("Execute SQL: Insert Into"));
    }
    // Needed by the tests that read the status panel. The other tests run without a main window,
    // which the pop-up must also manage.
    void withMainWindow()
    {
        modCustomerForms::RegisterCustomerForms();
        mdi = std::make_unique<frmMDI>();
        mdi->Load();
        mdi->Show();
    }
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }

    // Declared first among the members and so destroyed last, after the windows that use its
    // database.
    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<Opener> opener;
    std::unique_ptr<frmMDI> mdi;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the window is deleted, which is how the tests see that it has
    // closed. Don't use it after OK or Cancel without a new make().
    QPointer<frmAccountsList> w;
    int customersBefore = 16; // the demo's 15 registered customers of 001 and the fixture's one
};

TEST_P(AccountsListTest, OffersTheActiveUnregisteredAccountsOfTheMarkedSubledgersByName)
{
    modCustomerForms::RegisterCustomerForms();
    ASSERT_TRUE(make());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("QLA Customers"));
    ASSERT_EQ(w->fgData->rows(), 21) << "12 + 8 accounts and the header";
    EXPECT_EQ(w->fgData->textMatrix(0, 0), QStringLiteral("Customer"));
    EXPECT_EQ(w->fgData->textMatrix(0, 1), QStringLiteral("Account"));
    EXPECT_EQ(names().first(), QStringLiteral("Account 1 01"));
    EXPECT_EQ(names().last(), QStringLiteral("Account 3 08"));
    EXPECT_EQ(shownAccounts().first(), QStringLiteral("1.000001"));
    for (const QString& a : shownAccounts())
        EXPECT_TRUE(a.startsWith(u'1') || a.startsWith(u'3')) << a.toStdString();
    EXPECT_FALSE(shownAccounts().contains(QStringLiteral("1.100020"))) << "registered";
    EXPECT_FALSE(shownAccounts().contains(QStringLiteral("1.100021"))) << "inactive";
    EXPECT_FALSE(shownAccounts().contains(QStringLiteral("1.100022"))) << "key not ending in 00";
    EXPECT_FALSE(shownAccounts().contains(QStringLiteral("1.100023"))) << "company 002";
    EXPECT_EQ(w->ListGrid->SortCol(), 0);
    EXPECT_EQ(w->ListGrid->SortOrder(), 1);
    // Column widths are in pixels and one pixel is 15 twips, so 2400 twips are 160 pixels.
    EXPECT_GE(w->fgData->colWidth(0) * 15, 2400);
    EXPECT_GT(w->MinWidthTwips(), (w->fgData->colWidth(0) + w->fgData->colWidth(1)) * 15);
    // Adding 7 before the division rounds to the nearest pixel: 2407 twips give 160 and 2408 give
    // 161.
    EXPECT_EQ(w->minimumWidth(), (w->MinWidthTwips() + 7) / 15);
    EXPECT_TRUE(w->ExtendSelection()) << "list box";
    EXPECT_FALSE(opener->isEnabled()) << "the opener waits";
    // Header clicks: the name column descending, then the account ascending.
    int order = 1;
    // The list is already sorted by this column ascending, so a click on it turns the order round.
    // A click on the other column starts ascending.
    emit w->fgData->beforeSort(0, order);
    EXPECT_EQ(names().first(), QStringLiteral("Account 3 08"));
    emit w->fgData->beforeSort(1, order);
    EXPECT_EQ(shownAccounts().first(), QStringLiteral("1.000001"));
    EXPECT_EQ(shownAccounts().last(), QStringLiteral("3.000008"));
    EXPECT_EQ(w->ListGrid->SortCol(), 1);
    // The statement in the trace binds the key pattern.
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("G01_DBKey Like ?")).isEmpty());
    // Suppliers: the suppliers' table and its subledger.
    delete w.data();
    // The same opener is used again for the suppliers, so its record is emptied once the first
    // window is gone.
    opener->calls.clear();
    ASSERT_TRUE(make(true));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("QLA Suppliers"));
    EXPECT_EQ(w->fgData->textMatrix(0, 0), QStringLiteral("Supplier"));
    EXPECT_EQ(shownAccounts(), (QStringList{"7.100001", "7.100002"}));
}

TEST_P(AccountsListTest, NothingToOfferShowsTheMessageAndLoadAnswersFalse)
{
    modCustomerForms::RegisterCustomerForms();
    struct Case {
        bool suppliers;
        const char* setup;
        const char* prompt;
    } cases[] = {
        {false, "UPDATE %1 SET Ledger1_Cust_Supp = 0, Ledger3_Cust_Supp = 0 WHERE Company = '001'",
         "There are no QLA Customers to register."},
        {true, "UPDATE %1 SET Ledger7_Cust_Supp = 0 WHERE Company = '001'", "There are no QLA Suppliers to register."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // The marks removed here stay removed for the next case. That does no harm, because the
        // second case looks at subledger 7 alone.
        db().exec(QString::fromLatin1(c.setup).arg(table("KVN.Control")));
        answers.asked.clear();
        EXPECT_EQ(make(c.suppliers), nullptr);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QLatin1String(c.prompt));
        // A refused window must not linger: it is deleted and the opener no longer holds it as its
        // pop-up.
        EXPECT_TRUE(w.isNull()) << "released";
        EXPECT_EQ(opener->PopupForm(), nullptr);
    }
}

TEST_P(AccountsListTest, RegistersTheTickedAccountsInBlocksOfTen)
{
    modCustomerForms::RegisterCustomerForms();
    // Numbering continues at 13, after the 12 accounts from SetUp, so no key is used twice: 12 + 3
    // + 8 = 23.
    addAccounts("0011", 3, 13); // 23 on offer
    // Progress is reported after each full block of ten, not after a shorter last one. 23 accounts
    // give three statements of 10, 10 and 3 rows but two texts, and a single account gives one
    // statement and no text.
    struct Case {
        int ticked;
        QStringList progress;
        std::vector<int> rowsPerStatement;
    } cases[] = {
        {10, {"10 / 10"}, {10}},
        {20, {"10 / 20", "20 / 20"}, {10, 10}},
        {23, {"10 / 23", "20 / 23"}, {10, 10, 3}},
        {1, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticked);
        // The fixture's accounts are unregistered again.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account LIKE '_0000__'").arg(table("KVN.Customers")));
        withMainWindow();
        opener->calls.clear();
        ASSERT_TRUE(make());
        QStringList progress;
        w->SetProgressHook([&progress](const QString& text) { progress << text; });
        const QStringList before = insertsTraced();
        tick(c.ticked);
        // Read before OK, because afterwards the window is gone and w is null.
        const QString lastAccount = accountAt(c.ticked - 1);
        w->cmdOK_Click();
        QApplication::processEvents();
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        // The last text is the empty one that clears the panel, so it is left out here and checked
        // on its own. With one account it is the only text.
        EXPECT_EQ(progress.mid(0, progress.size() - 1), c.progress);
        EXPECT_EQ(progress.last(), QString()) << "the status panel is cleared";
        EXPECT_EQ(mdi->StatusPanel(0)->text(), QString());
        const QStringList statements = insertsTraced().mid(before.size());
        ASSERT_EQ(size_t(statements.size()), c.rowsPerStatement.size());
        // The row pattern occurs once for each account in a statement, so counting it gives the
        // size of the block.
        for (size_t i = 0; i < c.rowsPerStatement.size(); ++i)
            EXPECT_EQ(statements.at(qsizetype(i)).count(QStringLiteral("(?, ?, 0, ?, 1)")), c.rowsPerStatement[i]);
        EXPECT_EQ(registered(), customersBefore + c.ticked);
        // The pattern fits accounts such as 1000001 but not the fixture's registered 1100020. The
        // delete at the start of each round uses it too, so customersBefore stays true in every
        // round.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Price_Band = 'A' "
                                             "AND Invoice_Copies = 0 AND Send_Auto_Emails = 1 AND Account LIKE '_0000__'")
                                  .arg(table("KVN.Customers")))
                      .toInt(),
                  c.ticked)
            << "the switch's band";
        // The opener is refreshed first, with the last ticked account, and is told that the pop-up
        // has closed after that.
        EXPECT_EQ(opener->calls, (QStringList{QStringLiteral("PopulateCustomers(%1, True)").arg(lastAccount),
                                              QStringLiteral("PopupHidden(0)")}));
        EXPECT_TRUE(w.isNull()) << "closed";
        EXPECT_TRUE(opener->isEnabled());
        mdi.reset();
    }
}

// OK with no selection is no error: a transaction is committed without an insert, the window
// closes and the opener is refreshed with an empty account.
TEST_P(AccountsListTest, NothingTickedCommitsAndCallsBackWithNoAccount)
{
    modCustomerForms::RegisterCustomerForms();
    ASSERT_TRUE(make());
    const QStringList before = insertsTraced();
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(insertsTraced().size(), before.size()) << "no statement";
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("*Commit Transaction at ")).isEmpty());
    EXPECT_EQ(opener->calls, (QStringList{"PopulateCustomers(, True)", "PopupHidden(0)"}));
    EXPECT_EQ(registered(), customersBefore);
}

TEST_P(AccountsListTest, SingleRowModeWritesBandAAndTheSwitchIsTakenAsTyped)
{
    modCustomerForms::RegisterCustomerForms();
    // The switch says something else, with an apostrophe.
    db().exec(QStringLiteral("UPDATE %1 SET Info = ? WHERE Company = '001' AND Property = 'Default Customer Price Band'")
                  .arg(table("KVN.Application")),
              {QStringLiteral("'")});
    modGetRS::GetRS(QStringLiteral("Application"), true);
    ASSERT_TRUE(make());
    w->fgData->setSelectionSetting(FlexGrid::SelectionByRow);
    // Whether the selection may be extended is decided again when the window is activated, so the
    // event is sent by hand after the mode has changed. sendEvent returns when the handler is
    // done, so the check can follow at once.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    EXPECT_FALSE(w->ExtendSelection()) << "off outside list-box mode";
    // In this mode the current row counts, not the ticks. Row 3 is the third data row under the
    // header, hence accountAt(2).
    w->fgData->setRow(3);
    const QString account = accountAt(2);
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // The switch now holds an apostrophe, so an A here shows that this mode does not use the
    // switch.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Price_Band FROM %1 WHERE Company = '001' AND Account = ?").arg(table("KVN.Customers")),
                          {account})
                  .toString(),
              QStringLiteral("A"));
    EXPECT_EQ(opener->calls, (QStringList{QStringLiteral("PopulateCustomers(%1, True)").arg(account), "PopupHidden(0)"}));
    // List mode takes the switch's text as typed.
    opener->calls.clear();
    // A new window is back in list mode, since the row mode was set on the previous one.
    ASSERT_TRUE(make());
    tick(2);
    const QString second = accountAt(1);
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // The single apostrophe must arrive in the table unchanged. Pasted into the insert it would
    // end the text early and break the statement.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Price_Band FROM %1 WHERE Company = '001' AND Account = ?").arg(table("KVN.Customers")),
                          {second})
                  .toString(),
              QStringLiteral("'"));
    // Without the switch row the band is empty (Null).
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Property = 'Default Customer Price Band'")
                  .arg(table("KVN.Application")));
    // The switch was deleted by a direct statement, so the cached Application rows are fetched
    // again before the window opens.
    modGetRS::GetRS(QStringLiteral("Application"), true);
    ASSERT_TRUE(make());
    tick(1);
    const QString first = accountAt(0);
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // Null is tested in SQL, because a Null and an empty text both give an empty string once
    // converted.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Account = ? AND Price_Band IS NULL")
                              .arg(table("KVN.Customers")),
                          {first})
                  .toInt(),
              1);
}

TEST_P(AccountsListTest, SuppliersAreRegisteredAndTheOpenerGetsMinusOne)
{
    modCustomerForms::RegisterCustomerForms();
    // This user can register suppliers, but is refused for customers in a later test.
    session->SignIn(JBE, 2); // suppliers' registration only
    opener->setObjectName(QStringLiteral("frmSuppliers"));
    ASSERT_TRUE(make(true));
    tick(2);
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Account IN ('7100001', '7100002')")
                              .arg(table("KVN.Suppliers")))
                  .toInt(),
              2);
    // The opener gets the last ticked account first. The closing value is -1 here, where the
    // customer cases pass 0.
    EXPECT_EQ(opener->calls, (QStringList{"PopulateSuppliers(7100002, True)", "PopupHidden(-1)"}));
    // Cancel and the close box write nothing and still call back with 0.
    opener->calls.clear();
    // Back to the first user, because the windows that follow offer customers again.
    session->SignIn(ADM, 1);
    ASSERT_TRUE(make());
    tick(1);
    // One row is ticked, so there is something that Cancel must not write. The opener gets the
    // closing call alone and no refresh.
    w->cmdCancel_Click();
    QApplication::processEvents();
    EXPECT_EQ(opener->calls, QStringList{"PopupHidden(0)"});
    ASSERT_TRUE(make());
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(opener->calls, (QStringList{"PopupHidden(0)", "PopupHidden(0)"}));
    EXPECT_EQ(registered(), customersBefore);
}

TEST_P(AccountsListTest, AKeyClashWithAnotherConnectionRegistersNothingAndKeepsTheWindow)
{
    modCustomerForms::RegisterCustomerForms();
    withMainWindow();
    ASSERT_TRUE(make());
    QStringList progress;
    w->SetProgressHook([&progress](const QString& text) { progress << text; });
    // Twelve accounts make two statements. The first ten rows go in, and the second statement,
    // with the last two, meets the clash.
    tick(12);
    // Another user registers the twelfth account meanwhile.
    auto other = session->core().openOther();
    // The row is written after the list was filled, so the window still offers an account that has
    // become a customer.
    other->Execute(QStringLiteral("INSERT INTO KVN.Customers (Company, Account, Price_Band) VALUES ('001', '%1', 'C')")
                       .arg(accountAt(11)));
    w->cmdOK_Click();
    QApplication::processEvents();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to import Accounts from QLA.\r\n\r\n"))) << lastPrompt().toStdString();
    EXPECT_EQ(answers.asked.back().style & 0x70, 48);
    // The ten rows of the first statement must disappear as well, so both blocks belong to one
    // transaction. 16 customers before plus the other user's row make 17.
    EXPECT_EQ(registered(), customersBefore + 1) << "only the other user's row";
    EXPECT_FALSE(session->core().cn().inTransaction());
    EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("*Rollback Transaction at ")).isEmpty());
    ASSERT_FALSE(w.isNull()) << "the window stays";
    EXPECT_TRUE(w->isEnabled());
    // The first block was reported before the second failed. No empty text follows, because the
    // panel is cleared only after success.
    EXPECT_EQ(progress, QStringList{"10 / 12"});
    EXPECT_EQ(mdi->StatusPanel(0)->text(), QStringLiteral("10 / 12")) << "the last progress text stays";
    EXPECT_TRUE(opener->calls.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is gone";
}

TEST_P(AccountsListTest, ALongListWithoutAMainWindowScrollsInsteadOfGrowingPastTheScreen)
{
    modCustomerForms::RegisterCustomerForms();
    addAccounts("0011", 300, 13);
    ASSERT_NE(make(), nullptr);
    // The demo's registered customers among the new numbers are not offered.
    const int offered = w->fgData->rows() - w->fgData->fixedRows();
    // The fixture has 12 + 300 + 8 = 320 accounts here. A few are missing because the demo already
    // has them as customers, but more than 300 must remain.
    ASSERT_GT(offered, 300);
    const int screen = w->screen()->availableGeometry().height();
    // A precondition, not a result: on a screen tall enough for all the rows the height check
    // below would prove nothing.
    ASSERT_LT(screen, offered * w->fgData->rowHeight(w->fgData->fixedRows())) << "the list must be longer than the screen";
    EXPECT_LE(w->height(), screen);
    EXPECT_GE(w->height(), w->minimumHeight());
}

TEST_P(AccountsListTest, WithoutTheRegistrationRightOKRefuses)
{
    modCustomerForms::RegisterCustomerForms();
    // Each user is paired with the kind of account that user may not register.
    struct Case {
        int user;
        bool suppliers;
        const char* table;
    } cases[] = {{JBE, false, "KVN.Customers"}, {KMA, true, "KVN.Suppliers"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        session->SignIn(c.user, 2);
        answers.asked.clear();
        opener->calls.clear();
        const int before = registered(c.table);
        // The window opens and lists accounts without the right. The right is checked when OK is
        // pressed, so the refusal comes after the ticking.
        ASSERT_TRUE(make(c.suppliers));
        tick(1);
        w->cmdOK_Click();
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right to make this change.")));
        EXPECT_EQ(registered(c.table), before);
        // After the refusal the window stays open and the opener hears nothing, so the user can
        // still cancel.
        EXPECT_FALSE(w.isNull());
        EXPECT_TRUE(opener->calls.isEmpty());
        // A refused window does not close itself. It is removed here, so that the next case starts
        // with an opener that has no pop-up.
        delete w.data();
    }
}

// Needs no database or window, because both functions are static and work on text alone.
TEST(AccountsListText, AccountFromTheGridTextAndTheStatement)
{
    EXPECT_EQ(frmAccountsList::AccountOf(QStringLiteral("1.234567")), QStringLiteral("1234567"));
    EXPECT_EQ(frmAccountsList::AccountOf(QStringLiteral("1234567")), QStringLiteral("1234567"));
    const QString customers = frmAccountsList::AccountsSQL(false, QStringLiteral("(1, 7)"));
    // The subledgers come in as a list of numbers and must leave as quoted texts, because they are
    // compared with a character of the key.
    EXPECT_TRUE(customers.contains(QStringLiteral("In ('1', '7')")));
    EXPECT_TRUE(customers.contains(QStringLiteral(".Customers ON Customers.Account = Substr(G01.G01_DBKEY, 4, 7)")));
    // The two statements are built from one function, so each must be free of the other kind's
    // table.
    EXPECT_FALSE(customers.contains(QStringLiteral("Suppliers")));
    const QString suppliers = frmAccountsList::AccountsSQL(true, QStringLiteral("(-1)"));
    EXPECT_TRUE(suppliers.contains(QStringLiteral("In ('-1')")));
    EXPECT_TRUE(suppliers.contains(QStringLiteral("Suppliers.Company as LDXCompany")));
    EXPECT_FALSE(suppliers.contains(QStringLiteral("Customers")));
}

TEST_P(AccountsListTest, AccountsListScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    // On the demo's own accounts.
    opener = std::make_unique<Opener>();
    // The old session is released before the new one is made. A plain assignment would create the
    // second while the first still exists.
    session.reset();
    session = std::make_unique<shelltest::MainWindowSession>(GetParam());
    session->SignIn(ADM, 1);
    modCustomerForms::RegisterCustomerForms();
    ASSERT_TRUE(make());
    tick(2);
    QApplication::processEvents();
    // The function answers with an error text, so an empty result means that the picture was
    // saved.
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("customers/accounts-list.png")), QString());
}

// Runs the parameterised tests for the backends. AccountsListText above has no parameter and runs
// once.
LDX_INSTANTIATE_ON_BACKENDS(AccountsListTest);

} // namespace

#include "test_frmAccountsList.moc"
