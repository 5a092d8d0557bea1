/*
 * Tests the splash window frmLogin: the version text, the fixed look, dragging with the mouse and
 * the painted result. The tests that build a window use SplashFixture, which loads the English
 * texts first, since captions are compared literally. The captions sit in hidden labels that give
 * four draw effects their text and place. The paint test therefore renders the window to an image
 * and counts pixels.
 */
#include "Screenshot.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/frmLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {

struct SplashFixture : ::testing::Test {
    void SetUp() override { GetSharedLanguage()->LanguageInitialise(langEnglish, DefaultLanguageFile()); }
};

// sendEvent() delivers at once, so the result can be checked right after the call. The global
// point comes from where the window stands at that moment.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(frmLoginVersion, MinorAsTwoDigitsRevisionOnlyWhenNotZero)
{
    // Two digits is the least width: 5 becomes "05" but 912 stays whole. Revision 7 is padded to
    // "0007", and 0 is dropped with its dot.
    EXPECT_EQ(frmLogin::VersionText(4, 912, 0), QStringLiteral("Version 4.912"));
    EXPECT_EQ(frmLogin::VersionText(4, 5, 7), QStringLiteral("Version 4.05.0007"));
    EXPECT_EQ(frmLogin::VersionText(1, 0, 0), QStringLiteral("Version 1.00"));
}

TEST_F(SplashFixture, BorderlessWindowWithItsTextsAndFourEffects)
{
    frmLogin splash;
    EXPECT_EQ(splash.size(), QSize(432, 332));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.lblLoading->text(), QStringLiteral("Validating..."));
    EXPECT_TRUE(splash.lblVersion->text().startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(splash.lblProductShortName->text(), QStringLiteral("QLA-LDX"));

    clsDrawEffects& fx = splash.Effects();
    ASSERT_EQ(fx.EffectCount(), 4);
    const QLabel* labels[] = {splash.lblWindowTitle, splash.lblZq, splash.lblProductShortName,
                              splash.lblProductLongName};
    const int alignments[] = {0, 0, 2, 2};
    for (int16_t i = 0; i < 4; ++i) {
        const clsDrawEffect* e = fx.Effect(i);
        EXPECT_TRUE(labels[i]->isHidden());
        EXPECT_EQ(e->Caption, labels[i]->text());
        EXPECT_EQ(QRect(e->Left, e->Top, e->Width, e->Height), labels[i]->geometry());
        EXPECT_EQ(e->BorderThickness, 0);
        EXPECT_EQ(e->BackStyle, 1);
        EXPECT_EQ(e->FontAntiAliased, 1);
        EXPECT_EQ(e->Alignment, alignments[i]);
    }
    EXPECT_EQ(fx.Effect(0)->ForeColor(), modGraphics::RGB(213, 244, 212));
    EXPECT_EQ(fx.Effect(2)->ForeColor(), modGraphics::RGB(0, 73, 0));

    // The corners are cut off.
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(splash.mask().contains(QPoint(431, 331)));
    EXPECT_TRUE(splash.mask().contains(QPoint(216, 1)));
}

TEST_F(SplashFixture, LeftButtonDragsTheWindowRightButtonDoesNothing)
{
    frmLogin splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.move(100, 100);
    const QPoint start = splash.pos();

    sendMouse(&splash, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    sendMouse(&splash, QEvent::MouseMove, {80, 70}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(splash.pos(), start);

    sendMouse(&splash, QEvent::MouseButtonPress, {200, 250}, Qt::LeftButton, Qt::LeftButton);
    // With the window at (100, 100) the press is at global (300, 350) and the move at (330, 370),
    // so the window must follow by (30, 20).
    sendMouse(&splash, QEvent::MouseMove, {230, 270}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(splash.pos(), start + QPoint(30, 20));
}

TEST_F(SplashFixture, PaintsTheCaptionsAndWritesTheScreenshot)
{
    frmLogin splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    QImage shot(splash.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // Rendering just the mask region leaves the transparent fill outside it, which the corner
    // check below relies on.
    splash.render(&shot, QPoint(), splash.mask());

    // The short product name is drawn in dark green inside its place.
    int dark = 0;
    // Scans 393 by 53 pixels. The colour limits leave room around RGB(0, 73, 0) for the blended
    // edges of the letters.
    for (int x = 20; x < 413; ++x)
        for (int y = 28; y < 81; ++y)
            if (QColor(shot.pixel(x, y)).green() < 110 && QColor(shot.pixel(x, y)).red() < 60)
                ++dark;
    EXPECT_GT(dark, 200);
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0); // outside the rounded corner

    // Compared as a string, so a failure prints the returned text.
    EXPECT_EQ(ldxtest::SaveScreenshot(shot, QStringLiteral("shell/splash-window.png")).toStdString(), "");
}
