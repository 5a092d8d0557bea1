// The returns enquiry on the demo database with four credit notes of its
// own (2, 1 and 4 lines in the default date range, one of 1 line two years
// back): the criteria and their precedence, the credit-note box, the dates,
// the nodes, sorting, viewing a credit note, New Search, the locked window of
// a sales order, the export heading, the font fall and the Returns menu.

#include "ExportedWorkbook.h"
#include "SalesEnquiryFixture.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "platform/grid/FlexGrid.h"
#include "returns/frmReturnsEnquiry.h"
#include "returns/modReturnsForms.h"
#include "services/modDatabase.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"

#include "DemoPictureSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTest>

#include <functional>

namespace {

// The returns window as the enquiry opens it: records the credit notes it
// was asked to open and answers as told.
class ReturnWindowDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // Static, because the window itself is made by the registered factory and the tests hold no
    // pointer to it.
    static inline QStringList calls;
    static inline bool answer = true;
    static inline QPointer<QObject> lastParent;
    // Puts the double in the place of the real returns window and clears what an earlier test
    // recorded, since the static members outlive each test.
    static void Register()
    {
        modForms::RegisterForm(QStringLiteral("frmSalesReturns"), [] { return static_cast<QWidget*>(new ReturnWindowDouble); });
        calls.clear();
        answer = true;
        lastParent = nullptr;
    }
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // Invokable and with a ParentForm property, so a caller that knows only a QWidget can reach
    // both by name. Each call is kept as one string: number, edit mode and whether the orders are
    // hidden, for example "000102 1 shown".
    Q_INVOKABLE bool OpenExistingReturn(const QString& ReturnNumber, int EditMode, bool HideOrders)
    {
        calls << ReturnNumber + u' ' + QString::number(EditMode) + (HideOrders ? " hidden" : " shown");
        // Taken at the moment of the call, so the test also proves that ParentForm was set before
        // the credit note was opened.
        lastParent = m_parent;
        return answer;
    }

private:
    // A guarded pointer, which turns null when the enquiry window is destroyed first.
    QPointer<QObject> m_parent;
};

using Fixture = SalesEnquiryFixture<frmReturnsEnquiry>;

// Whether the user can work the control (a number box keeps its own Enabled).
bool usable(const QWidget* c)
{
    // A control without such a property gives an invalid QVariant, and then isEnabled alone
    // decides.
    const QVariant own = c->property("Enabled");
    return c->isEnabled() && (!own.isValid() || own.toBool());
}

// Runs the enquiry against four credit notes whose customers, addresses, users, reasons and dates
// differ just enough for each criterion to pick out a known set. Changing one row in SetUp can
// change the expected results of several tests.
class ReturnsEnquiryTest : public Fixture {
protected:
    void SetUp() override
    {
        // The base class comes first, because the database used below is its member.
        Fixture::SetUp();
        auto& db = m_db->db();
        const QStringList accounts = customerAccounts(2);
        ASSERT_EQ(accounts.size(), 2);
        a1 = accounts[0];
        a2 = accounts[1];
        // The lowest and the highest product code of the company give two products without naming
        // any from the demo data.
        const QStringList products = [&] {
            QStringList out;
            for (const char* which : {"MIN", "MAX"})
                out << db.scalar(QStringLiteral("SELECT %1(Product_Code) FROM ").arg(QLatin1String(which))
                                 + db.tableName("KVN.Products") + " WHERE Company = '001'")
                           .toString();
            return out;
        }();
        p1 = products[0];
        p2 = products[1];
        // The days are counted from the server's date and not from this machine's clock, and the
        // tests compare the window's date boxes with the same day.
        today = modDatabase::GetServerDateTime().date();
        const auto at = [this](int daysBack, QTime time) { return QVariant(QDateTime(today.addDays(-daysBack), time)); };
        // The totals passed in are the line values plus 19 per cent: 000101 has 2 + 3 pieces at
        // 10, so 50 x 1.19 = 59.5.
        const auto credit = [&](const char* number, const QString& account, const QString& delivery, const QVariant& date,
                                int by, const char* total) {
            db.insertRow("KVN.Returns", {{"Company", "001"}, {"Return_Number", number}, {"Account", account},
                                         {"Invoice_Address", Invoice}, {"Delivery_Address", delivery},
                                         {"Return_Date", date}, {"Returned_By", by}, {"Return_Total", total}});
        };
        // Each piece costs 10, so the line value follows from the quantity.
        const auto line = [&](const char* number, int id, const QString& product, int qty, const char* invoice,
                              const char* order, int sub, int reason) {
            db.insertRow("KVN.Return_Lines", {{"Company", "001"}, {"Return_Number", number}, {"Return_Line_Id", id},
                                              {"Product_Code", product}, {"Quantity", qty}, {"Invoice_Number", invoice},
                                              {"Order_Number", order}, {"Order_Sub_Id", sub}, {"Unit_Price", 10},
                                              {"Line_Value", 10 * qty}, {"Return_Reason_Id", reason}});
        };
        credit("000101", a1, Invoice, at(10, QTime(9, 0)), 1, "59.5");
        line("000101", 1, p1, 2, "000501", "26000101", 1, 1);
        line("000101", 2, p2, 3, "000501", "26000101", 1, 2);
        // The last second of the day, with a fraction, shows whether a To date includes its whole
        // day. This is also the only credit note at the Depot address and the only one of user 2.
        credit("000102", a1, Depot, at(5, QTime(23, 59, 59, 700)), 2, "11.9");
        line("000102", 1, p1, 1, "000502", "26000101", 2, 2);
        // Midnight at the start of today is the other edge: a return with no time part must still
        // fall into a range that ends today.
        credit("000103", a2, Invoice, at(0, QTime(0, 0)), 1, "119");
        // The quantities run 4, 3, 2, 1 against the line numbers, so sorting by quantity visibly
        // reverses the lines. The two products alternate.
        for (int id = 1; id <= 4; ++id)
            line("000103", id, id % 2 ? p1 : p2, 5 - id, "000503", "25000200", 1, 3);
        // 700 days back lies far outside the default range of 91 days, so this one appears only
        // when the date box is unchecked.
        credit("000090", a1, Invoice, at(700, QTime(12, 0)), 1, "23.8");
        line("000090", 1, p2, 2, "000400", "24000050", 1, 1);
        // The rows went straight into the tables, so recordsets cached earlier must not be used
        // again.
        modGetRS::ClearRecordsetCache();
    }

    // Runs a search that has to succeed without a message. Messages from earlier steps are cleared
    // first, so only this search is judged. A failed assertion leaves this helper but not the
    // calling test.
    void search()
    {
        answerer.asked.clear();
        ASSERT_TRUE(w->SearchNow());
        ASSERT_TRUE(answerer.asked.empty());
    }
    // The credit notes of the found lines, in grid order, once each.
    QStringList creditNotes() const
    {
        QStringList out;
        const FlexGrid& g = *w->fgData;
        const int c = g.colIndex(QStringLiteral("Return_Number"));
        // The node rows are skipped because they carry the number of their credit note as well.
        // Since a number is listed once, a credit note split over two nodes would not show here;
        // the tests count the nodes for that.
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (!g.isSubtotal(r) && !out.contains(g.textMatrix(r, c).trimmed()))
                out << g.textMatrix(r, c).trimmed();
        return out;
    }
    // The subtotal rows of the grid are the nodes, one for each credit note when the grouping is
    // right.
    QList<int> nodeRows() const
    {
        QList<int> out;
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            if (w->fgData->isSubtotal(r))
                out << r;
        return out;
    }
    // The rows below the header without the nodes: ten rows with three nodes are 7 lines.
    int lines() const { return w->fgData->rows() - w->fgData->fixedRows() - int(nodeRows().size()); }
    // Stands in for a click on a column header by sending the grid's signal. The order is passed
    // by reference: the window sets it to 0 when it has sorted the result itself, and leaves it
    // alone when the grid is to sort.
    void clickHeader(const char* key, int expectedOrder = 0)
    {
        int order = FlexGrid::SortGenericAscending;
        emit w->fgData->beforeSort(w->fgData->colIndex(QString::fromLatin1(key)), order);
        EXPECT_EQ(order, expectedOrder) << key;
    }
    // Fills the three parts of the order number. Parts not given are emptied, so nothing stays
    // from an earlier step.
    void setOrder(const char* year, const char* counter = "", const char* sub = "")
    {
        w->orderNo->part(0)->setText(QString::fromLatin1(year));
        w->orderNo->part(1)->setText(QString::fromLatin1(counter));
        w->orderNo->part(2)->setText(QString::fromLatin1(sub));
    }
    // Takes days before today. From must not be later than To, because the window moves one date
    // along when the other passes it, and To, set last, would pull From back.
    void setDates(int fromBack, int toBack)
    {
        w->c1ReturnFrom->setValue(QDateTime(today.addDays(-fromBack), QTime(0, 0)));
        w->c1ReturnTo->setValue(QDateTime(today.addDays(-toBack), QTime(0, 0)));
    }
    // Finds the entry with the bound value -1, which stands for the invoice address. The search
    // works by selecting each entry in turn, so the found one stays selected, and the criteria
    // tests rely on that. Without such an entry the result is -1.
    int invoiceAddressIndex() const
    {
        for (int i = 0; i < w->zqddDeliveryAddress->ListCount(); ++i) {
            w->zqddDeliveryAddress->setListIndex(i);
            if (w->zqddDeliveryAddress->BoundValue().toString() == QLatin1String("-1"))
                return i;
        }
        return -1;
    }

    const QString Invoice = QStringLiteral("Kunde AG\r\nHauptstraße 1\r\n21335 Lüneburg");
    // The apostrophes would end a quoted text in a query if they were not handled, and the line
    // breaks are the CR LF pairs stored in the table.
    const QString Depot = QStringLiteral("O'Brien's Depot\r\nHafenweg 2\r\n21337 Lüneburg");
    QString a1, a2, p1, p2;
    QDate today;
};

// Follows the window from opening to its first search: first the default dates and the locked
// buttons, then the grid with its nodes, colours, captions and sort order.
TEST_P(ReturnsEnquiryTest, ThreeCreditNotesOfSevenLinesAsCollapsedNodes)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Returns - Enquiry"));
    EXPECT_TRUE(w->picData->isVisible());
    EXPECT_FALSE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_TRUE(w->chkReturnDate->isChecked());
    EXPECT_EQ(w->c1ReturnFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(w->c1ReturnTo->Value().toDateTime().date(), today);
    EXPECT_EQ(w->c1ReturnTo->MaxDate().toDateTime().date(), today);
    EXPECT_EQ(w->c1ReturnFrom->MaxDate().toDateTime().date(), today);
    // Remembers how many statements were traced so far, so that the check after the search sees
    // only new ones. The list must be read with exactly one query.
    const qsizetype traced = m_db->traceLines().size();
    search();
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(w->cmdView()->isEnabled());
    EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("Search complete, 7 record(s) found."));
    EXPECT_EQ(m_db->traceLines().mid(traced).filter(QStringLiteral("Select R.Return_Number")).size(), 1);
    FlexGrid& g = *w->fgData;
    const QList<int> nodes = nodeRows();
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(lines(), 7);
    EXPECT_EQ(creditNotes(), (QStringList{"000103", "000102", "000101"})) << "the highest number first";
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourLightGreen());
    const int numberCol = g.colIndex(QStringLiteral("Return_Number")), customerCol = g.colIndex(QStringLiteral("Account_Name")),
              productCol = g.colIndex(QStringLiteral("Product_Code"));
    EXPECT_EQ(numberCol, 0);
    EXPECT_EQ(g.frozenCols(), 1);
    // In the order of the nodes: 000103 has 4 lines, 000102 has 1 and 000101 has 2.
    const QList<int> expectedLines{4, 1, 2};
    for (int i = 0; i < nodes.size(); ++i) {
        const int r = nodes[i];
        SCOPED_TRACE(r);
        EXPECT_EQ(g.isCollapsed(r), FlexGrid::OutlineCollapsed);
        // The number of frozen columns is also the index of the first column that scrolls, so this
        // cell and the last one mark both ends of the coloured part.
        EXPECT_EQ(g.cell(FlexGrid::CellBackColor, r, g.frozenCols()).value<QColor>(), green);
        EXPECT_EQ(g.cell(FlexGrid::CellBackColor, r, g.cols() - 1).value<QColor>(), green);
        EXPECT_NE(g.cell(FlexGrid::CellBackColor, r, 0).value<QColor>(), green) << "the frozen column keeps its colour";
        // The node shows its credit note and sits right above its lines.
        EXPECT_EQ(g.textMatrix(r, numberCol), g.textMatrix(r + 1, numberCol));
        EXPECT_EQ(g.textMatrix(r, customerCol), g.textMatrix(r + 1, customerCol));
        EXPECT_FALSE(g.textMatrix(r, customerCol).isEmpty());
        EXPECT_TRUE(g.textMatrix(r, productCol).isEmpty());
        // A node's lines end at the next node, or at the end of the grid for the last one.
        const int next = i + 1 < nodes.size() ? nodes[i + 1] : g.rows();
        EXPECT_EQ(next - r - 1, expectedLines[i]);
        for (int l = r + 1; l < next; ++l)
            EXPECT_FALSE(g.rowIsVisible(l)) << "collapsed";
    }
    // Captions in both header rows, formats, the hidden fields.
    EXPECT_EQ(g.textMatrix(0, numberCol), QStringLiteral("Credit No."));
    EXPECT_EQ(g.textMatrix(1, g.colIndex(QStringLiteral("Return_Total"))), QStringLiteral("Total Credit"));
    EXPECT_EQ(g.textDisplay(nodes[0], g.colIndex(QStringLiteral("Return_Total"))), QStringLiteral("119.00"));
    // Put together from the order number 25000200 and its sub number 1.
    EXPECT_EQ(g.textDisplay(nodes[0] + 1, g.colIndex(QStringLiteral("Order_No"))), QStringLiteral("25-000200-01"));
    // The stored line breaks become commas, so the address fits in one row.
    EXPECT_EQ(g.textDisplay(nodes[1], g.colIndex(QStringLiteral("Delivery_Address"))),
              QStringLiteral("O'Brien's Depot, Hafenweg 2, 21337 Lüneburg"));
    for (const char* hidden : {"Account", "Invoice_Address", "Order_Number", "Order_Sub_Id", "Return_Line_Id", "Line_Weight"})
        EXPECT_TRUE(g.colHidden(g.colIndex(QString::fromLatin1(hidden)))) << hidden;
    EXPECT_EQ(w->ListGrid()->SortCol(), numberCol);
    EXPECT_EQ(w->ListGrid()->SortOrder(), clsListGrid::SortDescending);
    // The current row is the first node, so View has a credit note to open straight after the
    // search.
    EXPECT_EQ(g.row(), g.fixedRows());
}

// Sets criteria that contradict each other and checks which one wins. A credit note number beats
// everything, then comes the invoice number, then a complete order number; whatever else is filled
// in is combined, together with the date range.
TEST_P(ReturnsEnquiryTest, CriteriaPrecedence)
{
    open();
    const auto customer = [this](const QString& account) { w->zqddCustomers->setBoundValue(account); };
    const struct Case {
        const char* name;
        std::function<void()> set;
        QStringList found;
    } cases[] = {
        {"credit note alone decides",
         [&] {
             // Customer, user, invoice and reason all lead to 000103, so finding 000102 proves
             // that only the number was used. The number is set last because it disables the other
             // controls.
             customer(a2);
             w->zqddUser->setBoundValue(1);
             w->zqnoInvoiceNo->setValue(503);
             w->zqddReason->setBoundValue(3);
             w->zqnoReturnNo->setValue(102);
         },
         {"000102"}},
        {"invoice over complete order and customer",
         [&] {
             // Customer and order point to 000103, but invoice 501 belongs to 000101.
             customer(a2);
             setOrder("25", "000200", "01");
             w->zqnoInvoiceNo->setValue(501);
         },
         {"000101"}},
        {"complete order matches its sub only",
         [&] {
             // Order 26-000101 has two deliveries, and only 02 was credited by 000102. The
             // customer does not fit, which shows that a complete order number ignores it.
             customer(a2);
             setOrder("26", "000101", "02");
         },
         {"000102"}},
        {"year only", [&] { setOrder("26"); }, {"000102", "000101"}},
        {"year only, all dates",
         [&] {
             // The order of year 24 belongs to the credit note from 700 days ago, so the dates
             // have to be switched off to find it.
             setOrder("24");
             w->chkReturnDate->click();
         },
         {"000090"}},
        {"year and counter, every sub", [&] { setOrder("26", "000101"); }, {"000102", "000101"}},
        {"customer", [&] { customer(a1); }, {"000102", "000101"}},
        {"customer with the invoice address",
         [&] {
             customer(a1);
             // The call is there for its side effect, since it leaves the invoice address
             // selected. The customer's other credit note in the date range went to the Depot and
             // must drop out.
             ASSERT_GE(invoiceAddressIndex(), 0);
         },
         {"000101"}},
        {"invoice address and a user",
         [&] {
             customer(a1);
             ASSERT_GE(invoiceAddressIndex(), 0);
             w->zqddUser->setBoundValue(1);
         },
         {"000101"}},
        {"invoice address and a reason",
         [&] {
             // Reason 2 occurs in both 000101 and 000102, so the address still has to take part in
             // the search.
             customer(a1);
             ASSERT_GE(invoiceAddressIndex(), 0);
             w->zqddReason->setBoundValue(2);
         },
         {"000101"}},
        {"an address with apostrophes",
         [&] {
             // The customer comes first, because the address list depends on it. The index check
             // makes sure that the address was really found in the list.
             customer(a1);
             w->zqddDeliveryAddress->setBoundValue(Depot);
             ASSERT_GE(w->zqddDeliveryAddress->ListIndex(), 0);
         },
         {"000102"}},
        {"user", [&] { w->zqddUser->setBoundValue(2); }, {"000102"}},
        {"reason", [&] { w->zqddReason->setBoundValue(3); }, {"000103"}},
        {"From = To takes the whole day", [&] { setDates(5, 5); }, {"000102"}},
        {"a day without returns", [&] { setDates(4, 1); }, {}},
        {"the box unchecked finds every date", [&] { w->chkReturnDate->click(); },
         {"000103", "000102", "000101", "000090"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty criteria and the default dates, so the cases do not depend
        // on their order.
        w->NewSearch();
        c.set();
        search();
        EXPECT_EQ(creditNotes(), c.found);
        if (c.found.isEmpty()) {
            EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("No records found."));
            EXPECT_FALSE(w->cmdView()->isEnabled());
        }
    }
    // The reason keeps only its lines.
    w->NewSearch();
    // Reason 2 is on one of the two lines of 000101 and on the single line of 000102. The result
    // is 2 lines, although the two credit notes hold 3.
    w->zqddReason->setBoundValue(2);
    search();
    EXPECT_EQ(lines(), 2);
}

// A number in the credit note box locks the other criteria and empties the order number; taking it
// away unlocks them. The date boxes need a check of their own, as they also depend on their check
// box.
TEST_P(ReturnsEnquiryTest, CreditNoteBoxDisablesTheOtherCriteria)
{
    open();
    // Filled before the loop, so that the first step has something to empty.
    setOrder("26", "000101", "01");
    w->chkReturnDate->click(); // unchecked
    // The order number is missing from this list because it is locked through ReadOnly, not
    // through its enabled state.
    const QList<QWidget*> others{w->zqddUser, w->zqddCustomers, w->zqddDeliveryAddress, w->chkReturnDate,
                                 w->zqnoInvoiceNo, w->zqddReason};
    const struct {
        QVariant number;
        bool enabled;
    } steps[] = {{5, false}, {QVariant(), true}, {123, false}, {0, true}};
    // Both a null and a 0 count as no number, so the second and the last step must give the
    // criteria back.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.number.toString().toStdString());
        w->zqnoReturnNo->setValue(s.number);
        EXPECT_TRUE(w->orderNo->OrderNo().isEmpty()) << "emptied every time";
        EXPECT_TRUE(w->orderNo->OrderSubId().isEmpty());
        EXPECT_EQ(w->orderNo->ReadOnly(), !s.enabled);
        for (QWidget* c : others)
            EXPECT_EQ(usable(c), s.enabled) << c->objectName().toStdString();
        // The dates follow the unchecked box once the number is gone.
        EXPECT_FALSE(w->c1ReturnFrom->isEnabled());
        EXPECT_FALSE(w->c1ReturnTo->isEnabled());
    }
    // Once the box is checked again and no number is in the way, the dates open.
    w->chkReturnDate->click();
    EXPECT_TRUE(w->c1ReturnFrom->isEnabled());
    EXPECT_TRUE(w->c1ReturnTo->isEnabled());
}

TEST_P(ReturnsEnquiryTest, DatesMoveTogetherAndUncheckingResets)
{
    open();
    // Starts with a range from 30 to 20 days back. A From of 10 days back would pass To and has to
    // take it along; a To of 40 days back then does the same to From.
    setDates(30, 20);
    w->c1ReturnFrom->setValue(QDateTime(today.addDays(-10), QTime(0, 0)));
    EXPECT_EQ(w->c1ReturnTo->Value().toDateTime().date(), today.addDays(-10)) << "To follows a later From";
    w->c1ReturnTo->setValue(QDateTime(today.addDays(-40), QTime(0, 0)));
    EXPECT_EQ(w->c1ReturnFrom->Value().toDateTime().date(), today.addDays(-40)) << "From follows an earlier To";
    EXPECT_EQ(w->c1ReturnTo->MaxDate().toDateTime().date(), today) << "no date after today";
    // Unchecking does more than lock the dates: it puts back the default range of the last 91
    // days.
    w->chkReturnDate->click();
    EXPECT_FALSE(w->c1ReturnFrom->isEnabled());
    EXPECT_EQ(w->c1ReturnFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(w->c1ReturnTo->Value().toDateTime().date(), today);
    w->chkReturnDate->click();
    EXPECT_TRUE(w->c1ReturnTo->isEnabled());
}

// Columns of the credit note are sorted by the window through the recordset, columns of the lines
// by the grid inside each node. Both ways must leave the nodes whole.
TEST_P(ReturnsEnquiryTest, HeaderClicksSortTheCreditNotes)
{
    open();
    search();
    FlexGrid& g = *w->fgData;
    // Fetched once and kept, so the checks on its Sort also show that a header click sorts this
    // same recordset instead of searching again.
    const ado::RecordsetPtr rs = w->Result();
    // The search left this column sorted descending, so a click on it turns the order round.
    clickHeader("Return_Number");
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[Return_Number] Asc").toLower()) << "field names in any case";
    EXPECT_EQ(creditNotes(), (QStringList{"000101", "000102", "000103"}));
    // A column that was not the sorted one starts ascending, and the second click turns it to
    // descending.
    clickHeader("Account_Name");
    EXPECT_EQ(w->ListGrid()->SortCol(), g.colIndex(QStringLiteral("Account_Name")));
    EXPECT_EQ(w->ListGrid()->SortOrder(), clsListGrid::SortAscending);
    clickHeader("Account_Name");
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[Account_Name] Desc").toLower()) << "field names in any case";
    EXPECT_EQ(w->ListGrid()->SortOrder(), clsListGrid::SortDescending);
    EXPECT_EQ(nodeRows().size(), 3) << "each credit note stays one node";
    EXPECT_EQ(lines(), 7);
    for (int r : nodeRows())
        EXPECT_EQ(g.isCollapsed(r), FlexGrid::OutlineCollapsed);
    // Ascending by date the credit notes lie 10, 5 and 0 days back, which is the same order as by
    // number.
    clickHeader("Return_Date");
    EXPECT_EQ(creditNotes(), (QStringList{"000101", "000102", "000103"}));
    EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("Search complete, 7 record(s) found."));
    // A line column is the grid's own: the window's sort stays.
    const int dateCol = g.colIndex(QStringLiteral("Return_Date"));
    // The order must come back unchanged here, because the window leaves this column to the grid.
    clickHeader("Quantity", FlexGrid::SortGenericAscending);
    EXPECT_EQ(w->ListGrid()->SortCol(), dateCol);
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[Return_Date] Asc").toLower()) << "field names in any case";
    // A real click on it sorts the lines within their nodes.
    const int qtyCol = g.colIndex(QStringLiteral("Quantity"));
    // The header cell has to be in view and laid out, or the position computed for the click would
    // miss it.
    g.scrollTo(g.model()->index(0, qtyCol));
    QApplication::processEvents();
    QHeaderView* header = g.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(qtyCol) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(w->ListGrid()->SortCol(), dateCol);
    ASSERT_EQ(nodeRows().size(), 3);
    // Still sorted by date, the last node is 000103, and its lines run to the end of the grid.
    const int last = nodeRows().back();
    QStringList quantities;
    for (int r = last + 1; r < g.rows(); ++r)
        quantities << g.textMatrix(r, qtyCol).section(u'.', 0, 0);
    EXPECT_EQ(quantities, (QStringList{"1", "2", "3", "4"})) << "the 4 lines of 000103 by quantity";
    EXPECT_EQ(g.textMatrix(last, 0).trimmed(), QStringLiteral("000103"));
}

// View works from a node as well as from one of its lines. The double answers in place of the
// returns window, so the test sees the number, the edit mode and the parent that were passed.
TEST_P(ReturnsEnquiryTest, ViewOpensTheCreditNoteReadOnly)
{
    ReturnWindowDouble::Register();
    open();
    search();
    FlexGrid& g = *w->fgData;
    const QList<int> nodes = nodeRows();
    ASSERT_EQ(nodes.size(), 3);
    g.setRow(nodes[1]);
    w->cmdView()->click();
    // The second line of 000101, so the credit note has to be taken from a line row this time.
    g.setRow(nodes[2] + 2);
    g.setIsCollapsed(nodes[2], FlexGrid::OutlineExpanded);
    w->cmdView()->click();
    EXPECT_EQ(ReturnWindowDouble::calls, (QStringList{"000102 1 shown", "000101 1 shown"}));
    EXPECT_EQ(ReturnWindowDouble::lastParent.data(), w.data());
    EXPECT_TRUE(w->cmdView()->isEnabled());
    // A window that could not open the credit note is not shown.
    ReturnWindowDouble::answer = false;
    // With the answer false the call is still made, but the new window must stay hidden. The two
    // visible ones counted below come from the earlier clicks.
    g.setRow(nodes[0]);
    w->cmdView()->click();
    EXPECT_EQ(ReturnWindowDouble::calls.size(), 3);
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += qobject_cast<ReturnWindowDouble*>(top) && top->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    // topLevelWidgets returns a list of its own, so deleting inside the loop does not disturb it.
    // Doubles left over would be counted by the next test that looks for them.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<ReturnWindowDouble*>(top))
            delete top;
}

TEST_P(ReturnsEnquiryTest, DoubleClickTogglesANodeAndViewsALine)
{
    ReturnWindowDouble::Register();
    open();
    search();
    FlexGrid& g = *w->fgData;
    const int node = nodeRows().front();
    g.setRow(node);
    // The handler works on the grid's current row, so setting the row and calling it is enough for
    // a double click.
    w->fgData_DblClick();
    EXPECT_EQ(g.isCollapsed(node), FlexGrid::OutlineExpanded);
    EXPECT_TRUE(g.rowIsVisible(node + 1));
    w->fgData_DblClick();
    EXPECT_EQ(g.isCollapsed(node), FlexGrid::OutlineCollapsed);
    // Opening and closing a node must not open the credit note.
    EXPECT_TRUE(ReturnWindowDouble::calls.isEmpty());
    g.setIsCollapsed(node, FlexGrid::OutlineExpanded);
    // The third of the four lines of 000103, expanded first so that it is a row the user could
    // click.
    g.setRow(node + 3);
    w->fgData_DblClick();
    EXPECT_EQ(ReturnWindowDouble::calls, (QStringList{"000103 1 shown"}));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<ReturnWindowDouble*>(top))
            delete top;
}

// Fills in all the criteria except the address, searches, and then expects New Search to bring
// back the state of a fresh window, apart from the cover over the grid and the export button.
TEST_P(ReturnsEnquiryTest, NewSearchResets)
{
    open();
    w->zqddCustomers->setBoundValue(a1);
    w->zqddUser->setBoundValue(1);
    w->zqddReason->setBoundValue(1);
    setOrder("26");
    w->zqnoInvoiceNo->setValue(501);
    setDates(40, 30);
    w->chkReturnDate->click();
    search();
    // Entered last to lock the other criteria, so the final loop shows that New Search unlocks
    // them too.
    w->zqnoReturnNo->setValue(101);
    w->NewSearch();
    EXPECT_TRUE(w->zqnoReturnNo->ValueIsNull() || w->zqnoReturnNo->DisplayText().isEmpty());
    EXPECT_EQ(w->zqddCustomers->ListIndex(), -1);
    EXPECT_EQ(w->zqddUser->ListIndex(), -1);
    EXPECT_EQ(w->zqddReason->ListIndex(), -1);
    // The address list belongs to the chosen customer and is emptied along with it.
    EXPECT_EQ(w->zqddDeliveryAddress->ListCount(), 0);
    EXPECT_TRUE(w->orderNo->OrderNo().isEmpty());
    EXPECT_TRUE(w->zqnoInvoiceNo->DisplayText().isEmpty());
    EXPECT_TRUE(w->chkReturnDate->isChecked());
    EXPECT_TRUE(w->c1ReturnFrom->isEnabled());
    EXPECT_EQ(w->c1ReturnFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(w->c1ReturnTo->Value().toDateTime().date(), today);
    // Only the header rows are left.
    EXPECT_EQ(w->fgData->rows(), w->fgData->fixedRows());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_TRUE(w->staInfo->currentMessage().isEmpty());
    EXPECT_FALSE(w->picData->isVisible()) << "the curtain stays lifted";
    EXPECT_TRUE(w->cmdExport->isEnabled());
    for (QWidget* c : std::initializer_list<QWidget*>{w->zqddUser, w->zqddCustomers, w->zqnoInvoiceNo, w->zqddReason})
        EXPECT_TRUE(usable(c)) << c->objectName().toStdString();
}

TEST_P(ReturnsEnquiryTest, OpenedFromASalesOrderSearchesLockedOnItsInvoice)
{
    modReturnsForms::RegisterReturnsForms();
    // The sales order window's way: a new window, its two properties, ShowForm.
    QWidget* made = modForms::NewForm(QStringLiteral("frmReturnsEnquiry"));
    ASSERT_NE(made, nullptr);
    // Kept in the fixture's own pointer, because helpers such as creditNotes and lines read the
    // window through it.
    w = qobject_cast<frmReturnsEnquiry*>(made);
    ASSERT_NE(w.data(), nullptr);
    // Both properties have to be set before ShowForm, since the search already runs while the
    // window is being shown.
    made->setProperty("OrderNo", QStringLiteral("26-000101-01"));
    made->setProperty("InvoiceNo", QStringLiteral("000501"));
    modAppPublic::ShowForm(made);
    QApplication::processEvents();
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(answerer.asked.empty());
    EXPECT_EQ(creditNotes(), (QStringList{"000101"}));
    EXPECT_EQ(lines(), 2);
    // The single text of the property is split into the three parts of the order number box.
    EXPECT_EQ(w->orderNo->part(0)->text(), QStringLiteral("26"));
    EXPECT_EQ(w->orderNo->part(1)->text(), QStringLiteral("000101"));
    EXPECT_EQ(w->orderNo->part(2)->text(), QStringLiteral("01"));
    EXPECT_TRUE(w->orderNo->ReadOnly());
    EXPECT_EQ(w->zqnoInvoiceNo->DisplayText(), QStringLiteral("000501"));
    for (QWidget* c : std::initializer_list<QWidget*>{w->zqnoReturnNo, w->zqddUser, w->zqddCustomers, w->zqddDeliveryAddress,
                                                      w->chkReturnDate, w->c1ReturnFrom, w->c1ReturnTo, w->orderNo,
                                                      w->zqnoInvoiceNo, w->zqddReason})
        EXPECT_FALSE(usable(c)) << c->objectName().toStdString();
    EXPECT_FALSE(w->cmdSearchNow->isEnabled());
    EXPECT_FALSE(w->cmdNewSearch->isEnabled());
    EXPECT_FALSE(w->cmdExport->isVisible());
    EXPECT_TRUE(w->Searched());
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdView()->isEnabled());
    EXPECT_TRUE(w->fgData->isEnabled());
    // Nothing changes the criteria; a re-sort still works.
    w->zqnoReturnNo->setValue(7);
    EXPECT_FALSE(w->zqddUser->isEnabled());
    clickHeader("Return_Number");
    EXPECT_EQ(lines(), 2);
}

// The exported sheet names the criteria that decided the search and leaves out those that were
// overruled. From row 3 on, each heading line is followed by an empty row, and the creation line
// comes last.
TEST_P(ReturnsEnquiryTest, ExportHeadingFollowsTheSearch)
{
    open();
    // The workbook object is made before the export runs and is handed to the caller, who reads
    // the cells while it still exists.
    const auto exported = [this] {
        auto book = std::make_unique<ldxtest::ExportedWorkbook>();
        EXPECT_TRUE(w->Export());
        return book;
    };
    // A customer with its delivery address, dates unchecked.
    w->zqddCustomers->setBoundValue(a1);
    w->zqddDeliveryAddress->setBoundValue(Depot);
    w->chkReturnDate->click();
    search();
    const QString customerName = w->zqddCustomers->Text();
    {
        const auto book = exported();
        const QHash<QString, QString> cells = book->cells();
        EXPECT_EQ(cells.value("A1"), QStringLiteral("Returns - Enquiry"));
        EXPECT_TRUE(cells.value("A2").isEmpty());
        EXPECT_EQ(cells.value("A3"), QStringLiteral("Customer: ") + customerName);
        // The address shares row 3 with the customer, so the creation line already stands in row
        // 5. No date line appears, because the box is unchecked.
        EXPECT_EQ(cells.value("E3"), QStringLiteral("Delivery Address: ") + w->zqddDeliveryAddress->Text());
        EXPECT_TRUE(cells.value("A4").isEmpty());
        EXPECT_TRUE(cells.value("A5").startsWith(QStringLiteral("Created on "))) << cells.value("A5").toStdString();
    }
    const struct Case {
        const char* name;
        std::function<void()> set;
        QStringList lines;
    } cases[] = {
        {"credit note alone",
         [&] {
             // The user is set as well but must not appear in the heading, since the number alone
             // decided the search.
             w->zqddUser->setBoundValue(1);
             w->zqnoReturnNo->setValue(101);
         },
         {"Credit No.: 000101"}},
        {"invoice over complete order (the search's order)",
         [&] {
             setOrder("26", "000101", "01");
             w->zqnoInvoiceNo->setValue(501);
         },
         {"Invoice No.: 000501"}},
        {"complete order", [&] { setOrder("26", "000101", "02"); }, {"Order Number: 26-000101-02"}},
        {"the rest in order",
         [&] {
             // Set in another order than the one expected, so the order of the lines has to come
             // from the heading itself. Missing parts of the order number are shown as asterisks.
             w->zqddReason->setBoundValue(2);
             setOrder("26");
             w->zqddUser->setBoundValue(2);
         },
         {"User: " + QStringLiteral("KMA"), "Returned Date: %DATES%", "Order Number: 26-******-**",
          "Reason for Return: Faulty"}},
        {"year and counter", [&] { setOrder("26", "000101"); }, {"Returned Date: %DATES%", "Order Number: 26-000101-**"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->NewSearch();
        c.set();
        search();
        const auto book = exported();
        const QHash<QString, QString> cells = book->cells();
        // The date texts change from day to day, so they are read from the boxes and put in for
        // the placeholder.
        const QString dates = w->c1ReturnFrom->Text() + QStringLiteral(" to ") + w->c1ReturnTo->Text();
        for (int i = 0; i < c.lines.size(); ++i) {
            QString expected = c.lines[i];
            expected.replace(QStringLiteral("%DATES%"), dates);
            // Line i stands in row 3 + 2i. Four lines take A3, A5, A7 and A9, and the creation
            // line follows in A11.
            const QString ref = QStringLiteral("A%1").arg(3 + 2 * i);
            EXPECT_TRUE(cells.value(ref).startsWith(expected)) << ref.toStdString() << ": " << cells.value(ref).toStdString();
            EXPECT_TRUE(cells.value(QStringLiteral("A%1").arg(4 + 2 * i)).isEmpty());
        }
        const QString created = cells.value(QStringLiteral("A%1").arg(3 + 2 * c.lines.size()));
        EXPECT_TRUE(created.startsWith(QStringLiteral("Created on "))) << created.toStdString();
    }
}

TEST_P(ReturnsEnquiryTest, TheFontFallsTo9PointsOnceInANarrowWindow)
{
    open();
    // Starts above 9 points, so that both the fall and the later return to 11 can be seen.
    QFont big = w->font();
    big.setPointSizeF(11);
    w->setFont(big);
    w->fgData->setFont(big);
    // The minimum width is given in twips, and 15 twips make one pixel at 96 dpi.
    w->resize(w->MinWidthTwips() / 15, w->height());
    QApplication::processEvents();
    search();
    EXPECT_DOUBLE_EQ(w->fgData->font().pointSizeF(), 9.0);
    // Again in the same width: the font stays at 9 points.
    search();
    EXPECT_DOUBLE_EQ(w->fgData->font().pointSizeF(), 9.0);
    // A wider grid takes the window's font back.
    w->resize(3000, w->height());
    QApplication::processEvents();
    search();
    EXPECT_DOUBLE_EQ(w->fgData->font().pointSizeF(), 11.0);
}

TEST_P(ReturnsEnquiryTest, AFailedSearchSaysSoAndUncoversTheGrid)
{
    open();
    // Without the lines table the search's query has to fail.
    m_db->db().execDdl(QStringLiteral("DROP TABLE ") + m_db->db().tableName("KVN.Return_Lines"));
    // Calls SearchNow directly, because the search helper demands success and no message.
    EXPECT_FALSE(w->SearchNow());
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith(QStringLiteral("Unable to display Returns list.\r\n\r\n")))
        << answerer.asked[0].prompt.toStdString();
    // The prompt must be longer than its fixed beginning, which means that the reason for the
    // failure follows it.
    EXPECT_GT(answerer.asked[0].prompt.size(), QStringLiteral("Unable to display Returns list.\r\n\r\n").size());
    EXPECT_EQ(answerer.asked[0].style & 0x30, 0x30);
    // Even a failed search counts as done: the cover goes and the window stays open.
    EXPECT_TRUE(w->Searched());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->isVisible());
}

// Runs each test of the fixture once for every database backend in the list.
INSTANTIATE_TEST_SUITE_P(Db, ReturnsEnquiryTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo's saved credit notes, the first node open.
TEST(ReturnsEnquiryPicture, DemoCreditNotesScreenshot)
{
    coretest::DemoPictureSession session;
    frmReturnsEnquiry w;
    // The window lives on the stack, so closing it must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.LoadForm());
    w.resize(1500, 640);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.SearchNow());
    FlexGrid& g = *w.fgData;
    if (g.rows() == g.fixedRows()) { // none in the last 91 days: every date
        w.chkReturnDate->click();
        ASSERT_TRUE(w.SearchNow());
    }
    ASSERT_GT(g.rows(), g.fixedRows());
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r)) {
            // Only the first node is opened, so the picture shows one credit note with its lines
            // and the others collapsed.
            g.setIsCollapsed(r, FlexGrid::OutlineExpanded);
            break;
        }
    // Lets the grid lay out and paint the opened node before the picture is taken.
    QApplication::processEvents();
    ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("returns/returns-enquiry.png")), QString());
    EXPECT_TRUE(session.answerer.asked.empty());
}

} // namespace

#include "test_frmReturnsEnquiry.moc"
