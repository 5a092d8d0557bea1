/*
 * Drives FlexGrid through its methods, keys and mouse and checks what it reports, paints and
 * passes on to a data source. Grid rows count the fixed header rows, while the model, the views
 * and the frozen part count data rows only: with one fixed row, grid row r is model row r - 1, and
 * many checks use both numberings. Most grids come from fill, and the bound ones read a
 * MemorySource. Tests that look at pixels or paint events show the grid and let pending events run
 * first, since layout and painting are partly put off until then.
 */
#include "MemorySource.h"

#include "platform/base/LdxError.h"
#include "platform/grid/CellText.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/TextWidths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QItemSelectionModel>
#include <QImage>
#include <QScrollBar>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>
#include <random>

namespace {

// A grid of `rows` data rows under one fixed row, cells "r<row>c<col>".
void fill(FlexGrid& g, int dataRows, int cols)
{
    // The shape is set before the texts, because writing a cell outside it throws. The extra row
    // is the fixed one, so data rows start at 1.
    g.setCols(cols);
    g.setRows(1 + dataRows);
    for (int c = 0; c < cols; ++c) {
        g.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= dataRows; ++r)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

// The same with the columns keyed Code, Name, Price and Status.
void fillKeyed(FlexGrid& g, int dataRows)
{
    const QStringList keys{"Code", "Name", "Price", "Status"};
    fill(g, dataRows, int(keys.size()));
    for (int c = 0; c < keys.size(); ++c)
        g.setColKey(c, keys[c]);
}

// Reads one column from top to bottom without the fixed rows. With display set it gives the texts
// as shown, after formats and code lists; otherwise it gives the texts as stored.
QStringList column(const FlexGrid& g, int c, bool display = false)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << (display ? g.textDisplay(r, c) : g.textMatrix(r, c));
    return out;
}

TEST(FlexGridShape, RowsColsAddItemRemoveItem)
{
    FlexGrid g;
    fill(g, 3, 3);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.model()->rowCount(), 3);

    // Starting from 4 rows, this item lands in row 4. The insertion at row 1 that follows pushes
    // it to row 5 and the old first row to row 2.
    g.addItem(QStringLiteral("a\tb\tc"));
    g.addItem(QStringLiteral("x\ty"), 1); // inserted as the first data row, third cell empty
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(1, 0), "x");
    EXPECT_EQ(g.textMatrix(1, 2), "");
    EXPECT_EQ(g.textMatrix(5, 2), "c");
    EXPECT_EQ(g.textMatrix(2, 0), "r1c0");

    g.removeItem(1);
    EXPECT_EQ(g.textMatrix(1, 0), "r1c0");
    EXPECT_EQ(g.rows(), 5);

    g.setRows(2); // shrinking drops rows from the end
    EXPECT_EQ(g.textMatrix(1, 1), "r1c1");
    EXPECT_EQ(g.model()->rowCount(), 1);

    // With two rows and three columns left, row 2 and column 3 are the first ones past the end.
    EXPECT_THROW(g.textMatrix(2, 0), LdxError);
    EXPECT_THROW(g.setTextMatrix(0, 3, "x"), LdxError);
    EXPECT_THROW(g.removeItem(0), LdxError); // fixed rows are not items
}

TEST(FlexGridShape, AWholeRowWrittenAtOnce)
{
    FlexGrid g;
    fill(g, 2, 3);
    // The spy looks at the model and not at the grid, so the rows in its notices count from 0:
    // grid row 1 is reported as model row 0.
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    g.setRowTexts(1, {"a", "b", "c"});
    EXPECT_EQ(column(g, 1), (QStringList{"b", "r2c1"}));
    ASSERT_EQ(changed.size(), 1); // one notice for the row, over all its columns
    EXPECT_EQ(changed[0][0].toModelIndex(), g.model()->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), g.model()->index(0, 2));

    g.setRowTexts(2, {"x"}); // the cells past the texts become empty
    EXPECT_EQ(g.textMatrix(2, 0), "x");
    EXPECT_EQ(g.textMatrix(2, 1), "");
    EXPECT_EQ(g.textMatrix(2, 2), "");
    g.setRowTexts(0, {"Code", "Name"}); // the header row
    EXPECT_EQ(g.textMatrix(0, 1), "Name");

    // Drawing off: nothing is told until drawing is back on.
    changed.clear();
    g.setRedraw(false);
    g.setRowTexts(1, {"d", "e", "f"});
    EXPECT_TRUE(changed.isEmpty());
    g.setRedraw(true);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(g.textMatrix(1, 2), "f");

    EXPECT_THROW(g.setRowTexts(3, {"a"}), LdxError);
    EXPECT_THROW(g.setRowTexts(1, {"a", "b", "c", "d"}), LdxError);
    // The call with four texts for three columns is refused as a whole: the first cell still holds
    // the "d" written before, so nothing was stored before the exception.
    EXPECT_EQ(g.textMatrix(1, 0), "d");
}

TEST(FlexGridShape, KeysPositionsAndHiddenColumns)
{
    FlexGrid g;
    fillKeyed(g, 2);
    // The colour marks one cell of the Price column, so the moves below can show whether styles
    // travel with the texts.
    g.setCell(FlexGrid::CellBackColor, 1, 2, 1, 2, QColor(Qt::yellow));
    EXPECT_EQ(g.colIndex("price"), 2);
    EXPECT_EQ(g.colIndex("Missing"), -1);

    g.setColPosition(g.colIndex("Price"), 0); // cells, key and styles move together
    // Taking Price from position 2 to 0 turns Code, Name, Price, Status into Price, Code, Name,
    // Status. The second argument is the position the column ends at, so the move from 0 to 3 puts
    // it last.
    EXPECT_EQ(g.colKey(0), "Price");
    EXPECT_EQ(g.colKey(1), "Code");
    EXPECT_EQ(g.textMatrix(1, 0), "r1c2");
    EXPECT_EQ(g.textMatrix(0, 0), "H2");
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 1, 0).value<QColor>(), QColor(Qt::yellow));
    EXPECT_NE(g.cell(FlexGrid::CellBackColor, 1, 3).value<QColor>(), QColor(Qt::yellow));

    g.setColPosition(0, 3); // and back to the end
    EXPECT_EQ(g.colKey(3), "Price");
    EXPECT_EQ(g.colKey(0), "Code");

    g.setColHidden(1, true);
    EXPECT_TRUE(g.colHidden(1));
    // Hiding and width are read twice, through the grid's own methods and through those of the
    // table view beneath, because the two must agree.
    EXPECT_TRUE(g.isColumnHidden(1));
    g.setColWidth(0, 123);
    EXPECT_EQ(g.colWidth(0), 123);
    EXPECT_EQ(g.columnWidth(0), 123);
}

// Columns moved while drawing is off (a list laying out its columns) show,
// once drawing is on again, what the same moves show with drawing on: the
// cells under each column, its width and hiding in both parts, its left
// edge (also while drawing is still off), the current cell and the
// selection.
TEST(FlexGridShape, ColumnsMovedWithDrawingOffShowAsMovedWithDrawingOn)
{
    // The moves run one after the other, and each column number means the position at that moment,
    // not the one the column started at.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves; // column, new position
        int frozen;
        int hidden; // a column hidden before the moves, -1 for none
    };
    // In the second case the columns 0 1 2 3 4 5 become 0 5 1 2 3 4, then 5 1 2 3 0 4, then 5 1 3
    // 2 0 4. The hidden column 2 therefore ends at position 3, and its hiding has to move with it.
    const Case cases[] = {
        {"one move", {{4, 0}}, 0, -1},
        {"several moves", {{5, 1}, {0, 4}, {3, 2}}, 0, 2},
        {"into and out of the frozen part", {{4, 0}, {1, 5}, {2, 1}}, 2, 3},
    };
    // Both grids go through the same steps, and the shape, the cursor and the selection are in
    // place before drawing is turned off. Only the moves themselves run under different
    // conditions, so a difference found later comes from them.
    const auto build = [](FlexGrid& g, const Case& c, bool drawingOff) {
        fill(g, 30, 6);
        // The widths are 30, 37, 44, 51, 58 and 65, all different, so a width left behind at its
        // old position shows up.
        for (int col = 0; col < 6; ++col)
            g.setColWidth(col, 30 + 7 * col);
        if (c.hidden >= 0)
            g.setColHidden(c.hidden, true);
        g.setFrozenCols(c.frozen);
        g.resize(400, 200);
        g.show();
        g.setRow(5);
        g.setCol(3);
        g.selectionModel()->select(g.model()->index(2, 1), QItemSelectionModel::Select);
        if (drawingOff)
            g.setRedraw(false);
        for (const auto& [col, position] : c.moves)
            g.setColPosition(col, position);
    };
    // Finds the table view that is a child of the grid and shows the frozen columns. The result is
    // null if the grid has none.
    const auto frozenPart = [](const FlexGrid& g) {
        for (QTableView* v : g.findChildren<QTableView*>())
            if (v != &g)
                return v;
        return static_cast<QTableView*>(nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid on, off;
        build(on, c, false);
        build(off, c, true);
        // Read before drawing is back on: the left edges must already count the moves, although
        // nothing has been laid out on screen yet.
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(off.colLeft(col), on.colLeft(col)) << "drawing off, column " << col;
        off.setRedraw(true);
        EXPECT_EQ(off.row(), on.row());
        EXPECT_EQ(off.col(), on.col());
        EXPECT_EQ(off.currentIndex().row(), on.currentIndex().row());
        EXPECT_EQ(off.currentIndex().column(), on.currentIndex().column());
        EXPECT_EQ(off.selectionModel()->selectedIndexes().size(), on.selectionModel()->selectedIndexes().size());
        for (int col = 0; col < 6; ++col) {
            EXPECT_EQ(off.isColumnHidden(col), on.isColumnHidden(col)) << "column " << col;
            EXPECT_EQ(off.columnWidth(col), on.columnWidth(col)) << "column " << col;
            EXPECT_EQ(off.colLeft(col), on.colLeft(col)) << "column " << col;
            // The first, an inner and the last of the 30 data rows, compared through the model and
            // so by what stands under each column.
            for (int d : {0, 7, 29})
                EXPECT_EQ(off.model()->index(d, col).data(), on.model()->index(d, col).data()) << "column " << col;
        }
        QTableView* frozenOn = frozenPart(on);
        QTableView* frozenOff = frozenPart(off);
        // Both grids have a frozen part or neither has, so the block below can rely on the second
        // pointer once the first is set.
        ASSERT_EQ(frozenOn == nullptr, frozenOff == nullptr);
        if (frozenOn) {
            EXPECT_EQ(frozenOff->width(), frozenOn->width());
            for (int col = 0; col < 6; ++col) {
                EXPECT_EQ(frozenOff->isColumnHidden(col), frozenOn->isColumnHidden(col)) << "frozen column " << col;
                EXPECT_EQ(frozenOff->columnWidth(col), frozenOn->columnWidth(col)) << "frozen column " << col;
            }
        }
        // The viewport starts to the right of the frozen part, so its position shows whether the
        // room left for that part is the same.
        EXPECT_EQ(off.viewport()->x(), on.viewport()->x());
    }
}

TEST(FlexGridShape, RowHidingAndCursor)
{
    FlexGrid g;
    fill(g, 5, 2);
    g.setRowHidden(2, true);
    EXPECT_TRUE(g.rowHidden(2));
    EXPECT_TRUE(g.isRowHidden(1)); // model row of grid row 2
    g.setRowHidden(2, false);
    EXPECT_FALSE(g.isRowHidden(1));

    std::vector<std::array<int, 4>> after;
    // The arguments are the old row and column followed by the new ones.
    QObject::connect(&g, &FlexGrid::afterRowColChange, [&](int r0, int c0, int r1, int c1) {
        after.push_back({r0, c0, r1, c1});
    });
    bool refuse = false;
    // The handler answers through the reference: setting cancel keeps the cursor where it was.
    QObject::connect(&g, &FlexGrid::beforeRowColChange, [&](int, int, int, int, bool& cancel) { cancel = refuse; });
    g.setRow(3);
    EXPECT_EQ(g.row(), 3);
    refuse = true;
    g.setRow(4);
    EXPECT_EQ(g.row(), 3);
    refuse = false;
    g.setCol(1);
    EXPECT_EQ(g.col(), 1);
    // setRow(3) and setCol(1) each raise one event, while the refused setRow(4) raises none. The
    // second event therefore goes from row 3, column 0 to row 3, column 1.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1], (std::array<int, 4>{3, 0, 3, 1}));

    // The current cell becomes the first corner given, and rowSel and colSel give the opposite
    // one.
    g.select(2, 0, 4, 1);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.rowSel(), 4);
    EXPECT_EQ(g.colSel(), 1);
}

TEST(FlexGridMerge, TwoRowHeaderMergesEqualNeighbours)
{
    FlexGrid g;
    g.setCols(4);
    g.setFixedRows(2);
    g.setRows(4);
    const QStringList top{"Code", "Stock", "stock ", "Value"};
    const QStringList second{"Code", "Book", "Physical", "Value"};
    for (int c = 0; c < 4; ++c) {
        g.setTextMatrix(0, c, top[c]);
        g.setTextMatrix(1, c, second[c]);
        g.setMergeCol(c, true);
        // All data cells hold the same text, so any merging among them shows as soon as the mode
        // allows it.
        g.setTextMatrix(2, c, "same");
        g.setTextMatrix(3, c, "same");
    }
    // Only row 0 may merge sideways, while each column may merge downwards. Row 1 takes part in
    // merging through its columns alone.
    g.setMergeRow(0, true);
    g.setMergeCells(FlexGrid::MergeFixedOnly);

    // Exact comparison: "Stock" and "stock " differ.
    EXPECT_EQ(g.mergedRange(0, 1), QRect(1, 0, 1, 1));
    // With this setting "Stock" and "stock " count as equal, so neither letter case nor the blank
    // at the end keeps them apart. Ranges hold columns as x and rows as y, and asking from either
    // cell of a range gives the same rectangle.
    g.setMergeCompare(2);
    EXPECT_EQ(g.mergedRange(0, 1), QRect(QPoint(1, 0), QPoint(2, 0)));
    EXPECT_EQ(g.mergedRange(0, 2), QRect(QPoint(1, 0), QPoint(2, 0)));
    EXPECT_EQ(g.mergedRange(1, 0), QRect(QPoint(0, 0), QPoint(0, 1))); // "Code" two rows high
    EXPECT_EQ(g.mergedRange(1, 1), QRect(1, 1, 1, 1));
    EXPECT_EQ(g.mergedRange(2, 0), QRect(0, 2, 1, 1)); // data rows do not merge in fixed-only mode

    g.setMergeCells(FlexGrid::MergeFree);
    // The cells to the right are equal too, but merging across a row was allowed for row 0 only,
    // so the range runs down rows 2 and 3 of the one column.
    EXPECT_EQ(g.mergedRange(3, 0), QRect(QPoint(0, 2), QPoint(0, 3)));
}

// A fixed row is as high as its caption of most lines, whichever way the
// lines are broken.
TEST(FlexGridShape, FixedRowHeightCountsTheCaptionLines)
{
    // A CR LF pair counts as one break: "a\r\nb\rc" has three lines and "d\ne\r\nf\ng" has four,
    // so the row takes four. A break at the end opens one more line, which makes "\r\n\r\n" three
    // lines high.
    const struct {
        const char* name;
        QStringList captions;
        int lines;
    } cases[] = {
        {"one line", {"Code", "Name"}, 1},
        {"CR LF", {"Price\r\ninc. VAT", "Code"}, 2},
        {"CR alone", {"Price\rinc. VAT", "Code"}, 2},
        {"LF alone", {"Code", "Price\ninc. VAT"}, 2},
        {"mixed, the tallest counts", {"a\r\nb\rc", "d\ne\r\nf\ng"}, 4},
        {"a break at the end", {"Price\r", "Code"}, 2},
        {"empty lines", {"\r\n\r\n", ""}, 3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        FlexGrid g;
        g.setCols(int(tc.captions.size()));
        g.setRows(2);
        for (int c = 0; c < tc.captions.size(); ++c)
            g.setTextMatrix(0, c, tc.captions[c]);
        // The height is computed from the font of the grid, so the expectation holds whatever font
        // the platform supplies: lines times the line spacing, plus 5 pixels.
        EXPECT_EQ(g.rowHeight(0), tc.lines * g.fontMetrics().lineSpacing() + 5);
    }
}

// Grid lines are one pixel along the right and bottom edge of every cell,
// in the fixed colour on the header; the frozen part has the grid's rows.
TEST(FlexGridShape, GridLinesOnePixelOnTheRightAndBottomEdges)
{
    FlexGrid g;
    fill(g, 6, 3);
    // Two strong and different colours, so that a line drawn with the colour meant for the other
    // part is noticed.
    const QColor line(200, 0, 0), fixedLine(0, 0, 200);
    g.setGridColor(line);
    g.setGridColorFixed(fixedLine);
    // One row gets a height of its own; the frozen part has to take over the height of each single
    // row, not one for all.
    g.setRowHeight(3, 30);
    g.setFrozenCols(1);
    g.resize(320, 240);
    g.show();
    QApplication::processEvents();
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    for (int d = 0; d < g.rows() - g.fixedRows(); ++d)
        EXPECT_EQ(frozen->rowHeight(d), g.rowHeight(d + g.fixedRows())) << "row " << d;
    struct Case {
        const char* name;
        QWidget* surface;
        QRect cell;
        QColor expected;
    };
    const QRect data = g.visualRect(g.model()->index(1, 2));
    // The frozen view is asked with an index from the grid's own model, which works because both
    // views show the same model. Model row 1 is grid row 2.
    const QRect frozenData = frozen->visualRect(g.model()->index(1, 0));
    auto* header = g.horizontalHeader();
    // The header is a view of its own, so the rectangle of the caption is put together from the
    // section's position and size in it.
    const QRect caption(header->sectionViewportPosition(2), 0, header->sectionSize(2), header->height());
    for (const Case& c : {Case{"data cell", g.viewport(), data, line}, Case{"frozen cell", frozen->viewport(), frozenData, line},
                          Case{"header cell", header->viewport(), caption, fixedLine}}) {
        SCOPED_TRACE(c.name);
        // Only the cell is grabbed, so the last pixel column and the last pixel row of the image
        // are where its lines have to be.
        const QImage image = c.surface->grab(c.cell).toImage();
        const int w = image.width(), h = image.height();
        // A cell only a few pixels wide would let the points tested below fall on each other.
        ASSERT_GT(w, 4);
        ASSERT_GT(h, 4);
        EXPECT_EQ(QColor(image.pixel(w - 1, 1)), c.expected) << "right edge";
        EXPECT_EQ(QColor(image.pixel(1, h - 1)), c.expected) << "bottom edge";
        EXPECT_EQ(QColor(image.pixel(w - 1, h - 1)), c.expected) << "corner";
        EXPECT_NE(QColor(image.pixel(w - 2, 1)), c.expected) << "one pixel wide";
        EXPECT_NE(QColor(image.pixel(1, h - 2)), c.expected) << "one pixel high";
        EXPECT_NE(QColor(image.pixel(0, 0)), c.expected) << "none on the left or top";
    }
}

TEST(FlexGridPaint, GridsShareTheLayoutsOfTheTextsTheyDraw)
{
    // Three grids of the same texts, opened one after another: the second
    // lays out what the first drew, the third draws from those layouts; all
    // three show the same pixels.
    CellText& texts = FlexGridDelegate::texts();
    // Returns a grid that has been shown but not yet grabbed. The values use r % 3, so the five
    // rows hold the values 1, 2, 0, 1, 2 beside five different names.
    auto grid = [](int n) {
        auto g = std::make_unique<FlexGrid>();
        g->setCols(2);
        g->setRows(1 + n);
        g->setColWidth(0, 140);
        g->setColWidth(1, 140);
        for (int r = 1; r <= n; ++r) {
            g->setTextMatrix(r, 0, QStringLiteral("Shared layout %1").arg(r));
            g->setTextMatrix(r, 1, QStringLiteral("Shared value %1").arg(r % 3));
        }
        g->resize(300, 200);
        g->show();
        return g;
    };
    const int rows = 5;
    // The layouts are shared by the whole process, so earlier tests may have left some. The checks
    // compare with this count and not with zero.
    const int before = texts.keptTexts();
    // The grid is destroyed at the end of this statement. What the next grids draw from must
    // therefore live outside a single grid.
    const QImage first = grid(rows)->grab().toImage();
    // Values 1 and 2 come twice in a grid; each name once.
    EXPECT_EQ(texts.keptTexts(), before + 2) << "a text drawn once is only remembered";
    const QImage second = grid(rows)->grab().toImage();
    const int kept = texts.keptTexts();
    // Five names and three values make eight layouts more than before. The first grid had laid out
    // only values 1 and 2, the texts it drew twice; the names and value 0 had been drawn once.
    EXPECT_EQ(kept, before + rows + 3) << "the second grid lays out the texts the first drew";
    const QImage third = grid(rows)->grab().toImage();
    // The third grid finds a layout for each of its texts, so the count stands still.
    EXPECT_EQ(texts.keptTexts(), kept);
    EXPECT_TRUE(second == first);
    EXPECT_TRUE(third == first);
}

TEST(FlexGridMerge, MergedDataCellsDrawAsOneCell)
{
    FlexGrid g;
    g.setCols(2);
    g.setRows(1);
    for (const char* line : {"A\t1", "A\t2", "A\t3", "B\t4", "B\t5", "C\t6"})
        g.addItem(QString::fromLatin1(line));
    g.setMergeCol(0, true);
    g.setMergeCells(FlexGrid::MergeFree);
    g.resize(300, 300);
    g.show();
    std::vector<std::pair<QPoint, int>> drawn; // (col, row) and the height drawn
    // The height handed to the handler tells the cases apart: a merged cell is reported once, with
    // the height of its whole range, and the rows it covers are not reported.
    QObject::connect(&g, &FlexGrid::drawCell, [&](QPainter*, int r, int c, const QRect& rect, bool&) {
        drawn.push_back({QPoint(c, r), rect.height()});
    });
    // This repaint and the events after it settle the layout that showing the grid began. The
    // record is then emptied, so that only the one repaint that follows is measured.
    g.viewport()->repaint();
    QApplication::processEvents();
    drawn.clear();
    g.viewport()->repaint();
    const int h = g.rowHeight(1);
    // Gives 0 for a cell that was not drawn, which is what the cells covered by a merged one are
    // expected to give.
    auto drawnAt = [&](int r, int c) {
        for (const auto& [at, height] : drawn)
            if (at == QPoint(c, r))
                return height;
        return 0;
    };
    // Rows 1-3 and 4-5 of column 0 each draw once over their rows; column 1 cell by cell.
    struct Case { int row, col, height; } cases[] = {
        {1, 0, 3 * h}, {2, 0, 0}, {3, 0, 0}, {4, 0, 2 * h}, {5, 0, 0}, {6, 0, h}, {2, 1, h}, {5, 1, h},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawnAt(c.row, c.col), c.height) << "row " << c.row << " col " << c.col;

    // Clicks and keys reach the row under them, not the first of the merged range.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(g.columnViewportPosition(0) + 5, g.rowViewportPosition(1) + h / 2));
    // The click went to the middle of model row 1, which is grid row 2 and lies inside the merged
    // rows 1 to 3. The cursor has to land there although the picture shows one tall cell.
    EXPECT_EQ(g.row(), 2);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.row(), 3);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.row(), 2);

    // Scrolled into the middle of a range, the part in sight is one cell.
    g.resize(300, 3 * h + 4);
    // With row 2 at the top, row 1 of the range is scrolled out of sight. Rows 2 and 3 remain, so
    // the merged cell is drawn two rows high and starts at row 2.
    g.setTopRow(2);
    g.viewport()->repaint();
    QApplication::processEvents();
    drawn.clear();
    g.viewport()->repaint();
    EXPECT_EQ(drawnAt(2, 0), 2 * h);
    EXPECT_EQ(drawnAt(3, 0), 0);

    // Without merging every cell draws itself.
    g.setMergeCells(FlexGrid::MergeNever);
    g.viewport()->repaint();
    QApplication::processEvents();
    drawn.clear();
    g.viewport()->repaint();
    EXPECT_EQ(drawnAt(2, 0), h);
    EXPECT_EQ(drawnAt(3, 0), h);
}

// An outline built row by row with drawing off (headings, their rows, a
// collapsed heading, a hidden row) shows the right rows once drawing is on
// again, in both parts of a grid with a frozen column.
TEST(FlexGridOutline, AnOutlineBuiltWithDrawingOffHidesItsRowsWhenDrawn)
{
    FlexGrid g;
    g.setCols(2);
    g.setRows(1);
    g.setFrozenCols(1);
    // Drawing goes off before the first row is added, so levels, collapsing and hiding all have to
    // be worked out when it comes back on.
    g.setRedraw(false);
    // Adds a row at the end and returns its number, which is rows() - 1 once the row is there.
    // Subtotal flag and level 0 make it a node; the rows added by detail have level 1 and belong
    // to the node above them.
    const auto heading = [&](const char* text) {
        g.addItem(QString::fromLatin1(text));
        g.setIsSubtotal(g.rows() - 1, true);
        g.setRowOutlineLevel(g.rows() - 1, 0);
        return g.rows() - 1;
    };
    const auto detail = [&](const char* text) {
        g.addItem(QString::fromLatin1(text));
        g.setRowOutlineLevel(g.rows() - 1, 1);
        return g.rows() - 1;
    };
    // The rows become A = 1, a1 = 2, a2 = 3, B = 4, b1 = 5, b2 = 6, C = 7 and c1 = 8.
    heading("A");
    detail("\ta1");
    const int a2 = detail("\ta2");
    const int b = heading("B");
    detail("\tb1");
    detail("\tb2");
    heading("C");
    detail("\tc1");
    g.setIsCollapsed(b, FlexGrid::OutlineCollapsed);
    g.setRowHidden(a2, true);
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    g.setRedraw(true);
    // Listed by data row, one less than the grid row. Index 2 is a2, hidden by itself; 4 and 5 are
    // b1 and b2, hidden by the collapsed B. The heading B at index 3 stays in sight, and so does
    // the rest.
    const std::vector<bool> hidden{false, false, true, false, true, true, false, false};
    ASSERT_EQ(g.rows() - g.fixedRows(), int(hidden.size()));
    for (int d = 0; d < int(hidden.size()); ++d) {
        EXPECT_EQ(g.isRowHidden(d), hidden[size_t(d)]) << "row " << d;
        EXPECT_EQ(frozen->isRowHidden(d), hidden[size_t(d)]) << "frozen row " << d;
    }
}

TEST(FlexGridOutline, SubtotalNodesCollapseAndClear)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    for (const char* line : {"A\tx\t1.5", "A\ty\t2", "B\tz\t4", "B\tw\t-1"})
        g.addItem(QString::fromLatin1(line));
    // The arguments are the function, the column whose changes form the groups, and the column to
    // add up. Two nodes come in, which leaves node A in row 1 over rows 2 and 3, and node B in row
    // 4 over rows 5 and 6.
    g.subtotal(FlexGrid::SubtotalSum, 0, 2, QColor(230, 255, 230));
    // Node above each group, level 0, sum in column 2.
    EXPECT_EQ(column(g, 0), (QStringList{"A", "A", "A", "B", "B", "B"}));
    EXPECT_TRUE(g.isSubtotal(1));
    EXPECT_TRUE(g.isSubtotal(4));
    EXPECT_FALSE(g.isSubtotal(2));
    // 1.5 + 2 gives 3.5, and 4 - 1 gives 3, written without decimals that are not needed.
    EXPECT_EQ(g.textMatrix(1, 2), "3.5");
    EXPECT_EQ(g.textMatrix(4, 2), "3");
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 1, 1).value<QColor>(), QColor(230, 255, 230));

    // Collapsing grid row 1 hides grid rows 2 and 3, which are model rows 1 and 2. The node
    // itself, at model row 0, stays in sight.
    g.setIsCollapsed(1, FlexGrid::OutlineCollapsed);
    EXPECT_EQ(g.isCollapsed(1), FlexGrid::OutlineCollapsed);
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_TRUE(g.isRowHidden(2));
    EXPECT_FALSE(g.isRowHidden(3)); // the next node stays
    EXPECT_FALSE(g.isRowHidden(4));
    g.setIsCollapsed(1, FlexGrid::OutlineExpanded);
    EXPECT_FALSE(g.isRowHidden(1));

    // A second level inside the first.
    g.subtotal(FlexGrid::SubtotalNone, 1);
    // The header, the six rows from before and four new nodes, since x, y, z and w each form a
    // group of one row. SubtotalNone makes the nodes without adding anything up, and row 2 is then
    // the level 1 node right under node A.
    EXPECT_EQ(g.rows(), 1 + 6 + 4);
    EXPECT_EQ(g.rowOutlineLevel(2), 1);
    EXPECT_TRUE(g.isSubtotal(2));

    // Clearing takes out the nodes of both levels and leaves the four original rows in their
    // order.
    g.subtotal(FlexGrid::SubtotalClear);
    EXPECT_EQ(column(g, 1), (QStringList{"x", "y", "z", "w"}));
}

TEST(FlexGridDisplay, ColFormatAndCodeToTextLists)
{
    FlexGrid g;
    fill(g, 3, 3);
    g.setTextMatrix(1, 0, "1234.5");
    g.setTextMatrix(2, 0, "-12");
    g.setTextMatrix(3, 0, "");
    // The format groups thousands and shows two decimals. An empty cell stays empty and does not
    // become 0.00.
    g.setColFormat(0, ",0.00");
    EXPECT_EQ(column(g, 0, true), (QStringList{"1,234.50", "-12.00", ""}));
    EXPECT_EQ(g.textMatrix(1, 0), "1234.5"); // the cell keeps its text

    // Each @ takes one character of the text and the point is put in between, so "1234567" becomes
    // "1.234567".
    g.setColFormat(1, "@.@@@@@@");
    g.setTextMatrix(1, 1, "1234567");
    EXPECT_EQ(g.textDisplay(1, 1), "1.234567");

    // Entries are separated by | and have the form #code;text. Code 3 has no entry, so the cell
    // shows its stored text.
    g.setColComboList(2, "#1;Active|#2;Inactive");
    g.setTextMatrix(1, 2, "1");
    g.setTextMatrix(2, 2, "2");
    g.setTextMatrix(3, 2, "3");
    EXPECT_EQ(column(g, 2, true), (QStringList{"Active", "Inactive", "3"}));
    // The two cell settings give the two sides of the same cell: what is shown and what is stored.
    EXPECT_EQ(g.cell(FlexGrid::CellTextDisplay, 1, 2).toString(), "Active");
    EXPECT_EQ(g.cell(FlexGrid::CellText, 1, 2).toString(), "1");
}

TEST(FlexGridSearch, FindRowAndTypeAhead)
{
    FlexGrid g;
    g.setCols(2);
    g.setRows(1);
    for (const char* name : {"Apple", "apricot", "Banana", "apple"})
        g.addItem(QString::fromLatin1(name) + "\tx");
    // A start of -1 searches from the first data row, and the start row itself is included: "ap"
    // from row 2 finds "apricot" in row 2. Without full, a match at the beginning of the text is
    // enough. Row 5 is past the last row, which gives -1 and no exception.
    struct Case {
        const char* text;
        int start;
        bool caseSensitive, full;
        int expected;
    } cases[] = {
        {"apple", -1, false, true, 1},  {"apple", -1, true, true, 4}, {"apple", 2, false, true, 4},
        {"AP", -1, false, false, 1},    {"ap", 2, true, false, 2},    {"Cherry", -1, false, false, -1},
        {"Apple", 5, false, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.findRow(c.text, c.start, 0, c.caseSensitive, c.full), c.expected) << c.text << " from " << c.start;

    g.setAutoSearch(FlexGrid::AutoSearchFromTop);
    g.setRow(3);
    g.setCol(0);
    // The typed letters are taken together: "ap" would fit Apple in row 1, and the added r leads
    // to apricot in row 2. That row lies above the cursor in row 3, so the search does start at
    // the top.
    QTest::keyClicks(&g, "apr");
    EXPECT_EQ(g.row(), 2);
    QTest::keyClicks(&g, "x"); // "aprx" matches nothing: the cursor stays
    EXPECT_EQ(g.row(), 2);
}

TEST(FlexGridSort, OrdersAndEvents)
{
    FlexGrid g;
    g.setCols(2);
    g.setRows(1);
    for (const char* line : {"10\tb", "9\tB", "100\ta", "x\tc", "9\tA"})
        g.addItem(QString::fromLatin1(line));
    // The generic order puts numbers by value before texts, and reversed it puts the texts first.
    // The string order compares character by character, so "100" comes before "9". In the numeric
    // order "x" comes before 9, as a text without a number does not go to the end there.
    struct Case {
        int setting, col;
        QStringList expected;
    } cases[] = {
        {FlexGrid::SortGenericAscending, 0, {"9", "9", "10", "100", "x"}},
        {FlexGrid::SortGenericDescending, 0, {"x", "100", "10", "9", "9"}},
        {FlexGrid::SortStringAscending, 0, {"10", "100", "9", "9", "x"}},
        {FlexGrid::SortNumericAscending, 0, {"x", "9", "9", "10", "100"}},
    };
    g.sort(FlexGrid::SortGenericAscending, 0);
    EXPECT_EQ(column(g, 1).join(""), "BAbac"); // stable: equal keys keep their order
    for (const Case& c : cases) {
        g.sort(c.setting, c.col);
        EXPECT_EQ(column(g, 0), c.expected) << "setting " << c.setting;
    }
    g.sort(FlexGrid::SortStringNoCaseAscending, 1);
    EXPECT_EQ(column(g, 1).join("").toLower(), "aabbc");
    g.setColSort(1, FlexGrid::SortStringDescending);
    // SortUseColSort takes the order stored for the column just before. In the plain string order
    // capitals come before small letters, so descending gives c, b, a and then B, A.
    g.sort(FlexGrid::SortUseColSort, 1);
    EXPECT_EQ(column(g, 1).join(""), "cbaBA");

    // Header click with the explorer bar: the window may cancel with order 0.
    g.resize(300, 200);
    g.show();
    // From here on a click on the header sorts by the clicked column. beforeSort can change the
    // order through its reference, and 0 drops the sort before a row moves or afterSort is raised.
    g.setExplorerBarSort(true);
    int sorts = 0;
    bool refuse = true;
    QObject::connect(&g, &FlexGrid::beforeSort, [&](int, int& order) {
        if (refuse)
            order = 0;
    });
    QObject::connect(&g, &FlexGrid::afterSort, [&](int, int&) { ++sorts; });
    // The x position comes from the cells and is used in the header as well, since a column lies
    // at the same place in both.
    const QPoint header(g.columnViewportPosition(1) + 10, 5);
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(sorts, 0);
    // The column still starts with "c" from the descending sort above, so the refused click
    // changed nothing.
    EXPECT_EQ(column(g, 1).first(), "c");
    refuse = false;
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(column(g, 1).join("").toLower(), "aabbc");
}

// Sorting by several columns at once orders the rows as the texts' own
// comparison does: the first column decides, the next ones break its ties,
// equal rows keep their order; in order, in a few runs or shuffled.
TEST(FlexGridSort, SeveralColumnsInOnePass)
{
    // Numbers with blanks, signs or exponents stand beside texts that only resemble numbers, and
    // several words differ in letter case or accents alone. A shortcut in the comparison that
    // treats one of these kinds differently from the reference changes the order.
    const QStringList pool = {"",      "10",    "9",      " 5",     "-2",    "1e3",   "Äpfel", "äpfel", "apfel",
                              "Apfel", "Zebra", "ß",      "ss",     "SS",    "straße", "Strasse", "é",   "E",
                              "e",     "P0001", "p0001",  "P0002",  "ab c",  "AB C",  "abc",  "\t7",
                              "+.5",   "inf",   "-inf",   "N/A",    "0x1F",  "\u22123"};
    // The reference: texts folded (or not), numbers first by value in the generic order.
    const auto less = [](int setting, const QStringList& a, const QStringList& b) {
        const bool generic = setting == FlexGrid::SortGenericAscending || setting == FlexGrid::SortGenericDescending;
        // Letter case counts only in the two plain string settings, so the generic orders compare
        // their texts folded as well.
        const bool noCase = setting != FlexGrid::SortStringAscending && setting != FlexGrid::SortStringDescending;
        for (int c = 0; c < 3; ++c) {
            bool numA = false, numB = false;
            // A cell counts as a number if the whole text converts. Two numbers compare by value,
            // and a number goes before a text; for texts the flags send the comparison on to the
            // string branch.
            const double x = a[c].toDouble(&numA), y = b[c].toDouble(&numB);
            int cmp;
            if (generic && numA && numB)
                cmp = x < y ? -1 : x > y ? 1 : 0;
            else if (generic && numA != numB)
                cmp = numA ? -1 : 1;
            else
                cmp = noCase ? a[c].toCaseFolded().compare(b[c].toCaseFolded()) : a[c].compare(b[c]);
            // The test for descending relies on the sort constants being even for descending
            // orders and odd for ascending ones. The reversal is applied to the finished
            // comparison, so in the descending generic order texts come before numbers.
            if (cmp != 0)
                return setting % 2 == 0 ? cmp > 0 : cmp < 0;
        }
        // Rows equal in all three columns are not less than each other, which is what lets the
        // stable sort keep them in the order they came in.
        return false;
    };
    // A fixed seed gives the same rows in each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::vector<QStringList> shuffled;
    // 300 rows drawn from 32 texts must repeat texts in the first column, so the later columns get
    // ties to break. The fourth column holds the row's number and is not sorted by: it tells equal
    // rows apart.
    for (int i = 0; i < 300; ++i)
        shuffled.push_back({pool[random() % pool.size()], pool[random() % pool.size()], pool[random() % pool.size()],
                            QString::number(i)});
    const int settings[] = {FlexGrid::SortGenericAscending, FlexGrid::SortGenericDescending,
                            FlexGrid::SortStringNoCaseAscending, FlexGrid::SortStringAscending};
    for (const int setting : settings) {
        std::vector<QStringList> sorted = shuffled;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QStringList& a, const QStringList& b) { return less(setting, a, b); });
        // Two sorted halves, every tenth row moved to the end, the sorted rows themselves.
        std::vector<QStringList> halves(sorted.begin() + 150, sorted.end()), tail;
        halves.insert(halves.end(), sorted.begin(), sorted.begin() + 150);
        std::vector<QStringList> runs;
        // Rows 3, 13, 23 and so on up to 293 go to the tail, 30 in all. What is left is one long
        // run followed by a short one.
        for (size_t i = 0; i < sorted.size(); ++i)
            (i % 10 == 3 ? tail : runs).push_back(sorted[i]);
        runs.insert(runs.end(), tail.begin(), tail.end());
        const struct {
            const char* name;
            std::vector<QStringList> rows;
        } inputs[] = {{"shuffled", shuffled}, {"sorted", sorted}, {"two runs", halves}, {"a few runs", runs}};
        for (const auto& input : inputs) {
            FlexGrid g;
            g.setCols(4);
            g.setRows(1 + int(input.rows.size()));
            for (size_t r = 0; r < input.rows.size(); ++r)
                for (int c = 0; c < 4; ++c)
                    g.setTextMatrix(int(r) + 1, c, input.rows[r][c]);
            // The expected order is worked out from each input and not taken from the rows sorted
            // before: equal rows keep the order of this input, which differs between the four.
            std::vector<QStringList> expected = input.rows;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const QStringList& a, const QStringList& b) { return less(setting, a, b); });
            QStringList ids;
            for (const QStringList& row : expected)
                ids << row[3];
            g.sort(setting, std::vector<int>{0, 1, 2});
            // Comparing the row numbers is stricter than comparing the texts, as it also shows two
            // equal rows that changed places.
            EXPECT_EQ(column(g, 3), ids) << input.name << ", setting " << setting;
        }
    }
}

// A whole number found as the cell's text read as a number would give:
// bound values of every kind, rows in the grid's own order, own rows' texts.
TEST(FlexGridSearch, FindRowNumber)
{
    MemorySource src(QStringList{"Id", "Name"}, std::vector<int>{3, 8});
    const QVariant values[] = {QVariant(12), QVariant(qlonglong(40000000000LL)), QVariant(7.0), QVariant(7.5),
                               QVariant(QStringLiteral(" 9 ")), QVariant(), QVariant(QStringLiteral("x12")), QVariant(uint(5))};
    for (const QVariant& v : values)
        src.addRecord({v, QStringLiteral("n")});
    FlexGrid g;
    g.setDataSource(&src);
    // 7 is found in the cell holding 7.0 and not in the one with 7.5, and " 9 " counts as 9. The
    // empty value in row 6 is not taken for 0. Searching for 12 from row 2 fails, because "x12" in
    // row 7 is not a number. The second number is too large for 32 bits.
    struct Case {
        qlonglong n;
        int start;
        int expected;
    } cases[] = {
        {12, -1, 1}, {40000000000LL, -1, 2}, {7, -1, 3}, {9, -1, 5}, {5, -1, 8}, {0, -1, -1}, {12, 2, -1}, {-5, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.findRowNumber(c.n, c.start, 0), c.expected) << c.n << " from " << c.start;
    // Sorted, the rows are searched in the grid's order.
    g.sort(FlexGrid::SortStringDescending, 1);
    g.sort(FlexGrid::SortNumericDescending, 0);
    // The test does not fix the row the sorting gives; the row found must hold 12 when it is read
    // back through the grid.
    const int at = g.findRowNumber(12, -1, 0);
    ASSERT_GE(at, 1);
    EXPECT_EQ(g.textMatrix(at, 0), QStringLiteral("12"));
    g.setDataSource(nullptr);

    FlexGrid own;
    own.setCols(1);
    own.setRows(1);
    for (const char* text : {"a", " 0012", "12", ""})
        own.addItem(QString::fromLatin1(text));
    // " 0012" in row 2 reads as 12 in spite of the blank and the zeros, so it is found before the
    // plain "12" in row 3. The empty last row does not count as 0.
    EXPECT_EQ(own.findRowNumber(12, -1, 0), 2);
    EXPECT_EQ(own.findRowNumber(12, 3, 0), 3);
    EXPECT_EQ(own.findRowNumber(0, -1, 0), -1);
}

// Makes a source of n records numbered from 0, with codes padded to three digits: record 2 is
// P002, Name 2 and 3.0. The caller owns the source and has to keep it while a grid is bound to it.
std::unique_ptr<MemorySource> products(int n)
{
    auto src = std::make_unique<MemorySource>(QStringList{"Product_Code", "Product_Name", "Price"},
                                              std::vector<int>{8, 8, 5});
    for (int i = 0; i < n; ++i)
        src->addRecord({QStringLiteral("P%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Name %1").arg(i), 1.5 * i});
    return src;
}

TEST(FlexGridBinding, FollowsTheRecordsetAndMovesItsRecord)
{
    auto src = products(5);
    // The source is moved before it is bound, so the grid has to read the current record itself
    // and cannot learn it from a notification. Record 2 is grid row 3.
    src->moveFromOutside(2);
    FlexGrid g;
    g.setDataSource(src.get());
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.colKey(1), "Product_Name");
    EXPECT_EQ(g.colIndex("PRICE"), 2); // keys match whatever case the database gives
    EXPECT_EQ(g.textMatrix(0, 0), "Product_Code");
    EXPECT_EQ(g.textMatrix(3, 1), "Name 2");
    EXPECT_EQ(g.row(), 3); // on the recordset's current record

    g.setRow(5);
    // Grid row 5 is record 4. The next step goes the other way: the source moves to record 0 and
    // the cursor follows to row 1.
    EXPECT_EQ(src->currentRecord(), 4);
    src->moveFromOutside(0);
    EXPECT_EQ(g.row(), 1);

    src->change(1, 1, "Renamed");
    EXPECT_EQ(g.textMatrix(2, 1), "Renamed");
    // With record 0 gone, the renamed record moves up from 1 to 0 and so from grid row 2 to row 1.
    // Four records and the header make five rows.
    src->removeRecord(0);
    EXPECT_EQ(g.rows(), 5);
    EXPECT_EQ(g.textMatrix(1, 1), "Renamed");

    // Sorting the grid reorders its rows only; the cursor still moves the right record.
    g.sort(FlexGrid::SortGenericDescending, 2);
    // The remaining records are P001 to P004, with prices from 1.5 to 6. In descending order P004,
    // which is record 3, comes into row 1, and record 0 goes to row 4.
    EXPECT_EQ(g.textMatrix(1, 0), "P004");
    g.setRow(4);
    EXPECT_EQ(src->currentRecord(), 0);
    EXPECT_EQ(src->recordCount(), 4);

    // Edits go back to the record.
    g.setTextMatrix(1, 1, "Edited");
    // Row 1 is still record 3 after the sort, so the edit must reach that record and not the one
    // at the row's own position.
    EXPECT_EQ(src->value(3, 1).toString(), "Edited");

    g.setDataSource(nullptr);
    // Only the header row is left once the source is taken away.
    EXPECT_EQ(g.rows(), 1);
}

// A name looked up once is found where its column is after every change of
// the keys or the columns: each step asks every name first, then changes
// the grid, then asks again.
TEST(FlexGridShape, ColIndexFollowsEveryChangeOfKeysAndColumns)
{
    FlexGrid g;
    fillKeyed(g, 1);
    auto src = products(2);
    auto other = std::make_unique<MemorySource>(QStringList{"Price", "Product_Code"}, std::vector<int>{5, 8});
    // The steps run on one grid, each building on the one before, so their order matters. After
    // the two moves the keys are Code, Name, Status, Price. With two columns named alike, as PRICE
    // at 2 and Price at 3, the first is found; renaming it brings the later one back into reach.
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::pair<const char*, int>> found;
    } steps[] = {
        {"moved to the front", [&] { g.setColPosition(2, 0); }, {{"price", 0}, {"Code", 1}, {"NAME", 2}, {"Status", 3}}},
        {"moved to the end", [&] { g.setColPosition(0, 3); }, {{"Price", 3}, {"code", 0}, {"Status", 2}}},
        {"renamed", [&] { g.setColKey(0, "Sku"); }, {{"Code", -1}, {"sku", 0}}},
        {"a later column named alike", [&] { g.setColKey(2, "PRICE"); }, {{"price", 2}, {"Status", -1}}},
        {"the first of two renamed", [&] { g.setColKey(2, "Cost"); }, {{"price", 3}, {"COST", 2}}},
        {"fewer columns", [&] { g.setCols(2); }, {{"Price", -1}, {"Cost", -1}, {"Sku", 0}, {"Name", 1}}},
        {"more columns, without keys", [&] { g.setCols(4); }, {{"", 2}, {"Name", 1}}},
        {"bound", [&] { g.setDataSource(src.get()); }, {{"Sku", -1}, {"", -1}, {"PRODUCT_NAME", 1}, {"price", 2}}},
        {"bound to other fields", [&] { g.setDataSource(other.get()); }, {{"Product_Name", -1}, {"price", 0}, {"product_code", 1}}},
    };
    std::vector<const char*> asked{"Code", "Name", "Price", "Status", "Sku", "Cost", "", "Product_Name", "Product_Code"};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (const char* name : asked)
            (void)g.colIndex(QString::fromLatin1(name));
        // These answers are thrown away. Asking before the change gives the grid the chance to
        // remember them, misses included, so that an answer kept too long shows up in the checks
        // after it.
        for (const auto& [name, at] : step.found)
            (void)g.colIndex(QString::fromLatin1(name));
        step.change();
        for (const auto& [name, at] : step.found)
            EXPECT_EQ(g.colIndex(QString::fromLatin1(name)), at) << name;
    }
    g.setDataSource(nullptr);
}

TEST(FlexGridBinding, EveryValuePassesTheDataFilter)
{
    auto src = products(3);
    FlexGrid g;
    std::vector<std::tuple<int, int, QString, int>> seen;
    // The handler gets the value by reference. For display it has to set changed to have its own
    // text used; on the way to the data this handler alters the value alone, and the record still
    // receives the trimmed text.
    QObject::connect(&g, &FlexGrid::filterData, [&](int r, int c, QString& value, int direction, bool& changed) {
        seen.emplace_back(r, c, value, direction);
        if (c == 1 && direction == FlexGrid::ToDisplay) {
            value = value.toUpper();
            changed = true;
        }
        if (direction == FlexGrid::ToData)
            value = value.trimmed();
    });
    g.setDataSource(src.get());
    g.setColFormat(2, ",0.00");
    // The snapshot asks for the display of each cell, and the record of calls is not emptied
    // before it. The nine calls counted next, for 3 records of 3 fields, therefore also show that
    // binding and setting the format asked for no data cell.
    const FlexGridSnapshot s = g.snapshot();
    // Each data cell once, with the raw value; the handler's value is shown as given.
    int displayed = 0;
    for (auto& [r, c, v, dir] : seen)
        displayed += r >= 1 && dir == FlexGrid::ToDisplay;
    EXPECT_EQ(displayed, 9);
    // The handler's text for record 1 is "NAME 1". In the price column it left the value alone, so
    // 3.0 from record 2 goes through the column format.
    EXPECT_EQ(s.display[2][1], "NAME 1");
    EXPECT_EQ(s.display[3][2], "3.00"); // unchanged by the handler: the format applies
    seen.clear();
    g.setTextMatrix(1, 1, "  Typed  ");
    ASSERT_FALSE(seen.empty());
    // The first call after the write goes towards the data: the typed text is filtered before it
    // is stored, and reading it for display comes later.
    EXPECT_EQ(std::get<3>(seen.front()), FlexGrid::ToData);
    EXPECT_EQ(src->value(0, 1).toString(), "Typed");
}

TEST(FlexGridBinding, OutlineOverBoundRowsKeepsTheRecordsetUntouched)
{
    auto src = std::make_unique<MemorySource>(QStringList{"Group", "Item"}, std::vector<int>{8, 8});
    for (const char* g : {"A", "A", "B"})
        src->addRecord({QString::fromLatin1(g), QStringLiteral("i")});
    FlexGrid g;
    g.setDataSource(src.get());
    g.subtotal(FlexGrid::SubtotalNone, 0);
    // The header, three records and one node for each of the groups A and B. Node A takes row 1,
    // its records rows 2 and 3, node B row 4 and the last record row 5.
    EXPECT_EQ(g.rows(), 1 + 3 + 2);
    EXPECT_TRUE(g.isSubtotal(1));
    EXPECT_EQ(src->recordCount(), 3);
    g.setRow(3); // second record of group A
    // Row 3 is record 1 because the node above does not count as a record. Taking 1 off the row
    // number alone would give record 2.
    EXPECT_EQ(src->currentRecord(), 1);
}

// An editable grid on screen.
void editable(FlexGrid& g, int dataRows, int cols)
{
    fill(g, dataRows, cols);
    g.setEditable(2);
    g.resize(300, 200);
    // The grid is on screen before it is given the focus, since a widget that is not visible does
    // not get it at once.
    g.show();
    g.setFocus();
}

TEST(FlexGridEdit, ValidationKeepsTheEditorOpen)
{
    FlexGrid g;
    editable(g, 3, 2);
    std::vector<QString> events;
    bool refuse = true;
    QObject::connect(&g, &FlexGrid::startEdit, [&](int r, int c, bool&) { events.push_back(QStringLiteral("start %1,%2").arg(r).arg(c)); });
    // A handler that sets cancel stops the commit. The text it judges is read from the open editor
    // through editText, as the cell still holds the old one.
    QObject::connect(&g, &FlexGrid::validateEdit, [&](int, int, bool& cancel) {
        events.push_back("validate " + g.editText());
        cancel = refuse;
    });
    QObject::connect(&g, &FlexGrid::afterEdit, [&](int, int) { events.push_back("after"); });
    // The character arrives as a number, and setting it to 0 drops it.
    QObject::connect(&g, &FlexGrid::keyPressEdit, [&](int, int, int& ascii) {
        if (ascii == 'x')
            ascii = 0; // refused characters vanish
    });
    g.setRow(2);
    g.setCol(1);
    g.editCell();
    ASSERT_TRUE(g.isEditing());
    auto* editor = g.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Typing replaces the text "r2c1" because all of it is selected. The x is dropped by the
    // handler, so "4x2" leaves 42.
    editor->selectAll();
    QTest::keyClicks(editor, "4x2");
    EXPECT_EQ(g.editText(), "42");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits on a queued call
    EXPECT_TRUE(g.isEditing()); // refused: still open, cell unchanged
    EXPECT_EQ(g.textMatrix(2, 1), "r2c1");
    refuse = false;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.textMatrix(2, 1), "42");
    // One start, a validation for each Return, and afterEdit only once the value was accepted. The
    // refused attempt causes no second start, since the editor stays open all the time.
    EXPECT_EQ(events, (std::vector<QString>{"start 2,1", "validate 42", "validate 42", "after"}));

    // A cancelled start opens nothing.
    QObject::connect(&g, &FlexGrid::beforeEdit, [](int, int, bool& cancel) { cancel = true; });
    g.editCell();
    EXPECT_FALSE(g.isEditing());
}

TEST(FlexGridKeys, AKeyZeroedByTheHandlerDoesNothingElse)
{
    // Each case: the key pressed, whether the handler consumes it, the row after.
    struct Case {
        // The cursor starts on "amber" in row 2. Down goes to row 3 and a typed b goes to "berry"
        // in row 4; a key consumed at either stage leaves the cursor in row 2.
        Qt::Key key;
        const char* text;
        bool consumeKeyDown, consumeKeyPress;
        int expectedRow;
    } cases[] = {
        {Qt::Key_Down, "", false, false, 3},
        {Qt::Key_Down, "", true, false, 2},
        {Qt::Key_B, "b", false, false, 4}, // type-ahead finds "b..."
        {Qt::Key_B, "b", true, false, 2},
        {Qt::Key_B, "b", false, true, 2},
    };
    // Each case gets a new grid, so letters typed in one case cannot be joined to those of the
    // next.
    for (const Case& c : cases) {
        FlexGrid g;
        g.setCols(1);
        g.setRows(1);
        for (const char* name : {"alpha", "amber", "apple", "berry"})
            g.addItem(QString::fromLatin1(name));
        g.setAutoSearch(FlexGrid::AutoSearchFromTop);
        g.resize(300, 200);
        g.show();
        g.setRow(2);
        g.setCol(0);
        std::vector<int> downs, presses;
        QObject::connect(&g, &FlexGrid::keyDown, [&](int& key, int) {
            downs.push_back(key);
            if (c.consumeKeyDown)
                key = 0;
        });
        QObject::connect(&g, &FlexGrid::keyPress, [&](int& ascii) {
            presses.push_back(ascii);
            if (c.consumeKeyPress)
                ascii = 0;
        });
        QTest::keyClick(&g, c.key);
        EXPECT_EQ(g.row(), c.expectedRow) << "key " << c.key << " down " << c.consumeKeyDown << " press " << c.consumeKeyPress;
        // keyDown is raised once, with the key as pressed, before the handler sets it to 0.
        EXPECT_EQ(downs, std::vector<int>{int(c.key)});
        // A consumed key down never becomes a key press.
        const bool printable = *c.text && !c.consumeKeyDown;
        // The two events speak of the same key in different terms: keyDown gives the Qt key code,
        // keyPress the character, here a small b. Down has no character, so it leads to no press
        // at all.
        EXPECT_EQ(presses, printable ? std::vector<int>{int(c.text[0])} : std::vector<int>{});
    }
}

// Tab in a grid that tabs between controls goes to the next control of the
// window (Shift+Tab to the one before) and comes back no more; a grid that
// tabs between cells keeps the key.
TEST(FlexGridKeys, TabLeavesForTheNextControlOrMovesBetweenCells)
{
    struct Case {
        int behaviour;
        Qt::KeyboardModifiers modifiers;
        const char* focus; // where the focus is after the key
        int col;
    } cases[] = {
        {FlexGrid::TabControls, Qt::NoModifier, "after", 0},
        {FlexGrid::TabControls, Qt::ShiftModifier, "before", 0},
        {FlexGrid::TabCells, Qt::NoModifier, "grid", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        QWidget window;
        // The three controls are created in this order because Qt's tab order follows creation:
        // before, grid, after.
        auto* before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        auto* g = new FlexGrid(&window);
        g->setObjectName(QStringLiteral("grid"));
        auto* after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        before->setGeometry(0, 0, 100, 20);
        g->setGeometry(0, 30, 300, 150);
        after->setGeometry(0, 190, 100, 20);
        g->setCols(3);
        g->setRows(3);
        g->setFixedRows(1);
        g->setTabBehavior(c.behaviour);
        window.show();
        // The window has to be active, since the application reports a focus widget only for the
        // active window.
        QApplication::setActiveWindow(&window);
        g->setFocus();
        g->select(1, 0);
        // Without the focus on the grid at the start, the check on where Tab leads would say
        // nothing.
        ASSERT_EQ(QApplication::focusWidget(), g);
        QTest::keyClick(g, Qt::Key_Tab, c.modifiers);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        // In the two cases that leave the grid the column stays 0, so the key does not move the
        // cell cursor as well.
        EXPECT_EQ(g->col(), c.col);
    }
}

TEST(FlexGridKeys, AKeyZeroedInTheEditorLeavesItOpen)
{
    FlexGrid g;
    editable(g, 3, 2);
    bool consume = true;
    int validations = 0;
    // Only Return is swallowed, and only while the flag is set. The same key is pressed again
    // later with the flag off.
    QObject::connect(&g, &FlexGrid::keyDownEdit, [&](int, int, int& key, int) {
        if (consume && key == Qt::Key_Return)
            key = 0;
    });
    QObject::connect(&g, &FlexGrid::validateEdit, [&](int, int, bool&) { ++validations; });
    g.setRow(1);
    g.setCol(0);
    g.editCell();
    auto* editor = g.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(g.isEditing());
    // A swallowed Return does not get as far as validation, so the count stays at 0 until the
    // second Return brings it to 1.
    EXPECT_EQ(validations, 0);
    consume = false;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(validations, 1);
}

TEST(FlexGridScroll, TipAsksForTheTextOfTheRowAtTheTopWhileDragging)
{
    FlexGrid g;
    fill(g, 200, 2);
    g.resize(300, 200);
    g.show();
    QScrollBar* bar = g.verticalScrollBar();
    std::vector<int> asked;
    // The handler answers by setting the tip's text during the event, and the grid shows that text
    // when the handler returns.
    QObject::connect(&g, &FlexGrid::beforeScrollTip, [&](int row) {
        asked.push_back(row);
        g.setScrollTipText(g.textMatrix(row, 0));
    });

    // Off: dragging asks nothing.
    bar->setSliderDown(true);
    // A slider that is down and then changes its position is what a drag looks like to the scroll
    // bar.
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    EXPECT_TRUE(asked.empty());

    g.setScrollTips(true);
    bar->setSliderDown(true);
    bar->setSliderPosition(100);
    ASSERT_EQ(asked.size(), 1u);
    // The position counts rows, so 100 puts data row 100 at the top, which is grid row 101. The
    // handler is given that row number.
    EXPECT_EQ(asked[0], g.topRow());
    EXPECT_EQ(asked[0], 101); // the first data row is row 1
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "r101c0");

    // Moving by value without dragging (wheel, keys) shows no tip.
    bar->setSliderDown(false);
    bar->setValue(20);
    // The value changed with the slider up, so the count stays at the one call made during the
    // drag.
    EXPECT_EQ(asked.size(), 1u);
}

TEST(FlexGridEdit, ComboCellsStoreTheCodeAndCellButtonsReport)
{
    FlexGrid g;
    editable(g, 2, 3);
    g.setColComboList(1, "#1;Active|#2;Inactive");
    g.setTextMatrix(1, 1, "1");
    g.setRow(1);
    g.setCol(1);
    g.editCell();
    // A column with a code list is edited in a combo box, which shows the text for the stored
    // code.
    auto* combo = g.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Active");
    combo->setCurrentIndex(1);
    // Qt raises activated for a choice made by the user and not for setCurrentIndex, so the test
    // raises it by hand to finish the choice.
    emit combo->activated(1);
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    // The choice goes into the cell as its code, and the text is looked up again for display.
    EXPECT_EQ(g.textMatrix(1, 1), "2");
    EXPECT_EQ(g.textDisplay(1, 1), "Inactive");

    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&g, &FlexGrid::cellButtonClick, [&](int r, int c) { clicks.emplace_back(r, c); });
    // The list "..." turns the editor into a line with a button, which is an action of the line
    // edit. Triggering that action stands for the click.
    g.setColComboList(2, "...");
    g.setRow(2);
    g.setCol(2);
    g.editCell();
    auto* line = g.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Checked first, because taking the first entry of an empty list is not allowed.
    ASSERT_FALSE(line->actions().isEmpty());
    line->actions().first()->trigger();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST(FlexGridSelection, ListBoxSelectionApartFromTheCurrentRow)
{
    FlexGrid g;
    fill(g, 4, 2);
    g.setSelectionSetting(FlexGrid::SelectionListBox);
    g.setIsSelected(2, true);
    g.setIsSelected(4, true);
    // In list box mode this moves the cursor alone: row 3 does not become selected, and rows 2 and
    // 4 do not lose their selection.
    g.setRow(3);
    EXPECT_TRUE(g.isSelected(2));
    EXPECT_FALSE(g.isSelected(3));
    EXPECT_TRUE(g.isSelected(4));
    EXPECT_EQ(g.row(), 3);
    g.setIsSelected(2, false);
    EXPECT_FALSE(g.isSelected(2));
}

TEST(FlexGridSelection, SelectedRowsAreTheRowsIsSelectedGivesInGridOrder)
{
    FlexGrid g;
    fill(g, 8, 3);
    g.setSelectionSetting(FlexGrid::SelectionListBox);
    // Selected out of order on purpose, so that a result in grid order cannot simply be the order
    // of the calls.
    for (int r : {6, 2, 3, 8})
        g.setIsSelected(r, true);
    g.setIsSelected(3, false);
    // Row 5 with two of its three cells only: not a selected row.
    g.selectionModel()->select(g.model()->index(4, 0), QItemSelectionModel::Select);
    g.selectionModel()->select(g.model()->index(4, 1), QItemSelectionModel::Select);
    // Row 7 cell by cell, all three: a selected row.
    for (int c = 0; c < 3; ++c)
        g.selectionModel()->select(g.model()->index(6, c), QItemSelectionModel::Select);
    // The expected list is gathered row by row through isSelected and then compared with fixed
    // numbers. This way both methods are held to the same rule, that a row counts once all its
    // cells are selected.
    QList<int> expected;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSelected(r))
            expected << r;
    EXPECT_EQ(expected, (QList<int>{2, 6, 7, 8}));
    EXPECT_EQ(g.selectedRows(), expected);
    g.selectionModel()->clearSelection();
    EXPECT_TRUE(g.selectedRows().isEmpty());
}

// Counts the paint events of whatever it is installed on. The filter returns false, so the events
// go on to the widget and painting stays as it was.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST(FlexGridRedraw, NoPaintingWhileOff)
{
    auto src = products(50); // outlives the grid bound to it
    FlexGrid g;
    fill(g, 3, 2);
    g.resize(300, 200);
    g.show();
    // Paint events come only once the window system has exposed the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    PaintCounter counter;
    // The filter sits on the viewports, because the cells and the header are painted there and not
    // on the grid widget itself.
    g.viewport()->installEventFilter(&counter);
    g.horizontalHeader()->viewport()->installEventFilter(&counter);
    g.viewport()->repaint();
    // Shows that the filter does see paints, without which the zero expected below would prove
    // nothing.
    ASSERT_GT(counter.paints, 0);

    counter.paints = 0;
    g.setRedraw(false);
    // Binding and the style would both normally cause painting, and the two calls to repaint ask
    // for it outright. All of it has to be held back while drawing is off.
    g.setDataSource(src.get());
    g.setCell(FlexGrid::CellBackColor, 1, 0, 3, 1, QColor(Qt::green));
    g.viewport()->repaint();
    g.repaint();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    g.setRedraw(true);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

// Records the region the paints of a widget cover.
class PaintRegions : public QObject {
public:
    // Collects the area of all paint events. The checks compare its bounding rectangle, so
    // painting split into several events counts as one area.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST(FlexGridRedraw, ACellStyleRepaintsItsCellsInSightOnly)
{
    // Grid rows and columns styled; the region painted (none, or the whole viewport).
    enum Expect { Cells, Nothing, Viewport };
    // The second and third numbers of a case are columns or rows of the grid, with the rows
    // counted from the header. Row 45 of 50 lies below the visible part of a grid 200 pixels high.
    struct Case {
        const char* name;
        int r1, c1, r2, c2;
        bool merge;
        Expect expect;
    } cases[] = {
        {"one cell", 3, 1, 3, 1, false, Cells},
        {"a whole line", 4, 0, 4, 3, false, Cells},
        {"lines partly in sight", 2, 2, 45, 2, false, Cells},
        {"a line out of sight", 45, 0, 45, 3, false, Nothing},
        {"merged cells", 3, 1, 3, 1, true, Viewport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        fill(g, 50, 4);
        // A merged cell may reach over rows that were not named in the call, which is why the
        // whole viewport is expected in that case.
        if (c.merge) {
            g.setMergeCol(1, true);
            g.setMergeCells(FlexGrid::MergeFree);
        }
        g.resize(300, 200);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QApplication::processEvents();
        PaintRegions regions;
        // Installed after the pending events have run, so the paints that come from showing the
        // grid are not recorded.
        g.viewport()->installEventFilter(&regions);

        g.setCell(FlexGrid::CellBackColor, c.r1, c.c1, c.r2, c.c2, QColor(Qt::yellow));
        QApplication::processEvents();

        const QRect all = g.viewport()->rect();
        // Cuts the range at the last row in sight. For the rows 2 to 45 the model row 44 lies
        // below the viewport, so the row at its bottom edge is taken.
        const int lastInSight = std::min(c.r2 - 1, g.rowAt(all.height() - 1));
        // The rectangle starts at the top left cell and is stretched by its right and bottom
        // edges. QRect counts those edges as part of the rectangle, hence the - 1.
        QRect cells(g.columnViewportPosition(c.c1), g.rowViewportPosition(c.r1 - 1), 0, 0);
        cells.setRight(g.columnViewportPosition(c.c2) + g.columnWidth(c.c2) - 1);
        cells.setBottom(g.rowViewportPosition(lastInSight) + g.rowHeight(lastInSight) - 1);
        switch (c.expect) {
        case Cells:
            // The last row in sight may stick out at the bottom, so the expected area is limited
            // to the viewport.
            EXPECT_EQ(regions.painted.boundingRect(), cells & all);
            break;
        case Nothing:
            EXPECT_TRUE(regions.painted.isEmpty());
            break;
        case Viewport:
            EXPECT_EQ(regions.painted.boundingRect(), all);
            break;
        }
        if (c.expect == Cells) {
            const QImage shown = g.viewport()->grab().toImage();
            // Beside the texts, inside the grid lines.
            EXPECT_EQ(QColor(shown.pixel(cells.right() - 3, cells.top() + 3)), QColor(Qt::yellow));
        }
    }
}

TEST(FlexGridRedraw, ACellStyleInAFrozenColumnRepaintsItInTheFrozenPart)
{
    FlexGrid g;
    fill(g, 20, 4);
    g.setFrozenCols(1);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QApplication::processEvents();
    QTableView* frozen = nullptr;
    // Takes the child view that is visible, as only a visible view can receive paint events.
    for (QTableView* v : g.findChildren<QTableView*>())
        if (v != &g && v->isVisible())
            frozen = v;
    ASSERT_NE(frozen, nullptr);
    PaintRegions regions;
    frozen->viewport()->installEventFilter(&regions);

    g.setCell(FlexGrid::CellBackColor, 3, 0, 3, 0, QColor(Qt::yellow));
    QApplication::processEvents();

    // Grid row 3 is model row 2. The area is measured in the frozen view's own coordinates, and
    // the single cell is all that may be painted there.
    EXPECT_EQ(regions.painted.boundingRect(),
              QRect(frozen->columnViewportPosition(0), frozen->rowViewportPosition(2), frozen->columnWidth(0),
                    frozen->rowHeight(2)));
}

TEST(FlexGridSnapshot, MergesHiddenColumnsSubtotalsAndTag)
{
    // With two header rows and two items added, the subtotal puts its node into row 2 and moves
    // the items to rows 3 and 4. That makes five rows, and the node's sum in column 1 is 1 + 3.
    FlexGrid g;
    g.setCols(3);
    g.setFixedRows(2);
    g.setRows(2);
    g.setTag("Stock");
    for (int c = 0; c < 3; ++c)
        g.setMergeCol(c, true);
    g.setMergeRow(0, true);
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    const QStringList top{"Code", "Stock", "Stock"}, second{"Code", "Book", "Physical"};
    for (int c = 0; c < 3; ++c) {
        g.setTextMatrix(0, c, top[c]);
        g.setTextMatrix(1, c, second[c]);
    }
    g.addItem("A\t1\t2");
    g.addItem("A\t3\t4");
    g.setColFormat(1, "0.00");
    g.subtotal(FlexGrid::SubtotalSum, 0, 1, QColor(230, 255, 230));
    // Hidden last, so the columns already have their formats, merging and sums at that point.
    g.setColHidden(2, true);

    const FlexGridSnapshot s = g.snapshot();
    EXPECT_EQ(s.tag, "Stock");
    EXPECT_EQ(s.rows, 5);
    EXPECT_EQ(s.fixedRows, 2);
    EXPECT_TRUE(s.columns[2].hidden);
    EXPECT_EQ(s.columns[1].format, "0.00");
    EXPECT_TRUE(s.rowInfo[2].subtotal);
    EXPECT_FALSE(s.rowInfo[3].subtotal);
    // The snapshot holds both sides of a cell: the stored sum 4, and 4.00 after the column format.
    EXPECT_EQ(s.text[2][1], "4");
    EXPECT_EQ(s.display[2][1], "4.00");
    // "Code" two rows high; the "Stock" span lies over a hidden column and is not listed.
    ASSERT_EQ(s.merges.size(), 1u);
    EXPECT_EQ(s.merges[0], QRect(QPoint(0, 0), QPoint(0, 1)));
    g.setColHidden(2, false);
    // With the column back in sight the span over both "Stock" captions is listed beside the one
    // for "Code".
    EXPECT_EQ(g.snapshot().merges.size(), 2u);
    bool greenRow = false;
    // The styles are searched and not read at a fixed place, so the test does not depend on their
    // order.
    for (const auto& st : s.styles)
        greenRow = greenRow || (st.row == 2 && st.back == QColor(230, 255, 230));
    EXPECT_TRUE(greenRow);
}

TEST(FlexGridFrozen, FrozenColumnsShowInTheirOwnPart)
{
    FlexGrid g;
    fill(g, 20, 6);
    g.resize(240, 200);
    g.show();
    g.setFrozenCols(2);
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    // The frozen part shows columns 0 and 1 and hides the rest, so column 2 is the first one
    // missing there.
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), g.colWidth(0) + g.colWidth(1));
    g.setTopRow(10);
    // Both parts have to scroll down together, or the rows of the two would no longer stand side
    // by side.
    EXPECT_EQ(frozen->verticalScrollBar()->value(), g.verticalScrollBar()->value());
    EXPECT_EQ(g.topRow(), 10);
    g.setFrozenCols(0);
    // The frozen part is hidden and not destroyed when the last column thaws, so the pointer found
    // earlier can still be used.
    EXPECT_FALSE(frozen->isVisible());
}

// The cell editor belongs to the scrolling part: a grid with frozen columns
// commits and closes it there alone: no other view is asked to commit or close it.
TEST(FlexGridFrozen, OnlyTheGridClosesTheCellEditor)
{
    // Static, because a message handler is a plain function and its lambda therefore cannot
    // capture a local variable.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    // Return stores the typed text and Escape leaves the old one, and afterEdit is expected once
    // in both cases.
    struct Case {
        Qt::Key key;
        const char* cell; // the cell's text after the key
    } cases[] = {{Qt::Key_Return, "typed"}, {Qt::Key_Escape, "r2c3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FlexGrid g;
        fill(g, 4, 5);
        g.setEditable(2);
        g.setFrozenCols(1);
        g.resize(400, 200);
        g.show();
        ASSERT_NE(g.findChild<QTableView*>(), nullptr);
        int afterEdits = 0;
        QObject::connect(&g, &FlexGrid::afterEdit, [&](int, int) { ++afterEdits; });
        g.select(2, 3);
        g.editCell();
        auto* editor = g.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("typed"));
        QTest::keyClick(editor, c.key);
        QApplication::processEvents(); // the editor commits on a queued call
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.textMatrix(2, 3), c.cell);
        EXPECT_EQ(afterEdits, 1);
    }
    // The handler applies to the whole process, so the one found before is put back.
    qInstallMessageHandler(previous);
    // Qt prints this warning when a view is asked to commit or close an editor it did not open.
    // With two views on one model that is the sign that the wrong one was asked.
    EXPECT_TRUE(warnings.filter(QStringLiteral("does not belong to this view")).isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The frozen part hides the rows the grid hides, whether drawing is on or off
// while they change, and shows them again with the grid.
TEST(FlexGridFrozen, TheFrozenPartHidesTheRowsTheGridHides)
{
    FlexGrid g;
    fill(g, 12, 4);
    g.resize(300, 300);
    g.show();
    // The part created by the next call missed this change, so it has to take over the rows
    // already hidden.
    g.setRowHidden(9, true); // before the frozen part exists
    g.setFrozenCols(1);
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    const auto expectSameRows = [&](const char* when) {
        for (int d = 0; d < g.rows() - g.fixedRows(); ++d)
            EXPECT_EQ(frozen->isRowHidden(d), g.isRowHidden(d)) << when << ", row " << d;
    };
    g.setRowHidden(3, true);
    g.setRowHidden(7, true);
    expectSameRows("hidden");
    EXPECT_TRUE(frozen->isRowHidden(3 - g.fixedRows()));
    // While drawing is off one row is shown, another is hidden and a caption is written. All of it
    // has to reach the frozen part when drawing comes back.
    g.setRedraw(false);
    g.setRowHidden(3, false);
    g.setRowHidden(5, true);
    g.setTextMatrix(0, 0, "Caption");
    g.setRedraw(true);
    expectSameRows("changed with drawing off");
    EXPECT_TRUE(frozen->isRowHidden(5 - g.fixedRows()));
    g.setRowHidden(5, false);
    g.setRowHidden(7, false);
    g.setRowHidden(9, false);
    expectSameRows("all shown");
    // Counts on the header as well, which would also reveal a hidden section outside the rows
    // compared one by one.
    EXPECT_EQ(frozen->verticalHeader()->hiddenSectionCount(), 0);
}

// The scrolling part starts where the frozen part ends, however the frozen
// columns came to their widths: before the grid is shown, with drawing off,
// or shown while drawing is off.
TEST(FlexGridFrozen, TheScrollingPartStartsWhereTheFrozenPartEnds)
{
    const struct {
        const char* name;
        bool showFirst;   // shown before the columns change
        bool drawingOff;  // the changes made with drawing off
        bool showWhileOff;
    } cases[] = {
        {"not shown yet", false, false, false},
        {"shown, drawing on", true, false, false},
        {"shown, drawing off", true, true, false},
        {"not shown yet, drawing off", false, true, false},
        {"shown while drawing is off", false, true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        FlexGrid g;
        fill(g, 8, 5);
        g.resize(400, 200);
        if (tc.showFirst)
            g.show();
        if (tc.drawingOff)
            g.setRedraw(false);
        // The frozen columns change their widths in three ways here: by being frozen, by fitting
        // after a long text came into column 1, and by an explicit width for column 0.
        g.setFrozenCols(2);
        g.setTextMatrix(3, 1, QStringLiteral("a much longer text than the others"));
        g.autoSize(0, g.cols() - 1);
        g.setColWidth(0, g.colWidth(0) + 7);
        if (tc.showWhileOff)
            g.show();
        if (tc.drawingOff)
            g.setRedraw(true);
        // Does nothing in the cases where the grid is already shown; in the others it makes the
        // layout final before it is measured.
        g.show();
        auto* frozen = g.findChild<QTableView*>();
        ASSERT_NE(frozen, nullptr);
        EXPECT_EQ(frozen->width(), g.colWidth(0) + g.colWidth(1));
        // The order from the left is the frame, the frozen part, then the scrolling part.
        EXPECT_EQ(g.viewport()->x(), g.frameWidth() + frozen->width());
        // The frozen columns take no room in the scrolling part, so column 2 is at its left edge.
        EXPECT_EQ(g.columnViewportPosition(2), 0);
    }
}

// Freezing and thawing columns hides header sections in the two parts; the
// widths set before stay as they were, in the grid and in both parts.
TEST(FlexGridFrozen, FreezingKeepsTheColumnWidths)
{
    FlexGrid g;
    fill(g, 5, 5);
    // All five differ, so widths that changed places would be noticed.
    const std::vector<int> widths{40, 55, 70, 85, 100};
    for (int c = 0; c < 5; ++c)
        g.setColWidth(c, widths[size_t(c)]);
    g.resize(400, 200);
    g.show();
    auto expectWidths = [&](const char* when) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(g.colWidth(c), widths[size_t(c)]) << when << ", column " << c;
    };
    g.setFrozenCols(2);
    expectWidths("frozen");
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->width(), 40 + 55);
    // Column 3 is outside the frozen part, so the scrolling view itself must still have its width.
    EXPECT_EQ(g.columnWidth(3), 85);
    g.setFrozenCols(1);
    expectWidths("one frozen");
    // Column 1 has gone back to the scrolling part, which leaves 40 of the 95 pixels.
    EXPECT_EQ(frozen->width(), 40);
    g.setFrozenCols(0);
    expectWidths("thawed");
    EXPECT_EQ(g.columnWidth(0), 40);
    EXPECT_EQ(g.columnWidth(1), 55);
    // A width set while the column is frozen holds after thawing.
    g.setFrozenCols(2);
    // Column 1 is hidden in the scrolling part at this moment, so the new width has to be
    // remembered there until the column comes back.
    g.setColWidth(1, 65);
    g.setFrozenCols(0);
    EXPECT_EQ(g.colWidth(1), 65);
    EXPECT_EQ(g.columnWidth(1), 65);
}

} // namespace

namespace {

// A one-column grid of the values, named "Code", shown and painted.
struct PaintedColumn {
    // Public, so a test can change the presentation of the grid after it has been shown and then
    // grab its cells again.
    FlexGrid g;
    explicit PaintedColumn(const QStringList& values)
    {
        g.setCols(1);
        g.setRows(1 + int(values.size()));
        g.setColKey(0, QStringLiteral("Code"));
        for (int r = 0; r < values.size(); ++r)
            g.setTextMatrix(r + 1, 0, values[r]);
        g.setColWidth(0, 60);
        g.resize(120, 200);
        g.show();
    }
    // The pixels of the cell in row r (its 11 x 11 centre area).
    QImage cellImage(int r)
    {
        // Takes the grid's row number, so row 1 is the first value. The grab paints the cell anew
        // and shows the state at that moment.
        const QRect rect = g.visualRect(g.model()->index(r - 1, 0));
        return g.viewport()->grab(rect).toImage();
    }
};

// Counts the pixels with a grey value below 100 of 255. Black text, boxes and frames count, the
// white background does not, and lighter edge pixels of smoothed text do not either.
int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

TEST(FlexGridCodeNames, PairsShowTheirTextsWhateverCharactersTheyHold)
{
    FlexGrid g;
    g.setCols(1);
    g.setRows(5);
    const QStringList codes = {QStringLiteral("A"), QStringLiteral(" B "), QStringLiteral("C"), QStringLiteral("a")};
    // The codes test how they are looked up: " B " finds the pair for B in spite of its blanks,
    // while "a" does not find the pair for A, so letter case counts. "C" has no pair and shows
    // itself.
    for (int r = 0; r < codes.size(); ++r)
        g.setTextMatrix(r + 1, 0, codes[r]);
    // Texts with the characters a delimited list would take apart.
    g.setColCodeNames(0, {{QStringLiteral("A"), QStringLiteral("Retail | Trade; #1")},
                          {QStringLiteral("B"), QStringLiteral("#B;x")},
                          {QStringLiteral("A"), QStringLiteral("second pair of a code is ignored")}});
    EXPECT_EQ(column(g, 0, true), (QStringList{QStringLiteral("Retail | Trade; #1"), QStringLiteral("#B;x"),
                                               QStringLiteral("C"), QStringLiteral("a")}));
    EXPECT_EQ(column(g, 0), codes) << "the cells keep their codes";
    g.setColCodeNames(0, {});
    EXPECT_EQ(column(g, 0, true), codes) << "an empty list ends it";
    // A delimited list replaces the pairs.
    g.setColCodeNames(0, {{QStringLiteral("C"), QStringLiteral("Key")}});
    g.setColComboList(0, QStringLiteral("#A;Alpha"));
    EXPECT_EQ(g.textDisplay(3, 0), QStringLiteral("C"));
    EXPECT_EQ(g.textDisplay(1, 0), QStringLiteral("Alpha"));
}

TEST(FlexGridCheckBox, ValuesCountAsSetOrClear)
{
    // A number counts as set when it is not zero, which covers -1 and leaves out 0.0. Blanks
    // around it do not matter. The word True counts as set, and a text that is neither, such as x,
    // counts as clear.
    struct Case {
        const char* text;
        bool set;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {" 1 ", true}, {"-1", true}, {"True", true},
                 {"false", false}, {"0.0", false}, {"x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(FlexGrid::CheckBoxValue(QString::fromLatin1(c.text)), c.set) << c.text;
}

TEST(FlexGridCheckBox, BoxDrawnFromTheValueCentredWithoutText)
{
    PaintedColumn p({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")});
    // Measured before the column becomes a check box column, to show that the grid draws this text
    // at all.
    const int plainZero = darkPixels(p.cellImage(1));
    EXPECT_GT(plainZero, 0) << "the text 0 is drawn while the column is plain";
    p.g.setColCheckBox(0, true);
    EXPECT_TRUE(p.g.colCheckBox(0));
    QApplication::processEvents();
    const QImage clear = p.cellImage(1), ticked = p.cellImage(2);
    EXPECT_GT(darkPixels(ticked), darkPixels(clear)) << "the tick adds to the frame";
    EXPECT_EQ(darkPixels(p.cellImage(3)), darkPixels(ticked)) << "same value, same picture";
    // The frame is 11 x 11 and centred: its dark pixels lie in the middle of the cell.
    const QRect cell(0, 0, clear.width(), clear.height());
    // An 11 pixel frame reaches 5 pixels to each side of the centre. The area tested is 13 pixels
    // wide, from 6 before the centre to 6 after it, which leaves one pixel of play on each side.
    const QRect box(cell.center().x() - 6, cell.center().y() - 6, 13, 13);
    int outside = 0;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            if (qGray(clear.pixel(x, y)) < 100 && !box.contains(x, y))
                ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(p.g.textMatrix(2, 0), QStringLiteral("1")) << "the cell keeps its value";
}

TEST(FlexGridCheckBox, TwoDrawsNoBox)
{
    PaintedColumn p({QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")});
    p.g.setColCheckBox(0, true);
    QApplication::processEvents();
    EXPECT_EQ(darkPixels(p.cellImage(1)), 0) << "not available: nothing drawn";
    // A 2 leaves the cell blank, which is not the same picture as a box without a tick.
    EXPECT_NE(p.cellImage(1), p.cellImage(2)) << "0: the empty box";
    EXPECT_GT(darkPixels(p.cellImage(3)), 0) << "1: the tick";
    EXPECT_TRUE(FlexGrid::CheckBoxUnavailable(QStringLiteral("2")));
    EXPECT_FALSE(FlexGrid::CheckBoxUnavailable(QStringLiteral("1")));
    EXPECT_FALSE(FlexGrid::CheckBoxUnavailable(QString()));
    EXPECT_EQ(p.g.textMatrix(1, 0), QStringLiteral("2")) << "the cell keeps its value";
}

// The two presentations of a grid: the selected row highlighted, or single
// cells with a solid frame around the current one and no highlight.
TEST(FlexGridPresentation, HighLightAndFocusFrame)
{
    // The cells are empty, so dark pixels can come only from a frame or from the highlight.
    PaintedColumn p({QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
    p.g.setBackColorSel(QColor(0, 0, 200));
    p.g.setSelectionSetting(FlexGrid::SelectionByRow);
    p.g.setRow(2);
    QApplication::processEvents();
    const QImage plain = p.cellImage(1), highlighted = p.cellImage(2);
    EXPECT_EQ(highlighted.pixelColor(highlighted.width() / 2, highlighted.height() / 2), QColor(0, 0, 200));
    // The highlight has to be off before dark pixels are counted: its blue has a grey value of
    // about 31 and would make the whole cell count as dark.
    p.g.setHighLight(FlexGrid::HighLightNever);
    p.g.setFocusRect(FlexGrid::FocusRectSolid);
    EXPECT_EQ(p.g.highLight(), FlexGrid::HighLightNever);
    EXPECT_EQ(p.g.focusRect(), FlexGrid::FocusRectSolid);
    QApplication::processEvents();
    const QImage framed = p.cellImage(2);
    EXPECT_NE(framed.pixelColor(framed.width() / 2, framed.height() / 2), QColor(0, 0, 200)) << "no highlight";
    EXPECT_EQ(framed.pixelColor(framed.width() / 2, framed.height() / 2),
              plain.pixelColor(plain.width() / 2, plain.height() / 2));
    // The frame: dark pixels along the cell's edges, none in an unframed cell.
    EXPECT_GT(darkPixels(framed), 2 * framed.width());
    // Two edges along the full width already give 2 * width dark pixels, so a higher count in the
    // framed cell needs the sides as well. A cell outside the current row has none.
    EXPECT_EQ(darkPixels(p.cellImage(3)), 0);
    // It follows the current cell.
    p.g.setRow(3);
    QApplication::processEvents();
    EXPECT_GT(darkPixels(p.cellImage(3)), 2 * framed.width());
    EXPECT_EQ(darkPixels(p.cellImage(2)), 0);
    // Back to the row presentation.
    p.g.setHighLight(FlexGrid::HighLightAlways);
    p.g.setFocusRect(FlexGrid::FocusRectNone);
    QApplication::processEvents();
    const QImage row = p.cellImage(3);
    EXPECT_EQ(row.pixelColor(row.width() / 2, row.height() / 2), QColor(0, 0, 200)) << "highlighted again";
    // A pixel close to the corner, where the solid frame would be seen if it were still drawn.
    EXPECT_EQ(row.pixelColor(1, 1), QColor(0, 0, 200)) << "no frame";
}

// A double click raises one click (its first release) and the double click.
TEST(FlexGridMouse, ADoubleClickIsOneClickAndTheDoubleClick)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(4);
    g.setFrozenCols(1);
    g.resize(300, 200);
    g.show();
    QApplication::processEvents();
    int clicks = 0, doubles = 0;
    QObject::connect(&g, &FlexGrid::click, [&] { ++clicks; });
    QObject::connect(&g, &FlexGrid::dblClick, [&] { ++doubles; });
    const QPoint inCells = g.visualRect(g.model()->index(1, 2)).center();
    // As a mouse does it: press, release, the second press as the double
    // click, release.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inCells);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, inCells);
    // This release ends the double click. A grid that raised a click for each release would stand
    // at two clicks here.
    QMouseEvent release(QEvent::MouseButtonRelease, inCells, g.viewport()->mapToGlobal(inCells), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &release);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inCells);
    // Whatever the grid remembers to pass over that release must be used up by it, or this
    // ordinary click would be lost.
    EXPECT_EQ(clicks, 2) << "the next click counts again";
    EXPECT_EQ(doubles, 1);
}

// Row bands and separators drawn from the rows: frozen cells of alternate
// rows take their own colour, a line goes under each row whose group differs
// from the next row's (ignoring case) and right of the separator column.
TEST(FlexGridBands, FrozenAlternateColourAndSeparatorLines)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(5);
    // The first two names differ in letter case alone, the third starts a new group, and the last
    // two are the same.
    const QStringList groups = {QStringLiteral("Paper"), QStringLiteral("paper"), QStringLiteral("Pens"), QStringLiteral("Pens")};
    for (int r = 0; r < groups.size(); ++r) {
        g.setTextMatrix(r + 1, 0, groups[r]);
        g.setTextMatrix(r + 1, 1, QString::number(r));
    }
    g.setFrozenCols(2);
    const QColor green(0, 160, 0), mixed(80, 200, 80), yellow(255, 255, 200), line(255, 0, 0), colLine(0, 0, 255);
    g.setBackColorFrozen(green);
    g.setBackColorAlternate(yellow);
    struct Case {
        int row, col;
        QColor expected;
    };
    // Without the alternate frozen colour the frozen one holds on every row.
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 2, 0).value<QColor>(), green);
    g.setBackColorFrozenAlternate(mixed);
    // The even rows are the alternate ones. A frozen cell is green in odd rows and takes the mixed
    // colour in even ones; in column 2, which scrolls, the same rows are white and yellow.
    for (const Case& c : {Case{1, 0, green}, Case{1, 1, green}, Case{1, 2, Qt::white}, Case{2, 0, mixed},
                          Case{2, 1, mixed}, Case{2, 2, yellow}, Case{3, 0, green}, Case{4, 1, mixed}, Case{4, 2, yellow}})
        EXPECT_EQ(g.cell(FlexGrid::CellBackColor, c.row, c.col).value<QColor>(), c.expected) << c.row << "," << c.col;

    EXPECT_FALSE(g.hasRowSeparatorBelow(1)) << "no rule yet";
    g.setRowSeparator(0, line);
    EXPECT_EQ(g.rowSeparatorCol(), 0);
    // Row 1 and row 2 are one group when case is ignored, and rows 3 and 4 are equal. Row 2 ends
    // its group. Row 4 has no row after it to differ from, so it gets no line.
    const bool below[] = {false, true, false, false};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g.hasRowSeparatorBelow(r), below[r - 1]) << "row " << r;
    EXPECT_FALSE(g.hasRowSeparatorBelow(0)) << "never in the header";
    g.setRowSeparator(0, line, false);
    EXPECT_TRUE(g.hasRowSeparatorBelow(1)) << "letter case counts when asked";
    g.setRowSeparator(0, line);

    // The lines as painted in the scrolling column: its last pixel row under
    // row 2, its last pixel column by the column rule.
    g.setColSeparator(2, colLine);
    EXPECT_EQ(g.colSeparatorCol(), 2);
    // Grid lines would lie on the same pixels as the separators, so they are turned off before
    // pixels are read.
    g.setGridLines(0);
    g.resize(300, 200);
    g.show();
    QApplication::processEvents();
    // Reads one pixel in the middle of the cell's last pixel row or last pixel column. Staying in
    // the middle keeps it clear of the corner, where the two separators meet.
    auto pixelAt = [&g](int row, int col, bool bottom) {
        const QRect rect = g.visualRect(g.model()->index(row - 1, col));
        const QImage image = g.viewport()->grab(rect).toImage();
        return bottom ? QColor(image.pixel(image.width() / 2, image.height() - 1))
                      : QColor(image.pixel(image.width() - 1, image.height() / 2));
    };
    EXPECT_EQ(pixelAt(2, 2, true), line) << "under the last row of a group";
    EXPECT_NE(pixelAt(1, 2, true), line) << "not between rows of one group";
    EXPECT_EQ(pixelAt(3, 2, true), QColor(Qt::white)) << "one group: no line";
    EXPECT_EQ(pixelAt(1, 2, false), colLine);
    // A column of -1 ends the rule, and both the question and the painting have to follow.
    g.setRowSeparator(-1, {});
    g.setColSeparator(-1, {});
    EXPECT_FALSE(g.hasRowSeparatorBelow(2));
    EXPECT_NE(pixelAt(2, 2, true), line);
}

namespace {

// --- fitting column widths ---------------------------------------------------------------

// The width autoSize must give a column: its widest shown line plus padding.
int widestLine(const QFontMetrics& fm, const QStringList& texts)
{
    // The text is measured line by line. CR LF is turned into LF first so that it splits once,
    // while a CR on its own does not split and is measured as part of its line. If all texts are
    // empty the result is the padding of 8 pixels.
    int w = 0;
    for (QString t : texts) {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        for (const QString& line : t.split(u'\n'))
            w = std::max(w, fm.horizontalAdvance(line));
    }
    return w + 8;
}

TEST(FlexGridAutoSize, WidthIsTheWidestLineShown)
{
    // Each case goes wrong with a different shortcut: counting letters fails when they kern,
    // adding single advances fails with ligatures, and measuring the whole text fails with line
    // breaks.
    const struct {
        const char* name;
        QStringList texts;
    } cases[] = {
        {"names of different lengths", {"Bolt", "Hexagon head screw M8", "Nut", "Washer"}},
        {"codes of one length", {"P0000006", "P0000111", "W0000007", "P0000123", "A0000004"}},
        {"pairs that kern", {"AVAVAVAV", "WAWAWAWA", "Tototo", "LTLTLTLT", "ffiffiffi", "HHHHHHH"}},
        {"one set of letters, kerned apart", {"AAVV", "AVAV", "VAVA", "AVVA"}},
        {"ligatures beside kerning", {"office AV", "Toffee", "fiAVfl", "AVfi", "Tff"}},
        {"line breaks", {"short", "first\r\na much longer second line", "mid\rline"}},
        {"text that needs shaping", {"Ωμέγα σίγμα", "Привет мир", "مرحبا بالعالم", "abc"}},
        {"tabs and controls", {QStringLiteral("a\tb"), QStringLiteral("x\u0001y"), QStringLiteral("plain")}},
        {"empty cells", {"", "", ""}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        FlexGrid g;
        g.setCols(1);
        g.setRows(1 + int(tc.texts.size()));
        for (int i = 0; i < tc.texts.size(); ++i)
            g.setTextMatrix(1 + i, 0, tc.texts[i]);
        g.autoSize(0);
        // The caption takes part in the fit, so it is added to the expected texts. It is empty
        // here and cannot be the widest.
        EXPECT_EQ(g.colWidth(0), widestLine(g.fontMetrics(), tc.texts + QStringList{g.textMatrix(0, 0)}));
    }
}

TEST(FlexGridAutoSize, ManyPlainTextsGiveTheWidestExactly)
{
    // Random Latin texts: the cheap estimate must never hide the widest one.
    std::mt19937 random(7);
    // The letters that kern strongly, such as A, V, W and T, come with digits, punctuation and
    // accented letters, so a random text often has pairs that change its width.
    const QString letters = QStringLiteral("AVWTLYfilrt.,-0123456789 abcdefghijkmnopqsuvwxyzBCDEFGHIJKMNOPQRSUXZäöüßéÅ");
    for (int round = 0; round < 5; ++round) {
        FlexGrid g;
        g.setCols(2);
        g.setRows(1 + 1500);
        QStringList texts[2];
        for (int r = 1; r <= 1500; ++r)
            for (int c = 0; c < 2; ++c) {
                QString t;
                // The first column gets texts of 1 to 12 letters and the second texts of 1 to 40,
                // so both short and long texts have to come out right.
                const int length = 1 + int(random() % (c == 0 ? 12 : 40));
                for (int i = 0; i < length; ++i)
                    t += letters[int(random() % letters.size())];
                g.setTextMatrix(r, c, t);
                texts[c] << t;
            }
        g.autoSize(0, 1);
        // Here each text is measured in full, which the grid may avoid. Both ways must agree to
        // the pixel. The empty text stands for the caption.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(g.colWidth(c), widestLine(g.fontMetrics(), texts[c] << QString())) << "round " << round;
    }
}

TEST(FlexGridAutoSize, TranslatedCellsAreMeasuredAsShown)
{
    // Texts that repeat the one above and texts shown otherwise than stored.
    const QStringList stored = {"1", "1", "1234567.5", "2", "2", "1"};
    // The list of shown texts is written out by hand and not asked from the grid, so a mistake in
    // how the grid translates a cell cannot hide itself.
    struct Case {
        const char* name;
        std::function<void(FlexGrid&)> set;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {"as stored", [](FlexGrid&) {}, stored},
        {"a number format", [](FlexGrid& g) { g.setColFormat(0, ",0.00"); },
         {"1.00", "1.00", "1,234,567.50", "2.00", "2.00", "1.00"}},
        {"codes shown as names", [](FlexGrid& g) { g.setColComboList(0, "#1;One|#2;The second of them"); },
         {"One", "One", "1234567.5", "The second of them", "The second of them", "One"}},
        {"a data filter", [](FlexGrid& g) {
             QObject::connect(&g, &FlexGrid::filterData, [&g](int r, int, QString& value, int direction, bool& changed) {
                 // Only data rows are changed. Row 5 holds the same stored text as row 4 and is
                 // shown differently, so a width taken over from the equal text above would be
                 // wrong.
                 if (direction == FlexGrid::ToDisplay && r >= g.fixedRows()) {
                     value = r == 5 ? QStringLiteral("the filter widens row five") : value;
                     changed = true;
                 }
             });
         },
         {"1", "1", "1234567.5", "2", "the filter widens row five", "1"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        FlexGrid g;
        g.setCols(1);
        g.setRows(1 + int(stored.size()));
        for (int i = 0; i < stored.size(); ++i)
            g.setTextMatrix(1 + i, 0, stored[i]);
        // The translation is set after the texts are written, so the fit has to go by what is
        // shown when autoSize runs.
        tc.set(g);
        g.autoSize(0);
        EXPECT_EQ(g.colWidth(0), widestLine(g.fontMetrics(), tc.shown + QStringList{g.textMatrix(0, 0)}));
    }
}

TEST(FlexGridAutoSize, AKernedTextWiderThanTheLargestSumOfAdvances)
{
    // The kerned text is the widest; the plain one beside it, a little
    // narrower, has more letters in it than the kerned one has width to spare.
    FlexGrid g;
    const QFontMetrics fm = g.fontMetrics();
    const QString kerned = QStringLiteral("AVAVAVAVAVAVAVAV");
    QString plain = QStringLiteral("H");
    // Adds narrow letters as long as the text stays below the kerned one. At the end plain is
    // narrower, by no more than one i, though it may have the larger sum of single advances.
    while (fm.horizontalAdvance(plain + u'i') < fm.horizontalAdvance(kerned))
        plain += u'i';
    g.setCols(1);
    g.setRows(1);
    for (const QString& t : {plain, kerned, plain.left(plain.size() / 2)})
        g.addItem(t);
    g.autoSize(0);
    EXPECT_EQ(g.colWidth(0), widestLine(fm, {kerned, plain, g.textMatrix(0, 0)}));
}

TEST(FlexGridAutoSize, HiddenRowsCaptionsStylesAndOptions)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 0, "Code");
    g.setTextMatrix(0, 1, "Name");
    g.addItem("P1\tshort\tx");
    g.addItem("P2\ta hidden row's very long name\tx");
    g.addItem("P3\tmiddle name\tBold cell text");
    // The hidden row holds the longest name of column 1, so counting it would show at once.
    g.setRowHidden(2, true);
    // The third column is fitted with bold metrics, because its widest text is in a cell with a
    // bold style of its own.
    g.setCell(FlexGrid::CellFontBold, 3, 2, 3, 2, true);
    const QFontMetrics fm = g.fontMetrics();
    QFont bold = g.font();
    bold.setBold(true);

    g.autoSize(0, 2);
    EXPECT_EQ(g.colWidth(0), widestLine(fm, {"Code", "P1", "P3"}));
    EXPECT_EQ(g.colWidth(1), widestLine(fm, {"Name", "short", "middle name"})); // the hidden row does not count
    EXPECT_EQ(g.colWidth(2), widestLine(QFontMetrics(bold), {"Bold cell text"}));

    g.autoSize(0, 1, false, 5); // extra space on every column
    EXPECT_EQ(g.colWidth(1), widestLine(fm, {"Name", "short", "middle name"}) + 5);
    // With one width for all, column 0 takes the width needed by "middle name" although its own
    // texts are shorter. The extra 5 pixels of the call before are not kept.
    g.autoSize(0, 1, true); // one width for all: the widest
    EXPECT_EQ(g.colWidth(0), widestLine(fm, {"middle name"}));
    EXPECT_EQ(g.colWidth(1), g.colWidth(0));

    // A caption merged across columns widens neither.
    g.setTextMatrix(0, 0, "One caption across both columns");
    g.setTextMatrix(0, 1, "One caption across both columns");
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    g.setMergeRow(0, true);
    g.autoSize(0);
    // P2 is missing because its row is still hidden, and the caption because it is merged over two
    // columns.
    EXPECT_EQ(g.colWidth(0), widestLine(fm, {"P1", "P3"}));

    // There are three columns, so 3 is the first one past the end.
    EXPECT_THROW(g.autoSize(0, 3), LdxError);
}

TEST(FlexGridAutoSize, HiddenColumnsGetTheirFitWhenShownOrRead)
{
    // Column 1 is hidden while the columns are fitted with 3 pixels to spare.
    const QStringList texts = {"Name", "a rather long name", "short"};
    // The function after runs between the fit and the reading of the width, and expected gets the
    // grid because one case has to measure its own texts.
    struct Case {
        const char* name;
        bool equal;
        std::function<void(FlexGrid&)> after; // what happens before the width is looked at
        std::function<int(const FlexGrid&, int fit, int widest)> expected;
        bool hiddenAfter;
    };
    const std::vector<Case> cases = {
        {"shown afterwards", false, [](FlexGrid& g) { g.setColHidden(1, false); },
         [](const FlexGrid&, int fit, int) { return fit; }, false},
        {"width read while hidden", false, [](FlexGrid&) {}, [](const FlexGrid&, int fit, int) { return fit; }, true},
        {"an explicit width wins", false,
         [](FlexGrid& g) {
             g.setColWidth(1, 17);
             g.setColHidden(1, false);
         },
         [](const FlexGrid&, int, int) { return 17; }, false},
        {"texts written before the width is read count", false,
         [](FlexGrid& g) { g.setTextMatrix(2, 1, "a much, much longer name than before"); },
         [](const FlexGrid& g, int, int) {
             // The text was written after the fit and still decides the width. A hidden column is
             // therefore measured only when its width is asked for, with the 3 pixels of the
             // earlier call.
             return widestLine(g.fontMetrics(), {"Name", "a much, much longer name than before", "short"}) + 3;
         },
         true},
        {"one width for all counts the hidden column", true, [](FlexGrid&) {},
         [](const FlexGrid&, int, int widest) { return widest; }, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        FlexGrid g;
        g.setCols(2);
        g.setRows(3);
        for (int r = 0; r < 3; ++r) {
            g.setTextMatrix(r, 0, QStringLiteral("C%1").arg(r));
            g.setTextMatrix(r, 1, texts[r]);
        }
        g.setColHidden(1, true);
        g.autoSize(0, 1, tc.equal, 3);
        tc.after(g);
        // Worked out from the original texts, including the caption "Name". It also serves as the
        // widest width of all, since the texts C0 to C2 in the other column are shorter.
        const int fit = widestLine(g.fontMetrics(), texts) + 3;
        EXPECT_EQ(g.colWidth(1), tc.expected(g, fit, fit));
        EXPECT_EQ(g.colHidden(1), tc.hiddenAfter);
        // The snapshot has to carry the width that was fitted late and not the one from before.
        EXPECT_EQ(g.snapshot().columns[1].width, g.colWidth(1));
        if (!tc.equal)
            EXPECT_EQ(g.colWidth(0), widestLine(g.fontMetrics(), {"C0", "C1", "C2"}) + 3);
    }
}

TEST(FlexGridTextWidths, ATextKnownToFitIsNotCutShort)
{
    // The cells skip cutting a text short when it is known to fit: it must
    // then be shown whole, and a plain text is known to fit from its width on.
    const struct {
        const char* text;
        bool plain; // no ligature, nothing to shape
    } cases[] = {
        {"Customer to register 1015001", true},
        {"AVAVAVAV", true},
        {"Müller & Söhne", true},
        {"office coffee", false},
        {"Ωμέγα σίγμα", false},
        {"tab\there", false},
    };
    // The font is copied out of a grid that lives for this statement only.
    const QFont font = FlexGrid().font();
    const QFontMetrics fm(font);
    const QFontMetricsF fmF(font);
    for (const auto& tc : cases) {
        const QString text = QString::fromUtf8(tc.text);
        const qreal own = fmF.horizontalAdvance(text);
        // Seven whole widths around the text's own. For an own width of 50.4 they run from 47 to
        // 53, and a plain text must be known to fit at 52 and 53, the ones at least one pixel
        // wider.
        for (int width = int(own) - 3; width <= int(own) + 3; ++width) {
            SCOPED_TRACE((text + u' ' + QString::number(width)).toStdString());
            const bool fits = TextWidths::fits(font, text, width);
            // This direction holds for each text: if it is said to fit, Qt must not shorten it at
            // that width. The other direction is asked of plain texts only, as a no merely means
            // that the cell has to do the cutting step.
            if (fits)
                EXPECT_EQ(fm.elidedText(text, Qt::ElideRight, width), text);
            if (tc.plain && width >= own + 1)
                EXPECT_TRUE(fits);
        }
    }
}

// --- rows coming and going ---------------------------------------------------------------

TEST(FlexGridShape, HiddenRowsMoveWithTheirRows)
{
    FlexGrid g;
    fill(g, 4, 2);
    g.setRowHidden(3, true); // "r3"
    // Lists the hidden rows by their texts and not by number, so a flag that stayed at its old
    // position shows the wrong name.
    auto hiddenTexts = [&] {
        QStringList out;
        for (int r = 1; r < g.rows(); ++r)
            if (g.isRowHidden(r - 1))
                out << g.textMatrix(r, 0);
        return out;
    };
    g.addItem("new\t1", 1);
    EXPECT_EQ(hiddenTexts(), QStringList{"r3c0"});
    // The row put in at the top moves r3 from row 3 to row 4, and its hiding goes with it.
    EXPECT_TRUE(g.rowHidden(4));
    g.addItem("end\t2");
    g.removeItem(2);
    EXPECT_EQ(hiddenTexts(), QStringList{"r3c0"});
    g.setRows(g.rows() + 3); // rows added at the end are shown
    EXPECT_EQ(hiddenTexts(), QStringList{"r3c0"});
    // The header, "new" and the former second row are left. The hidden row was among those cut
    // off, so nothing hidden remains.
    g.setRows(3);
    EXPECT_EQ(hiddenTexts(), QStringList{});

    // Under a collapsed node a new row is hidden with its group.
    FlexGrid o;
    o.setCols(2);
    o.setRows(1);
    for (const char* line : {"A\t1", "A\t2", "B\t3"})
        o.addItem(QString::fromLatin1(line));
    o.subtotal(FlexGrid::SubtotalSum, 0, 1);
    o.setIsCollapsed(1, FlexGrid::OutlineCollapsed); // node A, rows 2 and 3
    // The row comes in between the two rows of the collapsed group. Node B moves to grid row 5,
    // which is model row 4, and must stay in sight.
    o.addItem("A\t9", 3);
    EXPECT_TRUE(o.isRowHidden(2));
    EXPECT_TRUE(o.isRowHidden(1));
    EXPECT_FALSE(o.isRowHidden(4)); // node B
    o.removeItem(2);
    EXPECT_TRUE(o.isRowHidden(1));
    EXPECT_FALSE(o.isRowHidden(3));
}

// Groups collapsed and opened while drawing is off are laid out once it is
// back on: in the grid and in its frozen part every shown row sits right
// below the shown row above it, and opening a group then moves the rows
// below it down.
TEST(FlexGridRedraw, GroupsCollapsedWhileOffAreLaidOutWhenBackOn)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    // Dividing i by 4 makes 15 groups of 4 rows. With a node above each there are 75 data rows,
    // and the node of group k, counted from 0, is in grid row 1 + 5 * k.
    for (int i = 0; i < 60; ++i)
        g.addItem(QStringLiteral("G%1\tline %2\t%3").arg(i / 4).arg(i).arg(i));
    g.resize(300, 400);
    g.setFrozenCols(1);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    // Walks down the data rows and adds up the heights of those shown. Each shown row has to start
    // at the sum so far, and at the end the sum must be the full length of both headers, so a gap
    // left by a hidden row is found.
    const auto expectLaidOut = [&](const char* when, int shownRows) {
        int y = 0, shown = 0;
        for (int d = 0; d < g.rows() - g.fixedRows(); ++d) {
            ASSERT_EQ(frozen->isRowHidden(d), g.isRowHidden(d)) << when << ", row " << d;
            if (g.isRowHidden(d))
                continue;
            EXPECT_EQ(g.verticalHeader()->sectionPosition(d), y) << when << ", row " << d;
            EXPECT_EQ(frozen->verticalHeader()->sectionPosition(d), y) << when << ", row " << d;
            y += g.verticalHeader()->sectionSize(d);
            ++shown;
        }
        EXPECT_EQ(shown, shownRows) << when;
        EXPECT_EQ(g.verticalHeader()->length(), y) << when;
        EXPECT_EQ(frozen->verticalHeader()->length(), y) << when;
    };
    g.setRedraw(false);
    g.subtotal(FlexGrid::SubtotalNone, 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r))
            g.setIsCollapsed(r, FlexGrid::OutlineCollapsed);
    g.setRedraw(true);
    // Only the 15 nodes are in sight. Opening one group adds its 4 rows, which gives 19.
    expectLaidOut("collapsed with drawing off", 15);
    g.setIsCollapsed(1 + 5 * 3, FlexGrid::OutlineExpanded); // the fourth group
    expectLaidOut("a group opened", 19);
    g.setRedraw(false);
    g.setIsCollapsed(1 + 5 * 3, FlexGrid::OutlineCollapsed);
    g.setIsCollapsed(1, FlexGrid::OutlineExpanded);
    g.setIsCollapsed(1 + 5 * 14, FlexGrid::OutlineExpanded); // the last group
    g.setRedraw(true);
    // The fourth group is closed again and two others are open: 15 nodes and 2 * 4 rows make 23.
    // The first and the last group are chosen, so rows move at both ends.
    expectLaidOut("two others opened with drawing off", 23);
}

TEST(FlexGridRedraw, CellsWrittenWhileOffReachTheOpenEditorWhenBackOn)
{
    FlexGrid g;
    editable(g, 3, 2);
    g.setRow(2);
    g.setCol(1);
    g.editCell();
    ASSERT_TRUE(g.isEditing());
    g.setRedraw(false);
    // The cell written is the one being edited, in row 2 and column 1. The editor cannot follow
    // while drawing is off, so it has to take the new text when drawing returns.
    g.setTextMatrix(2, 1, "written while off");
    g.setRedraw(true);
    EXPECT_EQ(g.editText(), "written while off");
}

} // namespace
