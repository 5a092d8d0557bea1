/*
 * Checks that two variants count as the same when type, null state and value agree, and that a
 * fast answer differing from the plainly computed one ends the process. Matching calls have to
 * return normally, while the differing ones run as death tests.
 */
#include "platform/base/CheckMode.h"

#include "platform/base/Money.h"

#include <gtest/gtest.h>

namespace {

// The tests run in the Debug build: the mode is on there.
TEST(CheckMode, IsOnInTheBuildTheTestsRun) { EXPECT_TRUE(checkmode::On); }

TEST(CheckMode, SameValueIsOfOneTypeNullAlikeAndEqual)
{
    // The type counts before the value: int 5 and qlonglong 5 are different, while amounts parsed
    // from 1.5 and 1.50 hold one value and are the same.
    const struct {
        QVariant a, b;
        bool same;
    } cases[] = {
        {5, 5, true},
        {5, qlonglong(5), false},
        {QStringLiteral("a"), QStringLiteral("a"), true},
        {QStringLiteral("a"), QStringLiteral("A"), false},
        {QVariant(QMetaType::fromType<QString>()), QString(), false}, // Null against empty text
        {QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()), true},
        {QVariant(), QVariant(), true},
        {QVariant(), QVariant(QMetaType::fromType<int>()), false},
        {QVariant::fromValue(Money::fromString(u"1.5")), QVariant::fromValue(Money::fromString(u"1.50")), true},
        {QVariant::fromValue(Money::fromString(u"1.5")), QVariant::fromValue(Money::fromString(u"1.6")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkmode::sameVariant(c.a, c.b), c.same) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}

TEST(CheckModeDeathTest, ADifferenceStopsWithBothAnswers)
{
    // The threadsafe style starts the test binary anew for a death check, so the child runs this
    // test from its top, including the two calls that must pass.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    checkmode::same("the answer", 42, [] { return 42; });
    checkmode::sameValue("a value", QVariant(7), [] { return QVariant(7); });
    EXPECT_DEATH(checkmode::same("the answer", 42, [] { return 41; }), "the answer differs.*fast: +42.*plain: +41");
    EXPECT_DEATH(checkmode::sameValue("a value", QVariant(7), [] { return QVariant(qlonglong(7)); }), "a value differs");
}

} // namespace
