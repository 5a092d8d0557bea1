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

// A following box beside a plain box: both show the same text the same way.
struct BesidePlain : ::testing::Test {
    explicit BesidePlain(void (*follow)(QLineEdit*))
    {
        box = new QLineEdit(&window);
        plain = new QLineEdit(&window);
        box->setGeometry(0, 0, 260, 21);
        plain->setGeometry(0, 30, 260, 21);
        // Neither shows a focus frame or a cursor.
        box->setFocusPolicy(Qt::NoFocus);
        plain->setFocusPolicy(Qt::NoFocus);
        follow(box);
        window.resize(280, 60);
        window.show();
    }
    // The two boxes' pictures with the text in both.
    void show(const QString& text)
    {
        box->setText(text);
        plain->setText(text);
        QApplication::processEvents();
    }
    bool sameAsPlain() const { return box->grab().toImage() == plain->grab().toImage(); }
    // The window's font five points larger in the style given; it reaches both boxes.
    QFont enlargeWindowFont(void (QFont::*style)(bool))
    {
        QFont larger = window.font();
        larger.setPointSize(larger.pointSize() + 5);
        (larger.*style)(true);
        window.setFont(larger);
        QApplication::processEvents();
        return larger;
    }
    // One text after another in both boxes: the following box unshaped as
    // the case says, the plain box always shaped, both pictures alike.
    struct Shown {
        const char* text;
        bool unshaped;
    };
    void showEach(std::initializer_list<Shown> cases)
    {
        for (const Shown& c : cases) {
            SCOPED_TRACE(c.text);
            show(QString::fromUtf8(c.text));
            EXPECT_EQ(prefersNoShaping(*box), c.unshaped);
            EXPECT_FALSE(prefersNoShaping(*plain));
            EXPECT_TRUE(sameAsPlain());
        }
    }

    QWidget window;
    QLineEdit* box = nullptr; // the following box
    QLineEdit* plain = nullptr;
};

struct DigitsBox : BesidePlain {
    DigitsBox() : BesidePlain(modTextShaping::LayOutDigitsWithoutShaping) {}
};

struct TextBox : BesidePlain {
    TextBox() : BesidePlain(modTextShaping::LayOutWithoutShapingWhereAlike) {}
};

TEST_F(DigitsBox, ShowsWhatAPlainBoxShowsUnshapedOnlyForDigits)
{
    ASSERT_TRUE(modTextShaping::DigitsLayOutAlike(box->font())) << "the test font sets digits alike";
    // One box through all of them, so each switch either way is passed too.
    showEach({
        {"", true},
        {"3100000", true},
        {"Stock - Office Supplies", false}, // ligatures and kerning need the shaping
        {"0123456789", true},
        {"12a3", false},
        {"0000123", true},
        {"AV Wa To", false},
        {"9876543210", true},
    });
    // Typed: the box is shaped again from the first letter on.
    show(QString());
    for (QLineEdit* typed : {box, plain})
        QTest::keyClicks(typed, QStringLiteral("42 Office"));
    QApplication::processEvents();
    EXPECT_EQ(box->text(), QStringLiteral("42 Office"));
    EXPECT_FALSE(prefersNoShaping(*box));
    EXPECT_TRUE(sameAsPlain());
}

TEST_F(DigitsBox, FollowsANewFontAndKeepsItsOtherAttributes)
{
    show(QStringLiteral("5910000"));
    ASSERT_TRUE(prefersNoShaping(*box));
    // The digits box stays unshaped in the window's new font.
    const QFont larger = enlargeWindowFont(&QFont::setBold);
    EXPECT_EQ(box->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(box->font().bold());
    EXPECT_TRUE(prefersNoShaping(*box));
    EXPECT_TRUE(sameAsPlain());
    show(QStringLiteral("Office"));
    EXPECT_FALSE(prefersNoShaping(*box));
    EXPECT_EQ(box->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(sameAsPlain());
}

TEST_F(TextBox, ShowsWhatAPlainBoxShowsUnshapedWhereTheTextComesOutAlike)
{
    // One box through all of them: each switch either way, an empty box
    // keeping either form, and texts met again.
    showEach({
        {"Sales", true},
        {"", true},
        {"AV Wa To", false}, // kerning
        {"", false},
        {"Stock", true},
        {"office fifty", false}, // ligatures
        {"Cost of Sales", true},
        {"AV Wa To", false},
        {"Sales", true},
    });
}

TEST_F(TextBox, FollowsANewFontAndKeepsItsOtherAttributes)
{
    show(QStringLiteral("Sales"));
    ASSERT_TRUE(prefersNoShaping(*box));
    const QFont larger = enlargeWindowFont(&QFont::setItalic);
    EXPECT_EQ(box->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(box->font().italic());
    EXPECT_TRUE(sameAsPlain());
    for (const char* text : {"AV Wa To", "Sales", "office"}) {
        SCOPED_TRACE(text);
        show(QString::fromUtf8(text));
        EXPECT_EQ(box->font().pointSize(), larger.pointSize());
        EXPECT_TRUE(sameAsPlain());
    }
    EXPECT_FALSE(prefersNoShaping(*box)) << "ligatures in the new font too";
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
