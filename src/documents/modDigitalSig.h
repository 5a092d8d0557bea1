#pragma once

// Protection and signature of finished PDF documents. The company's signing
// certificate (PKCS#12) and its scrambled password lie in VOLMAR.QLA_CERT;
// the two secrets that unscramble it and the owner password of protected
// documents lie in the signing secrets file:
//   $LDX_SIGNING_FILE, else "<XDG config folder>/Zq Zezaziv/pdf-signing.ini"
//   [Certificate]
//   Secret1=...   (at least 17 characters)
//   Secret2=...   (10 characters)
//   [Protection]
//   Owner Password=...   (absent: a random one per document)
// The file must be readable by its owner only (mode 600 or 400). Passwords,
// keys and secrets never reach a trace, an error text or a message; they are
// wiped once used, and no key material is written to disk.

#include <QByteArray>
#include <QString>

namespace modDigitalSig {

// The company's certificate as read from its row; wiped when it goes.
struct Certificate {
    QByteArray Signature; // the PKCS#12 file's bytes; empty: no certificate
    QString Password;     // unscrambled
    bool Present() const { return !Signature.isEmpty(); }
    Certificate() = default;
    Certificate(Certificate&& other) noexcept;
    Certificate& operator=(Certificate&&) = delete;
    ~Certificate();
};

QString SigningSecretsPath();

// Signs (when the company has a certificate) and protects the PDF file in
// place, with printing, copying and accessibility allowed. Raises LdxError
// 0x80040000: "Unable to locate PDF file to be signed", a file that is no
// PDF, a certificate row that cannot be used, an unsafe secrets file; the
// file then stays as it was.
void SignPDF(const QString& PdfPath, const QString& Company);

// No table, no row or an empty Signature give no certificate; a row that
// cannot be used (unreadable value, missing or unsafe secrets) raises
// LdxError naming the company.
Certificate LoadCertificate(const QString& Company);

// The stored password in plain: XorText with the key built from the secrets
// (the first 17 characters of Secret1 reversed, XorText with Secret2).
QString UnscramblePassword(const QString& Stored);

// Repeating-key XOR of the Windows-1252 codes; as long as Text. An empty key
// gives the text unchanged.
QString XorText(const QString& Text, const QString& KeyText);

// The protected document of Qt's PDF bytes in one write: with Sign, the
// company's signature and the signed profile, else the document profile
// (printing only). Title and Author are set when not empty. FileName names
// the file in error texts. Raises as SignPDF.
QByteArray ProtectDocument(const QByteArray& Pdf, const QString& FileName, const QString& Company, bool Sign,
                           const QString& Title, const QString& Author, const QString& Source);

// Writes the bytes to the path. A file already there is replaced through a
// copy beside it renamed over it, so a half-written file never stands at
// the path; a new file is written in place and removed when the write
// fails. Raises LdxError with Source.
void ReplaceFile(const QString& Path, const QByteArray& Bytes, const QString& Source);

} // namespace modDigitalSig
