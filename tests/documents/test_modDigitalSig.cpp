/*
 * Checks password unscrambling, in-place signing and protection of PDF files, and file replacement
 * through the static functions of modDigitalSig. The first tests need no database: they write a
 * secrets file, point LDX_SIGNING_FILE at it and compare plain text with what comes back. The
 * signing tests run once per back end, put a certificate and its scrambled password into the
 * database, call SignPDF on a fresh PDF and inspect the result with external PDF tools. A missing
 * certificate must still give a protected file, while an unusable one must raise LdxError and
 * leave the file unchanged. Error texts are also searched for secrets, which must not appear in
 * them.
 */
#include "SigningFixture.h"

#include "DemoCertificate.h"
#include "documents/modDigitalSig.h"
#include "platform/base/LdxError.h"
#include "services/modCodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace doctest;
using namespace pdftest;

// --- XorText and UnscramblePassword (no database) ------------------------------

struct XorCase {
    const char* label;
    QString text;
    QString key;
    // The literals end at their first zero byte, so a row whose result holds code 0 would need an
    // explicit length here.
    QByteArray expected; // Windows-1252 codes of the result
};

class XorTextTable : public ::testing::TestWithParam<XorCase> {};

TEST_P(XorTextTable, CombinesCodesWithTheRepeatedKey)
{
    const XorCase c = GetParam();
    const QString once = modDigitalSig::XorText(c.text, c.key);
    // One character in gives one character out, also when a result code such as 0x80 maps to a
    // Unicode value above 255.
    EXPECT_EQ(once.size(), c.text.size());
    // The comparison is made on Windows-1252 codes because the QString holds Unicode: code 0x80 is
    // the character U+20AC there.
    EXPECT_EQ(modCodePage::ToAnsi(once), c.expected);
    // XOR with the same key undoes itself, which is what lets one function both scramble and
    // unscramble.
    EXPECT_EQ(modDigitalSig::XorText(once, c.key), c.text) << "twice gives the text";
}

// Code i of the text is combined with code i modulo the key length. With key 01 02 the text
// "aaaaa" (0x61 each) gives 60 63 60 63 60, which is "`c`c`". A key longer than the text is used
// only as far as needed: "AB" gives 0x41^1 and 0x42^2, both 0x40. An empty key leaves the text as
// it is.
INSTANTIATE_TEST_SUITE_P(Table, XorTextTable, ::testing::Values(
    XorCase{"empty_text", QString(), QStringLiteral("key"), QByteArray()},
    XorCase{"empty_key", QStringLiteral("abc"), QString(), QByteArray("abc")},
    XorCase{"short_key", QStringLiteral("ABCD"), QStringLiteral("\x01"), QByteArray("@CBE")},
    XorCase{"key_repeats", QStringLiteral("aaaaa"), QStringLiteral("\x01\x02"), QByteArray("`c`c`")},
    XorCase{"long_key", QStringLiteral("AB"), QStringLiteral("\x01\x02\x03\x04\x05\x06"), QByteArray("@@")},
    // 8-bit codes: é is 0xE9, € is 0x80 in Windows-1252 (not its Unicode value).
    XorCase{"eight_bit_codes", QString::fromUtf8("é€"), QStringLiteral("\x01\x01"), QByteArray("\xE8\x81")},
    XorCase{"result_in_euro", QStringLiteral("\x81"), QStringLiteral("\x01"), QByteArray("\x80")}),
    [](const auto& info) { return std::string(info.param.label); });

// Gives each test its own temporary folder and a secrets path inside it. SetUp only names the
// file; a test must write it before unscrambling, and a test that does not write it gets the
// missing-file case.
class Unscramble : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("secrets.ini"));
        qputenv("LDX_SIGNING_FILE", QFile::encodeName(file));
    }
    // The variable belongs to the whole process, so it is cleared to keep later tests from looking
    // for a file in a folder that is already deleted.
    void TearDown() override { qunsetenv("LDX_SIGNING_FILE"); }
    QTemporaryDir dir;
    QString file;
};

TEST_F(Unscramble, KeyIsSecretOneReversedCombinedWithSecretTwo)
{
    writeSecretsFile(file, secret1(), secret2(), QString());
    // The lengths matter: one character uses only the start of the key, while the last text has 36
    // characters and so runs through a 17-character key twice and then two characters more.
    for (const QString& plain : {QStringLiteral("Zertifikat 2026!"), QStringLiteral("x"),
                                 QStringLiteral("a password longer than the key of 17")}) {
        const QString stored = scramble(plain);
        // Guards against a scramble helper that changes nothing, which would let the next check
        // pass without any unscrambling.
        EXPECT_NE(stored, plain);
        EXPECT_EQ(modDigitalSig::UnscramblePassword(stored), plain);
    }
    EXPECT_EQ(modDigitalSig::UnscramblePassword(QString()), QString());
    // Only the first 17 characters of Secret1 count.
    writeSecretsFile(file, secret1().left(17) + QStringLiteral("anything"), secret2(), QString());
    // The text was scrambled with the full Secret1 of the fixture, yet must come back although the
    // file now holds a different tail after character 17.
    EXPECT_EQ(modDigitalSig::UnscramblePassword(scramble(QStringLiteral("Zertifikat"))), QStringLiteral("Zertifikat"));
}

struct SecretsCase {
    const char* label;
    const char* s1;
    const char* s2;
    QFile::Permissions permissions;
    // False leaves the secrets file unwritten, so the secrets and permissions of that row have no
    // effect.
    bool write;
    const char* message;
};

// Unscramble already brings in testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class UnscrambleRefused : public Unscramble, public ::testing::WithParamInterface<SecretsCase> {};

TEST_P(UnscrambleRefused, NamesTheFileButNoSecret)
{
    const SecretsCase c = GetParam();
    if (c.write)
        writeSecretsFile(file, QLatin1String(c.s1), QLatin1String(c.s2), ownerPassword(), c.permissions);
    try {
        modDigitalSig::UnscramblePassword(scramble(QStringLiteral("pw")));
        // Reached only when no exception came; without it a call that wrongly succeeds would pass
        // the test.
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_TRUE(e.description().contains(file)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << e.description().toStdString();
        // The last entry is the beginning of the first secret in the rows that write a file, so
        // quoting even a rejected Secret1 in the message fails here.
        for (const QString& secret : {secret1(), secret2(), ownerPassword(), QStringLiteral("Sehr-geheim")})
            EXPECT_FALSE(e.description().contains(secret)) << e.description().toStdString();
    }
}

const QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// Each row breaks one condition and keeps the others valid, so the expected message can come from
// that condition alone. The short first secret has 11 characters where 17 are needed; the long
// second one has 11 where exactly 10 are.
INSTANTIATE_TEST_SUITE_P(Table, UnscrambleRefused, ::testing::Values(
    SecretsCase{"missing", "", "", OwnerOnly, false, "is missing"},
    SecretsCase{"group_readable", "Sehr-geheim-Schluessel-1", "k9#Lm2@xQ7", OwnerOnly | QFile::ReadGroup, true,
                "may be read or changed by other users"},
    SecretsCase{"others_writable", "Sehr-geheim-Schluessel-1", "k9#Lm2@xQ7", OwnerOnly | QFile::WriteOther, true,
                "may be read or changed by other users"},
    SecretsCase{"secret_one_short", "Sehr-geheim", "k9#Lm2@xQ7", OwnerOnly, true, "at least 17 characters"},
    SecretsCase{"secret_two_long", "Sehr-geheim-Schluessel-1", "k9#Lm2@xQ7X", OwnerOnly, true, "10 characters"}),
    [](const auto& info) { return std::string(info.param.label); });

// Fewer rights than read and write for the owner are fine; the refusals above concern access by
// group or others.
TEST_F(Unscramble, ReadOnlyFileIsAccepted)
{
    writeSecretsFile(file, secret1(), secret2(), QString(), QFile::ReadOwner);
    EXPECT_EQ(modDigitalSig::UnscramblePassword(scramble(QStringLiteral("pw"))), QStringLiteral("pw"));
}

// --- SignPDF on both back ends -----------------------------------------------------

const QString Password = QStringLiteral("Zertifikat 2026!");

class SignPdf : public SigningTest {
protected:
    // Always writes to the same path, so a loop that calls it again replaces the signed file of
    // the previous case with an unprotected one. The title and the default of two pages are
    // compared with the pdfinfo output later.
    QString pdfFile(int pages = 2)
    {
        const QString p = path(QStringLiteral("Invoice 123456.pdf"));
        writeFile(p, qtPdf(pages, QStringLiteral("Invoice 123456")));
        return p;
    }
};

struct SignedCase {
    const char* label;
    Pkcs12Kind kind;
    bool nullPassword;
};

// A suite of its own name, so it needs its own instantiation on the back ends below.
class SignPdfSigned : public SignPdf {};

TEST_P(SignPdfSigned, SignsAndProtectsInPlace)
{
    const std::vector<SignedCase> cases{{"aes", Pkcs12Kind::Aes, false},
                                        {"legacy rc2", Pkcs12Kind::LegacyRc2, false},
                                        {"null password", Pkcs12Kind::Aes, true}};
    for (const SignedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The certificate is encrypted with the plain password while the row stores the scrambled
        // one, so signing works only if SignPDF unscrambles it. In the null case the certificate
        // has no password and the column gets a null variant of string type.
        setCertificate(QStringLiteral("001"), pkcs12(c.kind, c.nullPassword ? QString() : Password),
                       c.nullPassword ? QVariant(QMetaType(QMetaType::QString)) : QVariant(scramble(Password)));
        const QString file = pdfFile();
        modDigitalSig::SignPDF(file, QStringLiteral("001"));
        EXPECT_TRUE(signatureValid(file)) << pdfsig(file).toStdString();
        const QString encryption = showEncryption(file);
        for (const QString& line : signedPermissions())
            EXPECT_TRUE(encryption.contains(line)) << line.toStdString();
        // Title and page count show that the rewritten file still carries the original document.
        EXPECT_EQ(pdfinfo(file, QStringLiteral("Title")), QStringLiteral("Invoice 123456"));
        EXPECT_EQ(pdfinfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
        // The owner password of the secrets file opens it.
        EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--password=") + ownerPassword(),
                                                      QStringLiteral("--show-encryption"), file})
                        .output.contains(QStringLiteral("Supplied password is owner password")));
    }
    EXPECT_TRUE(m_answers.asked.empty());
}

TEST_P(SignPdf, WithoutUsableCertificateProtectsWithoutSignature)
{
    struct Case {
        const char* label;
        std::function<void()> arrange;
    };
    // The order matters: the last case drops the table, so a case that stores a certificate must
    // come before it. QByteArray("") is empty but not null, QByteArray() is null, and both must
    // count as having no certificate.
    const std::vector<Case> cases{
        {"no row", [&] { removeCertificates(); }},
        {"row of another company", [&] {
             removeCertificates();
             setCertificate(QStringLiteral("002"), pkcs12(Pkcs12Kind::Aes, Password), scramble(Password));
         }},
        {"empty signature", [&] { setCertificate(QStringLiteral("001"), QByteArray(""), scramble(Password)); }},
        {"null signature", [&] { setCertificate(QStringLiteral("001"), QByteArray(), scramble(Password)); }},
        {"no table", [&] {
             m_session->cn().Execute(QStringLiteral("DROP TABLE VOLMAR.QLA_CERT"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange();
        const QString file = pdfFile();
        // Must return normally here: an exception would end the test, since a missing certificate
        // is not treated as an error.
        modDigitalSig::SignPDF(file, QStringLiteral("001"));
        EXPECT_FALSE(pdfsig(file).contains(QStringLiteral("Signature #"))) << pdfsig(file).toStdString();
        // Protection does not depend on the signature, so the same permission lines are expected
        // as for a signed file.
        const QString encryption = showEncryption(file);
        for (const QString& line : signedPermissions())
            EXPECT_TRUE(encryption.contains(line)) << line.toStdString() << encryption.toStdString();
    }
    EXPECT_TRUE(m_answers.asked.empty()) << "nothing said";
}

TEST_P(SignPdf, UnusableCertificateOrFileRaisesAndLeavesTheFile)
{
    struct Case {
        const char* label;
        // Takes the path by reference because one case points it at a folder instead of the PDF.
        std::function<void(QString& file)> arrange;
        QString message;
    };
    // The rows fail at different stages. With the wrong password the secrets are good and
    // unscrambling yields a text that does not open the certificate; with "not a pdf" certificate
    // and secrets are both good, so the document itself is refused. The last two rows change only
    // the path and keep the certificate stored by the row before.
    const std::vector<Case> cases{
        {"wrong password", [&](QString&) {
             setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, Password), scramble(QStringLiteral("falsch")));
         }, QStringLiteral("The signing certificate of company 001 cannot be opened with its password.")},
        {"not a certificate", [&](QString&) {
             setCertificate(QStringLiteral("001"), QByteArray("no PKCS#12"), scramble(Password));
         }, QStringLiteral("The signing certificate of company 001 cannot be used")},
        {"secrets missing", [&](QString&) {
             setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, Password), scramble(Password));
             QFile::remove(m_secrets);
         }, QStringLiteral("The signing certificate of company 001 cannot be used")},
        {"secrets unsafe", [&](QString&) {
             setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, Password), scramble(Password));
             writeSecretsFile(m_secrets, secret1(), secret2(), ownerPassword(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
         }, QStringLiteral("may be read or changed by other users")},
        {"not a pdf", [&](QString& file) {
             setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, Password), scramble(Password));
             writeFile(file, "Invoice text, no PDF");
         }, QStringLiteral("Invoice 123456.pdf is not a PDF document that can be protected.")},
        {"missing file", [&](QString& file) {
             QFile::remove(file);
         }, QStringLiteral("Unable to locate PDF file to be signed")},
        {"folder path", [&](QString& file) { file = path(QStringLiteral("tmp")); },
         QStringLiteral("Unable to locate PDF file to be signed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restores good secrets before each case, because earlier cases delete the file or widen
        // its permissions.
        writeSecretsFile(m_secrets, secret1(), secret2(), ownerPassword());
        QString file = pdfFile();
        c.arrange(file);
        // Read after arrange, so that the baseline is the content SignPDF is given, such as the
        // plain text of the "not a pdf" case.
        const QByteArray before = readFile(file);
        try {
            modDigitalSig::SignPDF(file, QStringLiteral("001"));
            ADD_FAILURE() << "no error";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), LdxError::GeneralError);
            EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
            for (const QString& secret : {Password, QStringLiteral("falsch"), secret1(), secret2(), ownerPassword()})
                EXPECT_FALSE(e.description().contains(secret)) << e.description().toStdString();
        }
        EXPECT_EQ(readFile(file), before) << "the file stays as it was";
        // The pattern finds names that continue after ".pdf", as a temporary file next to the
        // target would.
        EXPECT_TRUE(QDir(path(QString())).entryList({QStringLiteral("*.pdf.*")}, QDir::Files).isEmpty())
            << "no half-written file beside it";
    }
    EXPECT_TRUE(m_answers.asked.empty());
}

// Company 001 signs with the demo certificate of the demo database once the
// demo secrets file is written; an existing secrets file is kept.
TEST_P(SignPdf, DemoCertificateSignsWithTheDemoSecrets)
{
    // Clears the stored certificates first, so the signature checked at the end can come only from
    // the demo one.
    removeCertificates();
    DemoCertificate::add(m_session->cn(), QStringLiteral("001"));
    // The file must be gone, since writeSecretsFile returns false and writes nothing when one
    // exists.
    ASSERT_TRUE(QFile::remove(m_secrets));
    EXPECT_TRUE(DemoCertificate::writeSecretsFile(m_secrets));
    // Qt reports the rights of the current user as well as those of the owner, hence both pairs;
    // an exact match also rules out any group or other bit.
    EXPECT_EQ(QFileInfo(m_secrets).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QByteArray written = readFile(m_secrets);
    // The added line marks the file: if the second call rewrote it, the marker would be lost.
    // Signing below then reads the secrets from this marked file.
    writeFile(m_secrets, written + "# kept\n");
    EXPECT_FALSE(DemoCertificate::writeSecretsFile(m_secrets));
    EXPECT_TRUE(readFile(m_secrets).endsWith("# kept\n"));

    const QString file = pdfFile();
    modDigitalSig::SignPDF(file, QStringLiteral("001"));
    EXPECT_TRUE(signatureValid(file)) << pdfsig(file).toStdString();
    EXPECT_TRUE(pdfsig(file).contains(QStringLiteral("QLA-LDX demo company 001")));
}

LDX_INSTANTIATE_ON_BACKENDS(SignPdf);
LDX_INSTANTIATE_ON_BACKENDS(SignPdfSigned);

// --- ReplaceFile -------------------------------------------------------------------

TEST(ReplaceFile, WritesNewAndReplacesExistingFilesAndLeavesNothingOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes("%PDF-1.7 written");
    const auto read = [](const QString& path) {
        QFile f(path);
        // The placeholder text keeps a file that cannot be opened from looking like an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    // A new file, and a longer file already there: the path holds exactly the bytes.
    const QString fresh = dir.filePath(QStringLiteral("new.pdf")), old = dir.filePath(QStringLiteral("old.pdf"));
    {
        // 4096 bytes against the 16 written later: overwriting without truncating would leave 4080
        // old bytes at the end. The block closes the file before it is replaced.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    for (const QString& path : {fresh, old}) {
        modDigitalSig::ReplaceFile(path, bytes, QStringLiteral("Test"));
        EXPECT_EQ(read(path), bytes) << path.toStdString();
    }
    // A folder that cannot take the file: an error naming the path, no file.
    const QString missing = dir.filePath(QStringLiteral("no such folder/x.pdf"));
    try {
        modDigitalSig::ReplaceFile(missing, bytes, QStringLiteral("Test"));
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        // The third argument of ReplaceFile comes back as the source of the error, so callers can
        // be told apart.
        EXPECT_EQ(e.source(), QStringLiteral("Test"));
        EXPECT_TRUE(e.description().contains(missing)) << e.description().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Only new.pdf and old.pdf may remain; a leftover temporary file from the successful writes
    // would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
