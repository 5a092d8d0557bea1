// A second session (PostgreSQL) that issues a quantity of a product in a
// transaction of its own and exits 0 once committed. Inside the transaction,
// just before the issue, it prints "issuing <its backend pid>". Arguments:
// product, quantity, and optionally the warehouse (1), the movement type (80)
// and "hold": keep the transaction open, after printing "written", until
// another session waits for one of its locks (exit 5, committed, when none
// comes).

#include "ledger/clsStockLedger.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include "LockWaiter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const int warehouse = argc > 3 ? QByteArray(argv[3]).toInt() : 1;
    const int type = argc > 4 ? QByteArray(argv[4]).toInt() : 80;
    const bool hold = argc > 5 && QByteArray(argv[5]) == "hold";
    bool waited = true;
    const QString connection = QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;");
    std::unique_ptr<ado::Connection> cn, watcher;
    if (!modDatabase::OpenConnection(cn, connection) || (hold && !modDatabase::OpenConnection(watcher, connection)))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    GetSharedLanguage()->LanguageInitialise(0, QString());
    try {
        ado::RecordsetPtr user = modCacheLookup::Rows(QStringLiteral("Users"));
        user->setFilter(QStringLiteral("User_Id = 1"));
        modSession::SetSessionUserRow(user);
        cn->BeginTrans();
        const qint64 pid = ldxtest::BackendPid(cn->database());
        std::printf("issuing %lld\n", static_cast<long long>(pid));
        std::fflush(stdout);
        clsStockLedger ledger;
        ledger.setMovementType(type);
        ledger.setProductCode(QString::fromLocal8Bit(argv[1]));
        ledger.setWarehouseId(warehouse);
        ledger.AddNew(Money(), Money::fromString(QString::fromLatin1(argv[2])), Money(), Money());
        if (hold) {
            std::printf("written\n");
            std::fflush(stdout);
            // The limit only ends a probe whose partner never comes.
            QString why;
            waited = ldxtest::WaitForLockWaiter(watcher->database(), pid, 0, 180000, &why);
            if (!waited)
                std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        }
        cn->CommitTrans();
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    modSession::SetSessionUserRow(nullptr);
    modDatabase::SetSharedConnection(nullptr);
    return waited ? 0 : 5;
}
