// The stock ledger of a product on the demo database with a product of its
// own moved through two warehouses: opening, the date ranges of Load, the
// header figures and warehouse totals, the columns with and without stock
// values, the display rewrite, sorting, View, Add and the return from the
// stock movement window, export, closing and the menu.

#include "FakeWindow.h"
#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"
#include "ZipMember.h"

#include "HistoryGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "stockenquiry/frmStockLedger.h"
#include "stockenquiry/modStockEnquiryForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

namespace {

// Each test runs once per database backend against a database built in SetUp with its own products
// and movements. A test opens the window through open(), or creates it directly when something
// must be set on it first, then reads the grid through ids() and shown(). The window is reached
// only through `w`, which turns null once the window has deleted itself.
class StockLedgerTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        // Points the settings at a temporary directory, before any window is made, so that a run
        // neither reads nor leaves settings elsewhere. TearDown removes the variable again.
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        const int group = db.scalar("SELECT MIN(Product_Group_Id) FROM " + db.tableName("KVN.Product_Groups")
                                    + " WHERE Company = '001' AND Service = 0").toInt();
        const QString houses = db.tableName("KVN.Warehouses");
        // The lowest and highest warehouse ids serve as the two warehouses. The tests need them to
        // differ, so company 001 must have at least two.
        w1 = db.scalar("SELECT MIN(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        w2 = db.scalar("SELECT MAX(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        // ZZL-A carries the movements, ZZL-B has none, ZZL-I has status 2 for the Add test, and
        // ZZ'L puts an apostrophe into the code. The codes are bound as parameters, so the
        // apostrophe needs no escaping here.
        for (const auto& [code, status] : {std::pair{"ZZL-A", 1}, std::pair{"ZZL-B", 1}, std::pair{"ZZL-I", 2},
                                           std::pair{"ZZ'L", 1}})
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id, Status) VALUES ('001', ?, ?, ?, ?)",
                    {QString::fromLatin1(code), QStringLiteral("Ledger ") + QString::fromLatin1(code), group, status});
        // Taken from the server because the window's default range is checked against the server's
        // date, which can differ from the local one.
        today = modDatabase::GetServerDateTime().date();
        // The two sides of the default range's lower edge: 92 days back at 23:59:59 is one second
        // too early, 91 days back at 00:00:00 is the first moment inside.
        const QString t92 = today.addDays(-92).toString("yyyy-MM-dd") + " 23:59:59";
        const QString t91 = today.addDays(-91).toString("yyyy-MM-dd") + " 00:00:00";
        const QString t0 = today.toString("yyyy-MM-dd") + " 00:00:00";
        // The balances are typed in, not calculated. stockQty and stockValue cover the whole
        // product, whQty and whValue only the row's warehouse: the transfer of 8 leaves the stock
        // at 8 in both of its rows, while w1 goes to 0 and w2 to 8. Several tests rely on the
        // exact times and ids, so a changed row means changed expectations.
        const struct {
            int id, type;
            const char* code;
            QString at;
            int wh, other, in, out, valueIn, valueOut, stockQty, stockValue, whQty, whValue;
            const char *order, *voucher;
        } rows[] = {
            {980101, 10, "ZZL-A", "2000-11-30 23:59:59", w1, 0, 10, 0, 100, 0, 10, 100, 10, 100, "01-000001", ""},
            {980102, 901, "ZZL-A", "2000-12-01 00:00:00", w1, 0, 0, 2, 0, 20, 8, 80, 8, 80, "01-000002-01", ""},
            {980103, 40, "ZZL-A", "2001-03-02 23:59:59", w1, w2, 0, 8, 0, 80, 8, 80, 0, 0, "", ""},
            {980104, 40, "ZZL-A", "2001-03-02 23:59:59", w2, w1, 8, 0, 80, 0, 8, 80, 8, 80, "", ""},
            {980105, 90, "ZZL-A", "2001-03-03 00:00:00", w2, 0, 1, 0, 0, 0, 9, 80, 9, 80, "", "000125"},
            {980106, 50, "ZZL-A", t92, w2, 0, 1, 0, 10, 0, 10, 90, 10, 90, "", "000011"},
            {980107, 60, "ZZL-A", t91, w2, 0, 0, 1, 0, 0, 9, 90, 9, 90, "", "000012"},
            {980108, 50, "ZZL-A", t0, w2, 0, 1, 0, 10, 0, 9, 90, 9, 90, "", "000013"},
            {980109, 50, "ZZ'L", t0, w1, 0, 3, 0, 30, 0, 3, 30, 3, 30, "", "000014"},
        };
        for (const auto& r : rows)
            insertRow(r.id, r.type, r.code, r.at, r.wh, r.other, r.in, r.out, r.valueIn, r.valueOut, r.stockQty, r.stockValue,
                      r.whQty, r.whValue, r.order, r.voucher);
        // The rows were written directly to the database, so recordsets cached before this point
        // must not answer for it.
        modGetRS::ClearRecordsetCache();
    }
    // Writes one movement for company 001 with an average cost of 10. The parameters run quantity
    // in, quantity out, value in, value out, while the column list pairs quantity and value per
    // side, so the binding list below reorders them. An `other` of 0 and an empty order or voucher
    // are stored as NULL.
    void insertRow(int id, int type, const char* code, const QString& at, int wh, int other, int in, int out, int valueIn,
                   int valueOut, int stockQty, int stockValue, int whQty, int whValue, const char* order, const char* voucher)
    {
        auto& db = m_db->db();
        // The null keeps its string type, so the parameter is bound as a text column's NULL.
        const auto textOrNull = [](const char* t) { return *t ? QVariant(QString::fromUtf8(t)) : QVariant(QMetaType(QMetaType::QString)); };
        // The time is put into the statement as a literal instead of being bound, so `at` has to
        // be a plain "yyyy-MM-dd hh:mm:ss" text.
        db.exec("INSERT INTO " + db.tableName("KVN.Stock_Ledger")
                    + " (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, Other_Warehouse_Id,"
                      " Movement_Qty_In, Movement_Value_In, Movement_Qty_Out, Movement_Value_Out, Stock_Qty, Stock_Value,"
                      " WAC, Warehouse_Qty, Warehouse_Value, Order_Number, Voucher_Number, Comments, Updated_At, Updated_By)"
                      " VALUES (?, '001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 10, ?, ?, ?, ?, 'ledger', '"
                    + at + "', 1)",
                {id, QString::fromLatin1(code), type, wh, other ? QVariant(other) : QVariant(QMetaType(QMetaType::Int)), in,
                 valueIn, out, valueOut, stockQty, stockValue, whQty, whValue, textOrNull(order), textOrNull(voucher)});
    }
    // The window goes first, while the database and the session it uses still exist. If it has
    // already closed itself, `w` is null and the delete does nothing.
    void TearDown() override
    {
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // The opener is set before LoadForm, and the window is really shown, since the isVisible
    // checks fail on a window that is not. LoadForm is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    frmStockLedger& open(QObject* parent = nullptr)
    {
        w = new frmStockLedger;
        if (parent)
            w->setParentForm(parent);
        EXPECT_TRUE(w->LoadForm());
        w->resize(1400, 700);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // The ledger ids from top to bottom as the grid holds them, without the header rows, so one
    // comparison checks both the selection and the order.
    QList<int> ids() const
    {
        QList<int> out;
        const int c = w->fgData->colIndex(QStringLiteral("Stock_Ledger_Id"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c).toInt();
        return out;
    }
    // The text a cell displays, after formatting. The row is found by its ledger id, so the checks
    // do not depend on the sort order.
    QString shown(int id, const char* key) const
    {
        const int row = w->fgData->findRow(QString::number(id), w->fgData->fixedRows(),
                                           w->fgData->colIndex(QStringLiteral("Stock_Ledger_Id")));
        return w->fgData->textDisplay(row, w->fgData->colIndex(QString::fromLatin1(key)));
    }
    // Statements that read the ledger (the totals and the movements) since the last mark.
    int ledgerReads() const
    {
        // Counts over the whole trace and then subtracts the mark. A line with either text counts
        // once, so one Load is expected to add 2: one for the totals and one for the movements.
        int n = 0;
        for (const QString& line : m_db->traceLines())
            n += line.contains("Other_Warehouse_Name") || line.contains("clsStockLedger.GetStock") ? 1 : 0;
        return n - m_mark;
    }
    void mark()
    {
        // Must be zeroed first because ledgerReads() subtracts it. With 4 reads in the trace and
        // an old mark of 2, the new mark would otherwise become 2, and the next count would start
        // at 2 instead of 0.
        m_mark = 0;
        m_mark = ledgerReads();
    }
    QString warehouseName(int id) const
    {
        return m_db->db().scalar("SELECT Warehouse_Name FROM " + m_db->db().tableName("KVN.Warehouses")
                                 + " WHERE Company = '001' AND Warehouse_Id = ?", {id}).toString();
    }

    // Declared first and so destroyed last: the directory outlives the other members.
    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    // Collects the prompts raised during a test; an empty `asked` means that the user was not
    // interrupted.
    ldxtest::ScriptedAnswerer answerer;
    QPointer<frmStockLedger> w;
    int w1 = 0, w2 = 0, m_mark = 0;
    QDate today;
};

// Before the first load the window shows picData in place of the totals. No mark is set, so the
// count of 0 covers everything since the database was created.
TEST_P(StockLedgerTest, OpeningQueriesNothingAndDisablesTheButtons)
{
    open();
    EXPECT_FALSE(w->cmdRefresh()->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    EXPECT_TRUE(w->picData->isVisible());
    EXPECT_FALSE(w->fgTotals->isVisible());
    EXPECT_TRUE(w->chkMoveDate->isChecked());
    EXPECT_EQ(w->c1MoveTo->Value().toDateTime().date(), today);
    EXPECT_EQ(w->c1MoveFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(ledgerReads(), 0);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockLedgerTest, LoadListsTheRangeEndingWithTheDate)
{
    // For 2001-03-02 the range starts on 2000-12-01. Row 980101, one second before that midnight,
    // and row 980105, at the midnight after the last day, are both left out. The two transfer rows
    // share one time, and the higher id comes first.
    const struct {
        const char* name;
        QDate asAt;
        QList<int> expected;
    } cases[] = {
        {"no date: the server's date", QDate(), {980108, 980107}},
        {"date 0: the server's date", QDate(1899, 12, 30), {980108, 980107}},
        {"as at: 91 days before it up to its end, not the midnight after", QDate(2001, 3, 2), {980104, 980103, 980102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with a new window, so no dates are carried over from the case before.
        // In the first round there is nothing to delete.
        delete w.data();
        open();
        mark();
        ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), c.asAt));
        EXPECT_EQ(ids(), c.expected);
        EXPECT_EQ(ledgerReads(), 2) << "the totals and the movements, once";
        EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("Search complete, %1 record(s) found.").arg(c.expected.size()));
        EXPECT_FALSE(w->picData->isVisible());
        EXPECT_TRUE(w->fgTotals->isVisible());
        mark();
    }
    // Unticked: every movement of the product.
    w->chkMoveDate->setChecked(false);
    EXPECT_FALSE(w->c1MoveFrom->isEnabled());
    ASSERT_TRUE(w->Refresh());
    EXPECT_EQ(ids(), (QList<int>{980108, 980107, 980106, 980105, 980104, 980103, 980102, 980101}));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockLedgerTest, DatesFollowEachOtherAndWaitForRefresh)
{
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), QDate(2001, 3, 2)));
    const QList<int> before = ids();
    // The loaded range ends on 2001-03-02, so a From of 1 April lies past it and pulls To along.
    // The next step relies on that: To then goes back to 1 February, before the new From.
    w->c1MoveFrom->setValue(QDateTime(QDate(2001, 4, 1), QTime(0, 0)));
    EXPECT_EQ(w->c1MoveTo->Value().toDateTime().date(), QDate(2001, 4, 1)) << "To moves up to From";
    w->c1MoveTo->setValue(QDateTime(QDate(2001, 2, 1), QTime(0, 0)));
    EXPECT_EQ(w->c1MoveFrom->Value().toDateTime().date(), QDate(2001, 2, 1)) << "From moves down to To";
    w->chkMoveDate->setChecked(false);
    EXPECT_EQ(ids(), before) << "nothing until Refresh";
}

TEST_P(StockLedgerTest, FiguresAndWarehousesByLatestQuantity)
{
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    // The header figures are those of the newest movement, 980108: quantity 9, value 90 and
    // average cost 10.
    EXPECT_EQ(Money::fromVariant(w->zqnoQuantity->Value()).toDouble(), 9);
    EXPECT_EQ(Money::fromVariant(w->zqnoValue->Value()).toDouble(), 90);
    EXPECT_EQ(Money::fromVariant(w->zqnoWAC->Value()).toDouble(), 10);
    FlexGrid& t = *w->fgTotals;
    // One header row and two warehouses, with the 9 of w2 above the 0 of w1. The figures are the
    // warehouse balances of each warehouse's newest row, 980108 and 980103.
    ASSERT_EQ(t.rows(), 3);
    EXPECT_EQ(t.textDisplay(1, 0), warehouseName(w2));
    EXPECT_EQ(t.textDisplay(1, 1), "9");
    EXPECT_EQ(t.textDisplay(1, 2), "90.00");
    EXPECT_EQ(t.textDisplay(2, 0), warehouseName(w1));
    EXPECT_EQ(t.textDisplay(2, 1), "0") << "a warehouse emptied is listed with 0";
    EXPECT_EQ(t.textMatrix(0, 2), "Value");
    // Both sides are compared as text, so a product without an issue unit matches an empty
    // dropdown.
    EXPECT_EQ(w->zqddIssueUnit->BoundValue().toString(),
              m_db->db().scalar("SELECT Issue_Unit_Id FROM " + m_db->db().tableName("KVN.Products")
                                + " WHERE Company = '001' AND Product_Code = 'ZZL-A'").toString());

    // A product without rows: no totals, the figures cleared.
    w->zqddProduct->setBoundValue(QStringLiteral("ZZL-B"));
    // Two of the eight movements fall into the default range, and they stay listed although the
    // product field already shows another code.
    EXPECT_EQ(ids().size(), 8 - 6) << "a change by code loads nothing";
    ASSERT_TRUE(w->Refresh());
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_EQ(t.rows(), 1);
    // Null and not 0: a product without movements has no figures, which differs from a stock that
    // has run down to nothing.
    EXPECT_TRUE(w->zqnoQuantity->ValueIsNull());
    EXPECT_TRUE(w->zqnoValue->ValueIsNull());
    EXPECT_TRUE(w->zqnoWAC->ValueIsNull());
    // View on the empty list does nothing.
    EXPECT_TRUE(w->cmdView()->isEnabled());
    w->RowActionRequested();
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockLedgerTest, ColumnsGroupsAndTheirValues)
{
    auto& db = m_db->db();
    // The two renamed types exercise both sides of the display rewrite: "Stock sale" is cut to
    // "Sale", while "Sales count" has the word at its start and stays whole. The cache is cleared
    // afterwards so that the window reads the new names.
    db.exec("UPDATE " + db.tableName("KVN.Stock_Adjustment_Types") + " SET Adjustment_Type_0 = 'Stock sale' WHERE Adjustment_Type_Id = 901");
    db.exec("UPDATE " + db.tableName("KVN.Stock_Adjustment_Types") + " SET Adjustment_Type_0 = 'Sales count' WHERE Adjustment_Type_Id = 60");
    modGetRS::ClearRecordsetCache();
    open();
    // Unticked before Load, because the cells checked below include movements from 2000 and 2001;
    // a Load without a date has to leave the box as it is.
    w->chkMoveDate->setChecked(false);
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    FlexGrid& g = *w->fgData;
    const char* order[] = {"Updated_At", "Adjustment_Type", "Movement_Qty_In", "Movement_Qty_Out", "Stock_Qty",
                           "Movement_Value_In", "Movement_Value_Out", "Stock_Value", "WAC", "Warehouse_Name",
                           "Other_Warehouse_Name", "Order_Number", "Voucher_Number", "Del_Note_Number", "QLA_User_Id", "Comments"};
    // The first 16 columns are checked by position. Case is ignored, so the test does not depend
    // on how a backend spells the column names.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g.colKey(i).toLower(), QString::fromLatin1(order[i]).toLower()) << i;
    // There are two header rows: row 0 holds the caption of a group and row 1 that of the single
    // column, as in "Quantity" above "Plus".
    EXPECT_EQ(g.textMatrix(0, 2), "Quantity");
    EXPECT_EQ(g.textMatrix(1, 2), "Plus");
    EXPECT_EQ(g.textMatrix(0, 5), "Value EUR");
    EXPECT_EQ(g.textMatrix(0, 8), "Ave. Cost");
    EXPECT_EQ(g.textMatrix(0, 9), "Warehouse");
    EXPECT_EQ(g.textMatrix(1, 10), "Other");
    EXPECT_TRUE(g.colHidden(g.colIndex("Adjustment_Type_Id")));
    EXPECT_EQ(g.textMatrix(0, g.colIndex("Adjustment_Type_Id")), QString());

    // A zero value is shown only if its side has a quantity. Row 980105 takes in 1 piece worth 0
    // and shows "0.00" under in, but nothing under out, where its quantity is 0 as well.
    const struct {
        int id;
        const char* key;
        const char* expected;
    } cells[] = {
        {980102, "Adjustment_Type", "Sale"},          // "Sale" after the first character
        {980107, "Adjustment_Type", "Sales count"},   // only at the start: unchanged
        {980102, "Movement_Qty_In", ""},              // a zero quantity empty
        {980102, "Movement_Qty_Out", "2"},
        {980102, "Movement_Value_In", ""},            // zero on the empty side
        {980102, "Movement_Value_Out", "20.00"},
        {980105, "Movement_Value_In", "0.00"},        // zero with a quantity on its side
        {980105, "Movement_Value_Out", ""},
        {980107, "Movement_Value_Out", "0.00"},
        {980101, "WAC", "10.0000"},
        {980104, "Other_Warehouse_Name", ""},
    };
    for (const auto& c : cells) {
        QString expected = QString::fromUtf8(c.expected);
        // The warehouse name comes from the demo data and is known only at run time, so the
        // table's empty text is replaced here. The row is the receiving half of the transfer, so
        // its other warehouse is w1.
        if (c.id == 980104 && QByteArray(c.key) == "Other_Warehouse_Name")
            expected = warehouseName(w1);
        EXPECT_EQ(shown(c.id, c.key), expected) << c.id << ' ' << c.key;
    }
}

TEST_P(StockLedgerTest, WithoutStockValuesNoValueAnywhere)
{
    // Switched off before the window is opened, because the column layout checked here depends on
    // it.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Application")
                    + " SET Value = 0 WHERE Company = '001' AND Property = 'Stock Values Enabled'");
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    FlexGrid& g = *w->fgData;
    for (const char* key : {"Movement_Value_In", "Movement_Value_Out", "Stock_Value", "WAC"})
        EXPECT_TRUE(g.colHidden(g.colIndex(key))) << key;
    // The date, the type and three quantities take positions 0 to 4. With stock values shown, the
    // warehouse stands at 9, after the four value columns.
    EXPECT_EQ(g.colIndex("Warehouse_Name"), 5) << "the warehouses follow the quantities";
    // Goes through the hidden columns too: a value caption must not remain even on a column nobody
    // sees.
    for (int c = 0; c < g.cols(); ++c)
        EXPECT_FALSE(g.textMatrix(0, c).startsWith("Value")) << c;
    EXPECT_TRUE(w->fgTotals->colHidden(2));
    EXPECT_FALSE(w->zqnoValue->isVisible());
    EXPECT_FALSE(w->zqnoWAC->isVisible());
    EXPECT_FALSE(w->lblValue->isVisible());
}

TEST_P(StockLedgerTest, DateHeaderSortsOldestFirstThenNewest)
{
    open();
    w->chkMoveDate->setChecked(false);
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    // Sort order 2 is newest first and 1 is oldest first. The list starts at 2, so the first click
    // on the date header turns it to 1.
    EXPECT_EQ(w->ListGrid()->SortCol(), 0);
    EXPECT_EQ(w->ListGrid()->SortOrder(), 2);
    EXPECT_EQ(ids().first(), 980108);
    for (const int expected : {1, 2, 1}) {
        int order = FlexGrid::SortGenericAscending;
        // Stands for a click on the header. The order is passed by reference, and the window sets
        // it to 0 to stop the grid's own sort, having sorted the list itself.
        emit w->fgData->beforeSort(w->fgData->colIndex("Updated_At"), order);
        EXPECT_EQ(order, 0) << "the grid's own sort cancelled";
        EXPECT_EQ(w->ListGrid()->SortOrder(), expected);
        EXPECT_EQ(ids().first(), expected == 1 ? 980101 : 980108);
    }
    // No mark is set in this test, so the 2 reads are those of the Load, and the three sorts added
    // none.
    EXPECT_EQ(ledgerReads(), 2) << "sorted in memory";
}

TEST_P(StockLedgerTest, AddOnlyForActiveProductsOfWritableWindows)
{
    // The rest of the test depends on this: SetUp has cleared the registered forms, so the first
    // window is loaded while the stock movement window does not exist.
    EXPECT_FALSE(modForms::IsFormAvailable("frmStockMovement"));
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    EXPECT_FALSE(w->cmdAdd->isEnabled()) << "no stock movement window yet";
    ldxtest::RegisterFakeWindow(QStringLiteral("frmStockMovement"));
    const struct {
        const char* name;
        const char* product;
        bool enquiry, enabled;
        int userType = 1;
    } cases[] = {
        {"active", "ZZL-A", false, true},
        {"inactive", "ZZL-I", false, false},
        {"read-only window", "ZZL-A", true, false},
        {"a user without right 8", "ZZL-A", false, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete w.data();
        coretest::setSessionUser(1, c.userType);
        // Created without open() because the read-only flag has to be set before Load. The session
        // user is likewise switched before the window is made, since the user's rights can turn it
        // read-only.
        w = new frmStockLedger;
        w->setBlnEnquiry(c.enquiry);
        ASSERT_TRUE(w->Load(QString::fromLatin1(c.product), {}));
        EXPECT_EQ(w->blnEnquiry(), c.enquiry || c.userType == 3) << "kept as the opener set it, or made read-only";
        EXPECT_EQ(w->cmdAdd->isEnabled(), c.enabled);
    }
    coretest::setSessionUser(1, 1);
}

TEST_P(StockLedgerTest, AddedMovementRequeriesTheLastRefreshAndReachesTheOpener)
{
    // The stock movement window, loaded with a product and closed by the test with a voucher number.
    const auto movements = ldxtest::RegisterFakeWindow(QStringLiteral("frmStockMovement"));
    // Lives on the stack and must outlast the ledger, which calls it back on closing.
    ldxtest::FakeWindow opener; // an opener of the ledger: records what the ledger hands back
    w = new frmStockLedger;
    w->setParentForm(&opener);
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), QDate(2001, 3, 2)));
    w->show();
    ASSERT_TRUE(w->cmdAdd->isEnabled());
    w->cmdAdd->click();
    // Exactly one load with the product code as its only argument; the fake leaves out arguments
    // that are not set.
    EXPECT_EQ(movements->loads, std::vector<QVariantList>{QVariantList{"ZZL-A"}});
    auto* popup = qobject_cast<ldxtest::FakeWindow*>(w->PopupForm());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ParentForm(), w.data());
    EXPECT_FALSE(w->isEnabled());

    // Meanwhile: the fields change, a movement is saved.
    w->chkMoveDate->setChecked(false);
    // Dated 1 March, inside the loaded range, yet expected above the rows of 2 March: its id is
    // the highest. Its stock quantity of 13 is what the header must show afterwards.
    insertRow(980110, 50, "ZZL-A", "2001-03-01 10:00:00", w1, 0, 4, 0, 40, 0, 13, 130, 4, 40, "", "000017");
    mark();
    // The opener is told while the pop-up still exists; only then is the pop-up deleted.
    modPopups::PopupClosed(popup, QStringLiteral("000017"));
    delete popup;
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->PopupForm(), nullptr);
    EXPECT_EQ(ids(), (QList<int>{980110, 980104, 980103, 980102})) << "the dates of the last Refresh";
    EXPECT_EQ(Money::fromVariant(w->zqnoQuantity->Value()).toDouble(), 13);
    // The 9 of w2 comes from movements later than the listed range, where its last balance is 8.
    // The totals therefore do not follow the dates, unlike the list.
    EXPECT_EQ(w->fgTotals->textDisplay(1, 1), "9");
    EXPECT_EQ(w->fgTotals->textDisplay(2, 1), "4") << "the totals read again";
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 4 record(s) found.");
    EXPECT_EQ(w->NewRowId(), "000017");

    // A pop-up closed without a save re-reads nothing.
    mark();
    // Called without an id, as after a cancelled pop-up. The number saved earlier must survive it,
    // because the opener still receives "000017" when the ledger closes.
    w->PopupHidden();
    EXPECT_EQ(ledgerReads(), 0);

    ASSERT_TRUE(modForms::CloseForm(w));
    QApplication::processEvents();
    ASSERT_EQ(opener.hidden.size(), 1);
    EXPECT_EQ(opener.hidden[0].toString(), "000017");
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockLedgerTest, ClosingWithoutAMovementCallsTheOpenerWithNothing)
{
    ldxtest::FakeWindow opener;
    w = new frmStockLedger;
    w->setParentForm(&opener);
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), {}));
    w->show();
    // The window deletes itself on closing, which takes effect once the events are processed. The
    // opener is called exactly once, with an invalid value because nothing was added.
    w->cmdClose->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(opener.hidden.size(), 1);
    EXPECT_FALSE(opener.hidden[0].isValid());
}

TEST_P(StockLedgerTest, ProductCodeWithAnApostropheAndOneTheListLacks)
{
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZ'L"), {}));
    EXPECT_EQ(ids(), QList<int>{980109});
    EXPECT_TRUE(answerer.asked.empty());
    mark();
    // An unknown code fails with a single message before the ledger is read, and the product
    // chosen before stays selected.
    EXPECT_FALSE(w->Load(QStringLiteral("NO-SUCH"), {}));
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.contains("Item not found.")) << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(ledgerReads(), 0);
    EXPECT_EQ(w->zqddProduct->BoundValue().toString(), "ZZ'L") << "nothing chosen";
}

TEST_P(StockLedgerTest, ExportHasTheDateLineOnlyWhileTicked)
{
    open();
    ASSERT_TRUE(w->Load(QStringLiteral("ZZL-A"), QDate(2001, 3, 2)));
    QString opened;
    // Takes the file path in place of opening the workbook; true reports it as opened. The
    // callback holds a reference to the local `opened`, so it is removed again before the test
    // ends.
    SetWorkbookOpener([&](const QString& f) {
        opened = f;
        return true;
    });
    // Each call exports anew, reads the shared strings out of the workbook, which is a zip file,
    // and deletes it.
    const auto strings = [&] {
        EXPECT_TRUE(w->Export());
        const QString s = ldxtest::ZipMember(opened, "xl/sharedStrings.xml");
        QFile::remove(opened);
        return s;
    };
    const QString ticked = strings();
    EXPECT_TRUE(ticked.contains("Stock Ledger"));
    EXPECT_TRUE(ticked.contains("Product ZZL-A - Ledger ZZL-A"));
    EXPECT_TRUE(ticked.contains("Movement Date: " + w->c1MoveFrom->Text() + " to " + w->c1MoveTo->Text()));
    EXPECT_EQ(w->ExportTitles().size(), 7u);
    // No Refresh follows: the titles go by the box at the time of the export, not by the last
    // query. Unticking drops two entries, from 7 to 5.
    w->chkMoveDate->setChecked(false);
    const QString unticked = strings();
    SetWorkbookOpener({});
    EXPECT_FALSE(unticked.contains("Movement Date"));
    EXPECT_EQ(w->ExportTitles().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Db, StockLedgerTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo product with the most kinds of movement (receipts, sales, a
// return, a transfer) in two warehouses, all its movements listed.
TEST(StockLedgerPicture, DemoProductScreenshot)
{
    coretest::DemoPictureSession session;
    // Ties are broken by the number of movements and then by the code, so the same data always
    // yields the same product.
    const QString code =
        session.db().db().scalar("SELECT Product_Code FROM " + session.db().db().tableName("KVN.Stock_Ledger")
                       + " WHERE Company = '001' GROUP BY Product_Code HAVING COUNT(DISTINCT Warehouse_Id) > 1"
                         " ORDER BY COUNT(DISTINCT Adjustment_Type_Id) DESC, COUNT(*) DESC, Product_Code")
            .toString();
    ASSERT_FALSE(code.isEmpty());
    frmStockLedger w;
    // The window is on the stack here, so closing it must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.LoadForm());
    w.resize(1500, 640);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.Load(code, {}));
    w.chkMoveDate->setChecked(false);
    ASSERT_TRUE(w.Refresh());
    // More than the two header rows plus two movements, and in the totals a header plus at least
    // two warehouses.
    EXPECT_GT(w.fgData->rows(), 4);
    EXPECT_GT(w.fgTotals->rows(), 2);
    QApplication::processEvents();
    // An empty result means the picture was saved; otherwise the text appears in the failure
    // message.
    ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("stockenquiry/stock-ledger.png")), QString());
    EXPECT_TRUE(session.answerer.asked.empty());
}

} // namespace

