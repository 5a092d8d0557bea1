#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>

class FlexGrid;
class QPainter;

// The program's palette of light background colours (with fallbacks for
// screens of 8 bits per pixel or less), colour blending, and the sort arrow
// drawn into a grid's header cell. Colours are 32-bit values &H00BBGGRR, or
// &H800000nn for the system colour nn.
namespace modGraphics {

using Colour = uint32_t;

constexpr Colour RGB(int r, int g, int b)
{
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr Colour SystemColour(int index) { return 0x80000000u | Colour(index); }

// Bits per pixel of the screen, read once.
int GetColourDepth();
// Replaces the depth read from the screen (a display the platform misreports).
void SetColourDepth(int bitsPerPixel);

Colour ColourGreen();
Colour GetColourGreen();
Colour ColourLightGreen();
Colour GetColourLightGreen();
Colour ColourLightYellow();
Colour GetColourLightYellow();
Colour GetColourPaleHighlight();
Colour GetColourReadOnly();

// p percent of c1 and 100 - p percent of c2, each channel rounded halves to even.
Colour BlendColours(Colour c1, int percent, Colour c2);
Colour BlendRGB(int r1, int g1, int b1, int percent, int r2, int g2, int b2);
void SplitRGB(Colour colour, uint8_t& red, uint8_t& green, uint8_t& blue);

// A colour value as Qt draws it (system colours from the application palette).
QColor ToQColor(Colour colour);
// The RGB value of a colour (system colours resolved now).
Colour ResolveColour(Colour colour);

void PaintTriangle(QPainter& painter, const std::array<QPoint, 3>& points, Colour colour);

// Where the sort arrow of a header cell goes: `draw` false when there is no
// room or no order; `done` as the owner-draw event's flag.
struct SortArrow {
    bool done = false;
    bool draw = false;
    std::array<QPoint, 3> points{};
};
// alignment: the column's alignment code; numeric: the column's data type is a
// number; hasList: the column has a value list; textWidth: the caption's width.
SortArrow SortArrowGeometry(int alignment, bool numeric, bool hasList, int textWidth, int sortOrder, int left,
                            int top, int right, int bottom);

// Called from a grid's owner-draw cell event: draws the arrow of `sortOrder`
// (1 ascending, 2 descending) into the header cell of `sortedCol`.
void DrawSortArrow(const FlexGrid& grid, int sortedCol, int sortOrder, QPainter* painter, int row, int col,
                   int left, int top, int right, int bottom, bool& done);
// The same with the cell rectangle of the grid's drawCell signal.
void DrawSortArrow(const FlexGrid& grid, int sortedCol, int sortOrder, QPainter* painter, int row, int col,
                   const QRect& cell, bool& done);

} // namespace modGraphics
