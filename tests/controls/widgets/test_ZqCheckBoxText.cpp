/*
 * Checks a check box and a text box that each wrap a Qt widget, reached through chkBox() and
 * txt(). The tests drive the inner widget as a user would and compare it with what the outer
 * control reports. For the check box that is the value and whether a click came from the user or
 * from code; for the text box it is the real text, which stays empty while the inner edit shows a
 * hint. The focus decides when the hint comes and goes, so those tests need an active window.
 */
#include "WidgetTestSupport.h"

#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace widgettest;

namespace {

TEST(ZqCheckBox, UserClickCycles)
{
    // `values` lists the value expected after each click in turn, starting from 0.
    struct Case {
        bool threeState;
        std::vector<int> values;
    };
    // With three states the clicks go from 0 to grey (2), then checked (1), then clear (0), then
    // grey again. With two states they alternate between 1 and 0.
    const Case cases[] = {{true, {2, 1, 0, 2}}, {false, {1, 0, 1}}};
    for (const Case& c : cases) {
        ZqCheckBox box;
        box.resize(120, 24);
        box.setThreeState(c.threeState);
        box.setValue(0); // takes effect from the next change of the value
        QSignalSpy clicks(&box, &ZqCheckBox::Click);
        for (int expected : c.values) {
            box.chkBox()->click();
            EXPECT_EQ(box.Value(), expected) << c.threeState;
        }
        ASSERT_EQ(clicks.count(), int(c.values.size()));
        for (const auto& args : clicks)
            EXPECT_EQ(args.at(0).toInt(), int(zqchkChangedByUser));
    }
    // Grey set by the program while ThreeState is off goes to checked on the next click.
    ZqCheckBox two;
    two.setThreeState(false);
    two.setValue(2);
    two.chkBox()->click();
    EXPECT_EQ(two.Value(), 1);
}

TEST(ZqCheckBox, ValueSetterRaisesClickByCode)
{
    ZqCheckBox box;
    QSignalSpy clicks(&box, &ZqCheckBox::Click);
    QSignalSpy changed(&box, &ZqControlBase::PropertyChanged);
    // Setting the value the box already has still raises Click, marked as made by code, and one
    // property change.
    box.setValue(0); // the current value
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), int(zqchkChangedByCode));
    EXPECT_EQ(changed.count(), 1);
}

TEST(ZqCheckBox, LoadingASavedValueRaisesNoClick)
{
    ZqCheckBox box;
    QSignalSpy clicks(&box, &ZqCheckBox::Click);
    // Loading goes round the value setter's signal, so opening a saved form does not run its click
    // handlers.
    box.ReadProperties({{"Value", 1}, {"ThreeState", false}, {"Caption", "Active"}});
    EXPECT_EQ(box.Value(), 1);
    EXPECT_EQ(clicks.count(), 0);
    box.chkBox()->click();
    EXPECT_EQ(box.Value(), 0);
    const QVariantMap saved = box.WriteProperties();
    EXPECT_EQ(saved.value("Caption").toString(), QStringLiteral("Active"));
    // The click brought the value back to 0, and a value of 0 is left out of the saved map, while
    // ThreeState false is written.
    EXPECT_FALSE(saved.contains("Value"));
    EXPECT_EQ(saved.value("ThreeState").toBool(), false);
}

TEST(ZqCheckBox, EmptyCaptionKeepsItSquareWithAFocusRectangle)
{
    QWidget window;
    auto* box = new ZqCheckBox(&window);
    window.show();
    // A caption of blanks counts as empty. The control then gives up the 200 by 60 asked for and
    // becomes a square around the inner box, with 3 pixels on every side for the focus rectangle.
    box->setCaption(QStringLiteral("  "));
    box->resize(200, 60);
    const QRect inner = box->chkBox()->geometry();
    EXPECT_EQ(box->width(), box->height());
    EXPECT_EQ(inner.left(), 3);
    EXPECT_EQ(inner.top(), 3);
    EXPECT_EQ(box->height(), inner.height() + 6);
    EXPECT_EQ(inner.width(), inner.height());

    box->setCaption(QStringLiteral("Active"));
    box->resize(200, 24);
    // With a caption the margin goes and the inner box fills the control.
    EXPECT_EQ(box->chkBox()->geometry(), QRect(0, 0, 200, 24));
}

TEST(ZqCheckBox, KeyPressHandlerCanStopTheToggle)
{
    QWidget window;
    auto* box = new ZqCheckBox(&window);
    box->resize(120, 24);
    window.show();
    QObject::connect(box, &ZqCheckBox::KeyPress, [](int& ascii) {
        // The handler gets the character by reference, and setting it to 0 swallows the key, so
        // the space never toggles the box.
        if (ascii == ' ')
            ascii = 0;
    });
    QTest::keyClick(box->chkBox(), Qt::Key_Space);
    EXPECT_EQ(box->Value(), 0);
}

// Starts with an empty text box that has a hint, and with the focus in the other edit, so the hint
// is on show when a test begins.
struct TextFixture : ::testing::Test {
    TextFixture()
    {
        text = new ZqText(&window);
        other = new QLineEdit(&window);
        text->setGeometry(0, 0, 200, 24);
        other->setGeometry(0, 30, 200, 24);
        text->setText(QString());
        text->setDefaultText(QStringLiteral("Type here to find a Product by Code or Description"));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QCoreApplication::processEvents();
    }
    QColor shownColour() const { return text->txt()->palette().color(QPalette::Text); }
    QWidget window;
    ZqText* text;
    QLineEdit* other;
};

TEST_F(TextFixture, HintRule)
{
    QSignalSpy changes(text, &ZqText::Change);
    EXPECT_EQ(text->txt()->text(), text->DefaultText());
    EXPECT_EQ(shownColour(), modGraphics::toQColor(SysColor::GrayText));
    // The hint lives in the inner edit alone. Code that reads txt()->text() would take it for
    // input, while Text() reports the empty box.
    EXPECT_EQ(text->Text(), QString());

    text->txt()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(text->txt()->text(), QString());
    EXPECT_EQ(shownColour(), modGraphics::toQColor(SysColor::WindowText));
    // Taking the hint away raises no Change, so handlers see real edits and not the focus moving.
    EXPECT_EQ(changes.count(), 0);

    QTest::keyClick(text->txt(), Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(text->Text(), QStringLiteral("a"));
    EXPECT_EQ(changes.count(), 1);
    QTest::keyClick(text->txt(), Qt::Key_Backspace);
    other->setFocus();
    QCoreApplication::processEvents();
    // The hint returns on leaving because the backspace emptied the box again.
    EXPECT_EQ(text->txt()->text(), text->DefaultText());
    EXPECT_EQ(text->Text(), QString());
}

TEST_F(TextFixture, SettingTextWhileTheHintShows)
{
    QSignalSpy changes(text, &ZqText::Change);
    text->setText(QString());
    EXPECT_EQ(changes.count(), 1); // the box's text went from the hint to empty
    EXPECT_EQ(text->txt()->text(), text->DefaultText());
    text->setText(QStringLiteral("ABC"));
    EXPECT_EQ(text->txt()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(text->Text(), QStringLiteral("ABC"));
}

TEST_F(TextFixture, DisabledEmptyBoxShowsNoHintFromTheNextRule)
{
    text->setEnabled(false);
    EXPECT_EQ(text->txt()->text(), text->DefaultText()); // Enabled alone applies no rule
    // Setting the same hint again is enough to run the rule, which gives a disabled box no hint.
    text->setDefaultText(text->DefaultText());
    EXPECT_EQ(text->txt()->text(), QString());
}

TEST_F(TextFixture, KeyPressMethod)
{
    QSignalSpy changes(text, &ZqText::Change);
    // On an empty box backspace (8) has nothing to remove, and return (13) adds no character.
    text->KeyPress(8);
    text->KeyPress(13);
    EXPECT_EQ(changes.count(), 0);
    text->setLocked(true);
    text->setMaxLength(1);
    // The method types for the program, so neither the lock nor the maximum length holds it back:
    // 65 and 66 add A and B to a locked box limited to one character.
    text->KeyPress(65);
    text->KeyPress(66);
    EXPECT_EQ(text->Text(), QStringLiteral("AB"));
    EXPECT_EQ(changes.count(), 2);
    text->KeyPress(8);
    EXPECT_EQ(text->Text(), QStringLiteral("A"));
}

TEST(ZqText, EmptyDefaultTextIsAPlainBox)
{
    ZqText t;
    t.setText(QString());
    EXPECT_EQ(t.txt()->text(), QString());
    t.ReadProperties({{"Text", "Saved"}, {"MaxLength", 5}});
    EXPECT_EQ(t.Text(), QStringLiteral("Saved"));
    const QVariantMap saved = t.WriteProperties();
    EXPECT_EQ(saved.value("MaxLength").toInt(), 5);
    // A hint that was never set is left out of the saved map.
    EXPECT_FALSE(saved.contains("DefaultText"));
}

} // namespace
