#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A signing identity read from a PKCS#12 file in memory, and detached
// SHA-256 CMS signatures made with it (OpenSSL).
namespace pdf {

class CmsSigner {
public:
    enum class Failure { NotPkcs12, WrongPassword, NoKey };

    // The file's bytes and its password (UTF-8; empty also tries no password).
    // Old files encrypted with RC2 are read with OpenSSL's legacy provider.
    // Raises SignerError; its text never holds the password.
    CmsSigner(const QByteArray& pkcs12, const QByteArray& password);
    ~CmsSigner();
    CmsSigner(const CmsSigner&) = delete;
    CmsSigner& operator=(const CmsSigner&) = delete;

    // The signer's name (common name of the certificate's subject).
    QString SignerName() const;
    // DER bytes of the detached signature over the data.
    QByteArray Sign(const QByteArray& data) const;

private:
    struct Identity;
    std::unique_ptr<Identity> m_identity;
};

class SignerError : public std::runtime_error {
public:
    SignerError(CmsSigner::Failure failure, const std::string& text) : std::runtime_error(text), m_failure(failure) {}
    CmsSigner::Failure failure() const { return m_failure; }

private:
    CmsSigner::Failure m_failure;
};

} // namespace pdf
