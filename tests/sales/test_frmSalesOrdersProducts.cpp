// The product catalogue of the sales order window: loading, columns, the
// sort and its preference, the search box, typing into the catalogue and
// the link between the catalogue's current row and the lines grid.

#include "SalesLines.h"
#include "SalesSession.h"
#include "Screenshot.h"

#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modRegFunctions.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {

using namespace salestest;

// Runs the window's product catalogue against a real test database, once for each backend the
// macro instantiates. A test opens a SalesSession on the backend from GetParam, changes products,
// prices, switches or the registry if it needs to, and only then builds frmSalesOrders and takes
// it to the products page, which loads the catalogue. It then drives the grid or the search box
// and compares cells looked up by column key. The session's answerer records the message boxes, so
// an empty list of questions proves that nothing was reported. The fixture keeps no state of its
// own.
class SalesCatalogue : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesCatalogue);

const QString Code = QStringLiteral("Product_Code");
const QString Name = QStringLiteral("Product_Name");

// Searches from row 1, past the header row, and finds the code column by its key, so it works
// wherever the layout has put that column. The result is negative when the product has no row.
int rowOf(const FlexGrid& fg, const QString& code)
{
    return fg.findRow(code, 1, fg.colIndex(Code), true, true);
}
// Gives a marker text for a product without a row, so that a missing product and an empty cell
// cannot be confused. The reload test depends on this: PEN-LATE goes from "<absent>" to "" and
// then to "3.25".
QString cell(const FlexGrid& fg, const QString& code, const char* key)
{
    const int r = rowOf(fg, code);
    return r < 0 ? QStringLiteral("<absent>") : fg.textMatrix(r, fg.colIndex(QString::fromLatin1(key)));
}

// Stores the preference under the current user's program key, creating the key when it does not
// exist yet. Call it before the window is taken to the products page, or the first sort will not
// see the value.
void writeSortBy(const QString& value)
{
    modRegFunctions::RegKey key;
    modRegFunctions::OpenOrCreateRegKey(Registry::Root::CurrentUser, modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                        modRegFunctions::KEY_ALL_ACCESS_USED, key);
    modRegFunctions::SetRegString(key, QStringLiteral("Products Sort By"), value);
}


// --- loading -------------------------------------------------------------------------------------

TEST_P(SalesCatalogue, TheCatalogueListsWhatMayBeSoldWithTheBandsCurrentPrices)
{
    SalesSession s(GetParam());
    // A price that starts only in a later year, for a product that may be
    // ordered without one; a product without any price.
    addProduct(s.db(), QStringLiteral("PEN-NEW"), QStringLiteral("New Pen"), 3, 1, 1, 0.05, 1);
    addPrice(s.db(), QStringLiteral("PEN-NEW"), QStringLiteral("B"), QDateTime(QDate(2031, 1, 1), QTime(0, 0)), 15.5);
    addProduct(s.db(), QStringLiteral("PEN-NONE"), QStringLiteral("Unpriced Pen"), 3, 1, 1, 0);
    frmSalesOrders w;
    toProductsPage(w); // band B, picking and weights on
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhat"));
    EXPECT_TRUE(s.answerer.asked.empty());
    const FlexGrid& fg = *w.fgProductsAvail;

    // Each entry is a product, a column key and the expected raw cell text. "<absent>" means that
    // the product has no row at all, while "" means that the row is there and the cell is empty.
    const struct {
        const char* code;
        const char* key;
        const char* value;
    } cases[] = {
        {"PAP-A4-75", "Product_Code", "<absent>"},  // inactive, not for sale
        {"XMAS-CARD", "Product_Code", "<absent>"},  // inactive
        {"PAP-A4-80", "Sales_Price", "4.96"},       // the 2026 price of band B, not 2025's
        {"PAP-A4-100", "Sales_Price", "7.68"},      // 2027's is not yet current
        {"PEN-NEW", "Sales_Price", ""},             // a future price only
        {"PEN-NEW", "Allow_Order_Price", "1"},
        {"PEN-NONE", "Sales_Price", ""},            // no price of the band
        {"PEN-NONE", "Unit_Weight", ""},            // a weight of 0
        {"PEN-NONE", "Allow_Order_Price", "0"},
        {"DSK-STAPLER", "Sales_Price", "6.72"},
        {"PAP-A4-80", "Pick_Group_Id", "1"},
        {"PAP-A4-80", "Pick_Group_Name", "Paper and Mailing"},
        {"PAP-A4-80", "Product_Group_Id", "1"},
        {"PAP-A4-80", "Product_Group_Name", "Copy Paper"},
        {"PAP-A4-80", "Product_Name", "Copy Paper A4 80 g, 500 sheets"},
        {"PAP-A4-80", "Unit_Weight", "2.5"},
        {"PAP-A4-80", "Revenue_Account", "4000000"},
        {"SRV-INSTALL", "Pick_Group_Id", "-1"},     // services belong to no pick group
        {"SRV-INSTALL", "Pick_Group_Name", ""},
        {"SRV-INSTALL", "Is_Service", "1"},
        {"SRV-INSTALL", "Unit_Weight", ""},         // no weight
        {"CAL-DESK-27", "Prices_Inc_VAT", "1"},
        {"CAL-DESK-27", "Pick_Group_Name", "Books and Calendars"},
    };
    // A second load finds the columns where the first one's layout put them.
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "first load");
        if (reload)
            w.LoadProductsAvail();
        for (const auto& c : cases)
            EXPECT_EQ(cell(fg, QString::fromLatin1(c.code), c.key).toStdString(), c.value) << c.code << " " << c.key;
    }
    // A new order leaves unsaleable products out of the grid altogether. Only the In Picking test
    // below expects them as hidden rows.
    for (int r = 1; r < fg.rows(); ++r)
        EXPECT_FALSE(fg.rowHidden(r)) << r;
    // Every active product of company 001 for sale, one row each.
    const int forSale = s.db()
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Status = 1 AND For_Sale = 1")
                                        .arg(s.db().tableName(QStringLiteral("KVN.Products"))))
                            .toInt();
    // The header counts as a row, hence the minus one. The equality also catches a product listed
    // twice: PAP-A4-80 has prices for 2025 and 2026 but must still give one row.
    EXPECT_EQ(fg.rows() - 1, forSale);
    // The freight bands of the editable window, by weight.
    ado::RecordsetPtr bands = w.OrderLines().freightCharges();
    ASSERT_TRUE(bands);
    QStringList weights;
    // The weights are compared in the recordset's own order, so the order is part of the test.
    // Going through Money gives the same plain text whatever numeric type the backend returns,
    // such as "31.5".
    for (bands->MoveFirst(); !bands->Eof(); bands->MoveNext())
        weights << Money::fromVariant(bands->Fields(QStringLiteral("Weight")).Value()).toPlainString();
    EXPECT_EQ(weights, (QStringList{"5", "10", "31.5", "100", "500", "99999.99"}));
    // One trace line for each of the two loads above, the page's own and the explicit reload.
    EXPECT_EQ(s.traced(QStringLiteral(": IPA 4")).size(), 2);
}

// Runs one window through a chain of steps that build on each other. A change written to the
// database must stay invisible until its cached table is read again, and each step ends in a
// reload of the catalogue. The steps cannot be reordered, because later expectations include the
// effects of earlier ones.
TEST_P(SalesCatalogue, ReloadsTakePricesAndTextsFromTheCachedRowsAsTheyAreNow)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w); // band B
    const FlexGrid& fg = *w.fgProductsAvail;
    // Narrows the cached customer rows to one account, whose record then decides the price band.
    // The check inside is an EXPECT because a GoogleTest ASSERT cannot be used in a function that
    // returns a value.
    const auto customer = [](const char* account) {
        ado::RecordsetPtr rs = modCacheLookup::Rows(QStringLiteral("Customers"));
        EXPECT_TRUE(modCacheLookup::FilterEquals(*rs, QStringLiteral("Account"), QString::fromLatin1(account)));
        return rs;
    };
    // A start date in the past makes the added prices current at once. With a future date they
    // would stay out of the catalogue, as PEN-NEW shows in the first test.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    const struct {
        const char* step;
        std::function<void()> before;
        const char* paper; // PAP-A4-80
        const char* late;  // PEN-LATE
        // The defaults hold for steps that leave the trailing values out. Once a step has changed
        // one of them, every later step must repeat the new value, as "Renamed Paper" is repeated
        // down to the end.
        QString name = QStringLiteral("Copy Paper A4 80 g, 500 sheets"); // PAP-A4-80
        const char* pick = "Paper and Mailing";                           // PAP-A4-80
        const char* pickId = "1";
        const char* weight = "2.5";
    } steps[] = {
        {"band B", [] {}, "4.96", "<absent>"},
        {"band A", [&] { w.CustomerState().setRecord(customer("1000110")); }, "6.05", "<absent>"},
        {"band B again", [&] { w.CustomerState().setRecord(customer("1000100")); }, "4.96", "<absent>"},
        // Written to the database: the cached rows do not know it yet.
        {"a new price, not read", [&] { addPrice(s.db(), QStringLiteral("PAP-A4-80"), QStringLiteral("B"), yesterday, 5.55); },
         "4.96", "<absent>"},
        {"the prices read again",
         [] { modGetRS::GetRS(QStringLiteral("Product_Prices"), true); }, "5.55", "<absent>"},
        {"a new product and its price, the products read again",
         [&] {
             // Both the product and its price are written, but only the products are read again.
             // PEN-LATE therefore appears with an empty price here and gets its 3.25 in the next
             // step, when the prices are read too.
             addProduct(s.db(), QStringLiteral("PEN-LATE"), QStringLiteral("Late Pen"), 3);
             addPrice(s.db(), QStringLiteral("PEN-LATE"), QStringLiteral("B"), yesterday, 3.25);
             modGetRS::GetRS(QStringLiteral("Products"), true);
         },
         "5.55", ""},
        {"and the prices", [] { modGetRS::GetRS(QStringLiteral("Product_Prices"), true); }, "5.55", "3.25"},
        {"a product renamed, not read",
         [&] {
             s.db().exec(QStringLiteral("UPDATE %1 SET Product_Name = 'Renamed Paper' WHERE Company = '001'"
                                        " AND Product_Code = 'PAP-A4-80'")
                             .arg(s.db().tableName(QStringLiteral("KVN.Products"))));
         },
         "5.55", "3.25"},
        {"the products read again", [] { modGetRS::GetRS(QStringLiteral("Products"), true); }, "5.55", "3.25",
         QStringLiteral("Renamed Paper")},
        {"the paper's group moved to another pick group, not read",
         [&] {
             // Moves product group 1 to pick group 4 in the database only. The paper keeps showing
             // "Paper and Mailing" and 1 until the next step reads the detail rows again.
             s.db().exec(QStringLiteral("UPDATE %1 SET PICK_GROUP_ID = 4 WHERE PRODUCT_GROUP_ID = 1")
                             .arg(s.db().tableName(QStringLiteral("KVN.Pick_Groups_Detail"))));
         },
         "5.55", "3.25", QStringLiteral("Renamed Paper")},
        {"the pick groups read again", [] { modGetRS::GetRS(QStringLiteral("Pick_Groups_Detail"), true); }, "5.55",
         "3.25", QStringLiteral("Renamed Paper"), "Books and Calendars", "4"},
        {"weights switched off",
         [&] {
             // The switch is stored in the database, so the open window sees it only after the
             // Application rows are read again. The same holds for the picking switch in the next
             // step.
             setSwitch(s.db(), "Product Weight Enabled", 0);
             modGetRS::GetRS(QStringLiteral("Application"), true);
         },
         "5.55", "3.25", QStringLiteral("Renamed Paper"), "Books and Calendars", "4", ""},
        {"picking switched off",
         [&] {
             setSwitch(s.db(), "Picking Enabled", 0);
             modGetRS::GetRS(QStringLiteral("Application"), true);
         },
         "5.55", "3.25", QStringLiteral("Renamed Paper"), "", "-1", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The change has to come before the load, since the cells checked below are the ones that
        // LoadProductsAvail fills in.
        step.before();
        w.LoadProductsAvail();
        EXPECT_EQ(cell(fg, QStringLiteral("PAP-A4-80"), "Sales_Price").toStdString(), step.paper);
        EXPECT_EQ(cell(fg, QStringLiteral("PEN-LATE"), "Sales_Price").toStdString(), step.late);
        EXPECT_EQ(cell(fg, QStringLiteral("PAP-A4-80"), "Product_Name"), step.name);
        EXPECT_EQ(cell(fg, QStringLiteral("PAP-A4-80"), "Pick_Group_Name").toStdString(), step.pick);
        EXPECT_EQ(cell(fg, QStringLiteral("PAP-A4-80"), "Pick_Group_Id").toStdString(), step.pickId);
        EXPECT_EQ(cell(fg, QStringLiteral("PAP-A4-80"), "Unit_Weight").toStdString(), step.weight);
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesCatalogue, AnInPickingOrderListsEveryProductAndHidesThoseNotForSale)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    // The stored status has to be in place before the page is reached, because the catalogue is
    // loaded on the way there. 20 is the In Picking status of the test's name.
    SalesOrderTestAccess(w).setStoredStatus(20);
    toProductsPage(w);
    const FlexGrid& fg = *w.fgProductsAvail;
    for (const char* code : {"PAP-A4-75", "XMAS-CARD"}) {
        const int r = rowOf(fg, QString::fromLatin1(code));
        // An ASSERT, because the hidden check below needs a real row: a missing product gives a
        // negative number and row 0 is the header.
        ASSERT_GT(r, 0) << code;
        EXPECT_TRUE(fg.rowHidden(r)) << code;
    }
    EXPECT_FALSE(fg.rowHidden(rowOf(fg, QStringLiteral("PAP-A4-80"))));
    // Counts without the status and sale conditions of the first test, so the inactive products
    // are included. Hidden rows still count in rows().
    const int all = s.db()
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'")
                                    .arg(s.db().tableName(QStringLiteral("KVN.Products"))))
                        .toInt();
    EXPECT_EQ(fg.rows() - 1, all);
}

TEST_P(SalesCatalogue, WithoutPickingNoProductHasAPickGroupAndTwoColumnsAreFrozen)
{
    SalesSession s(GetParam());
    // Both switches are written before the window exists, so its first load already works without
    // picking and weights and nothing has to be read again.
    setSwitch(s.db(), "Picking Enabled", 0);
    setSwitch(s.db(), "Product Weight Enabled", 0);
    frmSalesOrders w;
    toProductsPage(w);
    const FlexGrid& fg = *w.fgProductsAvail;
    ASSERT_GT(fg.rows(), 1);
    for (const QString& id : columnTexts(fg, QStringLiteral("Pick_Group_Id")))
        EXPECT_EQ(id, QStringLiteral("-1"));
    // Joining the column without a separator gives an empty text only if every cell in it is
    // empty.
    EXPECT_EQ(columnTexts(fg, QStringLiteral("Pick_Group_Name")).join(QString()), QString());
    EXPECT_TRUE(fg.colHidden(fg.colIndex(QStringLiteral("Pick_Group_Name"))));
    EXPECT_EQ(fg.frozenCols(), 2);
    // The weight switch off: no weights.
    EXPECT_EQ(columnTexts(fg, QStringLiteral("Unit_Weight")).join(QString()), QString());
}

TEST_P(SalesCatalogue, ColumnsCaptionsAndTheAdditionalInformation)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    const FlexGrid& fg = *w.fgProductsAvail;
    // Six columns with fixed places and captions, followed by the seven hidden ones that carry
    // data for the order lines.
    ASSERT_EQ(fg.cols(), 13);
    // No product has additional information: the column is hidden.
    EXPECT_EQ(shownKeys(fg), (QStringList{"Pick_Group_Name", "Product_Group_Name", "Product_Code", "Product_Name",
                                          "Sales_Price"}));
    QStringList keys, captions;
    for (int c = 0; c < fg.cols(); ++c) {
        keys << fg.colKey(c);
        captions << fg.textMatrix(0, c);
    }
    EXPECT_EQ(keys.mid(0, 6), (QStringList{"Pick_Group_Name", "Product_Group_Name", "Product_Code", "Product_Name",
                                           "Sales_Price", "Product_Add_Desc"}));
    EXPECT_EQ(captions.mid(0, 6), (QStringList{"Pick Group", "Product Group", "Product", "Product Name", "Price",
                                               "Additional Information"}));
    // The order among these seven does not matter, only that they come after the first six. A
    // missing key fails as well, because indexOf then gives -1.
    for (const char* k : {"Pick_Group_Id", "Product_Group_Id", "Prices_Inc_VAT", "Is_Service", "Revenue_Account",
                          "Allow_Order_Price", "Unit_Weight"})
        EXPECT_GE(keys.indexOf(QString::fromLatin1(k)), 6) << k;
    const int price = fg.colIndex(QStringLiteral("Sales_Price"));
    EXPECT_EQ(fg.colFormat(price), QStringLiteral(",0.00"));
    EXPECT_EQ(fg.colAlignment(price), int(FlexGrid::AlignRightCenter));
    EXPECT_EQ(fg.textDisplay(rowOf(fg, QStringLiteral("PAP-A4-80")), price), QStringLiteral("4.96"));
    EXPECT_EQ(fg.backColorFrozen(), QColor(190, 255, 190));

    // A long description: shown, at most 2,700 twips wide.
    s.db().exec(QStringLiteral("UPDATE %1 SET Product_Add_Desc = ? WHERE Company = '001' AND Product_Code = 'PAP-A4-80'")
                    .arg(s.db().tableName(QStringLiteral("KVN.Products"))),
                {QString(300, u'x')});
    s.db().exec(QStringLiteral("UPDATE %1 SET Product_Add_Desc = '   ' WHERE Company = '001' AND Product_Code = 'PAP-A3-80'")
                    .arg(s.db().tableName(QStringLiteral("KVN.Products"))));
    // The two updates went straight to the database. Without clearing the cache the second window
    // would be filled from the old rows and its description column would stay hidden.
    modGetRS::ClearRecordsetCache();
    frmSalesOrders w2;
    toProductsPage(w2);
    const FlexGrid& fg2 = *w2.fgProductsAvail;
    const int desc = fg2.colIndex(QStringLiteral("Product_Add_Desc"));
    EXPECT_FALSE(fg2.colHidden(desc));
    // 2,700 twips are 180 pixels at 15 twips to the pixel.
    EXPECT_LE(fg2.colWidth(desc), 180);
    // The limit applies to the column's width only; the cell keeps all 300 characters.
    EXPECT_EQ(cell(fg2, QStringLiteral("PAP-A4-80"), "Product_Add_Desc"), QString(300, u'x'));
}

TEST_P(SalesCatalogue, AFailingLoadIsReportedAndThePageStaysUsable)
{
    SalesSession s(GetParam());
    const QString table = s.db().tableName(QStringLiteral("KVN.Pick_Groups_Detail"));
    // The table is renamed over a separate Qt connection, so the window's own connection is left
    // as it was and meets the missing table only when it loads the catalogue.
    const QString name = s.db().openQtConnection(QStringLiteral("sales_ddl"));
    {
        // The inner block destroys the query before removeDatabase is called below, because Qt
        // requires that no query still uses a connection when it is removed.
        QSqlQuery q(QSqlDatabase::database(name));
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO pick_groups_detail_away").arg(table)));
    }
    QSqlDatabase::removeDatabase(name);
    frmSalesOrders w;
    toProductsPage(w);
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QStringLiteral("The Sales Order window could not complete the operation.")));
    // The failed load stops the change of page. The user stays on the page before and can press
    // Next again.
    EXPECT_EQ(w.CurrentPage(), QStringLiteral("OrderWhere"));
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// --- sorting ---------------------------------------------------------------------------------------

TEST_P(SalesCatalogue, TheSortPreference)
{
    // A missing value and an empty one both sort by Product_Code, and the load then writes that
    // default back. sortedBy is checked against the rows and writtenBack against the registry.
    const struct {
        const char* stored; // nullptr: no value
        const char* sortedBy;
        const char* writtenBack;
    } cases[] = {
        {nullptr, "Product_Code", "Product_Code"},
        {"", "Product_Code", "Product_Code"},
        {"Product_Code", "Product_Code", "Product_Code"},
        {"Product_Name", "Product_Name", "Product_Name"},
    };
    for (const auto& c : cases) {
        // A new session and window for each case. The value is written between the two, so that
        // the window's first load finds it.
        SalesSession s(GetParam());
        if (c.stored)
            writeSortBy(QString::fromLatin1(c.stored));
        frmSalesOrders w;
        toProductsPage(w);
        const FlexGrid& fg = *w.fgProductsAvail;
        EXPECT_EQ(w.GetProductsSortBy(), QString::fromLatin1(c.writtenBack)) << (c.stored ? c.stored : "(missing)");
        // Within each pick group and product group the rows follow the sort column.
        const int pick = fg.colIndex(QStringLiteral("Pick_Group_Name")), group = fg.colIndex(QStringLiteral("Product_Group_Name"));
        const int by = fg.colIndex(QString::fromLatin1(c.sortedBy));
        // Starts at 2 because each row is compared with the one above it, and row 1 is the first
        // below the header.
        for (int r = 2; r < fg.rows(); ++r) {
            // The three texts are joined with a character that sorts before any printable one, so
            // the comparison goes column by column. A group "Pens" then comes before "Pens and
            // Ink" whatever codes follow; with a space as separator the codes could decide.
            const QStringList a{fg.textMatrix(r - 1, pick), fg.textMatrix(r - 1, group), fg.textMatrix(r - 1, by)};
            const QStringList b{fg.textMatrix(r, pick), fg.textMatrix(r, group), fg.textMatrix(r, by)};
            EXPECT_LE(a.join(u'\x1'), b.join(u'\x1')) << c.sortedBy << " row " << r;
        }
        // Unloading stores the window's own choice: none was made.
        w.Form_Unload();
        // The stored value is replaced even when it was Product_Name and the rows were sorted by
        // it. A sort read from the preference does not count as a choice, so the next window falls
        // back to the code.
        EXPECT_EQ(w.GetProductsSortBy(), QString());
    }
}

TEST_P(SalesCatalogue, HeaderClicksSortByCodeOrNameOnly)
{
    SalesSession s(GetParam());
    // Two products of one group with one name, the higher code first once sorted by code descending.
    addProduct(s.db(), QStringLiteral("DSK-A"), QStringLiteral("Desk Set"));
    addProduct(s.db(), QStringLiteral("DSK-B"), QStringLiteral("Desk Set"));
    frmSalesOrders w;
    toProductsPage(w);
    FlexGrid& fg = *w.fgProductsAvail;
    // The order after loading, which the ignored columns must leave alone and a later sort by code
    // must restore exactly.
    const QStringList byCode = columnTexts(fg, Code);

    for (const char* other : {"Sales_Price", "Product_Group_Name", "Pick_Group_Name"}) {
        // The handler is called directly with the column, as after a click on its header. For
        // these columns it must neither move a row nor record a choice.
        w.fgProductsAvail_AfterSort(fg.colIndex(QString::fromLatin1(other)));
        EXPECT_EQ(columnTexts(fg, Code), byCode) << other;
        EXPECT_EQ(w.Catalogue().sortBy(), QString()) << other;
    }

    // Puts DSK-B above DSK-A before the sort by name. If the name sort used the code to break
    // ties, DSK-A would come first again and the check on the two rows would fail.
    fg.sort(FlexGrid::SortGenericDescending, fg.colIndex(Code));
    w.fgProductsAvail_AfterSort(fg.colIndex(Name));
    EXPECT_EQ(w.Catalogue().sortBy(), Name);
    const int a = rowOf(fg, QStringLiteral("DSK-A")), b = rowOf(fg, QStringLiteral("DSK-B"));
    EXPECT_EQ(a, b + 1); // equal names keep their order: the code breaks no tie
    // The first row is painted as current, the others are cleared.
    EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, 1, 0).value<QColor>(), tint());
    EXPECT_NE(fg.cell(FlexGrid::CellBackColor, 2, 0).value<QColor>(), tint());

    w.fgProductsAvail_AfterSort(fg.colIndex(Code));
    EXPECT_EQ(w.Catalogue().sortBy(), Code);
    EXPECT_EQ(columnTexts(fg, Code), byCode);
    // Closing the window is what stores the choice. Here a header was clicked, so the code is
    // written, unlike the empty text in the preference test.
    w.Form_Unload();
    EXPECT_EQ(w.GetProductsSortBy(), Code);
}

// --- search, typing and the current row ---------------------------------------------------------------

TEST_P(SalesCatalogue, TheSearchBoxFindsTheWholeCodeThenACodeThenAName)
{
    SalesSession s(GetParam());
    addProduct(s.db(), QStringLiteral("AB-100"), QStringLiteral("Zeta block"));
    addProduct(s.db(), QStringLiteral("Ab"), QStringLiteral("Alpha"));
    addProduct(s.db(), QStringLiteral("QQ-1"), QStringLiteral("abacus wooden"));
    frmSalesOrders w;
    toProductsPage(w);
    FlexGrid& fg = *w.fgProductsAvail;
    // The products added above separate the three stages. "ab" is the whole code of Ab and wins
    // over AB-100, which only begins with it. "ab-" is no whole code and finds AB-100 by its
    // beginning. "abac" fits no code and falls through to the name "abacus wooden". Upper and
    // lower case make no difference.
    const struct {
        const char* text;
        const char* code; // nullptr: no current row
    } cases[] = {
        {"ab", "Ab"}, {"AB", "Ab"}, {"aB", "Ab"}, {"ab-", "AB-100"}, {"abac", "QQ-1"},
        {"pap-a4-8", "PAP-A4-80"}, {"copy paper a3", "PAP-A3-80"}, {"nothing like it", nullptr},
    };
    for (const auto& c : cases) {
        // Setting the text is enough to run the search; no key or button is needed.
        w.zqtxtProduct->setText(QString::fromLatin1(c.text));
        if (!c.code) {
            // A search without a match must clear the current row, not leave the one found by the
            // case before.
            EXPECT_EQ(fg.row(), -1) << c.text;
            continue;
        }
        ASSERT_GT(fg.row(), 0) << c.text;
        EXPECT_EQ(fg.textMatrix(fg.row(), fg.colIndex(Code)), QString::fromLatin1(c.code)) << c.text;
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesCatalogue, AReadOnlyWindowSearchesTheLines)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    addLine(w, QStringLiteral("TNR-26A"), {{"Ordered_Qty", "1"}});
    addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "2"}});
    // The lines are added while the window can still be edited. From here on the same search box
    // moves the lines grid instead of the catalogue.
    SalesOrderTestAccess(w).setEditMode(1);
    w.zqtxtProduct->setText(QStringLiteral("pap"));
    EXPECT_EQ(w.fgProductsOrdered->row(), 2);
    w.zqtxtProduct->setText(QStringLiteral("copy"));
    EXPECT_EQ(w.fgProductsOrdered->row(), 2);
    w.zqtxtProduct->setText(QStringLiteral("x"));
    EXPECT_EQ(w.fgProductsOrdered->row(), -1);
}

TEST_P(SalesCatalogue, TypingIntoTheCatalogueStartsASearch)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    FlexGrid& fg = *w.fgProductsAvail;
    // The handler takes the key by reference. Setting it to 0 marks it as used, so the grid does
    // not act on it as well.
    int key = 't';
    w.fgProductsAvail_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(w.zqtxtProduct->Text(), QStringLiteral("t"));
    ASSERT_GT(fg.row(), 0);
    EXPECT_TRUE(fg.textMatrix(fg.row(), fg.colIndex(Code)).startsWith(u'T'));
    // Escape and Backspace are not text. They must pass through unchanged and leave the search box
    // as it was.
    for (int ignored : {27, 8}) {
        int k = ignored;
        w.fgProductsAvail_KeyPress(k);
        EXPECT_EQ(k, ignored);
        EXPECT_EQ(w.zqtxtProduct->Text(), QStringLiteral("t"));
    }
}

TEST_P(SalesCatalogue, TheCatalogueAndTheLinesFollowEachOther)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    FlexGrid& avail = *w.fgProductsAvail;
    FlexGrid& lines = *w.fgProductsOrdered;
    // The lines take rows 1, 2 and 3 in this order. The paper is there twice, so that the first of
    // its lines can be told from the second.
    addLine(w, QStringLiteral("TNR-26A"), {{"Ordered_Qty", "1"}});
    addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "2"}});
    addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "3"}});

    // Catalogue to lines: the first line of the product; none for another product.
    avail.setRow(rowOf(avail, QStringLiteral("PAP-A4-80")));
    EXPECT_EQ(lines.row(), 2);
    EXPECT_EQ(avail.cell(FlexGrid::CellBackColor, avail.row(), 0).value<QColor>(), tint());
    // Kept to check that the highlight leaves the old row once another product becomes current.
    const int old = avail.row();
    avail.setRow(rowOf(avail, QStringLiteral("DSK-LAMP")));
    EXPECT_EQ(lines.row(), -1);
    EXPECT_NE(avail.cell(FlexGrid::CellBackColor, old, 0).value<QColor>(), tint());

    // Lines to catalogue: exact code; the catalogue's row at the top.
    lines.select(1, lines.colIndex(QStringLiteral("Ordered_Qty")));
    EXPECT_EQ(avail.row(), rowOf(avail, QStringLiteral("TNR-26A")));
    EXPECT_EQ(avail.topRow(), avail.row());
    // A line of a product the catalogue does not list leaves it without a current row.
    addLine(w, QStringLiteral("PAP-A4-75"), {{"Ordered_Qty", "1"}});
    // The line just added is the fourth. PAP-A4-75 is inactive and so has no row in the catalogue
    // to move to.
    lines.select(4, lines.colIndex(QStringLiteral("Ordered_Qty")));
    EXPECT_EQ(avail.row(), -1);
}

} // namespace

namespace {

// The products page of a new order of a band B customer with picking on,
// with two lines as a stored order brings them.
TEST(SalesOrderScreenshot, ProductsPage)
{
    using namespace salestest;
    // A plain TEST on one fixed backend, since a single picture is wanted and not one for each
    // backend.
    SalesSession s(ldxtest::Backend::SQLite);
    frmSalesOrders w;
    pictureProductsPage(w);
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderWhat"));
    // The amounts agree with each other, as in a stored order: 10 x 4.96 is 49.60, and 2 x 52.90
    // less 5 % is 100.51.
    addLine(w, QStringLiteral("PAP-A4-80"),
            {{"Ordered_Qty", "10"}, {"Unit_Price_Net", "4.96"}, {"Discount", "0"}, {"Line_Value_Net", "49.60"}});
    addLine(w, QStringLiteral("TNR-26A"),
            {{"Ordered_Qty", "2"}, {"Unit_Price_Net", "52.9"}, {"Discount", "5"}, {"Line_Value_Net", "100.51"},
             {"Comments", "Deliver with the paper"}});
    w.ResizeProductsOrdered(true);
    w.zqtxtProduct->setText(QStringLiteral("pap-a4"));
    // The side bar has to come to rest before the picture is taken, or the image could differ from
    // run to run.
    waitForSideBar(w);
    EXPECT_TRUE(s.answerer.asked.empty());
    // An empty text means that the picture was saved; anything else is shown as the reason for the
    // failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("sales/sales-order-products.png")), "");
}

} // namespace
