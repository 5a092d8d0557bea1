// One window with every input and frame control, saved as the screenshot
// controls-gallery.png (see Screenshot.h for where it goes).
#include "Screenshot.h"

#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqProgress.h"
#include "controls/widgets/ZqRotatingColour.h"
#include "controls/widgets/ZqSimpleButton.h"
#include "controls/widgets/ZqText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMetaObject>

namespace {

// Builds a control as a child of the parent, which then owns it, so no caller deletes the result.
// T needs a constructor that takes just the parent. The typed pointer comes back so that a setter
// can be chained to the call.
template <class T>
T* place(QWidget* parent, int x, int y, int w, int h)
{
    auto* c = new T(parent);
    c->setGeometry(x, y, w, h);
    return c;
}

// The row's name in the left column. At 150 pixels wide it ends at 370 when placed at x0, ten
// pixels short of the controls at x1.
void caption(QWidget* parent, int x, int y, const QString& text)
{
    auto* l = place<ZqLabel>(parent, x, y, 150, 18);
    l->setCaption(text);
    l->setAlignmentV(vaCenter);
    l->setForeColor(RGB(90, 90, 90));
}

} // namespace

// Each block below fills one row of the window and then moves y down by that row's height, so a
// new row shifts the ones under it; the 560 pixel window height has to allow for that.
TEST(ControlsGallery, EveryControlScreenshot)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmGallery"));
    window.setWindowTitle(QStringLiteral("Controls"));
    window.setAutoFillBackground(true);
    window.resize(860, 560);
    // Owned by the window through its parent pointer, so the pointer is not kept.
    new ZqForm(&window);

    auto* bar = place<TasksSideBar>(&window, 0, 0, 200, 560);
    Tasks* t = bar->tasks();
    // The number of tasks added here is checked at the end of the test.
    t->Add(QStringLiteral("order"), QStringLiteral("Sales order"), 0, tbtDown, tsActiveItem);
    t->Add(QStringLiteral("lines"), QStringLiteral("Enter the order lines"), 1);
    t->Add(QStringLiteral("pick"), QStringLiteral("Print the pick list for the warehouse"), 1);
    t->Add(QStringLiteral("invoice"), QStringLiteral("Invoice"), 1, tbtRight, tsInactive);
    t->Add(QStringLiteral("new"), QStringLiteral("New order"), 0);
    t->Add(QStringLiteral("find"), QStringLiteral("Find an order"), 0);

    // Starts where the 200 pixel side bar ends and takes the remaining 660 of the 860 pixels.
    auto* header = place<ZqFormHeader>(&window, 200, 0, 660, 57);
    header->setCaptionLeft(QStringLiteral("Freight Charges"));
    header->setCaptionRight(QStringLiteral("Company 001"));
    header->setCloseButton(true);
    header->setHelpButton(true);
    header->resize(660, 57);

    const int x0 = 220, x1 = 380;
    int y = 75;
    caption(&window, x0, y, QStringLiteral("ZqNumber"));
    auto* amount = place<ZqNumber>(&window, x1, y, 140, 24);
    amount->setValue(-1234.5);
    auto* qty = place<ZqNumber>(&window, x1 + 150, y, 110, 24);
    qty->setThousandsSeparators(false);
    qty->setSuppressLeadingZeroes(false);
    qty->setDecimalPlaces(0);
    // The limits are in place before the value, and 123 lies within them.
    qty->setMinValue(0);
    qty->setMaxValue(999999);
    qty->setValue(123);
    qty->setSpinButtonVisible(true);
    auto* locked = place<ZqNumber>(&window, x1 + 270, y, 110, 24);
    locked->setValue(99.95);
    locked->setReadOnly(true);

    y += 36;
    caption(&window, x0, y, QStringLiteral("ZqText"));
    auto* find = place<ZqText>(&window, x1, y, 380, 24);
    // Left empty so that the field has only its default text to offer.
    find->setText(QString());
    find->setDefaultText(QStringLiteral("Type here to find a Product by Code or Description"));

    y += 36;
    caption(&window, x0, y, QStringLiteral("ZqCheckBox"));
    auto* active = place<ZqCheckBox>(&window, x1, y, 120, 24);
    active->setCaption(QStringLiteral("Active"));
    active->setValue(1);
    auto* grey = place<ZqCheckBox>(&window, x1 + 130, y, 120, 24);
    grey->setCaption(QStringLiteral("Three state"));
    // The third state, beside 1 for the checked box above.
    grey->setValue(2);
    place<ZqCheckBox>(&window, x1 + 260, y, 24, 24)->setCaption(QString());

    y += 36;
    caption(&window, x0, y, QStringLiteral("ZqLabel"));
    auto* link = place<ZqLabel>(&window, x1, y, 200, 20);
    link->setCaption(QStringLiteral("&Add a delivery address"));
    link->setStyle(lsHyperlink);
    link->setForeColor(RGB(0, 102, 204));
    link->setLinkHoverForeColor(RGB(0, 51, 153));
    // The text is longer than 170 pixels can hold, so the label has to shorten it at the end. The
    // opaque back colour makes the label's real edges visible.
    auto* ellipsis = place<ZqLabel>(&window, x1 + 210, y, 170, 20);
    ellipsis->setCaption(QStringLiteral("A caption far too long for its label"));
    ellipsis->setEllipsis(etEnd);
    ellipsis->setBackStyle(1);
    ellipsis->setBackColor(RGB(255, 255, 224));

    y += 36;
    caption(&window, x0, y, QStringLiteral("ZqSimpleButton"));
    // Buttons sit four pixels above the row line because they are taller than the 18 pixel name
    // beside them.
    place<ZqSimpleButton>(&window, x1, y - 4, 96, 30)->setCaption(QStringLiteral("OK"));
    auto* corner = place<ZqSimpleButton>(&window, x1 + 106, y - 4, 96, 30);
    corner->setCaption(QStringLiteral("Print"));
    corner->setCornerCaption(QStringLiteral("3"));
    place<ZqSimpleButton>(&window, x1 + 212, y - 4, 22, 22)->setButtonStyle(sbsComboBoxButton);
    place<ZqSimpleButton>(&window, x1 + 244, y - 4, 22, 22)->setButtonStyle(sbsCloseButton);
    place<ZqSimpleButton>(&window, x1 + 276, y - 4, 96, 30)->setCaption(QStringLiteral("Disabled"));
    // findChildren lists children in the order they were made, so the last match is the button
    // placed just above. Another button created between the two lines would be the one disabled.
    window.findChildren<ZqSimpleButton*>().last()->setEnabled(false);

    y += 40;
    caption(&window, x0, y, QStringLiteral("ZqLine"));
    auto* etched = place<ZqLine>(&window, x1, y + 4, 380, 2);
    etched->setLineStyle(LS_Horizontal);
    auto* flat = place<ZqLine>(&window, x1, y + 12, 380, 3);
    flat->setLineStyle(LS_HorizontalFlat);
    // Equal to the control's height of 3, so the flat line fills it.
    flat->setFlatLineSize(3);
    flat->setColourDarkLine(RGB(9, 103, 9));

    y += 32;
    caption(&window, x0, y, QStringLiteral("ZqFrame"));
    const int styles[] = {bsRaisedLikeAButton, bsFlat, bsSunkLikeAPictureBox};
    // Frames of 120 pixels at steps of 130 leave gaps of ten and end at 760, level with the wide
    // controls above.
    for (int i = 0; i < 3; ++i)
        place<ZqFrame>(&window, x1 + i * 130, y, 120, 40)->setBorderStyle(styles[i]);

    y += 54;
    caption(&window, x0, y, QStringLiteral("ZqFrameEx"));
    auto* fx = place<ZqFrameEx>(&window, x1, y, 250, 90);
    fx->setBackColor(RGB(255, 255, 255));
    // A bottom right corner that differs from the back colour turns the plain background into a
    // gradient.
    fx->setBackColorBR(RGB(40, 160, 40));
    fx->setAllowScrollHoriz(true);
    fx->setAllowScrollVert(true);
    // The fourth label runs to 278 + 80 = 358 across and 98 + 20 = 118 down, past the frame's 250
    // by 90, so there is something to scroll both ways.
    for (int i = 0; i < 4; ++i) {
        auto* l = place<ZqLabel>(fx, 8 + i * 90, 8 + i * 30, 80, 20);
        l->setCaption(QStringLiteral("Item %1").arg(i + 1));
    }
    // The labels were added after the scroll settings. One more pixel of height is a real change
    // of size, which asking for 90 again would not be.
    fx->resize(250, 91);
    auto* rc = place<ZqRotatingColour>(&window, x1 + 260, y, 120, 90);
    rc->setCaption(QStringLiteral("Rotating"));
    rc->setColour1(RGB(0, 0, 0));
    rc->setColour2(RGB(255, 255, 0));
    rc->setForeColor(RGB(255, 255, 255));
    rc->resize(120, 90);

    y += 104;
    caption(&window, x0, y, QStringLiteral("ZqProgress"));
    auto* progress = place<ZqProgress>(&window, x1, y, 380, 21);
    // The percentage is plain text and has to be kept in step with the value set below.
    progress->setCaption(QStringLiteral("Reading stock ledger: 60%"));
    progress->setButtonFace(RGB(255, 255, 255));
    progress->setAlignment(2);
    progress->setValue(60);

    window.show();
    // The task pane's deferred display pass and the labels' redraws first.
    const QStringList deferred{QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")};
    ASSERT_TRUE(ldxtest::WaitForTimers(window, deferred));
    // The animation is stepped by hand so that the picture does not depend on elapsed time. The
    // loop never returns to the event loop, so the control's own timer cannot add a tick. The
    // window must already be shown, since a hidden control ignores its ticks.
    rc->setEnabled(true);
    for (int i = 0; i < 40; ++i)
        QMetaObject::invokeMethod(rc, "tmrAnimate_Timer");
    // Stopped before the next wait, which could otherwise let more ticks through and change the
    // colours.
    rc->setEnabled(false);
    ASSERT_TRUE(ldxtest::WaitForTimers(window, deferred));
    // A focused field may draw a caret or focus mark, and the picture would then depend on where
    // the focus landed.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(bar->tasks()->Count(), 6);
    // The result is an error text, empty on success; comparing it as a string puts the reason into
    // the test output.
    EXPECT_EQ(ldxtest::SaveScreenshot(window, QStringLiteral("controls/controls-gallery.png")).toStdString(), "");
}
