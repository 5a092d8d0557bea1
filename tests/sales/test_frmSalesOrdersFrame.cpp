// The sales order window in the main window: it opens maximised, stays so
// while other windows come and go over it, and keeps at least its minimum
// size (and the size it was given at its load) when the Window menu
// arranges the windows.

#include "SalesSession.h"

#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modAppPublic.h"
#include "sales/modSalesForms.h"
#include "shell/frmMDI.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using salestest::SalesSession;

class SalesWindowFrame : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesWindowFrame);

void settleWindows()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

std::string sizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

TEST_P(SalesWindowFrame, KeepsItsSizeWhileOtherWindowsComeAndGoAndTheWindowMenuArranges)
{
    SalesSession s(GetParam());
    modSalesForms::RegisterSalesForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    mdi.setWindowState(Qt::WindowNoState);
    mdi.resize(1280, 760);
    mdi.show();
    settleWindows();
    const QSize mainSize = mdi.size();
    const QSize inner = mdi.mdiArea()->viewport()->size();

    mdi.MenuItem("mnuSalesOrdersSub", 0)->trigger();
    settleWindows();
    QMdiSubWindow* frame = mdi.mdiArea()->activeSubWindow();
    ASSERT_NE(frame, nullptr);
    auto* w = qobject_cast<frmSalesOrders*>(frame->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    // The side bar twice and the header over the summary strip twice: below that the window is not laid out.
    const QSize minimum = w->minimumSize();
    EXPECT_GE(minimum.width(), 2 * w->tasksSideBar->width());
    EXPECT_GE(minimum.height(), 2 * w->zqfraSummary->height() + w->LDXFormHeader->height());

    // A window opened maximised over it and closed again (the document viewer does so).
    auto* viewer = new QWidget;
    viewer->setObjectName(QStringLiteral("frmReports"));
    modAppPublic::ShowForm(viewer);
    modAppPublic::MdiArea()->activeSubWindow()->showMaximized();
    settleWindows();
    EXPECT_TRUE(frame->isMaximized()) << "stays maximised behind the viewer";
    modAppPublic::MdiArea()->activeSubWindow()->close();
    settleWindows();
    EXPECT_EQ(mdi.mdiArea()->activeSubWindow(), frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(sizeText(frame->size()), sizeText(inner)) << "fills the client area";

    struct Step {
        const char* what;
        int index;
    };
    for (const Step& step : {Step{"Cascade", 0}, Step{"Arrange Icons", 1}, Step{"Cascade again", 0}}) {
        SCOPED_TRACE(step.what);
        mdi.MenuItem("mnuWindowSub", step.index)->trigger();
        settleWindows();
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_EQ(sizeText(mdi.size()), sizeText(mainSize)) << "the main window keeps its size";
        EXPECT_GE(w->width(), minimum.width()) << sizeText(w->size());
        EXPECT_GE(w->height(), minimum.height()) << sizeText(w->size());
        EXPECT_TRUE(QRect(QPoint(), inner).contains(frame->geometry().topLeft()));
    }
    // Alone, cascaded, it has the size its load gave it: the client area's.
    EXPECT_EQ(sizeText(frame->size()), sizeText(inner));
    mdi.MDIForm_Unload();
}

} // namespace
