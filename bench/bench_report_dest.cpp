// The Document Destinations window side by side with the bare work, each
// pair of sides in turns within one run (sideBySide), on the run's private
// CUPS server with 20 queues with trays and an all-users invoice set of 50
// rows on the demo database: opening the window (LoadForm, shown and
// painted; it reads a queue's trays when a row shown needs them) against
// cupsGetDests2, the PPD (its InputSlot choices) of each queue whose trays
// the window read by its first paint, and the list SELECT into a bare
// QTableView of the window's size, painted, on SQLite and on PostgreSQL. And
// the print run after a save: a completed three-page invoice of a generated
// company (SQLite) to an addressee and an internal row on two of the
// queues, its signed PDF mailed as a draft, from FormOpen to the last job
// accepted, against the same collection and binding, one render, one
// protect-and-sign and two cupsPrintFile2 of the rendered file.

#include "BenchMain.h"
#include "BenchServerDatabase.h"
#include "DemoCertificate.h"
#include "GeneratedCompany.h"
#include "InvoiceOrder.h"
#include "StoredDocumentSource.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmReportDest.h"
#include "documents/modDigitalSig.h"
#include "documents/modLDXReports.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/registry/Registry.h"
#include "platform/report/ReportDocument.h"
#include "reportlib/LDXFunctions.h"
#include "services/mail/clsEmail.h"
#include "platform/ado/Connection.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QStringList>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

#include <memory>

// The PPD calls are deprecated, yet they alone give a driver's InputSlot choices.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Two comparisons share the test queues, which are made on first use and removed at exit. The
// opening benchmark works on a demo database whose destination set is filled up to SetRows; a
// probe window first tells which queues' trays and what view size the bare side has to match. The
// print-run benchmark uses a separate generated company, set up once with its own mail folder,
// signing secrets and two destinations. In both, each side checks its own result, so a round that
// did less work fails instead of giving a flattering ratio.
constexpr int Queues = 20, SetRows = 50;

// A variable that is set but empty counts as no server.
bool haveCups() { return !qEnvironmentVariableIsEmpty("LDX_TEST_CUPS_SERVER"); }

// Waits for the tool to end, for 60 seconds at most, so that the queue changes run one after
// another.
void lpadmin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), args);
    p.waitForFinished(60000);
}

// 20 queues with the trays of the test driver, writing into /dev/null; removed at exit.
const QStringList& queues()
{
    // The lambda runs on the first call only; later calls return the same names without touching
    // the server.
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < Queues; ++i) {
            // The number is padded to two digits, so 7 gives ldx_dest_07.
            const QString name = QStringLiteral("ldx_dest_%1").arg(i, 2, 10, QLatin1Char('0'));
            lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                     QStringLiteral("-P"), QStringLiteral(LDX_PRINTING_FIXTURES "/ldx-test.ppd")});
            out << name;
        }
        // The list is captured by value because the local one is gone by the time the exit handler
        // runs.
        ldxbench::atExit([out] {
            for (const QString& n : out)
                lpadmin({QStringLiteral("-x"), n});
        });
        return out;
    }();
    return names;
}

// The demo database with company 001's all-users invoice set grown to 50
// rows over the queues (trays 1 to 3); the session is 001's administrator.
struct Database {
    // Compared by database() to tell whether the open database can be kept.
    bool postgres = false;
    // Has to stay declared before cn: members are initialised in order of declaration, and cn is
    // taken from server.
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;

    // Fills the set up rather than replacing it, so the rows already there count towards the 50.
    // The session is started last, when the set is complete.
    explicit Database(bool pg) : postgres(pg), server(pg, QStringLiteral("bench_report_dest")), cn(server.connection())
    {
        const QString table = pg ? QStringLiteral("kvn.report_dest") : QStringLiteral("Report_Dest");
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT COUNT(*), MAX(Report_Dest_Id) FROM %1 WHERE Company = '001' AND Report_Id = 1 AND User_Id = 0")
                   .arg(table));
        q.next();
        const int have = q.value(0).toInt();
        // New ids continue from the highest in the whole table, not just in this set, so they
        // cannot collide with rows of other companies or reports.
        q.exec(QStringLiteral("SELECT MAX(Report_Dest_Id) FROM %1").arg(table));
        q.next();
        int id = q.value(0).toInt();
        QSqlQuery insert(cn->database());
        insert.prepare(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                                      "Device_Name, Tray_Id, Copies) VALUES (?, '001', 0, 1, 2, ?, ?, ?, 1)")
                           .arg(table));
        // With 3 rows present, i runs from 3 to 49 and adds 47. The first of them is "Copy 4" on
        // queue ldx_dest_03 with tray 3 % 3 + 1 = 1; from i = 20 the queues start over.
        for (int i = have; i < SetRows; ++i) {
            insert.addBindValue(++id);
            insert.addBindValue(QStringLiteral("Copy %1").arg(i + 1));
            insert.addBindValue(queues().at(i % Queues));
            insert.addBindValue(i % 3 + 1);
            insert.exec();
        }
        // Moves the rows that were there before onto the first test queue, so the whole set names
        // queues of this server. Subtracting the number of added rows gives the old highest id:
        // with 3 rows present and a highest id of 40, id ends at 87, and 87 - 47 = 40.
        q.exec(QStringLiteral("UPDATE %1 SET Device_Name = '%2', Tray_Id = 1 WHERE Company = '001' AND Report_Id = 1 AND "
                              "User_Id = 0 AND Report_Dest_Id <= %3")
                   .arg(table, queues().first())
                   .arg(id - (SetRows - have)));
        ldxbench::StartDemoSession(cn);
    }
    // This body runs before the members are destroyed, so the session, the cached recordsets and
    // the shared connection are given up while server still exists.
    ~Database()
    {
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
    }
};

// Returns the holder itself, so that database() can replace what it owns. The exit handler is
// registered once, on the first call.
std::unique_ptr<Database>& current()
{
    static std::unique_ptr<Database>* db = [] {
        static std::unique_ptr<Database> p;
        ldxbench::atExit([] { p.reset(); });
        return &p;
    }();
    return *db;
}

// Keeps one database at a time and reuses it while the back end stays the same. The old one is
// reset before the new one is made, since its destructor clears the global session and shared
// connection and would otherwise wipe those of its successor.
Database& database(bool postgres)
{
    auto& db = current();
    if (!db || db->postgres != postgres) {
        db.reset();
        db = std::make_unique<Database>(postgres);
    }
    return *db;
}

// A macro rather than a function, because its return has to leave the benchmark that uses it.
#define NEED_CUPS(state)                                                                                                \
    if (!haveCups()) {                                                                                                  \
        state.SkipWithError("no CUPS test server: run through ./run bench");                                           \
        return;                                                                                                         \
    }

// Runs the window once untimed to learn what the bare side must do, then hands both sides to
// sideBySide. The queues and the database are set up by database() before either side is timed.
void open(benchmark::State& state, bool postgres)
{
    NEED_CUPS(state);
    Database& db = database(postgres);
    const QString sql = db.cn->rewrite(frmReportDest::ListSQL()).statements.first();
    // The queues whose trays the window reads by its first paint, and its size.
    QList<QByteArray> trayQueues;
    QSize size;
    {
        // The probe lives in its own block, so it is gone before the first timed window is made.
        frmReportDest probe;
        probe.LoadForm();
        ldxbench::showPainted(probe);
        size = probe.size();
        for (const frmReportDest::PrinterEntry& p : probe.Printers())
            if (p.TraysRead)
                trayQueues << p.DeviceName.toUtf8();
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmReportDest> w;
            // Declared outside the span, so that closing the window, at the end of the lambda, is
            // not timed. The checks below also come after the stop.
            span.start();
            w = std::make_unique<frmReportDest>();
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            // The fixed rows are headings and do not count towards the 50.
            return (loaded && w->fgData->rows() - w->fgData->fixedRows() == SetRows && w->Printers().size() >= Queues)
                   || span.fail("the window did not open with the set and the queues");
        },
        ldxbench::whole([&] {
            cups_dest_t* dests = nullptr;
            const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
            int trayChoices = 0;
            for (const QByteArray& queue : trayQueues) {
                // CUPS hands back the name of a temporary file in a buffer it reuses, so the name
                // is copied at once. The caller owns that file, hence the unlink below. A null
                // name skips the queue.
                if (const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData())) {
                    const QByteArray path(file);
                    if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
                        if (ppd_option_t* option = ppdFindOption(ppd, "InputSlot"))
                            trayChoices += option->num_choices;
                        ppdClose(ppd);
                    }
                    unlink(path.constData());
                }
            }
            cupsFreeDests(n, dests);
            // The values fill the list's placeholders in order: company 001, report 1, user 0, the
            // same set the constructor filled up.
            const qint64 rows = ldxbench::bareView(*db.cn, sql, {QStringLiteral("001"), 1, 0}, size);
            // Tray choices are demanded only if the probe saw the window read trays; with none
            // read, the loop above has nothing to count.
            return rows == SetRows && n >= Queues && (trayQueues.isEmpty() || trayChoices > 0);
        }));
    state.counters["tray_queues"] = double(trayQueues.size());
}

void BM_ReportDestOpen_SQLite(benchmark::State& s) { open(s, false); }
LDX_SIDE_BY_SIDE(BM_ReportDestOpen_SQLite);
// Goes through postgresOnly, which calls open with the back end flag.
void BM_ReportDestOpen_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, open); }
LDX_SIDE_BY_SIDE(BM_ReportDestOpen_PostgreSQL);

LDX_HEADLINE("report_dest.open_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ReportDestOpen_SQLite"); });
LDX_HEADLINE("report_dest.open_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ReportDestOpen_PostgreSQL"); });

// ---- the print run after a save ----------------------------------------------------------------

// The history's large invoice, found when the company is made.
QString RunOrder;
// RunLines sizes the generated invoice and also finds it again; RunPages is what the window's side
// must print for a round to count.
constexpr int RunLines = 100, RunPages = 3;

// Members are destroyed in reverse order, so window goes before the directory and the company its
// document was read from.
struct PrintRunCompany {
    std::unique_ptr<ldxbench::GeneratedCompany> company;
    QTemporaryDir dir;
    std::unique_ptr<StoredDocumentSource> window;
    QString mail;
};

// Builds everything on the first call and returns the same company afterwards, so the benchmark
// must call it before timing starts. Settings, signing data and destination rows are in place
// before the company is put to use and the document is loaded.
PrintRunCompany& printRunCompany()
{
    static std::unique_ptr<PrintRunCompany> p;
    if (!p) {
        p = std::make_unique<PrintRunCompany>();
        GeneratorOptions o;
        o.products = 200;
        o.customers = 10;
        o.ledgerRows = o.products + 1000; // the history opens every product and sells
        o.largeInvoiceLines = RunLines;
        p->company = ldxbench::makeGeneratedCompany(false, o, QStringLiteral("print_run"));
        ado::Connection& cn = *p->company->cn;
        const QString co = p->company->company;
        RunOrder = ldxbench::invoicedOrder(cn, co, RunLines);
        DemoCertificate::add(cn, co);
        const QString secrets = p->dir.path() + QStringLiteral("/pdf-signing.ini");
        DemoCertificate::writeSecretsFile(secrets);
        qputenv("LDX_SIGNING_FILE", QFile::encodeName(secrets));
        // Points into the temporary directory and is set before the registry values below are
        // written.
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(p->dir.path() + QStringLiteral("/registry")));
        p->mail = p->dir.path() + QStringLiteral("/mail");
        const QString key = QStringLiteral("Software\\Zq Zezaziv\\Email");
        Registry::setValue(Registry::Root::CurrentUser, key, QStringLiteral("Mail Folder"), p->mail);
        // /bin/true exits at once and does nothing, so no mail program opens and the draft can be
        // counted as a file.
        Registry::setValue(Registry::Root::CurrentUser, key, QStringLiteral("Mail Program"), QStringLiteral("/bin/true"));
        clsEmail::Default().Email_SetSendMethod(ESM_Outlook);
        // Automatic mail is switched on twice, here for the company and below for its customers;
        // each round of the window expects one new draft.
        cn.run(QStringLiteral("Update KVN.Control Set ALLOW_AUTO_EMAILING = 1, PRINT_HEADERS_AND_FOOTERS = 1, ZUGFERD_INVOICES = 0 "
                              "Where Company = ?"),
               {co});
        cn.run(QStringLiteral("Update KVN.Customers Set Send_Auto_Emails = 1 Where Company = ?"), {co});
        // Clears the generated destinations so that the two rows below are the only ones:
        // "Original" with destination 1 on the first queue and "File copy" with destination 2 on
        // the second, one copy each. The bare side prints to the same two queues.
        cn.run(QStringLiteral("Delete From KVN.Report_Dest Where Company = ?"), {co});
        const QString insert = QStringLiteral("Insert Into KVN.Report_Dest (Report_Dest_Id, Company, User_Id, Report_Id, Destination, "
                                              "Description, Device_Name, Tray_Id, Copies) Values (?, ?, 0, 1, ?, ?, ?, 0, 1)");
        cn.run(insert, {901, co, 1, QStringLiteral("Original"), queues().at(0)});
        cn.run(insert, {902, co, 2, QStringLiteral("File copy"), queues().at(1)});
        ldxbench::useGeneratedCompany(*p->company, 1);
        modLDXReports::ReleaseLetterheads();
        // These reads and the template load happen here, outside the timing, so the first round
        // does not pay for first-time loading.
        modGetRS::GetRS(QStringLiteral("Product_Groups"));
        modGetRS::GetRS(QStringLiteral("Products"));
        LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
        p->window = StoredDocumentSource::SalesOrder(RunOrder, 1);
        ldxbench::atExit([] { p.reset(); });
    }
    return *p;
}

// A folder that does not exist yet gives an empty list and so counts as 0 drafts.
int draftCount(const PrintRunCompany& p)
{
    return int(QDir(p.mail + QStringLiteral("/Drafts")).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}

// The run from FormOpen to the last job accepted against the bare steps.
void BM_PrintRun(benchmark::State& state)
{
    NEED_CUPS(state);
    PrintRunCompany& p = printRunCompany();
    const QString file = p.dir.path() + QStringLiteral("/Invoice.pdf");
    int pages = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            // Drafts pile up from round to round, so the check compares with the count before this
            // run instead of with 1.
            const int before = draftCount(p);
            // Made before the span starts: unlike in the opening benchmark, constructing the
            // window is not part of the time.
            auto w = std::make_unique<frmReportDest>();
            span.start();
            // A true result is taken as a refusal to open, not as success.
            const bool refused = w->FormOpen(*p.window, 1, 1);
            span.stop();
            if (refused || !w->mrptDocument || draftCount(p) != before + 1)
                return span.fail("the run did not print and mail the invoice");
            // Kept outside the lambda for the counter at the end. A different page count fails the
            // round, as the work would no longer be that of a three-page invoice.
            pages = w->mrptDocument->PageCount();
            return pages == RunPages || span.fail("the invoice has " + std::to_string(pages) + " pages, not three");
        },
        ldxbench::whole([&] {
            // The bare side collects its tables anew in each round, as nothing bound earlier is
            // kept.
            ReportTableList tables;
            modLDXReports::CollectDocumentTables(*p.window, tables, true, modLDXReports::CompanyLetterheadsFilter());
            std::unique_ptr<ReportDocument> report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
            modLDXReports::BindReportAndSubreports(*report, *p.window, tables);
            report->SetParameter(QStringLiteral("Company"), modSession::SessionCompany());
            report->SetParameter(QStringLiteral("Order_Number"), p.window->OrderNumber());
            report->SetParameter(QStringLiteral("Order_Sub_ID"), p.window->OrderSubId());
            report->SetParameter(QStringLiteral("Lang"), 0);
            report->SetParameter(QStringLiteral("TitleSuffix"), QString());
            report->SetParameter(QStringLiteral("ShowLetterheads"), true);
            report->SetParameter(QStringLiteral("HideLinePrices"), false);
            // One render serves both uses: the signed copy stands for the mailed draft, while the
            // unsigned bytes go to the file that both queues print.
            const QByteArray pdf = report->RenderPdfData();
            const QByteArray signedPdf = modDigitalSig::ProtectDocument(pdf, QStringLiteral("Invoice.pdf"), p.company->company,
                                                                        true, QStringLiteral("Invoice"), QStringLiteral("QLA-LDX"),
                                                                        QString());
            QFile out(file);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(pdf);
            // Closed before printing, because CUPS opens the file by its path and would miss bytes
            // still in the buffer.
            out.close();
            benchmark::DoNotOptimize(signedPdf.size());
            const QByteArray path = QFile::encodeName(file);
            int jobs = 0;
            // Each entry is the copies of one job. jobs counts the accepted jobs and also picks
            // the queue: it is 0 for the first job, and 1 for the second once the first is
            // accepted.
            for (int copies : {1, 1}) {
                const QByteArray queue = queues().at(jobs).toUtf8();
                cups_option_t* options = nullptr;
                // cupsAddOption takes the current number of options and returns the new one, so n
                // goes from 0 to 1 to 2. The array it allocates is freed after the job is sent.
                int n = cupsAddOption("copies", QByteArray::number(copies).constData(), 0, &options);
                n = cupsAddOption("Collate", "True", n, &options);
                // The call returns the job's id, or 0 when it fails, so only an accepted job adds
                // 1.
                jobs += cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), path.constData(), "Invoice", n, options) > 0;
                cupsFreeOptions(n, options);
            }
            return jobs == 2;
        }));
    state.counters["pages"] = pages;
}
LDX_SIDE_BY_SIDE(BM_PrintRun);

LDX_HEADLINE("report_dest.print_run", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_PrintRun"); });

} // namespace
