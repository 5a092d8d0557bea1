// Pictures of a new return on the demo company's trading history: the
// customer step with a customer and address chosen, and the products step
// with two lines.

#include "DemoPictureSession.h"
#include "ReturnsFixture.h"
#include "Screenshot.h"

#include "core/modDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

namespace {

using namespace returnstest;

// The side bar drawn (a deferred pass) and the window back at the
// picture's size: every activation maximises it to the small offscreen screen.
void readyForPicture(frmSalesReturns& w)
{
    auto* timer = w.tasksSideBar->findChild<QTimer*>(QStringLiteral("tmrDisplayTasks"));
    ASSERT_NE(timer, nullptr);
    if (timer->isActive()) {
        QSignalSpy pass(timer, &QTimer::timeout);
        ASSERT_TRUE(pass.wait(5000));
    }
    QApplication::processEvents();
    w.showNormal();
    w.resize(1180, 760);
    w.Form_Resize();
    QApplication::processEvents();
}

TEST(SalesReturnsScreenshot, CustomerAndProductsSteps)
{
    coretest::DemoPictureSession s;
    frmSalesReturns w;
    w.Form_Load();
    w.show();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    chooseCustomer(w, QStringLiteral("1000100"));
    const QStringList addresses = salestest::listColumn(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"));
    ASSERT_GT(addresses.size(), 1);
    salestest::userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), addresses[0]);
    ASSERT_GT(w.zqddOrderNo->ListCount(), 0);
    readyForPicture(w);
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("returns/returns-customer.png")), QString());

    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    const auto shown = shownProducts(w);
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        addProduct(w, shown[i][0]);
    EXPECT_EQ(w.BlankRow(), 3);
    readyForPicture(w);
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("returns/returns-products.png")), QString());
    EXPECT_TRUE(s.answerer.asked.empty()) << (s.answerer.asked.empty() ? std::string() : s.answerer.asked[0].prompt.toStdString());
}

// A saved credit note of the demo history in the read-only viewer, on its products step.
TEST(SalesReturnsScreenshot, SavedReturnViewer)
{
    coretest::DemoPictureSession s;
    const QString number = modDatabase::NullToString(modDatabase::DBGetField(
                                                         QStringLiteral("Select Max(Return_Number) From ") + modDatabase::OwnSchema()
                                                         + QStringLiteral(".Return_Lines Where Company = '001' And Warehouse_Id Is Not Null")))
                               .trimmed();
    ASSERT_FALSE(number.isEmpty()) << "the demo holds saved returns";
    frmSalesReturns w;
    ASSERT_TRUE(w.OpenExistingReturn(number, 1, false));
    w.show();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("ReturnWhat")));
    ASSERT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    EXPECT_GE(w.BlankRow(), 2);
    readyForPicture(w);
    EXPECT_EQ(ldxtest::SaveScreenshot(w, QStringLiteral("returns/returns-viewer.png")), QString());
    EXPECT_TRUE(s.answerer.asked.empty()) << (s.answerer.asked.empty() ? std::string() : s.answerer.asked[0].prompt.toStdString());
}

} // namespace
