// The document destinations window over 20 print queues with trays on the
// run's CUPS server and an invoice set of 50 rows: opening it (printer and
// tray lists, users, document types, the list bound, formatted and painted)
// against the bare work side by side: cupsGetDests2, one PPD per queue with
// its InputSlot choices, and the list SELECT through QSqlQuery.

#include "BenchMain.h"

#include "SchemaBuilder.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmReportDest.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Queues = 20, Rows = 50;

QString queueName(int i) { return QStringLiteral("ldx_bench_dest_%1").arg(i, 2, 10, QLatin1Char('0')); }

bool lpadmin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

struct Session {
    QTemporaryDir dir;
    std::unique_ptr<ado::Connection> cn;
    std::unique_ptr<clsPublic> pub;
    bool queues = false;

    Session()
    {
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        ado::DataSource source;
        source.alias = QStringLiteral("BENCHRD");
        source.driver = QStringLiteral("sqlite");
        source.path = dir.path() + QStringLiteral("/bench.db");
        QFile(source.path).open(QIODevice::WriteOnly);
        const QString file = dir.path() + QStringLiteral("/connections.ini");
        ado::ConnectionsFile::registerAlias(source, file);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(dir.path() + QStringLiteral("/no-login.ini")));
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(dir.path()));
        modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHRD;"));
        SchemaBuilder::createSchema(*cn);
        SchemaBuilder::loadDemo(*cn);
        // The invoice set of all users: 50 rows over the 20 queues and their trays.
        cn->Execute(QStringLiteral("Delete From KVN.Report_Dest Where Company = '001' And Report_Id = 1"));
        for (int i = 0; i < Rows; ++i)
            cn->Execute(QStringLiteral("Insert Into KVN.Report_Dest (Report_Dest_Id, Company, User_Id, Report_Id, "
                                       "Destination, Description, Device_Name, Tray_Id, Copies) Values (%1, '001', 0, 1, "
                                       "%2, 'Copy %1', '%3', %4, 1)")
                            .arg(1000 + i)
                            .arg(i == 0 ? 1 : 2)
                            .arg(queueName(i % Queues))
                            .arg(1 + i % 4));
        modDatabase::SetSharedConnection(cn.get());
        modGetRS::SetGetRSCompany(QStringLiteral("001"));
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
        pub = std::make_unique<clsPublic>();
        ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("User_Id = 1"));
        modSession::SetSessionUserRow(users);
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = 1"));
        modSession::SetSessionUserTypeRow(types);
        if (qEnvironmentVariableIsEmpty("LDX_TEST_CUPS_SERVER"))
            return;
        queues = true;
        for (int i = 0; i < Queues; ++i)
            queues = queues && lpadmin({QStringLiteral("-p"), queueName(i), QStringLiteral("-E"), QStringLiteral("-v"),
                                        QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                        QStringLiteral(LDX_PRINTING_FIXTURES "/ldx-test.ppd")});
        ldxbench::atExit([] {
            for (int i = 0; i < Queues; ++i)
                lpadmin({QStringLiteral("-x"), queueName(i)});
        });
    }
};

Session& session()
{
    static Session s;
    return s;
}

void BM_ReportDestOpen(benchmark::State& state)
{
    if (!session().queues) {
        state.SkipWithError("no CUPS test server: run through ./run bench");
        return;
    }
    for (auto _ : state) {
        frmReportDest form;
        if (!form.LoadForm() || form.fgData->rows() != Rows + 1)
            state.SkipWithError("the window did not open");
        form.show();
        benchmark::DoNotOptimize(form.grab());
    }
}
BENCHMARK(BM_ReportDestOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The bare work: the queue list, each queue's PPD with its trays, the rows.
void BM_ReportDestBare(benchmark::State& state)
{
    Session& s = session();
    if (!s.queues) {
        state.SkipWithError("no CUPS test server: run through ./run bench");
        return;
    }
    for (auto _ : state) {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        int trays = 0;
        for (int i = 0; i < n; ++i) {
            if (!QByteArray(dests[i].name).startsWith("ldx_bench_dest_"))
                continue;
            const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, dests[i].name);
            if (!file)
                continue;
            const QByteArray path(file);
            if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
                if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot"))
                    trays += slot->num_choices;
                ppdClose(ppd);
            }
            unlink(path.constData());
        }
        cupsFreeDests(n, dests);
        QSqlQuery q(s.cn->database());
        q.prepare(QStringLiteral("Select * From Report_Dest Where Company = ? And Report_Id = ? And User_Id = ?"));
        q.addBindValue(QStringLiteral("001"));
        q.addBindValue(1);
        q.addBindValue(0);
        q.exec();
        int rows = 0;
        while (q.next())
            ++rows;
        if (rows != Rows || trays != 4 * Queues)
            state.SkipWithError("the bare work found other rows or trays");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReportDestBare)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("report_dest.open_vs_bare", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_ReportDestOpen", "BM_ReportDestBare"); });

} // namespace
