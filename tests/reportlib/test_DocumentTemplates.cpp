// Every document template rendered from the tables its window supplies,
// read back from the PDF as text; its pages are the screenshots reports/*.png.
#include "DocumentSamples.h"
#include "QtPrinters.h"
#include "Screenshot.h"
#include "reportlib/LDXFunctions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Exports the report to folder/name.pdf and returns what pdftotext reads from it. A failed run
// gives a marker text instead of an empty string, so a missing-text message in a test shows that
// the tool failed and not the report.
QString pdfText(ReportDocument& report, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    report.ExportToPdf(path);
    // Keep a copy for looking at the pages when asked to.
    if (const QByteArray samples = qgetenv("LDX_REPORT_SAMPLES"); !samples.isEmpty()) {
        // The folder has to exist before the copy, because QFile::copy creates no directories.
        QDir().mkpath(QString::fromLocal8Bit(samples));
        QFile::copy(path, QDir(QString::fromLocal8Bit(samples)).filePath(name + QStringLiteral(".pdf")));
    }
    QProcess p;
    // The option -layout keeps the arrangement of the page, and the final "-" sends the text to
    // standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a machine without
    // pdftotext ends here too, as does a run of more than 120 seconds.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One document to render. The title is what GetCrystalReport is asked for, while the name only
// goes into file names and failure messages.
struct TemplateCase {
    const char* title;
    const char* name;
    int kind;  // 0 sales order, 1 return, 2 purchase order
    int lang;
    // Each of these UTF-8 strings has to occur somewhere in the PDF's text; their order does not
    // matter.
    std::vector<const char*> expected;
};

// Binds the sample tables that fit the case's kind. The suffix ends up behind the document's
// title, which is why the expected texts read "Invoice - REPRINT" or "Rechnung - REPRINT".
void bindCase(ReportDocument& report, const TemplateCase& c)
{
    // The line counts are small on purpose: the tests that use the cases demand exactly one page.
    // A kind other than 0 or 1 gets the purchase order tables.
    const auto tables = c.kind == 0   ? DocumentSamples::salesOrder(8)
                        : c.kind == 1 ? DocumentSamples::salesReturn(4)
                                      : DocumentSamples::purchaseOrder(6);
    DocumentSamples::bind(report, tables, c.lang, QStringLiteral("- REPRINT"), true, false);
}

// INVOICE with lang 1 becomes "INVOICE-de". The language has to be in the name, since the invoice
// is listed in both languages and the screenshot test writes all its cases into one folder.
QString caseName(const TemplateCase& c) { return QStringLiteral("%1-%2").arg(QLatin1String(c.name)).arg(c.lang ? "de" : "en"); }

// The pages of the report as pictures at 72 dpi (one pixel a point), as
// pdftoppm draws the PDF; empty when it fails.
QList<QImage> pageImages(ReportDocument& report, const QString& folder, const QString& name)
{
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    report.ExportToPdf(pdf);
    QProcess p;
    // The last argument is a prefix, to which pdftoppm adds the page number and the extension, as
    // in INVOICE-en-1.png.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf,
                                        QDir(folder).filePath(name)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // The name and hyphen in the filter keep out the pages of other cases in the same folder.
    // Sorting by name gives the page order the callers index by.
    const QStringList files = QDir(folder).entryList({name + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        pages << QImage(QDir(folder).filePath(file));
    return pages;
}

// GoogleTest finds this function through the namespace of the type and prints the case in words.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name << (c.lang ? " German" : " English"); }

// Used by both the text test and the screenshot test, so a new entry is checked by both and must
// fit on one page.
const TemplateCase Cases[] = {
    TemplateCase{"Invoice", "INVOICE", 0, 0,
                 {"Invoice - REPRINT", "Invoice No.", "004711", "26-000417-01", "Nordsee Logistik AG", "Hex bolt M12 x 80",
                  "Deliver to gate 3, ramp B", "Total EUR", "VAT %", "Page 1 of 1", "04.12.2026", "30 days net"}},
    TemplateCase{"Invoice", "INVOICE", 0, 1, {"Rechnung - REPRINT", "Rechnungsnr.", "Gesamtbetrag EUR", "MwSt", "Seite 1 von 1"}},
    TemplateCase{"Invoice BXR", "INVOICEBXR", 0, 0, {"Invoice - REPRINT", "004711", "Total EUR", "Page 1 of 1"}},
    TemplateCase{"Delivery Note", "DELIVERYNOTE", 0, 0,
                 {"Delivery Note - REPRINT", "Halle 7", "FAO Goods receiving", "Box 50", "Goods received (date, signature)",
                  "Please call before delivery."}},
    TemplateCase{"Delivery Note BXR", "DELIVERYNOTEBXR", 0, 1, {"Lieferschein - REPRINT", "z. Hd. Goods receiving"}},
    TemplateCase{"Credit Note", "CREDITNOTE", 1, 0,
                 {"Credit Note - REPRINT", "000038", "11.12.26", "004711 / 04.12.26", "Damaged in transit", "Credit total EUR",
                  "DE 812 345 678"}},
    TemplateCase{"Credit Note BXR", "CREDITNOTEBXR", 1, 1, {"Gutschrift - REPRINT", "Gutschriftsnr."}},
    TemplateCase{"Purchase Order", "PURCHASEORDER", 2, 0,
                 {"Purchase Order - REPRINT", "26-000093", "Rheinland Schrauben KG", "Attn. Herr Brandt", "S-100120",
                  "Order total EUR", "Wareneingang Tor 2", "18.12.2026"}},
    TemplateCase{"Pick List", "PICKLIST", 0, 0, {"Pick List - REPRINT", "26-000417-01", "Picked by", "Hex bolt M12 x 80"}}};

// The instantiated suite is called Templates/DocumentTemplate, so the plain TESTs named
// DocumentTemplate below form a suite of their own and do not use this fixture.
class DocumentTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DocumentTemplate, RendersTheDocumentData)
{
    const TemplateCase& c = GetParam();
    QTemporaryDir dir;
    auto report = LDXFunctions::Instance().GetCrystalReport(QString::fromLatin1(c.title));
    bindCase(*report, c);
    ASSERT_EQ(report->PageCount(), 1) << c.name;
    const QString text = pdfText(*report, dir.path(), caseName(c));
    for (const char* e : c.expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << c.name << ": " << e << "\n" << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Templates, DocumentTemplate, ::testing::ValuesIn(Cases));

// Checks the page breaks with 100 lines. A bolt line lost or printed twice at a break would change
// the count of 15.
TEST(DocumentTemplate, LongInvoiceRunsOverPagesWithPageOfPages)
{
    QTemporaryDir dir;
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    DocumentSamples::bind(*report, DocumentSamples::salesOrder(100), 0, QString(), true, false);
    const int pages = report->PageCount();
    EXPECT_EQ(pages, 3);
    const QString text = pdfText(*report, dir.path(), QStringLiteral("INVOICE-100-lines"));
    // Every line once.
    EXPECT_EQ(text.count(QStringLiteral("Hex bolt M12 x 80")), 15);
    // The page total comes from the report itself, so with three pages the texts looked for run
    // from "Page 1 of 3" to "Page 3 of 3".
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages))) << p;
    // The column headings repeat on every page, the totals come once.
    EXPECT_EQ(text.count(QStringLiteral("Description")), pages);
    EXPECT_EQ(text.count(QStringLiteral("Total EUR")), 1);
}

TEST(DocumentTemplate, HiddenLinePricesAndLetterheadsOff)
{
    QTemporaryDir dir;
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    auto tables = DocumentSamples::salesOrder(2);
    DocumentSamples::bind(*report, tables, 0, QString(), false, true);
    const QString text = pdfText(*report, dir.path(), QStringLiteral("INVOICE-hidden"));
    EXPECT_FALSE(text.contains(QStringLiteral("18.90"))) << text.toStdString();   // unit price of line 1
    // The description must still be there: it shows that only the price is left out, and that the
    // text was read at all.
    EXPECT_TRUE(text.contains(QStringLiteral("Hex bolt M12 x 80")));
    // Without letterheads the page holds no picture.
    int images = 0;
    for (const auto& page : report->Pages())
        for (const auto& item : page.items)
            images += item.kind == PageItem::Image ? 1 : 0;
    EXPECT_EQ(images, 0);
    // Changing the parameter on the bound report is enough; the pages fetched next must show it
    // without binding the tables again.
    report->SetParameter(QStringLiteral("ShowLetterheads"), true);
    images = 0;
    for (const auto& item : report->Pages().at(0).items)
        images += item.kind == PageItem::Image ? 1 : 0;
    EXPECT_EQ(images, 2);
}

// Every template's first page, and the three pages of a long invoice, as the
// screenshots reports/<NAME>-<language>-<page>.png.
TEST(DocumentTemplate, PageImagesScreenshot)
{
    QTemporaryDir dir;
    for (const TemplateCase& c : Cases) {
        auto report = LDXFunctions::Instance().GetCrystalReport(QString::fromLatin1(c.title));
        bindCase(*report, c);
        const QList<QImage> pages = pageImages(*report, dir.path(), caseName(c));
        ASSERT_EQ(pages.size(), 1) << c.name;
        // A4 is 210 x 297 mm, about 595.3 x 841.9 points, and at 72 dpi a point is a pixel.
        EXPECT_EQ(pages[0].size(), QSize(595, 842)) << c.name << ": A4 at 72 dpi";
        // SaveScreenshot returns a text that is empty when all went well, so a failure prints its
        // reason.
        EXPECT_EQ(ldxtest::SaveScreenshot(pages[0], QStringLiteral("reportlib/reports/%1-1.png").arg(caseName(c))).toStdString(), "");
    }
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
    DocumentSamples::bind(*report, DocumentSamples::salesOrder(100), 0, QString(), true, false);
    const QList<QImage> pages = pageImages(*report, dir.path(), QStringLiteral("INVOICE-100-lines"));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(ldxtest::SaveScreenshot(pages[i], QStringLiteral("reportlib/reports/INVOICE-100-lines-%1.png").arg(i + 1)).toStdString(), "");
}

} // namespace
