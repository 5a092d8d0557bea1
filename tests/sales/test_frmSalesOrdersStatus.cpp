// The sales order's status page, the page checks and the rows the save writes.

#include "SalesLines.h"
#include "SalesSession.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublicQLA.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modGraphics.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace salestest;

// The backend parameter goes into each SalesSession, so the tests below run against the chosen
// database and may not rely on anything particular to one of them.
class SalesStatus : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesStatus);

// Cell colours come out of the grid as QColor, so the module's own colour type has to be converted
// before the two can be compared.
QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }

// The texts of a status grid column, every row (the grid has no fixed row).
QStringList statusTexts(const FlexGrid& fg, const char* key)
{
    // Starting at fixedRows() rather than 0 keeps the helper right for a grid that does have
    // header rows.
    QStringList t;
    for (int r = fg.fixedRows(); r < fg.rows(); ++r)
        t << fg.textMatrix(r, fg.colIndex(QString::fromLatin1(key)));
    return t;
}
// The ids are compared as cell texts, so "-100" and "0" are strings here and their order is the
// order of the rows.
QStringList ids(const FlexGrid& fg) { return statusTexts(fg, "Id"); }

TEST_P(SalesStatus, TheListMarksTheStoredAndTheChosenStatus)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toStatusPage(w);
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    FlexGrid& fg = *w.fgOrderStatus;
    EXPECT_EQ(ids(fg), (QStringList{"-100", "0", "5", "10", "20", "100"}));
    EXPECT_EQ(statusTexts(fg, "Name"),
              (QStringList{"Cancelled", "Draft", "Quotation", "On Hold", "In Picking", "Completed"}));
    // A new order is stored as Draft, which is also the chosen row.
    EXPECT_EQ(w.GetOrderStatus_Original(), 0);
    EXPECT_EQ(w.GetOrderStatus_Current(), 0);
    // Rows are found by status id and kept for the whole test, which relies on a new choice
    // restyling the rows without reordering them.
    const int draft = statusRow(fg, 0), cancelled = statusRow(fg, -100), completed = statusRow(fg, 100);
    EXPECT_EQ(fg.textMatrix(draft, 0), QStringLiteral("4"));
    EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, draft, 1).value<QColor>(), colour(modGraphics::GetColourPaleHighlight()));

    // Choosing 100 while 0 is stored puts the two marks on different rows, so that their styles
    // can be told apart.
    choose(w, 100);
    EXPECT_EQ(w.GetOrderStatus_Current(), 100);
    // Both marked rows carry the same text in column 0. What separates them is the back colour and
    // the size of that cell, 11 for the chosen row against 9 for the stored one.
    const struct {
        int row;
        const char* mark;
        QColor back, fore;
        int size;
    } marks[] = {
        {completed, "4", colour(modGraphics::GetColourPaleHighlight()), fg.foreColor(), 11}, // chosen
        {draft, "4", colour(modGraphics::ColourLightGreen()), fg.foreColor(), 9},           // stored
        {cancelled, "", fg.backColor(), QColor(255, 0, 0), 9},                               // negative
        {statusRow(fg, 5), "", fg.backColor(), fg.foreColor(), 9},
    };
    // The mark and its size are read from column 0, the colours from column 1. The row number is
    // streamed so that a failure names the entry.
    for (const auto& m : marks) {
        EXPECT_EQ(fg.textMatrix(m.row, 0), QString::fromLatin1(m.mark)) << m.row;
        EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, m.row, 1).value<QColor>(), m.back) << m.row;
        EXPECT_EQ(fg.cell(FlexGrid::CellFontSize, m.row, 0).toInt(), m.size) << m.row;
        // The chosen row's text colour is not compared, so the fore value in its table entry has
        // no effect.
        if (m.row != completed) {
            EXPECT_EQ(fg.cell(FlexGrid::CellForeColor, m.row, 1).value<QColor>(), m.fore) << m.row;
        }
    }
    // Moving on clears the old row's highlight.
    choose(w, 5);
    // Completed is now neither stored (0) nor chosen (5), so it loses the mark as well as the back
    // colour.
    EXPECT_EQ(fg.textMatrix(completed, 0), QString());
    EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, completed, 1).value<QColor>(), fg.backColor());
    // Choosing a status only restyles the list; questions wait until the page is validated.
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesStatus, WithoutPickingThereIsNoInPickingRow)
{
    SalesSession s(GetParam());
    // The switch has to be off before the window is built, and the cache is cleared so that a
    // recordset read earlier cannot bring the old setting back.
    setSwitch(s.db(), "Picking Enabled", 0);
    modGetRS::ClearRecordsetCache();
    frmSalesOrders w;
    toStatusPage(w);
    EXPECT_EQ(ids(*w.fgOrderStatus), (QStringList{"-100", "0", "5", "10", "100"}));
}

TEST_P(SalesStatus, TheMessageSaysWhatTheChangeDoes)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toStatusPage(w);
    // The text follows from comparing chosen with stored. 0 to 100 is higher and progresses, 5 to
    // 5 remains, 20 to 5 is lower and refused. Cancelling has a text of its own although -100 is
    // also lower than 0. Only On Hold (10) shows the review date.
    const struct {
        int stored, chosen;
        const char* text;
        modGraphics::Colour fore;
        bool reviewDate;
    } cases[] = {
        {0, 100, "This Order will progress to:  Completed", modGraphics::RGB(0, 160, 0), false},
        {0, 10, "This Order will progress to:  On Hold", modGraphics::RGB(0, 160, 0), true},
        {0, -100, "This Order will be Cancelled!", modGraphics::RGB(230, 0, 0), false},
        {5, 5, "The Order will remain:  Quotation", modGraphics::SystemColour(18), false},
        {20, 5, "The Order may not return to an earlier stage.", modGraphics::RGB(230, 0, 0), false},
    };
    for (const auto& c : cases) {
        // The order matters: SelectOrderSubStatus makes the stored status the chosen one, so
        // calling it after choose() would undo the choice.
        SalesOrderTestAccess(w).setStoredStatus(c.stored);
        w.SelectOrderSubStatus();
        choose(w, c.chosen);
        // The message appears in several labels, and each of them must carry the same text and
        // colour.
        for (ZqLabel* l : w.zqlblOrderStatus) {
            EXPECT_EQ(l->Caption(), QString::fromLatin1(c.text)) << c.stored << " " << c.chosen;
            EXPECT_EQ(l->ForeColor(), c.fore) << c.stored << " " << c.chosen;
        }
        // isVisibleTo asks whether the frame would show if its parent did, so the result does not
        // depend on the window being on screen.
        EXPECT_EQ(w.fraReviewDate->isVisibleTo(w.fraxOrderStatus), c.reviewDate) << c.chosen;
    }
    // The stored status carries the green mark after the selection.
    SalesOrderTestAccess(w).setStoredStatus(5);
    // The last case left 20 stored and 5 chosen. With 5 stored and selected again, Draft is
    // neither of the two and must have no mark.
    w.SelectOrderSubStatus();
    EXPECT_EQ(w.GetOrderStatus_Current(), 5);
    EXPECT_EQ(w.fgOrderStatus->textMatrix(statusRow(*w.fgOrderStatus, 0), 0), QString());
}

TEST_P(SalesStatus, TheCustomerAndDeliveryPagesCheckAndKeepARefusedSave)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    // Nothing is filled in yet, and the customer is checked before the P.O. reference. The second
    // call has a customer and so gets as far as the reference, which gives one prompt for each
    // refusal.
    EXPECT_FALSE(w.ValidateOrderPage(QStringLiteral("OrderWho")));
    userChooses(w.zqddCustomer, QStringLiteral("Account"), HansaNoAddresses);
    EXPECT_FALSE(w.ValidateOrderPage(QStringLiteral("OrderWho")));
    EXPECT_EQ(prompts(s), (QStringList{"Customer is required.", "P.O. Reference required or set to be blank."}));
    s.answerer.asked.clear();
    // "No P.O. Reference" passes; no order method given becomes 999.
    w.optPORefBlank->setChecked(true);
    w.zqddOrderMethod->setBoundValue(QVariant());
    EXPECT_TRUE(w.ValidateOrderPage(QStringLiteral("OrderWho")));
    EXPECT_EQ(w.zqddOrderMethod->BoundValue().toInt(), 999);
    // The default must reach the order's record and not just the dropdown: a page that passes also
    // writes its values through dbsOrder.
    EXPECT_EQ(w.dbsOrder->Recordset()->Fields(QStringLiteral("Order_Method")).Value().toInt(), 999);
    // The value is trimmed because a fixed-width column may return the account padded with blanks.
    EXPECT_EQ(w.dbsOrder->Recordset()->Fields(QStringLiteral("Account")).Value().toString().trimmed(), HansaNoAddresses);
    EXPECT_TRUE(s.answerer.asked.empty());

    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhere"));
    EXPECT_TRUE(w.ValidateOrderPage(QStringLiteral("OrderWhere")));
    // The page passed just before with the warehouse it came with, so clearing that one value is
    // what makes it fail.
    w.zqddWarehouse->setBoundValue(QVariant());
    EXPECT_FALSE(w.ValidateOrderPage(QStringLiteral("OrderWhere")));
    EXPECT_EQ(prompts(s), (QStringList{"Warehouse is required."}));

    // A row that refuses the values keeps the page.
    w.zqddWarehouse->setListIndex(0);
    // The handler cancels each value on its way to the row. The warehouse is valid again, so the
    // refusal can only come from the save. The delivery page writes through dbsOrderSub and the
    // customer page through dbsOrder, which is why each needs its own handler.
    QObject::connect(w.dbsOrderSub, &DataBindingSource::DataSaveToSource, &w,
                     [](const QString&, QVariant&, bool& cancel) { cancel = true; });
    EXPECT_FALSE(w.ValidateOrderPage(QStringLiteral("OrderWhere")));
    QObject::connect(w.dbsOrder, &DataBindingSource::DataSaveToSource, &w,
                     [](const QString&, QVariant&, bool& cancel) { cancel = true; });
    EXPECT_FALSE(w.ValidateOrderPage(QStringLiteral("OrderWho")));
}

TEST_P(SalesStatus, TheProductsPageChecksEveryLine)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    const QString what = QStringLiteral("OrderWhat");
    EXPECT_FALSE(w.ValidateOrderPage(what));
    // addLine returns the grid row of the new line, which the later steps use to correct single
    // cells.
    const int priced = addLine(w, QStringLiteral("PAP-A4-80"),
                               {{"Ordered_Qty", "0"}, {"Unit_Price_Net", "4.96"}, {"VAT_Code", "01"}, {"VAT_Rate", "19"}});
    EXPECT_FALSE(w.ValidateOrderPage(what)); // all quantities 0
    // This line has a quantity but no net price. The first line has a price but a quantity of 0,
    // so it does not count as an order line.
    const int unpriced = addLine(w, QStringLiteral("PEN-FOUNT"), {{"Ordered_Qty", "1"}, {"VAT_Code", "01"}});
    EXPECT_FALSE(w.ValidateOrderPage(what));
    // The refusal also moves the grid's current cell to the missing price, so the user lands where
    // the entry is needed.
    EXPECT_EQ(w.fgProductsOrdered->row(), unpriced);
    EXPECT_EQ(w.fgProductsOrdered->col(), w.fgProductsOrdered->colIndex(QStringLiteral("Unit_Price_Net")));
    w.fgProductsOrdered->setTextMatrix(unpriced, w.fgProductsOrdered->colIndex(QStringLiteral("Unit_Price_Net")),
                                       QStringLiteral("12.90"));
    // Freight without a freight revenue account (read again from the database).
    sql(s, QStringLiteral("UPDATE %1 SET Freight_Revenue_Account = NULL WHERE Company = '001'"), "KVN.Control");
    // The missing account matters only while freight is charged. A cost of 5 triggers the check,
    // and setting it back to zero clears the way for the VAT check that follows.
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromInt(5)));
    EXPECT_FALSE(w.ValidateOrderPage(what));
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money()));
    // Codes 01 and 02 with no mixed-rate code.
    sql(s, QStringLiteral("UPDATE %1 SET VAT_CODE_MIXED_INLAND = NULL WHERE Company = '001'"), "KVN.Control");
    w.fgProductsOrdered->setTextMatrix(unpriced, w.fgProductsOrdered->colIndex(QStringLiteral("VAT_Code")),
                                       QStringLiteral("02"));
    // With quantity 3 the first line is really ordered, so codes 01 and 02 now both stand on lines
    // that count.
    w.fgProductsOrdered->setTextMatrix(priced, w.fgProductsOrdered->colIndex(QStringLiteral("Ordered_Qty")),
                                       QStringLiteral("3"));
    EXPECT_FALSE(w.ValidateOrderPage(what));
    // There is one prompt for each of the five refusals. The first two are alike because an empty
    // page and a page with only zero quantities are treated the same.
    EXPECT_EQ(prompts(s), (QStringList{"You must enter at least one Order line.", "You must enter at least one Order line.",
                                       "Price is required.",
                                       "Freight - Revenue Account is required. (Control Parameters).",
                                       "Mixed Rate VAT code has not been defined."}));
    // One code passes and the lines are rebuilt (the filler row never asked for a price).
    w.fgProductsOrdered->setTextMatrix(unpriced, w.fgProductsOrdered->colIndex(QStringLiteral("VAT_Code")),
                                       QStringLiteral("01"));
    s.answerer.asked.clear();
    EXPECT_TRUE(w.ValidateOrderPage(what));
    EXPECT_TRUE(s.answerer.asked.empty());
    // Both products now have quantities, so two rows are written; the filler row of the grid adds
    // none.
    EXPECT_EQ(w.mrsOrderSubLines->RecordCount(), 2);
}

// The status page's checks in their order, answered by the script.
TEST_P(SalesStatus, TheStatusPageChecksInOrder)
{
    SalesSession s(GetParam());
    ScriptedOrderWindow w; // the other pages pass
    toStatusPage(w);
    const QString status = QStringLiteral("OrderStatus");
    // Runs one case from a clean start: earlier prompts are dropped, the answers are loaded, the
    // stored status is set and selected, and only then is the new status chosen. Dates and
    // database changes are not reset, so later cases build on earlier ones.
    auto check = [&](int stored, int chosen, std::deque<int> answers) {
        s.answerer.asked.clear();
        s.answerer.answers = std::move(answers);
        SalesOrderTestAccess(w).setStoredStatus(stored);
        w.SelectOrderSubStatus();
        choose(w, chosen);
        // The qualified name calls the base class's check directly, past any override in
        // ScriptedOrderWindow; otherwise the test could meet the scripted result instead of the
        // real one.
        return w.frmSalesOrders::ValidateOrderPage(status);
    };
    const QDate today = QDate::currentDate();
    // Cancel: the question only; No keeps the page.
    EXPECT_FALSE(check(0, -100, {MessageRoutine::No}));
    EXPECT_EQ(prompts(s), (QStringList{"Are you sure you want to Cancel this Order?"}));
    EXPECT_TRUE(check(0, -100, {MessageRoutine::Yes}));
    // -100 is lower than the stored 0, yet the earlier-stage message does not follow: a confirmed
    // cancellation ends the checks.
    EXPECT_EQ(prompts(s).size(), 1);
    // A lower status.
    EXPECT_FALSE(check(10, 5, {}));
    EXPECT_EQ(prompts(s), (QStringList{"The Order may not return to an earlier stage."}));
    // On Hold needs a review date.
    EXPECT_FALSE(check(0, 10, {}));
    EXPECT_EQ(prompts(s), (QStringList{"Review Date is required."}));
    // The date stays in the control for the rest of the test; the same goes for the despatch date
    // set further down, which lets the stock count cases get past the date check.
    w.c1dReviewDate->setValue(QDateTime(today.addDays(7), QTime(0, 0)));
    EXPECT_TRUE(check(0, 10, {}));
    // In Picking needs a despatch date.
    EXPECT_FALSE(check(0, 20, {}));
    EXPECT_EQ(prompts(s), (QStringList{"Despatch Date is required."}));
    w.c1dDespatchDate->setValue(QDateTime(today, QTime(0, 0)));
    EXPECT_TRUE(check(0, 20, {}));
    // 20 to 20 informs and passes.
    EXPECT_TRUE(check(20, 20, {}));
    // This one is an ASSERT because the next line reads the first prompt, which must exist.
    ASSERT_EQ(prompts(s).size(), 1);
    EXPECT_EQ(prompts(s)[0], QStringLiteral("The Order will remain \"In Picking\".\r\n\r\nNo new Pick List will be produced."));
    // Skipping In Picking asks; Cancel keeps the page.
    const QString skip = QStringLiteral(
        "Are you sure you want to progress this Order from \"Draft\" to \"Completed\" and skip the \"In Picking\"  stage?");
    // This question is answered with OK or Cancel, unlike the cancellation, which takes Yes or No.
    EXPECT_FALSE(check(0, 100, {MessageRoutine::Cancel}));
    EXPECT_EQ(prompts(s), (QStringList{skip}));
    EXPECT_TRUE(check(0, 100, {MessageRoutine::OK}));

    // A stock count of another warehouse does not block; of the order's does.
    const int warehouse = w.zqddWarehouse->BoundValue().toInt();
    // Passing "%1" as the first argument puts that placeholder back, so that only %2 is filled
    // here and sql() can still insert the table name. With warehouse 1, for example, the count
    // would be set for warehouse 2.
    sql(s, QStringLiteral("UPDATE %1 SET Stock_Count_Status = 1, Stock_Count_Id = %2 WHERE Company = '001'")
               .arg(QStringLiteral("%1"), QString::number(warehouse + 1)),
        "KVN.Control");
    EXPECT_TRUE(check(5, 20, {}));
    // The count now belongs to the order's own warehouse, while Stock_Count_Status is still 1 from
    // the statement before.
    sql(s, QStringLiteral("UPDATE %1 SET Stock_Count_Id = %2 WHERE Company = '001'").arg(QStringLiteral("%1"), QString::number(warehouse)),
        "KVN.Control");
    EXPECT_FALSE(check(5, 20, {}));
    EXPECT_EQ(prompts(s), (QStringList{"A Stock Count is in progress.  Orders cannot be sent to the Warehouse."}));
    // An order already In Picking gets a different text from one on its way there (5 to 20),
    // although the same stock count blocks both.
    EXPECT_FALSE(check(20, 20, {}));
    EXPECT_EQ(prompts(s), (QStringList{"This Order may not be updated whilst a Stock Count is in progress."}));
    // Cancelling runs no stock-count check.
    EXPECT_TRUE(check(20, -100, {MessageRoutine::Yes}));
}

TEST_P(SalesStatus, TheDatesRefusePastDatesByTheirRules)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toStatusPage(w);
    // The date is written in the control's own format, because setText takes it as typed text.
    const QString yesterday = TDBDate::FormatDate(QDate::currentDate().addDays(-1), w.c1dDespatchDate->Format());
    bool cancel = false;
    w.c1dDespatchDate->setText(yesterday);
    // A past despatch date is a question the user may overrule: Cancel refuses the date, OK
    // accepts it.
    s.answerer.answers = {MessageRoutine::Cancel};
    w.c1dDespatchDate_Validate(cancel);
    EXPECT_TRUE(cancel);
    s.answerer.answers = {MessageRoutine::OK};
    // The flag still holds true from the call before, so the handler has to set it to false itself
    // and not merely leave it alone.
    w.c1dDespatchDate_Validate(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(prompts(s), (QStringList{"Date is in the past.", "Date is in the past."}));
    s.answerer.asked.clear();
    // System Type 1 takes past despatch dates without a question.
    sql(s, QStringLiteral("UPDATE %1 SET Value = 1 WHERE Company = '001' AND Property = 'System Type'"), "KVN.Application");
    // The control still holds yesterday's date and the window was open before the setting changed,
    // so the handler must look the setting up at each call.
    w.c1dDespatchDate_Validate(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(s.answerer.asked.empty());

    // A past review date is refused outright, with no answer to overrule it, while an empty one
    // passes here. Whether a date is required is decided when the page is validated.
    w.c1dReviewDate->setText(yesterday);
    w.c1dReviewDate_Validate(cancel);
    EXPECT_TRUE(cancel);
    w.c1dReviewDate->setText(QString());
    w.c1dReviewDate_Validate(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(prompts(s), (QStringList{"Date cannot be in the past."}));
    // While its calendar is open the earliest date is today.
    w.c1dReviewDate_DropDownOpen(cancel);
    EXPECT_EQ(w.c1dReviewDate->MinDate().toDate(), QDate::currentDate());
}

// Line numbers by product code as the catalogue sorts them.
TEST_P(SalesStatus, TheLinesAreRebuiltAndNumbered)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    // These two codes show which sort order is used: as plain text "10" would come before "9", but
    // the rows below expect 9 first.
    addProduct(s.db(), QStringLiteral("10"), QStringLiteral("Ten"));
    addProduct(s.db(), QStringLiteral("9"), QStringLiteral("Nine"));
    // The table holds a line with quantity 0, which must be dropped, and one product entered twice
    // with different comments, which must stay two lines.
    const struct {
        const char* code;
        const char* qty;
        const char* comment;
    } lines[] = {{"PAP-A4-80", "1", "first"}, {"10", "2", ""}, {"DSK-TRAY", "0", ""}, {"9", "3", ""},
                 {"PAP-A4-80", "4", "lower"}};
    for (const auto& l : lines)
        addLine(w, QString::fromLatin1(l.code),
                {{"Ordered_Qty", l.qty}, {"Unit_Price_Net", "1"}, {"VAT_Code", "01"}, {"VAT_Rate", "19"},
                 {"Comments", l.comment}});
    w.SaveOrder_Lines();
    // The grid keeps the order of entry and loses only DSK-TRAY; the sorting affects the line
    // numbers alone. The last grid row is left out of the comparison.
    EXPECT_EQ(columnTexts(*w.fgProductsOrdered, QStringLiteral("Product_Code"), w.fgProductsOrdered->rows() - 1),
              (QStringList{"PAP-A4-80", "10", "9", "PAP-A4-80"}));
    QStringList rows;
    // The reference is used again after the second save, so the test relies on that save refilling
    // the same recordset.
    ado::Recordset& rs = *w.mrsOrderSubLines;
    // Sorting by line id makes the listing independent of the order in which the rows were added.
    rs.setSort(QStringLiteral("Order_Line_Id"));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(rs.Fields(QStringLiteral("Order_Line_Id")).Value().toInt())
                    .arg(rs.Fields(QStringLiteral("Product_Code")).Value().toString().trimmed(),
                         Money::fromVariant(rs.Fields(QStringLiteral("Quantity")).Value()).toPlainString(),
                         rs.Fields(QStringLiteral("Comments")).Value().isNull()
                             ? QStringLiteral("<null>")
                             : rs.Fields(QStringLiteral("Comments")).Value().toString());
    // Lines of the same product are numbered from the bottom up: "lower", entered last, gets 3 and
    // "first" gets 4. An empty comment is stored as null, not as an empty text.
    EXPECT_EQ(rows, (QStringList{"1 9 3 <null>", "2 10 2 <null>", "3 PAP-A4-80 4 lower", "4 PAP-A4-80 1 first"}));
    // Rebuilt again: the same rows, no more.
    w.SaveOrder_Lines();
    EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_P(SalesStatus, InvoiceTypeByTheFirstMatchingRow)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    // One goods line and one service line give a mixed order; the cases switch the first one
    // through its Is_Service cell.
    const int line = addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "1"}, {"Is_Service", "0"}});
    const int service = addLine(w, QStringLiteral("SRV-INSTALL"), {{"Ordered_Qty", "1"}, {"Is_Service", "1"}});
    const int serviceCol = w.fgProductsOrdered->colIndex(QStringLiteral("Is_Service"));
    // Several conditions can hold at once, and the first match decides. CH to CH also has its home
    // outside the EC but gives 4, not 5. "VAT charged" has the same countries and VAT number as
    // "goods and services", yet its VAT of 1.00 gives 1 before the lines are looked at. DE999
    // gives 1 because its prefix is the home country's own.
    const struct {
        const char* name;
        const char* home;
        const char* delivery;
        const char* vat;
        const char* vatNo;
        const char* goods; // Is_Service of the goods line ("1": both lines services)
        int type;
    } cases[] = {
        {"VAT charged", "DE", "FR", "1.00", "FR123", "0", 1},
        {"home delivery outside the EC", "CH", "CH", "0", "", "0", 4},
        {"home outside the EC", "CH", "DE", "0", "DE1", "0", 5},
        {"delivery outside the EC", "DE", "US", "0", "US1", "0", 3},
        {"no VAT number", "DE", "FR", "0", "", "0", 1},
        {"home VAT number", "DE", "FR", "0", "DE999", "0", 1},
        {"goods and services", "DE", "FR", "0", "FR123", "0", 2},
        {"services only", "DE", "FR", "0", "FR123", "1", 7},
    };
    for (const auto& c : cases) {
        // The home country is changed in the database with the window open, so GetInvoiceType has
        // to read it anew for each case.
        sql(s, QStringLiteral("UPDATE %1 SET Country_Code = '%2' WHERE Company = '001'").arg(QStringLiteral("%1"), QString::fromLatin1(c.home)),
            "KVN.Control");
        w.CustomerState().setDeliveryCountry(QString::fromLatin1(c.delivery));
        w.zqnoVAT->setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(c.vat))));
        w.txtCustVATRegNo->setText(QString::fromLatin1(c.vatNo));
        w.fgProductsOrdered->setTextMatrix(line, serviceCol, QString::fromLatin1(c.goods));
        EXPECT_EQ(w.GetInvoiceType(), c.type) << c.name;
    }
    w.fgProductsOrdered->setTextMatrix(line, serviceCol, QStringLiteral("0"));
    // Everything else stays as the last case left it (DE to FR, no VAT, FR123), so removing the
    // service line is what turns the result into 6.
    w.fgProductsOrdered->removeItem(service);
    EXPECT_EQ(w.GetInvoiceType(), 6) << "goods only";
}

// Payment terms and due date by the company's rule and the chosen status;
// an unchanged due date is the one read with the row.
TEST_P(SalesStatus, PaymentTermsByRuleAndStatus)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toStatusPage(w);
    // The next line goes through this record, so the test must stop here if no customer is loaded.
    ASSERT_TRUE(w.CustomerState().record());
    const QString terms = w.CustomerState().record()->Fields(QStringLiteral("Payment_Terms")).Value().toString().trimmed();
    // The expected date is worked out from the server's clock, so a client with another date does
    // not upset the comparison.
    const QDate due = modLDX::GetDueDate(terms, modDatabase::GetServerDateTime());
    // A fixed date stands for the one read with the row, which makes it visible whether the due
    // date was recalculated or kept.
    const QDateTime read(QDate(2026, 5, 31), QTime(0, 0));
    const QString literal = QStringLiteral("Net 30 days");
    // Rule 1 shows and sets a calculated due date, except at status 5. Rule 2 shows the name of
    // the terms and leaves the date alone. Rules 0 and 7 both fall back to the literal text from
    // the Control row.
    const struct {
        int rule, status;
        QString text;
        QDateTime due;
    } cases[] = {
        {1, 0, QStringLiteral("Due Date: ") + due.toString(modAppPublic::GetQLADateFormat()), QDateTime(due, QTime(0, 0))},
        {1, 100, QStringLiteral("Due Date: ") + due.toString(modAppPublic::GetQLADateFormat()), QDateTime(due, QTime(0, 0))},
        {1, 5, literal, read}, // a quotation keeps its due date
        {2, 5, QStringLiteral("Payment Terms: ") + modLDX::GetPaymentTermsName(terms), read},
        {2, 20, QStringLiteral("Payment Terms: ") + modLDX::GetPaymentTermsName(terms), read},
        {0, 0, literal, read},
        {7, 10, literal, read},
    };
    for (const auto& c : cases) {
        sql(s, QStringLiteral("UPDATE %1 SET PAYMENT_TERMS_RULE = %2, PAYMENT_TERMS_LITERAL = 'Net 30 days' WHERE Company = '001'")
                   .arg(QStringLiteral("%1"), QString::number(c.rule)),
            "KVN.Control");
        choose(w, c.status);
        QVariant v = read;
        // The handler is called as if the row had just been read. This puts the read date back
        // before each calculation, so that a date calculated by an earlier case cannot carry over.
        w.dbsOrderSub_DataReadFromSource(QStringLiteral("Due_Date"), v, RDR_DisplayData);
        w.SetPaymentTermsAndDueDate();
        EXPECT_EQ(w.PaymentTermsText().toString(), c.text) << c.rule << " at " << c.status;
        EXPECT_EQ(w.DueDate().toDateTime(), c.due) << c.rule << " at " << c.status;
    }
}

// The note of an external order: the next id of the delivery's notes in the
// database, a blank note writes nothing.
TEST_P(SalesStatus, ANoteTakesTheNextIdOfTheDelivery)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toStatusPage(w);
    // Notes are stored under the order number, and this order has not been saved, so the test
    // supplies one.
    w.OrderSave().setOrderNumber(QStringLiteral("26000999"));
    const QString notes = s.db().tableName(QStringLiteral("KVN.Order_Sub_Notes"));
    // The existing note goes straight into the table with id 4, behind the window's back. The next
    // id can therefore be 5 only if it is looked up in the database when saving.
    s.db().exec(QStringLiteral("INSERT INTO %1 (Company, Order_Number, Order_Sub_Id, Order_Note_Type, Order_Note_Id,"
                               " date_added, Comments) VALUES ('001', '26000999', 1, 1, 4, ?, 'older')")
                    .arg(notes),
                {QDateTime::currentDateTime()});
    // Blanks alone count as an empty note.
    w.txtAddNote->setText(QStringLiteral("   "));
    w.SaveOrder_Notes();
    w.txtAddNote->setText(QStringLiteral(" Call before delivery "));
    w.SaveOrder_Notes();
    w.txtAddNote->setText(QStringLiteral("Second note"));
    w.SaveOrder_Notes();
    const QString where = QStringLiteral(" FROM %1 WHERE Order_Number = '26000999'").arg(notes);
    // Three rows are the older note and the two real ones. The ids 5 and 6 checked below also show
    // that the blank note used up no number.
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 3);
    // The text was entered with a blank at each end and is stored trimmed.
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT Comments") + where + QStringLiteral(" AND Order_Note_Id = 5")).toString(),
              QStringLiteral("Call before delivery"));
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT Comments") + where + QStringLiteral(" AND Order_Note_Id = 6")).toString(),
              QStringLiteral("Second note"));
}

// The status page of a new order going to In Picking.
TEST(SalesOrderScreenshot, StatusPage)
{
    // A plain TEST with one fixed backend, so the picture is taken once and not again for each
    // database.
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    pictureProductsPage(w);
    w.AddProductToOrder(QStringLiteral("PAP-A4-80"));
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    // In Picking needs a despatch date, and tomorrow's date raises no question about the past.
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    choose(w, 20);
    // The side bar has to settle before the picture is taken, or the result could differ from run
    // to run.
    waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-status.png")), "");
}

} // namespace
