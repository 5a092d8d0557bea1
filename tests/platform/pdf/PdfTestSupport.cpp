/*
 * Makes the input for the PDF tests and inspects their results with command-line tools. One helper
 * runs a program and returns its exit code and output; the key files come from openssl through it,
 * and the reports from pdfsig, qpdf and pdfinfo. PDFs with numbered pages are drawn by Qt in
 * memory. Generated key files are kept for the life of the process, so equal requests share one
 * result.
 */
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdftest {

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // Error messages join the normal output, so a failed check can print the tool's reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    ToolResult r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        r.output = QStringLiteral("%1 did not run: %2").arg(program, p.errorString());
        return r;
    }
    // After a crash the exit code means nothing, so -1 stands in for it.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QByteArray pkcs12(Pkcs12Kind kind, const QString& password, const QString& commonName)
{
    // Not under TMPDIR: tests point that at folders of their own.
    static QTemporaryDir dir(QStringLiteral("/tmp/ldx-pdf-cert-XXXXXX"));
    static QHash<QString, QByteArray> made;
    // The last two values are filled in by one arg() call, so a password that contains "%3" is not
    // taken for a marker.
    const QString key = QStringLiteral("%1|%2|%3").arg(int(kind)).arg(password, commonName);
    if (made.contains(key))
        return made.value(key);
    // Each new entry raises the count, so the names do not clash: the first request uses 0.pem,
    // 0.pem.crt and 0.p12.
    const QString n = QString::number(made.size());
    const QString pem = dir.filePath(n + QStringLiteral(".pem"));
    const QString out = dir.filePath(n + QStringLiteral(".p12"));
    ToolResult r = runTool(QStringLiteral("openssl"),
                           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), pem,
                            QStringLiteral("-out"), pem + QStringLiteral(".crt"), QStringLiteral("-days"),
                            QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    QStringList args{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), pem,
                     QStringLiteral("-in"), pem + QStringLiteral(".crt"), QStringLiteral("-out"), out,
                     QStringLiteral("-passout"), QStringLiteral("pass:") + password};
    // Makes openssl encrypt the file with its older algorithms in place of its current defaults.
    if (kind == Pkcs12Kind::LegacyRc2)
        args << QStringLiteral("-legacy");
    r = runTool(QStringLiteral("openssl"), args);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QByteArray bytes = readFile(out);
    made.insert(key, bytes);
    return bytes;
}

QByteArray qtPdf(int pages, const QString& title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter ends first, then the writer, and only then is the
        // document in the buffer complete.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        QPainter painter(&writer);
        for (int p = 1; p <= pages; ++p) {
            // The writer starts with a page already open, so three pages take two calls.
            if (p > 1)
                writer.newPage();
            painter.drawText(QPointF(200, 200), QStringLiteral("Page %1").arg(p));
        }
    }
    return buffer.data();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros need a function that returns void; on failure they leave this function, not
// the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString pdfsig(const QString& path)
{
    return runTool(QStringLiteral("pdfsig"), {path}).output;
}

// One valid signature is not enough: the report must list exactly one, so a file with a valid and
// a broken signature gives false.
bool signatureValid(const QString& path)
{
    const QString report = pdfsig(path);
    return report.contains(QStringLiteral("Signature Validation: Signature is Valid."))
           && report.count(QStringLiteral("Signature #")) == 1;
}

QString showEncryption(const QString& path)
{
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path}).output;
}

QString pdfinfo(const QString& path, const QString& field)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {path}).output;
    // For the field Pages, the line "Pages:   3" gives "3". The name is escaped so that its
    // characters are taken literally, and ^ and $ match at each line. A missing field gives an
    // empty string.
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(field) + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

namespace {

// The expected lines of qpdf's encryption report. Revision 6 is the AES-256 scheme of PDF 2.0;
// only extraction for any purpose depends on the parameter.
QStringList permissions(bool extract)
{
    const QString a = QStringLiteral("allowed"), n = QStringLiteral("not allowed");
    return {QStringLiteral("R = 6"),
            QStringLiteral("extract for accessibility: ") + a,
            QStringLiteral("extract for any purpose: ") + (extract ? a : n),
            QStringLiteral("print low resolution: ") + a,
            QStringLiteral("print high resolution: ") + a,
            QStringLiteral("modify document assembly: ") + n,
            QStringLiteral("modify forms: ") + n,
            QStringLiteral("modify annotations: ") + n,
            QStringLiteral("modify other: ") + n,
            QStringLiteral("modify anything: ") + n};
}

} // namespace

QStringList documentPermissions() { return permissions(false); }
QStringList signedPermissions() { return permissions(true); }

} // namespace pdftest
