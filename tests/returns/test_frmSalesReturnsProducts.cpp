// The returnable products of the returns window: the list and its
// delivered and returned quantities, the order or invoice restriction,
// adding a product (the checks, the invoice line it takes, one kind of
// price, the lock of the customer's choices), the search box and the keys
// that lead from it to the new line's quantity and back.

#include "ReturnsFixture.h"

#include "SalesLines.h"

#include "controls/widgets/ZqText.h"
#include "core/modDatabase.h"
#include "platform/dialogs/MessageRoutine.h"
#include "returns/clsSalesReturnLines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace returnstest;

// The only parameter is the backend. A test builds its own session and window from it and clears
// the delivery history before it writes the deliveries it counts.
class SalesReturnsProducts : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsProducts);

using Shown = std::vector<std::array<QString, 3>>;

// The blank last row comes right after the lines and row 0 is the header, so its row number less
// one is the number of lines.
int lines(frmSalesReturns& w) { return w.BlankRow() - 1; }

// Sets two deliveries that count against two that don't, each with staples, so a wrong filter
// shows up in the sum: 4 + 6 = 10, and not 60 or 17. The second half adds the staples, which have
// two invoice lines to choose from.
TEST_P(SalesReturnsProducts, ListShowsEachProductDeliveredOnCompletedDeliveriesWithItsSum)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"),
                    .lines = {{"DSK-STAPLES", "4"}, {"PEN-FOUNT", "2"}}});
    addDelivery(s, {.order = QStringLiteral("26000102"), .invoice = QStringLiteral("000502"), .lines = {{"DSK-STAPLES", "6"}}});
    // Not completed, or to another address: not counted.
    addDelivery(s, {.order = QStringLiteral("26000103"), .status = 20, .lines = {{"DSK-STAPLES", "50"}, {"DSK-TRAY", "1"}}});
    addDelivery(s, {.order = QStringLiteral("26000104"), .address = Depot, .invoice = QStringLiteral("000504"),
                    .lines = {{"DSK-STAPLES", "7"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke, Works);
    FlexGrid& fg = *w.fgProductsAvail;
    // The grid holds a row for each of the company's products, delivered or not, and hides the
    // ones that don't apply. Row counts therefore say nothing about what the user sees;
    // shownProducts() is used for that.
    EXPECT_EQ(fg.rows() - 1, s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(kvn(s, "Products"))).toInt());
    EXPECT_EQ(shownProducts(w), (Shown{{QStringLiteral("DSK-STAPLES"), QStringLiteral("10"), QStringLiteral("0")},
                                       {QStringLiteral("PEN-FOUNT"), QStringLiteral("2"), QStringLiteral("0")}}));
    // The columns and their look.
    const QStringList shown{QStringLiteral("Product_Group_Name"), QStringLiteral("Product_Code"), QStringLiteral("Product_Name"),
                            QStringLiteral("Available_Qty"), QStringLiteral("Returned_Qty")};
    // Five visible columns, then three hidden ones with the flags that adding a product needs. The
    // positions matter here, as the checks below read columns 0, 3 and 4 by number.
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(fg.colKey(c), shown[c]);
        EXPECT_FALSE(fg.colHidden(c));
    }
    for (int c = 5; c < 8; ++c)
        EXPECT_TRUE(fg.colHidden(c)) << fg.colKey(c).toStdString();
    // The key is Available_Qty but the caption says Delivered, and the number is the delivered
    // sum: earlier returns are not taken off it.
    EXPECT_EQ(fg.textMatrix(0, 3), QStringLiteral("Delivered"));
    EXPECT_EQ(fg.textMatrix(0, 4), QStringLiteral("Returned"));
    EXPECT_EQ(fg.colFormat(3), QStringLiteral(",0"));
    // Searches from row 1, below the header, in column 1, the product code. The hidden products
    // are found too, which the look at BOOK-ORG relies on.
    const int staples = fg.findRow(QStringLiteral("DSK-STAPLES"), 1, 1, true, true);
    EXPECT_EQ(fg.textMatrix(staples, 0), QStringLiteral("Desk Accessories"));
    EXPECT_EQ(fg.textMatrix(staples, fg.colIndex(QStringLiteral("Is_Service"))), QStringLiteral("0"));
    EXPECT_EQ(fg.textMatrix(staples, fg.colIndex(QStringLiteral("Prices_Inc_VAT"))), QStringLiteral("0"));
    const int book = fg.findRow(QStringLiteral("BOOK-ORG"), 1, 1, true, true);
    // The book is the VAT-inclusive product of these tests and the staples the net one. The test
    // for one kind of price per return is built on this difference.
    EXPECT_EQ(fg.textMatrix(book, fg.colIndex(QStringLiteral("Prices_Inc_VAT"))), QStringLiteral("1"));
    const int service = fg.findRow(QStringLiteral("SRV-PRINT"), 1, 1, true, true);
    EXPECT_EQ(fg.textMatrix(service, fg.colIndex(QStringLiteral("Is_Service"))), QStringLiteral("1"));
    EXPECT_EQ(w.Products().scrollTip(staples), QStringLiteral("Desk Accessories - DSK-STAPLES"));

    // Two deliveries: added without an invoice line, price 0, quantity 1.
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    // With two invoice lines to choose from, none is taken: order and invoice stay empty and the
    // price is 0 until the user chooses. The line still carries the delivered 10.
    ASSERT_EQ(lines(w), 1);
    EXPECT_EQ(cell(w, 1, "Quantity"), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 1, "Unit_Price"), QStringLiteral("0"));
    EXPECT_EQ(cell(w, 1, "Line_Value"), QStringLiteral("0"));
    EXPECT_TRUE(cell(w, 1, "Order_Id").isEmpty());
    EXPECT_TRUE(cell(w, 1, "Invoice_Number").isEmpty());
    EXPECT_EQ(cell(w, 1, "Available_Qty"), QStringLiteral("10"));
    EXPECT_TRUE(w.Lines().changed());
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Two returns for the same address are summed, staples 1 + 2 = 3, and a third one for the depot is
// left out. The three products then stand for the three cases: partly returned, returned in full,
// and more returned than delivered.
TEST_P(SalesReturnsProducts, EarlierReturnsAreSummedAndAFullReturnIsRefused)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"),
                    .lines = {{"DSK-STAPLES", "4"}, {"PEN-FOUNT", "2"}, {"DSK-TRAY", "1"}}});
    addDelivery(s, {.order = QStringLiteral("26000102"), .invoice = QStringLiteral("000502"), .lines = {{"DSK-STAPLES", "6"}}});
    // Each entry names the invoice, the order, its delivery number, the product and the returned
    // quantity.
    addReturn(s, QStringLiteral("000301"), Stadtwerke, Works,
              {{QStringLiteral("000501"), QStringLiteral("26000101"), 1, "DSK-STAPLES", "1"},
               {QStringLiteral("000501"), QStringLiteral("26000101"), 1, "PEN-FOUNT", "2"}});
    addReturn(s, QStringLiteral("000302"), Stadtwerke, Works,
              {{QStringLiteral("000502"), QStringLiteral("26000102"), 1, "DSK-STAPLES", "2"},
               {QStringLiteral("000501"), QStringLiteral("26000101"), 1, "DSK-TRAY", "3"}});
    // Another address's return does not count.
    addReturn(s, QStringLiteral("000303"), Stadtwerke, Depot,
              {{QStringLiteral("000502"), QStringLiteral("26000102"), 1, "DSK-STAPLES", "5"}});
    frmSalesReturns w;
    // No address is passed here, yet the returns to Depot are not counted, so the step works with
    // the customer's address at the works.
    productsStep(w, Stadtwerke);
    EXPECT_EQ(shownProducts(w), (Shown{{QStringLiteral("DSK-STAPLES"), QStringLiteral("10"), QStringLiteral("3")},
                                       {QStringLiteral("DSK-TRAY"), QStringLiteral("1"), QStringLiteral("3")},
                                       {QStringLiteral("PEN-FOUNT"), QStringLiteral("2"), QStringLiteral("2")}}));
    // Every row gets its returned quantity, the hidden ones 0.
    FlexGrid& fg = *w.fgProductsAvail;
    EXPECT_EQ(fg.textMatrix(fg.findRow(QStringLiteral("BOOK-ORG"), 1, 1, true, true), 4), QStringLiteral("0"));

    // Delivered 2 and returned 2. The refusal comes before a line is made, so the count stays 0
    // and the return isn't marked as changed.
    addProduct(w, QStringLiteral("PEN-FOUNT")); // all returned
    EXPECT_EQ(salestest::prompts(s), QStringList{QStringLiteral("This Product has already been returned in full.")});
    EXPECT_EQ(lines(w), 0);
    EXPECT_FALSE(w.Lines().changed());
    addProduct(w, QStringLiteral("DSK-TRAY")); // more returned than delivered: not refused here
    // Returned 3 of 1 delivered is let through, so the check looks for equal sums and not for "at
    // least".
    EXPECT_EQ(lines(w), 1);
    EXPECT_EQ(s.answerer.asked.size(), 1u);
}

// Adds the staples three times: without a question, then cancelled, then confirmed. Only the
// second and third attempts find the product in the lines, so two questions are expected.
TEST_P(SalesReturnsProducts, TheSameProductTwiceIsAskedFor)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    // The answer has to be ready before the product is added, because the question is asked and
    // answered within that call.
    s.answerer.answers = {MessageRoutine::Cancel};
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(lines(w), 1);
    s.answerer.answers = {MessageRoutine::OK};
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(lines(w), 2);
    ASSERT_EQ(s.answerer.asked.size(), 2u);
    EXPECT_EQ(s.answerer.asked[0].prompt,
              QStringLiteral("Warning: Product is already included in this Returns List. OK to continue"));
    // The mask leaves just the buttons of the message, whatever icon it has.
    EXPECT_EQ(s.answerer.asked[0].style & 0x7, int(MessageRoutine::OKCancel));
}

// With one invoice line there is nothing to choose, so adding the product fills the line, works
// out the totals, passes currency and invoice type to the return and locks the customer's fields,
// all within the one call.
TEST_P(SalesReturnsProducts, ASingleInvoiceLineFillsTheNewLineAndTheReturnTakesItsCurrency)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // Kept in a variable because the order date is needed again for the invoice date below. The
    // line is 4 at 12.50 net with no gross price, 19 % VAT, 10 % off and 0.25 each.
    Delivery d{.invoiceType = 3, .lines = {{"DSK-STAPLES", "4", "12.5", nullptr, "19", "10", "0.25"}}};
    addDelivery(s, d);
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    ASSERT_EQ(lines(w), 1);
    // Order and invoice aren't given above, so these are the defaults of Delivery. The shown id is
    // put together from the order number and the delivery: 26000101 and 1 give 26-000101-01.
    EXPECT_EQ(cell(w, 1, "Order_Id"), QStringLiteral("26-000101-01"));
    EXPECT_EQ(cell(w, 1, "Order_Number"), QStringLiteral("26000101"));
    EXPECT_EQ(cell(w, 1, "Order_Sub_Id"), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 1, "Invoice_Number"), QStringLiteral("000501"));
    // The invoice date is kept as a date and shown in the short form.
    EXPECT_EQ(cell(w, 1, "Invoice_Date"), d.ordered.addDays(3).date().toString(Qt::ISODate));
    // Looks only for the two-digit day, so the check doesn't depend on the order or separators of
    // the short date.
    EXPECT_TRUE(w.fgProductsReturned->textDisplay(1, w.fgProductsReturned->colIndex(QStringLiteral("Invoice_Date")))
                    .contains(d.ordered.addDays(3).toString(QStringLiteral("dd"))));
    EXPECT_EQ(cell(w, 1, "Invoice_Qty"), QStringLiteral("4"));
    EXPECT_EQ(cell(w, 1, "Unit_Price"), QStringLiteral("12.5"));
    // A missing gross price stays empty and doesn't become 0.
    EXPECT_TRUE(cell(w, 1, "Unit_Price_Gross").isEmpty());
    EXPECT_EQ(cell(w, 1, "VAT_Code"), QStringLiteral("01"));
    EXPECT_EQ(cell(w, 1, "VAT_Rate"), QStringLiteral("19"));
    EXPECT_EQ(Money::fromString(cell(w, 1, "Discount")), Money::fromInt(10));
    EXPECT_EQ(cell(w, 1, "Unit_Weight"), QStringLiteral("0.25"));
    EXPECT_EQ(cell(w, 1, "Email"), QStringLiteral("einkauf@stadtwerke.example"));
    // The new line starts at 1, although 4 were invoiced. Value and weight follow the 1: 12.50 x
    // 0.9 = 11.25, and 0.25.
    EXPECT_EQ(cell(w, 1, "Quantity"), QStringLiteral("1"));
    // Worked out at once: 12.50 less 10 %.
    EXPECT_EQ(cell(w, 1, "Line_Value"), QStringLiteral("11.25"));
    EXPECT_EQ(cell(w, 1, "Line_Weight"), QStringLiteral("0.25"));
    EXPECT_EQ(Money::fromVariant(w.zqnoTotalValue->Value()), Money::fromString(u"11.25"));
    EXPECT_EQ(w.Lines().currency(), QStringLiteral("EUR"));
    EXPECT_EQ(w.Lines().invoiceType(), 3);
    // The new line's quantity is the current cell, the customer's choices are locked.
    EXPECT_EQ(w.fgProductsReturned->row(), 1);
    EXPECT_EQ(w.fgProductsReturned->colKey(w.fgProductsReturned->col()), QStringLiteral("QUANTITY"));
    // The customer is made read-only while the other three fields are disabled, so the two need
    // different checks.
    EXPECT_TRUE(w.zqddCustomer->ReadOnly());
    for (ZqDropdown* dd : {w.zqddDeliveryAddress, w.zqddOrderNo, w.zqddInvoiceNo})
        EXPECT_FALSE(dd->isEnabledFlag());
}

// The first line sets the kind of price for the whole return, and a product of the other kind is
// then refused with a message. Runs once for each of two countries, because the wording depends on
// the company's country.
TEST_P(SalesReturnsProducts, OneKindOfPricePerReturnDecidedByTheOnlyLine)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The book's prices belong together: 20 gross at 19 % is 20 / 1.19 = 16.81 net.
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4"}, {"BOOK-ORG", "2", "16.81", "20", "19"}}});
    // The country is changed before the window is built, and each round has a window of its own,
    // so no line or price kind is carried over. The session is shared, hence the cleared list of
    // questions.
    for (const char* country : {"DE", "CH"}) {
        s.answerer.asked.clear();
        salestest::sql(s, QStringLiteral("UPDATE %1 SET Country_Code = '") + QLatin1String(country)
                              + QStringLiteral("' WHERE Company = '001'"),
                       "KVN.Control");
        frmSalesReturns w;
        productsStep(w, Stadtwerke);
        // The only line decides: a VAT-inclusive product switches the return.
        addProduct(w, QStringLiteral("BOOK-ORG"));
        EXPECT_TRUE(w.Lines().pricesIncVAT());
        // The staples are net and the return is now VAT-inclusive, so the line count stays 1 and
        // the book keeps its place.
        addProduct(w, QStringLiteral("DSK-STAPLES"));
        EXPECT_EQ(lines(w), 1) << country;
        EXPECT_EQ(cell(w, 1, "Product_Code"), QStringLiteral("BOOK-ORG"));
        const bool ec = QLatin1String(country) == QLatin1String("DE");
        EXPECT_EQ(salestest::prompts(s),
                  QStringList{ec ? QStringLiteral("If \"VAT-inclusive Price\" applies to one line on the Return, it must apply to all.")
                                 : QStringLiteral("If \"Tax-inclusive Price\" applies to one line on the Return, it must apply to all.")});
        // A line with quantity 0 still counts as a line.
        w.fgProductsReturned->setTextMatrix(1, w.fgProductsReturned->colIndex(QStringLiteral("Quantity")), QStringLiteral("0"));
        addProduct(w, QStringLiteral("DSK-STAPLES"));
        EXPECT_EQ(lines(w), 1);
        EXPECT_TRUE(w.Lines().pricesIncVAT());
    }
}

// Three reads must agree on the restriction: the delivered sums, the returned sums and the invoice
// lines. The list shows the first two, and the record count covers the third.
TEST_P(SalesReturnsProducts, TheOrderWinsOverTheInvoiceInAllThreeReads)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"), .lines = {{"DSK-STAPLES", "4"}}});
    // The second delivery of the same order. It has a different product from the first, so the
    // list tells whether the restriction goes by the delivery or by the whole order.
    addDelivery(s, {.order = QStringLiteral("26000101"), .sub = 2, .invoice = QStringLiteral("000502"),
                    .lines = {{"PEN-FOUNT", "2"}}});
    addDelivery(s, {.order = QStringLiteral("26000102"), .invoice = QStringLiteral("000503"), .lines = {{"DSK-TRAY", "1"}}});
    addReturn(s, QStringLiteral("000301"), Stadtwerke, Works,
              {{QStringLiteral("000502"), QStringLiteral("26000101"), 2, "PEN-FOUNT", "1"},
               {QStringLiteral("000503"), QStringLiteral("26000102"), 1, "DSK-TRAY", "1"}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    // Both set by code: the order's delivery 2 with the invoice of another order.
    w.zqddOrderNo->setBoundValue(QStringLiteral("26-000101-02"));
    w.zqddInvoiceNo->setBoundValue(QStringLiteral("000503"));
    w.cmdNext_Click();
    EXPECT_EQ(shownProducts(w), (Shown{{QStringLiteral("PEN-FOUNT"), QStringLiteral("2"), QStringLiteral("1")}}));
    // Asserted, since the next line goes through the pointer.
    ASSERT_TRUE(w.Products().invoiceLines());
    EXPECT_EQ(w.Products().invoiceLines()->RecordCount(), 1);
    // The invoice alone narrows to its delivery.
    w.cmdBack_Click();
    // The order is emptied but the invoice stays. ClearCustomerData() comes before the step is
    // entered again, so that the list is built for the new restriction and not shown as it was.
    w.zqddOrderNo->setBoundValue(QVariant());
    w.ClearCustomerData();
    w.cmdNext_Click();
    EXPECT_EQ(shownProducts(w), (Shown{{QStringLiteral("DSK-TRAY"), QStringLiteral("1"), QStringLiteral("1")}}));
    EXPECT_EQ(w.Products().invoiceLines()->RecordCount(), 1);
}

// The search runs as the text changes and makes its hit the current row of the product list.
// DSK-TRAY-2 is listed before DSK-TRAY, so taking the first row that begins with the text would
// miss the whole code.
TEST_P(SalesReturnsProducts, SearchFindsAWholeCodeFirstThenABeginningThenAName)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // Listed before DSK-TRAY (its group's name sorts first) and begins with its code.
    salestest::addProduct(s.db(), QStringLiteral("DSK-TRAY-2"), QStringLiteral("Tray for books"), 6);
    addDelivery(s, {.lines = {{"DSK-TRAY", "1"}, {"DSK-TRAY-2", "1"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    FlexGrid& fg = *w.fgProductsAvail;
    // Returns the code in the list's current row after the search, or an empty string when no data
    // row is current. It changes the search box, so the last call decides the state that the
    // following lines see.
    const auto found = [&](const char* typed) {
        w.zqtxtProduct->setText(QString::fromUtf8(typed));
        return fg.row() >= 1 ? fg.textMatrix(fg.row(), fg.colIndex(QStringLiteral("Product_Code"))) : QString();
    };
    // The precondition of the test: without this order, a search by beginnings alone would pass
    // too.
    EXPECT_LT(fg.findRow(QStringLiteral("DSK-TRAY-2"), 1, 1, true, true), fg.findRow(QStringLiteral("DSK-TRAY"), 1, 1, true, true));
    EXPECT_EQ(found("dsk-tray"), QStringLiteral("DSK-TRAY"));
    // No code is exactly DSK-TR, so the first row beginning with it wins, and that is DSK-TRAY-2.
    EXPECT_EQ(found("DSK-TR"), QStringLiteral("DSK-TRAY-2"));
    // Neither a code nor the beginning of one, so the name decides. As with the code, upper and
    // lower case don't matter.
    EXPECT_EQ(found("letter tray"), QStringLiteral("DSK-TRAY"));
    EXPECT_EQ(found("no such thing"), QString());
    // A hit on a product the customer never had: current but hidden, the button does nothing.
    EXPECT_EQ(found("DSK-LAMP"), QStringLiteral("DSK-LAMP"));
    // The search covers the hidden rows as well, so a current row is no proof that the product can
    // be returned. The button has to check that the row is visible; here it adds nothing, asks
    // nothing and leaves the text in the box.
    EXPECT_TRUE(fg.rowHidden(fg.row()));
    w.cmdAddToReturn_Click();
    EXPECT_EQ(lines(w), 0);
    EXPECT_EQ(w.zqtxtProduct->Text(), QStringLiteral("DSK-LAMP"));
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Follows the keyboard route: text in the search box, Enter, quantity, Return, and back in the
// search box for the next product. The second half takes the same route with a text that finds
// nothing.
TEST_P(SalesReturnsProducts, EnterInTheSearchBoxAddsAndTheQuantityLeadsBackToIt)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4"}, {"DSK-TRAY", "2"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    w.show();
    // Keyboard focus exists only in an active window, and the focus check below depends on it. The
    // events are run so that the focus has arrived before the search starts.
    QApplication::setActiveWindow(&w);
    w.zqtxtProduct->setFocus();
    QApplication::processEvents();
    w.zqtxtProduct->setText(QStringLiteral("DSK-STAPLES"));
    w.cmdAddToReturn_Click(); // Enter: the window's default button
    ASSERT_EQ(lines(w), 1);
    FlexGrid& fg = *w.fgProductsReturned;
    EXPECT_TRUE(w.zqtxtProduct->Text().isEmpty());
    EXPECT_TRUE(fg.isEditing());
    // This flag marks that the line came from the search box, which sends the focus back there
    // once the quantity is entered.
    EXPECT_TRUE(w.Lines().addedFromSearch());
    auto* editor = cellEditor<QLineEdit>(fg);
    ASSERT_NE(editor, nullptr);
    // The 1 is selected, so typing 3 replaces it; otherwise the quantity would become 13 or 31.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(editor, QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(w, 1, "Quantity"), QStringLiteral("3"));
    // The flag is used up by the one quantity, so a later edit of the line isn't treated as coming
    // from the search.
    EXPECT_FALSE(w.Lines().addedFromSearch());
    const QWidget* focus = QApplication::focusWidget();
    // The focus may lie on a child of the search box instead of the box itself, so both count.
    EXPECT_TRUE(focus && (focus == w.zqtxtProduct || w.zqtxtProduct->isAncestorOf(focus)));

    // Without a hit nothing is added and the lines grid's current cell opens.
    w.zqtxtProduct->setText(QStringLiteral("no such thing"));
    w.cmdAddToReturn_Click();
    EXPECT_EQ(lines(w), 1);
    EXPECT_TRUE(w.zqtxtProduct->Text().isEmpty());
    EXPECT_TRUE(fg.isEditing());
    // Escape closes the editor that the empty search opened.
    QTest::keyClick(cellEditor<QLineEdit>(fg), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(s.answerer.asked.empty());
}

// The two grids follow each other in both directions: the current line selects its product in the
// list, and the list's row selects the product's line.
TEST_P(SalesReturnsProducts, ADoubleClickOnTheHeaderAddsNothingAndTheLinesSyncTheList)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4"}, {"DSK-TRAY", "2"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    w.fgProductsAvail_DblClick(); // the mouse over no data row
    EXPECT_EQ(lines(w), 0);
    // The tray is added last and stands in row 1, so the staples are in row 2, the row selected
    // below.
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    addProduct(w, QStringLiteral("DSK-TRAY"));
    FlexGrid& avail = *w.fgProductsAvail;
    FlexGrid& fg = *w.fgProductsReturned;
    const int codeCol = avail.colIndex(QStringLiteral("Product_Code"));
    // Moving to the staples line brings the list to the staples.
    fg.select(2, fg.colIndex(QStringLiteral("Quantity")));
    EXPECT_EQ(avail.textMatrix(avail.row(), codeCol), QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(avail.cell(FlexGrid::CellBackColor, avail.row(), 0).value<QColor>(), salestest::tint());
    // The list's row brings the lines to the product's first line.
    avail.setRow(avail.findRow(QStringLiteral("DSK-TRAY"), 1, codeCol, true, true));
    EXPECT_EQ(cell(w, fg.row(), "Product_Code"), QStringLiteral("DSK-TRAY"));
    // A product without a line leaves the lines without a current row.
    avail.setRow(avail.findRow(QStringLiteral("BOOK-ORG"), 1, codeCol, true, true));
    // -1 means no current row, so code that uses the lines' current row must be ready for it.
    EXPECT_EQ(fg.row(), -1);
}

} // namespace
