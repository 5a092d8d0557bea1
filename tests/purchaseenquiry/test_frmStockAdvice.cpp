// The stock buying advice on the demo database with products, ledger rows
// and purchase orders of its own, dated from the server's date: the sales
// windows of a yesterday, the ledger rows at the first and last instant of
// each window, the rates and days of stock, the planning cells and the date
// range as the user enters them, the stock position with picking on and
// off, the open order lines and View, the export's grids and title block,
// the opening from a stock quantities window and from the menu, a failed
// refresh, and the picture on the demo's trading history.

#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "FakeWindow.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "purchaseenquiry/frmStockAdvice.h"
#include "purchaseenquiry/modPurchaseEnquiryForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "stockenquiry/frmStockQuantities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

// The overload sits in Qt's own namespace so that GoogleTest finds it by argument-dependent
// lookup. Without it a failed comparison would print a QString as a container of characters
// instead of readable quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using ldxtest::Backend;

// The purchase order window: records the orders it was asked to open.
class PurchaseOrderDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // Both fields are static because the form factory creates the window out of the test's reach.
    // They outlive a single test, so Register resets them and a test has to call it before it
    // reads calls.
    static inline QStringList calls;
    static inline bool answer = true;
    static void Register()
    {
        calls.clear();
        answer = true;
        modForms::RegisterForm(QStringLiteral("frmPurchOrders"), [] { return static_cast<QWidget*>(new PurchaseOrderDouble); });
    }
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // Each call is kept as one string of number, mode and the parent's object name, for example
    // "26000002 1 frmStockAdvice". Without a parent the last part is empty but the blank before it
    // stays.
    Q_INVOKABLE bool OpenExistingOrder(const QString& number, int mode)
    {
        calls << number + u' ' + QString::number(mode) + u' ' + (m_parent ? m_parent->objectName() : QString());
        return answer;
    }

private:
    // The pointer turns null by itself when the parent window is destroyed first, so
    // OpenExistingOrder then records an empty name instead of touching a dead object.
    QPointer<QObject> m_parent;
};

// The open cell editor of a grid (nullptr when none).
QLineEdit* editor(FlexGrid& grid)
{
    // The visibility test matters because a line edit that is hidden but still a child of the
    // viewport would otherwise be taken for the open editor and swallow the keys.
    if (!grid.isEditing())
        return nullptr;
    for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}
// Keys as the user types them: to the grid, then to its editor once open.
void press(FlexGrid& grid, Qt::Key key)
{
    // The receiver is settled before the key is sent, so a Return that closes the editor still
    // goes to the editor. The events processed afterwards let the grid finish any work it queued,
    // before the caller looks at its cells.
    QWidget* target = editor(grid) ? static_cast<QWidget*>(editor(grid)) : &grid;
    QTest::keyClick(target, key);
    QApplication::processEvents();
}
void typeInto(FlexGrid& grid, const QString& keys)
{
    grid.setFocus();
    for (const QChar ch : keys) {
        // The target is looked up again for each character because the first one may open the
        // editor. Of "56" the 5 goes to the grid and the 6 to the editor that the 5 opened.
        // Characters must be Latin-1, as toLatin1 turns others into a null character.
        QWidget* target = editor(grid) ? static_cast<QWidget*>(editor(grid)) : &grid;
        QTest::keyClick(target, ch.toLatin1());
    }
    QApplication::processEvents();
}

// A buying advice whose Load raises the product list's error.
class RefusingAdvice : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // Counts constructions, so that a test can tell a window that was created and then failed to
    // load from one that was never created. It is static and survives between tests, so the test
    // sets it to 0 first.
    static inline int made = 0;
    RefusingAdvice() { ++made; }
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // The error leaves as an exception and not as a return value, so the opener's own error
    // handling is what gets exercised.
    Q_INVOKABLE void Load(const QString&) { throw LdxError(int32_t(0x80040000), QStringLiteral("ZqDropdown"), QStringLiteral("Item not found.")); }

private:
    QPointer<QObject> m_parent;
};

// Each test starts from a database with four products of its own: A-1, A-2 and A-N are goods and
// A-S is a service. A test writes ledger rows and orders first, then calls load or open, since the
// window reads the figures when a product is loaded. It then checks the grids by cell, stock and
// totals, and answerer.asked holds the messages the window raised.
class StockAdviceTest : public ::testing::TestWithParam<Backend> {
protected:
    // The settings directory and the empty form registry come first, so that nothing made later
    // sees what an earlier test left behind. The session user is set only once the database
    // exists.
    void SetUp() override
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        modAppPublic::SetBeepHandler([this] { ++beeps; });
        auto& db = m_db->db();
        // Yesterday is taken from the database server's clock and not from the local one. All
        // sample rows are placed relative to it, so the tests give the same result on whatever day
        // they run.
        y = modDatabase::GetServerDateTime().date().addDays(-1);
        const QString groups = db.tableName("KVN.Product_Groups");
        // One above the highest id in use cannot collide with a group already there, and g + 1 is
        // then free for the service group. An empty table gives a null maximum, which toInt reads
        // as 0, so g would be 1.
        g = db.scalar("SELECT MAX(Product_Group_Id) FROM " + groups).toInt() + 1;
        db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, 'ZZ Goods', 0)", {g});
        db.exec("INSERT INTO " + groups + " (Company, Product_Group_Id, Product_Group_Name, Service) VALUES ('001', ?, 'ZZ Service', 1)", {g + 1});
        // A-N never gets a ledger row in these tests, which makes it the product with no stock
        // position. A-S differs from the others only by its service group, which keeps it out of
        // the advice's product list.
        for (const auto& [code, group] : {std::pair{"A-1", g}, std::pair{"A-2", g}, std::pair{"A-N", g}, std::pair{"A-S", g + 1}})
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id, Status, Issue_Unit_Id) VALUES ('001', ?, ?, ?, 1, 1)",
                    {QString::fromLatin1(code), QStringLiteral("Name ") + QString::fromLatin1(code), group});
        setPicking(true);
    }
    void TearDown() override
    {
        // The window goes first, while the database and session it works on still exist. Deleting
        // a null pointer does nothing, so this also suits tests whose window has already closed
        // itself.
        delete w.data();
        // The handler captures this fixture, so it must be taken out before the fixture dies, or a
        // later beep would write into freed memory.
        modAppPublic::SetBeepHandler({});
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }

    void setPicking(bool on)
    {
        auto& db = m_db->db();
        // Only the stored setting changes. The recordset cache is emptied afterwards so that the
        // next window doesn't work from the old value, and a test that switches picking deletes
        // its window and loads a new one.
        db.exec("UPDATE " + db.tableName("KVN.Application") + " SET Value = ? WHERE Company = '001' AND Property = 'Picking Enabled'",
                {on ? 1 : 0});
        modGetRS::ClearRecordsetCache();
    }
    // A ledger row of company 001: issue (901) or receipt, its stock after it.
    void ledger(const char* product, int type, double out, double stock, const QDateTime& at, int warehouse = 1)
    {
        // Ids count up from 990001 in the order of the calls, whatever time a row carries, and
        // that order decides which row is the latest. The stock is written as given to both the
        // company and the warehouse quantity. It isn't worked out from the quantity issued, so the
        // caller has to keep the two in step where it matters.
        m_db->db().exec("INSERT INTO " + m_db->db().tableName("KVN.Stock_Ledger")
                            + " (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, Movement_Qty_Out,"
                              " Stock_Qty, Stock_Value, WAC, Warehouse_Qty, Warehouse_Value, Updated_At, Updated_By)"
                              " VALUES (?, '001', ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, 1)",
                        {++m_ledgerId, QString::fromLatin1(product), type, warehouse, out, stock, stock, at});
    }
    void order(const QString& number, int status, const QString& account)
    {
        // All orders carry the same date and time, so a listing by newest order can only be told
        // apart by the order number.
        m_db->db().insertRow("KVN.Purch_Orders", {{"Company", "001"}, {"PO_Number", number}, {"Account", account},
                                                  {"PO_Date", QDateTime(y, QTime(9, 30))}, {"PO_Status", status}});
    }
    void line(const QString& number, int id, const char* product, double ordered, double received, int status)
    {
        m_db->db().insertRow("KVN.Purch_Order_Lines", {{"Company", "001"}, {"PO_Number", number}, {"PO_Line_Id", id},
                                                       {"Product_Code", QString::fromLatin1(product)}, {"Ordered_Qty", ordered},
                                                       {"Received_Qty", received}, {"PO_Line_Status", status}});
    }
    // A supplier account of company 001 in accounting.
    QString supplierAccount() const
    {
        auto& db = m_db->db();
        // The key holds the company in its first three characters and the account in the next
        // seven, so the pattern takes accounts of company 001 that begin with 7. MIN gives the
        // same account each time. Only named accounts qualify, because the order list test reads
        // an empty supplier name as an account unknown to accounting. With no match the result is
        // empty.
        return db.scalar("SELECT MIN(SUBSTR(G01_DBKey, 4, 7)) FROM " + db.tableName("VOLMAR.KRTG01")
                         + " WHERE G01_DBKey LIKE '0017%' AND Account_Name IS NOT NULL")
            .toString();
    }

    frmStockAdvice& open()
    {
        // The fixture follows only one window, so an earlier one must be deleted or closed before
        // this is called again.
        w = new frmStockAdvice;
        // This has to be an EXPECT, since an ASSERT returns without a value and can't be used in a
        // function that returns a reference.
        EXPECT_TRUE(w->LoadForm());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    frmStockAdvice& load(const QString& product)
    {
        open().Load(product);
        QApplication::processEvents();
        return *w;
    }
    // Grid 1 is the sales grid and grid 2 the date range. In the sales grid columns 1 and 2 are
    // last year's total and rate, 3 and 4 this year's or the plan's, 5 the days the available
    // stock lasts and 6 the days the projected stock lasts.
    QString cell(int grid, int row, int col) const { return w->fgData[size_t(grid)]->textMatrix(row, col); }
    QString stock(const char* key) const
    {
        const FlexGrid& s = *w->fgData[frmStockAdvice::StockGrid];
        // The figures are in the last row, below two header rows. Looking the column up by its key
        // keeps the tests independent of its position and of whether it is hidden.
        return s.textMatrix(s.rows() - 1, s.colIndex(QString::fromLatin1(key)));
    }
    // The sales grid's totals of last year and this year, row by row.
    QStringList totals() const
    {
        QStringList out;
        // Rows 2 to 4 are the last 7, 28 and 91 days, and rows 5 and 6 the next 28 and 91. In the
        // last two, column 3 holds the user's plan, so a fresh load gives texts such as "16/" with
        // nothing after the slash.
        for (int r = 2; r <= 6; ++r)
            out << cell(1, r, 1) + u'/' + cell(1, r, 3);
        return out;
    }
    void chooseFrom(const QDate& d)
    {
        // The button comes first because opening the calendar is what sets its limits. The choice
        // is then made by emitting the calendar's own signal, which spares the test from finding a
        // day on the screen. The cancel flag is there only because the signal takes one.
        w->FromDateButton();
        bool cancel = false;
        emit w->c1dFromDate->CalendarDateChosen(d, cancel);
        QApplication::processEvents();
    }
    void chooseTo(const QDate& d)
    {
        w->ToDateButton();
        bool cancel = false;
        emit w->c1dToDate->CalendarDateChosen(d, cancel);
        QApplication::processEvents();
    }

    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    ldxtest::ScriptedAnswerer answerer;
    // It turns null when the window destroys itself on closing, and tests check exactly that to
    // see that the window is gone.
    QPointer<frmStockAdvice> w;
    QDate y;
    int g = 0;
    int beeps = 0;
    int m_ledgerId = 990000;
};

QDateTime at(const QDate& d, int h, int m, int s) { return QDateTime(d, QTime(h, m, s)); }

TEST(StockAdviceWindows, AreAPureFunctionOfYesterday)
{
    // The year-ago dates are written out by hand. The leap day 29 February 2024 must fall back to
    // 28 February 2023, 1 March 2025 has windows that reach over a leap day only in the earlier
    // year, and 3 January 2024 has a last week that crosses the new year.
    const struct {
        QDate y, y1;
    } cases[] = {{QDate(2026, 12, 16), QDate(2025, 12, 16)},
                 {QDate(2024, 2, 29), QDate(2023, 2, 28)},
                 {QDate(2025, 3, 1), QDate(2024, 3, 1)},
                 {QDate(2024, 1, 3), QDate(2023, 1, 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y.toString(Qt::ISODate).toStdString());
        const auto win = frmStockAdvice::SalesWindows(c.y);
        // The first five windows belong to last year and the other three to this year, both ends
        // included. For 16 December 2026 the first runs from 10 to 16 December 2025, and the
        // fourth from 17 December 2025 to 13 January 2026.
        const std::pair<QDate, QDate> expected[] = {
            {c.y1.addDays(-6), c.y1},           {c.y1.addDays(-27), c.y1},          {c.y1.addDays(-90), c.y1},
            {c.y1.addDays(1), c.y1.addDays(28)}, {c.y1.addDays(1), c.y1.addDays(91)}, {c.y.addDays(-6), c.y},
            {c.y.addDays(-27), c.y},             {c.y.addDays(-90), c.y}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(win[size_t(i)].first, expected[i].first) << i;
            EXPECT_EQ(win[size_t(i)].last, expected[i].second) << i;
            static constexpr int lengths[] = {7, 28, 91, 28, 91, 7, 28, 91};
            EXPECT_EQ(win[size_t(i)].first.daysTo(win[size_t(i)].last) + 1, lengths[i]);
        }
    }
}

TEST(StockAdviceFigures, DaysAndTotalsRoundHalvesToEven)
{
    // 25 / 10 is 2.5 and goes down to 2, while 35 / 10 is 3.5 and goes up to 4, as each half goes
    // to the even neighbour. The last two cases give 1e14 days in size, which is too large to show
    // and leaves the cell empty.
    const struct {
        double quantity, rate;
        const char* days;
    } days[] = {{30, 2.0, "15"}, {25, 10, "2"}, {35, 10, "4"}, {0, 3, "0"}, {-25, 10, "-2"}, {1e12, 0.01, ""}, {-1e12, 0.01, ""}};
    for (const auto& c : days)
        EXPECT_EQ(frmStockAdvice::DaysText(c.quantity, c.rate), QString::fromLatin1(c.days)) << c.quantity << '/' << c.rate;
    // A null sum counts as 0. Totals are also tried as decimal text, where "12.5000" must give 12
    // by the same rule as a number.
    const std::pair<QVariant, const char*> totals[] = {
        {QVariant(), "0"}, {2.5, "2"}, {3.5, "4"}, {QStringLiteral("12.5000"), "12"}, {QStringLiteral("7.0000"), "7"}};
    for (const auto& [total, text] : totals)
        EXPECT_EQ(frmStockAdvice::WholeText(total), QString::fromLatin1(text)) << total.toString().toStdString();
}

TEST_P(StockAdviceTest, LedgerRowsCountInTheirWindowsToTheLastInstant)
{
    const QDate y1 = y.addYears(-1);
    // The issues in the windows are powers of two, so a wrong total shows which row was wrongly
    // counted or missed. This year gives 1 + 2 = 3, then 3 + 4 = 7, then 7 + 8 = 15. Last year
    // gives 32 for the three windows behind it, 16 for the next 28 days and 16 + 64 = 80 for the
    // next 91.
    ledger("A-1", 50, 0, 100, at(y1.addDays(-200), 8, 0, 0));
    ledger("A-1", 901, 1, 99, at(y, 23, 59, 59));           // this year: 7, 28, 91
    ledger("A-1", 901, 2, 97, at(y.addDays(-6), 0, 0, 0));  // this year: 7, 28, 91
    ledger("A-1", 901, 4, 93, at(y.addDays(-7), 23, 59, 59)); // this year: 28, 91
    ledger("A-1", 901, 8, 85, at(y.addDays(-90), 0, 0, 0)); // this year: 91
    ledger("A-1", 901, 500, 85, at(y.addDays(1), 0, 0, 0)); // today: none
    ledger("A-1", 901, 16, 69, at(y1.addDays(1), 0, 0, 0)); // last year: Next 28, Next 91
    ledger("A-1", 901, 32, 37, at(y1, 23, 59, 59));         // last year: 7, 28, 91
    ledger("A-1", 901, 64, 37, at(y1.addDays(91), 23, 59, 59)); // last year: Next 91
    // This row is written last, so its stock of 30 is the position the days are worked out from,
    // although the row dated today carries a later time and a stock of 85. Its 1000 must not show
    // up in a total, because the type isn't an issue.
    ledger("A-1", 50, 1000, 30, at(y, 12, 0, 0));            // no issue
    ledger("A-2", 901, 128, 5, at(y, 12, 0, 0));             // another product
    load("A-1");
    ASSERT_TRUE(answerer.asked.empty()) << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(totals(), (QStringList{"32/3", "32/7", "32/15", "16/", "80/"}));
    EXPECT_EQ(cell(1, 2, 0), "Last 7");
    EXPECT_EQ(cell(1, 6, 0), "Next 91");
    // 3 / 7, 7 / 28, 15 / 91; the stock of 30 at those rates.
    EXPECT_EQ(cell(1, 2, 4), "0.43");
    EXPECT_EQ(cell(1, 3, 4), "0.25");
    EXPECT_EQ(cell(1, 4, 4), "0.16");
    EXPECT_EQ(cell(1, 3, 5), "120");
    // The days come from the exact rate and not from the one shown: 30 / (15 / 91) is 182, whereas
    // 30 / 0.16 would give about 188.
    EXPECT_EQ(cell(1, 4, 5), "182");
    // Last year's rates are 32 / 7 = 4.57 and 16 / 28 = 0.57.
    EXPECT_EQ(cell(1, 2, 2), "4.57");
    EXPECT_EQ(cell(1, 5, 2), "0.57");
    EXPECT_EQ(cell(1, 5, 4), "") << "no plan typed yet";
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->cmdView->isEnabled());
}

TEST_P(StockAdviceTest, AProductWithoutSalesShowsZeroTotalsAndNoDays)
{
    ledger("A-2", 50, 0, 30, at(y.addDays(-3), 8, 0, 0));
    load("A-2");
    EXPECT_EQ(totals(), (QStringList{"0/0", "0/0", "0/0", "0/", "0/"}));
    // Without sales the rate is a plain "0", and the days stay empty because there is no rate to
    // divide by.
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(cell(1, r, 2), "0");
        EXPECT_EQ(cell(1, r, 4), "0");
        EXPECT_EQ(cell(1, r, 5), "");
        EXPECT_EQ(cell(1, r, 6), "");
    }
}

TEST_P(StockAdviceTest, PlanningCellsTakeDigitsAndGiveRatesAndDays)
{
    // Available 30 (stock 40, 10 in picking is not in the fixture: 30 on the
    // latest row), projected 30 + 12 on an authorised order.
    ledger("A-1", 50, 0, 40, at(y.addDays(-3), 8, 0, 0));
    ledger("A-1", 901, 10, 30, at(y.addDays(-2), 8, 0, 0));
    const QString account = supplierAccount();
    order("26000001", 10, account);
    line("26000001", 1, "A-1", 12, 0, 201);
    load("A-1");
    FlexGrid& s = *w->fgData[frmStockAdvice::SalesGrid];
    s.select(frmStockAdvice::Next28Row, 3);
    // The plan is a total for the whole window. 56 over 28 days is 2.00 a day, so the available 30
    // lasts 15 days and the projected 42 lasts 21.
    typeInto(s, QStringLiteral("56"));
    press(s, Qt::Key_Return);
    EXPECT_EQ(cell(1, 5, 3), "56");
    EXPECT_EQ(cell(1, 5, 4), "2.00");
    EXPECT_EQ(cell(1, 5, 5), "15");
    EXPECT_EQ(cell(1, 5, 6), "21");
    EXPECT_EQ(s.row(), frmStockAdvice::Next91Row) << "Enter moves to Next 91";
    EXPECT_FALSE(s.isEditing());

    // Letters beep and are dropped; Enter returns to Next 28.
    typeInto(s, QStringLiteral("9a1"));
    // The one beep belongs to the letter. The two digits stand in the editor as 91 and reach the
    // cell only with Enter, giving 91 / 91 = 1.00 a day.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(s.editText(), "91");
    press(s, Qt::Key_Return);
    EXPECT_EQ(cell(1, 6, 3), "91");
    EXPECT_EQ(cell(1, 6, 4), "1.00");
    EXPECT_EQ(cell(1, 6, 5), "30");
    EXPECT_EQ(s.row(), frmStockAdvice::Next28Row);

    // A pasted text with a letter is refused and keeps the editor.
    s.editCell();
    ASSERT_TRUE(s.isEditing());
    // Setting the text directly goes round the filter on single keys, so this reaches the check
    // made when the entry is committed. The cell must keep its earlier 56 while the editor stays
    // open.
    s.setEditText(QStringLiteral("5x"));
    press(s, Qt::Key_Return);
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Quantity is invalid.")) << answerer.asked[0].prompt.toStdString();
    EXPECT_TRUE(s.isEditing());
    EXPECT_EQ(cell(1, 5, 3), "56");
    s.setEditText(QString());
    press(s, Qt::Key_Escape);
    EXPECT_FALSE(s.isEditing());

    // Delete empties the cell and its three neighbours.
    s.select(frmStockAdvice::Next91Row, 3);
    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Delete);
    EXPECT_EQ(cell(1, 6, 3) + cell(1, 6, 4) + cell(1, 6, 5) + cell(1, 6, 6), "");
    EXPECT_EQ(cell(1, 6, 1), "0") << "last year's figures stay";

    // Other cells stay out of reach; Tab goes from Next 28 down to Next 91.
    s.select(frmStockAdvice::Next28Row, 3);
    // Only column 3 of the two Next rows can be the current cell. A move to row 3 or to column 4
    // is undone, even when it comes from code.
    s.setRow(3);
    EXPECT_EQ(s.row(), frmStockAdvice::Next28Row);
    s.setCol(4);
    EXPECT_EQ(s.col(), 3);
    QTest::keyClick(&s, Qt::Key_Tab);
    EXPECT_EQ(s.row(), frmStockAdvice::Next91Row);
    EXPECT_EQ(s.col(), 3);

    // A new load empties the plans.
    w->zqddProduct->SetGridFromValue(QStringLiteral("A-2"), 2);
    w->zqddProduct->SetGridFromValue(QStringLiteral("A-1"), 2);
    EXPECT_EQ(cell(1, 5, 3) + cell(1, 5, 4), "");
}

TEST_P(StockAdviceTest, EmptyAvailableCountsAsNoStock)
{
    // A-N has an order line but no ledger row. Its stock, available and projected cells are
    // therefore empty, even though 7 are on order.
    order("26000001", 10, supplierAccount());
    line("26000001", 1, "A-N", 7, 0, 201);
    load("A-N");
    EXPECT_EQ(stock("Stock_Qty"), "");
    EXPECT_EQ(stock("Available_Qty"), "");
    EXPECT_EQ(stock("Potential_Qty"), "");
    EXPECT_EQ(modDatabase::BlankToCurrency(stock("Qty_On_Order")).toDouble(), 7);
    FlexGrid& s = *w->fgData[frmStockAdvice::SalesGrid];
    s.select(frmStockAdvice::Next28Row, 3);
    typeInto(s, QStringLiteral("28"));
    press(s, Qt::Key_Return);
    EXPECT_EQ(cell(1, 5, 4), "1.00");
    // The days are "0" and not empty, because there is a rate of 28 / 28 = 1.00 and the empty
    // stock counts as nothing. The days are empty only where the rate itself is missing or shows
    // as zero.
    EXPECT_EQ(cell(1, 5, 5), "0");
    EXPECT_EQ(cell(1, 5, 6), "0");
}

TEST_P(StockAdviceTest, DateRangeRunsFromToYesterdayAndFollowsTheProduct)
{
    ledger("A-1", 50, 0, 40, at(y.addDays(-400), 8, 0, 0));
    ledger("A-1", 901, 1, 39, at(y.addDays(-100), 0, 0, 0));
    ledger("A-2", 50, 0, 100, at(y.addDays(-400), 8, 0, 0));
    // Twenty issues of 5 make 100 sold, one each day back to 19 days before yesterday. The stock
    // falls from 95 to 0 in the order of writing, so the last row written holds 0 although it has
    // the oldest date, and that 0 is the stock the advice uses.
    for (int i = 0; i < 20; ++i)
        ledger("A-2", 901, 5, 100 - 5 * (i + 1), at(y.addDays(-i), 12, 0, 0));
    load("A-1");
    FlexGrid& r = *w->fgData[frmStockAdvice::RangeGrid];
    EXPECT_EQ(cell(2, 1, 0), "0");
    EXPECT_EQ(r.col(), frmStockAdvice::FromCol);
    r.setCol(frmStockAdvice::ToCol);
    EXPECT_EQ(r.col(), frmStockAdvice::FromCol) << "no To before a From";

    // The From calendar opens on yesterday and offers nothing later.
    w->FromDateButton();
    EXPECT_EQ(w->c1dFromDate->Value().toDate(), y);
    EXPECT_EQ(w->c1dFromDate->MaxDate().toDate(), y);
    w->c1dFromDate->CloseUp();
    // Both ends count, so 364 days back to yesterday makes a range of 365 days.
    chooseFrom(y.addDays(-364));
    EXPECT_EQ(w->RangeDate(frmStockAdvice::FromCol), y.addDays(-364));
    EXPECT_EQ(r.col(), frmStockAdvice::ToCol) << "To is next";
    EXPECT_EQ(cell(2, 1, 0), "0") << "nothing computed without a To";
    w->ToDateButton();
    EXPECT_EQ(w->c1dToDate->MinDate().toDate(), y.addDays(-364));
    EXPECT_EQ(w->c1dToDate->MaxDate().toDate(), y);
    w->c1dToDate->CloseUp();
    chooseTo(y);
    EXPECT_EQ(cell(2, 1, 0), "365");
    EXPECT_EQ(cell(2, 1, 3), "1");
    // One sale in 365 days is about 0.003 a day and shows as 0.00. The days are left out, since
    // the 39 in stock would otherwise last a misleading 14235 days.
    EXPECT_EQ(cell(2, 1, 4), "0.00");
    EXPECT_EQ(cell(2, 1, 5) + cell(2, 1, 6), "") << "a rate shown as 0.00 gives no days";
    // With a To the From calendar ends there.
    w->FromDateButton();
    EXPECT_EQ(w->c1dFromDate->MaxDate().toDate(), y);
    w->c1dFromDate->CloseUp();

    // The user's next product keeps the range and recomputes it: 100 in 20 days.
    w->zqddProduct->SetGridFromValue(QStringLiteral("A-2"), 2);
    QApplication::processEvents();
    EXPECT_EQ(w->RangeDate(frmStockAdvice::FromCol), y.addDays(-364));
    EXPECT_EQ(cell(2, 1, 3), "100");
    // 100 / 365 is 0.274. The rate is above zero this time, so the days are worked out, and a
    // stock of 0 gives "0".
    EXPECT_EQ(cell(2, 1, 4), "0.27");
    EXPECT_EQ(cell(2, 1, 5), "0") << "the 0 in stock lasts no day";

    // One day without sales.
    chooseFrom(y.addDays(-30));
    chooseTo(y.addDays(-30));
    EXPECT_EQ(cell(2, 1, 0), "1");
    EXPECT_EQ(cell(2, 1, 3), "0");
    EXPECT_EQ(cell(2, 1, 4), "0.00");
    EXPECT_EQ(cell(2, 1, 5), "");
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockAdviceTest, DateRangeFailureIsReportedAsTheListsAre)
{
    ledger("A-1", 50, 0, 40, at(y.addDays(-10), 8, 0, 0));
    load("A-1");
    chooseFrom(y.addDays(-5));
    // The table disappears only after From is set, as choosing To is what runs the query. It gets
    // its name back before the checks, so a failed ASSERT doesn't leave the database without it.
    m_db->db().execDdl("ALTER TABLE " + m_db->db().tableName("KVN.Stock_Ledger") + " RENAME TO Stock_Ledger_Gone");
    chooseTo(y);
    m_db->db().execDdl("ALTER TABLE " + m_db->db().tableName("KVN.Stock_Ledger_Gone") + " RENAME TO Stock_Ledger");
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Stock Buying Advice list."))
        << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer popped";
}

TEST_P(StockAdviceTest, OpenOrdersListOpenLinesOfCountedOrdersNewestFirst)
{
    const QString account = supplierAccount();
    ASSERT_FALSE(account.isEmpty());
    // Orders with status 10, 20 and 100 are listed, while those with 0 or a negative status are
    // not, even though their lines are open. The last order has an account that accounting doesn't
    // know.
    const struct {
        const char* number;
        int status;
        bool knownAccount;
    } orders[] = {{"25000009", 10, true}, {"26000002", 20, true}, {"26000010", 100, true}, {"26000003", 0, true},
                  {"26000004", -10, true}, {"26000005", -100, true}, {"26000006", 10, false}};
    for (const auto& o : orders)
        order(QString::fromLatin1(o.number), o.status, o.knownAccount ? account : QStringLiteral("2999999"));
    line("25000009", 1, "A-1", 10, 4, 201); // part received: 6 to come
    line("25000009", 2, "A-1", 3, 0, 201);  // a second line of the order
    // These three lines differ from the open ones only in their status. Of the statuses used here
    // only 201 counts as open, so a 9 in the result would mean that a line slipped through.
    line("25000009", 3, "A-1", 9, 0, 200);
    line("25000009", 4, "A-1", 9, 0, 202);
    line("25000009", 5, "A-1", 9, 0, 20);
    line("25000009", 6, "A-2", 9, 0, 201);
    line("26000002", 1, "A-1", 5, 0, 201);  // lapsed order
    line("26000010", 1, "A-1", 7, 0, 201);  // completed order
    for (const char* n : {"26000003", "26000004", "26000005"})
        line(QString::fromLatin1(n), 1, "A-1", 9, 0, 201);
    line("26000006", 1, "A-1", 2, 0, 201);  // account gone from accounting
    load("A-1");
    ASSERT_TRUE(answerer.asked.empty()) << answerer.asked[0].prompt.toStdString();
    const FlexGrid& o = *w->fgData[frmStockAdvice::OrdersGrid];
    QStringList rows;
    // Each row becomes one text of formatted order number and quantity still to come, with a dash
    // if the supplier's name is empty. An order with an unknown account must stay in the list and
    // not be lost with its name.
    for (int r = 1; r < o.rows(); ++r)
        rows << o.textMatrix(r, o.colIndex("PO_No")) + u' '
                    + QString::number(modDatabase::BlankToCurrency(o.textMatrix(r, o.colIndex("Qty_Os"))).toDouble())
                    + (o.textMatrix(r, o.colIndex("Account_Name")).isEmpty() ? QStringLiteral(" -") : QString());
    std::sort(rows.begin() + 3, rows.end()); // the two lines of one order come in any order
    EXPECT_EQ(rows, (QStringList{"26-000010 7", "26-000006 2 -", "26-000002 5", "25-000009 3", "25-000009 6"}));
    EXPECT_EQ(o.textMatrix(0, o.colIndex("PO_No")), "Order No.");
    EXPECT_EQ(o.textMatrix(0, o.colIndex("Account_Name")), "Supplier");
    EXPECT_TRUE(o.colHidden(o.colIndex("PO_Number")));
    // A current row above the first data row means that nothing is selected.
    EXPECT_LT(o.row(), o.fixedRows()) << "no order chosen";
    EXPECT_EQ(stock("Qty_On_Order").isEmpty(), false);
    // The sum is 6 + 3 + 2 = 11 from the two orders with status 10. The 5 of the lapsed order and
    // the 7 of the completed one are listed but not counted as on order.
    EXPECT_EQ(modDatabase::BlankToCurrency(stock("Qty_On_Order")).toDouble(), 11) << "PO o/s counts authorised orders only";
}

TEST_P(StockAdviceTest, ViewOpensTheOrderReadOnlyOnceTheMouseChoseARow)
{
    PurchaseOrderDouble::Register();
    const QString account = supplierAccount();
    order("26000002", 10, account);
    order("25000007", 10, account);
    line("26000002", 1, "A-1", 5, 0, 201);
    line("25000007", 1, "A-1", 5, 0, 201);
    load("A-1");
    FlexGrid& o = *w->fgData[frmStockAdvice::OrdersGrid];
    ASSERT_EQ(o.rows(), 3);
    EXPECT_FALSE(w->cmdView->isEnabled());
    // The header does nothing; a data row chosen by the mouse enables View.
    const auto centre = [&](int row) {
        // The model has no header row, so grid row 1 is model row 0.
        return o.visualRect(o.model()->index(row - 1, o.colIndex("Account_Name"))).center();
    };
    QTest::mouseDClick(o.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(centre(1).x(), 5));
    EXPECT_TRUE(PurchaseOrderDouble::calls.isEmpty()) << "the header opens nothing";
    EXPECT_FALSE(w->cmdView->isEnabled());
    o.setRow(2);
    EXPECT_FALSE(w->cmdView->isEnabled()) << "a move by code is no choice";
    QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_TRUE(w->cmdView->isEnabled());
    w->cmdView->click();
    // The order is opened with its plain number, not the form with a dash that the list shows. The
    // mode is 1 and the advice is the parent.
    EXPECT_EQ(PurchaseOrderDouble::calls, (QStringList{"26000002 1 frmStockAdvice"}));
    EXPECT_TRUE(w->isEnabled()) << "the advice stays enabled";
    // A double click opens the order directly, without the View button.
    QTest::mouseDClick(o.viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(PurchaseOrderDouble::calls.value(1), "25000007 1 frmStockAdvice");
    // A reload disables View again.
    w->zqddProduct->SetGridFromValue(QStringLiteral("A-2"), 2);
    EXPECT_FALSE(w->cmdView->isEnabled());
    // The doubles are top-level windows that no parent deletes, so the test removes them here. The
    // loop runs over a copy of the list, which makes deleting during it possible.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<PurchaseOrderDouble*>(top))
            delete top;
}

TEST_P(StockAdviceTest, StockPositionTakesTheLatestRowAndThePickingSwitch)
{
    ledger("A-1", 50, 0, 12, at(y, 8, 0, 0), 1);
    // The position is the company total of the latest row, 20, and not the sum of 12 and 20 over
    // the warehouses. With 4 ordered and 1 received, 3 are to come and the projected stock is 23.
    ledger("A-1", 50, 0, 20, at(y, 9, 0, 0), 2); // the company total of two warehouses
    ledger("A-2", 901, 5, -3, at(y, 9, 0, 0), 1);
    order("26000001", 10, supplierAccount());
    line("26000001", 1, "A-1", 4, 1, 201);
    for (bool picking : {true, false}) {
        SCOPED_TRACE(picking);
        setPicking(picking);
        load("A-1");
        const FlexGrid& s = *w->fgData[frmStockAdvice::StockGrid];
        EXPECT_EQ(modDatabase::BlankToCurrency(stock("Stock_Qty")).toDouble(), 20);
        EXPECT_EQ(modDatabase::BlankToCurrency(stock("Available_Qty")).toDouble(), 20);
        EXPECT_EQ(modDatabase::BlankToCurrency(stock("Potential_Qty")).toDouble(), 23);
        EXPECT_EQ(s.colHidden(s.colIndex("In_Picking")), !picking);
        // Without picking the two columns are only hidden. They keep their places and values, so
        // Potential_Qty stays column 4, but the letters in the visible headings close up from A to
        // C.
        EXPECT_EQ(s.colHidden(s.colIndex("Available_Qty")), !picking);
        EXPECT_EQ(s.colIndex("Stock_Qty"), 0);
        EXPECT_EQ(s.colIndex("Potential_Qty"), 4);
        EXPECT_EQ(s.textMatrix(0, 0), "In Stock\r\n(A)   ");
        EXPECT_EQ(s.textMatrix(1, 3), picking ? "PO o/s\r\n(D)   " : "PO o/s\r\n(B)   ");
        EXPECT_EQ(s.textMatrix(0, 4), picking ? "Projected\r\n(E = C + D)" : "Projected\r\n(C = A + B)");
        EXPECT_EQ(s.textMatrix(0, 2), "Available\r\n(C = A - B)");
        // The next pass needs a new window to pick up the changed switch, and the fixture can hold
        // only one.
        delete w.data();
    }
    load("A-2");
    EXPECT_EQ(modDatabase::BlankToCurrency(stock("Stock_Qty")).toDouble(), -3) << "negative stock as it is";
    EXPECT_EQ(modDatabase::BlankToCurrency(stock("Potential_Qty")).toDouble(), -3);
    EXPECT_EQ(stock("Qty_On_Order"), "");
}

TEST_P(StockAdviceTest, ExportHandsThreeOrFourGridsUnderFiveTitleLines)
{
    ledger("A-1", 50, 0, 40, at(y.addDays(-10), 8, 0, 0));
    load("A-1");
    const auto names = [&] {
        QStringList out;
        // Each grid is put through the same sheet planning as an export, so the names are those
        // the sheets would get. The date range joins only once it has both dates, and then stands
        // before the orders.
        for (FlexGrid* grid : w->ExportGrids()) {
            const ExcelSheetPlan plan = PlanExcelSheet(grid->snapshot(), MergeInfoOf(*grid), ExcelExportOptions{}, false);
            out << plan.name;
        }
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Stock Quantities", "Sales and Projections", "Open Purchase Orders"}));
    chooseFrom(y.addDays(-6));
    chooseTo(y);
    EXPECT_EQ(names(), (QStringList{"Stock Quantities", "Sales and Projections", "From Date - To Date", "Open Purchase Orders"}));
    const std::vector<QStringList> titles = w->ExportTitles();
    // This is an ASSERT because the lines below index the titles directly and would read past the
    // end of a shorter list.
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0].value(0), "Stock Buying Advice");
    EXPECT_EQ(titles[1].value(0), "");
    EXPECT_EQ(titles[2].value(0), "Product: A-1 - Name A-1");
    EXPECT_TRUE(titles[4].value(0).startsWith("Created on ")) << titles[4].value(0).toStdString();
    // The sheet of the stock position leaves the hidden columns out and keeps its two header rows.
    setPicking(false);
    delete w.data();
    load("A-1");
    FlexGrid* first = w->ExportGrids().front();
    ExcelExportOptions options;
    options.Titles = w->ExportTitles();
    const ExcelSheetPlan plan = PlanExcelSheet(first->snapshot(), MergeInfoOf(*first), options, false);
    // Five columns less the two that are hidden without picking leave three.
    EXPECT_EQ(plan.cols.size(), 3u);
    EXPECT_EQ(plan.gridTop, 6);
    EXPECT_EQ(plan.fixedRows, 2);
}

TEST_P(StockAdviceTest, OpensFromTheStockQuantitiesAndTellsThemOnClose)
{
    // SetUp emptied the registry, so the real form has to be registered before NewPopup can create
    // it by name.
    modPurchaseEnquiryForms::RegisterPurchaseEnquiryForms();
    ldxtest::FakeWindow quantities(QStringLiteral("frmStockQuantities"));
    quantities.show();
    QWidget* popup = modPopups::NewPopup(QStringLiteral("frmStockAdvice"), &quantities);
    ASSERT_NE(popup, nullptr);
    // Handing the pop-up to the fixture lets TearDown delete it if an ASSERT ends the test early.
    w = qobject_cast<frmStockAdvice*>(popup);
    ASSERT_NE(w.data(), nullptr);
    popup->setProperty("blnEnquiry", true);
    ASSERT_TRUE(modPopups::LoadPopup(popup, {QStringLiteral("A-1")}));
    modPopups::ShowPopup(popup);
    QApplication::processEvents();
    // The opener is locked while the advice is open and released when it closes. That differs from
    // View, which leaves the advice enabled beside the order.
    EXPECT_FALSE(quantities.isEnabled());
    EXPECT_TRUE(w->blnEnquiry());
    EXPECT_EQ(w->zqddProduct->BoundValue().toString(), "A-1");
    EXPECT_FALSE(w->picData->isVisible());
    const FlexGrid& s = *w->fgData[frmStockAdvice::SalesGrid];
    EXPECT_EQ(s.row(), frmStockAdvice::Next28Row);
    EXPECT_EQ(s.col(), 3);
    // The focus may lie on the grid itself or on a child such as its viewport, and both count.
    EXPECT_TRUE(w->focusWidget() == &s || s.isAncestorOf(w->focusWidget())) << "the Next 28 cell has the focus";
    w->cmdClose->click();
    QApplication::processEvents();
    EXPECT_EQ(w.data(), nullptr) << "closing ends the window";
    EXPECT_TRUE(quantities.isEnabled());
    EXPECT_EQ(quantities.texts(), (std::vector<QString>{QString()}));
    EXPECT_EQ(quantities.hidden.size(), 1u);

    // A code the list lacks (a service) raises the list's error and loads nothing.
    popup = modPopups::NewPopup(QStringLiteral("frmStockAdvice"), &quantities);
    // LoadPopup is expected to throw, so this pointer is how the test learns that the window was
    // destroyed on the way out.
    QPointer<QWidget> guard(popup);
    try {
        modPopups::LoadPopup(popup, {QStringLiteral("A-S")});
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.description(), "Item not found.");
    }
    EXPECT_TRUE(guard.isNull()) << "the pop-up is gone";
    EXPECT_EQ(quantities.PopupForm(), nullptr);
}

TEST_P(StockAdviceTest, TheStockQuantitiesReportAnAdviceThatCannotLoad)
{
    RefusingAdvice::made = 0;
    // This takes the advice's name in the registry, so the real stock quantities window creates
    // the refusing one when its button is clicked.
    modForms::RegisterForm(QStringLiteral("frmStockAdvice"), [] { return static_cast<QWidget*>(new RefusingAdvice); });
    ledger("A-1", 50, 0, 5, at(y, 8, 0, 0));
    QPointer<frmStockQuantities> q = new frmStockQuantities;
    ASSERT_TRUE(q->LoadForm());
    q->resize(1400, 700);
    q->show();
    QApplication::processEvents();
    ASSERT_TRUE(q->cmdProjections()->isEnabled());
    q->fgData->setRow(q->fgData->fixedRows());
    q->cmdProjections()->click();
    QApplication::processEvents();
    // The count shows that the advice was created before it failed. The thrown error must then
    // appear as exactly one message, and the opener must be usable again with no pop-up left
    // attached.
    EXPECT_EQ(RefusingAdvice::made, 1);
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Item not found.")) << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(q->PopupForm(), nullptr) << "the advice is gone";
    EXPECT_TRUE(q->isEnabled());
    delete q.data();
}

TEST_P(StockAdviceTest, FromTheMenuTheCurtainStaysUntilAProductIsChosen)
{
    ledger("A-1", 50, 0, 40, at(y.addDays(-10), 8, 0, 0));
    // No product is loaded here, unlike in load, so the curtain still covers the grids and there
    // is nothing to view or export.
    auto& a = open();
    EXPECT_TRUE(a.picData->isVisible());
    EXPECT_FALSE(a.cmdView->isEnabled());
    EXPECT_FALSE(a.cmdExport->isEnabled());
    EXPECT_EQ(a.windowTitle(), "Stock Buying Advice");
    EXPECT_EQ(a.size(), QSize(515, 556));
    EXPECT_TRUE(a.focusWidget() == a.zqddProduct || a.zqddProduct->isAncestorOf(a.focusWidget()));
    a.zqddProduct->SetGridFromValue(QStringLiteral("A-1"), 2);
    QApplication::processEvents();
    EXPECT_FALSE(a.picData->isVisible());
    EXPECT_TRUE(a.cmdExport->isEnabled());
    // The unit follows from the product, as SetUp gave each one issue unit 1.
    EXPECT_EQ(a.zqddIssueUnit->BoundValue().toInt(), 1);
    a.close();
    QApplication::processEvents();
    EXPECT_EQ(w.data(), nullptr) << "the shared window is released";
}

TEST_P(StockAdviceTest, AFailedRefreshKeepsTheCurtain)
{
    // The refresh needs this view for the quantities on order, so without it the load fails
    // halfway. The curtain must then stay, or the user would see grids that are only partly
    // filled.
    m_db->db().execDdl(QStringLiteral("DROP VIEW ") + m_db->db().tableName("KVN.Stock_On_Order"));
    load("A-1");
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Stock Buying Advice list."))
        << answerer.asked[0].prompt.toStdString();
    EXPECT_TRUE(w->picData->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each TEST_P above runs once for every backend in the list, with the backend in the test's name.
// The plain TESTs run once.
INSTANTIATE_TEST_SUITE_P(Db, StockAdviceTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The demo company: a product with sales, its range over the last 91 days
// and planning figures typed in.
TEST(StockAdvicePicture, DemoProductScreenshot)
{
    coretest::DemoPictureSession session;
    auto& db = session.db().db();
    const QDate y = modDatabase::GetServerDateTime().date().addDays(-1);
    // Takes the product with the most issue rows in the last 91 days among those with a quantity
    // on order, so that both the sales and the orders grid have something to show. Equal counts
    // are settled by the lower code, which keeps the choice the same from run to run.
    const QString product = db.scalar("SELECT L.Product_Code FROM " + db.tableName("KVN.Stock_Ledger") + " L INNER JOIN "
                                          + db.tableName("KVN.Stock_On_Order")
                                          + " O ON O.Company = L.Company AND O.Product_Code = L.Product_Code"
                                            " WHERE L.Company = '001' AND L.Adjustment_Type_Id = 901 AND L.Updated_At >= ?"
                                            " GROUP BY L.Product_Code ORDER BY COUNT(*) DESC, L.Product_Code",
                                      {QDateTime(y.addDays(-90), QTime(0, 0))})
                                  .toString();
    ASSERT_FALSE(product.isEmpty()) << "the demo sells products on order";
    QPointer<frmStockAdvice> w = new frmStockAdvice;
    ASSERT_TRUE(w->LoadForm());
    w->show();
    w->Load(product);
    QApplication::processEvents();
    w->FromDateButton();
    bool cancel = false;
    emit w->c1dFromDate->CalendarDateChosen(y.addDays(-90), cancel);
    w->ToDateButton();
    emit w->c1dToDate->CalendarDateChosen(y, cancel);
    FlexGrid& s = *w->fgData[frmStockAdvice::SalesGrid];
    for (const auto& [row, text] : {std::pair{frmStockAdvice::Next28Row, "120"}, std::pair{frmStockAdvice::Next91Row, "400"}}) {
        // The cell is selected anew for each figure because Enter moves the selection to the other
        // planning row. The plans give 120 / 28 = 4.29 and 400 / 91 = 4.40 a day.
        s.select(row, 3);
        typeInto(s, QString::fromLatin1(text));
        press(s, Qt::Key_Return);
    }
    s.select(frmStockAdvice::Next28Row, 3);
    QApplication::processEvents();
    // A message during the steps above would mean that a figure failed to load, so this is checked
    // before the picture is saved.
    EXPECT_TRUE(session.answerer.asked.empty());
    EXPECT_FALSE(w->fgData[frmStockAdvice::SalesGrid]->textMatrix(5, 4).isEmpty());
    EXPECT_NE(w->fgData[frmStockAdvice::RangeGrid]->textMatrix(1, 0), "0");
    EXPECT_GT(w->fgData[frmStockAdvice::OrdersGrid]->rows(), 1);
    // An empty result means the picture was saved, and any other text is shown as the reason in
    // the failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("purchaseenquiry/stock-buying-advice.png")), "");
    delete w.data();
}

} // namespace

#include "test_frmStockAdvice.moc"
