/*
 * Makes the signing material of a demo company: a self-signed certificate with its key, packed as
 * PKCS#12, and the secrets that unlock its stored password. add() inserts the package together
 * with the scrambled password, and writeSecretsFile() writes the two secrets that the scrambling
 * used. Both draw on the same constants, so the row and the file fit together as long as these are
 * changed in one go.
 */
#include "DemoCertificate.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/modCodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace DemoCertificate {

namespace {

// Demo values only: a real installation has secrets of its own.
const QString Secret1 = QStringLiteral("Demo-Signing-Secret-One");
// Ten characters, because scrambled() indexes it with k % 10; Secret1 must have at least 17 for
// the same reason.
const QString Secret2 = QStringLiteral("Demo2Key#9");
const QString Password = QStringLiteral("demo-certificate");

[[noreturn]] void fail(const QString& text)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("DemoCertificate"), text);
}

// The stored form: the password combined with the key of the secrets (the
// first 17 characters of Secret1 reversed, combined with Secret2).
QString scrambled()
{
    const QByteArray s1 = modCodePage::ToAnsi(Secret1);
    const QByteArray s2 = modCodePage::ToAnsi(Secret2);
    QByteArray bytes = modCodePage::ToAnsi(Password);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Byte 0 is combined with s1[16] and s2[0], byte 12 with s1[4] and s2[2]; from byte 17 on
        // the key would repeat. Combining with the same key a second time gives the password back.
        const int k = i % 17;
        bytes[i] = char(bytes[i] ^ s1[16 - k] ^ s2[k % 10]);
        // A password byte equal to its key byte would turn into zero; such a combination is
        // refused instead of stored.
        if (bytes[i] == '\0')
            fail(QStringLiteral("The demo password cannot be stored with these secrets."));
    }
    return modCodePage::FromAnsi(bytes);
}

QByteArray pkcs12(const QString& company)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        fail(QStringLiteral("The demo certificate cannot be made."));
    // The version field counts from zero, so 2 means an X.509 version 3 certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // Valid from now for ten years of 365 days, given in seconds.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = QStringLiteral("QLA-LDX demo company %1").arg(company).toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Demo"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. Signing comes
    // last because the signature covers the fields set before it.
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        fail(QStringLiteral("The demo certificate cannot be signed."));
    const QByteArray pass = Password.toUtf8();
    // The null means no further certificates in the package; the zeros leave algorithms and
    // iteration counts to the OpenSSL defaults.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        PKCS12_create(pass.constData(), cn.constData(), key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0), PKCS12_free);
    unsigned char* der = nullptr;
    // With der null on entry OpenSSL allocates the buffer itself, so it is copied and then
    // released with OPENSSL_free.
    const int size = p12 ? i2d_PKCS12(p12.get(), &der) : -1;
    if (size <= 0)
        fail(QStringLiteral("The demo certificate cannot be written."));
    QByteArray bytes(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return bytes;
}

} // namespace

void add(ado::Connection& connection, const QString& company)
{
    ado::Command command(&connection, QStringLiteral("INSERT INTO VOLMAR.QLA_CERT (Company, Signature, Password) "
                                                     "VALUES (?, ?, ?)"));
    command.Execute({company, pkcs12(company), scrambled()});
}

bool writeSecretsFile(const QString& path)
{
    // An existing file is kept, since it may hold secrets that other data depends on.
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    const QByteArray text = QStringLiteral("# Demo signing secrets of the demo database's certificate.\n"
                                           "[Certificate]\nSecret1=%1\nSecret2=%2\n")
                                .arg(Secret1, Secret2)
                                .toUtf8();
    // Access is narrowed to the owner before the text is written. QSaveFile puts the file in place
    // at commit(), so a failed step leaves no half-written one.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(text) != text.size() || !out.commit())
        fail(QStringLiteral("Unable to write %1: %2").arg(path, out.errorString()));
    return true;
}

} // namespace DemoCertificate
