/*
 * Drives a hyperlink label with synthetic mouse events and property changes, then checks its
 * reported colour, Click signals, size, caption and saved properties. A fixture gives each test a
 * new label in a shown window, with different colours for the normal, hover and pressed looks, so
 * the reported colour tells which state the label is in. The mouse tests are sequences in which
 * each step starts from the state the last one left, so their order matters.
 */
#include "WidgetTestSupport.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>

using namespace widgettest;

namespace {

// The window is the label's parent and deletes it, so the raw pointer needs no cleanup and is
// valid as long as the fixture.
struct LabelFixture : ::testing::Test {
    LabelFixture()
    {
        label = new ZqLabel(&window);
        // The mouse positions depend on this 100 by 20 size: {5, 5} is inside, {150, 5} is outside
        // and {100, 20} is the far corner.
        label->setGeometry(10, 10, 100, 20);
        label->setStyle(lsHyperlink);
        label->setForeColor(RGB(0, 0, 255));
        label->setLinkHoverForeColor(RGB(0, 128, 0));
        label->setLinkClickForeColor(RGB(255, 0, 0));
        window.resize(300, 200);
        window.show();
    }
    QWidget window;
    ZqLabel* label;
};

TEST_F(LabelFixture, ClickSequences)
{
    QSignalSpy clicks(label, &ZqLabel::Click);
    // Hover, press, release inside: one Click with the button, then the normal look.
    move(label, {5, 5});
    EXPECT_EQ(label->surfaceColor(), RGB(0, 128, 0));
    press(label, {5, 5});
    EXPECT_EQ(label->surfaceColor(), RGB(255, 0, 0));
    release(label, {5, 5});
    // The assert ends the test here if the spy is empty, because takeFirst needs an entry. Taking
    // the entry also empties the spy, which the later count of 0 relies on.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(label->surfaceColor(), RGB(0, 0, 255));

    // Pressed, dragged off and released outside: no Click.
    move(label, {5, 5});
    press(label, {5, 5});
    move(label, {150, 5}, Qt::LeftButton);
    EXPECT_EQ(label->surfaceColor(), RGB(0, 0, 255)); // pressed outside shows the normal look
    release(label, {150, 5});
    EXPECT_EQ(clicks.count(), 0);

    // Dragged off and back, released inside: Click.
    move(label, {5, 5});
    press(label, {5, 5});
    move(label, {150, 5}, Qt::LeftButton);
    move(label, {100, 20}, Qt::LeftButton); // edges count as inside
    release(label, {100, 20});
    EXPECT_EQ(clicks.count(), 1);

    // A right-button click raises Click with 2.
    clicks.clear();
    move(label, {5, 5});
    press(label, {5, 5}, Qt::RightButton);
    release(label, {5, 5}, Qt::RightButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

TEST_F(LabelFixture, DisabledLabelBlendsAndIgnoresTheMouse)
{
    QSignalSpy clicks(label, &ZqLabel::Click);
    label->setEnabled(false);
    const OleColor grey = modGraphics::GetRGBColor(SysColor::GrayText);
    // The percentage is the share of the first colour, so a disabled hyperlink shows a quarter of
    // its hover colour and three quarters of the system grey.
    EXPECT_EQ(label->surfaceColor(), modGraphics::BlendColours(RGB(0, 128, 0), 25, grey));
    move(label, {5, 5});
    press(label, {5, 5});
    release(label, {5, 5});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(label->isHover());
}

TEST_F(LabelFixture, NormalStyleTracksStateButKeepsItsLook)
{
    label->setStyle(lsNormal);
    move(label, {5, 5});
    EXPECT_TRUE(label->isHover());
    EXPECT_EQ(label->surfaceColor(), RGB(0, 0, 255));
    // Hover is still set from the move above, so the change of style itself has to reset it; no
    // mouse event comes in between.
    label->setStyle(lsHyperlink);
    label->setStyle(lsNormal); // clears hover and pressed
    EXPECT_FALSE(label->isHover());
}

TEST_F(LabelFixture, AutoSizeChangesOneDimension)
{
    label->setStyle(lsNormal);
    label->setAutoSize(true);
    label->setCaption(QStringLiteral("A caption much longer than the label is wide"));
    label->AutoSizeControl();
    const QFontMetrics fm(label->font());
    // Without word wrap the width follows the text on one line and the height stays at 20.
    EXPECT_EQ(label->width(), fm.boundingRect(QRect(), Qt::TextSingleLine, label->Caption()).width());
    EXPECT_GT(label->width(), 100);
    EXPECT_EQ(label->height(), 20);
    EXPECT_EQ(Twips::fromPixelsX(label->width()) % Twips::PerPixelX, 0);

    label->setWordWrap(true);
    // At 80 pixels the caption needs several lines, so with word wrap on the width is kept and the
    // height grows instead.
    label->resize(80, 20);
    label->AutoSizeControl();
    EXPECT_EQ(label->width(), 80);
    EXPECT_GT(label->height(), fm.height() * 2);
    const int h = label->height();
    label->AutoSizeControl(); // measured now: nothing moves
    EXPECT_EQ(label->height(), h);
}

TEST_F(LabelFixture, TranslatedCaptions)
{
    // The table holds a single key, so the lookup of NoSuchKey further down finds no entry.
    LanguageTable table({{QStringLiteral("LitCustomer"), QStringLiteral("Customer")}});
    label->setCaptionLangId(QStringLiteral("LitCustomer"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Customer"));
    label->setCaptionSuffix(tsEllipsis);
    EXPECT_EQ(label->Caption(), QStringLiteral("Customer..."));
    try {
        label->setCaption(QStringLiteral("x"));
        FAIL() << "Caption accepted while CaptionLangId is set";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_EQ(e.description(), QStringLiteral("Caption may not be specified when CaptionLangId is specified."));
    }
    // The refused assignment must leave the translated text and its suffix as they were.
    EXPECT_EQ(label->Caption(), QStringLiteral("Customer..."));

    // An unknown key gives an empty text, and the suffix is still added, leaving a lone colon. The
    // suffix is set before the key here, the reverse of the order above.
    ZqLabel missing;
    missing.setCaptionSuffix(tsColon);
    missing.setCaptionLangId(QStringLiteral("NoSuchKey"));
    EXPECT_EQ(missing.Caption(), QStringLiteral(":"));
}

TEST_F(LabelFixture, AmpersandsAndSingleLineDrawing)
{
    // Returns the rightmost column with a pixel of exactly the text colour, or -1 if there is
    // none. Blended edge pixels don't match, so this compares drawings rather than measuring exact
    // text width.
    auto drawnWidth = [](ZqLabel* l) {
        QImage img = l->grab().toImage();
        int right = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y) == QColor(0, 0, 255))
                    right = std::max(right, x);
        return right;
    };
    label->setStyle(lsNormal);
    label->setBackStyle(1);
    label->setBackColor(RGB(255, 255, 255));
    label->resize(200, 40);
    label->setCaption(QStringLiteral("Tom && Jerry"));
    const int doubled = drawnWidth(label);
    label->setCaption(QStringLiteral("Tom & Jerry"));
    EXPECT_GT(doubled, drawnWidth(label)); // a lone "&" only underlines the next letter
    // Rules out the -1 result, so the longer caption really was drawn.
    EXPECT_GT(doubled, 0);
}

TEST_F(LabelFixture, SavedPropertiesRoundTrip)
{
    ZqLabel fresh(&window);
    fresh.setCaption(QString());
    // Values equal to their defaults are left out of the bag. The three properties changed below
    // therefore give exactly three entries, and AlignmentV, which is not among them, keeps its
    // default after loading.
    EXPECT_TRUE(fresh.WriteProperties().isEmpty());
    fresh.setCaption(QStringLiteral("Saved"));
    fresh.setAlignmentH(2);
    fresh.setStyle(lsHyperlink);
    const QVariantMap bag = fresh.WriteProperties();
    EXPECT_EQ(bag.size(), 3);
    ZqLabel loaded(&window);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Saved"));
    EXPECT_EQ(loaded.AlignmentH(), 2);
    EXPECT_EQ(loaded.Style(), int(lsHyperlink));
    EXPECT_EQ(loaded.AlignmentV(), int(vaCenter));
}

} // namespace
