#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class QFont;
class QImage;
class QPainter;

// Colour values are classic OLE colours: 0x00BBGGRR, or a system colour
// index with the high bit set (0x8000000F button face).
using OleColor = uint32_t;

namespace SysColor {
constexpr OleColor ActiveCaption = 0x80000002;
constexpr OleColor Window = 0x80000005;
constexpr OleColor WindowText = 0x80000008;
constexpr OleColor Highlight = 0x8000000D;
constexpr OleColor HighlightText = 0x8000000E;
constexpr OleColor ButtonFace = 0x8000000F;
constexpr OleColor ButtonShadow = 0x80000010;
constexpr OleColor GrayText = 0x80000011;
constexpr OleColor ButtonText = 0x80000012;
constexpr OleColor Highlight3D = 0x80000014;
constexpr OleColor DarkShadow3D = 0x80000015;
} // namespace SysColor

constexpr OleColor RGB(int r, int g, int b) { return OleColor(r | (g << 8) | (b << 16)); }

// Drawing helpers shared by the painted controls.
namespace modGraphics {

// Width and Height (twips, in and out) become the size the text needs in
// the font; an ampersand marks a mnemonic ("&&" measures as one).
void MeasureText(const QString& Text, int& Width, int& Height, bool WordWrap, const QFont& font);

// Fills the rectangle as two Gouraud-shaded triangles (TL, TR, BR) and
// (TL, BR, BL), the way the classic triangle gradient fill does. Colours are RGB.
void GradientFillRect(QImage& image, int Left, int Top, int Right, int Bottom, OleColor ColourTL,
                      OleColor ColourTR, OleColor ColourBL, OleColor ColourBR);

OleColor BlendColours(OleColor Colour1, int Percent, OleColor Colour2);
void SplitRGB(OleColor Colour, uint8_t& Red, uint8_t& Green, uint8_t& Blue);
OleColor BlendRGB(int Red1, int Green1, int Blue1, int Percent, int Red2, int Green2, int Blue2);
// A system colour resolved to its current RGB value; RGB values unchanged.
OleColor GetRGBColor(OleColor Colour);

// Qt colour of an OLE colour (system colours resolved).
QColor toQColor(OleColor Colour);

} // namespace modGraphics
