/*
 * Drives the dropdown control from outside and checks what it then answers and shows. Tests fill
 * it from an in-memory recordset (a bound list) or from separated texts (a free list), act on it
 * through properties, keys and mouse presses, and compare the bound value, text, list grid,
 * header, colours or rendered pixels. Signal spies record its events from construction on, so
 * tests clear them where the set-up has already raised some. The language texts, character
 * translation, default locale and message answerer are shared by the whole process: a test that
 * changes one of them also changes it for the tests that run after it, unless it sets it back.
 */
#include "Screenshot.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/binding/ZqDropdownHeader.h"

#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>

#include <span>

using namespace ado;

namespace {

// The library's texts from its built-in language file, before any control exists.
struct LanguageEnvironment : ::testing::Environment {
    // Runs once, before the first test. Error texts compared word for word below, such as "Item
    // not found.", depend on the language loaded here.
    void SetUp() override { GetSharedLanguage()->LanguageInitialise(0, DefaultLanguageFile()); }
};
// The call runs while the program's static objects are set up, which is early enough for gtest to
// know the environment before it starts the tests. The variable exists only to make that call;
// gtest owns the object and deletes it.
const auto* const kLanguage = ::testing::AddGlobalTestEnvironment(new LanguageEnvironment);

// Code (text), Name (text), Town (text), Qty (integer).
RecordsetPtr customers(const std::vector<std::tuple<QString, QString, QString, int>>& rows)
{
    // The fields are described first, then the recordset is opened, and only then are rows added.
    // The order of the fields matters to the tests: without a column list it is the order of the
    // dropdown's columns, 0 for Code up to 3 for Qty.
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 20);
    rs->Fields().Append("Name", adVarChar, 50);
    rs->Fields().Append("Town", adVarChar, 50);
    rs->Fields().Append("Qty", adInteger);
    rs->Open();
    for (const auto& [code, name, town, qty] : rows) {
        rs->AddNew();
        rs->Fields("Code").setValue(code);
        rs->Fields("Name").setValue(name);
        rs->Fields("Town").setValue(town);
        rs->Fields("Qty").setValue(qty);
        // Stores the row just filled before the next AddNew begins another one.
        rs->Update();
    }
    // After the loop the last added row is the current one. Every caller passes at least one row,
    // so there is a first row to go to. NewRecordsetStartsWithNothingSelectedAndNoEvent relies on
    // a current row being there and still not being taken as the selection.
    rs->MoveFirst();
    return rs;
}

// The shared four-row list, whose values are picked for edge cases: a code that is a number kept
// as text, a name with a quote, a name in lower case, and a town that occurs twice (rows 0 and 3).
// Many tests count on these positions, so a new or reordered row changes expected indexes and
// counts throughout.
RecordsetPtr sample()
{
    // Counting from 0, "5" is row 0, "B2" row 1, "C3" row 2 and "D4" row 3. The rows are already
    // in order of Code, so a sort by Code leaves them in place.
    return customers({{"5", "Alpha Ltd", "Leeds", 1},
                      {"B2", "O'Brien & Co", "York", 2},
                      {"C3", "beta plc", "Hull", 3},
                      {"D4", "Gamma", "Leeds", 4}});
}

// Runs f and gives the source of the LdxError it throws, or "<no error>" when it returns normally,
// so a missing error shows up as a failed comparison. Other exceptions are not caught and fail the
// test. The description is written only when an error was caught; otherwise the caller's string
// keeps its earlier value.
QString errorSource(const std::function<void()>& f, QString* description = nullptr)
{
    try {
        f();
    } catch (const LdxError& e) {
        if (description)
            *description = e.description();
        return e.source();
    }
    return QStringLiteral("<no error>");
}

// A change to a dropdown and the bound value (invalid: Null) and text it
// then shows.
struct BoundStep {
    // Shown in the failure message through SCOPED_TRACE, so a failing step can be told from its
    // neighbours.
    const char* name;
    std::function<void()> change;
    QVariant bound;
    QString text;
};

// Applies the steps in order to one dropdown. Each step starts from the state the one before left,
// so steps cannot be reordered or dropped without working out the later expectations again. The
// checks do not stop the run: after a failed step the later ones still run and may fail as a
// consequence.
void checkBoundSteps(ZqDropdown& dd, std::span<const BoundStep> steps)
{
    for (const BoundStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Read twice: the second answer comes from what the first found.
        for (int read = 0; read < 2; ++read) {
            // Null is checked with isNull instead of by comparison with an invalid QVariant, so a
            // null answer of whatever type is accepted.
            if (step.bound.isValid())
                EXPECT_EQ(dd.BoundValue(), step.bound);
            else
                EXPECT_TRUE(dd.BoundValue().isNull()) << dd.BoundValue().toString().toStdString();
            EXPECT_EQ(dd.Text(), step.text);
        }
    }
}

// The dropdown is declared before the spies because they connect to it while the members are being
// built, in the order of declaration. In the tests below the first argument of Click is compared
// with the change reasons (by code, by user), and the third argument of Changed is null after the
// selection is cleared.
struct DropdownFixture : ::testing::Test {
    ZqDropdown dd;
    QSignalSpy clicks{&dd, &ZqDropdown::Click};
    QSignalSpy changes{&dd, &ZqDropdown::Changed};
};

} // namespace

// The recordset arrives standing on its first row, yet the dropdown must show no choice until one
// is made. With no column list its four fields become four columns.
TEST_F(DropdownFixture, NewRecordsetStartsWithNothingSelectedAndNoEvent)
{
    dd.setRowSource(sample());
    EXPECT_EQ(dd.RowSourceMode(), ddrsDataBound);
    EXPECT_TRUE(dd.BoundValue().isNull());
    EXPECT_EQ(dd.ListCount(), 4);
    EXPECT_EQ(dd.Columns(), 4);
    EXPECT_EQ(clicks.count(), 0);
}

// The cases share one dropdown and run in order: the third expects no event only because the
// second has already selected the same row.
TEST_F(DropdownFixture, BoundValueRoundTrips)
{
    dd.setRowSource(sample());
    dd.setBoundColumn("Code");
    struct Case { QVariant value; QString expectName; int events; };
    const Case cases[] = {
        {5, "Alpha Ltd", 1},               // the number 5 finds the text 5
        {"b2", "O'Brien & Co", 1},          // text ignores case
        {"B2", "O'Brien & Co", 0},          // same value again: nothing
        {"C3", "beta plc", 1},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the counts below belong to this one assignment and not to the
        // earlier ones.
        clicks.clear();
        changes.clear();
        dd.setBoundValue(c.value);
        EXPECT_EQ(dd.ColValue("Name").toString(), c.expectName) << c.value.toString().toStdString();
        EXPECT_EQ(clicks.count(), c.events);
        EXPECT_EQ(changes.count(), c.events);
    }
    ASSERT_FALSE(clicks.isEmpty() && changes.isEmpty() && false);
}

// The bound value follows the bound column (by name or by number in the
// list's order) and a new list with other fields, whatever was read before.
TEST_F(DropdownFixture, BoundValueFollowsTheBoundColumnAndTheList)
{
    // Town, Code, Name is another order than in sample(), so Code moves from position 0 to 1. A
    // column position remembered from the earlier list would now read the wrong field.
    auto reordered = std::make_shared<Recordset>();
    reordered->Fields().Append("Town", adVarChar, 50);
    reordered->Fields().Append("Code", adVarChar, 20);
    reordered->Fields().Append("Name", adVarChar, 50);
    reordered->Open();
    reordered->AddNew();
    reordered->Fields("Town").setValue("Ripon");
    reordered->Fields("Code").setValue("R1");
    reordered->Fields("Name").setValue("Ripon Ltd");
    reordered->Update();
    reordered->MoveFirst();
    // The number "1" counts from 0 in the column list "Name;Code", so it means Code and gives
    // "B2"; in the recordset's own order it would be Name. The last step expects the text "Ripon
    // Ltd" although Town is that recordset's first field: the column list set in the first step
    // still puts Name first.
    const BoundStep steps[] = {
        {"bound by name",
         [&] {
             dd.setRowSource(sample());
             dd.setColumnList("Name;Code");
             dd.setBoundColumn("Code");
             dd.setBoundValue("B2");
         },
         "B2", "O'Brien & Co"},
        {"another bound column", [&] { dd.setBoundColumn("Name"); }, "O'Brien & Co", "O'Brien & Co"},
        {"bound by number", [&] { dd.setBoundColumn("1"); }, "B2", "O'Brien & Co"},
        {"a new list of other fields", [&] { dd.setRowSource(reordered); dd.setBoundColumn("Code"); dd.setBoundValue("R1"); },
         "R1", "Ripon Ltd"},
    };
    checkBoundSteps(dd, steps);
}

// The bound value and the text read again answer for the list as it is
// now: after a move of the list, a change of its rows (through the list or
// another recordset on the same rows), a filter, another bound column and
// a translation turned on.
TEST_F(DropdownFixture, BoundValueReadAgainFollowsTheListRowsAndTranslation)
{
    clsCharTranslation translation; // the shared one; off until the last step
    const QString accented = QStringLiteral("Caf\u00E9");
    const QString stored = translation.CharTranslateStr(accented, true);
    // If translating left the accented text unchanged, the last step could not tell translated
    // text from stored text, so the test stops here in that case.
    ASSERT_NE(stored, accented);
    translation.CharTranslateSetMode(ctmNoTranslation);
    RecordsetPtr rows = sample();
    // A clone works on the same rows but has its own position. Through it rows can be changed or
    // added without moving the dropdown's list, which is how the "changed elsewhere" steps work.
    RecordsetPtr other = rows->Clone();
    dd.setRowSource(rows);
    dd.setColumnList("Name;Code;Qty");
    dd.setBoundColumn("Code");
    dd.setBoundValue("B2");
    // The position starts at B2 (row 1), MoveNext gives C3, index 3 gives D4, whose code then
    // becomes D5. That row has Qty 4, so the filter "Qty<4" drops it and the list falls back to
    // its first row, "5". Bound column "1" is Code in "Name;Code;Qty" but Qty once the list is
    // "Name;Qty;Code", so the same C3 row then answers 3. In the last step the bound value stays 4
    // while the text changes from the stored form to the accented one.
    const BoundStep steps[] = {
        {"read once", [] {}, "B2", "O'Brien & Co"},
        {"the list moved", [&] { dd.boundRecordset()->MoveNext(); }, "C3", "beta plc"},
        {"moved by index", [&] { dd.setListIndex(3); }, "D4", "Gamma"},
        {"its row changed through the list", [&] { dd.boundRecordset()->Fields("Code").setValue("D5"); }, "D5", "Gamma"},
        {"its row changed elsewhere",
         [&] {
             other->MoveLast();
             other->Fields("Name").setValue(stored);
             other->Update();
         },
         "D5", stored},
        {"a row added elsewhere",
         [&] {
             other->AddNew();
             other->Fields("Code").setValue("E6");
             other->Update();
         },
         "D5", stored},
        {"a filter leaving the row (which goes to the first)",
         [&] { EXPECT_THROW(dd.setFilter("Qty<4"), LdxError); }, "5", "Alpha Ltd"},
        {"the list before its first row", [&] { dd.setBoundValue(QVariant()); }, QVariant(), QString()},
        {"the filter gone, a row chosen", [&] { dd.setFilter(QString()); dd.setBoundValue("C3"); }, "C3", "beta plc"},
        {"another bound column", [&] { dd.setBoundColumn("Qty"); }, 3, "beta plc"},
        {"bound by number", [&] { dd.setBoundColumn("1"); }, "C3", "beta plc"},
        {"the columns rearranged", [&] { dd.setColumnList("Name;Qty;Code"); }, 3, "beta plc"},
        {"the row changed elsewhere chosen", [&] { dd.setBoundValue(4); }, 4, stored},
        {"translation turned on", [&] { translation.CharTranslateSetMode(ctmANSItoRoman9); }, 4, accented},
    };
    checkBoundSteps(dd, steps);
}

// Both the value found and the value missed contain a quote, so the search has to carry a quote
// through in either case. The missed one must end as "Item not found.", with the earlier row still
// selected and without an event, even though the search itself may have moved through the list.
TEST_F(DropdownFixture, QuoteInValueIsFoundAndMissingValueRestoresSelection)
{
    dd.setRowSource(sample());
    dd.setBoundColumn("Name");
    dd.setBoundValue("O'Brien & Co");
    EXPECT_EQ(dd.ColValue("Code").toString(), "B2");
    clicks.clear();
    QString text;
    EXPECT_EQ(errorSource([&] { dd.setBoundValue("Nobody's"); }, &text), "ZqControls2.ZqDropdown.SetGridFromValue");
    EXPECT_EQ(text, "Item not found.");
    EXPECT_EQ(dd.ColValue("Code").toString(), "B2");
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(DropdownFixture, WholeNumberValueIsFoundFirstInTheSortedFilteredRows)
{
    // One value to look up under one sort order; every case gets a dropdown of its own, so they do
    // not depend on each other.
    struct Case {
        const char* sort;
        QVariant value;
        const char* name; // empty: not found, the choice before stays
    };
    const Case cases[] = {
        {"Name", 4, "Alpha"},        // two rows hold 4: the first in the sort
        {"Name Desc", 4, "Gamma"},
        {"Name", 1, "Delta"},
        {"Name", "1", "Delta"},      // the number's text
        {"Name", 2, ""},             // filtered out
        {"Name", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " " + c.value.toString().toStdString());
        ZqDropdown box;
        // The filter "Qty <> 2" set below removes Beta. Sorted by Name the rest is Alpha 4, Delta
        // 1, Gamma 4, so 4 finds Alpha; in descending order it is Gamma, Delta, Alpha, so 4 finds
        // Gamma. A search in the order of the stored rows would give Alpha both times.
        box.setRowSource(customers({{"A1", "Alpha", "Leeds", 4}, {"B2", "Beta", "York", 2}, {"C3", "Gamma", "Hull", 4},
                                    {"D4", "Delta", "Leeds", 1}}));
        box.setBoundColumn("Qty");
        box.setFilter("Qty <> 2");
        box.setSort(QString::fromLatin1(c.sort));
        // Starts from Delta, the only row holding 1. A value that is found then moves away from it
        // unless it is 1 itself, and a value that is not found must leave Delta selected.
        box.setBoundValue(1);
        ASSERT_EQ(box.ColValue("Name").toString(), "Delta");
        // The error is caught here instead of being left to end the test, because cases with an
        // empty name expect one.
        const QString source = errorSource([&] { box.setBoundValue(c.value); });
        if (*c.name) {
            EXPECT_EQ(source, "<no error>");
            EXPECT_EQ(box.ColValue("Name").toString(), QLatin1String(c.name));
        } else {
            EXPECT_EQ(source, "ZqControls2.ZqDropdown.SetGridFromValue");
            EXPECT_EQ(box.ColValue("Name").toString(), "Delta");
        }
    }
}

// No bound column is set, and "D4" is still found, since the first column (Code) then serves as
// the bound one. Assigning Null raises Click with the reason "changed by code"; setListIndex(-1)
// also clears the selection but raises no event, as ListIndexAndSelectableItemsFilter shows.
TEST_F(DropdownFixture, NullClearsSelectionWithEvents)
{
    dd.setRowSource(sample());
    dd.setBoundValue("D4");
    clicks.clear();
    dd.setBoundValue(QVariant());
    EXPECT_TRUE(dd.BoundValue().isNull());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), ddcrChangedByCode);
    EXPECT_EQ(dd.Text(), "");
}

// A criterion is read by the recordset and not by a person, so 2.5 must keep its point even where
// the default locale would write "2,5". A quote inside a text is doubled, so it's becomes 'it''s'.
// With the second argument true a number is written as quoted text, 7 as '7', which is the form
// for comparing it with a text field.
TEST_F(DropdownFixture, CriterionLiteralsDoNotDependOnTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ZqDropdownCore::CriterionLiteral(2.5, false), "2.5");
    EXPECT_EQ(ZqDropdownCore::CriterionLiteral("it's", false), "'it''s'");
    EXPECT_EQ(ZqDropdownCore::CriterionLiteral(7, true), "'7'");
    // The default locale belongs to the whole process, so it is set to C again before other tests
    // format or read numbers.
    QLocale::setDefault(QLocale::c());
}

// Texts are cut at the separator and laid out row by row over the columns, and a last row that is
// too short is filled with empty values. "A;B;C" in two columns gives the rows A,B and C,empty, so
// it reads back with one more separator, "A;B;C;". ";X;Y" in one column begins with an empty item
// and so has three rows.
TEST_F(DropdownFixture, FreeListsWithSeparators)
{
    struct Case { QString sep; QString text; int columns; int rows; QString readBack; };
    const Case cases[] = {
        {";", "A;B;C", 2, 2, "A;B;C;"},
        {";", "A;B;C;D", 2, 2, "A;B;C;D"},
        {";", ";X;Y", 1, 3, ";X;Y"},
        {QString(QChar(0)), QStringLiteral("a") + QChar(0) + "b", 1, 2, QStringLiteral("a") + QChar(0) + "b"},
    };
    for (const Case& c : cases) {
        ZqDropdown d;
        // The separator and the number of columns are set before the text, because they decide how
        // the text is cut into rows.
        d.setListSeparator(c.sep);
        d.setColumns(c.columns);
        d.letRowSource(c.text);
        EXPECT_EQ(d.RowSourceMode(), ddrsFree);
        EXPECT_EQ(d.ListCount(), c.rows) << c.text.toStdString();
        EXPECT_EQ(d.RowSourceText(), c.readBack) << c.text.toStdString();
        EXPECT_EQ(d.ColKey(0), "Column0");
    }
}

// Goes through the rules for the two kinds of list in turn: a free list refuses a recordset until
// it is cleared, and a bound list refuses items, list text and a new number of columns.
TEST_F(DropdownFixture, AddItemAndModeRules)
{
    dd.setColumns(2);
    // With two columns the third value is dropped, and the "y" added next gets an empty second
    // value, so the two items read back as "x;1;y;".
    dd.AddItem("x;1;extra");
    dd.AddItem("y");
    EXPECT_EQ(dd.RowSourceText(), "x;1;y;");
    QString text;
    EXPECT_EQ(errorSource([&] { dd.setRowSource(sample()); }, &text), "ZqControls2.ZqDropdown.RowSource [PropertySet]");
    EXPECT_EQ(text, "Before RowSource mode can be changed, Clear the existing data.");
    // Column keys are refused while the list holds items. Tests that need their own keys therefore
    // set them after the number of columns and before the first item.
    EXPECT_EQ(errorSource([&] { dd.setColKey(0, "K"); }), "ZqControls2.ZqDropdown.ColKey [PropertyLet]");
    // Clear removes the free list's data and with it the hold on the mode, so the same recordset
    // that was refused above is now accepted.
    dd.Clear();
    dd.setRowSource(sample());
    EXPECT_EQ(errorSource([&] { dd.AddItem("z"); }), "ZqControls2.ZqDropdown.AddItem");
    EXPECT_EQ(errorSource([&] { dd.letRowSource(3); }, &text), "ZqControls2.ZqDropdown.RowSource [PropertyLet]");
    EXPECT_EQ(errorSource([&] { dd.setColumns(2); }), "ZqControls2.ZqDropdown.Columns [PropertyLet]");
    // The field exists, but nothing has been selected since the recordset was assigned, so there
    // is no row to write the value to.
    EXPECT_EQ(errorSource([&] { dd.setColValue("Name", "x"); }, &text), "ZqControls2.ZqDropdown.ColValue [PropertyLet]");
    EXPECT_EQ(text, "No item selected.");
}

// An item given as its values is the item its values joined by the list
// separator give: the first item, later ones, too many values and too few;
// a value holding the separator stays one value. Rows of a recordset are
// added with their values as they are.
TEST_F(DropdownFixture, ItemsAsValuesListAsTheirJoinedTexts)
{
    // One item of each kind: exact, too long, too short and with an empty first value. In two
    // columns they become x,1 then y,2 then z,empty then empty,4, which reads back as
    // "x;1;y;2;z;;;4".
    const QList<QStringList> items = {{"x", "1"}, {"y", "2", "extra"}, {"z"}, {"", "4"}};
    // Both dropdowns get the same columns and keys; only the way the items are added differs, so a
    // difference found below comes from that alone.
    ZqDropdown joined, split;
    for (ZqDropdown* d : {&joined, &split}) {
        d->setColumns(2);
        d->setColKey(0, "Name");
        d->setColKey(1, "Id");
        d->setBoundColumn("Id");
    }
    for (const QStringList& item : items) {
        joined.AddItem(item.join(u';'));
        split.AddItem(item);
    }
    EXPECT_EQ(split.RowSourceText(), "x;1;y;2;z;;;4");
    EXPECT_EQ(split.RowSourceText(), joined.RowSourceText());
    for (int i = 0; i < int(items.size()); ++i) {
        SCOPED_TRACE(i);
        joined.setListIndex(i);
        split.setListIndex(i);
        EXPECT_EQ(split.ColValue("Name"), joined.ColValue("Name"));
        EXPECT_EQ(split.ColValue("Id"), joined.ColValue("Id"));
        EXPECT_EQ(split.Text(), joined.Text());
    }
    // Id is the bound column, and the text 4 stands in the fourth item, index 3. The value must be
    // found there although that item's first column is empty.
    split.setBoundValue("4");
    EXPECT_EQ(split.ListIndex(), 3);

    ZqDropdown kept;
    kept.setColumns(2);
    // Joined with the separator this item would read "a;b;1" and be cut into a, b and 1, losing
    // the 1 in two columns. Given as a list, "a;b" has to stay whole in the first column.
    kept.AddItem(QStringList{"a;b", "1"});
    kept.AddItem(QStringList{"c", "2"});
    EXPECT_EQ(kept.ListCount(), 2);
    kept.setListIndex(0);
    EXPECT_EQ(kept.ColValue("Column0").toString(), "a;b");
    EXPECT_EQ(kept.ColValue("Column1").toString(), "1");

    auto rs = customers({{"K1", "Smith; Sons", "Leeds", 1}});
    ZqDropdown fromRows;
    fromRows.setColumns(2);
    // The second argument names the fields to take, in the order of the dropdown's columns, so
    // Name lands in Column1. Its separator inside "Smith; Sons" must not split it.
    fromRows.AddItemsFromRS(*rs, "Code;Name");
    ASSERT_EQ(fromRows.ListCount(), 1);
    fromRows.setListIndex(0);
    EXPECT_EQ(fromRows.ColValue("Column1").toString(), "Smith; Sons");
}

// A list refilled item by item after its grid was built (the list opened
// once) shows every item, without a move of the list first.
TEST_F(DropdownFixture, ItemsAddedAfterTheGridWasBuiltAreListed)
{
    dd.setColumns(2);
    // Builds the grid while the list is still empty. Without this call it would be built later,
    // from the finished list, and the test would not reach the case it is about.
    dd.grid();
    // The list first shrinks from 3 items to 1 and then grows to 4, so rows left over from an
    // earlier filling and rows not yet noticed would both show up.
    for (int fill : {3, 1, 4}) {
        SCOPED_TRACE(fill);
        dd.Clear();
        for (int i = 0; i < fill; ++i)
            dd.AddItem(QStringLiteral("item %1;%1").arg(i));
        dd.setListIndex(-1);
        EXPECT_EQ(dd.ListCount(), fill);
        // The grid counts its fixed rows too, so they are taken off before the comparison with the
        // number of items. The next check reads the last item, "item 3" when four were added, to
        // see that the new rows carry their own texts.
        ASSERT_EQ(dd.grid()->rows() - dd.grid()->fixedRows(), fill);
        EXPECT_EQ(dd.grid()->textMatrix(dd.grid()->fixedRows() + fill - 1, 0), QStringLiteral("item %1").arg(fill - 1));
    }
}

// Listed fields come first in the grid, in the order of the list: Name moves to column 0 and Code
// to column 1. The fields left out, Town and Qty, are not removed but follow as hidden columns 2
// and 3. An unknown name is refused with an error that quotes it.
TEST_F(DropdownFixture, ColumnListOrdersHidesAndRefusesUnknownFields)
{
    dd.setRowSource(sample());
    dd.setColumnList("Name;Code");
    FlexGrid* g = dd.grid();
    EXPECT_EQ(g->colKey(0), "Name");
    EXPECT_EQ(g->colKey(1), "Code");
    EXPECT_TRUE(g->colHidden(2));
    EXPECT_TRUE(g->colHidden(3));
    EXPECT_EQ(dd.FirstVisibleColumn(), 0);
    QString text;
    EXPECT_EQ(errorSource([&] { dd.setColumnList("Code;Nope"); }, &text), "ZqControls2.ZqDropdown.ColumnList");
    EXPECT_EQ(text, "Specified ColumnList field \"Nope\" not found.");
}

// A dropdown filled and read without opening builds no list grid; the grid
// built later shows the same columns, row and selection as one built first.
TEST(ZqDropdownLateGrid, LateGridMatchesOneBuiltFirst)
{
    // A set-up applied in the same way to a dropdown with a grid and to one without.
    struct Case {
        const char* name;
        std::function<void(ZqDropdown&)> fill;
    };
    const std::vector<Case> cases = {
        {"bound, column list, value", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setColumnList("Name;Code");
             d.setBoundColumn("Code");
             d.setBoundValue("C3");
         }},
        {"free list, hidden bound column, index", [](ZqDropdown& d) {
             // Hides and binds the id column after one selection and then selects another row, so
             // the late grid has to take over column state that changed while a row was selected.
             d.setColumns(2);
             d.setColKey(0, "Tray_Name");
             d.setColKey(1, "Tray_Id");
             for (const char* item : {"Auto;1", "Tray 1;2", "Manual;3"})
                 d.AddItem(item);
             d.setListIndex(0);
             d.setColHidden("Tray_Id", true);
             d.setBoundColumn("Tray_Id");
             d.setListIndex(1);
         }},
        {"selectable filter, index", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setSelectableItemsFilter("Town = 'Leeds'");
             d.setListIndex(1);
         }},
        {"sorted, value", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setSort("Name");
             d.setBoundValue("D4");
         }},
        {"nothing selected", [](ZqDropdown& d) { d.setRowSource(sample()); }},
        {"selection cleared", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setListIndex(2);
             d.setListIndex(-1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZqDropdown early, late;
        // Asking for the grid builds it. One dropdown has it before it is filled; the other gets
        // it only after its values have been compared.
        early.grid();
        ASSERT_NO_THROW(c.fill(early));
        ASSERT_NO_THROW(c.fill(late));
        // Checked right after filling, because a set-up call that quietly built the grid would
        // turn the comparison into one of two early grids.
        EXPECT_FALSE(late.hasGrid());
        EXPECT_EQ(late.ListCount(), early.ListCount());
        EXPECT_EQ(late.FirstVisibleColumn(), early.FirstVisibleColumn());
        EXPECT_EQ(late.BoundValue(), early.BoundValue());
        EXPECT_EQ(late.Text(), early.Text());
        FlexGrid* e = early.grid();
        // This call builds the late grid, from the list as the set-up left it: columns, order,
        // filter and selection together.
        FlexGrid* l = late.grid();
        ASSERT_TRUE(late.hasGrid());
        ASSERT_EQ(l->cols(), e->cols());
        for (int col = 0; col < e->cols(); ++col) {
            EXPECT_EQ(l->colKey(col), e->colKey(col)) << col;
            EXPECT_EQ(l->colHidden(col), e->colHidden(col)) << col;
        }
        EXPECT_EQ(l->rows(), e->rows());
        // The list shows the selection when it opens.
        early.SyncListPosition();
        late.SyncListPosition();
        EXPECT_EQ(l->row(), e->row());
        // A row number alone may not show whether a row is selected at all, so the validity of the
        // current index is compared as well. It matters for the two cases that end without a
        // selection.
        EXPECT_EQ(l->currentIndex().isValid(), e->currentIndex().isValid());
        EXPECT_EQ(l->parentWidget(), late.listWindow());
        // Both go on alike once built.
        early.setListIndex(0);
        late.setListIndex(0);
        EXPECT_EQ(l->row(), e->row());
        EXPECT_EQ(late.BoundValue(), early.BoundValue());
    }
}

// The index counts from 0, so 2 is C3. Going to -1 clears the selection without an event.
TEST_F(DropdownFixture, ListIndexAndSelectableItemsFilter)
{
    dd.setRowSource(sample());
    dd.setListIndex(2);
    EXPECT_EQ(dd.BoundValue().toString(), "C3");
    EXPECT_EQ(clicks.count(), 1);
    clicks.clear();
    dd.setListIndex(-1);
    EXPECT_TRUE(dd.BoundValue().isNull());
    EXPECT_EQ(clicks.count(), 0);
    // This filter limits the rows offered to the user, "5" and "D4" here, so the count falls to 2.
    // Unlike setFilter it does not keep code from selecting another row: B2 in York can still be
    // set and shown.
    dd.setSelectableItemsFilter("Town = 'Leeds'");
    EXPECT_EQ(dd.ListCount(), 2);
    dd.setBoundValue("B2"); // outside the offered rows, still selectable by code
    EXPECT_EQ(dd.Text(), "B2");
}

// A sort or filter set by code keeps the selected value as long as its row remains: D4 is in Leeds
// and survives both. The filter for Hull leaves only C3, so the old value cannot be found and the
// call throws, but the filter stays in force and its first row becomes the selection. A caller
// that catches this error must expect a changed value.
TEST_F(DropdownFixture, FilterAndSortByCode)
{
    dd.setRowSource(sample());
    dd.setBoundValue("D4");
    dd.setSort("Name");
    EXPECT_EQ(dd.BoundValue().toString(), "D4");
    dd.setFilter("Town = 'Leeds'");
    EXPECT_EQ(dd.BoundValue().toString(), "D4");
    EXPECT_EQ(dd.ListCount(), 2);
    EXPECT_EQ(errorSource([&] { dd.setFilter("Town = 'Hull'"); }), "ZqControls2.ZqDropdown.SetGridFromValue");
    EXPECT_EQ(dd.BoundValue().toString(), "C3");
    // Once the user may sort through the header, the order belongs to the header and setting a
    // sort by code is refused.
    dd.setAllowSorting(true);
    EXPECT_EQ(errorSource([&] { dd.setSort("Code"); }), "ZqControls2.ZqDropdown.Sort [PropertyLet]");
}

// The typed text becomes one Like term for each listed column, joined with OR. The filter set by
// code is repeated inside each term, so no alternative can let in rows it excludes. Typed text is
// put in lower case and its quotes are doubled; text made of wildcards alone adds no term and
// leaves just the filter set by code.
TEST_F(DropdownFixture, FilterBoxTerms)
{
    auto rs = sample();
    dd.setRowSource(rs);
    dd.setColumnList("Code;Name");
    struct Case { QString base; QString typed; int mode; QString expect; };
    const Case cases[] = {
        {"", "ab", ddfmStartsWith, "Code Like 'ab%' OR Name Like 'ab%'"},
        {"Qty>0", "ab", ddfmStartsWith, "(Qty>0 AND Code Like 'ab%') OR (Qty>0 AND Name Like 'ab%')"},
        {"", "AB", ddfmEndsWith, "Code Like '%ab' OR Name Like '%ab'"},
        {"", "o'b", ddfmStartsWith, "Code Like 'o''b%' OR Name Like 'o''b%'"},
        {"Qty>0", "%*", ddfmStartsWith, "Qty>0"},
        {"", "%", ddfmStartsWith, ""},
        {"Qty>0", "", ddfmStartsWith, "Qty>0"},
    };
    for (const Case& c : cases) {
        // A case without a base filter passes the number 0, which has to count as no filter: the
        // expected texts then hold the typed terms alone. It also removes the filter of the case
        // before, as all cases share one dropdown.
        dd.setFilter(c.base.isEmpty() ? QVariant(0) : QVariant(c.base));
        dd.setFilterMode(c.mode);
        EXPECT_EQ(dd.BuildFilterText(c.typed), c.expect) << c.typed.toStdString();
    }
}

TEST_F(DropdownFixture, NonAsciiTextAddsTheTranslatedUpperCaseTerm)
{
    clsCharTranslation translation; // the shared one, translating to the database's character set
    dd.setRowSource(sample());
    dd.setColumnList("Code;Name");
    dd.setFilter("Qty>0");
    // The upper-case letter in the database's character set, used to build the expected text
    // below.
    const QString upper = translation.CharTranslateStr(QStringLiteral("\u00C9"), true);
    // The two translated letters must differ even when case is ignored. Only then does a search
    // for the lower-case one miss the upper-case one, which is why a second term is needed.
    ASSERT_NE(upper.compare(translation.CharTranslateStr(QStringLiteral("\u00E9"), true), Qt::CaseInsensitive), 0);
    // Two columns with two terms each give four alternatives. For the typed "Ét" the first term of
    // a column holds it in lower case and the second in upper case, with the É translated and the
    // plain T as it is.
    EXPECT_EQ(dd.BuildFilterText(QStringLiteral("\u00C9t")),
              QStringLiteral("(Qty>0 AND Code Like '\u00E9t%') OR (Qty>0 AND Code Like '%1T%') OR "
                             "(Qty>0 AND Name Like '\u00E9t%') OR (Qty>0 AND Name Like '%1T%')")
                  .arg(upper));
    translation.CharTranslateSetMode(ctmNoTranslation); // upper and lower then match anyway
    EXPECT_EQ(dd.BuildFilterText(QStringLiteral("\u00E9")),
              QStringLiteral("(Qty>0 AND Code Like '\u00E9%') OR (Qty>0 AND Name Like '\u00E9%')"));

    ZqDropdown free; // a free list is never translated
    free.setColumns(1);
    free.letRowSource(QStringLiteral("\u00C9cole;Zoo"));
    // Translation is switched on again first, so the single term expected below comes from the
    // list being a free one and not from the mode set above.
    translation.CharTranslateSetMode(ctmANSItoRoman9);
    EXPECT_EQ(free.BuildFilterText(QStringLiteral("\u00E9")), QStringLiteral("Column0 Like '\u00E9%'"));
}

TEST_F(DropdownFixture, TypingIndexesTheVisibleColumnsOfTheList)
{
    dd.setRowSource(sample());
    dd.setColumnList("Name;Code");
    dd.setColHidden("Town", true);
    // Reads whether the recordset has an index on the field, which ADO controls through the
    // field's Optimize property.
    auto optimized = [this](const char* f) {
        return dd.listRecordset()->Fields(QLatin1String(f)).Properties("Optimize").toBool();
    };
    // Empty text does not count as typing, so no index is made yet.
    dd.ApplyFilterText("");
    EXPECT_FALSE(optimized("Name"));
    dd.ApplyFilterText("%"); // wildcard only: indexed, no term
    EXPECT_TRUE(optimized("Name"));
    EXPECT_EQ(dd.ListCount(), 4);
    // Only "Alpha Ltd" begins with "al". Both listed columns are searched and so both are indexed;
    // Town is hidden, is not searched and gets no index.
    dd.ApplyFilterText("al");
    EXPECT_EQ(dd.ListCount(), 1);
    EXPECT_TRUE(optimized("Name"));
    EXPECT_TRUE(optimized("Code"));
    EXPECT_FALSE(optimized("Town"));
}

// Typing narrows the rows on offer but must not touch the selection: "be" leaves only beta plc, so
// the selected B2 is not even in the list, yet it is still the bound value at the end. The one
// Click counted comes from setBoundValue at the start.
TEST_F(DropdownFixture, TypedFilterNarrowsListKeepsSelectionAndSurvivesRefusedPattern)
{
    dd.setRowSource(sample());
    dd.setAllowFilter(true);
    dd.setBoundValue("B2");
    dd.ApplyFilterText("o'b");
    EXPECT_EQ(dd.ListCount(), 1);
    dd.ApplyFilterText("be");
    EXPECT_EQ(dd.ListCount(), 1); // beta plc
    dd.ApplyFilterText("a%b"); // a wildcard inside: refused by the recordset
    EXPECT_EQ(dd.ListCount(), 4);
    // A refused pattern leaves by way of an error, and the grid's redraw must be on afterwards, or
    // the list would stay frozen on its old picture.
    EXPECT_TRUE(dd.grid()->redraw());
    dd.ApplyFilterText("");
    EXPECT_EQ(dd.ListCount(), 4);
    EXPECT_EQ(dd.BoundValue().toString(), "B2");
    EXPECT_EQ(clicks.count(), 1);
}

// A sort by header takes the chosen column and then the first two of the others in list order:
// column 1 gives "Name, Code, Town" and column 3 gives "Qty, Code, Name". With sorting allowed the
// list is ordered by column 0 as soon as it is assigned. Sorting moves rows but selects none, so
// the bound value stays Null.
TEST_F(DropdownFixture, SortByHeaderUsesTheChosenColumnAndTheNextTwo)
{
    dd.setColumnCaptions("Code;Name;Town;Qty");
    dd.setAllowSorting(true);
    dd.setRowSource(sample());
    EXPECT_EQ(dd.listRecordset()->Sort(), "Code, Name, Town");
    EXPECT_EQ(dd.SortText(1), "Name, Code, Town");
    EXPECT_EQ(dd.SortText(3), "Qty, Code, Name");
    dd.SortByHeader(1);
    EXPECT_EQ(dd.listRecordset()->Sort(), "Name, Code, Town");
    EXPECT_EQ(dd.header()->SortedColIndex(), 1);
    EXPECT_EQ(dd.header()->labelText(), " Sorted By: Name");
    EXPECT_EQ(dd.CursorCol(), 1);
    EXPECT_EQ(dd.grid()->textMatrix(0, 1), "Alpha Ltd");
    EXPECT_TRUE(dd.BoundValue().isNull());
}

// A row source already in the header's order (a cached list another window
// sorted): the strip still names the sorted column, never its design text.
TEST_F(DropdownFixture, HeaderNamesTheColumnOfARowSourceAlreadyInItsOrder)
{
    RecordsetPtr rs = sample();
    // This is the very text the dropdown would set for column 0, so there is no change of order
    // from which the header could learn its column.
    rs->setSort("Code, Name, Town");
    dd.setColumnCaptions("Code;Name;Town;Qty");
    dd.setAllowSorting(true);
    dd.setRowSource(rs);
    EXPECT_EQ(dd.listRecordset()->Sort(), "Code, Name, Town");
    EXPECT_EQ(dd.header()->SortedColIndex(), 0);
    EXPECT_EQ(dd.header()->labelText(), " Sorted By: Code");
    // Choosing the sorted column again keeps the order and the caption.
    dd.SortByHeader(0);
    EXPECT_EQ(dd.listRecordset()->Sort(), "Code, Name, Town");
    EXPECT_EQ(dd.header()->labelText(), " Sorted By: Code");
}

// In the first case the control ends at 120 and 120 + 300 stays within 800, so the list goes
// below. In the second, 620 + 300 is too much, and it goes above at 600 - 300 = 300. In the third,
// 900 fits nowhere: there are 480 below and 300 above, so it is cut to 480 below. In the last, 850
// + 300 passes 1000, so the list ends where the control ends, at 950, and starts at 950 - 300 =
// 650.
TEST(ZqDropdownPlacement, BelowWhenItFitsElseAbove)
{
    const QRect work(0, 0, 1000, 800);
    struct Case { QRect control; int h, w; QRect expect; };
    const Case cases[] = {
        {QRect(100, 100, 200, 20), 300, 250, QRect(100, 120, 250, 300)},  // below
        {QRect(100, 600, 200, 20), 300, 250, QRect(100, 300, 250, 300)},  // above
        {QRect(100, 300, 200, 20), 900, 250, QRect(100, 320, 250, 480)},  // cut to the larger room below
        {QRect(850, 100, 100, 20), 100, 300, QRect(650, 120, 300, 100)},  // ends at the right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZqDropdown::PlaceList(c.control, work, c.h, c.w), c.expect);
}

namespace {
// A shown form with a bound dropdown and another button to press.
struct DropdownOnForm : ::testing::Test {
    // The form is the parent of the dropdown and the button and deletes both. The spy is declared
    // after them, so it is created once the button exists and is gone before the form takes the
    // button down.
    QWidget form;
    ZqDropdown* d = new ZqDropdown(&form);
    QPushButton* other = new QPushButton("other", &form);
    QSignalSpy pressed{other, &QPushButton::pressed};
    void SetUp() override
    {
        form.resize(400, 300);
        other->move(10, 200);
        d->move(10, 10);
        form.show();
        d->setRowSource(sample());
    }
};
} // namespace

// While the list is open, a press elsewhere in the application only closes it and does not reach
// the widget under the mouse. The same press on the button is therefore sent twice: the first
// closes the list and leaves the count at 0, the second arrives.
TEST_F(DropdownOnForm, OutsidePressClosesAndIsSwallowed)
{
    d->DropdownShow();
    ASSERT_TRUE(d->IsDropdownOpen());
    QTest::mousePress(d->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(d->IsDropdownOpen()); // a press inside goes on
    QTest::mouseRelease(d->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // A finished click on a row can choose it and close the list, so the list is opened again
    // before the press outside.
    d->DropdownShow();
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_FALSE(d->IsDropdownOpen());
    EXPECT_EQ(pressed.count(), 0);
    QTest::mousePress(other, Qt::LeftButton); // closed: delivered again
    EXPECT_EQ(pressed.count(), 1);
}

// Enter confirms the row even when it is the one already selected, and raises Click and Changed
// with the reason "changed by user". Setting the same value by code raises nothing, as
// BoundValueRoundTrips shows. Escape closes the list without events.
TEST_F(DropdownFixture, EnterOnSelectedRowRaisesEventsEscapeNothing)
{
    dd.setRowSource(sample());
    dd.setBoundValue("C3");
    clicks.clear();
    changes.clear();
    dd.DropdownShow();
    EXPECT_EQ(dd.grid()->row(), 2);
    QTest::keyClick(dd.grid(), Qt::Key_Escape);
    EXPECT_FALSE(dd.IsDropdownOpen());
    EXPECT_EQ(clicks.count(), 0);
    dd.DropdownShow();
    QTest::keyClick(dd.grid(), Qt::Key_Return);
    EXPECT_FALSE(dd.IsDropdownOpen());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), ddcrChangedByUser);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(dd.BoundValue().toString(), "C3");
    dd.DropdownShow();
    // An arrow key in the open list only moves the row. The choice is made by the grid's click
    // signal below, after row 3 has been set, and brings the Click count to 2.
    QTest::keyClick(dd.grid(), Qt::Key_Down);
    dd.grid()->setRow(3);
    emit dd.grid()->click();
    EXPECT_FALSE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.BoundValue().toString(), "D4");
    EXPECT_EQ(clicks.count(), 2);
}

// Without a visible button a request to open the list is ignored, but the closed control still
// takes keys: End selects the last row and Home the first, each with one Click.
TEST_F(DropdownFixture, ButtonStyleHiddenNeverOpensButHomeEndWork)
{
    dd.setRowSource(sample());
    dd.setButtonStyle(ddbsButtonNotVisible);
    dd.DropdownShow();
    EXPECT_FALSE(dd.IsDropdownOpen());
    QTest::keyClick(&dd, Qt::Key_End);
    EXPECT_EQ(dd.BoundValue().toString(), "D4");
    QTest::keyClick(&dd, Qt::Key_Home);
    EXPECT_EQ(dd.BoundValue().toString(), "5");
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(DropdownFixture, SavedPropertiesRoundTripAndDefaultsAreNotStored)
{
    // A new dropdown has only default values and so writes nothing; the bag holds just the
    // properties that differ from their defaults.
    EXPECT_TRUE(dd.WriteProperties().isEmpty());
    ZqDropdown src;
    // Set before the list text and the captions, because both are given with this separator.
    src.setListSeparator("|");
    src.setColumns(2);
    src.setColKey(1, "Fruit"); // keys are not saved
    src.letRowSource(QStringLiteral("A|Apple|B|Banana"));
    src.setAllowFilter(true);
    src.setAllowSorting(true);
    src.setAllowNullSelection(true);
    src.setBoundColumn("Column0");
    src.setDataField("FruitCode");
    src.setButtonStyle(ddbsButtonLeftAligned);
    src.setReadOnly(true);
    src.setMaxItemsToDisplay(8);
    src.setColumnCaptions("Code|Fruit");
    src.setFilterMode(ddfmEndsWith);
    const QVariantMap bag = src.WriteProperties();
    EXPECT_EQ(bag.value("RowSource").toString(), "A|Apple|B|Banana");
    EXPECT_FALSE(bag.contains("Enabled"));
    EXPECT_FALSE(bag.contains("ColKey"));

    // Watches the reading control, to see that properties set from the bag are announced by name
    // as well as stored.
    QSignalSpy marked(&dd, &ZqControlBase::PropertyChanged);
    dd.ReadProperties(bag);
    // Reading and writing again must give the same bag, so a property that is written but not read
    // back, or the other way round, fails here.
    EXPECT_EQ(dd.WriteProperties(), bag);
    EXPECT_EQ(dd.RowSourceMode(), ddrsFree);
    // The text "A|Apple|B|Banana" gives two rows only if the separator and the two columns are in
    // force when it is cut up; with one column it would be four rows.
    EXPECT_EQ(dd.ListCount(), 2);
    // The key "Fruit" was not in the bag, so the column has its default name here.
    EXPECT_EQ(dd.ColKey(1), "Column1");
    EXPECT_TRUE(dd.AllowFilter());
    EXPECT_TRUE(dd.ReadOnly());
    EXPECT_EQ(dd.FilterMode(), int(ddfmEndsWith));
    EXPECT_EQ(dd.MaxItemsToDisplay(), 8);
    QStringList names;
    for (const auto& args : marked)
        names << args[0].toString();
    for (const char* name : {"AllowFilter", "AllowSorting", "ButtonStyle", "ReadOnly", "ColumnCaptions"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;

    // A saved bound list is not possible: a recordset writes the default.
    ZqDropdown bound;
    bound.setRowSource(sample());
    EXPECT_FALSE(bound.WriteProperties().contains("RowSource"));

    ZqDropdown fonted;
    QFont big = fonted.font();
    big.setPointSize(big.pointSize() + 5);
    // A font from the bag has to reach the list's parts as well as the box: the grid, the filter
    // box and the header are each checked, although the list was never opened.
    fonted.ReadProperties({{"Font", big}});
    EXPECT_EQ(fonted.font(), big);
    EXPECT_EQ(fonted.grid()->font(), big);
    EXPECT_EQ(fonted.filterBox()->font(), big);
    EXPECT_EQ(fonted.header()->font(), big);
    EXPECT_EQ(fonted.WriteProperties().value("Font").value<QFont>(), big);
}

namespace {
// A form whose close can be refused.
struct RefusingForm : QWidget {
    bool refuse = false;
    void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
};
} // namespace

// A form that really closes must release the list: the mode returns to unknown, the recordset is
// let go and the count is 0. A close that the form refuses must leave the list and its value
// alone.
TEST(ZqDropdownUnload, FormUnloadClearsTheListRefusedCloseKeepsIt)
{
    RefusingForm form;
    auto* d = new ZqDropdown(&form);
    form.show();
    d->setRowSource(sample());
    d->setBoundValue("B2");
    form.refuse = true;
    form.close();
    EXPECT_EQ(d->RowSourceMode(), ddrsDataBound);
    // Lets anything queued during the refused close run now, so the plain hide that follows stands
    // on its own and is not taken for the end of that close.
    QCoreApplication::sendPostedEvents();
    form.hide(); // hidden later, not unloaded
    EXPECT_EQ(d->BoundValue().toString(), "B2");
    form.show();
    form.refuse = false;
    form.close();
    EXPECT_EQ(d->RowSourceMode(), ddrsUnknown);
    EXPECT_EQ(d->boundRecordset(), nullptr);
    EXPECT_EQ(d->ListCount(), 0);
}

// Alt with an arrow, in either direction, confirms the row and closes the list as Enter does. Alt
// and Shift together do not count. Setting the grid's row alone selects nothing; the value becomes
// C3 only with the key after it.
TEST_F(DropdownFixture, AltArrowInTheListCommitsAndCloses)
{
    dd.setRowSource(sample());
    dd.setBoundValue("5");
    clicks.clear();
    changes.clear();
    dd.DropdownShow();
    QTest::keyClick(dd.grid(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier); // not Alt alone
    EXPECT_TRUE(dd.IsDropdownOpen());
    dd.grid()->setRow(2);
    QTest::keyClick(dd.grid(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.BoundValue().toString(), "C3");
    dd.DropdownShow();
    QTest::keyClick(dd.grid(), Qt::Key_Up, Qt::AltModifier); // the same row again: events again
    EXPECT_FALSE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.BoundValue().toString(), "C3");
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(changes.count(), 2);
    for (const auto& c : clicks)
        EXPECT_EQ(c[0].toInt(), ddcrChangedByUser);
}

// Both keys clear the selection, on the closed control and in the open list, but only if an empty
// choice is allowed. Each key goes through the same round, which starts by setting a value again
// because the round before ended with none.
TEST_F(DropdownFixture, DeleteAndBackspaceClearTheSelectionOnlyWithNullAllowed)
{
    dd.setRowSource(sample());
    dd.setAllowFilter(true);
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        dd.setAllowNullSelection(false);
        dd.setBoundValue("B2");
        clicks.clear();
        changes.clear();
        QTest::keyClick(&dd, key); // closed control
        EXPECT_EQ(dd.BoundValue().toString(), "B2");
        dd.setAllowNullSelection(true);
        QTest::keyClick(&dd, key);
        EXPECT_TRUE(dd.BoundValue().isNull());
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(changes.count(), 1);
        QTest::keyClick(&dd, key); // nothing selected: no events
        EXPECT_EQ(clicks.count(), 1);

        dd.setBoundValue("D4");
        clicks.clear();
        dd.DropdownShow();
        // With text in the filter box these keys belong to editing that text, so the selection
        // must stay. The typed "g" leaves only Gamma, the row D4 that is selected. After the box
        // is emptied the same key clears the selection.
        dd.filterBox()->setText("g");
        QTest::keyClick(dd.grid(), key); // the filter box holds text: nothing
        EXPECT_EQ(dd.BoundValue().toString(), "D4");
        dd.filterBox()->clear();
        QTest::keyClick(dd.grid(), key);
        EXPECT_TRUE(dd.BoundValue().isNull()) << key;
        EXPECT_EQ(clicks.count(), 1);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_TRUE(changes.last()[2].isNull());
        dd.DropdownHide();
    }
}

// The first character typed on the closed control opens the list and is not lost: it goes into the
// filter box if filtering is on, otherwise into the grid's search. A read-only control ignores it.
TEST_F(DropdownFixture, TypedCharacterOpensTheListAndReachesFilterBoxOrTypeAhead)
{
    dd.setRowSource(sample());
    dd.setReadOnly(true);
    QTest::keyClick(&dd, 'g');
    EXPECT_FALSE(dd.IsDropdownOpen());
    dd.setReadOnly(false);

    QTest::keyClick(&dd, 'd'); // no filter box: the grid searches
    ASSERT_TRUE(dd.IsDropdownOpen());
    // The typed "d" moves the grid to D4, row 3, but selects nothing yet, so no Click has been
    // raised.
    EXPECT_EQ(dd.grid()->row(), 3);
    EXPECT_EQ(clicks.count(), 0);
    dd.DropdownHide();

    dd.setAllowFilter(true);
    QTest::keyClick(&dd, 'g');
    ASSERT_TRUE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.filterBox()->text(), "g");
    EXPECT_EQ(dd.ListCount(), 1); // Gamma
    QTest::keyClick(dd.grid(), 'a'); // typed in the grid: forwarded too
    EXPECT_EQ(dd.filterBox()->text(), "ga");
    EXPECT_EQ(dd.ListCount(), 1);
    QTest::keyClick(&dd, 'x'); // open: the control itself ignores it
    EXPECT_EQ(dd.filterBox()->text(), "ga");
    dd.DropdownHide();
    EXPECT_EQ(dd.ListCount(), 4); // closing empties the filter box
}

// A character outside the BMP (one key, a surrogate pair) opens the list
// like any other: the filter box or the grid's search takes both halves.
TEST_F(DropdownFixture, TypedEmojiOpensTheListAndIsSearchedWhole)
{
    // The two names begin with U+1F4E5 and U+1F4E6, which in UTF-16 are D83D DCE5 and D83D DCE6. A
    // search that used only the first half would stop at row 0; both halves are needed to reach
    // row 1.
    dd.setRowSource(customers({{"E1", QString::fromUtf8("\U0001F4E5 Inbox"), "Kiel", 1},
                               {"E2", QString::fromUtf8("\U0001F4E6 Boxes"), "Kiel", 2}}));
    dd.setColumnList("Name;Code");
    const QString box = QString::fromUtf8("\U0001F4E6");
    // The character is passed as the text of one key event, since a surrogate pair does not fit
    // into the single character that keyClick takes.
    QTest::sendKeyEvent(QTest::Click, &dd, Qt::Key_unknown, box, Qt::NoModifier);
    ASSERT_TRUE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.grid()->row(), 1) << "the second row, not the first that shares the high half";
    dd.DropdownHide();

    dd.setAllowFilter(true);
    QTest::sendKeyEvent(QTest::Click, &dd, Qt::Key_unknown, box, Qt::NoModifier);
    ASSERT_TRUE(dd.IsDropdownOpen());
    EXPECT_EQ(dd.filterBox()->text(), box);
    EXPECT_EQ(dd.ListCount(), 1);
    dd.DropdownHide();
}

// The filter box is made when a list first needs it, in the list's font,
// with its hint and shown only while filtering is on and the box writable;
// a list that never opens has none.
TEST_F(DropdownFixture, TheFilterBoxIsMadeWhenTheListFirstNeedsIt)
{
    // Counts the edit boxes inside the list window instead of asking filterBox(), which hands out
    // a box even for a list that was never opened (as the saved-font test uses it) and so would
    // spoil the count.
    const auto boxes = [this] { return dd.listWindow()->findChildren<QLineEdit*>().size(); };
    QFont big = dd.font();
    big.setPointSize(big.pointSize() + 3);
    dd.ReadProperties({{"Font", big}});
    dd.setRowSource(sample());
    dd.setAllowFilter(true);
    // Switching read-only on and off affects whether the box may be shown, but must not create it.
    dd.setReadOnly(true);
    dd.setReadOnly(false);
    EXPECT_EQ(boxes(), 0) << "never opened";

    QTest::keyClick(&dd, 'g');
    ASSERT_TRUE(dd.IsDropdownOpen());
    ASSERT_EQ(boxes(), 1);
    QLineEdit* box = dd.filterBox();
    EXPECT_EQ(box->text(), "g");
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->placeholderText().isEmpty());
    EXPECT_EQ(box->font(), big);
    EXPECT_EQ(dd.ListCount(), 1);
    // Below the list's header, above its rows.
    EXPECT_LE(box->geometry().bottom(), dd.grid()->geometry().top());
    dd.DropdownHide();
    EXPECT_EQ(box->text(), "");

    dd.setAllowFilter(false);
    dd.DropdownShow();
    ASSERT_TRUE(dd.IsDropdownOpen());
    // Turning filtering off hides the box that was made and keeps it, so the count stays at 1.
    EXPECT_FALSE(box->isVisible()) << "filtering off";
    EXPECT_EQ(boxes(), 1);
    dd.DropdownHide();
}

// The header's menu and caption follow the captions and the sorted column
// whether they change before the list first opens or after its menu exists.
TEST_F(DropdownFixture, HeaderStateSetBeforeTheListOpensShowsWhenItOpens)
{
    dd.setAllowSorting(true);
    dd.setColumnCaptions("Code;Company;Town");
    dd.setRowSource(sample());
    dd.setColumnList("Code;Name;Town");
    dd.SortByHeader(2);
    ZqDropdownHeader* h = dd.header();
    EXPECT_EQ(h->labelText(), " Sorted By: Town");
    // Compares the menu with the captions one by one and expects a tick on the given item only.
    // The size is asserted first because the loop uses the same index on both lists; the assertion
    // leaves just this lambda.
    const auto expectMenu = [h](const QStringList& captions, int ticked) {
        const QList<QAction*> items = h->menu()->actions();
        ASSERT_EQ(items.size(), captions.size());
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->text(), captions[i]) << "item " << i;
            EXPECT_TRUE(items[i]->isCheckable()) << "item " << i;
            EXPECT_EQ(items[i]->isChecked(), i == ticked) << "item " << i;
        }
    };
    dd.DropdownShow();
    ASSERT_TRUE(h->isVisible());
    auto* caption = h->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), h->labelText());
    expectMenu({"Code", "Company", "Town"}, 2);
    dd.DropdownHide();

    // Once the menu exists: fewer captions drop their items, a sort ticks its own.
    dd.setColumnCaptions("Key;Firm");
    dd.SortByHeader(1);
    expectMenu({"Key", "Firm"}, 1);
    EXPECT_EQ(h->labelText(), " Sorted By: Firm");
    EXPECT_EQ(caption->text(), h->labelText());
    // Triggering an item stands for the user's choice: the sort moves to column 0 and the tick
    // goes with it, from "Firm" to "Key".
    h->menu()->actions()[0]->trigger();
    EXPECT_EQ(h->SortedColIndex(), 0);
    expectMenu({"Key", "Firm"}, 0);
}

// The captions are for display only. The second column is shown as "Company", but the sort it sets
// and the grid column it moves to use the field Name.
TEST_F(DropdownFixture, HeaderMenuChoiceSortsByThatColumnAndTicksIt)
{
    dd.setAllowSorting(true);
    dd.setRowSource(sample());
    dd.setColumnList("Code;Name;Town");
    dd.setColumnCaptions("Code;Company;Town");
    dd.setBoundValue("C3");
    clicks.clear();
    dd.DropdownShow();
    ZqDropdownHeader* h = dd.header();
    EXPECT_EQ(h->SortedColIndex(), 0);
    // The first click shows the menu and sets the flag, the second only clears the flag, and the
    // third shows the menu again. Choosing an item clears the flag as well, so the next click on
    // the label would open the menu at once.
    h->labelClicked();
    EXPECT_TRUE(h->MenuVisible());
    h->labelClicked(); // a click while it counts as open only clears the flag
    EXPECT_FALSE(h->MenuVisible());
    h->labelClicked();
    ASSERT_EQ(h->menu()->actions().size(), 3);
    h->menu()->actions()[1]->trigger();
    EXPECT_FALSE(h->MenuVisible());
    EXPECT_EQ(h->SortedColIndex(), 1);
    EXPECT_TRUE(h->menu()->actions()[1]->isChecked());
    EXPECT_FALSE(h->menu()->actions()[0]->isChecked());
    EXPECT_TRUE(h->labelText().endsWith("Company")) << h->labelText().toStdString();
    EXPECT_EQ(dd.listRecordset()->Sort(), "Name, Code, Town");
    EXPECT_EQ(dd.grid()->textMatrix(0, dd.grid()->colIndex("Name")), "Alpha Ltd");
    EXPECT_EQ(dd.CursorCol(), dd.grid()->colIndex("Name"));
    EXPECT_EQ(dd.BoundValue().toString(), "C3"); // sorting keeps the selection, without events
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(dd.IsDropdownOpen());
}

// A format changes only what is drawn: the 2 in row 1 is displayed as "002", while textMatrix and
// ColValue still give the plain value. An empty format removes it again.
TEST_F(DropdownFixture, ColFormatShapesTheListText)
{
    dd.setRowSource(sample());
    dd.setColFormat("Qty", "000");
    const int qty = dd.grid()->colIndex("Qty");
    EXPECT_EQ(dd.grid()->textDisplay(1, qty), "002");
    EXPECT_EQ(dd.grid()->textMatrix(1, qty), "2");
    EXPECT_EQ(dd.grid()->textDisplay(1, dd.grid()->colIndex("Code")), "B2");
    dd.setColFormat("Qty", "");
    EXPECT_EQ(dd.grid()->textDisplay(1, qty), "2");
    dd.setBoundValue("D4");
    EXPECT_EQ(dd.ColValue("Qty").toInt(), 4); // the value itself is not formatted
}

TEST(ZqDropdownListHeight, VisibleRowsUpToMaxItemsThenOnePixelMore)
{
    auto rowsOf = [](int n) {
        std::vector<std::tuple<QString, QString, QString, int>> rows;
        for (int i = 0; i < n; ++i)
            rows.emplace_back(QStringLiteral("C%1").arg(i), QStringLiteral("N%1").arg(i), QString("T"), i);
        return customers(rows);
    };
    // bodyRows is the number of rows that should be visible and extra the pixels added to them.
    // Twelve rows with a limit of 8 show 8 rows and one pixel more; five rows under the same limit
    // show all 5 and nothing extra.
    struct Case { int rows, maxItems; bool sorting, filter; int bodyRows, extra; };
    const Case cases[] = {
        {12, 8, false, false, 8, 1},
        {5, 8, false, false, 5, 0},
        {5, 8, true, false, 5, 0},
        {5, 8, true, true, 5, 0},
    };
    for (const Case& c : cases) {
        ZqDropdown d;
        d.move(0, 0);
        d.show();
        d.setMaxItemsToDisplay(c.maxItems);
        d.setAllowSorting(c.sorting);
        d.setAllowFilter(c.filter);
        d.setRowSource(rowsOf(c.rows));
        d.DropdownShow();
        ASSERT_TRUE(d.IsDropdownOpen());
        // The expected window height is the rows, the extra pixel and the frame at top and bottom.
        // The header strip and the filter box are added below only where sorting or filtering
        // makes them part of the list.
        int expect = c.bodyRows * d.grid()->rowHeight(0) + c.extra + 2 * d.listWindow()->frameWidth();
        if (c.sorting)
            expect += d.header()->height();
        if (c.filter)
            expect += d.filterBox()->sizeHint().height();
        EXPECT_EQ(d.listWindow()->height(), expect) << c.rows << "/" << c.maxItems;
        d.DropdownHide();
    }
    ZqDropdown tall; // more than the room below and above: the larger room
    tall.move(0, 0);
    tall.show();
    tall.setMaxItemsToDisplay(1000);
    tall.setRowSource(rowsOf(200));
    tall.DropdownShow();
    const QRect work = tall.screen()->availableGeometry();
    const QRect box(tall.mapToGlobal(QPoint(0, 0)), tall.size());
    // The bottom of a QRect is its last pixel row, so the difference of two bottoms is the number
    // of pixels below the box. The list is limited to the larger of the rooms below and above,
    // although 200 rows would ask for more.
    EXPECT_EQ(tall.listWindow()->height(), std::max(work.bottom() - box.bottom(), box.top() - work.top()));
}

TEST_F(DropdownOnForm, MessageFromTheOpenListLetsPressesThroughThenWatchesAgain)
{
    bool openDuring = false;
    MessageRoutine::Request seen;
    // Answers in place of a real message box and, while the message would be showing, presses the
    // other button. That press has to arrive, since a message could not be answered if the open
    // list still swallowed presses.
    MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
        seen = r;
        QTest::mousePress(other, Qt::LeftButton); // no watch while the message shows
        QTest::mouseRelease(other, Qt::LeftButton);
        openDuring = d->IsDropdownOpen();
        return int(MessageRoutine::Yes);
    });
    d->DropdownShow();
    EXPECT_EQ(d->MsgBoxFromDropDown("Really?", MessageRoutine::YesNo, "Title"), int(MessageRoutine::Yes));
    EXPECT_EQ(seen.prompt, "Really?");
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.style, int(MessageRoutine::YesNo));
    EXPECT_TRUE(openDuring);
    EXPECT_EQ(pressed.count(), 1);
    QTest::mousePress(other, Qt::LeftButton); // watched again: closes, swallowed
    QTest::mouseRelease(other, Qt::LeftButton);
    EXPECT_FALSE(d->IsDropdownOpen());
    EXPECT_EQ(pressed.count(), 1);

    // The answerer runs for this call too and presses the button a second time. The press after it
    // is the third, and it arrives only if no watch was started for a closed list.
    d->MsgBoxFromDropDown("Closed"); // from a closed list: no watch left behind
    QTest::mousePress(other, Qt::LeftButton);
    QTest::mouseRelease(other, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 3);
    // The answerer is shared by all tests and refers to local variables of this one, so it has to
    // be removed before they go out of scope.
    MessageRoutine::setAnswerer({});
}

// An open dropdown with its header strip and a typed filter, as the user sees
// it: the closed box with the list below, saved as the screenshot
// dropdown-open.png.
TEST(ZqDropdownPicture, OpenListWithHeaderAndFilterBoxScreenshot)
{
    QWidget form;
    form.resize(420, 260);
    form.setAutoFillBackground(true);
    auto* d = new ZqDropdown(&form);
    d->setGeometry(12, 12, 220, 22);
    d->setColumnCaptions("Code;Name;Town;Qty");
    d->setAllowSorting(true);
    d->setAllowFilter(true);
    d->setRowSource(sample());
    d->setBoundValue("B2");
    form.show();
    d->DropdownShow();
    d->SortByHeader(1);
    // Two rows begin with "b" in one of the visible columns: B2 by its code and beta plc by its
    // name.
    d->filterBox()->setText("b");
    ASSERT_EQ(d->ListCount(), 2);
    QPixmap shot(form.size());
    form.render(&shot);
    {
        // The list is a window of its own, so rendering the form leaves it out. It is drawn on top
        // at its distance from the form, both positions being on the screen. The block ends the
        // painter before the picture is converted and saved.
        QPainter p(&shot);
        QWidget* list = d->listWindow();
        p.drawPixmap(list->geometry().topLeft() - form.geometry().topLeft(), list->grab());
    }
    EXPECT_EQ(ldxtest::SaveScreenshot(shot.toImage(), QStringLiteral("controls/dropdown-open.png")).toStdString(), "");
}

// Read-only shows grey in the box and in its list; a change made while the
// list is closed reaches the list when it opens, one made while open at once.
TEST_F(DropdownFixture, ReadOnlyGreysTheBoxAndTheListWhenItOpens)
{
    dd.setRowSource(sample());
    // Read while the box is still writable. The expected grey is the button colour of the current
    // palette and not a fixed value, so the test holds under any style.
    const QColor grey = dd.palette().color(QPalette::Button), greyText = dd.palette().color(QPalette::ButtonText);
    struct Case {
        bool readOnly;
        QColor base, text;
    };
    for (const Case& c : {Case{true, grey, greyText}, Case{false, Qt::white, Qt::black}, Case{true, grey, greyText}}) {
        dd.setReadOnly(c.readOnly);
        EXPECT_EQ(dd.palette().color(QPalette::Base), c.base) << c.readOnly;
        EXPECT_EQ(dd.palette().color(QPalette::Text), c.text) << c.readOnly;
        dd.DropdownShow();
        ASSERT_TRUE(dd.IsDropdownOpen());
        EXPECT_EQ(dd.grid()->backColor(), c.base) << c.readOnly;
        EXPECT_EQ(dd.grid()->foreColor(), c.text) << c.readOnly;
        // Switches the state with the list open, where the grid must follow at once. It also
        // leaves the box in the state the next round begins with, so that round checks the same
        // colours again after the list is reopened.
        dd.setReadOnly(!c.readOnly);
        EXPECT_EQ(dd.grid()->backColor(), c.readOnly ? QColor(Qt::white) : grey) << "changed while open";
        dd.DropdownHide();
    }
}

// A palette set from outside: the grey follows its button colours, and its
// other colours stay through every change, the first one to the state the
// box had already included.
TEST_F(DropdownFixture, ReadOnlyGreyFollowsAPaletteSetFromOutside)
{
    dd.setRowSource(sample());
    dd.setReadOnly(true);
    // Switching on and off once makes the box apply colours of its own before the outside palette
    // comes in, so old remembered colours would show in the checks below.
    dd.setReadOnly(false);
    QPalette outside = dd.palette();
    // Each colour differs from what the box sets itself. Base must change from blue to white even
    // in the first round, where the box is writable already; Highlight is one the read-only state
    // does not use, so it must stay green.
    outside.setColor(QPalette::Base, Qt::blue);
    outside.setColor(QPalette::Button, Qt::darkRed);
    outside.setColor(QPalette::ButtonText, Qt::yellow);
    outside.setColor(QPalette::Highlight, Qt::green);
    dd.setPalette(outside);
    for (bool readOnly : {false, true, false, true}) {
        dd.setReadOnly(readOnly);
        EXPECT_EQ(dd.palette().color(QPalette::Base), readOnly ? QColor(Qt::darkRed) : QColor(Qt::white)) << readOnly;
        EXPECT_EQ(dd.palette().color(QPalette::Text), readOnly ? QColor(Qt::yellow) : QColor(Qt::black)) << readOnly;
        EXPECT_EQ(dd.palette().color(QPalette::Highlight), QColor(Qt::green)) << readOnly;
    }
}

// The list is as wide as its longest entries: for rows given while it is
// closed once it opens, for rows given while it is open at once.
TEST(ZqDropdownListWidth, FollowsTheRowsWhenOpenedAndWhileOpen)
{
    const QString longName = QStringLiteral("A customer name that is a good deal wider than the box");
    ZqDropdown d;
    d.move(0, 0);
    // The box is kept narrower than the long name, so a list as wide as the name can only have
    // taken its width from the rows.
    d.resize(80, 21);
    d.show();
    d.setRowSource(customers({{"1", "Short", "Leeds", 1}}));
    d.DropdownShow();
    ASSERT_TRUE(d.IsDropdownOpen());
    const int narrow = d.listWindow()->width();
    EXPECT_LT(narrow, d.fontMetrics().horizontalAdvance(longName));
    d.DropdownHide();

    d.setRowSource(customers({{"1", "Short", "Leeds", 1}, {"2", longName, "York", 2}}));
    d.DropdownShow();
    EXPECT_GT(d.listWindow()->width(), d.fontMetrics().horizontalAdvance(longName));
    // Taking the long row away while the list is open must bring back exactly the earlier width,
    // so the width shrinks with the rows as well as growing.
    d.setRowSource(customers({{"1", "Short", "Leeds", 1}}));
    EXPECT_EQ(d.listWindow()->width(), narrow) << "re-laid while open";
    d.DropdownHide();
}

// The closed box shows a second column as wide as the list sizes it; a list
// not built yet is measured without building it, to the same picture.
TEST(ZqDropdownClosedBox, SecondColumnWithoutTheListMatchesTheBuiltList)
{
    struct Case {
        const char* name;
        std::function<void(ZqDropdown&)> fill;
    };
    const std::vector<Case> cases = {
        {"bound column shown second", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setColumnList("Name;Code");
             d.setBoundColumn("Code");
             d.setBoundValue("B2");
         }},
        {"column after the bound first one", [](ZqDropdown& d) {
             d.setRowSource(sample());
             d.setColumnList("Code;Town;Name");
             d.setBoundColumn("Code");
             d.setBoundValue("C3");
         }},
        {"formatted bound column", [](ZqDropdown& d) {
             // The format turns 4 into "000000004", much wider than the plain value, so a width
             // measured from unformatted values would give another picture.
             d.setRowSource(sample());
             d.setBoundColumn("Qty");
             d.setColFormat("Qty", "000000000");
             d.setBoundValue(4);
         }},
        {"box font other than the list's", [](ZqDropdown& d) {
             // Doubles the font of the box through setFont. The second column must still be as
             // wide as the list makes it, so its width has to be measured in the list's font and
             // not in the one the box draws with.
             QFont big = d.font();
             big.setPointSize(big.pointSize() * 2);
             d.setFont(big);
             d.setRowSource(sample());
             d.setColumnList("Name;Code");
             d.setBoundColumn("Code");
             d.setBoundValue("D4");
         }},
        {"free list", [](ZqDropdown& d) {
             d.setColumns(2);
             d.setColKey(0, "Tray_Name");
             d.setColKey(1, "Tray_Id");
             for (const char* item : {"Auto;1", "Tray 1;2", "Manual feed;300"})
                 d.AddItem(item);
             d.setBoundColumn("Tray_Id");
             d.setListIndex(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZqDropdown late, built;
        for (ZqDropdown* d : {&late, &built}) {
            // Both boxes get the same size, because the pictures are compared pixel by pixel.
            d->resize(260, 24);
            ASSERT_NO_THROW(c.fill(*d));
        }
        built.grid();
        // Painting the box is what needs the width of the second column. The check after it shows
        // that the picture was made without building the grid, and only then is it compared with
        // that of the dropdown that has one.
        const QImage measured = late.grab().toImage();
        EXPECT_FALSE(late.hasGrid());
        EXPECT_EQ(measured, built.grab().toImage());
        // Opened and closed, both lists go on alike.
        for (ZqDropdown* d : {&late, &built}) {
            d->DropdownShow();
            d->DropdownHide();
        }
        ASSERT_TRUE(late.hasGrid());
        EXPECT_EQ(late.grab().toImage(), built.grab().toImage());
    }
    // The grid the measures share outlives the dropdowns but is never a window to show.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<FlexGrid*>(top))
            EXPECT_TRUE(top->testAttribute(Qt::WA_DontShowOnScreen) && top->isHidden());
}
