// The pick group chooser: filled from the heading rows of an outline, driven
// by an action queued on the modal dialog.

#include "QtPrinters.h"
#include "ScriptedAnswerer.h"

#include "platform/grid/FlexGrid.h"
#include "stock/frmPickGroupSelect.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// An outline as the pick groups window builds it (columns in another order,
// found by key): the unassigned heading, two pick groups, product group rows.
void fillMaster(FlexGrid& g)
{
    // The grid starts with one row, so each addItem below appends under it and rows() - 1 is then
    // the row just added.
    g.setCols(4);
    g.setFixedCols(0);
    g.setRows(1);
    const char* keys[] = {"PRODUCT_GROUP_NAME", "PICK_GROUP_NAME", "PRODUCT_GROUP_ID", "PICK_GROUP_ID"};
    for (int c = 0; c < 4; ++c)
        g.setColKey(c, QString::fromLatin1(keys[c]));
    // The tabs split each text into the columns in the order of keys. "\tBooks\t\t4" is a heading
    // with an empty product group, the name Books and pick group 4; "Copy Paper\t\t1\t1" has no
    // pick group name.
    const struct {
        bool heading;
        const char* text;
    } rows[] = {{true, "\tUnassigned Product Groups\t\t-1"}, {false, "Services\t\t7\t-1"},
                {true, "\tBooks\t\t4"},                      {false, "Books and Calendars\t\t6\t4"},
                {true, "\tPaper\t\t1"},                      {false, "Copy Paper\t\t1\t1"}};
    for (const auto& r : rows) {
        g.addItem(QString::fromLatin1(r.text));
        g.setIsSubtotal(g.rows() - 1, r.heading);
        g.setRowOutlineLevel(g.rows() - 1, r.heading ? 0 : 1);
    }
}

// Runs the action on the chooser once it is shown modally.
void onChooser(std::function<void(frmPickGroupSelect&)> action, bool* ran)
{
    // SelectPickGroup blocks in the dialog's own event loop, so the action has to be queued before
    // that call. The zero timer then fires inside the modal loop, when the chooser is the active
    // modal window.
    QTimer::singleShot(0, [action, ran] {
        auto* dialog = qobject_cast<frmPickGroupSelect*>(QApplication::activeModalWidget());
        // A failed assertion leaves just this lambda, so ran stays false and the calling test sees
        // that the action was not run.
        ASSERT_NE(dialog, nullptr) << "the chooser is not the modal window";
        *ran = true;
        action(*dialog);
        // Nothing may be left waiting on the user.
        if (dialog->isVisible())
            dialog->done(0);
    });
}

// Gives one "id|name" text per data row, read by column key, so the order of the chooser's columns
// does not matter.
QStringList listed(const frmPickGroupSelect& d)
{
    QStringList out;
    FlexGrid* g = d.fgPickGroups();
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out << g->textMatrix(r, g->colIndex("PICK_GROUP_ID")) + u'|' + g->textMatrix(r, g->colIndex("PICK_GROUP_NAME"));
    return out;
}

// dataRow counts from the first row below the fixed ones: with fillMaster 0 is the unassigned
// heading, 1 is Books (4) and 2 is Paper (1).
void pickRow(frmPickGroupSelect& d, int dataRow) { d.fgPickGroups()->setRow(d.fgPickGroups()->fixedRows() + dataRow); }

void pressEscape(QWidget& w)
{
    // sendEvent delivers the key before it returns, so the caller can check the dialog's state on
    // its next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

struct ChooserCase {
    const char* name;
    bool fromPickGroups;
    // Runs while the chooser is open; it has to end the dialog itself if the result is to come
    // from a button.
    std::function<void(frmPickGroupSelect&)> action;
    // What SelectPickGroup returns: the chosen pick group's id, -1 for the unassigned heading, 0
    // after a cancel.
    int result;
    int messages; // "You must select a Pick Group." shown this often
};

class PickGroupChooser : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(PickGroupChooser, ReturnsTheChoice)
{
    const ChooserCase& c = GetParam();
    // Set up before the chooser opens, so that a message raised during the modal call is recorded
    // and answered here.
    ldxtest::ScriptedAnswerer answerer;
    FlexGrid master;
    fillMaster(master);
    bool ran = false;
    onChooser(c.action, &ran);
    // Returns once the queued action has ended the dialog, which is why ran can be checked
    // straight after it.
    const int result = frmPickGroupSelect::SelectPickGroup(master, c.fromPickGroups);
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(int(answerer.asked.size()), c.messages);
    for (const auto& asked : answerer.asked) {
        EXPECT_EQ(asked.prompt, "You must select a Pick Group.");
        // The mask keeps bits 4 to 6 of the style, so other flags in it do not affect the
        // comparison.
        EXPECT_EQ(asked.style & 0x70, 48);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the chooser outlived the call";
}

const ChooserCase chooserCases[] = {
    {"OkOnAPickGroup", true, [](frmPickGroupSelect& d) { pickRow(d, 2); d.cmdOK()->click(); }, 1, 0},
    {"OkOnUnassigned", false, [](frmPickGroupSelect& d) { pickRow(d, 0); d.cmdOK()->click(); }, -1, 0},
    {"OkWithoutRowStaysOpen", true,
     [](frmPickGroupSelect& d) {
         // Without a current row OK has nothing to return: it shows the message and leaves the
         // dialog open, and the second click then returns 4 for Books.
         d.fgPickGroups()->selectionModel()->clearCurrentIndex();
         d.cmdOK()->click();
         EXPECT_TRUE(d.isVisible());
         pickRow(d, 1);
         d.cmdOK()->click();
     },
     4, 1},
    {"CancelGivesZero", true, [](frmPickGroupSelect& d) { pickRow(d, 1); d.cmdCancel()->click(); }, 0, 0},
    {"EscapeCancels", true, [](frmPickGroupSelect& d) { pressEscape(d); }, 0, 0},
    {"CloseBoxRefused", true,
     [](frmPickGroupSelect& d) {
         // close() gives false when the dialog refuses. The refusal shows the same message as OK
         // without a row, hence the one message expected.
         EXPECT_FALSE(d.close());
         EXPECT_TRUE(d.isVisible());
         pickRow(d, 2);
         d.cmdOK()->click();
     },
     1, 1},
    {"CloseBoxRefusedForTheProductGroupsCaller", false,
     [](frmPickGroupSelect& d) {
         // No row is picked before OK here, and the result is still -1: the chooser opens with the
         // unassigned heading current, and the refused close leaves it so.
         EXPECT_FALSE(d.close());
         d.cmdOK()->click();
     },
     -1, 1},
    {"NoCancelForTheProductGroupsCaller", false,
     [](frmPickGroupSelect& d) {
         EXPECT_FALSE(d.cmdCancel()->isEnabled());
         // A click on a disabled button does nothing in Qt, but Escape reaches the dialog by
         // another way, so both are tried before the dialog is checked.
         d.cmdCancel()->click();
         pressEscape(d);
         EXPECT_TRUE(d.isVisible()) << "Cancel or Esc ended the chooser";
         pickRow(d, 1);
         d.cmdOK()->click();
     },
     4, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PickGroupChooser, ::testing::ValuesIn(chooserCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickGroupChooserFill, ListsTheHeadingsInOutlineOrderWithTheCallersCaption)
{
    ldxtest::ScriptedAnswerer answerer;
    FlexGrid master;
    fillMaster(master);
    for (bool fromPickGroups : {true, false}) {
        QStringList rows;
        QString caption;
        bool cancelEnabled = false, ran = false;
        // Capturing the locals by reference holds because the action runs inside SelectPickGroup
        // below, before this pass of the loop ends.
        onChooser(
            [&](frmPickGroupSelect& d) {
                rows = listed(d);
                caption = d.windowTitle();
                cancelEnabled = d.cmdCancel()->isEnabled();
                EXPECT_TRUE(d.cmdOK()->isDefault());
                // The id column is hidden from the user but still filled; listed reads the ids
                // from it.
                EXPECT_TRUE(d.fgPickGroups()->colHidden(d.fgPickGroups()->colIndex("PICK_GROUP_ID")));
                d.cmdOK()->click();
            },
            &ran);
        frmPickGroupSelect::SelectPickGroup(master, fromPickGroups);
        ASSERT_TRUE(ran);
        // Books (4) comes before Paper (1): the order is that of the outline, not of the ids, and
        // the product group rows are left out.
        EXPECT_EQ(rows, QStringList({"-1|Unassigned Product Groups", "4|Books", "1|Paper"}));
        EXPECT_EQ(caption, fromPickGroups ? "Move Selected Product Groups to" : "Allocate New Product Group to");
        EXPECT_EQ(cancelEnabled, fromPickGroups);
    }
}

} // namespace
