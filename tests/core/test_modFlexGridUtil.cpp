/*
 * Checks the grid helpers on a FlexGrid that keyed() fills with columns, keys and captions: column
 * choice and order, automatic widths, remembered widths and the tooltip of cut-off cells. A test
 * sets widths or texts, calls the helper and reads the grid back. The tooltip test also needs a
 * shown window, since its helper works from the mouse position.
 */
#include "core/modFlexGridUtil.h"

#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

using namespace modFlexGridUtil;

namespace {

// Row 0 is the fixed caption row, so two data rows make three rows in all. The keys double as
// captions, which lets a test see a column by either after it has moved.
void keyed(FlexGrid& g, const QStringList& keys, int dataRows = 2)
{
    g.setCols(int(keys.size()));
    g.setRows(1 + dataRows);
    for (int c = 0; c < keys.size(); ++c) {
        g.setColKey(c, keys[c]);
        g.setTextMatrix(0, c, keys[c]);
    }
}

TEST(modFlexGridUtil, SetFGColumnsShowsTheListInOrderAndHidesTheRest)
{
    FlexGrid g;
    keyed(g, {"A", "Contact_Name", "B", "Telephone", "C", "D", "Email", "E"});
    // Listed columns move to the front in list order, with blanks around the names ignored; the
    // other five stay in the grid but hidden.
    SetFGColumns(g, "Email; Contact_Name ;Telephone");
    EXPECT_EQ(g.colKey(0), "Email");
    EXPECT_EQ(g.colKey(1), "Contact_Name");
    EXPECT_EQ(g.colKey(2), "Telephone");
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(g.colHidden(c), c >= 3) << c;
    EXPECT_THROW(SetFGColumns(g, "Email;Nope"), LdxError);

    SetFGColumnCaptions(g, " Mail ;Name");
    EXPECT_EQ(g.textMatrix(0, 0), "Mail");
    EXPECT_EQ(g.textMatrix(0, 1), "Name");
    EXPECT_EQ(g.textMatrix(0, 2), "Telephone");
}

TEST(modFlexGridUtil, AutoSizeColumnsWithinLimits)
{
    FlexGrid g;
    keyed(g, {"Short", "Long", "Mid"});
    g.setTextMatrix(1, 0, "x");
    g.setTextMatrix(1, 1, QString(80, u'W'));
    g.setTextMatrix(1, 2, "Medium text");
    // A limit of 0 means no limit, since the column of 80 letters may grow past 300.
    AutoSizeColumns(g, 0, 2, false, 0, 0, 0);
    const int natural = g.colWidth(2);
    EXPECT_GT(g.colWidth(1), 300);

    AutoSizeColumns(g, 0, 2, false, 0, 60, 200);
    EXPECT_EQ(g.colWidth(0), 60);  // raised to the minimum
    EXPECT_EQ(g.colWidth(1), 200); // cut to the maximum
    EXPECT_EQ(g.colWidth(2), std::clamp(natural, 60, 200));

    AutoSizeColumns(g, 2, 0, false, 10, 0, 0); // last below first: only the first
    EXPECT_EQ(g.colWidth(2), natural + 10);
    EXPECT_EQ(g.colWidth(1), 200);
}

TEST(modFlexGridUtil, RetainColumnWidthsSequence)
{
    FlexGrid g;
    keyed(g, {"Code", "Name", "code"});
    std::unique_ptr<ColumnWidthMemory> memory;
    g.setColWidth(0, 100);
    g.setColWidth(1, 80);
    g.setColWidth(2, 90);
    RetainColumnWidths(g, memory, false);
    ASSERT_TRUE(memory);
    // Widths are kept under the lower-case key. The first column's 100 is stored, and the third,
    // at 90, takes it over.
    EXPECT_EQ(memory->widths.value("code"), 100); // "Code" and "code" share one width
    EXPECT_EQ(g.colWidth(2), 100);

    // With the user flag the current width is stored as it is, even a smaller one. Without it the
    // larger of the stored and current width wins: 133 against 100 gives 133, and 50 against 60
    // gives 60.
    struct Step {
        const char* what;
        bool user;
        int width;    // width of column 1 before the call
        int expected; // after it
    } steps[] = {
        {"user widens", true, 133, 133},
        {"refresh auto-sizes narrower: put back", false, 100, 133},
        {"refresh makes it wider: remembered", false, 166, 166},
        {"user narrows by hand", true, 50, 50},
        {"refresh at 60 after that stays", false, 60, 60},
    };
    for (const Step& s : steps) {
        g.setColWidth(1, s.width);
        RetainColumnWidths(g, memory, s.user, 1);
        EXPECT_EQ(g.colWidth(1), s.expected) << s.what;
    }
    EXPECT_EQ(memory->widths.value("name"), 60);

    // A key with an apostrophe is just a key.
    g.setColKey(1, "O'Brien");
    EXPECT_NO_THROW(RetainColumnWidths(g, memory, false));
}

TEST(modFlexGridUtil, ToolTipOnlyForTruncatedCells)
{
    QWidget window;
    FlexGrid g(&window);
    keyed(g, {"Code", "Name"}, 3);
    g.setTextMatrix(1, 1, "A text much too long for a narrow column");
    g.setTextMatrix(2, 1, "ok");
    g.setColWidth(1, 60);
    window.resize(400, 300);
    g.resize(400, 300);
    window.show();
    auto hover = [&](int r, int c) {
        // The model has no row for the fixed captions, so grid row 1 is model row 0.
        const QRect cell = g.visualRect(g.model()->index(r - 1, c));
        QTest::mouseMove(g.viewport(), cell.center());
        SetFGToolTip(window, g);
    };
    hover(1, 1);
    EXPECT_EQ(g.toolTip(), "A text much too long for a narrow column");
    hover(2, 1);
    EXPECT_EQ(g.toolTip(), "");
    // Brings the long tooltip back first, so that the empty one afterwards proves it was cleared.
    hover(1, 1);
    QTest::mouseMove(g.horizontalHeader()->viewport(), QPoint(80, 5)); // over the fixed row
    SetFGToolTip(window, g);
    EXPECT_EQ(g.mouseRow(), 0);
    EXPECT_EQ(g.toolTip(), "");
}

} // namespace
