// A session that draws invoice numbers, each in its own transaction, and
// writes them to stdout: "C <number>" when committed, "R <number>" when
// rolled back. Arguments: count, roll back every n-th (0 = never), mode
// ("modLDX" or "bare": one UPDATE ... RETURNING per transaction), and
// optionally "wait": connect, load the Control row, write "ready" to the
// error output and start on a line from the standard input (benchmarks time
// the allocations only).

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const int count = std::atoi(argv[1]);
    const int rollbackEvery = std::atoi(argv[2]);
    const bool bare = QByteArray(argv[3]) == "bare";
    std::unique_ptr<ado::Connection> cn;
    if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    if (argc > 4 && QByteArray(argv[4]) == "wait") {
        if (!bare)
            modGetRS::GetRS(QStringLiteral("Control"));
        std::fprintf(stderr, "ready\n");
        std::fflush(stderr);
        std::string go;
        std::getline(std::cin, go);
    }
    QByteArray out;
    try {
        for (int i = 1; i <= count; ++i) {
            cn->BeginTrans();
            QString number;
            if (bare) {
                QSqlQuery q = cn->run(QStringLiteral("Update KVN.Control Set Invoice_Number = LPad(To_Char(To_Number(Invoice_Number) + 1), 6, '0')"
                                                     " Where Company = '001' Returning Invoice_Number"));
                if (q.next())
                    number = q.value(0).toString();
            } else {
                std::optional<QString> invoice = QStringLiteral("0");
                modLDX::AllocateOrderNumber(nullptr, &invoice, true);
                number = *invoice;
            }
            const bool rollback = rollbackEvery > 0 && i % rollbackEvery == 0;
            if (rollback)
                cn->RollbackTrans();
            else
                cn->CommitTrans();
            out += (rollback ? "R " : "C ") + number.toLatin1() + '\n';
        }
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 1;
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
