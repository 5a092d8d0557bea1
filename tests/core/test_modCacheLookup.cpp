#include "CoreDatabase.h"

#include "core/modCacheLookup.h"
#include "core/modGetRS.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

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

// FindEquals indexes the column at its first use and lands on the first row
// of the value, as a search from the first row does; an unknown column
// raises the collection's error, an empty set finds nothing.
TEST(CacheLookupFindEquals, TheFirstRowOfTheValueThroughTheColumnsIndex)
{
    ado::Recordset rs;
    rs.Fields().Append(QStringLiteral("Code"), ado::adVarChar, 10, ado::adFldIsNullable);
    rs.Fields().Append(QStringLiteral("Line"), ado::adInteger, 0, 0);
    rs.Open();
    EXPECT_FALSE(modCacheLookup::FindEquals(rs, QStringLiteral("code"), QStringLiteral("A")));
    EXPECT_TRUE(rs.Fields(QStringLiteral("Code")).Properties(QStringLiteral("Optimize")).toBool());
    const char* codes[] = {"B", "A", "c", "A", "C"};
    for (int i = 0; i < 5; ++i) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Code")).setValue(QString::fromLatin1(codes[i]));
        rs.Fields(QStringLiteral("Line")).setValue(i + 1);
        rs.Update();
    }
    EXPECT_FALSE(rs.Fields(QStringLiteral("Line")).Properties(QStringLiteral("Optimize")).toBool());
    const struct {
        const char* column;
        QVariant value;
        int line; // 0: not found
    } cases[] = {
        {"Code", QStringLiteral("A"), 2}, {"CODE", QStringLiteral("a"), 2}, {"Code", QStringLiteral("C"), 3},
        {"Code", QStringLiteral("D"), 0}, {"Line", 4, 4},   {"line", QStringLiteral("5"), 5},
        {"Line", 9, 0},
    };
    for (const auto& c : cases) {
        const QString column = QLatin1String(c.column);
        rs.MoveLast();
        EXPECT_EQ(modCacheLookup::FindEquals(rs, column, c.value), c.line != 0) << c.column << " " << c.value.toString().toStdString();
        if (c.line != 0)
            EXPECT_EQ(rs.Fields(QStringLiteral("Line")).Value().toInt(), c.line) << c.column;
        else
            EXPECT_TRUE(rs.Eof()) << c.column;
        EXPECT_TRUE(rs.Fields(column).Properties(QStringLiteral("Optimize")).toBool()) << c.column;
    }
    try {
        modCacheLookup::FindEquals(rs, QStringLiteral("No_Column"), 1);
        ADD_FAILURE() << "no error for an unknown column";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), ado::errors::adErrItemNotFound);
        EXPECT_EQ(e.source(), u"Fields.Item");
    }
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

// The version of a view's rows (what kept values of cached rows key on) is
// another after any change made through any view of them: a value, the
// originals read again from the database, a status.
TEST_P(CacheLookupSavedRows, AnyChangeThroughAnyViewMakesTheRowsOthers)
{
    coretest::CoreDatabase s(GetParam());
    ado::Recordset& view = modCacheLookup::LookupRows(QStringLiteral("Products"));
    ado::RecordsetPtr rows = modCacheLookup::Rows(QStringLiteral("Products"));
    std::unique_ptr<ado::Connection> other = s.openOther();
    ado::RecordsetRows::Version seen{};
    // Whether the view's rows are the ones last seen; seen then names them as they are.
    const auto sameAsSeen = [&] {
        const ado::RecordsetRows now(view);
        now.bringUpToDate();
        const ado::RecordsetRows::Version version = now.version();
        return std::exchange(seen, version) == version;
    };
    sameAsSeen();
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a value",
         [&] {
             ASSERT_TRUE(modCacheLookup::FindEquals(*rows, QStringLiteral("Product_Code"), QStringLiteral("PAP-A4-80")));
             rows->Fields(QStringLiteral("Product_Name")).setValue(QStringLiteral("Mine"));
             rows->Update();
         }},
        {"the originals",
         [&] {
             other->Execute(QStringLiteral("UPDATE KVN.Products SET Product_Name = 'Theirs' "
                                           "WHERE Company = '001' AND Product_Code = 'PAP-A4-80'"));
             rows->Resync(ado::adAffectCurrent, ado::adResyncUnderlyingValues);
             EXPECT_EQ(rows->Fields(QStringLiteral("Product_Name")).Value().toString(), u"Mine");
             EXPECT_EQ(rows->Fields(QStringLiteral("Product_Name")).UnderlyingValue().toString(), u"Theirs");
         }},
        {"a status", [&] { rows->Delete(); }},
        {"a batch cancelled", [&] { rows->CancelBatch(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(sameAsSeen());
        step.change();
        EXPECT_FALSE(sameAsSeen());
    }
    EXPECT_TRUE(sameAsSeen());
}

// A key whose shape relates to other keys' rows has them loaded first, in
// any spelling of its name; other keys load alone.
TEST_P(CacheLookupSavedRows, TheChaptersOfAKeyLoadBeforeIt)
{
    const struct {
        const char* key;
        QStringList loaded; // in order, as the trace names them
    } cases[] = {
        {"Application", {QStringLiteral("Application")}},
        {"COUNTRIES", {QStringLiteral("Control"), QStringLiteral("COUNTRIES")}},
        {"countries", {QStringLiteral("Control"), QStringLiteral("countries")}},
        {"Po_Buyers", {QStringLiteral("QLA_Users"), QStringLiteral("Users"), QStringLiteral("Po_Buyers")}},
        {"Control", {QStringLiteral("Control")}},
    };
    const QString tag = QStringLiteral("GetRS (DBAccess)    - ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        coretest::CoreDatabase s(GetParam());
        modCacheLookup::LookupRows(QLatin1String(c.key));
        QStringList loaded;
        for (const QString& line : s.traceLines())
            if (const qsizetype at = line.indexOf(tag); at >= 0)
                loaded << line.mid(at + tag.size()).section(u'\t', 0, 0).trimmed();
        EXPECT_EQ(loaded, c.loaded);
    }
    // A letter that upper-cases to plain ASCII names the same key.
    coretest::CoreDatabase s(GetParam());
    try {
        modCacheLookup::LookupRows(QString::fromUtf8("Countr\u0131es"));
    } catch (const LdxError&) {
        // The key's own statement may not take the name; its chapter is what counts.
    }
    EXPECT_TRUE(modGetRS::IsCached(QStringLiteral("Control")));
}

LDX_INSTANTIATE_ON_BACKENDS(CacheLookupSavedRows);

} // namespace
