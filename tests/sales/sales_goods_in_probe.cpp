// Goods in beside the clerks: a session of its own that receives against
// one purchase order while sales go on. It first receives the opening
// quantity of each line; then, each time its input brings news of sales (a
// line per order a clerk completed, as many as have come at once), a few
// more, each receipt in a transaction of its own, writing "R <quantities>"
// to stdout for each. It ends when its input is closed.
// Arguments: the purchase order number and the opening quantity.

#include "SessionRows.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// One receipt: line i takes `opening`, or else 1 + (step + i) % 4 more.
QString receive(ado::Connection& cn, const QString& po, int step, int opening = 0)
{
    ado::Recordset lines;
    lines.Open(QStringLiteral("Select * From KVN.Purch_Order_Lines Where Company = '001' And PO_Number = '%1'"
                              " Order By PO_Line_Id")
                   .arg(po),
               &cn, ado::adOpenStatic, ado::adLockBatchOptimistic);
    QStringList taken;
    int i = 0;
    for (lines.MoveFirst(); !lines.Eof(); lines.MoveNext(), ++i) {
        const Money more = Money::fromInt(opening > 0 ? opening : 1 + (step + i) % 4);
        ado::Field& received = lines.Fields(QStringLiteral("Received_Qty"));
        received.setValue(QVariant::fromValue(Money::fromVariant(received.Value()) + more));
        taken << more.toPlainString();
    }
    cn.BeginTrans();
    try {
        clsStockLedger ledger;
        ledger.setMovementType(10);
        ledger.setOrderNumber(QStringLiteral("PO") + po);
        ledger.setWarehouseId(1);
        ledger.UpdateFromRs(*lines.Clone());
        lines.UpdateBatch();
        cn.CommitTrans();
    } catch (...) {
        cn.RollbackTrans();
        throw;
    }
    return taken.join(u',');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString po = QString::fromLatin1(argv[1]);
    const int opening = std::atoi(argv[2]);
    std::unique_ptr<ado::Connection> cn;
    if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    GetSharedLanguage()->LanguageInitialise(0, QString());
    int status = 0;
    try {
        coretest::setSessionUser(1, 1);
        std::printf("R %s\n", qPrintable(receive(*cn, po, 0, opening)));
        std::fflush(stdout);
        // Blocks until sales are reported; closed input: the sales are over.
        char news[4096];
        for (int step = 0; ::read(0, news, sizeof news) > 0; ++step) {
            std::printf("R %s\n", qPrintable(receive(*cn, po, step)));
            std::fflush(stdout);
        }
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        status = 1;
    }
    modSession::SetSessionUserRow(nullptr);
    modDatabase::SetSharedConnection(nullptr);
    return status;
}
