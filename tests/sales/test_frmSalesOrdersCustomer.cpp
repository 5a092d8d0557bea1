// The customer page of the sales order window: the customer lists of a new
// and a saved order, what choosing a customer does, buyers and the FAO, the
// pop-ups by form name, the P.O. date rules and the automatic e-mail answer.

#include "FakeWindow.h"
#include "SalesPages.h"
#include "SalesSession.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/modGraphics.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>

namespace {

using namespace salestest;

// The fixture is empty: its parameter is the database backend, which each test hands to its own
// SalesSession. The session is declared before the window in every test, so C++ destroys the
// window first and the window never outlives the session it works on.
class SalesOrderCustomer : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderCustomer);

// Names under which the fake pop-ups are registered. The pop-up case table further down spells the
// same names as literals and compares them with these, so both have to change together.
const QString Accounts = QStringLiteral("frmAccountsList"), Buyers = QStringLiteral("frmBuyerContact"),
              Addresses = QStringLiteral("frmAddressLines");

// Changes one column of an account row directly in the database, past the window and whatever it
// has already read. The row key is the company, the account and "00": account 1000120 becomes
// 001100012000.
void setAccountColumn(const ldxtest::TestDatabase& db, const QString& account, const char* column, const QVariant& value)
{
    // Placeholders can stand for values but not for table or column names, so those two are put
    // into the text with arg() while the value and the key are bound. The column should therefore
    // be a literal from the test.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE G01_DBKey = ?")
                .arg(db.tableName(QStringLiteral("VOLMAR.KRTG01")), QString::fromLatin1(column)),
            {value, QStringLiteral("001") + account + QStringLiteral("00")});
}

// --- customer lists ---------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, NewOrderListsTheActiveCustomersOfTheCompany)
{
    // Each session is made for one test or one case, so rows inserted or changed here are meant to
    // stay inside it.
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    const QStringList accounts = listColumn(w.zqddCustomer, QStringLiteral("Account"));
    // The expected number is counted from the tables instead of written down, so a change in the
    // demo data does not break the test. The join builds the same company, account and "00" key as
    // setAccountColumn; a customer without an account row is not counted.
    const int active = s.db()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 C JOIN %2 K ON K.G01_DBKey = C.Company || C.Account || '00'"
                                                  " WHERE C.Company = '001' AND K.Status = 1")
                                       .arg(s.db().tableName(QStringLiteral("KVN.Customers")),
                                            s.db().tableName(QStringLiteral("VOLMAR.KRTG01"))))
                           .toInt();
    EXPECT_EQ(accounts.size(), active);
    EXPECT_TRUE(accounts.contains(Stadtwerke));
    // Both accounts are checked by name because the count alone would also match a list that
    // swapped an active account for an inactive one.
    EXPECT_FALSE(accounts.contains(QStringLiteral("1000230"))); // closed account
    EXPECT_FALSE(accounts.contains(QStringLiteral("1000260"))); // inactive account
    EXPECT_EQ(w.zqddCustomer->ColumnList(), QStringLiteral("Account_Name;Account;Cost_Centre"));
    // The mask only formats the account: 1000120 is shown as 1.000120, while the bound value keeps
    // the plain digits, as the comparisons with plain accounts show.
    EXPECT_EQ(w.zqddCustomer->ColFormat(QStringLiteral("Account")), QStringLiteral("@.@@@@@@"));
    EXPECT_TRUE(w.zqddCustomer->ColHidden(QStringLiteral("Cost_Centre")));
    EXPECT_FALSE(w.zqddCustomer->ColHidden(QStringLiteral("Account")));
    // Counted before the refresh below, so the single load belongs to opening the window.
    EXPECT_EQ(s.traced(QStringLiteral(": PC")).size(), 1);
    // Refresh re-reads the cache: a customer registered meanwhile is listed.
    s.db().exec(QStringLiteral("INSERT INTO %1 (Company, Account, Price_Band, Invoice_Copies, Send_Auto_Emails) VALUES ('001', '1000240', 'A', 0, 0)")
                    .arg(s.db().tableName(QStringLiteral("KVN.Customers"))));
    // The first argument is the account to select afterwards, the second asks for the refresh.
    // Only the customer row was inserted, so the new entry relies on account 1000240 already being
    // there and active, which is why the list grows to exactly active + 1.
    w.PopulateCustomers(QStringLiteral("1000240"), true);
    // NullToString makes an unset value an empty string, and trimmed() drops trailing blanks, so a
    // padded account column compares equal to the plain number.
    EXPECT_EQ(modDatabase::NullToString(w.zqddCustomer->BoundValue()).trimmed(), QStringLiteral("1000240"));
    EXPECT_EQ(listColumn(w.zqddCustomer, QStringLiteral("Account")).size(), active + 1);
    EXPECT_TRUE(s.answerer.asked.empty());
}

// A saved order takes its customer from the order itself and not from the list of active
// customers, so an account closed since then still shows.
TEST_P(SalesOrderCustomer, SavedOrderListsOnlyItsCustomerWhateverTheAccountStatus)
{
    SalesSession s(GetParam());
    const QString orders = s.db().tableName(QStringLiteral("KVN.Orders"));
    const QString order = QStringLiteral("26000042"), account = QStringLiteral("1000230"); // a closed account
    s.db().exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Account, Order_Date, Ordered_By) VALUES ('001', ?, ?, ?, 1)")
                    .arg(orders),
                {order, account, QDateTime(QDate(2026, 3, 2), QTime(9, 0))});
    // A second order of another customer: if the list were not limited to the order number, this
    // account would turn up in it as well and the comparison with a one-entry list would fail.
    s.db().exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Account, Order_Date, Ordered_By) VALUES ('001', '26000043', ?, ?, 1)")
                    .arg(orders),
                {Stadtwerke, QDateTime(QDate(2026, 3, 2), QTime(9, 0))});
    frmSalesOrders w;
    // This test goes through the steps of opening a saved order itself instead of calling
    // newOrderWindow. The order number has to be set before the list is filled, because it decides
    // whose customer is listed.
    w.Form_Load();
    w.OrderSave().setOrderNumber(order);
    w.InitialisePage(QStringLiteral("OrderWho"), false, false);
    w.PopulateCustomers(account, false);
    EXPECT_EQ(listColumn(w.zqddCustomer, QStringLiteral("Account")), QStringList{account});
    EXPECT_EQ(modDatabase::NullToString(w.zqddCustomer->BoundValue()).trimmed(), account);
    // Set by code: the closed account is taken without a message.
    EXPECT_TRUE(s.answerer.asked.empty());
    // ASSERT and not EXPECT, because the next line dereferences the record.
    ASSERT_TRUE(w.CustomerState().record());
    EXPECT_FALSE(w.CustomerState().record()->Eof());
    EXPECT_FALSE(w.txtInvoiceAddress->text().isEmpty());
    // The order number is a bound value, not part of the statement.
    const QStringList statements = s.traced(QStringLiteral("Order_Number = ?"));
    // Keeps the next check from passing on an empty trace: a statement with the placeholder has to
    // have been recorded.
    EXPECT_FALSE(statements.isEmpty());
    // The order number may appear in other trace lines, so only those holding the customer select
    // are looked at. None of them may contain the number as text.
    EXPECT_TRUE(s.traced(order).filter(QStringLiteral("Select C.*")).isEmpty());
}

// --- choosing a customer ------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, ChoosingACustomerFillsThePageAndListsItsActiveBuyers)
{
    SalesSession s(GetParam());
    // The links for adding and editing a buyer show only when the buyer form is registered, and
    // this test expects to see them.
    ldxtest::RegisterFakeWindow(Buyers);
    frmSalesOrders w;
    newOrderWindow(w);
    // Set to true first, so that the false expected after the choice can only come from the
    // choice.
    SalesOrderTestAccess(w).setWhatReady(true);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_FALSE(SalesOrderTestAccess(w).whatReady()); // the products page is built again
    EXPECT_EQ(w.zqddCustomer->Text(), QStringLiteral("Stadtwerke Lüneburg GmbH"));
    EXPECT_EQ(w.txtCustContact->text(), QStringLiteral("Holger Brandes"));
    EXPECT_EQ(w.txtCustPhone->text(), QStringLiteral("+49 4131 489 0"));
    EXPECT_EQ(w.txtCustEmail->text(), QStringLiteral("einkauf@stadtwerke-lueneburg-gmb.de"));
    // This customer has no fax number; the empty box shows that a missing value comes out as empty
    // text.
    EXPECT_TRUE(w.txtCustFax->text().isEmpty());
    EXPECT_EQ(w.txtCustVATRegNo->text(), QStringLiteral("DE 8100120"));
    const QString address = w.txtInvoiceAddress->text();
    // The address is one text with CR LF between its lines, and the customer's name is the first
    // line. The other parts are only searched for, so their order is left open.
    EXPECT_TRUE(address.startsWith(QStringLiteral("Stadtwerke Lüneburg GmbH\r\n"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("Am Alten Eisenwerk 2"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("21339"))) << address.toStdString();
    EXPECT_EQ(modDatabase::NullToString(w.zqddCustCountry->BoundValue()), QStringLiteral("DE"));
    // Buyers: the active ones of the customer, by name, chr(0) between the columns.
    EXPECT_FALSE(w.zqddBuyer->ReadOnly());
    // With a null character between the columns, a semicolon inside a name cannot split it into
    // two columns. The customer list's own column list above uses semicolons.
    EXPECT_EQ(w.zqddBuyer->ListSeparator(), QString(QChar(0)));
    EXPECT_EQ(listColumn(w.zqddBuyer, QStringLiteral("Buyer_Name")),
              (QStringList{QStringLiteral("Holger Brandes"), QStringLiteral("Monika Rehder")}));
    EXPECT_EQ(w.zqddBuyer->ColumnList(), QStringLiteral("Buyer_Name"));
    // The keys are checked by position, so adding a column in front or changing their order fails
    // here even when every name is still present.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.zqddBuyer->ColKey(i), QString::fromLatin1(std::array<const char*, 7>{
                                              "Buyer_Id", "Account", "Account_Name", "Buyer_Name", "Telephone", "Email",
                                              "Delivery_Id"}[size_t(i)]));
    // Hidden, enabled and colour are three separate states of a link: blue and enabled with a
    // customer, grey and disabled without one, hidden when the form or the right is missing.
    for (ZqLabel* l : {w.lblBuyerAdd, w.lblBuyerEdit}) {
        EXPECT_FALSE(l->isHidden());
        EXPECT_TRUE(l->Enabled());
        EXPECT_EQ(l->ForeColor(), RGB(0, 0, 255));
    }
    EXPECT_EQ(w.lblSmryCustomer->Caption(), QStringLiteral("Stadtwerke Lüneburg GmbH"));
    // One choice has to load the buyer list once; a second load from another event of the same
    // choice would raise the count.
    EXPECT_EQ(s.traced(QStringLiteral(": PB")).size(), 1);
}

// The same closed account goes two ways: set by code it is taken silently, so that existing orders
// can be shown, but chosen by the user it is refused with a message and the box is emptied.
TEST_P(SalesOrderCustomer, AClosedAccountSetByCodeIsTakenAndRefusedWhenTheUserChoosesIt)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // The status changes only after the window has read its list. Changed earlier, the account
    // would not be listed and the user could not choose it.
    setAccountColumn(s.db(), Stadtwerke, "Status", 2); // closed after the list was read
    w.zqddCustomer->setBoundValue(Stadtwerke);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(modDatabase::NullToString(w.zqddCustomer->BoundValue()).trimmed(), Stadtwerke);
    EXPECT_EQ(w.txtCustContact->text(), QStringLiteral("Holger Brandes"));

    // The box is emptied first, so that the user's choice is a real change and not the value it
    // already holds.
    w.zqddCustomer->setBoundValue(QVariant());
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    // ASSERT guards the index into the list of messages below.
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("The customer account is not active."));
    EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::Exclamation));
    EXPECT_TRUE(modDatabase::NullToString(w.zqddCustomer->BoundValue()).isEmpty());
    // With the customer refused there is nobody whose buyers could be listed, so the buyer box is
    // locked as well.
    EXPECT_TRUE(w.zqddBuyer->ReadOnly());
}

TEST_P(SalesOrderCustomer, AnAccountWithoutACustomerRecordIsRefusedWithItsFormattedNumber)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // Deleted after the list was read, so the entry is still offered but its customer record can
    // no longer be found.
    s.db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?").arg(s.db().tableName(QStringLiteral("KVN.Customers"))),
                {Stadtwerke});
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    // The message shows the account through the list's mask: 1000120 becomes 1.000120.
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("1.000120 is not a valid QLA Account."));
    EXPECT_TRUE(modDatabase::NullToString(w.zqddCustomer->BoundValue()).isEmpty());
    // The refusal comes before the page is filled, so no address of the refused account may be
    // left behind.
    EXPECT_TRUE(w.txtInvoiceAddress->text().isEmpty());
}

// Clearing the customer takes away what depends on the choice, the buyer with his contact data,
// but leaves the address and contact texts of the page as they were.
TEST_P(SalesOrderCustomer, TheEmptyEntryKeepsTheAddressAndDisablesTheBuyer)
{
    SalesSession s(GetParam());
    ldxtest::RegisterFakeWindow(Buyers);
    frmSalesOrders w;
    newOrderWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QStringLiteral("4"));
    // The extension has to be filled at this point, or the check for an empty box after the
    // clearing would prove nothing.
    ASSERT_EQ(w.txtBuyerTelephoneExt->text(), QStringLiteral("215"));
    // Kept as it was before the clearing, because the test compares against the text on the page
    // and not against a fixed address.
    const QString address = w.txtInvoiceAddress->text();
    userClears(w.zqddCustomer);
    EXPECT_TRUE(modDatabase::NullToString(w.zqddCustomer->BoundValue()).isEmpty());
    EXPECT_EQ(w.txtInvoiceAddress->text(), address);
    EXPECT_EQ(w.txtCustContact->text(), QStringLiteral("Holger Brandes"));
    EXPECT_TRUE(modDatabase::NullToString(w.zqddBuyer->BoundValue()).isEmpty());
    EXPECT_TRUE(w.txtBuyerTelephoneExt->text().isEmpty());
    EXPECT_TRUE(w.zqddBuyer->ReadOnly());
    for (ZqLabel* l : {w.lblBuyerAdd, w.lblBuyerEdit}) {
        EXPECT_FALSE(l->Enabled());
        EXPECT_EQ(l->ForeColor(), SysColor::GrayText);
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

// A user's choice that stops or fails locks the buyer before its message; one
// that is taken leaves it open, whatever the customer chosen before.
struct BuyerLockCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; all they change is
    // reached through the session. It runs after the first customer has been taken and the list
    // has been read.
    void (*spoil)(SalesSession&); // what goes wrong with the second customer, or nothing
    // Compared with startsWith, so text after this part is left open. Null marks the case where
    // the choice succeeds, and the test then takes its other branch.
    const char* message;                         // start of the message shown, or nothing
};

TEST_P(SalesOrderCustomer, TheBuyerIsLockedWhenTheChoiceStopsOrFails)
{
    // The cases cover each way out of a choice: taken, stopped by the account status, stopped by
    // the missing customer row, and broken off by an error. Renaming the table makes the read
    // itself fail instead of returning no row, which leads to the window's general message.
    const BuyerLockCase cases[] = {
        {"taken", nullptr, nullptr},
        {"closed", [](SalesSession& s) { setAccountColumn(s.db(), Gymnasium, "Status", 2); },
         "The customer account is not active."},
        {"no customer record",
         [](SalesSession& s) {
             s.db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?")
                             .arg(s.db().tableName(QStringLiteral("KVN.Customers"))),
                         {Gymnasium});
         },
         "1.000130 is not a valid QLA Account."},
        {"account read fails",
         [](SalesSession& s) { s.core().cn().Execute(QStringLiteral("ALTER TABLE VOLMAR.TOVIR RENAME TO TOVIR_GONE")); },
         "The Sales Order window could not complete the operation."},
    };
    for (const BuyerLockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The spoilers delete rows and rename a table, so every case gets a session and a window
        // of its own.
        SalesSession s(GetParam());
        frmSalesOrders w;
        newOrderWindow(w);
        // The first customer opens the buyer box. Without this step the box might be locked from
        // the start, and a lock seen later would say nothing about the second choice.
        userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
        ASSERT_FALSE(w.zqddBuyer->ReadOnly());
        if (c.spoil)
            c.spoil(s);
        // The buyer's state while the message is up.
        std::vector<std::pair<QString, bool>> shown;
        // Replaces the session's answerer for the second choice, so the messages land in shown and
        // not in s.answerer.asked. The state is read inside the call because a lock set only after
        // the message was closed would look the same afterwards.
        MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
            shown.emplace_back(r.prompt, w.zqddBuyer->ReadOnly() && !w.lblBuyerAdd->Enabled() && !w.lblBuyerEdit->Enabled());
            return int(MessageRoutine::OK);
        });
        userChooses(w.zqddCustomer, QStringLiteral("Account"), Gymnasium);
        // The answerer above refers to shown and w, which end with this pass of the loop. It is
        // replaced before that, so a later message cannot reach destroyed objects.
        MessageRoutine::setAnswerer([](const MessageRoutine::Request&) { return int(MessageRoutine::OK); });
        if (!c.message) {
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(w.zqddBuyer->ReadOnly());
            EXPECT_EQ(w.lblBuyerAdd->ForeColor(), RGB(0, 0, 255));
            EXPECT_TRUE(w.lblBuyerEdit->Enabled());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].first.startsWith(QString::fromUtf8(c.message))) << shown[0].first.toStdString();
        // False here would mean that the box or one of the links was still open while the message
        // was up, even if the checks below pass.
        EXPECT_TRUE(shown[0].second);
        EXPECT_TRUE(w.zqddBuyer->ReadOnly());
        for (ZqLabel* l : {w.lblBuyerAdd, w.lblBuyerEdit}) {
            EXPECT_FALSE(l->Enabled());
            EXPECT_EQ(l->ForeColor(), SysColor::GrayText);
        }
    }
}

// One combination of the two order flags and what the page has to show for it. The order row holds
// the same values in all cases; only the flags decide whether they are used.
struct ExternalCase {
    const char* name;
    // Copied to mblnExternalOrder and mblnExtOrderNonQLA. The first switches address, VAT number
    // and country to the order's own row; the second, set along with it, also blanks the contact
    // data.
    bool external, nonQLA;
    const char* address; // expected start of the invoice address
    const char* vat;
    const char* country;
    bool contacts; // the account's contact data shown
};

TEST_P(SalesOrderCustomer, ExternalOrdersShowTheirOwnRow)
{
    const ExternalCase cases[] = {
        {"accounting order", false, false, "Stadtwerke Lüneburg GmbH", "DE 8100120", "DE", true},
        {"external order", true, false, "Web Shop Kunde", "ATU 1234", "AT", true},
        {"external, not accounting", true, true, "Web Shop Kunde", "ATU 1234", "AT", false},
    };
    for (const ExternalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        ldxtest::RegisterFakeWindow(Buyers);
        frmSalesOrders w;
        newOrderWindow(w);
        // The row is filled before the customer is set, since setting the customer is what fills
        // the page. In the first case the values are there too and must be ignored: the page shows
        // DE 8100120 and not ATU 1234.
        ado::RecordsetPtr order = w.dbsOrder->Recordset();
        order->Fields(QStringLiteral("Invoice_Address")).setValue(QStringLiteral("Web Shop Kunde\r\nRing 1\r\nWien"));
        order->Fields(QStringLiteral("VAT_Reg_No")).setValue(QStringLiteral("ATU 1234"));
        order->Fields(QStringLiteral("Country_Code")).setValue(QStringLiteral("AT"));
        w.mblnExternalOrder = c.external;
        w.mblnExtOrderNonQLA = c.nonQLA;
        // A leftover text, so that the empty contact box in the last case shows it was cleared and
        // not just never filled.
        w.txtCustContact->setText(QStringLiteral("earlier"));
        w.zqddCustomer->setBoundValue(Stadtwerke);
        EXPECT_TRUE(w.txtInvoiceAddress->text().startsWith(QString::fromUtf8(c.address))) << w.txtInvoiceAddress->text().toStdString();
        EXPECT_EQ(w.txtCustVATRegNo->text(), QString::fromUtf8(c.vat));
        EXPECT_EQ(modDatabase::NullToString(w.zqddCustCountry->BoundValue()), QString::fromUtf8(c.country));
        EXPECT_EQ(w.txtCustContact->text(), c.contacts ? QStringLiteral("Holger Brandes") : QString());
        EXPECT_EQ(w.txtCustEmail->text().isEmpty(), !c.contacts);
        // No buyer links on an external order.
        EXPECT_EQ(w.lblBuyerAdd->isHidden(), c.external);
    }
}

// The account's country is selected when the list has it, as with AT and NL. The stored code ZZ
// ends up as XE, and an empty code selects the first entry of the list.
TEST_P(SalesOrderCustomer, CountryOfTheInvoiceAddress)
{
    const struct {
        const char* stored;
        const char* shown; // empty: the first entry of the list
    } cases[] = {{"AT", "AT"}, {"NL", "NL"}, {"ZZ", "XE"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SalesSession s(GetParam());
        // Written before the window is made, so the window cannot have read the old country.
        setAccountColumn(s.db(), Stadtwerke, "Country", QString::fromLatin1(c.stored));
        frmSalesOrders w;
        newOrderWindow(w);
        // SE is none of the expected results, so a country that was simply left alone fails in the
        // cases that name a code.
        w.zqddCustCountry->setBoundValue(QStringLiteral("SE"));
        w.zqddCustomer->setBoundValue(Stadtwerke);
        // Tests the first character: the empty string starts with its terminating zero and goes to
        // the else branch, where the position is checked instead of a code.
        if (*c.shown)
            EXPECT_EQ(modDatabase::NullToString(w.zqddCustCountry->BoundValue()), QString::fromLatin1(c.shown));
        else
            EXPECT_EQ(w.zqddCustCountry->ListIndex(), 0);
        EXPECT_TRUE(s.answerer.asked.empty());
    }
}

TEST_P(SalesOrderCustomer, ATypedFilterWithPercentKeepsTheListUsable)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // The full number of entries is the upper limit for each filter and the value that has to come
    // back once the filter is removed.
    const int all = w.zqddCustomer->ListCount();
    // The percent sign is a wildcard in filter patterns and the apostrophe ends a quoted text, so
    // typed text with either could make an invalid filter. The cases put the percent sign at the
    // end, alone, in the middle and after an apostrophe.
    for (const char* typed : {"Stadt%", "%", "100%12", "O'Neil%"}) {
        SCOPED_TRACE(typed);
        EXPECT_NO_THROW(w.zqddCustomer->ApplyFilterText(QString::fromLatin1(typed)));
        // Only the upper limit is checked; how many entries a text with a percent sign matches is
        // left open.
        EXPECT_LE(w.zqddCustomer->ListCount(), all);
    }
    w.zqddCustomer->ApplyFilterText(QString());
    EXPECT_EQ(w.zqddCustomer->ListCount(), all);
    // After the filters have come and gone, a normal choice still has to find its row and show its
    // name.
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    EXPECT_EQ(w.zqddCustomer->Text(), QStringLiteral("Stadtwerke Lüneburg GmbH"));
    EXPECT_TRUE(s.answerer.asked.empty());
}

// --- buyers ---------------------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, TheFAOFollowsTheBuyerUntilTheUserTypesOne)
{
    struct Step {
        // The part after the colon is the buyer's id or the text to type. "type:" with nothing
        // behind it empties the box.
        const char* action; // "buyer:<id>", "type:<text>", "clear"
        const char* fao;    // FAO afterwards
    };
    // In the second case the FAO is the name of buyer 4 until "Warenannahme" is typed; from then
    // on it differs from the last buyer, and buyer 5 leaves it alone. In the last case no buyer
    // came before the typed text, so the first buyer replaces it.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"follows the buyer", {{"buyer:4", "Holger Brandes"}, {"buyer:5", "Monika Rehder"}, {"clear", ""}}},
        {"typed text stays", {{"buyer:4", "Holger Brandes"}, {"type:Warenannahme", "Warenannahme"}, {"buyer:5", "Warenannahme"}}},
        {"emptied FAO follows again", {{"buyer:4", "Holger Brandes"}, {"type:", ""}, {"buyer:5", "Monika Rehder"}}},
        {"typed before any buyer is replaced", {{"type:Pforte", "Pforte"}, {"buyer:4", "Holger Brandes"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        frmSalesOrders w;
        newOrderWindow(w);
        // The buyer list is filled by the customer, so the customer has to be set before a step
        // can choose a buyer.
        w.zqddCustomer->setBoundValue(Stadtwerke);
        for (const Step& step : c.steps) {
            const QString action = QString::fromLatin1(step.action);
            // mid(6) skips "buyer:" and mid(5) skips "type:"; a changed prefix needs a changed
            // number.
            if (action.startsWith(QLatin1String("buyer:")))
                userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), action.mid(6));
            else if (action.startsWith(QLatin1String("type:")))
                w.txtFAO->setText(action.mid(5));
            else
                userClears(w.zqddBuyer);
            EXPECT_EQ(w.txtFAO->text(), QString::fromUtf8(step.fao)) << step.action;
            // Checked after every step, because the remembered name has to keep up with the box:
            // it changes with each buyer, becomes empty on clearing and is untouched by typing an
            // FAO.
            EXPECT_EQ(w.CustomerState().lastBuyer(), w.zqddBuyer->Text());
        }
    }
}

TEST_P(SalesOrderCustomer, TheBuyersContactDataComesFromTheCache)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // Set by code, which fills the buyer list just as a user's choice does.
    w.zqddCustomer->setBoundValue(HansaNoAddresses);
    userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QStringLiteral("2"));
    EXPECT_EQ(w.txtBuyerTelephone->text(), QStringLiteral("+49 40 3091 220"));
    EXPECT_EQ(w.txtBuyerTelephoneExt->text(), QStringLiteral("17"));
    EXPECT_EQ(w.txtBuyerMobile->text(), QStringLiteral("+49 172 551 0923"));
    // This buyer has no fax number, and the box has to be empty instead of showing some text for
    // Null.
    EXPECT_TRUE(w.txtBuyerFax->text().isEmpty());
    EXPECT_EQ(w.txtBuyerEmail->text(), QStringLiteral("t.ahrens@hansa-kanzleibedarf.de"));
    EXPECT_EQ(w.lblSmryBuyer->Caption(), QStringLiteral("Tim Ahrens"));
    userClears(w.zqddBuyer);
    // The fax box was empty before, so it is the other four that show the clearing.
    for (QLineEdit* box : {w.txtBuyerTelephone, w.txtBuyerTelephoneExt, w.txtBuyerMobile, w.txtBuyerFax, w.txtBuyerEmail})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
}

// --- pop-ups ------------------------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, LinksAreHiddenWithoutTheirFormOrRight)
{
    // A link needs its form, and the customer and buyer links also need a right: with all forms
    // registered, user 5 still gets the address links but not the others.
    const struct {
        const char* name;
        int user, type;
        bool accounts, buyers, addresses; // forms registered
        bool custAdd, buyerLinks, delivLinks;
    } cases[] = {
        {"no forms", 1, 1, false, false, false, false, false, false},
        {"all forms", 1, 1, true, true, true, true, true, true},
        {"only the buyer editor", 1, 1, false, true, false, false, true, false},
        {"no rights", 5, 3, true, true, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case registers fewer forms than the second, so the test relies on
        // registrations ending with their session.
        SalesSession s(GetParam(), c.user, c.type);
        if (c.accounts)
            ldxtest::RegisterFakeWindow(Accounts);
        if (c.buyers)
            ldxtest::RegisterFakeWindow(Buyers);
        if (c.addresses)
            ldxtest::RegisterFakeWindow(Addresses);
        frmSalesOrders w;
        newOrderWindow(w);
        // The buyer links depend on a chosen customer too, so one is set to leave form and right
        // as the only differences between the cases.
        w.zqddCustomer->setBoundValue(Stadtwerke);
        EXPECT_EQ(!w.lblCustAdd->isHidden(), c.custAdd);
        EXPECT_EQ(!w.lblBuyerAdd->isHidden(), c.buyerLinks);
        EXPECT_EQ(!w.lblBuyerEdit->isHidden(), c.buyerLinks);
        EXPECT_EQ(!w.lblDelivAdd->isHidden(), c.delivLinks);
        EXPECT_EQ(!w.lblDelivEdit->isHidden(), c.delivLinks);
    }
}

TEST_P(SalesOrderCustomer, PopupsOpenByFormNameAndReportBackByName)
{
    // One pop-up, the click that opens it and what has to happen when it closes. The table is run
    // twice per entry, once closed without saving and once with the id given here.
    struct Case {
        const char* name;
        const char* form;
        std::function<void(frmSalesOrders&)> open;
        // These values have to match in number and order, since the whole argument list is
        // compared. For a buyer they are 1, the account and, when editing, the buyer's id.
        QVariantList load; // the arguments of Load
        int id;            // the id the pop-up closes with
        std::function<void(frmSalesOrders&)> check; // after a close with id > 0
    };
    const Case cases[] = {
        {"register a customer", "frmAccountsList", [](frmSalesOrders& w) { w.lblCustAdd_Click(); }, {}, 7,
         [](frmSalesOrders&) {}},
        {"add a buyer", "frmBuyerContact", [](frmSalesOrders& w) { w.lblBuyerAdd_Click(); }, {1, Stadtwerke}, 5,
         [](frmSalesOrders& w) { EXPECT_EQ(modDatabase::NullToString(w.zqddBuyer->BoundValue()), QStringLiteral("5")); }},
        {"edit the buyer", "frmBuyerContact",
         [](frmSalesOrders& w) {
             // Editing needs a chosen buyer; without one the click only shows a message, as the
             // next test checks.
             w.zqddBuyer->setBoundValue(4);
             w.lblBuyerEdit_Click();
         },
         {1, Stadtwerke, 4}, 4,
         [](frmSalesOrders& w) { EXPECT_EQ(modDatabase::NullToString(w.zqddBuyer->BoundValue()), QStringLiteral("4")); }},
        {"add an address", "frmAddressLines", [](frmSalesOrders& w) { w.lblDelivAdd_Click(); }, {Stadtwerke}, 2,
         [](frmSalesOrders& w) { EXPECT_EQ(modDatabase::NullToString(w.zqddDeliveryAddress->BoundValue()), QStringLiteral("2")); }},
    };
    for (const Case& c : cases) {
        // Id 0 stands for a pop-up closed without saving: the window is enabled again, but no list
        // is loaded and nothing is selected.
        for (const int closeId : {0, c.id}) {
            SCOPED_TRACE(std::string(c.name) + (closeId ? " saved" : " not saved"));
            SalesSession s(GetParam());
            auto log = ldxtest::RegisterFakeWindow(QString::fromLatin1(c.form));
            frmSalesOrders w;
            newOrderWindow(w);
            w.zqddCustomer->setBoundValue(Stadtwerke);
            w.txtPORef->setText(QStringLiteral("PO-4711"));
            // The address list belongs to the delivery page, so the window goes there before any
            // pop-up is opened. All entries take this step, including those that do not need it.
            w.cmdNext_Click(); // the delivery page, with its address list
            c.open(w);
            // The next line takes the first pop-up from the list, so there has to be exactly one.
            ASSERT_EQ(log->made.size(), 1u);
            ldxtest::FakeWindow* popup = log->made[0];
            ASSERT_TRUE(popup);
            ASSERT_EQ(log->loads.size(), 1u);
            EXPECT_EQ(log->loads[0], c.load);
            EXPECT_EQ(popup->ParentForm(), &w);
            EXPECT_EQ(w.PopupForm(), popup);
            // The same pop-up has to be reachable through Qt's property system by name, without
            // knowing the window's class.
            EXPECT_EQ(w.property("PopupForm").value<QObject*>(), popup);
            // The window is disabled while the pop-up is up, but the click returns at once, so the
            // test can go on and close the pop-up itself.
            EXPECT_FALSE(w.isEnabled());
            EXPECT_TRUE(popup->isVisible());
            if (QString::fromLatin1(c.form) == Accounts)
                EXPECT_EQ(popup->pos(), QPoint(0, 0));
            // Counted just before closing, so the loads made while the window was opened and the
            // customer was set drop out of the comparison.
            const int buyerLoads = s.traced(QStringLiteral(": PB")).size();
            const int addressLoads = s.traced(QStringLiteral(": PDA")).size();
            popup->closeWith(closeId);
            EXPECT_TRUE(w.isEnabled());
            EXPECT_EQ(w.PopupForm(), nullptr);
            EXPECT_EQ(s.traced(QStringLiteral(": PH")).size(), 1);
            const bool buyers = QString::fromLatin1(c.form) == Buyers, addresses = QString::fromLatin1(c.form) == Addresses;
            // Only a saved buyer reloads the buyers and only a saved address reloads the
            // addresses, once each. Closing the buyer pop-up with 5 adds one here and nothing to
            // the address count; closing it with 0 adds nothing to either.
            EXPECT_EQ(s.traced(QStringLiteral(": PB")).size(), buyerLoads + (closeId > 0 && buyers ? 1 : 0));
            EXPECT_EQ(s.traced(QStringLiteral(": PDA")).size(), addressLoads + (closeId > 0 && addresses ? 1 : 0));
            if (closeId > 0)
                c.check(w);
            EXPECT_TRUE(s.answerer.asked.empty());
            // Deleted here, after the window has let go of it, since closing the pop-up leaves the
            // object in place.
            delete popup;
        }
    }
}

TEST_P(SalesOrderCustomer, PopupRefusalsAndMissingChoices)
{
    SalesSession s(GetParam());
    auto accounts = ldxtest::RegisterFakeWindow(Accounts);
    auto buyers = ldxtest::RegisterFakeWindow(Buyers);
    frmSalesOrders w;
    newOrderWindow(w);
    // The account list refuses to load: no pop-up, the window stays enabled.
    accounts->loadAnswer = false;
    w.lblCustAdd_Click();
    // The load was asked for exactly once and answered with false, so the missing pop-up comes
    // from the refusal and not from a click that did nothing.
    EXPECT_EQ(accounts->loads.size(), 1u);
    EXPECT_EQ(w.PopupForm(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(s.traced(QStringLiteral(": SP")).size(), 0);
    // A buyer needs a customer; editing needs a buyer.
    w.lblBuyerAdd_Click();
    // The order of the steps picks the message: the first click has no customer, the second has a
    // customer but no buyer.
    w.zqddCustomer->setBoundValue(Stadtwerke);
    w.lblBuyerEdit_Click();
    ASSERT_EQ(s.answerer.asked.size(), 2u);
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Customer is required."));
    EXPECT_EQ(s.answerer.asked[1].prompt, QStringLiteral("Buyer is required."));
    EXPECT_EQ(s.answerer.asked[1].style, int(MessageRoutine::Exclamation));
    // Both checks come before the form is loaded, so the buyer pop-up was never asked to load.
    EXPECT_TRUE(buyers->loads.empty());
    EXPECT_TRUE(w.isEnabled());
}

// --- P.O. date ---------------------------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, PODateRules)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // The limit is the server's date, so the test asks for that one too and not for the date of
    // the machine it runs on.
    const QDate today = modDatabase::GetServerDateTime().date();
    bool cancel = false;
    // Opening the calendar limits it to today, and choosing a date lifts the limit to the end of
    // 2099 again. The limit is only for the time the calendar is down.
    w.c1PODate_DropDownOpen(cancel);
    EXPECT_EQ(w.c1PODate->MaxDate().toDateTime().date(), today);
    w.c1PODate_CalendarDateChosen(today, cancel);
    EXPECT_EQ(w.c1PODate->MaxDate().toDateTime().date(), QDate(2099, 12, 31));

    // The sample dates are written in the box's own format, so the cases hold for whatever date
    // format it uses.
    const QString format = w.c1PODate->Format();
    const struct {
        const char* name;
        QString text;
        bool readOnly;
        // The value of Cancel after the validation, not the one it is called with. Tomorrow's date
        // goes in as a date the validation has to turn down itself; a cut-off date comes in
        // cancelled already.
        bool cancel;
        const char* message;
    } cases[] = {
        {"empty mask", QString(), false, false, nullptr},
        {"yesterday", TDBDate::FormatDate(today.addDays(-1), format), false, false, nullptr},
        {"today", TDBDate::FormatDate(today, format), false, false, nullptr},
        {"tomorrow", TDBDate::FormatDate(today.addDays(1), format), false, true, "Date outside acceptable range."},
        {"incomplete", TDBDate::FormatDate(today, format).left(4), false, true, "Invalid date."},
        {"incomplete, read-only", TDBDate::FormatDate(today, format).left(4), true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One session serves all cases, so the messages of the case before have to be dropped.
        s.answerer.asked.clear();
        // The box is made writable for the new text and gets the case's read-only state only
        // afterwards, so the order of these three lines matters.
        w.c1PODate->setReadOnly(false);
        w.c1PODate->setText(c.text);
        w.c1PODate->setReadOnly(c.readOnly);
        // The box comes in with Cancel true for an entry it cannot take.
        bool cancelled = !w.c1PODate->IsValidEntry();
        // Cancel goes in and out by reference. For an incomplete date in a read-only box it stays
        // true, but no message is shown.
        w.c1PODate_Validate(cancelled);
        EXPECT_EQ(cancelled, c.cancel);
        if (c.message) {
            ASSERT_EQ(s.answerer.asked.size(), 1u);
            EXPECT_EQ(s.answerer.asked[0].prompt, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(s.answerer.asked.empty());
        }
    }
}

// --- automatic e-mails ---------------------------------------------------------------------------------------

TEST_P(SalesOrderCustomer, CustomerAllowsAutoEmails)
{
    const struct {
        const char* name;
        QString account; // empty: none chosen
        bool write;      // Send_Auto_Emails set to the value first
        // Only the value 1 allows automatic e-mails. The case with 2 is there to keep the check
        // from being loosened to "not zero".
        QVariant flag;
        bool expected;
    } cases[] = {
        {"no customer", QString(), false, {}, false},
        {"flag 1", Stadtwerke, false, {}, true},
        {"flag 0", KanzleiZeroLimit, false, {}, false},
        {"flag 2", Stadtwerke, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        // The flag is changed before the window is made, so the customer record is read with the
        // new value.
        if (c.write)
            s.db().exec(QStringLiteral("UPDATE %1 SET Send_Auto_Emails = ? WHERE Company = '001' AND Account = ?")
                            .arg(s.db().tableName(QStringLiteral("KVN.Customers"))),
                        {c.flag, c.account});
        frmSalesOrders w;
        newOrderWindow(w);
        if (!c.account.isEmpty())
            w.zqddCustomer->setBoundValue(c.account);
        EXPECT_EQ(w.CustomerAllowsAutoEmails(), c.expected);
        // The answer has to be the same through the property, which callers can read by name.
        EXPECT_EQ(w.property("CustomerAllowsAutoEmails").toBool(), c.expected);
        // Read on demand when the customer record is not open yet.
        w.CustomerState().setRecord(nullptr);
        EXPECT_EQ(w.CustomerAllowsAutoEmails(), c.expected);
    }
    // A Null flag (the column takes none, a record read elsewhere may hold one).
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    w.zqddCustomer->setBoundValue(Stadtwerke);
    // A record set made in memory, without a connection: fields are appended before it is opened,
    // and the added row gets no value, which leaves the flag Null.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("SEND_AUTO_EMAILS"), ado::adInteger);
    rs->Open();
    rs->AddNew();
    rs->Update();
    w.CustomerState().setRecord(rs);
    EXPECT_FALSE(w.CustomerAllowsAutoEmails());
    // No row at all.
    rs->Delete();
    EXPECT_FALSE(w.CustomerAllowsAutoEmails());
}

} // namespace
