// A window's activations: in the MDI area each time its sub-window becomes
// active (once when shown active), shown on its own at each activation.

#include "shell/modFormActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWidget>

TEST(FormActivation, EachActivationOfTheSubWindowOnceEach)
{
    QMdiArea area;
    area.resize(600, 400);
    auto* form = new QWidget;
    auto* other = new QWidget;
    int activations = 0;
    // Watching starts while the form has no parent yet, so it must survive the form being placed
    // in a sub-window afterwards.
    modFormActivation::Watch(form, [&] { ++activations; });
    QMdiSubWindow* sub = area.addSubWindow(form);
    QMdiSubWindow* otherSub = area.addSubWindow(other);
    area.show();
    sub->show();
    area.setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    // The second pass picks up events still queued after the first, so a late duplicate report
    // would push the count above 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 1);
    otherSub->show();
    area.setActiveSubWindow(otherSub);
    QCoreApplication::processEvents();
    // Losing activation to the other window adds nothing; only the return below takes the count to
    // 2.
    EXPECT_EQ(activations, 1);
    area.setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 2);
}

TEST(FormActivation, NothingBeforeTheWindowIsShown)
{
    QMdiArea area;
    auto* form = new QWidget;
    int activations = 0;
    modFormActivation::Watch(form, [&] { ++activations; });
    // Adding alone must not count: neither the area nor the sub-window is shown.
    area.addSubWindow(form);
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0);
}
