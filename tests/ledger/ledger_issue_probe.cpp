// A second session that issues a quantity of a product from warehouse 1 in a
// transaction of its own (arguments: product, quantity) and exits 0 once committed.

#include "ledger/clsStockLedger.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    std::unique_ptr<ado::Connection> cn;
    if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    GetSharedLanguage()->LanguageInitialise(0, QString());
    try {
        ado::RecordsetPtr user = modCacheLookup::Rows(QStringLiteral("Users"));
        user->setFilter(QStringLiteral("User_Id = 1"));
        modSession::SetSessionUserRow(user);
        cn->BeginTrans();
        clsStockLedger ledger;
        ledger.setMovementType(80);
        ledger.setProductCode(QString::fromLocal8Bit(argv[1]));
        ledger.setWarehouseId(1);
        ledger.AddNew(Money(), Money::fromString(QString::fromLatin1(argv[2])), Money(), Money());
        cn->CommitTrans();
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    modSession::SetSessionUserRow(nullptr);
    modDatabase::SetSharedConnection(nullptr);
    return 0;
}
