// The stock adjustments archive on the demo database with archive rows of
// its own: the product list (inner joins, a missing figure as 0), the
// movements of the current product newest first (unknown types and users
// kept), both sorts, an apostrophe in a code, and the empty archive.

#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "shell/EnquiryGrid.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "stockenquiry/frmStockAdjustmentsArchive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Opens the stock adjustments archive on tables the fixture fills itself and reads its two grids,
// the products above all by code and their movements by quantity. SetUp empties both archive
// tables, writes groups, products, stock rows and adjustments, and clears the recordset cache
// last; only then may open() load the window. choose() moves the current row of the product list,
// after which the second grid must hold that product's movements. clickHeader() raises the grid's
// sort signal, and the tests then compare the sort text and the order of the rows.
class ArchiveTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        const QString groups = db.tableName("KVN.Product_Groups");
        // Numbering from the highest existing id plus one keeps the new groups clear of the
        // demo's; in an empty table the NULL maximum reads as 0 and g is 1.
        const int g = db.scalar("SELECT MAX(Product_Group_Id) FROM " + groups).toInt() + 1;
        db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, 'ZZ Archive', 0)", {g});
        db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, 'ZZ Older', 0)", {g + 1});
        // The highest group id is now g + 1, so A-4's g + 99 matches no group and the join drops
        // the product.
        for (const auto& [code, group] : {std::pair{"A-1", g}, std::pair{"A-2", g}, std::pair{"A'3", g + 1},
                                          std::pair{"A-4", g + 99}})
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id, Status) VALUES ('001', ?, ?, ?, 1)",
                    {QString::fromLatin1(code), QStringLiteral("Old ") + QString::fromLatin1(code), group});
        const QString stock = db.tableName("KVN.STOCK");
        // With both archive tables emptied, the lists can show only the rows written below.
        db.exec("DELETE FROM " + stock);
        db.exec("DELETE FROM " + db.tableName("KVN.STOCK_ADJUSTMENTS"));
        // A-4's group is gone, A-GONE's product is gone: neither is listed.
        for (const auto& [code, figure] : {std::pair{"A-1", QVariant(3)}, std::pair{"A-2", QVariant(QMetaType(QMetaType::Int))},
                                           std::pair{"A'3", QVariant(1)}, std::pair{"A-4", QVariant(1)},
                                           std::pair{"A-GONE", QVariant(1)}})
            db.exec("INSERT INTO " + stock + " (COMPANY, PRODUCT_CODE, Adjustments) VALUES ('001', ?, ?)",
                    {QString::fromLatin1(code), figure});
        const int type = db.scalar("SELECT MIN(ADJUSTMENT_TYPE_ID) FROM " + db.tableName("KVN.Stock_Adjustment_Types")).toInt();
        // The dates are deliberately out of step with the order of writing, January, March,
        // February, so a list in order of writing fails the date checks.
        adjust("A-1", type, 5, "2000-01-02 10:00:00", 1);
        adjust("A-1", 9999, -2, "2000-03-02 10:00:00", 1);  // no such type
        adjust("A-1", type, 1, "2000-02-02 10:00:00", 999); // no such user
        adjust("A'3", type, 1, "2000-02-03 10:00:00", 1);
        // Comes after the last statement, since the rows above were written past the cache.
        modGetRS::ClearRecordsetCache();
    }
    // The time goes into the statement as a literal, so it must be a text every tested back end
    // accepts. The other values are bound, which lets A'3 through without escaping.
    void adjust(const char* code, int type, int qty, const char* at, int user)
    {
        auto& db = m_db->db();
        db.exec("INSERT INTO " + db.tableName("KVN.STOCK_ADJUSTMENTS")
                    + " (COMPANY, PRODUCT_CODE, ADJUSTMENT_TYPE_ID, Adjustment, Comments, Updated_At, Updated_By)"
                      " VALUES ('001', ?, ?, ?, 'archived', '" + QString::fromLatin1(at) + "', ?)",
                {QString::fromLatin1(code), type, qty, user});
    }
    void TearDown() override
    {
        // The window goes first and the database after it; the environment variable belongs to the
        // whole process and would otherwise reach later tests.
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // Returns the result of LoadForm instead of checking it, so a test can also expect a refusal.
    // The window is shown only after a successful load.
    bool open()
    {
        w = new frmStockAdjustmentsArchive;
        const bool ok = w->LoadForm();
        if (ok) {
            w->resize(1200, 700);
            w->show();
            QApplication::processEvents();
        }
        return ok;
    }
    // Takes the text as displayed, so expected figures are written in the grid's format: -2 reads
    // "(2)".
    static QStringList column(const FlexGrid& g, const char* key)
    {
        QStringList out;
        const int c = g.colIndex(QString::fromLatin1(key));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textDisplay(r, c);
        return out;
    }
    // Looks among the data rows only. A failed ASSERT leaves this helper but not the test that
    // called it.
    void choose(const char* code)
    {
        FlexGrid& g = *w->fgList;
        const int r = g.findRow(QString::fromLatin1(code), g.fixedRows(), g.colIndex("Product_Code"), true, true);
        ASSERT_GE(r, g.fixedRows());
        g.setRow(r);
        QApplication::processEvents();
    }
    void clickHeader(FlexGrid& g, const char* key)
    {
        // The signal takes the order by reference, so it needs a variable; what the window writes
        // back is not looked at here.
        int order = FlexGrid::SortGenericAscending;
        emit g.beforeSort(g.colIndex(QString::fromLatin1(key)), order);
    }

    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    ldxtest::ScriptedAnswerer answerer;
    // TearDown deletes the window through this pointer, which is null if none was made.
    QPointer<frmStockAdjustmentsArchive> w;
};

TEST_P(ArchiveTest, ListsArchivedProductsAndTheMovementsOfTheCurrentOne)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(w->windowTitle(), "Stock Movements - Archive");
    // A'3 comes last because its group, ZZ Older, sorts after ZZ Archive; the code decides only
    // within a group.
    EXPECT_EQ(column(*w->fgList, "Product_Code"), (QStringList{"A-1", "A-2", "A'3"}));
    // A-2 was written with a NULL figure.
    EXPECT_EQ(column(*w->fgList, "Adjustments"), (QStringList{"3", "0", "1"})) << "a missing figure reads 0";
    // The first product's movements, newest first; unknown type and user kept, empty.
    EXPECT_EQ(column(*w->fgData, "Adjustment"), (QStringList{"(2)", "1", "5"}));
    // Row 0 is the March movement with type 9999 and row 1 the February one with user 999. Each
    // lacks just the one name, and neither may drop out for it.
    const QStringList types = column(*w->fgData, "Adjustment_Type");
    EXPECT_EQ(types[0], "");
    EXPECT_NE(types[1], "");
    const QStringList users = column(*w->fgData, "QLA_User_Id");
    EXPECT_EQ(users[1].trimmed(), "");
    EXPECT_NE(users[0].trimmed(), "");

    choose("A-2");
    EXPECT_TRUE(column(*w->fgData, "Adjustment").isEmpty()) << "no adjustments: an empty list";
    choose("A'3");
    EXPECT_EQ(column(*w->fgData, "Adjustment"), (QStringList{"1"})) << "an apostrophe in the code";
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(ArchiveTest, GroupSortKeepsTheCodeAndTheDateSortsOldestFirst)
{
    ASSERT_TRUE(open());
    // The list opens ascending by group, so three clicks give descending, ascending, descending.
    // The code turns along with the group.
    const struct {
        const char* sort;
        QStringList codes;
    } clicks[] = {
        {"[Product_Group_Name] Desc, [Product_Code] Desc", {"A'3", "A-2", "A-1"}},
        {"[Product_Group_Name] Asc, [Product_Code] Asc", {"A-1", "A-2", "A'3"}},
        {"[Product_Group_Name] Desc, [Product_Code] Desc", {"A'3", "A-2", "A-1"}},
    };
    for (const auto& c : clicks) {
        clickHeader(*w->fgList, "Product_Group_Name");
        // Compared in lower case, so the spelling of the field names does not matter.
        EXPECT_EQ(w->Products()->Sort().toLower(), QString::fromLatin1(c.sort).toLower());
        EXPECT_EQ(column(*w->fgList, "Product_Code"), c.codes);
    }
    // Only A-1 has several movements, so its list can show an order.
    choose("A-1");
    // 2 goes with newest first and 1, after the click, with oldest first.
    EXPECT_EQ(w->DataGrid()->List()->SortOrder(), 2);
    clickHeader(*w->fgData, "Updated_At");
    EXPECT_EQ(w->Movements()->Sort().toLower(), "[updated_at] asc");
    EXPECT_EQ(column(*w->fgData, "Adjustment"), (QStringList{"5", "1", "(2)"}));
    EXPECT_EQ(w->DataGrid()->List()->SortOrder(), 1);
}

TEST_P(ArchiveTest, EmptyProductListReportsAndDoesNotOpen)
{
    auto& db = m_db->db();
    // The adjustments stay in their table: the product list is drawn from the stock rows, and
    // without those the window refuses to load.
    db.exec("DELETE FROM " + db.tableName("KVN.STOCK"));
    EXPECT_FALSE(open());
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.contains("Unable to display Products list.")) << answerer.asked[0].prompt.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo company's archive with a few adjustments of an older release.
TEST(ArchivePicture, DemoArchiveScreenshot)
{
    QTemporaryDir settings;
    qputenv("LDX_REGISTRY_DIR", settings.path().toLocal8Bit());
    clsPublic pub;
    {
        // At the end of this block the window is destroyed first, then the answerer, then the
        // database, all before the session is cleared.
        coretest::CoreDatabase cdb(ldxtest::Backend::SQLite);
        coretest::setSessionUser(1, 1);
        auto& db = cdb.db();
        const QString products = db.tableName("KVN.Products");
        // A single blank sorts before the product codes, so the first query finds the lowest one.
        // Each later pass takes the next higher code.
        QString code = QStringLiteral(" ");
        for (int n = 0; n < 12; ++n) {
            code = db.scalar("SELECT MIN(Product_Code) FROM " + products + " WHERE Company = '001' AND Product_Code > ?", {code})
                       .toString();
            // MIN over no rows is NULL and reads as an empty text: fewer than twelve products end
            // the loop early.
            if (code.isEmpty())
                break;
            db.exec("INSERT INTO " + db.tableName("KVN.STOCK") + " (COMPANY, PRODUCT_CODE, Adjustments) VALUES ('001', ?, ?)",
                    {code, n % 4 + 1});
            // Writes as many adjustments as the figure above says. For n = 6 that is 3: +2, -3 and
            // +4, dated 7, 14 and 21 March 2004.
            for (int i = 0; i <= n % 4; ++i)
                db.exec("INSERT INTO " + db.tableName("KVN.STOCK_ADJUSTMENTS")
                            + " (COMPANY, PRODUCT_CODE, ADJUSTMENT_TYPE_ID, Adjustment, Comments, Updated_At, Updated_By)"
                              " VALUES ('001', ?, 50, ?, 'Count correction', ?, 1)",
                        {code, (i % 2 ? -1 : 1) * (i + 2), QDateTime(QDate(2004, 3, 1).addDays(7 * i + n), QTime(9, 30))});
        }
        modGetRS::ClearRecordsetCache();
        ldxtest::ScriptedAnswerer answerer;
        frmStockAdjustmentsArchive w;
        // The window lives on the stack, so closing it must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(w.LoadForm());
        w.resize(1000, 640);
        w.show();
        QApplication::processEvents();
        EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows());
        ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("stockenquiry/stock-adjustments-archive.png")), QString());
        EXPECT_TRUE(answerer.asked.empty());
    }
    modSession::ClearSession();
    qunsetenv("LDX_REGISTRY_DIR");
}

} // namespace
