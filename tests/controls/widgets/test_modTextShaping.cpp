#include "controls/widgets/modTextShaping.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace {

bool prefersNoShaping(const QWidget& w) { return w.font().styleStrategy() & QFont::PreferNoShaping; }

// A box of digits beside a plain box: both show the same text the same way.
struct DigitsBox : ::testing::Test {
    DigitsBox()
    {
        digits = new QLineEdit(&window);
        plain = new QLineEdit(&window);
        digits->setGeometry(0, 0, 260, 21);
        plain->setGeometry(0, 30, 260, 21);
        // Neither shows a focus frame or a cursor.
        digits->setFocusPolicy(Qt::NoFocus);
        plain->setFocusPolicy(Qt::NoFocus);
        modTextShaping::LayOutDigitsWithoutShaping(digits);
        window.resize(280, 60);
        window.show();
    }
    // The two boxes' pictures with the text in both.
    void show(const QString& text)
    {
        digits->setText(text);
        plain->setText(text);
        QApplication::processEvents();
    }
    bool sameAsPlain() const { return digits->grab().toImage() == plain->grab().toImage(); }

    QWidget window;
    QLineEdit* digits = nullptr;
    QLineEdit* plain = nullptr;
};

TEST_F(DigitsBox, ShowsWhatAPlainBoxShowsUnshapedOnlyForDigits)
{
    ASSERT_TRUE(modTextShaping::DigitsLayOutAlike(digits->font())) << "the test font sets digits alike";
    // One box through all of them, so each switch either way is passed too.
    const struct {
        const char* text;
        bool unshaped;
    } cases[] = {
        {"", true},
        {"3100000", true},
        {"Stock - Office Supplies", false}, // ligatures and kerning need the shaping
        {"0123456789", true},
        {"12a3", false},
        {"0000123", true},
        {"AV Wa To", false},
        {"9876543210", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        show(QString::fromUtf8(c.text));
        EXPECT_EQ(prefersNoShaping(*digits), c.unshaped);
        EXPECT_FALSE(prefersNoShaping(*plain));
        EXPECT_TRUE(sameAsPlain());
    }
    // Typed: the box is shaped again from the first letter on.
    show(QString());
    for (QLineEdit* box : {digits, plain})
        QTest::keyClicks(box, QStringLiteral("42 Office"));
    QApplication::processEvents();
    EXPECT_EQ(digits->text(), QStringLiteral("42 Office"));
    EXPECT_FALSE(prefersNoShaping(*digits));
    EXPECT_TRUE(sameAsPlain());
}

TEST_F(DigitsBox, FollowsANewFontAndKeepsItsOtherAttributes)
{
    show(QStringLiteral("5910000"));
    ASSERT_TRUE(prefersNoShaping(*digits));
    // The window's font reaches both boxes; the digits box stays unshaped in it.
    QFont larger = window.font();
    larger.setPointSize(larger.pointSize() + 5);
    larger.setBold(true);
    window.setFont(larger);
    QApplication::processEvents();
    EXPECT_EQ(digits->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(digits->font().bold());
    EXPECT_TRUE(prefersNoShaping(*digits));
    EXPECT_TRUE(sameAsPlain());
    show(QStringLiteral("Office"));
    EXPECT_FALSE(prefersNoShaping(*digits));
    EXPECT_EQ(digits->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(sameAsPlain());
}

TEST(TextShaping, LayOutWithoutShapingKeepsTheBoxsFont)
{
    QWidget window;
    QFont font = window.font();
    font.setItalic(true);
    window.setFont(font);
    auto* box = new QLineEdit(&window);
    modTextShaping::LayOutWithoutShaping(box);
    EXPECT_TRUE(prefersNoShaping(*box));
    EXPECT_TRUE(box->font().italic());
    EXPECT_EQ(box->font().family(), font.family());
}

} // namespace
