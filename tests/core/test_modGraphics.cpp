/*
 * Checks the drawing helpers of modGraphics: palette colours at two colour depths, colour
 * blending, and the arrow that marks a sorted grid column. Colour depth is global state, so a
 * scoped guard sets and restores it. The arrow is tested first as pure geometry from a table of
 * cases, then as pixels painted for a FlexGrid cell. The pixel checks take their sampling point
 * from the same geometry function, so they rely on the table being right.
 */
#include "core/modGraphics.h"

#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace modGraphics;

namespace {

// Holds the global colour depth for one scope. The old value is read before the new one is set,
// and the destructor restores it even if an assertion leaves the test early.
class DepthGuard {
public:
    explicit DepthGuard(int bits) : m_old(GetColourDepth()) { SetColourDepth(bits); }
    ~DepthGuard() { SetColourDepth(m_old); }

private:
    int m_old;
};

TEST(modGraphics, PaletteOnNormalAndLowColourScreens)
{
    {
        DepthGuard normal(24);
        EXPECT_EQ(ColourGreen(), RGB(190, 255, 190));
        EXPECT_EQ(ColourLightGreen(), RGB(230, 255, 230));
        EXPECT_EQ(GetColourLightGreen(), RGB(230, 255, 230));
        EXPECT_EQ(ColourLightYellow(), RGB(255, 255, 220));
        EXPECT_EQ(GetColourLightYellow(), RGB(255, 255, 220));
        EXPECT_EQ(GetColourPaleHighlight(), BlendColours(ResolveColour(SystemColour(13)), 35, ResolveColour(SystemColour(5))));
        EXPECT_EQ(GetColourReadOnly(), BlendColours(ResolveColour(SystemColour(5)), 50, ResolveColour(SystemColour(15))));
    }
    // The 24-bit guard's scope has closed by now, so this one saves the depth the test started
    // with.
    DepthGuard low(8);
    EXPECT_EQ(GetColourLightYellow(), SystemColour(20));
    EXPECT_EQ(ColourLightYellow(), RGB(255, 255, 153));
    EXPECT_EQ(ColourLightGreen(), RGB(190, 255, 190));
    EXPECT_EQ(GetColourPaleHighlight(), 0x8000000Du);
    const Colour readOnly = GetColourReadOnly();
    // At low depth the result is a system colour index, not an RGB value: 20 (0x14), or 15 (0x0F)
    // when colour 20 resolves to plain white.
    EXPECT_EQ(readOnly, ResolveColour(SystemColour(20)) == 0xFFFFFF ? 0x8000000Fu : 0x80000014u);
}

TEST(modGraphics, BlendsRoundHalvesToEven)
{
    EXPECT_EQ(BlendColours(RGB(255, 255, 255), 35, RGB(0, 0, 0)), RGB(89, 89, 89));
    EXPECT_EQ(BlendColours(RGB(255, 0, 0), 50, RGB(0, 0, 255)), RGB(128, 0, 128));
    EXPECT_EQ(BlendColours(RGB(1, 3, 5), 50, RGB(0, 0, 0)), RGB(0, 2, 2)); // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
    EXPECT_EQ(BlendColours(RGB(10, 20, 30), 100, RGB(0, 0, 0)), RGB(10, 20, 30));
    EXPECT_EQ(BlendRGB(200, 100, 0, 0, 50, 60, 70), RGB(50, 60, 70));
    uint8_t r, g, b;
    SplitRGB(RGB(1, 2, 3), r, g, b);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(uint8_t(1), uint8_t(2), uint8_t(3)));
    EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
}

struct ArrowCase {
    const char* what;
    int alignment;
    bool numeric, hasList;
    int textWidth, order, left, right;
    bool done, draw;
    int x; // left edge of the arrow
};

class SortArrowTable : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(SortArrowTable, PlacesTheArrowBesideTheCaption)
{
    const ArrowCase& c = GetParam();
    const SortArrow a = SortArrowGeometry(c.alignment, c.numeric, c.hasList, c.textWidth, c.order, c.left, 0,
                                          c.right, 20);
    EXPECT_EQ(a.done, c.done) << c.what;
    EXPECT_EQ(a.draw, c.draw) << c.what;
    // Cases without an arrow carry a dummy x of 0, so their points are not compared.
    if (!c.draw)
        return;
    const int y = 7; // (20 - 6) / 2
    if (c.order == 1)
        EXPECT_EQ(a.points, (std::array<QPoint, 3>{QPoint(c.x, y + 6), QPoint(c.x + 5, y), QPoint(c.x + 10, y + 6)})) << c.what;
    else
        EXPECT_EQ(a.points, (std::array<QPoint, 3>{QPoint(c.x, y), QPoint(c.x + 5, y + 6), QPoint(c.x + 10, y)})) << c.what;
}

// Worked positions: a left caption puts the arrow 6 px after the text (0 + 60 + 6 = 66, 100 + 40 +
// 6 = 146), a right one 16 px before it (100 - 60 - 16 = 24). Too little room leaves done false,
// while order 0 counts as done.
INSTANTIATE_TEST_SUITE_P(Geometry, SortArrowTable, ::testing::Values(
    ArrowCase{"left caption, 18 px free", 1, false, false, 60, 1, 0, 80, true, true, 66},
    ArrowCase{"centred caption, 9 px free", 4, false, false, 60, 1, 0, 80, false, false, 0},
    ArrowCase{"centred caption with room", 3, false, false, 60, 2, 0, 120, true, true, 95},
    ArrowCase{"right caption", 7, false, false, 60, 1, 0, 100, true, true, 24},
    ArrowCase{"general numeric goes right", 9, true, false, 60, 1, 0, 100, true, true, 24},
    ArrowCase{"general numeric with a list goes left", 9, true, true, 60, 1, 0, 100, true, true, 66},
    ArrowCase{"15 px free is too little", 0, false, false, 63, 1, 0, 80, false, false, 0},
    ArrowCase{"order 0 draws nothing but is done", 1, false, false, 20, 0, 0, 80, true, false, 0},
    ArrowCase{"offset cell, descending", 1, false, false, 40, 2, 100, 200, true, true, 146}));

// Paints one cell on white and returns the pixel at the arrow's centroid, or at a fixed spot if
// the geometry draws none. The caption must be the widest line of the cell's text, since it fixes
// where the arrow is expected.
QColor centreColour(const FlexGrid& g, int sortedCol, int order, int row, int col, const QString& caption,
                    bool* done)
{
    QImage img(120, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The painter gets the grid's font so that text widths agree with the QFontMetrics used below.
    p.setFont(g.font());
    *done = false;
    Q_UNUSED(caption);
    DrawSortArrow(g, sortedCol, order, &p, row, col, QRect(0, 0, 120, 20), *done);
    p.end();
    const SortArrow a = SortArrowGeometry(g.colAlignment(col), false, false,
                                          QFontMetrics(g.font()).horizontalAdvance(caption), order, 0, 0, 120, 20);
    const QPoint centre = (a.points[0] + a.points[1] + a.points[2]) / 3;
    return img.pixelColor(a.draw ? centre : QPoint(110, 10));
}

TEST(modGraphics, DrawSortArrowOnlyInTheSortedHeaderCell)
{
    FlexGrid g;
    g.setCols(2);
    g.setFixedRows(2);
    g.setRows(3);
    g.setColAlignment(0, FlexGrid::AlignLeftCenter);
    g.setTextMatrix(1, 0, "Code");
    g.setTextMatrix(0, 0, "Group");
    const QColor shadow = ToQColor(SystemColour(16));
    bool done = false;
    EXPECT_EQ(centreColour(g, 0, 1, 1, 0, "Code", &done), shadow);
    EXPECT_TRUE(done);
    EXPECT_EQ(centreColour(g, 0, 1, 0, 0, "Group", &done), QColor(Qt::white)); // not the last fixed row
    EXPECT_FALSE(done);
    EXPECT_EQ(centreColour(g, 1, 1, 1, 0, "Code", &done), QColor(Qt::white)); // not the sorted column
    EXPECT_FALSE(done);
    g.setMergeCol(0, true); // merged header: the arrow goes in row 0
    EXPECT_EQ(centreColour(g, 0, 2, 0, 0, "Group", &done), shadow);
    EXPECT_TRUE(done);

    // A two-line caption is measured by its wider line.
    g.setMergeCol(0, false);
    // Measuring "A" instead would put the arrow further left, away from the sampled pixel.
    g.setTextMatrix(1, 0, "A\r\nMuch wider line");
    EXPECT_EQ(centreColour(g, 0, 1, 1, 0, "Much wider line", &done), shadow);
}

} // namespace
