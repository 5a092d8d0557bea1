// The delivery address editor, opened through the pop-up convention by a host
// window that records PopupHidden, on a session of the demo database (company
// 001, home country DE; customer 1000120 has the addresses 1 and 2, the
// active buyer 4 uses address 1; the highest Delivery_Id is 11, of 002).

#include "HostileTexts.h"
#include "LockWaiter.h"
#include "MainWindowSession.h"
#include "PopupHost.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "core/modGetRS.h"
#include "customers/frmAddressLines.h"
#include "customers/modCustomerForms.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "shell/frmMDI.h"
#include "shell/modPopups.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <thread>

namespace {

using customerstest::PopupHost;
using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;
const QString Customer = QStringLiteral("1000120");

// The test parameter is either a plain Backend or a tuple that starts with one. The two backendOf
// overloads sort this out: the plain function wins for a Backend, and the template takes the first
// element of anything else. That lets the hostile text tests share this fixture.
template <class Param>
class AddressLinesFixture : public ::testing::TestWithParam<Param> {
protected:
    static Backend backendOf(Backend b) { return b; }
    template <class T>
    static Backend backendOf(const T& t) { return std::get<0>(t); }
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(backendOf(this->GetParam()));
        session->SignIn(ADM, 1);
        modCustomerForms::RegisterCustomerForms();
    }
    void TearDown() override
    {
        // The order matters: the window reports to its host and works on the session's database,
        // so it goes first, then the host, then the session.
        delete w.data();
        host.reset();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }

    // Opens the pop-up as the named opener does: ParentForm, the public
    // variables, Load, shown.
    frmAddressLines* open(int id = 0, const QString& opener = QStringLiteral("frmCustomerData"), bool enquiry = false,
                          const QString& vatRegNo = QStringLiteral("DE811000120"), const QString& custCC = QString())
    {
        // Assigning the new host destroys the one before it. A window that is still open on the
        // old host must be closed first, or its host moved elsewhere, as the test with two windows
        // does.
        host = std::make_unique<PopupHost>(opener);
        // An id of 0 opens the editor for a new address, any other id for that existing one. The
        // variables are passed by name and must match what the window registers.
        w = qobject_cast<frmAddressLines*>(customerstest::OpenPopup(
            QStringLiteral("frmAddressLines"), *host,
            {{"blnEnquiry", enquiry}, {"mstrVATRegNo", vatRegNo}, {"mstrCustCC", custCC}}, {Customer, id}));
        return w;
    }
    void setRule(int rule)
    {
        db().exec(QStringLiteral("UPDATE %1 SET QLA_Cost_Centre_Rule = ? WHERE Company = '001'").arg(table("Control")), {rule});
        // The UPDATE goes past the shared recordsets, so the table is fetched again. Otherwise a
        // window opened next could still work with the old rule. The other tests do the same after
        // direct writes that the window has to see.
        modGetRS::GetRS(QStringLiteral("Control"), true);
    }
    // A complete new address typed into the window.
    void fill(const QString& name = QStringLiteral("Stadtwerke Lüneburg - Lager Nord"))
    {
        w->txtDeliveryName->setText(name);
        // setBoundValue counts as a choice made by code: it neither fills the country text nor
        // swaps postcode and town. Tests that need the reaction to a user's choice call choose()
        // instead.
        w->zqddCountries->setBoundValue(QStringLiteral("DE"));
        w->txtAddress[1]->setText(QStringLiteral("Lager Nord"));
        // Blanks only, so that the saving tests can check that such a line is stored as NULL.
        w->txtAddress[2]->setText(QStringLiteral("   "));
        w->txtPostcode->setText(QStringLiteral("21339"));
        w->txtTown->setText(QStringLiteral("Lüneburg"));
    }
    // The reason ddcrChangedByUser makes the list behave as if the user had picked the value,
    // which is what starts the country, status and cost centre reactions.
    void choose(ZqDropdown* list, const QVariant& value) { list->SetGridFromValue(value, ddcrChangedByUser); }
    QVariant column(int id, const char* name)
    {
        // Asks the database itself, not the shared recordset, so a value found here has really
        // been written. Only the id is bound; the column name becomes part of the SQL text.
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Delivery_Id = ?").arg(QLatin1String(name), table("Delivery_Addresses")),
                           {id});
    }
    qlonglong count(const QString& where = QStringLiteral("1 = 1"))
    {
        // The condition goes into the SQL text as it stands, so callers double an apostrophe
        // themselves, as in 'Window''s address'.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table("Delivery_Addresses"), where)).toLongLong();
    }
    // Rows of the shared cache still waiting to be sent.
    int pendingInCache()
    {
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
        rs->setFilter(int(ado::adFilterPendingRecords));
        return rs->RecordCount();
    }
    std::vector<int> hiddenIds() const { return host->ids(); }
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Presses OK for true and Cancel for false. The tests expect w to be null afterwards if the
    // window agreed to close, so no separate flush of the deferred deletion is needed.
    void closeAndFlush(bool viaOK) { customerstest::ClickAndFlush(w, viaOK); }

    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<PopupHost> host;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the window is deleted; the tests use this to tell a closed
    // window from one that refused.
    QPointer<frmAddressLines> w;
};

using AddressLinesTest = AddressLinesFixture<Backend>;

TEST_P(AddressLinesTest, AddSavesANewAddressNumberedOverTheWholeTable)
{
    frmAddressLines* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Delivery Address - Add"));
    EXPECT_FALSE(host->isEnabled()) << "the opener waits";
    EXPECT_EQ(host->PopupForm(), f);
    EXPECT_EQ(f->zqddStatus->Text(), QStringLiteral("Active"));
    EXPECT_TRUE(f->zqddStatus->ReadOnly()) << "no status while adding";
    EXPECT_TRUE(f->cmdOK->isDefault());
    fill();
    f->txtDeliveryNotes->setPlainText(QStringLiteral("Gate 3\nRing twice"));
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(w.isNull()) << "OK closes after the commit";
    // The highest number in the table is 11, so the new row gets 11 + 1 = 12. Counting within
    // company 001 alone would give another number.
    EXPECT_EQ(hiddenIds(), std::vector<int>{12}) << "11 is of company 002";
    EXPECT_TRUE(host->isEnabled());
    EXPECT_EQ(column(12, "Company").toString(), QStringLiteral("001"));
    EXPECT_EQ(column(12, "Account").toString(), Customer);
    EXPECT_EQ(column(12, "Delivery_Name").toString(), QStringLiteral("Stadtwerke Lüneburg - Lager Nord"));
    EXPECT_EQ(column(12, "Status").toInt(), 1);
    // Carriage returns are taken out before the comparison, so the check holds whether the line
    // break is stored as CR LF or as \n alone.
    EXPECT_EQ(column(12, "Delivery_Notes").toString().replace(u'\r', QString()), QStringLiteral("Gate 3\nRing twice"));
    // Fields without content must be NULL rather than empty strings: the second line held only
    // blanks, the third was not touched, the country text was not filled by a choice in code, and
    // no cost centre applies under the rule set here.
    for (const char* nullColumn : {"Address_2", "Address_3", "Country", "Cost_Centre"})
        EXPECT_TRUE(column(12, nullColumn).isNull()) << nullColumn;
    EXPECT_EQ(pendingInCache(), 0);
}

// Two pop-ups adding addresses at once over the shared addresses: each OK
// saves its own address only, whichever window is still adding.
TEST_P(AddressLinesTest, TwoWindowsAddingSaveTheirOwnAddressEach)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("First address"));
    // Moving the host out keeps the first opener alive, since the next open() would otherwise
    // destroy it. The window pointer is copied for the same reason, because open() overwrites w.
    const std::unique_ptr<PopupHost> firstHost = std::move(host);
    QPointer<frmAddressLines> first = w;
    ASSERT_NE(open(), nullptr);
    QPointer<frmAddressLines> second = w;
    // closeAndFlush works on w, so w is pointed at the window to be closed. It is switched to the
    // second one further down.
    w = first;
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(firstHost->ids(), std::vector<int>{12});
    EXPECT_EQ(column(12, "Delivery_Name").toString(), QStringLiteral("First address"));
    // At this point the second window is open for adding too. Saving the first must not send the
    // second's unfinished row along with it.
    EXPECT_EQ(count(QStringLiteral("Delivery_Id > 12")), 0) << "the second window's row is still its own";
    w = second;
    ASSERT_FALSE(second.isNull());
    fill(QStringLiteral("Second address"));
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(hiddenIds(), std::vector<int>{13});
    EXPECT_EQ(column(13, "Delivery_Name").toString(), QStringLiteral("Second address"));
    EXPECT_EQ(pendingInCache(), 0);
}

TEST_P(AddressLinesTest, NumberingStartsAtOneAndContinuesAcrossCompanies)
{
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("Delivery_Addresses")));
    // Empties the shared copy as well, so that neither the table nor the cache holds a number to
    // continue from. The first address must then get 1.
    modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), true);
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("First"));
    closeAndFlush(true);
    EXPECT_EQ(hiddenIds(), std::vector<int>{1});
    // This row goes straight into the database, with no refresh of the shared recordset here.
    // Getting 41 for the next address shows that the numbering still sees number 40, although it
    // belongs to company 002.
    db().insertRow(QStringLiteral("KVN.Delivery_Addresses"),
                   {{"Delivery_Id", 40}, {"Company", "002"}, {"Account", "1000100"}, {"Delivery_Name", "Of 002"},
                    {"Address_1", "x"}, {"Town", "Bremen"}, {"Postcode", "28359"}, {"Country_Code", "DE"}, {"Status", 1}});
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("Second"));
    closeAndFlush(true);
    EXPECT_EQ(hiddenIds(), std::vector<int>{41});
}

// Each check of OK in its order: the message, the focus, nothing written.
TEST_P(AddressLinesTest, ValidationRefusesInOrderWithTheFocusOnTheField)
{
    db().insertRow(QStringLiteral("KVN.Delivery_Addresses"),
                   {{"Delivery_Id", 30}, {"Company", "002"}, {"Account", "1000100"}, {"Delivery_Name", "O'Neill Depot"},
                    {"Address_1", "x"}, {"Town", "Bremen"}, {"Postcode", "28359"}, {"Country_Code", "DE"}, {"Status", 1}});
    modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), true);
    struct Case {
        const char* what;
        // Spoils one thing in the otherwise valid entries of fill(), so exactly one message can be
        // expected. For the case abroad, choosing CH by code leaves the country text empty, and
        // that text is required outside the home country.
        std::function<void(frmAddressLines&)> change;
        const char* prompt;
        std::function<QWidget*(frmAddressLines&)> focus;
    } cases[] = {
        {"blank description", [](frmAddressLines& f) { f.txtDeliveryName->setText(QStringLiteral("  ")); },
         "Description is required", [](frmAddressLines& f) -> QWidget* { return f.txtDeliveryName; }},
        {"no country", [](frmAddressLines& f) { f.zqddCountries->setBoundValue(QVariant()); },
         "Country Code is required", [](frmAddressLines& f) -> QWidget* { return f.zqddCountries; }},
        {"no first line", [](frmAddressLines& f) { f.txtAddress[1]->setText(QStringLiteral(" ")); },
         "Address 1 is required", [](frmAddressLines& f) -> QWidget* { return f.txtAddress[1]; }},
        {"no postcode", [](frmAddressLines& f) { f.txtPostcode->clear(); },
         "Postcode is required", [](frmAddressLines& f) -> QWidget* { return f.txtPostcode; }},
        {"no town", [](frmAddressLines& f) { f.txtTown->clear(); },
         "Town is required", [](frmAddressLines& f) -> QWidget* { return f.txtTown; }},
        {"abroad without country text", [](frmAddressLines& f) { f.zqddCountries->setBoundValue(QStringLiteral("CH")); },
         "Country is required", [](frmAddressLines& f) -> QWidget* { return f.txtCountry; }},
        {"description of another customer",
         [](frmAddressLines& f) { f.txtDeliveryName->setText(QStringLiteral("Weser Logistik - Lager Bremerhaven")); },
         "Description already exists.", [](frmAddressLines& f) -> QWidget* { return f.txtDeliveryName; }},
        {"description of another company, apostrophe compared",
         [](frmAddressLines& f) { f.txtDeliveryName->setText(QStringLiteral(" O'Neill Depot ")); },
         "Description already exists.", [](frmAddressLines& f) -> QWidget* { return f.txtDeliveryName; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmAddressLines* f = open();
        ASSERT_NE(f, nullptr);
        fill();
        c.change(*f);
        answers.asked.clear();
        f->cmdOK_Click();
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QString::fromUtf8(c.prompt));
        EXPECT_EQ(answers.asked.back().style & 0x30, 0x30) << "exclamation box";
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*f));
        EXPECT_FALSE(w.isNull()) << "stays open";
        // The spoiled entries still count as changes, so Cancel asks its question and needs a Yes
        // to close the window before the next case opens another.
        answers.answers = {Answer::Yes};
        closeAndFlush(false);
        EXPECT_TRUE(w.isNull());
    }
    // The 11 demo rows plus the one inserted above: none of the refused cases has written
    // anything.
    EXPECT_EQ(count(), 12);
    EXPECT_EQ(pendingInCache(), 0);
}

TEST_P(AddressLinesTest, OwnDescriptionPassesAndAnApostropheIsStored)
{
    frmAddressLines* f = open(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Delivery Address - Edit"));
    EXPECT_EQ(f->txtDeliveryName->text(), QStringLiteral("Stadtwerke Lüneburg - Betriebshof"));
    EXPECT_FALSE(f->zqddStatus->ReadOnly()) << "an existing address from the customers window";
    // Only the third line changes. The description stays as it was, and the duplicate check must
    // not count the address as a duplicate of itself.
    f->txtAddress[3]->setText(QStringLiteral("Tor 2"));
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(hiddenIds(), std::vector<int>{1});
    EXPECT_EQ(column(1, "Address_3").toString(), QStringLiteral("Tor 2"));
    EXPECT_EQ(column(1, "Delivery_Notes").toString(), QStringLiteral("Goods entrance gate 2, 7:00-14:00."));

    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("D'Arcy's Yard"));
    closeAndFlush(true);
    EXPECT_EQ(column(12, "Delivery_Name").toString(), QStringLiteral("D'Arcy's Yard"));
    ASSERT_NE(open(), nullptr);
    // The same name again, now for another address. The apostrophes must work in the comparison as
    // well as in the stored value, otherwise this duplicate would not be found.
    fill(QStringLiteral("D'Arcy's Yard"));
    answers.asked.clear();
    w->cmdOK_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Description already exists."));
}

TEST_P(AddressLinesTest, OkWithoutChangeClosesWithZeroAndAsksNothing)
{
    ASSERT_NE(open(2), nullptr);
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(w.isNull());
    // Although address 2 was open, OK hands back 0 and not 2: the id is passed on only when
    // something was saved, so the opener can tell the two apart.
    EXPECT_EQ(hiddenIds(), std::vector<int>{0});
    // An added address left empty: Cancel asks nothing and leaves no row.
    ASSERT_NE(open(), nullptr);
    closeAndFlush(false);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(hiddenIds(), std::vector<int>{0});
    EXPECT_EQ(pendingInCache(), 0);
}

TEST_P(AddressLinesTest, StatusRefusedWhileAnActiveBuyerUsesTheAddress)
{
    // An empty prompt means that the change must be saved. The rows for address 10 build on each
    // other, because the second starts from the status the first has stored.
    struct Case {
        int id, status;
        const char* prompt; // empty: saved
    } cases[] = {
        {1, 2, "This Delivery Address cannot be set to Inactive because one or more Buyers have it as their default Delivery Address."},
        {1, 9, "This Delivery Address cannot be set to Closed because one or more Buyers have it as their default Delivery Address."},
        {10, 1, ""},  // the inactive buyer 19 does not count either way
        {10, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " to " << c.status);
        frmAddressLines* f = open(c.id);
        ASSERT_NE(f, nullptr);
        choose(f->zqddStatus, c.status);
        answers.asked.clear();
        f->cmdOK_Click();
        if (*c.prompt) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QString::fromLatin1(c.prompt));
            EXPECT_EQ(QApplication::focusWidget(), f->zqddStatus);
            answers.answers = {Answer::Yes};
            closeAndFlush(false);
        }
        // OK was pressed directly here, and the window deletes itself through a deferred event.
        // Sending these events now makes w null before the check below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // A refused change must leave address 1 at status 1 in the database, while a saved one
        // must show the status chosen in the row.
        EXPECT_EQ(column(c.id, "Status").toInt(), *c.prompt ? (c.id == 1 ? 1 : 9) : c.status);
    }
}

TEST_P(AddressLinesTest, CountryChoiceFillsTheCountrySwapsTheLinesAndWarnsAboutVat)
{
    // Expected result of a user's choice with DE as the home country. A member state abroad brings
    // its name into the country text; a country that is not a member, and the home country, empty
    // it. The order of postcode and town follows the chosen country.
    struct Case {
        const char* code;
        const char* countryText;
        bool postcodeFirst;
        bool vatInfo; // for a customer without a VAT number
    } cases[] = {
        {"AT", "Austria", true, true}, // EC member, postcode first
        {"IE", "Ireland", false, true}, // EC member, town first
        {"CH", "", true, false},        // not a member: the text is emptied
        {"GB", "", false, false},
        {"DE", "", true, false},        // the home country
    };
    for (const bool withVat : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.code << (withVat ? " with VAT no." : " without VAT no."));
            frmAddressLines* f = open(0, QStringLiteral("frmCustomerData"), false, withVat ? QStringLiteral("DE811") : QString());
            ASSERT_NE(f, nullptr);
            // Some text has to be there beforehand, so that the rows with an empty expected text
            // prove it was cleared and not merely left empty.
            f->txtCountry->setText(QStringLiteral("old text"));
            f->zqddCountries->setFocus();
            choose(f->zqddCountries, QString::fromLatin1(c.code));
            EXPECT_EQ(f->txtCountry->text(), QString::fromLatin1(c.countryText));
            EXPECT_EQ(f->PostcodeFirst(), c.postcodeFirst);
            // The positions are compared as well as the flag, for the boxes here and for their
            // captions below, so that a caption cannot end up beside the wrong box.
            EXPECT_EQ(f->txtPostcode->y() < f->txtTown->y(), c.postcodeFirst);
            EXPECT_EQ(f->lblPostcode->y() < f->lblTown->y(), c.postcodeFirst);
            // Cleared after the choice and before the focus moves on, so a message counted below
            // must come from leaving the list. For AT without a VAT number that is one message,
            // with a number none.
            answers.asked.clear();
            f->txtAddress[1]->setFocus();
            const bool info = c.vatInfo && !withVat;
            ASSERT_EQ(answers.asked.size(), info ? 1u : 0u);
            if (info) {
                EXPECT_EQ(lastPrompt(), QStringLiteral("Customer has no V.A.T. Reg. No. and will be charged at the local rate."));
                EXPECT_EQ(answers.asked.back().style & 0x70, 64);
            }
            f->txtAddress[1]->setFocus();
            closeAndFlush(false);
            answers.asked.clear();
        }
    // A choice made by code (the row shown) changes neither text nor lines.
    frmAddressLines* f = open(0, QStringLiteral("frmCustomerData"), false, QString());
    f->txtCountry->setText(QStringLiteral("kept"));
    f->zqddCountries->setFocus();
    f->zqddCountries->setBoundValue(QStringLiteral("IE"));
    f->txtTown->setFocus();
    EXPECT_EQ(f->txtCountry->text(), QStringLiteral("kept"));
    EXPECT_TRUE(f->PostcodeFirst());
    EXPECT_TRUE(answers.asked.empty());
}

TEST_P(AddressLinesTest, AddressAbroadShowsTheHomeOrderUntilACountryIsPicked)
{
    db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'IE', Country = 'Ireland' WHERE Delivery_Id = 2").arg(table("Delivery_Addresses")));
    modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), true);
    frmAddressLines* f = open(2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->zqddCountries->BoundValue().toString(), QStringLiteral("IE"));
    EXPECT_TRUE(f->PostcodeFirst()) << "Germany writes the postcode first";
    // 7 stands for a format that the method does not know. It must keep the present order instead
    // of falling back to one of the two.
    f->swapPostcodeTown(7);
    EXPECT_TRUE(f->PostcodeFirst()) << "an unknown format changes nothing";
    // With an Irish home country the lines swap at load, and the tab order with them.
    db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'IE' WHERE Company = '001'").arg(table("Control")));
    modGetRS::GetRS(QStringLiteral("Control"), true);
    // The open window was loaded under the German setting. The new home country takes effect for
    // the window opened next.
    closeAndFlush(false);
    f = open(2);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->PostcodeFirst());
    EXPECT_LT(f->txtTown->y(), f->txtPostcode->y());
    // The next widget that Tab reaches.
    auto nextTab = [](QWidget* from) {
        // The focus chain also holds widgets that Tab passes over, such as captions, so these are
        // skipped. The chain is a ring, and the loop stops at its starting point if nothing else
        // takes Tab.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextTab(f->txtAddress[3]), f->txtTown);
    EXPECT_EQ(nextTab(f->txtTown), f->txtPostcode);
    EXPECT_EQ(nextTab(f->txtPostcode), f->txtCountry);
}

TEST_P(AddressLinesTest, CostCentreRuleThreeKeepsNullForTheCustomersOwn)
{
    {
        frmAddressLines* f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->zqddCC->isVisibleTo(f)) << "rule 1";
        // Hidden is not enough: without a data field the list is not bound to the column, so a new
        // address keeps NULL there under this rule.
        EXPECT_TRUE(f->zqddCC->DataField().isEmpty());
        const int shorter = f->height();
        closeAndFlush(false);
        setRule(3);
        f = open(0, QStringLiteral("frmCustomerData"), false, QStringLiteral("DE1"), QStringLiteral("300"));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->zqddCC->isVisibleTo(f));
        // The row for the cost centre is 400 twips high. At 15 twips to the pixel, with 7 added
        // for rounding, (400 + 7) / 15 gives 27 in whole numbers, the nearest to 26.67.
        EXPECT_EQ(f->height() - shorter, (400 + 7) / 15);
        EXPECT_EQ(f->cmdCancel->y() + f->cmdCancel->height(), f->height() - 8) << "120 twips from the bottom";
    }
    struct Case {
        const char* chosen; // empty: left as shown
        // What the column must hold afterwards. Leaving the shown 300 alone stores NULL, meaning
        // the customer's own cost centre, while choosing 100 stores 100. The rows become addresses
        // 12 and 13.
        QVariant stored;
    } cases[] = {{"", QVariant()}, {"100", QStringLiteral("100")}};
    int id = 12;
    for (const Case& c : cases) {
        // The window opened in the block above is still there for the first row and is used again.
        // Once it has been saved and closed, w is null and the second row opens its own.
        frmAddressLines* f = w ? w.data() : open(0, QStringLiteral("frmCustomerData"), false, QStringLiteral("DE1"), QStringLiteral("300"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->zqddCC->BoundValue().toString(), QStringLiteral("300")) << "the customer's own";
        fill(QStringLiteral("CC case ") + QString::number(id));
        if (*c.chosen)
            choose(f->zqddCC, QString::fromLatin1(c.chosen));
        closeAndFlush(true);
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(column(id, "Cost_Centre").isNull(), !c.stored.isValid()) << c.chosen;
        if (c.stored.isValid())
            EXPECT_EQ(column(id, "Cost_Centre").toString(), c.stored.toString());
        ++id;
    }
    // A stored cost centre shows; cleared by the user it snaps back.
    frmAddressLines* f = open(13, QStringLiteral("frmCustomerData"), false, QStringLiteral("DE1"), QStringLiteral("300"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->zqddCC->BoundValue().toString(), QStringLiteral("100"));
    choose(f->zqddCC, QVariant());
    EXPECT_EQ(f->zqddCC->BoundValue().toString(), QStringLiteral("300"));
}

TEST_P(AddressLinesTest, DescriptionFillsAnEmptyFirstLineAndNotesTakeEnter)
{
    frmAddressLines* f = open();
    ASSERT_NE(f, nullptr);
    f->txtDeliveryName->setFocus();
    f->txtDeliveryName->setText(QStringLiteral("  Depot West  "));
    // The copy into the first line happens when the description loses the focus, so the
    // description must have had it before. The blanks around the text are dropped on the way.
    f->txtPostcode->setFocus();
    EXPECT_EQ(f->txtAddress[1]->text(), QStringLiteral("Depot West"));
    f->txtDeliveryName->setFocus();
    f->txtDeliveryName->setText(QStringLiteral("Other"));
    f->txtPostcode->setFocus();
    EXPECT_EQ(f->txtAddress[1]->text(), QStringLiteral("Depot West")) << "a first line is kept";
    f->txtDeliveryNotes->setFocus();
    // A default button would take the Enter key from the notes. OK therefore gives up that role
    // while the notes have the focus and takes it back when another box gets it, as the last check
    // shows.
    EXPECT_FALSE(f->cmdOK->isDefault());
    QTest::keyClicks(f->txtDeliveryNotes, QStringLiteral("a"));
    QTest::keyClick(f->txtDeliveryNotes, Qt::Key_Return);
    QTest::keyClicks(f->txtDeliveryNotes, QStringLiteral("b"));
    EXPECT_EQ(f->txtDeliveryNotes->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_FALSE(w.isNull()) << "Enter did not press OK";
    f->txtPostcode->setFocus();
    EXPECT_TRUE(f->cmdOK->isDefault());
}

TEST_P(AddressLinesTest, ViewIsReadOnlyAndClosesWithoutAQuestion)
{
    // The same user could edit this address from the same opener; the enquiry flag alone makes the
    // window read-only.
    frmAddressLines* f = open(1, QStringLiteral("frmCustomerData"), true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Delivery Address - View"));
    EXPECT_FALSE(f->cmdOK->isVisible());
    EXPECT_EQ(f->cmdCancel->text(), QStringLiteral("Close"));
    // With OK hidden, Close takes over as the default button, so Enter still closes the window.
    EXPECT_TRUE(f->cmdCancel->isDefault());
    for (QLineEdit* box : {f->txtDeliveryName, f->txtAddress[1], f->txtPostcode, f->txtTown, f->txtCountry})
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
    EXPECT_TRUE(f->txtDeliveryNotes->isReadOnly());
    EXPECT_TRUE(f->zqddCountries->ReadOnly());
    EXPECT_TRUE(f->zqddStatus->ReadOnly());
    closeAndFlush(false);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(hiddenIds(), std::vector<int>{0});
}

// Which openers and users may save; a forced save without the right is refused.
TEST_P(AddressLinesTest, RightsPerOpener)
{
    // The sales clerk keeps the order right (1) and loses the customers right (3).
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_CUSTOMERS = 0 WHERE User_Id = 2").arg(table("Users")));
    modGetRS::GetRS(QStringLiteral("Users"), true);
    struct Case {
        // The right depends on the opener as well as on the user: KMA may edit from the sales
        // orders but not from the customers window. The status is open in one row only, where a
        // user with the customers right comes from the customers window.
        int user, type;
        const char* opener;
        bool readOnly, statusOpen;
    } cases[] = {
        {ADM, 1, "frmCustomerData", false, true},
        {ADM, 1, "frmSalesOrders", false, false},
        {KMA, 2, "frmSalesOrders", false, false},
        {KMA, 2, "frmCustomerData", true, false},
        {LHO, 3, "frmCustomerData", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << c.opener);
        // The user is signed in before the window opens, because the window sets its read-only
        // state from that user's rights.
        session->SignIn(c.user, c.type);
        frmAddressLines* f = open(2, QString::fromLatin1(c.opener));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ReadOnly(), c.readOnly);
        EXPECT_EQ(f->cmdOK->isVisible(), !c.readOnly);
        EXPECT_EQ(!f->zqddStatus->ReadOnly(), c.statusOpen);
        if (!c.readOnly) {
            f->txtAddress[3]->setText(QString::fromLatin1(c.opener));
            closeAndFlush(true);
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            EXPECT_EQ(column(2, "Address_3").toString(), QString::fromLatin1(c.opener));
        } else {
            closeAndFlush(false);
        }
        EXPECT_TRUE(w.isNull());
    }
    // The right gone while the window is open: the save is refused and the window stays.
    session->SignIn(ADM, 1);
    frmAddressLines* f = open(2);
    f->txtAddress[3]->setText(QStringLiteral("forced"));
    // The window was opened by a user who may edit, so its boxes and OK stay usable when the user
    // changes underneath. The refusal must therefore come from a check made while saving, not from
    // the state of the controls.
    session->SignIn(LHO, 3);
    f->cmdOK_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right to make this change."))) << lastPrompt().toStdString();
    EXPECT_FALSE(w.isNull());
    EXPECT_NE(column(2, "Address_3").toString(), QStringLiteral("forced"));
}

// A description saved meanwhile by another user meets the unique index: the
// window stays with the entries, Cancel leaves nothing behind, a retry works.
TEST_P(AddressLinesTest, KeyClashKeepsTheWindowAndCancelHandsBackZero)
{
    auto other = session->core().openOther();
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        frmAddressLines* f = open();
        ASSERT_NE(f, nullptr);
        const QString name = retry ? QStringLiteral("Clash B") : QStringLiteral("Clash A");
        fill(name);
        // The hook can be called for several steps and stays set for the second OK of the retry.
        // This flag lets the other user's row in once; a second insert would repeat the same
        // Delivery_Id. The hook holds references to locals of this pass, so the window has to be
        // closed before the pass ends, which both branches do.
        bool inserted = false;
        f->SetTransactionHook([&](clsTransactionGuard::Step s) {
            if (s != clsTransactionGuard::BeforeBegin || inserted)
                return;
            inserted = true;
            // Sent over a second connection just before the window's own transaction begins, so
            // the clash is met by the save itself. Ids 60 and 61 keep the rows of the two passes
            // apart.
            other->Execute(QStringLiteral("INSERT INTO KVN.Delivery_Addresses (Delivery_Id, Company, Account, Delivery_Name, "
                                          "Address_1, Town, Postcode, Country_Code, Status) VALUES (%1, '002', '1000100', '%2', "
                                          "'x', 'Bremen', '28359', 'DE', 1)")
                               .arg(retry ? 61 : 60)
                               .arg(name));
        });
        answers.asked.clear();
        f->cmdOK_Click();
        ASSERT_FALSE(answers.asked.empty());
        // Told after the rollback, as the duplicate it is.
        EXPECT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QStringLiteral("Description already exists."));
        EXPECT_FALSE(w.isNull()) << "the entries stay";
        EXPECT_EQ(f->txtDeliveryName->text(), name);
        EXPECT_FALSE(session->core().cn().inTransaction());
        // The failed attempt must leave no number behind, because a later Cancel would otherwise
        // hand the opener the id of a row that does not exist.
        EXPECT_EQ(f->SavedId(), 0);
        if (!retry) {
            answers.asked.clear();
            answers.answers = {Answer::Yes};
            closeAndFlush(false);
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to cancel these changes?"));
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(hiddenIds(), std::vector<int>{0});
            EXPECT_EQ(pendingInCache(), 0);
            // Having no pending row is not sufficient: a failed row could also remain in the
            // shared recordset looking like a saved one. The filter on its description rules that
            // out.
            ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
            cached->setFilter(QStringLiteral("Delivery_Name = 'Clash A'"));
            EXPECT_EQ(cached->RecordCount(), 0) << "the cache shows no row the database lacks";
        } else {
            // "Clash B" now belongs to the other user's row, so only another description can be
            // saved.
            f->txtDeliveryName->setText(QStringLiteral("Clash B, second try"));
            answers.asked.clear();
            closeAndFlush(true);
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            // The other user's row took 61 after this window had opened. Getting 62 shows that the
            // number is drawn at the save and not when the window opens.
            EXPECT_EQ(hiddenIds(), std::vector<int>{62});
            EXPECT_EQ(count(QStringLiteral("Delivery_Name = 'Clash B, second try'")), 1);
        }
    }
}

TEST_P(AddressLinesTest, CloseQuestionRunsTheValidationOfOk)
{
    frmAddressLines* f = open();
    ASSERT_NE(f, nullptr);
    fill();
    f->txtTown->clear();
    answers.answers = {Answer::Yes};
    // Yes starts the same checks as OK. As the town is missing, its message comes second after the
    // close question, and close() returns false to keep the window.
    EXPECT_FALSE(f->close()) << "an invalid entry keeps the window";
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));
    EXPECT_EQ(answers.asked[1].prompt, QStringLiteral("Town is required"));
    EXPECT_EQ(QApplication::focusWidget(), f->txtTown);
    EXPECT_EQ(count(), 11);
    answers.asked.clear();
    // Cancel on the close question keeps the window and its entries, so after the town is filled
    // in, the same window can be saved by closing it with Yes.
    answers.answers = {Answer::Cancel};
    EXPECT_FALSE(f->close());
    f->txtTown->setText(QStringLiteral("Lüneburg"));
    answers.answers = {Answer::Yes};
    EXPECT_TRUE(f->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(hiddenIds(), std::vector<int>{12});
    // No discards: nothing written, nothing left in the cache.
    f = open();
    fill(QStringLiteral("Not kept"));
    answers.answers = {Answer::No};
    EXPECT_TRUE(f->close());
    EXPECT_EQ(hiddenIds(), std::vector<int>{0});
    EXPECT_EQ(count(QStringLiteral("Delivery_Name = 'Not kept'")), 0);
    EXPECT_EQ(pendingInCache(), 0);
}

// The main window closes its child windows first: a pop-up whose close
// question meets an invalid entry keeps itself and the main window open.
TEST_P(AddressLinesTest, ClosingMainWindowStaysOpenWhileThePopupRefuses)
{
    auto mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    // This test uses an opener of its own inside the main window and not the fixture's host.
    // addSubWindow wraps it in a child window of the main window, which then owns it, so nothing
    // here deletes it.
    auto* opener = new PopupHost(QStringLiteral("frmCustomerData"));
    mdi->mdiArea()->addSubWindow(opener)->show();
    w = qobject_cast<frmAddressLines*>(
        customerstest::OpenPopup(QStringLiteral("frmAddressLines"), *opener, {{"mstrVATRegNo", "DE1"}}, {Customer, 0}));
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(mdi->mdiArea()->subWindowList().size(), 2) << "the pop-up is a child of the main window";
    fill();
    w->txtPostcode->clear();
    answers.answers = {Answer::Yes};
    // The main window asks its children to close first. The pop-up gets Yes to its question, finds
    // no postcode and refuses, and that refusal has to stop the main window too.
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_FALSE(w.isNull());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Postcode is required"));
    // No to the question: the pop-up goes, the opener hears 0, the main window closes.
    answers.answers = {Answer::No};
    EXPECT_TRUE(mdi->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(count(), 11) << "nothing written; the unload has dropped the cache";
}

// Two connections add addresses at the same moment: the second waits for the
// first one's lock and draws the next number.
TEST_P(AddressLinesTest, TwoConnectionsAddingAtOnceGetDistinctIds)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the whole file for the writer";
    frmAddressLines* f = open();
    ASSERT_NE(f, nullptr);
    fill(QStringLiteral("Window's address"));
    // Started in the hook but joined only after closeAndFlush: the thread cannot finish until the
    // window's commit releases the lock. Joining it inside the hook would block both for good.
    std::thread other;
    ldxtest::TestDatabase* database = &db();
    f->SetTransactionHook([&](clsTransactionGuard::Step s) {
        // The last step before the commit, when the window still holds its lock and its row 12 is
        // invisible to other connections.
        if (s != clsTransactionGuard::BeforeCommit)
            return;
        // The window holds the lock and has written its row: the other
        // connection starts its own save and waits for the lock.
        other = std::thread([database] {
            const QString name = database->openQtConnection(QStringLiteral("other-writer"));
            {
                // Qt wants a connection used in the thread that opened it, and removed only when
                // no query or database object refers to it any more. Hence the opening inside the
                // thread and the inner block, which ends before removeDatabase.
                QSqlDatabase cn = QSqlDatabase::database(name);
                QSqlQuery q(cn);
                q.exec(QStringLiteral("BEGIN"));
                // This lock mode conflicts with itself and with the lock an insert takes, so the
                // statement waits until the window has committed. The MAX that follows then sees
                // 12 and draws 13; without the wait it would still see 11 and draw 12 as well.
                q.exec(QStringLiteral("LOCK TABLE kvn.delivery_addresses IN SHARE ROW EXCLUSIVE MODE"));
                q.exec(QStringLiteral("INSERT INTO kvn.delivery_addresses (delivery_id, company, account, delivery_name, "
                                      "address_1, town, postcode, country_code, status) SELECT MAX(delivery_id) + 1, '002', "
                                      "'1000100', 'Other user''s address', 'x', 'Bremen', '28359', 'DE', 1 FROM kvn.delivery_addresses"));
                q.exec(QStringLiteral("COMMIT"));
            }
            QSqlDatabase::removeDatabase(name);
        });
        // Holds the commit back until the other connection is seen waiting for the window's
        // backend. This makes the two saves overlap in every run instead of leaving it to timing.
        EXPECT_TRUE(ldxtest::WaitForLockWaiter(*database, ldxtest::BackendPid(session->core().cn().database())));
    });
    closeAndFlush(true);
    other.join();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(hiddenIds(), std::vector<int>{12});
    EXPECT_EQ(count(QStringLiteral("Delivery_Id = 12 AND Delivery_Name = 'Window''s address'")), 1);
    EXPECT_EQ(count(QStringLiteral("Delivery_Id = 13 AND Delivery_Name = 'Other user''s address'")), 1);
}

TEST_P(AddressLinesTest, DeliveryAddressScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    // Under rule 3 the cost centre list is visible, so the picture shows the window at its full
    // height.
    setRule(3);
    frmAddressLines* f = open(1, QStringLiteral("frmCustomerData"), false, QStringLiteral("DE811000120"), QStringLiteral("300"));
    ASSERT_NE(f, nullptr);
    f->txtDeliveryName->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(*f, QStringLiteral("customers/delivery-address.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(AddressLinesTest);

// Hostile text typed into every text box of an edited and of a new address:
// the row holds it as typed (cut to the columns' widths), the reopened
// editor shows it, the same description is refused for another address, and
// the other addresses stay.
class AddressHostileTexts : public AddressLinesFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(AddressHostileTexts, EveryBoxStoresTheTypedText)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    struct Box {
        // A pointer to member rather than to a widget, so one table serves each window opened in
        // turn. It is null for the address lines, which are reached through index instead.
        QLineEdit* frmAddressLines::*box;
        int index; // of txtAddress, else -1
        const char* column;
        int limit;
    };
    const Box boxes[] = {
        {&frmAddressLines::txtDeliveryName, -1, "Delivery_Name", 50}, {nullptr, 1, "Address_1", 50},
        {nullptr, 2, "Address_2", 50}, {nullptr, 3, "Address_3", 50},
        {&frmAddressLines::txtPostcode, -1, "Postcode", 15}, {&frmAddressLines::txtTown, -1, "Town", 50},
        {&frmAddressLines::txtCountry, -1, "Country", 50},
    };
    // Looks at w on each call, so after a window is reopened the same function reaches the boxes
    // of the new one.
    auto boxOf = [&](const Box& b) { return b.box ? w->*b.box : w->txtAddress[b.index]; };
    // Each box gets the text after its column's name, so that the boxes
    // differ, and the new address a description of its own.
    bool adding = false;
    auto textOf = [&](const Box& b) {
        // Delivery_Name gets "De" in front while editing and "De+" while adding, which keeps the
        // two descriptions different. The tag replaces nothing but shortens the room for the text,
        // which is cut to 50 again. The postcode, with a limit of 15, gets the text without a tag.
        const QString tag = QString::fromLatin1(b.column).left(2) + (adding ? QStringLiteral("+") : QString());
        return b.limit >= 50 ? (tag + c.For(b.limit)).left(b.limit) : c.For(b.limit);
    };
    auto expectedOf = [&](const Box& b) { return textOf(b).left(b.limit); };
    // A picture of what must not change: the number of rows first, then the box columns of the
    // demo addresses 1 to 11 except the one being edited. For a new address, saved as 12, that
    // covers all eleven.
    auto others = [&](int id) {
        QStringList out{QString::number(count())};
        for (int other = 1; other <= 11; ++other)
            if (other != id)
                for (const Box& b : boxes)
                    out << column(other, b.column).toString();
        return out;
    };
    for (const int id : {1, 0}) {
        SCOPED_TRACE(id);
        adding = !id;
        const int saved = id ? id : 12;
        QStringList before = others(saved);
        // Adding raises the number of rows by one, and this is the single difference allowed in
        // the comparison after the save.
        if (!id)
            before[0] = QString::number(before[0].toInt() + 1);
        frmAddressLines* f = open(id);
        ASSERT_NE(f, nullptr);
        if (!id)
            f->zqddCountries->setBoundValue(QStringLiteral("DE"));
        for (const Box& b : boxes) {
            ldxtest::TypeHostile(boxOf(b), textOf(b));
            EXPECT_EQ(boxOf(b)->text(), expectedOf(b)) << b.column;
        }
        ldxtest::TypeHostile(f->txtDeliveryNotes, c.For(0));
        EXPECT_EQ(f->txtDeliveryNotes->toPlainText(), c.For(0));
        answers.asked.clear();
        closeAndFlush(true);
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(hiddenIds(), std::vector<int>{saved});
        for (const Box& b : boxes)
            EXPECT_EQ(column(saved, b.column).toString(), expectedOf(b)) << b.column;
        EXPECT_EQ(column(saved, "Delivery_Notes").toString(), c.For(0));
        EXPECT_EQ(column(saved, "Account").toString(), Customer);
        EXPECT_EQ(others(saved), before) << "the other addresses stay";

        // Reopens the saved address to show that the text also survives the way back from the
        // database into the boxes, not only the way there.
        ASSERT_NE(open(saved), nullptr);
        for (const Box& b : boxes)
            EXPECT_EQ(boxOf(b)->text(), expectedOf(b)) << b.column;
        EXPECT_EQ(w->txtDeliveryNotes->toPlainText(), c.For(0));
        closeAndFlush(false);
    }
    // The same description on another address is refused, as typed.
    const qlonglong rows = count();
    ASSERT_NE(open(), nullptr);
    fill(QString());
    w->txtDeliveryName->clear();
    // adding is still true from the last pass, so textOf gives the description of address 12, with
    // the "+" in its tag. fill() has supplied valid entries for the rest, which leaves the
    // duplicate description as the reason for the refusal.
    ldxtest::TypeHostile(w->txtDeliveryName, textOf(boxes[0]));
    answers.asked.clear();
    w->cmdOK_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Description already exists."));
    EXPECT_EQ(count(), rows);
}

LDX_INSTANTIATE_HOSTILE(AddressHostileTexts);

} // namespace
