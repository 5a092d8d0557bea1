// The purchase order window's supplier, delivery and status pages, driven
// offscreen on a session of the demo database as JBE (a purchasing buyer of
// company 001 with the right to keep suppliers). The demo's suppliers:
// 7000100 own currency EUR with two contacts, 7000110 "Kuvert & Co. KG",
// 7000120 an edited address, one active and one inactive contact, 7000130
// in the United States (USD), 7000220 without a currency of its own and
// accounting code "99", 7000210 with an inactive account.

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "DemoUsers.h"
#include "FakeWindow.h"
#include "PurchOrderTestAccess.h"
#include "QtPrinters.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modGraphics.h"
#include "core/modTrace.h"
#include "masters/modAccountRecord.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderProducts.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/modPurchOrderLines.h"
#include "purchasing/modPurchOrderPages.h"
#include "services/modDatabase.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace popages {

using ldxtest::Backend;
using namespace ldxtest::demo_users;

// The expected text of the delivery box when no country line is due. The foreign supplier cases
// append "\nGERMANY" to it, so it must stay without a trailing line break.
const QString DeliveryAddress =
    QStringLiteral("Nordlicht Bürobedarf GmbH\nWarenannahme Tor 3\nAm Sandtorkai 12\n20457 Hamburg");

// Each test runs once per database backend, which GetParam() names. The fixture holds the
// signed-in session, the recorder of message prompts and one window at a time. Tests either choose
// as the user through pick(), or as the program through setBoundValue(), because the window reacts
// differently to the two.
class POPagesTest : public ::testing::TestWithParam<Backend> {
protected:
    // The sign-in comes before any window is made, so a test that needs another user signs in
    // again before it calls created().
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(JBE, 2);
        modSessionCompany::SetCompanyAddress(QStringLiteral("Nordlicht Büro GmbH\nHafenstraße 12\n20457 Hamburg"));
    }
    // The order matters: the windows go first, then deletions still pending, and the session last,
    // so that nothing is destroyed after the database it was opened on.
    void TearDown() override
    {
        // Deleting through the QPointer does no harm when a test made no window or has already
        // deleted it, since the pointer is then null.
        delete w.data();
        // Fake editors are found by class name among the top-level widgets. topLevelWidgets()
        // returns its own list, so deleting a widget does not disturb the loop over it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("ldxtest::FakeWindow"))
                delete top;
        // No event loop runs at this point, so objects handed to deleteLater() would outlive the
        // session. Sending the DeferredDelete events by hand, to every receiver, destroys them
        // now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The company address lives outside the fixture and would otherwise carry over into the
        // next test.
        modSessionCompany::SetCompanyAddress(QString());
        session.reset();
    }
    // A new order on its supplier page.
    frmPurchOrders& created()
    {
        // The window has no other owner here: w only observes it and TearDown deletes it. Calling
        // created() a second time replaces the pointer, so the earlier window must be deleted
        // first or it leaks.
        w = new frmPurchOrders;
        EXPECT_TRUE(w->LoadForm());
        // The new order is started through the side bar's own task item, so the window goes
        // through the same handler as for a click on that task.
        w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
        return *w;
    }
    // The window shown and active, so that the focus moves as the user moves it.
    frmPurchOrders& shown()
    {
        frmPurchOrders& f = created();
        f.resize(1200, 650);
        f.show();
        f.activateWindow();
        // Qt gives a widget the keyboard focus only within the active window. Without this wait,
        // the checks on hasFocus() and on leaving a field would depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // Sets the value with the reason "changed by user", which is what brings up refusals and
    // follow-up steps such as opening the currency list. A plain setBoundValue() is the program's
    // way and does not ask.
    static void pick(ZqDropdown& dd, const QVariant& value) { dd.SetGridFromValue(value, ddcrChangedByUser); }
    // The messages shown so far, in order. They accumulate over the whole test, so a test that
    // checks a single step clears answerer.asked before it; an empty list means that nothing was
    // asked.
    QStringList prompts() const
    {
        QStringList p;
        for (const auto& r : answerer.asked)
            p << r.prompt;
        return p;
    }
    // SQL text needs the table name as the current backend spells it, so statements put it in
    // through arg(). insertRow() takes the qualified name itself.
    QString table(const char* qualified) const { return session->db().tableName(QString::fromLatin1(qualified)); }
    ldxtest::TestDatabase& db() { return session->db(); }

    // Created in SetUp and reset in TearDown rather than by the destructor, so that its end falls
    // after that of the windows.
    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answerer;
    QPointer<frmPurchOrders> w;
};

// --- the supplier record --------------------------------------------------------------------------

// A supplier record's row as GetAccount reads it: the own columns Null, the account's filled.
ado::RecordsetPtr supplierRecord(const QVariantMap& values)
{
    // The columns of the record, the supplier's own seven first and then those of the account. A
    // key passed in values that is missing here is never written, so a new case on another column
    // needs its name added to this list.
    static const char* const fields[] = {"Edited_Address", "Contact_Name", "Telephone", "Fax", "Email", "Country_Code",
                                         "Currency", "Name_Address", "QLA_Postcode", "QLA_Country", "QLA_Contact_Name",
                                         "QLA_Telephone", "QLA_Fax", "Email_QLA", "Currency_Code",
                                         "QLA_Accrual_Account", "Status"};
    // The defaults make an account that is complete but has no own values. The address parts are
    // separated by colons and the postcode is a column of its own, which the expected address
    // relies on.
    QVariantMap row{{QStringLiteral("Name_Address"), QStringLiteral("Kuvert & Co. KG:Eckendorfer Straße 50:Bielefeld")},
                    {QStringLiteral("QLA_Postcode"), QStringLiteral("33609")},
                    {QStringLiteral("QLA_Country"), QStringLiteral("DE")},
                    {QStringLiteral("QLA_Contact_Name"), QStringLiteral("Nina Kampmann")},
                    {QStringLiteral("QLA_Telephone"), QStringLiteral("+49 521 33 4700")},
                    {QStringLiteral("QLA_Fax"), QStringLiteral("+49 521 33 4701")},
                    {QStringLiteral("Email_QLA"), QStringLiteral("orders@kuvert.de")},
                    {QStringLiteral("Currency_Code"), QStringLiteral("00")},
                    {QStringLiteral("QLA_Accrual_Account"), QStringLiteral("3900000")},
                    {QStringLiteral("Status"), 1}};
    // A given value replaces the default of the same name. That is also how a case empties an
    // account column: it passes Null for it, as "no e-mail at all" does.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    auto rs = std::make_shared<ado::Recordset>();
    // Status is the only number among the columns; the others are texts of up to 200 characters.
    for (const char* f : fields)
        rs->Fields().Append(QString::fromLatin1(f), qstrcmp(f, "Status") == 0 ? ado::adInteger : ado::adVarWChar, 200);
    rs->Open();
    rs->AddNew();
    for (const char* f : fields) {
        // A column without an entry gives an invalid QVariant, which is written as a database
        // Null. This is how the own columns become Null unless a case fills them.
        const QVariant v = row.value(QString::fromLatin1(f));
        rs->Fields(QString::fromLatin1(f)).setValue(v.isValid() ? v : modDatabase::Null());
    }
    // Update() completes the row begun by AddNew(), and MoveFirst() leaves the record on it, since
    // the reader takes the values of the current row.
    rs->Update();
    rs->MoveFirst();
    return rs;
}

// Each case changes at most one column of the default row and reads one member of the result, so a
// failure points at a single rule: the own column wins, and the account's column is used when the
// own one is Null.
TEST_P(POPagesTest, SupplierDetailsTakeTheOwnColumnElseTheAccounts)
{
    const QVariant null = modDatabase::Null();
    // The three colon-separated parts of Name_Address become three lines, and QLA_Postcode follows
    // as the fourth: "Kuvert & Co. KG", "Eckendorfer Straße 50", "Bielefeld", "33609".
    const QString split = QStringLiteral("Kuvert & Co. KG\nEckendorfer Straße 50\nBielefeld\n33609");
    const struct {
        const char* name;
        QVariantMap values;
        // A pointer to a text member lets one table cover all the text fields. It cannot point at
        // status, which is a number and is checked on its own after the loop.
        QString purchpages::SupplierDetails::*field;
        QString expected;
    } cases[] = {
        {"edited address as stored", {{QStringLiteral("Edited_Address"), QStringLiteral("Kuvert\nLager 2")}},
         &purchpages::SupplierDetails::address, QStringLiteral("Kuvert\nLager 2")},
        {"the account's address split into lines", {}, &purchpages::SupplierDetails::address, split},
        {"own contact", {{QStringLiteral("Contact_Name"), QStringLiteral("Jan Kuvert")}}, &purchpages::SupplierDetails::contact,
         QStringLiteral("Jan Kuvert")},
        {"the account's contact", {}, &purchpages::SupplierDetails::contact, QStringLiteral("Nina Kampmann")},
        {"own telephone", {{QStringLiteral("Telephone"), QStringLiteral("0521 1")}}, &purchpages::SupplierDetails::telephone,
         QStringLiteral("0521 1")},
        {"the account's telephone", {}, &purchpages::SupplierDetails::telephone, QStringLiteral("+49 521 33 4700")},
        {"own fax", {{QStringLiteral("Fax"), QStringLiteral("0521 2")}}, &purchpages::SupplierDetails::fax, QStringLiteral("0521 2")},
        {"the account's fax", {}, &purchpages::SupplierDetails::fax, QStringLiteral("+49 521 33 4701")},
        {"own e-mail", {{QStringLiteral("Email"), QStringLiteral("einkauf@kuvert.de")}}, &purchpages::SupplierDetails::email,
         QStringLiteral("einkauf@kuvert.de")},
        {"the account's e-mail", {}, &purchpages::SupplierDetails::email, QStringLiteral("orders@kuvert.de")},
        {"no e-mail at all", {{QStringLiteral("Email_QLA"), null}}, &purchpages::SupplierDetails::email, QString()},
        {"own country", {{QStringLiteral("Country_Code"), QStringLiteral("AT")}}, &purchpages::SupplierDetails::country,
         QStringLiteral("AT")},
        {"the account's country", {{QStringLiteral("QLA_Country"), QStringLiteral("NL")}}, &purchpages::SupplierDetails::country,
         QStringLiteral("NL")},
        {"own currency", {{QStringLiteral("Currency"), QStringLiteral("CHF")}}, &purchpages::SupplierDetails::currency,
         QStringLiteral("CHF")},
        {"code 00: the company's currency", {}, &purchpages::SupplierDetails::currency, QStringLiteral("EUR")},
        {"code 99: none", {{QStringLiteral("Currency_Code"), QStringLiteral("99")}}, &purchpages::SupplierDetails::currency,
         QString()},
        {"code of the currency table", {{QStringLiteral("Currency_Code"), QStringLiteral("01")}},
         &purchpages::SupplierDetails::currency, QStringLiteral("USD")},
        {"unknown code: none", {{QStringLiteral("Currency_Code"), QStringLiteral("42")}}, &purchpages::SupplierDetails::currency,
         QString()},
        {"accrual account trimmed", {{QStringLiteral("QLA_Accrual_Account"), QStringLiteral(" 3900000 ")}},
         &purchpages::SupplierDetails::accrual, QStringLiteral("3900000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ado::RecordsetPtr rs = supplierRecord(c.values);
        EXPECT_EQ(purchpages::SupplierFromRecord(*rs).*c.field, c.expected);
    }
    // The status is passed on as read, here 3. Turning an inactive supplier away is left to the
    // window, which knows whether the user or the program made the choice.
    EXPECT_EQ(purchpages::SupplierFromRecord(*supplierRecord({{QStringLiteral("Status"), 3}})).status, 3);
}

// The same inactive account is chosen twice: by the user, which is refused, and by the program,
// which is accepted. An existing order must still show its supplier after that account has become
// inactive.
TEST_P(POPagesTest, AnInactiveSupplierIsRefusedOnlyWhenTheUserPicksIt)
{
    frmPurchOrders& f = created();
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    ASSERT_TRUE(prompts().isEmpty());
    pick(*f.zqddSupplier, QStringLiteral("7000210"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The supplier account is not active.")});
    // The refusal empties the choice; it does not go back to 7000100, the supplier chosen before.
    // A failed read behaves differently and restores the earlier one.
    EXPECT_TRUE(modDatabase::IsNull(f.zqddSupplier->BoundValue()));
    // The refused record is kept until the next choice.
    ASSERT_TRUE(f.SupplierAccount());
    EXPECT_EQ(modDatabase::NullToLong(f.SupplierAccount()->Fields(QStringLiteral("Status")).Value()), 3);
    EXPECT_EQ(modDatabase::NullToString(f.SupplierAccount()->Fields(QStringLiteral("Account")).Value()),
              QStringLiteral("7000210"));

    answerer.asked.clear();
    // No prompt may appear this time although the account still has status 3, and the page is
    // filled as for any other supplier.
    f.zqddSupplier->setBoundValue(QStringLiteral("7000210")); // as loading an order chooses it
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(modDatabase::NullToString(f.zqddSupplier->BoundValue()), QStringLiteral("7000210"));
    EXPECT_TRUE(f.txtSuppAddress->toPlainText().startsWith(QStringLiteral("Thames Stationers Ltd\n")));
    EXPECT_EQ(f.zqddSuppCurrency->Text(), QStringLiteral("GBP"));
    EXPECT_TRUE(f.txtSuppAccrual->text().isEmpty()) << "no accrual account";
}

// The currency box is normally locked to the supplier's currency. Only a user's choice of a
// supplier without one unlocks it, so that the user can fill the gap.
TEST_P(POPagesTest, ASupplierWithoutCurrencyOpensTheCurrencyListOnlyForTheUser)
{
    const struct {
        const char* name;
        const char* before; // chosen by the program first
        const char* account;
        bool byUser;
        const char* currency;
        // Whether the currency box ends up open for a choice; four properties of the box are
        // derived from it below.
        bool open;
    } cases[] = {
        {"own currency, user", nullptr, "7000100", true, "EUR", false},
        {"own foreign currency, user", nullptr, "7000140", true, "GBP", false},
        {"code 99, user", "7000130", "7000220", true, "", true},
        {"code 99, program", "7000130", "7000220", false, "USD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // created() would overwrite the pointer, so the previous case's window is deleted here.
        // Each case then starts on a fresh order, without the currency or the unlocked box of the
        // one before.
        delete w.data();
        frmPurchOrders& f = created();
        ZqDropdown& cur = *f.zqddSuppCurrency;
        // Supplier 7000130 puts USD into the box first. That tells the two code 99 cases apart:
        // the user's choice clears USD to an empty text, while the program's choice leaves USD
        // standing.
        if (c.before)
            f.zqddSupplier->setBoundValue(QString::fromLatin1(c.before));
        if (c.byUser)
            pick(*f.zqddSupplier, QString::fromLatin1(c.account));
        else
            f.zqddSupplier->setBoundValue(QString::fromLatin1(c.account));
        EXPECT_EQ(cur.Text(), QString::fromLatin1(c.currency));
        // Open or locked has to show in every property at once: editable, with a drop-down button,
        // wide enough for that button and reachable by keyboard. At 96 dpi the widths of 855 and
        // 495 twips are 57 and 33 pixels.
        EXPECT_EQ(cur.ReadOnly(), !c.open);
        EXPECT_EQ(cur.ButtonStyle(), c.open ? int(ddbsButtonRightAligned) : int(ddbsButtonNotVisible));
        EXPECT_EQ(cur.width(), Twips::toPixelsX(c.open ? 855 : 495));
        EXPECT_EQ(cur.focusPolicy() != Qt::NoFocus, c.open);
        EXPECT_TRUE(prompts().isEmpty());
    }
    // The clerk's choice of a currency shows it in the totals' caption.
    frmPurchOrders& f = *w;
    // The last case's window is used again. There 7000220 was set by the program; the pick repeats
    // it as the user's choice before a currency is picked.
    pick(*f.zqddSupplier, QStringLiteral("7000220"));
    pick(*f.zqddSuppCurrency, QStringLiteral("CHF"));
    EXPECT_EQ(f.lblOrderTotal->Caption(), QStringLiteral("Order Total CHF:"));
}

// One choice of a supplier has to fill the address, contact, country, currency, accrual account,
// summary labels and delivery address together. Three suppliers in a row show that each choice
// replaces the values of the one before.
TEST_P(POPagesTest, ChoosingASupplierFillsThePageAndTheSummary)
{
    frmPurchOrders& f = created();
    pick(*f.zqddSupplier, QStringLiteral("7000110"));
    EXPECT_EQ(f.txtSuppAddress->toPlainText(), QStringLiteral("Kuvert & Co. KG\nEckendorfer Straße 50\nBielefeld\n33609"));
    EXPECT_EQ(f.txtSuppContact->text(), QStringLiteral("Nina Kampmann"));
    EXPECT_EQ(f.txtSuppPhone->text(), QStringLiteral("+49 521 33 4712"));
    EXPECT_EQ(f.txtSuppFax->text(), QStringLiteral("+49 521 33 4799"));
    EXPECT_EQ(f.txtSuppEmail->text(), QStringLiteral("orders@kuvert-co-kg.de"));
    EXPECT_EQ(f.zqddSuppCountry->BoundValue().toString(), QStringLiteral("DE"));
    EXPECT_EQ(f.zqddSuppCurrency->Text(), QStringLiteral("EUR"));
    EXPECT_EQ(f.txtSuppAccrual->text(), QStringLiteral("3900000"));
    // One "&" shows as "&&" in a label; the lines as one.
    EXPECT_EQ(f.lblSmrySupplier->Caption(), QStringLiteral("Kuvert && Co. KG"));
    // The four address lines are joined with ", " and the ampersand is doubled, because a single
    // "&" in a label marks the next character as a shortcut.
    EXPECT_EQ(f.lblSmrySuppAddress->Caption(), QStringLiteral("Kuvert && Co. KG, Eckendorfer Straße 50, Bielefeld, 33609"));
    // The supplier is German like the company, so no country line is added to the delivery
    // address.
    EXPECT_EQ(f.txtDeliveryAddress->toPlainText(), DeliveryAddress);
    // The edited address of 7000120 is shown as stored.
    pick(*f.zqddSupplier, QStringLiteral("7000120"));
    // An edited address already holds its postcode in the last line, so none is appended, unlike
    // the address taken from the account above.
    EXPECT_EQ(f.txtSuppAddress->toPlainText(),
              QStringLiteral("Schreibgeräte Müller GmbH\nVertrieb Handel\nFürther Straße 212\n90429 Nürnberg"));
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    EXPECT_EQ(f.txtSuppEmail->text(), QStringLiteral("orders@papierwerk-sachsen.de"));
    EXPECT_TRUE(prompts().isEmpty());
}

// Both kinds of line end, "\r\n" and "\n", become one ", ". A carriage return left behind would
// show up as a stray character in the summary.
TEST_P(POPagesTest, SummaryTexts)
{
    EXPECT_EQ(purchpages::SummaryText(QStringLiteral("A & B\r\nC\nD")), QStringLiteral("A && B, C, D"));
    EXPECT_EQ(purchpages::SummaryText(QString()), QString());
}

// When the accounts cannot be read, the window has to return to the earlier supplier as a whole:
// the choice, the address, the account record and the contact list must still belong together.
TEST_P(POPagesTest, AFailedReadLeavesTheSupplierChoiceAsItWas)
{
    frmPurchOrders& f = created();
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    const QString address = f.txtSuppAddress->toPlainText();
    // Renaming the accounts table makes the next supplier read fail while the window still shows
    // 7000100. The new name is spelled per backend, because under SQLite the schema is part of the
    // table's name.
    db().execDdl(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table("VOLMAR.KRTG01"), GetParam() == Backend::SQLite ? QStringLiteral("VOLMAR_KRTG01_GONE") : QStringLiteral("krtg01_gone")));
    pick(*f.zqddSupplier, QStringLiteral("7000110"));
    // An ASSERT, since the next line reads the first entry and would go out of range if nothing
    // had been asked.
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith(QStringLiteral("The Purchase Order window could not complete the operation.")))
        << answerer.asked[0].prompt.toStdString();
    // The value goes back to 7000100 and does not become Null, as it would after the refusal of an
    // inactive supplier.
    EXPECT_EQ(modDatabase::NullToString(f.zqddSupplier->BoundValue()), QStringLiteral("7000100"));
    EXPECT_EQ(f.txtSuppAddress->toPlainText(), address);
    EXPECT_EQ(modDatabase::NullToString(f.SupplierAccount()->Fields(QStringLiteral("Account")).Value()),
              QStringLiteral("7000100"));
    // Checked separately because the contact list is filled by its own query and could be left
    // empty or on the failed supplier.
    EXPECT_EQ(f.zqddContact->ListCount(), 2) << "the contacts of 7000100 again";
}

// With an order number the supplier list comes from that order's row and holds one entry; without
// a number it comes from the company's suppliers. The test goes through both, and through a
// supplier whose account row is gone.
TEST_P(POPagesTest, ANumberedOrderListsItsOwnSupplierOnly)
{
    // Only company, number and account are stored, which is enough for the supplier list to find
    // its row through the order.
    for (const auto& [number, account] : {std::pair{"26000041", "7000130"}, std::pair{"26000042", "7000190"}})
        db().insertRow(QStringLiteral("KVN.Purch_Orders"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                            {QStringLiteral("PO_Number"), QString::fromLatin1(number)},
                                                            {QStringLiteral("Account"), QString::fromLatin1(account)}});
    // 7000190 stays listed without its accounting account.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE G01_DBKey = '001700019000'").arg(table("VOLMAR.KRTG01")));
    // The window is loaded without the CreateNew task, because the cases below set an order number
    // of their own. The rows are changed before it is made, so it cannot have read the old ones.
    w = new frmPurchOrders;
    ASSERT_TRUE(w->LoadForm());
    frmPurchOrders& f = *w;
    const struct {
        const char* number;
        const char* account;
        const char* name;
    } cases[] = {{"26000041", "7000130", "Bright Office Inc."}, {"26000042", "7000190", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The number has to be set before PopulateSuppliers(), which decides by it whether to list
        // one supplier or all of them.
        PurchOrderTestAccess(f).setPONumber(QString::fromLatin1(c.number));
        f.PopulateSuppliers(QString::fromLatin1(c.account), false);
        EXPECT_EQ(f.zqddSupplier->ListCount(), 1);
        EXPECT_EQ(modDatabase::NullToString(f.zqddSupplier->BoundValue()), QString::fromLatin1(c.account));
        // For 7000190 the name is empty but the row is there. A query that required the account to
        // exist would lose the supplier from its own order.
        EXPECT_EQ(modDatabase::NullToString(f.zqddSupplier->ColValue(QStringLiteral("Account_Name"))),
                  QString::fromLatin1(c.name));
    }
    // The last traced statement belongs to the second order. Its "?" marks show that company and
    // number are passed as parameters and not written into the SQL text.
    const QStringList traced = session->core().traceLines().filter(QStringLiteral(".Purch_Orders P On"));
    ASSERT_FALSE(traced.isEmpty());
    EXPECT_TRUE(traced.last().contains(QStringLiteral("Where P.Company = ? And P.PO_Number = ?"))) << traced.last().toStdString();
    // A new order lists every supplier of the company, the inactive one too.
    PurchOrderTestAccess(f).setPONumber(QString());
    f.PopulateSuppliers(QString(), true);
    // The expected number is counted by joining suppliers to accounts on the key company + account
    // + "00", for example 001 7000190 00. The account row of 7000190 was deleted above, so that
    // supplier is not counted: a new order lists only suppliers that have an account.
    EXPECT_EQ(f.zqddSupplier->ListCount(),
              db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 S JOIN %2 K ON K.G01_DBKey = S.Company || S.Account || '00'"
                                         " WHERE S.Company = '001'")
                              .arg(table("KVN.Suppliers"), table("VOLMAR.KRTG01")))
                  .toInt());
    // The currency list: the company's currency, then the table's sorted.
    ZqDropdown& cur = *f.zqddSuppCurrency;
    QStringList codes;
    // The texts are read by choosing row after row, which is harmless for the currency. EUR comes
    // up twice, first as the company's currency and then in its place within the sorted table.
    for (int i = 0; i < cur.ListCount(); ++i) {
        cur.setListIndex(i);
        codes << cur.Text();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("EUR"), QStringLiteral("CHF"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                  QStringLiteral("SEK"), QStringLiteral("USD")}));
    // Row 5 is the last of the six, USD; its name is read from another column of the same row.
    cur.setListIndex(5);
    EXPECT_EQ(cur.ColValue(QStringLiteral("QLA_Currency_Name")).toString(), QStringLiteral("US Dollar"));
}

// --- contacts ---------------------------------------------------------------------------------------

// A column of the list as shown, read without choosing a row (a choice would act).
QStringList listColumn(ZqDropdown& dd, const char* key)
{
    // The rows are taken from the list's grid, starting after the fixed header rows. Nothing is
    // chosen this way, which matters for contacts, where a choice can set the supplier too.
    const FlexGrid& g = *dd.grid();
    const int col = g.colIndex(QString::fromLatin1(key));
    QStringList values;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        values << g.textMatrix(r, col);
    return values;
}

// The contact list has three forms: all active contacts when no supplier is chosen, the active
// ones of a chosen supplier, and all contacts including inactive ones in a read-only window
// without a supplier. The supplier column appears only where contacts of several suppliers are
// mixed.
TEST_P(POPagesTest, ContactsOfTheChosenSupplierOrOfEverySupplier)
{
    frmPurchOrders& f = created();
    ZqDropdown& contacts = *f.zqddContact;
    const int active = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Status = 1")
                                       .arg(table("KVN.Supplier_Contacts")))
                           .toInt();
    const int all = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(table("KVN.Supplier_Contacts")))
                        .toInt();
    // Without at least one inactive contact the editable and the read-only list would be equally
    // long, and the counts below would prove nothing.
    ASSERT_LT(active, all);
    // The list takes its column names and captions as one string with a null character between the
    // entries.
    const QChar sep(0);
    // No supplier in an editable window: every active contact, with its supplier.
    EXPECT_EQ(contacts.ListCount(), active);
    EXPECT_EQ(contacts.ColumnList(), QStringList({QStringLiteral("Account_Name"), QStringLiteral("Contact_Name"),
                                                  QStringLiteral("Telephone"), QStringLiteral("Email")})
                                         .join(sep));
    EXPECT_EQ(contacts.ColumnCaptions(),
              QStringList({QStringLiteral("Supplier"), QStringLiteral("Contact"), QStringLiteral("Telephone"),
                           QStringLiteral("E-mail")})
                  .join(sep));
    const QStringList names = listColumn(contacts, "Contact_Name");
    // The row of the contact is looked up in one column and used in the other, which works because
    // listColumn() returns every column in the same row order.
    const int kampmann = int(names.indexOf(QStringLiteral("Nina Kampmann")));
    ASSERT_GE(kampmann, 0);
    EXPECT_EQ(listColumn(contacts, "Account_Name").at(kampmann), QStringLiteral("Kuvert & Co. KG"));
    EXPECT_FALSE(names.contains(QStringLiteral("Ayse Demir"))) << "inactive";

    // A supplier's active contacts, without the supplier column.
    f.zqddSupplier->setBoundValue(QStringLiteral("7000120"));
    // The supplier has two contacts, of which only the active one may be offered.
    EXPECT_EQ(listColumn(contacts, "Contact_Name"), QStringList{QStringLiteral("Stefan Müller")});
    EXPECT_EQ(contacts.ColumnList(),
              QStringList({QStringLiteral("Contact_Name"), QStringLiteral("Telephone"), QStringLiteral("Email")}).join(sep));
    EXPECT_EQ(contacts.ColumnCaptions(),
              QStringList({QStringLiteral("Contact"), QStringLiteral("Telephone"), QStringLiteral("E-mail")}).join(sep));

    // A read-only window without a supplier lists removed contacts too.
    f.zqddSupplier->setBoundValue(QVariant());
    // Setting the edit mode alone does not refill the list, so PopulateContacts() is called after
    // it.
    PurchOrderTestAccess(f).setEditMode(1);
    f.PopulateContacts();
    EXPECT_EQ(contacts.ListCount(), all);
}

// Every row of the contact list, all six columns: the supplier's active
// contacts, every active one, or all of them (the list keeps its own
// order); the supplier's name as the accounts give it.
TEST_P(POPagesTest, ContactListRowsAreTheContactsOfTheChoice)
{
    frmPurchOrders& f = created();
    ZqDropdown& contacts = *f.zqddContact;
    // The contact number comes first and makes each row distinct, so two sorted sets of rows can
    // be compared one by one.
    static const char* const keys[6] = {"Contact_Id", "Account", "Account_Name", "Contact_Name", "Telephone", "Email"};
    // The rows worked out by walking every cached contact.
    const auto expected = [](const std::function<bool(ado::Recordset&)>& takes) {
        // Walks a clone, which has a current row of its own. Moving through the cached recordset
        // itself would shift the position for others that use it.
        ado::RecordsetPtr all = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"))->Clone();
        std::vector<QStringList> rows;
        for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
            if (!takes(*all))
                continue;
            QStringList row;
            // Account_Name is not read from the contact's record but looked up by its account
            // number; the other five columns are taken from the record as they are.
            for (const char* key : keys)
                row << (qstrcmp(key, "Account_Name") == 0
                            ? modLDX::GetAccountName(modDatabase::NullToString(all->Fields(QStringLiteral("Account")).Value()))
                            : modDatabase::NullToString(all->Fields(QString::fromLatin1(key)).Value()));
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Puts the shown columns back together into rows and sorts them the same way as the expected
    // ones, because the order of the list is not under test here.
    const auto listed = [&contacts] {
        std::vector<QStringList> rows;
        std::vector<QStringList> columns;
        for (const char* key : keys)
            columns.push_back(listColumn(contacts, key));
        for (qsizetype r = 0; r < columns.front().size(); ++r) {
            QStringList row;
            for (const QStringList& column : columns)
                row << column.at(r);
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto active = [](ado::Recordset& rs) { return modDatabase::NullToLong(rs.Fields(QStringLiteral("Status")).Value()) == 1; };

    const std::vector<QStringList> everyActive = expected(active);
    // A guard against an empty comparison: with too few active contacts, the list with no supplier
    // would look like that of a single supplier.
    ASSERT_GT(everyActive.size(), 2u);
    EXPECT_EQ(listed(), everyActive) << "no supplier";
    for (const char* supplier : {"7000100", "7000120", "7000130", "7000220"}) {
        f.zqddSupplier->setBoundValue(QString::fromLatin1(supplier));
        EXPECT_EQ(listed(), expected([&](ado::Recordset& rs) {
                      return active(rs) && modDatabase::NullToString(rs.Fields(QStringLiteral("Account")).Value()) == QLatin1String(supplier);
                  })) << supplier;
    }
    // The supplier must be cleared first, since inactive contacts are listed only in a read-only
    // window that has no supplier.
    f.zqddSupplier->setBoundValue(QVariant());
    PurchOrderTestAccess(f).setEditMode(1);
    f.PopulateContacts();
    EXPECT_EQ(listed(), expected([](ado::Recordset&) { return true; })) << "read-only, no supplier";
}

// Choosing a contact first sets the supplier, which in turn refills the contact list. The chosen
// contact has to survive that refill.
TEST_P(POPagesTest, AContactChosenWithoutSupplierChoosesItsSupplier)
{
    frmPurchOrders& f = created();
    ASSERT_TRUE(modDatabase::IsNull(f.zqddSupplier->BoundValue()));
    pick(*f.zqddContact, 7); // Mike Russo of Bright Office
    EXPECT_EQ(modDatabase::NullToString(f.zqddSupplier->BoundValue()), QStringLiteral("7000130"));
    EXPECT_EQ(modDatabase::NullToLong(f.zqddContact->BoundValue()), 7);
    // The list has shrunk to the contacts of 7000130, and contact 7 is still the bound value in
    // it.
    EXPECT_EQ(f.zqddContact->ListCount(), 2);
    EXPECT_EQ(f.txtContName->text(), QStringLiteral("Mike Russo"));
    EXPECT_EQ(f.txtContTelephone->text(), QStringLiteral("+1 312 555 0199"));
    EXPECT_EQ(f.txtContEmail->text(), QStringLiteral("m.russo@brightoffice.com"));
    EXPECT_EQ(f.lblSmryContact->Caption(), QStringLiteral("Mike Russo"));
    // Currency and e-mail show that the supplier was chosen in full, as if picked directly, and
    // not merely entered in its box.
    EXPECT_EQ(f.zqddSuppCurrency->Text(), QStringLiteral("USD"));
    EXPECT_EQ(f.txtSuppEmail->text(), QStringLiteral("export@brightoffice.com"));
    // Another contact of the supplier; the extension shows as stored.
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    EXPECT_TRUE(f.txtContName->text().isEmpty()) << "a new supplier's list starts without a contact";
    // Contact 2 belongs to 7000100, the supplier picked just before, so it is in the current list.
    pick(*f.zqddContact, 2);
    EXPECT_EQ(f.txtContTelephoneExt->text(), QStringLiteral("35"));
    EXPECT_TRUE(f.txtContMobile->text().isEmpty());
    EXPECT_EQ(f.lblSmryContact->Caption(), QStringLiteral("Claudia Wendt"));
    // Taking the contact back must empty its boxes; otherwise the texts of Claudia Wendt would
    // stay on an order without a contact.
    pick(*f.zqddContact, QVariant());
    for (QLineEdit* box : {f.txtContName, f.txtContTelephone, f.txtContTelephoneExt, f.txtContEmail})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(prompts().isEmpty());
}

// --- the links --------------------------------------------------------------------------------------

TEST_P(POPagesTest, LinksOpenTheContactAndAddressEditorsByFormName)
{
    // The fakes are registered under the form names by which the window opens its editors. Each
    // returned handle records the windows made and the arguments they were loaded with, so the
    // links can be tested without the real editors.
    auto contacts = ldxtest::RegisterFakeWindow(QStringLiteral("frmBuyerContact"));
    auto addresses = ldxtest::RegisterFakeWindow(QStringLiteral("frmAddressEdit"));
    frmPurchOrders& f = shown();
    // Without a supplier or contact: the field is asked for.
    const struct {
        ZqLabel* link;
        const char* prompt;
        QWidget* focus;
    } missing[] = {{f.lblContactAdd, "Supplier is required.", f.zqddSupplier},
                   {f.lblSuppEdit, "Supplier is required.", f.zqddSupplier},
                   {f.lblContactEdit, "Contact is required.", f.zqddContact}};
    // Focus is first moved to the supplier reference, a field none of the cases asks for. Finding
    // it afterwards in the required field shows that the link moved it there.
    for (const auto& m : missing) {
        SCOPED_TRACE(m.prompt);
        answerer.asked.clear();
        f.txtSuppRef->setFocus();
        emit m.link->Click(1);
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(m.prompt)});
        // The drop-down is made of several widgets, so the focus may sit on the box itself or on
        // an edit field inside it.
        EXPECT_TRUE(m.focus->hasFocus() || m.focus->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_TRUE(contacts->made.empty());
    EXPECT_TRUE(addresses->made.empty());

    answerer.asked.clear();
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    emit f.lblContactAdd->Click(1);
    ASSERT_EQ(contacts->loads.size(), 1u);
    // Adding passes the account only; editing, further down, passes the contact's number as a
    // third argument, and that tells the two calls apart.
    EXPECT_EQ(contacts->loads[0], (QVariantList{3, QStringLiteral("7000100")}));
    EXPECT_EQ(contacts->made[0]->ParentForm(), &f);
    // The order window is locked while its editor is open and released when the editor closes,
    // whatever result it closes with.
    EXPECT_FALSE(f.isEnabled());
    contacts->made[0]->closeWith(0);
    EXPECT_TRUE(f.isEnabled());

    pick(*f.zqddContact, 1);
    // The editor is opened for contact 1 but closes with 2. The result is taken as the number of
    // the saved contact, so the window has to switch to that one.
    emit f.lblContactEdit->Click(1);
    ASSERT_EQ(contacts->loads.size(), 2u);
    EXPECT_EQ(contacts->loads[1], (QVariantList{3, QStringLiteral("7000100"), 1}));
    // A contact saved by the editor is listed and chosen.
    contacts->made[1]->closeWith(2);
    EXPECT_EQ(modDatabase::NullToLong(f.zqddContact->BoundValue()), 2);
    EXPECT_EQ(f.txtContName->text(), QStringLiteral("Claudia Wendt"));

    // The address editor gets the address; 1 back takes its text, 0 nothing.
    const QString original = f.txtSuppAddress->toPlainText();
    // The order of the two results matters: 0 leaves the address untouched, so the second round
    // still starts from the original text. With 1 first, the check on what the editor receives
    // would fail in the next round.
    for (const int id : {0, 1}) {
        SCOPED_TRACE(id);
        emit f.lblSuppEdit->Click(1);
        ASSERT_FALSE(addresses->made.empty());
        ldxtest::FakeWindow& editor = *addresses->made.back();
        EXPECT_EQ(editor.text("FullAddress"), original);
        EXPECT_EQ(addresses->loads.back(), QVariantList());
        // The text is changed before closing, because the window reads the FullAddress property
        // back when the editor closes.
        editor.setProperty("FullAddress", QStringLiteral("Papierwerk Sachsen\nTor 5"));
        editor.closeWith(id);
        EXPECT_EQ(f.txtSuppAddress->toPlainText(), id == 1 ? QStringLiteral("Papierwerk Sachsen\nTor 5") : original);
        EXPECT_TRUE(f.isEnabled());
    }
    EXPECT_TRUE(prompts().isEmpty());
}

// Hiding the link is not enough: the handlers behind it must refuse as well, and without a
// message.
TEST_P(POPagesTest, ContactLinksDoNothingWithoutTheSuppliersRight)
{
    auto contacts = ldxtest::RegisterFakeWindow(QStringLiteral("frmBuyerContact"));
    // Signs in a user without the right to keep suppliers before the window is made, so that the
    // window sets up its links for that user.
    session->SignIn(SWE, 2);
    frmPurchOrders& f = created();
    EXPECT_TRUE(f.lblContactAdd->isHidden());
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    pick(*f.zqddContact, 1);
    // The signal is emitted directly, which reaches the handler even though the link is hidden and
    // could not be clicked.
    emit f.lblContactAdd->Click(1);
    emit f.lblContactEdit->Click(1);
    EXPECT_TRUE(contacts->made.empty());
    EXPECT_TRUE(prompts().isEmpty());
}

// --- the delivery page -------------------------------------------------------------------------------

TEST_P(POPagesTest, DeliveryAddressFollowsTheSuppliersCountry)
{
    frmPurchOrders& f = created();
    const struct {
        const char* country;
        QString expected;
    } cases[] = {{"DE", DeliveryAddress},
                 {"de", DeliveryAddress},
                 {"AT", DeliveryAddress + QStringLiteral("\nGERMANY")},
                 {"", DeliveryAddress}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        // The list value is always given in capitals. The "de" case therefore chooses DE here and
        // gets its difference in case from the company's record, which is changed below.
        modAccountRecord::SetListValue(*f.zqddSuppCountry, *c.country ? QVariant(QString::fromLatin1(c.country).toUpper())
                                                                       : QVariant());
        if (QString::fromLatin1(c.country) == u"de") {
            // A country code in other letters than the company's (as an own column may hold it).
            db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'de' WHERE Company = '001'").arg(table("KVN.Control")));
            // The control record is cached; the second argument true has it read again, without
            // which the window would still see the old country code.
            modGetRS::GetRS(QStringLiteral("Control"), true);
        }
        f.SetDeliveryAddress();
        EXPECT_EQ(f.txtDeliveryAddress->toPlainText(), c.expected);
        EXPECT_EQ(f.lblSmryDelivAddress->Caption(), purchpages::SummaryText(c.expected));
        // Put back at once, so that the AT case that follows is compared with the company's usual
        // code.
        if (QString::fromLatin1(c.country) == u"de") {
            db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'DE' WHERE Company = '001'").arg(table("KVN.Control")));
            modGetRS::GetRS(QStringLiteral("Control"), true);
        }
    }
    // Two lines, an ampersand in the first: one summary line, one ampersand shown.
    db().exec(QStringLiteral("UPDATE %1 SET PO_Delivery_Address = ? WHERE Company = '001'").arg(table("KVN.Control")),
              {QStringLiteral("Müller & Söhne\nHafen 1")});
    modGetRS::GetRS(QStringLiteral("Control"), true);
    f.zqddSuppCountry->setBoundValue(QStringLiteral("DE"));
    // Called by hand because changing the control record does not by itself refresh the address
    // shown.
    f.SetDeliveryAddress();
    EXPECT_EQ(f.lblSmryDelivAddress->Caption(), QStringLiteral("Müller && Söhne, Hafen 1"));
    // A foreign supplier chosen: the home country's line.
    pick(*f.zqddSupplier, QStringLiteral("7000130"));
    // This time the address is not asked for explicitly: choosing a supplier in the United States
    // has to rebuild it and add the country line.
    EXPECT_EQ(f.txtDeliveryAddress->toPlainText(), QStringLiteral("Müller & Söhne\nHafen 1\nGERMANY"));
}

// The keys of the columns not hidden, from left to right, in a form that compares directly with
// the visible list of a planned layout.
QStringList visibleGridKeys(const FlexGrid& g)
{
    QStringList keys;
    for (int c = 0; c < g.cols(); ++c)
        if (!g.colHidden(c))
            keys << g.colKey(c);
    return keys;
}

// Non-stock and own use are two kinds of the same thing: goods that go to no warehouse. Either one
// empties and locks the warehouse, locks the product list and opens reference and description for
// free text.
TEST_P(POPagesTest, NonStockAndOwnUseAreExclusiveAndSwitchTheEntryRow)
{
    frmPurchOrders& f = created();
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    f.cmdNext->click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderWhere"));
    ASSERT_EQ(f.zqddWarehouse->BoundValue().toInt(), 1);
    EXPECT_EQ(f.lblSmryWarehouse->Caption(), QStringLiteral("Hamburg Central Warehouse"));
    // Own use comes first and stays ticked when the loop reaches non-stock, so the second round
    // also shows that ticking one box clears the other.
    const struct {
        QCheckBox* box;
        const char* summary;
    } kinds[] = {{f.chkOwnUse, "N/A - For Own Use"}, {f.chkNonStock, "N/A - Non-Stock Order"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.summary);
        k.box->setChecked(true);
        // NonStock() gives 1 for both kinds; only the summary text tells them apart.
        EXPECT_EQ(f.NonStock(), 1);
        EXPECT_EQ(f.lblSmryWarehouse->Caption(), QString::fromLatin1(k.summary));
        EXPECT_NE(f.chkNonStock->isChecked(), f.chkOwnUse->isChecked()) << "one of the two only";
        for (QWidget* hidden : std::initializer_list<QWidget*>{f.lblTotalValue, f.zqnoOrdered, f.zqnoReceived,
                                                               f.lblFreight, f.zqnoFreightCost})
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        EXPECT_TRUE(modDatabase::IsNull(f.zqddWarehouse->BoundValue()));
        EXPECT_TRUE(f.zqddWarehouse->ReadOnly());
        EXPECT_FALSE(f.zqddProduct->isEnabledFlag());
        EXPECT_FALSE(f.txtOrigRef->isReadOnly());
        EXPECT_FALSE(f.txtDescription->isReadOnly());
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        EXPECT_EQ(visibleGridKeys(*f.fgOrderLines), purchlines::PlanLinesLayout(true, 0, false).visible);
    }
    // Own use was already cleared by the previous step, so unticking this box leaves neither kind
    // set and the stock layout has to come back.
    f.chkNonStock->setChecked(false);
    EXPECT_EQ(f.NonStock(), 0);
    EXPECT_FALSE(f.zqddWarehouse->ReadOnly());
    EXPECT_TRUE(f.zqddProduct->isEnabledFlag());
    EXPECT_TRUE(f.txtOrigRef->isReadOnly());
    EXPECT_EQ(visibleGridKeys(*f.fgOrderLines), purchlines::PlanLinesLayout(false, 0, false).visible);
    // A warehouse chosen again shows in the summary.
    f.zqddWarehouse->setBoundValue(2);
    EXPECT_EQ(f.lblSmryWarehouse->Caption(), QStringLiteral("Hannover Branch"));

    // A stored order that is no longer a draft only shows its kind.
    PurchOrderTestAccess(f).setPOStatus(10);
    // With status 10 the tick changes only the flag and the summary text. Warehouse 2 stays chosen
    // and the product list stays enabled, where the same tick on a draft would have emptied and
    // locked them.
    f.chkOwnUse->setChecked(true);
    EXPECT_EQ(f.NonStock(), 1);
    EXPECT_EQ(f.lblSmryWarehouse->Caption(), QStringLiteral("N/A - For Own Use"));
    EXPECT_EQ(f.zqddWarehouse->BoundValue().toInt(), 2);
    EXPECT_TRUE(f.zqddProduct->isEnabledFlag());
}

// --- the products page -----------------------------------------------------------------------------

void gridLine(frmPurchOrders& f, const QString& code, const QString& supplierCode, const QString& name)
{
    // Appends one order line. The old row count is the index of the new row, and since the header
    // is row 0, the first line added lands in row 1.
    FlexGrid& g = *f.fgOrderLines;
    const int row = g.rows();
    g.setRows(row + 1);
    f.Lines().setCell(row, QStringLiteral("Product_Code"), code);
    f.Lines().setCell(row, QStringLiteral("Supplier_Code"), supplierCode);
    f.Lines().setCell(row, QStringLiteral("Product_Name"), name);
}

TEST_P(POPagesTest, QuickFindPrefersAWholeProductCode)
{
    frmPurchOrders& f = created();
    pick(*f.zqddSupplier, QStringLiteral("7000100"));
    f.cmdNext->click();
    f.cmdNext->click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
    gridLine(f, QStringLiteral("AB1"), QStringLiteral("S-9"), QStringLiteral("Zebra file"));
    gridLine(f, QStringLiteral("AB"), QStringLiteral("X1"), QStringLiteral("Apple box"));
    gridLine(f, QStringLiteral("C7"), QStringLiteral("AB-77"), QStringLiteral("Bolt"));
    gridLine(f, QStringLiteral("D1"), QStringLiteral("Q"), QStringLiteral("abc paper"));
    // A whole product code wins over an earlier partial match: "ab" finds row 2 (code AB), not row
    // 1 (AB1). Otherwise the first row that begins with the text counts: "a" gives row 1, "x" row
    // 2 by supplier code X1, "bo" row 3 by the name Bolt, and "ABC" row 4 by "abc paper", whatever
    // the case. No match gives -1.
    const struct {
        const char* text;
        int row;
    } cases[] = {{"ab", 2}, {"a", 1}, {"x", 2}, {"bo", 3}, {"ABC", 4}, {"zz", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clsPurchOrderProducts::FindLine(*f.fgOrderLines, QString::fromLatin1(c.text)), c.row);
    }
    // Typed into the box: the line found becomes current, none without a match.
    f.zqtxtProduct->setText(QStringLiteral("c7"));
    EXPECT_EQ(f.fgOrderLines->row(), 3);
    f.zqtxtProduct->setText(QStringLiteral("zz"));
    // A search without a match removes the current row, so that the line found before does not
    // look like the answer to the new text.
    EXPECT_FALSE(f.fgOrderLines->currentIndex().isValid());
    EXPECT_TRUE(prompts().isEmpty());
}

// The entry row follows the chosen product: Add and the two text boxes are usable only while there
// is one, and clearing the product empties and locks them again.
TEST_P(POPagesTest, AProductChosenFillsTheEntryRow)
{
    frmPurchOrders& f = created();
    f.cmdNext->click();
    f.cmdNext->click();
    ZqDropdown& dd = *f.zqddProduct;
    ASSERT_GE(dd.ListCount(), 1);
    EXPECT_FALSE(f.cmdAdd->isEnabled());
    EXPECT_TRUE(f.txtDescription->isReadOnly());
    dd.setListIndex(0);
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    EXPECT_FALSE(f.txtOrigRef->isReadOnly());
    EXPECT_FALSE(f.txtDescription->isReadOnly());
    EXPECT_EQ(f.txtOrigRef->text(), modDatabase::NullToString(dd.ColValue(QStringLiteral("Orig_Ref"))));
    EXPECT_EQ(f.txtDescription->text(), modDatabase::NullToString(dd.ColValue(QStringLiteral("Product_Name"))));
    // Rules out that the comparison above passed only because both texts were empty.
    EXPECT_FALSE(f.txtDescription->text().isEmpty());
    pick(dd, QVariant());
    EXPECT_FALSE(f.cmdAdd->isEnabled());
    EXPECT_TRUE(f.txtOrigRef->text().isEmpty());
    EXPECT_TRUE(f.txtDescription->text().isEmpty());
    EXPECT_TRUE(f.txtDescription->isReadOnly());
}

TEST_P(POPagesTest, FreightIsAddedOnEnterAndOnLeaving)
{
    frmPurchOrders& f = shown();
    f.cmdNext->click();
    f.cmdNext->click();
    FlexGrid& g = *f.fgOrderLines;
    // The header and one line. With a quantity of 2 at a price of 10 the total starts at 20, which
    // the freight is then added to.
    g.setRows(2);
    f.Lines().setCell(1, QStringLiteral("Product_Code"), QStringLiteral("A1"));
    f.Lines().setCell(1, QStringLiteral("Ordered_Qty"), QStringLiteral("2"));
    f.Lines().setCell(1, QStringLiteral("Unit_Price"), QStringLiteral("10"));
    f.RecalcTotals();
    ASSERT_EQ(Money::fromVariant(f.zqnoOrderedTotal->Value()), Money::fromInt(20));
    f.zqnoFreightCost->setValue(5);
    // The number box may hand its focus to an inner edit field. The key press has to go to the
    // widget that really receives the input.
    QWidget* edit = f.zqnoFreightCost->focusProxy() ? f.zqnoFreightCost->focusProxy() : f.zqnoFreightCost;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Money::fromVariant(f.zqnoOrderedTotal->Value()), Money::fromInt(25));
    // The total becomes 27, which is 20 + 7: a new freight cost replaces the old one and is not
    // added on top of the 25.
    f.zqnoFreightCost->setValue(7);
    edit->setFocus();
    f.txtDelNoteNo->show();
    // Moving the focus away is the second way to confirm the freight, this time without the Return
    // key.
    f.zqddProduct->setFocus();
    EXPECT_EQ(Money::fromVariant(f.zqnoOrderedTotal->Value()), Money::fromInt(27));
}

TEST_P(POPagesTest, AllGoodsReceivedFillsWhatIsStillToCome)
{
    frmPurchOrders& f = created();
    f.cmdNext->click();
    f.cmdNext->click();
    // Number and status are set before SetupLinesGrid(), so the grid is laid out for a stored
    // order with status 10, on which goods can be received.
    PurchOrderTestAccess(f).setPONumber(QStringLiteral("26000001"));
    PurchOrderTestAccess(f).setPOStatus(10);
    f.SetupLinesGrid();
    FlexGrid& g = *f.fgOrderLines;
    clsPurchOrderLines& l = f.Lines();
    // The quantity filled in is ordered less received before: 10 - 4 = 6, 5 - 5 = 0 and 3 - 0 = 3.
    // The last line shows that a quantity typed earlier, here 1, is replaced and not added to.
    const struct {
        const char* ordered;
        const char* before;
        const char* typed;
        const char* after;
    } lines[] = {{"10", "4", "0", "6"}, {"5", "5", "0", "0"}, {"3", "0", "1", "3"}};
    for (const auto& line : lines) {
        const int row = g.rows();
        g.setRows(row + 1);
        l.setCell(row, QStringLiteral("Product_Code"), QStringLiteral("P%1").arg(row));
        l.setCell(row, QStringLiteral("Ordered_Qty"), QString::fromLatin1(line.ordered));
        l.setCell(row, QStringLiteral("Original_Qty"), QString::fromLatin1(line.before));
        l.setCell(row, QStringLiteral("Qty_In"), QString::fromLatin1(line.typed));
        l.setCell(row, QStringLiteral("Unit_Price"), QStringLiteral("1"));
    }
    f.RecalcTotals();
    // Cleared after the lines are set up, so that the flag checked below can only come from
    // ticking the box.
    l.setOrderChanged(false);
    // Enabled explicitly, because the test then checks that ticking the box locks it.
    f.chkCompleted->setEnabled(true);
    f.chkCompleted->setChecked(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l.Cell(i + 1, QStringLiteral("Qty_In")), QString::fromLatin1(lines[i].after)) << i;
    EXPECT_TRUE(l.OrderChanged());
    EXPECT_FALSE(f.chkCompleted->isEnabled());
    EXPECT_EQ(l.ReceiptStatus(), 200);
    // At a price of 1 the value equals the quantity: 10 + 5 + 3 = 18. It includes the 9 received
    // before, not only the 9 filled in now.
    EXPECT_EQ(Money::fromVariant(f.zqnoReceived->Value()), Money::fromInt(18)) << "all that was ordered";
}

// --- the status page -----------------------------------------------------------------------------------

TEST_P(POPagesTest, StatusDescriptions)
{
    using modGraphics::RGB;
    const modGraphics::Colour green = RGB(0, 160, 0), red = RGB(230, 0, 0), buttonText = modGraphics::SystemColour(18);
    const struct {
        int chosen, original;
        const char* text;
        modGraphics::Colour fore;
    } cases[] = {
        {10, 0, "This Order will progress to:  Name", green},
        {0, 0, "The Order will remain:  Name", buttonText},
        {-10, 0, "This Order will be Aborted!", red},
        {-100, 10, "This Order will be Cancelled!", red},
        {-100, -100, "This Order will be Cancelled!", red},
        {-10, -10, "This Order will be Aborted!", red},
        {10, 20, "The Order may not return to an earlier stage.", red},
        {100, -100, "This Order will progress to:  Name", green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << " from " << c.original);
        const purchpages::StatusDescription d = purchpages::DescribeStatus(c.chosen, c.original, QStringLiteral("Name"));
        EXPECT_EQ(d.text, QLatin1String(c.text));
        EXPECT_EQ(d.fore, c.fore);
    }
}

// The description must stay empty while the window is still being built, although a row is already
// selected. Only after the first activation does a selection write to the labels.
TEST_P(POPagesTest, TheStatusListDescribesTheChosenRowAfterTheFirstActivation)
{
    frmPurchOrders& f = created();
    PurchOrderTestAccess(f).setPONumber(QStringLiteral("26000001"));
    // The grid is filled first and then the three rows that the test selects are made visible.
    f.FillStatusGrid();
    for (int s : {10, 0, -10})
        f.ShowStatusRow(s);
    f.SelectStatus(10);
    EXPECT_TRUE(f.zqlblOrderStatus[0]->Caption().isEmpty()) << "not before the first activation";
    PurchOrderTestAccess(f).setActivated(true);
    const struct {
        int status;
        const char* text;
        modGraphics::Colour fore;
    } rows[] = {{0, "The Order will remain:  Draft", modGraphics::SystemColour(18)},
                {10, "This Order will progress to:  Authorised", modGraphics::RGB(0, 160, 0)},
                {-10, "This Order will be Aborted!", modGraphics::RGB(230, 0, 0)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        f.SelectStatus(r.status);
        // There are several status labels on the window, and all of them must carry the same text
        // and colour.
        for (ZqLabel* label : f.zqlblOrderStatus) {
            EXPECT_EQ(label->Caption(), QLatin1String(r.text));
            EXPECT_EQ(label->ForeColor(), r.fore);
        }
    }
}

// Covers the default date, the check of a typed date and the limit of the calendar. An empty date
// is allowed, an incomplete or past one is refused with its own message, and today is still
// accepted.
TEST_P(POPagesTest, RequiredDateChecksAgainstTheServerDate)
{
    frmPurchOrders& f = created();
    f.ShowPage(QStringLiteral("OrderStatus"));
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    TDBDate& box = *f.c1dRequiredDate;
    // The date comes from the database server, as in the window's check; the clock of the test
    // machine could be on another day.
    const QDate today = modDatabase::GetServerDateTime().date();
    // The default, two days on, in the summary.
    EXPECT_EQ(box.Value().toDateTime().date(), today.addDays(2));
    EXPECT_EQ(f.lblSmryRequired->Caption(), TDBDate::FormatDate(today.addDays(2), box.Format()));
    const QString day = TDBDate::FormatDate(today, box.Format());
    const struct {
        const char* name;
        QString typed;
        const char* asked;
    } cases[] = {{"empty mask", QString(), ""},
                 {"partly typed", day.left(4), "Invalid date."},
                 {"yesterday", TDBDate::FormatDate(today.addDays(-1), box.Format()), "Date cannot be in the past."},
                 {"today", day, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.asked.clear();
        box.edit()->clear();
        // The date is typed without its separators, which the input mask supplies itself.
        QTest::keyClicks(box.edit(), QString(c.typed).remove(u'/').remove(u'.').remove(u'-'));
        // The check starts with the flag already raised for an incomplete entry, and the handler
        // may raise it for a date that is complete but in the past.
        bool cancel = !box.IsValidEntry();
        emit box.Validate(cancel);
        EXPECT_EQ(prompts().join(u'|'), QLatin1String(c.asked));
        // A message and a refusal belong together: the entry is held back exactly in the cases
        // that expect a prompt.
        EXPECT_EQ(cancel, *c.asked != 0);
    }
    // The calendar offers no earlier day than today while it is open.
    box.DropDown();
    // The lower limit applies only while the calendar is open. Once it closes, the limit returns
    // to 1 January 2000, so an earlier date can still be typed and is then caught by the check
    // with its message.
    EXPECT_EQ(box.MinDate().toDateTime().date(), today);
    box.CloseUp();
    EXPECT_EQ(box.MinDate().toDateTime().date(), QDate(2000, 1, 1));
}

// Moving between pages must not be blocked by a bad date, but the date must not get into the
// database either. The skipped check is therefore made up when the order is saved.
TEST_P(POPagesTest, BackAndNextSkipTheDateCheckThatTheSaveThenRuns)
{
    frmPurchOrders& f = shown();
    f.ShowPage(QStringLiteral("OrderStatus"));
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    TDBDate& box = *f.c1dRequiredDate;
    const QDate yesterday = modDatabase::GetServerDateTime().date().addDays(-1);
    box.edit()->setFocus();
    box.edit()->clear();
    // Typed and not set by code, so the box holds an entry that has not been checked yet when Back
    // is clicked.
    QTest::keyClicks(box.edit(), TDBDate::FormatDate(yesterday, box.Format()).remove(u'/').remove(u'.').remove(u'-'));
    QTest::mouseClick(f.cmdBack, Qt::LeftButton);
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
    EXPECT_TRUE(prompts().isEmpty());
    // The binding's save asks the window to check what was left unchecked.
    EXPECT_FALSE(f.dbsOrder->Save());
    // Save() fails and asks once, which shows that the postponed check was remembered although its
    // page is no longer shown.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Date cannot be in the past.")});
    // A date box left for a control that checks is checked at once.
    answerer.asked.clear();
    // The order gets a line with a quantity before Next leads from the products page back to the
    // status page.
    const int row = f.fgOrderLines->rows();
    f.fgOrderLines->setRows(row + 1);
    f.Lines().setCell(row, QStringLiteral("Ordered_Qty"), QStringLiteral("1"));
    f.cmdNext->click();
    box.edit()->setFocus();
    // The status grid, unlike Back and Next, lets the date box check itself when it takes the
    // focus, so the message comes at once.
    QTest::mouseClick(f.fgOrderStatus->viewport(), Qt::LeftButton);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Date cannot be in the past.")});
    answerer.asked.clear();
    // Yesterday plus five days is four days ahead, a valid date; with it the window's own check
    // has to pass without a prompt.
    box.setValue(QDateTime(yesterday.addDays(5), QTime(0, 0)));
    EXPECT_TRUE(f.ValidateControls());
    EXPECT_TRUE(prompts().isEmpty());
}

// --- pictures ----------------------------------------------------------------------------------------------

TEST_P(POPagesTest, ScreenshotsOfTheSupplierDeliveryAndStatusPages)
{
    // Both backends would write to the same picture files, so only one of them takes the
    // screenshots.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    // The contact editor available, as in the program: its links show.
    auto contacts = ldxtest::RegisterFakeWindow(QStringLiteral("frmBuyerContact"));
    frmPurchOrders& f = created();
    f.resize(1200, 650);
    f.show();
    // The window finishes part of its drawing on these two timers. Every picture waits for them,
    // or it could show a half-drawn page.
    const QStringList deferred{QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")};
    pick(*f.zqddSupplier, QStringLiteral("7000130"));
    pick(*f.zqddContact, 7);
    f.txtSuppRef->setText(QStringLiteral("BO-2026-114"));
    ASSERT_TRUE(ldxtest::WaitForTimers(f, deferred));
    // SaveScreenshot() returns an empty text on success, so a failure shows its message in the
    // test output.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-supplier.png")), QString());
    f.cmdNext->click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderWhere"));
    ASSERT_TRUE(ldxtest::WaitForTimers(f, deferred));
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-delivery.png")), QString());
    f.ShowPage(QStringLiteral("OrderStatus"));
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    // Without this the status labels would stay empty in the picture, since a selection describes
    // itself only after the first activation.
    PurchOrderTestAccess(f).setActivated(true);
    f.SelectStatus(10);
    ASSERT_TRUE(ldxtest::WaitForTimers(f, deferred));
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-status.png")), QString());
    f.hide();
}

// Creates the tests for each backend; the TEST_P bodies above run only through this instantiation.
LDX_INSTANTIATE_ON_BACKENDS(POPagesTest);

} // namespace popages
