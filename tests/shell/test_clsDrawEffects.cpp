/*
 * Checks frame timing, the fading of captioned effects and the drawing of a single effect, with
 * pixels read back from an image. A fake tick counter replaces the real clock: each wait advances
 * the time by a set step and then calls a hook, in which the fade tests note colours or cancel the
 * fade. Frame numbers and elapsed times therefore do not depend on the speed of the machine. The
 * drawing tests start from a small white image and use ring colours that differ from one another.
 */
#include "platform/base/LdxError.h"
#include "shell/clsDrawEffects.h"
#include "shell/modDrawEffects.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

using modDrawEffects::RegulateFrameRate;
using modDrawEffects::TickClock;

namespace {

// A tick counter that moves only when the test (or a wait) moves it.
struct FakeClock {
    int32_t now = 0;
    int32_t stepPerWait = 0;
    int waits = 0;
    std::function<void()> onWait;
    // Both functions hold this object's address, so it has to outlive their use. The time moves on
    // before the hook runs, so a hook sees the new tick.
    TickClock clock()
    {
        return {[this] { return now; },
                [this] {
                    ++waits;
                    now += stepPerWait;
                    if (onWait)
                        onWait();
                }};
    }
};

} // namespace

TEST(RegulateFrameRate, SkipsWhenBehindWaitsWhenAheadAndSurvivesArithmeticFailures)
{
    struct Case {
        const char* what;
        bool reverse;
        int32_t start, now;
        int16_t frame;
        int32_t frameCount;
        float msPerFrame;
        int16_t frameAfter;
        int32_t frameCountAfter, elapsedAfter;
        int waits;
    };
    // Frames due are the elapsed time over the ms per frame. Behind: 100 ms at 10 ms makes 10 due,
    // counts 0 and 1 make 2 reached, so frame and count move on by 8. Wrapped: the counter runs
    // from 5 below its top to 94 above its bottom, 100 ticks in all. A count of -1 divides by
    // zero, and the frame then moves by 10 in its direction, 7 to 17 or to -3.
    const Case cases[] = {
        {"on time", false, 0, 20, 5, 2, 10.0f, 5, 2, 20, 0},
        {"behind by eight frames", false, 0, 100, 5, 1, 10.0f, 13, 9, 100, 0},
        {"behind, reverse", true, 0, 100, 50, 1, 10.0f, 42, 9, 100, 0},
        // 50 ms for 11 frames: more than three ahead, waits until 70 ms.
        {"ahead", false, 0, 50, 10, 10, 10.0f, 10, 10, 70, 4},
        {"three ahead is allowed", false, 0, 30, 10, 3, 10.0f, 10, 3, 30, 0},
        {"tick counter wrapped", false, INT32_MAX - 5, INT32_MIN + 94, 0, 1, 10.0f, 8, 9, 100, 0},
        {"division by zero", false, 0, 10, 7, -1, 10.0f, 17, -1, 10, 0},
        {"division by zero, reverse", true, 0, 10, 7, -1, 10.0f, -3, -1, 10, 0},
        {"frame would pass 32767", false, 0, 10000, 32000, 0, 10.0f, 32010, 999, 10000, 0},
    };
    // In the last row 1000 frames are due and 1 is reached, so the count moves on by 999. As 32000
    // + 999 does not fit in 16 bits, the frame moves by 10 instead, while the count keeps its 999.
    for (const Case& c : cases) {
        FakeClock fake;
        fake.now = c.now;
        fake.stepPerWait = 5;
        int16_t frame = c.frame;
        // No row expects an elapsed time of -1, so a call that left it unset would show.
        int32_t elapsed = -1, frameCount = c.frameCount;
        RegulateFrameRate(c.reverse, c.start, frame, elapsed, frameCount, c.msPerFrame, fake.clock());
        EXPECT_EQ(frame, c.frameAfter) << c.what;
        EXPECT_EQ(frameCount, c.frameCountAfter) << c.what;
        EXPECT_EQ(elapsed, c.elapsedAfter) << c.what;
        EXPECT_EQ(fake.waits, c.waits) << c.what;
    }

    // A failure that cannot move the frame either reaches the caller.
    FakeClock fake;
    fake.now = 10;
    // Even the substitute step of 10 gives 32770, above the 16-bit top of 32767, so the error
    // leaves the function.
    int16_t frame = 32760;
    int32_t elapsed = 0, frameCount = -1;
    EXPECT_THROW(RegulateFrameRate(false, 0, frame, elapsed, frameCount, 10.0f, fake.clock()), LdxError);
}

namespace {

// Three captioned effects with fade delays 0, 20 and 20 on an image.
struct FadeFixture : ::testing::Test {
    // Image and owner are set before the effects are added, because Add hands the collection's
    // settings to the new effect.
    void SetUp() override
    {
        image.fill(Qt::white);
        effects.setDrawToDC(&image);
        effects.setOwnerhWnd(&owner);
        for (int32_t delay : {0, 20, 20}) {
            clsDrawEffect* e = effects.Effect(effects.Add());
            e->AnimationDelay = delay;
            e->AnimationInclude = true;
            e->AnimationIncludesCaption = true;
            e->Caption = QStringLiteral("Caption");
            e->setForeColor(Start);
        }
        effects.setClock(fake.clock());
        // Each frame lets window events run once: note the colours then.
        fake.onWait = [this] {
            std::vector<modGraphics::Colour> row;
            for (int16_t i = 0; i < effects.EffectCount(); ++i)
                row.push_back(effects.Effect(i)->ForeColor());
            frames.push_back(row);
        };
    }

    static constexpr modGraphics::Colour Start = modGraphics::RGB(0, 0, 0);
    static constexpr modGraphics::Colour Target = modGraphics::RGB(200, 100, 50);
    QImage image{120, 60, QImage::Format_RGB32};
    QWidget owner;
    clsDrawEffects effects;
    FakeClock fake;
    std::vector<std::vector<modGraphics::Colour>> frames;
};

} // namespace

TEST_F(FadeFixture, ScheduleStartsEachEffectAfterTheDelaysAndEndsAtTheTarget)
{
    // The delays add up: 0, 0 + 20, 20 + 20. A fade takes 100 frames, so the last one ends at 40 +
    // 100 = 140, and frames 0 to 140 make 141 paints.
    const auto schedule = effects.Schedule();
    EXPECT_EQ(schedule.startFrames, (std::vector<int32_t>{0, 20, 40}));
    EXPECT_EQ(schedule.total, 140);

    effects.EffectsFadeOut(Target, 0); // every frame, no waiting
    ASSERT_EQ(frames.size(), 141u);
    // The two edges lie 100 frames apart. One frame is a hundredth of the way, 2 of 200 in red, so
    // the frame after the first edge and the one before the second already differ from the pure
    // colours.
    struct Edge {
        size_t effect;
        int lastAtStart, firstAtTarget;
    };
    for (const Edge& e : {Edge{0, 0, 100}, Edge{1, 20, 120}, Edge{2, 40, 140}}) {
        EXPECT_EQ(frames[size_t(e.lastAtStart)][e.effect], Start) << e.effect;
        EXPECT_NE(frames[size_t(e.lastAtStart) + 1][e.effect], Start) << e.effect;
        EXPECT_NE(frames[size_t(e.firstAtTarget) - 1][e.effect], Target) << e.effect;
        for (size_t f = size_t(e.firstAtTarget); f < frames.size(); ++f)
            ASSERT_EQ(frames[f][e.effect], Target) << e.effect << " frame " << f;
    }
    // Half way through its fade an effect is half way between the colours.
    EXPECT_EQ(frames[70][1], modGraphics::BlendColours(Target, 50, Start));
    EXPECT_EQ(effects.ForeColor, Target);
}

TEST_F(FadeFixture, TimedFadeKeepsToTheClock)
{
    // 1400 ms over 140 frames is 10 ms a frame. A painter as fast as the
    // clock paints every frame ...
    fake.stepPerWait = 10;
    // The 141 waits of 10 ms each end at 1410.
    effects.EffectsFadeOut(Target, 1400);
    EXPECT_EQ(frames.size(), 141u);
    EXPECT_EQ(fake.now, 1410);

    // ... one three times slower skips frames and still ends on time.
    for (int16_t i = 0; i < effects.EffectCount(); ++i)
        effects.Effect(i)->setForeColor(Start);
    frames.clear();
    fake.now = 0;
    // At 30 ms a paint about 1410 / 30 = 47 paints fit in; the bounds below leave some room around
    // that.
    fake.stepPerWait = 30;
    effects.EffectsFadeOut(Target, 1400);
    EXPECT_LT(frames.size(), 60u);
    EXPECT_GT(frames.size(), 40u);
    EXPECT_EQ(effects.ForeColor, Target);
}

TEST_F(FadeFixture, CancellationStopsTheFadeAndEveryLaterPaint)
{
    // Replaces the fixture's hook; the empty rows merely count frames. Cancelling inside the 51st
    // takes effect before another one is painted.
    fake.onWait = [this] {
        frames.push_back({});
        if (frames.size() == 51)
            effects.CancelAllEffects();
    };
    effects.EffectsFadeOut(Target, 0);
    EXPECT_EQ(frames.size(), 51u);
    EXPECT_EQ(effects.ForeColor, modGraphics::RGB(0, 0, 0)); // the end of the fade never came

    image.fill(Qt::white);
    effects.Paint();
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::white).rgb());
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(image.pixel(x, y), QColor(Qt::white).rgb());
    frames.clear();
    effects.EffectsFadeOut(Target, 0);
    EXPECT_TRUE(frames.empty());
}

TEST(clsDrawEffects, FrameNumbersAreSixteenBit)
{
    clsDrawEffects effects;
    // 40000 exceeds 32767, the top of a 16-bit frame number, and raises an error instead of
    // wrapping. The delay counts even though a new effect is not included in the animation by
    // default.
    effects.Effect(effects.Add())->AnimationDelay = 40000;
    EXPECT_THROW(effects.EffectsFadeOut(modGraphics::RGB(1, 2, 3), 0), LdxError);
}

TEST(clsDrawEffects, AddGivesTheCollectionsSettingsAndIndexes)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QWidget owner;
    clsDrawEffects effects;
    effects.ForeColor = modGraphics::RGB(1, 2, 3);
    effects.setDrawToDC(&image);
    effects.setOwnerhWnd(&owner);
    EXPECT_EQ(effects.Add(), 0);
    EXPECT_EQ(effects.Add(), 1);
    EXPECT_EQ(effects.EffectCount(), 2);
    clsDrawEffect* e = effects.Effect(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->BorderThickness, 2);
    EXPECT_EQ(e->ForeColor(), modGraphics::RGB(1, 2, 3));
    EXPECT_EQ(e->hdc(), &image);
    EXPECT_EQ(e->hWnd(), &owner);
    EXPECT_EQ(e->BackStyle, 0);
    EXPECT_EQ(e->Alignment, 0);
    EXPECT_FALSE(e->AnimationInclude);
    EXPECT_EQ(effects.Effect(2), nullptr);
    EXPECT_EQ(effects.Effect(-1), nullptr);
}

// --- One effect's drawing ------------------------------------------------------

namespace {

struct EffectFixture : ::testing::Test {
    // The rectangle covers pixels 10 to 19 both ways. The four ring colours differ, so a pixel
    // tells which ring and side painted it.
    void SetUp() override
    {
        image.fill(Qt::white);
        e.sethdc(&image);
        e.sethWnd(&owner);
        e.Left = 10;
        e.Top = 10;
        e.Width = 10;
        e.Height = 10;
        e.BackColor = modGraphics::RGB(255, 255, 255);
        e.Colour3dDkShadow = modGraphics::RGB(10, 10, 10);
        e.ColourBtnShadow = modGraphics::RGB(100, 100, 100);
        e.ColourBtnFace = modGraphics::RGB(180, 180, 180);
        e.ColourBtnHighlight = modGraphics::RGB(250, 250, 0);
    }
    // Drops the alpha byte, which an RGB32 image reports as 0xFF, so that colours compare with
    // plain 0xRRGGBB values.
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    static QRgb rgb(modGraphics::Colour c) { return modGraphics::ToQColor(c).rgb() & 0xFFFFFF; }
    bool allWhite() const
    {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (at(x, y) != 0xFFFFFF)
                    return false;
        return true;
    }

    QImage image{40, 40, QImage::Format_RGB32};
    QWidget owner;
    clsDrawEffect e;
};

} // namespace

TEST_F(EffectFixture, RingsBySideAndThickness)
{
    e.BorderThickness = 0;
    e.Paint();
    EXPECT_TRUE(allWhite());

    e.BorderThickness = 1;
    // The one ring lies just outside the rectangle, at 9 and 20. The corners 20,9 and 9,20 belong
    // to the highlight side, 9,9 to the shadow side.
    e.Paint();
    struct Pixel {
        int x, y;
        modGraphics::Colour colour;
    };
    for (const Pixel& p : {Pixel{9, 15, e.ColourBtnShadow}, Pixel{15, 9, e.ColourBtnShadow},
                           Pixel{9, 9, e.ColourBtnShadow}, Pixel{20, 15, e.ColourBtnHighlight},
                           Pixel{15, 20, e.ColourBtnHighlight}, Pixel{20, 9, e.ColourBtnHighlight},
                           Pixel{9, 20, e.ColourBtnHighlight}, Pixel{15, 15, modGraphics::RGB(255, 255, 255)}})
        EXPECT_EQ(at(p.x, p.y), rgb(p.colour)) << p.x << "," << p.y;

    image.fill(Qt::white);
    // The second ring takes 8 and 21 in the colours of the former single ring. The inner one at 9
    // and 20 changes to dark shadow and face, and 7 stays bare.
    e.BorderThickness = 2;
    e.Paint();
    for (const Pixel& p : {Pixel{9, 15, e.Colour3dDkShadow}, Pixel{20, 15, e.ColourBtnFace},
                           Pixel{8, 15, e.ColourBtnShadow}, Pixel{21, 15, e.ColourBtnHighlight},
                           Pixel{7, 15, modGraphics::RGB(255, 255, 255)}})
        EXPECT_EQ(at(p.x, p.y), rgb(p.colour)) << p.x << "," << p.y;
}

TEST_F(EffectFixture, InsideMarginsDrawTheInnermostRingInTheBackColour)
{
    e.BorderThickness = 0;
    // The fixture's white back colour could not be told from the empty image.
    e.BackColor = modGraphics::RGB(0, 0, 200);
    e.InsideBorderTopLeft = 2; // ring 0 on the top and left only
    e.Paint();
    // The rectangle widens to (8, 8)..(21, 21) with BR 0.
    EXPECT_EQ(at(8, 14), rgb(e.BackColor));
    EXPECT_EQ(at(14, 8), rgb(e.BackColor));
    EXPECT_EQ(at(21, 14), 0xFFFFFFu);
    EXPECT_EQ(at(14, 21), 0xFFFFFFu);
}

TEST_F(EffectFixture, NoOwnerNoDrawingAndHiddenCaptionsFillNothing)
{
    e.BorderThickness = 2;
    e.Caption = QStringLiteral("Text");
    e.sethWnd(nullptr);
    e.Paint();
    EXPECT_TRUE(allWhite());

    // Opaque, caption colour equal to the back colour: no caption, no fill.
    e.sethWnd(&owner);
    e.BorderThickness = 0;
    e.BackStyle = 1;
    e.BackColor = modGraphics::RGB(0, 128, 0);
    e.setForeColor(modGraphics::RGB(0, 128, 0));
    e.Paint();
    EXPECT_TRUE(allWhite());

    // With a caption to show, an opaque effect fills its rectangle.
    e.setForeColor(modGraphics::RGB(0, 0, 0));
    e.Paint();
    EXPECT_EQ(at(10, 19), rgb(e.BackColor));
    EXPECT_EQ(at(19, 10), rgb(e.BackColor));
    EXPECT_EQ(at(9, 9), 0xFFFFFFu);
}

TEST_F(EffectFixture, OffScreenCompositionCopiesTheBackgroundUnderTheRings)
{
    QImage background(40, 40, QImage::Format_RGB32);
    // Red 200 is 0xC8, so the copied background reads 0xC80000 inside the ring. The effect is
    // opaque but has no caption, so its white back colour fills nothing.
    background.fill(QColor(200, 0, 0));
    e.BackgroundDC = &background;
    e.BackStyle = 1;
    e.BorderThickness = 1;
    e.Paint();
    EXPECT_EQ(at(15, 15), 0xC80000u);           // the background shows through
    EXPECT_EQ(at(9, 15), rgb(e.ColourBtnShadow)); // the ring drawn over it
    EXPECT_EQ(at(8, 15), 0xFFFFFFu);            // nothing beyond the ring
}

TEST(clsDrawEffect, CaptionOffsetRoundsHalvesToEven)
{
    struct Case {
        int alignment, width, textWidth, offset;
    };
    // (100 - 51) / 2 = 24.5 goes to 24 and (100 - 49) / 2 = 25.5 to 26. Alignment 1 puts the text
    // at the right, 100 - 30 = 70; 0 and the unknown 7 start at 0.
    for (const Case& c : {Case{2, 100, 51, 24}, Case{2, 100, 49, 26}, Case{2, 100, 50, 25}, Case{1, 100, 30, 70},
                          Case{0, 100, 30, 0}, Case{7, 100, 30, 0}})
        EXPECT_EQ(clsDrawEffect::CaptionOffset(c.alignment, c.width, c.textWidth), c.offset)
            << c.alignment << " " << c.textWidth;
}

TEST(clsDrawEffect, FontIsBuiltOnceFromPointsAndQuality)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterY(3780); // 96 pixels per inch
    QWidget owner;
    clsDrawEffect e;
    e.sethdc(&image);
    e.sethWnd(&owner);
    e.Font = QFont(QStringLiteral("DejaVu Sans"));
    e.Font.setPointSizeF(27.75); // 28 points at 96 pixels per inch
    e.Font.setBold(true);
    e.FontAntiAliased = 2;
    // The size in pixels comes from the image's resolution: 27.75 x 96 / 72 = 37.
    const QFont f = e.FontHandle();
    EXPECT_EQ(f.pixelSize(), 37);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    // Eight points would give about 11 pixels, so the 37 below shows that the first font is
    // reused.
    e.Font.setPointSizeF(8);
    EXPECT_EQ(e.FontHandle().pixelSize(), 37); // kept
}
