// The Products window, driven offscreen through its members and the
// scripted answerer on a session of the demo database (company 001: 41
// products in 9 groups, two of them inactive, bands A to D, weights on,
// "Product New Days" 1 with 30).

#include "ListEditFixture.h"
#include "FakeWindow.h"
#include "HostileTexts.h"
#include "DemoUsers.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProducts.h"
#include "products/modProductForms.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"

#include "services/clsLanguage.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// Shared by two suites whose parameters differ: ProductsTest takes a plain Backend,
// ProductListHostileTexts a tuple with a hostile text. As the base class depends on Param, its
// members must be named by the using line below before the helpers can use them unqualified. Most
// tests write rows through db() first, then open the window and read its grid.
template <class Param>
class ProductsFixture : public ldxtest::ListEditFixture<frmProducts, Param> {
protected:
    using Base = ldxtest::ListEditFixture<frmProducts, Param>;
    using Base::db, Base::session, Base::w, Base::answers, Base::lastPrompt, Base::table;
    // Opens a window on the current state of the database. A test that changes switches, bands or
    // rows and wants a fresh window deletes w.data() first and then calls this again.
    frmProducts& open()
    {
        // The tests write behind the program's back through db(), so a recordset cached by an
        // earlier window could still hold the old settings or bands. Clearing the cache makes the
        // new window read them again.
        modGetRS::ClearRecordsetCache();
        return Base::open(QSize(1100, 600));
    }
    // Dereferences the current window, so it needs an open one. After a window is deleted and
    // opened again, a reference taken earlier is dangling and must be fetched anew.
    FlexGrid& grid() const { return *w->fgData; }
    // Gives a negative index for a field the list does not hold. The band test relies on that to
    // show that a PP_n_Price column is absent.
    int col(const char* field) const { return grid().colIndex(QLatin1String(field)); }
    // A column's raw (or shown) values in grid order.
    QStringList column(const char* field, bool shown = false) const
    {
        // The list starts with the first data row, so with two header rows entry 0 belongs to grid
        // row 2 and entry i to row i + 2.
        QStringList out;
        const int c = col(field);
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            out << (shown ? grid().textDisplay(r, c) : grid().textMatrix(r, c));
        return out;
    }
    // Finds a data row by its product code; the header rows are skipped. A missing code is
    // recorded as a test failure, but the negative row is still returned and the test goes on,
    // because a fatal ASSERT cannot be used in a function that returns a value.
    int rowOf(const QString& code) const
    {
        const int r = grid().findRow(code, grid().fixedRows(), col("Product_Code"), true);
        EXPECT_GE(r, grid().fixedRows()) << code.toStdString();
        return r;
    }
    void select(const QString& code) { grid().setRow(rowOf(code)); }
    // With shown true this is the text the user sees, such as "Active"; with false it is the
    // stored value, such as "1". Coded columns give different answers for the two, so the choice
    // matters in a comparison.
    QString cellOf(const QString& code, const char* field, bool shown = true) const
    {
        const int r = rowOf(code);
        return shown ? grid().textDisplay(r, col(field)) : grid().textMatrix(r, col(field));
    }
    // Replaces one program switch of company 001. Deleting before inserting works whether or not
    // the row exists and leaves exactly one row for the property. The recordset cache is not
    // touched, so the change is meant to be followed by open().
    void setSwitch(const char* property, int value, const QVariant& info)
    {
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Property = ?").arg(table("Application")),
                  {QLatin1String(property)});
        db().insertRow(QStringLiteral("KVN.Application"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                           {QStringLiteral("Property"), QLatin1String(property)},
                                                           {QStringLiteral("Value"), value},
                                                           {QStringLiteral("Info"), info}});
    }
    // Adds a product that is valid for the list, named "Test " plus its code, in group 1 with
    // issue unit 1. Status 1 is active and 2 inactive; only an inactive one can get past the first
    // delete rule. Without a date, Available_Date is given an empty value.
    void addProduct(const QString& code, int status, const QVariant& available = QVariant())
    {
        db().insertRow(QStringLiteral("KVN.Products"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Product_Name"), QStringLiteral("Test ") + code},
                        {QStringLiteral("Product_Group_Id"), 1}, {QStringLiteral("Status"), status},
                        {QStringLiteral("Issue_Unit_Id"), 1}, {QStringLiteral("Available_Date"), available}});
    }
    // A product may get several prices for the same band, told apart by their start dates; the
    // band test uses this to check which one the list shows.
    void addPrice(const QString& code, const QString& band, const QDateTime& start, double price)
    {
        db().insertRow(QStringLiteral("KVN.Product_Prices"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Price_Band"), band}, {QStringLiteral("Start_Date"), start},
                        {QStringLiteral("Price"), price}});
    }
    // Counts directly in the database, not in the grid, so a delete test sees what is really
    // stored. It works for tables that have both Company and Product_Code.
    qlonglong count(const char* tableName, const QString& code)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Product_Code = ?").arg(table(tableName)),
                           {code}).toLongLong();
    }
    // The company's products (of a status).
    int products(int status = 0)
    {
        // Both placeholders get the same number. With 0 the second condition is true for each row
        // and switches the filter off; with 1 or 2 only the first condition can hold, which gives
        // the active or the inactive products.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND (Status = ? OR ? = 0)").arg(table("Products")),
                           {status, status}).toInt();
    }
};

using ProductsTest = ProductsFixture<Backend>;

// The expected row counts come from the database, while the columns, captions and sample cells are
// fixed texts. A change to the column order, a caption or the demo data therefore has to be made
// here as well.
TEST_P(ProductsTest, LoadListsTheProductsWithTheirColumnsAndHeaders)
{
    frmProducts& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Products"));
    EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QStringLiteral("Products"));
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QString());
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Status:"));
    EXPECT_EQ(f.zqddStatus->Text(), QStringLiteral("[All]"));
    FlexGrid& g = grid();
    // Row 0 holds the span titles and row 1 the captions, so data starts at row 2. That is where
    // the "- 2" in the row counts and the row number 2 in this suite come from.
    EXPECT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.frozenCols(), 2);
    const int all = products(), active = products(1);
    EXPECT_EQ(g.rows() - 2, all);
    // The columns in order, with their captions.
    const char* order[] = {"Product_Group_Name", "Product_Code", "Product_Name", "Product_Desc", "Status",
                           "Issue_Unit_Id", "Unit_Size", "Unit_Weight", "Allow_Order_Price", "PP_1_Price", "PP_2_Price",
                           "PP_3_Price", "PP_4_Price", "For_Sale", "For_Purchase", "PO_Currency", "PO_Unit_Price",
                           "Orig_Ref", "Language_Id", "Commodity_Code", "Available_Date", "Product_Add_Desc", "Project",
                           "Project_Title", "Webshop_Product", "IsNew"};
    // Checks the position of each key, so one inserted or missing column shows up as a failure for
    // itself and for those after it. Case is ignored; only the name and the place count.
    for (int c = 0; c < int(std::size(order)); ++c)
        EXPECT_EQ(g.colKey(c).toLower(), QString::fromLatin1(order[c]).toLower()) << c;
    // The top text is the span title in row 0, the caption the text in row 1. A field can be
    // hidden and still have captions, like Unit_Size and Available_Date; the export test expects
    // exactly such columns in the workbook.
    struct Header {
        const char* field;
        const char* top;
        const char* caption;
        bool hidden;
    } headers[] = {
        {"Product_Group_Name", "Product Group", "Product Group", false},
        {"Status", "Status", "Status", false},
        {"Issue_Unit_Id", "Sales", "Unit of Issue", false},
        {"Unit_Size", "Sales", "Unit Size", true},
        {"Unit_Weight", "Sales", "Unit Weight (kg)", false},
        {"For_Sale", "Sales", "Sell", false},
        {"For_Purchase", "Purchases", "Buy", false},
        {"Orig_Ref", "Purchases", "Supplier's Code", false},
        {"Language_Id", "Language", "Language", false},
        {"Available_Date", "Available From", "Available From", true},
        {"Project_Title", "Project", "Project", false},
        {"IsNew", "New", "New", false},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.field);
        EXPECT_EQ(g.textMatrix(0, col(h.field)), QLatin1String(h.top));
        EXPECT_EQ(g.textMatrix(1, col(h.field)), QLatin1String(h.caption));
        EXPECT_EQ(g.colHidden(col(h.field)), h.hidden);
    }
    // Every other field is hidden with an empty top header.
    for (const char* field : {"Company", "Product_Group_Id"}) {
        EXPECT_TRUE(g.colHidden(col(field))) << field;
        EXPECT_EQ(g.textMatrix(0, col(field)), QString()) << field;
    }
    // The Sales span is one merged cell over its visible columns.
    const QRect sales = g.mergedRange(0, col("Issue_Unit_Id"));
    // The merged range is a QRect in cells: left and right are columns and height is a number of
    // rows. The right edge of a QRect is inclusive, so it is the last column of the span itself,
    // not the one after it.
    EXPECT_EQ(sales.left(), col("Issue_Unit_Id"));
    EXPECT_EQ(sales.right(), col("For_Sale"));
    EXPECT_EQ(g.mergedRange(0, col("Status")).height(), 2) << "outside a span: one cell over both rows";
    // Shown values: names for codes, check boxes, formats.
    EXPECT_EQ(cellOf(QStringLiteral("PAP-A4-80"), "Status"), QStringLiteral("Active"));
    EXPECT_EQ(cellOf(QStringLiteral("PAP-A4-75"), "Status"), QStringLiteral("Inactive"));
    // The cell stores the project's code while the grid shows its title, so the raw and the shown
    // text of the same cell must differ.
    EXPECT_EQ(cellOf(QStringLiteral("CAL-DESK-27"), "Project_Title", false), QStringLiteral("SCHUL26"));
    EXPECT_NE(cellOf(QStringLiteral("CAL-DESK-27"), "Project_Title"), QStringLiteral("SCHUL26")) << "the project's title";
    EXPECT_TRUE(g.colCheckBox(col("For_Sale")));
    // The band test shows this format at work on price columns: 1234.5 appears as 1,234.50 and
    // -2.25 as (2.25).
    EXPECT_EQ(g.colFormat(col("PP_1_Price")), QStringLiteral("###,###,##0.00("));
    EXPECT_EQ(cellOf(QStringLiteral("ENV-DL-1000"), "PP_1_Price"), QStringLiteral("36.08"));
    EXPECT_EQ(g.colAlignment(col("PP_1_Price")), FlexGrid::AlignRightCenter);
    // Active products first, by group name, then code.
    const QStringList statuses = column("Status");
    // Comparing with a list of only "1" and then a list of only "2" checks the order and the
    // counts together: a single inactive product among the first rows, or a third status value,
    // fails.
    EXPECT_EQ(statuses.mid(0, active), QStringList(active, QStringLiteral("1")));
    EXPECT_EQ(statuses.mid(active), QStringList(all - active, QStringLiteral("2")));
    EXPECT_EQ(f.SortText(), QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc"));
    // The sort text begins with the status, but the sort column, which carries the arrow, is the
    // column the user thinks of as sorted: here the product group.
    EXPECT_EQ(f.SortCol(), col("Product_Group_Name"));
    EXPECT_EQ(f.SortOrder(), 1);
    EXPECT_EQ(g.row(), 2) << "the first data row is current";
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// The weight column only with "Product Weight Enabled"; the code column as
// wide as the longest alphanumeric code, else 840 twips.
TEST_P(ProductsTest, WeightAndCodeColumnsFollowTheSettings)
{
    // The two settings are independent but are switched together, so two windows are enough:
    // weights on with alphanumeric codes, then weights off with the other code type.
    struct Case {
        int weights, codeType;
    } cases[] = {{1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weights);
        setSwitch("Product Weight Enabled", c.weights, QVariant());
        db().exec(QStringLiteral("UPDATE %1 SET Product_Code_Type = ?, Product_Code_Max = 12 WHERE Company = '001'").arg(table("Control")),
                  {c.codeType});
        // The window reads these settings while it opens, so the old one goes first. Where there
        // is none yet, the pointer is null and delete does nothing.
        delete w.data();
        open();
        EXPECT_EQ(grid().colHidden(col("Unit_Weight")), c.weights == 0);
        EXPECT_EQ(grid().textMatrix(0, col("Unit_Weight")).isEmpty(), c.weights == 0) << "left out of the export";
        if (c.weights)
            EXPECT_EQ(cellOf(QStringLiteral("PAP-A4-80"), "Unit_Weight"), QStringLiteral("2.50"));
        const int width = c.codeType == 1 ? modLDX::GetProductCodeWidth(grid().font()) : 840;
        // The code's width, or its caption's with the cell margins and the sort arrow when that is wider.
        const int caption = QFontMetrics(grid().font()).horizontalAdvance(grid().textMatrix(1, col("Product_Code"))) + 18;
        // The width is converted from twips to pixels at 15 twips each, rounded to the nearest:
        // 840 twips give (840 + 7) / 15 = 56 pixels. The caption's width wins when it is larger,
        // so the result also depends on the font.
        EXPECT_EQ(grid().colWidth(col("Product_Code")), std::max((width + 7) / 15, caption));
    }
}

// No header caption is cut ("Description", "Unit of Issue", a band named
// "Key Accounts"), in English and in German; a very long one is cut at the
// widest column.
TEST_P(ProductsTest, HeaderCaptionsAreNotCut)
{
    for (int language : {langEnglish, langGerman}) {
        SCOPED_TRACE(language);
        clsLanguage lang;
        lang.LanguageInitialise(language, DefaultLanguageFile());
        delete w.data();
        open();
        FlexGrid& g = grid();
        const QFontMetrics fm(g.font());
        int checked = 0;
        for (int c = 0; c < g.cols(); ++c) {
            // Hidden columns have no visible caption, and a caption merged over several columns
            // has more room than its own column, so the width of one column says nothing about it.
            if (g.colHidden(c) || g.mergedRange(1, c).width() > 1)
                continue;
            const QString caption = g.textMatrix(1, c);
            // The caption needs its text width plus 8 pixels, but no more than 160 is demanded: a
            // text of 100 pixels requires a column of 108, one of 200 pixels only 160.
            EXPECT_GE(g.colWidth(c), std::min(fm.horizontalAdvance(caption) + 8, 160)) << caption.toStdString();
            ++checked;
        }
        // Guards the loop itself: if nearly all columns were skipped as hidden or merged, the
        // width checks above would pass without having tested anything.
        EXPECT_GT(checked, 15);
        EXPECT_EQ(g.textMatrix(1, col("Product_Desc")), language == langEnglish ? QStringLiteral("Description")
                                                                                  : QStringLiteral("Bezeichnung"));
    }
}

// Band columns follow the company's bands: none, one captioned "Price", or one per band in the
// order of the band recordset; the latest start date counts, even a future one.
TEST_P(ProductsTest, BandColumnsForNoneOneAndThreeBands)
{
    // The products and prices are added once and stay for all three cases; only the bands change.
    // A price whose band has been removed stays in its table but has no column to appear in.
    const QDateTime now = QDateTime::currentDateTime();
    addProduct(QStringLiteral("T-FUTURE"), 1);
    addPrice(QStringLiteral("T-FUTURE"), QStringLiteral("A"), now.addMonths(1), 12.5);
    addProduct(QStringLiteral("T-NONE"), 1);
    addProduct(QStringLiteral("T-LATEST"), 1);
    addPrice(QStringLiteral("T-LATEST"), QStringLiteral("A"), now.addYears(-1), 1);
    addPrice(QStringLiteral("T-LATEST"), QStringLiteral("A"), now.addDays(-2), -2.25);
    addPrice(QStringLiteral("T-LATEST"), QStringLiteral("C"), now.addDays(-2), 1234.5);
    struct Case {
        QStringList bands;
    } cases[] = {{{}}, {{"A"}}, {{"A", "B", "C"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands.join(u',').toStdString());
        // Removes the demo bands too, so each case has exactly its own. No case has more than
        // three, which is why PP_4_Price must be missing every time.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001'").arg(table("Product_Price_Bands")));
        const char* names[] = {"Retail", "Trade", "Key Accounts"};
        for (int i = 0; i < c.bands.size(); ++i)
            db().insertRow(QStringLiteral("KVN.Product_Price_Bands"),
                           {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Price_Band"), c.bands[i]},
                            {QStringLiteral("Band_Name"), QLatin1String(names[i])}});
        delete w.data();
        frmProducts& f = open();
        // Fatal on purpose: the loop below indexes BandCodes() by band number and would read past
        // its end if there were fewer codes.
        ASSERT_EQ(f.BandCodes().size(), c.bands.size());
        // The order of the band recordset, whatever it is.
        ado::RecordsetPtr bands = modGetRS::GetRS(QStringLiteral("Product_Price_Bands"));
        // The window numbers its price columns by the order in this recordset, which need not be
        // the order of insertion. The test reads the same recordset and compares, so it does not
        // assume that A comes first.
        QStringList cached;
        for (bands->MoveFirst(); !bands->Eof(); bands->MoveNext())
            cached << bands->Fields(QStringLiteral("Price_Band")).Value().toString();
        EXPECT_EQ(f.BandCodes(), cached);
        EXPECT_EQ(col("PP_1_Price") >= 0, !c.bands.isEmpty());
        EXPECT_LT(col("PP_4_Price"), 0);
        for (int n = 1; n <= c.bands.size(); ++n) {
            const QString field = QStringLiteral("PP_%1_Price").arg(n);
            const int at = grid().colIndex(field);
            ASSERT_GE(at, 0) << n;
            // Column n lies n places after Allow_Order_Price, so the bands follow each other
            // without gaps: PP_1_Price directly behind it, PP_3_Price three places on.
            EXPECT_EQ(at, col("Allow_Order_Price") + n) << "after Allow_Order_Price, before For_Sale";
            EXPECT_EQ(grid().textMatrix(0, at), QStringLiteral("Sales"));
            // The band behind column n is looked up through BandCodes(), and the expected name and
            // price follow from that code. Tying PP_1_Price to band A directly would break with
            // another recordset order.
            const QString code = f.BandCodes()[n - 1];
            const int r = rowOf(QStringLiteral("T-LATEST"));
            // A single band is captioned "Price" and not by its name "Retail", since there is
            // nothing to tell it apart from.
            if (c.bands.size() == 1) {
                EXPECT_EQ(grid().textMatrix(1, at), QStringLiteral("Price"));
                EXPECT_EQ(grid().cell(FlexGrid::CellAlignment, 1, at).toInt(), FlexGrid::AlignRightCenter);
            } else {
                EXPECT_EQ(grid().textMatrix(1, at), QLatin1String(names[c.bands.indexOf(code)]));
            }
            // T-LATEST has two prices in band A, 1 from a year ago and -2.25 from two days ago;
            // the later start wins and shows as (2.25). Band C has one price, and band B has none,
            // so its cell stays empty and does not show 0.00.
            const QString latest = code == u"A" ? QStringLiteral("(2.25)") : code == u"C" ? QStringLiteral("1,234.50") : QString();
            EXPECT_EQ(grid().textDisplay(r, at), latest) << code.toStdString();
            EXPECT_EQ(grid().textDisplay(rowOf(QStringLiteral("T-FUTURE")), at), code == u"A" ? QStringLiteral("12.50") : QString());
            EXPECT_EQ(grid().textDisplay(rowOf(QStringLiteral("T-NONE")), at), QString());
        }
        // The Sales title must go on past the band columns to For_Sale, also when there are no
        // bands at all.
        EXPECT_EQ(grid().textMatrix(0, col("For_Sale")), QStringLiteral("Sales"));
    }
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// First checks the statement text alone, without a window, then the whole way through the list
// with a band whose code is an apostrophe. If the code were pasted into the SQL, the quote would
// end a text literal early.
TEST_P(ProductsTest, BandCodesAndTheCompanyAreBoundValues)
{
    const frmProducts::ListQuery q = frmProducts::BuildListQuery({QStringLiteral("A"), QStringLiteral("'")}, QStringLiteral("001"),
                                                                 QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)));
    EXPECT_FALSE(q.sql.contains(u'\'')) << q.sql.toStdString();
    EXPECT_FALSE(q.sql.contains(QStringLiteral("001")));
    // Two bands give five bound values in all, with the second band's code at index 2. The order
    // must match the placeholders in the statement, so a change to the query has to keep both in
    // step.
    EXPECT_EQ(q.values.size(), 5);
    EXPECT_EQ(q.values[2].toString(), QStringLiteral("'"));
    // An apostrophe as a band code reads its prices like any other.
    db().insertRow(QStringLiteral("KVN.Product_Price_Bands"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                               {QStringLiteral("Price_Band"), QStringLiteral("'")},
                                                               {QStringLiteral("Band_Name"), QStringLiteral("Quote")}});
    addPrice(QStringLiteral("PAP-A4-80"), QStringLiteral("'"), QDateTime::currentDateTime().addDays(-1), 3);
    frmProducts& f = open();
    // indexOf gives -1 for a missing band, which makes n 0; the ASSERT then stops the test before
    // it asks for a column PP_0_Price.
    const int n = int(f.BandCodes().indexOf(QStringLiteral("'"))) + 1;
    ASSERT_GT(n, 0);
    EXPECT_EQ(grid().textDisplay(rowOf(QStringLiteral("PAP-A4-80")), grid().colIndex(QStringLiteral("PP_%1_Price").arg(n))),
              QStringLiteral("3.00"));
}

// IsNew: Available_Date + N days - 1 s after the server's time; N from
// "Product New Days" only with Value 1 and a whole number.
TEST_P(ProductsTest, NewFlagFollowsTheSwitchAndTheDate)
{
    // The dates are built from the server's clock, which the flag is measured against, and not
    // from the local one, so a difference between the two clocks does not move the results.
    const QDateTime now = modDatabase::GetServerDateTime();
    const QDateTime today(now.date(), QTime(0, 0));
    addProduct(QStringLiteral("T-YESTERDAY"), 1, today.addDays(-1));
    addProduct(QStringLiteral("T-TOMORROW"), 1, today.addDays(1));
    addProduct(QStringLiteral("T-10DAYS"), 1, today.addDays(-10));
    addProduct(QStringLiteral("T-40DAYS"), 1, today.addDays(-40));
    addProduct(QStringLiteral("T-NODATE"), 1);
    // With 30 days, a date 10 days back lasts until one second before 20 days from now and is new;
    // one 40 days back ran out about 10 days ago. With 0 days only the date of tomorrow is left,
    // which gives 01000. A product without a date is never new here.
    struct Case {
        const char* name;
        int value;
        QVariant info;
        const char* expected; // yesterday, tomorrow, 10 days, 40 days, no date
    } cases[] = {
        {"switch off", 0, QStringLiteral("30"), "01000"},
        {"30 days", 1, QStringLiteral("30"), "11100"},
        {"30 days with blanks", 1, QStringLiteral(" 30 "), "11100"},
        {"not a number", 1, QStringLiteral("thirty"), "01000"},
        {"empty info", 1, QVariant(), "01000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSwitch("Product New Days", c.value, c.info);
        delete w.data();
        open();
        QString flags;
        for (const char* code : {"T-YESTERDAY", "T-TOMORROW", "T-10DAYS", "T-40DAYS", "T-NODATE"})
            flags += FlexGrid::CheckBoxValue(cellOf(QLatin1String(code), "IsNew", false)) ? u'1' : u'0';
        EXPECT_EQ(flags, QLatin1String(c.expected));
    }
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Property = 'Product New Days'").arg(table("Application")));
    // NewDays() is called here without opening a window, so open() does not clear the cache and
    // the deleted row could still be found in it.
    modGetRS::ClearRecordsetCache();
    EXPECT_EQ(frmProducts::NewDays(), 0) << "no row: no days";
    // The threshold: new until 23:59:59 of the 29th day after a midnight date.
    const QDateTime midnight(QDate(2026, 3, 1), QTime(0, 0));
    // The rule turned round: a date is new when it is later than now minus N days plus 1 second.
    // For now = 30 March 23:59:58 and N = 30 the threshold is 28 February 23:59:59, before 1 March
    // 00:00, so it is new. One second later the threshold is 1 March 00:00:00 itself, and an equal
    // date no longer counts.
    EXPECT_TRUE(midnight > frmProducts::NewThreshold(midnight.addDays(29).addSecs(86398), 30));
    EXPECT_FALSE(midnight > frmProducts::NewThreshold(midnight.addDays(29).addSecs(86399), 30));
    EXPECT_TRUE(midnight.addSecs(2) > frmProducts::NewThreshold(midnight, 0)) << "switch off: only future dates";
    // With 0 days the threshold is now plus 1 second, so a date 1 second ahead equals it and is
    // not new, while one 2 seconds ahead is.
    EXPECT_FALSE(midnight.addSecs(1) > frmProducts::NewThreshold(midnight, 0));
}

// A click on the sorted column turns the order round, and a click on another column starts
// ascending. The status is put in front of the chosen column and turns with it, and the arrow
// stays on the chosen column.
TEST_P(ProductsTest, HeaderClicksSortWithTheStatusFirst)
{
    frmProducts& f = open();
    // The cases are one sequence on one window, not independent clicks: each expects the state the
    // one before left. The first click gives descending because the list opens sorted by group
    // ascending. Project_Title sorts by, and puts the arrow on, Project. Inserting or moving a
    // case changes the results after it.
    struct Case {
        const char* click;
        const char* sort;
        const char* arrowOn;
        int order;
    } cases[] = {
        {"Product_Group_Name", "[Status] Desc, [Product_Group_Name] Desc, [Product_Code] Desc", "Product_Group_Name", 2},
        {"Status", "[Status] Asc", "Status", 1},
        {"Status", "[Status] Desc", "Status", 2},
        {"Product_Name", "[Status] Asc, [Product_Name] Asc", "Product_Name", 1},
        {"Product_Name", "[Status] Desc, [Product_Name] Desc", "Product_Name", 2},
        {"Product_Name", "[Status] Asc, [Product_Name] Asc", "Product_Name", 1},
        {"Project_Title", "[Status] Asc, [Project] Asc", "Project", 1},
        {"Project_Title", "[Status] Desc, [Project] Desc", "Project", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        f.HeaderClick(col(c.click));
        EXPECT_EQ(f.SortText().toLower(), QString::fromLatin1(c.sort).toLower());
        EXPECT_EQ(f.SortCol(), col(c.arrowOn));
        EXPECT_EQ(f.ListGrid->SortCol(), col(c.arrowOn));
        EXPECT_EQ(f.SortOrder(), c.order);
        // The status values are single digits, so sorting them as texts gives the same order as
        // sorting them as numbers.
        const QStringList statuses = column("Status");
        QStringList sorted = statuses;
        std::sort(sorted.begin(), sorted.end());
        if (c.order == 2)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(statuses, sorted) << "inactive products first when descending";
        EXPECT_EQ(grid().row(), 2);
    }
    // By name within each status.
    f.HeaderClick(col("Product_Name"));
    const QStringList names = column("Product_Name").mid(0, products(1));
    QStringList byName = names;
    std::sort(byName.begin(), byName.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, byName);
}

// Group lines: right of the group cell always, under the last row of each
// group only while the list is sorted by group.
TEST_P(ProductsTest, GroupLinesOnlyWhileSortedByGroup)
{
    frmProducts& f = open();
    FlexGrid& g = grid();
    EXPECT_EQ(g.colSeparatorCol(), col("Product_Group_Name"));
    EXPECT_EQ(g.rowSeparatorCol(), col("Product_Group_Name"));
    const QStringList groups = column("Product_Group_Name");
    int lines = 0;
    // Compares each row with the one below it, so the last row, which has no follower, is left
    // out. Entry r - 2 of the list belongs to grid row r and entry r - 1 to the row below.
    for (int r = 2; r + 1 < g.rows(); ++r) {
        const bool differs = groups[r - 2].compare(groups[r - 1], Qt::CaseInsensitive) != 0;
        EXPECT_EQ(g.hasRowSeparatorBelow(r), differs) << r;
        lines += differs;
    }
    // Makes sure the list really contained several group changes; with a single group the loop
    // would pass without having seen a line.
    EXPECT_GT(lines, 5);
    f.HeaderClick(col("Product_Name"));
    // A column of -1 means that no lines are drawn between rows. The line to the right of the
    // group column does not depend on the sort and stays.
    EXPECT_EQ(g.rowSeparatorCol(), -1);
    EXPECT_EQ(g.colSeparatorCol(), col("Product_Group_Name"));
    f.HeaderClick(col("Product_Group_Name"));
    EXPECT_EQ(g.rowSeparatorCol(), col("Product_Group_Name"));
    f.HeaderClick(col("Product_Group_Name"));
    EXPECT_EQ(g.rowSeparatorCol(), col("Product_Group_Name")) << "either order";
    // Row bands: green key cells, light yellow alternate rows.
    EXPECT_NE(g.cell(FlexGrid::CellBackColor, 2, 0), g.cell(FlexGrid::CellBackColor, 3, 0));
    // Columns 0 and 1 are the two frozen key columns and share a colour within a row, while rows 2
    // and 3 differ from each other.
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 2, 0), g.cell(FlexGrid::CellBackColor, 2, 1));
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 3, col("Product_Name")), g.backColorAlternate());
}

// The filter acts only when the change is reported as made by the user. It must also outlive
// RefreshData(), which reads the products again from the database.
TEST_P(ProductsTest, StatusFilterActsOnUserChoicesAndSurvivesAReload)
{
    frmProducts& f = open();
    const int all = products(), inactive = products(2);
    // Fatal because the literal 2 and 3 in the expected status lists below are built on this
    // number of inactive products.
    ASSERT_EQ(inactive, 2);
    // A change by the program does nothing.
    f.zqddStatus->SetGridFromValue(2, ddcrChangedByCode);
    EXPECT_EQ(grid().rows() - 2, all);
    // Set back to 0 in the same silent way, so that the user's choice of 2 that follows is a real
    // change of value.
    f.zqddStatus->SetGridFromValue(0, ddcrChangedByCode);
    f.zqddStatus->SetGridFromValue(2, ddcrChangedByUser);
    EXPECT_EQ(column("Status"), QStringList(2, QStringLiteral("2")));
    EXPECT_EQ(grid().row(), 2);
    EXPECT_TRUE(f.cmdDelete->isEnabled());
    // A full reload keeps the filter and shows rows added meanwhile.
    addProduct(QStringLiteral("T-OLD"), 2);
    EXPECT_TRUE(f.RefreshData());
    EXPECT_EQ(column("Status"), QStringList(3, QStringLiteral("2")));
    EXPECT_EQ(f.zqddStatus->Text(), QStringLiteral("Inactive"));
    // An empty list disables Edit and Delete; Add waits for the editor.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE Company = '001'").arg(table("Products")));
    f.zqddStatus->SetGridFromValue(1, ddcrChangedByUser);
    f.RefreshData();
    // Only the two header rows are left: no product is active any more and the filter asks for
    // active ones. With no current product, Edit and Delete have nothing to act on.
    EXPECT_EQ(grid().rows(), 2);
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    f.zqddStatus->SetGridFromValue(0, ddcrChangedByUser);
    // One more than at the start, because T-OLD was added after the products were counted.
    EXPECT_EQ(grid().rows() - 2, all + 1);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// Each product breaks the rule under test and, up to the stock case, a later one as well: T-ACTIVE
// also has an order, T-ORDERS also a purchase, T-PURCHASE also a ledger row. The message that
// appears therefore proves the order of the checks, not only that each exists.
TEST_P(ProductsTest, DeleteRefusesInOrderAndDeletesPricesAndProduct)
{
    // Shared by the three helpers below, which raise it before use, so no two rows get the same
    // id: the first order line is 101, and the first ledger row, the fifth call, is 900105.
    int line = 100;
    auto orderLine = [this, &line](const QString& code) {
        db().insertRow(QStringLiteral("KVN.Order_Sub_Lines"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Order_Number"), QStringLiteral("26999999")},
                        {QStringLiteral("Order_Sub_Id"), 1}, {QStringLiteral("Order_Line_Id"), ++line},
                        {QStringLiteral("Product_Code"), code}});
    };
    auto purchaseLine = [this, &line](const QString& code) {
        db().insertRow(QStringLiteral("KVN.Purch_Order_Lines"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("PO_Number"), QStringLiteral("26999999")},
                        {QStringLiteral("PO_Line_Id"), ++line}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("PO_Line_Status"), 0}});
    };
    // The quantities and values are all zero. The stock rule still refuses the delete under system
    // type 2, so it is the presence of a ledger row that counts, not the amount in it.
    auto ledgerRow = [this, &line](const QString& code) {
        db().insertRow(QStringLiteral("KVN.Stock_Ledger"),
                       {{QStringLiteral("Stock_Ledger_Id"), 900000 + ++line}, {QStringLiteral("Company"), QStringLiteral("001")},
                        {QStringLiteral("Product_Code"), code}, {QStringLiteral("Adjustment_Type_Id"), 1},
                        {QStringLiteral("Warehouse_Id"), 1}, {QStringLiteral("STOCK_QTY"), 0}, {QStringLiteral("STOCK_VALUE"), 0},
                        {QStringLiteral("WAC"), 0}, {QStringLiteral("Warehouse_Qty"), 0}, {QStringLiteral("WAREHOUSE_VALUE"), 0},
                        {QStringLiteral("UPDATED_AT"), QDateTime::currentDateTime()}, {QStringLiteral("UPDATED_BY"), 1}});
    };
    addProduct(QStringLiteral("T-ACTIVE"), 1);
    orderLine(QStringLiteral("T-ACTIVE"));
    addProduct(QStringLiteral("T-ORDERS"), 2);
    orderLine(QStringLiteral("T-ORDERS"));
    purchaseLine(QStringLiteral("T-ORDERS"));
    addProduct(QStringLiteral("T-PURCHASE"), 2);
    purchaseLine(QStringLiteral("T-PURCHASE"));
    ledgerRow(QStringLiteral("T-PURCHASE"));
    addProduct(QStringLiteral("T-STOCK-ONLY"), 2);
    ledgerRow(QStringLiteral("T-STOCK-ONLY"));
    addPrice(QStringLiteral("T-STOCK-ONLY"), QStringLiteral("A"), QDateTime::currentDateTime(), 1);
    // The last two cases use the same product and must stay in this order: with system type 2 it
    // is refused and remains, with type 1 the stock rule does not apply and it is deleted.
    struct Case {
        const char* code;
        int systemType;
        const char* message; // empty: the question, then deleted
    } cases[] = {
        {"T-ACTIVE", 2, "Deletion of an \"active\" Product is not allowed."},
        {"T-ORDERS", 2, "Deletion of a Product that has order history is not allowed."},
        {"T-PURCHASE", 1, "Deletion of a Product that has purchase history is not allowed."},
        {"T-STOCK-ONLY", 2, "Deletion of a Product with stock is not allowed."},
        {"T-STOCK-ONLY", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setSwitch("System Type", c.systemType, QVariant());
        delete w.data();
        frmProducts& f = open();
        select(QLatin1String(c.code));
        answers.asked.clear();
        // Yes is ready even where a refusal is expected. A single prompt then shows that the
        // refusal came instead of the question and not after it.
        answers.answers = {Answer::Yes};
        f.cmdDelete_Click();
        ASSERT_EQ(answers.asked.size(), 1u);
        if (*c.message) {
            EXPECT_EQ(lastPrompt(), QLatin1String(c.message));
            EXPECT_EQ(count("Products", QLatin1String(c.code)), 1);
        } else {
            EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to delete this item?"));
            EXPECT_EQ(count("Products", QLatin1String(c.code)), 0);
            EXPECT_EQ(count("Product_Prices", QLatin1String(c.code)), 0);
            EXPECT_LT(grid().findRow(QLatin1String(c.code), 2, col("Product_Code"), true), 0) << "reloaded";
            EXPECT_EQ(grid().row(), grid().rows() - 1) << "the last row is current";
        }
    }
    // No answers No: nothing deleted.
    addProduct(QStringLiteral("T-FREE"), 2);
    delete w.data();
    frmProducts& f = open();
    select(QStringLiteral("T-FREE"));
    answers.asked.clear();
    answers.answers = {Answer::No};
    f.cmdDelete_Click();
    EXPECT_EQ(count("Products", QStringLiteral("T-FREE")), 1);
}

// The rules run again under the lock after the question: a product made
// active or deleted by another user meanwhile is not deleted.
TEST_P(ProductsTest, ChangesMadeWhileAskingAreCheckedAgain)
{
    // Both changes hit the time between the first check and the delete itself, when the question
    // is on screen and another user can still write.
    struct Case {
        const char* name;
        const char* change;
        const char* message;
    } cases[] = {
        {"made active", "UPDATE %1 SET Status = 1 WHERE Company = '001' AND Product_Code = 'T-FREE'",
         "Deletion of an \"active\" Product is not allowed."},
        {"deleted", "DELETE FROM %1 WHERE Company = '001' AND Product_Code = 'T-FREE'", "Another user has deleted this item!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "made active" case leaves T-FREE and its price behind, so both tables are cleared
        // before the product is added afresh.
        for (const char* t : {"Products", "Product_Prices"})
            db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Product_Code = 'T-FREE'").arg(table(t)));
        addProduct(QStringLiteral("T-FREE"), 2);
        addPrice(QStringLiteral("T-FREE"), QStringLiteral("A"), QDateTime::currentDateTime().addDays(-1), 2);
        delete w.data();
        frmProducts& f = open();
        select(QStringLiteral("T-FREE"));
        QStringList prompts;
        // Takes the place of the scripted answerer. It plays the other user: during the first
        // prompt it changes the product and then answers Yes, so the window goes on with what it
        // checked before the question.
        MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
            prompts << r.prompt;
            if (prompts.size() == 1)
                db().exec(QString::fromLatin1(c.change).arg(table("Products")));
            return int(MessageRoutine::Yes);
        });
        f.cmdDelete_Click();
        // The answerer refers to local variables of this pass, so it must be removed before they
        // go out of scope.
        MessageRoutine::setAnswerer({});
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[0], QStringLiteral("Are you sure you want to delete this item?"));
        EXPECT_EQ(prompts[1], QLatin1String(c.message));
        // Also true when the other user deleted the product, as that change removes only the
        // product row. The window must find this out before it deletes the prices.
        EXPECT_EQ(count("Product_Prices", QStringLiteral("T-FREE")), 1) << "the prices stay";
        EXPECT_FALSE(modDatabase::GetSharedConnection()->inTransaction());
    }
}

// A failing second statement rolls the first back: prices and product stay.
TEST_P(ProductsTest, FailingProductDeleteKeepsItsPrices)
{
    // Two prices, so that the check for 2 at the end shows that the first statement was undone
    // completely.
    addProduct(QStringLiteral("T-KEEP"), 2);
    addPrice(QStringLiteral("T-KEEP"), QStringLiteral("A"), QDateTime::currentDateTime().addDays(-3), 5);
    addPrice(QStringLiteral("T-KEEP"), QStringLiteral("B"), QDateTime::currentDateTime().addDays(-3), 4);
    frmProducts& f = open();
    std::vector<int> statements;
    // The hook is told the number of each delete statement. Throwing at 2 plays a failure of the
    // product's own delete after the prices have been dealt with, without needing a real lock.
    f.SetDeleteHook([&statements](int statement) {
        statements.push_back(statement);
        if (statement == 2)
            throw LdxError(0x80004005u, QStringLiteral("test"), QStringLiteral("the product row is locked"));
    });
    select(QStringLiteral("T-KEEP"));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(statements, (std::vector<int>{1, 2}));
    // The question and then the error message. The answers list holds one Yes, for the question.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("the product row is locked")));
    EXPECT_EQ(count("Products", QStringLiteral("T-KEEP")), 1);
    EXPECT_EQ(count("Product_Prices", QStringLiteral("T-KEEP")), 2);
    EXPECT_FALSE(modDatabase::GetSharedConnection()->inTransaction()) << "no transaction stays open";
    EXPECT_GE(rowOf(QStringLiteral("T-KEEP")), 2) << "the list is read again";
}

// The rights are checked twice: in the state of the buttons and again inside the delete. The
// second check matters because the handler can be reached without the button.
TEST_P(ProductsTest, ReadOnlyUserHasNoAddViewOrDelete)
{
    session->SignIn(LHO, 3);
    frmProducts& f = open();
    EXPECT_TRUE(f.ReadOnly());
    EXPECT_EQ(f.LockType(), 1);
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
    EXPECT_EQ(f.cmdEdit->text(), QStringLiteral("&View"));
    // Even View is disabled here, as no editor is registered in this test; the next test registers
    // one and finds View enabled for the same user.
    for (QPushButton* b : {f.cmdAdd, f.cmdEdit, f.cmdDelete})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.cmdExport->isEnabled());
    // Delete refuses at the moment of deleting, whatever the button says.
    addProduct(QStringLiteral("T-FREE"), 2);
    f.RefreshData();
    select(QStringLiteral("T-FREE"));
    // Calling the handler directly passes by the disabled button. T-FREE is inactive and has no
    // history, so none of the delete rules can be the cause of the refusal, and the single prompt
    // shows that the question was not asked.
    f.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_EQ(count("Products", QStringLiteral("T-FREE")), 1);
}

// With the editor registered, Add and Edit/View open it with the window's mode.
TEST_P(ProductsTest, EditorOpensWithTheWindowsModeAndSelectsTheNewProduct)
{
    // A stand-in for the product editor: what the window hands it.
    const auto editors = ldxtest::RegisterFakeWindow(QStringLiteral("frmProductsPopup"));
    // The first argument of the most recent load. For an editor loaded without arguments, as Add
    // does it, value(0) is empty and gives an empty text. There must have been a load, hence the
    // size checks before each use.
    const auto loadedCode = [&editors] { return editors->loads.back().value(0).toString(); };
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        // The user is changed before the window is opened, so the window takes its mode from the
        // new sign-in.
        session->SignIn(readOnly ? LHO : ADM, readOnly ? 3 : 1);
        delete w.data();
        frmProducts& f = open();
        EXPECT_EQ(f.cmdAdd->isEnabled(), !readOnly);
        EXPECT_TRUE(f.cmdEdit->isEnabled());
        EXPECT_TRUE(f.cmdEdit->isDefault()) << "Edit, or View when read-only, is the default button";
        select(QStringLiteral("DSK-LAMP"));
        f.cmdEdit_Click();
        ASSERT_FALSE(editors->made.empty());
        ASSERT_TRUE(editors->made.back());
        ldxtest::FakeWindow* editor = editors->made.back();
        ASSERT_EQ(editors->loads.size(), editors->made.size()) << "every editor is loaded";
        EXPECT_EQ(loadedCode(), QStringLiteral("DSK-LAMP"));
        EXPECT_EQ(editor->ParentForm(), &f);
        EXPECT_EQ(editor->property("blnEnquiry").toBool(), readOnly);
        EXPECT_EQ(editor->property("LockType").toInt(), readOnly ? 1 : 4);
        EXPECT_EQ(f.PopupForm(), editor);
        // The list is disabled while its editor is open, and PopupHidden() enables it again and
        // forgets the editor. An editor that closes without that call would leave the list locked.
        EXPECT_FALSE(f.isEnabled());
        // The test makes the call an editor makes when it closes. An empty code means that no
        // product was added, so there is nothing to select.
        f.PopupHidden(QString());
        EXPECT_TRUE(f.isEnabled());
        EXPECT_EQ(f.PopupForm(), nullptr);
        delete editor;
    }
    session->SignIn(ADM, 1);
    delete w.data();
    frmProducts& f = open();
    f.cmdAdd_Click();
    ASSERT_FALSE(editors->made.empty());
    ASSERT_TRUE(editors->made.back());
    ASSERT_EQ(editors->loads.size(), editors->made.size()) << "every editor is loaded";
    EXPECT_EQ(loadedCode(), QString()) << "Load without a code";
    // The editor saved a new product: a reload, then the code handed back.
    addProduct(QStringLiteral("T-NEW"), 1);
    // The reload has to come first: PopupHidden() looks for the code among the rows already in the
    // grid, and the new product is not there until they are read again.
    EXPECT_TRUE(f.RefreshData());
    f.PopupHidden(QStringLiteral("T-NEW"));
    EXPECT_EQ(f.CurrentProductCode(), QStringLiteral("T-NEW"));
    // A code the list does not hold leaves the last row current.
    f.PopupHidden(QStringLiteral("T-MISSING"));
    EXPECT_EQ(grid().row(), grid().rows() - 1);
    delete editors->made.back().data();
}

// Columns are exported when they have a top header, hidden or not. For that the grid's hidden
// columns are involved in the export, so the test also checks that the window looks as before
// afterwards.
TEST_P(ProductsTest, ExportHoldsTheHiddenCaptionedColumns)
{
    frmProducts& f = open();
    QString exported;
    QString strings;
    // Replaces the step that would show the finished workbook to the user. The file is a zip
    // archive, so its shared texts are read with the unzip program, which must be installed where
    // the test runs.
    SetWorkbookOpener([&](const QString& file) {
        exported = file;
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
        p.waitForFinished();
        strings = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    });
    f.cmdExport_Click();
    ASSERT_FALSE(exported.isEmpty()) << lastPrompt().toStdString();
    for (const char* text : {"Products", "Unit Size", "Available From", "Sales", "Purchases", "500 sheets"})
        EXPECT_TRUE(strings.contains(QLatin1String(text))) << text;
    EXPECT_FALSE(strings.contains(QStringLiteral("Product_Group_Id"))) << "uncaptioned columns stay out";
    // Coded columns go out as the names the grid shows.
    const int first = grid().fixedRows();
    for (const char* key : {"Status", "Issue_Unit_Id", "Language_Id"}) {
        const QString name = grid().textDisplay(first, col(key));
        // If the shown name were the same as the raw value, finding it in the workbook would not
        // prove that names are exported; so that case stops the test.
        ASSERT_NE(name, grid().textMatrix(first, col(key))) << key << " shows a name";
        // With the tags around it the name must be a complete text of its own; a longer text that
        // happens to contain it does not count.
        EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + name + QStringLiteral("</t>"))) << key << " " << name.toStdString();
    }
    EXPECT_TRUE(grid().colHidden(col("Unit_Size"))) << "hidden again";
    EXPECT_TRUE(grid().colHidden(col("Available_Date")));
    EXPECT_TRUE(grid().redraw());
}

TEST_P(ProductsTest, ProductsScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmProducts& f = open();
    f.resize(1240, 620);
    // Lets the resize take effect before a row is selected; the second call below does the same
    // for the selection before the picture is taken.
    QApplication::processEvents();
    select(QStringLiteral("ENV-C4-250"));
    QApplication::processEvents();
    // An empty result means success; otherwise the returned text appears in the failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("products/products.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(ProductsTest);

// A product whose code and name hold the hostile text, beside decoys that a
// wildcard or a dropped backslash would match: typing the code or the name
// into the list (its type-ahead search on the current column) makes that
// product current, and deleting it deletes that product and its price only.
class ProductListHostileTexts : public ProductsFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(ProductListHostileTexts, TypeAheadFindsAndDeleteRemovesTheProduct)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // The lengths 20 and 50 are the limits for code and name in this test; the decoys are cut to
    // the same lengths before they are stored.
    const QString code = c.Stored(20), name = c.Stored(50);
    int n = 0;
    for (const QString& decoy : ldxtest::HostileDecoys(code))
        addProduct(decoy.left(20), 2);
    for (const QString& decoy : ldxtest::HostileDecoys(name)) {
        const QString decoyCode = QStringLiteral("0-DECOY-%1").arg(++n); // listed before the product
        // addProduct() always writes the name "Test " plus the code, so the decoy's name is set by
        // an update afterwards, and in the same way the hostile name of the product itself below.
        addProduct(decoyCode, 2);
        db().exec(QStringLiteral("UPDATE %1 SET Product_Name = ? WHERE Product_Code = ?").arg(table("Products")), {decoy.left(50), decoyCode});
    }
    addProduct(code, 2);
    db().exec(QStringLiteral("UPDATE %1 SET Product_Name = ? WHERE Product_Code = ?").arg(table("Products")), {name, code});
    addPrice(code, QStringLiteral("A"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 2.5);
    // Counted after all decoys are in, so one less at the end means that none of them was deleted
    // along with the product.
    const int all = products();

    // A window each: the type-ahead adds to what was typed in the last seconds.
    for (const char* field : {"Product_Code", "Product_Name"}) {
        SCOPED_TRACE(field);
        delete w.data();
        open();
        EXPECT_EQ(cellOf(code, "Product_Name", false), name);
        // The search works on the current column, so the column is set first. Starting on the
        // first data row, with decoys listed before the product, makes a match that is too loose
        // stop on the wrong row.
        grid().setRow(grid().fixedRows());
        grid().setCol(col(field));
        QApplication::processEvents();
        ldxtest::TypeHostile(&grid(), QString::fromLatin1(field) == QLatin1String("Product_Code") ? code : name);
        ASSERT_GE(grid().row(), grid().fixedRows());
        EXPECT_EQ(grid().textMatrix(grid().row(), col("Product_Code")), code);
    }
    answers.answers = {Answer::Yes};
    // Acts on the window of the last pass, in which typing the name made the product current; no
    // row is selected by code here. A wrong match would therefore delete a decoy and fail the
    // counts below.
    w->cmdDelete_Click();
    // Only the question; a second prompt would be a refusal or an error, and its text is shown.
    EXPECT_EQ(answers.asked.size(), 1u) << lastPrompt().toStdString();
    EXPECT_EQ(count("Products", code), 0);
    EXPECT_EQ(count("Product_Prices", code), 0);
    EXPECT_EQ(products(), all - 1) << "only that product goes";
    EXPECT_EQ(grid().findRow(code, grid().fixedRows(), col("Product_Code"), true), -1);
}

LDX_INSTANTIATE_HOSTILE(ProductListHostileTexts);

} // namespace

