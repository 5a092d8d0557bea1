/*
 * Supplies light background colours, mixes colours by percentage and paints the sort arrow of a
 * grid header. Colour values stay in the packed form, plain or system, until ResolveColour turns
 * them into red, green and blue through the application palette; blending and painting both go
 * through it. The colour depth, held in one static, decides between soft tints and low-colour
 * fallbacks. For the arrow, DrawSortArrow picks the cell and measures its caption,
 * SortArrowGeometry works out the place without touching the grid, and PaintTriangle draws the
 * result.
 */
#include "core/modGraphics.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScreen>

#include <cmath>

namespace modGraphics {

namespace {

// Zero means that no depth has been read yet, so setting the depth to 0 makes the next
// GetColourDepth ask the screen again.
int& depthStore()
{
    static int depth = 0;
    return depth;
}

bool lowColour()
{
    return GetColourDepth() < 9;
}

// Windows system colour indexes as palette roles.
QColor systemColour(int index)
{
    // Fetched at each call, so a changed application palette shows in the next colour resolved.
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Base);             // window
    case 8: return pal.color(QPalette::Text);             // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);          // button face
    case 16: return pal.color(QPalette::Dark);            // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);           // 3-D highlight
    case 21: return pal.color(QPalette::Shadow);          // 3-D dark shadow
    case 22: return pal.color(QPalette::Midlight);        // 3-D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
    }
}

Colour fromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Integer mix with halves going to the even neighbour: 1 and 2 at 50 percent give 150, so q = 1, r
// = 50 and the odd q rises to 2; 2 and 3 give 250 and stay at 2. With percent from 0 to 100 and
// channels from 0 to 255 the result stays within 0 to 255.
int blendChannel(int c1, int percent, int c2)
{
    const int num = c2 * (100 - percent) + c1 * percent;
    int q = num / 100;
    const int r = num % 100;
    if (r > 50 || (r == 50 && q % 2 == 1))
        ++q;
    return q;
}

} // namespace

int GetColourDepth()
{
    if (depthStore() == 0) {
        const QScreen* s = QGuiApplication::primaryScreen();
        // Without a primary screen 32 is stored, which selects the full-colour tints from then on.
        depthStore() = s ? s->depth() : 32;
    }
    return depthStore();
}

void SetColourDepth(int bitsPerPixel)
{
    depthStore() = bitsPerPixel;
}

Colour ColourGreen() { return RGB(190, 255, 190); }
Colour GetColourGreen() { return ColourGreen(); }
Colour ColourLightGreen() { return lowColour() ? RGB(190, 255, 190) : RGB(230, 255, 230); }
Colour GetColourLightGreen() { return ColourLightGreen(); }
Colour ColourLightYellow() { return lowColour() ? RGB(255, 255, 153) : RGB(255, 255, 220); }
// Unlike its neighbours it doesn't forward to its namesake: at low colour it gives a system
// colour, not RGB(255, 255, 153).
Colour GetColourLightYellow() { return lowColour() ? SystemColour(20) : RGB(255, 255, 220); }

Colour GetColourPaleHighlight()
{
    if (lowColour())
        return SystemColour(13);
    return BlendColours(SystemColour(13), 35, SystemColour(5));
}

Colour GetColourReadOnly()
{
    // When the 3-D highlight resolves to pure white it gives way to the button face. The value
    // returned here is still a system colour, so it needs ResolveColour before its channels can be
    // read.
    if (lowColour())
        return ResolveColour(SystemColour(20)) == 0xFFFFFF ? SystemColour(15) : SystemColour(20);
    return BlendColours(SystemColour(5), 50, SystemColour(15));
}

Colour ResolveColour(Colour colour)
{
    // The top bit marks a system colour, whose index is the low byte: 0x80000005 looks up index 5.
    // For plain values the top byte is dropped.
    return colour & 0x80000000u ? fromQColor(systemColour(int(colour & 0xFF))) : colour & 0xFFFFFF;
}

QColor ToQColor(Colour colour)
{
    const Colour c = ResolveColour(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Reads the bytes as they are; a system colour must be resolved first, as BlendColours does, or
// its index would come out as red.
void SplitRGB(Colour colour, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    red = uint8_t(colour & 0xFF);
    green = uint8_t((colour >> 8) & 0xFF);
    blue = uint8_t((colour >> 16) & 0xFF);
}

Colour BlendRGB(int r1, int g1, int b1, int percent, int r2, int g2, int b2)
{
    return RGB(blendChannel(r1, percent, r2), blendChannel(g1, percent, g2), blendChannel(b1, percent, b2));
}

Colour BlendColours(Colour c1, int percent, Colour c2)
{
    uint8_t r1, g1, b1, r2, g2, b2;
    SplitRGB(ResolveColour(c1), r1, g1, b1);
    SplitRGB(ResolveColour(c2), r2, g2, b2);
    return BlendRGB(r1, g1, b1, percent, r2, g2, b2);
}

void PaintTriangle(QPainter& painter, const std::array<QPoint, 3>& points, Colour colour)
{
    // Pen, brush and render hint are put back by restore, so the grid's later painting with the
    // same painter is unaffected.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(colour));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPolygon(QPolygon({points[0], points[1], points[2]}), Qt::OddEvenFill);
    painter.restore();
}

SortArrow SortArrowGeometry(int alignment, bool numeric, bool hasList, int textWidth, int sortOrder, int left,
                            int top, int right, int bottom)
{
    // Code 9 depends on the content: numbers without a value list count as right-aligned, anything
    // else as left-aligned.
    enum { Left, Centre, Right } placement = Left;
    if (alignment >= 3 && alignment <= 5)
        placement = Centre;
    else if (alignment >= 6 && alignment <= 8)
        placement = Right;
    else if (alignment == 9 && numeric && !hasList)
        placement = Right;

    SortArrow a;
    int free = right - left - textWidth - 2;
    // A centred caption has half of the spare width on either side, and only the right half can
    // hold the arrow.
    if (placement == Centre)
        free = int(std::nearbyint(free / 2.0)); // halves to even
    // The arrow spans 10 pixels; at the minimum of 16 it ends 2 pixels from the cell's edge. With
    // less room both flags stay false.
    if (free < 16)
        return a;
    // The arrow stands beside the caption on its free side. For a cell from 0 to 100 and a text
    // width of 40, free is 58: x is 46 for left and 44 for right alignment; centred, free is 29
    // and x is 75.
    const int x = placement == Right ? left + free - 14 : right - free + 4;
    const int y = int(std::nearbyint((bottom - top - 6) / 2.0 + top));
    // Set for any sort order once there is room, so an order other than 1 or 2 marks the cell done
    // with nothing drawn.
    a.done = true;
    if (sortOrder == 1) {
        a.draw = true;
        a.points = {QPoint(x, y + 6), QPoint(x + 5, y), QPoint(x + 10, y + 6)};
    } else if (sortOrder == 2) {
        a.draw = true;
        a.points = {QPoint(x, y), QPoint(x + 5, y + 6), QPoint(x + 10, y)};
    }
    return a;
}

void DrawSortArrow(const FlexGrid& grid, int sortedCol, int sortOrder, QPainter* painter, int row, int col,
                   int left, int top, int right, int bottom, bool& done)
{
    try {
        if (col != sortedCol || !painter)
            return;
        // A merged column carries its arrow in the top row, others in the last fixed row.
        const int headerRow = grid.mergeCol(col) ? 0 : grid.fixedRows() - 1;
        if (row != headerRow)
            return;
        const QString text = grid.cell(FlexGrid::CellText, row, col).toString();
        const QFontMetrics fm = painter->fontMetrics();
        int width;
        // The caption is split at its first carriage return, and the wider part counts; a line
        // feed right after it is dropped.
        if (const int cr = int(text.indexOf(u'\r')); cr >= 0) {
            QString after = text.mid(cr + 1);
            if (after.startsWith(u'\n'))
                after.remove(0, 1);
            width = std::max(fm.horizontalAdvance(text.left(cr)), fm.horizontalAdvance(after));
        } else {
            width = fm.horizontalAdvance(text);
        }
        const int type = grid.colDataType(col);
        const bool numeric = (type >= 2 && type <= 7) || type == 14 || type == 20;
        const SortArrow a = SortArrowGeometry(grid.colAlignment(col), numeric, !grid.colComboList(col).isEmpty(),
                                              width, sortOrder, left, top, right, bottom);
        if (!a.done)
            return;
        if (a.draw)
            PaintTriangle(*painter, a.points, SystemColour(16));
        // Written last and only to true: on an early return or an exception the caller's flag
        // keeps its value.
        done = true;
    } catch (const std::exception& e) {
        // A failing arrow must never disturb the grid's painting.
        qWarning("DrawSortArrow: %s", e.what());
    }
}

void DrawSortArrow(const FlexGrid& grid, int sortedCol, int sortOrder, QPainter* painter, int row, int col,
                   const QRect& cell, bool& done)
{
    // Edges are computed from width and height because QRect::right() and bottom() lie one pixel
    // short of them.
    DrawSortArrow(grid, sortedCol, sortOrder, painter, row, col, cell.left(), cell.top(),
                  cell.left() + cell.width(), cell.top() + cell.height(), done);
}

} // namespace modGraphics
