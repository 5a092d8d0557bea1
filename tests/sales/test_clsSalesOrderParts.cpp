// The parts of the sales order window used on their own, without a window:
// the lines on a bare grid, the freight bands, the customer state without a
// record and the numbers a save keeps.

#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "sales/clsSalesOrderCustomer.h"
#include "sales/clsSalesOrderLines.h"
#include "sales/clsSalesOrderSave.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A lines grid of the columns the part reads: a header row, the lines, the filler row.
struct LinesGrid {
    struct Line {
        const char* qty;
        const char* vatCode;
        const char* allowPrice;
    };
    explicit LinesGrid(std::initializer_list<Line> lines)
    {
        static const char* const keys[] = {"Ordered_Qty", "VAT_Code", "Allow_Order_Price", "Unit_Price_Net",
                                           "Discount", "Comments", "Product_Name"};
        grid.setFixedCols(0);
        grid.setFixedRows(1);
        grid.setCols(int(std::size(keys)));
        for (int c = 0; c < int(std::size(keys)); ++c)
            grid.setColKey(c, QString::fromLatin1(keys[c]));
        grid.setRows(int(lines.size()) + 2);
        int r = 1;
        for (const Line& l : lines) {
            grid.setTextMatrix(r, 0, QString::fromLatin1(l.qty));
            grid.setTextMatrix(r, 1, QString::fromLatin1(l.vatCode));
            grid.setTextMatrix(r, 2, QString::fromLatin1(l.allowPrice));
            ++r;
        }
        part.setGrid(&grid);
    }
    int col(const char* key) const { return grid.colIndex(QString::fromLatin1(key)); }
    FlexGrid grid;
    clsSalesOrderLines part;
};

TEST(SalesOrderParts, LinesShareAVATCodeOnlyOverTheLinesWithAQuantity)
{
    const struct {
        const char* name;
        std::initializer_list<LinesGrid::Line> lines;
        const char* code;
    } cases[] = {
        {"one code", {{"1", "S", "0"}, {"2", "S", "0"}}, "S"},
        {"a line of no quantity does not count", {{"1", "S", "0"}, {"0", "Z", "0"}, {"", "E", "0"}}, "S"},
        {"two codes", {{"1", "S", "0"}, {"3", "Z", "0"}}, ""},
        {"no line with a quantity", {{"0", "S", "0"}}, ""},
    };
    for (const auto& c : cases) {
        LinesGrid g(c.lines);
        EXPECT_EQ(g.part.fillerRow(), int(c.lines.size()) + 1) << c.name;
        EXPECT_EQ(g.part.commonVATCode(), QString::fromLatin1(c.code)) << c.name;
    }
}

TEST(SalesOrderParts, OnlyQuantityDiscountCommentAndAnAllowedPriceAreEdited)
{
    LinesGrid g({{"1", "S", "1"}, {"1", "S", "0"}});
    const struct {
        int row;
        const char* key;
        bool editable;
    } cases[] = {
        {1, "Ordered_Qty", true},     {1, "Discount", true},     {1, "Comments", true},
        {1, "Unit_Price_Net", true},  {2, "Unit_Price_Net", false}, {1, "Product_Name", false},
        {3, "Ordered_Qty", false}, // the filler row
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.part.isCellEditable(c.row, g.col(c.key)), c.editable) << c.row << " " << c.key;
    g.grid.setColHidden(g.col("Discount"), true);
    EXPECT_FALSE(g.part.isCellEditable(1, g.col("Discount")));
}

TEST(SalesOrderParts, FreightIsTheFirstBandThatHoldsTheWeight)
{
    clsSalesOrderLines lines;
    EXPECT_EQ(lines.bandFreight(Money::fromInt(5), true), Money()); // no bands read
    auto bands = std::make_shared<ado::Recordset>();
    bands->Fields().Append(QStringLiteral("Weight"), ado::adNumeric);
    bands->Fields().Append(QStringLiteral("Freight_Cost_Internal"), ado::adNumeric);
    bands->Fields().Append(QStringLiteral("Freight_Cost_Export"), ado::adNumeric);
    bands->Open();
    const struct {
        int weight;
        std::optional<int> internal, exportCost;
    } rows[] = {{10, 4, 9}, {50, 7, std::nullopt}};
    for (const auto& b : rows) {
        bands->AddNew();
        bands->Fields(QStringLiteral("Weight")).setValue(Money::fromInt(b.weight).toVariant());
        if (b.internal)
            bands->Fields(QStringLiteral("Freight_Cost_Internal")).setValue(Money::fromInt(*b.internal).toVariant());
        if (b.exportCost)
            bands->Fields(QStringLiteral("Freight_Cost_Export")).setValue(Money::fromInt(*b.exportCost).toVariant());
        bands->Update();
    }
    lines.setFreightCharges(bands);
    const struct {
        const char* weight;
        bool internal;
        int freight;
    } cases[] = {
        {"0.5", true, 4}, {"10", true, 4}, {"10.0001", true, 7}, {"10", false, 9},
        {"20", false, 0}, // a Null export cost is no freight
        {"50.5", true, 0}, // above the highest band
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines.bandFreight(Money::fromString(QString::fromLatin1(c.weight)), c.internal), Money::fromInt(c.freight))
            << c.weight << (c.internal ? " internal" : " export");
}

TEST(SalesOrderParts, CustomerStateWithoutARecordAnswersNothing)
{
    clsSalesOrderCustomer customer;
    EXPECT_FALSE(customer.hasRow());
    EXPECT_FALSE(customer.onHold());
    EXPECT_TRUE(customer.creditLimit().isNull());
    EXPECT_EQ(customer.invoiceCopies(), 0);
    EXPECT_EQ(customer.priceBand(), QString());
    EXPECT_FALSE(customer.allowsAutoEmails());
    Money balance = Money::fromInt(1);
    EXPECT_FALSE(customer.balance(balance)); // no query: no balance, never 0
    EXPECT_EQ(balance, Money::fromInt(1));
}

TEST(SalesOrderParts, ASaveGivesUpOnlyTheNumbersItDrew)
{
    clsSalesOrderSave save;
    save.setOrderNumber(QStringLiteral("26000001"));
    save.setOrderSubId(2);
    save.setInvoiceNumber(QStringLiteral("900001"));
    // A stored, invoiced delivery draws nothing.
    EXPECT_FALSE(save.drawNumbers(true));
    save.forgetDrawnNumbers();
    EXPECT_EQ(save.orderNumber(), QStringLiteral("26000001"));
    EXPECT_EQ(save.invoiceNumber(), QStringLiteral("900001"));
    // A stored delivery that is not completed draws no invoice number either.
    save.setInvoiceNumber(QString());
    EXPECT_FALSE(save.drawNumbers(false));
    save.forgetDrawnNumbers();
    EXPECT_EQ(save.orderNumber(), QStringLiteral("26000001"));
    EXPECT_EQ(save.orderSubId(), 2);
    // A delivery not numbered yet is the first.
    save.setOrderSubId(0);
    save.numberFirstDelivery();
    EXPECT_EQ(save.orderSubId(), 1);
}

} // namespace
