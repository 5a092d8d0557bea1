// Hostile text through the sales order window: the order's text boxes and a
// line's comment stored as typed and shown again by the reopened order, and
// the product search box finding a product whose code and name hold it.

#include "HostileTexts.h"
#include "SalesSave.h"

#include "controls/widgets/ZqText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace salestest;

// Each test runs once per pair of database backend and text. The backend, element 0 of the tuple,
// opens the session. The text, element 1, comes through hostile(), and its Stored(limit) form is
// what every later check compares with.
class SalesHostileTexts : public ::testing::TestWithParam<std::tuple<ldxtest::Backend, ldxtest::HostileText>> {
protected:
    const ldxtest::HostileText& hostile() const { return std::get<1>(GetParam()); }
    // Table and column names cannot be bound as SQL parameters, so they are pasted into the
    // statement and must be literals from this file. The order number is bound. The table is
    // passed without its "KVN." prefix, which is added here. A scalar holds one value, so a line
    // column is only unambiguous while the order has one line.
    QVariant orderValue(SalesSession& s, const char* table, const char* column, const QString& order)
    {
        return s.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND Order_Number = ?")
                                 .arg(QLatin1String(column), s.db().tableName(QStringLiteral("KVN.") + QLatin1String(table))),
                             {order});
    }
};
LDX_INSTANTIATE_HOSTILE(SalesHostileTexts);

// The box is a pointer to member, so one entry serves both the window that saves the order and the
// one that reopens it.
struct OrderBox {
    QLineEdit* frmSalesOrders::*box;
    const char* table;
    const char* column;
    int limit; // 0: a text column
};
// The sequence matters: the typing loop presses Next on reaching txtFAO, so boxes of the first
// page must stand before it and those of the delivery page after it.
const OrderBox orderBoxes[] = {
    {&frmSalesOrders::txtPORef, "Orders", "PO_Ref", 30},
    {&frmSalesOrders::txtInvoiceNotes, "Order_Sub", "Invoice_Notes", 0},
    {&frmSalesOrders::txtFAO, "Order_Sub", "FAO", 50},
    {&frmSalesOrders::txtDeliveryNotes, "Order_Sub", "Delivery_Notes", 0},
};

TEST_P(SalesHostileTexts, OrderTextsAndLineCommentStoreTheTypedText)
{
    const ldxtest::HostileText& c = hostile();
    SalesSession s(std::get<0>(GetParam()));
    SavingWindow w;
    newOrderWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), HansaNoAddresses);
    for (const OrderBox& b : orderBoxes) {
        if (b.box == &frmSalesOrders::txtFAO)
            w.cmdNext_Click(); // the delivery page
        // For(limit) is what gets typed and Stored(limit) what must remain. With txtPORef both
        // take 30, with the notes 0.
        ldxtest::TypeHostile(w.*b.box, c.For(b.limit));
        EXPECT_EQ((w.*b.box)->text(), c.Stored(b.limit)) << b.column;
    }
    w.cmdNext_Click();
    // The comment goes into the line through addLine, not through a text box, so it starts in its
    // stored form, for 100 characters.
    const QString comment = c.Stored(100);
    addLine(w, QStringLiteral("PAP-A4-80"),
            {{"Ordered_Qty", "2"}, {"Unit_Price_Net", "4.96"}, {"VAT_Code", "01"}, {"VAT_Rate", "19"}, {"Discount", "0"},
             {"Comments", comment}});
    w.CalcTotals();
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    chooseStatus(w, 0);
    ASSERT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
    const QString order = w.OrderNumber();
    ASSERT_FALSE(order.isEmpty());

    for (const OrderBox& b : orderBoxes)
        EXPECT_EQ(orderValue(s, b.table, b.column, order).toString(), c.Stored(b.limit)) << b.column;
    EXPECT_EQ(orderValue(s, "Order_Sub_Lines", "Comments", order).toString(), comment);
    EXPECT_EQ(orderValue(s, "Order_Sub_Lines", "Product_Code", order).toString(), QStringLiteral("PAP-A4-80"));
    EXPECT_EQ(orderValue(s, "Orders", "Account", order).toString(), HansaNoAddresses);
    // Exactly one line also proves that the two scalar reads above had no other row to pick.
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Lines", QStringLiteral("Order_Number = '") + order + u'\''), 1);

    // A second window has to fill its boxes from the database, so text left in the first one
    // cannot satisfy the checks.
    SavingWindow again;
    again.Form_Load();
    ASSERT_TRUE(again.OpenExistingOrder(order, 1, 0)) << prompts(s).join(u'\n').toStdString();
    for (const OrderBox& b : orderBoxes)
        EXPECT_EQ((again.*b.box)->text(), c.Stored(b.limit)) << b.column;
    const FlexGrid& lines = *again.fgProductsOrdered;
    // The search starts at row 1 to pass over the header.
    const int r = lines.findRow(QStringLiteral("PAP-A4-80"), 1, lines.colIndex(QStringLiteral("Product_Code")), true, true);
    ASSERT_GE(r, 1);
    EXPECT_EQ(lines.textMatrix(r, lines.colIndex(QStringLiteral("Comments"))), comment);
}

// A product whose code and name hold the text, beside decoys that a
// wildcard or a dropped backslash would match: typing the code or the name
// into the search box makes that product current, and adding it stores its code.
TEST_P(SalesHostileTexts, SearchBoxFindsTheProductOfTheTypedText)
{
    const ldxtest::HostileText& c = hostile();
    SalesSession s(std::get<0>(GetParam()));
    const QString code = c.Stored(20), name = c.Stored(50);
    // Decoys differ from the product only where a pattern would not care.
    int n = 0;
    // The counter runs on through both loops, so no two decoys share a number. Cutting to 20 and
    // 50 gives decoys the same limits as the real code and name.
    for (const QString& decoy : ldxtest::HostileDecoys(code))
        addProduct(s.db(), decoy.left(20), QStringLiteral("0 decoy %1").arg(++n));
    for (const QString& decoy : ldxtest::HostileDecoys(name))
        addProduct(s.db(), QStringLiteral("0-DECOY-%1").arg(++n), decoy.left(50));
    addProduct(s.db(), code, name);
    // The same price in all four bands keeps the outcome independent of which of them the order
    // uses.
    for (const char* band : {"A", "B", "C", "D"})
        addPrice(s.db(), code, QLatin1String(band), QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 3.5);

    SavingWindow w;
    toProductsPage(w);
    w.show();
    QApplication::processEvents();
    FlexGrid& avail = *w.fgProductsAvail;
    const int codeCol = avail.colIndex(QStringLiteral("Product_Code")), nameCol = avail.colIndex(QStringLiteral("Product_Name"));
    for (const QString& typed : {code, name}) {
        SCOPED_TRACE(typed.toStdString());
        // Into the box itself, its default text going at the focus.
        ldxtest::TypeHostile(w.zqtxtProduct->txt(), typed);
        EXPECT_EQ(w.zqtxtProduct->Text(), typed);
        // Row 0 is the header, so a current product needs at least row 1.
        ASSERT_GE(avail.row(), 1);
        EXPECT_EQ(avail.textMatrix(avail.row(), codeCol), code);
        EXPECT_EQ(avail.textMatrix(avail.row(), nameCol), name);
    }
    w.cmdAddToOrder_Click();
    EXPECT_EQ(prompts(s), QStringList());
    const FlexGrid& lines = *w.fgProductsOrdered;
    // The last grid row is the filler: with one line there are three rows, and the 2 passed here
    // leaves the filler out.
    ASSERT_EQ(columnTexts(lines, QStringLiteral("Product_Code"), lines.rows() - 1), QStringList{code});
    EXPECT_EQ(columnTexts(lines, QStringLiteral("Product_Name"), lines.rows() - 1), QStringList{name});
    const int line = 1;
    // This writes to the cell without opening an editor, so the totals are recalculated by an
    // explicit call.
    w.fgProductsOrdered->setTextMatrix(line, lines.colIndex(QStringLiteral("Ordered_Qty")), QStringLiteral("1"));
    w.CalcTotals();
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    chooseStatus(w, 0);
    ASSERT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
    EXPECT_EQ(orderValue(s, "Order_Sub_Lines", "Product_Code", w.OrderNumber()).toString(), code);
}

} // namespace
