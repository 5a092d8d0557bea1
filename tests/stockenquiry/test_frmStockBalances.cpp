// The stock balances and stock quantities windows on the demo database with
// products of their own in two groups: the starting sort and the header
// clicks with the status in front, group separators and row colours, the
// row action on an empty list, the return from a pop-up (the held statement
// again, the place found again), the lettering of the quantity headers and
// an empty company.

#include "FakeWindow.h"
#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "HistoryGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "stockenquiry/frmStockBalances.h"
#include "stockenquiry/frmStockQuantities.h"
#include "stockenquiry/modStockEnquiryForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QScopeGuard>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Opens the stock balances and the stock quantities windows on a company whose products and ledger
// rows the fixture writes itself. SetUp moves the demo's rows to another company, adds groups,
// products and one movement for nearly each product, sets the company switches and signs a user
// in, so the expected lists follow from these rows. open() makes either window and keeps it in w
// through their common base class, which the helpers read. Fake windows registered under a form's
// name take the place of the pop-ups; they record what they were loaded with, and closing one with
// or without a value plays the return to the list. Switches and registrations are set before the
// window is opened.
class StockListTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        auto& db = m_db->db();
        // Only the fixture's products: the demo's are moved to another company.
        for (const char* table : {"KVN.Stock_Ledger", "KVN.Products"})
            db.exec("UPDATE " + db.tableName(table) + " SET Company = 'ZZ8' WHERE Company = '001'");
        const QString groups = db.tableName("KVN.Product_Groups");
        // The three new groups take g, g + 1 and g + 2, above every existing id.
        const int g = db.scalar("SELECT MAX(Product_Group_Id) FROM " + groups).toInt() + 1;
        galpha = g;
        for (const auto& [id, name, service] : {std::tuple{g, "ZZ Alpha", 0}, std::tuple{g + 1, "zz beta", 0},
                                                std::tuple{g + 2, "ZZ Service", 1}})
            db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, ?, ?)",
                    {id, QString::fromLatin1(name), service});
        const QString houses = db.tableName("KVN.Warehouses");
        // The lowest and the highest id of the company, which differ as long as it has at least
        // two warehouses.
        w1 = db.scalar("SELECT MIN(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        w2 = db.scalar("SELECT MAX(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        // B-1, B-2 and the inactive B-I share the first group; B-3, B-4 and B-E the second. B-E
        // never gets a movement in SetUp, so it tests empty figures, and B-S lies in the service
        // group and must not be listed although it has one.
        const struct {
            const char* code;
            int group, status;
        } products[] = {{"B-1", g, 1}, {"B-2", g, 1}, {"B-3", g + 1, 1}, {"B-4", g + 1, 1},
                        {"B-I", g, 2}, {"B-E", g + 1, 1}, {"B-S", g + 2, 1}};
        for (const auto& p : products)
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id, Status, Issue_Unit_Id) VALUES ('001', ?, ?, ?, ?, 1)",
                    {QString::fromLatin1(p.code), QStringLiteral("Name ") + QString::fromLatin1(p.code), p.group, p.status});
        // id, product, stamp, warehouse, company quantity, warehouse quantity
        insertRow(970001, "B-1", "2001-03-01 10:00:00", w1, 5, 5);
        // The listed products have different quantities, 1, 2, 5, 7 and 9, so a sort by quantity
        // has exactly one right order.
        insertRow(970002, "B-2", "2001-03-01 11:00:00", w1, 2, 2);
        insertRow(970003, "B-3", "2001-03-01 12:00:00", w2, 7, 7);
        insertRow(970004, "B-4", "2001-03-01 12:00:00", w2, 1, 1);
        insertRow(970005, "B-I", "2001-03-01 13:00:00", w1, 9, 9);
        insertRow(970006, "B-S", "2001-03-01 13:00:00", w1, 3, 3);
        setSwitch("Picking Enabled", 1);
        setSwitch("Warehouses Enabled", 1);
        setSwitch("Stock Values Enabled", 1);
        setSwitch("System Type", 2);
        modGetRS::ClearRecordsetCache();
        coretest::setSessionUser(1, 1);
    }
    // Changes an existing row only: a property the company has no row for stays unset, without an
    // error. The cache is cleared so that a window opened afterwards reads the new value.
    void setSwitch(const char* property, int value)
    {
        auto& db = m_db->db();
        db.exec("UPDATE " + db.tableName("KVN.Application") + " SET Value = ? WHERE Company = '001' AND Property = ?",
                {value, QString::fromLatin1(property)});
        modGetRS::ClearRecordsetCache();
    }
    // The movement columns are all 0, so the lists can take their figures only from the stored
    // company and warehouse quantities. The value follows from the cost of 2.5: a quantity of 7 is
    // worth 17.50.
    void insertRow(int id, const char* code, const char* at, int wh, int stockQty, int whQty)
    {
        auto& db = m_db->db();
        db.exec("INSERT INTO " + db.tableName("KVN.Stock_Ledger")
                    + " (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, Movement_Qty_In,"
                      " Movement_Value_In, Movement_Qty_Out, Movement_Value_Out, Stock_Qty, Stock_Value, WAC, Warehouse_Qty,"
                      " Warehouse_Value, Updated_At, Updated_By) VALUES (?, '001', ?, 50, ?, 0, 0, 0, 0, ?, ?, 2.5, ?, 0, '"
                    + QString::fromLatin1(at) + "', 1)",
                {id, QString::fromLatin1(code), wh, stockQty, stockQty * 2.5, whQty});
    }
    void TearDown() override
    {
        // The window goes before the database it reads from. Tests that deleted theirs leave w
        // null, which is harmless here.
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // W must derive from frmStockListBase, because w holds the window by that type. The returned
    // reference gives access to the members of W itself. A window opened earlier is not deleted
    // here.
    template <typename W>
    W& open()
    {
        auto* win = new W;
        w = win;
        EXPECT_TRUE(win->LoadForm());
        win->resize(1400, 700);
        win->show();
        QApplication::processEvents();
        return *win;
    }
    // Reads the stored cell text in grid order, so it serves as a check of both contents and sort.
    QStringList codes() const
    {
        QStringList out;
        const int c = w->Col("Product_Code");
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c);
        return out;
    }
    QString shown(const QString& code, const char* key) const
    {
        const int row = w->fgData->findRow(code, w->fgData->fixedRows(), w->Col("Product_Code"), true, true);
        return row < 0 ? QStringLiteral("<none>") : w->fgData->textDisplay(row, w->Col(key));
    }
    void clickHeader(const char* key)
    {
        // The window sorts its recordset itself and must set the order to 0, or the grid would
        // sort the rows a second time its own way.
        int order = FlexGrid::SortGenericAscending;
        emit w->fgData->beforeSort(w->Col(key), order);
        EXPECT_EQ(order, 0) << "the grid's own sort cancelled";
    }
    QString sortText() const { return w->Result()->Sort(); }

    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    ldxtest::ScriptedAnswerer answerer;
    // Typed as the common base so that one set of helpers serves both windows; tests cast it when
    // they need a member of one of them.
    QPointer<frmStockListBase> w;
    int w1 = 0, w2 = 0, galpha = 0;
};

TEST_P(StockListTest, StartsByStatusGroupAndCodeAndClicksKeepTheStatusInFront)
{
    open<frmStockBalances>();
    EXPECT_EQ(codes(), (QStringList{"B-1", "B-2", "B-3", "B-4", "B-E", "B-I"})) << "inactive last, service never";
    EXPECT_EQ(sortText(), "[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
    // The arrow stands on the group column although the sort text begins with the status.
    EXPECT_EQ(w->ListGrid()->SortCol(), w->Col("Product_Group_Name"));
    EXPECT_EQ(shown("B-I", "Status"), "Inactive");
    EXPECT_EQ(shown("B-1", "Status"), "Active");

    // Each row as its status and group (rows of equal keys keep no fixed order).
    const auto keys = [this] {
        // Keeps the first letter of the status and the group: B-1 gives "A:ZZ Alpha" and B-I gives
        // "I:ZZ Alpha".
        QStringList out;
        for (const QString& code : codes())
            out << shown(code, "Status").left(1) + u':' + shown(code, "Product_Group_Name");
        return out;
    };
    const QStringList alphaFirst{"A:ZZ Alpha", "A:ZZ Alpha", "A:zz beta", "A:zz beta", "A:zz beta", "I:ZZ Alpha"};
    const QStringList inactiveFirst{"I:ZZ Alpha", "A:zz beta", "A:zz beta", "A:zz beta", "A:ZZ Alpha", "A:ZZ Alpha"};
    // Each click builds on the one before. The list starts ascending by group, so the first click
    // on that header turns it to descending; a click on another column starts ascending. The
    // status takes the direction of the clicked column. The product code is part of the sort only
    // up to the first click, so the later group entries fix the keys and not the codes.
    const struct {
        const char* key;
        const char* sort;
        QStringList keys;
        QStringList codesWithoutEmpty; // codes in order, the product without a figure left out
    } clicks[] = {
        {"Product_Group_Name", "[Status] Desc, [Product_Group_Name] Desc, [Product_Code] Desc", inactiveFirst,
         {"B-I", "B-4", "B-3", "B-2", "B-1"}},
        {"Product_Group_Name", "[Status] Asc, [Product_Group_Name] Asc", alphaFirst, {}},
        {"Product_Group_Name", "[Status] Desc, [Product_Group_Name] Desc", inactiveFirst, {}},
        {"Stock_Qty", "[Status] Asc, [Stock_Qty] Asc", {}, {"B-4", "B-2", "B-1", "B-3", "B-I"}},
        {"Status", "[Status] Asc", {"A:", "A:", "A:", "A:", "A:", "I:"}, {}},
        {"Status", "[Status] Desc", {"I:", "A:", "A:", "A:", "A:", "A:"}, {}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(std::string(c.key) + " -> " + c.sort);
        clickHeader(c.key);
        EXPECT_EQ(sortText().toLower(), QString::fromLatin1(c.sort).toLower()) << "field names as the back end spells them";
        EXPECT_EQ(w->ListGrid()->SortCol(), w->Col(c.key));
        if (!c.keys.isEmpty()) {
            QStringList got = keys();
            // An expected key of two characters such as "A:" checks the status alone; the group
            // behind it has no fixed order in a sort by status.
            if (c.keys.first().size() == 2)
                for (QString& k : got)
                    k = k.left(2);
            EXPECT_EQ(got, c.keys);
        }
        if (!c.codesWithoutEmpty.isEmpty()) {
            QStringList got = codes();
            // B-E has no quantity, and where an empty value sorts is left open, so it is taken out
            // before comparing.
            got.removeAll(QStringLiteral("B-E"));
            EXPECT_EQ(got, c.codesWithoutEmpty);
        }
    }
    // Refresh returns to the starting sort.
    w->cmdRefresh()->click();
    // Falls back to the full starting text, with the product code in it again.
    EXPECT_EQ(sortText(), "[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
    EXPECT_EQ(w->ListGrid()->SortCol(), w->Col("Product_Group_Name"));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockListTest, SeparatorsOnlyWhileSortedByGroupAndRowColours)
{
    open<frmStockBalances>();
    FlexGrid& g = *w->fgData;
    const int fixed = g.fixedRows();
    // Group and product code are the two frozen columns, which is why they take the frozen colours
    // checked below.
    EXPECT_EQ(g.frozenCols(), 2);
    EXPECT_EQ(g.colKey(0).toLower(), "product_group_name");
    EXPECT_EQ(g.colKey(1).toLower(), "product_code");
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourGreen());
    const QColor yellow = modGraphics::ToQColor(modGraphics::GetColourLightYellow());
    EXPECT_EQ(g.backColorFrozen(), green);
    EXPECT_EQ(g.backColorFrozenAlternate(),
              modGraphics::ToQColor(modGraphics::BlendColours(modGraphics::GetColourGreen(), 65, modGraphics::GetColourLightYellow())));
    EXPECT_NE(g.backColorFrozenAlternate(), green);
    EXPECT_EQ(g.backColorAlternate(), yellow);
    EXPECT_EQ(g.colSeparatorCol(), w->Col("Product_Group_Name"));
    // Rows: B-1 B-2 (Alpha) | B-3 B-4 B-E (beta) | B-I (Alpha, inactive).
    std::vector<bool> below;
    // Stops before the last row, which has no row below it to be separated from. Six products give
    // five places.
    for (int r = fixed; r < g.rows() - 1; ++r)
        below.push_back(g.hasRowSeparatorBelow(r));
    // The lines fall between B-2 and B-3 and between B-E and B-I. The inactive ZZ Alpha row is cut
    // off from the active rows of its group, since only neighbouring rows are compared.
    EXPECT_EQ(below, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(g.row(), fixed);

    clickHeader("Status");
    // -1 means that no column draws separators.
    EXPECT_EQ(g.rowSeparatorCol(), -1) << "no separators unless sorted by group";
    for (int r = fixed; r < g.rows() - 1; ++r)
        EXPECT_FALSE(g.hasRowSeparatorBelow(r));
    w->cmdRefresh()->click();
    EXPECT_EQ(g.rowSeparatorCol(), w->Col("Product_Group_Name")) << "a Refresh brings the separators back";
}

TEST_P(StockListTest, RowActionFollowsTheRowsAndEmptyCompanyListsNothing)
{
    // Registered before the window is opened, so that the ledger can be reached from it.
    const auto ledgers = ldxtest::RegisterFakeWindow(QStringLiteral("frmStockLedger"));
    open<frmStockBalances>();
    auto* b = static_cast<frmStockBalances*>(w.data());
    EXPECT_TRUE(b->cmdLedger()->isEnabled());
    EXPECT_TRUE(b->cmdLedger()->isDefault()) << "the administrator may move stock";

    // A day before every movement, in one warehouse: nothing listed.
    b->c1AsAt->setValue(QDateTime(QDate(2001, 2, 28), QTime()));
    // With every movement dated 1 March 2001 or later, the date of 28 February leaves nothing for
    // this warehouse.
    b->zqddWarehouse->setBoundValue(w1);
    b->cmdRefresh()->click();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(b->cmdLedger()->isEnabled());
    // The signal is raised directly, past the disabled button, so the window's own handler has to
    // notice that there is no row.
    emit b->fgData->dblClick();
    EXPECT_TRUE(ledgers->made.empty()) << "a double click on an empty list opens nothing";
    EXPECT_TRUE(answerer.asked.empty()) << "an empty list is no failure";

    // A company without products and movements at all.
    delete w.data();
    auto& db = m_db->db();
    for (const char* table : {"KVN.Stock_Ledger", "KVN.Products"})
        db.exec("UPDATE " + db.tableName(table) + " SET Company = 'ZZ7' WHERE Company = '001'");
    // open() expects LoadForm to succeed, so both windows must open on an empty company, with the
    // row action off and no prompt.
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            open<frmStockBalances>();
        else
            open<frmStockQuantities>();
        EXPECT_TRUE(codes().isEmpty());
        EXPECT_FALSE(w->cmdAction->isEnabled());
        delete w.data();
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockListTest, LedgerComingBackWithAnIdRequeriesTheLastLoadAndFindsThePlace)
{
    const auto ledgers = ldxtest::RegisterFakeWindow(QStringLiteral("frmStockLedger"));
    open<frmStockBalances>();
    auto* b = static_cast<frmStockBalances*>(w.data());
    // The date carries no time, yet movements from noon on that day are listed: the day counts in
    // full.
    b->c1AsAt->setValue(QDateTime(QDate(2001, 3, 1), QTime()));
    b->zqddWarehouse->setBoundValue(w2);
    b->cmdRefresh()->click();
    // Only B-3 and B-4 have moved in the second warehouse so far.
    ASSERT_EQ(codes(), (QStringList{"B-3", "B-4"}));
    EXPECT_EQ(shown("B-3", "Stock_Value"), "17.50") << "the warehouse quantity at the row's cost";
    // The second data row, B-4.
    b->fgData->setRow(b->fgData->fixedRows() + 1);
    b->cmdLedger()->click();
    ASSERT_EQ(ledgers->made.size(), 1u);
    ldxtest::FakeWindow* ledger = ledgers->made[0];
    // The ledger is given the current product and the date of the list, not today's.
    EXPECT_EQ(ledgers->loads, (std::vector<QVariantList>{{QStringLiteral("B-4"), QDate(2001, 3, 1)}}));
    EXPECT_EQ(ledger->text("blnEnquiry"), "false");
    EXPECT_EQ(b->PopupForm(), ledger);
    // The list is locked while its pop-up is open, and the pop-up is remembered until it closes.
    EXPECT_FALSE(b->isEnabled());

    // Meanwhile the fields change and a movement is added in that warehouse.
    b->c1AsAt->setValue(QDateTime(QDate(2001, 2, 1), QTime()));
    b->zqddWarehouse->setBoundValue(w1);
    // Puts B-1 into the second warehouse on the date of the last load, so a repeated query has
    // something new to show.
    insertRow(970007, "B-1", "2001-03-01 14:00:00", w2, 6, 1);
    // A value handed back makes the list run its last statement again.
    ledger->closeWith(QStringLiteral("x"));
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->PopupForm(), nullptr);
    // The fields now ask for 1 February and the first warehouse, which would list nothing. Finding
    // B-1 proves that the earlier date and warehouse were kept.
    EXPECT_EQ(codes(), (QStringList{"B-1", "B-3", "B-4"})) << "the date and warehouse of the last load";
    // B-4 was in the second row and is now in the third, so the place is found by product and not
    // by row number.
    EXPECT_EQ(b->fgData->textMatrix(b->fgData->row(), w->Col("Product_Code")), "B-4") << "the current product again";

    // Coming back without an id changes nothing.
    insertRow(970008, "B-2", "2001-03-01 15:00:00", w2, 1, 1);
    b->fgData->setRow(b->fgData->fixedRows());
    b->cmdLedger()->click();
    ASSERT_EQ(ledgers->made.size(), 2u);
    ledgers->made[1]->closeWith(QVariant());
    EXPECT_EQ(codes(), (QStringList{"B-1", "B-3", "B-4"}));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockListTest, QuantityHeadersAreLetteredByPicking)
{
    // Letters go to the visible columns only. Without picking, two columns drop out, "PO o/s"
    // moves from D to B, and the formula of the last column changes with it.
    const struct {
        bool picking;
        QStringList visibleLetters;
    } cases[] = {
        {true, {"In Stock\n(A)   ", "In Picking\n(B)   ", "Available\n(C = A - B)", "PO o/s\n(D)   ", "Projected\n(E = C + D)"}},
        {false, {"In Stock\n(A)   ", "PO o/s\n(B)   ", "Projected\n(C = A + B)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picking ? "with picking" : "without picking");
        setSwitch("Picking Enabled", c.picking ? 1 : 0);
        open<frmStockQuantities>();
        QStringList heads;
        for (const char* key : {"Stock_Qty", "In_Picking", "Available_Qty", "Qty_On_Order", "Potential_Qty"}) {
            const int col = w->Col(key);
            ASSERT_GE(col, 0);
            // Both heading rows must hold the same text, since cells merge only when their texts
            // are equal.
            EXPECT_EQ(w->fgData->textMatrix(0, col), w->fgData->textMatrix(1, col)) << key << ": one merged cell";
            if (!w->fgData->colHidden(col))
                heads << w->fgData->textMatrix(0, col);
        }
        EXPECT_EQ(heads, c.visibleLetters);
        EXPECT_EQ(shown("B-3", "Stock_Qty"), "7");
        // In letters: C = 7 - 0 and E = 7 + 0.
        EXPECT_EQ(shown("B-3", "Potential_Qty"), "7") << "nothing in picking or on order: E equals A";
        // Nothing on order shows as an empty cell and not as 0.
        EXPECT_EQ(shown("B-3", "Qty_On_Order"), "");
        EXPECT_EQ(shown("B-E", "Stock_Qty"), "") << "never moved";
        delete w.data();
    }
}

TEST_P(StockListTest, BuyingNeedsItsWindowAndComesBackWithoutARequery)
{
    open<frmStockQuantities>();
    auto* q = static_cast<frmStockQuantities*>(w.data());
    EXPECT_TRUE(q->cmdProjections()->isVisible());
    // The button stays visible but can't be used as long as no form of that name is registered.
    EXPECT_FALSE(q->cmdProjections()->isEnabled()) << "no buying advice registered";
    delete w.data();

    const auto advice = ldxtest::RegisterFakeWindow(QStringLiteral("frmStockAdvice"));
    // A new window is opened because the first one was made before the registration.
    open<frmStockQuantities>();
    q = static_cast<frmStockQuantities*>(w.data());
    ASSERT_TRUE(q->cmdProjections()->isEnabled());
    // The third data row: B-1 and B-2 come before B-3.
    q->fgData->setRow(q->fgData->fixedRows() + 2);
    q->cmdProjections()->click();
    EXPECT_EQ(advice->loads, (std::vector<QVariantList>{{QStringLiteral("B-3")}}));
    // Gives B-E its first movement while the pop-up is open. The cell staying empty afterwards
    // shows that the list was not read again.
    insertRow(970009, "B-E", "2001-03-02 10:00:00", w1, 4, 4);
    advice->made[0]->closeWith(QVariant());
    EXPECT_TRUE(q->isEnabled());
    EXPECT_EQ(shown("B-E", "Stock_Qty"), "") << "closing the advice never re-queries";

    delete w.data();
    // Hides the button altogether, even though the advice window is registered by now.
    setSwitch("System Type", 1);
    open<frmStockQuantities>();
    EXPECT_FALSE(w->cmdAction->isVisible()) << "no buying without purchasing";
}

TEST_P(StockListTest, SwitchesHideTheWarehouseAndTheValues)
{
    // Each switch is turned off alone once, so that hiding the warehouse and hiding the values are
    // seen to be independent.
    const struct {
        bool warehouses, values;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.warehouses) + std::to_string(c.values));
        // Both switches are written on every pass, because the setting of the pass before stays in
        // the database.
        setSwitch("Warehouses Enabled", c.warehouses ? 1 : 0);
        setSwitch("Stock Values Enabled", c.values ? 1 : 0);
        auto& b = open<frmStockBalances>();
        EXPECT_EQ(b.zqddWarehouse->isVisible(), c.warehouses);
        EXPECT_EQ(b.lblWarehouse->isVisible(), c.warehouses);
        EXPECT_EQ(b.fgData->colHidden(w->Col("Stock_Value")), !c.values);
        EXPECT_EQ(b.fgData->colHidden(w->Col("WAC")), !c.values);
        EXPECT_FALSE(b.fgData->colHidden(w->Col("Stock_Qty")));
        // The heading goes on after the blank, so only its beginning is compared.
        if (c.values)
            EXPECT_TRUE(b.fgData->textMatrix(0, w->Col("Stock_Value")).startsWith("Value ")) << "with the home currency";
        delete w.data();
    }
}

TEST_P(StockListTest, FailedFirstLoadKeepsTheWindowClosed)
{
    // The quantities window reads this view, so its query fails on the first load.
    m_db->db().execDdl(QStringLiteral("DROP VIEW ") + m_db->db().tableName("KVN.Stock_On_Order"));
    // Made by hand, since open() would record the failed load as an error. Keeping it in w lets
    // TearDown delete it.
    auto* q = new frmStockQuantities;
    w = q;
    EXPECT_FALSE(q->LoadForm());
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Stock Quantities list.")) << answerer.asked[0].prompt.toStdString();
}

TEST_P(StockListTest, TheMenuFindsTheThreeWindowsByName)
{
    modStockEnquiryForms::RegisterStockEnquiryForms();
    for (const char* name : {"frmStockBalances", "frmStockQuantities", "frmStockAdjustmentsArchive"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(modForms::IsFormAvailable(QString::fromLatin1(name)));
        // The caller owns the window NewForm returns. It is never loaded here, only asked for its
        // class.
        std::unique_ptr<QWidget> made(modForms::NewForm(QString::fromLatin1(name)));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), name);
    }
}

TEST_P(StockListTest, LoadAndCloseAreTracedByTheWindowsNames)
{
    for (const QString& name : {QStringLiteral("Stock Balances"), QStringLiteral("Stock Quantity")}) {
        SCOPED_TRACE(name.toStdString());
        // Both passes write to the same trace, so only lines added from here on count for this
        // window.
        const qsizetype from = m_db->traceLines().size();
        // A conditional expression needs one common type, hence the casts to QWidget. The QPointer
        // notices if closing deletes the window.
        QPointer<QWidget> win = name == QStringLiteral("Stock Balances") ? static_cast<QWidget*>(&open<frmStockBalances>())
                                                                         : static_cast<QWidget*>(&open<frmStockQuantities>());
        ASSERT_TRUE(win->close());
        const QStringList lines = m_db->traceLines().mid(from);
        // Gives the place of the first line containing the text, or -1 if there is none.
        const auto at = [&lines](const QString& text) {
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (lines[i].contains(text))
                    return i;
            return qsizetype(-1);
        };
        const qsizetype load = at(name + QStringLiteral(": Form_Load"));
        const qsizetype unload = at(name + QStringLiteral(": Form_Unload"));
        EXPECT_GE(load, 0) << lines.join(u'\n').toStdString();
        // The unload line must come after the load line; it also fails when the unload line is
        // missing, as -1 is never greater.
        EXPECT_GT(unload, load) << lines.join(u'\n').toStdString();
        delete win.data();
        w = nullptr;
    }
}

TEST_P(StockListTest, ExportTitlesShowTheFieldsAsTheyAreNow)
{
    auto& b = open<frmStockBalances>();
    // An empty title row becomes an empty text, so the number of entries still equals the number
    // of rows.
    const auto firstCells = [&b] {
        QStringList out;
        for (const QStringList& row : b.ExportTitles())
            out << (row.isEmpty() ? QString() : row[0]);
        return out;
    };
    QStringList all = firstCells();
    // With no warehouse chosen there are three rows. An ASSERT, because the lines below index into
    // the list.
    ASSERT_EQ(all.size(), 3);
    // Compared with the field's own text, so the check does not depend on the date format.
    EXPECT_EQ(all[0], "Stock Balances As at: " + b.c1AsAt->Text());
    EXPECT_EQ(all[1], "");
    EXPECT_TRUE(all[2].startsWith("Created on ")) << all[2].toStdString();

    // Changed without Refresh: the list stays, the titles follow the fields.
    const QStringList before = codes();
    b.c1AsAt->setValue(QDateTime(QDate(2001, 3, 1), QTime()));
    b.zqddWarehouse->setBoundValue(w2);
    const QStringList one = firstCells();
    // The chosen warehouse adds two rows, moving the warehouse to the third place.
    ASSERT_EQ(one.size(), 5);
    EXPECT_EQ(one[0], "Stock Balances As at: " + b.c1AsAt->Text());
    EXPECT_EQ(one[2], "Warehouse: " + b.zqddWarehouse->Text());
    EXPECT_FALSE(b.zqddWarehouse->Text().isEmpty());
    // The list still holds every product, which shows that setting the fields loaded nothing.
    EXPECT_EQ(codes(), before);
}

INSTANTIATE_TEST_SUITE_P(Db, StockListTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo company's balances today and its stock quantities.
TEST(StockListPicture, DemoBalancesAndQuantitiesScreenshot)
{
    QTemporaryDir settings;
    qputenv("LDX_REGISTRY_DIR", settings.path().toLocal8Bit());
    clsPublic pub;
    {
        coretest::CoreDatabase db(ldxtest::Backend::SQLite);
        HistoryGenerator::writeDemo(db.cn());
        // The history was written straight through the connection, so recordsets read before it
        // must go.
        modGetRS::ClearRecordsetCache();
        coretest::setSessionUser(1, 1);
        ldxtest::ScriptedAnswerer answerer;
        // The main window's client area the first load is fitted to.
        QMdiArea area;
        area.resize(1500, 640);
        area.show();
        QApplication::processEvents();
        modAppPublic::SetMdiArea(&area);
        // The area is a local object, so the global pointer to it must be cleared before it ends.
        // The guard is declared after it and therefore runs first, also when an ASSERT leaves the
        // test early.
        const auto unset = qScopeGuard([] { modAppPublic::SetMdiArea(nullptr); });
        {
            // Each window has a block of its own, so the first is gone before the second is
            // loaded.
            frmStockBalances w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            ASSERT_TRUE(w.LoadForm());
            w.resize(1500, 640);
            w.show();
            QApplication::processEvents();
            // At least four data rows, so that the picture shows a list worth looking at.
            EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows() + 3);
            ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("stockenquiry/stock-balances.png")), QString());
        }
        {
            frmStockQuantities w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            ASSERT_TRUE(w.LoadForm());
            w.resize(1500, 640);
            w.show();
            QApplication::processEvents();
            EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows() + 3);
            ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("stockenquiry/stock-quantities.png")), QString());
        }
        EXPECT_TRUE(answerer.asked.empty());
    }
    // Cleared only after the block has ended the windows and the database.
    modSession::ClearSession();
    qunsetenv("LDX_REGISTRY_DIR");
}

} // namespace
