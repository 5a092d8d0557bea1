// Recordsets without a database: fabricated rows, views, filters, sorting,
// finding, clones, bookmarks, editing and persistence.
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetShape.h"

#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>


using namespace ado;

namespace {

// Code (text 20, indexed on demand), Qty (integer), Price (money), Day (date and time).
RecordsetPtr products(const std::vector<std::tuple<QVariant, QVariant, QVariant, QVariant>>& rows)
{
    // Fields are appended before Open because there is no source to describe them. The rows then
    // go through AddNew and Update as a caller's would, so values are coerced by the fields: the
    // text "1.50" in Price is read back as Money.
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 20);
    rs->Fields().Append("Qty", adInteger);
    rs->Fields().Append("Price", adNumeric);
    rs->Fields().Append("Day", adDBTimeStamp);
    rs->Open();
    for (const auto& [code, qty, price, day] : rows) {
        rs->AddNew();
        rs->Fields("Code").setValue(code);
        rs->Fields("Qty").setValue(qty);
        rs->Fields("Price").setValue(price);
        rs->Fields("Day").setValue(day);
        // Update leaves the row flagged as new. Tests that need unmodified rows must call
        // acceptRow on the store afterwards, otherwise these rows count as pending changes.
        rs->Update();
    }
    // Filling leaves the last added row current, so the position is reset here. With no rows
    // given, as in products({}), this call must pass quietly and leave the recordset at BOF and
    // EOF.
    rs->MoveFirst();
    return rs;
}

// The rows are chosen for the tests and their order matters: A1 and C3 share price and day, the
// fourth row is Null in everything but Code, Qty covers zero and a negative number, and the codes
// mix letter case and contain a quote. A change here alters expected lists and positions in many
// tests.
RecordsetPtr sample()
{
    return products({
        {"A1", 5, "1.50", QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
        {"b2", 0, "20", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"O'Neil", -3, "0.0001", QDateTime(QDate(2023, 12, 31), QTime(23, 59))},
        {"a10", QVariant(), QVariant(), QVariant()},
        {"C3", 7, "1.5", QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
    });
}

// Reads the view from first to last in its current filter and sort order. It moves the recordset
// and leaves it at Eof, so a caller that needs a current row must position again afterwards.
QStringList codes(Recordset& rs)
{
    QStringList out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        out << rs.Fields("code").Value().toString();
    return out;
}

} // namespace

// The sample's rows were never accepted, so besides types and Null this test sees the state a
// fabricated row has straight after Update.
TEST(RecordsetMemory, FabricatedFieldsKeepTypesAndNull)
{
    auto rs = sample();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Fields().Count(), 4);
    EXPECT_EQ(rs->Fields("CODE").Name(), "Code");
    EXPECT_EQ(rs->Fields(0).DefinedSize(), 20);
    EXPECT_EQ(rs->Fields("Price").Type(), adNumeric);
    EXPECT_EQ(rs->Fields("Price").Value().value<Money>(), Money::fromString(u"1.5"));
    EXPECT_EQ(rs->Fields("Qty").Value().metaType().id(), QMetaType::Int);
    // Last and then one back is row 4 of 5, "a10", the row whose Qty, Price and Day are Null. The
    // checks down to the end of the test read this row.
    rs->MoveLast();
    rs->MovePrevious();
    EXPECT_TRUE(isNullValue(rs->Fields("Qty").Value()));
    EXPECT_TRUE(isNullValue(rs->Fields("Day").Value()));
    // A text that is no integer is refused at the assignment itself, not later at Update.
    EXPECT_THROW(rs->Fields("Qty").setValue("abc"), LdxError);
    EXPECT_THROW(rs->Fields("Nope"), LdxError);
    // A new row has Null originals; its status is new.
    EXPECT_TRUE(isNullValue(rs->Fields("Code").OriginalValue()));
    // Status is a set of bits, so the flag is masked out rather than compared with the whole
    // value.
    EXPECT_EQ(rs->Status() & adRecNew, adRecNew);
}

// One filter text and the codes it must leave visible, in row order, because the list is compared
// as a sequence.
struct FilterCase {
    const char* filter;
    QStringList expected;
};

// Names match letter for letter apart from case. "GRÖßE" finds "Größe" but "GROSSE" does not, as ß
// is not expanded to two letters, and a trailing blank or a missing last letter makes the name
// unknown.
TEST(RecordsetMemory, FieldsAreFoundByNameInAnyLetterCase)
{
    auto rs = std::make_shared<Recordset>();
    // The last name holds a character that takes two UTF-16 units in a QString, so a lookup that
    // folds case unit by unit must still get past it to the letters after it.
    for (const char* name : {"Product_Code", "Größe", "Ärger_Grund", "x\xF0\x9D\x92\x9C_Wert"})
        rs->Fields().Append(QString::fromUtf8(name), adVarChar, 20);
    rs->Open();
    const struct {
        const char* asked;
        int index;
    } cases[] = {
        {"Product_Code", 0}, {"PRODUCT_CODE", 0}, {"product_code", 0}, {"pRODUCT_cODE", 0},
        {"GRÖßE", 1},        {"größe", 1},        {"ÄRGER_GRUND", 2},  {"ärger_grund", 2},
        {"X\xF0\x9D\x92\x9C_WERT", 3}, // a character outside the first plane
        {"Product_Cod", -1}, {"Product_Code ", -1}, {"", -1},       {"GROSSE", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // indexOf reports an unknown name as -1, while Fields(name) raises for the same name. Both
        // paths are checked for each spelling so that they cannot drift apart.
        EXPECT_EQ(rs->Fields().indexOf(QString::fromUtf8(c.asked)), c.index);
        if (c.index >= 0)
            EXPECT_EQ(rs->Fields(QString::fromUtf8(c.asked)).Name(), rs->Fields(c.index).Name());
        else
            EXPECT_THROW(rs->Fields(QString::fromUtf8(c.asked)), LdxError);
    }
}

// A field object taken from the collection stays the one the collection
// gives for its field, whatever is asked for after it, in any order.
TEST(RecordsetMemory, FieldObjectsStayTheSameWhileOthersAreAskedFor)
{
    RecordsetPtr rs = sample();
    // The fields are asked for out of order, 3 then 0 then 1, and held by reference. If the
    // collection moved its objects when it creates another one, these references would dangle and
    // the address checks below would fail.
    Field& day = rs->Fields(3);
    Field& code = rs->Fields("code");
    Field& qty = rs->Fields(1);
    EXPECT_EQ(&rs->Fields("Day"), &day);
    EXPECT_EQ(&rs->Fields(0), &code);
    EXPECT_EQ(&rs->Fields("QTY"), &qty);
    // Field 2 was not asked for before, so here the object is first made and then found again by
    // name within one comparison.
    EXPECT_EQ(&rs->Fields(2), &rs->Fields("price"));
    EXPECT_EQ(day.Name(), "Day");
    EXPECT_EQ(code.Value().toString(), "A1");
    EXPECT_EQ(qty.Value().toInt(), 5);
    rs->MoveNext();
    EXPECT_EQ(code.Value().toString(), "b2"); // the object follows the current row
    // Indexes run from 0 to Count() - 1. With four fields, 4 is the first index past the end.
    EXPECT_THROW(rs->Fields(4), LdxError);
}

TEST(RecordsetMemory, FilterGrammar)
{
    // Two cases traced: "Qty >= 0 And Qty < 7" keeps 5 and 0, drops -3 and 7, and drops the Null
    // because it fails any ordering. A date literal without a time means midnight, so "Day >=
    // #2024-01-10# And Day < #2024-01-11#" covers the whole day and finds the two rows at 09:00.
    const std::vector<FilterCase> cases = {
        {"Code = 'a1'", {"A1"}},                                   // text ignores case
        {"Code = 'O''Neil'", {"O'Neil"}},                          // '' is a quote
        {"Code = ''''", {}},                                       // a text of one quote
        {"code = 'c3' or CODE = 'O''Neil'", {"O'Neil", "C3"}},     // names and words in any case
        {"Code Like 'a%'", {"A1", "a10"}},
        {"Code LIKE '*1'", {"A1"}},
        {"Code like '%1%'", {"A1", "a10"}},
        {"Qty = 5", {"A1"}},
        {"Qty <> 0", {"A1", "O'Neil", "C3"}},                      // Null fails <>
        {"Qty >= 0 And Qty < 7", {"A1", "b2"}},
        {"Qty = Null", {"a10"}},
        {"Qty <> Null", {"A1", "b2", "O'Neil", "C3"}},
        {"Price = 1.5", {"A1", "C3"}},
        {"Price = '0.0001'", {"O'Neil"}},
        {"Price > 1.5 Or Qty < 0", {"b2", "O'Neil"}},
        {"(Code = 'A1' And Qty = 5) Or (Code = 'C3' And Qty = 7)", {"A1", "C3"}},
        {"Day = #2024-01-10 09:00:00#", {"A1", "C3"}},
        {"Day < #2024-01-01#", {"O'Neil"}},
        {"Day >= #2024-01-10# And Day < #2024-01-11#", {"A1", "C3"}},
        {"Day = #2024-01-10T09:00:00#", {"A1", "C3"}},
        {"Day > #10.01.2024#", {"A1", "b2", "C3"}},                // other formats still read
        {"[Code] = 'b2'", {"b2"}},
        {"Code = 'zz'", {}},
    };
    // One recordset serves all cases, so each setFilter has to replace the filter before it. If
    // filters added up, the lists would soon be empty.
    auto rs = sample();
    for (const FilterCase& c : cases) {
        rs->setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(codes(*rs), c.expected) << c.filter;
        // RecordCount counts the rows the view shows, not those stored, and is asked after codes()
        // has moved to Eof, so it must not depend on the position.
        EXPECT_EQ(rs->RecordCount(), c.expected.size()) << c.filter;
    }
    rs->setFilter(0);
    EXPECT_EQ(rs->RecordCount(), 5);
    // What each text breaks: an unclosed quote; a doubled quote that is part of the text and so
    // leaves it unclosed; an unknown field; an unknown operator; a wildcard inside the pattern
    // instead of at its ends; Null with an ordering operator, where = and <> are accepted; and a
    // day that does not exist.
    for (const char* bad : {"Code = 'x", "Code = 'O''", "Nope = 1", "Code ~ 1", "Code Like 'a%b%'", "Qty > Null",
                            "Day = #2024-02-30#"})
        EXPECT_THROW(rs->setFilter(QString::fromUtf8(bad)), LdxError) << bad;
}

TEST(RecordsetMemory, PendingFilterShowsChangedRows)
{
    auto rs = sample();
    // Fabricated rows are new; accept them as read.
    for (uint32_t r = 0; r < ado::RecordsetInternals::store(*rs).rowCount(); ++r)
        ado::RecordsetInternals::store(*rs).acceptRow(r);
    // The edit must come after the acceptance above, which would otherwise take the new Qty as the
    // value as read and leave nothing pending.
    rs->MoveFirst();
    rs->Fields("Qty").setValue(6);
    rs->Update();
    rs->MoveNext();
    // The deleted row leaves the normal view but stays pending until it is sent. That is why "b2"
    // is listed under the pending filter below and its Code can still be read, while the
    // unfiltered view has 4 rows.
    rs->Delete();
    rs->setFilter(adFilterPendingRecords);
    EXPECT_EQ(codes(*rs), QStringList({"A1", "b2"}));
    rs->setFilter(adFilterNone);
    EXPECT_EQ(rs->RecordCount(), 4);
}

TEST(RecordsetMemory, SortIsStableAndHonoursDirection)
{
    // Qty has two pairs of ties, x and z with 2, y and v with 1, and one Null. "Qty Desc" must
    // give x, z, y, v, w: the groups turn round but rows within a tie do not, so descending is not
    // the ascending list reversed.
    auto rs = products({{"x", 2, "1", {}}, {"y", 1, "1", {}}, {"z", 2, "3", {}}, {"w", QVariant(), "1", {}}, {"v", 1, "2", {}}});
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Qty", {"w", "y", "v", "x", "z"}},                  // Null first, ties keep their order
        {"Qty Desc", {"x", "z", "y", "v", "w"}},
        {"[Qty] Asc, [Price] Desc", {"w", "v", "y", "z", "x"}},
        {"Price, Code DESC", {"y", "x", "w", "v", "z"}},
    };
    // With "[Qty] Asc, [Price] Desc" the Null row w comes first, then v (price 2) before y (1),
    // then z (3) before x (1). The second key decides only within equal first keys, and each key
    // has its own direction.
    for (const auto& [sort, expected] : cases) {
        rs->setSort(QString::fromUtf8(sort));
        EXPECT_EQ(codes(*rs), expected) << sort;
    }
    // A refused sort must leave the former one in force, so Sort() still returns the last text
    // that was accepted.
    EXPECT_THROW(rs->setSort("Nope"), LdxError);
    EXPECT_EQ(rs->Sort(), "Price, Code DESC");
}

TEST(RecordsetMemory, FindForwardBackwardSkipAndStart)
{
    auto rs = products({{"a", 1, "1", {}}, {"b", 2, "1", {}}, {"c", 1, "1", {}}, {"d", 2, "1", {}}});
    // The same searches run first without and then with an index on Qty. The index may change how
    // a row is found, but not which row is found or where the position ends.
    for (bool indexed : {false, true}) {
        rs->Fields("Qty").setProperties("Optimize", indexed);
        EXPECT_EQ(rs->Fields("Qty").Properties("Optimize").toBool(), indexed);
        rs->MoveFirst();
        rs->Find("Qty = 2");
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "b");
        rs->Find("Qty = 2"); // the current row matches: stays
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "b");
        // The second argument skips rows before the search starts. From b with a skip of 1 the
        // search begins at c and finds d; without the skip it would stay on b.
        rs->Find("Qty = 2", 1);
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "d");
        // No match forward ends at Eof rather than staying on the last row, which is how callers
        // recognise a failed search. Backward it ends at BOF, as checked further down.
        rs->Find("Qty = 2", 1);
        EXPECT_TRUE(rs->Eof());
        rs->MoveLast();
        // From d (Qty 2) the backward search reaches c. The next one skips c, passes b and finds
        // a, and a third one runs off the front.
        rs->Find("Qty = 1", 0, adSearchBackward);
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "c");
        rs->Find("Qty = 1", 1, adSearchBackward);
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "a");
        rs->Find("Qty = 1", 1, adSearchBackward);
        EXPECT_TRUE(rs->BOF());
        // The previous search left the position at BOF. Starting from adBookmarkFirst makes this
        // search independent of where the recordset stands, and "C" finds "c" because text ignores
        // case.
        rs->Find("Code = 'C'", 0, adSearchForward, adBookmarkFirst);
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "c");
    }
    // An edit moves the row in the index.
    rs->MoveFirst();
    // The loop ended with Optimize on, so Qty still has its index here. If the edit did not move
    // row a from key 1 to key 9, the Find below would miss it.
    rs->Fields("Qty").setValue(9);
    rs->Update();
    rs->MoveFirst();
    rs->Find("Qty = 9");
    EXPECT_EQ(rs->Fields("Code").Value().toString(), "a");
    // Find takes a single comparison. Combined criteria, which a filter accepts, are refused.
    EXPECT_THROW(rs->Find("Qty = 1 And Code = 'a'"), LdxError);
}

// A field's index is read at its first lookup: rows changed, added and
// deleted after it was asked for are found as they are then, and a later
// change moves its row in the index.
TEST(RecordsetMemory, AnIndexFindsTheRowsAsTheyAreAtItsFirstLookup)
{
    auto rs = products({{"a", 1, "1", {}}, {"b", 2, "1", {}}, {"c", 1, "1", {}}, {"d", 2, "1", {}}});
    // Setting the property only asks for the index. The edit, the added row and the deletion that
    // follow all happen before the first lookup by Qty, so none of them may be lost when the index
    // is finally read.
    rs->Fields("Qty").setProperties("Optimize", true);
    rs->MoveFirst();
    rs->Fields("Qty").setValue(9);
    rs->Update();
    rs->AddNew();
    rs->Fields("Code").setValue("e");
    rs->Fields("Qty").setValue(9);
    rs->Update();
    rs->MoveFirst();
    // This searches by Code, which has no index, so the index on Qty is still not read when b is
    // deleted.
    rs->Find("Code = 'b'");
    rs->Delete();
    // Collects each row with the given quantity. The first search starts at the first row without
    // a skip; the following ones skip one row, as Find would otherwise stay on the current match
    // and the loop would never end.
    auto found = [&rs](int qty) {
        QStringList codes;
        for (rs->Find(QStringLiteral("Qty = %1").arg(qty), 0, adSearchForward, adBookmarkFirst); !rs->Eof();
             rs->Find(QStringLiteral("Qty = %1").arg(qty), 1))
            codes << rs->Fields("Code").Value().toString();
        return codes;
    };
    // These are the first lookups through the index. Row a was edited to 9 and e was added with 9;
    // of the two rows with 2, b has been deleted and d is left; c alone still has 1.
    EXPECT_EQ(found(9), QStringList({"a", "e"}));
    EXPECT_EQ(found(2), QStringList({"d"}));
    EXPECT_EQ(found(1), QStringList({"c"}));
    bool hit = false;
    // FindIndexed returns whether the index could answer at all, and reports through its last
    // argument whether a row was found. On a hit that row becomes current, and the edit below
    // relies on this to change row a.
    ASSERT_TRUE(rs->FindIndexed(rs->Fields().indexOf("Qty"), 9, hit));
    EXPECT_TRUE(hit);
    EXPECT_EQ(rs->Fields("Code").Value().toString(), "a");
    rs->Fields("Qty").setValue(2);
    rs->Update();
    EXPECT_EQ(found(9), QStringList({"e"}));
    // Row a got the key 2 after d had it, yet it comes first. Rows with equal keys are found in
    // row order, not in the order they entered the index.
    EXPECT_EQ(found(2), QStringList({"a", "d"}));
}

// Index and relation keys: numbers match by value whatever their type,
// fractions keep every digit, other kinds stay apart.
TEST(RecordsetMemory, IndexKeysMatchNumbersByValue)
{
    // Raw money counts ten-thousandths: 50000 is 5, 25000 is 2.5 and -12345 is -1.2345. So 50001
    // is 5.0001 and must not share a key with the integer 5.
    const QVariant money5 = QVariant::fromValue(Money::fromRaw(50000));
    struct Case {
        QVariant a, b;
        bool same;
        const char* what;
    };
    // Around 2^53 (9007199254740992) a double can no longer hold each whole number, but the even
    // ones used here are exact and must match. In the other direction 0.1 + 0.2 differs from 0.3
    // in its last digits, and the keys must keep them apart rather than round.
    const Case cases[] = {
        {5, 5.0, true, "int and whole double"},
        {5, qlonglong(5), true, "int and long long"},
        {5u, 5, true, "unsigned and int"},
        {money5, 5, true, "whole money and int"},
        {money5, 5.0, true, "whole money and double"},
        {QVariant::fromValue(Money::fromRaw(25000)), 2.5, true, "money and double with a fraction"},
        {QVariant::fromValue(Money::fromRaw(-12345)), -1.2345, true, "negative money with a fraction"},
        {-3, -3.0, true, "negative whole"},
        {0, -0.0, true, "signed zero"},
        {qlonglong(9007199254740994LL), 9007199254740994.0, true, "beyond 2^53"},
        {qlonglong(9007199254740992LL), 9007199254740992.0, true, "at 2^53"},
        {5, 5.5, false, "different values"},
        {QVariant::fromValue(Money::fromRaw(50001)), 5, false, "money just above a whole"},
        {0.1 + 0.2, 0.3, false, "doubles a bit apart"},
        {qlonglong(123456789012LL), 123456789013.0, false, "large wholes one apart"},
        {QStringLiteral("5"), 5, false, "text and number"},
        {QVariant(), 0, false, "null and zero"},
        {QStringLiteral("abc"), QStringLiteral("ABC"), true, "text without case"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDate(2026, 1, 1), true, "date and midnight"},
    };
    // The pairs are compared by their keys directly, since two values meet in an index or a
    // relation exactly when their keys are equal.
    for (const Case& c : cases)
        EXPECT_EQ(RowStore::indexKey(c.a) == RowStore::indexKey(c.b), c.same) << c.what;

    // An indexed money column found by whole and by fractional literals.
    auto rs = products({{"a", 1, 2.5, {}}, {"b", 2, 5, {}}, {"c", 3, 5.0001, {}}});
    rs->Fields("Price").setProperties("Optimize", true);
    // 5 and 5.0001 lie one money unit apart, so a key that dropped the fraction would find b for
    // both. The literals come from text and must produce the same key as the stored money.
    for (const auto& [criterion, code] : {std::pair{"Price = 5", "b"}, {"Price = 2.5", "a"}, {"Price = 5.0001", "c"}}) {
        rs->Find(QString::fromUtf8(criterion), 0, adSearchForward, adBookmarkFirst);
        // This must be an ASSERT: without a match there is no current row, and reading Code below
        // would raise instead of reporting the criterion.
        ASSERT_FALSE(rs->Eof()) << criterion;
        EXPECT_EQ(rs->Fields("Code").Value().toString(), QString::fromUtf8(code)) << criterion;
    }
}

// An equality looked up through a field's index, without criteria text,
// finds the row that Find with the criteria finds from the first row.
TEST(RecordsetMemory, IndexedLookupFindsWhatTheCriteriaFind)
{
    const QVariant oneAndAHalf = QVariant::fromValue(Money::fromString(u"1.5"));
    struct Case {
        const char* field;
        QVariant value;
        const char* criteria; // the same lookup as text (null: none)
        bool handled;
        const char* code;     // the row found (null: none)
        const char* what;
    };
    // The value is coerced to the field before the lookup, so the text "7", a long long 7 and the
    // real 7.0 all find the row with the integer 7. A value that cannot be coerced, such as "abc"
    // for Qty, is not handled at all, which differs from handled but not found.
    const Case cases[] = {
        {"Code", QStringLiteral("a1"), "Code = 'a1'", true, "A1", "text in another case"},
        {"Code", QStringLiteral("O'Neil"), "Code = 'O''Neil'", true, "O'Neil", "text with a quote"},
        {"Code", QStringLiteral("zz"), "Code = 'zz'", true, nullptr, "text not there"},
        {"Qty", 7, "Qty = 7", true, "C3", "integer"},
        {"Qty", QStringLiteral("7"), "Qty = 7", true, "C3", "integer given as text"},
        {"Qty", qlonglong(7), "Qty = 7", true, "C3", "integer given as a long long"},
        {"Qty", 7.0, "Qty = 7", true, "C3", "integer given as a real"},
        {"Qty", -3, "Qty = -3", true, "O'Neil", "negative integer"},
        {"Qty", 8, "Qty = 8", true, nullptr, "integer not there"},
        {"Qty", QVariant(), "Qty = Null", true, "a10", "null"},
        {"Price", oneAndAHalf, "Price = 1.5", true, "A1", "money, the first of two"},
        {"Price", 20, "Price = 20", true, "b2", "money given as an integer"},
        {"Day", QDateTime(QDate(2023, 12, 31), QTime(23, 59)), nullptr, true, "O'Neil", "date and time"},
        {"Qty", QStringLiteral("abc"), nullptr, false, nullptr, "a value the field cannot take"},
    };
    auto rs = sample();
    for (const char* f : {"Code", "Qty", "Price", "Day"})
        rs->Fields(f).setProperties("Optimize", true);
    for (const Case& c : cases) {
        // Starts each lookup from the last row to show that the current position plays no part.
        // For price 1.5 the answer is A1, the first of two, although C3, the second, is current.
        rs->MoveLast();
        bool found = false;
        const bool handled = rs->FindIndexed(rs->Fields().indexOf(c.field), c.value, found);
        ASSERT_EQ(handled, c.handled) << c.what;
        // When the index does not take the value, nothing is promised about the position or the
        // found flag, so the remaining checks do not apply.
        if (!handled)
            continue;
        EXPECT_EQ(found, c.code != nullptr) << c.what;
        EXPECT_EQ(found ? rs->Fields("Code").Value().toString() : QString(), QString::fromUtf8(c.code ? c.code : "")) << c.what;
        EXPECT_EQ(rs->Eof(), !found) << c.what;
        if (c.criteria) {
            // The position is noted before Find moves the same recordset. A miss is written as
            // adPosEOF, so that both ways of searching can be compared in one number whether they
            // found a row or not.
            const int at = found ? rs->AbsolutePosition() : adPosEOF;
            rs->MoveFirst();
            rs->Find(QString::fromUtf8(c.criteria));
            EXPECT_EQ(rs->Eof() ? int(adPosEOF) : rs->AbsolutePosition(), at) << c.what;
        }
    }
    // Only the rows the view shows; a field without an index is left to Find.
    rs->setFilter("Qty > 0");
    // The flag starts as true, so the lookup has to write false itself. Row b2 is in the index but
    // its Qty of 0 fails the filter; the result is handled and not found, and a caller need not
    // search again.
    bool found = true;
    EXPECT_TRUE(rs->FindIndexed(rs->Fields().indexOf("Code"), QStringLiteral("b2"), found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->FindIndexed(rs->Fields().indexOf("Code"), QStringLiteral("c3"), found));
    EXPECT_TRUE(found);
    EXPECT_EQ(rs->Fields("Code").Value().toString(), "C3");
    // Switching the property off takes the index away. FindIndexed then returns false, which tells
    // the caller to fall back on Find.
    rs->Fields("Qty").setProperties("Optimize", false);
    EXPECT_FALSE(rs->FindIndexed(rs->Fields().indexOf("Qty"), 7, found));
}

TEST(RecordsetMemory, ClonesShareRowsNotViews)
{
    auto rs = sample();
    auto clone = rs->Clone();
    clone->setFilter("Qty > 0");
    clone->setSort("Code Desc");
    // "Qty > 0" leaves A1 and C3, and the descending sort turns them round. Filter, sort and
    // position belong to the view, so the original below still counts 5 rows and reports neither.
    EXPECT_EQ(codes(*clone), QStringList({"C3", "A1"}));
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Filter().toInt(), 0);
    EXPECT_TRUE(rs->Sort().isEmpty());
    // An edit through the clone is the original's row.
    clone->MoveFirst();
    // The first row of the clone is C3, which is the last row of the original. The same stored row
    // is thus reached from two different positions.
    clone->Fields("Code").setValue("C4");
    clone->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("Code").Value().toString(), "C4");
    // Rows added through one view reach the others; deleted ones leave them.
    clone->AddNew();
    clone->Fields("Code").setValue("N1");
    clone->Update();
    EXPECT_EQ(rs->RecordCount(), 6);
    rs->MoveFirst();
    rs->Delete();
    // The deleted row stays current until the next move. The count is 5 again: five rows, one
    // added through the clone, one deleted here.
    rs->MoveNext();
    EXPECT_EQ(rs->RecordCount(), 5);
    auto other = rs->Clone();
    EXPECT_EQ(other->RecordCount(), 5);
    // The view clone copies filter and sort; the source stays where it was.
    rs->setFilter("Qty <> Null");
    rs->setSort("Qty");
    rs->MoveLast();
    // Taken before the view is made and compared after the view has moved, so that neither the
    // copying nor the view's own moves may shift the source.
    const QVariant here = rs->Bookmark();
    auto view = CloneRecordsetView(*rs);
    EXPECT_EQ(view->Filter().toString(), "Qty <> Null");
    EXPECT_EQ(view->Sort(), "Qty");
    view->MoveFirst();
    EXPECT_EQ(rs->Bookmark(), here);
    // Runs last because codes() moves both recordsets to their ends.
    EXPECT_EQ(codes(*view), codes(*rs));
}

// Appended rows read as the same values added field by field would, are
// rows as read (nothing pending), reach views and indexes made before, and
// leave the position where it was.
TEST(RecordsetMemory, AppendedRowsReadAsRowsAddedFieldByField)
{
    auto added = sample();
    auto appended = products({});
    appended->Fields("Code").setProperties("Optimize", true);
    bool found = false;
    // The lookup is made for its side effect: it forces the index to be read while there are no
    // rows. Rows appended later can then be found only if AppendRow adds them to an index that
    // already exists.
    ASSERT_TRUE(appended->FindIndexed(0, QStringLiteral("C3"), found)); // the index built while empty
    // This view is filtered before any row arrives. It shows whether appended rows reach other
    // views and whether each view's own filter is applied to them.
    auto positive = appended->Clone();
    positive->setFilter("Qty > 0");
    ASSERT_EQ(positive->RecordCount(), 0);
    for (added->MoveFirst(); !added->Eof(); added->MoveNext()) {
        QVariantList row;
        for (int f = 0; f < added->Fields().Count(); ++f)
            row << added->Fields(f).Value();
        appended->AppendRow(row);
    }
    // Texts are coerced to the fields' kinds; fields left out are Null.
    appended->AppendRow({"T1", "12", "2.25"});
    added->AddNew();
    added->Fields("Code").setValue("T1");
    added->Fields("Qty").setValue("12");
    added->Fields("Price").setValue("2.25");
    added->Update();

    ASSERT_EQ(appended->RecordCount(), added->RecordCount());
    // The two recordsets are walked in step and only one is tested for its end. The ASSERT on
    // equal counts above is what makes this valid.
    for (added->MoveFirst(), appended->MoveFirst(); !added->Eof(); added->MoveNext(), appended->MoveNext())
        for (int f = 0; f < added->Fields().Count(); ++f) {
            SCOPED_TRACE(added->Fields("Code").Value().toString().toStdString() + " " + std::to_string(f));
            const QVariant a = added->Fields(f).Value(), b = appended->Fields(f).Value();
            // The types are compared as well as the values, since two QVariants of different
            // number types can compare equal.
            EXPECT_EQ(a.metaType(), b.metaType());
            EXPECT_EQ(a, b);
            // This is where the two ways differ: AppendRow leaves rows as read, while AddNew
            // leaves them new. The pending filter further down therefore shows none of the
            // appended rows.
            EXPECT_EQ(appended->Status(), adRecUnmodified);
        }
    // Of the quantities 5, 0, -3, Null, 7 and 12 three are above zero, so the view made while the
    // recordset was empty now shows three rows.
    EXPECT_EQ(codes(*positive), QStringList({"A1", "C3", "T1"}));
    ASSERT_TRUE(appended->FindIndexed(0, QStringLiteral("t1"), found));
    EXPECT_TRUE(found);
    EXPECT_EQ(appended->Fields("Qty").Value(), QVariant(12));
    appended->setFilter(int(adFilterPendingRecords));
    EXPECT_EQ(appended->RecordCount(), 0);
    appended->setFilter(int(adFilterNone));

    // The position stays on its row.
    appended->MoveFirst();
    appended->MoveNext();
    // Row 2 is current while a row is appended behind it. AddNew would make the new row current;
    // AppendRow must not. The count is the five sample rows plus T1 and T2.
    appended->AppendRow({"T2"});
    EXPECT_EQ(appended->Fields("Code").Value().toString(), "b2");
    EXPECT_EQ(appended->RecordCount(), 7);

    // A value the field cannot take raises and appends nothing.
    EXPECT_THROW(appended->AppendRow({"T3", "many"}), LdxError);
    EXPECT_EQ(appended->RecordCount(), 7);
    appended->MoveLast();
    EXPECT_EQ(appended->Fields("Code").Value().toString(), "T2");
}

TEST(RecordsetMemory, BookmarksWorkAcrossClones)
{
    auto rs = sample();
    rs->MoveNext();
    rs->MoveNext();
    // Two moves from the first row lead to O'Neil. The clone sorts by Code and so has this row at
    // another position, which shows that a bookmark names the row and not its place in a view.
    const QVariant mark = rs->Bookmark();
    auto clone = rs->Clone();
    clone->setSort("Code");
    clone->setBookmark(mark);
    EXPECT_EQ(clone->Fields("Code").Value().toString(), "O'Neil");
    EXPECT_EQ(clone->Bookmark(), mark);
    rs->MoveFirst();
    const QVariant first = rs->Bookmark();
    EXPECT_EQ(rs->CompareBookmarks(first, mark), adCompareLessThan);
    EXPECT_EQ(clone->CompareBookmarks(first, mark), adCompareLessThan); // "A1" < "O'Neil" sorted too
    EXPECT_EQ(rs->CompareBookmarks(mark, mark), adCompareEqual);
    // Self-assignment keeps the row; a filtered-out bookmark is refused.
    rs->setBookmark(rs->Bookmark());
    // The position is 1 because the recordset had been moved to its first row before the
    // self-assignment.
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    clone->setFilter("Code = 'b2'");
    // The row still exists in the shared store, but this view's filter shows b2 alone. Moving to a
    // hidden row raises instead of leaving the view on a row it does not show.
    EXPECT_THROW(clone->setBookmark(mark), LdxError);
}

// New rows deleted before they were sent, at the end of the rows, give their
// slots to the rows added next when no other view can reach them; an old
// bookmark of such a row never finds the row that took its slot.
TEST(RecordsetMemory, RowsThatLeftAtTheEndGiveTheirSlotsToNewRows)
{
    // Five loaded rows, then five rounds of three new ones. When slots are reused each round takes
    // the same three, giving 8 rows in the store; with a clone open nothing is reused and all 15
    // stay, giving 20.
    const struct {
        const char* name;
        bool cloneOpen;
        size_t storeRows; // rows the store holds at the end
    } cases[] = {
        {"the only view", false, 5 + 3},
        {"a clone open keeps them", true, 5 + 3 * 5},
    };
    for (const auto& c : cases) {
        auto rs = sample();
        // The five sample rows are accepted first so that they count as loaded. The rows added
        // below are then the only new ones, which the slot counts and the pending checks rely on.
        for (uint32_t r = 0; r < ado::RecordsetInternals::store(*rs).rowCount(); ++r)
            ado::RecordsetInternals::store(*rs).acceptRow(r);
        // The clone is held until the end of the case. Its mere existence, without being moved or
        // read, is what has to keep the slots from being reused.
        RecordsetPtr clone = c.cloneOpen ? rs->Clone() : nullptr;
        rs->MoveLast();
        const QVariant kept = rs->Bookmark();
        std::vector<QVariant> stale;
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 3; ++i) {
                rs->AddNew();
                rs->Fields("Code").setValue(QStringLiteral("N%1%2").arg(round).arg(i));
                rs->Fields("Qty").setValue(round);
                rs->Update();
                // One bookmark per round is kept, that of the round's first row. In the reuse case
                // a later round puts another row in that very slot.
                if (i == 0)
                    stale.push_back(rs->Bookmark());
            }
            if (round == 4)
                break;
            // The new rows removed from the last one, as a page rebuilds its lines.
            for (int i = 0; i < 3; ++i) {
                // MoveLast is needed before each deletion, as the row deleted in the last step
                // stays current. Going from the end also means that the slots freed are those at
                // the end of the store.
                rs->MoveLast();
                rs->Delete();
            }
        }
        // Five bookmarks were collected but only four rounds were deleted again. The fifth belongs
        // to N40, which still exists, so it would be wrong to expect an error for it.
        stale.pop_back(); // the last round's rows stay
        EXPECT_EQ(ado::RecordsetInternals::store(*rs).rowCount(), c.storeRows) << c.name;
        const QStringList expected = {"A1", "b2", "O'Neil", "a10", "C3", "N40", "N41", "N42"};
        EXPECT_EQ(codes(*rs), expected) << c.name;
        rs->setFilter("Qty = 4");
        EXPECT_EQ(codes(*rs), QStringList({"N40", "N41", "N42"})) << c.name;
        rs->setFilter(0);
        if (clone) {
            EXPECT_EQ(codes(*clone), expected) << c.name;
        }
        // Bookmarks: the loaded rows' still lead to them, the removed rows' to nothing.
        rs->setBookmark(kept);
        EXPECT_EQ(rs->Fields("Code").Value().toString(), "C3") << c.name;
        for (const QVariant& mark : stale) {
            // Without a clone the slot of such a bookmark now holds N40. The bookmark must be
            // recognised as belonging to the former row and raise, not lead to the new one.
            // Comparing it gives "not equal" instead of an order, since a row that is gone has no
            // place.
            EXPECT_THROW(rs->setBookmark(mark), LdxError) << c.name;
            EXPECT_EQ(rs->CompareBookmarks(mark, kept), adCompareNotEqual) << c.name;
        }
        rs->MoveLast();
        EXPECT_EQ(rs->CompareBookmarks(kept, rs->Bookmark()), adCompareLessThan) << c.name;
        // Only the last round's rows are pending.
        rs->setFilter(int(adFilterPendingRecords));
        EXPECT_EQ(codes(*rs), QStringList({"N40", "N41", "N42"})) << c.name;
        // Rows added and deleted before being sent leave nothing to send. Had they kept a flag,
        // the four deleted rounds would show up here in addition to the three rows that remain.
        EXPECT_EQ(ado::RecordsetInternals::store(*rs).flaggedRows().size(), 3u) << c.name;
    }
}

TEST(RecordsetMemory, PositionAndMoveComplete)
{
    auto rs = sample();
    std::vector<int> moves;
    // Connected after the sample has been built, so the moves made while filling it are not in the
    // list. Each reason is recorded in order and compared as one sequence at the end.
    QObject::connect(rs.get(), &Recordset::MoveComplete, [&](int reason) { moves.push_back(reason); });
    rs->MoveFirst();
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
    EXPECT_THROW(rs->Fields(0).Value(), LdxError);
    // One step before the first row is allowed and gives BOF; a second step raises. The failed
    // move must not send a signal either, as the expected list has a single adRsnMovePrevious.
    EXPECT_THROW(rs->MovePrevious(), LdxError);
    // Positions count from 1, so 5 is the last row, and the call works from BOF, where there is no
    // current row.
    rs->setAbsolutePosition(5);
    EXPECT_EQ(rs->Fields("Code").Value().toString(), "C3");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
    // Past the end counts as one place after the last row, here 6, so two back is 4.
    rs->Move(-2);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    rs->AddNew();
    rs->CancelUpdate();
    rs->MoveFirst();
    rs->setBookmark(rs->Bookmark());
    // setAbsolutePosition, Move and setBookmark all report the plain adRsnMove, even when the
    // bookmark is that of the current row. Cancelling the added row reports adRsnUndoAddNew, so a
    // listener can tell that the position changed for another reason.
    const std::vector<int> expected = {adRsnMoveFirst, adRsnMovePrevious, adRsnMove, adRsnMoveNext, adRsnMove,
                                       adRsnAddNew, adRsnUndoAddNew, adRsnMoveFirst, adRsnMove};
    EXPECT_EQ(moves, expected);
    // An empty recordset is at BOF and EOF at once.
    auto empty = products({});
    EXPECT_TRUE(empty->BOF());
    EXPECT_TRUE(empty->Eof());
    EXPECT_EQ(empty->RecordCount(), 0);
}

// BOFOrEOF answers as BOF() || Eof() in every place, a deleted current row
// (neither) and a closed recordset (an error) included.
TEST(RecordsetMemory, BOFOrEOFIsEitherEnd)
{
    struct Case {
        const char* what;
        // A function rather than a recordset, so that each case starts from fresh rows and a
        // deletion in one cannot affect the next.
        std::function<RecordsetPtr()> place;
    };
    const Case cases[] = {
        {"first row", [] { return sample(); }},
        {"before the first", [] { auto rs = sample(); rs->MovePrevious(); return rs; }},
        {"last row", [] { auto rs = sample(); rs->MoveLast(); return rs; }},
        {"past the last", [] { auto rs = sample(); rs->MoveLast(); rs->MoveNext(); return rs; }},
        {"deleted current row", [] { auto rs = sample(); rs->Delete(); return rs; }},
        {"deleted last row", [] { auto rs = sample(); rs->MoveLast(); rs->Delete(); return rs; }},
        {"empty", [] { return products({}); }},
        {"every row filtered out", [] { auto rs = sample(); rs->setFilter("Qty > 100"); return rs; }},
        {"another view deleted the row", [] {
             auto rs = sample();
             // The clone lives only for this statement. Its deletion remains in the shared rows,
             // so the view left behind stands on a row it did not delete itself.
             rs->Clone()->Delete();
             return rs;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsetPtr rs = c.place();
        // The expected answer is worked out from BOF() and Eof() rather than written into the
        // table, since the rule under test is that the combined call agrees with the two single
        // ones.
        const bool ends = rs->BOF() || rs->Eof();
        EXPECT_EQ(rs->BOFOrEOF(), ends);
    }
    Recordset closed;
    EXPECT_THROW(closed.BOFOrEOF(), LdxError);
}

TEST(RecordsetMemory, EditingModesAndCancel)
{
    auto rs = sample();
    // Accepting the rows makes their present values the originals. Without it each row would be
    // new and neither adRecUnmodified nor adRecModified could appear below.
    for (uint32_t r = 0; r < ado::RecordsetInternals::store(*rs).rowCount(); ++r)
        ado::RecordsetInternals::store(*rs).acceptRow(r);
    rs->MoveFirst();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    rs->Fields("Qty").setValue(50);
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    // Cancelling restores the value from before the edit and the status with it: Qty goes from 50
    // back to 5 and no trace of a change remains.
    rs->CancelUpdate();
    EXPECT_EQ(rs->Fields("Qty").Value().toInt(), 5);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    rs->Fields("Qty").setValue(51);
    rs->MoveNext(); // moving saves the edit
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields("Qty").Value().toInt(), 51);
    // The original value stays the one as accepted, 5, although the saved value is now 51.
    // CancelBatch near the end of the test returns to it.
    EXPECT_EQ(rs->Fields("Qty").OriginalValue().toInt(), 5);
    EXPECT_EQ(rs->Status(), adRecModified);
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    rs->Fields("Code").setValue("new");
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 5);
    // A new row deleted before it is sent is the deleted current row until the next move.
    rs->AddNew();
    rs->Fields("Code").setValue("gone");
    rs->Update();
    rs->Delete();
    // The row has both been new and been deleted, so the single flag is tested by mask. The count
    // does not include it even while it is still current.
    EXPECT_TRUE(rs->Status() & adRecDeleted);
    EXPECT_EQ(rs->RecordCount(), 5);
    // Deleting every row from the first, moving on after each.
    auto clone = rs->Clone();
    // A deleted row stays current, so MoveNext goes on to the next remaining row without leaving
    // one out, and the loop ends at Eof when none is left.
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext())
        clone->Delete();
    EXPECT_EQ(rs->RecordCount(), 0);
    // The deletions were made through the clone, yet cancelling here brings the rows back, because
    // pending changes belong to the shared store. The new row "gone" does not return, so the count
    // is 5, and Qty of the first row is 5 again and not the saved 51.
    rs->CancelBatch();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("Qty").Value().toInt(), 5);
    EXPECT_TRUE(RecordsetHasChanges(rs.get(), -1, false) == false);
    // A read-only recordset refuses changes.
    auto ro = rs->Clone(adLockReadOnly);
    ro->MoveFirst();
    EXPECT_THROW(ro->Fields("Qty").setValue(1), LdxError);
    EXPECT_THROW(ro->AddNew(), LdxError);
}

// Kept as bytes or in memory, the rows reopen with their pending changes.
TEST(RecordsetMemory, SaveAndReopenKeepsPendingChanges)
{
    // Both ways of keeping a recordset run through the same checks, so whatever one of them
    // preserves the other has to preserve too.
    struct Way {
        const char* name;
        std::function<void(Recordset&, Recordset&)> keepAndReopen;
    };
    const Way ways[] = {
        {"stream",
         [](Recordset& rs, Recordset& back) {
             QByteArray stream;
             rs.Save(stream);
             back.OpenStream(stream);
         }},
        {"copy", [](Recordset& rs, Recordset& back) { back.OpenCopy(rs.SaveCopy()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto rs = sample();
        // Only the first three rows are accepted; a10 and C3 stay new. Together with the edit of
        // A1 and the deletion of b2 this puts rows in all pending states into one saved recordset.
        for (uint32_t r = 0; r < 3; ++r)
            ado::RecordsetInternals::store(*rs).acceptRow(r);
        // The property is set before saving so that the reopened recordset can be asked for it
        // below.
        rs->Fields("Code").setProperties("Optimize", true);
        rs->MoveFirst();
        rs->Fields("Qty").setValue(8);
        rs->Update();
        rs->MoveNext();
        rs->Delete();
        Recordset back;
        way.keepAndReopen(*rs, back);
        // The deleted row is saved with the others but stays hidden after reopening, so 4 of the 5
        // rows are visible. The pending filter also gives 4, but a different set: it leaves out
        // the unmodified O'Neil and includes the deleted b2.
        EXPECT_EQ(back.RecordCount(), 4);
        back.MoveFirst();
        EXPECT_EQ(back.Fields("Qty").Value().toInt(), 8);
        EXPECT_EQ(back.Fields("Qty").OriginalValue().toInt(), 5);
        EXPECT_EQ(back.Status(), adRecModified);
        EXPECT_EQ(back.Fields("Price").Value().value<Money>(), Money::fromString(u"1.5"));
        EXPECT_EQ(back.Fields("Day").Value().toDateTime(), QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
        EXPECT_TRUE(back.Fields("Code").Properties("Optimize").toBool());
        back.setFilter(adFilterPendingRecords);
        EXPECT_EQ(back.RecordCount(), 4); // modified, deleted and the two new rows
        back.setFilter(0);
        back.MoveLast();
        EXPECT_EQ(back.Status() & adRecNew, adRecNew);
        EXPECT_TRUE(RecordsetHasChanges(&back, -1, false));
    }
    Recordset bad;
    // Neither bytes that are no saved recordset nor an empty copy may open as an empty recordset;
    // both have to raise.
    EXPECT_THROW(bad.OpenStream("junk"), LdxError);
    EXPECT_THROW(bad.OpenCopy({}), LdxError);
}

// Every kind of value comes back from the stream as it went in, in the
// current and the original values.
TEST(RecordsetMemory, SavedValuesOfEveryKindReopenUnchanged)
{
    struct Case {
        const char* name;
        int type;
        QVariant value;
    };
    // Empty text and Null are separate cases because they must not turn into each other. The time
    // carries 250 milliseconds to show that parts of a second survive, and the bytes are given
    // with their length because they begin with a zero, where a plain C string would end.
    const Case cases[] = {
        {"text", adVarChar, QStringLiteral("Bolt")},
        {"empty text", adVarChar, QString(QLatin1String(""))},
        {"text beyond ASCII", adVarWChar, QStringLiteral("Grüße € \U0001F600")},
        {"null", adVarChar, nullVariant()},
        {"integer", adInteger, -123456},
        {"big integer", adBigInt, qlonglong(-9000000000LL)},
        {"double", adDouble, -2.5e-7},
        {"amount", adNumeric, QVariant::fromValue(Money::fromString(u"-1234567.8912"))},
        {"yes", adBoolean, true},
        {"no", adBoolean, false},
        {"date", adDBDate, QDate(2027, 2, 28)},
        {"date and time", adDBTimeStamp, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 250))},
        {"bytes", adLongVarBinary, QByteArray("\x00\x01\xff", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = std::make_shared<Recordset>();
        rs->Fields().Append("V", c.type, 50);
        rs->Open();
        rs->AddNew();
        rs->Fields("V").setValue(c.value);
        rs->Update();
        // Accepts the first row only. The value then travels once in a row as read, where it is
        // also the original value, and once in a new row.
        ado::RecordsetInternals::store(*rs).acceptRow(0);
        rs->AddNew();
        rs->Fields("V").setValue(c.value);
        rs->Update();
        // The comparison is with the value as the field holds it, not with the one given, so that
        // a coercion by the field is not mistaken for a change made by the stream. The second row
        // is current here, but both rows were given the same value.
        const QVariant stored = rs->Fields("V").Value();
        QByteArray stream;
        rs->Save(stream);
        Recordset back;
        back.OpenStream(stream);
        ASSERT_EQ(back.RecordCount(), 2);
        back.MoveFirst();
        EXPECT_EQ(back.Fields("V").Value(), stored);
        EXPECT_EQ(back.Fields("V").Value().metaType(), stored.metaType());
        EXPECT_EQ(back.Fields("V").OriginalValue(), stored);
        EXPECT_EQ(back.Status(), adRecUnmodified);
        back.MoveNext();
        EXPECT_EQ(back.Fields("V").Value(), stored);
        EXPECT_EQ(back.Status() & adRecNew, adRecNew);
    }
}

TEST(RecordsetHelpers, ValueComparisonsAndConverters)
{
    // Null and an empty QVariant are two different things: each equals itself, but not the other.
    const QVariant null = nullVariant(), empty;
    struct Case { QVariant a, b; bool equal, matchNoCase; };
    // A number and a text are equal when the text is written as the number would be, so 5 equals
    // "5" but not "5.0". Null of a typed column equals any other Null, but never the zero or the
    // empty text of its type.
    const std::vector<Case> cases = {
        {null, null, true, true},
        {null, empty, false, false},
        {empty, empty, true, true},
        {5, "5", true, true},
        {5, "5.0", false, false},
        {"abc", "ABC", false, true},
        {QVariant::fromValue(Money::fromString(u"1.5")), "1.5", true, true},
        {2.5, 2.5, true, true},
        // Two values of one type.
        {"abc", "abc", true, true},
        {"abc", "abd", false, false},
        {QString(), QString(""), true, true},
        {7, 7, true, true},
        {7, -7, false, false},
        {qlonglong(1) << 40, qlonglong(1) << 40, true, true},
        {qlonglong(1) << 40, (qlonglong(1) << 40) + 1, false, false},
        {true, true, true, true},
        {true, false, false, false},
        {QVariant::fromValue(Money::fromString(u"1.5")), QVariant::fromValue(Money::fromString(u"1.5")), true, true},
        {QVariant::fromValue(Money::fromString(u"1.5")), QVariant::fromValue(Money::fromString(u"1.5001")), false, false},
        {QDate(2024, 1, 10), QDate(2024, 1, 10), true, true},
        {QDate(2024, 1, 10), QDate(2024, 1, 11), false, false},
        // A database Null of a typed column is Null, of its own type or not.
        {QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<int>()), true, true},
        {QVariant(QMetaType::fromType<int>()), 0, false, false},
        {0, QVariant(QMetaType::fromType<int>()), false, false},
        {QVariant(QMetaType::fromType<QString>()), QString(), false, false},
        {QVariant(QMetaType::fromType<int>()), null, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValuesEqual(c.a, c.b), c.equal) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
        // With its last argument true ValuesMatch must agree with ValuesEqual in each case. With
        // false it ignores letter case, which changes the answer for "abc" and "ABC" alone.
        EXPECT_EQ(ValuesMatch(c.a, c.b, true), c.equal);
        EXPECT_EQ(ValuesMatch(c.a, c.b, false), c.matchNoCase);
    }
    // A value and a copy of it: equal, but for a real that is no number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QVariant value;
        bool equal;
    } copies[] = {
        {"abc", true}, {QString(), true}, {QVariant(QMetaType::fromType<QString>()), true}, {7, true},
        {qlonglong(1) << 40, true}, {false, true}, {QVariant::fromValue(Money::fromString(u"1.5")), true},
        {QDateTime(QDate(2024, 1, 10), QTime(9, 0)), true}, {QDate(), true}, {null, true}, {empty, true},
        {2.5, true}, {nan, false},
    };
    for (const auto& c : copies) {
        const QVariant copy = c.value;
        EXPECT_EQ(ValuesEqual(c.value, copy), c.equal) << c.value.typeName();
        EXPECT_EQ(ValuesMatch(c.value, copy, false), c.equal) << c.value.typeName();
    }
    // The two families treat missing input differently: the ToCurrency functions turn Null into
    // zero, and BlankToCurrency does so for blank text too, while BlankToNullCurrency keeps it as
    // Null. Text that is neither blank nor a number raises instead of counting as zero.
    EXPECT_EQ(NullToCurrency(null), Money());
    EXPECT_EQ(NullToCurrency("12.34"), Money::fromString(u"12.34"));
    EXPECT_EQ(BlankToCurrency(QString("   ")), Money());
    EXPECT_EQ(BlankToCurrency(null), Money());
    EXPECT_TRUE(isNullValue(BlankToNullCurrency("  ")));
    EXPECT_EQ(BlankToNullCurrency(" 3.5 ").value<Money>(), Money::fromString(u"3.5"));
    EXPECT_THROW(NullToCurrency("abc"), LdxError);
    EXPECT_THROW(NullToLong("abc"), LdxError);
    EXPECT_EQ(NullToLong(null), 0);
    EXPECT_EQ(NullToString(null), "");
    EXPECT_EQ(NullToBoolean(true), 1);
    EXPECT_EQ(NullToBoolean(null), 0);
    EXPECT_TRUE(isNullValue(BlankToNull(" ")));
    // Blanks decide only whether the value becomes Null. A text with anything else in it is
    // returned unchanged, including the blanks around it.
    EXPECT_EQ(BlankToNull(" x ").toString(), " x ");
    EXPECT_EQ(SQLTimestamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "{ ts '2024-03-05 14:07:09' }");
    for (int t : {8, 129, 130, 200, 201, 202, 203})
        EXPECT_TRUE(IsStringFieldType(t)) << t;
    // 201 is a string type but not a short one, so a caller must choose the test that fits; 131 is
    // numeric and therefore no string.
    EXPECT_FALSE(IsShortStringFieldType(201));
    EXPECT_FALSE(IsStringFieldType(131));
    for (int t : {2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139})
        EXPECT_TRUE(IsNumericFieldType(t)) << t;
    EXPECT_FALSE(IsNumericFieldType(7));
}

// Whole numbers as texts and of every width read the same whichever way they
// are taken apart: halves to even, blanks around, signs, exponents, 10
// digits; past the range an overflow, no number a type mismatch.
TEST(RecordsetHelpers, NullToLongReadsEveryFormOfANumber)
{
    struct Case {
        QVariant value;
        int32_t expected;
        int32_t error; // 0: none
    };
    // Halves go to the even neighbour: 2.5 gives 2, 4.5 gives 4 and -3.5 gives -4. The smallest
    // value is written as -2147483647 - 1 because the literal 2147483648 does not fit an int. One
    // beyond either end is an Overflow, while blank text is a TypeMismatch and not zero.
    const Case cases[] = {
        {QStringLiteral("42"), 42, 0},
        {QStringLiteral(" \t42\n"), 42, 0},
        {QStringLiteral("-7"), -7, 0},
        {QStringLiteral("-0"), 0, 0},
        {QStringLiteral("007"), 7, 0},
        {QStringLiteral("+5"), 5, 0},
        {QStringLiteral("123456789"), 123456789, 0},
        {QStringLiteral("-999999999"), -999999999, 0},
        {QStringLiteral("2147483647"), 2147483647, 0},
        {QStringLiteral("-2147483648"), -2147483647 - 1, 0},
        {QStringLiteral("2147483648"), 0, LdxError::Overflow},
        {QStringLiteral("1e3"), 1000, 0},
        {QStringLiteral("2.5"), 2, 0},
        {QStringLiteral("-3.5"), -4, 0},
        {QStringLiteral("1 2"), 0, LdxError::TypeMismatch},
        {QStringLiteral("12-"), 0, LdxError::TypeMismatch},
        {QStringLiteral("-"), 0, LdxError::TypeMismatch},
        {QStringLiteral(""), 0, LdxError::TypeMismatch},
        {QStringLiteral("  "), 0, LdxError::TypeMismatch},
        {QVariant(int(-3)), -3, 0},
        {QVariant(qlonglong(2147483647)), 2147483647, 0},
        {QVariant(qlonglong(-2147483649LL)), 0, LdxError::Overflow},
        {QVariant(qlonglong(3000000000LL)), 0, LdxError::Overflow},
        {QVariant(true), 1, 0},
        {QVariant(4.5), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + c.value.metaType().name());
        if (c.error) {
            try {
                NullToLong(c.value);
                // Reached only when no error was raised. Without it, a conversion that wrongly
                // succeeds would pass unnoticed, as the check of the error number stands in the
                // catch block.
                ADD_FAILURE() << "no error";
            } catch (const LdxError& e) {
                EXPECT_EQ(e.number(), c.error);
            }
        } else {
            EXPECT_EQ(NullToLong(c.value), c.expected);
        }
    }
}

TEST(RecordsetHelpers, RecordsetHasChanges)
{
    auto rs = sample();
    for (uint32_t r = 0; r < ado::RecordsetInternals::store(*rs).rowCount(); ++r)
        ado::RecordsetInternals::store(*rs).acceptRow(r);
    EXPECT_FALSE(RecordsetHasChanges(rs.get(), -1, false));
    // Nothing is pending in the five rows, yet 4 as the second argument reports a change while -1
    // does not. So -1 leaves the number of rows out of the question, and a different count is a
    // change by itself.
    EXPECT_TRUE(RecordsetHasChanges(rs.get(), 4, false));
    EXPECT_FALSE(RecordsetHasChanges(nullptr, 3, false));
    rs->MoveLast();
    // The value is kept so that the edit can be undone by a second edit instead of a cancel.
    const QVariant code = rs->Fields("Code").Value();
    rs->Fields("Code").setValue("changed");
    rs->Update();
    EXPECT_TRUE(RecordsetHasChanges(rs.get(), -1, false));
    // The count of 5 agrees with the rows, and the only changed row is the last one, which true as
    // the third argument leaves out.
    EXPECT_FALSE(RecordsetHasChanges(rs.get(), 5, true)); // the last row is left out
    // Edited back to its original value: no change.
    rs->Fields("Code").setValue(code);
    rs->Update();
    // The row was saved twice, but its value is the original again. The answer therefore depends
    // on comparing values, not on whether the row was ever written.
    EXPECT_FALSE(RecordsetHasChanges(rs.get(), -1, false));
    // A change of an accepted row after its acceptance.
    rs->MoveFirst();
    rs->Fields("Qty").setValue(99);
    rs->Update();
    EXPECT_TRUE(RecordsetHasChanges(rs.get(), -1, false));
}

TEST(RecordsetShape, ParsesTheCacheShapeClauses)
{
    struct Case {
        const char* clause;
        QStringList items; // kind:name:chapter-or-expression
    };
    // Items are expected in the order of the clause, even when one refers to a chapter that is
    // defined after it, as with PickG. Commas and brackets inside an expression belong to it:
    // "IIf(ADJUSTMENT_TYPE_ID<900, 2, 1)" is one item and not three.
    const std::vector<Case> cases = {
        {" APPEND ANY(PickG.Pick_Group_Name) as PICK_GROUP_NAME, (chapPick_Groups RELATE Pick_Group_Id TO Pick_Group_Id) "
         "as PickG, ANY(ProdG.Product_Group_Name) as PRODUCT_GROUP_NAME, (chapProduct_Groups RELATE Product_Group_Id TO "
         "Product_Group_Id) as ProdG",
         {"any:PICK_GROUP_NAME:PickG", "relate:PickG:chapPick_Groups", "any:PRODUCT_GROUP_NAME:ProdG",
          "relate:ProdG:chapProduct_Groups"}},
        {" APPEND CALC(Revenue_Account) as Account_Name, CALC(Cost_Centre) as Cost_Centre_Title",
         {"calc:Account_Name:Revenue_Account", "calc:Cost_Centre_Title:Cost_Centre"}},
        {" APPEND CALC(IIf(ADJUSTMENT_TYPE_ID<900, 2, 1)) as Sort", {"calc:Sort:IIf(ADJUSTMENT_TYPE_ID<900, 2, 1)"}},
        {" APPEND ANY(CP.Country_Code) as Home_Country, CALC(IIf(Code=Home_Country, 1, IIf(Status=1, 2, 3))) as Sort, "
         "(chapControl RELATE Company TO Company) as CP",
         {"any:Home_Country:CP", "calc:Sort:IIf(Code=Home_Country, 1, IIf(Status=1, 2, 3))", "relate:CP:chapControl"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The command itself contains "{}" within a quoted text. The parser has to find the brace
        // that really closes the command, or the select text would be cut off after the first
        // quote.
        const ShapeSpec spec = parseShape(QStringLiteral("SHAPE {Select * From KVN.X Where A = '{}'} as chapKey")
                                          + QString::fromUtf8(c.clause));
        EXPECT_EQ(spec.select, "Select * From KVN.X Where A = '{}'");
        EXPECT_EQ(spec.chapterName, "chapKey");
        QStringList got;
        for (const ShapeItem& it : spec.items) {
            const char* kind = it.kind == ShapeItem::Any ? "any" : it.kind == ShapeItem::Relate ? "relate" : "calc";
            // Calc items carry an expression and the other two kinds a chapter, so the third part
            // is chosen by kind. The joined columns of a RELATE are not part of this text and are
            // not checked here.
            got << QStringLiteral("%1:%2:%3").arg(kind, it.name, it.kind == ShapeItem::Calc ? it.expression : it.chapter);
        }
        EXPECT_EQ(got, c.items) << c.clause;
    }
    // What each text lacks: the braces round the command, the word "as" before the name, a known
    // function, the TO part of the relation, and a chapter before the column in ANY.
    for (const char* bad : {"SHAPE Select 1", "SHAPE {Select 1} chapX", "SHAPE {Select 1} as chapX APPEND FOO(A) as B",
                            "SHAPE {Select 1} as chapX APPEND (chapY RELATE A) as Y", "SHAPE {Select 1} as chapX APPEND ANY(A) as B"})
        EXPECT_THROW(parseShape(QString::fromUtf8(bad)), LdxError) << bad;
}

// The text of a stored cell and the state of the rows, read without a
// QVariant: texts as read, Null as an empty text; no text for other kinds
// of columns or for an edited row; the version moves with every change.
TEST(RowStoreText, TextsAsReadAndTheVersionOfTheRows)
{
    RowStore s;
    s.addField({QStringLiteral("Name"), adVarWChar});
    s.addField({QStringLiteral("Qty"), adInteger});
    s.appendBaseRow({QStringLiteral("Ä text"), 42});
    s.appendBaseRow({nullVariant(), nullVariant()});
    s.appendBaseRow({QString(), 7});
    const struct {
        uint32_t row;
        int col;
        // No value means that the cell cannot be given as text and has to be read through value().
        // An empty text is an answer: it stands both for Null (row 1) and for a stored empty text
        // (row 2), so text() cannot tell these two apart.
        std::optional<QString> text;
    } cases[] = {
        {0, 0, QStringLiteral("Ä text")}, {1, 0, QString()}, {2, 0, QString()},
        {0, 1, std::nullopt},             {1, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.text(c.row, c.col), c.text) << c.row << "/" << c.col;

    const RowStore::Version before = s.version();
    // Asking for the version must not change it, otherwise a reader comparing versions would think
    // the rows had changed each time it looked.
    EXPECT_EQ(s.version(), before);
    s.setValue(2, 0, QStringLiteral("edited"));
    EXPECT_EQ(s.text(2, 0), std::nullopt); // the edit is read through value()
    EXPECT_EQ(s.value(2, 0).toString(), QStringLiteral("edited"));
    const RowStore::Version edited = s.version();
    EXPECT_NE(edited, before);
    // An appended row changes no existing cell, but a reader that keeps results for a version has
    // to notice it too.
    s.appendBaseRow({QStringLiteral("new"), 1});
    EXPECT_NE(s.version(), edited);
}

// A whole-number field takes every form of a number as the number of its
// own size: integers as they are, reals rounded, texts and amounts read.
TEST(RecordsetMemory, WholeNumberFieldsTakeNumbersOfTheirSize)
{
    // Points easily missed: a real of 2.5 becomes 3 here, while NullToLong gives 2 for the same
    // number. A long long beyond 32 bits keeps its low half, so 0x100000005 becomes 5 without an
    // error. A small integer field also holds its value as an int.
    const struct {
        const char* what;
        int type;
        QVariant given;
        int expectedType;
        qlonglong expected;
    } cases[] = {
        {"int into integer", adInteger, 42, QMetaType::Int, 42},
        {"int into big integer", adBigInt, -7, QMetaType::LongLong, -7},
        {"long long into integer", adInteger, qlonglong(123), QMetaType::Int, 123},
        {"long long into big integer", adBigInt, qlonglong(-9000000000LL), QMetaType::LongLong, -9000000000LL},
        {"long long past an integer", adInteger, qlonglong(0x100000005LL), QMetaType::Int, 5},
        {"real into integer", adInteger, 2.5, QMetaType::Int, 3},
        {"text into big integer", adBigInt, QStringLiteral(" 77 "), QMetaType::LongLong, 77},
        {"amount into integer", adSmallInt, QVariant::fromValue(Money::fromString(u"4.6")), QMetaType::Int, 5},
        {"unsigned into integer", adInteger, 9u, QMetaType::Int, 9},
    };
    for (const auto& c : cases) {
        auto rs = std::make_shared<Recordset>();
        rs->Fields().Append("N", c.type);
        rs->Open();
        rs->AddNew();
        rs->Fields("N").setValue(c.given);
        // Read before Update, so the coercion must already have taken place in setValue.
        const QVariant v = rs->Fields("N").Value();
        EXPECT_EQ(v.metaType().id(), c.expectedType) << c.what;
        EXPECT_EQ(v.toLongLong(), c.expected) << c.what;
    }
}

// The version of the rows changes with every write, also when the change
// log drops its oldest entries.
TEST(RowStoreText, TheVersionChangesWithEveryWritePastTheLogsLength)
{
    RowStore s;
    s.addField({QStringLiteral("Qty"), adInteger});
    s.appendBaseRow({1});
    // The version before the first write is included, so 10001 versions are compared and the first
    // write has to change it as well.
    std::vector<RowStore::Version> seen{s.version()};
    for (int i = 0; i < 10000; ++i) {
        s.setValue(0, 0, i);
        seen.push_back(s.version());
    }
    // Guards the purpose of the test: if the log were made long enough to hold all these writes,
    // the case of dropped entries would no longer be reached. The loop would then need more
    // rounds.
    EXPECT_FALSE(s.logHolds(0)) << "the log dropped entries";
    // Sorting by all four parts brings equal versions next to each other, so one pass finds a
    // repeat anywhere in the sequence and not just between neighbouring writes.
    std::sort(seen.begin(), seen.end(), [](const RowStore::Version& a, const RowStore::Version& b) {
        return std::tie(a.generation, a.logEpoch, a.logSize, a.rows) < std::tie(b.generation, b.logEpoch, b.logSize, b.rows);
    });
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "no two writes leave the same version";
}

// Fields set at once find their names as fields added one by one would,
// whether they are all of another store's, its first ones or others.
TEST(RowStoreCopy, FieldsSetAtOnceFindTheirNames)
{
    struct Case {
        QStringList other, fields;
    };
    // The fourth case is the subtle one: the other store has both "Code" and "code", and the later
    // one wins there, giving index 2. The fields set are only its first two, so here the name must
    // give 0. Taking over the other store's lookup unchanged would point past the end.
    const Case cases[] = {
        {{"Code", "Qty", "Ä"}, {"Code", "Qty", "Ä"}},
        {{"Code", "Qty", "Chap"}, {"Code", "Qty"}},
        {{"Code", "Qty", "Chap"}, {"Code", "Chap"}},
        {{"Code", "Qty", "code"}, {"Code", "Qty"}},
        {{}, {"Code", "QTY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.other.join(',') + " -> " + c.fields.join(',')).toStdString());
        RowStore other;
        for (const QString& name : c.other)
            other.addField({name, adVarWChar});
        std::vector<FieldInfo> infos;
        for (const QString& name : c.fields)
            infos.push_back({name, adVarWChar});
        RowStore set, added;
        // The other store is passed along with the fields, but the result may not depend on it.
        // The store filled one field at a time is the measure for each lookup.
        set.setFields(infos, &other);
        for (const FieldInfo& f : infos)
            added.addField(f);
        ASSERT_EQ(set.fieldCount(), int(c.fields.size()));
        // Names of the other store that were not set, and one that neither has, are asked for as
        // well, so that a name taken over by mistake is noticed.
        for (const QString& name : c.other + c.fields + QStringList{"none"})
            for (const QString& spelled : {name, name.toUpper(), name.toLower()})
                EXPECT_EQ(set.fieldIndex(spelled), added.fieldIndex(spelled)) << spelled.toStdString();
        // The other store keeps every name.
        for (const QString& name : c.other) {
            // Works out the expected index by going through the names: when several differ only in
            // case, the last one counts.
            int last = -1;
            for (int i = 0; i < c.other.size(); ++i)
                if (c.other[i].compare(name, Qt::CaseInsensitive) == 0)
                    last = i;
            EXPECT_EQ(other.fieldIndex(name), last) << name.toStdString();
        }
    }
}

// A copied column shares its cells until one of the two is written to:
// each then keeps its own values, for every kind of cell.
TEST(RowStoreCopy, ACopiedColumnKeepsItsOwnValues)
{
    // Each entry holds the type, a value both columns share, and the values appended to the copy
    // and to the source after copying.
    const std::vector<std::tuple<int, QVariant, QVariant, QVariant>> kinds = {
        {adVarWChar, QStringLiteral("first"), QStringLiteral("copy"), QStringLiteral("source")},
        {adInteger, 1, 2, 3},
        {adDouble, 1.5, 2.5, 3.5},
        {adCurrency, QVariant::fromValue(Money::fromInt(1)), QVariant::fromValue(Money::fromInt(2)), QVariant::fromValue(Money::fromInt(3))},
        {adDBTimeStamp, QDateTime(QDate(2026, 1, 1), QTime(1, 0)), QDateTime(QDate(2026, 1, 2), QTime(2, 0)),
         QDateTime(QDate(2026, 1, 3), QTime(3, 0))},
        {adVariant, QByteArray("a"), QByteArray("b"), QByteArray("c")},
    };
    for (const auto& [type, first, forCopy, forSource] : kinds) {
        SCOPED_TRACE(type);
        Column source(cellKindForType(type));
        source.append(first);
        source.appendNull();
        Column copy = source;
        // Both columns now append at index 2. If they still wrote to the same cells, the second
        // append would overwrite the first, so the two values differ and both are read back.
        copy.append(forCopy);
        source.append(forSource);
        EXPECT_EQ(copy.get(0, type), first);
        EXPECT_TRUE(copy.isNull(1));
        EXPECT_EQ(copy.get(2, type), forCopy);
        EXPECT_EQ(source.get(0, type), first);
        EXPECT_EQ(source.get(2, type), forSource);
        Column cut = source;
        // Truncating and shrinking the copy may drop only its own view of the cells. The source is
        // shrunk while the copy still exists, and its third value has to survive both.
        cut.truncate(1);
        cut.shrink();
        source.shrink();
        EXPECT_EQ(source.get(2, type), forSource);
        EXPECT_EQ(cut.get(0, type), first);
        // The shortened copy writes to index 1, where the source holds Null. The last check makes
        // sure that the Null is still there.
        cut.append(forCopy);
        EXPECT_EQ(cut.get(1, type), forCopy);
        EXPECT_TRUE(source.isNull(1));
    }
}

// Rows copied from another store read as the source's rows: cells of every
// kind as read, Null, an edited row's current values, a column of another
// kind, the columns in another order and a column without a source.
TEST(RowStoreCopy, RowsCopiedFromAnotherStoreReadAsTheSource)
{
    const std::vector<int> types = {adVarWChar, adInteger, adBigInt, adDouble, adCurrency,
                                    adBoolean,  adDBDate,  adDBTimeStamp, adVariant};
    RowStore from;
    for (size_t i = 0; i < types.size(); ++i)
        from.addField({QStringLiteral("F%1").arg(i), types[i]});
    const QDateTime at(QDate(2026, 3, 1), QTime(13, 45, 30, 250));
    from.appendBaseRow({QStringLiteral("Ä text"), 42, qlonglong(1) << 40, 2.5, QVariant::fromValue(Money::fromString(u"12.3456")),
                        true, QDate(2026, 2, 28), at, QByteArray("raw")});
    from.appendBaseRow(std::vector<QVariant>(types.size(), nullVariant()));
    // The variant column holds bytes in the first row and an integer in this one, so its cells
    // differ in kind from row to row.
    from.appendBaseRow({QString(), -1, 0, -0.125, QVariant::fromValue(Money::fromInt(0)), false, QDate(1900, 1, 1),
                        QDateTime(QDate(1999, 12, 31), QTime(23, 59)), 7});

    // Target: the fields backwards, F1 (integer) kept as text, one extra column.
    std::vector<int> columns;
    std::vector<FieldInfo> fields;
    // columns[c] names the source field for target column c. With nine source fields F8 lands in
    // column 0, F1 in 7 and F0 in 8; the extra column 9 has -1, meaning no source.
    for (int i = int(types.size()) - 1; i >= 0; --i) {
        fields.push_back({QStringLiteral("F%1").arg(i), i == 1 ? adVarWChar : types[size_t(i)]});
        columns.push_back(i);
    }
    fields.push_back({QStringLiteral("Extra"), adInteger});
    columns.push_back(-1);
    // Every row as read into an empty store (whole columns), rows as read
    // after a row of the target (cell by cell), in another order, and after
    // the last row's edit with it among them.
    struct Case {
        std::vector<uint32_t> rows;
        bool leadingRow;
        bool edited;
    };
    const Case cases[] = {{{0, 1, 2}, false, false}, {{0, 1}, true, false}, {{1, 0, 1}, false, false},
                          {{0, 1, 2}, false, true},  {{2, 0, 1}, true, true},   {{}, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows.size() << " rows, first " << (k.rows.empty() ? -1 : int(k.rows[0]))
                                        << (k.leadingRow ? " after a row" : "") << (k.edited ? " edited" : ""));
        // The source is shared by the cases and stays edited once this has run. The cases that
        // need it unedited must therefore stand first in the table, and the status check keeps the
        // edit from being made twice.
        if (k.edited && from.status(2) == RecUnmodified) {
            from.setValue(2, 0, QStringLiteral("edited"));
            from.setValue(2, 1, 99);
        }
        RowStore to;
        for (const FieldInfo& f : fields)
            to.addField(f);
        const uint32_t lead = k.leadingRow ? 1 : 0;
        // The row gives one value for ten columns and the rest become Null. It shifts the copied
        // rows by one, so row numbers of source and target no longer agree, which lead accounts
        // for below.
        if (k.leadingRow)
            to.appendBaseRow({QStringLiteral("kept")});
        to.appendBaseRowsFrom(from, k.rows, columns);
        ASSERT_EQ(to.rowCount(), k.rows.size() + lead);
        if (k.leadingRow) {
            EXPECT_EQ(to.value(0, 0).toString(), QStringLiteral("kept"));
        }
        for (uint32_t r = 0; r < k.rows.size(); ++r) {
            // Stops before the last column, which has no source and is checked on its own after
            // the loop.
            for (size_t c = 0; c + 1 < columns.size(); ++c) {
                SCOPED_TRACE(testing::Message() << "row " << r << " field F" << columns[c]);
                const QVariant want = from.value(k.rows[r], columns[c]), got = to.value(r + lead, int(c));
                EXPECT_EQ(isNullValue(got), isNullValue(want));
                // F1 is an integer in the source and text in the target, so 42 is compared as
                // "42". The check for Null above is needed because a Null would also compare equal
                // to an empty text here.
                if (columns[c] == 1)
                    EXPECT_EQ(got.toString(), want.toString());
                else
                    EXPECT_EQ(got, want);
            }
            EXPECT_TRUE(isNullValue(to.value(r + lead, int(columns.size()) - 1)));
            // The edited source row arrives as a row as read: its current values become the base
            // values of the target and the pending state is not copied.
            EXPECT_EQ(to.status(r + lead), uint32_t(RecUnmodified));
            EXPECT_EQ(to.row(r + lead).base(), r + lead);
            if (k.rows[r] == 2 && k.edited) {
                // This index is 8, the target column of F0, whose text was edited. It pins down
                // that the edit was copied and not the value beneath it.
                EXPECT_EQ(to.value(r + lead, int(types.size()) - 1).toString(), QStringLiteral("edited"));
            }
        }
        // The copy is its own: a row added to it leaves the source as it was.
        to.appendBaseRow({QStringLiteral("added")});
        // The source must still have its three rows although the target has grown, which would
        // fail if the copied columns went on sharing cells after a write.
        EXPECT_EQ(from.baseRows(), 3u);
        EXPECT_EQ(from.value(0, 0).toString(), QStringLiteral("Ä text"));
    }
}
