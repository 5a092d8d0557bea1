// The Customers window, driven offscreen through its public members and the
// scripted answerer on a session of the demo database (company 001: home
// country DE, cost-centre rule 1 with the default customer cost centre 100;
// customer 1000120 has two delivery addresses and three buyers).

#include "ListEditFixture.h"
#include "HostileTexts.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modGetRS.h"
#include "customers/frmCustomerData.h"
#include "customers/modCustomerForms.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "shell/LDXTabControl.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;
// Tests count on this customer's demo values: 2 invoice copies, price band C, cost centre 300,
// delivery addresses 1 and 2, and buyer 6 (Jan Wiese), who is inactive. A change to the demo data
// for this account breaks many checks at once.
const QString Lueneburg = QStringLiteral("1000120");

// One pixel is 15 twips at 96 dpi. Adding 7 before the integer division rounds to the nearest
// pixel instead of down: 1720 twips give 1727 / 15 = 115, where plain division would give 114.
// Meant for sizes, so for values from zero up.
int px(int twips) { return (twips + 7) / 15; }
// A number box's value (an amount) as a whole number.
int number(const QVariant& v) { return v.isValid() ? qRound(v.value<Money>().toPlainString().toDouble()) : -1; }

// Param is the test parameter: a Backend for the plain tests, a tuple of backend and text for the
// name tests at the end. The base class depends on Param, so its members are not found by their
// bare names; the using lines bring them into scope. The open and lastPrompt declared below
// replace the base's versions.
template <class Param>
class CustomerDataFixture : public ldxtest::ListEditFixture<frmCustomerData, Param> {
protected:
    using Base = ldxtest::ListEditFixture<frmCustomerData, Param>;
    using Base::db, Base::open, Base::session, Base::w, Base::answers, Base::lastPrompt, Base::table;
    void SetUp() override
    {
        Base::SetUp();
        modCustomerForms::RegisterCustomerForms();
    }
    // A test that stops at a failed ASSERT can leave a pop-up open, so leftovers are deleted here
    // before the base takes its own state down.
    void TearDown() override
    {
        // topLevelWidgets() returns a list by value, so deleting inside the loop does not disturb
        // the iteration. The classes are matched by name, which spares including the headers of
        // the pop-ups. The window under test is left out of this sweep.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.data() && (top->inherits("frmPopupEditor") || top->inherits("frmAccountsList")))
                delete top;
        Base::TearDown();
    }
    // Reads the table itself and not the window, so a match proves that the value was stored. The
    // column name is put into the SQL text because an identifier cannot be a bound parameter; the
    // account is bound. For a customer that is gone the result is null or invalid.
    QVariant customerValue(const char* column, const QString& account)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND Account = ?")
                               .arg(QLatin1String(column), table("Customers")),
                           {account});
    }
    // Takes the SET list of an UPDATE as it stands, for example "QLA_Cost_Centre_Rule = 3,
    // CUSTOMER_COST_CENTRE = '300'". Call it before open(), so that the window loads under the new
    // settings.
    void setControl(const QString& assignments)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 WHERE Company = '001'").arg(table("Control"), assignments));
        // The update above goes straight to the table. Without this a window opened next could
        // still work with the control row read earlier.
        modGetRS::ClearRecordsetCache();
    }
    // Creates, loads and shows a new window and makes it the one that w and the helpers below work
    // on. A test that opens several windows deletes the current one first, because w is
    // overwritten here. The reference is good only until the window is deleted. A failed load is
    // recorded but does not stop the test.
    frmCustomerData& open()
    {
        w = new frmCustomerData;
        EXPECT_TRUE(w->LoadForm());
        w->show();
        // Lets the show and layout events run, since tests check visibility and sizes right after
        // opening.
        QApplication::processEvents();
        return *w;
    }
    // Stands for the user's choice in the customer list. The account must be in the list:
    // setBoundValue throws an LdxError for one that is not, as the test of the vanished customer
    // checks.
    void choose(const QString& account) { w->zqddCustomers->setBoundValue(account); }
    // The column texts of a list tab as shown, in grid order.
    QStringList shown(int tab, const char* field) const
    {
        // Reads textDisplay, the text as the user sees it, and not textMatrix, the value held in
        // the cell. The two differ where the window composes or translates a text: an address cell
        // holds "Betriebshof Ost" but shows three lines. The tab number is also the index of the
        // grid, 1 for addresses and 2 for buyers. Heading rows are skipped.
        QStringList out;
        FlexGrid& g = *w->fgData[tab];
        const int c = g.colIndex(QLatin1String(field));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textDisplay(r, c);
        return out;
    }
    // Returns a grid row number that counts the heading, so the first data row is 1 and the result
    // can go straight to setRow. The search starts below the fixed rows, so a heading text cannot
    // match.
    int rowOf(int tab, const char* field, const QString& value) const
    {
        FlexGrid& g = *w->fgData[tab];
        return g.findRow(value, g.fixedRows(), g.colIndex(QLatin1String(field)));
    }
    // Empty when nothing was asked, so it can be streamed into any failure message without a check
    // first.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // A customer with no address, buyer or order of its own.
    void clearHistory(const QString& account)
    {
        for (const char* t : {"Delivery_Addresses", "Buyers"})
            db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?").arg(table(t)), {account});
        // Orders are handed to customer 1000100 and not deleted, so this helper cannot clear
        // 1000100 itself. A test that adds an order of its own must delete it separately.
        db().exec(QStringLiteral("UPDATE %1 SET Account = '1000100' WHERE Company = '001' AND Account = ?").arg(table("Orders")),
                  {account});
    }

};

using CustomerDataTest = CustomerDataFixture<Backend>;

// Opens a new window for each kind of user and compares what it offers before and after a customer
// is chosen. The order of the cases matters: the third takes a right away from KMA and nothing
// gives it back, so the case that needs KMA's full rights runs before it.
TEST_P(CustomerDataTest, LoadFollowsTheRights)
{
    struct Case {
        const char* what;
        int user, type;
        const char* extra; // a change of the user's rights before the load
        // enquiry expects the read-only form of the window, with View in place of Edit and no Add,
        // Delete or Remove to use. link expects the frame for adding a customer.
        bool enquiry, link;
    } cases[] = {
        {"administrator", ADM, 1, nullptr, false, true},
        {"rights 3 and 4", KMA, 2, nullptr, false, true},
        {"right 3 without 4", KMA, 2, "MAINTAIN_CUST_REG = 0", false, false},
        {"no right 3", JBE, 2, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extra)
            db().exec(QStringLiteral("UPDATE %1 SET %2 WHERE User_Id = ?").arg(table("Users"), QLatin1String(c.extra)), {c.user});
        // The rights were changed directly in the table, so the cache is emptied before the
        // sign-in; rights read earlier could otherwise still apply.
        modGetRS::ClearRecordsetCache();
        session->SignIn(c.user, c.type);
        frmCustomerData& f = open();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Customers"));
        EXPECT_EQ(f.EnquiryMode(), c.enquiry);
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), c.enquiry ? QStringLiteral("Enquiry") : QString());
        EXPECT_EQ(f.fraAddCust->isVisible(), c.link);
        EXPECT_EQ(f.cmdEdit[0]->isVisible(), !c.enquiry);
        EXPECT_EQ(f.cmdRemoveCust->isVisible(), !c.enquiry);
        EXPECT_EQ(f.cmdEdit[1]->text(), c.enquiry ? QStringLiteral("&View...") : QStringLiteral("&Edit..."));
        EXPECT_EQ(f.dbsData->Recordset(), nullptr) << "no customer chosen at load";
        EXPECT_FALSE(f.cmdEdit[0]->isEnabled());
        EXPECT_FALSE(f.cmdRemoveCust->isEnabled());
        EXPECT_FALSE(f.cmdAdd[1]->isEnabled()) << "no Add before a customer is chosen";
        EXPECT_FALSE(f.cmdAdd[2]->isEnabled());
        EXPECT_EQ(f.width(), px(12060));
        // The width is fixed at 804 pixels, while the height may be more than the 505 asked for.
        // The screenshot tests therefore set the height themselves.
        EXPECT_GE(f.height(), px(7575));
        choose(Lueneburg);
        EXPECT_EQ(f.cmdAdd[1]->isEnabled(), !c.enquiry);
        EXPECT_EQ(f.cmdAdd[2]->isEnabled(), !c.enquiry);
        // Enabled in enquiry mode too, where the button is hidden: its enabled state follows the
        // chosen customer, its visibility the rights.
        EXPECT_EQ(f.cmdEdit[0]->isEnabled(), true);
        EXPECT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
        // Row 1 is the first data row. The buttons of a list follow its current row, so one must
        // be set before they are checked.
        f.fgData[1]->setRow(1);
        EXPECT_TRUE(f.cmdEdit[1]->isEnabled()) << "Edit or View on a data row";
        EXPECT_EQ(f.cmdDelete[1]->isEnabled(), !c.enquiry);
        delete w.data();
    }
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(CustomerDataTest, ChoosingShowsTheAccountTab)
{
    frmCustomerData& f = open();
    // Each @ takes one character of the account, so 1000120 is shown as 1.000120. The bound value
    // stays the plain seven digits.
    EXPECT_EQ(f.zqddCustomers->ColFormat(QStringLiteral("Account")), QStringLiteral("@.@@@@@@"));
    EXPECT_GT(f.zqddCustomers->ListCount(), 10);
    // Leaves the account tab first; otherwise the check that choosing returns to it would pass
    // without any switch.
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::BuyerTab));
    choose(Lueneburg);
    EXPECT_EQ(f.tabCustomers->currentIndex(), int(frmCustomerData::AccountTab)) << "choosing returns to the account tab";
    EXPECT_EQ(f.Account(), Lueneburg);
    const QStringList lines = f.txtAddress->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 3) << f.txtAddress->toPlainText().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("Stadtwerke Lüneburg GmbH"));
    // contains() compares whole lines, so the postcode must have a line to itself here. In the
    // delivery address list of the same customer the postcode and the town share a line.
    EXPECT_TRUE(lines.contains(QStringLiteral("21339")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Germany"))) << "the home country is not written";
    EXPECT_EQ(f.txtContact->text(), QStringLiteral("Holger Brandes"));
    EXPECT_EQ(f.txtPhone->text(), QStringLiteral("+49 4131 489 0"));
    EXPECT_EQ(f.txtEmail->text(), QStringLiteral("einkauf@stadtwerke-lueneburg-gmb.de"));
    EXPECT_EQ(f.txtVATRegNo->text(), QStringLiteral("DE 8100120"));
    EXPECT_TRUE(f.txtVATRegNo->isVisible()) << "home country DE is an EC member";
    EXPECT_EQ(f.zqddCountries->BoundValue().toString(), QStringLiteral("DE"));
    EXPECT_EQ(f.zqddStatus->Text(), QStringLiteral("Active"));
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 2);
    EXPECT_EQ(f.zqddPriceBands->BoundValue().toString(), QStringLiteral("C"));
    EXPECT_EQ(f.chkSendAutoEmails->Value(), 1);
    EXPECT_TRUE(f.txtContact->isReadOnly());
    EXPECT_TRUE(f.zqddPriceBands->ReadOnly()) << "read-only until Edit";
    EXPECT_FALSE(f.zqddCC->isVisible()) << "cost centres by customer only under rule 3";
    EXPECT_TRUE(f.cmdRemoveCust->isEnabled());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// Goes through the whole edit cycle: what is locked while editing, what a save writes, and what
// Cancel restores. The index given to cmdEdit_Click is that of the tab, so 0 edits the account and
// 1 or 2 opens a row of a list.
TEST_P(CustomerDataTest, EditSavesTheFourColumnsAndLeavesEditMode)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    f.cmdEdit_Click(0);
    ASSERT_TRUE(f.Editing());
    EXPECT_TRUE(f.cmdSave->isVisible());
    EXPECT_FALSE(f.cmdEdit[0]->isVisible());
    EXPECT_FALSE(f.cmdClose->isEnabled());
    EXPECT_FALSE(f.cmdRemoveCust->isEnabled());
    EXPECT_TRUE(f.zqddCustomers->ReadOnly());
    // SwitchTo reports a refusal by returning false. The tab index is checked as well, so that a
    // refusal which still moved the tab would be noticed.
    EXPECT_FALSE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab)) << "no list tab while editing";
    EXPECT_EQ(f.tabCustomers->currentIndex(), 0);
    f.zqnoInvoices->setValue(5);
    f.zqddPriceBands->setBoundValue(QStringLiteral("A"));
    f.chkSendAutoEmails->setValue(0);
    f.cmdSave_Click();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 5);
    EXPECT_EQ(customerValue("Price_Band", Lueneburg).toString(), QStringLiteral("A"));
    EXPECT_EQ(customerValue("Send_Auto_Emails", Lueneburg).toInt(), 0);
    EXPECT_EQ(customerValue("Cost_Centre", Lueneburg).toString(), QStringLiteral("300"))
        << "under rule 1 the stored cost centre is left alone";
    // Invoice copies take whole numbers from 0 to 9 only.
    EXPECT_EQ(number(f.zqnoInvoices->MinValue()), 0);
    EXPECT_EQ(number(f.zqnoInvoices->MaxValue()), 9);
    EXPECT_EQ(f.zqnoInvoices->DecimalPlaces(), 0);
    // Cancel puts the stored values back.
    f.cmdEdit_Click(0);
    f.zqnoInvoices->setValue(7);
    f.cmdCancel_Click();
    EXPECT_FALSE(f.Editing());
    // Cancel goes back to 5, the value saved a moment ago, and not to the demo value 2. The save
    // must therefore also have renewed what the window takes as stored.
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 5);
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 5);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// One default button at a time: Edit when viewing, Save when editing; Enter presses it.
TEST_P(CustomerDataTest, EnterPressesTheDefaultButtonOfTheMode)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    // Collects every default button of the window, so one comparison with a list of one element
    // proves both that the right button is the default and that there is no second one.
    const auto defaults = [&f] {
        QList<QPushButton*> out;
        for (QPushButton* b : f.findChildren<QPushButton*>())
            if (b->isDefault())
                out << b;
        return out;
    };
    EXPECT_EQ(defaults(), QList<QPushButton*>{f.cmdEdit[0]});
    // Return here and Enter further down are two different Qt keys, the main one and the one on
    // the number pad. Using one for Edit and the other for Save covers both.
    QTest::keyClick(&f, Qt::Key_Return);
    ASSERT_TRUE(f.Editing()) << "Enter pressed Edit";
    EXPECT_EQ(defaults(), QList<QPushButton*>{f.cmdSave});
    f.zqnoInvoices->setValue(4);
    QTest::keyClick(&f, Qt::Key_Enter);
    EXPECT_FALSE(f.Editing()) << "Enter pressed Save";
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 4);
    EXPECT_EQ(defaults(), QList<QPushButton*>{f.cmdEdit[0]});
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// Entering and leaving edit mode must not count as a change. Under rule 1 the cost centre box is
// hidden, yet the row holds 300; if the hidden box took part in the comparison, an untouched
// customer would look changed and a save could overwrite the 300.
TEST_P(CustomerDataTest, UntouchedCustomerIsNoChangeUnderOtherRules)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    f.cmdEdit_Click(0);
    EXPECT_FALSE(f.dbsData->DataChanged()) << "the hidden cost centre counts for nothing";
    f.cmdSave_Click();
    EXPECT_EQ(customerValue("Cost_Centre", Lueneburg).toString(), QStringLiteral("300"));
    f.cmdEdit_Click(0);
    f.zqnoInvoices->setValue(3);
    // Closing with a change asks; Cancel keeps the window with its entry.
    answers.answers = {Answer::Cancel};
    // close() returns false when the window refuses to close. A single question is expected, and
    // after Cancel both edit mode and the typed 3 must still be there.
    EXPECT_FALSE(f.close());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Do you want to save these changes?"));
    EXPECT_TRUE(f.Editing());
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 3);
    answers.answers = {Answer::Yes};
    // Yes saves and closes in one go. After this only the database is read, not f, since a closed
    // window may be on its way to deletion.
    EXPECT_TRUE(f.close());
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 3);
}

// Cost centres by customer (rule 3, default 300): shown as the default when
// empty, stored empty when it is the default, the empty entry snaps back.
TEST_P(CustomerDataTest, CostCentreRuleThree)
{
    // Must come before open(): the window decides from the rule whether the cost centre box is
    // shown, and takes its default from the same row.
    setControl(QStringLiteral("QLA_Cost_Centre_Rule = 3, CUSTOMER_COST_CENTRE = '300'"));
    // One row per customer. The third, for example, has 200 stored, so the box shows 200; choosing
    // 300, the default, must leave the column empty. An empty text stands for Null in stored and
    // saved, and for no choice in chosen.
    struct Case {
        const char* account;
        const char* stored;  // before (empty: Null)
        const char* shows;
        const char* chosen;  // empty: no choice
        const char* saved;   // empty: Null
    } cases[] = {
        {"1000100", "", "300", "", ""},      // Null shows the default and stays Null
        {"1000120", "300", "300", "", ""},   // the default stored is stored empty
        {"1000130", "200", "200", "300", ""}, // choosing the default stores empty
        {"1000140", "", "300", "400", "400"}, // another cost centre is stored
    };
    frmCustomerData& f = open();
    EXPECT_TRUE(f.zqddCC->isVisible());
    EXPECT_TRUE(f.lblCC->isVisible());
    EXPECT_EQ(f.DefaultCostCentre(), QStringLiteral("300"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const QString account = QLatin1String(c.account);
        // *c.stored looks at the first character, so an empty literal selects the Null. That Null
        // carries the string type, so it is bound as a text Null and not as a value without a
        // type.
        db().exec(QStringLiteral("UPDATE %1 SET Cost_Centre = ? WHERE Company = '001' AND Account = ?").arg(table("Customers")),
                  {*c.stored ? QVariant(QLatin1String(c.stored)) : QVariant(QMetaType::fromType<QString>()), account});
        // The window is already open when the row is changed above. Choosing the customer reads
        // its row, so the new cost centre is seen without reopening.
        choose(account);
        EXPECT_EQ(f.zqddCC->BoundValue().toString(), QLatin1String(c.shows));
        f.cmdEdit_Click(0);
        if (*c.chosen)
            f.zqddCC->setBoundValue(QLatin1String(c.chosen));
        // Gives the save a change of its own in the cases where no cost centre is chosen.
        f.zqnoInvoices->setValue(4);
        f.cmdSave_Click();
        EXPECT_FALSE(f.Editing());
        // Null and a text of blanks both pass as empty, so the check does not depend on how a
        // backend hands back an empty column.
        const QVariant saved = customerValue("Cost_Centre", account);
        if (*c.saved)
            EXPECT_EQ(saved.toString(), QLatin1String(c.saved));
        else
            EXPECT_TRUE(saved.isNull() || saved.toString().trimmed().isEmpty()) << saved.toString().toStdString();
    }
    // The user's empty entry is the default again at once.
    f.cmdEdit_Click(0);
    f.zqddCC->setBoundValue(QVariant());
    // Setting the value from code does not count as an entry by the user. The signal with
    // ddcrChangedByUser plays that part, and on it the window puts the default 300 back in place
    // of the empty value.
    emit f.zqddCC->Click(ddcrChangedByUser);
    EXPECT_EQ(f.zqddCC->BoundValue().toString(), QStringLiteral("300"));
    f.cmdCancel_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(CustomerDataTest, SaveRefusedWithoutRightOrFailedKeepsEditing)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    f.cmdEdit_Click(0);
    f.zqnoInvoices->setValue(6);
    // The right went away while the window was open: the save writes nothing.
    session->SignIn(JBE, 2);
    // JBE is the user without right 3 from the first test. The right is checked when saving and
    // not only at load, so a window opened with full rights must still refuse, with one message
    // and no write.
    f.cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right to make this change.")))
        << lastPrompt().toStdString();
    EXPECT_TRUE(f.Editing()) << "the entries stay";
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 6);
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 2);
    // A failing commit: reported, still editing, nothing stored.
    session->SignIn(ADM, 1);
    // Forgets the refusal above, so that the count below covers the failing commit alone.
    answers.asked.clear();
    // The hook is called at the steps of the transaction. Throwing just before the commit lets the
    // writes happen first, so the unchanged 2 in the table shows that they were rolled back.
    f.SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("commit refused"));
    });
    f.cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("commit refused"))) << lastPrompt().toStdString();
    EXPECT_TRUE(f.Editing());
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 6);
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 2);
    // An empty function takes the hook away again. The Cancel that follows must then show the
    // stored 2, which proves that the failed saves left no entry behind as if it were stored.
    f.SetTransactionHook({});
    f.cmdCancel_Click();
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 2);
}

// Covers the state of the edited row after a rollback. If the failed save had left the row marked
// as written, closing would not ask and the second save would have nothing to write, losing the 6
// without a word.
TEST_P(CustomerDataTest, ARetryAfterAFailedCommitWritesTheRow)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    f.cmdEdit_Click(0);
    f.zqnoInvoices->setValue(6);
    f.SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("commit refused"));
    });
    f.cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 2);
    // The close asks: the row is still pending.
    answers.asked.clear();
    answers.answers = {Answer::Cancel};
    EXPECT_FALSE(f.close());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Do you want to save these changes?"));
    // Save again: the pending row is written once.
    answers.asked.clear();
    // With the hook gone the same entry is saved without being typed again; a plain second click
    // on Save must be enough.
    f.SetTransactionHook({});
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 6);
}

// Removal: addresses and buyers of any status come before orders of any status.
TEST_P(CustomerDataTest, RemovalRefusalsInTheirOrder)
{
    const QString account = QStringLiteral("1000230");
    // The flags say which rows the customer gets before the removal is tried. The last case has an
    // address and an order at once, and the message about addresses must win, which fixes the
    // order of the two checks.
    struct Case {
        const char* what;
        bool address, buyer, order;
        const char* message;
    } cases[] = {
        {"inactive address", true, false, false, "Deletion of a Customer that has Buyers or Delivery Addresses defined is not allowed."},
        {"inactive buyer", false, true, false, "Deletion of a Customer that has Buyers or Delivery Addresses defined is not allowed."},
        {"cancelled order", false, false, true, "Deletion of a Customer that has order history is not allowed."},
        {"address and order", true, false, true, "Deletion of a Customer that has Buyers or Delivery Addresses defined is not allowed."},
    };
    const QString order = QStringLiteral("26999999");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearHistory(account);
        // clearHistory only moves orders to another customer, so the order of an earlier round
        // still exists. It is deleted by its number, whichever customer it is with, before the
        // same number is inserted again.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Order_Number = ?").arg(table("Orders")), {order});
        // Status 2 is inactive. The refusal must not depend on the status, since the row refers to
        // the customer either way.
        if (c.address)
            db().insertRow(QStringLiteral("KVN.Delivery_Addresses"),
                           {{"Delivery_Id", 900}, {"Company", "001"}, {"Account", account}, {"Delivery_Name", "Old yard"},
                            {"Address_1", "Yard"}, {"Town", "Hamburg"}, {"Postcode", "20095"}, {"Country_Code", "DE"}, {"Status", 2}});
        // A Delivery_Id of -1 means the invoice address, so this buyer needs no delivery address
        // row and tests the buyer check by itself.
        if (c.buyer)
            db().insertRow(QStringLiteral("KVN.Buyers"), {{"Buyer_Id", 900}, {"Company", "001"}, {"Account", account},
                                                         {"Buyer_Name", "Gone"}, {"Delivery_Id", -1}, {"Status", 2}});
        if (c.order)
            db().insertRow(QStringLiteral("KVN.Orders"), {{"Company", "001"}, {"Order_Number", order}, {"Account", account},
                                                         {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 0))},
                                                         {"Ordered_By", 1}});
        frmCustomerData& f = open();
        choose(account);
        answers.asked.clear();
        f.cmdRemoveCust_Click();
        // A single message means that the checks come before the question; the user is not asked
        // to confirm a removal that cannot be done.
        ASSERT_EQ(answers.asked.size(), 1u) << "no question after a refusal";
        EXPECT_EQ(lastPrompt(), QLatin1String(c.message));
        EXPECT_FALSE(customerValue("Account", account).isNull());
        delete w.data();
    }
    // No: nothing changes. Yes: the row goes, the list is read again, the first customer is chosen.
    clearHistory(account);
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Order_Number = ?").arg(table("Orders")), {order});
    frmCustomerData& f = open();
    choose(account);
    answers.asked.clear();
    answers.answers = {Answer::No};
    f.cmdRemoveCust_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to remove this Customer?"));
    EXPECT_EQ(customerValue("Account", account).toString(), account);
    const int before = f.zqddCustomers->ListCount();
    answers.answers = {Answer::Yes};
    f.cmdRemoveCust_Click();
    // Depending on how the read reports that no row was found, the value is null or invalid; both
    // mean that the customer is gone.
    EXPECT_TRUE(customerValue("Account", account).isNull() || !customerValue("Account", account).isValid());
    EXPECT_EQ(f.zqddCustomers->ListCount(), before - 1);
    EXPECT_FALSE(f.Account().isEmpty()) << "the first customer of the list is chosen";
    EXPECT_NE(f.Account(), account);
    // One question for No and one for Yes. A third entry would be an error message or a second
    // question.
    EXPECT_EQ(answers.asked.size(), 2u) << lastPrompt().toStdString();
}

TEST_P(CustomerDataTest, RemovingTheOnlyCustomerEmptiesTheList)
{
    const QString account = QStringLiteral("1000230");
    // The others are deleted before open(), so the window loads a list of one. After the removal
    // there is no first customer to choose, and the tabs and buttons must be disabled instead.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account <> ?").arg(table("Customers")), {account});
    clearHistory(account);
    frmCustomerData& f = open();
    ASSERT_EQ(f.zqddCustomers->ListCount(), 1);
    choose(account);
    answers.answers = {Answer::Yes};
    f.cmdRemoveCust_Click();
    EXPECT_EQ(f.zqddCustomers->ListCount(), 0);
    EXPECT_FALSE(f.tabCustomers->isEnabled());
    EXPECT_TRUE(f.Account().isEmpty());
    EXPECT_FALSE(f.cmdRemoveCust->isEnabled());
    EXPECT_FALSE(f.cmdEdit[0]->isEnabled());
}

TEST_P(CustomerDataTest, VanishedCustomerRowIsReported)
{
    frmCustomerData& f = open();
    // The list was read at open, so it still offers the customer after this delete. Choosing it
    // finds no row, and that is where the window notices the loss.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?").arg(table("Customers")), {Lueneburg});
    choose(Lueneburg);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Another user has deleted this item!"));
    EXPECT_TRUE(f.Account().isEmpty());
    EXPECT_EQ(f.dbsData->Recordset(), nullptr);
    EXPECT_THROW(f.zqddCustomers->setBoundValue(Lueneburg), LdxError) << "the list was read again without it";
}

// Needs no window or database, as both functions are static. Format 0 gives town and postcode a
// line each, format 1 puts "postcode town" on one line, and the other formats tried, 2 and 7,
// write neither. Under format 1 a town without a postcode is not written, but a postcode without a
// town is. Only an empty part is skipped: a single blank still takes a line.
TEST(CustomerAddressText, LinesByFormat)
{
    struct Case {
        const char* a1;
        const char* a2;
        const char* a3;
        const char* town;
        const char* postcode;
        const char* country;
        int format;
        const char* text;
    } cases[] = {
        {"Yard", "", "", "", "", "", 0, "Yard"},
        {"", "", "", "", "", "", 0, ""},
        {"Hof", "Weg 5", "Nord", "Lüneburg", "21337", "Germany", 0, "Hof\nWeg 5\nNord\nLüneburg\n21337\nGermany"},
        {"Hof", "", "", "Lüneburg", "", "", 0, "Hof\nLüneburg"},
        {"Hof", "Weg 5", "", "Graz", "8010", "", 1, "Hof\nWeg 5\n8010 Graz"},
        {"Hof", "", "", "Graz", "", "Austria", 1, "Hof\nAustria"},
        {"Hof", "", "", "", "8010", "", 1, "Hof\n8010"},
        {"Hof", " ", "", "Town", "PC", "", 2, "Hof\n "},
        {"Hof", "", "", "Town", "PC", "X", 7, "Hof\nX"},
    };
    for (const Case& c : cases) {
        const QString text = frmCustomerData::AddressText(QString::fromUtf8(c.a1), QString::fromUtf8(c.a2), QString::fromUtf8(c.a3),
                                                          QString::fromUtf8(c.town), QString::fromUtf8(c.postcode),
                                                          QString::fromUtf8(c.country), c.format);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.a1 << "/" << c.format;
    }
    // 240 twips for the first line and 200 for each further one: six lines give 240 + 5 * 200 =
    // 1240.
    EXPECT_EQ(frmCustomerData::RowHeightTwips(1), 240);
    EXPECT_EQ(frmCustomerData::RowHeightTwips(6), 1240);
}

TEST_P(CustomerDataTest, AddressListShowsTextsHeightsAndStrikeThrough)
{
    // The new address has every part filled in and a status that is not active, so this one row
    // tests both the tallest text and the strike-through. Its name sorts before the two demo
    // addresses, which puts it in row 1.
    db().insertRow(QStringLiteral("KVN.Delivery_Addresses"),
                   {{"Delivery_Id", 50}, {"Company", "001"}, {"Account", Lueneburg}, {"Delivery_Name", "A six-line yard"},
                    {"Address_1", "Yard"}, {"Address_2", "Gate 3"}, {"Address_3", "Ostring"}, {"Town", "Lüneburg"},
                    {"Postcode", "21339"}, {"Country", "Germany"}, {"Country_Code", "DE"}, {"Status", 9}});
    frmCustomerData& f = open();
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
    FlexGrid& g = *f.fgData[1];
    // A current row inside the heading is how the grid says that no data row is chosen; Edit and
    // Delete stay disabled until then.
    EXPECT_LT(g.row(), g.fixedRows()) << "no data row current";
    EXPECT_FALSE(f.cmdEdit[1]->isEnabled());
    EXPECT_FALSE(f.cmdDelete[1]->isEnabled());
    EXPECT_EQ(shown(1, "Delivery_Name"), (QStringList{"A six-line yard", "Stadtwerke Lüneburg - Betriebshof",
                                                      "Stadtwerke Lüneburg - Kundenzentrum"}));
    // DE has address format 1: "postcode town" on one line.
    EXPECT_EQ(shown(1, "Address_1").at(1), QStringLiteral("Betriebshof Ost\nBockelmannstraße 5\n21337 Lüneburg"));
    // The last line is the Country text of the row itself. Both addresses have the country code
    // DE, yet only this one, inserted with that text, ends in "Germany".
    EXPECT_EQ(shown(1, "Address_1").at(0), QStringLiteral("Yard\nGate 3\nOstring\n21339 Lüneburg\nGermany"));
    // Five lines and not six, because postcode and town share one: 240 + 4 * 200 = 1040 twips,
    // which px() turns into 69 pixels. The demo address below has three lines, 640 twips or 43
    // pixels.
    EXPECT_EQ(g.rowHeight(1), px(240 + 4 * 200));
    EXPECT_EQ(g.rowHeight(2), px(240 + 2 * 200));
    EXPECT_EQ(g.textMatrix(2, g.colIndex(QStringLiteral("Address_1"))), QStringLiteral("Betriebshof Ost"))
        << "the text is for display only";
    EXPECT_EQ(shown(1, "Status"), (QStringList{"Closed", "Active", "Active"}));
    EXPECT_EQ(shown(1, "Country_Code").at(1), QStringLiteral("Germany"));
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, 1, 0).toBool());
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, 1, g.colIndex(QStringLiteral("Status"))).toBool());
    EXPECT_FALSE(g.cell(FlexGrid::CellFontStrikethru, 2, 0).toBool());
    // Columns: the shown five in order (rule 1: no cost centre), widths, the key hidden.
    EXPECT_EQ(g.colKey(0).toLower(), QStringLiteral("delivery_name"));
    EXPECT_EQ(g.colKey(4).toLower(), QStringLiteral("status"));
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("Description"));
    EXPECT_EQ(g.colWidth(0), px(1720));
    EXPECT_TRUE(g.colHidden(g.colIndex(QStringLiteral("Delivery_Id"))));
    EXPECT_TRUE(g.colHidden(g.colIndex(QStringLiteral("Cost_Centre"))));
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 2, 1).toInt(), int(FlexGrid::AlignLeftTop));
    EXPECT_EQ(f.ListGrid[1]->SortCol(), 0);
    // The grid's own sort by the shown text, descending on the second click.
    const int status = g.colIndex(QStringLiteral("Status"));
    // Makes a row other than the first current, so that the later check for row 1 shows that the
    // sort moved it.
    g.setRow(2);
    int order = FlexGrid::SortGenericDescending;
    // A sort as the grid does it, played by hand: the signal before, the sort itself, the signal
    // after. The list object learns the column and the order from these signals, so leaving one
    // out would test something else.
    emit g.beforeSort(status, order);
    g.sort(order, status);
    emit g.afterSort(status, order);
    EXPECT_EQ(f.ListGrid[1]->SortCol(), status);
    EXPECT_EQ(f.ListGrid[1]->SortOrder(), 2);
    EXPECT_EQ(shown(1, "Status").first(), QStringLiteral("Closed"));
    EXPECT_EQ(g.row(), 1) << "the first data row becomes current after a sort";
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(CustomerDataTest, BuyerListShowsAddressNamesAndInvoiceAddress)
{
    // Points Jan Wiese, the inactive buyer, at the invoice address, so that one buyer of the list
    // needs the name that comes from no address row.
    db().exec(QStringLiteral("UPDATE %1 SET Delivery_Id = -1 WHERE Buyer_Id = 6").arg(table("Buyers")));
    frmCustomerData& f = open();
    choose(Lueneburg);
    const FlexGrid::CodeNames list = f.GetDeliveryAddressComboList(Lueneburg);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(QStringLiteral("-1"), QStringLiteral("[Invoice Address]")));
    // An empty account asks for the whole company: ten delivery addresses and the invoice address
    // make 11. For one customer it is that customer's two and the invoice address, with the
    // invoice address first.
    EXPECT_EQ(f.GetDeliveryAddressComboList(QString()).size(), 11u) << "every address of the company and the invoice address";
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::BuyerTab));
    EXPECT_EQ(shown(2, "Buyer_Name"), (QStringList{"Holger Brandes", "Jan Wiese", "Monika Rehder"}));
    EXPECT_EQ(shown(2, "Delivery_Id"),
              (QStringList{"Stadtwerke Lüneburg - Betriebshof", "[Invoice Address]", "Stadtwerke Lüneburg - Kundenzentrum"}));
    EXPECT_EQ(shown(2, "Status"), (QStringList{"Active", "Inactive", "Active"}));
    FlexGrid& g = *f.fgData[2];
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, 2, 0).toBool());
    EXPECT_FALSE(g.cell(FlexGrid::CellFontStrikethru, 1, 0).toBool());
    EXPECT_EQ(g.textMatrix(0, 5), QStringLiteral("Delivery Address"));
}

// Follows the way out and back: a button opens the pop-up and disables the window, and PopupHidden
// ends that with the id of the saved row, or 0 for none. The test calls PopupHidden itself and
// never saves in the pop-up.
TEST_P(CustomerDataTest, EditOpensThePopupAndItsCallbackRefills)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
    // The header row current: nothing opens.
    f.cmdEdit_Click(1);
    EXPECT_EQ(f.PopupForm(), nullptr);
    EXPECT_TRUE(f.isEnabled());
    const int row = rowOf(1, "Delivery_Name", QStringLiteral("Stadtwerke Lüneburg - Kundenzentrum"));
    ASSERT_GT(row, 0);
    f.fgData[1]->setRow(row);
    f.cmdEdit_Click(1);
    // The QPointer becomes null if the pop-up is deleted elsewhere, so the delete further down is
    // harmless in either case.
    QPointer<QWidget> popup = qobject_cast<QWidget*>(f.PopupForm());
    ASSERT_TRUE(popup);
    // The class is compared by name, so the test does not need the header of the pop-up.
    EXPECT_STREQ(popup->metaObject()->className(), "frmAddressLines");
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Delivery Address - Edit"));
    EXPECT_EQ(popup->property("mstrVATRegNo").toString(), QStringLiteral("DE 8100120"));
    EXPECT_FALSE(f.isEnabled()) << "disabled while the pop-up is open";
    // Saved id: refilled with that row current.
    f.PopupHidden(2);
    // The 2 handed over is the Delivery_Id of the Kundenzentrum address and not a row number. The
    // list is filled again, and the row with that key must be current afterwards.
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.PopupForm(), nullptr);
    EXPECT_EQ(f.fgData[1]->row(), row);
    delete popup.data();
    // Cancelled (0): the list and its current row stay.
    f.fgData[1]->setRow(row == 1 ? 2 : 1);
    // The line above moves to the other of the two rows. If 0 were taken as a saved id, or the
    // last saved row chosen again, the current row would no longer be this one.
    const int kept = f.fgData[1]->row();
    f.PopupHidden(0);
    EXPECT_EQ(f.fgData[1]->row(), kept);
    // Add on the buyers' tab opens a new buyer of the customer.
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::BuyerTab));
    f.cmdAdd_Click(2);
    popup = qobject_cast<QWidget*>(f.PopupForm());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Buyer - Add"));
    delete popup.data();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// Sets up one address that may not be deleted and one that may. Buyers 4 and 5 are moved to the
// invoice address and buyer 6, who is inactive, to address 1. Address 1 is then held by an
// inactive buyer alone, and address 2 by nobody.
TEST_P(CustomerDataTest, DeleteRefusesADefaultAddressOfAnInactiveBuyer)
{
    // Address 1 is the default of the inactive buyer alone.
    db().exec(QStringLiteral("UPDATE %1 SET Delivery_Id = -1 WHERE Buyer_Id = 4").arg(table("Buyers")));
    db().exec(QStringLiteral("UPDATE %1 SET Delivery_Id = 1 WHERE Buyer_Id = 6").arg(table("Buyers")));
    db().exec(QStringLiteral("UPDATE %1 SET Delivery_Id = -1 WHERE Buyer_Id = 5").arg(table("Buyers")));
    frmCustomerData& f = open();
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
    f.fgData[1]->setRow(rowOf(1, "Delivery_Name", QStringLiteral("Stadtwerke Lüneburg - Betriebshof")));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click(1);
    // Two entries: the question, answered Yes, and then the refusal. The check on buyers therefore
    // comes after the confirmation, unlike the removal of a customer, which refuses before it
    // asks.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("This Delivery Address cannot be deleted because one or more Buyers have it as "
                                           "their default Delivery Address."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Delivery_Id = 1").arg(table("Delivery_Addresses"))).toInt(), 1);
    EXPECT_EQ(shown(1, "Delivery_Name").size(), 2);
    // Answered No: nothing happens.
    answers.asked.clear();
    f.fgData[1]->setRow(rowOf(1, "Delivery_Name", QStringLiteral("Stadtwerke Lüneburg - Kundenzentrum")));
    answers.answers = {Answer::No};
    f.cmdDelete_Click(1);
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(shown(1, "Delivery_Name").size(), 2);
    // Yes on an address no buyer names: gone from the table and the list, no row current.
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click(1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Delivery_Id = 2").arg(table("Delivery_Addresses"))).toInt(), 0);
    EXPECT_EQ(shown(1, "Delivery_Name"), QStringList{QStringLiteral("Stadtwerke Lüneburg - Betriebshof")});
    // The deleted row was the current one. No neighbour takes its place, so a second click on
    // Delete cannot hit an address the user did not choose.
    EXPECT_LT(f.fgData[1]->row(), 1);
    EXPECT_FALSE(f.cmdEdit[1]->isEnabled());
    EXPECT_FALSE(f.cmdDelete[1]->isEnabled());
    // A buyer delete.
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::BuyerTab));
    f.fgData[2]->setRow(rowOf(2, "Buyer_Name", QStringLiteral("Jan Wiese")));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click(2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Buyer_Id = 6").arg(table("Buyers"))).toInt(), 0);
    EXPECT_EQ(shown(2, "Buyer_Name").size(), 2);
}

// The lists work on a cached recordset, so a row deleted by someone else stays visible until it is
// read again. Deleting it then affects no row and must be reported, not taken as done.
TEST_P(CustomerDataTest, FailedDeleteIsReportedAndNothingStaysPending)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::BuyerTab));
    f.fgData[2]->setRow(rowOf(2, "Buyer_Name", QStringLiteral("Jan Wiese")));
    // Another user deleted the buyer since the cache was read.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Buyer_Id = 6").arg(table("Buyers")));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click(2);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    // Three buyers although the table now holds two: the cached row comes back when its deletion
    // fails.
    EXPECT_EQ(shown(2, "Buyer_Name").size(), 3) << "the cached row is listed again";
    // The filter is set on a clone, which has its own filter and position, so the window's list is
    // not disturbed. The pending filter leaves only rows with changes not yet written; a count of
    // 0 means the failed delete was withdrawn and will not be tried again by a later save.
    ado::RecordsetPtr pending = f.BuyerRecordset()->Clone();
    pending->setFilter(int(ado::adFilterPendingRecords));
    EXPECT_EQ(pending->RecordCount(), 0);
}

TEST_P(CustomerDataTest, ExportWritesAddressesOnOneLine)
{
    frmCustomerData& f = open();
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
    QString exported;
    // Takes the place of the step that opens the finished workbook, so no spreadsheet program is
    // started and the test learns the path of the file.
    SetWorkbookOpener([&exported](const QString& file) {
        exported = file;
        return true;
    });
    f.cmdExport_Click(1);
    ASSERT_FALSE(exported.isEmpty()) << lastPrompt().toStdString();
    QProcess p;
    // An .xlsx file is a zip archive that keeps its cell texts in sharedStrings.xml. The -p option
    // writes that one member to standard output, so nothing is unpacked to disk. The machine
    // running the tests needs the unzip command.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), exported, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(p.waitForFinished());
    const QString strings = QString::fromUtf8(p.readAllStandardOutput());
    QFile::remove(exported);
    // The line breaks that the grid shows inside an address become ", " in the export. The
    // customer number in the heading has the same point as in the customer list.
    EXPECT_TRUE(strings.contains(QStringLiteral("Betriebshof Ost, Bockelmannstraße 5, 21337 Lüneburg"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("Customers - Delivery Addresses")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Customer: 1.000120")));
}

// Escape closes an open list only; Cancel leaves an edit whatever its boxes hold.
TEST_P(CustomerDataTest, EscapeClosesAnOpenListAndCancelSkipsTheFieldChecks)
{
    frmCustomerData& f = open();
    // Without an active window no widget has the focus, and QApplication::focusWidget() would give
    // nothing to send the keys to.
    QApplication::setActiveWindow(&f);
    choose(Lueneburg);
    // The list opened by Down and by a click.
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how);
        f.zqddCustomers->setFocus();
        if (how == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        else
            QTest::mouseClick(f.zqddCustomers, Qt::LeftButton, {}, QPoint(f.zqddCustomers->width() - 5, 5));
        ASSERT_TRUE(f.zqddCustomers->IsDropdownOpen());
        // The key goes to whatever has the focus now, which may be a part of the open list and no
        // longer the box itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        // A window closed by Escape could be waiting for deleteLater, which processEvents alone
        // need not carry out. Running those deletions now makes the next check of w meaningful.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w) << "the window stays";
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.zqddCustomers->IsDropdownOpen());
        EXPECT_EQ(f.Account(), Lueneburg);
    }
    // Edit, a number out of range typed, then Cancel by a click.
    QTest::mouseClick(f.cmdEdit[frmCustomerData::AccountTab], Qt::LeftButton);
    ASSERT_TRUE(f.Editing());
    f.zqnoInvoices->setFocus();
    // Selects the old number so that the digits replace it. The result, 999, is beyond the maximum
    // of 9.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    for (const char ch : {'9', '9', '9'})
        QTest::keyClick(QApplication::focusWidget(), ch);
    // A real mouse click and not a call of cmdCancel_Click(), so that the event handling around
    // the button takes part too. Leaving the number box must not raise a message about the 999 on
    // the way to Cancel.
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(number(f.zqnoInvoices->Value()), 2) << "the stored copies again";
    EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 2);
}

// Another window with bound controls open beside it: a customer chosen by
// keys binds the customers window's own controls only.
TEST_P(CustomerDataTest, ChoosingBesideAnotherBoundWindowBindsItsOwnControls)
{
    auto mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    QApplication::setActiveWindow(mdi.get());
    mdi->mnuAdminSub_Click(2); // Freight Charges: a binding source and bound boxes
    mdi->mnuMasterDataSubCust_Click(1);
    QApplication::processEvents();
    ASSERT_EQ(mdi->mdiArea()->subWindowList().size(), 2);
    auto* form = qobject_cast<frmCustomerData*>(mdi->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(form);
    form->zqddCustomers->setFocus();
    // Home and the Down keys move through the list and Return takes the entry. The receiver is
    // looked up again for each key, because opening the list can move the focus; with no focus at
    // all the box itself gets the key.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : form->zqddCustomers, key);
    }
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    ASSERT_FALSE(form->Account().isEmpty()) << "the keys chose a customer";
    EXPECT_FALSE(form->txtAddress->toPlainText().isEmpty()) << "the account's data are shown";
    // Taken down in order: the child windows close, their delayed deletions run, the list of forms
    // is cleared, and only then does the main window go. The fixture's w plays no part in this
    // test.
    for (QMdiSubWindow* sub : mdi->mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modForms::ClearForms();
    mdi.reset();
}

// Two sessions edit one customer: each save writes the columns it changed.
TEST_P(CustomerDataTest, TwoEditorsOfOneCustomer)
{
    // The second editor needs a connection of its own to the same database, which this test has on
    // PostgreSQL only.
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "concurrent connections on PostgreSQL";
    const QString name = db().openQtConnection(QStringLiteral("customers_second"));
    {
        // The inner block makes sure that the connection object, its query and the window are gone
        // before removeDatabase is called. Qt warns about a connection that is still in use, and
        // its queries stop working.
        QSqlDatabase other = QSqlDatabase::database(name);
        frmCustomerData& f = open();
        // Different columns: both kept.
        choose(Lueneburg);
        f.cmdEdit_Click(0);
        QSqlQuery q(other);
        // The other session changes the price band after editing began here, so this window still
        // holds the old C. The save must write only the invoice copies; writing the whole row
        // would put the C back over the D.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE kvn.customers SET price_band = 'D' WHERE company = '001' AND account = '1000120'")));
        f.zqnoInvoices->setValue(8);
        f.cmdSave_Click();
        EXPECT_FALSE(f.Editing());
        EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 8);
        EXPECT_EQ(customerValue("Price_Band", Lueneburg).toString(), QStringLiteral("D"));
        // The same column: the later save's value.
        choose(QStringLiteral("1000100"));
        // Going to another customer and back has the row read again, so the second half starts
        // from the stored 8 and D and not from what the window held before.
        choose(Lueneburg);
        f.cmdEdit_Click(0);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE kvn.customers SET invoice_copies = 1 WHERE company = '001' AND account = '1000120'")));
        // The other session has just stored 1 in the same column. The save neither asks nor
        // refuses: the 4 replaces it.
        f.zqnoInvoices->setValue(4);
        f.cmdSave_Click();
        EXPECT_EQ(customerValue("Invoice_Copies", Lueneburg).toInt(), 4);
        EXPECT_EQ(customerValue("Price_Band", Lueneburg).toString(), QStringLiteral("D"));
        delete w.data();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_P(CustomerDataTest, CustomersAccountScreenshot)
{
    frmCustomerData& f = open();
    // The window may open higher than its smallest size, so the height is fixed at 505 pixels to
    // keep the picture the same from run to run.
    f.resize(f.width(), px(7575));
    choose(Lueneburg);
    QApplication::processEvents();
    // SaveScreenshot returns an error text, empty on success, so comparing with an empty string
    // also prints the reason when it fails.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("customers/customers-account.png")), QString());
}

TEST_P(CustomerDataTest, CustomersAddressesScreenshot)
{
    frmCustomerData& f = open();
    f.resize(f.width(), px(7575));
    choose(Lueneburg);
    ASSERT_TRUE(f.tabCustomers->SwitchTo(frmCustomerData::AddressTab));
    // With a data row current the picture shows the Edit and Delete buttons enabled.
    f.fgData[1]->setRow(1);
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("customers/customers-addresses.png")), QString());
}

// A TEST_P body does not run until its suite is instantiated; this supplies the Backend that
// GetParam() returns.
LDX_INSTANTIATE_ON_BACKENDS(CustomerDataTest);

// A customer whose accounting name and contact hold the hostile text, beside
// customers named like it but for a wildcard or a backslash: typing the name
// into the customer search box lists that customer alone, choosing it shows
// the texts unchanged, and a save of the customer leaves its row and the
// accounting data as they were.
class CustomerHostileNames : public CustomerDataFixture<std::tuple<Backend, ldxtest::HostileText>> {
protected:
    // Writes the accounting table, where names and contacts are kept, and not the Customers table.
    // The key is company, account and "00" joined: 001, 1000120 and 00 give 001100012000. Without
    // a contact a Null is bound and COALESCE keeps the stored one; an empty text that is not null
    // would be written.
    void rename(const QString& account, const QString& name, const QString& contact = QString())
    {
        db().exec(QStringLiteral("UPDATE %1 SET Account_Name = ?, Contact_Name = COALESCE(?, Contact_Name) WHERE G01_DBKey = ?")
                      .arg(db().tableName(QStringLiteral("VOLMAR.KRTG01"))),
                  {name, contact.isNull() ? QVariant() : QVariant(contact), QStringLiteral("001") + account + QStringLiteral("00")});
    }
    // What typing the text into the customer list leaves in it, by account.
    QStringList searched(const QString& text)
    {
        // The first key opens the list; the others go to its filter box, which has the focus then.
        ldxtest::TypeHostile(w->zqddCustomers, text.left(1));
        ldxtest::TypeHostile(w->zqddCustomers->filterBox(), text.mid(1), true);
        QStringList accounts;
        ado::RecordsetPtr list = w->zqddCustomers->listRecordset();
        // Walks the recordset behind the list, which holds just the rows left by the filter. The
        // accounts are trimmed so that padding of the column does not matter in comparisons.
        for (list->MoveFirst(); !list->Eof(); list->MoveNext())
            accounts << list->Fields(QStringLiteral("Account")).Value().toString().trimmed();
        return accounts;
    }
};

// Puts the text through each place where it could be changed or misread: the search filter, the
// list, the contact box, a save and a second load. The names are written before the window opens,
// so the list is read with them.
TEST_P(CustomerHostileNames, SearchFindsTheCustomerAndShowsItsTexts)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    const QString name = c.Stored(50), contact = c.Stored(50);
    rename(Lueneburg, name, contact);
    const QStringList decoys = ldxtest::HostileDecoys(name);
    const QString decoyAccounts[] = {QStringLiteral("1000100"), QStringLiteral("1000110")};
    // At most two decoys are used, one for each spare account, cut to the same 50 characters as
    // the name itself.
    for (int i = 0; i < decoys.size() && i < 2; ++i)
        rename(decoyAccounts[i], decoys[i].left(50));
    const char* kept[] = {"Invoice_Copies", "Price_Band", "Send_Auto_Emails", "Cost_Centre"};
    QStringList before;
    for (const char* k : kept)
        before << customerValue(k, Lueneburg).toString();

    // The second round opens a new window on the saved data, so a text damaged by the save of the
    // first round would show up here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "reopened" : "first");
        frmCustomerData& f = open();
        // A typed "%" or "*" is the list's own wildcard: the list cannot
        // hold the text then, and falls back to every customer.
        const bool wildcard = name.mid(1).contains(u'%') || name.contains(u'*');
        // A "%" counts as a wildcard only after the first character, a "*" anywhere: "a%b" and
        // "*a" fall back to the full list, "%a" does not. Without a wildcard the result must be
        // this one customer, so a decoy that also matched would fail the comparison.
        const QStringList found = searched(name);
        if (wildcard)
            EXPECT_TRUE(found.contains(Lueneburg)) << found.join(u' ').toStdString();
        else
            EXPECT_EQ(found, QStringList{Lueneburg});
        // The box must hold the whole text, including the first character, which was typed before
        // the box had the focus.
        EXPECT_EQ(f.zqddCustomers->filterBox()->text(), name);
        choose(Lueneburg);
        EXPECT_EQ(f.Account(), Lueneburg);
        EXPECT_EQ(f.zqddCustomers->ColValue(QStringLiteral("Account_Name")).toString(), name);
        EXPECT_EQ(f.txtContact->text(), contact);
        f.cmdEdit_Click(0);
        ASSERT_TRUE(f.Editing());
        // Saves without any entry, so each of the four columns and the accounting name must come
        // out as they went in.
        f.cmdSave_Click();
        EXPECT_FALSE(f.Editing());
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        QStringList after;
        for (const char* k : kept)
            after << customerValue(k, Lueneburg).toString();
        EXPECT_EQ(after, before) << "nothing else changes";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Account_Name FROM %1 WHERE G01_DBKey = '001100012000'")
                                  .arg(db().tableName(QStringLiteral("VOLMAR.KRTG01"))))
                      .toString(),
                  name);
        delete w.data();
    }
}

// Supplies the pairs of backend and text; the test takes the text from the second place of the
// tuple.
LDX_INSTANTIATE_HOSTILE(CustomerHostileNames);

} // namespace
