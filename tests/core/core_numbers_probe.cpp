// A session that draws document numbers, each round in its own transaction,
// and writes them to stdout: "C <kind> <number>" when committed, "R <kind>
// <number>" when rolled back. Arguments: count, roll back every n-th round
// (0 = never), mode, and optionally "wait": connect, load the Control row,
// write "ready" to the error output and start on a line from the standard
// input (benchmarks time the allocations only).
//
// Modes: "modLDX" an invoice number (kind I); "bare" one UPDATE ... RETURNING
// of the invoice counter; "all" order and invoice (O, I), purchase order (P),
// return (R), other and goods-received vouchers (V, G); "order" an order number.
//
// The numbering's clock (the year of year-prefixed numbers):
// LDX_PROBE_CLOCK_FILE names a file whose first line is the time
// ("yyyy-MM-dd HH:mm:ss"), read at every allocation; LDX_PROBE_YEAR_CHANGE
// ("yyyy") gives 31 December of that year before the middle round and
// 1 January of the next year from it.

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

int g_round = 0;

void installClock(int count)
{
    const QString file = QString::fromLocal8Bit(qgetenv("LDX_PROBE_CLOCK_FILE"));
    const int year = qEnvironmentVariableIntValue("LDX_PROBE_YEAR_CHANGE");
    if (!file.isEmpty()) {
        modLDX::SetNumberingClock([file] {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                return QDateTime();
            return QDateTime::fromString(QString::fromLatin1(f.readLine().trimmed()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        });
    } else if (year > 0) {
        modLDX::SetNumberingClock([year, count] {
            return g_round <= count / 2 ? QDateTime(QDate(year, 12, 31), QTime(23, 59, 59))
                                        : QDateTime(QDate(year + 1, 1, 1), QTime(0, 0, 1));
        });
    }
}

// One round's numbers as "<kind> <number>" lines.
QList<QByteArray> drawRound(ado::Connection& cn, const QByteArray& mode)
{
    QList<QByteArray> drawn;
    const auto add = [&drawn](char kind, const QString& number) { drawn << QByteArray(1, kind) + ' ' + number.toLatin1(); };
    if (mode == "bare") {
        QSqlQuery q = cn.run(QStringLiteral("Update KVN.Control Set Invoice_Number = LPad(To_Char(To_Number(Invoice_Number) + 1), 6, '0')"
                                            " Where Company = '001' Returning Invoice_Number"));
        add('I', q.next() ? q.value(0).toString() : QString());
    } else if (mode == "modLDX") {
        std::optional<QString> invoice = QStringLiteral("0");
        modLDX::AllocateOrderNumber(nullptr, &invoice, true);
        add('I', *invoice);
    } else if (mode == "order") {
        std::optional<QString> order = QStringLiteral("0");
        modLDX::AllocateOrderNumber(&order, nullptr, true);
        add('O', *order);
    } else {
        std::optional<QString> order = QStringLiteral("0"), invoice = QStringLiteral("0");
        modLDX::AllocateOrderNumber(&order, &invoice, true);
        add('O', *order);
        add('I', *invoice);
        QString po, ret;
        QDateTime date;
        modLDX::AllocatePONumber(po, true);
        add('P', po);
        modLDX::AllocateReturnNumber(ret, date, true);
        add('R', ret);
        add('V', modLDX::AllocateVoucherNumber(true));
        add('G', modLDX::AllocateVoucherNumber(false));
    }
    return drawn;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const int count = std::atoi(argv[1]);
    const int rollbackEvery = std::atoi(argv[2]);
    const QByteArray mode = argv[3];
    std::unique_ptr<ado::Connection> cn;
    if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
        return 3;
    modDatabase::SetSharedConnection(cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    installClock(count);
    if (argc > 4 && QByteArray(argv[4]) == "wait") {
        if (mode != "bare")
            modGetRS::GetRS(QStringLiteral("Control"));
        std::fprintf(stderr, "ready\n");
        std::fflush(stderr);
        std::string go;
        std::getline(std::cin, go);
    }
    QByteArray out;
    try {
        for (g_round = 1; g_round <= count; ++g_round) {
            cn->BeginTrans();
            const QList<QByteArray> drawn = drawRound(*cn, mode);
            const bool rollback = rollbackEvery > 0 && g_round % rollbackEvery == 0;
            if (rollback)
                cn->RollbackTrans();
            else
                cn->CommitTrans();
            for (const QByteArray& line : drawn)
                out += (rollback ? "R " : "C ") + line + '\n';
        }
    } catch (const LdxError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 1;
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
