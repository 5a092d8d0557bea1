// A buyer raising purchase orders in a process of its own: a session of JBE
// that writes "R" when ready, waits for a line on its input, then saves
// Count new Draft orders of one paper line through the window, writing
// "S <number>" for each order saved or "F" for one that was not (its last
// message on the error output). Argument: Count.

#include "DemoUsers.h"
#include "ProbeSession.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

namespace {

QString lastMessage;

// A new order of the demo supplier 7000100 with five packs of paper, on its status page as Draft.
bool enterOrder(frmPurchOrders& w)
{
    if (!w.LoadForm())
        return false;
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
    w.zqddSupplier->SetGridFromValue(QStringLiteral("7000100"), ddcrChangedByUser);
    w.zqddSuppCurrency_Click();
    w.cmdNext_Click();
    w.cmdNext_Click();
    if (w.CurrentPage() != QLatin1String("OrderWhat"))
        return false;
    ZqDropdown& dd = *w.zqddProduct;
    int i = 0;
    for (; i < dd.ListCount(); ++i) {
        dd.setListIndex(i);
        if (dd.ColValue(QStringLiteral("Product_Code")).toString() == QLatin1String("PAP-A4-80"))
            break;
    }
    if (i == dd.ListCount())
        return false;
    w.txtDescription->setText(dd.ColValue(QStringLiteral("Product_Name")).toString());
    w.Lines().cmdAdd_Click();
    w.Lines().setCell(w.fgOrderLines->rows() - 1, QStringLiteral("Ordered_Qty"), QStringLiteral("5"));
    w.RecalcTotals();
    w.cmdNext_Click();
    if (w.CurrentPage() != QLatin1String("OrderStatus"))
        return false;
    w.SelectStatus(0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int orders = QString::fromLocal8Bit(argv[1]).toInt();
    coretest::ProbeSession session;
    if (!session.ok())
        return 3;
    coretest::setSessionUser(ldxtest::demo_users::JBE, 2);
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        lastMessage = r.prompt;
        return int(MessageRoutine::OK);
    });
    std::printf("R\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 5;
    int result = 0;
    for (int n = 0; n < orders; ++n) {
        auto* w = new frmPurchOrders;
        if (!enterOrder(*w)) {
            std::fprintf(stderr, "not entered: %s\n", qPrintable(lastMessage));
            result = 4;
        } else if (w->SaveOrder(false)) {
            std::printf("S %s\n", qPrintable(w->PurchOrderNumber()));
        } else {
            std::printf("F\n");
            std::fprintf(stderr, "%s\n", qPrintable(lastMessage));
        }
        std::fflush(stdout);
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
