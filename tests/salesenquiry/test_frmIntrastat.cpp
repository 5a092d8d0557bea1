// The intra-EC trade statistics on the demo database with deliveries and
// returns of their own in March 2001 to the home country, two EC countries,
// a country kept out of the statistics and a non-EC country, of goods with
// and without a commodity code (one holding an apostrophe) and a service:
// the lines of each mode and criterion, the grid, New Search, the export's
// header record, an empty company and the Intrastat menu.

#include "CoreDatabase.h"
#include "SalesEnquiryFixture.h"
#include "DemoPictureSession.h"
#include "ExportedWorkbook.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/frmIntrastat.h"
#include "salesenquiry/modSalesEnquiryForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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

// Drives the Intrastat window against a database and reads back what a user would see: grid cells,
// button states, status text and export titles. The fixture writes orders and returns whose values
// all differ, so an expected list shows at once which row got through or was dropped. A typical
// test opens the window through open(), sets criteria on its controls, calls SearchNow and
// compares lines() with its list. Later tests follow the window into the export and the menu, and
// the last one takes pictures. PrintTo stands in Qt's namespace because gtest finds it there by
// argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

// A moment in March 2001 at the full hour. The hour matters for the date criteria: day(6, 23) lies
// in the last hour of the 6th, so a To date taken as midnight would miss it.
QVariant day(int d, int h = 0) { return QDateTime(QDate(2001, 3, d), QTime(h, 0)); }

// Product codes and accounts are looked up in SetUp and not fixed, so the tests fit whatever the
// demo company holds, as long as it has three goods, one service and two customers.
class IntrastatTest : public SalesEnquiryFixture<frmIntrastat> {
protected:
    void SetUp() override
    {
        SalesEnquiryFixture::SetUp();
        auto& db = m_db->db();
        db.exec("UPDATE " + db.tableName("KVN.Control") + " SET Country_Code = 'DE' WHERE Company = '001'");
        // Finds the lowest product code above the given one, in a goods or a service group.
        // Feeding each result into the next call gives p1 < p2 < p3 without duplicates. The
        // comparison is part of the text because an operator can't be bound; the code is a bound
        // value.
        const auto first = [&](const char* service, const QString& after) {
            return db.scalar("SELECT MIN(P.Product_Code) FROM " + db.tableName("KVN.Products") + " P INNER JOIN "
                                 + db.tableName("KVN.Product_Groups")
                                 + " G ON G.Company = P.Company AND G.Product_Group_Id = P.Product_Group_Id"
                                   " WHERE P.Company = '001' AND G.Service "
                                 + QString::fromLatin1(service) + " AND P.Product_Code > ?",
                             {after})
                .toString();
        };
        p1 = first("= 0", QStringLiteral(" "));
        p2 = first("= 0", p1);
        p3 = first("= 0", p2);
        service = first("<> 0", QStringLiteral(" "));
        // MIN over no rows gives NULL, which arrives here as an empty string. The assertion ends
        // SetUp at once, before order lines are written without a product.
        ASSERT_FALSE(p3.isEmpty());
        ASSERT_FALSE(service.isEmpty());
        const auto code = [&](const QString& product, const QVariant& commodity) {
            db.exec("UPDATE " + db.tableName("KVN.Products") + " SET Commodity_Code = ? WHERE Company = '001' AND Product_Code = ?",
                    {commodity, product});
        };
        // The four products cover the cases of the code: a plain one, one whose apostrophe would
        // break a statement put together as text, none at all, and a code on a service, which only
        // its product group can keep out of the lines.
        code(p1, "84713000");
        code(p2, "48'20");
        code(p3, QVariant(QMetaType(QMetaType::QString)));
        code(service, "99999999");
        account = db.scalar("SELECT MIN(Account) FROM " + db.tableName("KVN.Customers") + " WHERE Company = '001'").toString();
        other = db.scalar("SELECT MIN(Account) FROM " + db.tableName("KVN.Customers") + " WHERE Company = '001' AND Account > ?",
                          {account})
                    .toString();

        const QVariant none(QMetaType(QMetaType::QString));
        const auto order = [&](const char* number, const QString& acct) {
            db.insertRow("KVN.Orders", {{"Company", "001"}, {"Order_Number", number}, {"Account", acct},
                                        {"Invoice_Address", invoiceAddress}, {"Order_Date", day(1)}, {"Ordered_By", 1}});
        };
        // The invoice number is built from the eighth character of the order number and the sub
        // id: order 02000001 with sub 1 gives 000011, the invoice the return lines name. Order
        // numbers therefore need eight characters. The number is set even where the invoice date
        // is null.
        const auto sub = [&](const char* number, int id, int status, const char* country, const QString& address,
                             const QVariant& invoiceDate) {
            db.insertRow("KVN.Order_Sub", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", id},
                                           {"Order_Sub_Status", status}, {"Delivery_Address", address},
                                           {"Country_Code", country}, {"Invoice_Number", QStringLiteral("0000%1%2").arg(number[7]).arg(id)},
                                           {"Invoice_Date", invoiceDate}, {"Invoice_Total", 1}});
        };
        int lineId = 0;
        const auto line = [&](const char* number, int id, const QString& product, double value, double weight) {
            db.insertRow("KVN.Order_Sub_Lines", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", id},
                                                 {"Order_Line_Id", ++lineId}, {"Product_Code", product}, {"Quantity", 1},
                                                 {"Line_Value", value}, {"Line_Weight", weight}});
        };
        // Four lines on one delivery: 100 of p1 and 50 of p2 appear, while 30 of p3 lacks a
        // commodity code and 20 is a service. The delivery address equals the invoice address,
        // which the address criterion -1 looks for.
        order("02000001", account);
        sub("02000001", 1, 100, "AT", invoiceAddress, day(5, 10));
        line("02000001", 1, p1, 100, 10);
        line("02000001", 1, p2, 50, 5);
        line("02000001", 1, p3, 30, 3);
        line("02000001", 1, service, 20, 2);
        // The same customer's second delivery goes to another country and address and is invoiced
        // at 23:00, so the country, address and end-of-day cases can each be told by it.
        sub("02000001", 2, 100, "FR", store, day(6, 23));
        line("02000001", 2, p1, 300, 30);
        order("02000002", other);
        sub("02000002", 1, 100, "DE", store, day(5));
        line("02000002", 1, p1, 1000, 100);
        sub("02000002", 2, 100, "XI", store, day(5));
        line("02000002", 2, p1, 77, 7);
        sub("02000002", 3, 100, "US", store, day(7));
        line("02000002", 3, p1, 40, 4);
        order("02000003", account);
        sub("02000003", 1, 20, "AT", store, none);
        line("02000003", 1, p1, 999, 99);
        sub("02000003", 2, 10, "AT", store, none);
        line("02000003", 2, p1, 888, 88);

        const auto returned = [&](const char* number, const QVariant& date) {
            db.insertRow("KVN.Returns", {{"Company", "001"}, {"Return_Number", number}, {"Account", account},
                                         {"Invoice_Address", invoiceAddress}, {"Delivery_Address", invoiceAddress},
                                         {"Return_Date", date}, {"Returned_By", 1}});
        };
        int returnLine = 0;
        // The weight follows from the value, 7 giving 0.70, so summed weights can be checked by
        // hand. The invoice number stays 000011 for lines of sub 2 as well; the FR expected for
        // these can't come from it, as that invoice belongs to the AT delivery.
        const auto returnLineOf = [&](const char* number, int sub, const QString& product, double value, const QVariant& warehouse) {
            db.insertRow("KVN.Return_Lines", {{"Company", "001"}, {"Return_Number", number}, {"Return_Line_Id", ++returnLine},
                                              {"Product_Code", product}, {"Quantity", 1}, {"Invoice_Number", "000011"},
                                              {"Order_Number", "02000001"}, {"Order_Sub_Id", sub}, {"Unit_Price", value},
                                              {"Line_Value", value}, {"Line_Weight", value / 10}, {"Warehouse_Id", warehouse},
                                              {"Return_Reason_Id", 1}});
        };
        const QVariant noWarehouse(QMetaType(QMetaType::Int));
        // Lines with a warehouse are expected per code and country: p1 gives 10 + 5 = 15 for AT
        // and 20 for FR. Lines without one are expected as a single sum, 7 + 4 = 11, in which
        // neither the service's 3 nor the 9 of p3, which has no code, counts.
        returned("000001", day(9, 11));
        returnLineOf("000001", 1, p1, 10, 1);
        returnLineOf("000001", 1, p1, 5, 1);
        returnLineOf("000001", 1, p2, 7, noWarehouse);
        returnLineOf("000001", 1, service, 3, noWarehouse);
        returnLineOf("000001", 2, p1, 20, 1);
        returned("000002", day(20));
        returnLineOf("000002", 1, p3, 9, noWarehouse);
        returnLineOf("000002", 1, p2, 4, noWarehouse);
        // The rows were written directly to the tables, so this comes after the last change, lest
        // the window work with recordsets cached before it.
        modGetRS::ClearRecordsetCache();
    }
    // The mode goes in before LoadForm, since the title and the date label read after the load
    // depend on it. A failed load is only an EXPECT, as gtest's ASSERT macros can't be used in a
    // function that returns a value. A test that opens a second window deletes the first itself,
    // because w then points to the new one.
    frmIntrastat& open(bool sales)
    {
        w = new frmIntrastat;
        w->setForSales(sales);
        EXPECT_TRUE(w->LoadForm());
        w->resize(1500, 700);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Each line as "code|value|country", the value as the grid shows it.
    QStringList lines() const
    {
        QStringList out;
        const FlexGrid& g = *w->fgData;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textMatrix(r, 0) + u'|' + g.textDisplay(r, 1) + u'|' + g.textMatrix(r, 6);
        return out;
    }
    // Limits the search to the days from and to, both included. The box is clicked only while it
    // is off, because another click would switch the dates off again when a test calls this
    // repeatedly. click() acts like the user and emits clicked, which setChecked() doesn't.
    void range(int from, int to)
    {
        if (!w->chkInvDate->isChecked())
            w->chkInvDate->click();
        w->c1InvFrom->setValue(day(from));
        w->c1InvTo->setValue(day(to));
    }

    const QString invoiceAddress = QStringLiteral("Kunde AG\r\nHauptstraße 1\r\n21335 Lüneburg");
    // Deliveries of both customers go here, so a search by this address has to match the customer
    // too.
    const QString store = QStringLiteral("Lager Süd\r\nHafenweg 2");
    QString p1, p2, p3, service, account, other;
};

// Sorted by commodity code, then by value from high to low, which puts the 50 of 48'20 before the
// 300 of 84713000. Tests that compare with it check the order as well as the content.
const QStringList AllSales{"48'20|50.00|AT", "84713000|300.00|FR", "84713000|100.00|AT", "84713000|40.00|US"};

TEST_P(IntrastatTest, LoadsWithTheDatesOffAndTheCurtainOverTheGrid)
{
    open(true);
    EXPECT_EQ(w->windowTitle().toStdString(), "Intra-EC - Enquiry - Sales");
    EXPECT_EQ(w->chkInvDate->text().toStdString(), "Invoice Date");
    EXPECT_FALSE(w->chkInvDate->isChecked());
    const QDate today = modDatabase::GetServerDateTime().date();
    EXPECT_EQ(w->c1InvFrom->Value().toDateTime().date(), today);
    EXPECT_EQ(w->c1InvTo->Value().toDateTime().date(), today);
    EXPECT_FALSE(w->c1InvFrom->isEnabled());
    EXPECT_TRUE(w->picData->isVisible());
    EXPECT_FALSE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_EQ(w->txtCommodity->maxLength(), 10);
    // Neither the home country nor a country of status 2 is offered.
    QStringList offered;
    for (int i = 0; i < w->zqddCountries->ListCount(); ++i) {
        w->zqddCountries->setListIndex(i);
        offered << w->zqddCountries->BoundValue().toString();
    }
    EXPECT_FALSE(offered.contains("DE"));
    EXPECT_FALSE(offered.contains("XI"));
    EXPECT_TRUE(offered.contains("AT"));
    EXPECT_TRUE(offered.contains("US"));
    EXPECT_LT(offered.indexOf("AT"), offered.indexOf("US")) << "EC countries first";
    delete w.data();
    open(false);
    EXPECT_EQ(w->windowTitle().toStdString(), "Intra-EC - Enquiry - Returns");
    EXPECT_EQ(w->chkInvDate->text().toStdString(), "Returned Date");
}

// Searches without criteria and checks the columns of the result. Grid row 0 is the heading, so
// row 1 is the 50 to AT and row 2 the 300 to FR, whose weight of 30 shows as 30.00.
TEST_P(IntrastatTest, SalesLinesAndTheirColumns)
{
    open(true);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), AllSales) << "invoiced goods with a code, not home, not status 2; highest value first";
    const FlexGrid& g = *w->fgData;
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.cols(), 7);
    const QStringList headings{"Commodity code", "", "Delivery terms", "Nature of transaction",
                               "Net mass (kg)", "Supplementary Units", "Country of arrival"};
    for (int c = 0; c < 7; ++c) {
        if (c == 1)
            EXPECT_TRUE(g.textMatrix(0, c).startsWith("Value of goods (")) << g.textMatrix(0, c).toStdString();
        else
            EXPECT_EQ(g.textMatrix(0, c), headings[c]);
    }
    EXPECT_FALSE(g.textMatrix(0, 1).endsWith(')'));
    EXPECT_EQ(g.textMatrix(1, 2), "DDP");
    EXPECT_EQ(g.textMatrix(1, 3), "10");
    EXPECT_EQ(g.textDisplay(2, 4), "30.00");
    EXPECT_EQ(g.textMatrix(1, 5), "");
    EXPECT_EQ(g.colAlignment(1), FlexGrid::AlignRightCenter);
    EXPECT_EQ(g.colAlignment(0), FlexGrid::AlignLeftCenter);
    EXPECT_TRUE(g.isEnabled());
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 4 record(s) found.");
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

// Each case holds a function that sets its criterion and the lines of AllSales that must remain.
// New Search runs before each one, so criteria of the case before don't add to it.
TEST_P(IntrastatTest, SalesCriteria)
{
    open(true);
    const struct {
        const char* name;
        std::function<void(frmIntrastat&)> set;
        QStringList expected;
    } cases[] = {
        {"one day to its last hour", [this](frmIntrastat&) { range(6, 6); }, {"84713000|300.00|FR"}},
        {"another day", [this](frmIntrastat&) { range(5, 5); }, {"48'20|50.00|AT", "84713000|100.00|AT"}},
        {"a country", [](frmIntrastat& f) { f.zqddCountries->setBoundValue("FR"); }, {"84713000|300.00|FR"}},
        {"a commodity with an apostrophe", [](frmIntrastat& f) { f.txtCommodity->setText("48'20"); },
         {"48'20|50.00|AT"}},
        {"a commodity matched exactly", [](frmIntrastat& f) { f.txtCommodity->setText("8471"); }, {}},
        {"a customer", [this](frmIntrastat& f) { f.zqddCustomers->setBoundValue(account); },
         {"48'20|50.00|AT", "84713000|300.00|FR", "84713000|100.00|AT"}},
        {"the invoice address",
         [this](frmIntrastat& f) {
             // The customer comes first, since the address list belongs to the chosen customer.
             // The bound value -1 stands for the invoice address, which of this customer's
             // invoiced deliveries only the one to AT uses.
             f.zqddCustomers->setBoundValue(account);
             f.zqddDeliveryAddress->setBoundValue("-1");
         },
         {"48'20|50.00|AT", "84713000|100.00|AT"}},
        {"an address",
         [this](frmIntrastat& f) {
             f.zqddCustomers->setBoundValue(account);
             f.zqddDeliveryAddress->setBoundValue(store);
         },
         {"84713000|300.00|FR"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        w->NewSearch();
        tc.set(*w);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(lines(), tc.expected);
        EXPECT_EQ(w->cmdExport->isEnabled(), !tc.expected.isEmpty());
    }
    // An address left over without a customer is ignored.
    w->NewSearch();
    // Setting the customer to null and the index to -1 empties the choice after an address was
    // picked. BuildQuery must then drop the address, seen by its absence from the bound values,
    // and the search finds all four lines again.
    w->zqddCustomers->setBoundValue(account);
    w->zqddDeliveryAddress->setBoundValue(store);
    w->zqddCustomers->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    w->zqddCustomers->setListIndex(-1);
    EXPECT_FALSE(w->BuildQuery(false).Values().contains(QVariant(store)));
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), AllSales);
    // Every criterion goes in as a bound value, never into the text.
    w->zqddCustomers->setBoundValue(account);
    w->zqddDeliveryAddress->setBoundValue(store);
    w->txtCommodity->setText("48'20");
    // The query is built with the flag off and on, and both statements must bind all four values.
    // DE is among them although no control was set to it: it is the home country from the control
    // table.
    for (const bool passB : {false, true}) {
        const EnquirySql q = w->BuildQuery(passB);
        for (const QString& value : {QString("48'20"), store, account, QString("DE")}) {
            EXPECT_FALSE(q.Text().contains(value)) << value.toStdString();
            EXPECT_TRUE(q.Values().contains(QVariant(value))) << value.toStdString();
        }
    }
    EXPECT_TRUE(answerer.asked.empty());
}

// Lines with a warehouse are grouped by code and country and come first; the single sum of the
// others follows with both cells blank. Its weight in grid row 3 is (7 + 4) / 10 = 1.10.
TEST_P(IntrastatTest, ReturnsPerCommodityAndCountryThenOneLineWithoutWarehouse)
{
    open(false);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), (QStringList{"84713000|20.00|FR", "84713000|15.00|AT", "|11.00|"}));
    EXPECT_EQ(w->fgData->textDisplay(3, 4), "1.10");
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 3 record(s) found.");
    range(9, 9);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), (QStringList{"84713000|20.00|FR", "84713000|15.00|AT", "|7.00|"}));
    // The lines summed without a warehouse are of 48'20, so this code leaves none of them and the
    // last line must vanish instead of showing 0.
    w->txtCommodity->setText("84713000");
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), (QStringList{"84713000|20.00|FR", "84713000|15.00|AT"})) << "no last line without such lines";
    w->txtCommodity->clear();
    range(20, 20);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), (QStringList{"|4.00|"})) << "a line without a code left out";
    range(21, 21);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(lines(), QStringList{});
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_FALSE(w->cmdExport->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

// A search for code x finds nothing and the next one, with the field cleared, finds lines, so
// Export has just been enabled when New Search runs. New Search empties criteria, grid and status
// text but doesn't touch the button.
TEST_P(IntrastatTest, NewSearchKeepsExport)
{
    open(true);
    range(5, 6);
    w->zqddCustomers->setBoundValue(account);
    w->txtCommodity->setText("x");
    ASSERT_TRUE(w->SearchNow());
    w->txtCommodity->clear();
    ASSERT_TRUE(w->SearchNow());
    ASSERT_TRUE(w->cmdExport->isEnabled());
    w->NewSearch();
    EXPECT_FALSE(w->chkInvDate->isChecked());
    EXPECT_EQ(w->c1InvFrom->Value().toDateTime().date(), modDatabase::GetServerDateTime().date());
    EXPECT_FALSE(w->c1InvFrom->isEnabled());
    EXPECT_TRUE(w->zqddCustomers->BoundValue().isNull() || w->zqddCustomers->BoundValue().toString().isEmpty());
    EXPECT_EQ(w->zqddDeliveryAddress->ListCount(), 0);
    EXPECT_EQ(w->txtCommodity->text(), "");
    EXPECT_EQ(w->fgData->rows(), 1);
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_EQ(w->staInfo->currentMessage(), "");
}

// Everything up to the first blank is dropped and the rest trimmed; a number without a blank is
// kept whole. ATU 12 34 with a blank at its end becomes 12 34, the inner blank staying. The
// function is static, so no window or database is needed.
TEST(IntrastatHeader, VATNumberWithoutItsPrefix)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"DE 123456789", "123456789"}, {"", ""}, {"123456789", "123456789"}, {"ATU 12 34 ", "12 34"}};
    for (const auto& c : cases)
        EXPECT_EQ(frmIntrastat::VATNumberWithoutPrefix(QString::fromLatin1(c.in)).toStdString(), c.out) << c.in;
}

TEST_P(IntrastatTest, TheSalesExportCarriesTheHeaderRecord)
{
    modSession::SetSessionCompanyName(QStringLiteral("Nordlicht Bürobedarf GmbH"));
    // With an empty VAT number the second cell has to be empty too, while the record keeps its ten
    // cells.
    for (const char* vat : {"DE 811234567", ""}) {
        SCOPED_TRACE(vat);
        modSessionCompany::SetCompanyVATRegNo(QString::fromLatin1(vat));
        open(true);
        const std::vector<QStringList> t = w->ExportTitles();
        ASSERT_EQ(t.size(), 1u);
        ASSERT_EQ(t[0].size(), 10);
        const QDate today = modDatabase::GetServerDateTime().date();
        const QStringList expected{"T", *vat ? "811234567" : "", "602", "Nordlicht Bürobedarf GmbH", "X", "D",
                                   today.toString("ddMMyy"), "PPYY", "CSV01", ""};
        EXPECT_EQ(t[0], expected);
        ASSERT_TRUE(w->SearchNow());
        ldxtest::ExportedWorkbook book;
        ASSERT_TRUE(w->Export());
        EXPECT_TRUE(book.strings.contains("CSV01"));
        EXPECT_TRUE(book.strings.contains("Commodity code"));
        EXPECT_TRUE(book.sheet.contains("r=\"A1\"")) << "the header record in row 1";
        EXPECT_FALSE(book.sheet.contains("r=\"A2\"")) << "row 2 empty";
        EXPECT_TRUE(book.sheet.contains("r=\"A3\"")) << "the heading in row 3";
        delete w.data();
    }
    open(false);
    EXPECT_TRUE(w->ExportTitles().empty()) << "no header for returns";
    ASSERT_TRUE(w->SearchNow());
    ldxtest::ExportedWorkbook book;
    ASSERT_TRUE(w->Export());
    EXPECT_FALSE(book.strings.contains("CSV01"));
    EXPECT_TRUE(book.strings.contains("Commodity code"));
}

// Only the lines are deleted; the orders, deliveries and returns they belonged to stay. SearchNow
// still returns true, as finding nothing is not a failure.
TEST_P(IntrastatTest, EmptyCompany)
{
    for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Return_Lines"})
        m_db->db().exec("DELETE FROM " + m_db->db().tableName(QString::fromLatin1(t)));
    for (const bool sales : {true, false}) {
        open(sales);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(w->fgData->rows(), 1);
        EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
        EXPECT_FALSE(w->cmdExport->isEnabled());
        EXPECT_FALSE(w->picData->isVisible()) << "the curtain goes at the first search";
        delete w.data();
    }
    EXPECT_TRUE(answerer.asked.empty());
}

// Three clicks on two menu items must lead to two windows. The sales window is then closed and
// opened again to see that the object survives while its search result doesn't.
TEST_P(IntrastatTest, TheMenuKeepsOneWindowPerMode)
{
    modSalesEnquiryForms::RegisterSalesEnquiryForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    for (int item : {1, 3}) {
        QAction* a = mdi.MenuItem("mnuIntrastatSub", item);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    mdi.mnuIntrastatSub_Click(1);
    mdi.mnuIntrastatSub_Click(3);
    mdi.mnuIntrastatSub_Click(1);
    QApplication::processEvents();
    QStringList titles;
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        titles << sub->widget()->windowTitle();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Intra-EC - Enquiry - Returns", "Intra-EC - Enquiry - Sales"}));
    QPointer<frmIntrastat> sales;
    // Both modes share one class, so the cast alone doesn't tell them apart and ForSales()
    // decides.
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        if (auto* f = qobject_cast<frmIntrastat*>(sub->widget()); f && f->ForSales())
            sales = f;
    ASSERT_NE(sales, nullptr);
    ASSERT_TRUE(sales->SearchNow());
    // The QPointer turns null if closing deletes the window, so the isNull() check after reopening
    // tells a kept window from a newly made one.
    modForms::CloseForm(sales);
    QApplication::processEvents();
    mdi.mnuIntrastatSub_Click(1);
    QApplication::processEvents();
    ASSERT_FALSE(sales.isNull()) << "kept across its close";
    EXPECT_TRUE(sales->ForSales());
    EXPECT_TRUE(sales->picData->isVisible()) << "loaded again as new";
    EXPECT_EQ(sales->fgData->rows(), 1);
    EXPECT_FALSE(sales->cmdExport->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
    mdi.mdiArea()->closeAllSubWindows();
}

// Runs each TEST_P above once per backend, with the backend in the test's name; the plain TESTs
// run once.
INSTANTIATE_TEST_SUITE_P(Db, IntrastatTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// Both modes on the demo company's trading history.
TEST(IntrastatPicture, SalesAndReturnsScreenshot)
{
    coretest::DemoPictureSession demo;
    ldxtest::ScriptedAnswerer& answerer = demo.answerer;
    for (const auto& [sales, file] : {std::pair{true, "salesenquiry/intrastat-sales.png"},
                                      std::pair{false, "salesenquiry/intrastat-returns.png"}}) {
        frmIntrastat w;
        w.setForSales(sales);
        ASSERT_TRUE(w.LoadForm());
        w.resize(1500, 640);
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.SearchNow());
        EXPECT_GT(w.fgData->rows(), 1) << file;
        QApplication::processEvents();
        // An empty result means the picture was saved; any other text shows up in the failed
        // assertion.
        ASSERT_EQ(ldxtest::SaveScreenshot(w, QString::fromLatin1(file)), QString());
    }
    EXPECT_TRUE(answerer.asked.empty());
}

} // namespace
