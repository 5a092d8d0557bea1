#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Protection and signature of a PDF in one qpdf write: document information,
// R6 (AES-256) encryption with an empty user password and a permission
// profile, object streams off, and, when asked, a signature field whose
// detached CMS signature (SHA-256) is filled in after the write.
namespace pdf {

enum class Profile {
    Document, // printing allowed; copying, changing, annotating, form filling, assembly forbidden
    Signed,   // printing, copying and accessibility allowed; changing, annotating, form filling, assembly forbidden
};

struct Signature {
    QByteArray pkcs12;   // the PKCS#12 file's bytes
    QByteArray password; // its password, UTF-8 (empty: none)
    QString reason;
};

struct ProtectOptions {
    QString title;             // empty: kept as the input has it
    QString author;            // empty: kept
    Profile profile = Profile::Document;
    QByteArray ownerPassword;  // empty: a random one for this document
    const Signature* signature = nullptr;
};

class PdfError : public std::runtime_error {
public:
    enum Kind { NotPdf, Certificate, CertificatePassword, Write };
    PdfError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The protected (and signed) file of the PDF bytes given. Raises PdfError;
// its text never holds a password.
QByteArray Protect(const QByteArray& pdf, const ProtectOptions& options);

} // namespace pdf
