// The customer step of the returns window: the customer list, what a
// choice shows and refuses, the credit-hold warning, the lists of the
// customer's completed deliveries of the last year and how they narrow and
// fill one another, and the freight box.

#include "ReturnsFixture.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "ledger/clsCalcVAT.h"
#include "platform/dialogs/MessageRoutine.h"
#include "returns/clsSalesReturnCustomer.h"
#include "returns/clsSalesReturnLines.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace returnstest;
using salestest::listColumn;
using salestest::userChooses;
using salestest::userClears;

// Runs the returns window in process against each test backend and checks what its customer step
// shows. A session opens the database, deliveries are written straight into it, and a new return
// then gets its customer chosen; that choice fills the address, order and invoice lists, so
// deliveries added later show only after the customer is chosen anew. The tests act as the user
// through userChooses and userClears and read the result back from the controls. Messages collect
// in the session's answerer, which is shared by the windows of a test, so an empty collection
// there means nothing was asked or warned.
class SalesReturnsCustomer : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsCustomer);

// Turns the null of a box without a choice into an empty string, so the tests can check for
// "nothing chosen" with isEmpty. Padding is kept, which is why account and invoice values are
// trimmed before they are compared.
QString bound(ZqDropdown* dd) { return modDatabase::NullToString(dd->BoundValue()); }

// Changes one column of a ledger account behind the window's back. The row key is the company, the
// account and "00" joined, so account 1000130 is found under 001100013000. The column name becomes
// part of the statement text while the value is bound, so an empty QVariant writes NULL.
void setAccountColumn(SalesSession& s, const QString& account, const char* column, const QVariant& value)
{
    s.db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE G01_DBKey = ?")
                    .arg(s.db().tableName(QStringLiteral("VOLMAR.KRTG01")), QString::fromLatin1(column)),
                {value, QStringLiteral("001") + account + QStringLiteral("00")});
    // The update bypasses the window's own reading, so records cached earlier must go or the next
    // choice could still show the old value.
    modGetRS::ClearRecordsetCache();
}

TEST_P(SalesReturnsCustomer, ListHoldsEveryCustomerOfTheCompanyAccountFirstFormatted)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    newReturn(w);
    const QStringList accounts = listColumn(w.zqddCustomer, QStringLiteral("Account"));
    // The expected size is counted from the table for company 001, so customers added to the test
    // data do not break the test.
    const int customers =
        s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(kvn(s, "Customers"))).toInt();
    EXPECT_EQ(accounts.size(), customers);
    // Closed and inactive accounts too: the choice refuses them.
    EXPECT_TRUE(accounts.contains(ClosedAccount));
    EXPECT_TRUE(accounts.contains(InactiveAccount));
    EXPECT_EQ(w.zqddCustomer->ColumnList(), QStringLiteral("Account_Name;Account;Cost_Centre"));
    // The pattern sets a dot after the first character: 1000130 shows as 1.000130, the form the
    // refusal message uses as well.
    EXPECT_EQ(w.zqddCustomer->ColFormat(QStringLiteral("Account")), QStringLiteral("@.@@@@@@"));
    // Cost_Centre travels with the row but is not shown, which is why the captions below name two
    // columns where the column list has three.
    EXPECT_TRUE(w.zqddCustomer->ColHidden(QStringLiteral("Cost_Centre")));
    EXPECT_EQ(w.zqddCustomer->ColumnCaptions(), QStringLiteral("Account Name;Account"));
}

TEST_P(SalesReturnsCustomer, ChoiceShowsTheAccountAndTheCountryByItsCode)
{
    SalesSession s(GetParam());
    clearHistory(s);
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(w.txtCustContact->text(), QStringLiteral("Holger Brandes"));
    EXPECT_EQ(w.txtCustPhone->text(), QStringLiteral("+49 4131 489 0"));
    EXPECT_EQ(w.txtCustEmail->text(), QStringLiteral("einkauf@stadtwerke-lueneburg-gmb.de"));
    EXPECT_TRUE(w.txtCustFax->text().isEmpty());
    EXPECT_EQ(w.txtCustVATRegNo->text(), QStringLiteral("DE 8100120"));
    // The text box returns its lines separated by a bare line feed, so the first line is compared
    // with "\n" and not with a carriage return as well.
    const QString address = w.txtInvoiceAddress->toPlainText();
    EXPECT_TRUE(address.startsWith(QStringLiteral("Stadtwerke Lüneburg GmbH\n"))) << address.toStdString();
    EXPECT_TRUE(address.contains(QStringLiteral("21339"))) << address.toStdString();
    EXPECT_EQ(bound(w.zqddCustCountry), QStringLiteral("DE"));
    // A second account with another country and contact shows that the boxes are overwritten, not
    // just filled once.
    chooseCustomer(w, AlpenBuero);
    EXPECT_EQ(bound(w.zqddCustCountry), QStringLiteral("AT"));
    EXPECT_EQ(w.txtCustContact->text(), QStringLiteral("Sabine Gruber"));

    // A code the list does not hold shows as "XE"; none, as the home country listed first.
    setAccountColumn(s, AlpenBuero, "Country", QStringLiteral("QQ"));
    // Going to another customer and back makes the choice run again, this time on the changed
    // account row.
    chooseCustomer(w, Stadtwerke);
    chooseCustomer(w, AlpenBuero);
    EXPECT_EQ(bound(w.zqddCustCountry), QStringLiteral("XE"));
    setAccountColumn(s, AlpenBuero, "Country", QVariant());
    chooseCustomer(w, Stadtwerke);
    chooseCustomer(w, AlpenBuero);
    EXPECT_EQ(bound(w.zqddCustCountry), QStringLiteral("DE"));
}

TEST_P(SalesReturnsCustomer, UnregisteredAndInactiveAccountsAreRefusedWhenTheUserChoosesThem)
{
    SalesSession s(GetParam());
    clearHistory(s);
    frmSalesReturns w;
    newReturn(w);
    // Registered when the list was read, no longer when chosen.
    s.db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Account = ?").arg(kvn(s, "Customers")), {Gymnasium});
    chooseCustomer(w, Gymnasium);
    chooseCustomer(w, ClosedAccount);
    chooseCustomer(w, InactiveAccount);
    // One message for each refused choice, in the order of the choices. The deleted registration
    // is reported with the formatted account number, the two others by the account's state.
    EXPECT_EQ(salestest::prompts(s), (QStringList{QStringLiteral("1.000130 is not a valid QLA Account."),
                                                  QStringLiteral("The customer account is not active."),
                                                  QStringLiteral("The customer account is not active.")}));
    // The mask keeps only the icon bits of the style, so the check does not depend on which
    // buttons the message has.
    EXPECT_EQ(s.answerer.asked[0].style & 0x70, int(MessageRoutine::Exclamation));
    // A refusal empties the customer box again and leaves the address list locked, so the user
    // cannot go on with the refused account.
    EXPECT_TRUE(bound(w.zqddCustomer).isEmpty());
    EXPECT_FALSE(w.zqddDeliveryAddress->isEnabledFlag());
    EXPECT_TRUE(w.CustomerState().record()); // kept until the next customer

    // Set by code (a saved return being shown) the account is taken as it is.
    s.answerer.asked.clear();
    w.PopulateCustomers(ClosedAccount, false);
    // The earlier refusals were cleared just before, so an entry here could come only from
    // PopulateCustomers. It is the same closed account the user was refused above.
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(bound(w.zqddCustomer).trimmed(), ClosedAccount);
    EXPECT_FALSE(w.txtInvoiceAddress->toPlainText().isEmpty());
}

TEST_P(SalesReturnsCustomer, CreditHoldIsAWarningWhenTheCustomerBoxIsLeft)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.account = PetersenOnHold, .address = QStringLiteral("Schreibwaren Petersen\r\nKiel"),
                    .lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    // The handler is called directly, as no real focus moves in the test. An account without a
    // hold must pass in silence.
    w.zqddCustomer_LostFocus();
    EXPECT_TRUE(s.answerer.asked.empty());
    chooseCustomer(w, PetersenOnHold);
    w.zqddCustomer_LostFocus();
    w.zqddCustomer_LostFocus();
    // Two entries for two calls of the handler: choosing the customer adds none, and the warning
    // is repeated each time the box is left.
    EXPECT_EQ(salestest::prompts(s),
              QStringList(2, QStringLiteral("Warning: This customer's Account is currently on \"Credit Hold\".")));
    // Once an address is chosen the record is read again only when needed.
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), QStringLiteral("Schreibwaren Petersen\r\nKiel"));
    w.zqddCustomer_LostFocus();
    EXPECT_EQ(s.answerer.asked.size(), 2u);
    // The viewer reads no credit data and warns of nothing.
    frmSalesReturns viewer;
    // The mode is set before the new return is started and the customer is loaded, so the whole
    // path runs as the viewer.
    SalesReturnTestAccess(viewer).setEditMode(1);
    newReturn(viewer);
    viewer.PopulateCustomers(PetersenOnHold, false);
    viewer.zqddCustomer_LostFocus();
    // The session's answerer still holds the two warnings of the first window, so an unchanged two
    // means the viewer added none.
    EXPECT_EQ(s.answerer.asked.size(), 2u);
}

TEST_P(SalesReturnsCustomer, SingleAddressAndSingleDeliveryArePreselected)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The fixture's defaults supply the rest: order 26000101, delivery 1, invoice 000501, sent to
    // Works, as the checks below show.
    addDelivery(s, {.lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    // A null character does not occur in an address, so commas, semicolons and line breaks remain
    // part of the entry and do not split it.
    EXPECT_EQ(w.zqddDeliveryAddress->ListSeparator(), QString(QChar(0)));
    EXPECT_TRUE(w.zqddDeliveryAddress->isEnabledFlag());
    EXPECT_FALSE(w.zqddDeliveryAddress->ReadOnly());
    EXPECT_EQ(bound(w.zqddDeliveryAddress), Works);
    // The list shows the address on one line with commas, while the bound value keeps the stored
    // text that deliveries are matched by.
    EXPECT_EQ(w.zqddDeliveryAddress->ColValue(QStringLiteral("Delivery_Address")).toString(),
              QStringLiteral("Stadtwerke Lüneburg GmbH, Am Alten Eisenwerk 2, 21339 Lüneburg"));
    EXPECT_EQ(w.zqddDeliveryAddress->ColValue(QStringLiteral("Country_Code")).toString(), QStringLiteral("DE"));
    EXPECT_EQ(crlf(w.txtDeliveryAddress), Works);
    EXPECT_EQ(bound(w.zqddOrderNo), QStringLiteral("26-000101-01"));
    EXPECT_EQ(bound(w.zqddInvoiceNo).trimmed(), QStringLiteral("000501"));

    // Two deliveries to the one address: the address alone is preselected.
    addDelivery(s, {.sub = 2, .invoice = QStringLiteral("000502"), .lines = {{"DSK-STAPLES"}}});
    // The second delivery was added after the lists were filled, so the customer is left and
    // chosen again to have them read anew.
    chooseCustomer(w, Gymnasium);
    chooseCustomer(w, Stadtwerke);
    // Two deliveries to one address make one address entry but two orders, so the address is
    // settled and the order is left to the user.
    EXPECT_EQ(bound(w.zqddDeliveryAddress), Works);
    EXPECT_TRUE(bound(w.zqddOrderNo).isEmpty());
    // Highest order and delivery number first.
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")),
              (QStringList{QStringLiteral("26-000101-02"), QStringLiteral("26-000101-01")}));
}

TEST_P(SalesReturnsCustomer, AnAddressNarrowsTheListsAnOrderOrInvoiceFillsTheOthers)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"), .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000102"), .address = Depot, .invoice = QStringLiteral("000502"),
                    .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000103"), .invoice = QStringLiteral("000503"), .lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    EXPECT_TRUE(bound(w.zqddDeliveryAddress).isEmpty());
    // Three deliveries give two entries, as Works received two of them. With more than one address
    // none is preselected.
    EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Orig_Address")), (QStringList{Depot, Works}));
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")).size(), 3);

    // The invoice sets its address and order; the lists stay.
    userChooses(w.zqddInvoiceNo, QStringLiteral("INVOICE_NUMBER"), QStringLiteral("000502"));
    EXPECT_EQ(bound(w.zqddDeliveryAddress), Depot);
    EXPECT_EQ(crlf(w.txtDeliveryAddress), Depot);
    EXPECT_EQ(bound(w.zqddOrderNo), QStringLiteral("26-000102-01"));
    // Filling the other boxes from an invoice must not narrow the lists, or the user could not
    // switch to another order without emptying the address first.
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")).size(), 3);
    // The order sets its address and invoice.
    userChooses(w.zqddOrderNo, QStringLiteral("Order_No_Formatted"), QStringLiteral("26-000103-01"));
    EXPECT_EQ(bound(w.zqddDeliveryAddress), Works);
    EXPECT_EQ(bound(w.zqddInvoiceNo).trimmed(), QStringLiteral("000503"));
    // The address narrows both lists to its deliveries.
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), Works);
    // Order 26000102 went to Depot and drops out; the two for Works remain, highest number first.
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")),
              (QStringList{QStringLiteral("26-000103-01"), QStringLiteral("26-000101-01")}));
    EXPECT_EQ(listColumn(w.zqddInvoiceNo, QStringLiteral("INVOICE_NUMBER")),
              (QStringList{QStringLiteral("000503"), QStringLiteral("000501")}));
    // Emptied by the user, all deliveries again.
    userClears(w.zqddDeliveryAddress);
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")).size(), 3);
    EXPECT_TRUE(crlf(w.txtDeliveryAddress).isEmpty());
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesReturnsCustomer, OnlyCompletedDeliveriesOfTheLastYearAreOffered)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The order dates are set relative to the server's clock, so the test does not age.
    const QDateTime now = modDatabase::GetServerDateTime();
    addDelivery(s, {.order = QStringLiteral("26000101"), .ordered = now.addMonths(-11), .lines = {{"DSK-STAPLES"}}});
    // This one is recent but has status 20, so only its status can keep it out. It has an address
    // of its own, so if it were offered it would show in the address list as well as the order
    // list.
    addDelivery(s, {.order = QStringLiteral("26000102"), .address = Depot, .status = 20, .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("25000103"), .address = QStringLiteral("Altes Lager\r\nLüneburg"),
                    .ordered = now.addYears(-1).addSecs(-60), .lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    // Of the three deliveries the one ordered eleven months ago remains. The last one misses the
    // limit by just 60 seconds, which pins the edge of the year.
    EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Orig_Address")), QStringList{Works});
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")), QStringList{QStringLiteral("26-000101-01")});

    // No delivery at all: empty lists, nothing to choose.
    chooseCustomer(w, Gymnasium);
    EXPECT_EQ(w.zqddDeliveryAddress->ListCount(), 0);
    EXPECT_EQ(w.zqddOrderNo->ListCount(), 0);
    EXPECT_TRUE(crlf(w.txtDeliveryAddress).isEmpty());
}

TEST_P(SalesReturnsCustomer, AddressesMatchAsTextCutTo250CharactersWithSingleLineBreaks)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // An apostrophe would end a quoted SQL text early, so this address shows that the lookup copes
    // with one.
    const QString apostrophe = QStringLiteral("O'Neill's Depot\r\nHafenstraße 1\r\nLüneburg");
    // Six characters and 260 more make 266, so the "A" and "B" appended below stand at position
    // 267, beyond the cut at 250.
    const QString head = QStringLiteral("Lager ") + QString(260, u'x');
    addDelivery(s, {.order = QStringLiteral("26000101"), .address = apostrophe, .invoice = QStringLiteral("000501"),
                    .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000102"), .address = head + QStringLiteral("A"), .invoice = QStringLiteral("000502"),
                    .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000103"), .address = head + QStringLiteral("B"), .invoice = QStringLiteral("000503"),
                    .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000104"), .address = QStringLiteral("Depot\r\n\r\nLüneburg"),
                    .invoice = QStringLiteral("000504"), .lines = {{"DSK-STAPLES"}}});
    addDelivery(s, {.order = QStringLiteral("26000105"), .address = QStringLiteral("Depot\r\nLüneburg"),
                    .invoice = QStringLiteral("000505"), .lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    const QString cut = head.left(250);
    // Five deliveries give three addresses: the two Depot ones differ only by a doubled line
    // break, and the two long ones are equal in their first 250 characters.
    EXPECT_EQ(listColumn(w.zqddDeliveryAddress, QStringLiteral("Orig_Address")),
              (QStringList{QStringLiteral("Depot\r\nLüneburg"), cut, apostrophe}));
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), apostrophe);
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")), QStringList{QStringLiteral("26-000101-01")});
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), cut);
    // The chosen text is shorter than either stored address, so the deliveries must be cut in the
    // same way when compared; otherwise neither would be found.
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")),
              (QStringList{QStringLiteral("26-000103-01"), QStringLiteral("26-000102-01")}));
    EXPECT_EQ(crlf(w.txtDeliveryAddress), cut);
    userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), QStringLiteral("Depot\r\nLüneburg"));
    // Orders 26000104 and 26000105 both match, although the first is stored with the doubled line
    // break.
    EXPECT_EQ(listColumn(w.zqddOrderNo, QStringLiteral("Order_No_Formatted")).size(), 2);
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesReturnsCustomer, EmptyingTheCustomerLocksTheListsAndKeepsWhatTheProductsStepRead)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES", "3"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    // Without loaded deliveries the later check that they are kept would prove nothing, so the
    // test stops here if they are missing.
    ASSERT_TRUE(w.Products().delivered());
    w.cmdBack_Click();
    userClears(w.zqddCustomer);
    for (ZqDropdown* dd : {w.zqddDeliveryAddress, w.zqddOrderNo, w.zqddInvoiceNo}) {
        EXPECT_FALSE(dd->isEnabledFlag()) << dd->objectName().toStdString();
        EXPECT_TRUE(bound(dd).isEmpty()) << dd->objectName().toStdString();
    }
    EXPECT_TRUE(crlf(w.txtDeliveryAddress).isEmpty());
    // An empty customer box alone does not discard the products read; the choice of a different
    // customer below does.
    EXPECT_TRUE(w.Products().delivered());
    EXPECT_TRUE(w.Products().invoiceLines());
    // Another customer drops it.
    chooseCustomer(w, Gymnasium);
    EXPECT_FALSE(w.Products().delivered());
    EXPECT_FALSE(w.Products().invoiceLines());
}

TEST_P(SalesReturnsCustomer, AFailingListShowsTheListMessageWithTheError)
{
    SalesSession s(GetParam());
    clearHistory(s);
    frmSalesReturns w;
    newReturn(w);
    // The column is renamed after the window has opened, so the customer list is already read and
    // the real delivery queries fail in the database.
    s.db().execDdl(QStringLiteral("ALTER TABLE %1 RENAME COLUMN Delivery_Address TO Delivery_Place").arg(kvn(s, "Order_Sub")));
    chooseCustomer(w, Stadtwerke);
    // The address and order lists each report their own failure, and no third message follows for
    // the invoices. The test must stop on another count, as the entries are read by index next.
    ASSERT_EQ(s.answerer.asked.size(), 2u) << salestest::prompts(s).join(u'|').toStdString();
    // Only the start is compared, because the error text that follows depends on the backend.
    EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QStringLiteral("Unable to display Delivery Address list.")))
        << s.answerer.asked[0].prompt.toStdString();
    EXPECT_TRUE(s.answerer.asked[1].prompt.startsWith(QStringLiteral("Unable to display Order No. list.")));
    EXPECT_EQ(w.zqddDeliveryAddress->ListCount(), 0);
    EXPECT_FALSE(w.IsUnloaded());
}

TEST_P(SalesReturnsCustomer, FreightBoxTakesTheDefaultButtonAwayAndRecalculatesOnEnter)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES", "5", "2.50"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    EXPECT_TRUE(w.cmdAddToReturn->isDefault());
    w.zqnoFreightCost_GotFocus();
    // While the button is the default, Enter would press it. It gives that up while the freight
    // box has the focus, so that Enter recalculates instead, and gets it back when the focus
    // leaves.
    EXPECT_FALSE(w.cmdAddToReturn->isDefault());
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromString(u"10")));
    int enter = 13;
    w.zqnoFreightCost_KeyDown(enter);
    // One unit at 2.50 plus 10 freight is 12.50 net. VAT at 19 percent is 2.375, rounded to 2.38,
    // which makes the total 14.88.
    EXPECT_EQ(Money::fromVariant(w.zqnoInvoiceNet->Value()), Money::fromString(u"12.50"));
    EXPECT_EQ(Money::fromVariant(w.zqnoVAT->Value()), Money::fromString(u"2.38"));
    EXPECT_EQ(Money::fromVariant(w.zqnoInvoiceTotal->Value()), Money::fromString(u"14.88"));
    w.zqnoFreightCost_LostFocus();
    EXPECT_TRUE(w.cmdAddToReturn->isDefault());
    // Leaving the box recalculates too.
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromString(u"0")));
    w.zqnoFreightCost_Validate();
    EXPECT_EQ(Money::fromVariant(w.zqnoInvoiceNet->Value()), Money::fromString(u"2.50"));
    // With freight back at zero the calculator must hold neither the amount nor the rate from the
    // 10 entered before.
    EXPECT_EQ(w.CalcVAT->FreightAmount(), Money());
    EXPECT_EQ(w.CalcVAT->FreightRate(), 0.0f);
}

} // namespace
