// The Stock Accounts pop-up of a product group, driven offscreen through
// Load, its buttons and the scripted answerer on the demo database (group 1
// "Copy Paper" has accounts for 900, 901, 40 to 90 and 100).

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXRights.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProductGroupStkAccs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

// Each test runs once per backend on a signed-in session of its own. The form under test is held
// in w, questions it asks are answered and recorded by answers, and database access goes through
// the session. The form has to go before the session it reads from.
class StockAccountsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(1, 1);
        // The handler captures this, so TearDown has to replace it before the fixture is
        // destroyed.
        modAppPublic::SetBeepHandler([this] { ++beeps; });
        // Lists cached by an earlier test must not be served to this one, which has its own
        // session.
        modGetRS::ClearRecordsetCache();
    }
    void TearDown() override
    {
        // A test may already have deleted the form. The QPointer is then null and the delete does
        // nothing. The form goes first because it works on the session's database.
        delete w.data();
        modAppPublic::SetBeepHandler({});
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    // The test database supplies the name, so the same SQL text in the tests serves each backend.
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }
    // Creates, loads and shows the form the way its opener would. The pointer w is overwritten
    // without deleting an earlier form, so a test that opens several deletes each one before the
    // next call.
    frmProductGroupStkAccs& open(int group, const QString& name, bool enquiry = false)
    {
        w = new frmProductGroupStkAccs;
        // As the opener hands them over.
        w->setParentForm(&opener);
        w->setBlnEnquiry(enquiry);
        w->setLockType(enquiry ? 1 : 4);
        const bool loaded = w->Load(group, name);
        EXPECT_TRUE(loaded) << lastPrompt().toStdString();
        // Load reports failure just by its result and perhaps a prompt. Calling the reading step
        // directly lets its LdxError through, so the test log names the cause.
        if (!loaded) {
            try {
                w->OpenStockAccounts();
            } catch (const LdxError& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
        }
        // The focus and visibility checks need a form that is shown and has had its pending events
        // handled.
        w->show();
        QApplication::processEvents();
        return *w;
    }
    FlexGrid& grid() const { return *w->fgData; }
    // Gives the text as displayed, not as stored, for the data rows below the fixed header rows.
    // The account 3100000 therefore comes back as 3.100000.
    QStringList column(const char* field) const
    {
        QStringList out;
        const int c = grid().colIndex(QLatin1String(field));
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            out << grid().textDisplay(r, c);
        return out;
    }
    // Usable in failure messages even when nothing has been asked; it is then empty.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Counts in the database itself, so a test can compare what is stored with what the grid
    // shows.
    qlonglong rows(int group) const
    {
        return session->db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Product_Group_Id = ?").arg(table("Product_Group_Stk_Accs")),
                                    {group}).toLongLong();
    }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answers;
    QWidget opener;
    // Turns null by itself when the form is deleted, which keeps TearDown from deleting it twice.
    QPointer<frmProductGroupStkAccs> w;
    int beeps = 0;
};

TEST_P(StockAccountsTest, ListsTheGroupsAccountsStockFirstWithNames)
{
    frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Stock Accounts"));
    EXPECT_EQ(f.txtGroup->text(), QStringLiteral("Copy Paper"));
    EXPECT_TRUE(f.txtGroup->isReadOnly());
    EXPECT_FALSE(f.LDXFormHeader->isVisible());
    // Types 900 and 901, the six from 40 to 90 in tens, and 100 make nine.
    EXPECT_EQ(grid().rows() - grid().fixedRows(), 9);
    const QStringList accounts = column("Stock_Account");
    EXPECT_EQ(accounts.at(0), QStringLiteral("3.100000")) << "900 first";
    EXPECT_EQ(accounts.at(1), QStringLiteral("5.100000")) << "then 901";
    EXPECT_EQ(column("Account_Name").at(0), QStringLiteral("Stock - Office Supplies"));
    // The entries below the list follow its current row, which is the first one after loading.
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Stock - Office Supplies"));
    // The movement types without goods received, 900 and 901 first.
    EXPECT_EQ(f.zqddTypes->Filter().toString(), QStringLiteral("Adjustment_Type_Id <> 10"));
    EXPECT_EQ(f.zqddTypes->Sort(), QStringLiteral("Sort,Adjustment_Type_Id"));
    // The form's filter and sort are applied to the same list of types here, to show that this
    // pair really puts 900 first; the two checks above compare only their text.
    ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));
    types->setFilter(QStringLiteral("Adjustment_Type_Id <> 10"));
    types->setSort(QStringLiteral("Sort,Adjustment_Type_Id"));
    types->MoveFirst();
    EXPECT_EQ(types->Fields(QStringLiteral("Adjustment_Type_Id")).Value().toInt(), 900);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(StockAccountsTest, GroupWithoutRowsOffersOnlyAdd)
{
    frmProductGroupStkAccs& f = open(7, QStringLiteral("Services"));
    // An empty list still has its fixed header rows, so the count is compared with those and not
    // with zero.
    EXPECT_EQ(grid().rows(), grid().fixedRows());
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    EXPECT_TRUE(f.cmdAdd->isDefault());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
}

TEST_P(StockAccountsTest, SaveChecksTypeAccountAndDuplicateAndFeedsTheCache)
{
    frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
    // The checks run in a fixed order and stop at the first problem: type, then account, then
    // duplicate. Each step below fills in just enough to reach the next message, and the form
    // stays in add mode in between.
    f.cmdAdd_Click();
    EXPECT_EQ(QApplication::focusWidget(), f.zqddTypes);
    EXPECT_FALSE(f.SaveStockAccount());
    EXPECT_TRUE(lastPrompt().startsWith(QLatin1String("Stock Movement Type is required")));
    f.zqddTypes->setBoundValue(900);
    EXPECT_FALSE(f.SaveStockAccount());
    EXPECT_TRUE(lastPrompt().startsWith(QLatin1String("Account is required")));
    // A valid account, as the later save shows, so the duplicate type is the one thing left to
    // refuse: group 1 already has a row for 900.
    f.txtAccount->setText(QStringLiteral("3110000"));
    EXPECT_FALSE(f.SaveStockAccount());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Account for this Stock Movement Type already exists."));
    EXPECT_EQ(QApplication::focusWidget(), f.zqddTypes);
    // Leaves add mode, so that Edit starts from the listed row and not from the refused entry.
    f.cmdCancel_Click();
    // Editing keeps the type; the new account reaches the postings at once.
    f.cmdEdit_Click();
    EXPECT_TRUE(f.zqddTypes->ReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), f.txtAccount);
    f.txtAccount->setText(QStringLiteral("3110000"));
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode) << lastPrompt().toStdString();
    // Filled in by the lookup with the group of the product, so one call checks both the account
    // and where it was found.
    int32_t group = 0;
    EXPECT_EQ(modLDX::GetStockAccount(900, QStringLiteral("PAP-A4-80"), group), QStringLiteral("3110000"));
    EXPECT_EQ(group, 1);
}

TEST_P(StockAccountsTest, AccountBoxPadsPastedDigitsWithOneBeep)
{
    frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
    f.cmdEdit_Click();
    f.txtAccount->clear();
    // Typed keys are filtered one by one: the x is dropped and the 3 is kept.
    QTest::keyClicks(f.txtAccount, QStringLiteral("x3"));
    EXPECT_EQ(f.txtAccount->text(), QStringLiteral("3"));
    // setText goes past the key filter, as pasting can, so the letter does get into the box.
    // Saving then has to clean it: 12a3 loses the a and is filled up with zeros to seven digits,
    // 0000123.
    f.txtAccount->setText(QStringLiteral("12a3"));
    EXPECT_FALSE(f.SaveStockAccount());
    EXPECT_EQ(f.txtAccount->text(), QStringLiteral("0000123"));
    // Counted from the start of the test, so the typed x and the cleaned text together give one
    // beep.
    EXPECT_EQ(beeps, 1);
    // The cleaned number is well formed but is no known account, so the save is still refused.
    EXPECT_EQ(lastPrompt(), QStringLiteral("Account is not a valid QLA Nominal Account."));
    f.cmdCancel_Click();
}

TEST_P(StockAccountsTest, ReadOnlyUseOffersOnlyExport)
{
    frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"), true);
    EXPECT_FALSE(f.cmdAdd->isEnabled());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    EXPECT_TRUE(f.cmdExport->isEnabled());
}

TEST_P(StockAccountsTest, DeletingTheLastRowLeavesTheListEmpty)
{
    // Leaves the 900 row alone in group 2, so a single delete empties the list. It has to run
    // before the form loads its rows.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Product_Group_Id = 2 AND Adjustment_Type_Id <> 900").arg(table("Product_Group_Stk_Accs")));
    frmProductGroupStkAccs& f = open(2, QStringLiteral("Envelopes and Mailing"));
    // The postings' view of the group's stock account before and after the delete.
    int32_t group = 0;
    // Asking before the delete matters: an answer kept from this call would show up as a stale
    // account in the second lookup.
    const QString before = modLDX::GetStockAccount(900, QStringLiteral("ENV-DL-1000"), group);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(group, 2);
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(rows(2), 0);
    EXPECT_EQ(modLDX::GetStockAccount(900, QStringLiteral("ENV-DL-1000"), group), QString());
    // With the last row gone, the form has to fall back to the state of a group that never had
    // rows, with nothing to edit or delete.
    EXPECT_EQ(grid().rows(), grid().fixedRows());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
}

// Another user takes the current row away while the confirmation is open
// (its type changed, or the row deleted): the delete matches nothing, is
// reported and undone, and the list is read again, so it shows what is stored.
TEST_P(StockAccountsTest, ADeleteOfARowChangedMeanwhileIsReportedAndTheListReadAgain)
{
    // kept tells whether the other user's statement leaves the number of rows as it was. The
    // update does, the delete takes one away.
    const struct {
        const char* name;
        const char* change;
        bool kept;
    } cases[] = {
        {"type changed", "UPDATE %1 SET Adjustment_Type_Id = 50 WHERE Product_Group_Id = 1 AND Adjustment_Type_Id = 40", true},
        {"deleted", "DELETE FROM %1 WHERE Product_Group_Id = 1 AND Adjustment_Type_Id = 40", false},
    };
    const QString accounts = table("Product_Group_Stk_Accs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both types are removed and 40 is put back, so each pass starts alike whatever the one
        // before left. A remaining 50 would clash with the change to 50 or be counted as its
        // result. From nine demo rows, either pass starts with eight and ends with eight or seven.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Product_Group_Id = 1 AND Adjustment_Type_Id IN (40, 50)").arg(accounts));
        db().exec(QStringLiteral("INSERT INTO %1 (Company, Product_Group_Id, Adjustment_Type_Id, Stock_Account) "
                                 "VALUES (1, 1, 40, '3100000')").arg(accounts));
        const qlonglong before = rows(1);
        frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
        ado::RecordsetPtr rs = f.dbsData->Recordset();
        // Moving the form's own recordset makes the row of type 40 the current one, and that is
        // the row Delete acts on. The loop also ends at Eof, so the assertion below catches a
        // missing row.
        for (rs->MoveFirst(); !rs->Eof() && rs->Fields(QStringLiteral("Adjustment_Type_Id")).Value().toInt() != 40;)
            rs->MoveNext();
        ASSERT_FALSE(rs->Eof());
        answers.asked.clear();
        answers.answers = {Answer::Yes};
        // The other user's change lands while the confirmation is open.
        answers.onAsk = [&](const MessageRoutine::Request&) {
            // The request is already recorded when the callback runs, so a size of 1 means the
            // confirmation. The later error report must not run the change again.
            if (answers.asked.size() == 1)
                db().exec(QString::fromLatin1(c.change).arg(accounts));
        };
        f.cmdDelete_Click();
        // The callback refers to locals of this pass and must not outlive them.
        answers.onAsk = nullptr;
        ASSERT_EQ(answers.asked.size(), 2u) << lastPrompt().toStdString();
        EXPECT_TRUE(lastPrompt().contains(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
        EXPECT_EQ(rows(1), c.kept ? before : before - 1);
        // The list is what is stored: type 40 gone, type 50 there when the row was changed to it.
        std::vector<int> listed;
        // A clone has its own position, so walking through it leaves the form's current row alone.
        const ado::RecordsetPtr stored = f.dbsData->Recordset()->Clone();
        for (stored->MoveFirst(); !stored->Eof(); stored->MoveNext())
            listed.push_back(stored->Fields(QStringLiteral("Adjustment_Type_Id")).Value().toInt());
        EXPECT_EQ(qlonglong(listed.size()), rows(1));
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 40), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 50), c.kept ? 1 : 0);
        EXPECT_EQ(grid().rows() - grid().fixedRows(), int(listed.size()));
        delete w.data();
    }
}

// The delete's confirmation shows the row as stored: unchanged since it was
// listed, its entries are not set again; changed by another user meanwhile,
// the entries and the list show the stored account and its name. Answered
// No, the row stays.
TEST_P(StockAccountsTest, TheDeleteConfirmationShowsTheRowAsStored)
{
    // The row is listed with 3100000 in both cases. The second is changed behind the form's back
    // to 3110000.
    const struct {
        const char* name;
        const char* stored; // the 900 row's account when Delete is clicked
    } cases[] = {
        {"unchanged", "3100000"},
        {"account changed by another user", "3110000"},
    };
    const QString accounts = table("Product_Group_Stk_Accs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change of an earlier pass, before the form loads the row.
        db().exec(QStringLiteral("UPDATE %1 SET Stock_Account = '3100000' WHERE Product_Group_Id = 1 AND Adjustment_Type_Id = 900")
                      .arg(accounts));
        frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
        ASSERT_EQ(f.txtAccount->text(), QStringLiteral("3100000"));
        // Comes after loading and before the click, so the form still holds the old account and
        // can learn of the new one only by reading the row again. The two-argument arg fills both
        // places at once.
        db().exec(QStringLiteral("UPDATE %1 SET Stock_Account = '%2' WHERE Product_Group_Id = 1 AND Adjustment_Type_Id = 900")
                      .arg(accounts, QLatin1String(c.stored)));
        const qlonglong before = rows(1);
        int accountSets = 0;
        // Connected after loading, so filling the box at the start is not counted.
        QObject::connect(f.txtAccount, &QLineEdit::textChanged, [&] { ++accountSets; });
        QString shownAccount, shownName, listed;
        // Stays at -1 if the question never comes, which differs from both expected counts.
        int setsAtQuestion = -1;
        answers.asked.clear();
        answers.answers = {Answer::No};
        // The values are taken while the question is open, since that is what the user decides on;
        // checked only afterwards, a late refresh would pass unnoticed.
        answers.onAsk = [&](const MessageRoutine::Request&) {
            shownAccount = f.txtAccount->text();
            shownName = f.txtName->text();
            listed = grid().textDisplay(grid().row(), grid().colIndex(QStringLiteral("Stock_Account")));
            setsAtQuestion = accountSets;
        };
        f.cmdDelete_Click();
        answers.onAsk = nullptr;
        ASSERT_EQ(answers.asked.size(), 1u) << lastPrompt().toStdString();
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(shownAccount, stored);
        EXPECT_EQ(shownName, modLDX::GetAccountName(stored, true));
        EXPECT_FALSE(shownName.isEmpty());
        // The grid shows a point after the first digit, so 3110000 is listed as 3.110000.
        EXPECT_EQ(listed, stored.left(1) + u'.' + stored.mid(1));
        // An unchanged row must not touch the box at all, and a changed one sets it exactly once.
        EXPECT_EQ(setsAtQuestion, stored == QLatin1String("3100000") ? 0 : 1);
        EXPECT_EQ(rows(1), before);
        EXPECT_EQ(f.txtAccount->text(), stored);
        // Ends the connection above, whose lambda counts into a local of this pass, and clears the
        // way for the next open.
        delete w.data();
    }
}

TEST_P(StockAccountsTest, StockAccountsScreenshot)
{
    // The picture goes to one fixed path, so a second backend would just write it again.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmProductGroupStkAccs& f = open(1, QStringLiteral("Copy Paper"));
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Stock - Office Supplies"));
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("products/product-group-stock-accounts.png")), QString());
}

// Without this the TEST_P bodies have no backend to run with, and GetParam gets its values from
// here.
LDX_INSTANTIATE_ON_BACKENDS(StockAccountsTest);

} // namespace
