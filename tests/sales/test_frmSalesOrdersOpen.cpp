// Opening a stored delivery in the sales order window: the edit mode the
// stored status leaves, captions and side bar, the external-order fields
// and notes, the lines grid, the load check on activation, the close
// questions of an opened order, a delivery that cannot be loaded, and how
// callers find an opened window.

#include "FakeWindow.h"
#include "FakeDocumentForms.h"
#include "HistoryGenerator.h"
#include "Screenshot.h"
#include "SalesPages.h"
#include "SalesSave.h"
#include "SalesSession.h"
#include "StoredOrder.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using salestest::SalesSession;
using salestest::ScriptedOrderWindow;
using salestest::setSwitch;
using salestest::settle;
using salestest::taskState;

// Parameter fixture that runs each TEST_P below once per database backend. A test starts its own
// SalesSession, stores an order, doctors single columns with SQL, and only then opens a window,
// because the window reads the rows while opening. Messages land in the session's answerer, so an
// empty asked list proves that nothing was reported. Windows that unload themselves are made on
// the heap and watched through a QPointer; the others live on the stack of one loop pass, so no
// window state carries over to the next case.
class OpenStoredOrder : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(OpenStoredOrder);

const QString& Order = salestest::StoredOrderNumber;
const QString& Formatted = salestest::StoredOrderFormatted;

QString table(SalesSession& s, const char* name) { return salestest::kvn(s, name); }

// Changes one column of one delivery row directly in the table. The column name goes into the SQL
// text because a placeholder cannot stand for an identifier, while the value and the keys are
// bound. Call it before the window opens, since an opened window holds the row it has already
// read.
void setDelivery(SalesSession& s, const char* column, const QVariant& value, const QString& order = Order, int sub = 1)
{
    s.db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Company = '001' AND Order_Number = ? AND Order_Sub_Id = ?")
                    .arg(table(s, "Order_Sub"), QLatin1String(column)),
                {value, order, sub});
}

// Same as setDelivery for the order header. There is no sub id in the condition, so the change
// holds for the order whichever delivery is opened.
void setHeader(SalesSession& s, const char* column, const QVariant& value)
{
    s.db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Company = '001' AND Order_Number = ?")
                    .arg(table(s, "Orders"), QLatin1String(column)),
                {value, Order});
}

// Looks the column up by its key, so the tests do not depend on the order of the grid columns. Row
// 0 is the header; the first order line is row 1.
QString cell(frmSalesOrders& w, int row, const char* key)
{
    return w.fgProductsOrdered->textMatrix(row, w.fgProductsOrdered->colIndex(QString::fromLatin1(key)));
}

// Enabled and not locked (EnableControl locks a dropdown read-only).
bool changeable(QWidget* control) { return control->isEnabled() && !control->property("ReadOnly").toBool(); }

// An order with three lines gives a grid of five rows, and 5 - 2 = 3.
int lineCount(frmSalesOrders& w) { return w.fgProductsOrdered->rows() - 2; } // header and filler rows

TEST_P(OpenStoredOrder, StatusAndModeTable)
{
    // The order is stored as completed, but each case overwrites the status before it opens its
    // window, so the 100 here only serves as a starting point.
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    setDelivery(s, "Invoice_Number", QStringLiteral("004711"));
    struct Case {
        int status;
        const char* name;
        int mode;
        int finalMode;
        bool warehouseEnabled;
    };
    // Mode is what the caller asks for, finalMode what the window settles on. Asking for 0 on a
    // cancelled (-100) or completed (100) delivery ends in 1, while asking for 1 stays 1 at any
    // listed status. Status 20 is the case in between: the window stays in mode 0, yet the
    // warehouse can no longer be changed.
    const Case cases[] = {
        {-100, "Cancelled", 0, 1, false}, {0, "Draft", 0, 0, true},    {5, "Quotation", 0, 0, true},
        {10, "On Hold", 0, 0, true},      {20, "In Picking", 0, 0, false}, {100, "Completed", 0, 1, false},
        {-100, "Cancelled", 1, 1, false}, {0, "Draft", 1, 1, false},   {5, "Quotation", 1, 1, false},
        {10, "On Hold", 1, 1, false},     {20, "In Picking", 1, 1, false}, {100, "Completed", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " mode " << c.mode);
        setDelivery(s, "Order_Sub_Status", c.status);
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(Order, 1, c.mode));
        const bool readOnly = c.finalMode == 1;
        EXPECT_EQ(w.EditMode(), c.finalMode);
        EXPECT_EQ(changeable(w.zqddWarehouse), c.warehouseEnabled);
        EXPECT_EQ(w.OrderNumber(), Order);
        EXPECT_EQ(w.OrderSubId(), 1);
        EXPECT_EQ(w.InvoiceNumber(), QStringLiteral("004711"));
        EXPECT_EQ(w.OrderFormatted(), Formatted);
        // The invoice number is stored in every case and InvoiceNumber() returns it each time, but
        // the caption names it only when the final mode is read-only. A draft opened in mode 0
        // therefore ends after the formatted order number, and the same draft opened in mode 1 has
        // the invoice number appended.
        QString left = QStringLiteral("Sales Order - ") + QLatin1String(c.name) + QStringLiteral(", ") + Formatted;
        if (readOnly)
            left += QStringLiteral(" (Invoice No. 004711)");
        EXPECT_EQ(w.LDXFormHeader->CaptionLeft(), left);
        EXPECT_EQ(w.LDXFormHeader->CaptionRight(), readOnly ? QStringLiteral("Enquiry") : QString());
        Task* order = w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder"));
        EXPECT_EQ(order->Caption(), readOnly ? QStringLiteral("Enquire on an Order") : QStringLiteral("Edit an Existing Order"));
        EXPECT_EQ(order->State(), tsActiveItem);
        for (const char* page : {"OrderWhere", "OrderWhat", "OrderStatus"})
            EXPECT_EQ(taskState(w, QString::fromLatin1(page)), tsMenuItem) << page;
        EXPECT_EQ(taskState(w, QStringLiteral("OrderWho")), tsActiveItem);
        EXPECT_EQ(w.CurrentPage(), QStringLiteral("OrderWho"));
        EXPECT_TRUE(w.OpenedExisting());
        // All four pages must be ready right after opening, although only OrderWho has been the
        // current page. Code that reads fields of another page need not visit that page first.
        for (const QString& page : {QStringLiteral("OrderWho"), QStringLiteral("OrderWhere"), QStringLiteral("OrderWhat"),
                                    QStringLiteral("OrderStatus")})
            EXPECT_TRUE(w.PageReady(page)) << page.toStdString();
        EXPECT_EQ(w.GetOrderStatus_Original(), c.status);
        // The customer of a stored order cannot be changed.
        EXPECT_FALSE(changeable(w.zqddCustomer));
        EXPECT_EQ(w.zqddCustomer->BoundValue().toString().trimmed(), salestest::StoredCustomer);
        EXPECT_EQ(w.dbsOrderSub->AutoOverwriteChanges(), false);
        EXPECT_EQ(w.DeliveryCountry().trimmed(), QStringLiteral("DE"));
        // Lines and notes carry the lock of the final mode.
        EXPECT_EQ(w.mrsOrderSubLines->LockType(), readOnly ? ado::adLockReadOnly : ado::adLockBatchOptimistic);
    }
    // None of the twelve openings may raise a message; the list is not cleared between the cases,
    // so this one check covers them all.
    EXPECT_TRUE(s.answerer.asked.empty());
}

// The customer record is read once and fills both the list and the page; a
// read-only window shows the stored buyer name and reads no buyers.
TEST_P(OpenStoredOrder, CustomerReadOnceAndBuyersOnlyWhenEditable)
{
    // Status 0 lets the mode 0 case stay editable. With status 100 both cases would end read-only
    // and the buyers would not be read in either.
    SalesSession s(GetParam());
    salestest::storeOrder(s, 0);
    setHeader(s, "Buyer_Name", QStringLiteral("Stored Buyer"));
    const struct {
        int mode;
        int buyerReads;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // The trace keeps growing over the whole session, so the counts are taken before the
        // window is made and the checks compare the difference. For mode 0 the buyers' count must
        // rise by exactly one, for mode 1 by none.
        const auto count = [&s](const char* text) { return s.traced(QString::fromLatin1(text)).size(); };
        const qsizetype accounts = count("GetAccount\tAccount="), lists = count("Orders O On O.Account"),
                        buyers = count("Buyers B");
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(Order, 1, c.mode));
        EXPECT_EQ(count("GetAccount\tAccount=") - accounts, 1);
        // The query for the customer list must not run at all. The dropdown gets its single entry
        // from the account record that was read anyway, which is why ListCount is 1 below.
        EXPECT_EQ(count("Orders O On O.Account") - lists, 0);
        EXPECT_EQ(count("Buyers B") - buyers, c.buyerReads);
        ASSERT_EQ(w.zqddCustomer->ListCount(), 1);
        EXPECT_EQ(w.zqddCustomer->BoundValue().toString().trimmed(), salestest::StoredCustomer);
        EXPECT_FALSE(w.zqddCustomer->Text().isEmpty());
        ASSERT_TRUE(w.CustomerState().record());
        EXPECT_FALSE(w.CustomerState().record()->Eof());
        EXPECT_EQ(w.CustomerState().record()->Fields(QStringLiteral("Account")).Value().toString().trimmed(),
                  salestest::StoredCustomer);
        EXPECT_FALSE(w.txtInvoiceAddress->text().isEmpty());
        if (c.mode == 1)
            EXPECT_EQ(w.txtBuyerName->text(), QStringLiteral("Stored Buyer"));
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(OpenStoredOrder, LinesGridFromTheStoredLines)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    // The comment of the middle line shows the comment column of a read-only window.
    s.db().exec(QStringLiteral("UPDATE %1 SET Comments = ? WHERE Company = '001' AND Order_Number = ? AND Order_Line_Id = 2")
                    .arg(table(s, "Order_Sub_Lines")),
                {QStringLiteral("Deliver to the back door"), Order});
    frmSalesOrders w;
    ASSERT_TRUE(w.OpenExistingOrder(Order, 1, 1));
    ASSERT_EQ(lineCount(w), 3);
    struct Row {
        const char* code;
        const char* qty;
        const char* price;
        const char* value;
        const char* service;
        const char* comment;
    };
    // Values are compared as the grid's text, so trailing zeros do not appear: 29.6 and not 29.60.
    // Each value is quantity times net price, for example 4 x 1.28 = 5.12 and 38 x 36.92 =
    // 1402.96.
    const Row rows[] = {{"DSK-STAPLES", "4", "1.28", "5.12", "0", ""},
                        {"ENV-DL-1000", "3", "29.6", "88.8", "0", "Deliver to the back door"},
                        {"SRV-PRINT", "38", "36.92", "1402.96", "1", ""}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(cell(w, i + 1, "Product_Code"), QLatin1String(rows[i].code));
        EXPECT_EQ(cell(w, i + 1, "Ordered_Qty"), QLatin1String(rows[i].qty));
        EXPECT_EQ(cell(w, i + 1, "Unit_Price_Net"), QLatin1String(rows[i].price));
        EXPECT_EQ(cell(w, i + 1, "Line_Value_Net"), QLatin1String(rows[i].value));
        EXPECT_EQ(cell(w, i + 1, "Is_Service"), QLatin1String(rows[i].service));
        EXPECT_EQ(cell(w, i + 1, "Comments"), QLatin1String(rows[i].comment));
        // The stored lines have no gross price. The empty cells go together with PricesIncVAT()
        // being false further down.
        EXPECT_EQ(cell(w, i + 1, "Unit_Price_Gross"), QString());
        EXPECT_FALSE(cell(w, i + 1, "Product_Name").isEmpty());
        EXPECT_FALSE(cell(w, i + 1, "Product_Group_Name").isEmpty());
        EXPECT_EQ(cell(w, i + 1, "In_Stock"), QString());
    }
    EXPECT_FALSE(w.fgProductsOrdered->colHidden(w.fgProductsOrdered->colIndex(QStringLiteral("Comments"))));
    // The sum of the three line values: 5.12 + 88.80 + 1402.96 = 1496.88. Form_Activate later
    // holds this amount against the stored total of the delivery.
    EXPECT_EQ(w.LoadedLinesValue(), Money::fromString(QStringLiteral("1496.88")));
    EXPECT_FALSE(w.PricesIncVAT());
    // A read-only window shows no catalogue.
    EXPECT_TRUE(w.fraxProductsAvail->isHidden());
}

TEST_P(OpenStoredOrder, VATCodesFollowTodaysRulesOnlyWhenEditable)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    // Back to draft, because a completed delivery would turn mode 0 into read-only and both cases
    // would then show the stored code.
    setDelivery(s, "Order_Sub_Status", 0);
    // DSK-STAPLES' group 4 now has the reduced rate at home.
    s.db().exec(QStringLiteral("UPDATE %1 SET VAT_Code_Internal = '02' WHERE Company = '001' AND Product_Group_Id = 4")
                    .arg(table(s, "Product_Groups")));
    struct Case {
        int mode;
        const char* code;
        const char* rate;
    };
    for (const Case& c : {Case{0, "02", "7"}, Case{1, "01", "19"}}) {
        SCOPED_TRACE(c.mode);
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(Order, 1, c.mode));
        ASSERT_EQ(lineCount(w), 3);
        EXPECT_EQ(cell(w, 1, "VAT_Code"), QLatin1String(c.code));
        EXPECT_EQ(cell(w, 1, "VAT_Rate"), QLatin1String(c.rate));
        // The other groups keep the standard rate either way.
        EXPECT_EQ(cell(w, 2, "VAT_Code"), QStringLiteral("01"));
        EXPECT_EQ(cell(w, 2, "VAT_Rate"), QStringLiteral("19"));
    }
}

TEST_P(OpenStoredOrder, LastLineDecidesVATInclusivePrices)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    struct Case {
        const char* name;
        std::vector<int> grossLines;
        bool incVat;
    };
    const Case cases[] = {{"all net", {}, false}, {"all gross", {1, 2, 3}, true}, {"only the last", {3}, true},
                          {"only the first", {1}, false}};
    const QString lines = table(s, "Order_Sub_Lines");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.db().exec(QStringLiteral("UPDATE %1 SET Unit_Price_Gross = NULL WHERE Company = '001' AND Order_Number = ?").arg(lines),
                    {Order});
        for (int id : c.grossLines)
            s.db().exec(QStringLiteral("UPDATE %1 SET Unit_Price_Gross = Unit_Price * 1.19 WHERE Company = '001' AND "
                                       "Order_Number = ? AND Order_Line_Id = ?")
                            .arg(lines),
                        {Order, id});
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(Order, 1, 1));
        EXPECT_EQ(w.PricesIncVAT(), c.incVat);
        for (int id = 1; id <= 3; ++id) {
            const bool gross = std::find(c.grossLines.begin(), c.grossLines.end(), id) != c.grossLines.end();
            EXPECT_EQ(cell(w, id, "Unit_Price_Gross").isEmpty(), !gross) << id;
        }
    }
}

TEST_P(OpenStoredOrder, ExternalOrderFieldsAndNotes)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    setHeader(s, "Ext_Order_Number", QStringLiteral("WEB-1042"));
    setHeader(s, "Language_Id", 3);
    setHeader(s, "Orig_Cust_Name", QStringLiteral("Jürgens Bürobedarf"));
    const QString notes = table(s, "Order_Sub_Notes");
    // The rows go in oldest first, while the window is expected to list the newest first, so plain
    // insertion order would fail the test. The row of type 2 belongs to the same delivery and must
    // be left out, which leaves two lines out of three rows.
    const struct {
        int type, id;
        const char* at;
        const char* text;
    } rows[] = {{1, 1, "2026-03-02 09:15:00", "First note"},
                {1, 2, "2026-03-04 14:05:00", "Second note"},
                {2, 3, "2026-03-05 08:00:00", "Not a delivery note"}};
    for (const auto& r : rows)
        s.db().insertRow(notes, {{QStringLiteral("Company"), QStringLiteral("001")},
                                 {QStringLiteral("Order_Number"), Order},
                                 {QStringLiteral("Order_Sub_Id"), 1},
                                 {QStringLiteral("Order_Note_Type"), r.type},
                                 {QStringLiteral("Order_Note_Id"), r.id},
                                 {QStringLiteral("date_added"), QDateTime::fromString(QLatin1String(r.at), Qt::ISODate)},
                                 {QStringLiteral("Comments"), QString::fromUtf8(r.text)}});
    struct Case {
        const char* name;
        bool on;
        int paymentStatus;
        bool external, nonQLA;
        int language;
        bool frame;
    };
    // With the switch off the header's language 3 and customer name are ignored: the language is 0
    // and the name stays empty. Payment status 1 keeps the order external and its notes visible,
    // but sets mblnExtOrderNonQLA and hides the frame with the original customer name.
    const Case cases[] = {{"switch off", false, 0, false, false, 0, false},
                          {"switch on", true, 0, true, false, 3, true},
                          {"switch on, paid outside", true, 1, true, true, 3, false}};
    // Date without century, then the time.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d[./-]\\d\\d[./-]\\d\\d (\\d\\d:\\d\\d): (.*)$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSwitch(s.db(), "LDXInterface Enabled", c.on ? 1 : 0);
        // The order of steps matters: the switch is stored, the Application settings are fetched
        // again, and only then is the window made, so that it works with the switch of this case.
        modGetRS::GetRS(QStringLiteral("Application"), true);
        setDelivery(s, "Payment_Status", c.paymentStatus);
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(Order, 1, 1));
        EXPECT_EQ(w.mblnExternalOrder, c.external);
        EXPECT_EQ(w.mblnExtOrderNonQLA, c.nonQLA);
        EXPECT_EQ(w.mOrderLanguage, c.language);
        // The document windows read the same through the document source.
        const IDocumentSource& source = w;
        EXPECT_EQ(source.mblnExternalOrder(), c.external);
        EXPECT_EQ(source.mOrderLanguage(), c.language);
        // Asks isHidden() and not isVisible(), because the window is never shown here and Qt
        // reports the children of an unshown window as not visible whatever their own setting.
        EXPECT_EQ(!w.fraOrigCustName->isHidden(), c.frame);
        EXPECT_EQ(w.txtOrigCustName->text(), c.frame ? QStringLiteral("Jürgens Bürobedarf") : QString());
        EXPECT_EQ(!w.fraOrderSubNotes->isHidden(), c.external);
        // Skipping empty parts makes an empty box give an empty list instead of one empty string,
        // and a trailing line break does not count as a note.
        const QStringList lines = w.txtOrderSubNotes->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        if (!c.external) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        ASSERT_EQ(lines.size(), 2) << w.txtOrderSubNotes->toPlainText().toStdString();
        const QRegularExpressionMatch newest = stamp.match(lines[0]), older = stamp.match(lines[1]);
        ASSERT_TRUE(newest.hasMatch()) << lines[0].toStdString();
        ASSERT_TRUE(older.hasMatch()) << lines[1].toStdString();
        EXPECT_EQ(newest.captured(1), QStringLiteral("14:05"));
        EXPECT_EQ(newest.captured(2), QStringLiteral("Second note"));
        EXPECT_EQ(older.captured(1), QStringLiteral("09:15"));
        EXPECT_EQ(older.captured(2), QStringLiteral("First note"));
    }
}

TEST_P(OpenStoredOrder, DoctoredLineTotalRaisesTheReportOnce)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    struct Case {
        const char* name;
        const char* total;
        bool report;
    };
    // The lines add up to 1496.88. The first case stores just that total, the second stores
    // 1500.00, a difference of 3.12 that the check on activation has to report.
    for (const Case& c : {Case{"as stored", "1496.88", false}, Case{"doctored", "1500.00", true}}) {
        SCOPED_TRACE(c.name);
        setDelivery(s, "Total_Line_Value", QVariant::fromValue(Money::fromString(QString::fromLatin1(c.total))));
        s.answerer.asked.clear();
        // On the heap because the window goes away by itself after unloading. The QPointer turns
        // null when that happens, so the end of the loop can test for it and the delete there does
        // nothing.
        auto* w = new frmSalesOrders;
        QPointer<frmSalesOrders> alive(w);
        QSignalSpy unloaded(w, &frmSalesOrders::Unloaded);
        ASSERT_TRUE(w->OpenExistingOrder(Order, 1, 1));
        w->Form_Activate();
        int reports = 0;
        for (const auto& r : s.answerer.asked)
            reports += r.prompt.contains(QStringLiteral("serious reconciliation error")) ? 1 : 0;
        EXPECT_EQ(reports, c.report ? 1 : 0);
        // The number of messages must equal the number of reports, so no other question may come
        // along with the reconciliation error.
        EXPECT_EQ(s.answerer.asked.size(), size_t(reports));
        // With a wrong total the window unloads itself during Form_Activate. With a matching total
        // it stays open, and the test has to call Unload() itself.
        EXPECT_EQ(unloaded.count(), c.report ? 1 : 0);
        if (!c.report) {
            // Checked once: the loaded total is cleared.
            EXPECT_EQ(w->LoadedLinesValue(), Money());
            w->Form_Activate();
            EXPECT_TRUE(s.answerer.asked.empty());
            w->Unload();
        }
        // The window is destroyed only once the event loop has run, so the pointer is checked
        // after settle() and not straight after the unload.
        settle();
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
    }
}

TEST_P(OpenStoredOrder, CloseQuestionsOfAnOpenedOrder)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    setDelivery(s, "Order_Sub_Status", 0);
    setDelivery(s, "FAO", QStringLiteral("Frau Jürgens"));
    struct Case {
        const char* name;
        int answer;
        bool saveAnswer;
        int saves;
        bool closed;
    };
    // Only "Yes" reaches the save. Since saveAnswer is false there, the save counts as failed and
    // the window must stay open, or the user's edit would be lost. "No" closes without a save, and
    // "Cancel" neither saves nor closes.
    const Case cases[] = {{"Yes, the save fails", MessageRoutine::Yes, false, 1, false},
                          {"No discards", MessageRoutine::No, false, 0, true},
                          {"Cancel keeps the window", MessageRoutine::Cancel, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new ScriptedOrderWindow;
        QPointer<ScriptedOrderWindow> alive(w);
        ASSERT_TRUE(w->OpenExistingOrder(Order, 1, 0));
        ASSERT_EQ(w->txtFAO->text(), QStringLiteral("Frau Jürgens"));
        // Typing into the bound field must mark the delivery as changed; that is what makes
        // close() ask. The assertion after it keeps a case from passing merely because there was
        // nothing to ask about.
        w->txtFAO->setText(QStringLiteral("Herr Petersen"));
        ASSERT_TRUE(w->dbsOrderSub->DataChanged());
        s.answerer.asked.clear();
        // The answer has to be queued before close(), because the question is asked and answered
        // inside that call.
        s.answerer.answers = {c.answer};
        w->saveAnswer = c.saveAnswer;
        const bool closed = w->close();
        EXPECT_EQ(closed, c.closed);
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        EXPECT_EQ(w->saves.size(), c.saves);
        // Asking wrote nothing and left the delivery row as it was read.
        EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT FAO FROM %1 WHERE Company = '001' AND Order_Number = ? AND Order_Sub_Id = 1")
                                    .arg(table(s, "Order_Sub")),
                                {Order})
                      .toString(),
                  QStringLiteral("Frau Jürgens"));
        // When the window stays open the edit must survive in the field and in the source, while
        // the record still knows the value it was read with. A later save needs both, the new
        // value and the original one.
        if (!closed) {
            EXPECT_EQ(w->txtFAO->text(), QStringLiteral("Herr Petersen"));
            EXPECT_TRUE(w->dbsOrderSub->DataChanged());
            ado::RecordsetPtr row = w->dbsOrderSub->Recordset();
            EXPECT_EQ(row->Fields(QStringLiteral("FAO")).OriginalValue().toString(), QStringLiteral("Frau Jürgens"));
        }
        // Works whether the window has already gone or not: the QPointer is null in the first
        // case, and deleting null does nothing.
        delete alive.data();
    }
}

TEST_P(OpenStoredOrder, NotFoundClosesTheNewWindow)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    // A line whose product is gone from the catalogue.
    s.db().exec(QStringLiteral("UPDATE %1 SET Product_Code = 'GONE-01' WHERE Company = '001' AND Order_Number = ? AND "
                               "Order_Line_Id = 2")
                    .arg(table(s, "Order_Sub_Lines")),
                {Order});
    struct Case {
        const char* name;
        QString order;
        int sub;
        const char* named;
        const char* reason;
    };
    // The named part shows that the message builds its number from what the caller asked for, with
    // the sub id padded to two digits: sub 7 becomes 25000008-07. The last case expects only the
    // table name, as the rest of the error text comes from the database.
    const Case cases[] = {{"no header", QStringLiteral("99000001"), 1, "99000001-01", "Order 99000001 not found."},
                          {"no delivery", Order, 7, "25000008-07", "Delivery 25000008-07 not found."},
                          {"no product", Order, 1, "25000008-01", "Product GONE-01 not found."},
                          {"database error", QStringLiteral("25000009"), 1, "25000009-01", "return_lines"}};
    // A database error: the returns' table is gone.
    salestest::storeOrder(s, 100, QStringLiteral("25000009"));
    // The second order is stored before the drop and has its products, so it gets as far as the
    // returns. The table is gone for the first three cases too; they still report their own
    // reasons, which means those failures must surface before the returns are read.
    s.core().cn().Execute(QStringLiteral("DROP TABLE KVN.Return_Lines"));
    QMdiArea area;
    // ShowForm places windows in this area, so an empty subwindow list afterwards proves that a
    // failed window was not shown.
    modAppPublic::SetMdiArea(&area);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.answerer.asked.clear();
        auto* w = new frmSalesOrders;
        QPointer<frmSalesOrders> alive(w);
        EXPECT_FALSE(w->OpenExistingOrder(c.order, c.sub, 1));
        // A failed opening reports exactly once, whichever step failed.
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        const QString prompt = s.answerer.asked.front().prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Unable to open Order ") + QLatin1String(c.named))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << prompt.toStdString();
        EXPECT_FALSE(w->OpenedExisting());
        // The caller's ShowForm shows nothing.
        if (alive)
            modAppPublic::ShowForm(w);
        EXPECT_TRUE(area.subWindowList().isEmpty());
        settle();
        EXPECT_TRUE(alive.isNull());
        delete alive.data();
    }
    // Takes the pointer back before the local area is destroyed, so that later tests do not find a
    // dangling one.
    modAppPublic::SetMdiArea(nullptr);
}

// A list or enquiry window that opens orders as the callers do.
class FakeCaller : public QWidget {
public:
    // Follows the order a caller has to keep: set the parent, open, and show only after opening
    // has succeeded. On failure it returns null and does not delete the window, since a window
    // that cannot load its order closes itself.
    frmSalesOrders* open(const QString& order, int sub, int mode, bool asParent)
    {
        auto* w = new ScriptedOrderWindow;
        if (asParent)
            w->setParentForm(this);
        if (!w->OpenExistingOrder(order, sub, mode))
            return nullptr;
        modAppPublic::ShowForm(w);
        return w;
    }
};

TEST_P(OpenStoredOrder, CallersFindTheOpenedWindow)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    QMdiArea area;
    modAppPublic::SetMdiArea(&area);
    FakeCaller list;
    struct Case {
        const char* name;
        bool asParent;
    };
    for (const Case& c : {Case{"enquiry with a parent", true}, Case{"return without one", false}}) {
        SCOPED_TRACE(c.name);
        frmSalesOrders* w = list.open(Order, 1, 1, c.asParent);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ParentForm(), c.asParent ? &list : nullptr);
        EXPECT_EQ(area.subWindowList().size(), 1);
        // Another delivery of the same order brings this window forward.
        QWidget* found = nullptr;
        // The search takes only the order number, without a sub id, which is why one open delivery
        // stands for the whole order.
        EXPECT_TRUE(modAppPublic::FindSalesOrderForm(Order, found));
        EXPECT_EQ(found, w);
        found = nullptr;
        // The search must compare the number and not just return whichever order window is open;
        // found is reset first so that the earlier hit cannot linger.
        EXPECT_FALSE(modAppPublic::FindSalesOrderForm(QStringLiteral("25000009"), found));
        EXPECT_TRUE(w->OpenedExisting());
        // The opener's unload clears the parent.
        ASSERT_TRUE(w->Unload());
        // The subwindow leaves the area once the event loop has run. The second case counts on an
        // empty area, because it expects exactly one subwindow again.
        settle();
        EXPECT_TRUE(area.subWindowList().isEmpty());
    }
    modAppPublic::SetMdiArea(nullptr);
}

TEST_P(OpenStoredOrder, SavingAnOpenedOrderTellsItsOpener)
{
    SalesSession s(GetParam());
    // A draft stays editable in mode 0, and its status 0 is the value the opener is expected to
    // receive after the save.
    salestest::storeOrder(s, 0);
    ldxtest::FakeWindow list; // a list window that opens orders: it hears of a save through PopupHidden
    auto* w = new salestest::SavingWindow;
    QPointer<salestest::SavingWindow> alive(w);
    w->setParentForm(&list);
    ASSERT_TRUE(w->OpenExistingOrder(Order, 1, 0));
    ASSERT_EQ(w->EditMode(), 0);
    w->txtFAO->setText(QStringLiteral("Herr Petersen"));
    w->GoToPage(QStringLiteral("OrderStatus"));
    ASSERT_EQ(w->CurrentPage(), QStringLiteral("OrderStatus"));
    // If the save fails, the first message the window raised is printed with the test failure,
    // because it usually names the reason.
    EXPECT_TRUE(w->SaveOrder(true)) << (s.answerer.asked.empty() ? std::string() : s.answerer.asked.front().prompt.toStdString());
    // The opener hears of the stored status; no new order window, no document for a draft.
    EXPECT_EQ(list.hidden, QVariantList{QVariant(0)});
    ASSERT_FALSE(alive.isNull()); // goes once the event loop runs
    // Has to be read before settle(), as the window and its members are gone afterwards.
    EXPECT_TRUE(w->documents.isEmpty());
    settle();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT FAO FROM %1 WHERE Company = '001' AND Order_Number = ? AND Order_Sub_Id = 1")
                                .arg(table(s, "Order_Sub")),
                            {Order})
                  .toString(),
              QStringLiteral("Herr Petersen"));
    delete alive.data();
}

// Splits the number into two and six digits and pads the sub id to two: 05000001 with sub 1
// becomes 05-000001-01, while sub 12 stays 12. The number must remain text all the way, since as
// an integer 00000042 would shrink to 42. No session or stored order is needed, so the test runs
// once and not per backend.
TEST(OpenStoredOrderIdentity, OrderFormattedKeepsLeadingZeros)
{
    struct Case {
        const char* number;
        int sub;
        const char* formatted;
    };
    for (const Case& c : {Case{"05000001", 1, "05-000001-01"}, Case{"26012345", 2, "26-012345-02"},
                          Case{"00000042", 12, "00-000042-12"}}) {
        frmSalesOrders w;
        w.OrderSave().setOrderNumber(QLatin1String(c.number));
        w.OrderSave().setOrderSubId(c.sub);
        EXPECT_EQ(w.OrderFormatted(), QLatin1String(c.formatted)) << c.number;
        // Callers that hold the window as a document source must get the same text as those that
        // hold the window itself.
        EXPECT_EQ(static_cast<const IDocumentSource&>(w).OrderFormatted(), QLatin1String(c.formatted));
    }
}

// --- picture ------------------------------------------------------------------------------------

TEST(SalesOrderScreenshot, CompletedDemoOrderReadOnly)
{
    SalesSession s(ldxtest::Backend::SQLite);
    HistoryGenerator::writeDemo(s.core().cn());
    // The demo data was written straight through the connection, so recordsets cached before that
    // are dropped to make the window read the new rows.
    modGetRS::ClearRecordsetCache();
    // The completed home delivery of an active customer with the most lines.
    const QString sql = QStringLiteral(
        "SELECT S.Order_Number || '-' || S.Order_Sub_Id FROM %1 S JOIN %2 O ON O.Company = S.Company AND O.Order_Number = S.Order_Number"
        " JOIN %3 K ON K.G01_DBKey = O.Company || O.Account || '00' AND K.Status = 1"
        " WHERE S.Company = '001' AND S.Order_Sub_Status = 100 AND S.Country_Code = 'DE' ORDER BY"
        " (SELECT COUNT(*) FROM %4 L WHERE L.Company = S.Company AND L.Order_Number = S.Order_Number AND L.Order_Sub_Id = S.Order_Sub_Id)"
        " DESC, S.Order_Number, S.Order_Sub_Id");
    const QStringList key = s.db()
                                .scalar(sql.arg(table(s, "Order_Sub"), table(s, "Orders"),
                                                s.db().tableName(QStringLiteral("VOLMAR.KRTG01")), table(s, "Order_Sub_Lines")))
                                .toString()
                                .split(u'-');
    ASSERT_EQ(key.size(), 2);
    frmSalesOrders w;
    // Asks for mode 0 on purpose: status 100 has to turn the window read-only by itself, as the
    // next check confirms.
    ASSERT_TRUE(w.OpenExistingOrder(key[0], key[1].toInt(), 0));
    EXPECT_EQ(w.EditMode(), 1);
    // Runs the load check on real-looking data. The empty asked list further down shows that the
    // stored total agrees with the lines.
    w.Form_Activate();
    w.showNormal();
    w.resize(1180, 760);
    // Called by hand after the fixed size is set, so the layout fits 1180 x 760 before the page is
    // chosen and the picture is taken.
    w.Form_Resize();
    w.GoToPage(QStringLiteral("OrderWhat"));
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhat"));
    // At least six lines, so that the picture shows a well-filled grid.
    EXPECT_GT(lineCount(w), 5);
    salestest::waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-completed.png")), "");
}

} // namespace
