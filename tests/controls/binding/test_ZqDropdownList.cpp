/*
 * Runs a dropdown list control over a ten-row recordset and checks its bound value, keyboard and
 * mouse handling, search, column sizing and saved properties. Most tests share a fixture that
 * fills the list and records its Click signals, so they can check both the selected row and how
 * often the change was reported. Keys go straight to KeyDown and KeyUp, not through Qt events.
 * KeyDown changes the key code it is given: zero afterwards means the list used the key. The list
 * also remembers a key until KeyUp, so a missing KeyUp in a test is deliberate and makes the next
 * press of that key a held one.
 */
#include "controls/binding/ZqDropdownList.h"

#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/modPublic.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace ado;

namespace {

// Ten rows: Code "K0".."K9", Name, Note; row 3 has a Note starting "zeta",
// row 7 a Name starting "zeta".
RecordsetPtr rows()
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 10);
    rs->Fields().Append("Name", adVarChar, 30);
    rs->Fields().Append("Note", adVarChar, 30);
    rs->Fields().Append("Secret", adVarChar, 30);
    rs->Open();
    for (int i = 0; i < 10; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(QStringLiteral("K%1").arg(i));
        rs->Fields(1).setValue(i == 7 ? QStringLiteral("Zeta seven") : QStringLiteral("name %1").arg(i));
        rs->Fields(2).setValue(i == 3 ? QStringLiteral("zeta three") : QStringLiteral("note %1").arg(i));
        rs->Fields(3).setValue(i == 1 ? QStringLiteral("hidden") : QStringLiteral("x"));
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

// Built anew for each test. The spy is declared after the list because it connects to it, and it
// listens before SetUp runs, so tests that count from zero also rely on the setup raising no
// Click.
struct DropdownListFixture : ::testing::Test {
    ZqDropdownList list;
    QSignalSpy clicks{&list, &ZqDropdownList::Click};
    void SetUp() override
    {
        list.resize(300, 120);
        list.setRowSource(rows());
        list.setColHidden("Secret", true);
        list.setBoundColumn("Code");
    }
    // Passes a copy of the code and returns what KeyDown left in it, 0 for a used key. It sends no
    // KeyUp, so the key stays held for whatever follows.
    int key(int code, int shift = 0)
    {
        list.KeyDown(code, shift);
        return code;
    }
};

} // namespace

TEST_F(DropdownListFixture, BoundValueRaisesOneClickAndMissingValueFails)
{
    EXPECT_TRUE(list.BoundValue().isNull());
    EXPECT_EQ(clicks.count(), 0);
    list.setBoundValue("K4");
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), ddlcrChangedByCode);
    // Matches K4 without regard to case, so the selection does not change and no second Click
    // comes.
    list.setBoundValue("k4");
    EXPECT_EQ(clicks.count(), 1);
    // A value found in no row throws and leaves the earlier selection in place.
    EXPECT_THROW(list.setBoundValue("nope"), LdxError);
    EXPECT_EQ(list.BoundValue().toString(), "K4");
}

TEST_F(DropdownListFixture, KeysMoveCommitAndWrapOnlyOnAFreshPress)
{
    // One key press and the state it must leave. The steps run on one list, so each starts from
    // the row and held key of the step before.
    struct Step { int code, shift; bool release; int expectRowAfter; int expectKeyCode; };
    const Step steps[] = {
        {Qt::Key_Down, 0, true, 0, 0},          // no row: Down selects the first
        {Qt::Key_Up, 0, true, 9, 0},            // fresh press on the first row wraps
        {Qt::Key_Down, 0, false, 0, 0},         // fresh press on the last row wraps
        {Qt::Key_Up, 0, false, 9, 0},           // Up was not held before: wraps
        {Qt::Key_Up, 0, false, 8, 0},           // held Up moves on
        {Qt::Key_Down, 1, true, 8, Qt::Key_Down},  // Shift+Down: nothing
        {Qt::Key_Up, 2, true, 8, Qt::Key_Up},      // Ctrl+Up: nothing
        {Qt::Key_End, 2, true, 9, 0},
        {Qt::Key_Home, 2, true, 0, 0},
    };
    for (const Step& s : steps) {
        int code = s.code;
        list.KeyDown(code, s.shift);
        EXPECT_EQ(code, s.expectKeyCode) << s.code << "/" << s.shift;
        EXPECT_EQ(list.grid()->row(), s.expectRowAfter) << s.code << "/" << s.shift;
        // Without the KeyUp the key counts as held. That is why the second of the two Up steps
        // goes from row 9 to 8 as a repeat, while the first, after a Down, is a fresh press.
        if (s.release) {
            int up = s.code;
            list.KeyUp(up, s.shift);
        }
    }
    EXPECT_EQ(list.BoundValue().toString(), "K0");
    // Seven of the nine steps select a row (0, 9, 0, 9, 8, 9, 0) and raise one Click each; the
    // Shift and Ctrl arrows raise none.
    EXPECT_EQ(clicks.count(), 7);
    for (const auto& c : clicks)
        EXPECT_EQ(c[0].toInt(), ddlcrChangedByUser_Keybd);
}

TEST_F(DropdownListFixture, PageKeysStepByTheVisibleRowsAndWrapOnAFreshPress)
{
    list.show();
    // A page is one less than the distance between the first and last rows in view: rows 0 to 5 in
    // view give a step of 4. The list must be shown first so that the grid has a real layout to
    // measure.
    const int page = list.grid()->bottomRow() - list.grid()->topRow() - 1;
    ASSERT_GT(page, 0);
    ASSERT_LT(page, 9); // the ten rows do not fit
    // Presses and releases, so the next press of the same key is fresh again.
    auto press = [this](int code) {
        const int left = key(code);
        int up = code;
        list.KeyUp(up, 0);
        return left;
    };
    EXPECT_EQ(press(Qt::Key_PageDown), 0); // no row: the first
    EXPECT_EQ(list.grid()->row(), 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(list.grid()->row(), page);
    // A step that would pass the end stops on row 9 and does not wrap; with a page of 4 the rows
    // go 4, 8, 9. Only a press that starts on the last row wraps.
    while (list.grid()->row() < 9)
        press(Qt::Key_PageDown); // the last step stops on the last row
    key(Qt::Key_PageDown);       // fresh on the last row: wraps
    EXPECT_EQ(list.grid()->row(), 0);
    // Moves the row from code while PageDown is still held from the press above, which makes the
    // next PageDown a repeat.
    list.setListIndex(9);
    key(Qt::Key_PageDown); // held: stays
    EXPECT_EQ(list.grid()->row(), 9);
    EXPECT_EQ(press(Qt::Key_PageUp), 0);
    // The step is worked out again from the rows now in view, not taken from page.
    EXPECT_EQ(list.grid()->row(), 9 - (list.grid()->bottomRow() - list.grid()->topRow() - 1));
    list.setListIndex(0);
    press(Qt::Key_PageUp); // fresh on the first row: wraps
    EXPECT_EQ(list.grid()->row(), 9);
    EXPECT_EQ(list.BoundValue().toString(), "K9");
    int shifted = Qt::Key_PageDown;
    list.KeyDown(shifted, 1);
    EXPECT_EQ(shifted, Qt::Key_PageDown); // a page key with Shift does nothing
}

TEST_F(DropdownListFixture, PageKeyOfStepZeroLeavesTheKey)
{
    list.show();
    // With rows 0 and 1 partly or wholly in view the distance is 1, so the page step is 1 - 1 = 0.
    // The list then has nowhere to go and leaves the key code unchanged for others.
    list.resize(300, 2 * list.grid()->rowHeight(0)); // a row and a part in view
    list.setListIndex(3);
    clicks.clear();
    ASSERT_EQ(list.grid()->bottomRow() - list.grid()->topRow(), 1);
    EXPECT_EQ(key(Qt::Key_PageDown), Qt::Key_PageDown);
    EXPECT_EQ(list.grid()->row(), 3);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(DropdownListFixture, HeldDownOnTheLastRowStays)
{
    list.setListIndex(9);
    clicks.clear();
    EXPECT_EQ(key(Qt::Key_Down), 0); // fresh: wraps to the first
    EXPECT_EQ(list.grid()->row(), 0);
    key(Qt::Key_Up); // fresh Up wraps to the last
    EXPECT_EQ(list.grid()->row(), 9);
    key(Qt::Key_Down); // a different key: wraps
    EXPECT_EQ(list.grid()->row(), 0);
    // Down was pressed last and never released. Setting the index from code does not end the hold,
    // so the next Down is a repeat and stays on row 9.
    list.setListIndex(9);
    key(Qt::Key_Down);
    EXPECT_EQ(list.grid()->row(), 9) << "Down held on the last row stays";
}

TEST_F(DropdownListFixture, FindPicksTheLowestRowAndMovesItsColumnFirst)
{
    // Case is ignored. Row 3 matches in Note and row 7 in Name; the lower row wins although Name
    // stands before Note.
    EXPECT_TRUE(list.Find("ZETA"));
    EXPECT_EQ(list.BoundValue().toString(), "K3");
    EXPECT_EQ(list.grid()->colKey(0), "Note");
    // The search changes the bound value without a Click.
    EXPECT_EQ(clicks.count(), 0);
    // Row 1 holds this text in Secret only. A failed search clears the grid's current cell but
    // keeps the bound value from the last match.
    EXPECT_FALSE(list.Find("hidden")); // only in the hidden column
    EXPECT_FALSE(list.grid()->currentIndex().isValid());
    EXPECT_EQ(list.BoundValue().toString(), "K3");
    EXPECT_FALSE(list.Find("eta")); // beginnings only
}

TEST_F(DropdownListFixture, MouseClickRaisesClickTwiceAndReadOnlyNothing)
{
    list.grid()->setRow(5);
    // Emitting the grid's signal stands in for a real mouse click on the row set just before.
    emit list.grid()->click();
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), ddlcrChangedByUser_Mouse);
    EXPECT_EQ(list.BoundValue().toString(), "K5");
    list.setReadOnly(true);
    list.grid()->setRow(6);
    emit list.grid()->click();
    EXPECT_EQ(clicks.count(), 2);
    // A read-only list puts the grid back on the bound row, so the highlight cannot drift from the
    // value.
    EXPECT_EQ(list.grid()->row(), 5);
}

TEST_F(DropdownListFixture, AutoExtendColFillsTheGridWidth)
{
    list.show();
    list.setAutoExtendCol("Note");
    list.ApplyGridSettings();
    FlexGrid* g = list.grid();
    int sum = 0;
    // Adds up the other visible columns, each with its border. What is left of the grid width,
    // less the vertical scroll bar, must be the width of Note, give or take two pixels.
    for (int c = 0; c < g->cols(); ++c)
        if (!g->colHidden(c) && g->colKey(c) != "Note")
            sum += g->colWidth(c) + ZqDropdownCore::TwipsToPixels(modPublic::GetBorderWidth());
    EXPECT_NEAR(g->colWidth(g->colIndex("Note")), g->width() - sum - ZqDropdownCore::TwipsToPixels(modPublic::GetVScrollWidth()), 2);
}

TEST(ZqDropdownListUnload, ClosingItsFormClearsTheList)
{
    QWidget form;
    // The form owns the list, and closing a form on the stack does not delete it, so the list can
    // still be read after the close.
    auto* l = new ZqDropdownList(&form);
    form.show();
    l->setRowSource(rows());
    form.close();
    EXPECT_EQ(l->RowSourceMode(), ddrsUnknown);
    EXPECT_EQ(l->boundRecordset(), nullptr);
}

namespace {

TEST(ZqDropdownListProperties, SavedPropertiesRoundTripWithTheirDefaultsLeftOut)
{
    ZqDropdownList fresh;
    EXPECT_TRUE(fresh.WriteProperties().isEmpty());

    ZqDropdownList src;
    // Separator and column count are set before the row text, which is split by them into two
    // rows: A with Apple and B with Banana.
    src.setListSeparator("|");
    src.setColumns(2);
    src.letRowSource(QStringLiteral("A|Apple|B|Banana"));
    src.setAllowDeepRows(true);
    src.setAllowNullSelection(true);
    src.setBoundColumn("Column0");
    src.setDataField("FruitCode");
    src.setReadOnly(true);
    src.setMaxItemsToDisplay(8);
    src.setColumnCaptions("Code|Fruit");
    const QVariantMap bag = src.WriteProperties();
    EXPECT_EQ(bag.value("RowSource").toString(), "A|Apple|B|Banana");
    EXPECT_EQ(bag.value("MaxItemsToDisplay").toInt(), 8);
    EXPECT_FALSE(bag.contains("Enabled"));
    EXPECT_FALSE(bag.contains("AutoExtendCol"));

    // The free list is split with the saved separator and column count.
    ZqDropdownList copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.WriteProperties(), bag);
    EXPECT_EQ(copy.ListCount(), 2);
    EXPECT_EQ(copy.Columns(), 2);
    EXPECT_TRUE(copy.ReadOnly());
    EXPECT_TRUE(copy.AllowDeepRows());
    EXPECT_EQ(copy.BoundColumn(), "Column0");
    EXPECT_EQ(copy.DataField(), "FruitCode");

    // A recordset row source is never saved.
    ZqDropdownList bound;
    bound.setRowSource(rows());
    EXPECT_FALSE(bound.WriteProperties().contains("RowSource"));

    ZqDropdownList fonted;
    QFont big = fonted.font();
    big.setPointSize(big.pointSize() + 4);
    // A loaded font must reach the inner grid as well, and is saved again because it differs from
    // the default.
    fonted.ReadProperties({{"Font", big}});
    EXPECT_EQ(fonted.grid()->font(), big);
    EXPECT_EQ(fonted.WriteProperties().value("Font").value<QFont>(), big);
}

} // namespace
