// A storeman receiving goods: a session of its own that opens a stored
// purchase order in the purchase order window, types the quantities received
// now (line by line from the first), moves to the status page answering Yes
// to further deliveries, writes "R" and waits for a line on its input; then
// saves, writing "S <GRNI voucher>" for a saved receipt or "F" for one that
// was not (its messages on the error output, where PostgreSQL's client
// library also writes the notices a trigger raises while its statement runs).
// Arguments: the order number, then the quantities.

#include "ProbeSession.h"

#include "platform/dialogs/MessageRoutine.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"

#include <QApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    coretest::ProbeSession session;
    if (!session.ok())
        return 3;
    coretest::answerYesReportingMessages();
    auto* w = new frmPurchOrders;
    if (!w->OpenExistingOrder(QString::fromLatin1(argv[1]), 0))
        return 4;
    for (int i = 2; i < argc; ++i)
        w->Lines().setCell(i - 1, QStringLiteral("Qty_In"), QString::fromLatin1(argv[i]));
    w->RecalcTotals();
    w->cmdNext_Click();
    if (w->CurrentPage() != QLatin1String("OrderStatus"))
        return 5;
    std::printf("R\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go))
        return 6;
    const bool saved = w->SaveOrder(false);
    if (saved)
        std::printf("S %s\n", qPrintable(w->Saving().GRNIVoucher()));
    else
        std::printf("F\n");
    std::fflush(stdout);
    delete w;
    return saved ? 0 : 1;
}
