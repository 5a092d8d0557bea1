// The main window of the demo company as its administrator sees it, with the
// Stock menu and the stock-count items of the warehouses open, saved as the
// screenshot main-window.png.

#include "MainWindowSession.h"
#include "Screenshot.h"

#include "shell/frmMDI.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace {

using namespace ldxtest::demo_users;

TEST(MainWindowPicture, StockMenuOpenScreenshot)
{
    shelltest::MainWindowSession session(ldxtest::Backend::SQLite);
    session.SignIn(ADM, 1);
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(1024, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mdi));

    // The Stock menu open on its Stock Count item, whose list of warehouses
    // is open beside it.
    mdi.menuBar()->setActiveAction(mdi.Menu(QStringLiteral("mnuStock"))->menuAction());
    ASSERT_TRUE(mdi.Menu(QStringLiteral("mnuStock"))->isVisible());
    QAction* count = mdi.MenuItem("mnuStockSub", 10);
    ASSERT_TRUE(count->isVisible());
    QMenu* warehouses = count->menu();
    ASSERT_NE(warehouses, nullptr);
    mdi.Menu(QStringLiteral("mnuStock"))->setActiveAction(count);
    if (!warehouses->isVisible())
        warehouses->popup(mdi.Menu(QStringLiteral("mnuStock"))->mapToGlobal(mdi.Menu(QStringLiteral("mnuStock"))->actionGeometry(count).topRight()));
    ASSERT_TRUE(warehouses->isVisible());
    ASSERT_EQ(mdi.StockCountItems().size(), 2u);
    EXPECT_EQ(mdi.StockCountItems()[0]->text(), QStringLiteral("Hamburg Central Warehouse"));
    EXPECT_EQ(mdi.StockCountItems()[1]->text(), QStringLiteral("Hannover Branch"));

    QImage shot(mdi.size(), QImage::Format_RGB32);
    mdi.render(&shot);
    {
        QPainter p(&shot);
        const QPoint origin = mdi.mapToGlobal(QPoint(0, 0));
        for (QMenu* menu : {mdi.Menu(QStringLiteral("mnuStock")), warehouses})
            p.drawPixmap(menu->pos() - origin, menu->grab());
    }
    warehouses->hide();
    mdi.Menu(QStringLiteral("mnuStock"))->hide();
    EXPECT_EQ(ldxtest::SaveScreenshot(shot, QStringLiteral("shell/main-window.png")).toStdString(), "");
}

} // namespace
