// A clerk returning goods: a session of its own that enters a return of the
// customer for the product (one line, the product's only invoice line,
// back to warehouse 1), writes "R" when the return is entered, waits for a
// line on its input and then saves it, writing "S <number>" for a saved
// return or "F" for one that was not (its last message on the error
// output). Arguments: the customer's account, the product code, the quantity.

#include "ProbeSession.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "returns/frmSalesReturns.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

QString lastMessage;

bool enterReturn(frmSalesReturns& w, const QString& account, const QString& product, const QString& quantity)
{
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    ado::RecordsetPtr list = w.zqddCustomer->listRecordset();
    int row = 0;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext(), ++row)
        if (modDatabase::NullToString(list->Fields(QStringLiteral("Account")).Value()).trimmed() == account)
            break;
    if (list->Eof())
        return false;
    w.zqddCustomer->grid()->setRow(row);
    w.zqddCustomer->CommitListSelection(ddcrChangedByUser);
    w.cmdNext_Click();
    if (w.CurrentStep() != QLatin1String("ReturnWhat"))
        return false;
    w.AddProductToReturn(product);
    FlexGrid& fg = *w.fgProductsReturned;
    if (w.BlankRow() != 2)
        return false;
    fg.setTextMatrix(1, fg.colIndex(QStringLiteral("Quantity")), quantity);
    fg.setTextMatrix(1, fg.colIndex(QStringLiteral("Return_Reason_Id")), QStringLiteral("1"));
    fg.setTextMatrix(1, fg.colIndex(QStringLiteral("Warehouse_Id")), QStringLiteral("1"));
    w.CalculateTotals();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    coretest::ProbeSession session;
    if (!session.ok())
        return 3;
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        lastMessage = r.prompt;
        return int(MessageRoutine::OK);
    });
    int result = 0;
    {
        frmSalesReturns w;
        if (!enterReturn(w, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "not entered: %s\n", qPrintable(lastMessage));
            result = 4;
        } else {
            std::printf("R\n");
            std::fflush(stdout);
            char go[16];
            if (!std::fgets(go, sizeof go, stdin))
                return 5;
            if (w.SaveReturn(false)) {
                std::printf("S %s\n", qPrintable(w.ReturnNumber()));
            } else {
                std::printf("F\n");
                std::fprintf(stderr, "%s\n", qPrintable(lastMessage));
            }
            std::fflush(stdout);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
