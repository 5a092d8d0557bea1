// The buyer and contact editor in its three modes, opened through the pop-up
// convention by a host window that records PopupHidden, on a session of the
// demo database (customer 1000120 has the buyers 4 to 6 and the addresses 1
// and 2; the highest Buyer_Id is 21, the highest Contact_Id 11, both of 002;
// our buyer 3 is JBE).

#include "MainWindowSession.h"
#include "PopupHost.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "customers/frmBuyerContact.h"
#include "customers/modCustomerForms.h"
#include "platform/base/Money.h"
#include "shell/modPopups.h"
#include "DemoUsers.h"
#include "HostileTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using customerstest::PopupHost;
using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// Holds one session, one host and at most one tracked editor per test. Param is either a bare
// Backend or a tuple that starts with one, so the hostile-text class at the end can reuse all of
// this.
template <class Param>
class BuyerContactFixture : public ::testing::TestWithParam<Param> {
protected:
    // For a bare Backend both overloads match equally well, and the non-template one wins. A tuple
    // matches just the template, which takes its first element.
    static Backend backendOf(Backend b) { return b; }
    template <class T>
    static Backend backendOf(const T& t) { return std::get<0>(t); }
    // The session comes first because the sign-in and the forms work on its database. The beep
    // handler counts into beeps instead of sounding, and it captures this, so TearDown has to
    // remove it.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(backendOf(this->GetParam()));
        session->SignIn(ADM, 1);
        modCustomerForms::RegisterCustomerForms();
        modAppPublic::SetBeepHandler([this] { ++beeps; });
    }
    // Takes things down in reverse: an editor left open by a failed assertion goes before its
    // host, and the session with the database goes last. If the editor has already closed, w is
    // null and the delete does nothing.
    void TearDown() override
    {
        delete w.data();
        host.reset();
        modAppPublic::SetBeepHandler({});
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }

    // Replaces the host on each call, so hiddenIds() covers just the latest opening. The args are
    // positional and begin with the mode: 1 buyer, 2 our buyer, 3 supplier contact. The result is
    // null if no frmBuyerContact came back, which is why most callers assert on it first.
    frmBuyerContact* open(const QVariantList& args, const QString& opener = QStringLiteral("frmCustomerData"), bool enquiry = false)
    {
        host = std::make_unique<PopupHost>(opener);
        w = qobject_cast<frmBuyerContact*>(
            customerstest::OpenPopup(QStringLiteral("frmBuyerContact"), *host, {{"blnEnquiry", enquiry}}, args));
        return w;
    }
    // Opens mode 1 for customer 1000120. An id of 0 stands for a new buyer.
    frmBuyerContact* buyer(int id = 0, const QString& opener = QStringLiteral("frmCustomerData"), bool enquiry = false)
    {
        return open({1, QStringLiteral("1000120"), id}, opener, enquiry);
    }
    // Reads one column of one row straight from the database, past the recordset cache. Names
    // cannot be bound as SQL parameters, so they are put into the text and must be literals from
    // this file; the id is bound.
    QVariant value(const char* tableName, const char* key, int id, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(column), table(tableName), QLatin1String(key)),
                           {id});
    }
    QVariant buyerValue(int id, const char* column) { return value("Buyers", "Buyer_Id", id, column); }
    std::vector<int> hiddenIds() const { return host->ids(); }
    // Guards back() against an empty list, so it can be used in a failure message whether or not a
    // question was put.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Leaves through OK or Cancel. Where the editor agrees to close, the tests expect w to be null
    // afterwards.
    void closeAndFlush(bool viaOK) { customerstest::ClickAndFlush(w, viaOK); }

    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<PopupHost> host;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the editor is destroyed, so w.isNull() is the test for a window
    // that has really gone.
    QPointer<frmBuyerContact> w;
    // Runs on through the whole test; a test that wants a count per step must set it back to 0.
    int beeps = 0;
};

using BuyerContactTest = BuyerContactFixture<Backend>;

// Mode, opener and state decide the caption and which fields are open.
TEST_P(BuyerContactTest, ModesCaptionsAndEnabledFields)
{
    // The table shows two rules for the status: it is closed while adding, and closed when the
    // editor is opened from an order form (frmSalesOrders, frmPurchOrders) even though the name
    // stays open. In mode 2 the name is never open, and the last argument switches the caption
    // between Edit and Add.
    struct Case {
        QVariantList args;
        const char* opener;
        bool enquiry;
        const char* caption;
        const char* nameLabel;
        bool nameOpen, statusOpen, deliveries, poLimit;
    } cases[] = {
        {{1, "1000120"}, "frmCustomerData", false, "Buyer - Add", "Buyer:", true, false, true, false},
        {{1, "1000120", 4}, "frmCustomerData", false, "Buyer - Edit", "Buyer:", true, true, true, false},
        {{1, "1000120", 4}, "frmCustomerData", true, "Buyer - View", "Buyer:", false, false, true, false},
        {{1, "1000120", 4}, "frmSalesOrders", false, "Buyer - Edit", "Buyer:", true, false, true, false},
        {{2, "", 3, "Jana Berger", false}, "frmPOBuyers", false, "Our Buyer - Edit", "Name:", false, true, false, true},
        {{2, "", 3, "Jana Berger", true}, "frmPOBuyers", false, "Our Buyer - Add", "Name:", false, false, false, true},
        {{2, "", 3, "Jana Berger", true}, "frmPOBuyers", true, "Our Buyer - View", "Name:", false, false, false, true},
        {{3, "7000100"}, "frmSuppliers", false, "Contact - Add", "Contact:", true, false, false, false},
        {{3, "7000100", 1}, "frmSuppliers", false, "Contact - Edit", "Contact:", true, true, false, false},
        {{3, "7000100", 1}, "frmPurchOrders", false, "Contact - Edit", "Contact:", true, false, false, false},
        {{3, "7000100", 1}, "frmSuppliers", true, "Contact - View", "Contact:", false, false, false, false},
    };
    // Set by the first buyer case and compared in the contact cases, so a mode 1 row has to stay
    // ahead of the mode 3 rows.
    int fullHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caption << " from " << c.opener << (c.enquiry ? " read-only" : ""));
        frmBuyerContact* f = open(c.args, QString::fromLatin1(c.opener), c.enquiry);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(f->lblName->text(), QString::fromLatin1(c.nameLabel));
        EXPECT_EQ(!f->txtName->isReadOnly(), c.nameOpen);
        EXPECT_EQ(!f->zqddStatus->ReadOnly(), c.statusOpen);
        // isVisibleTo(f) asks whether the field itself is hidden, whatever the state of the window
        // around it.
        EXPECT_EQ(f->zqddDeliveries->isVisibleTo(f), c.deliveries);
        EXPECT_EQ(f->lblDelivery->isVisibleTo(f), c.deliveries);
        EXPECT_EQ(f->zqnoPOLimit->isVisibleTo(f), c.poLimit);
        EXPECT_EQ(f->lblPOLimit->isVisibleTo(f), c.poLimit);
        EXPECT_EQ(f->cmdOK->isVisible(), !c.enquiry);
        EXPECT_EQ(f->cmdCancel->text(), c.enquiry ? QStringLiteral("Close") : QStringLiteral("Cancel"));
        EXPECT_EQ(!f->txtTelephone->isReadOnly(), !c.enquiry);
        const int mode = c.args[0].toInt();
        if (mode == 1 && fullHeight == 0)
            fullHeight = f->height();
        // 420 / 15 is 28, so the contact window must be exactly 28 pixels lower than the buyer
        // window.
        if (mode == 3)
            EXPECT_EQ(fullHeight - f->height(), 420 / 15) << "no delivery row";
        // Our buyer's name is the one passed in the arguments, while the limit of 25000 is not
        // among them. The limit label must sit exactly where the delivery label is, since the two
        // rows share one place.
        if (mode == 2) {
            EXPECT_EQ(f->txtName->text(), QStringLiteral("Jana Berger"));
            EXPECT_EQ(f->lblPOLimit->pos(), f->lblDelivery->pos());
            EXPECT_EQ(Money::fromVariant(f->zqnoPOLimit->Value()), Money::fromInt(25000));
        }
        closeAndFlush(false);
        // Nothing was edited, so Cancel must not ask. The list is never cleared in this loop, so a
        // question from an earlier case would show up here too.
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_TRUE(w.isNull());
    }
}

TEST_P(BuyerContactTest, NewBuyerIsActiveWithNullsForBlanksAndNumberedOverTheTable)
{
    frmBuyerContact* f = buyer();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->zqddStatus->Text(), QStringLiteral("Active"));
    f->txtName->setText(QStringLiteral("Greta Voss"));
    f->txtTelephone->setText(QStringLiteral("+49 4131 489 0"));
    // Three blanks here and one in the e-mail box check that text made of blanks alone is stored
    // as NULL, just like the mobile and fax boxes that are never touched.
    f->txtTelephoneExt->setText(QStringLiteral("   "));
    f->txtEmail->setText(QStringLiteral(" "));
    f->zqddDeliveries->SetGridFromValue(-1, ddcrChangedByUser);
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // The highest number, 21, belongs to company 002, yet the new buyer of 001 gets 22: the number
    // is taken over the whole table, not per company.
    EXPECT_EQ(hiddenIds(), std::vector<int>{22});
    EXPECT_EQ(buyerValue(22, "Company").toString(), QStringLiteral("001"));
    EXPECT_EQ(buyerValue(22, "Account").toString(), QStringLiteral("1000120"));
    EXPECT_EQ(buyerValue(22, "Buyer_Name").toString(), QStringLiteral("Greta Voss"));
    EXPECT_EQ(buyerValue(22, "Telephone").toString(), QStringLiteral("+49 4131 489 0"));
    EXPECT_EQ(buyerValue(22, "Delivery_Id").toInt(), -1) << "the invoice address";
    EXPECT_EQ(buyerValue(22, "Status").toInt(), 1);
    for (const char* column : {"Telephone_Ext", "Mobile", "Fax", "Email"})
        EXPECT_TRUE(buyerValue(22, column).isNull()) << column;
}

TEST_P(BuyerContactTest, ContactsAreNumberedFromOneAndAcrossCompanies)
{
    // An empty table is the edge case for numbering: with no highest number to add to, the first
    // contact must get 1.
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("Supplier_Contacts")));
    // The delete went directly to the database, so the table is fetched anew before the form works
    // with it.
    modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), true);
    for (int expected : {1, 2}) {
        frmBuyerContact* f = open({3, QStringLiteral("7000100")}, QStringLiteral("frmSuppliers"));
        ASSERT_NE(f, nullptr);
        f->txtName->setText(QStringLiteral("Contact ") + QString::number(expected));
        closeAndFlush(true);
        EXPECT_EQ(hiddenIds(), std::vector<int>{expected});
        EXPECT_EQ(value("Supplier_Contacts", "Contact_Id", expected, "Account").toString(), QStringLiteral("7000100"));
        EXPECT_EQ(value("Supplier_Contacts", "Contact_Id", expected, "Status").toInt(), 1);
        // Moves the first contact to company 002, which leaves 001 without contacts. Numbering per
        // company would start at 1 again; the second round expects 2.
        if (expected == 1)
            db().exec(QStringLiteral("UPDATE %1 SET Company = '002' WHERE Contact_Id = 1").arg(table("Supplier_Contacts")));
    }
}

TEST_P(BuyerContactTest, DeliveryListStartsWithTheInvoiceAddress)
{
    frmBuyerContact* f = buyer(4);
    ASSERT_NE(f, nullptr);
    ZqDropdown& list = *f->zqddDeliveries;
    // The entry for the invoice address is not one of the customer's addresses: 1 and 2 from the
    // table plus that entry make three rows.
    ASSERT_EQ(list.boundRecordset()->RecordCount(), 3) << "the invoice address and the customer's two";
    EXPECT_EQ(list.BoundValue().toInt(), 1) << "the buyer's address";
    EXPECT_TRUE(list.ColHidden(QStringLiteral("2")));
    // The value -1 stands for the invoice address. It is chosen here just to check its text; the
    // later choice of 2 is the one that gets saved.
    list.SetGridFromValue(-1, ddcrChangedByUser);
    EXPECT_EQ(list.Text(), QStringLiteral("[Invoice Address]"));
    list.SetGridFromValue(2, ddcrChangedByUser);
    EXPECT_EQ(list.Text(), QStringLiteral("Stadtwerke Lüneburg - Kundenzentrum"));
    closeAndFlush(true);
    EXPECT_EQ(buyerValue(4, "Delivery_Id").toInt(), 2);
    EXPECT_EQ(hiddenIds(), std::vector<int>{4});
}

// ValidateData in its order, per mode: the message, the focus, nothing saved.
TEST_P(BuyerContactTest, ValidationRefusesInOrder)
{
    // The first row has both a blank name and a bad address, and the name must be the one
    // reported, which proves the order. The e-mail rows fail on different sides of the @: one has
    // no dot in the domain, the other has nothing in front. The last row picks address 10 of
    // customer 1000220, which is inactive.
    struct Case {
        QVariantList args;
        const char* opener;
        const char* name;
        const char* email;
        QVariant delivery; // invalid: left alone
        const char* prompt;
        // A pointer to member, because the form does not exist yet when the table is built; it is
        // applied to each new form below. The delivery list is not a QLineEdit, so it is marked by
        // nullptr.
        QLineEdit* frmBuyerContact::*focus; // nullptr: the delivery list
    } cases[] = {
        {{1, "1000120"}, "frmCustomerData", "  ", "bad", QVariant(), "Buyer is required", &frmBuyerContact::txtName},
        {{3, "7000100"}, "frmSuppliers", "", "", QVariant(), "Contact is required", &frmBuyerContact::txtName},
        {{1, "1000120"}, "frmCustomerData", "Ann", "ann@example", QVariant(), "Invalid E-mail Address.", &frmBuyerContact::txtEmail},
        {{3, "7000100"}, "frmSuppliers", "Ann", "@example.com", QVariant(), "Invalid E-mail Address.", &frmBuyerContact::txtEmail},
        {{1, "1000220"}, "frmCustomerData", "Ann", "ann@example.com", 10, "This Delivery Address is inactive.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        frmBuyerContact* f = open(c.args, QString::fromLatin1(c.opener));
        ASSERT_NE(f, nullptr);
        f->txtName->setText(QString::fromLatin1(c.name));
        f->txtEmail->setText(QString::fromLatin1(c.email));
        // Setting an invalid value would count as choosing nothing, so rows without a delivery
        // leave the list as the form opened it.
        if (c.delivery.isValid())
            f->zqddDeliveries->SetGridFromValue(c.delivery, ddcrChangedByUser);
        answers.asked.clear();
        // Calls the handler directly, since a refused OK must leave the window open and there is
        // nothing to flush.
        f->cmdOK_Click();
        // Exactly one message: the first failed check ends the validation, and the later ones stay
        // silent.
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QString::fromLatin1(c.prompt));
        QWidget* focus = c.focus ? static_cast<QWidget*>(f->*c.focus) : f->zqddDeliveries;
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_FALSE(w.isNull());
        // Yes is ready in case Cancel asks about the changed fields. The window must then close
        // despite the invalid entries, unlike close() in CloseQuestionValidatesAndNoDiscards,
        // where Yes leads to validation.
        answers.answers = {Answer::Yes};
        closeAndFlush(false);
        EXPECT_TRUE(w.isNull());
    }
    // 22 would be the next buyer number, so its absence shows that none of the refused buyers was
    // written.
    EXPECT_FALSE(buyerValue(22, "Buyer_Name").isValid());
    // An active address and an empty choice pass.
    for (const QVariant& delivery : {QVariant(9), QVariant()}) {
        // The two rounds create buyers 22 and 23 in this order: 22 with the active address 9, 23
        // with no address at all, which must end up as NULL.
        frmBuyerContact* f = open({1, QStringLiteral("1000220")});
        f->txtName->setText(QStringLiteral("Passes ") + delivery.toString());
        f->zqddDeliveries->SetGridFromValue(delivery, ddcrChangedByUser);
        answers.asked.clear();
        closeAndFlush(true);
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_TRUE(w.isNull());
    }
    EXPECT_EQ(buyerValue(22, "Delivery_Id").toInt(), 9);
    EXPECT_TRUE(buyerValue(23, "Delivery_Id").isNull());
}

// Phone keys: refused keys are swallowed silently while typing; a pasted
// text loses them on leaving the box, one beep each.
TEST_P(BuyerContactTest, PhoneBoxesFilterTheirKeys)
{
    frmBuyerContact* f = buyer();
    ASSERT_NE(f, nullptr);
    // Digits, plus, blank and parentheses pass; hyphen, slash, letters and other signs do not. So
    // 12-34/5x comes out as 12345.
    struct Typed {
        const char* keys;
        const char* shown;
    } typed[] = {{"+49 (40) 123", "+49 (40) 123"}, {"12-34/5x", "12345"}, {"ab.,#*", ""}};
    for (QLineEdit* box : {f->txtTelephone, f->txtMobile, f->txtFax})
        for (const Typed& t : typed) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + t.keys);
            box->clear();
            // The key events go through the box's own handling, so the filter is tested at work
            // and not just its function.
            box->setFocus();
            QTest::keyClicks(box, QString::fromLatin1(t.keys));
            EXPECT_EQ(box->text(), QString::fromLatin1(t.shown));
        }
    EXPECT_EQ(beeps, 0);
    // The last typed case left the fax box empty, so this first backspace has nothing to delete.
    // The second one, after 12 has been set, must get through the filter and leave 1.
    QTest::keyClick(f->txtFax, Qt::Key_Backspace);
    f->txtFax->setText(QStringLiteral("12"));
    QTest::keyClick(f->txtFax, Qt::Key_Backspace);
    EXPECT_EQ(f->txtFax->text(), QStringLiteral("1")) << "backspace passes";
    // The beeps equal the characters removed: 489-abc loses the hyphen and three letters, which
    // makes 4, and tel: with the tab loses 5.
    struct Pasted {
        const char* text;
        const char* kept;
        int beeps;
    } pasted[] = {{"+49 (4131) 489-abc", "+49 (4131) 489", 4}, {"0171 2233", "0171 2233", 0}, {"tel:\t5", "5", 5}};
    for (const Pasted& p : pasted) {
        SCOPED_TRACE(p.text);
        beeps = 0;
        // The box needs the focus first, because the clean-up runs when the focus leaves it for
        // the extension box. setText stands in for pasting: it sends no key events, so the typing
        // filter does not see the text.
        f->txtMobile->setFocus();
        f->txtMobile->setText(QString::fromLatin1(p.text));
        f->txtTelephoneExt->setFocus();
        EXPECT_EQ(f->txtMobile->text(), QString::fromLatin1(p.kept));
        EXPECT_EQ(beeps, p.beeps);
    }
    // The extension box has no filter.
    f->txtTelephoneExt->clear();
    QTest::keyClicks(f->txtTelephoneExt, QStringLiteral("12a"));
    EXPECT_EQ(f->txtTelephoneExt->text(), QStringLiteral("12a"));
    // The hyphen and the x go, but the blank between them stays, so the result ends in a blank:
    // the filter does not trim.
    EXPECT_EQ(frmBuyerContact::FilterPhoneText(QStringLiteral("(0)-1 x")), QStringLiteral("(0)1 "));
}

TEST_P(BuyerContactTest, OurBuyerKeepsItsRowAndSavesThePOLimit)
{
    frmBuyerContact* f = open({2, QString(), 3, QStringLiteral("Jana Berger"), false}, QStringLiteral("frmPOBuyers"));
    ASSERT_NE(f, nullptr);
    // The amount is built from text, so its cents do not pass through a floating-point number.
    f->zqnoPOLimit->setValue(QVariant::fromValue(Money::fromString(QStringLiteral("30000.50"))));
    f->txtMobile->clear();
    closeAndFlush(true);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(hiddenIds(), std::vector<int>{3});
    EXPECT_EQ(Money::fromVariant(value("PO_Buyers", "User_Id", 3, "PO_Limit")), Money::fromString(QStringLiteral("30000.50")));
    EXPECT_TRUE(value("PO_Buyers", "User_Id", 3, "Mobile").isNull());
    // Our buyers are keyed by User_Id and are changed in place; the count would show a row that
    // was inserted instead.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("PO_Buyers"))).toInt(), 5);
}

// Rights by mode and opener; without the right the window is read-only.
TEST_P(BuyerContactTest, RightsPerModeAndOpener)
{
    // JBE may change suppliers (6) and purchases (5); a purchaser without 6:
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_SUPPLIERS = 0 WHERE User_Id = 4").arg(table("Users")));
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_PURCHASES = 1 WHERE User_Id = 4").arg(table("Users")));
    // The rights were changed directly in the database, so the users are fetched again before
    // anyone signs in with them.
    modGetRS::GetRS(QStringLiteral("Users"), true);
    // The same record can be open to a user from one window and closed from another: SWE may not
    // change contact 1 from frmSuppliers but may from frmPurchOrders. None of the rows asks for
    // enquiry mode, so a read-only window here can only come from the rights.
    struct Case {
        int user;
        QVariantList args;
        const char* opener;
        bool readOnly;
    } cases[] = {
        {KMA, {1, "1000120", 4}, "frmCustomerData", false},
        {KMA, {1, "1000120", 4}, "frmSalesOrders", false},
        {JBE, {1, "1000120", 4}, "frmSalesOrders", true},
        {JBE, {2, "", 3, "Jana Berger", false}, "frmPOBuyers", false},
        {KMA, {2, "", 3, "Jana Berger", false}, "frmPOBuyers", true},
        {JBE, {3, "7000100", 1}, "frmSuppliers", false},
        {SWE, {3, "7000100", 1}, "frmSuppliers", true},
        {SWE, {3, "7000100", 1}, "frmPurchOrders", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " mode " << c.args[0].toInt() << " from " << c.opener);
        // The sign-in has to come before the opening, so that the form meets the rights of this
        // user and not those of the previous case.
        session->SignIn(c.user, 2);
        frmBuyerContact* f = open(c.args, QString::fromLatin1(c.opener));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ReadOnly(), c.readOnly);
        EXPECT_EQ(f->cmdOK->isVisible(), !c.readOnly);
        EXPECT_EQ(f->txtFax->isReadOnly(), c.readOnly);
        if (!c.readOnly) {
            // Joins the user and the position in the table to make a different number for each
            // case. KMA edits buyer 4 twice in a row; without the position the second text would
            // equal the stored one and there would be no change to save.
            f->txtFax->setText(QStringLiteral("+49 ") + QString::number(c.user) + QString::number(&c - cases));
            answers.asked.clear();
            closeAndFlush(true);
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            EXPECT_EQ(hiddenIds().size(), 1u);
            // A saved record hands its key to the opener; 0 is what the opener gets when nothing
            // was saved.
            EXPECT_GT(hiddenIds().front(), 0);
        } else {
            closeAndFlush(false);
        }
    }
}

TEST_P(BuyerContactTest, CloseQuestionValidatesAndNoDiscards)
{
    frmBuyerContact* f = buyer(5);
    ASSERT_NE(f, nullptr);
    // The text has no @, so saving must fail. That makes it possible to see whether Yes on the
    // close question really goes through the validation.
    f->txtEmail->setText(QStringLiteral("rehder-at-example"));
    answers.answers = {Answer::Yes};
    // close() returns false because the refused save also refuses the closing. The editor stays
    // open with the text, and the row in the database keeps its old address.
    EXPECT_FALSE(f->close());
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));
    EXPECT_EQ(answers.asked[1].prompt, QStringLiteral("Invalid E-mail Address."));
    EXPECT_EQ(buyerValue(5, "Email").toString(), QStringLiteral("m.rehder@stadtwerke-lueneburg.de"));
    // The same editor is closed a second time. No skips the validation, so the bad address no
    // longer stands in the way.
    answers.answers = {Answer::No};
    EXPECT_TRUE(f->close());
    // Deferred deletions are delivered here by request, because w turns null when the widget is
    // destroyed and not when it is closed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(hiddenIds(), std::vector<int>{0});
    // The row must be right in the shared recordset too: an edit left behind there would appear in
    // other windows although the database never received it.
    ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Buyers"));
    cached->setFilter(QStringLiteral("Buyer_Id = 5"));
    ASSERT_EQ(cached->RecordCount(), 1);
    EXPECT_EQ(cached->Fields(QStringLiteral("Email")).Value().toString(), QStringLiteral("m.rehder@stadtwerke-lueneburg.de"));
    // A valid change: Yes saves it and the opener gets the key.
    f = buyer(5);
    f->txtEmail->setText(QStringLiteral("rehder@example.com"));
    answers.answers = {Answer::Yes};
    EXPECT_TRUE(f->close());
    // The second opening has a new host, so the 0 from the discarded edit is no longer in the
    // list.
    EXPECT_EQ(hiddenIds(), std::vector<int>{5});
    EXPECT_EQ(buyerValue(5, "Email").toString(), QStringLiteral("rehder@example.com"));
}

TEST_P(BuyerContactTest, BuyerContactScreenshot)
{
    // The picture does not depend on the backend, and several backends would write to the same
    // path.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmBuyerContact* f = buyer(4);
    ASSERT_NE(f, nullptr);
    // Fixes the focus and lets pending events run, so that the picture shows a settled window.
    f->txtName->setFocus();
    QApplication::processEvents();
    // An empty result means the picture was saved; otherwise the returned text appears in the
    // failure message.
    EXPECT_EQ(ldxtest::SaveScreenshot(*f, QStringLiteral("customers/buyer-contact.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(BuyerContactTest);

// Hostile text typed into the name and extension boxes of a new and of an
// edited buyer: the row holds it as typed (cut to the columns' widths), the
// reopened editor shows it, and the buyer's other columns stay.
class BuyerHostileTexts : public BuyerContactFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(BuyerHostileTexts, NameAndExtensionStoreTheTypedText)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // The columns that are not typed into. Buyer_Name and Telephone_Ext are left out on purpose,
    // as they are the ones that change.
    const char* kept[] = {"Company", "Account", "Telephone", "Mobile", "Fax", "Email", "Delivery_Id", "Status"};
    // A snapshot for comparing before and after: the number of buyers first, then the kept columns
    // of one buyer. The count also catches text that adds or removes rows.
    auto rest = [&](int id) {
        QStringList out{db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("Buyers"))).toString()};
        for (const char* column : kept)
            out << buyerValue(id, column).toString();
        return out;
    };
    // 4 edits an existing buyer and 0 adds one, which is saved as 22.
    for (const int id : {4, 0}) {
        SCOPED_TRACE(id);
        const int saved = id ? id : 22;
        // A new buyer has no earlier state to compare with, so buyer 4 serves as the witness. The
        // count at index 0 is raised by one, because the new row is the one permitted difference.
        QStringList before = rest(id ? id : 4);
        if (!id)
            before[0] = QString::number(before[0].toInt() + 1);
        frmBuyerContact* f = buyer(id);
        ASSERT_NE(f, nullptr);
        if (!id)
            f->zqddDeliveries->SetGridFromValue(-1, ddcrChangedByUser);
        // The widths 50 and 30 are the limits of the name and the extension. The boxes must
        // already show the cut text before saving, so the loss is visible to the user.
        ldxtest::TypeHostile(f->txtName, c.For(50));
        ldxtest::TypeHostile(f->txtTelephoneExt, c.For(30));
        EXPECT_EQ(f->txtName->text(), c.Stored(50));
        EXPECT_EQ(f->txtTelephoneExt->text(), c.Stored(30));
        answers.asked.clear();
        closeAndFlush(true);
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(buyerValue(saved, "Buyer_Name").toString(), c.Stored(50));
        EXPECT_EQ(buyerValue(saved, "Telephone_Ext").toString(), c.Stored(30));
        // After an edit the buyer's own row is compared, after an addition that of buyer 4.
        if (id)
            EXPECT_EQ(rest(id), before) << "nothing else changes";
        else
            EXPECT_EQ(rest(4), before) << "the other buyers stay";
        // Empties the cache so that the reopened editor has to read the row from the database and
        // not from a recordset left over from saving.
        modGetRS::ClearRecordsetCache();
        f = buyer(saved);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->txtName->text(), c.Stored(50));
        EXPECT_EQ(f->txtTelephoneExt->text(), c.Stored(30));
        // Yes is ready in case the closing asks, so the loop can go on to the new buyer.
        answers.answers = {Answer::Yes};
        closeAndFlush(false);
    }
}

LDX_INSTANTIATE_HOSTILE(BuyerHostileTexts);

} // namespace
