/*
 * Checks the frame, line, progress and rotating colour controls by their reported geometry and by
 * the pixels they paint. Sizes appear in both twips and pixels, at 15 twips to the pixel. Painting
 * is tested by grabbing a widget into an image and reading single points, or by comparing a whole
 * image with one drawn by Qt. The scrolling tests share a frame with two children: each arranges
 * the content, sets what may scroll, and then resizes the frame by a pixel before looking at the
 * bars.
 */
#include "WidgetTestSupport.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqProgress.h"
#include "controls/widgets/ZqRotatingColour.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <qdrawutil.h>

#include <functional>

namespace {

TEST(ZqFrame, ScaleSizesPerBorderStyle)
{
    struct Case {
        int style;
        int scaleWidth;
    };
    // 3000 twips = 200 pixels; 3-D edge 2 pixels, thin border 1 pixel.
    const Case cases[] = {{bsNone, 3000}, {bsRaisedLikeAButton, 2910}, {bsFlat, 2970}, {bsSunkLikeAPictureBox, 2940}};
    for (const Case& c : cases) {
        ZqFrame f;
        f.resize(Twips::toPixelsX(3000), Twips::toPixelsY(1500));
        f.setBorderStyle(c.style);
        EXPECT_EQ(f.ScaleWidth(), c.scaleWidth) << c.style;
        // The height loses as many twips as the width, for example 1500 - 90 = 1410 for raised.
        EXPECT_EQ(f.ScaleHeight(), 1500 - (3000 - c.scaleWidth)) << c.style;
        EXPECT_EQ(f.contentsMargins().left(), ZqFrame::borderThickness(c.style));
    }
    ZqFrame f;
    f.setBorderStyle(bsFlat);
    f.setBorderStyle(bsSunkLikeAPictureBox); // one border kind only
    EXPECT_EQ(f.contentsMargins().left(), 2);
    EXPECT_EQ(f.WriteProperties().value("BorderStyle").toInt(), 1001);
}

// The border drawn as Qt's window panel and plain rectangle draw it.
void drawBorderWithQt(QPainter& p, const QRect& r, int style)
{
    const QPalette& pal = QApplication::palette();
    if (style == bsRaisedLikeAButton) {
        qDrawWinPanel(&p, r, pal, false);
        p.setPen(pal.color(QPalette::Button));
        // drawRect paints one pixel more than the rectangle's width and height, so the far sides
        // move in by 3 where the near sides move by 2. On an 8 pixel side this paints pixels 2 to
        // 5, two in from either end.
        p.drawRect(r.adjusted(2, 2, -3, -3));
    } else if (style == bsFlat) {
        qDrawPlainRect(&p, r, pal.color(QPalette::Dark), 1);
    } else if (style == bsSunkLikeAPictureBox) {
        qDrawWinPanel(&p, r, pal, true);
    }
}

TEST(ZqFrame, BorderPixelsAsQtDrawsThem)
{
    // Each border on a patterned image, through plain and shifted painters
    // and through painters that smooth, blend, scale or fill.
    struct Setup {
        const char* name;
        std::function<void(QPainter&)> apply;
        qreal ratio = 1;
    };
    const Setup setups[] = {
        {"plain", [](QPainter&) {}},
        {"shifted", [](QPainter& p) { p.translate(3, 5); }},
        {"half pixel", [](QPainter& p) { p.translate(0.5, 0.5); }},
        {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"half opacity", [](QPainter& p) { p.setOpacity(0.5); }},
        {"xor", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"brush", [](QPainter& p) { p.setBrush(QColor(10, 200, 30)); }},
        {"scaled", [](QPainter& p) { p.scale(2, 2); }},
        {"two pixels a point", [](QPainter&) {}, 2},
    };
    // Includes an empty rectangle and ones too small for the border, where opposite edges meet or
    // overlap.
    const QSize sizes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 9}, {4, 4}, {5, 5}, {7, 12}, {8, 8}, {9, 8}, {12, 30}, {200, 101}};
    for (const Setup& setup : setups)
        for (const int style : {int(bsNone), int(bsRaisedLikeAButton), int(bsFlat), int(bsSunkLikeAPictureBox)})
            for (const QSize& size : sizes) {
                // The pattern makes a stray or missing pixel show up, and gives the blending
                // painters a background that varies.
                QImage expected(240, 140, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x)
                        expected.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
                // Set before the copy so that both images carry the same ratio.
                expected.setDevicePixelRatio(setup.ratio);
                QImage drawn = expected;
                const QRect r(QPoint(4, 6), size);
                QPen penAfterQt, penAfter;
                {
                    // The inner scope ends the painter before the image is used again.
                    QPainter p(&expected);
                    setup.apply(p);
                    drawBorderWithQt(p, r, style);
                    penAfterQt = p.pen();
                }
                {
                    QPainter p(&drawn);
                    setup.apply(p);
                    ZqFrame::drawBorder(p, r, style);
                    penAfter = p.pen();
                }
                EXPECT_TRUE(drawn == expected) << setup.name << " style " << style << " " << size.width() << "x"
                                               << size.height();
                // Code that paints after the border would notice a different pen, so the pen left
                // behind has to match as well.
                EXPECT_EQ(penAfter, penAfterQt) << setup.name << " style " << style;
            }
}

TEST(ZqFrame, TransparentFrameShowsWhatLiesUnder)
{
    QWidget parent;
    parent.resize(120, 80);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(200, 0, 0));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto* frame = new ZqFrame(&parent);
    frame->setGeometry(10, 10, 60, 40);
    frame->setBackColor(RGB(0, 128, 0));
    parent.show();
    struct Case {
        int backStyle;
        QColor inside;
    };
    // Returns to transparent at the end to show that the opaque fill does not linger. The point
    // (40, 30) is inside the frame; (100, 70) is outside and must stay red throughout.
    const Case cases[] = {{0, QColor(200, 0, 0)}, {1, QColor(0, 128, 0)}, {0, QColor(200, 0, 0)}};
    for (const Case& c : cases) {
        frame->setBackStyle(c.backStyle);
        const QImage img = parent.grab().toImage();
        EXPECT_EQ(img.pixelColor(40, 30), c.inside) << c.backStyle;
        EXPECT_EQ(img.pixelColor(100, 70), QColor(200, 0, 0)) << c.backStyle;
    }
}

TEST(ZqLine, LayoutPerStyle)
{
    ZqLine line;
    line.resize(100, 10);
    line.setLineStyle(LS_HorizontalFlat);
    line.setFlatLineSize(3);
    EXPECT_EQ(line.lneDark(), QRect(0, 0, 100, 3));
    EXPECT_FALSE(line.lightLineVisible());
    // The etched style ignores the flat size of 3: one dark row with one light row beneath.
    line.setLineStyle(LS_Horizontal);
    EXPECT_EQ(line.lneDark(), QRect(0, 0, 100, 1));
    EXPECT_EQ(line.lneLight(), QRect(0, 1, 100, 1));
    EXPECT_TRUE(line.lightLineVisible());
    // Inverted swaps the two, so the light line comes first at x 0 and the dark one at x 1.
    line.setLineStyle(LS_VerticalInverted);
    EXPECT_EQ(line.lneDark(), QRect(1, 0, 1, 10));
    EXPECT_EQ(line.lneLight(), QRect(0, 0, 1, 10));
    // A size below 1 is raised to 1.
    line.setFlatLineSize(0);
    EXPECT_EQ(line.FlatLineSize(), 1);

    // Drawn: 1 pixel dark over 1 pixel light in the etched style.
    line.setLineStyle(LS_Horizontal);
    line.setColourDarkLine(RGB(9, 103, 9));
    line.setColourLightLine(RGB(153, 180, 209));
    const QImage img = line.grab().toImage();
    EXPECT_EQ(img.pixelColor(50, 0), QColor(9, 103, 9));
    EXPECT_EQ(img.pixelColor(50, 1), QColor(153, 180, 209));
    ZqLine loaded;
    loaded.ReadProperties(line.WriteProperties());
    EXPECT_EQ(loaded.ColourDarkLine(), RGB(9, 103, 9));
}

// A 200 by 100 frame without a border, so its whole area is available, and two children that fit
// with room to spare. The window owns them all. It is shown because isVisible is true only when
// the parents are visible too.
struct FrameExFixture : ::testing::Test {
    FrameExFixture()
    {
        frame = new ZqFrameEx(&window);
        frame->setBorderStyle(bsNone);
        frame->setGeometry(0, 0, 200, 100);
        a = new QWidget(frame);
        b = new QWidget(frame);
        a->setGeometry(10, 10, 50, 20);
        b->setGeometry(80, 40, 50, 20);
        window.resize(400, 300);
        window.show();
    }
    QWidget window;
    ZqFrameEx* frame;
    QWidget* a;
    QWidget* b;
};

TEST_F(FrameExFixture, NoBarsWhenEverythingFits)
{
    frame->setAllowScrollHoriz(true);
    frame->setAllowScrollVert(true);
    // The size has to differ from the fixture's 200 by 100 for Qt to report a resize.
    frame->resize(201, 100);
    EXPECT_FALSE(frame->hsc()->isVisible());
    EXPECT_FALSE(frame->vsc()->isVisible());
    EXPECT_FALSE(frame->zqfraCorner()->isVisible());
    EXPECT_EQ(frame->OffSetX(), 0);
}

TEST_F(FrameExFixture, HorizontalScrollMovesTheContent)
{
    b->setGeometry(190, 40, 50, 20); // 40 pixels = 600 twips beyond the right edge
    frame->setAllowScrollHoriz(true);
    frame->resize(200, 101);
    ASSERT_TRUE(frame->hsc()->isVisible());
    EXPECT_FALSE(frame->vsc()->isVisible());
    // The bar counts in pixels while OffSetX is in twips, so the full 40 pixels of travel read as
    // 40 * 15 = 600.
    EXPECT_EQ(frame->hsc()->maximum(), 40);
    EXPECT_EQ(frame->hsc()->pageStep(), 200);
    frame->hsc()->setValue(40);
    EXPECT_EQ(frame->OffSetX(), 600);
    // Scrolling moves the children themselves, so their own positions change: 10 becomes -30 and
    // 190 becomes 150.
    EXPECT_EQ(a->x(), 10 - 40);
    EXPECT_EQ(b->x(), 190 - 40);
    // A resize while scrolled keeps the extent of the unscrolled content.
    frame->resize(200, 102);
    EXPECT_TRUE(frame->hsc()->isVisible());
    EXPECT_EQ(frame->OffSetX(), 600);
    // Back at zero the children must stand exactly where they began, with nothing lost to the
    // resize in between.
    frame->hsc()->setValue(0);
    EXPECT_EQ(a->x(), 10);
    EXPECT_EQ(b->x(), 190);
    EXPECT_EQ(frame->OffSetX(), 0);
}

TEST_F(FrameExFixture, VerticalBarCanMakeTheContentTooWide)
{
    const int barW = frame->vsc()->sizeHint().width();
    // The bottom edge at 110 passes the frame's 101, which calls for the vertical bar. The right
    // edge is half a bar short of 200, so it fits only until that bar takes its width. With a 16
    // pixel bar the edge is at 192 and just 184 remain.
    b->setGeometry(200 - 50 - barW / 2, 90, 50, 20); // slightly too tall, fits the width without a bar
    frame->setAllowScrollHoriz(true);
    frame->setAllowScrollVert(true);
    frame->resize(200, 101);
    EXPECT_TRUE(frame->vsc()->isVisible());
    EXPECT_TRUE(frame->hsc()->isVisible());
    EXPECT_TRUE(frame->zqfraCorner()->isVisible());
    EXPECT_EQ(frame->zqfraCorner()->geometry().topLeft(), QPoint(frame->vsc()->x(), frame->hsc()->y()));
}

TEST_F(FrameExFixture, NoHorizontalBarWhenNotAllowed)
{
    // Overhangs by the same 40 pixels as in the scrolling test, but horizontal scrolling was not
    // turned on.
    b->setGeometry(190, 40, 50, 20);
    frame->resize(200, 101);
    EXPECT_FALSE(frame->hsc()->isVisible());
}

TEST_F(FrameExFixture, PlainAndGradientBackground)
{
    frame->setBackColor(RGB(255, 0, 0));
    EXPECT_EQ(frame->BackColorBR(), RGB(255, 0, 0)); // corners equal to the old colour follow
    EXPECT_TRUE(frame->background().isNull());
    QImage img = frame->grab().toImage();
    EXPECT_EQ(img.pixelColor(199, 99), QColor(255, 0, 0));
    // Only this corner changes, so the top right one stays red and the background becomes a
    // gradient.
    frame->setBackColorBR(RGB(255, 255, 255));
    img = frame->grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(199, 99), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(199, 0), QColor(255, 0, 0));
    // The bounds are wide on purpose: the centre must be a mixture, without fixing the exact
    // blend.
    const QColor mid = img.pixelColor(100, 50);
    EXPECT_GT(mid.green(), 50);
    EXPECT_LT(mid.green(), 200);
    frame->setBorderStyle(bsFlat);
    EXPECT_EQ(frame->contentsMargins().left(), 1);
}

TEST(ZqProgress, StripsOfARepaint)
{
    using S = ZqProgress::Strip;
    // Value over maximum times width: 30 / 100 * 200 = 60. A maximum of zero gives 0 and avoids a
    // division by it. Values outside the range are not clamped, so -5 gives -10 and 150 gives 300.
    EXPECT_EQ(ZqProgress::filledWidth(30, 100, 200), 60);
    EXPECT_EQ(ZqProgress::filledWidth(5, 0, 200), 0);
    EXPECT_EQ(ZqProgress::filledWidth(-5, 100, 200), -10);
    EXPECT_EQ(ZqProgress::filledWidth(150, 100, 200), 300);
    EXPECT_EQ(ZqProgress::filledWidth(1, 8, 4), 0); // 0.5 -> 0
    // 30 -> 60 of 100 on 200 pixels: only 60..120, filled.
    EXPECT_EQ(ZqProgress::strips(60, 120, 200, false, true), (std::vector<S>{{60, 120, true}}));
    // A falling value clears just the part given up, 60 to 120.
    EXPECT_EQ(ZqProgress::strips(120, 60, 200, false, true), (std::vector<S>{{60, 120, false}}));
    // With the old and new widths equal, a whole repaint still covers everything: first the empty
    // part from 60 on, then the fill.
    EXPECT_EQ(ZqProgress::strips(60, 60, 200, true, true), (std::vector<S>{{60, 200, false}, {0, 60, true}}));
    EXPECT_EQ(ZqProgress::strips(0, 0, 200, true, false), (std::vector<S>{{0, 200, false}}));
}

TEST(ZqProgress, FillAndCaptionColours)
{
    QWidget window;
    auto* bar = new ZqProgress(&window);
    bar->setGeometry(0, 0, 200, 21);
    bar->setButtonFace(RGB(255, 255, 255));
    bar->setButtonText(RGB(0, 0, 0));
    bar->setHighlightBackground(RGB(0, 0, 128));
    bar->setHighlightText(RGB(255, 255, 0));
    window.show();
    bar->setValue(50);
    // Half of 200 pixels; the colour checks below take 100 as the edge of the fill.
    EXPECT_EQ(bar->lastFilledWidth(), 100);
    QImage img = bar->grab().toImage();
    // Row 2 lies close to the top edge, and no caption has been set yet to cover it.
    EXPECT_EQ(img.pixelColor(10, 2), QColor(0, 0, 128));
    EXPECT_EQ(img.pixelColor(190, 2), QColor(255, 255, 255));

    // A centred caption is yellow over the fill and black over the rest.
    bar->setAlignment(2);
    bar->setCaption(QStringLiteral("MMMMMMMMMMMM"));
    img = bar->grab().toImage();
    bool yellowLeft = false, blackRight = false, yellowRight = false;
    // Only exact colours count, so smoothed letter edges are passed over. One yellow pixel at or
    // beyond 100 would mean the caption was not split at the fill.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(255, 255, 0))
                (x < 100 ? yellowLeft : yellowRight) = true;
            if (c == QColor(0, 0, 0) && x >= 100)
                blackRight = true;
        }
    EXPECT_TRUE(yellowLeft);
    EXPECT_TRUE(blackRight);
    EXPECT_FALSE(yellowRight);

    // Hidden: a new value draws nothing and the last filled width stays.
    bar->hide();
    bar->setValue(90);
    EXPECT_EQ(bar->lastFilledWidth(), 100);
    // With no range there is no fill, so the point that was blue before turns to the background
    // colour once the bar is shown.
    bar->setMax(0);
    bar->show();
    img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 2), QColor(255, 255, 255));
}

TEST(ZqRotatingColour, TicksSwingTheCorners)
{
    QWidget window;
    auto* rc = new ZqRotatingColour(&window);
    rc->resize(200, 60);
    window.show();
    rc->setColour1(0);
    rc->setColour2(0x00FFFF);
    rc->setEnabled(true);
    auto tick = [rc] { QMetaObject::invokeMethod(rc, "tmrAnimate_Timer"); };
    // The first tick shows both phases at 0: the left corners take Colour2 and the right ones
    // Colour1.
    tick();
    ZqFrameEx* f = rc->zqfrax();
    EXPECT_EQ(f->BackColor(), 0x00FFFFu);
    EXPECT_EQ(f->BackColorBL(), 0x00FFFFu);
    EXPECT_EQ(f->BackColorTR(), 0u);
    EXPECT_EQ(f->BackColorBR(), 0u);
    // Fifteen more ticks make sixteen. Tick n shows phase 1 at n - 1, hence 15 parts in a hundred
    // of Colour1 in the top left corner.
    for (int i = 1; i < 16; ++i) // phase 1 is 15 now, phase 2 still 0
        tick();
    EXPECT_EQ(f->BackColor(), modGraphics::BlendColours(0, 15, 0x00FFFF));
    EXPECT_EQ(f->BackColorBL(), 0x00FFFFu);
    tick(); // the 17th tick shows phase 2 moved once
    EXPECT_EQ(f->BackColorBL(), modGraphics::BlendColours(0, 1, 0x00FFFF));
    // Runs on to tick 101, where phase 1 has reached 100.
    for (int i = 18; i <= 101; ++i)
        tick();
    EXPECT_EQ(f->BackColor(), 0u); // phase 1 = 100: all of Colour1
    rc->hide();
    const OleColor before = f->BackColor();
    // A tick on a hidden control must change nothing.
    tick();
    EXPECT_EQ(f->BackColor(), before);
    rc->show();
    // Turning it off and on again resets the phases, so the next tick looks like the very first.
    rc->setEnabled(false);
    rc->setEnabled(true);
    tick();
    EXPECT_EQ(f->BackColor(), 0x00FFFFu); // restarts from phase 0
    EXPECT_EQ(rc->WriteProperties().value("Enabled").toBool(), true);
}

} // namespace
