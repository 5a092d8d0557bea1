/*
 * Reads a key, its certificate and any further certificates from PKCS#12 bytes and signs data with
 * them through OpenSSL. The constructor does all the checking: it decodes the file, settles which
 * password fits by the file's checksum, and then unpacks the contents, a second time with older
 * ciphers if needed. It throws unless both key and certificate are there, so SignerName() and
 * Sign() use them without a test.
 */
#include "platform/pdf/CmsSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <mutex>

namespace pdf {

namespace {

struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct P12Free { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct CmsFree { void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); } };

// The legacy provider (RC2, 40-bit RC2 and the like) with the default one
// beside it: loading a provider by name stops the default from loading itself.
bool loadLegacyProvider()
{
    // The outcome is remembered, so a failed load is not tried again; the providers stay loaded
    // for the rest of the process.
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
        loaded = legacy && deflt;
    });
    return loaded;
}

std::string lastError(const char* fallback)
{
    const unsigned long code = ERR_peek_last_error();
    char text[256] = {};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    // Emptied so that an old entry is not reported as the cause of a later failure.
    ERR_clear_error();
    return code ? std::string(fallback) + " (" + text + ")" : std::string(fallback);
}

} // namespace

struct CmsSigner::Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    // The free functions accept null, so an identity that was only partly filled when the
    // constructor threw is released as well.
    ~Identity()
    {
        EVP_PKEY_free(key);
        X509_free(cert);
        sk_X509_pop_free(chain, X509_free);
    }
};

CmsSigner::CmsSigner(const QByteArray& pkcs12, const QByteArray& password)
    : m_identity(std::make_unique<Identity>())
{
    ERR_clear_error();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pkcs12.constData(), int(pkcs12.size())));
    std::unique_ptr<PKCS12, P12Free> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12)
        throw SignerError(Failure::NotPkcs12, lastError("The certificate is not a PKCS#12 file"));

    // The password (the empty one stands for none as well).
    const char* pass = password.constData();
    // No password and an empty one give different keys in PKCS#12. The checksum shows which was
    // used, and pass keeps that form for parse().
    if (password.isEmpty()) {
        if (PKCS12_verify_mac(p12.get(), nullptr, 0))
            pass = nullptr;
        else if (PKCS12_verify_mac(p12.get(), "", 0))
            pass = "";
        else
            throw SignerError(Failure::WrongPassword, "The certificate's password is wrong");
    } else if (!PKCS12_verify_mac(p12.get(), pass, int(password.size()))) {
        ERR_clear_error();
        throw SignerError(Failure::WrongPassword, "The certificate's password is wrong");
    }

    auto parse = [&] {
        return PKCS12_parse(p12.get(), pass, &m_identity->key, &m_identity->cert, &m_identity->chain) == 1;
    };
    bool ok = parse();
    if (!ok) {
        // An old file: its bags are encrypted with a cipher of the legacy provider.
        ERR_clear_error();
        // The password is already confirmed here, so a second try with more ciphers makes sense.
        // Files that open at the first try never cause the legacy provider to be loaded.
        ok = loadLegacyProvider() && parse();
    }
    if (!ok)
        throw SignerError(Failure::NotPkcs12, lastError("The certificate cannot be read"));
    // Unpacking also succeeds when the file lacks one of the two, and leaves that pointer null.
    if (!m_identity->key || !m_identity->cert)
        throw SignerError(Failure::NoKey, "The certificate file holds no private key with its certificate");
}

CmsSigner::~CmsSigner() = default;

QString CmsSigner::SignerName() const
{
    X509_NAME* subject = X509_get_subject_name(m_identity->cert);
    // Starting at -1 searches from the beginning, so the first common name is taken; without one
    // the result is an empty string.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return QString();
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // The conversion allocates the buffer, which is why it goes back through OPENSSL_free(); a
    // negative length means that it failed.
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return QString();
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

QByteArray CmsSigner::Sign(const QByteArray& data) const
{
    // Partial mode leaves the structure open, so that a signer with SHA-256 can be added before
    // CMS_final() computes the signature. Binary mode signs the bytes exactly as given, without
    // changing line ends; detached mode leaves the data out of the result.
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(CMS_sign(nullptr, nullptr, m_identity->chain, nullptr, flags));
    std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(data.constData(), int(data.size())));
    if (!cms || !in || !CMS_add1_signer(cms.get(), m_identity->cert, m_identity->key, EVP_sha256(), CMS_BINARY)
        || !CMS_final(cms.get(), in.get(), nullptr, CMS_DETACHED | CMS_BINARY))
        throw SignerError(Failure::NoKey, lastError("The signature cannot be made"));
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (!out || !i2d_CMS_bio(out.get(), cms.get()))
        throw SignerError(Failure::NoKey, lastError("The signature cannot be made"));
    char* bytes = nullptr;
    const long size = BIO_get_mem_data(out.get(), &bytes);
    // The bytes belong to the memory BIO, so they are copied before it is freed on return.
    return QByteArray(bytes, qsizetype(size));
}

} // namespace pdf
