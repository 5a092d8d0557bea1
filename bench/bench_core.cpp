// The application core on a demo SQLite database: a cache hit against a load
// of a 5,000-row key, and a document number drawn in its own transaction
// against a bare UPDATE ... RETURNING in the same run.

#include "BenchMain.h"

#include "SchemaBuilder.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Session {
    QTemporaryDir dir;
    std::unique_ptr<ado::Connection> cn;

    Session()
    {
        // A benchmark never waits on a dialog: messages go to the error output.
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        ado::DataSource source;
        source.alias = QStringLiteral("BENCHDB");
        source.driver = QStringLiteral("sqlite");
        source.path = dir.path() + QStringLiteral("/bench.db");
        QFile(source.path).open(QIODevice::WriteOnly); // a new, empty database file
        const QString file = dir.path() + QStringLiteral("/connections.ini");
        ado::ConnectionsFile::registerAlias(source, file);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(dir.path() + QStringLiteral("/no-login.ini")));
        modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHDB;"));
        SchemaBuilder::createSchema(*cn);
        SchemaBuilder::loadDemo(*cn);
        cn->Execute(QStringLiteral("Create Table KVN.Many_Rows (Id INTEGER NOT NULL PRIMARY KEY, Company CHAR(3), Name VARCHAR(40))"));
        cn->BeginTrans();
        for (int block = 0; block < 50; ++block) {
            QStringList values;
            for (int i = 0; i < 100; ++i)
                values << QStringLiteral("(%1, '001', 'Row %1')").arg(block * 100 + i);
            cn->Execute(QStringLiteral("Insert Into KVN.Many_Rows (Id, Company, Name) Values ") + values.join(u','));
        }
        cn->CommitTrans();
        modDatabase::SetSharedConnection(cn.get());
        modGetRS::SetGetRSCompany(QStringLiteral("001"));
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
    }
};

Session& session()
{
    static Session s;
    return s;
}

void BM_GetRSLoad(benchmark::State& state)
{
    session();
    for (auto _ : state) {
        modGetRS::ClearRecordsetCache();
        benchmark::DoNotOptimize(modGetRS::GetRS(QStringLiteral("Many_Rows")));
    }
}
BENCHMARK(BM_GetRSLoad)->Unit(benchmark::kMillisecond);

void BM_GetRSHit(benchmark::State& state)
{
    session();
    modGetRS::GetRS(QStringLiteral("Many_Rows"));
    for (auto _ : state)
        benchmark::DoNotOptimize(modGetRS::GetRS(QStringLiteral("Many_Rows")));
}
BENCHMARK(BM_GetRSHit)->Unit(benchmark::kMicrosecond);

void BM_AllocateInvoiceNumber(benchmark::State& state)
{
    ado::Connection& cn = *session().cn;
    for (auto _ : state) {
        std::optional<QString> invoice = QStringLiteral("0");
        cn.BeginTrans();
        modLDX::AllocateOrderNumber(nullptr, &invoice, true);
        cn.CommitTrans();
    }
}
BENCHMARK(BM_AllocateInvoiceNumber)->Unit(benchmark::kMicrosecond);

void BM_BareUpdateReturning(benchmark::State& state)
{
    ado::Connection& cn = *session().cn;
    for (auto _ : state) {
        cn.BeginTrans();
        {
            QSqlQuery q = cn.run(QStringLiteral("Update KVN.Control Set Invoice_Number = LPad(To_Char(To_Number(Invoice_Number) + 1), 6, '0')"
                                                " Where Company = '001' Returning Invoice_Number"));
            benchmark::DoNotOptimize(q.next());
        }
        cn.CommitTrans();
    }
}
BENCHMARK(BM_BareUpdateReturning)->Unit(benchmark::kMicrosecond);

LDX_HEADLINE("core.cache_hit_share_of_load", "%", [](const ldxbench::Results& r) {
    return 100.0 * r.seconds("BM_GetRSHit") / r.seconds("BM_GetRSLoad");
});
LDX_HEADLINE("core.allocations_sqlite", "per_s", [](const ldxbench::Results& r) {
    return 1.0 / r.seconds("BM_AllocateInvoiceNumber");
});
LDX_HEADLINE("core.allocation_vs_bare_update_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_AllocateInvoiceNumber") / r.seconds("BM_BareUpdateReturning");
});

} // namespace
