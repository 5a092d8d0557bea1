#include "CoreDatabase.h"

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

// A saved row of the value is found through the index, as a clone searched
// from its first row finds it; rows deleted or added and not yet saved are
// not; texts ignore case.
class CacheLookupSavedRows : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(CacheLookupSavedRows, OnlySavedRowsOfTheValueCount)
{
    coretest::CoreDatabase s(GetParam());
    ado::RecordsetPtr rows = modCacheLookup::Rows(QStringLiteral("Products"));
    ASSERT_TRUE(modCacheLookup::FindEquals(*rows, QStringLiteral("Product_Code"), QStringLiteral("PAP-A4-80")));
    rows->Delete();
    rows->AddNew();
    rows->Fields(QStringLiteral("Company")).setValue(QStringLiteral("001"));
    rows->Fields(QStringLiteral("Product_Code")).setValue(QStringLiteral("NEW-1"));
    rows->Update();
    // The search of a copy from its first row, skipping new rows.
    const auto bySearch = [&rows](const QString& code) {
        ado::RecordsetPtr all = rows->Clone();
        const QString criterion = modCacheLookup::Criterion(QStringLiteral("Product_Code"), code);
        for (all->Find(criterion); !all->Eof(); all->Find(criterion, 1))
            if (!(all->Status() & ado::adRecNew))
                return true;
        return false;
    };
    const struct {
        const char* code;
        bool found;
    } cases[] = {
        {"PAP-A4-REC", true}, {"pap-a4-rec", true}, {"PAP-A4-80", false}, {"NEW-1", false}, {"NONE", false}, {"", false},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(modCacheLookup::HasSavedRowEqual(*rows, QStringLiteral("Product_Code"), code), c.found) << c.code;
        EXPECT_EQ(bySearch(code), c.found) << c.code;
    }
    rows->CancelBatch();
    EXPECT_TRUE(modCacheLookup::HasSavedRowEqual(*rows, QStringLiteral("Product_Code"), QStringLiteral("PAP-A4-80")));
}

LDX_INSTANTIATE_ON_BACKENDS(CacheLookupSavedRows);

} // namespace
