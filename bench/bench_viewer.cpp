// The document viewer on a 100-line invoice of a generated company (SQLite):
// the viewer opened until it is shown and painted with page 1 of the
// invoice (tables collected, template fetched and bound, parameters,
// layout, page 1 at 110 %), against the same collection, layout and
// PaintPage onto a QImage shown in a bare QLabel in a QScrollArea of the
// viewer's size, painted; the two sides in turns (ldxbench::sideBySide),
// the letterheads, products and the template read before both (later
// opens of a session). And a page turn of the open viewer until it is
// painted (the viewer alone).

#include "BenchMain.h"

#include "GeneratedCompany.h"
#include "InvoiceOrder.h"
#include "StoredDocumentSource.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/frmReports.h"
#include "documents/modLDXReports.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"
#include "reportlib/LDXFunctions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

#include <map>
#include <memory>

namespace {

// The history's large invoice, found when the company is made.
QString Order;
constexpr int Lines = 100;

ldxbench::GeneratedCompany& company()
{
    static std::unique_ptr<ldxbench::GeneratedCompany> c;
    if (!c) {
        GeneratorOptions o;
        o.products = 2000;
        o.customers = 100;
        o.ledgerRows = o.products + 1000; // the history opens every product and sells
        o.largeInvoiceLines = Lines;
        c = ldxbench::makeGeneratedCompany(false, o, QStringLiteral("viewer"));
        // The connection ends before Qt does (at the static's end it crashed).
        ldxbench::atExit([] { c.reset(); });
        Order = ldxbench::invoicedOrder(*c->cn, c->company, Lines);
        ldxbench::useGeneratedCompany(*c, 1);
        modLDXReports::ReleaseLetterheads();
        modLDXReports::GetLetterheads();
        modGetRS::GetRS(QStringLiteral("Product_Groups"));
        modGetRS::GetRS(QStringLiteral("Products"));
        LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    }
    return *c;
}

std::unique_ptr<StoredDocumentSource>& window()
{
    static std::unique_ptr<StoredDocumentSource> w;
    if (!w) {
        company();
        w = StoredDocumentSource::SalesOrder(Order, 1);
        ldxbench::atExit([] { w.reset(); });
    }
    return w;
}

// The page as the bare side paints it, shown in a bare window of `size`.
bool barePage(IDocumentSource& w, const QSize& size)
{
    ReportTableList tables;
    modLDXReports::CollectDocumentTables(w, tables, false, modLDXReports::CompanyLetterheadsFilter());
    std::unique_ptr<ReportDocument> report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    modLDXReports::BindReportAndSubreports(*report, w, tables);
    report->SetParameter(QStringLiteral("Company"), modSession::SessionCompany());
    report->SetParameter(QStringLiteral("Order_Number"), w.OrderNumber());
    report->SetParameter(QStringLiteral("Order_Sub_ID"), w.OrderSubId());
    report->SetParameter(QStringLiteral("Lang"), 0);
    report->SetParameter(QStringLiteral("TitleSuffix"), QStringLiteral("- REPRINT"));
    report->SetParameter(QStringLiteral("ShowLetterheads"), true);
    report->SetParameter(QStringLiteral("HideLinePrices"), false);
    report->PageCount();
    const QSizeF points = report->PageSizePoints();
    const qreal scale = 1.1 * 96.0 / 72.0;
    QImage image((points * scale).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(96 * 1.1 / 0.0254));
    image.setDotsPerMeterY(int(96 * 1.1 / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    report->PaintPage(painter, 0);
    painter.end();
    QScrollArea area;
    area.resize(size);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    area.setWidget(label);
    ldxbench::showPainted(area);
    return !image.isNull();
}

void BM_ViewerOpenInvoice(benchmark::State& state)
{
    IDocumentSource& w = *window();
    QSize size;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            auto viewer = std::make_unique<frmReports>();
            span.start();
            const bool opened = viewer->FormOpen(w);
            if (opened)
                ldxbench::showPainted(*viewer);
            span.stop();
            size = viewer->size();
            const bool shown = opened && !viewer->crViewer[0]->PageImage().isNull();
            viewer->Unload();
            viewer.reset();
            return shown || span.fail("the viewer did not show the invoice");
        },
        [&](ldxbench::Span& span) {
            if (!size.isValid())
                return span.fail("no viewer size yet");
            return span.time([&] { return barePage(w, size); });
        });
}

void BM_ViewerPageTurn(benchmark::State& state)
{
    IDocumentSource& w = *window();
    frmReports viewer;
    if (!viewer.FormOpen(w)) {
        state.SkipWithError("the viewer did not open");
        return;
    }
    ldxbench::showPainted(viewer);
    ReportViewer& v = *viewer.crViewer[0];
    if (v.PageCount() < 2) {
        state.SkipWithError("the invoice has one page");
        return;
    }
    int page = 1;
    bool other = false;
    for (auto _ : state) {
        // A turn to a page not yet rendered: the zoom changed outside the timing empties the cache.
        state.PauseTiming();
        other = !other;
        v.Zoom(other ? 111 : 110);
        page = page == v.PageCount() ? 1 : page + 1;
        state.ResumeTiming();
        v.ShowNthPage(page);
        ldxbench::showPainted(viewer);
        benchmark::DoNotOptimize(v.PageImage().constBits());
    }
    state.counters["pages"] = v.PageCount();
    viewer.Unload();
}

LDX_SIDE_BY_SIDE(BM_ViewerOpenInvoice);
BENCHMARK(BM_ViewerPageTurn)->Unit(benchmark::kMillisecond)->MinTime(0.3);

LDX_HEADLINE("documents.viewer_open_invoice", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ViewerOpenInvoice"); });
LDX_HEADLINE("documents.viewer_page_turn", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_ViewerPageTurn") * 1000; });

} // namespace
