// The line grid's layout rules and the recalculation of the purchase order
// lines, without a window.

#include "purchasing/modPurchOrderLines.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

using namespace purchlines;

// Amounts come in as text rather than as doubles, so a value such as 1.005 reaches Money without a
// binary rounding error and can be compared for equality.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The visible and editable strings hold column keys parted by single spaces, in display order,
// because the test joins the planned lists the same way and compares text. An empty editable
// string means that no column accepts typing.
struct LayoutCase {
    const char* name;
    bool nonStock;
    int status;
    bool readOnly;
    const char* visible;
    const char* editable;
    const char* valueCaption; // caption key of Ordered_Val, empty when hidden
};

class LayoutPlan : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutPlan, ShowsAndOpensTheColumnsOfItsState)
{
    const LayoutCase& c = GetParam();
    const LinesLayout plan = PlanLinesLayout(c.nonStock, c.status, c.readOnly);
    EXPECT_EQ(plan.visible.join(u' '), QString::fromLatin1(c.visible));
    EXPECT_EQ(plan.editable.join(u' '), QString::fromLatin1(c.editable));
    // Fatal, since the checks below index into order and captions. The size also completes the set
    // comparison that follows: a set drops duplicates, so a doubled key could slip through the
    // comparison alone.
    ASSERT_EQ(plan.order.size(), 15);
    EXPECT_EQ(QSet<QString>(plan.order.begin(), plan.order.end()),
              QSet<QString>(ColumnKeys().begin(), ColumnKeys().end()));
    // the shown keys lead the display order, hidden ones have no caption
    EXPECT_EQ(plan.order.mid(0, plan.visible.size()), plan.visible);
    ASSERT_EQ(plan.captions.size(), size_t(15));
    // captions runs parallel to order, so a key must be empty exactly from index visible.size()
    // on. A stock draft shows 7 columns: captions 0 to 6 are filled, 7 to 14 are empty.
    for (int i = 0; i < plan.order.size(); ++i)
        EXPECT_EQ(plan.captions[size_t(i)].key.isEmpty(), i >= plan.visible.size()) << plan.order[i].toStdString();
    const int valueAt = int(plan.order.indexOf(QStringLiteral("Ordered_Val")));
    EXPECT_EQ(plan.captions[size_t(valueAt)].key, QString::fromLatin1(c.valueCaption));
}

// A non-stock order shows the stock columns without Product_Code and Issue_Unit_Id and otherwise
// in the same order, which leaves 5 of these 7.
const char* const StockDraft = "Product_Code Supplier_Code Product_Name Issue_Unit_Id Ordered_Qty Unit_Price Ordered_Val";
const char* const NonStockDraft = "Supplier_Code Product_Name Ordered_Qty Unit_Price Ordered_Val";
// A receipt gives up price and value in favour of the quantity coming in, the quantity received
// and the quantity still to follow.
const char* const StockReceipt =
    "Product_Code Supplier_Code Product_Name Issue_Unit_Id Ordered_Qty Qty_In Received_Qty To_Follow Line_Status";
// Adjacent literals join into one string; the space that ends the first one keeps Unit_Price and
// Ordered_Val apart.
const char* const StockStored = "Product_Code Supplier_Code Product_Name Issue_Unit_Id Ordered_Qty Unit_Price "
                                "Ordered_Val Received_Qty Received_Val Line_Status";
const char* const NonStockStored =
    "Supplier_Code Product_Name Ordered_Qty Unit_Price Ordered_Val Received_Qty Received_Val Line_Status";
const char* const DraftEdits = "Product_Name Ordered_Qty Unit_Price";

// Status and mode decide together. Authorised gives the receipt columns only while the order can
// be edited; read-only, it falls back to the stored columns. Draft and Aborted share their
// columns, but only a writable draft opens any of them. The last argument turns the case name into
// the test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    KindStatusMode, LayoutPlan,
    ::testing::Values(
        LayoutCase{"StockDraft", false, Draft, false, StockDraft, DraftEdits, "Order0017"},
        LayoutCase{"StockDraftReadOnly", false, Draft, true, StockDraft, "", "Order0017"},
        LayoutCase{"StockAborted", false, Aborted, false, StockDraft, "", "Order0017"},
        LayoutCase{"NonStockDraft", true, Draft, false, NonStockDraft, DraftEdits, "Order0017"},
        LayoutCase{"NonStockAborted", true, Aborted, true, NonStockDraft, "", "Order0017"},
        LayoutCase{"StockReceipt", false, Authorised, false, StockReceipt, "Qty_In", ""},
        LayoutCase{"NonStockReceipt", true, Authorised, false,
                   "Supplier_Code Product_Name Ordered_Qty Qty_In Received_Qty To_Follow Line_Status", "Qty_In", ""},
        LayoutCase{"StockAuthorisedReadOnly", false, Authorised, true, StockStored, "", "POrder0057"},
        LayoutCase{"StockLapsed", false, Lapsed, false, StockStored, "", "POrder0057"},
        LayoutCase{"StockCompleted", false, Completed, false, StockStored, "", "POrder0057"},
        LayoutCase{"NonStockCancelled", true, Cancelled, true, NonStockStored, "", "POrder0057"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a stored order the two value columns need different captions: Ordered_Val takes POrder0057 in
// the cases above, Received_Val takes POrder0058 here.
TEST(LayoutPlan, StoredOrdersCaptionTheReceivedValueApart)
{
    const LinesLayout stored = PlanLinesLayout(false, Completed, true);
    const LinesLayout draft = PlanLinesLayout(false, Draft, false);
    EXPECT_EQ(stored.captions[size_t(stored.order.indexOf(QStringLiteral("Received_Val")))].key,
              QStringLiteral("POrder0058"));
    EXPECT_EQ(draft.captions[size_t(draft.order.indexOf(QStringLiteral("Unit_Price")))].english,
              QStringLiteral("Price"));
}

// --- recalculation -----------------------------------------------------------------

TotalsInput receipt(bool nonStock = false)
{
    // The loaded status Authorised is what turns the calculation into a receipt, with quantities
    // to follow and line statuses. The other fields keep their defaults, which means home currency
    // and no freight.
    TotalsInput in;
    in.loadedStatus = Authorised;
    in.nonStock = nonStock;
    return in;
}

TEST(RecalcArithmetic, DraftLineValuesStayExactAndTotalsAddFreight)
{
    TotalsInput in;
    in.freight = M("12.50");
    // The four values of a line are unit price, ordered quantity, quantity coming in now and
    // quantity received before. 1.005 x 3 must stay 3.015 with its third decimal, and the freight
    // of 12.50 makes the total 15.515.
    const TotalsResult r = ComputeTotals({{M("1.005"), M("3"), {}, {}}, {M("2.25"), M("0"), {}, {}}}, in);
    ASSERT_EQ(r.lines.size(), size_t(2));
    EXPECT_TRUE(r.lines[0].writesOrderedVal);
    EXPECT_FALSE(r.lines[0].writesReceived);
    EXPECT_EQ(r.lines[0].orderedVal, M("3.015"));
    EXPECT_EQ(r.lines[1].orderedVal, M("0"));
    EXPECT_EQ(r.ordered, M("3.015"));
    EXPECT_EQ(r.orderedTotal, M("15.515"));
    EXPECT_EQ(r.orderedHome, M("15.515")); // home currency: no rounding
    EXPECT_FALSE(r.writesReceivedTotals);
    EXPECT_EQ(r.receiptStatus, Draft);
}

TEST(RecalcArithmetic, GoodsTotalIsCappedAtTheBoxMaximum)
{
    // The first line is worth 9999999.99 x 100 = 999999999, and the second takes the sum to
    // 1009999998.99, beyond the maximum. The cap applies to the sum; the line keeps its full
    // value.
    const TotalsResult r = ComputeTotals({{M("9999999.99"), M("100"), {}, {}}, {M("9999999.99"), M("1"), {}, {}}}, {});
    EXPECT_EQ(r.ordered, MaxGoodsTotal());
    EXPECT_EQ(r.lines[0].orderedVal, M("999999999"));
}

TEST(RecalcArithmetic, ForeignTotalIsConvertedAndRoundedToCents)
{
    TotalsInput in;
    in.homeCurrency = false;
    // The callback returns 10.01 x 1.1234 = 11.245234 unrounded, so the rounding to cents has to
    // come from ComputeTotals itself. orderedTotal stays in the order's own currency.
    in.toHome = [](Money m) { return m * M("1.1234"); };
    const TotalsResult r = ComputeTotals({{M("10.01"), M("1"), {}, {}}}, in);
    EXPECT_EQ(r.orderedTotal, M("10.01"));
    EXPECT_EQ(r.orderedHome, M("11.25")); // 11.245234 -> 11.25
}

TEST(RecalcArithmetic, OverReceiptFollowsNothingAndFulfils)
{
    // 3 received before plus 4 now make 7 against 5 ordered. The remainder of -2 is held at 0,
    // while the received value counts all 7 pieces: 2 x 7 = 14.
    const TotalsResult r = ComputeTotals({{M("2"), M("5"), M("4"), M("3")}}, receipt());
    EXPECT_EQ(r.lines[0].toFollow, M("0"));
    EXPECT_EQ(r.lines[0].status, LineFulfilled);
    EXPECT_EQ(r.lines[0].receivedQty, M("7"));
    EXPECT_EQ(r.lines[0].receivedVal, M("14"));
    EXPECT_EQ(r.receiptStatus, LineFulfilled);
    EXPECT_TRUE(r.goodsReceived);
    EXPECT_TRUE(r.stockReceipt);
    EXPECT_TRUE(r.postGRNI);
    EXPECT_TRUE(r.disableAllReceived);
    EXPECT_FALSE(r.somethingToFollow);
}

TEST(RecalcArithmetic, OneLineFulfilledWhileAnotherStaysOpen)
{
    TotalsInput in = receipt();
    in.freight = M("5");
    // The first line has 1 of 4 received and leaves 3 to follow; the second is complete with 2 of
    // 2. One open line is enough to keep the whole receipt unfulfilled. Received goods are 1 x 1 +
    // 3 x 2 = 7, and the freight of 5 makes 12.
    const TotalsResult r = ComputeTotals({{M("1"), M("4"), M("1"), {}}, {M("3"), M("2"), M("2"), {}}}, in);
    EXPECT_EQ(r.lines[0].status, LineUnfulfilled);
    EXPECT_EQ(r.lines[0].toFollow, M("3"));
    EXPECT_EQ(r.lines[1].status, LineFulfilled);
    EXPECT_EQ(r.receiptStatus, LineUnfulfilled);
    EXPECT_TRUE(r.somethingToFollow);
    EXPECT_EQ(r.received, M("7"));
    EXPECT_EQ(r.receivedTotal, M("12"));
}

TEST(RecalcArithmetic, ReceiptFlagsByOrderKindAndPrice)
{
    struct Case {
        const char* name;
        bool nonStock;
        const char* price;
        const char* qtyIn;
        bool goods, stock, grni;
    };
    // The flags build on each other: goods needs a quantity coming in, stock needs a stock order
    // as well, and grni also needs a price other than zero. A quantity set back to 0 clears all
    // three.
    const Case cases[] = {
        {"stock priced", false, "4", "1", true, true, true},
        {"non-stock", true, "4", "1", true, false, false},
        {"stock price 0", false, "0", "1", true, true, false},
        {"typed then set back to 0", false, "4", "0", false, false, false},
    };
    for (const Case& c : cases) {
        const TotalsResult r = ComputeTotals({{M(c.price), M("2"), M(c.qtyIn), {}}}, receipt(c.nonStock));
        EXPECT_EQ(r.goodsReceived, c.goods) << c.name;
        EXPECT_EQ(r.stockReceipt, c.stock) << c.name;
        EXPECT_EQ(r.postGRNI, c.grni) << c.name;
    }
}

TEST(RecalcArithmetic, NothingReceivedLeavesTheReceivedTotalWithoutFreight)
{
    TotalsInput in = receipt();
    // The freight joins the received total only once something has been received; otherwise this
    // order would show 9 received without any goods.
    in.freight = M("9");
    const TotalsResult r = ComputeTotals({{M("3"), M("2"), {}, {}}}, in);
    EXPECT_EQ(r.received, M("0"));
    EXPECT_EQ(r.receivedTotal, M("0"));
    EXPECT_EQ(r.receiptStatus, LineUnfulfilled);
    EXPECT_FALSE(r.disableAllReceived);
}

TEST(RecalcArithmetic, EmptyOrderKeepsTheLoadedStatusAndShowsTheFreight)
{
    // Without lines there is nothing to derive a status from, so the loaded one must come back
    // unchanged, even for Authorised, where lines would yield a fulfilled or unfulfilled status.
    for (int status : {Draft, Authorised, Completed}) {
        TotalsInput in;
        in.loadedStatus = status;
        in.freight = M("7.5");
        const TotalsResult r = ComputeTotals({}, in);
        EXPECT_EQ(r.receiptStatus, status);
        EXPECT_EQ(r.orderedTotal, M("7.5"));
        EXPECT_EQ(r.receivedTotal, M("0"));
        EXPECT_FALSE(r.goodsReceived);
    }
}

TEST(RecalcArithmetic, StoredNonAuthorisedOrderWritesReceivedButNoStatus)
{
    TotalsInput in;
    in.loadedStatus = Completed;
    // The received value comes from the stored quantity, 2 x 3 = 6, since nothing is coming in.
    // The totals and the follow-up status of a completed order are left unwritten.
    const TotalsResult r = ComputeTotals({{M("2"), M("5"), {}, M("3")}}, in);
    EXPECT_TRUE(r.lines[0].writesReceived);
    EXPECT_FALSE(r.lines[0].writesFollowStatus);
    EXPECT_FALSE(r.lines[0].writesOrderedVal);
    EXPECT_EQ(r.lines[0].receivedVal, M("6"));
    EXPECT_FALSE(r.writesReceivedTotals);
    EXPECT_EQ(r.receiptStatus, Completed);
}

TEST(RecalcArithmetic, NewOrderLimitIsInclusive)
{
    struct Case {
        const char* price;
        const char* limit;
        bool over;
    };
    // An order equal to the limit passes and one cent more does not. A limit of 0 is a real limit,
    // not the absence of one: 0.01 already exceeds it.
    const Case cases[] = {{"25000", "25000", false}, {"25000.01", "25000", true}, {"0.01", "0", true},
                          {"0", "0", false}};
    for (const Case& c : cases) {
        TotalsInput in;
        in.newOrder = true;
        in.orderLimit = M(c.limit);
        const TotalsResult r = ComputeTotals({{M(c.price), M("1"), {}, {}}}, in);
        EXPECT_TRUE(r.presetsStatus);
        EXPECT_EQ(r.overLimit, c.over) << c.price << " / " << c.limit;
    }
    // newOrder is off by default, so no status is preset here although 5 is above the limit of 1.
    TotalsInput stored;
    stored.orderLimit = M("1");
    EXPECT_FALSE(ComputeTotals({{M("5"), M("1"), {}, {}}}, stored).presetsStatus);
}

} // namespace
