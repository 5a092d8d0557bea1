// The delivery page of the sales order window: the address list and its
// preselection, choosing an address, the address pop-up's links, the
// delivery method's freight rule, and the summary.

#include "FakeWindow.h"
#include "SalesPages.h"
#include "SalesSession.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

namespace {

using namespace salestest;

// Empty like the customer page's fixture: the parameter is the backend, and each test or case
// makes its own SalesSession with it.
class SalesOrderDelivery : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderDelivery);

// The fixed first entry of the address list. It is no stored address and has the id -1, by which
// the tests choose it.
const QString InvoiceAddress = QStringLiteral("[Invoice Address]");

// A new order with the customer taken and the delivery page shown.
void onDeliveryPage(frmSalesOrders& w, const QString& account)
{
    // The customer comes before the Next button because the address list and its preselection on
    // the delivery page depend on it.
    newOrderWindow(w);
    w.zqddCustomer->setBoundValue(account);
    w.txtPORef->setText(QStringLiteral("PO-4711"));
    w.cmdNext_Click();
    // ASSERT returns without a value, so the helper has to be void. A failure ends the helper and
    // is recorded for the test that called it.
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhere"));
}

TEST_P(SalesOrderDelivery, AddressListAndPreselection)
{
    // The preselection goes by the buyer's default address first, then by the only stored address,
    // otherwise by the invoice address. Stadtwerke has two, so it starts on the invoice address,
    // and with buyer 5 on "Kundenzentrum". An inactive address is neither listed nor counted:
    // Weser's one active address is chosen as if it were the only one.
    const struct {
        const char* name;
        QString account;
        const char* buyer; // chosen before the list is loaded again; nullptr: none
        QStringList listed;
        const char* chosen;
    } cases[] = {
        {"no stored address", HansaNoAddresses, nullptr, {InvoiceAddress}, "[Invoice Address]"},
        {"one address", Gymnasium, nullptr, {InvoiceAddress, QStringLiteral("Gymnasium am Stadtpark - Lehrerzimmer")},
         "Gymnasium am Stadtpark - Lehrerzimmer"},
        {"two addresses", Stadtwerke, nullptr,
         {InvoiceAddress, QStringLiteral("Stadtwerke Lüneburg - Betriebshof"), QStringLiteral("Stadtwerke Lüneburg - Kundenzentrum")},
         "[Invoice Address]"},
        {"two addresses, the buyer's default", Stadtwerke, "5",
         {InvoiceAddress, QStringLiteral("Stadtwerke Lüneburg - Betriebshof"), QStringLiteral("Stadtwerke Lüneburg - Kundenzentrum")},
         "Stadtwerke Lüneburg - Kundenzentrum"},
        {"a buyer without a default", HansaNoAddresses, "2", {InvoiceAddress}, "[Invoice Address]"},
        {"an inactive second address", WeserOneActive, nullptr,
         {InvoiceAddress, QStringLiteral("Weser Logistik - Lager Bremerhaven")}, "Weser Logistik - Lager Bremerhaven"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        frmSalesOrders w;
        onDeliveryPage(w, c.account);
        if (c.buyer) {
            userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QString::fromLatin1(c.buyer));
            // The list was already loaded without a buyer when the page was shown, so it is loaded
            // again to let the buyer's default take effect.
            w.LoadDeliveryAddresses();
        }
        EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Delivery_Name")), c.listed);
        // value(0) gives an empty string for an empty list, so a missing list fails the comparison
        // instead of the index.
        EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id")).value(0), QStringLiteral("-1"));
        EXPECT_EQ(w.zqddDeliveryAddress->Text(), QString::fromUtf8(c.chosen));
        EXPECT_TRUE(w.zqddDeliveryAddress->ColHidden(QStringLiteral("Cost_Centre")));
        EXPECT_EQ(w.zqddDeliveryAddress->ListSeparator(), QString(QChar(0)));
        EXPECT_FALSE(w.txtDeliveryAddress->text().isEmpty());
        EXPECT_TRUE(s.answerer.asked.empty());
    }
}

TEST_P(SalesOrderDelivery, ANameWithASemicolonOrAQuoteShowsWhole)
{
    SalesSession s(GetParam());
    const QString table = s.db().tableName(QStringLiteral("KVN.Delivery_Addresses"));
    // The name holds a semicolon and an apostrophe: the first would split the entry if it
    // separated the columns, the second would end a quoted text. The list uses a null character as
    // separator.
    s.db().exec(QStringLiteral("UPDATE %1 SET Delivery_Name = ? WHERE Delivery_Id = 1").arg(table),
                {QStringLiteral("Betriebshof; Tor 2 (O'Brien)")});
    s.db().exec(QStringLiteral("UPDATE %1 SET Delivery_Name = ? WHERE Delivery_Id = 2").arg(table),
                {QStringLiteral("Kundenzentrum")});
    // The rows were changed directly in the table, so the cached address list is read again,
    // before the window fills its own list from it.
    modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), true);
    frmSalesOrders w;
    onDeliveryPage(w, Stadtwerke);
    EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Delivery_Name")),
              (QStringList{InvoiceAddress, QStringLiteral("Betriebshof; Tor 2 (O'Brien)"), QStringLiteral("Kundenzentrum")}));
    // Chosen by id, after which the box has to show the whole name and the address block of the
    // same row.
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("1"));
    EXPECT_EQ(w.zqddDeliveryAddress->Text(), QStringLiteral("Betriebshof; Tor 2 (O'Brien)"));
    EXPECT_TRUE(w.txtDeliveryAddress->text().contains(QStringLiteral("Bockelmannstraße 5")));
}

TEST_P(SalesOrderDelivery, ChoosingAnAddress)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    onDeliveryPage(w, Stadtwerke);
    // With two stored addresses and no buyer the page starts on the invoice address; the test
    // relies on this as its starting point.
    ASSERT_EQ(w.txtDeliveryAddress->text(), w.txtInvoiceAddress->text());
    EXPECT_EQ(w.DeliveryCountry(), QStringLiteral("DE"));

    // A stored address: its block, its notes, its country.
    s.db().exec(QStringLiteral("UPDATE %1 SET Country_Code = 'AT' WHERE Delivery_Id = 1")
                    .arg(s.db().tableName(QStringLiteral("KVN.Delivery_Addresses"))));
    // Brings the cache up to the changed country; the window takes the address data from there and
    // would otherwise still see the old one.
    modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), true);
    // Typed notes that the stored address has to replace with its own. Further down the invoice
    // address must leave typed notes alone.
    w.txtDeliveryNotes->setText(QStringLiteral("typed"));
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("1"));
    // The expected text is made by the program's own formatter from the same cached row; the
    // filter makes address 1 the current row.
    ado::RecordsetPtr rows = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
    rows->setFilter(QStringLiteral("Delivery_Id = 1"));
    EXPECT_EQ(w.txtDeliveryAddress->text(), modLDX::FormatDeliveryAddress(*rows));
    EXPECT_EQ(w.txtDeliveryNotes->text(), QStringLiteral("Goods entrance gate 2, 7:00-14:00."));
    EXPECT_EQ(w.DeliveryCountry(), QStringLiteral("AT"));
    // A stored address without notes empties them.
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("2"));
    EXPECT_TRUE(w.txtDeliveryNotes->text().isEmpty());
    EXPECT_EQ(w.DeliveryCountry(), QStringLiteral("DE"));
    // The invoice address: its text and the invoice country; typed notes stay.
    w.txtDeliveryNotes->setText(QStringLiteral("ring twice"));
    // Changed while address 2 with DE is chosen, so NL can only come from taking over the invoice
    // country on the next choice.
    w.zqddCustCountry->setBoundValue(QStringLiteral("NL"));
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("-1"));
    EXPECT_EQ(w.txtDeliveryAddress->text(), w.txtInvoiceAddress->text());
    EXPECT_EQ(w.txtDeliveryNotes->text(), QStringLiteral("ring twice"));
    EXPECT_EQ(w.DeliveryCountry(), QStringLiteral("NL"));
    // The summary follows the address text.
    EXPECT_FALSE(w.lblSmryCustDelivAddress->Caption().isEmpty());
    EXPECT_TRUE(w.lblSmryCustDelivAddress->Caption().startsWith(QStringLiteral("Stadtwerke")));
    // None chosen: the text goes, the country stays.
    w.zqddDeliveryAddress->setBoundValue(QVariant());
    EXPECT_TRUE(w.txtDeliveryAddress->text().isEmpty());
    EXPECT_TRUE(w.lblSmryCustDelivAddress->Caption().isEmpty());
    EXPECT_EQ(w.DeliveryCountry(), QStringLiteral("NL"));
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesOrderDelivery, EditingAnAddress)
{
    SalesSession s(GetParam());
    auto log = ldxtest::RegisterFakeWindow(QStringLiteral("frmAddressLines"));
    frmSalesOrders w;
    onDeliveryPage(w, Stadtwerke);
    // The page starts on the invoice address, so the box is emptied first to get the message for a
    // missing choice.
    w.zqddDeliveryAddress->setBoundValue(QVariant());
    w.lblDelivEdit_Click();
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("-1"));
    w.lblDelivEdit_Click();
    ASSERT_EQ(s.answerer.asked.size(), 2u);
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Delivery Address is required."));
    EXPECT_EQ(s.answerer.asked[1].prompt, QStringLiteral("Delivery Address is the Invoice Address.  It cannot be edited."));
    for (const auto& r : s.answerer.asked)
        EXPECT_EQ(r.style, int(MessageRoutine::Exclamation));
    // Both refusals come before a pop-up is made; the invoice address has no stored row that could
    // be edited.
    EXPECT_TRUE(log->made.empty());

    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("2"));
    w.lblDelivEdit_Click();
    ASSERT_EQ(log->made.size(), 1u);
    // The pop-up gets the account and the id of the address; adding an address passes the account
    // only.
    EXPECT_EQ(log->loads[0], (QVariantList{Stadtwerke, 2}));
    EXPECT_TRUE(log->made[0]->text("mstrVATRegNo").isEmpty()); // only a new address gets the VAT number
    EXPECT_FALSE(w.isEnabled());
    // Closed without saving, which still has to enable the window again.
    log->made[0]->closeWith(0);
    EXPECT_TRUE(w.isEnabled());
    delete log->made[0];
}

TEST_P(SalesOrderDelivery, AddressPopupGetsTheVATNumberAndTheCostCentreByTheRule)
{
    // Rule 1 hands over no cost centre. Rule 3 hands over the customer's own, 300 for Stadtwerke,
    // or the company's default 100 when the customer has none.
    const struct {
        const char* name;
        int rule;
        QString account;
        const char* costCentre; // mstrCustCC given to the pop-up
    } cases[] = {
        {"rule 1: none", 1, Stadtwerke, ""},
        {"rule 3: the customer's", 3, Stadtwerke, "300"},
        {"rule 3: the company's default", 3, HansaNoAddresses, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        auto log = ldxtest::RegisterFakeWindow(QStringLiteral("frmAddressLines"));
        frmSalesOrders w;
        onDeliveryPage(w, c.account);
        // Set after the page is shown and before the click, since the pop-up gets its cost centre
        // when the link is clicked.
        SalesOrderTestAccess(w).setCostCentreRule(c.rule);
        w.lblDelivAdd_Click();
        ASSERT_EQ(log->made.size(), 1u);
        EXPECT_EQ(log->loads[0], QVariantList{c.account});
        EXPECT_EQ(log->made[0]->text("mstrVATRegNo"), w.txtCustVATRegNo->text());
        // Without this check the comparison above would also pass with two empty texts.
        EXPECT_FALSE(log->made[0]->text("mstrVATRegNo").isEmpty());
        EXPECT_EQ(log->made[0]->text("mstrCustCC"), QString::fromLatin1(c.costCentre));
        delete log->made[0];
    }
}

// Counts the totals recalculations.
class TotalsWindow : public frmSalesOrders {
public:
    // Does not call the base class, so nothing is recalculated and the freight stays as the
    // delivery method's rule left it.
    void CalcTotals() override { ++totals; }
    // Counts from the construction of the window. The expected 0 in the last two cases therefore
    // also says that opening the page and setting the freight do not recalculate.
    int totals = 0;
};

TEST_P(SalesOrderDelivery, CollectionSetsTheFreightToZeroOnlyOnANewOrder)
{
    // Every case starts with a freight of 12.50. Only a user's choice of method 1, on an order
    // without a number and with no freight typed, sets it to 0. A stored order keeps 12.50 but is
    // still recalculated; typed freight or a method set by code does neither.
    const struct {
        const char* name;
        bool stored; // the order has a number
        int reason;
        bool freightTyped;
        int method;
        const char* freight; // afterwards, from 12.50
        int totals;
    } cases[] = {
        {"new order, collection", false, ddcrChangedByUser, false, 1, "0", 1},
        {"new order, standard", false, ddcrChangedByUser, false, 0, "12.5", 1},
        {"stored order, collection", true, ddcrChangedByUser, false, 1, "12.5", 1},
        {"typed freight", false, ddcrChangedByUser, true, 1, "12.5", 0},
        {"set by code", false, ddcrChangedByCode, false, 1, "12.5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        TotalsWindow w;
        onDeliveryPage(w, Stadtwerke);
        w.zqnoFreightCost->setValue(12.5);
        if (c.stored)
            w.OrderSave().setOrderNumber(QStringLiteral("26000001"));
        // Marks the freight as typed or not after the amount has been set, so that setting it
        // cannot change the mark.
        w.OrderLines().setFreightEdited(c.freightTyped);
        w.zqddDeliveryMethod->setBoundValue(QVariant()); // no event: set quietly below
        if (c.reason == ddcrChangedByUser)
            userChooses(w.zqddDeliveryMethod, QStringLiteral("Delivery_Type"), QString::number(c.method));
        else
            w.zqddDeliveryMethod->setBoundValue(QString::number(c.method));
        // Compared as amounts and not as text, so 12.5 and 12.50 are the same.
        EXPECT_EQ(Money::fromVariant(w.zqnoFreightCost->Value()), Money::fromString(QString::fromLatin1(c.freight)));
        EXPECT_EQ(w.totals, c.totals);
    }
}

TEST_P(SalesOrderDelivery, TheWarehouseShowsInTheSummary)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    onDeliveryPage(w, Stadtwerke);
    // With a single warehouse the choice below would pick the one already shown and prove nothing.
    ASSERT_GE(w.zqddWarehouse->ListCount(), 2); // the demo company's two active warehouses
    const QStringList names = listColumn(w.zqddWarehouse, QStringLiteral("Warehouse_Name"));
    // Takes the last name unless it is the one shown, then the first, so the choice is always a
    // change.
    const QString other = names.last() == w.zqddWarehouse->Text() ? names.first() : names.last();
    userChooses(w.zqddWarehouse, QStringLiteral("Warehouse_Name"), other);
    EXPECT_EQ(w.lblSmryWarehouse->Caption(), other);
}

// --- pictures --------------------------------------------------------------------------------------

// A new order of the demo customer with buyers and two delivery addresses
// and its first buyer, at the picture's size; the customer pop-ups are
// registered, so their links show.
void stadtwerkePicture(frmSalesOrders& w)
{
    // Registered before the window is set up, because the links are shown or hidden by the forms
    // known at that time.
    for (const char* form : {"frmAccountsList", "frmBuyerContact", "frmAddressLines"})
        ldxtest::RegisterFakeWindow(QString::fromLatin1(form));
    pictureWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
    // The buyer comes second, since his list is filled by the choice of the customer.
    userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QStringLiteral("4"));
}

TEST(SalesOrderScreenshot, CustomerPage)
{
    // The pictures are plain tests on SQLite alone: they show the window, and one backend is
    // enough for that.
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    stadtwerkePicture(w);
    w.txtPORef->setText(QStringLiteral("BE-2026-118"));
    // The picture is taken only after this wait, so the side bar is not caught halfway.
    waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    // An empty text is the expected answer, so any other text fails the test and is shown in its
    // output.
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-customer.png")), "");
}

TEST(SalesOrderScreenshot, DeliveryPage)
{
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    stadtwerkePicture(w);
    w.txtPORef->setText(QStringLiteral("PO-4711"));
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhere"));
    // Two stored addresses leave the page on the invoice address; choosing one puts its own
    // address block and notes into the picture.
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Delivery_Id"), QStringLiteral("1"));
    waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-delivery.png")), "");
}

} // namespace
