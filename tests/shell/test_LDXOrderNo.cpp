#include "LDXOrderNo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

struct OrderNoFixture : ::testing::Test {
    QWidget window;
    LDXOrderNo* ctl = new LDXOrderNo(&window);
    QLineEdit* other = new QLineEdit(&window);
    std::vector<bool> raised;

    void SetUp() override
    {
        other->move(0, 40);
        QObject::connect(ctl, &LDXOrderNo::EnableControls, [this](bool& s) { raised.push_back(s); });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ctl->part(0)->setFocus();
    }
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
    type("2a4");
    EXPECT_EQ(ctl->part(0)->text(), QStringLiteral("24"));
}

TEST_F(OrderNoFixture, BackspaceAtStartEatsThePreviousDigit)
{
    type("2412");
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
    ctl->setOrderSubId(QStringLiteral("7"));
    ctl->setOrderNo(QStringLiteral("24123456"));
    EXPECT_EQ(ctl->OrderNo(), QStringLiteral("24123456"));
    EXPECT_EQ(ctl->OrderSubId(), QStringLiteral("07"));
    ctl->setOrderSubId({});
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("24-123456-"));
    ctl->setOrderNo({});
    EXPECT_EQ(ctl->Formatted(), QStringLiteral("--"));

    ctl->setReadOnly(true);
    raised.clear();
    ctl->part(0)->setFocus();
    type("24");
    EXPECT_TRUE(ctl->part(0)->text().isEmpty());
    ctl->setOrderNo(QStringLiteral("24123456"));
    ctl->setOrderSubId(QStringLiteral("01"));
    EXPECT_TRUE(raised.empty()); // no events while read-only
    EXPECT_EQ(ctl->part(1)->focusPolicy(), Qt::ClickFocus); // not a tab stop
}

} // namespace
