/*
 * Runs pdf::Protect on small PDFs and judges the result with outside tools: qpdf for encryption
 * and permissions, pdfinfo for the document information and pdfsig for signatures. A successful
 * test fills a ProtectOptions, passes the PDF as bytes, writes the returned bytes into a temporary
 * folder and reads the tools' reports on that file. The options refer to the signature by pointer,
 * so the Signature object has to live until Protect returns. One table drives the profiles and
 * kinds of certificate, another the failures and the error kind each must raise.
 */
#include "PdfTestSupport.h"

#include "platform/pdf/PdfProtection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace pdftest;

// One row of the success table. Profile and sign are separate because the permissions follow the
// profile: the row signed_profile_unsigned expects the signed permissions without any signature.
struct ProfileCase {
    const char* label;
    pdf::Profile profile;
    bool sign;
    Pkcs12Kind kind;
    const char* password;
};

class PdfProfiles : public ::testing::TestWithParam<ProfileCase> {
protected:
    QTemporaryDir dir;
};

// One write gives the permissions of the profile, the document information
// and, when asked, a signature that covers the whole encrypted file.
TEST_P(PdfProfiles, WritesEncryptionInformationAndSignature)
{
    // The password is UTF-8 in the table. It goes to pkcs12 decoded as a QString and to the
    // Signature as raw bytes, so the row with umlauts fails if Protect reads the bytes in another
    // encoding.
    const ProfileCase c = GetParam();
    pdf::Signature signature{pkcs12(c.kind, QString::fromUtf8(c.password)), QByteArray(c.password),
                             QStringLiteral("I am the author of this document.")};
    pdf::ProtectOptions o;
    o.title = QStringLiteral("Invoice 123456");
    o.author = QStringLiteral("QLA-LDX");
    o.profile = c.profile;
    o.signature = c.sign ? &signature : nullptr;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // The input already carries the title "Qt title", so the check for "Invoice 123456" below
    // shows that a title in the options replaces the one in the PDF.
    writeFile(path, pdf::Protect(qtPdf(2, QStringLiteral("Qt title")), o));

    const QString encryption = showEncryption(path);
    for (const QString& line : c.profile == pdf::Profile::Signed ? signedPermissions() : documentPermissions())
        EXPECT_TRUE(encryption.contains(line)) << line.toStdString() << "\n" << encryption.toStdString();
    EXPECT_TRUE(encryption.contains(QStringLiteral("stream encryption method: AESv3"))) << encryption.toStdString();
    EXPECT_EQ(pdfinfo(path, QStringLiteral("Title")), QStringLiteral("Invoice 123456"));
    EXPECT_EQ(pdfinfo(path, QStringLiteral("Author")), QStringLiteral("QLA-LDX"));
    EXPECT_EQ(pdfinfo(path, QStringLiteral("Pages")), QStringLiteral("2"));
    if (c.sign) {
        EXPECT_TRUE(signatureValid(path)) << pdfsig(path).toStdString();
        EXPECT_TRUE(pdfsig(path).contains(QStringLiteral("Test Signer")));
        EXPECT_TRUE(pdfsig(path).contains(QStringLiteral("SHA-256") )) << pdfsig(path).toStdString();
    } else {
        // pdfsig numbers the signatures it finds, so the missing "Signature #" shows that the file
        // has none, not merely none that is valid.
        EXPECT_FALSE(pdfsig(path).contains(QStringLiteral("Signature #"))) << pdfsig(path).toStdString();
    }
}

// The label becomes the end of the test's name, so each must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PdfProfiles, ::testing::Values(
    ProfileCase{"document", pdf::Profile::Document, false, Pkcs12Kind::Aes, ""},
    ProfileCase{"signed_profile_unsigned", pdf::Profile::Signed, false, Pkcs12Kind::Aes, ""},
    ProfileCase{"signed_aes", pdf::Profile::Signed, true, Pkcs12Kind::Aes, "Zertifikat-äß"},
    ProfileCase{"signed_legacy_rc2", pdf::Profile::Signed, true, Pkcs12Kind::LegacyRc2, "old secret"},
    ProfileCase{"signed_empty_password", pdf::Profile::Signed, true, Pkcs12Kind::Aes, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Encrypts with a given owner password, then with none, and lets qpdf say which of the two
// passwords it was opened with.
TEST(PdfProtection, OwnerPasswordOpensTheFileAndTheUserPasswordIsEmpty)
{
    QTemporaryDir dir;
    pdf::ProtectOptions o;
    o.ownerPassword = "owner 1234";
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    writeFile(path, pdf::Protect(qtPdf(1), o));
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--password=owner 1234"),
                                                  QStringLiteral("--show-encryption"), path})
                    .output.contains(QStringLiteral("Supplied password is owner password")));
    EXPECT_TRUE(showEncryption(path).contains(QStringLiteral("Supplied password is user password")));

    // Without one, each document gets an owner password of its own.
    o.ownerPassword.clear();
    // Overwrites the first file. An empty owner password must not end up in the document as it is:
    // the empty password would then open the file as owner, with no permission held back.
    writeFile(path, pdf::Protect(qtPdf(1), o));
    const QString withEmpty = showEncryption(path);
    EXPECT_TRUE(withEmpty.contains(QStringLiteral("R = 6")));
    EXPECT_FALSE(withEmpty.contains(QStringLiteral("Supplied password is owner password"))) << withEmpty.toStdString();
}

// Protects a PDF twice, the second time with a signature. The second call gets bytes that are
// already encrypted and no password for them, so it has to open them with the empty user password.
TEST(PdfProtection, ProtectedFileIsSignedAgainAndKeepsItsInformation)
{
    QTemporaryDir dir;
    pdf::ProtectOptions first;
    first.title = QStringLiteral("Delivery 7");
    first.author = QStringLiteral("QLA-LDX");
    const QByteArray protectedPdf = pdf::Protect(qtPdf(3), first);

    const QByteArray p12 = pkcs12(Pkcs12Kind::Aes, QStringLiteral("pw"));
    pdf::Signature signature{p12, "pw", QStringLiteral("Reason")};
    // Title and author stay unset here, so the title found at the end can only come from the first
    // pass.
    pdf::ProtectOptions second;
    second.profile = pdf::Profile::Signed;
    second.signature = &signature;
    const QString path = dir.filePath(QStringLiteral("signed.pdf"));
    writeFile(path, pdf::Protect(protectedPdf, second));
    EXPECT_TRUE(signatureValid(path)) << pdfsig(path).toStdString();
    EXPECT_EQ(pdfinfo(path, QStringLiteral("Title")), QStringLiteral("Delivery 7"));
    EXPECT_EQ(pdfinfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
    // The permission has to come from the second call's profile, not from the encryption the input
    // arrived with.
    EXPECT_TRUE(showEncryption(path).contains(QStringLiteral("extract for any purpose: allowed")));
}

// One row of the failure table. An empty pkcs12 runs Protect without a signature, which leaves the
// input itself as the cause of the error.
struct FailureCase {
    const char* label;
    QByteArray input;
    QByteArray pkcs12;
    QByteArray password;
    pdf::PdfError::Kind kind;
};

// The parameter is an index into the table in the test body, so the certificates and PDFs are made
// when a test runs and not while the suite is registered.
class PdfFailures : public ::testing::TestWithParam<int> {};

TEST_P(PdfFailures, RaiseTheirKindWithoutThePassword)
{
    // Both certificates open with "right-pass". The last row uses that password, so its error must
    // come from the PDF without pages and not from the certificate.
    const QByteArray good = pkcs12(Pkcs12Kind::Aes, QStringLiteral("right-pass"));
    const QByteArray legacy = pkcs12(Pkcs12Kind::LegacyRc2, QStringLiteral("right-pass"));
    const std::vector<FailureCase> cases{
        {"not a pdf", "plain text, no PDF", {}, {}, pdf::PdfError::NotPdf},
        {"empty file", QByteArray(), {}, {}, pdf::PdfError::NotPdf},
        {"wrong password", qtPdf(1), good, "wrong-pass", pdf::PdfError::CertificatePassword},
        {"wrong password legacy", qtPdf(1), legacy, "wrong-pass", pdf::PdfError::CertificatePassword},
        {"empty password given", qtPdf(1), good, "", pdf::PdfError::CertificatePassword},
        {"not a certificate", qtPdf(1), "no PKCS#12 bytes", "wrong-pass", pdf::PdfError::Certificate},
        {"no pages", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [] "
                     "/Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
         good, "right-pass", pdf::PdfError::NotPdf},
    };
    const FailureCase& c = cases.at(size_t(GetParam()));
    SCOPED_TRACE(c.label);
    pdf::Signature signature{c.pkcs12, c.password, QString()};
    pdf::ProtectOptions o;
    o.profile = pdf::Profile::Signed;
    o.ownerPassword = "owner-secret";
    o.signature = c.pkcs12.isEmpty() ? nullptr : &signature;
    try {
        pdf::Protect(c.input, o);
        ADD_FAILURE() << "no error";
    } catch (const pdf::PdfError& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        const std::string text = e.what();
        // The message may reach a log or a user, so neither the certificate password nor the owner
        // password may appear in it.
        EXPECT_EQ(text.find("wrong-pass"), std::string::npos) << text;
        EXPECT_EQ(text.find("owner-secret"), std::string::npos) << text;
    }
}

// Range leaves out its end: 0 to 6 are the seven rows. A new row needs a higher end, or it is not
// run.
INSTANTIATE_TEST_SUITE_P(Table, PdfFailures, ::testing::Range(0, 7));

} // namespace
