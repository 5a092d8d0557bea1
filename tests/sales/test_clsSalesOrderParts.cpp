// The parts of the sales order window used on their own, without a window:
// the lines on a bare grid, the freight bands, the customer state without a
// record, the numbers a save keeps, and the save's steps over a window as
// the save sees it.

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "sales/ISalesOrderSaveWindow.h"
#include "sales/clsSalesOrderCustomer.h"
#include "sales/clsSalesOrderLines.h"
#include "sales/clsSalesOrderSave.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <deque>
#include <optional>

namespace {

// A lines grid of the columns the part reads: a header row, the lines, the filler row.
struct LinesGrid {
    // Cell texts just as they go into the grid, so a quantity can be an empty text as well as "0".
    struct Line {
        const char* qty;
        const char* vatCode;
        const char* allowPrice;
    };
    explicit LinesGrid(std::initializer_list<Line> lines)
    {
        // The first three keys must keep their places, because the loop below writes columns 0 to
        // 2 by number. The others are looked up by key and may move.
        static const char* const keys[] = {"Ordered_Qty", "VAT_Code", "Allow_Order_Price", "Unit_Price_Net",
                                           "Discount", "Comments", "Product_Name"};
        // With no fixed columns, column 0 is an ordinary data cell and can hold the quantity.
        grid.setFixedCols(0);
        grid.setFixedRows(1);
        grid.setCols(int(std::size(keys)));
        for (int c = 0; c < int(std::size(keys)); ++c)
            grid.setColKey(c, QString::fromLatin1(keys[c]));
        // One row more for the header and one for the filler, which stays empty.
        grid.setRows(int(lines.size()) + 2);
        int r = 1;
        for (const Line& l : lines) {
            grid.setTextMatrix(r, 0, QString::fromLatin1(l.qty));
            grid.setTextMatrix(r, 1, QString::fromLatin1(l.vatCode));
            grid.setTextMatrix(r, 2, QString::fromLatin1(l.allowPrice));
            ++r;
        }
        // The part gets the grid's address, not a grid of its own, so changes a test makes to the
        // grid afterwards are seen by the part.
        part.setGrid(&grid);
    }
    // Finds the column by key, so the tests do not depend on the order of the keys.
    int col(const char* key) const { return grid.colIndex(QString::fromLatin1(key)); }
    // Declared before part, so it is destroyed after the part that holds its address.
    FlexGrid grid;
    clsSalesOrderLines part;
};

// The common code is an empty text both when the codes differ and when no line has a quantity; a
// caller cannot tell the two apart from the answer.
TEST(SalesOrderParts, LinesShareAVATCodeOnlyOverTheLinesWithAQuantity)
{
    // In the second case the codes Z and E are passed over because their quantities are "0" and
    // empty, which leaves S as the one code.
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
        // The header takes row 0, so n lines fill rows 1 to n and the filler is n + 1: three lines
        // put it at row 4.
        EXPECT_EQ(g.part.fillerRow(), int(c.lines.size()) + 1) << c.name;
        EXPECT_EQ(g.part.commonVATCode(), QString::fromLatin1(c.code)) << c.name;
    }
}

// Whether a cell can be edited depends on its column, its row and, for the price, on the line's
// own Allow_Order_Price.
TEST(SalesOrderParts, OnlyQuantityDiscountCommentAndAnAllowedPriceAreEdited)
{
    // Two lines that differ in the price permission alone, so the differing price answers for rows
    // 1 and 2 can come from nothing else.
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
    // The same cell was editable in the table above. Hiding its column is enough to refuse it.
    g.grid.setColHidden(g.col("Discount"), true);
    EXPECT_FALSE(g.part.isCellEditable(1, g.col("Discount")));
}

// A band's weight is its upper limit and belongs to the band. The rows are added in rising weight,
// which the first-match rule needs.
TEST(SalesOrderParts, FreightIsTheFirstBandThatHoldsTheWeight)
{
    clsSalesOrderLines lines;
    EXPECT_EQ(lines.bandFreight(Money::fromInt(5), true), Money()); // no bands read
    // A recordset built in memory: the fields are appended before Open, and the rows are added
    // after it, with no connection involved.
    auto bands = std::make_shared<ado::Recordset>();
    bands->Fields().Append(QStringLiteral("Weight"), ado::adNumeric);
    bands->Fields().Append(QStringLiteral("Freight_Cost_Internal"), ado::adNumeric);
    bands->Fields().Append(QStringLiteral("Freight_Cost_Export"), ado::adNumeric);
    bands->Open();
    // An empty optional leaves the field unset, so the 50 band has a Null export cost rather than
    // a zero.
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
    // The bands are complete before the part receives them.
    lines.setFreightCharges(bands);
    // A weight of 10 still fits the first band and costs 4, while 10.0001 goes to the next and
    // costs 7. An export of 20 picks the 50 band, finds Null there and costs 0; it does not fall
    // back to the 9 of the band below.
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
    // Starts at 1 so that a balance wrongly set to 0 would show. A refused query must leave the
    // caller's amount as it was.
    Money balance = Money::fromInt(1);
    EXPECT_FALSE(customer.balance(balance)); // no query: no balance, never 0
    EXPECT_EQ(balance, Money::fromInt(1));
}

// forgetDrawnNumbers takes back what drawNumbers gave out. Numbers that were set from a stored
// delivery have to survive it, or a failed save would strip the order of its identity.
TEST(SalesOrderParts, ASaveGivesUpOnlyTheNumbersItDrew)
{
    // The save has no window and no database here, so these calls must come through without
    // drawing from either.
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
    // The delivery has no invoice number now, but the argument says it is not completed, so there
    // is still nothing to draw.
    EXPECT_FALSE(save.drawNumbers(false));
    save.forgetDrawnNumbers();
    EXPECT_EQ(save.orderNumber(), QStringLiteral("26000001"));
    EXPECT_EQ(save.orderSubId(), 2);
    // A delivery not numbered yet is the first.
    save.setOrderSubId(0);
    // Delivery number 0 means not numbered yet, and it becomes 1.
    save.numberFirstDelivery();
    EXPECT_EQ(save.orderSubId(), 1);
}

// A window as the save sees it, on no database: its pages answer from a
// script, and it records what the save asked of it.
class FakeSaveWindow : public ISalesOrderSaveWindow {
public:
    void trace(const QString&) const override {}
    ZqForm& form() const override { return m_form; }
    void setBusy(bool) override {}
    // Records each switch in order, so an empty list proves that the save did not touch the
    // button.
    void enableFinish(bool On) override { finish << On; }
    int EditMode() const override { return editMode; }
    bool externalOrder() const override { return false; }
    // Notes the page before answering, so the page that refuses is in the list too. With no script
    // left, a page agrees.
    bool checkPage(const QString& Page) override
    {
        checked << Page;
        // The answer is read before it is popped, and an empty queue is tested first because
        // front() on one is undefined.
        const bool answer = pageAnswers.empty() || pageAnswers.front();
        if (!pageAnswers.empty())
            pageAnswers.pop_front();
        return answer;
    }
    // Counts the call and closes nothing, so a test can go on using the window after a cancel.
    void cmdCancel_Click() override { ++cancelled; }
    void PrintDocument(int ReportId) override { documents << ReportId; }
    void afterSave(bool CloseAfterSave) override { afterSaves << CloseAfterSave; }
    int GetOrderStatus_Current() const override { return status; }
    int GetOrderStatus_Original() const override { return storedStatus; }
    QString GetOrderStatusName(int) override { return {}; }
    // Credit, customer, reference and dates answer in the save's favour, so that a refusal in
    // these tests comes from the scripted pages or the status.
    bool CheckCreditForStatus(int, int) override { return true; }
    bool customerChosen() const override { return true; }
    QString customerAccount() const override { return {}; }
    QString poReference() const override { return {}; }
    bool poReferenceBlank() const override { return true; }
    QVariant orderMethod() const override { return 999; }
    void setOrderMethod(int) override {}
    const clsSalesOrderCustomer& customer() const override { return m_customer; }
    QVariant warehouse() const override { return 1; }
    bool reviewDateEmpty() const override { return false; }
    bool despatchDateEmpty() const override { return false; }
    QString typedNote() const override { return {}; }
    // The interface asks for a changeable reference from a const method, which is why this member
    // and the sources below are mutable.
    clsSalesOrderLines& lines() const override { return m_lines; }
    Money invoiceTotal() const override { return {}; }
    Money invoiceVAT() const override { return {}; }
    Money freightCharged() const override { return {}; }
    QString GetTotalVATCode() override { return {}; }
    int CostCentreRule() const override { return 0; }
    int ProjectRule() const override { return 0; }
    QString customerCostCentre() const override { return {}; }
    DataBindingSource& headerSource() const override { return m_header; }
    DataBindingSource& deliverySource() const override { return m_delivery; }
    QString orderFormatted() const override { return {}; }
    void reportStockShortage(const QString&) override {}
    QObject* ledgerOwner() override { return nullptr; }

    // Read-only by default. The tests that call saveOrder leave it so, and the path they follow
    // writes nothing.
    int editMode = 1;
    int status = 0, storedStatus = 0;
    // Answers for the coming page checks, used up from the front.
    std::deque<bool> pageAnswers;
    QStringList checked;
    QList<bool> finish, afterSaves;
    QList<int> documents;
    int cancelled = 0;

private:
    // The form is built on this widget, so the widget must be declared first: it is constructed
    // before the form and destroyed after it.
    QWidget m_host;
    mutable ZqForm m_form{&m_host};
    clsSalesOrderCustomer m_customer;
    mutable clsSalesOrderLines m_lines;
    mutable DataBindingSource m_header, m_delivery;
};

// Reading a stored order still walks through the pages, and the close flag given to saveOrder
// arrives unchanged in afterSave.
TEST(SalesOrderParts, AReadOnlyWindowChecksEveryPageInOrderAndGoesOnWithoutWriting)
{
    FakeSaveWindow w;
    clsSalesOrderSave save;
    save.setOrderNumber(QStringLiteral("26000001"));
    // No database: a begun transaction would fail the save.
    EXPECT_TRUE(save.saveOrder(w, true));
    EXPECT_EQ(w.checked, ISalesOrderSaveWindow::Pages());
    EXPECT_EQ(w.afterSaves, QList<bool>{true});
    EXPECT_TRUE(w.finish.isEmpty());
    EXPECT_TRUE(w.documents.isEmpty());
}

TEST(SalesOrderParts, TheFirstPageThatRefusesEndsTheSave)
{
    FakeSaveWindow w;
    // The second page refuses, so the third answer stays unused and the checks end at OrderWhere.
    w.pageAnswers = {true, false, true};
    clsSalesOrderSave save;
    save.setOrderNumber(QStringLiteral("26000001"));
    EXPECT_FALSE(save.saveOrder(w, true));
    EXPECT_EQ(w.checked, (QStringList{QStringLiteral("OrderWho"), QStringLiteral("OrderWhere")}));
    EXPECT_TRUE(w.afterSaves.isEmpty());
}

// Without an order number there is nothing stored to cancel, so the save hands over to the
// window's cancel and reports false before any page is checked.
TEST(SalesOrderParts, ANewOrderSetToCancelledIsCancelledNotSaved)
{
    FakeSaveWindow w;
    w.status = -100;
    clsSalesOrderSave save;
    EXPECT_FALSE(save.saveOrder(w, true));
    EXPECT_EQ(w.cancelled, 1);
    EXPECT_TRUE(w.checked.isEmpty());
    // Once numbered, a cancelled order is checked and saved.
    save.setOrderNumber(QStringLiteral("26000001"));
    // The count stays at 1 from the first call, which shows that this save did not take the cancel
    // path again.
    EXPECT_TRUE(save.saveOrder(w, false));
    EXPECT_EQ(w.cancelled, 1);
    EXPECT_EQ(w.checked, ISalesOrderSaveWindow::Pages());
}

// In these cases the check is due when the new status is 20 or 100 and the previous one was below
// 20. From 20 to 100 the delivery has passed that point already.
TEST(SalesOrderParts, StockIsCheckedWhenTheDeliveryFirstGoesToTheWarehouse)
{
    const struct {
        int next, previous;
        bool checked;
    } cases[] = {
        {20, 0, true},    {20, 10, true},   {20, 20, false}, {100, 0, true}, {100, 5, true},
        {100, 10, true},  {100, 20, false}, {5, 0, false},   {10, 5, false}, {-100, 20, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsSalesOrderSave::stockCheckNeeded(c.next, c.previous), c.checked) << c.next << " after " << c.previous;
    // Going from 100 to 100 is an error, not a plain no. ADD_FAILURE is reached only if the call
    // returns instead of throwing.
    try {
        clsSalesOrderSave::stockCheckNeeded(100, 100);
        ADD_FAILURE() << "a completion after a completion raises";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Unable to write Stock entries. New Order Status: 100   Previous Status: 100"));
    }
}

// The answer depends on both statuses: 20 yields document 5 on first reaching it, but 5 yields
// document 1 even when the status has not changed. The order in the list counts, since the lists
// are compared element by element.
TEST(SalesOrderParts, TheDocumentsOfAStatusChange)
{
    const struct {
        int next, previous;
        QList<int> documents;
    } cases[] = {
        {20, 0, {5}}, {20, 10, {5}}, {20, 20, {}}, {5, 0, {1}}, {5, 5, {1}},
        {100, 20, {1, 2}}, {100, 0, {1, 2}}, {0, 0, {}}, {10, 5, {}}, {-100, 20, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsSalesOrderSave::documentsAfterSave(c.next, c.previous), c.documents) << c.next << " after " << c.previous;
}

} // namespace
