// The stock movement enquiry on the demo database with a few movements of
// its own in 2001: the criteria and the rows they find, the hidden columns
// and captions, header sorting, the display rewrite, View, the export's
// title block, the trace, an empty company and the menu registration.

#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "ScriptedAnswerer.h"
#include "ZipMember.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "HistoryGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modGetRS.h"
#include "services/modDatabase.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsPublic.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "stockenquiry/frmStockEnquiry.h"
#include "stockenquiry/modStockEnquiryForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

// Googletest finds PrintTo by argument-dependent lookup, so the overload has to live in the
// namespace of QStringList. The two macros open and close that namespace when Qt is built with one
// and expand to nothing otherwise. A failed comparison then prints a readable list such as {a, b}.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

// A document window of the test: records what it was asked to open.
class DocumentDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // One list for all instances, so calls on different windows stand in the order they were made.
    // It outlives a test; a test that reads it has to clear it first.
    static inline QStringList calls;
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // The two overloads differ in parameter count, which lets a call by name through the
    // meta-object pick one. The recorded text shows which one ran: name, number, sub and mode
    // here, and no sub in the shorter form.
    Q_INVOKABLE bool OpenExistingOrder(const QString& number, int sub, int mode)
    {
        calls << objectName() + u' ' + number + u' ' + QString::number(sub) + u' ' + QString::number(mode);
        return true;
    }
    // The purchase order window's form.
    Q_INVOKABLE bool OpenExistingOrder(const QString& number, int mode)
    {
        calls << objectName() + u' ' + number + u' ' + QString::number(mode);
        return true;
    }
    Q_INVOKABLE bool OpenExistingReturn(const QString& number, int mode, bool hide)
    {
        calls << objectName() + u' ' + number + u' ' + QString::number(mode) + (hide ? " hidden" : "");
        return true;
    }

private:
    // A QPointer turns null when the parent window is destroyed, so the double never holds a
    // dangling pointer.
    QPointer<QObject> m_parent;
};

// Each test runs once per database backend on a fixture of its own: SetUp creates the database and
// adds the rows, open() creates the window, and the helpers read the grid back by ledger id.
class StockEnquiryTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        // The form registry is global, so registrations left by an earlier test are dropped before
        // this one starts.
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        const QString groups = db.tableName("KVN.Product_Groups");
        // g1 is the lowest non-service group of the company and g2 the next one above it, so the
        // test depends on no fixed ids but needs two such groups. A missing group would come back
        // as 0.
        g1 = db.scalar("SELECT MIN(Product_Group_Id) FROM " + groups + " WHERE Company = '001' AND Service = 0").toInt();
        g2 = db.scalar("SELECT MIN(Product_Group_Id) FROM " + groups + " WHERE Company = '001' AND Service = 0 AND Product_Group_Id > ?",
                       {g1}).toInt();
        const QString houses = db.tableName("KVN.Warehouses");
        w1 = db.scalar("SELECT MIN(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        w2 = db.scalar("SELECT MAX(Warehouse_Id) FROM " + houses + " WHERE Company = '001'").toInt();
        // Two products go into g1 and one into g2. The ledger rows below also use ZZK-GONE, which
        // is deliberately not inserted, to get a movement without a product.
        for (const auto& [code, group] : {std::pair{"ZZK-A", g1}, std::pair{"ZZK-B", g1}, std::pair{"ZZK-C", g2}})
            db.exec("INSERT INTO " + db.tableName("KVN.Products")
                        + " (Company, Product_Code, Product_Name, Product_Group_Id) VALUES ('001', ?, ?, ?)",
                    {QString::fromLatin1(code), QStringLiteral("Kit ") + QString::fromLatin1(code), group});
        // The times probe the edges of the range 1 to 2 March 2001. 980001 lies on the first
        // midnight and 980002 on the last second, both inside; 980006 on the next midnight and
        // 980007 one second before the start are outside. An empty text is stored as null, and
        // other is a flag for a second warehouse, not an id. Changing a row changes the expected
        // lists of several tests.
        const struct {
            int id, type;
            const char *code, *at, *order, *voucher, *note;
            int in, out, other;
        } rows[] = {
            {980001, 10, "ZZK-A", "2001-03-01 00:00:00", "01-000001", "000123", "O'Brien-ä", 5, 0, 0},
            {980002, 901, "ZZK-B", "2001-03-02 23:59:59", "01-000002-01", "000124", "", 0, 2, 0},
            {980003, 90, "ZZK-C", "2001-03-02 12:00:00", "", "000125", "", 1, 0, 0},
            {980004, 50, "ZZK-A", "2001-03-02 13:00:00", "", "", "", 3, 0, 0},
            {980005, 40, "ZZK-GONE", "2001-03-01 10:00:00", "", "", "", 4, 0, 1},
            {980006, 50, "ZZK-A", "2001-03-03 00:00:00", "", "", "", 1, 0, 0},
            {980007, 50, "ZZK-A", "2001-02-28 23:59:59", "", "", "", 1, 0, 0},
        };
        for (const auto& r : rows) {
            // The null carries the string type, so the bound parameter stays typed. The text is
            // read as UTF-8 because one delivery note holds an umlaut.
            const auto textOrNull = [](const char* t) { return *t ? QVariant(QString::fromUtf8(t)) : QVariant(QMetaType(QMetaType::QString)); };
            // Values are ten times the quantities: 5 in gives 50, which the display test expects
            // as 50.00. Stock quantity 7 is the same in each row. The time is written into the
            // statement as a literal, while the twelve other varying values are bound in the order
            // of the placeholders.
            db.exec("INSERT INTO " + db.tableName("KVN.Stock_Ledger")
                        + " (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, Other_Warehouse_Id,"
                          " Movement_Qty_In, Movement_Value_In, Movement_Qty_Out, Movement_Value_Out, Stock_Qty, Stock_Value,"
                          " WAC, Warehouse_Qty, Warehouse_Value, Order_Number, Voucher_Number, Del_Note_Number, Comments,"
                          " Updated_At, Updated_By) VALUES (?, '001', ?, ?, ?, ?, ?, ?, ?, ?, 7, 70, 10, 7, 70, ?, ?, ?, 'kit', '"
                        + QString::fromLatin1(r.at) + "', 1)",
                    {r.id, QString::fromLatin1(r.code), r.type, w1, r.other ? QVariant(w2) : QVariant(QMetaType(QMetaType::Int)),
                     r.in, r.in * 10, r.out, r.out * 10, textOrNull(r.order), textOrNull(r.voucher), textOrNull(r.note)});
        }
    }
    void TearDown() override
    {
        // The window goes first, while the database and session it was opened on still exist.
        // Deleting a null pointer does nothing, so a test that opened no window passes through
        // here too.
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // Meant for one call per test, since TearDown deletes only the window stored last. The load is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value. The
    // dates are set after LoadForm so that they replace whatever loading put there.
    frmStockEnquiry& open()
    {
        w = new frmStockEnquiry;
        EXPECT_TRUE(w->LoadForm());
        w->resize(1400, 700);
        w->show();
        QApplication::processEvents();
        w->c1MoveFrom->setValue(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
        w->c1MoveTo->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
        return *w;
    }
    // Reads the ids from top to bottom below the header rows, so a comparison with an expected
    // list checks the order as well as the content.
    QList<int> ids() const
    {
        QList<int> out;
        const int c = w->fgData->colIndex(QStringLiteral("Stock_Ledger_Id"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c).toInt();
        return out;
    }
    // The search begins below the fixed rows so that a caption can't match. Callers compare the
    // result with 2, the number of header rows, to see that the movement was found.
    int rowOf(int id) const
    {
        return w->fgData->findRow(QString::number(id), w->fgData->fixedRows(), w->fgData->colIndex(QStringLiteral("Stock_Ledger_Id")));
    }
    // Returns the text as displayed, after any rewrite, whereas ids() reads the cell's own text.
    QString shown(int id, const char* key) const
    {
        return w->fgData->textDisplay(rowOf(id), w->fgData->colIndex(QString::fromLatin1(key)));
    }

    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    // Keeps the prompts the window raised; an empty list proves that a test ran without a message.
    ldxtest::ScriptedAnswerer answerer;
    QPointer<frmStockEnquiry> w;
    int g1 = 0, g2 = 0, w1 = 0, w2 = 0;
};

TEST_P(StockEnquiryTest, CriteriaFindTheirMovements)
{
    open();
    // The expected lists run by descending id, not by time: 980005 of 1 March 10:00 stands before
    // 980002 of 2 March 23:59:59. The voucher groups split by movement type: 90 is CN, 10 is GR,
    // 901 is CS, and 50 and 40 fall under ST. Number 123 has to match the stored text 000123, and
    // the blanks around the delivery note must not count. A product group drops 980005, whose
    // product does not exist.
    const struct {
        const char* name;
        std::function<void(frmStockEnquiry&)> set;
        QList<int> expected;
    } cases[] = {
        {"no criterion but the dates", [](frmStockEnquiry&) {}, {980005, 980004, 980003, 980002, 980001}},
        {"credit notes", [](frmStockEnquiry& f) { f.zqddVoucherGroup->setBoundValue("CN"); }, {980003}},
        {"goods received", [](frmStockEnquiry& f) { f.zqddVoucherGroup->setBoundValue("GR"); }, {980001}},
        {"cost of sales", [](frmStockEnquiry& f) { f.zqddVoucherGroup->setBoundValue("CS"); }, {980002}},
        {"other movements", [](frmStockEnquiry& f) { f.zqddVoucherGroup->setBoundValue("ST"); }, {980005, 980004}},
        {"voucher 123 is 000123", [](frmStockEnquiry& f) { f.zqnoVoucherNo->setValue(123); }, {980001}},
        {"voucher 0 adds nothing", [](frmStockEnquiry& f) { f.zqnoVoucherNo->setValue(0); },
         {980005, 980004, 980003, 980002, 980001}},
        {"movement type", [](frmStockEnquiry& f) { f.zqddMoveType->setBoundValue(50); }, {980004}},
        {"delivery note with an apostrophe and an umlaut",
         [](frmStockEnquiry& f) { f.txtDeliveryNote->setText(QStringLiteral(" O'Brien-ä ")); }, {980001}},
        {"a product group", [this](frmStockEnquiry& f) { f.zqddProdGroup->setBoundValue(g1); }, {980004, 980002, 980001}},
        {"a group and a one-product range",
         [this](frmStockEnquiry& f) {
             // The group comes first because the product dropdowns are read-only until one is
             // chosen.
             f.zqddProdGroup->setBoundValue(g1);
             f.zqddProduct[0]->setBoundValue("ZZK-A");
             f.zqddProduct[1]->setBoundValue("ZZK-A");
         },
         {980004, 980001}},
        {"the other group", [this](frmStockEnquiry& f) { f.zqddProdGroup->setBoundValue(g2); }, {980003}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the criteria of the previous case. It also resets the dates, which is why the
        // 2001 range is set again before the case adds its own criterion.
        w->NewSearch();
        w->c1MoveFrom->setValue(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
        w->c1MoveTo->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
        c.set(*w);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(ids(), c.expected);
    }
    // Dates unticked: the movements at the next midnight and the second before the first day too.
    w->NewSearch();
    // Without dates the demo company's own movements are found as well, so the test looks for the
    // two ids instead of comparing the whole list.
    w->chkMoveDate->setChecked(false);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_TRUE(ids().contains(980006));
    EXPECT_TRUE(ids().contains(980007));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockEnquiryTest, OtherMovementsWithTheTextOfCostOfSalesListSales)
{
    // Done before the window opens, so that it loads with two voucher groups sharing the text CS.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Control") + " SET Voucher_Group_Other = 'CS' WHERE Company = '001'");
    open();
    w->zqddVoucherGroup->setListIndex(w->zqddVoucherGroup->ListCount() - 1); // the last row: other movements
    ASSERT_TRUE(w->SearchNow());
    // By its position the chosen row would list 980005 and 980004. The text CS is matched first to
    // cost of sales, so the sale 980002 is listed instead.
    EXPECT_EQ(ids(), (QList<int>{980002})) << "the first equal text decides";
}

TEST_P(StockEnquiryTest, HiddenColumnsAndCaptionsFollowTheCriteria)
{
    open();
    FlexGrid& g = *w->fgData;
    ASSERT_TRUE(w->SearchNow());
    // Compared in lower case so that the letter case of the column name does not matter.
    EXPECT_EQ(g.colKey(0).toLower(), "updated_at");
    EXPECT_EQ(g.textMatrix(0, 1), "Voucher") << "both voucher columns under their group";
    EXPECT_EQ(g.textMatrix(1, 1), "Group");
    EXPECT_EQ(g.textMatrix(1, 2), "Number");
    EXPECT_EQ(g.textMatrix(0, g.colIndex("Movement_Value_In")), "Value EUR");
    EXPECT_EQ(g.textMatrix(0, g.colIndex("Warehouse_Name")), "Warehouse");
    EXPECT_FALSE(g.colHidden(g.colIndex("Product_Name")));
    EXPECT_TRUE(g.colHidden(g.colIndex("Stock_Ledger_Id")));

    // These three criteria fit only 980003. Each fixes the value of one column, which would then
    // repeat in every row, so the column is hidden.
    w->zqddVoucherGroup->setBoundValue("CN");
    w->zqnoVoucherNo->setValue(125);
    w->zqddMoveType->setBoundValue(90);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_TRUE(g.colHidden(g.colIndex("Voucher_Group")));
    EXPECT_TRUE(g.colHidden(g.colIndex("Voucher_Number")));
    EXPECT_TRUE(g.colHidden(g.colIndex("Adjustment_Type")));

    w->NewSearch();
    // Only the start is set back to 2001; the end stays where NewSearch put it, on the current
    // date. Voucher 123 and the product still narrow the rows.
    w->c1MoveFrom->setValue(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
    w->zqnoVoucherNo->setValue(123);
    w->zqddProdGroup->setBoundValue(g1);
    w->zqddProduct[0]->setBoundValue("ZZK-A");
    // Written in lower case on purpose: both ends must count as the same product for the product
    // columns to be hidden.
    w->zqddProduct[1]->setBoundValue("zzk-a");
    ASSERT_TRUE(w->SearchNow());
    const int group = g.colIndex("Voucher_Group");
    EXPECT_EQ(g.textMatrix(0, group), "Voucher Group") << "one voucher column: the long caption in both rows";
    EXPECT_EQ(g.textMatrix(1, group), "Voucher Group");
    EXPECT_TRUE(g.colHidden(g.colIndex("Voucher_Number")));
    EXPECT_TRUE(g.colHidden(g.colIndex("Product_Code"))) << "one product";
    EXPECT_TRUE(g.colHidden(g.colIndex("Product_Name")));
}

TEST_P(StockEnquiryTest, WithoutStockValuesTheValueColumnsAreGone)
{
    // Changed before the window opens, so that the setting is already off when it loads.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Application")
                    + " SET Value = 0 WHERE Company = '001' AND Property = 'Stock Values Enabled'");
    open();
    ASSERT_TRUE(w->SearchNow());
    FlexGrid& g = *w->fgData;
    EXPECT_TRUE(g.colHidden(g.colIndex("Movement_Value_In")));
    // Neighbouring positions prove that no value column is left between the quantity and the
    // warehouse.
    EXPECT_EQ(g.colIndex("Warehouse_Name"), g.colIndex("Stock_Qty") + 1) << "the warehouses follow the quantities";
}

TEST_P(StockEnquiryTest, DisplayRewritesZerosAndSales)
{
    open();
    ASSERT_TRUE(w->SearchNow());
    // 980002 has 0 in and 2 out, so the incoming quantity and value show nothing while the
    // outgoing 2 stays.
    EXPECT_EQ(shown(980002, "Movement_Qty_In"), QString()) << "a zero movement empty";
    EXPECT_EQ(shown(980002, "Movement_Qty_Out"), "2");
    EXPECT_EQ(shown(980002, "Movement_Value_In"), QString());
    EXPECT_EQ(shown(980002, "Stock_Qty"), "7") << "other columns as formatted";
    EXPECT_EQ(shown(980001, "Movement_Value_In"), "50.00");
    const QString sale = m_db->db().scalar("SELECT Adjustment_Type_0 FROM " + m_db->db().tableName("KVN.Stock_Adjustment_Types")
                                           + " WHERE Adjustment_Type_Id = 901").toString();
    // The search starts at the second character, so a name like Cost of Sales counts, with its
    // match at position 8, and one that begins with Sale does not. For any other name the check is
    // left out.
    if (sale.indexOf(QStringLiteral("sale"), 1, Qt::CaseInsensitive) >= 1) {
        EXPECT_EQ(shown(980002, "Adjustment_Type"), "Sale");
    }
    // The movement stays in the list although its product is missing; only the name is empty.
    EXPECT_EQ(shown(980005, "Product_Name"), QString()) << "a movement whose product is gone";
    EXPECT_FALSE(shown(980005, "Other_Warehouse_Name").isEmpty());
}

TEST_P(StockEnquiryTest, HeaderClicksSortAscendingDescendingAscending)
{
    open();
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->ListGrid()->SortCol(), 0);
    EXPECT_EQ(w->ListGrid()->SortOrder(), 2);
    const int col = w->fgData->colIndex("Stock_Ledger_Id");
    w->fgData->setColHidden(col, false);
    // The first click sorts ascending although the list already reports descending on this column;
    // further clicks alternate.
    for (const int expected : {1, 2, 1}) {
        int order = FlexGrid::SortGenericAscending;
        // Raises the header click's signal directly. The order is passed by reference and comes
        // back as 0, while the rows are already rearranged by the window's own sorting.
        emit w->fgData->beforeSort(w->fgData->colIndex("Updated_At"), order);
        EXPECT_EQ(order, 0);
        EXPECT_EQ(w->ListGrid()->SortOrder(), expected);
        const QList<int> got = ids();
        // This sort goes by time, unlike the order after a search: 980001 at midnight on 1 March
        // is the earliest and 980002 at 23:59:59 on 2 March the latest.
        EXPECT_EQ(got.first(), expected == 1 ? 980001 : 980002);
    }
}

TEST_P(StockEnquiryTest, ViewOpensTheDocumentBehindTheMovement)
{
    // Each form name gets a factory that makes a double carrying that name, which then leads each
    // recorded call. The lambda may keep the bare pointer because string literals live as long as
    // the program.
    for (const char* form : {"frmPurchOrders", "frmSalesOrders", "frmSalesReturns"})
        modForms::RegisterForm(QString::fromLatin1(form), [form] {
            auto* d = new DocumentDouble;
            d->setObjectName(QString::fromLatin1(form));
            return static_cast<QWidget*>(d);
        });
    DocumentDouble::calls.clear();
    open();
    ASSERT_TRUE(w->SearchNow());
    for (int id : {980001, 980002, 980003}) {
        ASSERT_GE(rowOf(id), 2) << id;
        w->fgData->setRow(rowOf(id));
        ASSERT_EQ(w->fgData->row(), rowOf(id));
        w->RowActionRequested();
    }
    // Order numbers arrive without their dashes: 01-000001 becomes 01000001, and 01-000002-01 is
    // split into 01000002 and sub 1. The credit note has no order number and is opened by its
    // voucher number, hidden.
    EXPECT_EQ(DocumentDouble::calls, (QStringList{"frmPurchOrders 01000001 1", "frmSalesOrders 01000002 1 1",
                                                  "frmSalesReturns 000125 1 hidden"}));
    // Type 50 has no document behind it, so a message appears and no further window is opened.
    w->fgData->setRow(rowOf(980004));
    w->RowActionRequested();
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(answerer.asked[0].prompt, "Nothing to view for this Product Movement Type.");
    // The doubles have no parent widget, so they are found among the top-level windows and must be
    // deleted here. The loop runs over a list of its own, which a deletion does not disturb.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<DocumentDouble*>(top)) {
            EXPECT_EQ(qobject_cast<DocumentDouble*>(top)->ParentForm(), w.data());
            delete top;
        }
}

TEST_P(StockEnquiryTest, ExportTitleBlockNamesTheCriteria)
{
    open();
    ASSERT_TRUE(w->SearchNow());
    // Changed after the search on purpose, as is the voucher number below: the title block takes
    // the criteria as they stand at export time.
    w->chkMoveDate->setChecked(false);
    // Protected: the block through the export itself.
    QString opened;
    // Stands in for opening the workbook and only keeps its path. It captures a local variable, so
    // it must be replaced before the test ends.
    SetWorkbookOpener([&](const QString& f) {
        opened = f;
        return true;
    });
    w->zqnoVoucherNo->setValue(123);
    ASSERT_TRUE(w->Export());
    // An xlsx file is a zip archive. Its texts are looked up in the shared strings and the cell
    // positions in the sheet, so the two parts are checked separately.
    const QString strings = ldxtest::ZipMember(opened, "xl/sharedStrings.xml");
    const QString sheet = ldxtest::ZipMember(opened, "xl/worksheets/sheet1.xml");
    QFile::remove(opened);
    EXPECT_TRUE(strings.contains("Stock Movement Enquiry"));
    EXPECT_TRUE(strings.contains("000123"));
    EXPECT_TRUE(sheet.contains("r=\"D1\"")) << "the voucher number in the caption's fourth column";
    EXPECT_FALSE(strings.contains("Movement Date:")) << "no date line while unticked";

    // A null value empties the number field, so the second export names the voucher group and not
    // the number.
    w->zqnoVoucherNo->setValue(QVariant());
    w->zqddVoucherGroup->setBoundValue("CN");
    w->chkMoveDate->setChecked(true);
    ASSERT_TRUE(w->Export());
    SetWorkbookOpener({});
    const QString strings2 = ldxtest::ZipMember(opened, "xl/sharedStrings.xml");
    QFile::remove(opened);
    EXPECT_TRUE(strings2.contains("Voucher Group CN - Credit Notes"));
    EXPECT_TRUE(strings2.contains("Movement Date: "));
}

TEST_P(StockEnquiryTest, TraceShowsPlaceholdersNotValues)
{
    open();
    w->txtDeliveryNote->setText(QStringLiteral("O'Brien-ä"));
    ASSERT_TRUE(w->SearchNow());
    // The lines are joined so that one check covers every statement traced so far.
    const QString trace = m_db->traceLines().join(u'\n');
    EXPECT_TRUE(trace.contains("SL.Del_Note_Number = ?"));
    EXPECT_FALSE(trace.contains("O'Brien")) << "no criterion value in the statement";
    EXPECT_FALSE(trace.contains("'CN'"));
}

TEST_P(StockEnquiryTest, EmptyCompanyShowsTwoHeaderRowsAndNoRecords)
{
    m_db->db().exec("DELETE FROM " + m_db->db().tableName("KVN.Stock_Ledger") + " WHERE Company = '001'");
    open();
    // With the dates off, the empty result can only come from the empty ledger and not from the
    // range.
    w->chkMoveDate->setChecked(false);
    ASSERT_TRUE(w->SearchNow());
    EXPECT_EQ(w->fgData->rows(), 2);
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_TRUE(answerer.asked.empty());
    // View stays enabled without rows, so the action itself has to cope with having no data row.
    EXPECT_TRUE(w->cmdView()->isEnabled());
    w->RowActionRequested(); // no data row: nothing
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(StockEnquiryTest, ProductRangeFollowsTheGroupAndNeverRunsBackwards)
{
    open();
    EXPECT_TRUE(w->zqddProduct[0]->ReadOnly()) << "no group: no products";
    w->zqddProdGroup->setBoundValue(g1);
    EXPECT_FALSE(w->zqddProduct[0]->ReadOnly());
    // Set while the first product is still empty; choosing ZZK-B as the first then makes the range
    // run backwards and pulls the last one along.
    w->zqddProduct[1]->setBoundValue("ZZK-A");
    w->zqddProduct[0]->setBoundValue("ZZK-B");
    EXPECT_EQ(w->zqddProduct[1]->BoundValue().toString(), "ZZK-B") << "the last product moves up to the first";
    w->zqddProduct[1]->setBoundValue("ZZK-A");
    EXPECT_EQ(w->zqddProduct[0]->BoundValue().toString(), "ZZK-A") << "the first product moves down to the last";
    // New Search: criteria back, the group's products cleared and closed, the rows kept.
    ASSERT_TRUE(w->SearchNow());
    // The range is now ZZK-A to ZZK-A in g1, which finds 980004 and 980001, the two records named
    // in the status text below.
    const QList<int> before = ids();
    w->txtDeliveryNote->setText("x");
    w->chkMoveDate->setChecked(false);
    w->NewSearch();
    // A cleared dropdown may give an invalid or a null value; both count as no group.
    EXPECT_FALSE(w->zqddProdGroup->BoundValue().isValid() && !w->zqddProdGroup->BoundValue().isNull());
    EXPECT_TRUE(w->zqddProduct[0]->ReadOnly());
    EXPECT_TRUE(w->txtDeliveryNote->text().isEmpty());
    EXPECT_TRUE(w->chkMoveDate->isChecked());
    EXPECT_EQ(w->c1MoveTo->Value().toDateTime().date(), modDatabase::GetServerDateTime().date());
    // Cleared first, so that the text found afterwards must come from PopupHidden and not from the
    // search.
    EXPECT_EQ(ids(), before) << "the result stays";
    // A document window closing: the status text again, no search.
    w->staInfo->clearMessage();
    w->PopupHidden(QStringLiteral("100"));
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 2 record(s) found.");
    EXPECT_EQ(ids(), before);
}

INSTANTIATE_TEST_SUITE_P(Db, StockEnquiryTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The window on the demo company's own movements: groups, values, a search.
TEST(StockEnquiryPicture, DemoSearchScreenshot)
{
    // Declared before the window and therefore destroyed after it, so the session lasts as long as
    // the window does.
    coretest::DemoPictureSession session;
    frmStockEnquiry w;
    // The window lives on the stack; with this attribute on, Qt would try to delete it when it
    // closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.LoadForm());
    w.resize(1500, 640);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.SearchNow());
    // Two of the rows are headers, so more than three means at least two movements.
    EXPECT_GT(w.fgData->rows(), 3);
    // Lets the pending layout and painting finish before the picture is taken.
    QApplication::processEvents();
    ASSERT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("stockenquiry/stock-movement-enquiry.png")), QString());
    EXPECT_TRUE(session.answerer.asked.empty());
}

} // namespace

#include "test_frmStockEnquiry.moc"
