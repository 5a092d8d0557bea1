// A stock list as the screens build it: two header rows with merged captions,
// frozen columns, an outline by group, list colours and a sort arrow, saved as
// the screenshot flexgrid-demo.png.
#include "Screenshot.h"
#include "core/modFlexGridUtil.h"
#include "core/modGraphics.h"

#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QHeaderView>
#include <QTest>

namespace {

using namespace modGraphics;

TEST(FlexGridDemo, HeaderFrozenColumnsOutlineAndColoursScreenshot)
{
    FlexGrid g;
    const QStringList keys{"Group", "Product_Code", "Product_Name", "Status", "Book_Stock", "Physical_Stock",
                           "Adjustment", "Adjustment_Value"};
    g.setCols(int(keys.size()));
    // The grid starts with its two header rows and nothing else; addItem appends the stock lines
    // below them.
    g.setFixedRows(2);
    g.setRows(2);
    const QStringList top{"Group", "Code", "Product", "Status", "Stock", "Stock", "Adjustment", "Adjustment"};
    const QStringList second{"Group", "Code", "Product", "Status", "Book", "Physical", "Quantity", "Value EUR"};
    for (int c = 0; c < keys.size(); ++c) {
        g.setColKey(c, keys[c]);
        g.setTextMatrix(0, c, top[c]);
        g.setTextMatrix(1, c, second[c]);
        // Columns 0 to 3 carry the same caption in both header rows and merge downwards; from
        // column 4 on the second row differs, and equal neighbours in the first row merge sideways
        // instead.
        g.setMergeCol(c, c < 4);
    }
    g.setMergeRow(0, true);
    // Merging is kept to the fixed rows, so the repeated group names in the stock lines stay in
    // cells of their own.
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    g.setMergeCompare(2);
    for (int c = 4; c <= 7; ++c) {
        g.setColAlignment(c, FlexGrid::AlignRightCenter);
        g.setColFormat(c, c == 7 ? "#,###,##0.00(" : "#,###,##0(");
    }
    // The cells hold 1 or 2 and show the caption; the strikethrough further down therefore
    // compares with "2", not with "Inactive".
    g.setColComboList(3, "#1;Active|#2;Inactive");

    // One tab-separated field for each column, in the order of keys.
    const char* lines[] = {
        "Fasteners\t100200\tHex bolt M8 x 40\t1\t1200\t1185\t-15\t-4.35",
        "Fasteners\t100210\tHex nut M8\t1\t5400\t5400\t0\t0",
        "Fasteners\t100230\tWasher 8.4 mm, zinc plated\t2\t9800\t9950\t150\t6.00",
        "Hand tools\t200010\tClaw hammer 500 g\t1\t42\t40\t-2\t-31.80",
        "Hand tools\t200020\tScrewdriver set, 6 pieces\t1\t18\t18\t0\t0",
        "Hand tools\t200050\tSpirit level 600 mm\t1\t25\t26\t1\t12.90",
        "Paint\t300100\tWall paint white 10 l\t1\t64\t60\t-4\t-191.60",
        "Paint\t300110\tPrimer grey 2.5 l\t2\t30\t30\t0\t0",
    };
    for (const char* l : lines)
        g.addItem(QString::fromUtf8(l));
    // Groups on column 0 and sums column 7, so the lines must be in and sorted by group already.
    // Fasteners comes to -4.35 + 0 + 6.00 = 1.65, Hand tools to -31.80 + 0 + 12.90 = -18.90.
    g.subtotal(FlexGrid::SubtotalSum, 0, 7, ToQColor(GetColourLightGreen()), {}, true);
    // Needs the node rows that subtotal has just inserted.
    g.setIsCollapsed(g.findRow("Paint"), FlexGrid::OutlineCollapsed);

    g.setBackColorAlternate(ToQColor(ColourLightYellow()));
    g.setBackColorFrozen(ToQColor(BlendColours(RGB(255, 255, 255), 85, RGB(200, 210, 230))));
    g.setBackColorFixed(ToQColor(BlendColours(SystemColour(15), 80, RGB(153, 180, 209))));
    g.setGridColorFixed(QColor(153, 180, 209));
    g.setBackColorBkg(ToQColor(SystemColour(15)));
    g.setFrozenCols(3);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // The sign of the quantity in column 6 colours the value in column 7 as well: -15 turns
        // both itself and -4.35 red.
        if (g.textMatrix(r, 6).startsWith('-'))
            g.setCell(FlexGrid::CellForeColor, r, 6, r, 7, QColor(200, 0, 0));
        if (g.textMatrix(r, 3) == "2")
            g.setCell(FlexGrid::CellFontStrikethru, r, 2, r, 2, true);
    }
    // The handler captures both by reference, so they must stay in scope while the grid paints.
    int sortedCol = 2, sortOrder = 1;
    QObject::connect(&g, &FlexGrid::drawCell, [&](QPainter* p, int r, int c, const QRect& rect, bool& done) {
        DrawSortArrow(g, sortedCol, sortOrder, p, r, c, rect, done);
    });
    modFlexGridUtil::AutoSizeColumns(g, 0, g.cols() - 1, false, 12, 60, 260);
    g.resize(640, 290);
    g.show();
    // The grid must be on the screen and laid out before its picture and cell rectangles mean
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.horizontalScrollBar()->setValue(1); // the frozen columns stay while the rest scrolls

    const QImage shot = g.grab().toImage();
    EXPECT_EQ(ldxtest::SaveScreenshot(shot, QStringLiteral("controls/flexgrid-demo.png")).toStdString(), "");

    // The outline row of the first group is light green across the frozen part.
    const QRect node = g.visualRect(g.model()->index(0, 5));
    // visualRect counts from the viewport, while the picture was taken of the whole grid, headers
    // included, so the point is mapped first. Model row 0 is the first row below the headers.
    const QPoint inNode = g.viewport()->mapTo(&g, node.center());
    EXPECT_EQ(shot.pixelColor(inNode), ToQColor(GetColourLightGreen()));
    // The frozen columns are drawn by a table view of their own inside the grid, on the same
    // model, so their colour is checked through that view.
    auto* frozen = g.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    const QRect frozenNode = frozen->visualRect(g.model()->index(0, 1));
    EXPECT_EQ(shot.pixelColor(frozen->viewport()->mapTo(&g, frozenNode.center())), ToQColor(GetColourLightGreen()));
    // The collapsed group shows only its node row: rows = 2 fixed + 3 nodes + 8 lines; 2 hidden.
    EXPECT_TRUE(g.isRowHidden(g.findRow("300100", -1, 1) - g.fixedRows()));
    // "Stock" spans two columns in the first header row.
    EXPECT_EQ(g.mergedRange(0, 5), QRect(QPoint(4, 0), QPoint(5, 0)));
}

} // namespace
