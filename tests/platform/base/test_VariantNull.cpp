/*
 * Holds VariantIsNull against QVariant::isNull over a table of values, asking about the stored
 * variant and about a copy of it. The expected answers aren't written down: isNull is the
 * reference, so the test follows the Qt it is built with.
 */
#include "platform/base/VariantNull.h"

#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The in-place test agrees with QVariant::isNull for values of every kind:
// no type, Null flagged or of its own, pointers, small and large types.
TEST(VariantNull, AnswersAsIsNull)
{
    // Declared before the table, which stores its address and must not outlive it.
    QObject object;
    const struct {
        // Names the kind in a failure message, as several of the values would print alike.
        const char* what;
        QVariant value;
    } cases[] = {
        {"no type", QVariant()},
        {"Null", QVariant::fromValue(nullptr)},
        {"typed Null number", QVariant(QMetaType::fromType<int>())},
        {"typed Null text", QVariant(QMetaType::fromType<QString>())},
        {"typed Null amount", QVariant(QMetaType::fromType<Money>())},
        {"typed Null list", QVariant(QMetaType::fromType<QVariantMap>())},
        {"null object pointer", QVariant::fromValue(static_cast<QObject*>(nullptr))},
        {"object pointer", QVariant::fromValue(&object)},
        {"null raw pointer", QVariant::fromValue(static_cast<void*>(nullptr))},
        {"raw pointer", QVariant::fromValue(static_cast<void*>(&object))},
        {"zero", QVariant(0)},
        {"wide number", QVariant(qlonglong(1) << 40)},
        {"false", QVariant(false)},
        {"real", QVariant(2.5)},
        {"null text", QVariant(QString())},
        {"empty text", QVariant(QStringLiteral(""))},
        {"text", QVariant(QStringLiteral("A1"))},
        {"amount", QVariant::fromValue(Money::fromInt(3))},
        {"date", QVariant(QDateTime(QDate(2024, 1, 10), QTime(9, 0)))},
        {"null date", QVariant(QDateTime())},
        {"list", QVariant(QStringList{QStringLiteral("a")})},
        {"map", QVariant(QVariantMap{{QStringLiteral("k"), 1}})},
    };
    // Counts the nulls by isNull for the two checks at the end. If the table held only one kind of
    // answer, a function returning a constant would agree with it throughout.
    int nulls = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(VariantIsNull(c.value), c.value.isNull()) << c.what;
        nulls += c.value.isNull() ? 1 : 0;
        // A copy answers the same.
        const QVariant copy = c.value;
        EXPECT_EQ(VariantIsNull(copy), c.value.isNull()) << c.what;
    }
    // Both answers occur among the cases.
    EXPECT_GT(nulls, 0);
    EXPECT_LT(nulls, int(std::size(cases)));
}
