// Adding products to a sales order and the order's totals, VAT and freight.

#include "SalesLines.h"
#include "SalesSession.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/modGraphics.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "platform/base/LdxError.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>

namespace {

using namespace salestest;

// Each TEST_P here gets its back end through GetParam() and opens its own SalesSession on it, so a
// test sets up its own data and window and counts on nothing left by another.
class SalesTotals : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesTotals);

// The value is compared as text with two decimals and no grouping, so an expected 125000.00 has no
// commas and a cent's difference shows in the failure message.
QString money(const ZqNumber* box) { return Money::fromVariant(box->Value()).toString(2); }
// Cells are looked up by column key, so the tests don't depend on where a column stands in the
// grid.
QString line(frmSalesOrders& w, int row, const char* key)
{
    return w.fgProductsOrdered->textMatrix(row, w.fgProductsOrdered->colIndex(QString::fromLatin1(key)));
}
// Two of the grid's rows are not order lines. The lines start at row 1, so with one line rows() is
// 3 and row 1 is the only line row.
int lines(frmSalesOrders& w) { return w.fgProductsOrdered->rows() - 2; }

// A net line without weight: quantity, net price, rate, discount.
int netLine(frmSalesOrders& w, const char* qty, const char* price, const char* rate, const char* disc = "0")
{
    // addLine makes a new row on each call even though the product is the same. AddProductToOrder
    // would raise the quantity of the line already there instead. The empty Unit_Weight overrides
    // the product's weight, so these lines bring no automatic freight.
    return addLine(w, QStringLiteral("PAP-A4-80"),
                   {{"Ordered_Qty", qty}, {"Unit_Price_Net", price}, {"VAT_Rate", rate}, {"Discount", disc},
                    {"Unit_Weight", ""}});
}

TEST_P(SalesTotals, LineValuesAndVATRightToTheCent)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    // With the freight marked as typed, CalcTotals leaves the freight box alone, so the sums below
    // depend on the lines only.
    w.OrderLines().setFreightEdited(true);

    // Three net lines of 0.04 at 19 %: the rate's rounded VAT grows 0.01, 0.01, 0.00.
    for (int i = 0; i < 3; ++i)
        netLine(w, "1", "0.04", "19");
    // VAT is rounded on the running net of a rate and a line gets the growth: 0.04, 0.08 and 0.12
    // at 19 % are 0.0076, 0.0152 and 0.0228, rounded 0.01, 0.02 and 0.02. Rounding the lines one
    // by one would give 0.03 and disagree with the total of 0.02.
    w.CalcTotals();
    EXPECT_EQ((QStringList{line(w, 1, "VAT_Amount"), line(w, 2, "VAT_Amount"), line(w, 3, "VAT_Amount")}),
              (QStringList{"0.01", "0.01", "0.00"}));
    EXPECT_EQ(money(w.zqnoTotalValue), QStringLiteral("0.12"));
    EXPECT_EQ(money(w.zqnoVAT), QStringLiteral("0.02"));
    EXPECT_EQ(money(w.zqnoInvoiceTotal), QStringLiteral("0.14"));

    // 3 x 9.99 less 10 %: 26.973 gives 26.97.
    w.InitProductsOrdered(true);
    // After InitProductsOrdered the grid has no lines, so this one is row 1 again.
    netLine(w, "3", "9.99", "19", "10");
    w.CalcTotals();
    EXPECT_EQ(line(w, 1, "Line_Value_Net"), QStringLiteral("26.97"));
    EXPECT_EQ(money(w.zqnoTotalValue), QStringLiteral("26.97"));

    // A line without a price shows no value and takes no part.
    addLine(w, QStringLiteral("PEN-FOUNT"), {{"Ordered_Qty", "2"}, {"Unit_Weight", ""}, {"Line_Value_Net", "1"}});
    // The line was given a Line_Value_Net of 1 beforehand. CalcTotals has to blank it and not add
    // it, or the total would be 27.97.
    w.CalcTotals();
    EXPECT_EQ(line(w, 2, "Line_Value_Net"), QString());
    EXPECT_EQ(line(w, 2, "VAT_Amount"), QString());
    EXPECT_EQ(money(w.zqnoTotalValue), QStringLiteral("26.97"));

    // VAT-inclusive: 2 x 11.90 at 19 % is 20.00 net and 3.80 VAT.
    w.InitProductsOrdered(true);
    // The flag makes CalcTotals start from the gross price: 2 x 11.90 is 23.80, and 23.80 / 1.19
    // is 20.00 net. The VAT is what remains, 3.80, so net and VAT add up to the gross amount
    // again.
    w.OrderLines().setPricesIncVAT(true);
    addLine(w, QStringLiteral("CAL-DESK-27"), {{"Ordered_Qty", "2"}, {"Unit_Price_Gross", "11.90"}, {"Unit_Price_Net", "10"},
                                               {"VAT_Rate", "19"}, {"Discount", "0"}, {"Unit_Weight", ""}});
    w.CalcTotals();
    EXPECT_EQ(line(w, 1, "Line_Value_Net"), QStringLiteral("20.00"));
    EXPECT_EQ(line(w, 1, "VAT_Amount"), QStringLiteral("3.80"));
    EXPECT_EQ(money(w.zqnoVAT), QStringLiteral("3.80"));
    EXPECT_EQ(money(w.zqnoInvoiceTotal), QStringLiteral("23.80"));
    // The answerer records the messages the window raises; none may come up while totals are
    // worked out.
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesTotals, TheFreightBearsTheHighestRateAndANegativeRateCountsAsPosted)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    w.OrderLines().setFreightEdited(true);
    netLine(w, "1", "100", "7");
    netLine(w, "1", "100", "19");
    // The freight belongs to no line, so its VAT rate has to come from the lines: 19 is the higher
    // of 7 and 19, and 10.00 at 19 % is 1.90.
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromInt(10)));
    w.CalcTotals();
    // zqnoInvoiceNet includes the freight, 100 + 100 + 10, whereas zqnoTotalValue holds the lines
    // alone.
    EXPECT_EQ(money(w.zqnoInvoiceNet), QStringLiteral("210.00"));
    EXPECT_EQ(money(w.zqnoVAT), QStringLiteral("27.90")); // 7.00 + 19.00 + 1.90 on the freight
    EXPECT_FLOAT_EQ(w.CalcVAT->FreightRate(), 19.0f);
    EXPECT_EQ(w.CalcVAT->FreightAmount().toString(2), QStringLiteral("1.90"));
    EXPECT_EQ(money(w.zqnoInvoiceTotal), QStringLiteral("237.90"));

    // A credit larger than the sales at 7 %: the VAT calculator counts that
    // rate's (negative) VAT too, so the total is the VAT the invoice posts.
    w.InitProductsOrdered(true);
    // A freight of zero adds no VAT of its own, so zqnoVAT below is the VAT of the three lines
    // alone.
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money()));
    netLine(w, "1", "10", "7");
    netLine(w, "1", "-30", "7");
    netLine(w, "1", "100", "19");
    w.CalcTotals();
    // The running net at 7 % goes from 10 to -20, its VAT from 0.70 to -1.40, so the second line
    // gets the difference of -2.10. If a negative rate were left out, zqnoVAT would be 19.00 and
    // not 17.60.
    EXPECT_EQ(line(w, 2, "VAT_Amount"), QStringLiteral("-2.10"));
    EXPECT_EQ(money(w.zqnoVAT), QStringLiteral("17.60")); // 19.00 - 1.40
    EXPECT_EQ(money(w.zqnoTotalValue), QStringLiteral("80.00"));
}

// The worked-out totals are read-only and look it; only the freight is
// typed: keys into the total change nothing, the freight takes them.
TEST_P(SalesTotals, OnlyTheFreightIsTypedAndTheReadOnlyBoxesLookIt)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    netLine(w, "2", "10.00", "19");
    w.CalcTotals();
    // The object name is added to the message because a failure inside the loop would not tell
    // which box it was.
    for (ZqNumber* box : {w.zqnoTotalValue, w.zqnoTotalWeight, w.zqnoInvoiceNet, w.zqnoVAT, w.zqnoInvoiceTotal}) {
        EXPECT_TRUE(box->ReadOnly()) << box->objectName().toStdString();
        EXPECT_EQ(box->BackColor(), SysColor::ButtonFace) << box->objectName().toStdString();
    }
    EXPECT_FALSE(w.zqnoFreightCost->ReadOnly());
    EXPECT_EQ(w.zqnoFreightCost->BackColor(), SysColor::Window);

    // The text before typing is kept as the yardstick: 20.00 net and 3.80 VAT, with no freight as
    // the line has no weight.
    const QString total = money(w.zqnoInvoiceTotal);
    // The number box is a wrapper around a QLineEdit, and the keys have to reach that inner edit.
    // Without the ASSERT a missing child would hand keyClicks a null pointer.
    QLineEdit* totalEdit = w.zqnoInvoiceTotal->findChild<QLineEdit*>();
    ASSERT_TRUE(totalEdit);
    QTest::keyClicks(totalEdit, QStringLiteral("99"));
    EXPECT_EQ(money(w.zqnoInvoiceTotal), total);

    // The customer's details on the first page are shown, not typed: their boxes have the button face.
    for (QLineEdit* box : {w.txtInvoiceAddress, w.txtCustContact, w.txtCustVATRegNo, w.txtBuyerEmail}) {
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
        // Base is the palette role a line edit fills its background with. Comparing it with the
        // same box's Button role holds under whatever colour scheme the test runs.
        EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::Button))
            << box->objectName().toStdString();
    }
}

// A large line value widens its column: it is never shown cut ("495,995...").
TEST_P(SalesTotals, ALargeLineValueIsShownWhole)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    FlexGrid& fg = *w.fgProductsOrdered;
    const int valueCol = fg.colIndex(QStringLiteral("Line_Value_Net"));
    // The width is read before the line is added, so the last check can tell that fitting the
    // column only widens it.
    const int before = fg.colWidth(valueCol);
    const int row = netLine(w, "99999", "4.96", "19");
    w.CalcTotals();
    // CellTextDisplay gives the text as painted, with its grouping comma. That is what has to fit,
    // and it is longer than the plain value 495995.04, which is 99999 x 4.96.
    const QString shown = fg.cell(FlexGrid::CellTextDisplay, row, valueCol).toString();
    EXPECT_EQ(shown, QStringLiteral("495,995.04"));
    // The text is measured in the grid's own font, and the 6 pixels on top leave room for the
    // cell's margins.
    EXPECT_GE(fg.colWidth(valueCol), QFontMetrics(fg.font()).horizontalAdvance(shown) + 6);
    EXPECT_GE(fg.colWidth(valueCol), before) << "never narrower";
}

TEST_P(SalesTotals, FreightByWeightBand)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    // Demo bands: up to 5 kg 6.90 / 16.50, up to 10 kg 8.90 / 24.00, ... up to 99999.99 kg.
    const struct {
        // A band includes its upper limit: 5 still costs 6.90 and 5.01 falls into the next band at
        // 8.90. A weight of zero and one above the last band both give no freight.
        const char* weight;
        // Only DE takes the inland price. Another country and an empty one both take the second
        // price of the band, 16.50 at 5 kg.
        const char* country;
        const char* freight;
    } cases[] = {
        {"5", "DE", "6.90"}, {"5.01", "DE", "8.90"}, {"5", "AT", "16.50"}, {"5", "", "16.50"},
        {"100000", "DE", "0.00"}, {"0", "DE", "0.00"},
    };
    for (const auto& c : cases) {
        // CalcFreight takes just the weight as its argument and reads the country from the
        // customer state, so the country has to be set before the call.
        w.CustomerState().setDeliveryCountry(QString::fromLatin1(c.country));
        EXPECT_EQ(w.CalcFreight(Money::fromString(QString::fromLatin1(c.weight))).toString(2), QString::fromLatin1(c.freight))
            << c.weight << " " << c.country;
    }
    // Customer collection: none.
    w.CustomerState().setDeliveryCountry(QStringLiteral("DE"));
    // The weight and country are ones that cost 6.90 a moment ago, so the zero can only come from
    // the delivery method. It is set back afterwards because the automatic freight below needs a
    // delivery.
    w.zqddDeliveryMethod->setListIndex(1);
    EXPECT_TRUE(w.CalcFreight(Money::fromInt(5)).isZero());
    w.zqddDeliveryMethod->setListIndex(0);

    // The automatic freight of a new order from the lines' weight: 2 x 2.5 kg.
    addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "2"}, {"Unit_Price_Net", "4.96"}, {"VAT_Rate", "19"}});
    // The order has no number yet and the freight isn't marked as typed, which are the conditions
    // for CalcTotals to fill in the freight itself.
    w.CalcTotals();
    EXPECT_EQ(line(w, 1, "Line_Weight"), QStringLiteral("5"));
    EXPECT_EQ(money(w.zqnoTotalWeight), QStringLiteral("5.00"));
    EXPECT_EQ(money(w.zqnoFreightCost), QStringLiteral("6.90"));
    // Above the top band: no band's freight, and none of the lighter weight stays.
    w.fgProductsOrdered->setTextMatrix(1, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("50000"));
    w.CalcTotals();
    EXPECT_EQ(money(w.zqnoTotalWeight), QStringLiteral("125000.00"));
    EXPECT_EQ(money(w.zqnoFreightCost), QStringLiteral("0.00"));
    EXPECT_EQ(money(w.zqnoInvoiceNet), QStringLiteral("248000.00")); // 50000 x 4.96, no freight
    // Back within the bands: the band's freight again.
    w.fgProductsOrdered->setTextMatrix(1, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("2"));
    w.CalcTotals();
    EXPECT_EQ(money(w.zqnoFreightCost), QStringLiteral("6.90"));
    // A numbered order keeps its freight.
    w.OrderSave().setOrderNumber(QStringLiteral("26000001"));
    // Three packs weigh 7.5 kg and would cost 8.90 by band. The 12.34 still standing after
    // CalcTotals therefore shows that the order number switched the automatic freight off.
    w.fgProductsOrdered->setTextMatrix(1, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("3"));
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromString(u"12.34")));
    w.CalcTotals();
    EXPECT_EQ(money(w.zqnoFreightCost), QStringLiteral("12.34"));
    // A typed freight and Enter: totals again, no product added.
    w.OrderSave().setOrderNumber(QString());
    // The order number is empty again, so now the typed mark alone has to keep the 20.00 from
    // being replaced by the band's 8.90.
    w.OrderLines().setFreightEdited(true);
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromInt(20)));
    int key = 13;
    // No CalcTotals is called after this: the key handler has to work out the totals itself.
    w.zqnoFreightCost_KeyDown(key);
    EXPECT_EQ(lines(w), 1);
    EXPECT_EQ(money(w.zqnoFreightCost), QStringLiteral("20.00"));
    EXPECT_EQ(money(w.zqnoInvoiceNet), QStringLiteral("34.88")); // 3 x 4.96 + 20
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesTotals, AddingProducts)
{
    SalesSession s(GetParam());
    // No price is added for this product, which the refusal at the end of the test relies on.
    addProduct(s.db(), QStringLiteral("PEN-NONE"), QStringLiteral("Unpriced Pen"), 3);
    frmSalesOrders w;
    toProductsPage(w);
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    ASSERT_EQ(lines(w), 1);
    // Code and rate are looked up for the product and the destination when the line is made, here
    // for an inland customer.
    EXPECT_EQ(line(w, 1, "VAT_Code"), QStringLiteral("01"));
    EXPECT_EQ(line(w, 1, "VAT_Rate"), QStringLiteral("19"));
    EXPECT_EQ(line(w, 1, "Unit_Price_Net"), QStringLiteral("4.96"));
    // This product is priced without VAT, so the gross column stays empty and the net price
    // decides.
    EXPECT_EQ(line(w, 1, "Unit_Price_Gross"), QString());
    EXPECT_EQ(line(w, 1, "Ordered_Qty"), QStringLiteral("1"));
    EXPECT_EQ(line(w, 1, "Product_Group_Name"), QStringLiteral("Copy Paper"));
    // The total is right without a call to CalcTotals, so adding a product must bring the totals
    // up to date itself.
    EXPECT_EQ(money(w.zqnoTotalValue), QStringLiteral("4.96"));
    EXPECT_TRUE(w.LinesChanged());
    // The first line locks customer and delivery address.
    EXPECT_TRUE(w.zqddCustomer->property("ReadOnly").toBool());
    // isHidden() tells of an explicit hide and not of a parent that isn't on screen, so the check
    // works whether or not the window is shown.
    EXPECT_TRUE(w.lblCustAdd->isHidden());
    EXPECT_TRUE(w.lblDelivEdit->isHidden());

    // Twice: one line, quantity 2, the discount back to 0.
    w.fgProductsOrdered->setTextMatrix(1, w.fgProductsOrdered->colIndex(QStringLiteral("Discount")), QStringLiteral("5"));
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    EXPECT_EQ(lines(w), 1);
    EXPECT_EQ(line(w, 1, "Ordered_Qty"), QStringLiteral("2"));
    EXPECT_EQ(line(w, 1, "Discount"), QStringLiteral("0"));
    // A zero line is raised to 1 in normal colours.
    w.fgProductsOrdered->setTextMatrix(1, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")), QString());
    // Writing the cell doesn't count as a user's edit, so the handler that ends one is called by
    // hand. An empty quantity counts as 0, and adding the product again brings it to 1.
    w.fgProductsOrdered_AfterEdit(1, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")));
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    EXPECT_EQ(line(w, 1, "Ordered_Qty"), QStringLiteral("1"));
    EXPECT_EQ(w.fgProductsOrdered->cell(FlexGrid::CellForeColor, 1, 0).value<QColor>(),
              modGraphics::ToQColor(modGraphics::SystemColour(8)));
    // A new product goes on top.
    w.AddProductToOrder(QStringLiteral("TNR-26A"));
    // The paper line moves down to row 2, so row numbers held from before an add are out of date
    // after it. The current row goes to the new line.
    EXPECT_EQ(line(w, 1, "Product_Code"), QStringLiteral("TNR-26A"));
    EXPECT_EQ(w.fgProductsOrdered->row(), 1);
    // No price and no permission: "Order0032", nothing added.
    ASSERT_TRUE(s.answerer.asked.empty());
    w.AddProductToOrder(QStringLiteral("PEN-NONE"));
    EXPECT_EQ(lines(w), 2);
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QStringLiteral("This Product may not be added")));
}

TEST_P(SalesTotals, OneKindOfPricePerDelivery)
{
    // The rule is the same for both home countries; the wording of the message is what differs,
    // VAT-inclusive for DE and Tax-inclusive for CH.
    for (const char* home : {"DE", "CH"}) {
        // A new session for each country starts with an empty list of messages and its own data,
        // so the count of one below holds in both rounds.
        SalesSession s(GetParam());
        // The company's country is changed before the window is made, so the window can't have
        // picked up the old one.
        sql(s, QStringLiteral("UPDATE %1 SET Country_Code = '") + QString::fromLatin1(home) + QStringLiteral("' WHERE Company = '001'"),
            "KVN.Control");
        frmSalesOrders w;
        toProductsPage(w);
        w.AddProductToOrder(QStringLiteral("CAL-DESK-27")); // prices with VAT
        ASSERT_EQ(lines(w), 1) << home;
        EXPECT_TRUE(w.PricesIncVAT());
        w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
        // The calendar's price includes VAT and the paper's doesn't. The first line settles the
        // kind for the whole order, and the second product is refused with one message.
        EXPECT_EQ(lines(w), 1) << home;
        ASSERT_EQ(s.answerer.asked.size(), 1u) << home;
        // The QByteArray makes this a comparison of text; comparing two const char pointers with
        // == would compare addresses.
        EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QString::fromLatin1(
            QByteArray(home) == "DE" ? "If \"VAT-inclusive Price\"" : "If \"Tax-inclusive Price\"")))
            << s.answerer.asked[0].prompt.toStdString();
        // Without lines the next product decides again.
        w.InitProductsOrdered(true);
        w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
        EXPECT_EQ(lines(w), 1);
        EXPECT_FALSE(w.PricesIncVAT());
    }
}

TEST_P(SalesTotals, VATCodesAndRates)
{
    SalesSession s(GetParam());
    // A reduced rate of 7.5 % for the calendars (prices with VAT) and a gross price of 10.75.
    s.db().exec(QStringLiteral("INSERT INTO %1 (T91_Co, T91_Tax_Type, T91_Tax_Type_Name, T91_Tax_Percent, T91_USAGE)"
                               " VALUES ('001', '07', 'Rate 7.5%', 7500, ' ')")
                    .arg(s.db().tableName(QStringLiteral("QLAView.T91_View_All_Co"))));
    s.db().exec(QStringLiteral("UPDATE %1 SET VAT_Code_Internal = '07' WHERE Company = '001' AND Product_Group_Id = 6")
                    .arg(s.db().tableName(QStringLiteral("KVN.Product_Groups"))));
    // With NULL here the lookup for an intra-EC customer ends with an empty code, which is why the
    // error text below shows two quotes with nothing between them.
    s.db().exec(QStringLiteral("UPDATE %1 SET VAT_Code_Intra_EC = NULL WHERE Company = '001' AND Product_Group_Id = 1")
                    .arg(s.db().tableName(QStringLiteral("KVN.Product_Groups"))));
    // 10.75 is chosen to divide evenly: 10.75 / 1.075 is exactly 10, so the net price expected
    // below has no rounding in it.
    addPrice(s.db(), QStringLiteral("CAL-WALL-27"), QStringLiteral("B"), QDateTime(QDate(2026, 6, 1), QTime(0, 0)), 10.75);
    // Code 77 is given no tax row, which the inter-company case at the end needs to show that a
    // missing row means rate 0 there and not an error.
    sql(s, QStringLiteral("UPDATE %1 SET Inter_Co_VAT_Code = '77' WHERE Company = '001'"), "KVN.Control");
    frmSalesOrders w;
    toProductsPage(w);
    w.AddProductToOrder(QStringLiteral("CAL-WALL-27"));
    ASSERT_EQ(lines(w), 1);
    EXPECT_EQ(line(w, 1, "VAT_Rate"), QStringLiteral("7.5"));
    EXPECT_EQ(line(w, 1, "Unit_Price_Gross"), QStringLiteral("10.75"));
    EXPECT_EQ(line(w, 1, "Unit_Price_Net"), QStringLiteral("10"));

    // Intra-EC with a group without a code: "OrderErr001", no line.
    QString code;
    Money rate;
    // From here to the end of the test the destination is intra-EC; the inter-company case below
    // runs under it too.
    w.CustomerState().setDestinationType(1);
    try {
        w.AddProductLine(1, code, rate);
        // Reached only if nothing was thrown. It records a failure and lets the rest of the test
        // go on.
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.source(), QStringLiteral("frmSalesOrders.AddProductLine"));
        EXPECT_EQ(e.description(), QStringLiteral("VAT Rate with Code \"\" not found in QLA."));
    }
    w.InitProductsOrdered(true);
    // AddProductToOrder runs into the same missing code, but shows it to the user as a message and
    // leaves the grid without a half-made line.
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    EXPECT_EQ(lines(w), 0);
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_TRUE(s.answerer.asked[0].prompt.contains(QStringLiteral("Unable to add this Product to the Order.")));
    EXPECT_TRUE(s.answerer.asked[0].prompt.contains(QStringLiteral("not found in QLA."))) << s.answerer.asked[0].prompt.toStdString();

    // Inter-company: the company's own VAT number gives its code, rate 0 without a tax type.
    modSessionCompany::SetCompanyVATRegNo(QStringLiteral("DE 287331456"));
    w.txtCustVATRegNo->setText(QStringLiteral("DE 287331456"));
    w.AddProductLine(1, code, rate);
    EXPECT_EQ(code, QStringLiteral("77"));
    EXPECT_TRUE(rate.isZero());
    // The company's VAT number is held by the module and not by this window, so it is cleared to
    // keep later tests from seeing an inter-company customer.
    modSessionCompany::SetCompanyVATRegNo(QString());
}

TEST_P(SalesTotals, TheTotalVATCode)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    EXPECT_EQ(w.GetTotalVATCode(), QStringLiteral("10")); // no lines: the mixed inland code
    // The third line has a different code, so no single line code can stand for the whole order
    // and the mixed code is used.
    for (const char* c : {"01", "01", "02"})
        addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "1"}, {"VAT_Code", c}});
    EXPECT_EQ(w.GetTotalVATCode(), QStringLiteral("10"));
    w.CustomerState().setDestinationType(2);
    // The mixed code depends on the destination: 10 for type 0 and 12 for type 2, with the same
    // lines.
    EXPECT_EQ(w.GetTotalVATCode(), QStringLiteral("12"));
    // A line with quantity 0 doesn't count. That leaves two lines with 01, and a code shared by
    // the remaining lines is used as it is, whatever the mixed code would be.
    w.fgProductsOrdered->setTextMatrix(3, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("0"));
    EXPECT_EQ(w.GetTotalVATCode(), QStringLiteral("01"));
}

TEST_P(SalesTotals, TheDestinationFollowsTheAddressUntilTheFirstLine)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    EXPECT_EQ(w.CustomerState().destinationType(), 0);
    // Back, another country (with a VAT number there), forward again: intra-EC.
    w.txtCustVATRegNo->setText(QStringLiteral("ATU12345678"));
    w.CustomerState().setDeliveryCountry(QStringLiteral("AT"));
    // The destination type is worked out on the way forward to the products page, so changing the
    // country alone isn't enough: the pages have to be left and entered again.
    w.GoToPage(QStringLiteral("OrderWhere"));
    w.GoToPage(QStringLiteral("OrderWhat"));
    EXPECT_EQ(w.CustomerState().destinationType(), 1);
    // With a line the destination stays.
    w.CustomerState().setDestinationType(0);
    w.CustomerState().setDeliveryCountry(QStringLiteral("DE"));
    w.GoToPage(QStringLiteral("OrderWhere"));
    w.GoToPage(QStringLiteral("OrderWhat"));
    EXPECT_EQ(w.CustomerState().destinationType(), 0);
    // From this line on the type is fixed. Its VAT code 01 was chosen for an inland delivery, and
    // a type of 1 would no longer agree with it.
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    ASSERT_EQ(lines(w), 1);
    w.CustomerState().setDeliveryCountry(QStringLiteral("AT"));
    w.GoToPage(QStringLiteral("OrderWhere"));
    w.GoToPage(QStringLiteral("OrderWhat"));
    EXPECT_EQ(w.CustomerState().destinationType(), 0);
    EXPECT_EQ(line(w, 1, "VAT_Code"), QStringLiteral("01"));
}

// A demo order with lines at 19 % and 7 %, a discount and the freight of its weight.
TEST(SalesOrderScreenshot, LinesPage)
{
    // The picture is taken on one back end only, so a single run writes the file once.
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    pictureProductsPage(w);
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhat"));
    for (const char* code : {"PAP-A4-80", "TNR-26A", "COF-BEANS-1K", "TEA-BLACK-100"})
        w.AddProductToOrder(QString::fromLatin1(code));
    ASSERT_EQ(lines(w), 4);
    FlexGrid& fg = *w.fgProductsOrdered;
    // New products go in above the earlier ones, so the rows are looked up by code and not counted
    // from the order of adding.
    const int paper = fg.findRow(QStringLiteral("PAP-A4-80"), 1, fg.colIndex(QStringLiteral("Product_Code")), true, true);
    const int toner = fg.findRow(QStringLiteral("TNR-26A"), 1, fg.colIndex(QStringLiteral("Product_Code")), true, true);
    fg.setTextMatrix(paper, fg.colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("10"));
    fg.setTextMatrix(toner, fg.colIndex(QStringLiteral("Discount")), QStringLiteral("5"));
    w.CalcTotals();
    QStringList codes;
    // The fixed 4 is covered by the ASSERT on the number of lines above.
    for (int r = 1; r <= 4; ++r)
        codes << line(w, r, "VAT_Code");
    // Both codes have to be present, or the picture would show a single VAT rate.
    EXPECT_TRUE(codes.contains(QStringLiteral("01")) && codes.contains(QStringLiteral("02"))) << codes.join(u' ').toStdString();
    // Freight and VAT are only checked to be above zero, as this test is about the picture; the
    // exact amounts are checked in the tests above.
    EXPECT_GT(Money::fromVariant(w.zqnoFreightCost->Value()), Money());
    EXPECT_GT(Money::fromVariant(w.zqnoVAT->Value()), Money());
    fg.setRow(1);
    w.c1elProducts->setSizes({170, 230});
    // The wait comes after the sizes are set and before the picture, so the side bar is caught in
    // its final state.
    waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    // An empty text means the picture was saved; otherwise the returned text appears in the
    // failure message.
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-lines.png")), "");
}

} // namespace
