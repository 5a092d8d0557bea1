// Printing on the run's private CUPS server: a three-page invoice until the
// server accepted the job, PrintPdf against a bare cupsPrintFile2 of the same
// PDF, and the print dialog over 20 queues against a bare cupsGetDests2 and
// one tray lookup.
#include "BenchMain.h"

#include "DocumentSamples.h"
#include "documents/frmPrint.h"
#include "documents/modLDXPrint.h"
#include "platform/printing/Printers.h"
#include "reportlib/LDXFunctions.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

// The PPD calls are deprecated, yet they alone give a driver's InputSlot choices with their texts.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

bool haveCups() { return !qEnvironmentVariableIsEmpty("LDX_TEST_CUPS_SERVER"); }

void lpadmin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("lpadmin"), args);
    p.waitForFinished(60000);
}

// 20 queues writing into /dev/null, removed at exit.
struct Queues {
    QStringList names;
    QString pdf;
    std::unique_ptr<ReportDocument> report;
    Queues()
    {
        const QString out = QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/out");
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("ldx_bench_%1").arg(i, 2, 10, QLatin1Char('0'));
            lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                     QStringLiteral(LDX_PRINTING_FIXTURES "/ldx-test.ppd")});
            names << name;
        }
        // The first queue is stopped: it accepts jobs and holds them, so no filter runs beside the timing.
        QProcess::execute(QStringLiteral("cupsdisable"), {names.first()});
        // The fewest lines that make a three-page invoice.
        for (int lines = 20; lines < 400; lines += 5) {
            report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
            DocumentSamples::bind(*report, DocumentSamples::salesOrder(lines), 0, QString(), true, false);
            if (report->PageCount() >= 3)
                break;
        }
        report->Title = QStringLiteral("Invoice 000123");
        pdf = QString::fromStdString(ldxbench::scratchFolder()) + QStringLiteral("/invoice.pdf");
        report->ExportToPdf(pdf);
        ldxbench::atExit([this] {
            for (const QString& n : names)
                lpadmin({QStringLiteral("-x"), n});
        });
    }
    // The jobs of a run are cancelled and their files purged after it.
    void purge() const
    {
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x"), names.first()});
    }
};

Queues& queues()
{
    static Queues q;
    return q;
}

#define NEED_CUPS(state)                                                                          \
    if (!haveCups()) {                                                                           \
        state.SkipWithError("no CUPS test server: run through ./run bench");                     \
        return;                                                                                  \
    }

// The dialog pair first, on a server not yet busy with the removal of
// hundreds of cancelled jobs.
void BM_PrintDialogOpen(benchmark::State& state)
{
    NEED_CUPS(state);
    Queues& q = queues();
    Printers::SetCurrentPrinter(q.names.first());
    for (auto _ : state) {
        frmPrint dialog;
        dialog.FormOpen(3, 1, true, true, false, false);
        benchmark::DoNotOptimize(dialog.cboPrinter);
    }
    Printers::SetCurrentPrinter(QString());
}
BENCHMARK(BM_PrintDialogOpen)->Unit(benchmark::kMillisecond);

void BM_BareDestsAndTrays(benchmark::State& state)
{
    NEED_CUPS(state);
    Queues& q = queues();
    const QByteArray first = q.names.first().toUtf8();
    for (auto _ : state) {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        cupsFreeDests(n, dests);
        if (const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, first.constData())) {
            const QByteArray path(file);
            if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
                benchmark::DoNotOptimize(ppdFindOption(ppd, "InputSlot"));
                ppdClose(ppd);
            }
            unlink(path.constData());
        }
    }
}
BENCHMARK(BM_BareDestsAndTrays)->Unit(benchmark::kMillisecond);

void BM_PrintReportAccepted(benchmark::State& state)
{
    NEED_CUPS(state);
    Queues& q = queues();
    for (auto _ : state)
        benchmark::DoNotOptimize(modLDX::PrintReport(*q.report, q.names.first(), 1, true, 0, 0, 0));
    state.counters["pages"] = q.report->PageCount();
    q.purge();
}
BENCHMARK(BM_PrintReportAccepted)->Unit(benchmark::kMillisecond);

void BM_PrintPdf(benchmark::State& state)
{
    NEED_CUPS(state);
    Queues& q = queues();
    for (auto _ : state)
        benchmark::DoNotOptimize(Printers::PrintPdf(q.names.first(), q.pdf, 1, true, QString(), 0, QStringLiteral("Invoice")));
    q.purge();
}
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond);

void BM_BareCupsPrintFile(benchmark::State& state)
{
    NEED_CUPS(state);
    Queues& q = queues();
    const QByteArray name = q.names.first().toUtf8(), file = QFile::encodeName(q.pdf);
    for (auto _ : state)
        benchmark::DoNotOptimize(cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), "Invoice", 0, nullptr));
    q.purge();
}
BENCHMARK(BM_BareCupsPrintFile)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("print_job_accepted", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_PrintReportAccepted") * 1000;
});
LDX_HEADLINE("print_pdf_vs_cups_print_file", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_PrintPdf", "BM_BareCupsPrintFile");
});
LDX_HEADLINE("print_dialog_open_vs_bare_dests", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_PrintDialogOpen", "BM_BareDestsAndTrays");
});

} // namespace
