// The main window's menus as its load builds them: visibility by rights,
// switches, System Type, the stock archive and the company's warehouses.

#include "MainWindowSession.h"

#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "services/clsLanguage.h"
#include "shell/frmMDI.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

using ldxtest::TestDatabase;

// Rewrites an existing switch row of company 001. As a plain UPDATE it adds nothing, so a property
// name that has no row leaves the demo value in force and the case then runs with unchanged
// switches. Call it before the window loads, because the menus are built from what the load finds.
void setSwitch(const TestDatabase& db, const char* property, int value)
{
    db.exec(QStringLiteral("UPDATE %1 SET Value = ? WHERE Company = '001' AND Property = ?")
                .arg(db.tableName(QStringLiteral("KVN.Application"))),
            {value, QString::fromLatin1(property)});
}

// Sets the status by warehouse number alone, without a company. In the cases below 1 makes a
// warehouse count as active and 2 takes it out: setting warehouse 1 to 2 leaves a single count
// item with the tag 2, and setting warehouse 3 to 1 adds a third entry to the list.
void setWarehouseStatus(const TestDatabase& db, int warehouseId, int status)
{
    db.exec(QStringLiteral("UPDATE %1 SET Status = ? WHERE Warehouse_Id = ?")
                .arg(db.tableName(QStringLiteral("KVN.Warehouses"))),
            {status, warehouseId});
}

using namespace ldxtest::demo_users;

// One row of the visibility matrix: who signs in, what is changed beforehand, and which items must
// then be shown or hidden. The two lists need not be complete; an item named in neither is simply
// not checked. The entries are the object names of the actions, not their captions.
struct MenuCase {
    const char* name;
    int userId;
    int userType;
    // Runs on the new session's database before the sign-in. An empty function, written {} in the
    // table, leaves the demo data as it is.
    std::function<void(const TestDatabase&)> setUp;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
    // The per-warehouse items (caption and tag) when the count sub-menu is offered.
    std::vector<std::pair<const char*, const char*>> countItems = {};
    // The tag of the single count item when it is offered.
    const char* singleTag = nullptr;
};

// The table is built once, on the first call, and then shared by the runs on each backend. A case
// must therefore keep its changes inside the database it is given. The cases also count on
// starting from untouched demo data: one of them takes warehouse 1 out, and the next one expects
// it in the list again.
const std::vector<MenuCase>& menuCases()
{
    static const std::vector<MenuCase> cases = {
        {"administrator with the demo switches", ADM, 1, {},
         {"mnuSalesOrdersSub(0)", "mnuSalesOrdersSub(2)", "mnuSalesOrdersSub(3)", "mnuSalesOrdersSub(4)",
          "mnuSalesOrdersSub(5)", "mnuSalesOrdersSub(7)", "mnuSalesOrdersSub(8)", "mnuSalesOrdersSub(10)",
          "mnuSalesOrdersSub(11)", "mnuReturnsSub(0)", "mnuReturnsSub(2)", "mnuIntrastat(1)", "mnuPurchOrders",
          "mnuPurchOrdersSub(0)", "mnuPurchOrdersSub(2)", "mnuPurchOrdersSub(3)", "mnuPurchOrdersSub(5)",
          "mnuPurchOrdersSub(6)", "mnuStock", "mnuStockSub(3)", "mnuStockSub(5)", "mnuStockSub(6)", "mnuStockSub(7)",
          "mnuStockSub(8)", "mnuStockSub(10)", "mnuMasterDataSubPick(1)", "mnuMasterDataSubSupp(1)",
          "mnuMasterDataSubBuyers(1)", "mnuMasterDataSubWare(1)", "mnuAdminSub(7)", "mnuAdminSub(8)"},
         {"mnuStockSub(9)", "mnuStockSub(11)", "mnuStockSub(12)"},
         {{"Hamburg Central Warehouse", "1"}, {"Hannover Branch", "2"}}},
        {"user type 3 holds no right", LHO, 3, {},
         {"mnuSalesOrdersSub(7)", "mnuSalesOrdersSub(8)", "mnuSalesOrdersSub(10)", "mnuSalesOrdersSub(11)",
          "mnuReturns(1)", "mnuReturnsSub(2)", "mnuIntrastat(1)", "mnuPurchOrdersSub(5)", "mnuPurchOrdersSub(6)",
          "mnuStock", "mnuStockSub(0)", "mnuStockSub(4)", "mnuAdminSub(0)", "mnuAdminSub(6)"},
         {"mnuSalesOrdersSub(0)", "mnuSalesOrdersSub(1)", "mnuSalesOrdersSub(2)", "mnuSalesOrdersSub(5)",
          "mnuSalesOrdersSub(6)", "mnuReturnsSub(0)", "mnuReturnsSub(1)", "mnuPurchOrdersSub(0)",
          "mnuPurchOrdersSub(4)", "mnuAdminSub(7)", "mnuAdminSub(8)", "mnuStockSub(3)", "mnuStockSub(8)",
          "mnuStockSub(9)", "mnuStockSub(10)"}},
        {"sales user without purchasing, movement or count rights", KMA, 2, {},
         {"mnuSalesOrdersSub(0)", "mnuSalesOrdersSub(5)", "mnuReturnsSub(0)", "mnuPurchOrdersSub(5)"},
         {"mnuPurchOrdersSub(0)", "mnuPurchOrdersSub(3)", "mnuAdminSub(8)", "mnuStockSub(3)", "mnuStockSub(8)",
          "mnuStockSub(9)", "mnuStockSub(10)"}},
        {"purchasing right of an active buyer", JBE, 2, {},
         {"mnuPurchOrdersSub(0)", "mnuPurchOrdersSub(1)", "mnuPurchOrdersSub(2)", "mnuPurchOrdersSub(3)",
          "mnuPurchOrdersSub(5)"},
         {"mnuSalesOrdersSub(0)", "mnuSalesOrdersSub(4)", "mnuReturnsSub(0)"}},
        {"purchasing right of a buyer who is not active", JBE, 2,
         [](const TestDatabase& db) {
             // The user number is written out here and not taken from JBE, so the two have to be
             // changed together. If they differ, the update reaches another buyer's row and the
             // purchasing items stay visible. The right itself is left alone; the Orders items
             // must go because of the buyer's status, while the enquiries remain.
             db.exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE User_Id = 3")
                         .arg(db.tableName(QStringLiteral("KVN.PO_Buyers"))));
         },
         {"mnuPurchOrders", "mnuPurchOrdersSub(5)", "mnuPurchOrdersSub(6)"},
         {"mnuPurchOrdersSub(0)", "mnuPurchOrdersSub(1)", "mnuPurchOrdersSub(2)", "mnuPurchOrdersSub(3)",
          "mnuPurchOrdersSub(4)"}},
        {"warehouse user with the purchasing right of an active buyer", SWE, 2, {},
         {"mnuStockSub(3)", "mnuStockSub(10)", "mnuSalesOrdersSub(7)", "mnuPurchOrdersSub(0)"},
         {"mnuSalesOrdersSub(0)", "mnuSalesOrdersSub(3)", "mnuSalesOrdersSub(6)"},
         {{"Hamburg Central Warehouse", "1"}, {"Hannover Branch", "2"}}},
        {"System Type 1", ADM, 1, [](const TestDatabase& db) { setSwitch(db, "System Type", 1); },
         {"mnuSalesOrdersSub(0)", "mnuMasterDataSubCust(1)"},
         {"mnuStock", "mnuPurchOrders", "mnuMasterDataSubSupp(1)", "mnuMasterDataSubBuyers(1)", "mnuStockSub(7)",
          "mnuStockSub(10)"}},
        {"System Type 0 without picking", ADM, 1,
         [](const TestDatabase& db) {
             // Both switches are needed to lose the items 5 and 6 of the Stock menu. The next two
             // cases change one switch each: without picking alone 5, 6 and 7 stay, and with
             // System Type 0 alone 5 and 6 stay while 7 goes.
             setSwitch(db, "System Type", 0);
             setSwitch(db, "Picking Enabled", 0);
         },
         {"mnuStock", "mnuSalesOrdersSub(4)", "mnuStockSub(3)"},
         {"mnuStockSub(5)", "mnuStockSub(6)", "mnuStockSub(7)", "mnuSalesOrdersSub(5)", "mnuMasterDataSubPick(0)",
          "mnuMasterDataSubPick(1)", "mnuPurchOrders"}},
        {"System Type 2 without picking", ADM, 1, [](const TestDatabase& db) { setSwitch(db, "Picking Enabled", 0); },
         {"mnuStockSub(5)", "mnuStockSub(6)", "mnuStockSub(7)", "mnuSalesOrdersSub(4)"},
         {"mnuSalesOrdersSub(5)", "mnuMasterDataSubPick(0)", "mnuMasterDataSubPick(1)"}},
        {"System Type 0 with picking", ADM, 1, [](const TestDatabase& db) { setSwitch(db, "System Type", 0); },
         {"mnuStockSub(5)", "mnuStockSub(6)", "mnuSalesOrdersSub(5)", "mnuMasterDataSubPick(1)"},
         {"mnuStockSub(7)"}},
        {"warehouses on with one active warehouse", ADM, 1, [](const TestDatabase& db) { setWarehouseStatus(db, 1, 2); },
         {"mnuStockSub(8)", "mnuStockSub(9)"}, {"mnuStockSub(10)"}, {}, "2"},
        {"warehouses on with three active warehouses", ADM, 1,
         [](const TestDatabase& db) { setWarehouseStatus(db, 3, 1); }, {"mnuStockSub(10)"}, {"mnuStockSub(9)"},
         {{"Altona Store (closed)", "3"}, {"Hamburg Central Warehouse", "1"}, {"Hannover Branch", "2"}}},
        {"warehouses off with several warehouses", ADM, 1,
         [](const TestDatabase& db) { setSwitch(db, "Warehouses Enabled", 0); }, {"mnuStockSub(9)"},
         {"mnuStockSub(10)", "mnuMasterDataSubWare(0)", "mnuMasterDataSubWare(1)"}, {}, "1"},
        {"no active warehouse", ADM, 1,
         [](const TestDatabase& db) {
             // Warehouse 3 needs no change, since the demo data offers only the warehouses 1 and 2
             // for counting. With none left, both forms of the count item have to go, and the
             // separator 8 above them as well, so that no stray line is left in the menu.
             setWarehouseStatus(db, 1, 2);
             setWarehouseStatus(db, 2, 2);
         },
         {"mnuStock", "mnuStockSub(3)"}, {"mnuStockSub(8)", "mnuStockSub(9)", "mnuStockSub(10)"}},
        {"stock count off", ADM, 1, [](const TestDatabase& db) { setSwitch(db, "Stock Count Enabled", 0); },
         {"mnuStockSub(3)"}, {"mnuStockSub(8)", "mnuStockSub(9)", "mnuStockSub(10)"}},
        {"archive with rows of the company", ADM, 1,
         [](const TestDatabase& db) {
             // A single row is enough to bring up the archive item 12 and its separator 11, which
             // the first case expects hidden for the same user.
             db.exec(QStringLiteral("INSERT INTO %1 (COMPANY, PRODUCT_CODE, Adjustment) VALUES ('001', '100001', 5)")
                         .arg(db.tableName(QStringLiteral("KVN.STOCK_ADJUSTMENTS"))));
         },
         {"mnuStockSub(11)", "mnuStockSub(12)"}, {}},
        {"archive with rows of another company only", ADM, 1,
         [](const TestDatabase& db) {
             // The same row under another company. It shows that the test for an archive looks at
             // the company's own rows and not just at whether the table is empty.
             db.exec(QStringLiteral("INSERT INTO %1 (COMPANY, PRODUCT_CODE, Adjustment) VALUES ('002', '100001', 5)")
                         .arg(db.tableName(QStringLiteral("KVN.STOCK_ADJUSTMENTS"))));
         },
         {}, {"mnuStockSub(11)", "mnuStockSub(12)"}},
        {"archive table missing", ADM, 1,
         [](const TestDatabase&) {
             // DDL goes through the session's connection (the helper prepares its statements).
             modDatabase::GetSharedConnection()->Execute(QStringLiteral("DROP TABLE KVN.STOCK_ADJUSTMENTS"));
         },
         {"mnuStockSub(10)"}, {"mnuStockSub(11)", "mnuStockSub(12)"}},
    };
    return cases;
}

// The parameter is the database backend. Each test passes it to its session, so the same
// expectations have to hold on every backend the suite is instantiated for.
class MainWindowMenus : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(MainWindowMenus, VisibilityMatrix)
{
    for (const MenuCase& c : menuCases()) {
        // All cases go through the same assertions, so a failure's line number does not tell them
        // apart; the trace adds the case name to the message.
        SCOPED_TRACE(c.name);
        // A session of its own per case keeps the changes of one setUp out of the next. It is
        // declared before the window and so is destroyed after it, which leaves the database in
        // place for as long as the window lives.
        shelltest::MainWindowSession session(GetParam());
        if (c.setUp)
            c.setUp(session.db());
        // The sign-in follows the setUp, and the load follows both, so the changed rows are in
        // place whichever of the two steps reads them.
        session.SignIn(c.userId, c.userType);
        frmMDI w;
        w.Load();
        for (const char* name : c.shown) {
            // The search goes through all levels below the window, so items of sub-menus are found
            // by the same call as the top menus.
            auto* item = w.findChild<QAction*>(QString::fromLatin1(name));
            // Hidden items still exist as actions. A name that is not found is thus a wrong name
            // in the table or a lost item, and it ends the whole test instead of passing as
            // hidden.
            ASSERT_NE(item, nullptr) << name;
            // For an action this is its own flag and does not depend on the menu being open or on
            // the window being on screen, so loading the form is enough.
            EXPECT_TRUE(item->isVisible()) << name << " should be shown";
        }
        for (const char* name : c.hidden) {
            auto* item = w.findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_FALSE(item->isVisible()) << name << " should be hidden";
        }
        // An empty list means that the case says nothing about the count items, not that there
        // must be none. A case that wants the sub-menu gone names mnuStockSub(10) among the hidden
        // items.
        if (!c.countItems.empty()) {
            ASSERT_EQ(w.StockCountItems().size(), c.countItems.size());
            // The position counts too. With three active warehouses the expected order is Altona
            // (3), Hamburg (1), Hannover (2), which follows the captions and not the warehouse
            // numbers.
            for (size_t i = 0; i < c.countItems.size(); ++i) {
                EXPECT_EQ(w.StockCountItems()[i]->text(), QString::fromUtf8(c.countItems[i].first));
                // The tag carries the warehouse number as text, which is how an item still points
                // to its warehouse when the captions change.
                EXPECT_EQ(w.StockCountItems()[i]->data().toString(), QString::fromLatin1(c.countItems[i].second));
            }
        }
        // The single item has no warehouse in its caption, so its tag alone tells which one is
        // counted: 2 when warehouse 1 is not active, and 1 when warehouses are switched off
        // although several exist.
        if (c.singleTag)
            EXPECT_EQ(w.MenuItem("mnuStockSub", 9)->data().toString(), QString::fromLatin1(c.singleTag));
    }
}

// With System Type 1 the Stock menu is hidden, and the count items must be left as they are before
// any warehouse is put into them.
TEST_P(MainWindowMenus, SystemTypeOneSetsUpNoCountItems)
{
    shelltest::MainWindowSession session(GetParam());
    setSwitch(session.db(), "System Type", 1);
    session.SignIn(ADM, 1);
    frmMDI w;
    w.Load();
    // The list is not empty here: one item without a caption remains. Code that walks the list has
    // to expect it. The size is asserted because the next line takes the first element.
    ASSERT_EQ(w.StockCountItems().size(), 1u);
    EXPECT_TRUE(w.StockCountItems()[0]->text().isEmpty());
    EXPECT_TRUE(w.MenuItem("mnuStockSub", 9)->data().toString().isEmpty());
}

// Each item as "name caption [shortcut]", a separator as "name -", the items
// of a sub-menu indented below it.
QStringList menuTree(const QList<QAction*>& items, const QString& indent = {})
{
    QStringList lines;
    // Visibility is not looked at, so hidden items are listed as well. That is why the expected
    // tree holds both mnuStockSub(9) and mnuStockSub(10), of which the administrator sees only the
    // second.
    for (const QAction* item : items) {
        QString line = indent + item->objectName() + u' ' + (item->isSeparator() ? QStringLiteral("-") : item->text());
        // The shortcut's default text form is the portable one, so Ctrl+X reads the same on each
        // platform and in each language.
        if (!item->shortcut().isEmpty())
            line += u' ' + item->shortcut().toString();
        lines << line;
        // The sub-menu's lines follow their parent directly, two blanks deeper for each level:
        // mnuStock has none, mnuStockSub(10) two and mnuStockCount(0) four.
        if (item->menu())
            lines << menuTree(item->menu()->actions(), indent + QStringLiteral("  "));
    }
    return lines;
}

TEST_P(MainWindowMenus, MenuTreeInOrderWithItsCaptionsAndShortcuts)
{
    shelltest::MainWindowSession session(GetParam());
    session.db().exec(QStringLiteral("INSERT INTO %1 (COMPANY, PRODUCT_CODE, Adjustment) VALUES ('001', '100001', 5)")
                          .arg(session.db().tableName(QStringLiteral("KVN.STOCK_ADJUSTMENTS"))));
    session.SignIn(ADM, 1);
    frmMDI w;
    w.Load();
    // The order of the lines is part of the check, and so are the gaps in the numbering, such as
    // mnuIntrastatSub starting at 1. A new, moved or renamed item needs its line changed here.
    const QStringList expected = {
        "mnuFile &File",
        "  mnuFilePrint &Print...",
        "  mnuFileBar1 -",
        "  mnuFileExit E&xit",
        "mnuEdit &Edit",
        "  mnuEditSub(0) Cu&t Ctrl+X",
        "  mnuEditSub(1) &Copy Ctrl+C",
        "  mnuEditSub(2) &Paste Ctrl+V",
        "  mnuEditSub(3) &Delete",
        "mnuSalesOrders &Sales",
        "  mnuSalesOrdersSub(0) &Orders",
        "  mnuSalesOrdersSub(1) -",
        "  mnuSalesOrdersSub(2) &Draft Orders",
        "  mnuSalesOrdersSub(3) &Quotations",
        "  mnuSalesOrdersSub(4) Orders On &Hold",
        "  mnuSalesOrdersSub(5) Orders In &Picking",
        "  mnuSalesOrdersSub(6) -",
        "  mnuSalesOrdersSub(7) En&quiry",
        "  mnuSalesOrdersSub(8) De&tail Enquiry",
        "  mnuSalesOrdersSub(9) -",
        "  mnuSalesOrdersSub(10) Sales Statistics",
        "  mnuSalesOrdersSub(11) Prod&uct Sales Analysis",
        "  mnuReturns(0) -",
        "  mnuReturns(1) &Returns",
        "    mnuReturnsSub(0) &New",
        "    mnuReturnsSub(1) -",
        "    mnuReturnsSub(2) En&quiry",
        "  mnuIntrastat(0) -",
        "  mnuIntrastat(1) &Intrastat",
        "    mnuIntrastatSub(1) &Sales",
        "    mnuIntrastatSub(2) -",
        "    mnuIntrastatSub(3) &Returns",
        "mnuPurchOrders &Purchases",
        "  mnuPurchOrdersSub(0) &Orders",
        "  mnuPurchOrdersSub(1) -",
        "  mnuPurchOrdersSub(2) &Draft Orders",
        "  mnuPurchOrdersSub(3) A&waiting Fulfilment",
        "  mnuPurchOrdersSub(4) -",
        "  mnuPurchOrdersSub(5) En&quiry",
        "  mnuPurchOrdersSub(6) De&tail Enquiry",
        "mnuStock S&tock",
        "  mnuStockSub(0) Stock &Balances",
        "  mnuStockSub(1) Stock &Ledger",
        "  mnuStockSub(2) -",
        "  mnuStockSub(3) Add Stock &Movement",
        "  mnuStockSub(4) Stock Movement &Enquiry",
        "  mnuStockSub(5) -",
        "  mnuStockSub(6) Stock &Quantities",
        "  mnuStockSub(7) Stock Buying &Advice",
        "  mnuStockSub(8) -",
        "  mnuStockSub(9) Stock &Count",
        "  mnuStockSub(10) Stock &Count",
        "    mnuStockCount(0) Hamburg Central Warehouse",
        "    mnuStockCount(1) Hannover Branch",
        "  mnuStockSub(11) -",
        "  mnuStockSub(12) Movements - Archive",
        "mnuMasterData &Master Data",
        "  mnuMasterDataSub(0) Product &Groups",
        "  mnuMasterDataSub(1) &Products",
        "  mnuMasterDataSubPick(0) -",
        "  mnuMasterDataSubPick(1) Pick Groups",
        "  mnuMasterDataSubCust(0) -",
        "  mnuMasterDataSubCust(1) &Customers",
        "  mnuMasterDataSubSupp(1) &Suppliers",
        "  mnuMasterDataSubBuyers(1) Our &Buyers",
        "  mnuMasterDataSubWare(0) -",
        "  mnuMasterDataSubWare(1) &Warehouses",
        "mnuAdministration &Administration",
        "  mnuAdminSub(0) &Control Parameters",
        "  mnuAdminSub(1) -",
        "  mnuAdminSub(2) &Freight Charges",
        "  mnuAdminSub(3) -",
        "  mnuAdminSub(4) &Document Destinations",
        "  mnuAdminSub(5) -",
        "  mnuAdminSub(6) &Sales Price Bands",
        "  mnuAdminSub(7) -",
        "  mnuAdminSub(8) &User Security",
        "mnuWindow &Window",
        "  mnuWindowSub(0) &Cascade",
        "  mnuWindowSub(1) &Arrange Icons",
        "mnuHelp &Help",
        "  mnuHelpSub(2) &About QLA-LDX",
    };
    const QStringList actual = menuTree(w.menuBar()->actions());
    // The whole tree is added to the message as plain lines, which can be compared with the list
    // above or copied into it.
    EXPECT_EQ(actual, expected) << actual.join(u'\n').toStdString();
}

// A German session (/Language 1) takes every menu caption from the language
// file: apart from names that read alike, no item keeps its English text.
TEST_P(MainWindowMenus, GermanSessionCaptionsEveryMenuFromTheLanguageFile)
{
    shelltest::MainWindowSession session(GetParam());
    session.db().exec(QStringLiteral("INSERT INTO %1 (COMPANY, PRODUCT_CODE, Adjustment) VALUES ('001', '100001', 5)")
                          .arg(session.db().tableName(QStringLiteral("KVN.STOCK_ADJUSTMENTS"))));
    session.SignIn(ADM, 1);
    // Builds the window once in the given language. Nothing hands the language object to the
    // window, so it has to exist before the window is made and stay alive until the tree is read;
    // being declared first, it also goes last.
    auto tree = [](int language) {
        clsLanguage lang;
        lang.LanguageInitialise(language, DefaultLanguageFile());
        frmMDI w;
        w.Load();
        return menuTree(w.menuBar()->actions());
    };
    const QStringList english = tree(langEnglish);
    const QStringList german = tree(langGerman);
    // The loop below uses one index for both lists, so unequal lengths must stop the test here.
    ASSERT_EQ(german.size(), english.size());
    for (qsizetype i = 0; i < german.size(); ++i) {
        // Takes the first word after the indent, for example mnuFileExit from "  mnuFileExit
        // E&xit". Object names hold no blank, so this is the whole name.
        const QString name = english[i].trimmed().section(u' ', 0, 0);
        EXPECT_EQ(german[i].trimmed().section(u' ', 0, 0), name);
        // Warehouse names come from the data, a separator has no caption, and Intrastat is the
        // same word in both languages. These lines are left out of the comparison and may be equal
        // or not.
        const bool same = name.startsWith(QStringLiteral("mnuStockCount(")) || name == QStringLiteral("mnuIntrastat(1)")
                          || english[i].endsWith(QStringLiteral(" -"));
        if (!same)
            EXPECT_NE(german[i], english[i]) << "still English: " << english[i].toStdString();
    }
    // Being different from English does not prove a caption right, so some are compared in full.
    // Each text must equal a whole line of the tree, with its indent and shortcut. The list is
    // read as UTF-8 because of the umlaut in the last entry.
    for (const char* line : {"mnuFile &Datei", "  mnuFilePrint &Drucken...", "  mnuFileExit &Beenden",
                             "  mnuEditSub(0) &Ausschneiden Ctrl+X", "mnuSalesOrders &Verkauf", "mnuPurchOrders &Einkauf",
                             "mnuStock &Lager", "  mnuStockSub(12) Bewegungen - Archiv", "mnuMasterData &Stammdaten",
                             "  mnuMasterDataSubPick(1) Kommissioniergruppen", "mnuAdministration &Verwaltung",
                             "mnuWindow &Fenster", "  mnuHelpSub(2) &Info über QLA-LDX"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(line))) << line << "\n" << german.join(u'\n').toStdString();
}

// Supplies the backends as parameters. Without an instantiation the TEST_P bodies above would be
// compiled but not run.
LDX_INSTANTIATE_ON_BACKENDS(MainWindowMenus);

} // namespace
