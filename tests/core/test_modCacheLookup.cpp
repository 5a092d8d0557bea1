#include "core/modCacheLookup.h"

#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

namespace {

TEST(CacheLookupCriterion, LiteralsByTypeAndAMoneyAsItsNumber)
{
    const struct {
        QVariant value;
        const char* criterion;
    } cases[] = {
        {QStringLiteral("O'Neil"), "Name = 'O''Neil'"},
        {42, "Name = 42"},
        {QVariant::fromValue(Money::fromString(u"17.5")), "Name = 17.5"},
        {QVariant::fromValue(Money::fromString(u"-0.0001")), "Name = -0.0001"},
        {QVariant(QMetaType::fromType<QString>()), "Name = Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modCacheLookup::Criterion(QStringLiteral("Name"), c.value), QLatin1String(c.criterion));
}

TEST(CacheLookupCriterion, FilterEqualsFindsAMoneyValue)
{
    ado::Recordset rs;
    rs.Fields().Append(QStringLiteral("Rate"), ado::adNumeric, 0, ado::adFldIsNullable);
    rs.Open();
    for (const char* rate : {"7.7", "17.5", "0"}) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Rate")).setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(rate))));
        rs.Update();
    }
    ASSERT_TRUE(modCacheLookup::FilterEquals(rs, QStringLiteral("Rate"), QVariant::fromValue(Money::fromString(u"17.5"))));
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(Money::fromVariant(rs.Fields(QStringLiteral("Rate")).Value()), Money::fromString(u"17.5"));
    EXPECT_FALSE(modCacheLookup::FilterEquals(rs, QStringLiteral("Rate"), QVariant::fromValue(Money::fromString(u"1"))));
}

TEST(CacheLookupReadYesNo, NumbersTextsAndRefusals)
{
    const struct {
        QVariant value;
        bool yes;
    } cases[] = {
        {0, false}, {1, true}, {-1, true}, {qlonglong(0), false}, {qlonglong(1) << 40, true},
        {0.0, false}, {0.5, true}, {true, true}, {false, false},
        {QStringLiteral("0"), false}, {QStringLiteral("1"), true}, {QStringLiteral(" 2 "), true},
        {QStringLiteral("True"), true}, {QStringLiteral(" false "), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modCacheLookup::ReadYesNo(c.value, QStringLiteral("Test")), c.yes) << c.value.toString().toStdString();
    const struct {
        QVariant value;
        int number;
    } refused[] = {
        {QVariant(), 94}, {QVariant(QMetaType::fromType<int>()), 94}, {QStringLiteral("yes"), int(LdxError::TypeMismatch)},
    };
    for (const auto& r : refused) {
        try {
            modCacheLookup::ReadYesNo(r.value, QStringLiteral("Test"));
            ADD_FAILURE() << "no error for " << r.value.toString().toStdString();
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), r.number);
            EXPECT_EQ(e.source(), u"Test");
        }
    }
}

} // namespace
