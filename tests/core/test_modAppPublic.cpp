/*
 * Tests the window and message helpers of modAppPublic against real Qt widgets. MdiFixture gives
 * most tests a shown main window with a registered MDI area, a scripted answerer in place of
 * message boxes and a collector for trace lines; a test shows windows through ShowForm and then
 * reads positions, recorded messages and trace lines. The EnableControl and PositionControl tests
 * need no main window and work on single widgets. The MDI area and the trace function are
 * process-wide, so each is set for one test and taken back at its end.
 */
#include "core/modAppPublic.h"
#include "core/modTraceHook.h"
#include "platform/base/LdxError.h"
#include "ScriptedAnswerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

using namespace modAppPublic;

namespace {

// Collects the trace lines written while it lives.
struct TraceLines {
    // The trace function keeps this object's address, so the collector must stay where it was
    // built; a copy would not receive the lines.
    TraceLines()
    {
        modTraceHook::SetTraceFunction([this](const QString& l) { lines.append(l); });
    }
    // An empty function takes the collector out, as a later trace line would otherwise be appended
    // to a destroyed list.
    ~TraceLines() { modTraceHook::SetTraceFunction({}); }
    QStringList lines;
};

// A main window "frmMDI" with its MDI area registered.
struct MdiFixture : ::testing::Test {
    void SetUp() override
    {
        main = std::make_unique<QMainWindow>();
        // The object name matters: the trace lines and FindLoadedForm identify the main window by
        // "frmMDI".
        main->setObjectName(QStringLiteral("frmMDI"));
        main->setWindowTitle(QStringLiteral("QLA-LDX - 001 Demo"));
        area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(900, 700);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        SetMdiArea(area);
    }
    void TearDown() override
    {
        // The area is a child of the main window and dies with it, so it is unregistered first.
        SetMdiArea(nullptr);
        main.reset();
    }
    // The widget is made without a parent; ShowForm puts it into a subwindow of the area, which
    // then owns it. Without a caption the name serves as the title.
    QWidget* child(const QString& name, const QString& caption = {}, QSize size = {300, 200})
    {
        auto* w = new QWidget;
        w->setObjectName(name);
        w->setWindowTitle(caption.isEmpty() ? name : caption);
        w->resize(size);
        return w;
    }
    // Valid only after ShowForm has put the widget into the area; before that there is no
    // subwindow and the result is null.
    QMdiSubWindow* sub(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

    std::unique_ptr<QMainWindow> main;
    // Owned by main as its central widget.
    QMdiArea* area = nullptr;
    ldxtest::ScriptedAnswerer answers;
    TraceLines trace;
};

} // namespace

// --- ShowMessage -------------------------------------------------------------

TEST_F(MdiFixture, ShowMessageBuildsTitlePromptAndTraceLine)
{
    QWidget* order = child(QStringLiteral("frmSalesOrders"), QStringLiteral("Sales Order 4711"));
    ShowForm(order);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    area->setActiveSubWindow(sub(order));
    // The title and the first trace field are both taken from the active form, so the cases below
    // mean nothing unless the order window is active.
    ASSERT_EQ(ActiveForm(), order);

    struct Case {
        QString prompt, title;
        int number;
        QString text;
        QString shownTitle, shownPrompt, traced;
    };
    const QString t = QStringLiteral("QLA-LDX - Sales Order 4711");
    // The error part follows a blank line. A number above 0 gives "Error '13'", with " : " and the
    // text if that is more than blanks; a number of 0 or below leaves the text alone, so -7 never
    // shows. In the trace each line break becomes "::", hence "::::" for the blank line. A title
    // given by the caller replaces the built one, and the form name in the trace is then empty.
    const Case cases[] = {
        {"Saved.", "", 0, "", t, "Saved.", "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Saved.\""},
        {"Failed.", "", 13, "Type mismatch", t, "Failed.\r\n\r\nError '13' : Type mismatch",
         "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Failed.::::Error '13' : Type mismatch\""},
        {"Failed.", "", 5, "", t, "Failed.\r\n\r\nError '5'", "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Failed.::::Error '5'\""},
        // A blank error text adds no " : ", but is appended as it is.
        {"Failed.", "", 5, "  ", t, "Failed.\r\n\r\nError '5'  ",
         "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Failed.::::Error '5'  \""},
        {"Failed.", "", 0, " lost ", t, "Failed.\r\n\r\n lost ",
         "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Failed.:::: lost \""},
        {"Failed.", "", -7, "lost", t, "Failed.\r\n\r\nlost", "frmSalesOrders\tMsgBox\t\"" + t + "\"\t\"Failed.::::lost\""},
        {"Line one\r\nLine two", "Own Title", 0, "", "Own Title", "Line one\r\nLine two",
         "\tMsgBox\t\"Own Title\"\t\"Line one::Line two\""},
    };
    // The records are emptied and the answer is set again in each pass, so that the size checks
    // count exactly one message and one trace line for the case.
    for (const Case& c : cases) {
        answers.asked.clear();
        trace.lines.clear();
        answers.answers = {MessageRoutine::Yes};
        EXPECT_EQ(ShowMessage(c.prompt, MessageRoutine::YesNo, c.title, c.number, c.text), MessageRoutine::Yes);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].title, c.shownTitle) << c.prompt.toStdString();
        EXPECT_EQ(answers.asked[0].prompt, c.shownPrompt);
        EXPECT_EQ(answers.asked[0].style, MessageRoutine::YesNo);
        ASSERT_EQ(trace.lines.size(), 1);
        EXPECT_EQ(trace.lines[0], c.traced);
    }
}

TEST_F(MdiFixture, ShowMessageKeepsProgramTitleAloneForMainAndPrintWindows)
{
    // With the main window itself active its caption is not added to the program title, though its
    // name still goes into the trace.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ShowMessage(QStringLiteral("Hello"));
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("QLA-LDX"));
    EXPECT_EQ(trace.lines.back(), QStringLiteral("frmMDI\tMsgBox\t\"QLA-LDX\"\t\"Hello\""));

    for (const char* name : {"frmPrint", "frmPrintForm", "frmCustomers"}) {
        // The dialog is destroyed at the end of each pass, so the next one does not compete with
        // it for activation.
        QWidget dialog;
        dialog.setObjectName(QString::fromLatin1(name));
        dialog.setWindowTitle(QStringLiteral("Dialog"));
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ShowMessage(QStringLiteral("Hello"));
        // frmCustomers is the counter-example: an ordinary window, whose caption does follow the
        // program title.
        const bool alone = QByteArray(name) != "frmCustomers";
        EXPECT_EQ(answers.asked.back().title,
                  alone ? QStringLiteral("QLA-LDX") : QStringLiteral("QLA-LDX - Dialog"))
            << name;
        EXPECT_TRUE(trace.lines.back().startsWith(QString::fromLatin1(name) + u'\t'));
    }
}

TEST(ShowMessageAnswerer, ReturnsScriptedButtonsInOrder)
{
    ldxtest::ScriptedAnswerer answers;
    // Two answers for three messages: the third, a plain one, gets OK once the script is used up.
    answers.answers = {MessageRoutine::No, MessageRoutine::Yes};
    EXPECT_EQ(ShowMessage(QStringLiteral("One?"), MessageRoutine::YesNo), MessageRoutine::No);
    EXPECT_EQ(ShowMessage(QStringLiteral("Two?"), MessageRoutine::YesNo), MessageRoutine::Yes);
    EXPECT_EQ(ShowMessage(QStringLiteral("Three")), MessageRoutine::OK);
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(answers.asked[1].prompt, QStringLiteral("Two?"));
}

// --- ShowForm and the cascade ------------------------------------------------

TEST_F(MdiFixture, ShowFormWithoutWindowSaysSo)
{
    // A null window is answered with a message instead of being dereferenced.
    ShowForm(nullptr);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Nothing has been allocated to this menu!"));
    EXPECT_EQ(answers.asked[0].style, MessageRoutine::Exclamation);
}

TEST_F(MdiFixture, CascadePlacesEachWindowOneCaptionBelowAndRightOfTheLast)
{
    QWidget* first = child(QStringLiteral("frmA"));
    ShowForm(first);
    EXPECT_EQ(sub(first)->pos(), QPoint(0, 0)); // no anchor
    // What the subwindow adds in height to its content, caption and frame, is the cascade step on
    // both axes. With a step of 30 the windows would stand at 0, 30 and 60.
    const int step = sub(first)->height() - first->height();
    // With a step of 0 all expected positions would coincide and the checks below would prove
    // nothing.
    ASSERT_GT(step, 0);

    QWidget* second = child(QStringLiteral("frmB"));
    ShowForm(second);
    EXPECT_EQ(sub(second)->pos(), QPoint(step, step));

    // A minimised window is no anchor: the next goes below the normal one.
    QWidget* third = child(QStringLiteral("frmC"));
    ShowForm(third);
    EXPECT_EQ(sub(third)->pos(), QPoint(2 * step, 2 * step));
    sub(third)->showMinimized();
    QWidget* fourth = child(QStringLiteral("frmD"));
    ShowForm(fourth);
    // The anchor is the second window at one step, so the fourth lands on the slot the minimised
    // third had.
    EXPECT_EQ(sub(fourth)->pos(), QPoint(2 * step, 2 * step));
}

TEST_F(MdiFixture, CascadeFallsBackToZeroOnTheAxisThatDoesNotFit)
{
    // Room is measured on the viewport, the part of the area in which the subwindows lie.
    const QSize inner = area->viewport()->size();
    QWidget* first = child(QStringLiteral("frmA"), {}, {200, 150});
    ShowForm(first);
    // Near the right edge: the next window would reach beyond the width.
    sub(first)->move(inner.width() - sub(first)->width() - 5, 10);
    QWidget* second = child(QStringLiteral("frmB"), {}, {200, 150});
    ShowForm(second);
    const int step = sub(first)->height() - first->height();
    // The first window ends 5 pixels short of the right edge, so one step further would overrun
    // it. Only x returns to 0; y goes on from 10 as usual.
    EXPECT_EQ(sub(second)->pos(), QPoint(0, 10 + step));

    // Near the bottom edge.
    sub(second)->move(10, inner.height() - sub(second)->height() - 5);
    QWidget* third = child(QStringLiteral("frmC"), {}, {200, 150});
    ShowForm(third);
    // The same on the other axis: x goes on from 10 and y returns to 0.
    EXPECT_EQ(sub(third)->pos(), QPoint(10 + step, 0));
}

TEST_F(MdiFixture, ShowFormOnVisibleMinimisedWindowRestoresItInPlace)
{
    QWidget* a = child(QStringLiteral("frmA"));
    ShowForm(a);
    QWidget* b = child(QStringLiteral("frmB"));
    ShowForm(b);
    sub(a)->showNormal();
    // The cascade in this test gives equal x and y, so (40, 30) can only be the window's own
    // earlier place, not a newly assigned slot.
    sub(a)->move(40, 30);
    sub(a)->showMinimized();
    ShowForm(a);
    EXPECT_FALSE(sub(a)->isMinimized());
    EXPECT_EQ(sub(a)->pos(), QPoint(40, 30));
    EXPECT_EQ(area->activeSubWindow(), sub(a));
    // Showing it again has not wrapped it in a second subwindow.
    EXPECT_EQ(area->subWindowList().size(), 2);
}

TEST_F(MdiFixture, ShowFormGivesTheMainWindowsIconToWindowsWithoutOne)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    main->setWindowIcon(QIcon(pm));
    QWidget* a = child(QStringLiteral("frmA"));
    ShowForm(a);
    // Equal cache keys mean that it is the very same icon, not merely one that looks alike.
    EXPECT_EQ(sub(a)->windowIcon().cacheKey(), main->windowIcon().cacheKey());
}

namespace {

// A window whose load step can refuse or fail.
class LoadingForm : public QWidget, public LoadableForm {
public:
    // Loads lets ShowForm go on, UnloadsItself makes LoadForm return false, and Fails makes it
    // throw.
    enum Outcome { Loads, UnloadsItself, Fails } outcome = Loads;
    int loads = 0;
    bool LoadForm() override
    {
        // Counted before the throw, so a failed load counts as a call too.
        ++loads;
        if (outcome == Fails)
            throw LdxError(LdxError::GeneralError, QStringLiteral("frmBroken"), QStringLiteral("No company row."));
        return outcome == Loads;
    }
};

} // namespace

TEST_F(MdiFixture, ShowFormLoadsOnceAndReportsAFailedLoad)
{
    auto* ok = new LoadingForm;
    ok->setObjectName(QStringLiteral("frmOk"));
    ShowForm(ok);
    ShowForm(ok);
    // The second ShowForm finds the window loaded and only shows it.
    EXPECT_EQ(ok->loads, 1);
    EXPECT_TRUE(ok->isVisible());

    LoadingForm refused;
    refused.setObjectName(QStringLiteral("frmRefused"));
    refused.outcome = LoadingForm::UnloadsItself;
    ShowForm(&refused);
    EXPECT_FALSE(refused.isVisible());
    EXPECT_TRUE(answers.asked.empty()); // nothing shown, nothing said

    LoadingForm broken;
    broken.setObjectName(QStringLiteral("frmBroken"));
    broken.outcome = LoadingForm::Fails;
    ShowForm(&broken);
    EXPECT_FALSE(broken.isVisible());
    // Only the window that loaded is in the area; the refused and the broken one left no empty
    // subwindow behind.
    EXPECT_EQ(area->subWindowList().size(), 1);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("frmBroken")));
    // The system's own error numbers are negative: only the description follows.
    EXPECT_TRUE(answers.asked[0].prompt.endsWith(QStringLiteral("\r\n\r\nNo company row.")));
    ASSERT_FALSE(trace.lines.isEmpty());
    EXPECT_TRUE(trace.lines.back().contains(QStringLiteral("No company row.")));
}

// --- Lookups and the sales order limit --------------------------------------

TEST_F(MdiFixture, FindsLoadedWindowsByNameAndOrdersByNumber)
{
    // A window of another name comes first, so a lookup that just took the first window would
    // fail.
    QWidget* list = child(QStringLiteral("frmSalesList"));
    ShowForm(list);
    QWidget* orders[2];
    for (int i = 0; i < 2; ++i) {
        orders[i] = child(QStringLiteral("frmSalesOrders"));
        orders[i]->setProperty("OrderNumber", QStringLiteral("SO%1").arg(100 + i));
        ShowForm(orders[i]);
    }
    QWidget* found = nullptr;
    // The name is compared without regard to case, and the main window can be found as well as the
    // windows in the area.
    EXPECT_TRUE(FindLoadedForm(QStringLiteral("FRMSALESORDERS"), found));
    EXPECT_EQ(found, orders[0]); // the first in load order
    EXPECT_TRUE(FindLoadedForm(QStringLiteral("frmmdi"), found));
    EXPECT_EQ(found, main.get());
    EXPECT_FALSE(FindLoadedForm(QStringLiteral("frmNone"), found));

    // Two windows share the name frmSalesOrders, so here the OrderNumber property decides, and its
    // case counts.
    EXPECT_TRUE(FindSalesOrderForm(QStringLiteral("SO101"), found));
    EXPECT_EQ(found, orders[1]);
    EXPECT_FALSE(FindSalesOrderForm(QStringLiteral("so101"), found)); // exact text
    EXPECT_FALSE(FindSalesOrderForm(QStringLiteral("SO999"), found));
}

TEST_F(MdiFixture, TenVisibleSalesOrderWindowsAreTheLimit)
{
    for (int i = 0; i < 9; ++i)
        ShowForm(child(QStringLiteral("frmSalesOrders")));
    QWidget* hidden = child(QStringLiteral("frmSalesOrders"));
    ShowForm(hidden);
    // Hiding the subwindow leaves the form loaded, which shows that the limit counts visible
    // windows rather than loaded ones.
    sub(hidden)->hide();
    EXPECT_FALSE(TooManyFormsOpen(QStringLiteral("frmSalesOrders"))); // nine visible, one hidden
    EXPECT_TRUE(answers.asked.empty());

    // Shows the hidden window again, which makes ten visible ones and reaches the limit.
    ShowForm(hidden);
    EXPECT_TRUE(TooManyFormsOpen(QStringLiteral("frmSalesOrders")));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Maximum number of Sales Orders forms already open.\r\n\r\n"
                                                      "Please close one of the existing forms before trying again."));
    EXPECT_EQ(answers.asked[0].style, MessageRoutine::Exclamation);

    // As many windows of another name raise no limit.
    for (int i = 0; i < 10; ++i)
        ShowForm(child(QStringLiteral("frmPurchaseOrders")));
    EXPECT_FALSE(TooManyFormsOpen(QStringLiteral("frmPurchaseOrders")));
    EXPECT_FALSE(TooManyFormsOpen(QStringLiteral("FRMSALESORDERS"))); // the name is compared exactly
}

// --- EnableControl -----------------------------------------------------------

namespace {

// Stand-ins for the program's own controls, with their properties by name.
class LDXProdCode : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor MEMBER BackColor)
    Q_PROPERTY(uint ForeColor MEMBER ForeColor)
    Q_PROPERTY(bool Locked MEMBER Locked)
    Q_PROPERTY(bool TabStop MEMBER TabStop)
public:
    // EnableControl reaches these members through the Qt properties, by name. The starting values
    // differ from the expected colours, and TabStop starts true so that a case leaving it alone
    // can be told from one clearing it.
    uint BackColor = 0, ForeColor = 0;
    bool Locked = false, TabStop = true;
};

class ZqDropdown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(uint BackColor MEMBER BackColor)
public:
    bool ReadOnly = false;
    // An arbitrary mark: if it is still 7 afterwards, no colour was written.
    uint BackColor = 7;
};

class VSFlexGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Editable MEMBER Editable)
public:
    // Neither of the values EnableControl writes, 0 and 2, so each write can be seen.
    int Editable = -1;
};

} // namespace

TEST(EnableControl, OwnControlsByTypeName)
{
    struct Case {
        bool enable, force;
        uint back, fore;
        bool locked, tabStop, enabled;
    };
    // Switching off without force locks the control and takes its tab stop but leaves it enabled.
    // With force the widget itself is disabled too, and it gets another text colour.
    const Case cases[] = {
        {true, false, 0x80000005u, 0x80000008u, false, true, true},
        {false, false, 0x8000000Fu, 0x80000012u, true, false, true},
        {false, true, 0x8000000Fu, 0x80000011u, true, true, false}, // TabStop untouched
    };
    for (const Case& c : cases) {
        // A new control for each case, so nothing carries over from the one before.
        LDXProdCode code;
        EnableControl(&code, c.enable, c.force);
        EXPECT_EQ(code.BackColor, c.back);
        EXPECT_EQ(code.ForeColor, c.fore);
        EXPECT_EQ(code.Locked, c.locked);
        EXPECT_EQ(code.TabStop, c.tabStop);
        EXPECT_EQ(code.isEnabled(), c.enabled);
    }

    ZqDropdown drop;
    EnableControl(&drop, false, false);
    EXPECT_TRUE(drop.ReadOnly);
    EXPECT_EQ(drop.BackColor, 7u); // no colours for this type
    EXPECT_TRUE(drop.isEnabled());
    // This type has no TabStop property; the lost tab stop shows in the focus policy.
    EXPECT_EQ(drop.focusPolicy(), Qt::NoFocus);

    VSFlexGrid grid;
    EnableControl(&grid, false, true);
    EXPECT_EQ(grid.Editable, 0);
    // Even force does not disable a grid, it only stops the editing.
    EXPECT_TRUE(grid.isEnabled());
    EnableControl(&grid, true, false);
    EXPECT_EQ(grid.Editable, 2);
}

TEST(EnableControl, QtWidgets)
{
    QLineEdit edit;
    EnableControl(&edit, false, false);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.focusPolicy(), Qt::NoFocus);
    EnableControl(&edit, false, true);
    EXPECT_FALSE(edit.isEnabled());
    // Must undo both earlier steps, the read-only state and the forced disabling.
    EnableControl(&edit, true, false);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_TRUE(edit.isEnabled());

    QListWidget list;
    EnableControl(&list, false, false);
    EXPECT_FALSE(list.isEnabled()); // lists are enabled exactly as asked

    QComboBox combo;
    // Without this the combo box has no line edit and lineEdit() would be null.
    combo.setEditable(true);
    EnableControl(&combo, false, false);
    EXPECT_TRUE(combo.lineEdit()->isReadOnly());
}

// --- PositionControl and metrics --------------------------------------------

TEST(PositionControl, StretchesAndAnchorsByEdgesInTwips)
{
    // The measures are in twips, 15 to the pixel here: a gap is 8 pixels and a button 25 high.
    EXPECT_FLOAT_EQ(GetGapX(), 120.0f);
    EXPECT_FLOAT_EQ(GetGapY(), 120.0f);
    EXPECT_FLOAT_EQ(GetButtonHeight(), 375.0f);

    QWidget parent;
    auto* c = new QWidget(&parent);
    c->setGeometry(5, 5, 40, 20); // 600 x 300 twips
    // The numbers are the left, top, right and bottom edges, with -1 for an edge not given; the
    // flags add a gap at the edge in the same order. Left and right together stretch the width:
    // 4760 / 15 gives 317 pixels, the fraction dropped. The bottom alone moves the control: (3000
    // - 300) / 15 = 180.
    PositionControl(c, 120, -1, 5000, 3000, false, false, true, false);
    // Left 120, width 5000 - 120 - 120, bottom at 3000 with the height kept.
    EXPECT_EQ(c->geometry(), QRect(8, 180, 317, 20));

    PositionControl(c, -1, 300, 3000, -1, false, true, true, false);
    // Without a left edge the width is kept and the control hangs on the right one. The width is
    // read back from the widget, 317 * 15 = 4755 and no longer 4760, so x is -1875 / 15 = -125.
    // The top is (300 + 120) / 15 = 28.
    EXPECT_EQ(c->geometry(), QRect((3000 - 4755 - 120) / 15, 28, 317, 20));

    PositionControl(c, 60, 60, -1, -1, true, true, false, false);
    // Both edges move in by their gap, (60 + 120) / 15 = 12, and the size stays as it was.
    EXPECT_EQ(c->geometry(), QRect(12, 12, 317, 20));
}

#include "test_modAppPublic.moc"
