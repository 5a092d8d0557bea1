/*
 * Checks the export of grids to a workbook in two stages. The plan tests feed hand-made grid
 * snapshots to PlanExcelSheet and look at the chosen columns, rows, merges, widths and styles
 * without writing a file. The export tests run real grids through ExportGridsToExcel, then unpack
 * the saved file and search its XML, or follow the messages and progress steps. The workbook
 * opener is set for the whole program, so a test that replaces it puts it back before its captured
 * variables go. Messages to the user are caught by a ScriptedAnswerer that must exist before the
 * export starts.
 */
#include "shell/modExcel.h"

#include "LocaleGuard.h"
#include "ScriptedAnswerer.h"
#include "controls/widgets/ZqProgress.h"
#include "core/modGraphics.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A grid snapshot from rows of texts; row 0 .. fixed-1 are the header.
FlexGridSnapshot snap(const std::vector<QStringList>& rows, int fixed = 1)
{
    FlexGridSnapshot s;
    s.rows = int(rows.size());
    // The first row sets the number of columns, so the other rows must have the same length.
    s.cols = rows.empty() ? 0 : int(rows[0].size());
    s.fixedRows = fixed;
    s.text = rows;
    // Stored and shown text are the same here; the difference between them is tested with real
    // grids further down.
    s.display = rows;
    s.columns.resize(size_t(s.cols));
    // Type 8 gives the text format "@", as the column format test shows, so the sample numbers are
    // not formatted as amounts.
    for (auto& c : s.columns)
        c.dataType = 8;
    s.rowInfo.resize(rows.size());
    return s;
}

// Shared by the plan tests and makeGrid, which reads exactly four rows of three cells. The empty
// first cell of the Total row matters: the subtotals-only test expects that column to drop out.
const std::vector<QStringList> Rows = {{"Code", "Name", "Qty"}, {"A1", "Bolt", "5"}, {"A2", "Nut", "7"},
                                       {"", "Total", "12"}};

TEST(ExcelSheet, ColumnsAndRowsKeptByTheOptions)
{
    struct Case {
        const char* what;
        // Positions in the source grid. The expected lists use the same numbering and are not
        // renumbered after a removal: hiding the columns 0 and 2 leaves {1}.
        std::vector<int> hiddenCols, subtotalRows, hiddenRows;
        bool keepSubtotals, keepHidden;
        std::vector<int> cols, rows;
    } cases[] = {
        {"nothing removed", {}, {}, {}, false, true, {0, 1, 2}, {0, 1, 2, 3}},
        {"hidden columns removed", {0, 2}, {}, {}, false, true, {1}, {0, 1, 2, 3}},
        {"subtotal row removed", {}, {3}, {}, false, true, {0, 1, 2}, {0, 1, 2}},
        {"subtotal row kept", {}, {3}, {}, true, true, {0, 1, 2}, {0, 1, 2, 3}},
        {"hidden row kept", {}, {}, {1}, false, true, {0, 1, 2}, {0, 1, 2, 3}},
        {"hidden row removed", {}, {}, {1}, false, false, {0, 1, 2}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        FlexGridSnapshot s = snap(Rows);
        for (int h : c.hiddenCols)
            s.columns[size_t(h)].hidden = true;
        for (int r : c.subtotalRows)
            s.rowInfo[size_t(r)].subtotal = true;
        for (int r : c.hiddenRows)
            s.rowInfo[size_t(r)].hidden = true;
        ExcelExportOptions o;
        o.KeepSubtotalRows = c.keepSubtotals;
        o.KeepHiddenRows = c.keepHidden;
        const ExcelSheetPlan p = PlanExcelSheet(s, {}, o, false);
        EXPECT_EQ(p.cols, c.cols) << c.what;
        EXPECT_EQ(p.rows, c.rows) << c.what;
    }
}

TEST(ExcelSheet, SubtotalsOnlyKeepsSubtotalRowsAndTheirColumns)
{
    FlexGridSnapshot s = snap(Rows);
    s.rowInfo[3].subtotal = true;
    ExcelExportOptions o;
    o.SubtotalsOnly = true;
    const ExcelSheetPlan p = PlanExcelSheet(s, {}, o, false);
    // Column 0 goes because the only subtotal row is empty there, although the header and the
    // ordinary rows have text in it. The header row itself stays.
    EXPECT_EQ(p.cols, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.rows, (std::vector<int>{0, 3}));
}

TEST(ExcelSheet, HeaderMergesOnlyForFixedMerging)
{
    const std::vector<QStringList> rows = {{"Sales", "Sales", "Stock"}, {"Qty", "Value", "Qty"}, {"1", "2", "3"}};
    // The first list has a flag per header row, the second one per column. Only row 0 may merge,
    // so its two Sales cells join while row 1 stays as it is.
    ExcelMergeInfo m{FlexGrid::MergeFixedOnly, {true, false}, {false, false, false}};
    FlexGridSnapshot s = snap(rows, 2);
    ExcelSheetPlan p = PlanExcelSheet(s, m, {}, false);
    ASSERT_EQ(p.merges.size(), 1u);
    // The rectangle is counted as column, row with both corners included: columns 0 to 1 of row 0.
    EXPECT_EQ(p.merges[0], QRect(QPoint(0, 0), QPoint(1, 0)));
    EXPECT_EQ(p.header[0], (QStringList{"Sales", "", "Stock"})); // text shown once

    m.mergeCells = FlexGrid::MergeFree;
    p = PlanExcelSheet(s, m, {}, false);
    EXPECT_TRUE(p.merges.empty());
    EXPECT_EQ(p.header[0], (QStringList{"Sales", "Sales", "Stock"}));

    // No visible column left of the cell: never merged with it.
    m.mergeCells = FlexGrid::MergeFixedOnly;
    // Hiding the first Sales column leaves one Sales cell, which has no equal neighbour to join
    // and so keeps its text.
    s.columns[0].hidden = true;
    p = PlanExcelSheet(s, m, {}, false);
    EXPECT_TRUE(p.merges.empty());
    EXPECT_EQ(p.header[0], (QStringList{"Sales", "Stock"}));
}

TEST(ExcelSheet, MergedHeaderCellsDoNotWidenTheirColumn)
{
    // Fitting the widths leaves merged cells out, as a spreadsheet's own fitting does.
    const std::vector<QStringList> rows = {{"Quantities in stock per warehouse", "Quantities in stock per warehouse"},
                                           {"Free", "Held"}, {"1", "2"}};
    ExcelMergeInfo m{FlexGrid::MergeFixedOnly, {true, false}, {false, false}};
    const ExcelSheetPlan merged = PlanExcelSheet(snap(rows, 2), m, {}, false);
    ASSERT_EQ(merged.merges.size(), 1u);
    std::vector<QStringList> withoutCaption = rows;
    // The caption is emptied and its row kept, so both plans have the same rows and can differ
    // only by the width of the caption.
    withoutCaption[0] = QStringList{"", ""};
    const ExcelSheetPlan plain = PlanExcelSheet(snap(withoutCaption, 2), m, {}, false);
    EXPECT_EQ(merged.widths, plain.widths);
    m.mergeCells = FlexGrid::MergeFree; // not merged: the caption counts
    EXPECT_GT(PlanExcelSheet(snap(rows, 2), m, {}, false).widths[0], plain.widths[0]);
}

TEST(ExcelSheet, TitlesPutTheHeaderBelowAnEmptyRow)
{
    ExcelExportOptions o;
    o.Titles = {{"Stock list"}, {"Warehouse", "Main"}, {"Created on 15.12.26 at 10:00"}};
    // The three titles take the rows 0 to 2 and row 3 stays empty, which puts the header at index
    // 4.
    EXPECT_EQ(PlanExcelSheet(snap(Rows), {}, o, false).gridTop, 4); // header in sheet row 5
    // The titles are still filled in, but the switch wins: neither they nor the empty row take up
    // space.
    o.ShowTitles = false;
    EXPECT_EQ(PlanExcelSheet(snap(Rows), {}, o, false).gridTop, 0);
    o.ShowTitles = true;
    // The grid's tag takes the place of the first title, here "Stock list".
    o.TitleFromTag = true;
    FlexGridSnapshot s = snap(Rows);
    s.tag = "Products";
    EXPECT_EQ(PlanExcelSheet(s, {}, o, false).titles[0][0], QStringLiteral("Products"));
}

TEST(ExcelSheet, ColumnNumberFormats)
{
    ldxtest::LocaleGuard de("de_DE");
    // A format ending in "(" becomes a pair, the second half showing negative amounts in brackets.
    // A given format wins over the type. Without one the type decides: 6 gives two decimals, 3
    // none, 8 text, 7 the regional date, and 11 no format at all.
    struct Case {
        QString format;
        int type;
        QString expected;
    } cases[] = {
        {"#,###,##0(", 0, "_(#,###,##0_);(#,###,##0)"},
        {"0.00", 6, "0.00"},
        {"", 6, "_(#,0.00_);(#,0.00)"},
        {"", 3, "_(#,0_);(#,0)"},
        {"", 8, "@"},
        {"", 7, "dd.mm.yy"},
        {"", 11, ""},
    };
    for (const Case& c : cases) {
        FlexGridSnapshot::Column col;
        col.format = c.format;
        col.dataType = c.type;
        EXPECT_EQ(ExcelColumnFormat(col, false), c.expected) << c.format.toStdString() << " " << c.type;
    }
}

TEST(ExcelSheet, CellLooksAndAlignmentMap)
{
    EXPECT_EQ(GetExcelAlignment(1), XlsxStyle::AlignLeft);
    EXPECT_EQ(GetExcelAlignment(4), XlsxStyle::AlignCenter);
    EXPECT_EQ(GetExcelAlignment(7), XlsxStyle::AlignRight);
    EXPECT_EQ(GetExcelAlignment(9), XlsxStyle::AlignNone);

    FlexGridSnapshot s = snap({{"A", "B"}, {"x\ny", "1"}, {"z", "2"}});
    s.columns[1].alignment = 7;
    // A style for the single cell in row 2, column 1, with the alignment code 1. It has to win
    // over the column's code 7, which still applies to the cell above it in row 1.
    s.styles.push_back({2, 1, QColor(255, 0, 0), QColor(), 1, false, false});
    ExcelExportOptions o;
    // Asks for the grid's own colours, which the check of the red fill below depends on.
    o.CopyCellColours = true;
    const ExcelSheetPlan p = PlanExcelSheet(s, {}, o, false);
    EXPECT_TRUE(p.cellStyle(s, 1, 0).wrap);       // line feed wraps
    EXPECT_FALSE(p.cellStyle(s, 2, 0).wrap);
    EXPECT_EQ(p.cellStyle(s, 2, 1).hAlign, XlsxStyle::AlignLeft); // own alignment
    EXPECT_EQ(p.cellStyle(s, 2, 1).fill, QColor(255, 0, 0));      // marker colour
    EXPECT_EQ(p.cellStyle(s, 1, 1).hAlign, XlsxStyle::AlignRight);
}

TEST(ExcelSheet, RegionalNumbers)
{
    struct Case {
        const char* locale;
        QString text;
        bool numeric;
        double value;
    } cases[] = {
        {"de_DE", "1.234,50 ", true, 1234.5},
        {"de_DE", "-7", true, -7},
        {"de_DE", "12a", false, 0},
        {"de_DE", "  ", false, 0},
        {"en_US", "1,234.5", true, 1234.5},
        // Words the number parser knows are text, not numbers.
        {"en_US", "Nan", false, 0},
        {"en_US", "inf", false, 0},
        {"de_DE", "-Inf", false, 0},
    };
    for (const Case& c : cases) {
        // The settings change within the loop, so each case gets its own guard, which ends with
        // the pass.
        ldxtest::LocaleGuard locale(c.locale);
        double v = 0;
        EXPECT_EQ(ParseRegionalNumber(c.text, v), c.numeric) << c.locale << " " << c.text.toStdString();
        // For a refused text only the result is checked; what is then left in v is not part of the
        // test.
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.locale << " " << c.text.toStdString();
        }
    }
}

QString unzipMember(const QString& file, const QString& member)
{
    QProcess p;
    // Needs the unzip program, which prints the one member to its output. If the program or the
    // member is missing, the result is an empty string, so a check that some text is absent means
    // little without one that finds text in the same member.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

FlexGrid* makeGrid()
{
    // The grid has no parent and belongs to the caller; the tests hold it in a unique_ptr.
    auto* g = new FlexGrid;
    g->setCols(3);
    g->setRows(4);
    g->setFixedRows(1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g->setTextMatrix(r, c, Rows[size_t(r)][c]);
    // With Code hidden the exported sheet starts with Name in column A and has Qty in column B.
    g->setColHidden(0, true);
    g->setColFormat(2, QStringLiteral("#,##0("));
    g->setTag(QStringLiteral("Products"));
    return g;
}

TEST(ExportGridsToExcel, WritesTheWorkbookAndOpensIt)
{
    QTemporaryDir dir;
    std::unique_ptr<FlexGrid> g(makeGrid());
    QString opened;
    // Takes the place of starting a spreadsheet program and records the path. It refers to a local
    // variable, so it is removed right after the export.
    SetWorkbookOpener([&](const QString& f) { opened = f; return true; });
    ExcelExportOptions o;
    o.Titles = {{"Products"}};
    o.SaveAsFileName = dir.filePath(QStringLiteral("p.xlsx"));
    ldxtest::ScriptedAnswerer answers;
    ASSERT_TRUE(ExportGridsToExcel(g.get(), o));
    SetWorkbookOpener({});
    // No question or message may come up when all goes well.
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(opened, o.SaveAsFileName);
    const QString sheet = unzipMember(opened, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString strings = unzipMember(opened, QStringLiteral("xl/sharedStrings.xml"));
    // The sheet takes its name from the grid's tag.
    EXPECT_TRUE(unzipMember(opened, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Products\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B3\" s=")) ) << sheet.toStdString(); // header "Qty" in row 3
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>7</v>")));  // a number cell
    EXPECT_FALSE(strings.contains(QStringLiteral("A1")));       // the hidden column is gone
    EXPECT_TRUE(strings.contains(QStringLiteral("Bolt")));
    const QString styles = unzipMember(opened, QStringLiteral("xl/styles.xml"));
    // The grid's "#,##0(" written out as the pair for positive and negative numbers.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"_(#,##0_);(#,##0)\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("rgb=\"FF808080\""))); // grey header band
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col "))); // fitted widths
}

TEST(ExportGridsToExcel, FailureIsReportedAndLeavesNothing)
{
    std::unique_ptr<FlexGrid> g(makeGrid());
    bool openerCalled = false;
    SetWorkbookOpener([&](const QString&) { openerCalled = true; return true; });
    ExcelExportOptions o;
    // The folder does not exist, so saving must fail after the export has begun its work.
    o.SaveAsFileName = QStringLiteral("/nonexistent-folder/p.xlsx");
    ldxtest::ScriptedAnswerer answers;
    // Gives access to the count of nested busy pointers. It must be back at 0 after a failure too,
    // or the pointer would stay busy.
    clsPublic pub;
    EXPECT_FALSE(ExportGridsToExcel(g.get(), o));
    SetWorkbookOpener({});
    EXPECT_FALSE(openerCalled);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("cannot be exported")));
    EXPECT_EQ(pub.MousePointerDepth(), 0); // busy pointer restored
    EXPECT_FALSE(QFile::exists(o.SaveAsFileName));
}

TEST(ExportGridsToExcel, MissingProgramGivesTheFilesPath)
{
    std::unique_ptr<FlexGrid> g(makeGrid());
    SetWorkbookOpener([](const QString&) { return false; });
    ldxtest::ScriptedAnswerer answers;
    // Without a file name the export picks a path itself, and the test learns it only from the
    // message.
    EXPECT_FALSE(ExportGridsToExcel(g.get(), {}));
    SetWorkbookOpener({});
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("no program to open the file")));
    // Takes the last word of the message and drops its closing character. This works while the
    // path has no blank in it and stays at the end of the text.
    const QString path = answers.asked[0].prompt.section(QLatin1Char(' '), -1).chopped(1);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString(); // left for the user
    // The file is not in a temporary folder of the test, so it has to be deleted by hand.
    QFile::remove(path);
}

TEST(ExportGridsToExcel, ProgressStepsPerRowAndSheet)
{
    std::unique_ptr<FlexGrid> a(makeGrid()), b(makeGrid());
    b->setTag(QString());
    // Reports success and deletes the workbook, since no file name was given and nothing else
    // would clear it away.
    SetWorkbookOpener([](const QString& f) { QFile::remove(f); return true; });
    struct Step {
        int value, max;
        bool visible;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    ExcelExportOptions o;
    // Each call is recorded with its maximum and visibility, so the test sees repeated or missing
    // steps and not just the final state.
    o.ProgressBar = [&](int v, int m, bool vis) { steps.push_back({v, m, vis}); };
    ldxtest::ScriptedAnswerer answers;
    ASSERT_TRUE(ExportGridsToExcel(std::vector<FlexGrid*>{a.get(), b.get()}, o));
    SetWorkbookOpener({});
    // Grid rows 1..3 of 4: base + r / 4 * 100 + 35; the second sheet starts at 148.
    const std::vector<int> values = {0,   1,   2,   35,  60,  85,  110, 138, 140, 142, 146, 148,
                                     208, 233, 258, 286, 288, 290, 294, 296, 300};
    // One more step than the values: the last call repeats 300 and hides the bar. Asserted because
    // the loop indexes the steps. The maximum of 300 is 150 for each of the two sheets, and the
    // opening steps 1, 2 and 35 come only once.
    ASSERT_EQ(steps.size(), values.size() + 1);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(steps[i], (Step{values[i], 300, true})) << i;
    EXPECT_EQ(steps.back(), (Step{300, 300, false})); // hidden at the end
}

TEST(ExportGridsToExcel, ProgressBarHiddenAfterAFailure)
{
    std::unique_ptr<FlexGrid> g(makeGrid());
    std::vector<bool> visible;
    ExcelExportOptions o;
    o.SaveAsFileName = QStringLiteral("/nonexistent-folder/p.xlsx");
    o.ProgressBar = [&](int, int, bool v) { visible.push_back(v); };
    ldxtest::ScriptedAnswerer answers;
    EXPECT_FALSE(ExportGridsToExcel(g.get(), o));
    ASSERT_FALSE(visible.empty());
    // Only the last call counts: however far the export got, it must end by hiding the bar.
    EXPECT_FALSE(visible.back());
    EXPECT_EQ(answers.asked.size(), 1u);
}

// Exports the grid to a file and returns the first sheet's XML.
QString exportedSheet(FlexGrid* g, ExcelExportOptions o, const QTemporaryDir& dir, QString* book = nullptr,
                      QString* styles = nullptr)
{
    // The name is fixed, so a second call with the same folder overwrites the first file, and
    // tests can open x.xlsx again for its other members. The options are a copy, and the caller's
    // stay unchanged.
    o.SaveAsFileName = dir.filePath(QStringLiteral("x.xlsx"));
    // With this set the tests need no workbook opener.
    o.CloseWhenSaved = true;
    ldxtest::ScriptedAnswerer answers;
    // Not an ASSERT, because that returns without a value and so cannot be used in a function that
    // returns a string.
    EXPECT_TRUE(ExportGridsToExcel(g, o));
    EXPECT_TRUE(answers.asked.empty());
    if (book)
        *book = unzipMember(o.SaveAsFileName, QStringLiteral("xl/workbook.xml"));
    if (styles)
        *styles = unzipMember(o.SaveAsFileName, QStringLiteral("xl/styles.xml"));
    return unzipMember(o.SaveAsFileName, QStringLiteral("xl/worksheets/sheet1.xml"));
}

TEST(ExportGridsToExcel, SheetRulesInTheWrittenWorkbook)
{
    ldxtest::LocaleGuard de("de_DE");
    QTemporaryDir dir;
    std::unique_ptr<FlexGrid> g(makeGrid());
    g->setColHidden(0, false);
    // The slash is not allowed in a sheet name.
    g->setTag(QStringLiteral("Sales 12/2026")); // a name the format refuses keeps the default
    // Makes the hidden-by-default first column a date column, so the German text of the next line
    // must arrive as a day number: 15 December 2026 is 46371.
    g->setColDataType(0, 7);
    g->setTextMatrix(1, 0, QStringLiteral("15.12.26"));
    QString book;
    QString sheet = exportedSheet(g.get(), {}, dir, &book);
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Sheet1\""))) << book.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A2\" s=\"")) && sheet.contains(QStringLiteral("<v>46371</v>")))
        << "a two-digit year is 2026: " << sheet.toStdString();

    // An empty cell of a greyed subtotal row, and of a marker colour, shows its fill.
    const modGraphics::Colour lg = modGraphics::GetColourLightGreen();
    // The colour number holds red in its lowest byte, then green, then blue. Nothing else in this
    // test marks row 3 as a subtotal, so the light green cell is what has to make the export treat
    // it as one and turn it grey.
    g->setCell(FlexGrid::CellBackColor, 3, 0, 3, 0, QColor(int(lg & 0xFF), int(lg >> 8 & 0xFF), int(lg >> 16 & 0xFF)));
    g->setCell(FlexGrid::CellBackColor, 2, 0, 2, 0, QColor(255, 255, 0));
    // Emptied so that the cell can appear in the sheet only for the sake of its fill.
    g->setTextMatrix(2, 0, QString());
    ExcelExportOptions o;
    o.KeepHiddenRows = false;
    o.GreySubtotalRows = true;
    o.CopyCellColours = true;
    QString styles;
    sheet = exportedSheet(g.get(), o, dir, nullptr, &styles);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A4\" s=\""))) << sheet.toStdString(); // grey, empty
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A3\" s=\""))) << sheet.toStdString(); // yellow, empty
    EXPECT_TRUE(styles.contains(QStringLiteral("rgb=\"FFC0C0C0\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("rgb=\"FFFFFF00\"")));
}

TEST(ExportGridsToExcel, CellValuesAsTheGridHoldsThem)
{
    // Bound numbers reach the grid as plain text with a "." decimal point,
    // whatever the regional settings; the sheet holds the value the grid shows.
    ldxtest::LocaleGuard de("de_DE");
    QTemporaryDir dir;
    auto g = std::make_unique<FlexGrid>();
    g->setCols(2);
    g->setRows(5);
    g->setFixedRows(1);
    g->setColDataType(0, 0);  // general
    g->setColDataType(1, 5);  // double
    g->setColFormat(1, QStringLiteral("#,##0.000"));
    // The two notations meet in one column. "1.234" is a plain number and stays one point two
    // three four, even under German settings where the point groups thousands. "1.234,5" is no
    // plain number, so it is read by the regional rules as 1234.5.
    const QString cells[][2] = {{"Name", "Weight"}, {"Nan", "1.234"}, {"Inf", "12.5"}, {"Bolt", "1.234,5"},
                                {"Nut", "-0.125"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            g->setTextMatrix(r, c, cells[r][c]);
    EXPECT_EQ(g->snapshot().display[1][1], QStringLiteral("1.234")) << "the grid shows one point two three four";
    const QString sheet = exportedSheet(g.get(), {}, dir);
    const QString strings = unzipMember(dir.filePath(QStringLiteral("x.xlsx")), QStringLiteral("xl/sharedStrings.xml"));
    // Names that a number parser would accept must go out as shared strings and not as numeric
    // cells.
    EXPECT_FALSE(sheet.contains(QStringLiteral("NAN"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("INF"))) << sheet.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>Nan</t>"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>Inf</t>"))) << strings.toStdString();
    struct Cell {
        const char* ref;
        const char* value;
    } numbers[] = {{"B2", "1.234"}, {"B3", "12.5"}, {"B4", "1234.5"}, {"B5", "-0.125"}};
    for (const Cell& c : numbers) {
        // The closing quote belongs to the search, so B2 cannot match a reference such as B20.
        const qsizetype at = sheet.indexOf(QStringLiteral("<c r=\"%1\"").arg(QLatin1String(c.ref)));
        ASSERT_GE(at, 0) << c.ref;
        const qsizetype v = sheet.indexOf(QStringLiteral("<v>"), at);
        // The value starts three characters after the tag's position, the length of <v>, and runs
        // up to the closing tag.
        EXPECT_EQ(sheet.mid(v + 3, sheet.indexOf(QStringLiteral("</v>"), v) - v - 3), QLatin1String(c.value)) << c.ref;
    }
}

// A recordset's text column stays text (codes keep their zeros), its date
// column gives date cells, and a text over a cell's limit is cut, not fatal.
TEST(ExportGridsToExcel, TextDateAndLongCellsByTheColumnType)
{
    QTemporaryDir dir;
    auto g = std::make_unique<FlexGrid>();
    g->setCols(3);
    g->setRows(2);
    g->setFixedRows(1);
    g->setColDataType(0, 200); // adVarChar
    g->setColDataType(1, 135); // adDBTimeStamp
    g->setColDataType(2, 202); // adVarWChar
    // Longer than the 32767 characters that a cell can hold.
    const QString longText(40000, u'x');
    const QString cells[][3] = {{"Code", "Date", "Notes"}, {"000123", "2026-12-15 00:00:00", longText}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g->setTextMatrix(r, c, cells[r][c]);
    const QString sheet = exportedSheet(g.get(), {}, dir);
    const QString strings = unzipMember(dir.filePath(QStringLiteral("x.xlsx")), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>000123</t>"))) << strings.left(300).toStdString();
    const auto valueOf = [&sheet](const char* ref) {
        const qsizetype at = sheet.indexOf(QStringLiteral("<c r=\"%1\"").arg(QLatin1String(ref)));
        const qsizetype v = sheet.indexOf(QStringLiteral("<v>"), at);
        return at < 0 || v < 0 ? QString() : sheet.mid(v + 3, sheet.indexOf(QStringLiteral("</v>"), v) - v - 3);
    };
    EXPECT_FALSE(sheet.mid(sheet.indexOf(QStringLiteral("<c r=\"A2\"")), 40).contains(QStringLiteral("t=\"n\"")));
    // For a text cell the value is its index in the shared strings. 123 would mean that the code
    // was read as a number and lost its zeros.
    EXPECT_NE(valueOf("A2"), QStringLiteral("123"));
    EXPECT_EQ(valueOf("B2"), QStringLiteral("46371")) << "a date cell";
    // Both tags are part of the search, so the text must be cut to exactly this length.
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>") + QString(32767, u'x') + QStringLiteral("</t>")));
}

// What the grid shows goes out: the names of a coded column and the owner's
// conversion; a number keeps its value under the column's format, a date
// stays a date cell.
TEST(ExportGridsToExcel, CodedAndConvertedCellsAsTheGridShowsThem)
{
    QTemporaryDir dir;
    auto g = std::make_unique<FlexGrid>();
    g->setCols(4);
    g->setRows(3);
    g->setFixedRows(1);
    g->setColDataType(0, 3);   // adInteger: a status code
    g->setColDataType(1, 200); // adVarChar: rewritten by the owner
    g->setColDataType(2, 5);   // adDouble
    g->setColDataType(3, 135); // adDBTimeStamp
    g->setColCodeNames(0, {{QStringLiteral("1"), QStringLiteral("Active")}, {QStringLiteral("2"), QStringLiteral("Withdrawn")}});
    g->setColFormat(2, QStringLiteral("#,##0.00"));
    const QString cells[][4] = {{"Status", "Kind", "Qty", "Date"},
                                {"1", "S1", "1234.5", "2026-12-15 10:30:00"},
                                {"2", "P", "0", "2026-12-16 00:00:00"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g->setTextMatrix(r, c, cells[r][c]);
    // Stands in for the form that owns the grid. It leaves the header row alone and answers only
    // the request for display, so the stored texts stay as they were set.
    QObject::connect(g.get(), &FlexGrid::filterData, [](int row, int col, QString& value, int direction, bool& changed) {
        if (row < 1 || direction != FlexGrid::ToDisplay)
            return;
        if (col == 1 && value.startsWith(u'S')) {
            value = QStringLiteral("Sale");
            changed = true;
        }
        // The flag is not set here, and the cell is still expected to go out empty.
        if (col == 2 && value == QLatin1String("0"))
            value.clear(); // zero shown empty
    });
    const QString sheet = exportedSheet(g.get(), {}, dir);
    const QString strings = unzipMember(dir.filePath(QStringLiteral("x.xlsx")), QStringLiteral("xl/sharedStrings.xml"));
    for (const char* text : {"Active", "Withdrawn", "Sale"})
        EXPECT_TRUE(strings.contains(QStringLiteral("<t>%1</t>").arg(QLatin1String(text)))) << text << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("<t>P</t>"))) << "an unconverted text as it is";
    const auto cellOf = [&sheet](const char* ref) {
        const qsizetype at = sheet.indexOf(QStringLiteral("<c r=\"%1\"").arg(QLatin1String(ref)));
        // Cuts out the whole cell with its closing tag of four characters, so a value in the next
        // cell cannot satisfy a check by mistake.
        return at < 0 ? QString() : sheet.mid(at, sheet.indexOf(QStringLiteral("</c>"), at) + 4 - at);
    };
    EXPECT_FALSE(cellOf("A2").contains(QStringLiteral("<v>1</v>"))) << "the name, not the code: " << cellOf("A2").toStdString();
    EXPECT_TRUE(cellOf("C2").contains(QStringLiteral("<v>1234.5</v>"))) << cellOf("C2").toStdString();
    // The stored 0 must not come through: an empty display means a cell without a value.
    EXPECT_FALSE(cellOf("C3").contains(QStringLiteral("<v>"))) << "shown empty: " << cellOf("C3").toStdString();
    // The closing tag is left out on purpose, since the time of 10:30 adds a fraction of 0.4375 to
    // the day number.
    EXPECT_TRUE(cellOf("D2").contains(QStringLiteral("<v>46371"))) << "a date cell: " << cellOf("D2").toStdString();
}

TEST(ExportGridsToExcel, PlainLookBordersABlockAndNoGreyBand)
{
    QTemporaryDir dir;
    std::unique_ptr<FlexGrid> g(makeGrid());
    ExcelExportOptions o;
    // Also selects the plain look: the header is bold and has no grey band, unlike in the first
    // export test.
    o.BorderColumns = 3; // more than the two exported columns
    QString styles;
    const QString sheet = exportedSheet(g.get(), o, dir, nullptr, &styles);
    EXPECT_FALSE(styles.contains(QStringLiteral("rgb=\"FF808080\""))) << "no grey band";
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>"))) << "bold header";
    EXPECT_TRUE(styles.contains(QStringLiteral("<name val=\"Arial\"/>")));
    // Rows 3 and 4 of columns A to C are bordered, C blank; row 2 is not in the block.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C3\" s=\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C4\" s=\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"C2\"")));
    // The four grid rows fill the sheet rows 1 to 4, so the block must end there.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"C5\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<left style=\"thin\">")));
}

TEST(ExportGridsToExcel, OneSheetPerGridInOrderAndTheTabTextRoute)
{
    QTemporaryDir dir;
    std::unique_ptr<FlexGrid> a(makeGrid()), b(makeGrid()), c(makeGrid());
    // A sheet without a tag is named by its position. The third one is therefore Sheet3, although
    // only one other sheet has a default name.
    a->setTag(QString());
    b->setTag(QStringLiteral("Middle"));
    c->setTag(QString());
    // A line feed would end the row in tab-separated text, so on this route it has to become a
    // comma and a blank.
    c->setTextMatrix(1, 1, QStringLiteral("Bolt\nM8"));
    ExcelExportOptions o;
    o.SaveAsFileName = dir.filePath(QStringLiteral("three.xlsx"));
    o.CloseWhenSaved = true;
    o.TabTextRoute = true; // alone, it chooses the tab-text route
    ldxtest::ScriptedAnswerer answers;
    ASSERT_TRUE(ExportGridsToExcel(std::vector<FlexGrid*>{a.get(), b.get(), c.get()}, o));
    const QString book = unzipMember(o.SaveAsFileName, QStringLiteral("xl/workbook.xml"));
    const qsizetype first = book.indexOf(QStringLiteral("name=\"Sheet1\"")),
                    middle = book.indexOf(QStringLiteral("name=\"Middle\"")),
                    last = book.indexOf(QStringLiteral("name=\"Sheet3\""));
    // The places of the names in the workbook's XML give the order of the sheets, which must be
    // that of the grids passed in.
    EXPECT_TRUE(first >= 0 && first < middle && middle < last) << book.toStdString();
    const QString strings = unzipMember(o.SaveAsFileName, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("Bolt, M8"))) << strings.toStdString();
}

TEST(ExportGridsToExcel, DrivesAProgressBarControl)
{
    QWidget window;
    auto* bar = new ZqProgress(&window);
    // Shown so that the final check means something: in a window that is not shown the bar would
    // count as invisible anyway.
    window.show();
    std::unique_ptr<FlexGrid> g(makeGrid());
    std::vector<int> seen;
    QObject::connect(bar, &ZqControlBase::PropertyChanged, [&](const QString& name) {
        if (name == QLatin1String("Value"))
            seen.push_back(bar->Value());
    });
    ExcelExportOptions o;
    o.ProgressBar = ProgressOf(bar);
    SetWorkbookOpener([](const QString& f) { QFile::remove(f); return true; });
    ldxtest::ScriptedAnswerer answers;
    ASSERT_TRUE(ExportGridsToExcel(g.get(), o));
    SetWorkbookOpener({});
    // One sheet makes 150 steps, and the bar must take over this maximum from the export.
    EXPECT_EQ(bar->Max(), 150);
    EXPECT_EQ(bar->Value(), 150);
    EXPECT_FALSE(bar->isVisible());
    // The bar may pause but must not run backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The step of grid row 2 of 4: 2 / 4 * 100 + 35 = 85.
    EXPECT_NE(std::find(seen.begin(), seen.end(), 85), seen.end()) << "a row step reached the bar";
}

} // namespace
