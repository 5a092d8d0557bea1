/*
 * Lays out small XML templates filled with in-memory tables and checks the resulting pages, PDF
 * files and painted pixels. A test builds a ReportDocument from XML, attaches a TableDataSource to
 * a named table, sets parameters, and then asks for the pages or an output. Data has to be
 * attached before that request, because the layout reads it then. Most tests share listReport,
 * whose template has page, report and group sections, and compare the text items in page order.
 * The PDF tests read their files back through external command-line tools.
 */
#include "platform/base/LdxError.h"
#include "QtPrinters.h"
#include "platform/report/ReportDocument.h"

#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Page height of A4 is 841.9pt; margins 36 leave 769.9pt of body, minus the 20pt footer.
const char* ListTemplate = R"xml(
<report name="LIST" title="Order list" author="Sales office" details="Lines" margins="36 36 36 36">
  <table name="Lines"><field name="Grp"/><field name="Code"/><field name="Qty" type="7"/></table>
  <parameter name="Lang"/>
  <parameter name="TitleSuffix"/>
  <formula name="Title">IIf({?Lang} = "1", "Liste", "List") &amp; " " &amp; {?TitleSuffix}</formula>
  <group name="G" condition="{Lines.Grp}" keepTogether="true" repeatHeader="true"/>
  <section kind="ReportHeader" height="40"><field x="0" y="0" w="300" h="20" size="14" source="{@Title}"/></section>
  <section kind="PageHeader" height="20"><text x="0" y="0" w="200" h="20">Code</text></section>
  <section kind="GroupHeader" group="G" height="20"><field x="0" y="0" w="200" h="20" source="&quot;Group &quot; &amp; {Lines.Grp}"/></section>
  <section kind="Details" height="20">
    <field x="0" y="0" w="100" h="20" source="{Lines.Code}"/>
    <field x="100" y="0" w="100" h="20" align="right" source="{Lines.Qty}" decimals="0"/>
  </section>
  <section kind="GroupFooter" group="G" height="20"><text x="0" y="0" w="100" h="20">End of group</text></section>
  <section kind="ReportFooter" height="20"><field x="0" y="0" w="200" h="20" source="&quot;Total &quot; &amp; ToText(Sum({Lines.Qty}), 0)"/></section>
  <section kind="PageFooter" height="20"><field x="0" y="0" w="200" h="20" source="&quot;Page &quot; &amp; PageNumber &amp; &quot; of &quot; &amp; TotalPageCount"/></section>
</report>)xml";

// Builds rows with the groups one after another: names run from A, codes are P<group>-<row>
// counted from 0, and quantities run from 1. For 2 groups of 2 rows the quantities are 1, 2, 1, 2,
// which gives the total of 6 expected below. The column names are upper case while the template
// writes Grp, Code and Qty, so columns must be matched without regard to case.
std::shared_ptr<TableDataSource> lines(int groups, int perGroup)
{
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("GRP"), QStringLiteral("CODE"), QStringLiteral("QTY")});
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i)
            t->addRow({QString(QChar(u'A' + g)), QStringLiteral("P%1-%2").arg(g).arg(i), QVariant(qlonglong(i + 1))});
    return t;
}

// Keeps the order in which the layout stored the items, which the tests rely on for first, last
// and indexed texts. Items of other kinds are left out.
QStringList texts(const ReportPage& page)
{
    QStringList out;
    for (const auto& item : page.items)
        if (item.kind == PageItem::Text)
            out << item.text;
    return out;
}

// Prepares the shared report with Lang "0", so the title formula picks "List" and gives "List -
// DRAFT". The table and parameter names differ in case from the template, so this setup depends on
// lookups that ignore case.
std::unique_ptr<ReportDocument> listReport(int groups, int perGroup)
{
    auto doc = ReportDocument::fromXml(ListTemplate);
    doc->TableByName(QStringLiteral("lines"))->SetDataSource(lines(groups, perGroup));
    doc->SetParameter(QStringLiteral("lang"), QStringLiteral("0"));
    doc->SetParameter(QStringLiteral("TITLESUFFIX"), QStringLiteral("- DRAFT"));
    return doc;
}

TEST(ReportLayout, OnePageReportWithGroupsAndTotals)
{
    auto doc = listReport(2, 2);
    // Asserted rather than expected, because Pages()[0] below needs a page to exist.
    ASSERT_EQ(doc->PageCount(), 1);
    // The page header comes before the report header on page 1, which is why "Code" precedes the
    // title. The rest follows the nesting: header, rows and footer of a group, then the report
    // footer and last the page footer.
    EXPECT_EQ(texts(doc->Pages()[0]),
              (QStringList{"Code", "List - DRAFT", "Group A", "P0-0", "1", "P0-1", "2", "End of group", "Group B",
                           "P1-0", "1", "P1-1", "2", "End of group", "Total 6", "Page 1 of 1"}));
}

TEST(ReportLayout, PagesRepeatHeadersAndCountPages)
{
    // 1 group of 80 rows: 20pt each; body = 841.89 - 72 - 20 (footer) = 749.9pt.
    auto doc = listReport(1, 80);
    const auto& pages = doc->Pages();
    // The repetition checks mean something only with at least two pages, so the test stops here
    // otherwise. By the template's heights page 1 has room for 33 rows: 749.9 less 80 for the
    // three headers is 669.9pt. A later page repeats two headers and has room for 35.
    ASSERT_GE(pages.size(), 2u);
    const int n = int(pages.size());
    for (int p = 0; p < n; ++p) {
        const QStringList t = texts(pages[size_t(p)]);
        EXPECT_EQ(t.first(), QStringLiteral("Code")) << "page header on page " << p + 1;
        // The footer of page 1 already needs the final count, so its text cannot be settled until
        // the whole report has been laid out.
        EXPECT_EQ(t.last(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(n)) << "footer on page " << p + 1;
        EXPECT_TRUE(t.contains(QStringLiteral("Group A"))) << "group header repeated on page " << p + 1;
        // No item may reach into the 36pt bottom margin; the 0.01 absorbs floating-point error in
        // summed heights.
        for (const auto& item : pages[size_t(p)].items)
            EXPECT_LE(item.rect.bottom(), doc->PageSizePoints().height() - 36 + 0.01) << item.text.toStdString();
    }
    // Every detail row appears exactly once.
    int rows = 0;
    for (const auto& page : pages)
        for (const QString& s : texts(page))
            rows += s.startsWith(QLatin1String("P0-")) ? 1 : 0;
    EXPECT_EQ(rows, 80);
}

TEST(ReportLayout, GroupHeaderIsKeptWithItsFirstRow)
{
    // With 31 rows in group A, the header of group B would still fit on page 1
    // but its first row would not: the header moves to page 2 with the row.
    auto doc = listReport(2, 31);
    // In numbers: the headers take 80pt, 31 rows 620pt and the group footer 20pt, together 720pt
    // of 749.9pt. The header of group B would end at 740pt, but its first row at 760pt.
    const auto& pages = doc->Pages();
    ASSERT_GE(pages.size(), 2u);
    const QStringList first = texts(pages[0]);
    // Group A must still be finished on page 1; moving the next header must not pull the footer of
    // the previous group along.
    EXPECT_TRUE(first.contains(QStringLiteral("End of group")));
    EXPECT_FALSE(first.contains(QStringLiteral("Group B"))) << first.join(u'|').toStdString();
    const QStringList second = texts(pages[1]);
    ASSERT_GE(second.size(), 3);
    // The moved header follows the page header directly, and the report header does not appear
    // again.
    EXPECT_EQ(second.mid(0, 3), (QStringList{"Code", "Group B", "P1-0"}));
}

TEST(ReportLayout, SubreportsFlowInlineAndUseTheMainParameters)
{
    const char* xml = R"xml(
<report name="DOC" details="Lines">
  <table name="Lines"><field name="Code"/></table>
  <parameter name="Lang"/>
  <section kind="Details" height="15"><field x="0" y="0" w="100" h="15" source="{Lines.Code}"/></section>
  <section kind="ReportFooter" height="10">
    <subreport x="200" y="5" w="200" h="10" name="VAT"/>
    <text x="0" y="0" w="100" h="10">Footer</text>
  </section>
  <report name="VAT" details="Vat">
    <table name="Vat"><field name="Rate" type="7"/><field name="Amount" type="7"/></table>
    <parameter name="Lang"/>
    <section kind="ReportHeader" height="12"><field x="0" y="0" w="100" h="12" source="IIf({?Lang}='1','MwSt','VAT')"/></section>
    <section kind="Details" height="12">
      <field x="0" y="0" w="50" h="12" source="{Vat.Rate}" decimals="1"/>
      <field x="50" y="0" w="50" h="12" source="{Vat.Amount}"/>
    </section>
  </report>
</report>)xml";
    auto doc = ReportDocument::fromXml(xml);
    auto l = std::make_shared<TableDataSource>(QStringList{QStringLiteral("Code")});
    l->addRow({QStringLiteral("X1")});
    doc->TableByName(QStringLiteral("Lines"))->SetDataSource(l);
    // Lang is set on the main report alone. The subreport declares a parameter of the same name,
    // and its heading "MwSt" shows that it received this value.
    doc->SetParameter(QStringLiteral("Lang"), QStringLiteral("1"));
    // The subreport is a document with its own tables, so its data is attached through this
    // pointer, before the main report is laid out. The name is found although the template writes
    // it in upper case.
    ReportDocument* vat = doc->OpenSubreport(QStringLiteral("vat"));
    auto v = std::make_shared<TableDataSource>(QStringList{QStringLiteral("Rate"), QStringLiteral("Amount")});
    v->addRow({QVariant(19.0), QVariant(3.8)});
    v->addRow({QVariant(7.0), QVariant(0.7)});
    vat->TableByName(QStringLiteral("Vat"))->SetDataSource(v);

    const auto& page = doc->Pages().at(0);
    // The subreport's texts come before "Footer" because its object stands first in the section.
    // The rates show one decimal as their field asks; the amounts name no decimals and get two.
    EXPECT_EQ(texts(page), (QStringList{"X1", "MwSt", "19.0", "3.80", "7.0", "0.70", "Footer"}));
    // The subreport sits at its object's place in the footer and grows it.
    const PageItem& last = page.items[5];
    // Item 5 is the amount 0.70. Its left edge is the 36pt margin plus 200 for the subreport
    // object plus 50 for the field; the template sets no margins, so 36 is the default.
    EXPECT_DOUBLE_EQ(last.rect.left(), 36 + 250.0);
    // From the top: margin 36, detail row 15, the object's offset 5, then the subreport's heading
    // and first row of 12 each.
    EXPECT_DOUBLE_EQ(last.rect.top(), 36 + 15 + 5 + 24.0);
    // An unknown subreport name raises an error instead of returning a null pointer.
    EXPECT_THROW(doc->OpenSubreport(QStringLiteral("none")), LdxError);
}

TEST(ReportLayout, ParametersAreKnownByPlainNameOnly)
{
    auto doc = listReport(1, 1);
    EXPECT_TRUE(doc->HasParameter(QStringLiteral("LANG")));
    // Setting an undeclared parameter reports false and does not create it, so the value read back
    // on the next line stays invalid.
    EXPECT_FALSE(doc->SetParameter(QStringLiteral("Unknown"), 1));
    EXPECT_FALSE(doc->ParameterValue(QStringLiteral("Unknown")).isValid());
    doc->SetParameter(QStringLiteral("Lang"), QStringLiteral("1"));
    // Index 1 is the title, since the page header "Code" comes first. With Lang "1" the formula
    // picks "Liste".
    EXPECT_EQ(texts(doc->Pages()[0]).at(1), QStringLiteral("Liste - DRAFT"));
}

TEST(ReportLayout, CanGrowTextGrowsItsSection)
{
    const char* xml = R"xml(
<report name="GROW" details="T">
  <table name="T"><field name="Note"/></table>
  <section kind="Details" height="12">
    <field x="0" y="0" w="60" h="12" canGrow="true" source="{T.Note}"/>
  </section>
  <section kind="ReportFooter" height="12"><text x="0" y="0" w="60" h="12">End</text></section>
</report>)xml";
    auto doc = ReportDocument::fromXml(xml);
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("Note")});
    t->addRow({QStringLiteral("A long remark that cannot fit on a single narrow line of sixty points")});
    doc->TableByName(QStringLiteral("T"))->SetDataSource(t);
    const auto& items = doc->Pages().at(0).items;
    ASSERT_EQ(items.size(), 2u);
    // The field is designed 12pt high, so more than 24 means that the text wrapped to well over
    // its designed height within the 60pt width.
    EXPECT_GT(items[0].rect.height(), 24.0);
    // The footer must start below the grown field, not at the section's designed height of 12pt,
    // where it would overlap the remark. The 0.01 allows for rounding.
    EXPECT_GE(items[1].rect.top(), items[0].rect.bottom() - 0.01);
}

TEST(ReportLayout, TemplateErrorsNameTheLine)
{
    // The cases are a wrong root element, an unknown section kind, a header for an undefined group
    // and an expression that does not parse. All four must fail while the template is read, before
    // there is data.
    for (const char* bad : {"<nothing/>", "<report><section kind=\"Middle\"/></report>",
                            "<report>\n<section kind=\"GroupHeader\" group=\"none\"/></report>",
                            "<report><section kind=\"Details\"><field source=\"1 +\"/></section></report>"}) {
        try {
            (void)ReportDocument::fromXml(bad);
            ADD_FAILURE() << bad;
        } catch (const LdxError& e) {
            EXPECT_TRUE(e.description().startsWith(QLatin1String("Report template line"))) << e.description().toStdString();
        }
    }
    auto doc = listReport(1, 1);
    const char* missingField = R"xml(<report name="M" details="T"><table name="T"/>
      <section kind="Details" height="10"><field x="0" y="0" w="10" h="10" source="{T.Nope}"/></section></report>)xml";
    // Reading this template succeeds although neither the table declaration nor the data has the
    // field Nope.
    auto m = ReportDocument::fromXml(missingField);
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("Other")});
    t->addRow({1});
    m->TableByName(QStringLiteral("T"))->SetDataSource(t);
    // PageCount triggers the layout, and the error comes then, when the expression asks the
    // attached row for the field.
    EXPECT_THROW(m->PageCount(), LdxError);
}

// Runs a program and returns its standard output. A timeout, a failed start or a nonzero exit code
// returns a marker text with the error output instead, so a failed check can print the reason. The
// programs used here must be found on the search path.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished has to come first, since the exit code has a meaning only once the process
    // has ended. It waits up to 20 seconds and also returns false if the program did not start.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportLayout, PdfCarriesTextTitleAuthorAndPageRange)
{
    // The directory and the files in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    auto doc = listReport(1, 80);
    const int pages = doc->PageCount();
    ASSERT_GE(pages, 2);
    doc->ExportToPdf(path);
    const QString info = tool(QStringLiteral("pdfinfo"), {path});
    // pdfinfo pads its labels with a varying number of spaces, hence \s+ in these patterns.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Order list")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Sales office")))) << info.toStdString();
    // The word boundary keeps a count of 3 from matching 30.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages)))) << info.toStdString();
    // The last argument "-" sends the text to standard output, which tool returns.
    const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("List - DRAFT")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    // Codes count from 0, so P0-79 is the last of the 80 rows and shows that the export ran to the
    // end.
    EXPECT_TRUE(text.contains(QStringLiteral("P0-79")));

    const QString second = dir.filePath(QStringLiteral("page2.pdf"));
    // The range counts pages from 1 and includes both ends, so 2 to 2 gives a file of one page.
    doc->ExportToPdf(second, 2, 2);
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {second}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    const QString t2 = tool(QStringLiteral("pdftotext"), {second, QStringLiteral("-")});
    // A partial export keeps the numbering of the whole report: the single page still says 2 of
    // the full count. The title is absent because the report header stands on page 1.
    EXPECT_TRUE(t2.contains(QStringLiteral("Page 2 of %1").arg(pages)));
    EXPECT_FALSE(t2.contains(QStringLiteral("List - DRAFT")));
}

// Text taken from a PDF reads as it was written: one glyph per letter, no
// ligature glyphs ("Office", never "O\uFB03ce").
TEST(ReportLayout, PdfTextHasNoLigatures)
{
    QTemporaryDir dir;
    // The template has no table and no details, so a lone report header is enough to make a page.
    // The words contain ff, fi, fl, ffi and ffl, and the second text repeats the check in bold.
    const char* xml = R"xml(<report name="L" margins="36 36 36 36">
      <section kind="ReportHeader" height="60">
        <text x="0" y="0" w="500" h="20" size="12">Office Supplies fifty</text>
        <text x="0" y="20" w="500" h="20" size="12" bold="true">Affluent flow of waffles</text>
      </section></report>)xml";
    auto doc = ReportDocument::fromXml(xml);
    const QString path = dir.filePath(QStringLiteral("l.pdf"));
    doc->ExportToPdf(path);
    const QString text = tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    for (const char* word : {"Office Supplies fifty", "Affluent flow of waffles"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << ": " << text.toStdString();
    // These seven code points are the Latin ligatures in Unicode, from ff to st.
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << text.toStdString();
}

// The last rendering is handed out again only while nothing that shapes it changed.
TEST(ReportLayout, KeptRenderingFollowsParametersDataTitleAndRange)
{
    QTemporaryDir dir;
    // Writes the bytes to a file because pdftotext reads from a path. The same file is overwritten
    // on each call, and it must be closed before the tool runs so that buffered bytes reach the
    // disk.
    const auto textOf = [&dir](const QByteArray& pdf) {
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
        f.close();
        return tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    };
    auto doc = listReport(1, 80);
    const QByteArray first = doc->RenderPdfData();
    EXPECT_EQ(doc->RenderPdfData(), first) << "unchanged: the same file";
    struct Change {
        const char* what;
        std::function<void(ReportDocument&)> apply;
        const char* expected;
    };
    // The changes pile up on one document: the data change runs with Lang already "1". Each
    // expected text was impossible before its change, since 80 rows end at P0-79 and 81 rows end
    // at P0-80.
    const Change changes[] = {
        {"a parameter", [](ReportDocument& d) { d.SetParameter(QStringLiteral("Lang"), QStringLiteral("1")); }, "Liste - DRAFT"},
        {"the data", [](ReportDocument& d) { d.TableByName(QStringLiteral("Lines"))->SetDataSource(lines(1, 81)); }, "P0-80"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*doc);
        EXPECT_TRUE(textOf(doc->RenderPdfData()).contains(QLatin1String(c.expected)));
    }
    // Taken after the changes above, so the title is the one difference between this rendering and
    // the next.
    const QByteArray before = doc->RenderPdfData();
    // Title is a plain member set by assignment, so the change has to be noticed when the next
    // rendering is asked for.
    doc->Title = QStringLiteral("Another title");
    const QByteArray titled = doc->RenderPdfData();
    EXPECT_NE(titled, before);
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(titled);
    f.close();
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("Another title")));
    // Page 1 carries "Liste - DRAFT" by now, so handing out the kept full rendering for this range
    // would fail the check.
    EXPECT_FALSE(textOf(doc->RenderPdfData(2, 2)).contains(QStringLiteral("Liste - DRAFT"))) << "another range is rendered anew";
}

TEST(ReportLayout, PaintsOntoAnyPainterAtItsResolution)
{
    auto doc = listReport(1, 3);
    const QSizeF pt = doc->PageSizePoints();
    // Points are 1/72 inch, so 96 / 72 turns them into pixels at 96 dpi; a height of 841.89pt
    // becomes 1122 pixels.
    QImage image(int(pt.width() * 96 / 72), int(pt.height() * 96 / 72), QImage::Format_RGB32);
    // 96 dpi is 3779.5 dots per metre, rounded to 3780. The painter's device reports its
    // resolution from this, and the layout is scaled by it.
    image.setDotsPerMeterX(int(96 / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(96 / 0.0254 + 0.5));
    // A new QImage has undefined pixels, so without the fill the count of dark pixels below would
    // mean nothing.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        // PaintPage counts pages from 0, unlike the range given to ExportToPdf.
        doc->PaintPage(p, 0);
    }
    // Ink in the top-left body area (the page header "Code" at 36pt = 48px).
    int dark = 0;
    for (int y = 48; y < 68; ++y)
        for (int x = 48; x < 100; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 10);
    QPainter p2(&image);
    // The report has a single page, so index 5 is out of range and must raise an error.
    EXPECT_THROW(doc->PaintPage(p2, 5), LdxError);
}

} // namespace
