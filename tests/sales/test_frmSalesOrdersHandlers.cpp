// What the sales order window's binding sources read into the window and
// write into the order header and the delivery row.

#include "SalesLines.h"
#include "SalesSession.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modGetRS.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>

namespace {

using namespace salestest;

// Checks how field values pass between the sales order window and its two binding sources, one for
// the order header and one for the delivery row. Some tests call the read and save handlers
// directly with a chosen incoming value and look at what comes back; others give a source a stored
// recordset, or save through it, and compare the row with the controls. The window has to hold its
// customer, order number and status before a handler runs, since the handlers write values from
// the window over the incoming ones.
class SalesHandlers : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesHandlers);

const QString OrderNo = QStringLiteral("26000123");
// A fixed date that cannot be mistaken for a fresh stamp; the summary is later expected to show it
// as 02/03/26.
const QDateTime Stored(QDate(2026, 3, 2), QTime(9, 15));
// Handed in as the old value of date columns: if it comes back the handler left the column alone,
// if not the handler wrote or cleared it.
const QDateTime Long_ago(QDate(2001, 1, 1), QTime(0, 0));

// A row of company 001 with the given columns.
void insert(SalesSession& s, const char* table, QMap<QString, QVariant> columns)
{
    // The map is the function's own copy, so adding Company does not touch the caller's. A Company
    // given by the caller would be overwritten.
    columns.insert(QStringLiteral("Company"), QStringLiteral("001"));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // QMap returns keys() and values() in the same key order, so each value meets its column
    // whatever order the caller wrote them in. Four columns plus Company give five marks. The
    // values are bound and not put into the text, which lets a name with an apostrophe through.
    s.db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(s.db().tableName(QString::fromLatin1(table)), columns.keys().join(u','), marks.join(u',')),
                columns.values());
}

// The stored rows of the order in a table, as the window's sources hold them.
ado::RecordsetPtr stored(const QString& table, const QString& where = QString())
{
    // The extra condition is appended as it stands, so it has to bring its own leading And. With
    // batch locking, as in ADO, edits stay in the recordset until a batch update sends them.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("Select * From ") + modDatabase::OwnSchema() + u'.' + table
                 + QStringLiteral(" Where Company = '001' And Order_Number = '") + OrderNo + u'\'' + where,
             modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    return rs;
}

// Calls the save handler for one column without saving a row, and returns the value the handler
// left in its in-out argument. A source other than dbsOrder is treated as the delivery source. A
// cancelled column is reported as a failure but the value is still returned.
QVariant saved(frmSalesOrders& w, DataBindingSource* source, const char* field, const QVariant& incoming)
{
    QVariant v = incoming;
    bool cancel = false;
    if (source == w.dbsOrder)
        w.dbsOrder_DataSaveToSource(QString::fromLatin1(field), v, cancel);
    else
        w.dbsOrderSub_DataSaveToSource(QString::fromLatin1(field), v, cancel);
    EXPECT_FALSE(cancel) << field;
    return v;
}

bool isNull(const QVariant& v) { return modDatabase::IsNull(v); }

// A stamp of the server's clock: the server's date, not the value handed in.
bool isNow(const QVariant& v)
{
    // Only the day is compared, because the clock moves on between the stamp and this check. Null
    // is ruled out first.
    return !isNull(v) && v.toDateTime().date() == modDatabase::GetServerDateTime().date();
}

// Midnight of a day counted from today, so day(1) is tomorrow and day(-3) three days ago; without
// a time part the values compare exactly.
QDateTime day(int fromToday) { return QDateTime(QDate::currentDate().addDays(fromToday), QTime(0, 0)); }

// A new order of the order number and delivery on the status page with its dates.
void onStatusPage(frmSalesOrders& w, int sub, const QDateTime& despatch, const QDateTime& review)
{
    toStatusPage(w);
    w.OrderSave().setOrderNumber(OrderNo);
    w.OrderSave().setOrderSubId(sub);
    w.c1dDespatchDate->setValue(despatch);
    w.c1dReviewDate->setValue(review);
}

// Brings one window through six statuses and asks the save handler for each column. The incoming
// values are null or plainly wrong, such as 77 for the status, so a correct result can only come
// from the window.
TEST_P(SalesHandlers, TheDeliveryRowTakesTheWindowsValuesByStatus)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    onStatusPage(w, 2, day(1), day(7));
    w.CustomerState().setDeliveryCountry(QStringLiteral("FR"));
    // What a stored delivery brings into the window.
    QVariant v = QStringLiteral(" 004711 ");
    // The blanks around the number must be gone afterwards: the window keeps 004711 and later
    // writes it back in that form.
    w.dbsOrderSub_DataReadFromSource(QStringLiteral("Invoice_Number"), v, RDR_DisplayData);
    v = day(30);
    w.dbsOrderSub_DataReadFromSource(QStringLiteral("Due_Date"), v, RDR_DisplayData);
    v = QStringLiteral("Net 30 days");
    w.dbsOrderSub_DataReadFromSource(QStringLiteral("Payment_Terms"), v, RDR_DisplayData);
    // A fatal check, because the freight comparisons in the loop use this object.
    ASSERT_TRUE(w.CalcVAT);
    EXPECT_EQ(w.InvoiceNumber(), QStringLiteral("004711"));

    // Each row tells which columns a status fills. At 10 both dates are written and the stamps
    // stay untouched; at -100 both dates become null and the cancel stamps are set; at 100 the
    // despatch date stays and the invoice date is stamped. The review date survives at 10 alone.
    const struct {
        int status;
        bool despatch, review, cancelStamps, invoiceDate;
    } cases[] = {
        {-100, false, false, true, false}, {0, true, false, false, false},  {5, true, false, false, false},
        {10, true, true, false, false},    {20, true, false, false, false}, {100, true, false, false, true},
    };
    for (const auto& c : cases) {
        choose(w, c.status);
        // If the window did not take the status, the results below would belong to another one, so
        // the test stops here.
        ASSERT_EQ(w.GetOrderStatus_Current(), c.status);
        DataBindingSource* sub = w.dbsOrderSub;
        EXPECT_EQ(saved(w, sub, "Company", QVariant()).toString(), QStringLiteral("001")) << c.status;
        EXPECT_EQ(saved(w, sub, "Order_Number", QVariant()).toString(), OrderNo) << c.status;
        EXPECT_EQ(saved(w, sub, "Order_Sub_Id", QVariant()).toInt(), 2) << c.status;
        // The row's DE gives way to FR, the delivery country set in the window above.
        EXPECT_EQ(saved(w, sub, "Country_Code", QStringLiteral("DE")).toString(), QStringLiteral("FR")) << c.status;
        EXPECT_EQ(saved(w, sub, "Currency", QVariant()).toString().trimmed(), QStringLiteral("EUR")) << c.status;
        EXPECT_EQ(saved(w, sub, "Invoice_Type", 9).toInt(), w.GetInvoiceType()) << c.status;
        EXPECT_EQ(saved(w, sub, "Invoice_Number", QVariant()).toString(), QStringLiteral("004711")) << c.status;
        EXPECT_EQ(saved(w, sub, "Due_Date", QVariant()).toDateTime(), day(30)) << c.status;
        EXPECT_EQ(saved(w, sub, "Payment_Terms", QVariant()).toString(), QStringLiteral("Net 30 days")) << c.status;
        EXPECT_EQ(saved(w, sub, "Order_Sub_Status", 77).toInt(), c.status);
        EXPECT_FLOAT_EQ(saved(w, sub, "FREIGHT_VAT_RATE", 1).toFloat(), w.CalcVAT->FreightRate()) << c.status;
        EXPECT_EQ(Money::fromVariant(saved(w, sub, "FREIGHT_VAT_AMOUNT", 1)), w.CalcVAT->FreightAmount()) << c.status;

        // Long_ago must not survive in either case: the handler writes the window's date or null.
        const QVariant despatch = saved(w, sub, "Despatch_Date", Long_ago);
        EXPECT_EQ(isNull(despatch), !c.despatch) << c.status;
        if (c.despatch) {
            EXPECT_EQ(despatch.toDateTime(), day(1)) << c.status;
        }
        const QVariant review = saved(w, sub, "Hold_Review_Date", Long_ago);
        EXPECT_EQ(isNull(review), !c.review) << c.status;
        if (c.review) {
            EXPECT_EQ(review.toDateTime(), day(7)) << c.status;
        }
        // User 7 and Long_ago stand for stamps already in the row. They must come back unchanged
        // unless the status is -100, where the session's user 1 and the server's date replace
        // them.
        const QVariant by = saved(w, sub, "Cancelled_By", 7), at = saved(w, sub, "Cancelled_At", Long_ago);
        EXPECT_EQ(by.toInt(), c.cancelStamps ? 1 : 7) << c.status;
        EXPECT_EQ(isNow(at), c.cancelStamps) << c.status;
        // Checked apart from isNow(), since a null or some other date would also fail to be now;
        // without a stamp the old value itself has to return.
        EXPECT_EQ(at.toDateTime() == Long_ago, !c.cancelStamps) << c.status;
        const QVariant invoiced = saved(w, sub, "Invoice_Date", Long_ago);
        EXPECT_EQ(isNow(invoiced), c.invoiceDate) << c.status;
        EXPECT_EQ(invoiced.toDateTime() == Long_ago, !c.invoiceDate) << c.status;
    }
    // No invoice number yet is Null, not an empty number.
    v = QVariant();
    // Reading a null must also clear the 004711 kept from before, or the next save would write the
    // old number again.
    w.dbsOrderSub_DataReadFromSource(QStringLiteral("Invoice_Number"), v, RDR_DisplayData);
    EXPECT_EQ(w.InvoiceNumber(), QString());
    EXPECT_TRUE(isNull(saved(w, w.dbsOrderSub, "Invoice_Number", QStringLiteral("      "))));
    // A column of its own is left as it is.
    EXPECT_EQ(saved(w, w.dbsOrderSub, "FAO", QStringLiteral("Goods in")).toString(), QStringLiteral("Goods in"));
}

TEST_P(SalesHandlers, TheHeaderIsStampedOnceAndKeepsItsBuyerWhenReadOnly)
{
    SalesSession s(GetParam());
    // Date and user are stamped only where the row has none. An Ordered_By of 0 counts as filled,
    // so a web order keeps it. The buyer's name comes from the dropdown unless the window is
    // read-only or the order external; then the incoming Old Name stays.
    const struct {
        const char* name;
        QVariant orderDate, orderedBy;
        int editMode;
        bool external;
        bool stamped;       // order date and user set by the save
        const char* buyer;  // the name written
    } cases[] = {
        {"new order", QVariant(), QVariant(), 0, false, true, "Tim Ahrens"},
        {"saved order", Stored, 2, 0, false, false, "Tim Ahrens"},
        {"web order", Stored, 0, 0, false, false, "Tim Ahrens"},
        {"read-only window", Stored, 2, 1, false, false, "Old Name"},
        {"external order", Stored, 0, 0, true, false, "Old Name"},
    };
    for (const auto& c : cases) {
        frmSalesOrders w;
        newOrderWindow(w);
        userChooses(w.zqddCustomer, QStringLiteral("Account"), HansaNoAddresses);
        // The buyer is picked after the customer, because choosing another customer drops the
        // buyer's name.
        userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QStringLiteral("2"));
        w.OrderSave().setOrderNumber(OrderNo);
        SalesOrderTestAccess(w).setEditMode(c.editMode);
        w.mblnExternalOrder = c.external;
        DataBindingSource* order = w.dbsOrder;
        EXPECT_EQ(saved(w, order, "Company", QVariant()).toString(), QStringLiteral("001")) << c.name;
        EXPECT_EQ(saved(w, order, "Order_Number", QVariant()).toString(), OrderNo) << c.name;
        const QVariant date = saved(w, order, "Order_Date", c.orderDate);
        const QVariant by = saved(w, order, "Ordered_By", c.orderedBy);
        if (c.stamped) {
            EXPECT_TRUE(isNow(date)) << c.name;
            EXPECT_EQ(by.toInt(), 1) << c.name;
        } else {
            EXPECT_EQ(date.toDateTime(), Stored) << c.name;
            EXPECT_EQ(by.toInt(), c.orderedBy.toInt()) << c.name;
        }
        EXPECT_EQ(saved(w, order, "Buyer_Name", QStringLiteral("Old Name")).toString(), QString::fromLatin1(c.buyer))
            << c.name;
        if (!c.stamped)
            continue;
        // Through the source: the new header row holds the same.
        ASSERT_TRUE(w.dbsOrder->Save()) << c.name;
        ado::Recordset& row = *w.dbsOrder->Recordset();
        EXPECT_EQ(row.Fields(QStringLiteral("Company")).Value().toString(), QStringLiteral("001"));
        EXPECT_EQ(row.Fields(QStringLiteral("Order_Number")).Value().toString(), OrderNo);
        EXPECT_TRUE(isNow(row.Fields(QStringLiteral("Order_Date")).Value()));
        EXPECT_EQ(row.Fields(QStringLiteral("Ordered_By")).Value().toInt(), 1);
        EXPECT_EQ(row.Fields(QStringLiteral("Buyer_Name")).Value().toString(), QStringLiteral("Tim Ahrens"));
        EXPECT_EQ(row.Fields(QStringLiteral("Account")).Value().toString().trimmed(), HansaNoAddresses);
    }
}

// A stored header read into the window: its number, the summary's date and
// user, the reference options and the buyer found by name (a name with an
// apostrophe too).
TEST_P(SalesHandlers, AStoredHeaderFillsTheWindow)
{
    SalesSession s(GetParam());
    insert(s, "KVN.Buyers",
           {{"Buyer_Id", 90}, {"Account", HansaNoAddresses}, {"Buyer_Name", QStringLiteral("Mary O'Brien")}, {"Status", 1}});
    // The buyer was inserted directly into the table; a list cached earlier would not contain it.
    modGetRS::ClearRecordsetCache();
    // User 2 is shown as KMA, 0 as Web, and 999 has no name to show. The last buyer name carries
    // quotes that would match any buyer if they entered a search unescaped, so an empty dropdown
    // shows that the name was compared as plain text.
    const struct {
        const char* name;
        QVariant orderedBy;
        const char* poRef;
        const char* buyer;
        const char* user;  // the summary's user
        bool reference;    // optPOReference on (else optPORefBlank)
        QVariant buyerId;  // bound value of the buyer dropdown
    } cases[] = {
        {"user and reference", 2, "PO-1", "Mary O'Brien", "KMA", true, 90},
        {"web order without reference", 0, "", "Tim Ahrens", "Web", false, 2},
        {"unknown user and buyer", 999, "PO-2", "Nobody' OR 'x'='x", "", true, QVariant()},
    };
    for (const auto& c : cases) {
        // Emptying the table leaves the order inserted next as its only row, since the cases share
        // one database and one order number.
        s.db().exec(QStringLiteral("DELETE FROM %1").arg(s.db().tableName(QStringLiteral("KVN.Orders"))));
        insert(s, "KVN.Orders",
               {{"Order_Number", OrderNo}, {"Account", HansaNoAddresses}, {"Order_Date", Stored},
                {"Ordered_By", c.orderedBy}, {"PO_Ref", QString::fromLatin1(c.poRef)},
                {"Buyer_Name", QString::fromUtf8(c.buyer)}});
        frmSalesOrders w;
        newOrderWindow(w);
        userChooses(w.zqddCustomer, QStringLiteral("Account"), HansaNoAddresses);
        // A new order's summary already shows the session's user. Clearing it makes sure that the
        // caption checked below comes from the stored header.
        w.lblSmryOrderedBy->setCaption(QString());
        ASSERT_TRUE(modDatabase::IsNull(w.zqddBuyer->BoundValue()) || w.zqddBuyer->BoundValue().toString().isEmpty());
        // Giving the source its recordset is what makes it read the row into the window; the
        // checks below look at the result.
        w.dbsOrder->setRecordset(stored(QStringLiteral("Orders")));
        EXPECT_EQ(w.OrderNumber(), OrderNo) << c.name;
        EXPECT_EQ(w.lblSmryOrderDate->Caption(), QStringLiteral("02/03/26")) << c.name;
        EXPECT_EQ(w.lblSmryOrderedBy->Caption(), QString::fromLatin1(c.user)) << c.name;
        EXPECT_EQ(w.optPOReference->isChecked(), c.reference) << c.name;
        EXPECT_EQ(w.optPORefBlank->isChecked(), !c.reference) << c.name;
        const QVariant id = w.zqddBuyer->BoundValue();
        if (c.buyerId.isValid()) {
            EXPECT_EQ(modDatabase::NullToLong(id), c.buyerId.toInt()) << c.name;
        } else {
            EXPECT_TRUE(modDatabase::IsNull(id) || id.toString().isEmpty()) << c.name;
        }
        EXPECT_TRUE(s.answerer.asked.empty()) << c.name;
    }
}

// A new order's summary shows the user who enters it and today's date, as
// its save will write them, for a user of the session (ADM) and another (KMA).
TEST_P(SalesHandlers, ANewOrderSummaryShowsItsUserAndDate)
{
    for (const auto& [userId, user] : {std::pair{1, "ADM"}, std::pair{2, "KMA"}}) {
        // The user is fixed when the session is made, so each user needs a session of their own.
        SalesSession s(GetParam(), userId);
        frmSalesOrders w;
        newOrderWindow(w);
        EXPECT_EQ(w.lblSmryOrderedBy->Caption(), QString::fromLatin1(user));
        EXPECT_EQ(w.lblSmryOrderDate->Caption(), modDatabase::GetServerDateTime().date().toString(QStringLiteral("dd/MM/yy")));
    }
}

// A stored header whose buyer has become inactive: the list cannot show
// the buyer, and a save keeps the stored name until the user picks a buyer
// or another customer.
TEST_P(SalesHandlers, AnInactiveBuyerIsKeptUntilTheUserChoosesAnother)
{
    SalesSession s(GetParam());
    // The stored name is handed in each time. Untouched, it comes back as Jan Wiese; picking buyer
    // 4 replaces it with Holger Brandes; switching the customer leaves no name, as the old buyer
    // belongs to the former account.
    const struct {
        const char* name;
        const char* buyerChosen;   // Buyer_Id the user picks, or none
        const char* otherCustomer; // account the user switches to, or none
        const char* written;
    } cases[] = {
        {"untouched", nullptr, nullptr, "Jan Wiese"},
        {"another buyer picked", "4", nullptr, "Holger Brandes"},
        {"another customer chosen", nullptr, "1000100", ""},
    };
    for (const auto& c : cases) {
        s.db().exec(QStringLiteral("DELETE FROM %1").arg(s.db().tableName(QStringLiteral("KVN.Orders"))));
        insert(s, "KVN.Orders",
               {{"Order_Number", OrderNo}, {"Account", Stadtwerke}, {"Order_Date", Stored}, {"Ordered_By", 2},
                {"PO_Ref", QStringLiteral("PO-1")}, {"Buyer_Name", QStringLiteral("Jan Wiese")}});
        frmSalesOrders w;
        newOrderWindow(w);
        userChooses(w.zqddCustomer, QStringLiteral("Account"), Stadtwerke);
        w.dbsOrder->setRecordset(stored(QStringLiteral("Orders")));
        // The blank dropdown is the point of the test: a save that simply wrote its text would
        // wipe the stored name.
        EXPECT_TRUE(w.zqddBuyer->Text().isEmpty()) << c.name;
        if (c.buyerChosen)
            userChooses(w.zqddBuyer, QStringLiteral("Buyer_Id"), QString::fromLatin1(c.buyerChosen));
        if (c.otherCustomer)
            userChooses(w.zqddCustomer, QStringLiteral("Account"), QString::fromLatin1(c.otherCustomer));
        EXPECT_EQ(saved(w, w.dbsOrder, "Buyer_Name", QStringLiteral("Jan Wiese")).toString(),
                  QString::fromLatin1(c.written))
            << c.name;
        EXPECT_TRUE(s.answerer.asked.empty()) << c.name << " " << prompts(s).join(u'|').toStdString();
    }
}

// A delivery saved On Hold through the source keeps its review date; moved
// back to Draft and saved again it loses it and keeps its despatch date.
TEST_P(SalesHandlers, LeavingOnHoldClearsTheReviewDate)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    onStatusPage(w, 1, day(3), day(5));
    // Asks the source for its recordset at each call, so the value is read from the row as it
    // stands after the latest save.
    const auto field = [&w](const char* name) { return w.dbsOrderSub->Recordset()->Fields(QString::fromLatin1(name)).Value(); };
    const struct {
        int status;
        bool review;
    } saves[] = {{10, true}, {0, false}};
    for (const auto& c : saves) {
        choose(w, c.status);
        // After the first save the source may be back in view mode, and the second save needs it
        // in edit mode to take the new status.
        if (w.dbsOrderSub->EditMode() == ZqDataViewOnly)
            w.dbsOrderSub->Edit();
        ASSERT_TRUE(w.dbsOrderSub->Save()) << c.status;
        EXPECT_EQ(field("Order_Sub_Status").toInt(), c.status);
        EXPECT_EQ(field("Company").toString(), QStringLiteral("001"));
        EXPECT_EQ(field("Order_Number").toString(), OrderNo);
        EXPECT_EQ(field("Order_Sub_Id").toInt(), 1);
        EXPECT_EQ(field("Despatch_Date").toDateTime(), day(3)) << c.status;
        EXPECT_EQ(isNull(field("Hold_Review_Date")), !c.review) << c.status;
        if (c.review) {
            EXPECT_EQ(field("Hold_Review_Date").toDateTime(), day(5));
        }
        EXPECT_TRUE(isNull(field("Invoice_Number"))) << c.status;
        EXPECT_TRUE(isNull(field("Invoice_Date"))) << c.status;
        EXPECT_TRUE(isNull(field("Cancelled_By"))) << c.status;
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Another delivery of the order: the next number, Draft, no dates or
// invoice, the rest of the delivery just saved.
TEST_P(SalesHandlers, ANewDeliveryCopiesTheOneJustSaved)
{
    SalesSession s(GetParam());
    insert(s, "KVN.Orders",
           {{"Order_Number", OrderNo}, {"Account", HansaNoAddresses}, {"Order_Date", Stored}, {"Ordered_By", 1}});
    // The delivery carries a value in each column that the copy must drop, and others that it must
    // keep, so a column treated the wrong way shows up either way.
    insert(s, "KVN.Order_Sub",
           {{"Order_Number", OrderNo}, {"Order_Sub_Id", 1}, {"Order_Sub_Status", 100}, {"Despatch_Date", day(-1)},
            {"Hold_Review_Date", day(-3)}, {"Invoice_Number", QStringLiteral("000777")}, {"Invoice_Date", day(-1)},
            {"Cancelled_By", 2}, {"Cancelled_At", day(-2)}, {"FAO", QStringLiteral("Goods in")},
            {"Delivery_Address", QStringLiteral("Kai 4\r\n20457 Hamburg")}, {"Warehouse_Id", 2},
            {"Payment_Status", 1}, {"Payment_Terms", QStringLiteral("Net 14")}, {"Due_Date", day(13)},
            {"Country_Code", QStringLiteral("DE")}, {"Currency", QStringLiteral("EUR")}, {"Invoice_Type", 1}});
    frmSalesOrders w;
    w.Form_Load();
    w.OrderSave().setOrderNumber(OrderNo);
    w.PopulateCustomers(HansaNoAddresses, false);
    w.InitialisePage(QStringLiteral("OrderWhere"), false, false); // the warehouses listed
    // The recordset comes after the customer and the warehouse list, so that the controls can show
    // the delivery's values when they are read in.
    w.dbsOrderSub->setRecordset(stored(QStringLiteral("Order_Sub")));
    ASSERT_EQ(w.OrderSubId(), 1);
    ASSERT_EQ(w.InvoiceNumber(), QStringLiteral("000777"));

    // Starts the further delivery from the one just loaded. Its effect is seen in the source's
    // recordset, which must then stand on an added row.
    w.InitialisePage(QStringLiteral("OrderWho"), true, true);
    ASSERT_TRUE(s.answerer.asked.empty()) << s.answerer.asked.front().prompt.toStdString();
    ado::RecordsetPtr rs = w.dbsOrderSub->Recordset();
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->EditMode(), ado::adEditAdd);
    const auto field = [&rs](const char* name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
    // Delivery 1 is the only one stored, so the next number is 2; the window and the new row have
    // to agree on it.
    EXPECT_EQ(w.OrderSubId(), 2);
    EXPECT_EQ(field("Order_Sub_Id").toInt(), 2);
    EXPECT_EQ(field("Order_Sub_Status").toInt(), 0);
    for (const char* none : {"Despatch_Date", "Hold_Review_Date", "Invoice_Number", "Invoice_Date", "Cancelled_By",
                             "Cancelled_At"})
        EXPECT_TRUE(isNull(field(none))) << none;
    // The number 000777 must be gone from the window as well as from the row, because a later save
    // takes it from the window.
    EXPECT_EQ(w.InvoiceNumber(), QString());
    EXPECT_TRUE(w.c1dDespatchDate->ValueIsNull());
    // The rest as the delivery just saved: in the row and in the controls.
    EXPECT_EQ(field("FAO").toString(), QStringLiteral("Goods in"));
    EXPECT_EQ(w.txtFAO->text(), QStringLiteral("Goods in"));
    EXPECT_EQ(field("Warehouse_Id").toInt(), 2);
    EXPECT_EQ(field("Payment_Status").toInt(), 1);
    EXPECT_EQ(field("Delivery_Address").toString(), QStringLiteral("Kai 4\r\n20457 Hamburg"));
    // Terms and due date are held by the window and written by the save handler, so they are
    // checked there and not in the row.
    EXPECT_EQ(w.PaymentTermsText().toString(), QStringLiteral("Net 14"));
    EXPECT_EQ(w.DueDate().toDateTime(), day(13));
    // The header is the stored one.
    EXPECT_EQ(w.OrderNumber(), OrderNo);
    // Adding a delivery must not add a second header.
    EXPECT_EQ(w.dbsOrder->Recordset()->RecordCount(), 1);
}

} // namespace
