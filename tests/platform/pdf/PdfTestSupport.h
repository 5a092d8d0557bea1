#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers of the PDF tests: PKCS#12 files made with the openssl program,
// small PDF files from Qt, and the PDF tools (pdfsig, pdfinfo, qpdf) on PATH.
namespace pdftest {

struct ToolResult {
    int exitCode = -1;
    QString output; // standard output and error together
};
ToolResult runTool(const QString& program, const QStringList& arguments);

enum class Pkcs12Kind { Aes, LegacyRc2 };
// A self-signed certificate with its key as a PKCS#12 file, made once per
// program for each kind and password, in a folder outside TMPDIR.
QByteArray pkcs12(Pkcs12Kind kind, const QString& password, const QString& commonName = QStringLiteral("Test Signer"));

// A PDF of that many pages (one line of text each) as Qt writes it.
QByteArray qtPdf(int pages, const QString& title = QString());

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// pdfsig's report on the file, and whether it found one valid signature.
QString pdfsig(const QString& path);
bool signatureValid(const QString& path);
// qpdf --show-encryption; the line of a permission ("print high resolution: allowed").
QString showEncryption(const QString& path);
// pdfinfo's value of a field ("Title", "Author", "Pages").
QString pdfinfo(const QString& path, const QString& field);

// The permission lines qpdf shows for the two profiles.
QStringList documentPermissions();
QStringList signedPermissions();

} // namespace pdftest
