/*
 * Checks colour arithmetic, text measuring, gradient filling and the conversion between twips and
 * pixels against known numbers and small images. Colours are integers with red in the lowest byte,
 * and system colours must be resolved through the palette before their channels mean anything.
 * Blending and conversion to pixels both round halves to even, so several inputs are chosen to
 * land exactly on a half.
 */
#include "controls/widgets/Twips.h"
#include "controls/widgets/modGraphics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPalette>

using namespace modGraphics;

TEST(modGraphics, SplitRGBTakesTheBytesLowFirst)
{
    uint8_t r, g, b;
    SplitRGB(0x00123456, r, g, b);
    EXPECT_EQ(r, 0x56);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x12);
    // An unresolved system colour yields the bytes of its code, here 15, 0 and 0, and not the
    // colour shown on screen.
    SplitRGB(SysColor::ButtonFace, r, g, b); // split without resolving
    EXPECT_EQ(r, 0x0F);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST(modGraphics, BlendRoundsHalvesToEven)
{
    struct Case {
        OleColor c1;
        int percent;
        OleColor c2;
        OleColor expected;
    };
    // The percentage is the weight of the first colour: 25 percent of red 255 is 63.75, giving 64,
    // and the other 75 percent of blue 255 is 191.25, giving 191.
    const Case cases[] = {
        {RGB(10, 20, 30), 100, RGB(200, 100, 50), RGB(10, 20, 30)},
        {RGB(10, 20, 30), 0, RGB(200, 100, 50), RGB(200, 100, 50)},
        {RGB(0, 0, 0), 50, RGB(255, 255, 255), RGB(128, 128, 128)}, // 127.5 -> 128
        {RGB(255, 0, 0), 25, RGB(0, 0, 255), RGB(64, 0, 191)},      // 63.75, 191.25
        {RGB(1, 3, 5), 50, RGB(0, 0, 0), RGB(0, 2, 2)},             // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColours(c.c1, c.percent, c.c2), c.expected) << c.percent;
    EXPECT_EQ(BlendRGB(255, 0, 0, 25, 0, 0, 255), RGB(64, 0, 191));
}

TEST(modGraphics, SystemColoursResolveThroughThePalette)
{
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(GetRGBColor(SysColor::ButtonFace), RGB(face.red(), face.green(), face.blue()));
    // A plain colour passes through unchanged.
    EXPECT_EQ(GetRGBColor(0x00FF00FF), 0x00FF00FFu);
    EXPECT_EQ(toQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
}

TEST(modGraphics, MeasureTextInTwips)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    int w1 = 0, h1 = 0;
    MeasureText(QStringLiteral("Short"), w1, h1, false, font);
    int w2 = 0, h2 = 0;
    MeasureText(QStringLiteral("Short\nA much longer line"), w2, h2, false, font);
    EXPECT_GT(w2, w1);
    // Two lines may differ from twice one line by up to two pixels.
    EXPECT_NEAR(h2, 2 * h1, Twips::PerPixelY * 2);
    EXPECT_EQ(w1 % Twips::PerPixelX, 0);

    // Wrapping at a narrow width grows the height.
    int w3 = 900, h3 = 0;
    // The width goes in as the wrapping limit, 900 twips or 60 pixels, and comes back as the
    // measured width.
    MeasureText(QStringLiteral("one two three four five six"), w3, h3, true, font);
    EXPECT_LE(w3, 900);
    EXPECT_GT(h3, h1);

    // "&&" measures as one ampersand, "&" alone takes no width.
    int wa = 0, ha = 0, wb = 0, hb = 0;
    MeasureText(QStringLiteral("a&&b"), wa, ha, false, font);
    MeasureText(QStringLiteral("a&b"), wb, hb, false, font);
    EXPECT_GT(wa, wb);
}

TEST(modGraphics, GradientFillsTwoTriangles)
{
    // With 101 pixels a side, the corners are at 0 and 100 and pixel 50 is the exact middle.
    QImage img(101, 101, QImage::Format_RGB32);
    img.fill(Qt::black);
    GradientFillRect(img, 0, 0, 101, 101, RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 0), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(100, 100), QColor(255, 255, 255));
    // Along the diagonal only TL and BR mix: half way is half red.
    EXPECT_NEAR(img.pixelColor(50, 50).green(), 127, 1);
    // The two triangles meet on the diagonal: points mirrored across it match.
    EXPECT_EQ(img.pixelColor(70, 20), img.pixelColor(20, 70));

    img.fill(Qt::black);
    // Four equal corners must give that exact colour on and off the diagonal, with no drift from
    // interpolation.
    GradientFillRect(img, 0, 0, 101, 101, RGB(9, 103, 9), RGB(9, 103, 9), RGB(9, 103, 9), RGB(9, 103, 9));
    for (QPoint p : {QPoint(0, 0), QPoint(33, 77), QPoint(100, 100)})
        EXPECT_EQ(img.pixelColor(p), QColor(9, 103, 9));
}

TEST(Twips, FifteenPerPixelHalvesToEven)
{
    EXPECT_EQ(Twips::toPixelsX(3000), 200);
    EXPECT_EQ(Twips::toPixelsY(22.5), 2); // 1.5 -> 2
    EXPECT_EQ(Twips::toPixelsX(37.5), 2); // 2.5 -> 2
    // This direction is a plain multiplication, 194 times 15, so nothing is rounded.
    EXPECT_EQ(Twips::fromPixelsX(194), 2910);
}
