// A clerk: a session of its own that enters and completes sales orders in
// the sales order window, one after the other, and writes "C <order>
// <invoice> <quantities>" to stdout for each saved order ("F" for one that
// was not). Arguments: the number of orders, a seed, then the product codes
// of each order's lines; line i of order n orders 1 + (seed + n + i) % 5.
// Every question is answered Yes or OK; any other message goes to the
// error output.

#include "ProbeSession.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/TDBDate.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "sales/frmSalesOrders.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <memory>

namespace {

// One order of the customer with the products, completed; true when saved.
bool completeOrder(const QStringList& products, const QList<int>& quantities)
{
    frmSalesOrders w;
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    ado::RecordsetPtr list = w.zqddCustomer->listRecordset();
    int row = 0;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext(), ++row)
        if (modDatabase::NullToString(list->Fields(QStringLiteral("Account")).Value()).trimmed() == QLatin1String("1000100"))
            break;
    if (list->Eof())
        return false;
    w.zqddCustomer->grid()->setRow(row);
    w.zqddCustomer->CommitListSelection(ddcrChangedByUser);
    w.txtPORef->setText(QStringLiteral("CLERK"));
    w.cmdNext_Click();
    w.cmdNext_Click();
    FlexGrid& lines = *w.fgProductsOrdered;
    QStringList ordered;
    for (qsizetype i = 0; i < products.size(); ++i) {
        w.AddProductToOrder(products[i]);
        const int line = lines.findRow(products[i], lines.fixedRows(), lines.colIndex(QStringLiteral("Product_Code")), true, true);
        if (line < 0)
            return false;
        lines.setTextMatrix(line, lines.colIndex(QStringLiteral("Ordered_Qty")), QString::number(quantities[i]));
        ordered << QString::number(quantities[i]);
    }
    w.CalcTotals();
    w.cmdNext_Click();
    if (w.CurrentPage() != QLatin1String("OrderStatus"))
        return false;
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    FlexGrid& statuses = *w.fgOrderStatus;
    const int completed = statuses.findRow(QStringLiteral("100"), statuses.fixedRows(), statuses.colIndex(QStringLiteral("Id")), true, true);
    if (completed < 0)
        return false;
    statuses.setRow(completed);
    if (!w.SaveOrder(false))
        return false;
    std::printf("C %s %s %s\n", qPrintable(w.OrderNumber()), qPrintable(w.InvoiceNumber()), qPrintable(ordered.join(u',')));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const int count = std::atoi(argv[1]);
    const int seed = std::atoi(argv[2]);
    QStringList products;
    for (int i = 3; i < argc; ++i)
        products << QString::fromLocal8Bit(argv[i]);
    coretest::ProbeSession session;
    if (!session.ok())
        return 3;
    coretest::answerYesReportingMessages();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        QList<int> quantities;
        for (int line = 0; line < products.size(); ++line)
            quantities << 1 + (seed + i + line) % 5;
        if (!completeOrder(products, quantities)) {
            std::printf("F\n");
            std::fflush(stdout);
            ++failed;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return failed == 0 ? 0 : 1;
}
