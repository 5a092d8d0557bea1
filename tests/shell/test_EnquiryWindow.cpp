// The enquiry frame on a kit window over a few stock ledger rows of the demo
// company: the bound criteria ("begins with" and whole days), the layout
// (two header rows with a group, frozen columns, a code-to-name column),
// three sorts, the export's title block, a failed search, the busy pointer,
// a form that is not registered and a registered pop-up double.

#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "ZipMember.h"

#include "controls/widgets/TDBDate.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "controls/widgets/ZqForm.h"
#include "core/modGraphics.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "shell/EnquiryDateRange.h"
#include "shell/EnquiryWindow.h"
#include "shell/clsListGrid.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

namespace {

} // namespace

// Lists print as their texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so the function has to stand in the
// namespace of QStringList. The macros name that namespace when Qt is built inside one and expand
// to nothing otherwise.
QT_END_NAMESPACE

namespace {

EnquiryGrid::Column column(const char* key, const char* captionKey, const char* english, const char* group = "",
                          const QString& format = {}, int alignment = -1)
{
    // A column that gives no alignment hands on -1, and one that gives no group hands on an empty
    // text, which is how a column stays out of the merged headings.
    return EnquiryGrid::MakeColumn(key, captionKey, english, group, format, alignment);
}

// The window of the test: a product code that begins with, a date range,
// and the movements' columns.
class frmKitEnquiry : public EnquiryWindow {
    Q_OBJECT
public:
    // The controls are null until BuildCriteria has run during the load, so tests touch them only
    // after LoadForm.
    QLineEdit* txtProduct = nullptr;
    QCheckBox* chkDates = nullptr;
    TDBDate *c1From = nullptr, *c1To = nullptr;
    EnquiryDateRange* dates = nullptr;
    // One-shot: Query resets it while reading it, so exactly one query names a missing table and
    // the next one is normal again.
    bool failNext = false;
    // Read by OnLoad, so it has to be set before the form is loaded.
    bool refuseLoad = false;
    int actions = 0;

protected:
    QString FormCaption() const override { return QStringLiteral("Kit Enquiry"); }
    QString TraceName() const override { return QStringLiteral("frmKitEnquiry"); }
    void BuildCriteria() override
    {
        txtProduct = new QLineEdit(fraSelection);
        chkDates = new QCheckBox(fraSelection);
        c1From = new TDBDate(fraSelection);
        c1To = new TDBDate(fraSelection);
        dates = new EnquiryDateRange(c1From, c1To, chkDates, this);
        // The two frozen columns are the first two that SetupGrid lists, the date and the product.
        ResultGrid()->SetFrozenCols(2);
        // The key must be a column of the Select in Query. SetupGrid does not list it, so it ends
        // up hidden behind the listed columns, yet it still identifies a row when a new search has
        // to find the current one again.
        ListGrid()->SetKey(QStringLiteral("Stock_Ledger_Id"), clsListGrid::NumericKey);
        EnquiryColumnFitter::Plan plan;
        plan.ranges = {{QStringLiteral("Movement_Qty_In"), QStringLiteral("Stock_Qty"), true, 900, 0}};
        plan.giveWay = {{QStringLiteral("Comments"), 3000, 240}};
        // The plan refers to columns by their keys and is set here so that it is in place when
        // SetupGrid calls FitColumns.
        Fitter().SetPlan(plan);
    }
    // The argument is ignored: the criteria keep fixed places whatever the size of the window.
    void LayoutCriteria(int) override
    {
        txtProduct->setGeometry(8, 8, 120, 22);
        chkDates->setGeometry(8, 36, 20, 20);
        c1From->setGeometry(30, 36, 90, 22);
        c1To->setGeometry(130, 36, 90, 22);
    }
    bool OnLoad() override
    {
        dates->SetServerDefaults(false);
        if (refuseLoad)
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, FormCaption(), QString(), 0, QStringLiteral("refused"));
        // The message is shown before the refusal is returned.
        // FailedLoadShowsNothingAndLeavesThePointerAsItWas expects exactly one message, so the
        // refusal itself must not lead to a second one.
        return !refuseLoad;
    }
    EnquirySql Query() override
    {
        // The failure is provoked by a table name that does not exist, so the statement is built
        // normally and the error comes from the database when it runs.
        EnquirySql sql(QStringLiteral("Select SL.Stock_Ledger_Id, SL.Updated_At, SL.Product_Code, SL.Warehouse_Id, "
                                      "SL.Movement_Qty_In, SL.Movement_Qty_Out, SL.Stock_Qty, SL.Comments From ")
                       + modDatabase::OwnSchema()
                       + (std::exchange(failNext, false) ? QStringLiteral(".No_Such_Ledger SL") : QStringLiteral(".Stock_Ledger SL")));
        // This condition is always present, which lets the optional ones below be joined on
        // without asking whether a Where exists yet.
        sql.Append(QStringLiteral(" Where SL.Company = ?"), QStringLiteral("001"));
        // A blank or all-space product adds no condition, so such a search covers all products of
        // the company.
        if (!txtProduct->text().trimmed().isEmpty())
            sql.AndBeginsWith(QStringLiteral("SL.Product_Code"), txtProduct->text().trimmed());
        dates->AppendTo(sql, QStringLiteral("SL.Updated_At"));
        return sql;
    }
    // The order is by id, not by time. KIT\C has the oldest time of the test rows but id 990004,
    // so it comes second, after KIT_D with 990005.
    QString DefaultSort() const override { return QStringLiteral("[Stock_Ledger_Id] Desc"); }
    // The sorted id column is hidden, so the sort mark is shown on the date column in its place.
    QString DefaultSortKey() const override { return QStringLiteral("Updated_At"); }
    void SetupGrid() override
    {
        const QString qty = QStringLiteral("###,###,##0(");
        // The order of the list is the order of the columns from the left. The three columns of
        // group Q stand side by side so that their heading can be merged across them. The first
        // key is in lower case although the query writes Updated_At, which exercises the lookup of
        // keys in any case.
        std::vector<EnquiryGrid::Column> columns = {
            column("updated_at", "LitDate", "Date", "", QStringLiteral("dd/MM/yy HH:mm"), FlexGrid::AlignLeftCenter),
            column("Product_Code", "LitProduct", "Product"),
            column("Warehouse_Id", "Stock0059", "In/Out"),
            column("Movement_Qty_In", "Stock0056", "Plus", "Q", qty, FlexGrid::AlignRightCenter),
            column("Movement_Qty_Out", "Stock0057", "Minus", "Q", qty, FlexGrid::AlignRightCenter),
            column("Stock_Qty", "Stock0058", "Balance", "Q", qty, FlexGrid::AlignRightCenter),
            column("Comments", "LitComment", "Comment"),
        };
        // Index 2 is Warehouse_Id and has to follow if the list above is reordered. The cell keeps
        // the id as its value and only the displayed text becomes the name.
        columns[2].codeNames = clsListGrid::CachedCodeNames(QStringLiteral("Warehouses"), QStringLiteral("Warehouse_Id"),
                                                            QStringLiteral("Warehouse_Name"));
        // The group's key has to equal the group given to the columns above, or they would not be
        // tied to the heading.
        ResultGrid()->Layout(columns, {EnquiryGrid::MakeGroup("Q", QStringLiteral("Quantity"))});
        // Fitting comes after Layout because it works on the columns that Layout has placed.
        FitColumns();
    }
    QString RowActionCaption() const override { return QStringLiteral("View"); }
    void RowAction() override
    {
        // Counted before the pop-up is created, so the tests see the call even if creating or
        // loading the pop-up fails.
        ++actions;
        // The name resolves because SetUp registers it. Passing this window makes it the opener
        // that the pop-up reports to.
        QWidget* popup = modPopups::NewPopup(QStringLiteral("frmKitDouble"), this);
        if (modPopups::LoadPopup(popup))
            modPopups::ShowPopup(popup);
    }
    std::vector<QStringList> ExportLines() const override
    {
        // One line of two cells, a label and the product text as typed. The export test looks for
        // the second one in cell B3.
        return {{QStringLiteral("Product:"), txtProduct->text()}};
    }
};

// A pop-up of the convention: its opener in a guarded ParentForm; closing
// tells the opener through modPopups.
class frmKitDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // Returns null once the opener has been destroyed, because the guarded pointer clears itself.
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // Invokable, so it can be called by name on a plain QWidget pointer. Returning true lets
    // RowAction go on to show the pop-up.
    Q_INVOKABLE bool Load() { return true; }
    // Stands for the user closing the pop-up with a result. It only passes the id on, and the
    // tests delete the widget themselves.
    void finish(const QVariant& id) { modPopups::PopupClosed(this, id); }

private:
    QPointer<QObject> m_parent;
};

// The parameter is the database back end, so each test runs against every back end in the list at
// the end.
class EnquiryKitWindow : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(1, 1);
        // Tables are named here in one fixed form, and the session's database turns that into the
        // name the current back end uses.
        const QString ledger = session->db().tableName(QStringLiteral("KVN.Stock_Ledger"));
        // Taking the smallest existing id ties the rows to a warehouse that has a name to display,
        // without fixing an id in the test.
        warehouse = session->db().scalar(QStringLiteral("SELECT MIN(Warehouse_Id) FROM ")
                                          + session->db().tableName(QStringLiteral("KVN.Warehouses"))
                                          + QStringLiteral(" WHERE Company = '001'")).toInt();
        warehouseName = session->db().scalar(QStringLiteral("SELECT Warehouse_Name FROM ")
                                              + session->db().tableName(QStringLiteral("KVN.Warehouses"))
                                              + QStringLiteral(" WHERE Warehouse_Id = ?"), {warehouse}).toString();
        // Id, code, time, quantity in.
        const struct {
            // The rows are built for the traps in the tests. KITXA would match "KIT_" if the
            // underscore were a wildcard, and the times lie just inside and just outside the range
            // from 1 to 2 March 2001. The ids do not follow the times, so a sort by id can be told
            // from a sort by date.
            int id;
            const char* code;
            const char* at;
            int in;
        } rows[] = {{990001, "KIT_A", "2001-03-01 00:00:00", 5}, {990002, "KITXA", "2001-03-02 23:59:59", 7},
                    {990003, "KIT%B", "2001-03-03 00:00:00", 11}, {990004, "KIT\\C", "2001-02-28 23:59:59", 13},
                    {990005, "KIT_D", "2001-03-02 12:00:00", 3}};
        // The quantity is bound three times, as the quantity in, the stock quantity and the
        // warehouse quantity. Type 50 is the adjustment type whose name the last test blanks.
        for (const auto& r : rows)
            session->db().exec(QStringLiteral("INSERT INTO ") + ledger
                                   + QStringLiteral(" (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
                                                    " Movement_Qty_In, Movement_Value_In, Movement_Qty_Out, Movement_Value_Out,"
                                                    " Stock_Qty, Stock_Value, WAC, Warehouse_Qty, Warehouse_Value, Updated_At,"
                                                    " Updated_By) VALUES (?, '001', ?, 50, ?, ?, 0, 0, 0, ?, 0, 0, ?, 0, '")
                                   + QString::fromLatin1(r.at) + QStringLiteral("', 1)"),
                               {r.id, QString::fromLatin1(r.code), warehouse, r.in, r.in, r.in});
        // RowAction and OpenDocument both create the double by this name, so it has to be
        // registered before a test opens the window.
        modForms::RegisterForm(QStringLiteral("frmKitDouble"), [] { return new frmKitDouble; });
    }
    void TearDown() override
    {
        // The window goes before the session whose database and main window it works with. The
        // pointer is null if a test has already deleted the window, and deleting null does
        // nothing.
        delete w.data();
        session.reset();
    }
    frmKitEnquiry& open()
    {
        w = new frmKitEnquiry;
        // If the load fails, the first message the window asked is printed as the reason, since no
        // one sees a dialog in a test run.
        EXPECT_TRUE(w->LoadForm()) << (answerer.asked.empty() ? std::string() : answerer.asked[0].prompt.toStdString());
        w->resize(1200, 600);
        w->show();
        // Lets the show and the first activation be handled, which also takes back the busy
        // pointer left by the load.
        QApplication::processEvents();
        return *w;
    }
    // The product codes of the grid's rows, top down.
    QStringList codes() const
    {
        QStringList out;
        // The column is looked up by key on each call because a search or a sort lays the grid out
        // again.
        const int c = w->fgData->colIndex(QStringLiteral("Product_Code"));
        // Starting at the fixed rows leaves out the two header rows.
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c);
        return out;
    }
    void search(const QString& product, bool dates = false)
    {
        w->txtProduct->setText(product);
        // The box is set on each call, so an earlier search with dates does not leak into a later
        // one without them.
        w->chkDates->setChecked(dates);
        if (dates) {
            w->c1From->setValue(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
            // Both ends are given as midnight. The whole last day is taken in by the date range
            // and not by this value.
            w->c1To->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
        }
        // A failed assertion in a helper leaves only the helper, so the calling test goes on with
        // its own checks.
        ASSERT_TRUE(w->SearchNow());
    }
    void clickHeader(const char* key)
    {
        int order = FlexGrid::SortGenericAscending;
        // The order goes out by reference. The window sets it to 0 after sorting the recordset
        // itself, so that the grid does not sort its cells as well.
        emit w->fgData->beforeSort(w->fgData->colIndex(QString::fromLatin1(key)), order);
        EXPECT_EQ(order, 0);
    }

    std::unique_ptr<shelltest::MainWindowSession> session;
    // Answers the message boxes in place of a user and records each prompt, so a test can check
    // that none or exactly one was shown.
    ldxtest::ScriptedAnswerer answerer;
    // Guarded because some tests close or delete the window before TearDown runs.
    QPointer<frmKitEnquiry> w;
    int warehouse = 0;
    QString warehouseName;
};

TEST_P(EnquiryKitWindow, BeginsWithMatchesTypedWildcardsAsThemselves)
{
    open();
    EXPECT_TRUE(w->picData->isVisible()) << "the curtain until the first search";
    EXPECT_FALSE(w->cmdExport->isEnabled());
    // As a wildcard pattern "KIT_" would find all five rows, so two results prove that the
    // character is matched literally. The quote finds nothing and raises no error. It stands last
    // because the status text checked after the loop belongs to the last search.
    const struct {
        const char* typed;
        QStringList expected; // newest first
    } cases[] = {{"KIT_", {"KIT_D", "KIT_A"}},
                 {"KIT%", {"KIT%B"}},
                 {"KIT\\", {"KIT\\C"}},
                 {"KIT", {"KIT_D", "KIT\\C", "KIT%B", "KITXA", "KIT_A"}},
                 {"KIT'", {}}};
    for (const auto& c : cases) {
        search(QString::fromLatin1(c.typed));
        EXPECT_EQ(codes(), c.expected) << c.typed;
    }
    EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("No records found."));
    search(QStringLiteral("KIT_"));
    EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("Search complete, 2 record(s) found."));
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(EnquiryKitWindow, DateRangeTakesTheFirstMidnightAndTheLastSecond)
{
    open();
    // By id descending the rows are 990005, 990002 and 990001. The product matches all five, so
    // only the dates remove the other two.
    search(QStringLiteral("KIT"), true);
    // 00:00:00 of the first day and 23:59:59 of the last are in; the midnight after and the second before are out.
    EXPECT_EQ(codes(), (QStringList{"KIT_D", "KITXA", "KIT_A"}));
}

TEST_P(EnquiryKitWindow, LayoutHasTwoHeaderRowsAGroupFrozenColumnsAndNames)
{
    open();
    search(QStringLiteral("KIT_"));
    FlexGrid& g = *w->fgData;
    ASSERT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.colKey(0).toLower(), QStringLiteral("updated_at")) << "placed from the left, keys in any case";
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("Date"));
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("Date")) << "a column without a group: both rows";
    EXPECT_EQ(g.mergedRange(0, 0).height(), 2);
    // Date, product and warehouse take columns 0 to 2, which puts the first quantity at 3.
    const int in = g.colIndex(QStringLiteral("Movement_Qty_In"));
    EXPECT_EQ(in, 3);
    EXPECT_EQ(g.textMatrix(0, in), QStringLiteral("Quantity"));
    EXPECT_EQ(g.textMatrix(1, in), QStringLiteral("Plus"));
    EXPECT_EQ(g.mergedRange(0, in).width(), 3) << "the group across its columns";
    EXPECT_EQ(g.cell(FlexGrid::CellAlignment, 0, in).toInt(), int(FlexGrid::AlignCenterCenter));
    const int id = g.colIndex(QStringLiteral("Stock_Ledger_Id"));
    // The id was fetched but not listed in SetupGrid, so it lies behind the last listed column,
    // hidden and without a caption.
    EXPECT_GT(id, g.colIndex(QStringLiteral("Comments")));
    EXPECT_TRUE(g.colHidden(id));
    EXPECT_TRUE(g.textMatrix(0, id).isEmpty());
    EXPECT_EQ(g.frozenCols(), 2);
    EXPECT_EQ(g.backColorFrozen(), modGraphics::ToQColor(modGraphics::GetColourGreen()));
    EXPECT_EQ(g.backColorAlternate(), modGraphics::ToQColor(modGraphics::GetColourLightYellow()));
    const int wh = g.colIndex(QStringLiteral("Warehouse_Id"));
    // Row 2 is the first data row below the two headers. It holds KIT_D, the newest match, with a
    // quantity of 3.
    EXPECT_EQ(g.textMatrix(2, wh).toInt(), warehouse);
    EXPECT_EQ(g.textDisplay(2, wh), warehouseName) << "the id shows its name";
    EXPECT_EQ(g.textDisplay(2, in), QStringLiteral("3"));
    // The current cell stays out of the header rows.
    g.setRow(0);
    EXPECT_GE(g.row(), 2);
    EXPECT_EQ(w->ListGrid()->SortCol(), 0) << "the date column marked";
    EXPECT_EQ(w->ListGrid()->SortOrder(), 2);
}

TEST_P(EnquiryKitWindow, BoundFitMeasuresAsEveryCellWould)
{
    open();
    search(QStringLiteral("KIT"));
    FlexGrid& g = *w->fgData;
    // Hidden columns are shown first so that the comparison covers every column of the result.
    for (int c = 0; c < g.cols(); ++c)
        g.setColHidden(c, false);
    g.autoSize(0, g.cols() - 1);
    for (int c = 0; c < g.cols(); ++c) {
        int widest = 0;
        // A heading merged across several columns is left out. "Quantity" spans three, so it must
        // not widen any one of them.
        for (int r = 0; r < g.rows(); ++r)
            if (r >= g.fixedRows() || g.mergedRange(r, c).width() == 1)
                widest = std::max(widest, g.fontMetrics().horizontalAdvance(g.textDisplay(r, c)));
        // The expected width is the widest displayed text plus 8 pixels, measured cell by cell to
        // check the grid's own result.
        EXPECT_EQ(g.colWidth(c), widest + 8) << g.colKey(c).toStdString();
    }
}

TEST_P(EnquiryKitWindow, HeaderClicksResortTheHeldRowsWithoutAQuery)
{
    open();
    search(QStringLiteral("KIT"));
    // A row the query would now find is not shown by a re-sort.
    session->db().exec(QStringLiteral("UPDATE ") + session->db().tableName(QStringLiteral("KVN.Stock_Ledger"))
                       + QStringLiteral(" SET Product_Code = 'KIT_Z' WHERE Stock_Ledger_Id = 990002"));
    // The first click on a column sorts ascending, the second descending. Ignoring case matters
    // here: a small x has code 120 and follows the underscore at 95, while a capital X at 88 would
    // come before the backslash at 92.
    clickHeader("Product_Code");
    // The recordset compares texts without regard to case ("X" after "_").
    EXPECT_EQ(codes(), (QStringList{"KIT%B", "KIT\\C", "KIT_A", "KIT_D", "KITXA"})) << "ascending";
    EXPECT_EQ(w->Result()->Sort().toLower(), QStringLiteral("[product_code] asc")) << "the key as the back end names it";
    clickHeader("Product_Code");
    EXPECT_EQ(codes(), (QStringList{"KITXA", "KIT_D", "KIT_A", "KIT\\C", "KIT%B"})) << "descending";
    EXPECT_EQ(w->ListGrid()->SortOrder(), 2);
    // The quantities run 3, 5, 7, 11, 13, so they are compared as numbers. As texts, 11 and 13
    // would come first.
    clickHeader("Movement_Qty_In");
    EXPECT_EQ(codes(), (QStringList{"KIT_D", "KIT_A", "KITXA", "KIT%B", "KIT\\C"})) << "another column ascending";
    EXPECT_EQ(w->ListGrid()->SortCol(), w->fgData->colIndex(QStringLiteral("Movement_Qty_In")));
    EXPECT_EQ(w->fgData->colIndex(QStringLiteral("Updated_At")), 0) << "laid out again";
}

TEST_P(EnquiryKitWindow, ExportWritesTheTitleBlockAboveTheGrid)
{
    open();
    search(QStringLiteral("KIT_"));
    QString opened;
    // The replacement opener only notes the path and reports success, so no spreadsheet program is
    // started.
    SetWorkbookOpener([&](const QString& f) {
        opened = f;
        return true;
    });
    EXPECT_TRUE(w->Export());
    // The opener holds a reference to a local variable, so it is removed before an assertion can
    // end the test early.
    SetWorkbookOpener({});
    ASSERT_FALSE(opened.isEmpty());
    // The workbook is a zip archive. Its texts are kept in the shared strings, while the sheet
    // holds the cell positions.
    const QString strings = ldxtest::ZipMember(opened, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = ldxtest::ZipMember(opened, QStringLiteral("xl/worksheets/sheet1.xml"));
    QFile::remove(opened);
    for (const char* text : {"Kit Enquiry", "Product:", "KIT_", "Created on ", "Quantity", "KIT_D"})
        EXPECT_TRUE(strings.contains(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"B3\""))) << "the line's second cell";
}

TEST_P(EnquiryKitWindow, FailedSearchReportsKeepsTheRowsAndBalancesThePointer)
{
    open();
    clsPublic& pub = session->pub();
    // Taken after open, when the load's own busy pointer has already been taken back.
    const int depth = pub.MousePointerDepth();
    search(QStringLiteral("KIT_"));
    EXPECT_EQ(pub.MousePointerDepth(), depth) << "after success";
    w->failNext = true;
    // The wider product would give five rows, so seeing the old two afterwards shows that the
    // failed search left the grid alone.
    w->txtProduct->setText(QStringLiteral("KIT"));
    // SearchNow is called directly because the search helper asserts success.
    EXPECT_FALSE(w->SearchNow());
    EXPECT_EQ(pub.MousePointerDepth(), depth) << "after failure";
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith(QStringLiteral("Unable to display Kit Enquiry list.")))
        << answerer.asked[0].prompt.toStdString();
    EXPECT_FALSE(answerer.asked[0].prompt.contains(QStringLiteral("Error '"))) << "no number";
    EXPECT_EQ(codes(), (QStringList{"KIT_D", "KIT_A"})) << "the rows shown before";
    EXPECT_EQ(w->staInfo->currentMessage(), QStringLiteral("Search complete, 2 record(s) found."));
    // Drawing has to be switched on again on the failure path too, or the grid would stop
    // updating.
    EXPECT_TRUE(w->fgData->redraw());
}

TEST_P(EnquiryKitWindow, LoadPointerIsPoppedOnceAtTheFirstActivation)
{
    clsPublic& pub = session->pub();
    const int depth = pub.MousePointerDepth();
    // Loaded without open, which would process events and take back the busy pointer before it
    // could be seen.
    w = new frmKitEnquiry;
    ASSERT_TRUE(w->LoadForm());
    EXPECT_EQ(pub.MousePointerDepth(), depth + 1) << "the load's busy pointer";
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(pub.MousePointerDepth(), depth);
    // A second showing must not take back another level, which would drop the depth below its
    // starting value.
    w->hide();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(pub.MousePointerDepth(), depth) << "popped once";
}

TEST_P(EnquiryKitWindow, FailedLoadShowsNothingAndLeavesThePointerAsItWas)
{
    clsPublic& pub = session->pub();
    const int depth = pub.MousePointerDepth();
    w = new frmKitEnquiry;
    w->refuseLoad = true;
    // ShowForm loads the form itself. After the refusal the window object still exists but stays
    // invisible.
    modAppPublic::ShowForm(w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(pub.MousePointerDepth(), depth);
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.contains(QStringLiteral("refused")));
}

TEST_P(EnquiryKitWindow, NormalWindowKeepsItsMinimumSize)
{
    open();
    // The minimum is kept in twips, 15 to a pixel at 96 dots per inch.
    const QSize minimum(w->MinWidthTwips() / 15, w->MinHeightTwips() / 15);
    w->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), minimum);
    w->resize(minimum.width() + 100, minimum.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(minimum.width() + 100, minimum.height() + 50));
    // QRect::right is x + width - 1, so width - 9 means a margin of 8 pixels.
    EXPECT_EQ(w->cmdClose->geometry().right(), w->width() - 9) << "laid out to the right edge";
    EXPECT_LT(w->fgData->geometry().bottom(), w->fraFoot->y());
    EXPECT_GE(w->fgData->y(), w->fraSelection->geometry().bottom());
}

TEST_P(EnquiryKitWindow, HiddenPopupWithAnIdSearchesAgainAndFindsTheRow)
{
    open();
    search(QStringLiteral("KIT"));
    FlexGrid& g = *w->fgData;
    const int idCol = g.colIndex(QStringLiteral("Stock_Ledger_Id"));
    const int at = g.findRow(QStringLiteral("990003"), g.fixedRows(), idCol);
    // Guards against a row that was not found and against a header row.
    ASSERT_GE(at, 2);
    g.setRow(at);
    session->db().exec(QStringLiteral("INSERT INTO ") + session->db().tableName(QStringLiteral("KVN.Stock_Ledger"))
                           + QStringLiteral(" (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
                                            " Movement_Qty_In, Movement_Value_In, Movement_Qty_Out, Movement_Value_Out,"
                                            " Stock_Qty, Stock_Value, WAC, Warehouse_Qty, Warehouse_Value, Updated_At,"
                                            " Updated_By) VALUES (990009, '001', 'KIT_N', 50, ?, 1, 0, 0, 0, 1, 0, 0, 1, 0,"
                                            " '2001-03-05 10:00:00', 1)"),
                       {warehouse});
    // Re-sorts the held rows without a query, so the row just inserted does not appear yet.
    clickHeader("Product_Code");
    w->PopupHidden(QVariant()); // nothing came back: no new search
    // Two header rows and the five rows of SetUp.
    EXPECT_EQ(g.rows(), 7);
    // The sort has moved the row, so it is looked up again before it is made current.
    const int sorted = g.findRow(QStringLiteral("990003"), g.fixedRows(), idCol);
    g.setRow(sorted);
    // The id 20 belongs to none of the test rows. A returned value only triggers the search, and
    // the current row is found again by its own key.
    w->PopupHidden(QStringLiteral("20"));
    EXPECT_EQ(g.rows(), 8) << "searched again";
    EXPECT_EQ(w->ListGrid()->SortCol(), g.colIndex(QStringLiteral("Product_Code"))) << "the sort kept";
    EXPECT_EQ(g.textMatrix(g.row(), idCol).toInt(), 990003) << "the same row current";
}

// The main window as the form helper's host: the lines it is handed.
class TraceHost : public QObject {
    Q_OBJECT
public:
    // Invokable by name, since the host is handed over as a plain object.
    Q_INVOKABLE void TraceFromZqControls2(const QString& TraceString, float) { lines << TraceString; }
    QStringList lines;
};

TEST_P(EnquiryKitWindow, FormHelperTracesLoadAndUnloadUnderTheFixedName)
{
    TraceHost host;
    // Set before the window opens, or the load line would be missed.
    modPublic::SetHostMainWindow(&host);
    open();
    w->close();
    QApplication::processEvents();
    // The host is a local variable, so it is taken out before it goes out of scope.
    modPublic::SetHostMainWindow(nullptr);
    const QString trace = host.lines.join(u'\n');
    EXPECT_TRUE(trace.contains(QStringLiteral("frmKitEnquiry\tForm_Load"))) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("frmKitEnquiry\tForm_Unload"))) << trace.toStdString();
}

TEST_P(EnquiryKitWindow, UnregisteredFormSaysNothingIsAllocated)
{
    open();
    EXPECT_EQ(w->OpenDocument(QStringLiteral("frmNoSuchDocument")), nullptr);
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(answerer.asked[0].prompt, QStringLiteral("Nothing has been allocated to this menu!"));
    QWidget* document = w->OpenDocument(QStringLiteral("frmKitDouble"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(modPopups::ParentOf(document), w.data());
    // The test never closes the document through its opener, so it deletes it here.
    delete document;
}

TEST_P(EnquiryKitWindow, RowActionOpensThePopupAndItsCallBackAfterTheWindowClosedIsIgnored)
{
    open();
    search(QStringLiteral("KIT_"));
    ASSERT_TRUE(w->cmdAction->isEnabled());
    w->activateWindow();
    // The default button follows the focus, which takes effect only in an active window and once
    // the events have been processed.
    w->txtProduct->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->cmdSearchNow->isDefault());
    w->fgData->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->cmdAction->isDefault()) << "the row action while the grid has the focus";
    EXPECT_FALSE(w->cmdSearchNow->isDefault());
    emit w->fgData->dblClick(); // on a header row: nothing
    EXPECT_EQ(w->actions, 0);
    w->RowActionRequested();
    ASSERT_EQ(w->actions, 1);
    auto* popup = qobject_cast<frmKitDouble*>(w->PopupForm());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ParentForm(), w.data());
    EXPECT_FALSE(w->isEnabled()) << "the opener waits";
    // Closing with an id: enabled again and searched again (the renamed row now found).
    session->db().exec(QStringLiteral("UPDATE ") + session->db().tableName(QStringLiteral("KVN.Stock_Ledger"))
                       + QStringLiteral(" SET Product_Code = 'KIT_X' WHERE Stock_Ledger_Id = 990002"));
    // The id makes the opener search again. Row 990002 is now KIT_X, so it matches "KIT_" and
    // takes its place between 990005 and 990001.
    popup->finish(100);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(codes(), (QStringList{"KIT_D", "KIT_X", "KIT_A"}));
    delete popup;

    // A pop-up that outlives its opener: its call-back goes nowhere.
    w->RowActionRequested();
    // Guarded, so the next check would show if the pop-up were destroyed together with its opener.
    QPointer<frmKitDouble> late = qobject_cast<frmKitDouble*>(w->PopupForm());
    ASSERT_TRUE(late);
    delete w.data();
    EXPECT_EQ(late->ParentForm(), nullptr);
    late->finish(100);
    EXPECT_EQ(modPopups::ParentOf(late), nullptr);
    delete late.data();
}

TEST_P(EnquiryKitWindow, BlankTranslatedNameFallsBackToTheFirstLanguage)
{
    const QString types = session->db().tableName(QStringLiteral("KVN.Stock_Adjustment_Types"));
    // The name is set to two spaces rather than null, so the fallback has to treat blank text as
    // missing too.
    session->db().exec(QStringLiteral("UPDATE ") + types + QStringLiteral(" SET Adjustment_Type_1 = '  ' WHERE Adjustment_Type_Id = 50"));
    clsLanguage german;
    german.LanguageInitialise(langGerman, {});
    const QVariant name = modDatabase::DBGetField(QStringLiteral("Select ") + german.LGSDB(QStringLiteral("Adjustment_Type"))
                                                  + QStringLiteral(" From ") + modDatabase::OwnSchema()
                                                  + QStringLiteral(".Stock_Adjustment_Types Where Adjustment_Type_Id = 50"));
    const QVariant first = session->db().scalar(QStringLiteral("SELECT Adjustment_Type_0 FROM ") + types
                                                + QStringLiteral(" WHERE Adjustment_Type_Id = 50"));
    // Without this check two blank names would compare equal and the test would prove nothing.
    ASSERT_FALSE(first.toString().trimmed().isEmpty());
    EXPECT_EQ(name.toString(), first.toString());
}

// Each test above runs once per back end, with a new session each time and the back end in its
// name.
INSTANTIATE_TEST_SUITE_P(Db, EnquiryKitWindow, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

} // namespace

#include "test_EnquiryWindow.moc"
