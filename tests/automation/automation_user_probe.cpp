// A session that sets up new users of company 001 one after the other and
// writes "<user> <User_Id>" for each to stdout. Arguments: the user ids.

#include "automation/clsPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<ado::Connection> cn;
    if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    QLA_LDX::clsPublic session;
    try {
        for (int i = 1; i < argc; ++i) {
            QString company = QStringLiteral("001");
            QString user = QString::fromLocal8Bit(argv[i]);
            session.InitialiseUser(company, user, QStringLiteral("XU"));
            const int id = modSession::SessionUserRow()->Fields(QStringLiteral("User_Id")).Value().toInt();
            std::printf("%s %d\n", argv[i], id);
        }
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    modGetRS::ClearRecordsetCache();
    modSession::ClearSession();
    modDatabase::SetSharedConnection(nullptr);
    return 0;
}
