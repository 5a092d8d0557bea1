/*
 * Checks the side bar that draws a list of tasks as pairs of labels, a bullet and a text for each
 * task. A change to the tasks starts a timer while the bar is visible, and its timeout draws the
 * changes gathered so far in one pass; showing a hidden bar draws them at once. The tests
 * therefore change tasks, call displayed() and then read the labels. Tasks count from 1 and labels
 * from 0. The last test uses the task list alone, without a bar.
 */
#include "WidgetTestSupport.h"

#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTimer>

using namespace widgettest;

namespace {

// Gives each test a visible bar 200 pixels wide, the width the layout sums below start from.
struct SideBarFixture : ::testing::Test {
    SideBarFixture()
    {
        bar = new TasksSideBar(&window);
        bar->setGeometry(0, 0, 200, 600);
        window.resize(200, 600);
        window.show();
        // The timer is private to the bar and is found by its object name, so renaming it leaves
        // this pointer null and displayed() would crash.
        timer = bar->findChild<QTimer*>(QStringLiteral("tmrDisplayTasks"));
    }
    // Lets the deferred display pass run.
    void displayed()
    {
        QSignalSpy pass(timer, &QTimer::timeout);
        // An idle timer has no pass to wait for, and waiting would run to the full limit and fail.
        // If the wait does fail, ASSERT_TRUE leaves this function but not the test that called it.
        if (timer->isActive())
            ASSERT_TRUE(pass.wait(60000)); // returns at the pass; the limit only ends a hang
        // Adds up over calls, so a test can tell how many passes its changes cost.
        passes += int(pass.count());
    }
    QWidget window;
    TasksSideBar* bar;
    QTimer* timer;
    int passes = 0;
};

TEST_F(SideBarFixture, ManyChangesOneDisplayPass)
{
    for (int i = 1; i <= 10; ++i)
        bar->tasks()->Add(QStringLiteral("K%1").arg(i), QStringLiteral("Task %1").arg(i));
    bar->tasks()->Item(3)->setCaption(QStringLiteral("Third"));
    // The bar starts with one pair of labels, so 1 here means that none of the ten tasks has been
    // drawn.
    EXPECT_EQ(bar->labelPairs(), 1); // nothing drawn yet
    displayed();
    // Ten additions and one new caption end in a single pass, because the changes share the one
    // timer.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(bar->labelPairs(), 10);
    EXPECT_EQ(bar->zqlblInfo(2)->Caption(), QStringLiteral("Third"));
    // Drawing a task clears its changed mark.
    EXPECT_FALSE(bar->tasks()->Item(3)->isChanged());
}

TEST_F(SideBarFixture, HiddenPaneDrawsItsTasksOnceWhenShown)
{
    // The fixture has already shown the window, so it is hidden first to let the changes arrive
    // while nothing can be seen.
    window.hide();
    Tasks* t = bar->tasks();
    for (int i = 1; i <= 4; ++i)
        t->Add(QStringLiteral("K%1").arg(i), QStringLiteral("Task %1").arg(i));
    t->Item(2)->setState(tsActiveItem);
    t->Item(4)->setState(tsNotVisible);
    EXPECT_FALSE(timer->isActive()); // nothing to do while hidden
    EXPECT_EQ(bar->labelPairs(), 1);

    QSignalSpy pass(timer, &QTimer::timeout);
    window.show();
    // Drawn by the showing itself, before any paint, with no pass left to run.
    EXPECT_FALSE(timer->isActive());
    // The invisible task also gets a pair, which keeps a label's index one below its task's
    // position.
    EXPECT_EQ(bar->labelPairs(), 4);
    EXPECT_EQ(bar->zqlblInfo(1)->Caption(), QStringLiteral("Task 2"));
    EXPECT_TRUE(bar->zqlblInfo(1)->font().bold());
    EXPECT_TRUE(bar->zqlblInfo(2)->isVisible());
    EXPECT_FALSE(bar->zqlblInfo(3)->isVisible());
    // The first text starts 12 pixels from the top and 12 pixels separate one task from the next.
    EXPECT_EQ(bar->zqlblInfo(1)->y(), 12 + bar->zqlblInfo(0)->height() + 12);

    // Shown, a change waits for the deferred pass; a showing in between draws it instead.
    t->Item(1)->setCaption(QStringLiteral("First"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(bar->zqlblInfo(0)->Caption(), QStringLiteral("Task 1"));
    window.hide();
    window.show();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(bar->zqlblInfo(0)->Caption(), QStringLiteral("First"));
    QCoreApplication::processEvents();
    // Events are processed first, so a timeout left over from before the hiding would have been
    // counted here.
    EXPECT_EQ(pass.count(), 0);
}

TEST_F(SideBarFixture, ALabelIsMeasuredAtTheWidthItIsGiven)
{
    // A caption a little wider than a label made before the pass, which
    // it would wrap, but narrower than the pane gives a top-level task.
    ZqLabel* first = bar->zqlblInfo(0);
    const QFontMetrics fm(first->font());
    QString caption = QStringLiteral("Orders ");
    // Narrow letters are added until the caption is just over 4 pixels wider than the label, so it
    // wraps at the old width and fits on one line at the new one.
    while (fm.horizontalAdvance(caption) <= first->width() + 4)
        caption += u'l';
    Tasks* t = bar->tasks();
    t->Add(QStringLiteral("long"), caption);
    // The second task is there to show, by its position, how much height the first was given.
    t->Add(QStringLiteral("next"), QStringLiteral("Next"));
    displayed();
    ZqLabel* info = bar->zqlblInfo(0);
    ASSERT_GT(info->width(), fm.horizontalAdvance(caption)); // one line at the width given
    const int flags = Qt::TextShowMnemonic | Qt::TextDontClip | Qt::AlignLeft | Qt::TextWordWrap | Qt::AlignTop;
    // The rectangle has no height of its own: the call returns the height the wrapped text needs
    // at the label's final width.
    EXPECT_EQ(info->height(), fm.boundingRect(QRect(0, 0, info->width(), 0), flags, caption).height());
    EXPECT_EQ(bar->zqlblInfo(1)->y(), info->y() + info->height() + 12);
}

TEST_F(SideBarFixture, IndentsAndGroupGaps)
{
    Tasks* t = bar->tasks();
    t->Add(QStringLiteral("a"), QStringLiteral("Header"), 0, tbtDown);
    t->Add(QStringLiteral("b"), QStringLiteral("Step"), 1);
    t->Add(QStringLiteral("c"), QStringLiteral("Next group"), 0);
    displayed();
    const int bulletW = bar->zqlblBullet(0)->width();
    EXPECT_EQ(bar->zqlblBullet(0)->pos(), QPoint(4, 12));
    // One level of indent moves the bullet by its own width and 4 pixels. With a bullet 10 wide,
    // it stands at 18, its text starts at 32 and the text is 200 - 8 - 32 = 160 wide.
    EXPECT_EQ(bar->zqlblBullet(1)->x(), 4 + bulletW + 4);
    EXPECT_EQ(bar->zqlblInfo(1)->x(), 4 + bar->zqlblBullet(1)->x() + bulletW);
    EXPECT_EQ(bar->zqlblInfo(1)->width(), 200 - 8 - bar->zqlblInfo(1)->x());
    const int y1 = bar->zqlblInfo(1)->y(), h1 = bar->zqlblInfo(1)->height();
    EXPECT_EQ(bar->zqlblInfo(1)->y(), 12 + bar->zqlblInfo(0)->height() + 12);
    EXPECT_EQ(bar->zqlblInfo(2)->y(), y1 + h1 + 12 + 12); // the gap before a new top-level group
    // The bullet is a character in the label: a small triangle pointing down for tbtDown, and
    // pointing right when no type is given.
    EXPECT_EQ(bar->zqlblBullet(0)->Caption(), QStringLiteral("\u25BE"));
    EXPECT_EQ(bar->zqlblBullet(1)->Caption(), QStringLiteral("\u25B8"));
}

TEST_F(SideBarFixture, StatesLooksAndClicks)
{
    Tasks* t = bar->tasks();
    t->Add(QStringLiteral("new"), QStringLiteral("New order"));
    t->Add(QStringLiteral("hidden"), QStringLiteral("Hidden"), 0, tbtRight, tsNotVisible);
    t->Add(QStringLiteral("done"), QStringLiteral("Inactive"), 0, tbtRight, tsInactive);
    displayed();
    EXPECT_FALSE(bar->zqlblInfo(1)->isVisible());
    // The hidden task keeps its labels but takes no height, so the third task follows directly
    // below the first.
    EXPECT_EQ(bar->zqlblInfo(2)->y(), bar->zqlblInfo(0)->y() + bar->zqlblInfo(0)->height() + 12); // no gap left
    EXPECT_EQ(bar->zqlblInfo(2)->ForeColor(), RGB(160, 192, 160));
    EXPECT_EQ(bar->zqlblBullet(2)->ForeColor(), RGB(160, 192, 160));

    QSignalSpy clicks(bar, &TasksSideBar::TaskClick);
    // Sends a whole click, with the move, press and release at one point inside the label.
    auto click = [](ZqLabel* l) {
        move(l, {2, 2});
        press(l, {2, 2});
        release(l, {2, 2});
    };
    click(bar->zqlblInfo(0));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<Task*>()->Key(), QStringLiteral("new"));
    click(bar->zqlblInfo(2)); // inactive: nothing
    EXPECT_EQ(clicks.count(), 1);

    t->Item(QStringLiteral("new"))->setState(tsActiveItem);
    t->Item(QStringLiteral("hidden"))->setState(tsMenuItem);
    displayed();
    // The active task is drawn white and bold, and the click on it below raises nothing, so the
    // count stays at 1.
    EXPECT_EQ(bar->zqlblInfo(0)->ForeColor(), RGB(255, 255, 255));
    EXPECT_TRUE(bar->zqlblInfo(0)->font().bold());
    EXPECT_TRUE(bar->zqlblInfo(1)->isVisible());
    EXPECT_EQ(bar->zqlblInfo(1)->Style(), int(lsHyperlink));
    click(bar->zqlblInfo(0));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SideBarFixture, ClearAndFewerTasks)
{
    Tasks* t = bar->tasks();
    for (int i = 1; i <= 5; ++i)
        t->Add(QStringLiteral("K%1").arg(i), QStringLiteral("Task %1").arg(i));
    displayed();
    EXPECT_EQ(bar->labelPairs(), 5);
    // The list is cleared and refilled before any pass runs, so one pass has to go from five pairs
    // to three.
    t->Clear();
    for (int i = 1; i <= 3; ++i)
        t->Add(QStringLiteral("N%1").arg(i), QStringLiteral("New %1").arg(i));
    displayed();
    EXPECT_EQ(bar->labelPairs(), 3);
    bar->Clear();
    // Clearing the bar removes labels, not tasks. One pair remains, hidden, as in a new bar, and
    // the list still holds its three.
    EXPECT_EQ(bar->labelPairs(), 1);
    EXPECT_FALSE(bar->zqlblInfo(0)->isVisible());
    EXPECT_EQ(t->Count(), 3);
}

TEST(Tasks, KeysAndPositions)
{
    Tasks t;
    QSignalSpy changes(&t, &Tasks::TasksChange);
    t.Add(QStringLiteral("a"), QStringLiteral("A"));
    t.Add(QStringLiteral("b"), QStringLiteral("B"), 2, tbtDown, tsInactive);
    EXPECT_EQ(t.Item(2)->Index(), 2);
    EXPECT_EQ(t.Item(QStringLiteral("b"))->IndentLevel(), 2);
    // A key can be used once. The refused task is neither added nor announced, so the count of
    // tasks and the count of signals both stay at 2.
    EXPECT_THROW(t.Add(QStringLiteral("a"), QStringLiteral("again")), LdxError);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(changes.count(), 2); // the failed add raised nothing
    // Positions run from 1 to Count(), so 3 is just past the end of two tasks.
    EXPECT_THROW(t.Item(3), LdxError);
    EXPECT_THROW(t.Item(QStringLiteral("zz")), LdxError);
    t.Item(1)->setBulletType(tbtDown);
    EXPECT_EQ(changes.last().at(0).toInt(), int(tcrTaskChanged));
    t.Clear();
    // Clearing the whole list is reported with the same reason as a removal.
    EXPECT_EQ(changes.last().at(0).toInt(), int(tcrTaskRemoved));
}

} // namespace
