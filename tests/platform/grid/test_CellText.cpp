/*
 * Compares the drawing of CellText with QPainter::drawText pixel by pixel, then checks which texts
 * it agrees to keep and how many. Both sides paint onto fresh white images through the same set-up
 * function, so a difference can only come from the drawing call. What was drawn earlier lives in
 * the CellText object, so the order and number of draws on one object decide which of its paths a
 * check exercises.
 */
#include "platform/grid/CellText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

constexpr int Width = 160, Height = 40;

// An image of the texts drawn by `draw` (with the painter set up by `setUp`)
// on white, in black.
QImage paint(const std::function<void(QPainter&)>& setUp, const std::function<void(QPainter&)>& draw,
             int dotsPerMeter = 0)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // The resolution is set before the painter opens, since it decides how many pixels a font size
    // in points takes. Zero leaves the image at its default.
    if (dotsPerMeter > 0) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    image.fill(Qt::white);
    QPainter p(&image);
    // The set-up runs first, so the black pen holds whatever the set-up changed.
    setUp(p);
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// Starts from the application font, so the tests use one family and vary only size, weight and
// slant.
QFont font(double points, bool bold = false, bool italic = false)
{
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// One way of placing a text: setUp changes the painter's transform, and rect is given in the
// coordinates that result from it.
struct Placement {
    const char* name;
    std::function<void(QPainter&)> setUp;
    QRect rect;
};

} // namespace

// Every text, font, alignment, rectangle and painter of the table is drawn
// exactly as drawText draws it: the first time (by drawText), the second
// (laid out and kept) and the third (from the kept layout).
TEST(CellText, DrawsTheSamePixelsAsDrawText)
{
    const QString texts[] = {QStringLiteral("Group 17"),
                             QStringLiteral("Active"),
                             QStringLiteral("4000000.000000"),
                             QStringLiteral("01"),
                             QStringLiteral("Revenue Account"),
                             QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                             QStringLiteral("trailing  "),
                             QStringLiteral("  leading"),
                             QStringLiteral("fi ffl Tj AV To"),
                             QStringLiteral("caf\u00e9 \u00dcber \u0141\u00f3d\u017a"),
                             QStringLiteral("a&b && c"),
                             QStringLiteral("x")};
    const int aligns[] = {Qt::AlignLeft | Qt::AlignVCenter,   Qt::AlignHCenter | Qt::AlignVCenter,
                          Qt::AlignRight | Qt::AlignVCenter,  Qt::AlignLeft | Qt::AlignTop,
                          Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignRight | Qt::AlignBottom,
                          Qt::AlignHCenter | Qt::AlignTop,    0};
    const QFont fonts[] = {font(9), font(8), font(10.5, true), font(13, false, true), font(7.25)};
    QImage probeImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Nothing is drawn with this painter; it only carries the font that keeps() is asked about.
    QPainter probe(&probeImage);
    for (const QFont& f : fonts) {
        probe.setFont(f);
        // The rectangles follow the line height of each font, so that line - 3 is too low for the
        // text at all five sizes.
        const int line = QFontMetrics(f).height();
        const Placement placements[] = {
            {"roomy", [](QPainter&) {}, QRect(3, 2, 120, line + 3)},
            {"odd width and height", [](QPainter&) {}, QRect(4, 3, 117, line + 4)},
            {"lower than the text", [](QPainter&) {}, QRect(2, 5, 90, line - 3)},
            {"narrower than the text", [](QPainter&) {}, QRect(6, 1, 21, line + 2)},
            {"translated", [](QPainter& p) { p.translate(5, 7); }, QRect(1, 1, 101, line + 3)},
            {"half pixels", [](QPainter& p) { p.translate(0.5, 0.5); }, QRect(1, 1, 100, line + 3)},
            {"scaled", [](QPainter& p) { p.scale(1.25, 1.5); }, QRect(1, 0, 99, line + 1)},
            {"rotated", [](QPainter& p) { p.rotate(4); }, QRect(8, 1, 99, line + 2)},
        };
        for (const Placement& at : placements)
            for (const QString& text : texts)
                for (const int flags : aligns) {
                    // A new object for each combination, so that the first draw below really is
                    // the first and the count of kept texts can be exactly 1.
                    CellText cells;
                    auto setUp = [&](QPainter& p) {
                        at.setUp(p);
                        p.setFont(f);
                    };
                    const QImage expected = paint(setUp, [&](QPainter& p) { p.drawText(at.rect, flags, text); });
                    const QImage first = paint(setUp, [&](QPainter& p) { cells.draw(&p, at.rect, flags, text); });
                    const QImage laid = paint(setUp, [&](QPainter& p) { cells.draw(&p, at.rect, flags, text); });
                    const QImage kept = paint(setUp, [&](QPainter& p) { cells.draw(&p, at.rect, flags, text); });
                    // A lambda, because the message is needed only when a check fails: 5 fonts, 8
                    // placements, 12 texts and 8 flag values make 3840 combinations.
                    const auto what = [&] {
                        return QStringLiteral("%1, %2pt%3%4, flags %5, \"%6\"")
                            .arg(QLatin1String(at.name))
                            .arg(f.pointSizeF())
                            .arg(f.bold() ? QStringLiteral(" bold") : QString())
                            .arg(f.italic() ? QStringLiteral(" italic") : QString())
                            .arg(flags)
                            .arg(text)
                            .toStdString();
                    };
                    // Without this check a text that CellText hands on to drawText would pass the
                    // comparisons and prove nothing about kept layouts.
                    ASSERT_TRUE(CellText::keeps(&probe, flags, text)) << what();
                    ASSERT_EQ(cells.keptTexts(), 1) << what();
                    ASSERT_EQ(first, expected) << what();
                    ASSERT_EQ(laid, expected) << what();
                    ASSERT_EQ(kept, expected) << what();
                }
    }
}

// A text kept in one font or resolution is drawn afresh in another; texts
// it does not keep are drawn by drawText.
TEST(CellText, KeptLayoutsBelongToTheirFontAndResolution)
{
    CellText cells;
    const QString text = QStringLiteral("Inactive");
    const QRect rect(2, 2, 120, 30);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter;
    struct Case {
        const char* name;
        QFont font;
        int dotsPerMeter;
    };
    // The five cases hold four different pairs of font and resolution, as the last repeats the
    // first. 2 * 3780 is 7560 dots per metre, about 192 per inch, so the same 9 points take twice
    // the pixels there.
    const Case cases[] = {
        {"first font", font(9), 0},
        {"larger", font(12), 0},
        {"bold", font(9, true), 0},
        {"twice the resolution", font(9), 2 * 3780},
        {"first font again", font(9), 0},
    };
    for (const Case& c : cases) {
        auto setUp = [&](QPainter& p) { p.setFont(c.font); };
        const QImage expected =
            paint(setUp, [&](QPainter& p) { p.drawText(rect, flags, text); }, c.dotsPerMeter);
        // Drawn twice in each case, so that both the first draw and the one that lays the text out
        // are compared.
        for (int time = 1; time <= 2; ++time) {
            const QImage drawn =
                paint(setUp, [&](QPainter& p) { cells.draw(&p, rect, flags, text); }, c.dotsPerMeter);
            EXPECT_EQ(drawn, expected) << c.name << ", drawing " << time;
        }
    }
    // Four and not five: coming back to the first font finds its layout still kept, and adds
    // neither a font nor a text.
    EXPECT_EQ(cells.keptFonts(), 4);
    EXPECT_EQ(cells.keptTexts(), 4);
}

TEST(CellText, WhatIsLeftToDrawText)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QFont underlined = font(9);
    underlined.setUnderline(true);
    // The first two cases are kept. Each of the other nine has one property that rules keeping
    // out, in its flags, its text or its font.
    struct Case {
        const char* name;
        QString text;
        int flags;
        QFont font;
        bool kept;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Group 1"), Qt::AlignLeft | Qt::AlignVCenter, font(9), true},
        {"accented Latin", QStringLiteral("\u00e9t\u00e9 \u0142"), Qt::AlignRight, font(9), true},
        {"word wrap", QStringLiteral("Group 1"), Qt::AlignLeft | Qt::TextWordWrap, font(9), false},
        {"mnemonic", QStringLiteral("&Add"), Qt::AlignLeft | Qt::TextShowMnemonic, font(9), false},
        {"justified", QStringLiteral("a b"), Qt::AlignJustify, font(9), false},
        {"line feed", QStringLiteral("a\nb"), Qt::AlignLeft, font(9), false},
        {"tab", QStringLiteral("a\tb"), Qt::AlignLeft, font(9), false},
        {"length variants", QStringLiteral("long\u009cshort"), Qt::AlignLeft, font(9), false},
        {"Hebrew", QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), Qt::AlignLeft, font(9), false},
        {"underlined font", QStringLiteral("Group 1"), Qt::AlignLeft, underlined, false},
        {"empty", QString(), Qt::AlignLeft, font(9), false},
    };
    for (const Case& c : cases) {
        p.setFont(c.font);
        EXPECT_EQ(CellText::keeps(&p, c.flags, c.text), c.kept) << c.name;
    }
    p.setFont(font(9));
    // The layout direction belongs to the painter and not to the flags, so it is tested apart from
    // the table, with the text of the plain case.
    p.setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(CellText::keeps(&p, Qt::AlignLeft, QStringLiteral("Group 1")));
}

TEST(CellText, KeepsABoundedNumberOfLayouts)
{
    CellText cells;
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setFont(font(9));
    // Each number is drawn twice in a row because a text drawn once is not laid out yet. MaxTexts
    // + 10 different texts then push past the limit.
    for (int i = 0; i < CellText::MaxTexts + 10; ++i)
        for (int time = 0; time < 2; ++time)
            cells.draw(&p, QRect(0, 0, 100, 20), Qt::AlignLeft, QString::number(i));
    // Only the bounds are checked, so how many layouts are dropped at the limit is left open, as
    // long as some remain.
    EXPECT_LE(cells.keptTexts(), CellText::MaxTexts);
    EXPECT_GT(cells.keptTexts(), 0);
    // Each point size from 8 upwards is a font of its own, which makes two more fonts than may be
    // kept.
    for (int i = 0; i < CellText::MaxFonts + 2; ++i) {
        p.setFont(font(8 + i));
        for (int time = 0; time < 2; ++time)
            cells.draw(&p, QRect(0, 0, 100, 20), Qt::AlignLeft, QStringLiteral("x"));
    }
    EXPECT_LE(cells.keptFonts(), CellText::MaxFonts);
}
