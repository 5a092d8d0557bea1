// The stock check of the sales order save: the stock ledger of the sales
// issue, the marks of the lines, the low-stock question and the shortage.

#include "SalesLines.h"
#include "SalesSession.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSplitter>

#include <set>
#include <vector>

namespace {

using namespace salestest;

class SalesStock : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesStock);

const QColor Red(230, 0, 0), Orange(230, 128, 0);
QColor windowText() { return modGraphics::ToQColor(modGraphics::SystemColour(8)); }

// The latest ledger row of a product in warehouse 1 (ids above the demo's).
void stockRow(const ldxtest::TestDatabase& db, int id, const QString& code, int quantity)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
                           " STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, UPDATED_AT, UPDATED_BY)"
                           " VALUES (?, '001', ?, 50, 1, ?, 0, 1, ?, 0, ?, 1)")
                .arg(db.tableName(QStringLiteral("KVN.Stock_Ledger"))),
            {id, code, quantity, quantity, QDateTime(QDate(2026, 2, 1), QTime(8, 0))});
}

// Another delivery In Picking from warehouse 1 holding the quantity.
void inPicking(const ldxtest::TestDatabase& db, const QString& order, const QString& code, int quantity)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Account, Order_Date, Ordered_By)"
                           " VALUES ('001', ?, '1000100', ?, 1)")
                .arg(db.tableName(QStringLiteral("KVN.Orders"))),
            {order, QDateTime(QDate(2026, 2, 1), QTime(8, 0))});
    db.exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
                           " VALUES ('001', ?, 1, 20, 1)")
                .arg(db.tableName(QStringLiteral("KVN.Order_Sub"))),
            {order});
    db.exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
                           " VALUES ('001', ?, 1, 1, ?, ?)")
                .arg(db.tableName(QStringLiteral("KVN.Order_Sub_Lines"))),
            {order, code, quantity});
}

// One line of the check: its product, stock and order, and what the check
// makes of it.
struct StockLine {
    const char* name;
    const char* code;
    const char* service; // Is_Service
    int stock;           // ledger quantity in warehouse 1 (none for a service)
    int picking;         // held by another delivery In Picking
    const char* ordered;
    QColor colour;
    const char* inStock; // the In_Stock cell
};

// The stock products of the lines, a window on the products page with the
// lines, and the stock ledger prepared over them.
struct StockOrder {
    SalesSession& s;
    frmSalesOrders w;
    std::map<std::string, int> rows;
    std::vector<int> lineRows; // in the order of the lines

    StockOrder(SalesSession& session, std::initializer_list<StockLine> lines) : s(session)
    {
        int id = 9000;
        std::set<std::string> added;
        for (const StockLine& l : lines) {
            if (QLatin1String(l.service) == QLatin1String("1") || !added.insert(l.code).second)
                continue;
            addProduct(s.db(), QString::fromLatin1(l.code), QStringLiteral("Item ") + QString::fromLatin1(l.code));
            stockRow(s.db(), ++id, QString::fromLatin1(l.code), l.stock);
            if (l.picking)
                inPicking(s.db(), QString::number(26000900 + id), QString::fromLatin1(l.code), l.picking);
        }
        modGetRS::ClearRecordsetCache();
        toProductsPage(w);
        for (const StockLine& l : lines)
            lineRows.push_back(rows[l.code] = addLine(w, QString::fromLatin1(l.code),
                                   {{"Ordered_Qty", QString::fromLatin1(l.ordered)},
                                    {"Is_Service", QString::fromLatin1(l.service)},
                                    {"Product_Name", QStringLiteral("Item ") + QString::fromLatin1(l.code)},
                                    {"Unit_Price_Net", "1"}, {"VAT_Code", "01"}, {"VAT_Rate", "19"}}));
    }

    // The lines being saved, as the save hands them to the stock preparation.
    bool prepare()
    {
        w.SaveOrder_Lines();
        return w.PrepareStockIssue(w.mrsOrderSubLines);
    }
    QColor colour(const char* code) const
    {
        return w.fgProductsOrdered->cell(FlexGrid::CellForeColor, rows.at(code), 0).value<QColor>();
    }
    QColor rowColour(int line) const { return w.fgProductsOrdered->cell(FlexGrid::CellForeColor, lineRows.at(line), 0).value<QColor>(); }
    QString cell(const char* code, const char* key) const
    {
        return w.fgProductsOrdered->textMatrix(rows.at(code), w.fgProductsOrdered->colIndex(QString::fromLatin1(key)));
    }
    bool inStockShown() const
    {
        return !w.fgProductsOrdered->colHidden(w.fgProductsOrdered->colIndex(QStringLiteral("In_Stock")));
    }
};


const QString Shortage = QStringLiteral("One or more Products do not have sufficient stock available.\r\n\r\n"
                                        "The appropriate Order Lines have been highlighted.");

// Every kind of line in one check: each line's mark and stock cell; a
// shortage among them makes the check fail with its message.
TEST_P(SalesStock, EachLineIsMarkedByItsStock)
{
    SalesSession s(GetParam()); // "Stock Limit Warning" on, margin 5
    const std::initializer_list<StockLine> lines = {
        {"equal stock", "STK-EQ", "0", 8, 0, "8", Orange, "8"},    // within the margin of 5
        {"within the margin", "STK-12", "0", 12, 0, "8", Orange, "12"},
        {"above the margin", "STK-13", "0", 13, 0, "8", windowText(), "13"},
        {"short", "STK-3", "0", 3, 0, "5", Red, "3"},
        {"oversold", "STK-NEG", "0", -2, 0, "1", Red, "-2"},
        {"held in picking", "STK-PICK", "0", 10, 4, "7", Red, "6"},
        {"picking leaves enough", "STK-PICK2", "0", 20, 4, "7", windowText(), "16"},
        {"service", "SRV-INSTALL", "1", 0, 0, "50", windowText(), ""},
    };
    StockOrder o(s, lines);
    ASSERT_EQ(modDatabase::NullToLong(o.w.zqddWarehouse->BoundValue()), 1);
    EXPECT_FALSE(o.inStockShown());
    ASSERT_TRUE(o.prepare());
    // Finish is pressed on the status page.
    o.w.cmdNext_Click();
    ASSERT_EQ(o.w.CurrentPage(), QStringLiteral("OrderStatus"));
    ASSERT_TRUE(o.w.StockLedger);
    QString message;
    EXPECT_FALSE(o.w.CheckStockAvailability(message));
    for (const StockLine& l : lines) {
        EXPECT_EQ(o.colour(l.code), l.colour) << l.name;
        EXPECT_EQ(o.cell(l.code, "In_Stock"), QString::fromLatin1(l.inStock)) << l.name;
    }
    EXPECT_TRUE(o.inStockShown());
    EXPECT_EQ(o.w.CurrentPage(), QStringLiteral("OrderWhat"));
    EXPECT_EQ(prompts(s), QStringList{Shortage});
}

// The result and the text of the check by the lines and the switch.
TEST_P(SalesStock, TheResultAsksAboutLowStockOnlyWithoutAShortage)
{
    const struct {
        const char* name;
        int switchOn;
        const char* margin;
        StockLine line;
        bool result;
        const char* message;
    } cases[] = {
        {"equal stock, no margin", 1, "", {"", "STK-EQ", "0", 8, 0, "8", windowText(), "8"}, true, ""},
        {"equal stock, switch off", 0, "5", {"", "STK-EQ", "0", 8, 0, "8", windowText(), "8"}, true, ""},
        {"margin 5, 13 for 8", 1, "5", {"", "STK-13", "0", 13, 0, "8", windowText(), "13"}, true, ""},
        {"margin 5, 12 for 8", 1, "5", {"", "1001", "0", 12, 0, "8", Orange, "12"}, true,
         "Low Stock Balance:\r\n\r\n"
         "1001 - Item 1001  (Current Stock: 12;   Ordered: 8)\r\n"
         "\r\nOK to assume the stock is available?"},
        {"grouped thousands", 1, "5", {"", "STK-1200", "0", 1200, 0, "1196.5", Orange, "1200"}, true,
         "Low Stock Balance:\r\n\r\n"
         "STK-1200 - Item STK-1200  (Current Stock: 1,200;   Ordered: 1,197)\r\n"
         "\r\nOK to assume the stock is available?"},
        {"a return line on oversold stock", 1, "5", {"", "STK-NEG", "0", -2, 0, "-5", Orange, "-2"}, true,
         "Low Stock Balance:\r\n\r\n"
         "STK-NEG - Item STK-NEG  (Current Stock: (2);   Ordered: (5))\r\n"
         "\r\nOK to assume the stock is available?"},
        {"3 for 5", 1, "5", {"", "STK-3", "0", 3, 0, "5", Red, "3"}, false, ""},
    };
    for (const auto& c : cases) {
        SalesSession s(GetParam());
        s.db().exec(QStringLiteral("UPDATE %1 SET Value = ?, Info = ? WHERE Company = '001' AND Property = 'Stock Limit Warning'")
                        .arg(s.db().tableName(QStringLiteral("KVN.Application"))),
                    {c.switchOn, QString::fromLatin1(c.margin)});
        StockOrder o(s, {c.line});
        ASSERT_TRUE(o.prepare()) << c.name;
        QString message;
        EXPECT_EQ(o.w.CheckStockAvailability(message), c.result) << c.name;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(o.colour(c.line.code), c.line.colour) << c.name;
        // Only a shortage shows a message of the check's own.
        EXPECT_EQ(prompts(s), c.result ? QStringList() : QStringList{Shortage}) << c.name;
    }
}

// Two lines of one product draw on one stock: the product's whole ordered
// quantity is checked, every line of it marked, its warning given once.
TEST_P(SalesStock, LinesOfOneProductAreCheckedTogether)
{
    const struct {
        const char* name;
        int stock;
        const char* first;
        const char* second;
        QColor colour;
        bool result;
        const char* message;
    } cases[] = {
        {"short together", 10, "6", "6", Red, false, ""},
        {"low together", 12, "4", "4", Orange, true,
         "Low Stock Balance:\r\n\r\n"
         "STK-TWO - Item STK-TWO  (Current Stock: 12;   Ordered: 8)\r\n"
         "\r\nOK to assume the stock is available?"},
        {"enough for both", 20, "6", "6", windowText(), true, ""},
    };
    for (const auto& c : cases) {
        SalesSession s(GetParam()); // margin 5
        StockOrder o(s, {{"first", "STK-TWO", "0", c.stock, 0, c.first, c.colour, ""},
                         {"other", "STK-ONE", "0", 100, 0, "1", windowText(), ""},
                         {"second", "STK-TWO", "0", c.stock, 0, c.second, c.colour, ""}});
        ASSERT_TRUE(o.prepare()) << c.name;
        QString message;
        EXPECT_EQ(o.w.CheckStockAvailability(message), c.result) << c.name;
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(o.rowColour(0), c.colour) << c.name;
        EXPECT_EQ(o.rowColour(1), windowText()) << c.name;
        EXPECT_EQ(o.rowColour(2), c.colour) << c.name;
        EXPECT_EQ(prompts(s), c.result ? QStringList() : QStringList{Shortage}) << c.name;
    }
}

// A later check clears the marks of the lines it visits; a service-only
// order moves no stock; a margin that is no whole number is an error.
TEST_P(SalesStock, PreparationAndALaterCheck)
{
    SalesSession s(GetParam());
    StockOrder o(s, {{"short", "STK-3", "0", 3, 0, "5", Red, "3"}, {"service", "SRV-INSTALL", "1", 0, 0, "1", windowText(), ""}});
    ASSERT_TRUE(o.prepare());
    QString message;
    EXPECT_FALSE(o.w.CheckStockAvailability(message));
    ASSERT_EQ(o.colour("STK-3"), Red);
    o.w.fgProductsOrdered->setTextMatrix(o.rows.at("STK-3"), o.w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")),
                                         QStringLiteral("2"));
    ASSERT_TRUE(o.prepare());
    message.clear();
    EXPECT_TRUE(o.w.CheckStockAvailability(message));
    EXPECT_EQ(o.colour("STK-3"), Orange);
    EXPECT_EQ(prompts(s), QStringList{Shortage}); // the first check's only
    EXPECT_EQ(o.w.StockLedger->warehouseId(), 1);

    s.db().exec(QStringLiteral("UPDATE %1 SET Info = 'five' WHERE Company = '001' AND Property = 'Stock Limit Warning'")
                    .arg(s.db().tableName(QStringLiteral("KVN.Application"))));
    modGetRS::ClearRecordsetCache();
    message.clear();
    EXPECT_THROW(o.w.CheckStockAvailability(message), LdxError);

    // Service lines only: nothing to check.
    o.w.fgProductsOrdered->removeItem(o.rows.at("STK-3"));
    EXPECT_FALSE(o.prepare());
}

// A demo order with a short line (red) and one within the low-stock margin (orange).
TEST(SalesOrderScreenshot, StockCheck)
{
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    pictureProductsPage(w);
    // Demo stock in the Hamburg warehouse: 240 reams of paper, 400 toners, 120 trays.
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    w.AddProductToOrder(QStringLiteral("TNR-26A"));
    w.AddProductToOrder(QStringLiteral("DSK-TRAY"));
    FlexGrid& fg = *w.fgProductsOrdered;
    ASSERT_EQ(fg.rows(), 5);
    const int qty = fg.colIndex(QStringLiteral("Ordered_Qty")), code = fg.colIndex(QStringLiteral("Product_Code"));
    const std::map<QString, QString> quantities = {{QStringLiteral("PAP-A4-80"), QStringLiteral("250")},
                                                   {QStringLiteral("TNR-26A"), QStringLiteral("398")},
                                                   {QStringLiteral("DSK-TRAY"), QStringLiteral("10")}};
    for (int r = 1; r < fg.rows() - 1; ++r) {
        fg.setTextMatrix(r, qty, quantities.at(fg.textMatrix(r, code)));
        w.fgProductsOrdered_AfterEdit(r, qty);
    }
    w.SaveOrder_Lines();
    ASSERT_TRUE(w.PrepareStockIssue(w.mrsOrderSubLines));
    QString message;
    EXPECT_FALSE(w.CheckStockAvailability(message));
    EXPECT_TRUE(message.contains(QStringLiteral("TNR-26A"))) << message.toStdString();
    const std::map<QString, QColor> marks = {{QStringLiteral("PAP-A4-80"), Red},
                                             {QStringLiteral("TNR-26A"), Orange},
                                             {QStringLiteral("DSK-TRAY"), windowText()}};
    for (int r = 1; r < fg.rows() - 1; ++r)
        EXPECT_EQ(fg.cell(FlexGrid::CellForeColor, r, 0).value<QColor>(), marks.at(fg.textMatrix(r, code)))
            << fg.textMatrix(r, code).toStdString();
    // Room for the three lines below the catalogue.
    const int total = w.c1elProducts->sizes().value(0) + w.c1elProducts->sizes().value(1);
    w.c1elProducts->setSizes({total - 110, 110});
    waitForSideBar(w);
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-stock-check.png")), "");
}

} // namespace
