// The sales order lists and enquiries on the demo database with a few orders
// of their own in 2001: the modes, the criteria and the deliveries they find,
// returns, detail groups, review dates, the complete order number, opening a
// delivery, the re-query after a save, the export's title block, an empty
// company and the Sales menu.

#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "SalesEnquiryFixture.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "HistoryGenerator.h"
#include "OrderWindowDouble.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/frmSalesOrderEnquiry.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/EnquiryColumnFitter.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Google Test finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QStringList. The two Qt macros open and close that namespace when Qt is built inside one and
// expand to nothing otherwise. A failed list comparison then prints as {a, b}.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

// Types an order number into its three parts.
void setNumber(frmSalesOrderEnquiry& f, const char* year, const char* counter, const char* sub)
{
    // Each part is set as plain text, so an empty argument leaves that part blank: "01", "000001",
    // "" gives a number without its delivery, which the search treats differently from a complete
    // one.
    f.orderNo->part(0)->setText(QString::fromLatin1(year));
    f.orderNo->part(1)->setText(QString::fromLatin1(counter));
    f.orderNo->part(2)->setText(QString::fromLatin1(sub));
}

// SetUp writes a small set of orders into the test database, open creates the window under test in
// w, and the helpers read its grid through w. Open does not delete an earlier window, so a test
// that opens a second one deletes the first itself. The expected keys in the tests follow from the
// rows written in SetUp, so a change to one of those rows changes several tests.
class SalesOrderEnquiryTest : public SalesEnquiryFixture<frmSalesOrderEnquiry> {
protected:
    // Each order is there for certain edges: dates at both ends of the two-day range, one delivery
    // with a two-digit id, one order without a user, one of another account and one of the
    // following year. All rows go in before a window is opened, because the lists search while
    // they load.
    void SetUp() override
    {
        SalesEnquiryFixture::SetUp();
        auto& db = m_db->db();
        // Takes the lowest account of company 001 that also has a row in the second table, whose
        // key is company, account and "00" joined together. The inner join leaves out customers
        // without such a row.
        account = db.scalar("SELECT MIN(C.Account) FROM " + db.tableName("KVN.Customers") + " C INNER JOIN "
                            + db.tableName("VOLMAR.KRTG01") + " K ON K.G01_DBKey = C.Company || C.Account || '00'"
                              " WHERE C.Company = '001'")
                      .toString();
        accountName = db.scalar("SELECT Account_Name FROM " + db.tableName("VOLMAR.KRTG01") + " WHERE G01_DBKey = ?",
                                {"001" + account + "00"})
                          .toString();
        product = db.scalar("SELECT MIN(Product_Code) FROM " + db.tableName("KVN.Products") + " WHERE Company = '001'").toString();
        // Null values that still carry a type, so a missing invoice number is bound as a text null
        // and a missing date as a date null.
        const QVariant none(QMetaType(QMetaType::QString));
        const QVariant noDate(QMetaType(QMetaType::QDateTime));
        // The time defaults to 9:00, so a date given without a time lies inside its day, not on
        // its edge.
        const auto when = [](int y, int m, int d, int h = 9, int mi = 0, int s = 0) {
            return QVariant(QDateTime(QDate(y, m, d), QTime(h, mi, s)));
        };
        // The addresses are stored with line breaks. The grid shows them on one line with commas,
        // which the draft list test checks.
        const QString invoice = QStringLiteral("Kunde AG\r\nHauptstraße 1\r\n21335 Lüneburg");
        const QString store = QStringLiteral("Lager Süd\r\nHafenweg 2\r\n21337 Lüneburg");
        // Writes the order header. A zero in by marks an order without a user, which the grid
        // shows as "Web" and which the user criterion does not find.
        const auto order = [&](const char* number, const QString& acct, int by, const char* ref, const char* buyer,
                               const QVariant& date) {
            db.insertRow("KVN.Orders", {{"Company", "001"}, {"Order_Number", number}, {"Account", acct},
                                        {"Invoice_Address", invoice}, {"Buyer_Name", QString::fromUtf8(buyer)},
                                        {"PO_Ref", QString::fromUtf8(ref)}, {"Order_Date", date}, {"Ordered_By", by}});
        };
        // Writes one delivery of an order. Each gets country DE, so the country case finds the
        // same five deliveries as the dates alone.
        const auto sub = [&](const char* number, int id, int status, const QString& address, const QVariant& review,
                             const QVariant& invoiceNo, const QVariant& invoiceDate, double freight) {
            db.insertRow("KVN.Order_Sub", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", id},
                                           {"Order_Sub_Status", status}, {"Delivery_Address", address},
                                           {"Hold_Review_Date", review}, {"Invoice_Number", invoiceNo},
                                           {"Invoice_Date", invoiceDate}, {"Country_Code", "DE"}, {"Invoice_Total", 119.5},
                                           {"Freight_Cost", freight}});
        };
        // Dated at the first instant of the range that year2001 sets. The reference holds a real %
        // and _, for the test that takes both literally.
        order("01000001", account, 1, "AB%_1", "Müller", when(2001, 3, 1, 0, 0, 0));
        // The only delivery in the range whose address equals its order's invoice address, so the
        // invoice address entry finds just this one. Its review date is long past and must show
        // red.
        sub("01000001", 1, 10, invoice, when(2001, 2, 1), none, noDate, 0);
        // The only invoiced delivery: it alone has an invoice number, an invoice date and freight,
        // and the return below refers to it.
        sub("01000001", 2, 100, store, noDate, "000042", when(2001, 3, 5), 12.5);
        // Id 10 shows that deliveries sort by number and not as text: the keys are expected in the
        // order 10, 2, 1. The review date in 2099 must stay black.
        sub("01000001", 10, 10, store, when(2099, 1, 1), none, noDate, 0);
        // The last second of the range's last day. ABx1 would match "AB%_" if the two signs worked
        // as wildcards, and the apostrophe in the buyer's name has to survive the query.
        order("01000002", account, 0, "ABx1", "O'Neil", when(2001, 3, 2, 23, 59, 59));
        sub("01000002", 1, 0, store, noDate, none, noDate, 0);
        // This account differs from the customer used elsewhere, and the "deleted only" case
        // expects this order alone.
        order("01000003", "9999999", 1, "Z", "", when(2001, 3, 2, 12));
        sub("01000003", 1, 20, store, noDate, none, noDate, 0);
        // Lies outside the two days in March 2001, so only a complete order number finds it while
        // that range is set.
        order("02000004", account, 1, "", "", when(2002, 1, 1));
        sub("02000004", 1, 5, store, noDate, none, noDate, 0);
        // Two lines worth 10 and 20 for the same delivery. The line worth 15 below falls between
        // them when sorted by value, which splits this delivery into two groups.
        for (int line : {1, 2})
            db.insertRow("KVN.Order_Sub_Lines", {{"Company", "001"}, {"Order_Number", "01000001"}, {"Order_Sub_Id", 2},
                                                 {"Order_Line_Id", line}, {"Product_Code", product}, {"Quantity", line},
                                                 {"Line_Value", 10 * line}});
        db.insertRow("KVN.Order_Sub_Lines", {{"Company", "001"}, {"Order_Number", "01000003"}, {"Order_Sub_Id", 1},
                                             {"Order_Line_Id", 1}, {"Product_Code", product}, {"Quantity", 1},
                                             {"Line_Value", 15}});
        db.insertRow("KVN.Buyers", {{"Buyer_Id", 990001}, {"Company", "001"}, {"Account", account}, {"Buyer_Name", "O'Neil"}});
        db.insertRow("KVN.Returns", {{"Company", "001"}, {"Return_Number", "000001"}, {"Account", account},
                                     {"Invoice_Address", invoice}, {"Delivery_Address", store},
                                     {"Return_Date", when(2001, 3, 9)}, {"Returned_By", 1}});
        // The returned value of 7 belongs to the invoiced delivery 01-000001-02 and to the product
        // that both of its lines carry.
        db.insertRow("KVN.Return_Lines", {{"Company", "001"}, {"Return_Number", "000001"}, {"Return_Line_Id", 1},
                                          {"Product_Code", product}, {"Quantity", 1}, {"Invoice_Number", "000042"},
                                          {"Order_Number", "01000001"}, {"Order_Sub_Id", 2}, {"Unit_Price", 7},
                                          {"Line_Value", 7}, {"Return_Reason_Id", 1}});
        // Comes after the last insert, so that no recordset cached earlier hides the new rows.
        modGetRS::ClearRecordsetCache();
    }
    // The mode is set before LoadForm because the load already depends on it: the lists search
    // there, the enquiries do not. The load is checked with EXPECT, since ASSERT cannot be used in
    // a function that returns a value.
    frmSalesOrderEnquiry& open(int mode)
    {
        w = new frmSalesOrderEnquiry;
        w->setOrderMenu(mode);
        EXPECT_TRUE(w->LoadForm());
        w->resize(1500, 700);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Sets 1 to 2 March 2001, both at midnight; the search still counts the whole last day. From
    // is set first and is then not later than To, so the rule that moves To along does not step
    // in.
    void year2001()
    {
        w->c1DateFrom->setValue(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
        w->c1DateTo->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
    }
    // The row keys of the grid's data rows (group rows left out).
    QStringList keys() const
    {
        // A key is the order number followed directly by the unpadded delivery id: 01000001 with
        // id 10 gives 0100000110. In the detail mode a delivery with several lines appears once
        // per line.
        QStringList out;
        const FlexGrid& g = *w->fgData;
        const int c = g.colIndex(QStringLiteral("Order_Number_Sub_Id"));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (!g.isSubtotal(r))
                out << g.textMatrix(r, c);
        return out;
    }
    // Returns the first data row with this key, or -1 when there is none. Group rows are skipped
    // because they repeat the values of their first line and would match too early.
    int rowOf(const QString& key) const
    {
        const FlexGrid& g = *w->fgData;
        const int c = g.colIndex(QStringLiteral("Order_Number_Sub_Id"));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (!g.isSubtotal(r) && g.textMatrix(r, c) == key)
                return r;
        return -1;
    }
    // Reads the formatted text and not the stored value, so a freight of 12.5 is compared as
    // "12.50".
    QString shown(const QString& key, const char* col) const
    {
        return w->fgData->textDisplay(rowOf(key), w->fgData->colIndex(QString::fromLatin1(col)));
    }

    QString account, accountName, product;
};

TEST_P(SalesOrderEnquiryTest, ModesTable)
{
    // Today comes from the database server and not from the local clock, since the default dates
    // are compared with it.
    const QDate today = modDatabase::GetServerDateTime().date();
    // A status of -1 means that no preset status is checked. The dateTypes column is the number of
    // entries in the date dropdown, and fromDays is how far the default From date lies before
    // today.
    const struct {
        int mode;
        const char *caption, *button;
        int status, dateTypes;
        bool enquiry;
        int fromDays;
    } modes[] = {
        {2, "Sales Orders - Draft", "Open", 0, 1, false, 91},
        {8, "Sales Orders - Quotation", "Open", 5, 1, false, 91},
        {3, "Sales Orders - On Hold", "Open", 10, 2, false, 91},
        {4, "Sales Orders - In Picking", "Open", 20, 2, false, 91},
        {6, "Sales Orders - Enquiry", "&View", -1, 5, true, 91},
        {7, "Sales Orders - Detail Enquiry", "&View", -1, 5, true, 28},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.caption);
        open(m.mode);
        EXPECT_EQ(w->windowTitle(), m.caption);
        EXPECT_EQ(w->cmdView()->text(), m.button);
        EXPECT_EQ(w->zqddStatus->isVisible(), m.enquiry);
        EXPECT_EQ(w->zqnoInvoiceNo->isVisible(), m.enquiry);
        EXPECT_EQ(w->chkReturns->isVisible(), m.enquiry);
        // The lists hide the status dropdown but still carry their fixed status in it, so the
        // value is checked although the control is not visible.
        if (m.status >= 0)
            EXPECT_EQ(w->zqddStatus->BoundValue().toInt(), m.status);
        EXPECT_EQ(w->zqddDates->ListCount(), m.dateTypes);
        EXPECT_EQ(w->chkDates->isChecked(), m.enquiry);
        EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-m.fromDays));
        EXPECT_EQ(w->c1DateTo->Value().toDateTime().date(), today);
        // The enquiries have a two-line column header, the lists a single one.
        EXPECT_EQ(w->fgData->fixedRows(), m.enquiry ? 2 : 1);
        EXPECT_EQ(w->Searched(), !m.enquiry) << "the lists search at load";
        delete w.data();
    }
    // No message box came up in any mode.
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesOrderEnquiryTest, ListsShowTheirStatusAndACompleteNumberOnlyWithin)
{
    open(frmSalesOrderEnquiry::ModeOnHold);
    // The higher delivery id comes first, compared as a number.
    EXPECT_EQ(keys(), (QStringList{"0100000110", "010000011"}));
    setNumber(*w, "01", "000001", "02"); // completed, not on hold
    ASSERT_TRUE(w->SearchNow());
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_FALSE(w->cmdView()->isEnabled());
    delete w.data();
    open(frmSalesOrderEnquiry::ModeDraft);
    EXPECT_EQ(keys(), (QStringList{"010000021"}));
    // This order was written with Ordered_By 0.
    EXPECT_EQ(shown("010000021", "QLA_User_Id"), "Web");
    EXPECT_EQ(shown("010000021", "OrderNumberSubId"), "01-000002-01");
    EXPECT_EQ(shown("010000021", "Delivery_Address"), "Lager Süd, Hafenweg 2, 21337 Lüneburg");
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesOrderEnquiryTest, CriteriaFindTheirDeliveries)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    // Each case changes the form after a reset to the two days in March 2001. The expected text is
    // the row keys in grid order, joined with commas, and an empty text means no rows.
    const struct {
        const char* name;
        std::function<void(frmSalesOrderEnquiry&)> set;
        const char* expected;
    } cases[] = {
        {"dates only", [](frmSalesOrderEnquiry&) {}, "010000031,010000021,0100000110,010000012,010000011"},
        {"complete number outside the dates", [](frmSalesOrderEnquiry& f) { setNumber(f, "02", "000004", "01"); }, "020000041"},
        {"year and counter: every delivery, other criteria ignored",
         [](frmSalesOrderEnquiry& f) {
             setNumber(f, "01", "000001", "");
             // No order has this reference, so the three deliveries found show that it was
             // ignored.
             f.txtPORef->setText("nothing");
         },
         "0100000110,010000012,010000011"},
        {"year only plus criteria",
         [](frmSalesOrderEnquiry& f) {
             setNumber(f, "01", "", "");
             // With only the year typed the other criteria still count: ABx leaves just 01000002
             // out of the orders of year 01.
             f.txtPORef->setText("ABx");
         },
         "010000021"},
        {"invoice number as six digits", [](frmSalesOrderEnquiry& f) { f.zqnoInvoiceNo->setValue(42); }, "010000012"},
        {"invoice ignored after three characters",
         [](frmSalesOrderEnquiry& f) {
             setNumber(f, "01", "000003", "");
             // Invoice 42 belongs to order 01000001. If it still counted next to the number
             // 01-000003, the search would find nothing.
             f.zqnoInvoiceNo->setValue(42);
         },
         "010000031"},
        {"a user never finds web orders", [](frmSalesOrderEnquiry& f) { f.zqddUser->setBoundValue(1); },
         "010000031,0100000110,010000012,010000011"},
        {"deleted only", [](frmSalesOrderEnquiry& f) { f.chkDeletedInQLA->click(); }, "010000031"},
        {"P.O. reference with % and _ taken literally", [](frmSalesOrderEnquiry& f) { f.txtPORef->setText("AB%_"); },
         "0100000110,010000012,010000011"},
        {"P.O. reference % alone matches nothing", [](frmSalesOrderEnquiry& f) { f.txtPORef->setText("%"); }, ""},
        {"status", [](frmSalesOrderEnquiry& f) { f.zqddStatus->setBoundValue(10); }, "0100000110,010000011"},
        {"country", [](frmSalesOrderEnquiry& f) { f.zqddCountries->setBoundValue("DE"); },
         "010000031,010000021,0100000110,010000012,010000011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the dates and the case's own setting, because it clears criteria.
        // The deleted tick is checked separately and clicked off, so that it cannot carry over
        // into the next case.
        w->NewSearch();
        if (w->chkDeletedInQLA->isChecked())
            w->chkDeletedInQLA->click();
        year2001();
        c.set(*w);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(keys().join(u','), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesOrderEnquiryTest, CustomerAddressAndBuyer)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    year2001();
    // Without a customer the address dropdown may be disabled or read-only; either one passes.
    EXPECT_FALSE(w->zqddDeliveryAddress->isEnabled() && !w->zqddDeliveryAddress->ReadOnly());
    // Choosing the customer fills the address list, so this has to come before an address is
    // selected.
    w->zqddCustomers->setBoundValue(account);
    ASSERT_GT(w->zqddDeliveryAddress->ListCount(), 1);
    // The value -1 stands for the order's own invoice address, so the search compares the two
    // addresses of each order.
    w->zqddDeliveryAddress->setBoundValue("-1");
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), (QStringList{"010000011"})) << "the invoice address entry";
    // Clears the address again. The delivery of the O'Neil order goes to another address and would
    // otherwise not be found.
    w->zqddDeliveryAddress->setListIndex(-1);
    w->zqddBuyer->setBoundValue(QStringLiteral("O'Neil"));
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), (QStringList{"010000021"}));
}

TEST_P(SalesOrderEnquiryTest, DeletedOnlyEmptiesAndDisablesTheCustomer)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    w->zqddCustomers->setBoundValue(account);
    w->chkDeletedInQLA->click();
    EXPECT_TRUE(w->zqddCustomers->BoundValue().isNull() || w->zqddCustomers->BoundValue().toString().isEmpty());
    EXPECT_TRUE(w->zqddCustomers->ReadOnly());
    // The addresses belong to the chosen customer, so they go when the customer does.
    EXPECT_EQ(w->zqddDeliveryAddress->ListCount(), 0);
    w->chkDeletedInQLA->click();
    EXPECT_FALSE(w->zqddCustomers->ReadOnly());
}

TEST_P(SalesOrderEnquiryTest, DateRangeEdgesAndUntickingResets)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    // With both ends on 2 March the order of 1 March at 0:00 drops out, while those at 12:00 and
    // 23:59:59 stay.
    w->c1DateFrom->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
    w->c1DateTo->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), (QStringList{"010000031", "010000021"})) << "23:59:59 of the last day counts";
    w->zqddDates->setBoundValue("1"); // invoice date: the empty ones are not found
    w->c1DateFrom->setValue(QDateTime(QDate(2001, 3, 5), QTime(0, 0)));
    w->c1DateTo->setValue(QDateTime(QDate(2001, 3, 5), QTime(0, 0)));
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), (QStringList{"010000012"}));
    // A From date after the To date moves it.
    w->c1DateFrom->setValue(QDateTime(QDate(2001, 3, 9), QTime(0, 0)));
    EXPECT_EQ(w->c1DateTo->Value().toDateTime().date(), QDate(2001, 3, 9));
    // Unticking puts the date type back to "0" and From back to 91 days before today, and makes
    // the date type read-only.
    w->chkDates->click();
    const QDate today = modDatabase::GetServerDateTime().date();
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_TRUE(w->zqddDates->ReadOnly());
}

TEST_P(SalesOrderEnquiryTest, ReturnsColumnAndDetailGroups)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    year2001();
    w->chkReturns->click(); // searches
    ASSERT_TRUE(w->Searched());
    EXPECT_FALSE(w->fgData->colHidden(w->fgData->colIndex("Returned")));
    // The return line of 7 refers to this delivery.
    EXPECT_EQ(shown("010000012", "Returned"), "7.00");
    EXPECT_EQ(shown("010000011", "Returned"), "") << "not invoiced";
    EXPECT_EQ(w->fgData->textMatrix(0, w->fgData->colIndex("Despatch_Date")), "Date");
    EXPECT_EQ(w->fgData->textMatrix(1, w->fgData->colIndex("Despatch_Date")), "Despatch");
    EXPECT_EQ(shown("010000012", "OrderSubStatus"), "Completed");
    delete w.data();

    open(frmSalesOrderEnquiry::ModeDetail);
    year2001();
    // The click runs the search itself, so the rows are there without a call to SearchNow.
    w->chkReturns->click();
    FlexGrid& g = *w->fgData;
    int groups = 0, shownLines = 0;
    const int returned = g.colIndex("Returned");
    // Group rows and lines share one row numbering. isSubtotal takes the grid row, while
    // isRowHidden counts from the first row below the header, hence the subtraction.
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.isSubtotal(r)) {
            ++groups;
            EXPECT_EQ(g.isCollapsed(r), FlexGrid::OutlineCollapsed);
        } else if (!g.isRowHidden(r - g.fixedRows())) {
            ++shownLines;
        }
        if (!g.isSubtotal(r) && g.textMatrix(r, g.colIndex("Order_Number_Sub_Id")) == "010000012")
            EXPECT_EQ(g.textDisplay(r, returned), "7.00") << "the product's whole returned value on each line";
    }
    // One group for each delivery in the range, including the three that have no order lines.
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(shownLines, 0);
    EXPECT_EQ(shown("010000011", "Freight_Cost"), "") << "no freight";
    EXPECT_EQ(shown("010000012", "Freight_Cost"), "12.50");
    // Sorted by the line value the two lines of one delivery fall apart.
    int order = FlexGrid::SortGenericAscending;
    // Raises the signal directly, as a header click would. The window then sorts the lines and
    // builds the groups anew, collapsed again.
    emit g.beforeSort(g.colIndex("Line_Value"), order);
    int after = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r)) {
            ++after;
            EXPECT_EQ(g.isCollapsed(r), FlexGrid::OutlineCollapsed);
        }
    // By value the invoiced delivery's line of 10 comes first, then the 15 of order 01000003, then
    // the 20. The invoiced delivery now makes two groups, and the other four make one each.
    EXPECT_EQ(after, 6);
    EXPECT_TRUE(answerer.asked.empty());
}

// The detail lines are fitted before they are grouped: the group rows,
// which repeat their first line's values, would give every column the same
// width.
TEST_P(SalesOrderEnquiryTest, DetailColumnsFitTheirGroupRowsToo)
{
    open(frmSalesOrderEnquiry::ModeDetail);
    year2001();
    ASSERT_TRUE(w->SearchNow());
    FlexGrid& g = *w->fgData;
    ASSERT_GT(g.rows(), g.fixedRows());
    ASSERT_TRUE(g.isSubtotal(g.fixedRows()));
    // Records key and width of each visible column, so a failure names the column that differs.
    const auto widths = [&g] {
        QStringList out;
        for (int c = 0; c < g.cols(); ++c)
            if (!g.colHidden(c))
                out << g.colKey(c) + u'=' + QString::number(g.colWidth(c));
        return out;
    };
    const QStringList fitted = widths();
    // The order numbers are shown in full.
    EXPECT_GE(g.colWidth(g.colIndex(QStringLiteral("OrderNumberSubId"))),
              QFontMetrics(g.font()).horizontalAdvance(shown("010000012", "OrderNumberSubId")));
    // Fitted again with the group rows in the grid.
    std::unique_ptr<modFlexGridUtil::ColumnWidthMemory> fresh;
    // The second fit gets an empty width memory of its own in place of the window's.
    EnquiryColumnFitter::GridTarget target(g, w->font().pointSizeF(), fresh);
    w->Fitter().Fit(target);
    EXPECT_EQ(widths(), fitted);
}

TEST_P(SalesOrderEnquiryTest, ReviewDatesRedBeforeTheServerDate)
{
    open(frmSalesOrderEnquiry::ModeOnHold);
    FlexGrid& g = *w->fgData;
    const int c = g.colIndex("Hold_Review_Date");
    // The review date of 1 February 2001 lies before the server date, the one in 2099 after it.
    EXPECT_EQ(g.cell(FlexGrid::CellForeColor, rowOf("010000011"), c).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(g.cell(FlexGrid::CellForeColor, rowOf("0100000110"), c).value<QColor>(), QColor(0, 0, 0));
}

TEST_P(SalesOrderEnquiryTest, CompleteNumberDisablesTheOtherCriteriaAndBack)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    setNumber(*w, "01", "000001", "01");
    ASSERT_TRUE(w->orderNo->FullOrderNo());
    // The controls are of different types and some are made read-only instead of disabled, so the
    // state is read through the generic property.
    for (QWidget* c : std::initializer_list<QWidget*>{w->zqddUser, w->zqnoInvoiceNo, w->zqddStatus, w->zqddDates, w->txtPORef})
        EXPECT_TRUE(!c->isEnabled() || c->property("ReadOnly").toBool()) << c->objectName().toStdString();
    // The returns tick adds a column and is not a criterion, so it stays usable.
    EXPECT_TRUE(w->chkReturns->isEnabled());
    // One digit is not a full delivery id, so the number is incomplete again and the criteria come
    // back.
    w->orderNo->part(2)->setText("0");
    ASSERT_FALSE(w->orderNo->FullOrderNo());
    EXPECT_TRUE(w->zqddUser->isEnabled() && !w->zqddUser->ReadOnly());
    EXPECT_FALSE(w->zqddDates->ReadOnly()) << "Date Range On ticked";
}

TEST_P(SalesOrderEnquiryTest, OpenWorksOnTheDeliveryAndTenWindowsAreTheLimit)
{
    // Puts the double in place of the real order window before anything is opened. It records in
    // calls each delivery it is asked to work on.
    OrderWindowDouble::Register();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    open(frmSalesOrderEnquiry::ModeOnHold);
    w->fgData->setRow(rowOf("0100000110"));
    w->cmdView()->click();
    EXPECT_EQ(OrderWindowDouble::calls, (QStringList{"01000001 10 0"}));
    w->cmdView()->click();
    EXPECT_EQ(OrderWindowDouble::calls.size(), 1) << "the order already open is brought to the front";
    // Nine more windows with the one already open make ten. The object name and the order number
    // property let them count as sales order windows, each with a different order.
    for (int i = 1; i < 10; ++i) {
        auto* extra = new OrderWindowDouble;
        extra->setObjectName("frmSalesOrders");
        extra->setProperty("OrderNumber", QString::number(90000000 + i));
        modAppPublic::ShowForm(extra);
    }
    w->fgData->setRow(w->fgData->fixedRows());
    w->cmdView()->click();
    // At the limit there is one message, no further call, and the button stays enabled for another
    // try.
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Maximum number of Sales Orders forms already open."));
    EXPECT_EQ(OrderWindowDouble::calls.size(), 1);
    EXPECT_TRUE(w->cmdView()->isEnabled());
    // Closes the child windows while the main window, a local object, still exists.
    mdi.mdiArea()->closeAllSubWindows();
}

TEST_P(SalesOrderEnquiryTest, SavedWithAnotherStatusTheListRequeriesWithoutIt)
{
    open(frmSalesOrderEnquiry::ModeOnHold);
    w->fgData->setRow(rowOf("010000011"));
    // Changes the status in the database directly, as a save in the order window would.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Order_Sub")
                    + " SET Order_Sub_Status = 20 WHERE Order_Number = '01000001' AND Order_Sub_Id = 1");
    // Calls the handler by name with the saved status. The result is true only if the method
    // exists with this argument type, and the call runs at once, so the grid can be checked on the
    // next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(20))));
    EXPECT_EQ(keys(), (QStringList{"0100000110"}));
    EXPECT_EQ(w->fgData->row(), w->fgData->fixedRows()) << "the first row";
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 1 record(s) found.");
    const QString trace = m_db->traceLines().join(u'\n');
    for (const char* tag : {": PH1 - 20", "mRS is Not Nothing", "Requery rs: frmSalesOrderEnquiry.PopupHidden.mRS",
                            ": PH4a - 20", ": PH99 - 20"})
        EXPECT_TRUE(trace.contains(QString::fromLatin1(tag))) << tag;

    // Saved On Hold: the row is found again, and once more.
    w->fgData->setRow(rowOf("0100000110"));
    // Status 10 is the list's own status, so the row stays in the list and is selected again.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(10))));
    EXPECT_EQ(w->fgData->row(), rowOf("0100000110"));

    // The last one leaves: no records, Open disabled.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Order_Sub") + " SET Order_Sub_Status = 20 WHERE Order_Sub_Id = 10");
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(20))));
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_FALSE(w->cmdView()->isEnabled());

    // A closed list is not searched again.
    w->close();
    // Remembers where the trace ends now, so that only lines written after the close are looked
    // at.
    const int before = m_db->traceLines().size();
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(10))));
    EXPECT_FALSE(m_db->traceLines().mid(before).join(u'\n').contains(": PH1"));
    EXPECT_TRUE(answerer.asked.empty());
}

// The trace lines written since `from`, each without its time prefix, as
// far as it ends with one of the window's tags.
QStringList tagsSince(const coretest::CoreDatabase& db, qsizetype from, const QString& title)
{
    QStringList tags;
    // Cuts each line just after the window title, so the tag keeps its colon: a line ending in
    // "Sales Orders - Enquiry: CG" gives ": CG". Lines without the title are left out.
    for (const QString& line : db.traceLines().mid(from))
        if (const qsizetype at = line.indexOf(title + QStringLiteral(": ")); at >= 0)
            tags << line.mid(at + title.size());
    return tags;
}

TEST_P(SalesOrderEnquiryTest, SearchSortAndCloseAreTraced)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    year2001();
    // Read now, because the title is needed again after the window has been closed.
    const QString title = w->windowTitle();
    qsizetype from = m_db->traceLines().size();
    w->cmdSearchNow->click();
    ASSERT_TRUE(w->Searched());
    EXPECT_EQ(tagsSince(*m_db, from, title), (QStringList{": cmdSearchNow_Click", ": RD - False", ": CG"}));

    // Returns runs Search Now; a header click re-sorts.
    from = m_db->traceLines().size();
    w->chkReturns->click();
    // The tick runs the same steps as the Search Now button, so its own tag is followed by the
    // button's three.
    EXPECT_EQ(tagsSince(*m_db, from, title), (QStringList{": chkReturns_Click", ": cmdSearchNow_Click", ": RD - False", ": CG"}));
    from = m_db->traceLines().size();
    int order = FlexGrid::SortGenericAscending;
    emit w->fgData->beforeSort(w->fgData->colIndex("Account_Name"), order);
    // A sort traces RD with True where a search traces False, and no search click appears.
    EXPECT_EQ(tagsSince(*m_db, from, title), (QStringList{": RD - True", ": CG"}));

    // Close: the click, then the unload.
    from = m_db->traceLines().size();
    w->cmdClose->click();
    QApplication::processEvents();
    const QStringList closing = tagsSince(*m_db, from, title);
    const qsizetype click = closing.indexOf(": cmdClose_Click");
    // Has to be asserted first: a missing click would give -1, and the comparison below would then
    // pass for any unload found.
    ASSERT_GE(click, 0) << closing.join(u'|').toStdString();
    EXPECT_GT(closing.indexOf(": F_U"), click);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesOrderEnquiryTest, ExportTitleBlockShapes)
{
    open(frmSalesOrderEnquiry::ModeEnquiry);
    setNumber(*w, "01", "000001", "02");
    std::vector<QStringList> t = w->ExportTitles();
    // One criterion gives five rows: the title first, the criterion in the third and the creation
    // line in the fifth. Each further criterion adds two rows, so three give nine.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0][0], "Sales Orders - Enquiry");
    EXPECT_EQ(t[2][0], "Order Number: 01-000001-02");
    EXPECT_TRUE(t[4][0].startsWith("Created on "));

    // Clears the order number, so that the invoice number is the criterion that counts. The date
    // range is still ticked but adds no row.
    w->NewSearch();
    w->zqnoInvoiceNo->setValue(42);
    t = w->ExportTitles();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[2][0], "Invoice No.: 000042");

    w->NewSearch();
    w->chkDates->click(); // off
    setNumber(*w, "01", "", "");
    // The customer comes before the address, whose list it fills.
    w->zqddCustomers->setBoundValue(account);
    w->zqddDeliveryAddress->setBoundValue("-1");
    w->txtPORef->setText("AB");
    t = w->ExportTitles();
    ASSERT_EQ(t.size(), 9u);
    // The parts left blank appear as stars, one for each missing digit.
    EXPECT_EQ(t[2][0], "Order Number: 01-******-**");
    EXPECT_TRUE(t[4][0].startsWith("Customer: "));
    // Customer and address share one row, the address in its fifth cell.
    ASSERT_EQ(t[4].size(), 5);
    EXPECT_TRUE(t[4][4].startsWith("Delivery Address: "));
    EXPECT_EQ(t[6][0], "P.O. Reference: AB");
}

TEST_P(SalesOrderEnquiryTest, EmptyCompany)
{
    // Lines go first, then deliveries, then orders, so that no row is left pointing to a deleted
    // one.
    for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Order_Sub", "KVN.Orders"})
        m_db->db().exec("DELETE FROM " + m_db->db().tableName(QString::fromLatin1(t)));
    open(frmSalesOrderEnquiry::ModeInPicking);
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    delete w.data();
    open(frmSalesOrderEnquiry::ModeDetail);
    // Switches the date range off, so the search runs without that limit and still finds nothing.
    w->chkDates->click();
    ASSERT_TRUE(w->SearchNow());
    // Only the two header rows are left.
    EXPECT_EQ(w->fgData->rows(), 2);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(SalesOrderEnquiryTest, SalesMenuOpensOneWindowPerMode)
{
    // The forms are registered before the main window loads, so that the menu entries can open
    // them.
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    for (int item : {2, 3, 4, 5, 7, 8}) {
        QAction* a = mdi.MenuItem("mnuSalesOrdersSub", item);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    // The menu index is not the mode: item 4 opens On Hold, which is mode 3, and item 8 the Detail
    // Enquiry, which is mode 7. Item 4 is chosen twice and must still give one window.
    mdi.mnuSalesOrdersSub_Click(4);
    mdi.mnuSalesOrdersSub_Click(8);
    mdi.mnuSalesOrdersSub_Click(4);
    QApplication::processEvents();
    QStringList titles;
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        titles << sub->widget()->windowTitle();
    // Sorted, so that the check does not depend on the order in which the windows are listed.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Sales Orders - Detail Enquiry", "Sales Orders - On Hold"}));

    // A kept window closed and chosen again starts as a new one: the enquiry unsearched, the list searched again.
    auto form = [&mdi](const QString& title) -> frmSalesOrderEnquiry* {
        for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
            if (sub->widget()->windowTitle() == title)
                return qobject_cast<frmSalesOrderEnquiry*>(sub->widget());
        return nullptr;
    };
    // A QPointer becomes null when its object is destroyed, which lets the test tell a kept window
    // from a new one with the same title.
    QPointer<frmSalesOrderEnquiry> detail = form("Sales Orders - Detail Enquiry");
    ASSERT_NE(detail, nullptr);
    // Changes the state on purpose: date range off, search done. The checks after reopening would
    // prove nothing on an untouched window.
    detail->chkDates->click();
    ASSERT_TRUE(detail->SearchNow());
    EXPECT_FALSE(detail->picData->isVisible());
    modForms::CloseForm(detail);
    QApplication::processEvents();
    mdi.mnuSalesOrdersSub_Click(8);
    QApplication::processEvents();
    ASSERT_FALSE(detail.isNull()) << "kept across its close";
    ASSERT_EQ(form("Sales Orders - Detail Enquiry"), detail.data()) << "the same object";
    EXPECT_FALSE(detail->Searched());
    EXPECT_TRUE(detail->picData->isVisible());
    EXPECT_TRUE(detail->chkDates->isChecked());
    EXPECT_EQ(detail->fgData->rows(), detail->fgData->fixedRows());

    QPointer<frmSalesOrderEnquiry> onHold = form("Sales Orders - On Hold");
    ASSERT_NE(onHold, nullptr);
    const int before = onHold->fgData->rows();
    // Moves the one delivery of this order from status 20 to 10 while the list is still open, so a
    // new search must show exactly one row more.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Order_Sub") + " SET Order_Sub_Status = 10 WHERE Order_Number = '01000003'");
    modForms::CloseForm(onHold);
    QApplication::processEvents();
    mdi.mnuSalesOrdersSub_Click(4);
    QApplication::processEvents();
    ASSERT_FALSE(onHold.isNull());
    EXPECT_EQ(onHold->fgData->rows(), before + 1) << "searched again at its load";
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
}

// Runs each test of the fixture once per database backend and puts the backend's name into the
// test name.
INSTANTIATE_TEST_SUITE_P(Db, SalesOrderEnquiryTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The On Hold list and the Detail Enquiry on the demo company's trading history.
TEST(SalesOrderEnquiryPicture, OnHoldAndDetailScreenshot)
{
    coretest::DemoPictureSession session;
    for (const auto& [mode, file] : {std::pair{3, "salesenquiry/sales-orders-on-hold.png"},
                                     std::pair{7, "salesenquiry/sales-orders-detail.png"}}) {
        frmSalesOrderEnquiry w;
        // The window is a local object, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setOrderMenu(mode);
        ASSERT_TRUE(w.LoadForm());
        w.resize(1500, 640);
        w.show();
        QApplication::processEvents();
        // The On Hold list has already searched at its load; the Detail Enquiry needs an explicit
        // search, here without a date limit.
        if (mode == 7) {
            w.chkDates->click();
            ASSERT_TRUE(w.SearchNow());
            // The first group open.
            for (int r = w.fgData->fixedRows(); r < w.fgData->rows(); ++r)
                if (w.fgData->isSubtotal(r)) {
                    // One open group lets the picture show order lines as well as the collapsed
                    // group rows.
                    w.fgData->setIsCollapsed(r, FlexGrid::OutlineExpanded);
                    break;
                }
        }
        EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows());
        QApplication::processEvents();
        ASSERT_EQ(ldxtest::SaveScreenshot(w, QString::fromLatin1(file)), QString());
    }
    EXPECT_TRUE(session.answerer.asked.empty());
}

} // namespace

#include "test_frmSalesOrderEnquiry.moc"
