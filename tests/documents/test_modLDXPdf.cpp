/*
 * Saves a three-page report through modLDX::CrystalReportSaveAsPDF and reads the file back with
 * PDF command line tools to check pages, title, protection and signature. File name and page range
 * go in by reference and come back as they were used. The call answers 1 for a written file and 2
 * for a cancelled dialog, and raises an LdxError when it fails. The tests also look at the folder
 * afterwards, since neither a cancelled nor a failed call may leave anything new there.
 */
#include "SigningFixture.h"

#include "core/modSession.h"
#include "documents/modLDXPdf.h"
#include "platform/base/LdxError.h"
#include "platform/report/ReportDocument.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

using namespace doctest;
using namespace pdftest;

// 120 lines of 20pt: three A4 pages, each with "Page n of m" at its foot.
const char* ListTemplate = R"xml(
<report name="LIST" title="Template title" author="Template author" details="Lines" margins="36 36 36 36">
  <table name="Lines"><field name="Code"/></table>
  <section kind="Details" height="20"><field x="0" y="0" w="200" h="20" source="{Lines.Code}"/></section>
  <section kind="PageFooter" height="20"><field x="0" y="0" w="200" h="20" source="&quot;Page &quot; &amp; PageNumber &amp; &quot; of &quot; &amp; TotalPageCount"/></section>
</report>)xml";

std::unique_ptr<ReportDocument> listReport()
{
    auto doc = ReportDocument::fromXml(ListTemplate);
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("CODE")});
    // The number of lines decides the page count: A4 is about 842pt high, and less 72 of margins
    // and 20 of footer leaves 750, so 37 lines fit and 100 make 37 + 37 + 26.
    for (int i = 0; i < 100; ++i)
        t->addRow({QStringLiteral("Line %1").arg(i + 1)});
    doc->TableByName(QStringLiteral("Lines"))->SetDataSource(t);
    return doc;
}

// The page counts within the file, not within the report: after saving pages 2 to 3, page 1 here
// is the report's page 2. The final "-" sends the text to standard output.
QString pageText(const QString& file, int page)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), file, QStringLiteral("-")})
        .output;
}

const QString CertificatePassword = QStringLiteral("Zertifikat 2026!");

class SaveAsPdf : public SigningTest {};

TEST_P(SaveAsPdf, AllPagesToNewFoldersWithTitleAuthorAndDocumentProfile)
{
    auto report = listReport();
    // The expected range 1 to 3 rests on this, so the test stops if the layout gives another
    // count.
    ASSERT_EQ(report->PageCount(), 3);
    // Neither folder exists yet, so the call has to create both levels.
    QString file = path(QStringLiteral("new/deeper/Invoice 123456.pdf"));
    int start = -1, stop = -1;
    EXPECT_EQ(modLDX::CrystalReportSaveAsPDF(*report, file, start, stop, false), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 3);
    EXPECT_EQ(file, path(QStringLiteral("new/deeper/Invoice 123456.pdf")));
    EXPECT_EQ(pdfinfo(file, QStringLiteral("Pages")), QStringLiteral("3"));
    // The title comes from the file name without its extension, and for the saved file it takes
    // the place of the template's title.
    EXPECT_EQ(pdfinfo(file, QStringLiteral("Title")), QStringLiteral("Invoice 123456"));
    EXPECT_EQ(pdfinfo(file, QStringLiteral("Author")), QStringLiteral("QLA-LDX"));
    const QString encryption = showEncryption(file);
    for (const QString& line : documentPermissions())
        EXPECT_TRUE(encryption.contains(line)) << line.toStdString() << encryption.toStdString();
    EXPECT_FALSE(pdfsig(file).contains(QStringLiteral("Signature #")));
    EXPECT_EQ(report->Title, QStringLiteral("Template title")) << "the report keeps its own title";
    EXPECT_TRUE(m_answers.asked.empty());
}

TEST_P(SaveAsPdf, PageRangeSignedReplacesTheFile)
{
    setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, CertificatePassword), scramble(CertificatePassword));
    QString file = path(QStringLiteral("Credit note 42.pdf"));
    writeFile(file, "an older file");
    auto report = listReport();
    int start = 2, stop = 3;
    EXPECT_EQ(modLDX::CrystalReportSaveAsPDF(*report, file, start, stop, true), 1);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(stop, 3);
    EXPECT_EQ(pdfinfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // The footer keeps the numbering of the whole report, so the first page of the extract reads 2
    // of 3 and not 1 of 2.
    EXPECT_TRUE(pageText(file, 1).contains(QStringLiteral("Page 2 of 3"))) << pageText(file, 1).toStdString();
    EXPECT_TRUE(pageText(file, 2).contains(QStringLiteral("Page 3 of 3")));
    EXPECT_EQ(pdfinfo(file, QStringLiteral("Title")), QStringLiteral("Credit note 42"));
    EXPECT_TRUE(signatureValid(file)) << pdfsig(file).toStdString();
    const QString encryption = showEncryption(file);
    for (const QString& line : signedPermissions())
        EXPECT_TRUE(encryption.contains(line)) << line.toStdString();
    // Matches names that go on after .pdf, such as a working file left beside the target.
    EXPECT_TRUE(QDir(path(QString())).entryList({QStringLiteral("*.pdf.*")}, QDir::Files).isEmpty());
}

TEST_P(SaveAsPdf, CancelledDialogWritesNothing)
{
    auto report = listReport();
    // Cancel the Save As dialog as soon as it is up.
    QTimer closer;
    bool cancelled = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            cancelled = true;
        }
    });
    // The dialog blocks inside the call and runs its own event loop, so the timer has to be
    // started before it. It ticks every 10 ms until a modal dialog is found.
    closer.start(10);
    // A name made only of blanks counts as none and brings up the dialog; after the cancel it
    // comes back empty.
    QString file = QStringLiteral("   ");
    int start = -1, stop = -1;
    EXPECT_EQ(modLDX::CrystalReportSaveAsPDF(*report, file, start, stop, true), 2);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(start, -1);
    EXPECT_EQ(stop, -1);
    EXPECT_TRUE(QDir(path(QString())).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

TEST_P(SaveAsPdf, FailureRaisesUnderItsNameAndKeepsTheOldFile)
{
    // The certificate is made with one password and stored with another, so the failure comes at
    // signing, when there is already an older file to lose.
    setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, CertificatePassword), scramble(QStringLiteral("falsch")));
    QString file = path(QStringLiteral("Invoice 9.pdf"));
    writeFile(file, "the file before");
    auto report = listReport();
    int start = -1, stop = -1;
    try {
        modLDX::CrystalReportSaveAsPDF(*report, file, start, stop, true);
        // Reached only when nothing was raised; a plain EXPECT_THROW would not let the test look
        // at number, source and text.
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_EQ(e.source(), QStringLiteral("CrystalReportSaveAsPDF"));
        EXPECT_EQ(e.description(),
                  QStringLiteral("The signing certificate of company 001 cannot be opened with its password."));
    }
    // This holds only as long as the target is replaced after the signing has succeeded.
    EXPECT_EQ(readFile(file), QByteArray("the file before"));
    EXPECT_TRUE(QDir(path(QString())).entryList({QStringLiteral("*.pdf.*")}, QDir::Files).isEmpty());
}

LDX_INSTANTIATE_ON_BACKENDS(SaveAsPdf);

} // namespace
