// A three-page invoice to a protected and signed PDF against the plain
// render, side by side, and SignPDF on that file in place.
#include "BenchMain.h"

#include "BenchDemoDatabase.h"
#include "DemoCertificate.h"
#include "DocumentSamples.h"
#include "core/modTrace.h"
#include "documents/modDigitalSig.h"
#include "reportlib/LDXFunctions.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A demo database whose company 001 has the demo certificate, and the demo secrets.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<ado::Connection> cn;

    Session()
    {
        cn = ldxbench::openDemoDatabase(dir.path());
        DemoCertificate::add(*cn, QStringLiteral("001"));
        const QString secrets = dir.path() + QStringLiteral("/pdf-signing.ini");
        DemoCertificate::writeSecretsFile(secrets);
        qputenv("LDX_SIGNING_FILE", QFile::encodeName(secrets));
        modDatabase::SetSharedConnection(cn.get());
        modTrace::SetTraceFilePath(QString());
    }
};

Session& session()
{
    static Session s;
    return s;
}

std::unique_ptr<ReportDocument> invoice(const DocumentSamples::Tables& tables)
{
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    DocumentSamples::bind(*report, tables, 0, QString(), true, false);
    return report;
}

// The plain render as the engine writes it (title and author).
void BM_InvoicePdfPlain(benchmark::State& state)
{
    const auto tables = DocumentSamples::salesOrder(100);
    for (auto _ : state) {
        auto report = invoice(tables);
        benchmark::DoNotOptimize(report->ExportToPdfData().size());
    }
    state.counters["pages"] = invoice(tables)->PageCount();
}
BENCHMARK(BM_InvoicePdfPlain)->Unit(benchmark::kMillisecond);

// The same invoice protected and signed in one write, the certificate read
// from the database.
void BM_InvoicePdfSigned(benchmark::State& state)
{
    session();
    const auto tables = DocumentSamples::salesOrder(100);
    for (auto _ : state) {
        auto report = invoice(tables);
        const QByteArray pdf = modDigitalSig::ProtectDocument(report->RenderPdfData(), QStringLiteral("Invoice.pdf"),
                                                              QStringLiteral("001"), true, QStringLiteral("Invoice"),
                                                              QStringLiteral("QLA-LDX"), QStringLiteral("bench"));
        benchmark::DoNotOptimize(pdf.size());
    }
}
BENCHMARK(BM_InvoicePdfSigned)->Unit(benchmark::kMillisecond);

// SignPDF on the plain invoice file, in place.
void BM_SignPdfInPlace(benchmark::State& state)
{
    Session& s = session();
    const QByteArray plain = invoice(DocumentSamples::salesOrder(100))->ExportToPdfData();
    const QString file = s.dir.path() + QStringLiteral("/Invoice 1.pdf");
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(plain);
        f.close();
        state.ResumeTiming();
        modDigitalSig::SignPDF(file, QStringLiteral("001"));
    }
}
BENCHMARK(BM_SignPdfInPlace)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("pdf_signed_ratio", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_InvoicePdfSigned") / r.seconds("BM_InvoicePdfPlain");
});
LDX_HEADLINE("pdf.sign_pdf_in_place", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_SignPdfInPlace") * 1000;
});

} // namespace
