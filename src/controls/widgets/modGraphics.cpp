/*
 * Measures text in twips, paints four-corner gradients and converts colours. A colour is a number
 * with red in the low byte, then green, then blue; a set top bit marks a system colour instead,
 * whose index is looked up in the application palette. SplitRGB and BlendRGB are the two halves
 * that blending is built from, and toQColor resolves system colours before it splits them.
 */
#include "controls/widgets/modGraphics.h"

#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>

namespace modGraphics {

// Width and Height are twips both in and out. The width passed in sets where lines break when
// WordWrap is on; without it the text is measured against an empty rectangle and the incoming size
// has no effect.
void MeasureText(const QString& Text, int& Width, int& Height, bool WordWrap, const QFont& font)
{
    const QRect rect(0, 0, Twips::toPixelsX(Width), Twips::toPixelsY(Height));
    int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    if (WordWrap)
        flags |= Qt::TextWordWrap;
    const QRect need = QFontMetrics(font).boundingRect(WordWrap ? rect : QRect(0, 0, 0, 0), flags, Text);
    Width = Twips::fromPixelsX(need.width());
    Height = Twips::fromPixelsY(need.height());
}

// Right and Bottom are exclusive, and an empty rectangle draws nothing. The image must have a
// 32-bit format, since its lines are written as QRgb.
void GradientFillRect(QImage& image, int Left, int Top, int Right, int Bottom, OleColor ColourTL,
                      OleColor ColourTR, OleColor ColourBL, OleColor ColourBR)
{
    const int w = Right - Left, h = Bottom - Top;
    if (w <= 0 || h <= 0)
        return;
    double c[4][3]; // TL, TR, BR, BL channels times 256
    const OleColor corners[4] = {ColourTL, ColourTR, ColourBR, ColourBL};
    for (int i = 0; i < 4; ++i) {
        uint8_t r, g, b;
        SplitRGB(corners[i], r, g, b);
        c[i][0] = r * 256.0;
        c[i][1] = g * 256.0;
        c[i][2] = b * 256.0;
    }
    // Clipping limits the pixels visited, while s and t still count from the unclipped edges, so a
    // partly visible gradient keeps its colours.
    const int x0 = std::max(Left, 0), y0 = std::max(Top, 0);
    const int x1 = std::min(Right, image.width()), y1 = std::min(Bottom, image.height());
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Dividing by h - 1 lets the last row reach exactly 1; a height of 1 would divide by zero.
        const double t = h > 1 ? double(y - Top) / (h - 1) : 0.0;
        for (int x = x0; x < x1; ++x) {
            const double s = w > 1 ? double(x - Left) / (w - 1) : 0.0;
            // Barycentric weights in the upper-right or the lower-left triangle.
            double wTL, wTR = 0, wBR, wBL = 0;
            // The diagonal from top left to bottom right splits the area, and the weights add up
            // to 1 on both sides. At s 0.75 and t 0.25 they are 0.25 top left, 0.5 top right and
            // 0.25 bottom right.
            if (s >= t) {
                wTL = 1 - s;
                wTR = s - t;
                wBR = t;
            } else {
                wTL = 1 - t;
                wBL = t - s;
                wBR = s;
            }
            int ch[3];
            for (int k = 0; k < 3; ++k)
                ch[k] = std::clamp(int(wTL * c[0][k] + wTR * c[1][k] + wBR * c[2][k] + wBL * c[3][k]) >> 8, 0, 255);
            line[x] = qRgb(ch[0], ch[1], ch[2]);
        }
    }
}

// Percent is the share of Colour1: 100 gives Colour1 and 0 gives Colour2.
OleColor BlendColours(OleColor Colour1, int Percent, OleColor Colour2)
{
    uint8_t r1, g1, b1, r2, g2, b2;
    SplitRGB(Colour1, r1, g1, b1);
    SplitRGB(Colour2, r2, g2, b2);
    return BlendRGB(r1, g1, b1, Percent, r2, g2, b2);
}

void SplitRGB(OleColor Colour, uint8_t& Red, uint8_t& Green, uint8_t& Blue)
{
    Red = uint8_t(Colour & 0xFF);
    Green = uint8_t((Colour / 256) & 0xFF);
    Blue = uint8_t((Colour / 65536) & 0xFF);
}

OleColor BlendRGB(int Red1, int Green1, int Blue1, int Percent, int Red2, int Green2, int Blue2)
{
    // Mixing 255 and 0 at 25 percent gives 63.75, rounded to 64. Percent must lie within 0 to 100,
    // or a channel could leave its byte and spill into the next one.
    auto mix = [Percent](int a, int b) { return Twips::roundEven((a * Percent + b * (100 - Percent)) / 100.0); };
    return OleColor(mix(Red1, Red2) + mix(Green1, Green2) * 256 + mix(Blue1, Blue2) * 65536);
}

namespace {

QColor systemColour(uint32_t index)
{
    // The palette is fetched on each call, so a changed theme shows at the next lookup.
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 2: // active caption
    case 13: return pal.color(QPalette::Active, QPalette::Highlight);
    case 14: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case 5: return pal.color(QPalette::Active, QPalette::Base);
    case 8: return pal.color(QPalette::Active, QPalette::Text);
    case 16: return pal.color(QPalette::Active, QPalette::Mid);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::Active, QPalette::ButtonText);
    case 20: return pal.color(QPalette::Active, QPalette::Light);
    case 21: return pal.color(QPalette::Active, QPalette::Shadow);
    case 15:
    default: return pal.color(QPalette::Active, QPalette::Button);
    }
}

} // namespace

OleColor GetRGBColor(OleColor Colour)
{
    // A plain colour passes through unchanged; 0x8000000D has the top bit set and becomes index
    // 13, the highlight colour.
    if (!(Colour & 0x80000000u))
        return Colour;
    const QColor c = systemColour(Colour & 0x7FFFFFFFu);
    return RGB(c.red(), c.green(), c.blue());
}

QColor toQColor(OleColor Colour)
{
    uint8_t r, g, b;
    SplitRGB(GetRGBColor(Colour), r, g, b);
    return QColor(r, g, b);
}

} // namespace modGraphics
