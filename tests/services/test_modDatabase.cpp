/*
 * Pins down how database values behave as QVariants: telling null from empty, comparing values of
 * different types, converting them with defaults for null, and sorting field types into numeric
 * and string groups. Most checks run from tables, so a new rule is usually a new row. The last
 * test builds a small in-memory recordset and checks that a cloned view takes over filter and sort
 * but moves independently of its source.
 */
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace modDatabase;

// Empty is an invalid QVariant without a type, while NullV is the explicit database null. Code
// under test has to keep the two apart, so both are named here.
const QVariant Empty;
const QVariant NullV = modDatabase::Null();

TEST(DatabaseValues, NullAndEmpty)
{
    EXPECT_TRUE(IsEmpty(Empty));
    EXPECT_FALSE(IsNull(Empty));
    EXPECT_TRUE(IsNull(NullV));
    EXPECT_FALSE(IsEmpty(NullV));
    EXPECT_TRUE(IsNull(QVariant(QMetaType::fromType<int>())));  // a database NULL of a number column
    EXPECT_TRUE(IsNull(QVariant::fromValue(nullptr)));
    EXPECT_FALSE(IsNull(QVariant(QString())));                  // an empty text is a value
    EXPECT_FALSE(IsNull(QVariant(0)));
}

TEST(DatabaseValues, ValuesMatch)
{
    struct Case {
        QVariant a, b;
        bool caseSensitive, expected;
    };
    // Null and empty each match only themselves here, not each other, "" or 0. Numbers and texts
    // are compared by their text form: 5 matches "5" but not "5.0". Money counts in
    // ten-thousandths, so raw 50000 is 5 and raw 52500 is 5.25.
    const std::vector<Case> cases = {
        {NullV, Empty, false, false},
        {NullV, NullV, true, true},
        {Empty, Empty, true, true},
        {NullV, QVariant(""), false, false},
        {Empty, QVariant(0), false, false},
        {QVariant("ABC"), QVariant("abc"), false, true},
        {QVariant("ABC"), QVariant("abc"), true, false},
        {QVariant("ABC"), QVariant("ABC"), true, true},
        {QVariant(5), QVariant("5"), true, true},
        {QVariant(5), QVariant("5"), false, true},
        {QVariant(5), QVariant("5.0"), false, false},
        {QVariant(5), QVariant(5), true, true},
        {QVariant(5), QVariant(6), true, false},
        {QVariant(5.5), QVariant("5.5"), true, true},
        {QVariant::fromValue(Money::fromRaw(50000)), QVariant("5"), true, true},
        {QVariant::fromValue(Money::fromRaw(52500)), QVariant::fromValue(Money::fromRaw(52500)), true, true},
        {QVariant::fromValue(Money::fromRaw(52500)), QVariant(5.25), true, true},
        {QVariant(true), QVariant("True"), true, true},
        {QVariant(qlonglong(7)), QVariant(7), true, true},
    };
    // The index is printed on failure, because the values themselves have no names.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ValuesMatch(cases[i].a, cases[i].b, cases[i].caseSensitive), cases[i].expected) << "case " << i;
}

TEST(DatabaseValues, Converters)
{
    EXPECT_EQ(NullToBoolean(NullV), 0);
    EXPECT_EQ(NullToBoolean(QVariant(true)), 1); // a check-box state, not -1
    EXPECT_EQ(NullToBoolean(QVariant(false)), 0);
    // Any non-zero number becomes 1, so -1 and true end in the same state.
    EXPECT_EQ(NullToBoolean(QVariant(-1)), 1);
    EXPECT_EQ(NullToBoolean(QVariant("0")), 0);
    EXPECT_EQ(NullToBoolean(QVariant("True")), 1);
    // A text that is neither a number nor a truth word raises an error instead of counting as
    // false.
    EXPECT_THROW(NullToBoolean(QVariant("abc")), LdxError);

    EXPECT_EQ(NullToLong(NullV), 0);
    EXPECT_EQ(NullToLong(QVariant("42")), 42);
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Raw money 127500 is 12.75
    // and becomes 13.
    EXPECT_EQ(NullToLong(QVariant(2.5)), 2);
    EXPECT_EQ(NullToLong(QVariant(3.5)), 4);
    EXPECT_EQ(NullToLong(QVariant::fromValue(Money::fromRaw(127500))), 13);
    EXPECT_THROW(NullToLong(QVariant("x")), LdxError);
    // Out of range for a 32-bit number, so it raises an error rather than wrapping round.
    EXPECT_THROW(NullToLong(QVariant(1e12)), LdxError);

    EXPECT_EQ(NullToString(NullV), "");
    EXPECT_EQ(NullToString(Empty), "");
    EXPECT_EQ(NullToString(QVariant(12)), "12");
    EXPECT_EQ(NullToString(QVariant::fromValue(Money::fromRaw(12500))), "1.25");
}

TEST(DatabaseValues, FieldTypes)
{
    struct Case {
        int type;
        bool numeric, shortString, string;
    };
    // Each short string type is a string type as well. Types 201 and 203 are strings but not
    // short, and the last five rows belong to no group.
    const std::vector<Case> cases = {
        {2, true, false, false},    {3, true, false, false},   {4, true, false, false},
        {5, true, false, false},    {6, true, false, false},   {14, true, false, false},
        {16, true, false, false},   {17, true, false, false},  {18, true, false, false},
        {19, true, false, false},   {20, true, false, false},  {21, true, false, false},
        {131, true, false, false},  {139, true, false, false}, {8, false, true, true},
        {129, false, true, true},   {130, false, true, true},  {200, false, true, true},
        {202, false, true, true},   {201, false, false, true}, {203, false, false, true},
        {11, false, false, false},  {7, false, false, false},  {135, false, false, false},
        {136, false, false, false}, {0, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumericFieldType(c.type), c.numeric) << c.type;
        EXPECT_EQ(IsShortStringFieldType(c.type), c.shortString) << c.type;
        EXPECT_EQ(IsStringFieldType(c.type), c.string) << c.type;
    }
}

TEST(DatabaseValues, CloneRecordsetViewKeepsFilterAndSort)
{
    ado::Recordset rs;
    rs.Fields().Append("Key", 200, 10);
    rs.Fields().Append("N", 3);
    rs.Open();
    for (int i = 1; i <= 4; ++i) {
        rs.AddNew();
        rs.Fields()["Key"].setValue(QString("K%1").arg(i));
        rs.Fields()["N"].setValue(i);
        rs.Update();
    }
    // Adding rows leaves the position on the newest one; going back to the first gives the later
    // check a known place.
    rs.MoveFirst();
    const auto plain = CloneRecordsetView(rs);
    EXPECT_EQ(plain->RecordCount(), 4);
    // Moves the clone alone; if both shared one position, the source would land on row 4.
    plain->MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 1); // the source stays put

    rs.setFilter("N > 1");
    rs.setSort("N DESC");
    const auto view = CloneRecordsetView(rs);
    EXPECT_EQ(view->Filter().toString(), "N > 1");
    EXPECT_EQ(view->Sort(), "N DESC");
    // The filter leaves the rows with N of 2, 3 and 4, and the descending sort puts 4 first.
    EXPECT_EQ(view->RecordCount(), 3);
    view->MoveFirst();
    EXPECT_EQ(view->Fields()["N"].Value().toInt(), 4);
    EXPECT_EQ(view->LockType(), rs.LockType());
}

} // namespace
