// Rendering a three-page invoice to PDF against drawing the same text and
// lines with QPdfWriter directly, and memory over many invoices.
#include "BenchMain.h"

#include "DocumentSamples.h"
#include "reportlib/LDXFunctions.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Each benchmark starts from invoice(), which loads the Invoice template and binds the sample
// order's tables to it. The layout and PDF benchmarks rebuild that report in every round, one
// stopping at the page count and the other going on to the PDF bytes. The direct benchmark lays
// the report out once, untimed, and then only replays the finished page items through QPainter.
// The headlines at the end look results up by benchmark name, so renaming a benchmark means
// changing them too.
std::unique_ptr<ReportDocument> invoice(const DocumentSamples::Tables& tables)
{
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    DocumentSamples::bind(*report, tables, 0, QString(), true, false);
    return report;
}

// Template, binding, layout and PDF: what a document window pays per document.
void BM_InvoicePdf(benchmark::State& state)
{
    const auto tables = DocumentSamples::salesOrder(100);
    for (auto _ : state) {
        auto report = invoice(tables);
        const QByteArray pdf = report->ExportToPdfData();
        benchmark::DoNotOptimize(pdf.size());
    }
    // Built again outside the loop, so that reading the counter adds nothing to the timed rounds.
    auto report = invoice(tables);
    state.counters["pages"] = report->PageCount();
}
BENCHMARK(BM_InvoicePdf)->Unit(benchmark::kMillisecond);

void BM_InvoiceLayout(benchmark::State& state)
{
    const auto tables = DocumentSamples::salesOrder(100);
    for (auto _ : state) {
        auto report = invoice(tables);
        benchmark::DoNotOptimize(report->PageCount());
    }
}
BENCHMARK(BM_InvoiceLayout)->Unit(benchmark::kMillisecond);

// The same texts, lines, boxes and pictures at the same places, drawn directly.
void BM_DirectPdf(benchmark::State& state)
{
    auto report = invoice(DocumentSamples::salesOrder(100));
    const std::vector<ReportPage> pages = report->Pages();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // 720 dots per inch is ten units per point, hence k = 10: an item at x = 56.5 is drawn at
        // 565.
        writer.setResolution(720);
        QPainter p(&writer);
        const qreal k = 10;
        for (size_t i = 0; i < pages.size(); ++i) {
            // QPdfWriter starts with its first page open, so only later pages need newPage.
            if (i)
                writer.newPage();
            for (const PageItem& item : pages[i].items) {
                const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k, item.rect.height() * k);
                switch (item.kind) {
                case PageItem::Text:
                    p.setFont(item.font);
                    p.setPen(item.color);
                    // A placed text is drawn with its baseline at origin; the others are aligned
                    // inside the rectangle by their flags.
                    if (item.placed)
                        p.drawText(item.origin * k, item.text);
                    else
                        p.drawText(r, item.flags, item.text);
                    break;
                case PageItem::Line:
                    p.setPen(QPen(item.color, item.penWidth * k));
                    p.drawLine(r.topLeft(), r.bottomRight());
                    break;
                case PageItem::Box:
                    p.fillRect(r, item.fill.isValid() ? item.fill : Qt::transparent);
                    break;
                case PageItem::Image:
                    // The picture keeps its proportions from the top left corner: 200 x 100 pixels
                    // in a 500 x 500 area become 500 x 250.
                    p.drawImage(QRectF(r.topLeft(), QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio)),
                                item.image);
                    break;
                }
            }
        }
        // Ending the painter writes the rest of the PDF, so the size is read after it.
        p.end();
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(BM_DirectPdf)->Unit(benchmark::kMillisecond);

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The label is six characters long; what follows, such as "  51200 kB", is trimmed and cut at
    // the space, giving 51200.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Resident memory after 100 invoices and after 1,000: the growth per invoice.
void BM_ThousandInvoices(benchmark::State& state)
{
    const auto tables = DocumentSamples::salesOrder(100);
    for (auto _ : state) {
        long after100 = 0;
        for (int i = 1; i <= 1000; ++i) {
            auto report = invoice(tables);
            benchmark::DoNotOptimize(report->ExportToPdfData().size());
            if (i == 100)
                after100 = residentKb();
        }
        state.counters["growth_kb"] = double(residentKb() - after100);
    }
}
// One iteration already makes 1,000 invoices. The fixed count also becomes part of the name, the
// "/iterations:1" the headline asks for.
BENCHMARK(BM_ThousandInvoices)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("report.invoice_3_pages_pdf", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_InvoicePdf") * 1000;
});
LDX_HEADLINE("report.invoice_vs_direct_pdf", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_InvoicePdf") / r.seconds("BM_DirectPdf");
});
LDX_HEADLINE("report.memory_growth_900_invoices", "kB", [](const ldxbench::Results& r) {
    return r.counter("BM_ThousandInvoices/iterations:1", "growth_kb");
});

} // namespace
