// The product sales enquiry on the demo database with a few orders of its
// own in March 2001: the lines found by default and by each criterion, the
// e-mail from the account records, returns, the grid's texts and sorting,
// the totals, the date defaults, New Search, View, OpenForm with preset
// criteria, the export, an empty company and the Sales menu.

#include "CoreDatabase.h"
#include "SalesEnquiryFixture.h"
#include "DemoPictureSession.h"
#include "OrderWindowDouble.h"
#include "ExportedWorkbook.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/frmProductSalesEnquiry.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Puts a small set of orders, returns and account records into the demo database and checks which
// order lines the product enquiry lists, with which texts, totals and sort order. In a typical
// test march() chooses the product and the dates, further criteria are set, SearchNow fills the
// grid and keys() reads the order and sub numbers back in the order shown. Six lines pass without
// further criteria, their quantities adding up to 12 and their values to 116, and several tests
// build on these figures. Later tests follow the window through View, OpenForm, export and menu.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

QVariant day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Needs three customers with an accounting row and two goods in the demo company; SetUp looks them
// up and stops if there are fewer, so no test relies on a fixed product code.
class ProductSalesEnquiryTest : public SalesEnquiryFixture<frmProductSalesEnquiry> {
protected:
    void SetUp() override
    {
        SalesEnquiryFixture::SetUp();
        auto& db = m_db->db();
        // Three customers with an accounting account, in account order.
        const auto nextAccount = [&](const QString& after) {
            // The key of the accounting row is company, account and 00 joined: account 9999999
            // would have the key 001999999900. The inner join skips customers without such a row,
            // and each call returns the next account above the one given.
            return db.scalar("SELECT MIN(C.Account) FROM " + db.tableName("KVN.Customers") + " C INNER JOIN "
                                 + db.tableName("VOLMAR.KRTG01")
                                 + " K ON K.G01_DBKey = C.Company || C.Account || '00'"
                                   " WHERE C.Company = '001' AND C.Account > ?",
                             {after})
                .toString();
        };
        a = nextAccount(QStringLiteral("0"));
        b = nextAccount(a);
        c = nextAccount(b);
        ASSERT_FALSE(c.isEmpty());
        nameA = db.scalar("SELECT Account_Name FROM " + db.tableName("VOLMAR.KRTG01") + " WHERE G01_DBKey = ?",
                          {"001" + a + "00"})
                    .toString();
        const QString goods = "SELECT MIN(P.Product_Code) FROM " + db.tableName("KVN.Products") + " P INNER JOIN "
                              + db.tableName("KVN.Product_Groups")
                              + " G ON G.Company = P.Company AND G.Product_Group_Id = P.Product_Group_Id"
                                " WHERE P.Company = '001' AND G.Service = 0";
        product = db.scalar(goods).toString();
        other = db.scalar(goods + " AND P.Product_Code > ?", {product}).toString();
        ASSERT_FALSE(other.isEmpty());

        // The e-mail records: a all three, b 88 alone, c 89 and 90 without 88,
        // and an account without accounting row with 88 and 89.
        for (const QString& acct : {a, b, c, QStringLiteral("9999999")})
            db.exec("DELETE FROM " + db.tableName("VOLMAR.TOVIR") + " WHERE G01_DBKEY = ?", {"001" + acct + "00"});
        const auto tovir = [&](const QString& acct, const char* rec, const char* data) {
            db.insertRow("VOLMAR.TOVIR", {{"G01_DBKEY", "001" + acct + "00"}, {"TOVIR_REC_NUMBER", rec}, {"Tovir_Data", data}});
        };
        tovir(a, "88", "anna");
        tovir(a, "89", "@firma");
        tovir(a, "90", ".de");
        tovir(b, "88", "b@b.de");
        tovir(c, "89", "x@");
        tovir(c, "90", "y.de");
        tovir("9999999", "88", "n@n.de");
        tovir("9999999", "89", "zz");

        const QVariant none(QMetaType(QMetaType::QString));
        const QVariant noDate(QMetaType(QMetaType::QDateTime));
        const auto when = [](int d, int h = 9, int mi = 0, int s = 0) {
            return QVariant(QDateTime(QDate(2001, 3, d), QTime(h, mi, s)));
        };
        const auto order = [&](const char* number, const QString& acct, int by, const QVariant& date) {
            db.insertRow("KVN.Orders", {{"Company", "001"}, {"Order_Number", number}, {"Account", acct},
                                        {"Invoice_Address", invoiceAddress}, {"Order_Date", date}, {"Ordered_By", by}});
        };
        const auto sub = [&](const char* number, int id, int status, const QString& address, const char* country,
                             const QVariant& invoice, const QVariant& despatch) {
            db.insertRow("KVN.Order_Sub", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", id},
                                           {"Order_Sub_Status", status}, {"Delivery_Address", address},
                                           {"Country_Code", country}, {"Invoice_Number", invoice},
                                           {"Despatch_Date", despatch}, {"Invoice_Total", 1}});
        };
        const auto line = [&](const char* number, int id, int lineId, const QString& code, double qty, double value) {
            db.insertRow("KVN.Order_Sub_Lines", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", id},
                                                 {"Order_Line_Id", lineId}, {"Product_Code", code}, {"Quantity", qty},
                                                 {"Line_Value", value}});
        };
        // Ordered at midnight sharp, the earliest moment a From date of 1 March has to include.
        // Sub 1 has the product on two lines, which are listed one by one under the same key
        // 010000011, and a line of the other product that must stay out.
        order("01000001", a, 1, when(1, 0, 0, 0));
        sub("01000001", 1, 100, invoiceAddress, "DE", "000042", when(5, 10));
        line("01000001", 1, 1, product, 2, 20);
        line("01000001", 1, 2, product, 3, 30);
        line("01000001", 1, 3, other, 1, 5);
        // Sub 7 is in picking, neither invoiced nor despatched, so it covers the empty invoice and
        // date cells. Its address holds an apostrophe and ||, which would upset a statement that
        // took the value as text.
        sub("01000001", 7, 20, oddAddress, "DE", none, noDate);
        line("01000001", 7, 1, product, 1, 10);
        sub("01000001", 2, 10, store, "DE", none, noDate); // on hold
        line("01000001", 2, 1, product, 9, 90);
        // One second before the next day, the latest moment a To date of 2 March has to include.
        order("01000002", b, 0, when(2, 23, 59, 59)); // web
        sub("01000002", 1, 100, store, "DE", "000043", when(6));
        line("01000002", 1, 1, product, 1, 15);
        order("01000003", c, 1, when(2, 12));
        sub("01000003", 1, 0, store, "DE", none, noDate); // draft
        line("01000003", 1, 1, product, 9, 90);
        sub("01000003", 2, 100, store, "DE", "000044", when(2, 15));
        line("01000003", 2, 1, product, 4, 40);
        order("01000004", QStringLiteral("9999999"), 1, when(3));
        sub("01000004", 1, 20, store, "AT", none, noDate);
        line("01000004", 1, 1, product, 1, 1);
        // Both subs have a status below 20 and must not be listed. The 90 on each of their lines,
        // as on the lines on hold and in draft, would show clearly in the total of 116.
        order("01000005", a, 1, when(4));
        sub("01000005", 1, 5, store, "DE", none, noDate);  // quotation
        sub("01000005", 2, -100, store, "DE", none, noDate); // cancelled
        line("01000005", 1, 1, product, 9, 90);
        line("01000005", 2, 1, product, 9, 90);

        // Returns against invoice 000042: 4 + 3 of the product, 100 of another.
        insertReturn("000001", a, when(9).toDateTime());
        // The 100 of the other product sits on the same invoice, so a sum taken per invoice alone
        // would give 107 instead of 7.
        int returnLine = 0;
        for (const auto& [code, value] : {std::pair{product, 4}, std::pair{product, 3}, std::pair{other, 100}})
            insertReturnLine("000001", ++returnLine, code, 1, value, "000042", "01000001", 1);
        modGetRS::ClearRecordsetCache();
    }
    // The product chosen and the dates over March 2001.
    void march(frmProductSalesEnquiry& f) const
    {
        // Without a product the search finds nothing, and with the dates left as loaded it would
        // start at 1 January of the current year and miss the orders of 2001.
        f.zqddProduct->setBoundValue(product);
        f.c1DateFrom->setValue(day(2001, 3, 1));
        f.c1DateTo->setValue(day(2001, 3, 31));
    }
    // Reads one column by its key, from the first data row down and in grid order. With display
    // set it takes the formatted text, such as 7.00, instead of the stored one.
    QStringList column(const char* key, bool display = false) const
    {
        QStringList out;
        const FlexGrid& g = *w->fgData;
        const int col = g.colIndex(QString::fromLatin1(key));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << (display ? g.textDisplay(r, col) : g.textMatrix(r, col));
        return out;
    }
    QStringList keys() const { return column("Order_Number_Sub_Id"); }
    // Gives the first row with the key, which for 010000011 is the first of two lines. A key that
    // isn't listed has index -1 and so leads to the last heading row, whose text shown() would
    // then return.
    int rowOf(const QString& key) const { return int(keys().indexOf(key)) + w->fgData->fixedRows(); }
    QString shown(const QString& key, const char* col) const
    {
        return w->fgData->textDisplay(rowOf(key), w->fgData->colIndex(QString::fromLatin1(col)));
    }
    // Changes only a property that already has a row, since an UPDATE that matches none does
    // nothing. The tests call it before open(), so that the window loads with the new value.
    void setSetting(const char* property, int value)
    {
        m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Application")
                            + " SET Value = ? WHERE Company = '001' AND Property = ?",
                        {value, QString::fromLatin1(property)});
        modGetRS::ClearRecordsetCache();
    }

    const QString invoiceAddress = QStringLiteral("Kunde AG\r\nHauptstraße 1\r\n21335 Lüneburg");
    const QString store = QStringLiteral("Lager Süd\r\nHafenweg 2\r\n21337 Lüneburg");
    const QString oddAddress = QStringLiteral("O'Brien's Lager || NVL\r\nGrüner Weg 5");
    QString a, b, c, nameA, product, other;
};

// Order number and sub id without a separator, in descending order; the two equal keys at the end
// are two lines of one delivery. The subs with status 10, 0, 5 and -100 are missing.
const QStringList DefaultKeys{"010000041", "010000032", "010000021", "010000017", "010000011", "010000011"};

TEST_P(ProductSalesEnquiryTest, DefaultsListInPickingAndCompletedWithTheirTexts)
{
    open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Sales Orders - Product Enquiry");
    EXPECT_TRUE(w->cmdSearchNow->isEnabled()) << "before any product is chosen";
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_FALSE(w->cmdExport->isEnabled());
    EXPECT_TRUE(w->picData->isVisible());
    EXPECT_FALSE(w->chkReturns->isVisible());
    EXPECT_TRUE(w->zqddStatus->isVisible());
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.") << "no product";
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), DefaultKeys);
    EXPECT_EQ(column("Order_Line_Id").mid(4), (QStringList{"1", "2"}));
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 6 record(s) found.");
    EXPECT_TRUE(w->cmdView()->isEnabled());
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdExport->isEnabled());

    // The key 010000017 is shown as 01-000001-07: two digits, six digits and the sub id filled up
    // to two places. The line break in the address turns into a comma and a blank.
    EXPECT_EQ(shown("010000017", "OrderNumberSubId"), "01-000001-07");
    EXPECT_EQ(shown("010000017", "OrderSubStatus"), "In Picking");
    EXPECT_EQ(shown("010000021", "OrderSubStatus"), "Completed");
    EXPECT_EQ(shown("010000017", "Delivery_Address"), "O'Brien's Lager || NVL, Grüner Weg 5");
    EXPECT_EQ(shown("010000021", "QLA_User_Id"), "Web");
    EXPECT_EQ(shown("010000041", "Name"), "Austria");
    EXPECT_EQ(shown("010000021", "Invoice_Number"), "000043");
    EXPECT_EQ(shown("010000032", "Quantity"), "4");
    EXPECT_EQ(shown("010000032", "Line_Value"), "40.00");
    EXPECT_EQ(shown("010000021", "Despatch_Date").isEmpty(), false);
    EXPECT_EQ(shown("010000017", "Despatch_Date"), "");
    EXPECT_EQ(shown("010000011", "Account_Name"), nameA);

    const FlexGrid& g = *w->fgData;
    // The grid has two heading rows. Name and E-mail stand below a common Customer, while a
    // heading without such a group, like Order No., has the same text in both rows.
    const int name = g.colIndex("Account_Name"), email = g.colIndex("Email"), order = g.colIndex("OrderNumberSubId");
    EXPECT_EQ(g.textMatrix(0, name), "Customer");
    EXPECT_EQ(g.textMatrix(0, email), "Customer");
    EXPECT_EQ(g.textMatrix(1, name), "Name");
    EXPECT_EQ(g.textMatrix(1, email), "E-mail");
    EXPECT_EQ(g.textMatrix(0, order), "Order No.");
    EXPECT_EQ(g.textMatrix(1, order), "Order No.");
    // Hidden columns still carry data: keys() reads Order_Number_Sub_Id from one. Order_Sub_Status
    // holds the number, the visible OrderSubStatus its text.
    for (const char* hidden : {"Order_Number_Sub_Id", "Order_Number", "Order_Sub_Id", "Order_Sub_Status", "Order_Line_Id", "Returned"})
        EXPECT_TRUE(g.colHidden(g.colIndex(hidden))) << hidden;
    EXPECT_FALSE(g.colHidden(g.colIndex("OrderSubStatus")));
    EXPECT_EQ(g.frozenCols(), 2);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(ProductSalesEnquiryTest, EmailFromTheAccountRecords)
{
    open();
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(shown("010000011", "Email"), "anna@firma.de") << "88, 89 and 90";
    EXPECT_EQ(shown("010000021", "Email"), "b@b.de") << "88 alone";
    EXPECT_EQ(shown("010000032", "Email"), "") << "89 and 90 without 88";
    EXPECT_EQ(shown("010000041", "Email"), "n@n.de") << "no accounting row: 88 only";
    EXPECT_EQ(shown("010000041", "Account_Name"), "");
}

// Each case starts from New Search and march() and then sets its own criterion, which may replace
// the product or the dates march() chose. That order matters, as march() run last would undo the
// date cases and the one with the other product.
TEST_P(ProductSalesEnquiryTest, CriteriaFindTheirLines)
{
    open();
    const struct {
        const char* name;
        std::function<void(frmProductSalesEnquiry&)> set;
        QStringList expected;
    } cases[] = {
        {"status", [](frmProductSalesEnquiry& f) { f.zqddStatus->setBoundValue(20); }, {"010000041", "010000017"}},
        {"country", [](frmProductSalesEnquiry& f) { f.zqddCountries->setBoundValue("AT"); }, {"010000041"}},
        {"customer", [this](frmProductSalesEnquiry& f) { f.zqddCustomers->setBoundValue(a); },
         {"010000017", "010000011", "010000011"}},
        {"customer and invoice address",
         [this](frmProductSalesEnquiry& f) {
             // The customer is set before the address because choosing one fills the address list.
             // -1 stands for the invoice address, which sub 7 with its own address doesn't match.
             f.zqddCustomers->setBoundValue(a);
             f.zqddDeliveryAddress->setBoundValue("-1");
         },
         {"010000011", "010000011"}},
        {"customer and an address with apostrophes, umlauts and operators",
         [this](frmProductSalesEnquiry& f) {
             f.zqddCustomers->setBoundValue(a);
             f.zqddDeliveryAddress->setBoundValue(oddAddress);
         },
         {"010000017"}},
        {"despatch dates leave out the undespatched",
         [](frmProductSalesEnquiry& f) {
             // The value 2 applies the range to the despatch date. Sub 2 of 01000003, despatched
             // on the 2nd, falls out, and so do the two lines in picking, which have no despatch
             // date.
             f.zqddDates->setBoundValue("2");
             f.c1DateFrom->setValue(day(2001, 3, 5));
             f.c1DateTo->setValue(day(2001, 3, 6));
         },
         {"010000021", "010000011", "010000011"}},
        {"one day, to its last second",
         [](frmProductSalesEnquiry& f) {
             f.c1DateFrom->setValue(day(2001, 3, 2));
             f.c1DateTo->setValue(day(2001, 3, 2));
         },
         {"010000032", "010000021"}},
        {"the first day from midnight",
         [](frmProductSalesEnquiry& f) {
             f.c1DateFrom->setValue(day(2001, 3, 1));
             f.c1DateTo->setValue(day(2001, 3, 1));
         },
         {"010000017", "010000011", "010000011"}},
        {"another product", [this](frmProductSalesEnquiry& f) { f.zqddProduct->setBoundValue(other); }, {"010000011"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        w->NewSearch();
        march(*w);
        tc.set(*w);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(keys(), tc.expected);
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(ProductSalesEnquiryTest, AnAddressWithoutCustomerIsIgnoredAndEveryValueIsBound)
{
    open();
    march(*w);
    w->zqddCustomers->setBoundValue(a);
    ASSERT_GT(w->zqddDeliveryAddress->ListCount(), 1);
    w->zqddDeliveryAddress->setBoundValue(oddAddress);
    // Statement and values are looked at separately: the address has to be among the bound values,
    // and neither it nor the product may stand in the text, where the apostrophe would end a
    // literal early.
    const EnquirySql q = w->BuildQuery();
    EXPECT_FALSE(q.Text().contains("O'Brien")) << q.Text().toStdString();
    EXPECT_FALSE(q.Text().contains(product)) << "the product bound";
    EXPECT_TRUE(q.Values().contains(QVariant(oddAddress)));
    // The customer is emptied by value and by index. The address list goes with it, so the address
    // chosen before no longer narrows the search and all six lines return.
    w->zqddCustomers->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    w->zqddCustomers->setListIndex(-1);
    EXPECT_EQ(w->zqddDeliveryAddress->ListCount(), 0) << "emptied with the customer";
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), DefaultKeys);
}

TEST_P(ProductSalesEnquiryTest, TheCustomerShownWithItsPointMatchesTheStoredAccount)
{
    open();
    march(*w);
    w->zqddCustomers->setBoundValue(a);
    const EnquirySql q = w->BuildQuery();
    EXPECT_TRUE(q.Values().contains(QVariant(a)));
    // The account is shown with a point after its first digit, like 9.999999 for 9999999, but
    // stored without it. Bound in the shown form, it would match no order.
    for (const QVariant& v : q.Values())
        EXPECT_FALSE(v.toString() == a.left(1) + u'.' + a.mid(1));
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), (QStringList{"010000017", "010000011", "010000011"}));
}

TEST_P(ProductSalesEnquiryTest, ReturnsShowTheWholeReturnedValueOnEachLine)
{
    open();
    march(*w);
    w->chkReturns->setChecked(true); // searches
    ASSERT_TRUE(w->Searched());
    const FlexGrid& g = *w->fgData;
    EXPECT_FALSE(g.colHidden(g.colIndex("Returned")));
    // Returns are summed per invoice and product, and the sum stands in full on both lines, so
    // adding up the column would count the 7 twice. The total value below has to remain 116.
    const QStringList returned = column("Returned", true);
    EXPECT_EQ(returned.mid(4), (QStringList{"7.00", "7.00"})) << "both lines of the product on invoice 000042";
    EXPECT_EQ(shown("010000021", "Returned"), "") << "an invoice without returns";
    EXPECT_EQ(shown("010000017", "Returned"), "") << "not invoiced";
    EXPECT_EQ(g.textMatrix(1, g.colIndex("Returned")), "Returns");
    EXPECT_EQ(w->zqnoTotalVal->Value().value<Money>(), Money::fromInt(116)) << "returns not totalled";
    w->chkReturns->setChecked(false);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_TRUE(g.colHidden(g.colIndex("Returned")));
}

TEST_P(ProductSalesEnquiryTest, HeaderClicksSortAscendingFirst)
{
    open();
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    FlexGrid& g = *w->fgData;
    // Emits the grid's signal as a click on the heading would. The window's slot gets order by
    // reference and sets it to 0, so the grid leaves the rows alone and the window sorts its own
    // result. This works only with a direct connection, as the variable is read right after the
    // emit.
    const auto click = [&g](const char* key) {
        int order = FlexGrid::SortGenericAscending;
        emit g.beforeSort(g.colIndex(QString::fromLatin1(key)), order);
        EXPECT_EQ(order, 0) << "the grid does not sort itself";
    };
    click("OrderNumberSubId");
    EXPECT_EQ(keys(), (QStringList{"010000011", "010000011", "010000017", "010000021", "010000032", "010000041"}))
        << "the column of the initial descending order, ascending";
    click("OrderNumberSubId");
    EXPECT_EQ(keys(), DefaultKeys);
    click("Line_Value");
    QStringList values;
    for (const QString& v : column("Line_Value"))
        values << QString::number(v.toDouble());
    EXPECT_EQ(values, (QStringList{"1", "10", "15", "20", "30", "40"}));
    EXPECT_EQ(w->zqnoTotalQty->Value().value<Money>(), Money::fromInt(12)) << "totals after a re-sort";
    EXPECT_EQ(w->Result()->Sort().toLower().toStdString(), "[line_value] asc");
}

// With this setting the order date leads the sort. Order 01000002 from 23:59:59 on the 2nd then
// stands before 01000003 from 12:00 that day, though its number is lower; the two lines of one
// delivery still go by line id.
TEST_P(ProductSalesEnquiryTest, SortByOrderDateWithTheInterface)
{
    setSetting("LDXInterface Enabled", 1);
    open();
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->Result()->Sort().toStdString(), "[Order_Date] Desc, [OrderNumberSubId] Desc, Order_Line_Id Asc");
    EXPECT_EQ(keys(), (QStringList{"010000041", "010000021", "010000032", "010000017", "010000011", "010000011"}));
}

// Switching picking off hides the status criterion and its column, but the lines in picking stay
// in the list.
TEST_P(ProductSalesEnquiryTest, WithoutPickingNoStatus)
{
    setSetting("Picking Enabled", 0);
    open();
    EXPECT_FALSE(w->zqddStatus->isVisible());
    EXPECT_FALSE(w->lblStatus->isVisible());
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), DefaultKeys) << "still 20 and above";
    EXPECT_TRUE(w->fgData->colHidden(w->fgData->colIndex("OrderSubStatus")));
    EXPECT_EQ(w->ExportTitles().size(), 7u) << "no status line";
}

// The quantity is rounded to a whole number after each line, a half going to the even neighbour,
// while the value is summed exactly. 1.5 and 1 give 2, then 3, where rounding the sum of 2.5 would
// give 2. Three times 0.5 stays at 0, where the sum of 1.5 would give 2. -2.5 and 1 give -2, then
// -1.
TEST(ProductSalesEnquiryTotals, RunningQuantityHalvesToEvenAndEmptyCellsCountZero)
{
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> cells;
        const char *quantity, *value;
    } cases[] = {
        {"nothing", {}, "0", "0"},
        {"whole numbers", {{"2", "20.5"}, {"3", "30.25"}}, "5", "50.75"},
        {"each half to even on its way", {{"0.5", "1"}, {"0.5", "1"}, {"0.5", "1"}}, "0", "3"},
        {"halves up to even", {{"1.5", "0"}, {"1", "0"}}, "3", "0"},
        {"below a half down", {{"2.4", "0"}, {"0.4", "0"}}, "2", "0"},
        {"empty and blank cells", {{"", ""}, {"  ", "5.5"}, {"1", " "}}, "1", "5.5"},
        {"negative lines", {{"-2.5", "-10"}, {"1", "4"}}, "-1", "-6"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto t = frmProductSalesEnquiry::LineTotals(tc.cells);
        EXPECT_EQ(t.quantity, Money::fromString(QString::fromLatin1(tc.quantity)));
        EXPECT_EQ(t.value, Money::fromString(QString::fromLatin1(tc.value)));
    }
}

// Each listed line now has the quantity 0.5, so the running total falls back to 0 six times,
// although the exact sum is 3. The values aren't touched and still make 116.
TEST_P(ProductSalesEnquiryTest, TotalsOfTheListedLines)
{
    auto& db = m_db->db();
    db.exec("UPDATE " + db.tableName("KVN.Order_Sub_Lines") + " SET Quantity = 0.5 WHERE Company = '001' AND Product_Code = ?",
            {product});
    open();
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->zqnoTotalQty->Value().value<Money>(), Money()) << "six halves, each running total to even";
    EXPECT_EQ(w->zqnoTotalVal->Value().value<Money>(), Money::fromInt(116));
    EXPECT_EQ(w->zqnoTotalQty->DisplayText(), "") << "blank at 0";
    EXPECT_EQ(w->zqnoTotalVal->DisplayText(), "116.00");
}

// Follows the date controls through load, switching off and on, and New Search. The From date
// depends on the way taken: 1 January after the load, but today less 91 days after the box was
// switched off or New Search was used.
TEST_P(ProductSalesEnquiryTest, DateDefaultsCouplingAndNewSearch)
{
    open();
    const QDate today = modDatabase::GetServerDateTime().date();
    const auto dateOf = [](TDBDate* d) { return d->Value().toDateTime().date(); };
    EXPECT_TRUE(w->chkDates->isChecked());
    EXPECT_EQ(dateOf(w->c1DateFrom), QDate(today.year(), 1, 1));
    EXPECT_EQ(dateOf(w->c1DateTo), today);
    EXPECT_EQ(w->c1DateTo->MaxDate().toDateTime().date(), today);
    EXPECT_EQ(w->c1DateFrom->MaxDate().toDateTime().date(), today);
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    EXPECT_EQ(w->zqddDates->ListCount(), 2);

    w->zqddDates->setBoundValue("2");
    w->chkDates->click(); // off
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    EXPECT_EQ(dateOf(w->c1DateFrom), today.addDays(-91));
    EXPECT_EQ(dateOf(w->c1DateTo), today);
    EXPECT_FALSE(w->c1DateFrom->isEnabled());
    EXPECT_TRUE(w->zqddDates->ReadOnly());
    // The date fields show the last 91 days, but with the box off they don't count, so the lines
    // of 2001 are found.
    w->zqddProduct->setBoundValue(product);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(keys(), DefaultKeys) << "no date range: every date";
    w->chkDates->click(); // on again: the values stay
    EXPECT_EQ(dateOf(w->c1DateFrom), today.addDays(-91));
    EXPECT_TRUE(w->c1DateFrom->isEnabled());
    EXPECT_FALSE(w->zqddDates->ReadOnly());

    // From 9 March with To 1 March would be an empty range. The date set last wins and takes the
    // other along: first From moves back to the 1st, then To moves forward to the 20th.
    w->c1DateFrom->setValue(day(2001, 3, 9));
    w->c1DateTo->setValue(day(2001, 3, 1));
    EXPECT_EQ(dateOf(w->c1DateFrom), QDate(2001, 3, 1)) << "a To date before the From date moves it";
    w->c1DateFrom->setValue(day(2001, 3, 20));
    EXPECT_EQ(dateOf(w->c1DateTo), QDate(2001, 3, 20));

    w->chkDates->click(); // off
    w->NewSearch();
    EXPECT_TRUE(w->chkDates->isChecked());
    EXPECT_FALSE(w->zqddDates->ReadOnly());
    EXPECT_EQ(dateOf(w->c1DateFrom), today.addDays(-91));
    EXPECT_EQ(dateOf(w->c1DateTo), today);
    EXPECT_TRUE(w->zqddProduct->BoundValue().isNull() || w->zqddProduct->BoundValue().toString().isEmpty());
    EXPECT_EQ(w->fgData->rows(), 2);
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    // At load Search Now was enabled without a product; after New Search it stays off until one is
    // chosen.
    EXPECT_FALSE(w->cmdSearchNow->isEnabled());
    EXPECT_TRUE(w->cmdExport->isEnabled()) << "Export keeps its state";
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_EQ(w->staInfo->currentMessage(), "");
    EXPECT_EQ(w->zqnoTotalQty->DisplayText(), "");
    EXPECT_EQ(w->zqnoTotalVal->DisplayText(), "");
    w->zqddProduct->setBoundValue(product);
    EXPECT_TRUE(w->cmdSearchNow->isEnabled()) << "a product enables Search Now";
}

TEST_P(ProductSalesEnquiryTest, ViewOpensANewReadOnlyWindowEachTime)
{
    // The double takes the place of the order window and notes each call, so the test can read
    // which order and sub View asked for.
    OrderWindowDouble::Register();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    open();
    march(*w);
    ASSERT_TRUE(w->SearchNow());
    // Row 0 is a heading, and View then takes the first data line, 010000041, noted as order
    // 01000004 with sub 1. Two clicks must give two windows, not one brought to the front.
    w->fgData->setRow(0);
    w->cmdView()->click();
    w->cmdView()->click();
    EXPECT_EQ(OrderWindowDouble::calls, (QStringList{"01000004 1 1", "01000004 1 1"}));
    w->fgData->setRow(rowOf("010000017"));
    w->cmdView()->click();
    EXPECT_EQ(OrderWindowDouble::calls.value(2), "01000001 7 1");
    int orders = 0;
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        if (auto* d = qobject_cast<OrderWindowDouble*>(sub->widget())) {
            ++orders;
            EXPECT_EQ(d->ParentForm(), w.data());
        }
    EXPECT_EQ(orders, 3);
    EXPECT_TRUE(w->cmdView()->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
}

// Loading pushes a mouse pointer that must be popped exactly once, whether the window is shown
// before or after OpenForm; a second pop would take away a level that belongs to the caller. The
// loop runs both orders and compares the depth with the one noted at the start.
TEST_P(ProductSalesEnquiryTest, OpenFormWithPresetCriteriaLeavesThePointerAtItsDepth)
{
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    const int depth = m_pub.MousePointerDepth();
    std::vector<QPointer<frmProductSalesEnquiry>> windows;
    for (const bool showFirst : {true, false}) {
        auto* f = qobject_cast<frmProductSalesEnquiry*>(modForms::NewForm("frmProductSalesEnquiry"));
        ASSERT_NE(f, nullptr);
        windows.emplace_back(f);
        ASSERT_TRUE(f->LoadForm());
        EXPECT_EQ(m_pub.MousePointerDepth(), depth + 1) << "the load's pointer";
        march(*f);
        f->zqddCustomers->setBoundValue(a);
        f->zqddDeliveryAddress->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
        f->chkReturns->setChecked(true);
        if (showFirst) {
            f->show();
            QApplication::processEvents();
        }
        bool result = false;
        // Called by name, as by code that knows the form only as a QObject. This works just as
        // long as OpenForm stays a slot or invokable; otherwise invokeMethod returns false and the
        // assertion fails.
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "OpenForm", Q_RETURN_ARG(bool, result)));
        EXPECT_TRUE(result);
        if (!showFirst) {
            f->show();
            QApplication::processEvents();
        }
        EXPECT_EQ(m_pub.MousePointerDepth(), depth) << "popped once, whichever came first";
        EXPECT_TRUE(f->Searched());
        EXPECT_EQ(f->Result()->RecordCount(), 3);
    }
    EXPECT_NE(windows[0].data(), windows[1].data());
    // A product without sales: nothing found, still true.
    auto* f = qobject_cast<frmProductSalesEnquiry*>(modForms::NewForm("frmProductSalesEnquiry"));
    windows.emplace_back(f);
    ASSERT_TRUE(f->LoadForm());
    // Among the orders written in SetUp the other product is only in a completed delivery, so
    // status 20 leaves nothing. The pointer depth must come back even though the search is empty
    // and the test doesn't show this window.
    f->zqddProduct->setBoundValue(other);
    f->zqddStatus->setBoundValue(20);
    EXPECT_TRUE(f->OpenForm());
    EXPECT_EQ(f->staInfo->currentMessage(), "No records found.");
    EXPECT_EQ(m_pub.MousePointerDepth(), depth);
    // The test deletes the windows it made with NewForm. One that was already gone would have left
    // a null QPointer, and deleting null does nothing.
    for (auto& p : windows)
        delete p.data();
    EXPECT_TRUE(answerer.asked.empty());
}

// Titles stand at the even positions: the window title first, the criteria between and the
// creation time last. Each criterion takes two lines: 7 with product and dates, 9 with the
// customer, and 11 once the date goes and country and status come. The address shares the
// customer's line and adds none.
TEST_P(ProductSalesEnquiryTest, ExportTitleBlockShapes)
{
    open();
    march(*w);
    std::vector<QStringList> t = w->ExportTitles();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0][0], w->windowTitle());
    EXPECT_TRUE(t[2][0].startsWith("Product: " + product + " - ")) << t[2][0].toStdString();
    EXPECT_GT(t[2][0].size(), QString("Product: " + product + " - ").size()) << "with the product's name";
    EXPECT_EQ(t[4][0], "Order Date: " + w->c1DateFrom->Text() + " to " + w->c1DateTo->Text());
    EXPECT_TRUE(t[6][0].startsWith("Created on "));
    for (const auto& line : t)
        EXPECT_EQ(line.size(), 1);

    w->zqddCustomers->setBoundValue(a);
    t = w->ExportTitles();
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[6][0], "Customer: " + nameA);
    EXPECT_EQ(t[6].size(), 1);
    w->zqddDeliveryAddress->setBoundValue("-1");
    w->zqddCountries->setBoundValue("AT");
    w->zqddStatus->setBoundValue(100);
    w->chkDates->click(); // off
    t = w->ExportTitles();
    ASSERT_EQ(t.size(), 11u);
    ASSERT_EQ(t[4].size(), 5);
    EXPECT_EQ(t[4][0], "Customer: " + nameA);
    EXPECT_TRUE(t[4][4].startsWith("Delivery Address: ")) << t[4][4].toStdString();
    EXPECT_EQ(t[6][0], "Deliver To: Austria");
    EXPECT_EQ(t[8][0], "Order Status: Completed");

    // After New Search: the label and " - " without code or name, and the header rows only.
    ASSERT_TRUE(w->SearchNow());
    w->NewSearch();
    t = w->ExportTitles();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[2][0], "Product:  - ");
    ldxtest::ExportedWorkbook book;
    ASSERT_TRUE(w->Export());
    EXPECT_TRUE(book.strings.contains("Product:  - ")) << book.strings.toStdString();
    EXPECT_TRUE(book.strings.contains("Order No."));
    EXPECT_FALSE(book.strings.contains("01-000001")) << "no data rows";
}

TEST_P(ProductSalesEnquiryTest, EmptyCompany)
{
    // Lines go before their deliveries and these before their orders, so no order is removed while
    // rows that belong to it remain.
    for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Order_Sub", "KVN.Orders"})
        m_db->db().exec("DELETE FROM " + m_db->db().tableName(QString::fromLatin1(t)));
    open();
    march(*w);
    w->chkDates->click();
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_EQ(w->fgData->rows(), 2);
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_EQ(w->zqnoTotalQty->DisplayText(), "");
    EXPECT_TRUE(answerer.asked.empty());
}

// Changes the window in several ways, closes it and opens it from the menu again. It has to be the
// same object, yet look freshly loaded, with From back on 1 January and no product chosen.
TEST_P(ProductSalesEnquiryTest, SalesMenuKeepsOneWindow)
{
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    const int depth = m_pub.MousePointerDepth();
    QAction* item = mdi.MenuItem("mnuSalesOrdersSub", 11);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    mdi.mnuSalesOrdersSub_Click(11);
    mdi.mnuSalesOrdersSub_Click(11);
    QApplication::processEvents();
    ASSERT_EQ(mdi.mdiArea()->subWindowList().size(), 1);
    QPointer<frmProductSalesEnquiry> f = qobject_cast<frmProductSalesEnquiry*>(mdi.mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(m_pub.MousePointerDepth(), depth);
    march(*f);
    f->chkReturns->setChecked(true);
    ASSERT_TRUE(f->Searched());
    f->fgData->setColWidth(f->fgData->colIndex("Email"), 4000);
    modForms::CloseForm(f);
    QApplication::processEvents();
    mdi.mnuSalesOrdersSub_Click(11);
    QApplication::processEvents();
    ASSERT_FALSE(f.isNull()) << "kept across its close";
    ASSERT_EQ(mdi.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(mdi.mdiArea()->subWindowList()[0]->widget(), f.data());
    EXPECT_FALSE(f->Searched());
    EXPECT_TRUE(f->picData->isVisible());
    EXPECT_FALSE(f->cmdExport->isEnabled());
    EXPECT_FALSE(f->chkReturns->isChecked());
    EXPECT_TRUE(f->zqddProduct->BoundValue().isNull() || f->zqddProduct->BoundValue().toString().isEmpty());
    EXPECT_EQ(f->fgData->rows(), f->fgData->fixedRows());
    EXPECT_EQ(f->c1DateFrom->Value().toDateTime().date().dayOfYear(), 1);
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
}

// These tests run once for each backend; the totals and the picture are plain TESTs and run once.
INSTANTIATE_TEST_SUITE_P(Db, ProductSalesEnquiryTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// A product with returns on the demo company's trading history.
TEST(ProductSalesEnquiryPicture, DemoProductWithReturnsScreenshot)
{
    coretest::DemoPictureSession demo;
    ldxtest::TestDatabase& db = demo.db().db();
    ldxtest::ScriptedAnswerer& answerer = demo.answerer;
    // Picks a product with a return against the invoice of a completed delivery, so that the
    // Returned column has something to show. Taking the lowest code gives the same product on each
    // run over the same data.
    const QString product =
        db.scalar("SELECT MIN(R.Product_Code) FROM " + db.tableName("KVN.Return_Lines") + " R INNER JOIN "
                  + db.tableName("KVN.Order_Sub")
                  + " OS ON OS.Company = R.Company AND OS.Invoice_Number = R.Invoice_Number"
                    " WHERE R.Company = '001' AND OS.Order_Sub_Status = 100")
            .toString();
    ASSERT_FALSE(product.isEmpty());
    frmProductSalesEnquiry w;
    ASSERT_TRUE(w.LoadForm());
    w.resize(1500, 640);
    w.show();
    QApplication::processEvents();
    w.zqddProduct->setBoundValue(product);
    w.chkDates->click(); // every date
    // Ticked last, because this starts the search, which uses the product and dates as they stand
    // at that moment.
    w.chkReturns->setChecked(true);
    ASSERT_TRUE(w.Searched());
    EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows());
    bool anyReturn = false;
    const int col = w.fgData->colIndex("Returned");
    for (int r = w.fgData->fixedRows(); r < w.fgData->rows(); ++r)
        anyReturn = anyReturn || !w.fgData->textMatrix(r, col).isEmpty();
    EXPECT_TRUE(anyReturn);
    QApplication::processEvents();
    ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("salesenquiry/product-sales-enquiry.png")), QString());
    EXPECT_TRUE(answerer.asked.empty());
}

} // namespace

#include "test_frmProductSalesEnquiry.moc"
