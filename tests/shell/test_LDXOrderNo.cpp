/*
 * Types digits into a three-part order number control and checks how focus, padding, enabled
 * states and the EnableControls event follow. The fixture puts the control in an active window
 * beside a second field, and its helpers send keys to whichever widget has the focus, so a test
 * types on while the control moves the focus from year to number to sub id. Raised event values
 * gather in a shared list, which shows both their order and their count. The last test needs no
 * window and covers saved properties.
 */
#include "shell/LDXOrderNo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTest>

namespace {

// The window is declared first because the other two widgets take its address as parent. As their
// parent it also deletes them, so the raw pointers need no delete.
struct OrderNoFixture : ::testing::Test {
    QWidget window;
    LDXOrderNo* ctl = new LDXOrderNo(&window);
    QLineEdit* other = new QLineEdit(&window);
    // Holds false when the number has become full and true when it has stopped being full.
    std::vector<bool> raised;

    void SetUp() override
    {
        other->move(0, 40);
        QObject::connect(ctl, &LDXOrderNo::EnableControls, [this](bool& s) { raised.push_back(s); });
        window.show();
        window.activateWindow();
        // The key helpers rely on a focus widget, which needs an active window; a failed ASSERT
        // here also skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ctl->part(0)->setFocus();
    }
    // Asks for the focus widget anew for each character, so that 241 puts 24 in the year and 1 in
    // the next part.
    void type(const QString& keys)
    {
        for (QChar ch : keys)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    int focused() const
    {
        for (int i = 0; i < 3; ++i)
            if (ctl->part(i)->hasFocus())
                return i;
        return -1;
    }
};

TEST_F(OrderNoFixture, TypingAdvancesAndCompletesOnce)
{
    type("24");
    EXPECT_EQ(focused(), 1);
    EXPECT_TRUE(ctl->part(1)->isEnabled());
    EXPECT_FALSE(ctl->part(2)->isEnabled());
    type("1");
    EXPECT_TRUE(ctl->part(2)->isEnabled()); // first serial digit opens the sub id
    type("23456");
    EXPECT_EQ(focused(), 2);
    type("0");
    EXPECT_TRUE(raised.empty());
    type("1");
    EXPECT_TRUE(ctl->FullOrderNo());
    EXPECT_EQ(raised, (std::vector<bool>{false}));
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456-01"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    EXPECT_FALSE(ctl->FullOrderNo());
}

TEST_F(OrderNoFixture, LettersAreSwallowed)
{
    // The refused letter takes no place: the 4 becomes the second digit and the year is full.
    type("2a4");
    EXPECT_EQ(ctl->part(0)->text(), QStringLiteral("24"));
}

TEST_F(OrderNoFixture, BackspaceAtStartEatsThePreviousDigit)
{
    type("2412");
    // With the cursor before the 1 there is nothing to delete in this part, so the key goes back
    // to the year and takes the 4 of 24. A year of one digit then closes the number part.
    ctl->part(1)->setCursorPosition(0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(focused(), 0);
    EXPECT_EQ(ctl->part(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(ctl->part(0)->cursorPosition(), 1);
    EXPECT_EQ(ctl->part(1)->text(), QStringLiteral("000012")); // closed, kept (padded on leaving)
    EXPECT_FALSE(ctl->part(1)->isEnabled());
}

TEST_F(OrderNoFixture, ArrowsAtStartMoveBackWithoutChangingText)
{
    type("241234560");
    EXPECT_EQ(focused(), 2);
    ctl->part(2)->setCursorPosition(0);
    key(Qt::Key_Left);
    EXPECT_EQ(focused(), 1);
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456-00")); // part 2 padded on leaving
}

TEST_F(OrderNoFixture, LeavingPartsPads)
{
    type("2412");
    other->setFocus();
    EXPECT_EQ(ctl->part(1)->text(), QStringLiteral("000012"));
    ctl->part(0)->setFocus();
    ctl->part(0)->setText(QStringLiteral("2"));
    other->setFocus();
    EXPECT_EQ(ctl->part(0)->text(), QStringLiteral("2")); // year not padded
    ctl->part(0)->setFocus();
    ctl->part(0)->clear();
    other->setFocus();
    EXPECT_TRUE(ctl->part(1)->text().isEmpty()); // empty year clears the rest
}

TEST_F(OrderNoFixture, SwitchingWindowsOrOpeningAMenuIsNoLeaving)
{
    type("2412");
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // The event is sent straight to the part without moving the real focus, so the reason
        // alone can tell the control not to pad. Padding here would turn 12 into 000012, and the
        // 34 typed below could not give 1234.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(ctl->part(1), &out);
        EXPECT_EQ(ctl->part(1)->text(), QStringLiteral("12")) << "reason " << reason;
    }
    type("34");
    EXPECT_EQ(ctl->part(1)->text(), QStringLiteral("1234")) << "typing goes on";
}

TEST_F(OrderNoFixture, FocusOnTheControlGoesToTheYear)
{
    other->setFocus();
    ctl->setFocus();
    EXPECT_EQ(focused(), 0);
    type("24");
    EXPECT_EQ(ctl->part(0)->text(), QStringLiteral("24"));
}

TEST_F(OrderNoFixture, PurchaseOrderModeIsFullAtEightDigits)
{
    ctl->setPONumber(true);
    EXPECT_FALSE(ctl->part(2)->isVisibleTo(&window));
    type("24123456");
    EXPECT_EQ(raised, (std::vector<bool>{false}));
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456"));
}

TEST_F(OrderNoFixture, PropertiesAndReadOnly)
{
    // The sub id is given while the order number is still empty and must survive, padded from 7 to
    // 07, once the number arrives.
    ctl->setOrderSubId(QStringLiteral("7"));
    ctl->setOrderNo(QStringLiteral("24123456"));
    EXPECT_EQ(ctl->OrderNo(), QStringLiteral("24123456"));
    EXPECT_EQ(ctl->OrderSubId(), QStringLiteral("07"));
    ctl->setOrderSubId({});
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456-"));
    ctl->setOrderNo({});
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("--"));

    ctl->setReadOnly(true);
    // Forgets whatever the setters above raised, so that the list shows the read-only phase alone.
    raised.clear();
    ctl->part(0)->setFocus();
    type("24");
    EXPECT_TRUE(ctl->part(0)->text().isEmpty());
    ctl->setOrderNo(QStringLiteral("24123456"));
    ctl->setOrderSubId(QStringLiteral("01"));
    EXPECT_TRUE(raised.empty()); // no events while read-only
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ctl->part(i)->focusPolicy() & Qt::TabFocus) << "part " << i << " is no tab stop";
    ctl->part(2)->setFocus();
    ctl->part(2)->setCursorPosition(0);
    key(Qt::Key_Left);
    EXPECT_EQ(focused(), 2) << "the arrows do not move the focus";
}

TEST_F(OrderNoFixture, ClosedPartsAreDisabledInButtonFaceColours)
{
    const QPalette app = QApplication::palette();
    EXPECT_FALSE(ctl->part(1)->isEnabled());
    EXPECT_TRUE(ctl->part(1)->isReadOnly());
    EXPECT_EQ(ctl->part(1)->palette().color(QPalette::Base), app.color(QPalette::Button));
    type("24");
    EXPECT_TRUE(ctl->part(1)->isEnabled());
    EXPECT_FALSE(ctl->part(1)->isReadOnly());
    EXPECT_EQ(ctl->part(1)->palette().color(QPalette::Base), app.color(QPalette::Base));
}

TEST_F(OrderNoFixture, PurchaseOrderModeStaysOnceSet)
{
    ctl->setPONumber(true);
    ctl->setPONumber(false); // the flag alone: the sub id stays out of use
    EXPECT_FALSE(ctl->part(2)->isVisibleTo(&window));
    type("24123456");
    EXPECT_EQ(raised, (std::vector<bool>{false}));
    // The second dash follows the flag, now false, though the sub id stays hidden; with the flag
    // true the same digits gave 24-123456.
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456-"));
}

TEST_F(OrderNoFixture, MouseEventsOfEveryPartReachTheHost)
{
    std::vector<int> buttons;
    // Releases are stored negated, so one list shows presses and releases in order: 1, -1 for left
    // and 2, -2 for right.
    QObject::connect(ctl, &LDXOrderNo::MouseDown, [&](int& b, int&, float&, float&) { buttons.push_back(b); });
    QObject::connect(ctl, &LDXOrderNo::MouseUp, [&](int& b, int&, float&, float&) { buttons.push_back(-b); });
    QTest::mouseClick(ctl->part(0), Qt::LeftButton);
    ctl->setReadOnly(true); // enabled but locked: still clickable
    QTest::mouseClick(ctl->part(2), Qt::RightButton);
    EXPECT_EQ(buttons, (std::vector<int>{1, -1, 2, -2}));
}

TEST(LDXOrderNo, SavedPropertiesAndChangeNotices)
{
    LDXOrderNo fresh;
    EXPECT_TRUE(fresh.WriteProperties().isEmpty()) << "a new control stores nothing";
    EXPECT_TRUE(fresh.part(0)->isEnabled());
    EXPECT_FALSE(fresh.part(0)->isReadOnly()) << "reading no values runs the ReadOnly setter with false";

    QSignalSpy changed(&fresh, &ZqControlBase::PropertyChanged);
    fresh.setFont(QFont(QStringLiteral("Sans"), 13));
    fresh.setPONumber(true);
    fresh.setReadOnly(true);
    QStringList names;
    for (const auto& args : changed)
        names << args.at(0).toString();
    EXPECT_EQ(names, (QStringList{"Font", "PONumber", "ReadOnly"}));

    const QVariantMap bag = fresh.WriteProperties();
    // A QVariantMap lists its keys sorted, so this order is alphabetical and does not come from
    // the order of the setter calls.
    EXPECT_EQ(bag.keys(), (QStringList{"Font", "PONumber", "ReadOnly"}));
    LDXOrderNo copy;
    copy.ReadProperties(bag);
    EXPECT_TRUE(copy.PONumber());
    EXPECT_TRUE(copy.ReadOnly());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.part(i)->font().pointSize(), 13) << "the one font goes to every part";
    EXPECT_TRUE(copy.part(0)->isReadOnly());
    EXPECT_EQ(copy.WriteProperties(), bag);
}

} // namespace
