// The report data feed: the report table list, the copies of a window's
// recordsets, the statements of the tables a window does not supply, the
// company's formats and the products of the document lines.
#include "CoreDatabase.h"
#include "DemoLetterheads.h"
#include "HistoryGenerator.h"
#include "StoredDocumentSource.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/IDocumentSource.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/report/ReportDocument.h"
#include "reportlib/LDXFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using modLDXReports::StatementDialect;
using modLDXReports::TableStatement;

// A window as the statements read it.
class WindowSource : public IDocumentSource {
public:
    // The arguments are positional, so a window that has only a later number fills the earlier
    // ones with empty values: a purchase order window passes an empty order, sub 0 and an empty
    // return before its purchase order number. What is left out reads as an empty text or 0, which
    // the statement tests count on as bound values.
    WindowSource(QString name, QString order = {}, int sub = 0, QString ret = {}, QString po = {})
        : m_name(std::move(name)), m_order(std::move(order)), m_sub(sub), m_return(std::move(ret)), m_po(std::move(po))
    {
    }
    QString Name() const override { return m_name; }
    QString OrderNumber() const override { return m_order; }
    int OrderSubId() const override { return m_sub; }
    QString ReturnNumber() const override { return m_return; }
    QString PurchOrderNumber() const override { return m_po; }

private:
    QString m_name, m_order;
    int m_sub;
    QString m_return, m_po;
};

// Builds a recordset in memory, with no connection, from column names and rows of values. Each
// column is a text of up to 50 characters, so these recordsets suit codes and names, not amounts
// or dates.
ado::RecordsetPtr fabricated(const QStringList& names, const std::vector<QVariantList>& rows)
{
    auto rs = std::make_shared<ado::Recordset>();
    for (const QString& n : names)
        rs->Fields().Append(n, ado::adVarChar, 50);
    // The columns have to be appended before this call: in ADO the field list of a fabricated
    // recordset is fixed once it is open, and rows can only be added after it is open.
    rs->Open();
    for (const QVariantList& row : rows) {
        rs->AddNew();
        // QVariantList::value returns an invalid variant when the index is past the end, so a row
        // shorter than the list of names does not read out of range.
        for (int i = 0; i < names.size(); ++i)
            rs->Fields(i).setValue(row.value(i));
        rs->Update();
    }
    return rs;
}

// ---- the list -------------------------------------------------------------------

TEST(ReportTableList, FindsTablesIgnoringCaseAndStatementsByTextAndValues)
{
    // Positions in the list start at 1, which leaves 0 free to mean "not found" in FindTable and
    // FindStatement. Four entries are set up: two names that differ only in case, at 1 and 4, and
    // two statements with equal text but other values, at 2 and 3.
    ReportTableList list;
    list.Append({QStringLiteral("Orders"), nullptr, {}});
    list.Append({QStringLiteral("Select A From KVN.X\r\nWhere COMPANY=?"), nullptr, {QStringLiteral("001")}});
    list.Append({QStringLiteral("Select A From KVN.X\r\nWhere COMPANY=?"), nullptr, {QStringLiteral("002")}});
    list.Append({QStringLiteral("ORDERS"), nullptr, {}});
    EXPECT_EQ(list.FindTable(QStringLiteral("orders")), 1) << "first match wins";
    EXPECT_EQ(list.FindTable(QStringLiteral("Order")), 0);
    // Entries 2 and 3 share their text, so only the value "002" can lead to 3. A search by text
    // alone would give the rows of company 001 to a report of company 002.
    EXPECT_EQ(list.FindStatement(QStringLiteral("Select A From KVN.X\r\nWhere COMPANY=?"), {QStringLiteral("002")}), 3);
    EXPECT_EQ(list.FindStatement(QStringLiteral("select A From KVN.X\r\nWhere COMPANY=?"), {QStringLiteral("001")}), 0)
        << "statements compare exactly";
    EXPECT_EQ(list.FindStatement(QStringLiteral("Select A From KVN.X\r\nWhere COMPANY=?"), {QStringLiteral("003")}), 0);
    // The number 1 does not match the text "001": values compare with their type, so a caller must
    // bind a key the same way each time to find the entry it made before.
    EXPECT_EQ(list.FindStatement(QStringLiteral("Select A From KVN.X\r\nWhere COMPANY=?"), {1}), 0)
        << "a value of another type is another statement";

    // Shrinking drops entries from the end, here 3 and 4, and leaves 1 and 2 where they were.
    // "ORDERS" is still found afterwards because entry 1 matches without regard to case.
    list.Resize(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(2).Values, QVariantList{QStringLiteral("001")});
    EXPECT_EQ(list.FindTable(QStringLiteral("ORDERS")), 1);
    // Item takes positions from 1 to Count. With two entries left, 3 is just past the end and 0
    // just before the start, and both throw instead of returning some entry.
    EXPECT_THROW(list.Item(3), LdxError);
    EXPECT_THROW(list.Item(0), LdxError);
}

// ---- statements -----------------------------------------------------------------

std::vector<ReportFieldDefinition> fields(std::initializer_list<ReportFieldDefinition> list) { return list; }

// Runs BuildTableStatement over a table of cases. Each case names a table, its report fields, a
// window and a dialect, and gives the whole expected statement and its bound values, so a change
// in spacing, line breaks, column order or filter order shows up here.
TEST(ReportStatements, TableOfWindowsAndDialects)
{
    const WindowSource sales(QStringLiteral("frmSalesOrders"), QStringLiteral("26000123"), 2);
    const WindowSource salesReturn(QStringLiteral("frmSalesReturns"), QString(), 0, QStringLiteral("000045"));
    const WindowSource purchase(QStringLiteral("frmPurchOrders"), QString(), 0, QString(), QStringLiteral("26000077"));
    // Carries an order number and a return number at once, so the statement shows which one was
    // chosen. As "frmsalesreturns" is not taken for the returns window, the expected filter uses
    // order 26000123 and sub 2 and leaves the return number out.
    const WindowSource lowerCaseReturn(QStringLiteral("frmsalesreturns"), QStringLiteral("26000123"), 2, QStringLiteral("000045"));
    // A dialect holds the company that is bound to COMPANY=?, the schema put before table names,
    // the SQL Server switch and the switch for translating texts. With both switches off, text
    // columns are written as they are, with an alias.
    const StatementDialect mode0{QStringLiteral("001"), QStringLiteral("KVN"), false, false};
    const StatementDialect sqlServer{QStringLiteral("001"), QStringLiteral("LDX"), true, false};

    // Each definition gives the report's field name, the database column and a type. Columns of
    // type 12 get an alias even when both names agree, as in "Company as Company". The others get
    // one only when the names differ: Invoice_Net becomes "Invoice_Net as Net", while Order_Sub_Id
    // stays bare.
    const auto sub = fields({{QStringLiteral("Company"), QStringLiteral("Company"), 12},
                             {QStringLiteral("Order_Number"), QStringLiteral("Order_Number"), 12},
                             {QStringLiteral("Order_Sub_Id"), QStringLiteral("Order_Sub_Id"), 6},
                             {QStringLiteral("Net"), QStringLiteral("Invoice_Net"), 6},
                             {QStringLiteral("Invoice_Date"), QStringLiteral("Invoice_Date"), 9}});
    const QString subColumns = QStringLiteral("Select Company as Company, \r\nOrder_Number as Order_Number, \r\nOrder_Sub_Id, "
                                              "\r\nInvoice_Net as Net, \r\nInvoice_Date From ");
    // The column names come in mixed case on purpose: the filters on COMPANY and RETURN_NUMBER
    // must still be found, while the select list keeps the spelling of each column and alias as
    // defined here.
    const auto returnLines = fields({{QStringLiteral("company"), QStringLiteral("company"), 12},
                                     {QStringLiteral("Return_Number"), QStringLiteral("RETURN_NUMBER"), 12},
                                     {QStringLiteral("Order_Number"), QStringLiteral("Order_Number"), 12},
                                     {QStringLiteral("Order_Sub_Id"), QStringLiteral("Order_Sub_Id"), 6}});
    // There is no company, order or return column here, so the usual filters have nothing to act
    // on. The exact name PRODUCTS is narrowed through the product codes of the window's lines
    // instead, and "Products" in another case gets no Where at all.
    const auto products = fields({{QStringLiteral("Product_Code"), QStringLiteral("Product_Code"), 12},
                                  {QStringLiteral("Unit_Weight"), QStringLiteral("Unit_Weight"), 6}});
    const QString productColumns = QStringLiteral("Select Product_Code as Product_Code, \r\nUnit_Weight From ");
    const QString orderLines = QStringLiteral("\r\nWhere PRODUCT_CODE In (Select Product_Code From KVN.Order_Sub_Lines "
                                              "Where COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?)");
    // The values stand in the order of the question marks: company, order number, sub id. The sub
    // id is a number and the other two are texts, as the expected values are compared as variants.
    const QVariantList orderKey{QStringLiteral("001"), QStringLiteral("26000123"), 2};

    struct Case {
        const char* what;
        QString table;
        std::vector<ReportFieldDefinition> fields;
        const IDocumentSource* window;
        StatementDialect dialect;
        QString sql;
        QVariantList values;
    };
    // The filters depend on the columns a table defines, on the exact table name and on the exact
    // window name. An empty number does not remove a filter: the purchase order window still
    // yields ORDER_NUMBER=? and ORDER_SUB_ID=?, bound to an empty text and 0, so that no order
    // matches instead of all of them.
    const std::vector<Case> cases = {
        {"sales order sub", QStringLiteral("Order_Sub"), sub, &sales, mode0,
         subColumns + QStringLiteral("KVN.Order_Sub\r\nWhere COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?"), orderKey},
        {"purchase order: order numbers read as empty", QStringLiteral("Order_Sub"), sub, &purchase, mode0,
         subColumns + QStringLiteral("KVN.Order_Sub\r\nWhere COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?"),
         {QStringLiteral("001"), QString(), 0}},
        {"CONTROL (exact) takes no order number", QStringLiteral("CONTROL"), sub, &sales, mode0,
         subColumns + QStringLiteral("KVN.CONTROL\r\nWhere COMPANY=? And ORDER_SUB_ID=?"), {QStringLiteral("001"), 2}},
        {"Control (other case) is another table", QStringLiteral("Control"), sub, &sales, mode0,
         subColumns + QStringLiteral("KVN.Control\r\nWhere COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?"), orderKey},
        {"return lines: the return number only; columns ignore case", QStringLiteral("Return_Lines"), returnLines,
         &salesReturn, mode0,
         QStringLiteral("Select company as company, \r\nRETURN_NUMBER as Return_Number, \r\nOrder_Number as Order_Number, "
                        "\r\nOrder_Sub_Id From KVN.Return_Lines\r\nWhere COMPANY=? And RETURN_NUMBER=?"),
         {QStringLiteral("001"), QStringLiteral("000045")}},
        {"return number of CONTROL is not filtered", QStringLiteral("CONTROL"), returnLines, &salesReturn, mode0,
         QStringLiteral("Select company as company, \r\nRETURN_NUMBER as Return_Number, \r\nOrder_Number as Order_Number, "
                        "\r\nOrder_Sub_Id From KVN.CONTROL\r\nWhere COMPANY=?"),
         {QStringLiteral("001")}},
        {"the window name compares exactly", QStringLiteral("Return_Lines"), returnLines, &lowerCaseReturn, mode0,
         QStringLiteral("Select company as company, \r\nRETURN_NUMBER as Return_Number, \r\nOrder_Number as Order_Number, "
                        "\r\nOrder_Sub_Id From KVN.Return_Lines\r\nWhere COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?"),
         orderKey},
        {"products of a sales order", QStringLiteral("PRODUCTS"), products, &sales, mode0,
         productColumns + QStringLiteral("KVN.PRODUCTS") + orderLines, orderKey},
        {"products of a return", QStringLiteral("PRODUCTS"), products, &salesReturn, mode0,
         productColumns
             + QStringLiteral("KVN.PRODUCTS\r\nWhere PRODUCT_CODE In (Select Product_Code From KVN.Return_Lines "
                              "Where COMPANY=? And RETURN_NUMBER=?)"),
         {QStringLiteral("001"), QStringLiteral("000045")}},
        {"products of a purchase order", QStringLiteral("PRODUCTS"), products, &purchase, mode0,
         productColumns
             + QStringLiteral("KVN.PRODUCTS\r\nWhere PRODUCT_CODE In (Select Product_Code From KVN.Purch_Order_Lines "
                              "Where COMPANY=? And PO_NUMBER=?)"),
         {QStringLiteral("001"), QStringLiteral("26000077")}},
        {"Products (other case) takes no lines filter", QStringLiteral("Products"), products, &sales, mode0,
         productColumns + QStringLiteral("KVN.Products"), {}},
        {"SQL Server: texts aliased, not translated", QStringLiteral("PRODUCTS"), products, &sales, sqlServer,
         productColumns + QStringLiteral("LDX.PRODUCTS")
             + QStringLiteral("\r\nWhere PRODUCT_CODE In (Select Product_Code From LDX.Order_Sub_Lines "
                              "Where COMPANY=? And ORDER_NUMBER=? And ORDER_SUB_ID=?)"),
         orderKey},
    };
    // The checks are EXPECT and carry the case's description, so one wrong statement does not hide
    // the results of the cases after it.
    for (const Case& c : cases) {
        const TableStatement st = modLDXReports::BuildTableStatement(c.table, c.fields, *c.window, c.dialect);
        EXPECT_EQ(st.sql, c.sql) << c.what;
        EXPECT_EQ(st.values, c.values) << c.what;
    }
}

// With the fourth switch of the dialect on, the text column Product_Code is wrapped in Translate
// and keeps its own name as alias. Quantity, of type 6, is only renamed to Qty.
TEST(ReportStatements, OracleTranslatesTextColumnsOnlyWhileTranslationIsOn)
{
    const WindowSource sales(QStringLiteral("frmSalesOrders"), QStringLiteral("26000123"), 2);
    const auto lines = fields({{QStringLiteral("Product_Code"), QStringLiteral("Product_Code"), 12},
                               {QStringLiteral("Qty"), QStringLiteral("Quantity"), 6}});
    const StatementDialect oracle{QStringLiteral("001"), QStringLiteral("KVN"), false, true};
    const TableStatement st = modLDXReports::BuildTableStatement(QStringLiteral("Order_Sub_Lines"), lines, sales, oracle);
    // Oracle's Translate pairs the two lists by position: code 161 becomes 192, 162 becomes 194,
    // and so on to 237, which becomes 218. Both lists hold 58 codes and must stay equally long and
    // in step. One code added or moved in only one list shifts each pair after it, and with a
    // shorter second list Oracle deletes the unpaired characters.
    const QString from = QStringLiteral(
        "Chr(161)||Chr(162)||Chr(163)||Chr(164)||Chr(165)||Chr(166)||Chr(167)||Chr(173)||Chr(174)||Chr(180)||Chr(181)||"
        "Chr(182)||Chr(183)||Chr(186)||Chr(187)||Chr(192)||Chr(193)||Chr(194)||Chr(195)||Chr(196)||Chr(197)||Chr(198)||"
        "Chr(199)||Chr(200)||Chr(201)||Chr(202)||Chr(203)||Chr(204)||Chr(205)||Chr(206)||Chr(207)||Chr(208)||Chr(209)||"
        "Chr(210)||Chr(211)||Chr(212)||Chr(213)||Chr(214)||Chr(215)||Chr(216)||Chr(217)||Chr(218)||Chr(219)||Chr(220)||"
        "Chr(221)||Chr(222)||Chr(223)||Chr(224)||Chr(225)||Chr(226)||Chr(227)||Chr(229)||Chr(230)||Chr(231)||Chr(232)||"
        "Chr(233)||Chr(234)||Chr(237)");
    const QString to = QStringLiteral(
        "Chr(192)||Chr(194)||Chr(200)||Chr(202)||Chr(203)||Chr(206)||Chr(207)||Chr(217)||Chr(219)||Chr(199)||Chr(231)||"
        "Chr(209)||Chr(241)||Chr(128)||Chr(163)||Chr(226)||Chr(234)||Chr(244)||Chr(251)||Chr(225)||Chr(233)||Chr(243)||"
        "Chr(250)||Chr(224)||Chr(232)||Chr(242)||Chr(249)||Chr(228)||Chr(235)||Chr(246)||Chr(252)||Chr(197)||Chr(238)||"
        "Chr(216)||Chr(198)||Chr(229)||Chr(237)||Chr(248)||Chr(230)||Chr(196)||Chr(236)||Chr(214)||Chr(220)||Chr(201)||"
        "Chr(239)||Chr(223)||Chr(212)||Chr(193)||Chr(195)||Chr(227)||Chr(208)||Chr(205)||Chr(204)||Chr(211)||Chr(210)||"
        "Chr(213)||Chr(245)||Chr(218)");
    EXPECT_EQ(st.sql, QStringLiteral("Select Translate(Product_Code,") + from + u',' + to
                          + QStringLiteral(") as Product_Code, \r\nQuantity as Qty From KVN.Order_Sub_Lines"));
    // Neither column is one of the filter columns, so the statement ends after the table name and
    // nothing is bound, not even the company.
    EXPECT_TRUE(st.values.isEmpty());
}

// ---- on the database ---------------------------------------------------------------

// A session of company 001 (user ADM) on the demo rows.
class Feed : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // Each test gets its own database object for the backend under test. The session is started
    // after that, since it reads its tables through GetRS.
    void SetUp() override
    {
        m_s = std::make_unique<coretest::CoreDatabase>(GetParam());
        startSession();
    }
    // Undoes the state that the modules keep outside this fixture, so that it cannot reach the
    // next test: the translation pointer, which may point to a local object of a test, the
    // letterheads and the session. The database object goes last, after what was filled from it.
    void TearDown() override
    {
        modLDXReports::SetReportTextTranslation(nullptr);
        modLDXReports::ReleaseLetterheads();
        modSession::ClearSession();
        m_s.reset();
    }
    void startSession()
    {
        modGetRS::GetRS(QStringLiteral("QLA_Users"));
        // The products relate to the product groups, loaded first as at start-up.
        modGetRS::GetRS(QStringLiteral("Product_Groups"));
        // The filter leaves the recordset on the row of user ADM, and that recordset is handed
        // over as the session's user. The filter has to be set first, or the session would take
        // whichever user comes first.
        auto users = modGetRS::GetRS(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("QLA_USER_ID = 'ADM'"));
        modSession::SetSessionUserRow(users);
    }
    // The demo's trading history and letterheads, as ldx-db demo writes them.
    void loadDemoHistory()
    {
        // SetUp has already read tables into the cache before these rows are written. The cache is
        // therefore cleared afterwards and the session started again, so that later reads see the
        // demo data and the user row comes from a fresh recordset.
        HistoryGenerator::writeDemo(s().cn());
        DemoLetterheads::add(s().cn(), QStringLiteral("001"));
        modGetRS::ClearRecordsetCache();
        startSession();
    }
    // Lays out the report and collects the text of each page item, one list entry per item. A
    // contains() on the result thus asks for an item whose whole text is equal, not for a part of
    // a longer text.
    QStringList pageTexts(ReportDocument& report)
    {
        QStringList texts;
        for (const ReportPage& page : report.Pages())
            for (const PageItem& item : page.items)
                texts << item.text;
        return texts;
    }
    coretest::CoreDatabase& s() { return *m_s; }
    // Gives the name under which the backend knows a table such as KVN.Returns. The tests put it
    // into the SQL they run directly through db(), while statements sent through cn() carry the
    // KVN prefix as written.
    QString table(const char* qualified) { return s().db().tableName(QLatin1String(qualified)); }
    // Counts the trace lines that contain the text. A line counts once however often the text
    // occurs in it, so the result is a number of lines, which the tests use to show how often a
    // statement was sent.
    int traced(const QString& text)
    {
        int n = 0;
        for (const QString& line : s().traceLines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    std::unique_ptr<coretest::CoreDatabase> m_s;
};

// Marks every text it translates, so a test sees which values went through it.
class MarkingTranslation : public modLDXReports::IReportTextTranslation {
public:
    bool Active() const override { return true; }
    // Null and invalid values pass through unmarked, so a Null in the source is still Null in the
    // copy and does not turn into the text "~". "Bürste" becomes "~Bürste".
    QVariant FromDatabase(const QVariant& value) const override
    {
        if (!value.isValid() || value.isNull())
            return value;
        return QString(QStringLiteral("~") + value.toString());
    }
};

// Copies the same source twice, once without a translation and once with the marking one, and
// compares the structure, the sort and the values of the copy with the source. An empty source
// follows at the end.
TEST_P(Feed, AddReportTableCopiesColumnsRowsAndSortWithoutChapters)
{
    // The columns cover a whole number, a text, an amount with four decimals, a date with time and
    // a small number. Row 2 is Null in all columns but its key, which tests Null for each of the
    // other types.
    s().cn().Execute(QStringLiteral("CREATE TABLE KVN.FEED_TYPES (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), "
                                    "AMOUNT NUMERIC(19,4), AT TIMESTAMP, FLAG SMALLINT)"));
    s().cn().Execute(QStringLiteral("CREATE TABLE KVN.FEED_CHILD (ID INTEGER, NOTE VARCHAR(10))"));
    s().cn().Execute(QStringLiteral("INSERT INTO KVN.FEED_TYPES VALUES (1, 'Bürste', 12.3456, "
                                    "TO_DATE('20261201 10:30:00', 'yyyymmdd hh24:mi:ss'), 1)"));
    s().cn().Execute(QStringLiteral("INSERT INTO KVN.FEED_TYPES VALUES (2, NULL, NULL, NULL, NULL)"));
    s().cn().Execute(QStringLiteral("INSERT INTO KVN.FEED_TYPES VALUES (3, 'Apfel', -1, NULL, 0)"));
    s().cn().Execute(QStringLiteral("INSERT INTO KVN.FEED_CHILD VALUES (1, 'x')"));

    // Opens a fresh source for each pass, because AddReportTable leaves its source at the end. The
    // child shape is opened first and held until the second statement has run, since that one
    // refers to it by the name chapFeedChild.
    const auto load = [&] {
        auto child = std::make_shared<ado::Recordset>();
        child->Open(QStringLiteral("SHAPE {Select * From KVN.FEED_CHILD} as chapFeedChild"), &s().cn(), ado::adOpenStatic,
                    ado::adLockReadOnly);
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("SHAPE {Select * From KVN.FEED_TYPES} as chapFeedTypes APPEND "
                                "(chapFeedChild RELATE ID TO ID) as Notes"),
                 &s().cn(), ado::adOpenStatic, ado::adLockBatchOptimistic);
        // The table is filled in the order 1, 2, 3, but sorted by name downwards the rows read 1
        // (Bürste), 3 (Apfel), 2 (Null). A copy that lost the sort would fail on the order of the
        // rows below.
        rs->setSort(QStringLiteral("NAME DESC"));
        return rs;
    };

    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translation on" : "mode 0");
        // The module is given a pointer to this object, so the copy has to be made while the
        // object is in scope. After the loop the pointer is set back to null before the shared
        // translation is checked.
        MarkingTranslation marking;
        modLDXReports::SetReportTextTranslation(translated ? &marking : nullptr);
        auto source = load();
        // Stops the test if the source has no chapter column, as the check that the copy leaves it
        // out would then prove nothing.
        ASSERT_EQ(source->Fields(QStringLiteral("Notes")).Type(), ado::adChapter);
        ReportTableList list;
        // An entry without a recordset takes position 1, so the copy must land at 2. This shows
        // that AddReportTable appends and leaves the entries before it alone.
        list.Append({QStringLiteral("Orders"), nullptr, {}});
        modLDXReports::AddReportTable(QStringLiteral("FEED"), *source, list);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Item(2).Name, QStringLiteral("FEED"));
        EXPECT_TRUE(source->Eof()) << "the source is left at its end";
        ado::Recordset& copy = *list.Item(2).rs;
        EXPECT_EQ(copy.ActiveConnection(), nullptr);
        ASSERT_EQ(copy.Fields().Count(), source->Fields().Count() - 1) << "the chapter is left out";
        EXPECT_EQ(copy.Fields().indexOf(QStringLiteral("Notes")), -1);
        // Comparing both sides by the same index works because the chapter is the last column of
        // the source: the five columns before it keep their positions in the copy.
        for (int i = 0; i < copy.Fields().Count(); ++i) {
            ado::Field& c = copy.Fields(i);
            ado::Field& f = source->Fields(i);
            EXPECT_EQ(c.Name(), f.Name());
            EXPECT_EQ(c.Type(), f.Type()) << f.Name().toStdString();
            EXPECT_EQ(c.DefinedSize(), f.DefinedSize()) << f.Name().toStdString();
            EXPECT_EQ(c.Attributes(), f.Attributes()) << f.Name().toStdString();
            EXPECT_EQ(c.Precision(), f.Precision()) << f.Name().toStdString();
            EXPECT_EQ(c.NumericScale(), f.NumericScale()) << f.Name().toStdString();
        }
        EXPECT_EQ(copy.Sort(), QStringLiteral("NAME DESC"));
        ASSERT_EQ(copy.RecordCount(), 3);
        // Sorted by name, descending: Null last.
        const QString mark = translated ? QStringLiteral("~") : QString();
        copy.MoveFirst();
        EXPECT_EQ(copy.Fields(QStringLiteral("ID")).Value().toInt(), 1);
        EXPECT_EQ(copy.Fields(QStringLiteral("NAME")).Value().toString(), mark + QStringLiteral("Bürste"));
        // A Money counts in ten-thousandths, so the raw value 123456 is 12.3456. Comparing Money
        // values keeps all four decimals of the column and avoids the rounding of a double.
        EXPECT_EQ(copy.Fields(QStringLiteral("AMOUNT")).Value().value<Money>(), Money::fromRaw(123456));
        EXPECT_EQ(copy.Fields(QStringLiteral("AT")).Value().toDateTime(),
                  QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
        EXPECT_EQ(copy.Fields(QStringLiteral("FLAG")).Value().toInt(), 1) << "numbers are never translated";
        copy.MoveNext();
        EXPECT_EQ(copy.Fields(QStringLiteral("NAME")).Value().toString(), mark + QStringLiteral("Apfel"));
        copy.MoveNext();
        EXPECT_EQ(copy.Fields(QStringLiteral("ID")).Value().toInt(), 2);
        // This row has the key 2 and is read in both passes, so it also shows that a translation
        // does not turn a Null name into a text.
        for (const char* column : {"NAME", "AMOUNT", "AT", "FLAG"})
            EXPECT_TRUE(copy.Fields(QLatin1String(column)).isNull()) << column;
    }

    // The shared translation is off on a UTF-8 server, even in mode 1.
    modLDXReports::SetReportTextTranslation(nullptr);
    EXPECT_FALSE(modLDXReports::ReportTextTranslationActive());
    EXPECT_FALSE(modLDXReports::SessionDialect().translateText);

    // An empty source gives an empty copy with the columns.
    auto empty = std::make_shared<ado::Recordset>();
    // The condition 1=2 is never true, so the statement returns the columns and no rows. A report
    // bound to such a copy still finds its fields.
    empty->Open(QStringLiteral("Select * From KVN.FEED_TYPES Where 1=2"), &s().cn(), ado::adOpenStatic, ado::adLockReadOnly);
    ReportTableList list;
    modLDXReports::AddReportTable(QStringLiteral("Empty"), *empty, list);
    EXPECT_EQ(list.Item(1).rs->RecordCount(), 0);
    EXPECT_EQ(list.Item(1).rs->Fields().Count(), 5);
}

// A template of a window's table ("orders", any case) and one no window
// supplies, shown again by a subreport.
const char* const FeedTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="FEED" title="Feed" details="Warehouses" page="A4">
  <table name="orders"><field name="Order_Number"/><field name="Account"/></table>
  <table name="Warehouses">
    <field name="Company"/><field name="Warehouse_Id" type="6"/><field name="Name" column="Warehouse_Name"/>
  </table>
  <section kind="ReportHeader" height="16">
    <field x="0" y="0" w="400" h="14" source="&quot;Account &quot; &amp; {orders.Account}"/>
  </section>
  <section kind="Details" height="14">
    <field x="0" y="0" w="400" h="12" source="&quot;Store &quot; &amp; {Warehouses.Name}"/>
  </section>
  <section kind="ReportFooter" height="40">
    <subreport x="0" y="0" w="400" h="30" name="STORES"/>
  </section>
  <report name="STORES" details="Warehouses">
    <table name="Warehouses">
      <field name="Company"/><field name="Warehouse_Id" type="6"/><field name="Name" column="Warehouse_Name"/>
    </table>
    <section kind="Details" height="12">
      <field x="0" y="0" w="400" h="11" source="&quot;Again &quot; &amp; {Warehouses.Name}"/>
    </section>
  </report>
</report>
)";

// Runs pdftotext, where the last "-" sends the text to standard output and -layout keeps the words
// of a printed line together. It waits up to 60 seconds. If the tool cannot be started the result
// is empty, and the checks on the text fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The window supplies only Orders, while the template also needs Warehouses, in the main report
// and again in its subreport. The test follows that second table through BindReportAndSubreports
// into the list, the trace and the printed pages.
TEST_P(Feed, TablesNoWindowSuppliesAreReadOncePerListAndPrinted)
{
    const WindowSource window(QStringLiteral("frmSalesOrders"), QStringLiteral("26000123"), 1);
    ReportTableList list;
    auto orders = fabricated({QStringLiteral("Order_Number"), QStringLiteral("Account")},
                             {{QStringLiteral("26000123"), QStringLiteral("1000123")}});
    modLDXReports::AddReportTable(QStringLiteral("Orders"), *orders, list);

    QTemporaryDir dir;
    QStringList texts;
    // The second pass binds a new report to the same list. Its statement has the same text and
    // values as the one already stored, so the stored recordset is used again and the list stays
    // at two entries: the window's Orders and the Warehouses statement.
    for (int pass = 0; pass < 2; ++pass) {
        auto report = ReportDocument::fromXml(QByteArray(FeedTemplate));
        modLDXReports::BindReportAndSubreports(*report, window, list);
        ASSERT_EQ(list.Count(), 2) << "one statement, read once for both reports and the subreport";
        const QString pdf = dir.filePath(QStringLiteral("feed%1.pdf").arg(pass));
        report->ExportToPdf(pdf);
        texts << pdfText(pdf);
    }
    const QString statement = QStringLiteral(
        "Select Company as Company, \r\nWarehouse_Id, \r\nWarehouse_Name as Name From KVN.Warehouses\r\nWhere COMPANY=?");
    // An entry read from the database is stored under its full statement instead of a table name,
    // which together with the values is the key for finding it again. Company is aliased as a
    // text, Warehouse_Id is bare, and Warehouse_Name takes the report's name for it.
    EXPECT_EQ(list.Item(2).Name, statement);
    EXPECT_EQ(list.Item(2).Values, QVariantList{QStringLiteral("001")});
    EXPECT_EQ(list.Item(2).rs->ActiveConnection(), nullptr) << "disconnected";
    EXPECT_EQ(list.Item(2).rs->LockType(), ado::adLockReadOnly);
    // One trace line for two passes with a main report and a subreport each: four uses of the
    // table, read a single time.
    EXPECT_EQ(traced(QStringLiteral("Select Company as Company, ")), 1);
    EXPECT_EQ(traced(QStringLiteral("From KVN.orders")), 0) << "the window's copy needs no statement";
    for (const QString& text : texts) {
        EXPECT_TRUE(text.contains(QStringLiteral("Account 1000123"))) << text.toStdString();
        // "Store" is printed by the details of the main report and "Again" by those of the
        // subreport. Finding both for each name shows that sharing one recordset does not leave
        // the second reader at its end without rows.
        for (const char* name : {"Hamburg Central Warehouse", "Hannover Branch", "Altona Store (closed)"}) {
            EXPECT_TRUE(text.contains(QStringLiteral("Store ") + QLatin1String(name))) << name;
            EXPECT_TRUE(text.contains(QStringLiteral("Again ") + QLatin1String(name))) << name;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("Bremen"))) << "another company's row";
    }
}

TEST_P(Feed, ProductsOfReturnAndPurchaseWindowsComeThroughTheirLines)
{
    // One purchase line with one product, TNR-26A, 4 pieces at 31.5 making 126. It is the only
    // line of order 26000077 that the test adds, so exactly one product is expected below.
    s().db().insertRow(QStringLiteral("KVN.Purch_Order_Lines"),
                       {{QStringLiteral("Company"), QStringLiteral("001")},
                        {QStringLiteral("PO_Number"), QStringLiteral("26000077")},
                        {QStringLiteral("PO_Line_Id"), 1},
                        {QStringLiteral("Product_Code"), QStringLiteral("TNR-26A")},
                        {QStringLiteral("Unit_Price"), 31.5},
                        {QStringLiteral("Ordered_Qty"), 4},
                        {QStringLiteral("Ordered_Value"), 126},
                        {QStringLiteral("Received_Qty"), 0},
                        {QStringLiteral("Received_Value"), 0},
                        {QStringLiteral("PO_Line_Status"), 201}});
    // The location names the table for the statement: PRODUCTS in capitals is what brings in the
    // filter through the lines, although the report calls the table Products. Order_Sub has no
    // location and Returns has "ado", and for both the table's own name is used.
    const QByteArray xml = R"(<report name="P" title="P" details="Products">
      <table name="Products" location="PRODUCTS"><field name="Product_Code"/><field name="Product_Name"/></table>
      <table name="Order_Sub"><field name="Company"/><field name="Order_Number"/><field name="Order_Sub_Id" type="6"/></table>
      <table name="Returns" location="ado"><field name="Company"/><field name="Return_Number"/></table>
      <section kind="Details" height="12"><field x="0" y="0" w="300" h="11" source="{Products.Product_Name}"/></section>
    </report>)";
    const WindowSource purchase(QStringLiteral("frmPurchOrders"), QString(), 0, QString(), QStringLiteral("26000077"));
    ReportTableList list;
    auto report = ReportDocument::fromXml(xml);
    modLDXReports::BindReportTables(*report, purchase, list);
    ASSERT_EQ(list.Count(), 3);
    ado::Recordset& products = *list.Item(1).rs;
    // A single row proves the filter through the purchase lines, as an unfiltered statement would
    // bring the whole product table.
    ASSERT_EQ(products.RecordCount(), 1);
    products.MoveFirst();
    EXPECT_EQ(products.Fields(QStringLiteral("Product_Code")).Value().toString(), QStringLiteral("TNR-26A"));
    EXPECT_EQ(list.Item(2).rs->RecordCount(), 0) << "no order number: no rows, no failure";
    EXPECT_TRUE(list.Item(3).Name.contains(QStringLiteral("From KVN.Returns"))) << "location \"ado\": the name";

    // The same template for a return with a quote in its number: bound, so no failure.
    const WindowSource odd(QStringLiteral("frmSalesReturns"), QString(), 0, QStringLiteral("00'045"));
    auto again = ReportDocument::fromXml(xml);
    modLDXReports::BindReportTables(*again, odd, list);
    // The list still holds the three entries of the purchase order. The return window leads to
    // other statements for the same template, so none of the three is reused and three more are
    // appended, with the products at position 4.
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Item(4).rs->RecordCount(), 0);
}

TEST_P(Feed, SeparatorsAndDateFormatOfTheCompany)
{
    const QString par = table("VOLMAR.KRTPAR");
    // Replaces one character of the company's parameter text and keeps its length. For position 47
    // it joins characters 1 to 46, the new code and the rest from 48, so the code must be exactly
    // one character or all later positions shift. The cache is cleared because the row may already
    // have been read.
    const auto setPar = [&](int position, const QString& code) {
        s().db().exec(QStringLiteral("UPDATE %1 SET PAR_DATA = substr(PAR_DATA, 1, %2) || ? || substr(PAR_DATA, %3) "
                                     "WHERE PAR_DBKEY = '000190000000'")
                          .arg(par)
                          .arg(position - 1)
                          .arg(position + 1),
                      {code});
        modGetRS::ClearRecordsetCache();
    };
    struct Separators {
        const char* code;
        const char* decimal;
        const char* thousands;
    };
    // Codes 0 to 3 each have their own pair of signs. The unknown code "4" and a blank fall back
    // to the pair of code 0, a decimal point and a thousands comma.
    for (const Separators& c : std::vector<Separators>{
             {"0", ".", ","}, {"1", ",", "."}, {"2", ".", " "}, {"3", ",", " "}, {"4", ".", ","}, {" ", ".", ","}}) {
        setPar(47, QLatin1String(c.code));
        // Argument 1 asks for the decimal sign and 2 for the thousands sign. Any other number is
        // treated like 2, which the call with 0 shows.
        EXPECT_EQ(modLDXReports::GetCompanySeparator(1), QLatin1String(c.decimal)) << c.code;
        EXPECT_EQ(modLDXReports::GetCompanySeparator(2), QLatin1String(c.thousands)) << c.code;
        EXPECT_EQ(modLDXReports::GetCompanySeparator(0), QLatin1String(c.thousands)) << c.code;
    }
    struct Dates {
        const char* code;
        int order;
    };
    // The loop above ended on a blank code. Code 1 is set again so that the reports below are
    // expected to have a decimal comma and a thousands point.
    setPar(47, QStringLiteral("1"));
    // A gives the order 2, S gives 0 and E gives 1, and a blank code is treated like E.
    for (const Dates& c : std::vector<Dates>{{"A", 2}, {"S", 0}, {"E", 1}, {" ", 1}}) {
        setPar(58, QLatin1String(c.code));
        // A new report is taken for each code, so a format left by the pass before cannot satisfy
        // the checks.
        auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
        modLDXReports::SetNumberSeparators(*report);
        modLDXReports::SetDateFormat(*report);
        // The VAT subreport is a document of its own and gets its formats by separate calls. The
        // pointers in this list are borrowed from report, which must stay alive while they are
        // used.
        std::vector<ReportDocument*> reports{report.get(), report->OpenSubreport(QStringLiteral("VAT"))};
        modLDXReports::SetNumberSeparators(*reports[1]);
        modLDXReports::SetDateFormat(*reports[1]);
        int fieldObjects = 0;
        for (ReportDocument* r : reports)
            for (const ReportSection& section : std::as_const(*r).Sections())
                for (const ReportObject& o : section.objects) {
                    if (o.kind != ReportObject::Field)
                        continue;
                    ++fieldObjects;
                    EXPECT_EQ(o.format.dateOrder, c.order) << c.code;
                    EXPECT_EQ(o.format.dateSeparator1, QStringLiteral("."));
                    EXPECT_EQ(o.format.dateSeparator2, QStringLiteral("."));
                    EXPECT_EQ(o.format.decimalSymbol, QStringLiteral(","));
                    EXPECT_EQ(o.format.thousandsSymbol, QStringLiteral("."));
                }
        // The checks above run only for field objects. Without this count, a template with none of
        // them would pass with nothing checked.
        EXPECT_GT(fieldObjects, 20);
    }
}

// Checks which products GetReportProducts picks for a set of lines, and that neither the lines nor
// the cached product table are changed by it.
TEST_P(Feed, ReportProductsOfTheLines)
{
    // The apostrophe in O'NEIL-1 would end a quoted text early if the code went into a filter
    // unescaped. The row is inserted before the test first reads Products, so the cached table
    // contains it.
    s().db().insertRow(QStringLiteral("KVN.Products"),
                       {{QStringLiteral("Company"), QStringLiteral("001")},
                        {QStringLiteral("Product_Code"), QStringLiteral("O'NEIL-1")},
                        {QStringLiteral("Product_Name"), QStringLiteral("Quote test")},
                        {QStringLiteral("Product_Group_Id"), 4},
                        {QStringLiteral("Status"), 1},
                        {QStringLiteral("Issue_Unit_Id"), 1}});
    // The full count is kept for two later checks: the cache must still show it afterwards, and no
    // lines at all must give it back. It has to be well above the two products expected for the
    // lines, or the cases could not be told apart.
    const int all = modGetRS::GetRS(QStringLiteral("Products"))->RecordCount();
    ASSERT_GT(all, 40);
    // Five lines cover a repeated code, a code with an apostrophe, a Null and a code that no
    // product has. Repeats count once, and Null and NO-SUCH add nothing, which leaves two
    // products.
    auto lines = fabricated({QStringLiteral("Product_Code"), QStringLiteral("Description")},
                            {{QStringLiteral("PAP-A4-80"), QStringLiteral("a")},
                             {QStringLiteral("O'NEIL-1"), QStringLiteral("quote")},
                             {QVariant::fromValue(nullptr), QStringLiteral("non-stock")},
                             {QStringLiteral("PAP-A4-80"), QStringLiteral("again")},
                             {QStringLiteral("NO-SUCH"), QStringLiteral("gone")}});
    // Puts the lines on their last row. Had GetReportProducts walked this recordset itself, it
    // would stand at its end afterwards and the check on Eof would fail.
    lines->MoveLast();
    ado::RecordsetPtr products = modLDXReports::GetReportProducts(*lines);
    EXPECT_FALSE(lines->Eof()) << "the lines keep their position (a clone is read)";
    QStringList codes;
    for (products->MoveFirst(); !products->Eof(); products->MoveNext())
        codes << products->Fields(QStringLiteral("Product_Code")).Value().toString();
    // Sorted here so that the comparison does not depend on the order in which the products come
    // back.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("O'NEIL-1"), QStringLiteral("PAP-A4-80")}));
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Products"))->RecordCount(), all) << "the cache is untouched";

    // Its rows copy into a report table.
    ReportTableList list;
    modLDXReports::AddReportTable(QStringLiteral("Products"), *products, list);
    EXPECT_EQ(list.Item(1).rs->RecordCount(), 2);

    // A line without a product code still counts as a line, so the result has no products. Only a
    // recordset with no rows at all leads to the whole table, as the next check shows.
    auto onlyNull = fabricated({QStringLiteral("Product_Code")}, {{QVariant::fromValue(nullptr)}});
    EXPECT_EQ(modLDXReports::GetReportProducts(*onlyNull)->RecordCount(), 0);
    auto none = fabricated({QStringLiteral("Product_Code")}, {});
    EXPECT_EQ(modLDXReports::GetReportProducts(*none)->RecordCount(), all) << "no lines: the whole table";
}

// The demo's sample invoice (twelve lines at two VAT rates) fed as the sales
// order window feeds it, with the demo letterheads.
TEST_P(Feed, StoredDemoInvoiceIntoTheInvoiceTemplate)
{
    loadDemoHistory();
    const QString lines = table("KVN.Order_Sub_Lines");
    const QString subs = table("KVN.Order_Sub");
    // Finds the invoice by its shape instead of a fixed number: a sub order of company 001 with
    // status 100 and exactly twelve lines. Should there be none, the text is empty and the check
    // on its length stops the test.
    const QString orderNumber = s().db()
                                    .scalar(QStringLiteral("SELECT l.Order_Number FROM %1 l JOIN %2 s ON s.Company = l.Company "
                                                           "AND s.Order_Number = l.Order_Number AND s.Order_Sub_Id = "
                                                           "l.Order_Sub_Id WHERE l.Company = '001' AND "
                                                           "s.Order_Sub_Status = 100 GROUP BY l.Order_Number, "
                                                           "l.Order_Sub_Id HAVING COUNT(*) = 12")
                                                .arg(lines, subs))
                                    .toString();
    ASSERT_EQ(orderNumber.size(), 8) << "the demo holds its sample invoice";
    // The first query gives back only the order number. This one repeats the condition of twelve
    // lines within that order to find the sub order it belongs to.
    const int subId = s().db()
                          .scalar(QStringLiteral("SELECT Order_Sub_Id FROM %1 WHERE Company = '001' AND Order_Number = ? "
                                                 "GROUP BY Order_Sub_Id HAVING COUNT(*) = 12")
                                      .arg(lines),
                                  {orderNumber})
                          .toInt();
    auto window = StoredDocumentSource::SalesOrder(orderNumber, subId);
    ASSERT_EQ(window->GetOrderStatus_Original(), 100);
    ASSERT_EQ(window->InvoiceNumber().size(), 6);
    ASSERT_EQ(window->VATRecordset()->RecordCount(), 2) << "two VAT rates";

    ReportTableList list;
    // The window appends seven tables, and their positions matter because the test reads them by
    // number below: the sub order at 2, the VAT analysis at 4 and the products at 6.
    window->AddTables(list, 1);
    EXPECT_EQ(list.Item(6).rs->RecordCount(), 12);
    EXPECT_EQ(list.Item(7).rs->RecordCount(), 2);

    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    modLDXReports::BindReportAndSubreports(*report, *window, list);
    // A table of the template that was missing from the list would have been read by a statement
    // and appended. The count staying at 7 shows that the names used by the window and by the
    // template agree.
    EXPECT_EQ(list.Count(), 7) << "the window supplied every table";
    // The parameters are set after binding and before Pages() is read, so the layout already uses
    // them. Lang 0 gives the English title that is looked for below.
    report->SetParameter(QStringLiteral("Company"), QStringLiteral("001"));
    report->SetParameter(QStringLiteral("Order_Number"), orderNumber);
    report->SetParameter(QStringLiteral("Order_Sub_ID"), subId);
    report->SetParameter(QStringLiteral("Lang"), 0);
    report->SetParameter(QStringLiteral("TitleSuffix"), QString());
    report->SetParameter(QStringLiteral("ShowLetterheads"), true);
    report->SetParameter(QStringLiteral("HideLinePrices"), false);

    QStringList texts;
    int pictures = 0;
    for (const ReportPage& page : report->Pages())
        for (const PageItem& item : page.items) {
            texts << item.text;
            // An image item counts only when it holds a picture, so an image field left empty is
            // not taken for a letterhead.
            pictures += item.kind == PageItem::Image && !item.image.isNull() ? 1 : 0;
        }
    const std::string all = texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Invoice"))) << all;
    EXPECT_TRUE(texts.contains(window->InvoiceNumber())) << all;
    // The printed number is the first two digits, the rest and the sub id padded to two digits,
    // joined by dashes. Order 26000123 with sub id 2 would print as 26-000123-02.
    EXPECT_TRUE(texts.contains(orderNumber.left(2) + u'-' + orderNumber.mid(2) + QStringLiteral("-%1").arg(subId, 2, 10, QChar(u'0'))))
        << all;
    EXPECT_GE(pictures, 2) << "header and footer letterheads";
    // Every line's product name, found through the products of the lines.
    ado::Recordset& products = *list.Item(6).rs;
    for (products.MoveFirst(); !products.Eof(); products.MoveNext()) {
        const QString name = products.Fields(QStringLiteral("Product_Name")).Value().toString();
        EXPECT_TRUE(texts.contains(name)) << name.toStdString();
    }
    // The VAT analysis of both rates and the total, in the company's format
    // (decimal comma, thousands point).
    const auto formatted = [](Money m) {
        // QString::number writes a decimal point whatever the locale, so the last three characters
        // are the point and two decimals. For 1234567.5 digits is "1234567.50" and whole is
        // "1234567".
        const QString digits = QString::number(m.toDouble(), 'f', 2);
        QString whole = digits.left(digits.size() - 3);
        // Works from right to left, so a point already inserted does not move the places still to
        // come: "1234567" becomes "1234.567" at 4 and "1.234.567" at 1, and the result is
        // "1.234.567,50".
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u'.');
        return whole + u',' + digits.right(2);
    };
    // The expected amounts are taken from the recordset that fed the report, not written out here,
    // so the test holds for whatever amounts the demo generates.
    ado::Recordset& vat = *list.Item(4).rs;
    for (vat.MoveFirst(); !vat.Eof(); vat.MoveNext()) {
        const QString amount = formatted(vat.Fields(QStringLiteral("VAT_Amount")).Value().value<Money>());
        EXPECT_TRUE(texts.contains(amount)) << amount.toStdString() << " " << all;
    }
    ado::Recordset& sub = *list.Item(2).rs;
    sub.MoveFirst();
    const QString totalText = formatted(sub.Fields(QStringLiteral("Invoice_Total")).Value().value<Money>());
    EXPECT_TRUE(texts.contains(totalText)) << totalText.toStdString() << " " << all;
}

// Takes a stored return and a stored purchase order the same way as the invoice: find one, let it
// supply its tables, bind the template and look for known texts on the pages.
TEST_P(Feed, StoredReturnAndPurchaseOrderIntoTheirTemplates)
{
    loadDemoHistory();
    // The lowest number makes the choice repeatable for the same demo data. With no return at all
    // the text is empty, and the check for six characters ends the test before a document is built
    // from it.
    const QString returnNumber =
        s().db()
            .scalar(QStringLiteral("SELECT MIN(Return_Number) FROM %1 WHERE Company = '001'").arg(table("KVN.Returns")))
            .toString();
    ASSERT_EQ(returnNumber.size(), 6);
    auto credit = StoredDocumentSource::SalesReturn(returnNumber);
    EXPECT_EQ(credit->Name(), QStringLiteral("frmSalesReturns"));
    EXPECT_GT(credit->LinesRecordset()->RecordCount(), 0);
    EXPECT_GT(credit->VATRecordset()->RecordCount(), 0);
    EXPECT_FALSE(credit->ControlText(IDocumentSource::Control::zqddCustomer).isEmpty());
    ReportTableList creditTables;
    credit->AddTables(creditTables, 3);
    EXPECT_EQ(creditTables.Count(), 7);
    auto creditNote = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Credit Note"));
    modLDXReports::BindReportAndSubreports(*creditNote, *credit, creditTables);
    // As with the invoice, an unchanged count means that no table of the Credit Note template had
    // to be read by a statement.
    EXPECT_EQ(creditTables.Count(), 7) << "the window supplied every table";
    // Lang 1 selects the German texts, so the title expected on the page is "Gutschrift" although
    // the template is fetched as "Credit Note".
    creditNote->SetParameter(QStringLiteral("Lang"), 1);
    creditNote->SetParameter(QStringLiteral("ShowLetterheads"), true);
    const QStringList creditTexts = pageTexts(*creditNote);
    EXPECT_TRUE(creditTexts.contains(QStringLiteral("Gutschrift"))) << creditTexts.join(u'|').toStdString();
    EXPECT_TRUE(creditTexts.contains(returnNumber)) << creditTexts.join(u'|').toStdString();

    // An authorised purchase order: its products come through its own lines.
    const QString poNumber =
        s().db()
            .scalar(QStringLiteral("SELECT MIN(PO_Number) FROM %1 WHERE Company = '001' AND PO_Status = 10")
                        .arg(table("KVN.Purch_Orders")))
            .toString();
    // A purchase order number has eight characters. An empty result, when no order has status 10,
    // stops here.
    ASSERT_EQ(poNumber.size(), 8);
    auto purchase = StoredDocumentSource::PurchaseOrder(poNumber);
    EXPECT_EQ(purchase->PurchOrderStatus(), 10);
    EXPECT_EQ(purchase->OrderNumber(), QString()) << "a purchase order window has no sales order number";
    // A purchase order has no VAT recordset and returns a null pointer, so code that handles
    // documents of all kinds must test for it before use. The other two kinds are read through
    // theirs without such a test here.
    EXPECT_EQ(purchase->VATRecordset(), nullptr);
    ReportTableList poTables;
    purchase->AddTables(poTables, 4);
    ASSERT_EQ(poTables.Count(), 5);
    // Compares the table at position 4 with the window's own lines: it must have as many rows as
    // there are purchase lines, neither fewer nor the whole product table.
    EXPECT_EQ(poTables.Item(4).rs->RecordCount(), purchase->LinesRecordset()->RecordCount());
    auto order = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Purchase Order"));
    modLDXReports::BindReportAndSubreports(*order, *purchase, poTables);
    EXPECT_EQ(poTables.Count(), 5);
    order->SetParameter(QStringLiteral("Lang"), 0);
    const QStringList poTexts = pageTexts(*order);
    EXPECT_TRUE(poTexts.contains(QStringLiteral("Purchase Order"))) << poTexts.join(u'|').toStdString();
    // Position 2 holds the purchase lines. Each description has to be found as the complete text
    // of one page item, so a line that is missing or cut short on the page fails the test.
    ado::Recordset& lines = *poTables.Item(2).rs;
    for (lines.MoveFirst(); !lines.Eof(); lines.MoveNext()) {
        const QString description = lines.Fields(QStringLiteral("Description")).Value().toString();
        EXPECT_TRUE(poTexts.contains(description)) << description.toStdString() << " " << poTexts.join(u'|').toStdString();
    }
}

// Creates the runs of the Feed tests, one for each backend that GetParam() can return. Without it
// googletest would have no parameter for them and would not run them. The plain TEST cases above
// need no database and run once.
LDX_INSTANTIATE_ON_BACKENDS(Feed);

} // namespace
