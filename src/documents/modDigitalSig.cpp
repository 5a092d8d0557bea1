/*
 * Turns finished PDF bytes into protected ones, signed as well when the company has a certificate.
 * SignPDF reads a file, ProtectDocument gathers certificate, secrets and options and runs
 * pdf::Protect, and ReplaceFile writes the result only after that has succeeded. LoadCertificate
 * takes certificate and scrambled password from the database and has UnscramblePassword recover
 * the password with a key built from the signing secrets file. The secrets are read again at each
 * use instead of being held in shared state. Errors of the database and PDF layers are turned into
 * LdxError texts naming the file or the company.
 */
#include "documents/modDigitalSig.h"

#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/IniText.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/pdf/PdfProtection.h"
#include "platform/pdf/SecretBytes.h"
#include "services/clsLanguage.h"
#include "services/modCodePage.h"
#include "services/modSharedInstances.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>

namespace modDigitalSig {

namespace {

const QString SignSource = QStringLiteral("SignPDF");
const QString LoadSource = QStringLiteral("LoadCertificate");

// Being noreturn, it lets callers go on without a return or break after it, as the switch in
// ProtectDocument does.
[[noreturn]] void fail(const QString& source, const QString& text)
{
    throw LdxError(LdxError::GeneralError, source, text);
}

// The secrets of the signing file; wiped when they go.
struct Secrets {
    QString Secret1;
    QString Secret2;
    QByteArray OwnerPassword;
    ~Secrets()
    {
        pdf::Wipe(Secret1);
        pdf::Wipe(Secret2);
        pdf::Wipe(OwnerPassword);
    }
};

// Nothing when the file is missing; raises for an unsafe or unreadable one.
std::optional<Secrets> readSecrets(const QString& source)
{
    const QString file = SigningSecretsPath();
    struct stat st {};
    // Any failure of stat counts as a missing file. The callers treat that differently:
    // UnscramblePassword raises, ProtectDocument goes on without an owner password.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    // A single permission bit for group or others is enough to refuse the file: mode 640 fails,
    // 600 and 400 pass. The test comes before the file is opened.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        fail(source, QStringLiteral("The signing secrets file %1 may be read or changed by other users. "
                                    "Make it readable by its owner only (chmod 600 \"%1\").")
                         .arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(source, QStringLiteral("The signing secrets file %1 cannot be read: %2").arg(file, f.errorString()));
    QByteArray raw = f.readAll();
    QString text = QString::fromUtf8(raw);
    pdf::Wipe(raw);
    // Starts as present but empty, so a file lacking a section still gives a value; passwordKey
    // then rejects the empty secrets by their length.
    std::optional<Secrets> secrets(std::in_place);
    try {
        QList<ado::IniSection> sections = ado::parseIniText(text, file, source);
        pdf::Wipe(text);
        for (ado::IniSection& s : sections) {
            if (s.name.compare(QLatin1String("Certificate"), Qt::CaseInsensitive) == 0) {
                secrets->Secret1 = s.value(QStringLiteral("Secret1"));
                secrets->Secret2 = s.value(QStringLiteral("Secret2"));
            } else if (s.name.compare(QLatin1String("Protection"), Qt::CaseInsensitive) == 0) {
                secrets->OwnerPassword = s.value(QStringLiteral("Owner Password")).toUtf8();
            }
            // Runs for sections other than the two known ones as well, since the list carries
            // their values too.
            for (auto& value : s.values)
                pdf::Wipe(value.second);
        }
    } catch (const LdxError&) {
        // Needed here because a parser error skips the wipe inside the try block.
        pdf::Wipe(text);
        // The parser quotes the line; only the file is named.
        fail(source, QStringLiteral("The signing secrets file %1 is not in the expected form.").arg(file));
    }
    return secrets;
}

// The key of the stored passwords, built from the secrets at each use.
QString passwordKey(const Secrets& s, const QString& source)
{
    // The loop below reads index 16, hence at least 17 characters; further characters of Secret1
    // play no part. Secret2 must have exactly 10.
    if (s.Secret1.size() < 17 || s.Secret2.size() != 10)
        fail(source, QStringLiteral("The signing secrets file %1 must hold a Secret1 of at least 17 characters and a "
                                    "Secret2 of 10 characters.")
                         .arg(SigningSecretsPath()));
    QString reversed(17, QChar());
    for (int i = 0; i < 17; ++i)
        reversed[i] = s.Secret1[16 - i];
    // The key has 17 characters. Secret2 is shorter and repeats: positions 0 to 9 use all of it,
    // positions 10 to 16 its first seven characters again.
    QString key = XorText(reversed, s.Secret2);
    pdf::Wipe(reversed);
    return key;
}

// A catalogue check in place of the provider's "table not found" error.
bool certificateTableExists(ado::Connection& cn)
{
    QString sql;
    // The table goes by a different name in each backend: SQLite has the schema as a name prefix,
    // PostgreSQL holds schema and table in lower case, and the default branch asks in upper case.
    switch (cn.backend()) {
    case ado::Backend::SQLite:
        sql = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = 'VOLMAR_QLA_CERT'");
        break;
    case ado::Backend::PostgreSQL:
        sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'volmar' "
                             "AND table_name = 'qla_cert'");
        break;
    default:
        sql = QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = 'VOLMAR' "
                             "AND TABLE_NAME = 'QLA_CERT'");
        break;
    }
    QSqlQuery q(cn.database());
    // A query that fails gives false too, and LoadCertificate then reports no certificate instead
    // of an error.
    return q.exec(sql) && q.next() && q.value(0).toInt() > 0;
}

} // namespace

// Declaring the move takes away the copy constructor: the password is handed on and not
// duplicated, for example when ProtectDocument emplaces the result of LoadCertificate.
Certificate::Certificate(Certificate&& other) noexcept
    : Signature(std::move(other.Signature))
    , Password(std::move(other.Password))
{
}

Certificate::~Certificate()
{
    pdf::Wipe(Signature);
    pdf::Wipe(Password);
}

QString SigningSecretsPath()
{
    const QByteArray env = qgetenv("LDX_SIGNING_FILE");
    // A variable that is set but empty counts as not set.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Zq Zezaziv/pdf-signing.ini");
}

QString XorText(const QString& Text, const QString& KeyText)
{
    // Also keeps the modulo below from dividing by zero.
    if (KeyText.isEmpty())
        return Text;
    QByteArray text = modCodePage::ToAnsi(Text);
    QByteArray key = modCodePage::ToAnsi(KeyText);
    // The key starts over when it is used up: with 17 key bytes, text byte 17 meets key byte 0
    // again. XOR with the same key undoes itself: 65 with 97 gives 32, and 32 with 97 gives 65,
    // which is why the same function scrambles and unscrambles.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = char(text[i] ^ key[i % key.size()]);
    QString result = modCodePage::FromAnsi(text);
    pdf::Wipe(text);
    pdf::Wipe(key);
    return result;
}

// A missing secrets file is an error here, as a stored password is of no use without its key. The
// plain text returned is the caller's to wipe.
QString UnscramblePassword(const QString& Stored)
{
    std::optional<Secrets> secrets = readSecrets(QStringLiteral("UnscramblePassword"));
    if (!secrets)
        fail(QStringLiteral("UnscramblePassword"),
             QStringLiteral("The signing secrets file %1 is missing.").arg(SigningSecretsPath()));
    QString key = passwordKey(*secrets, QStringLiteral("UnscramblePassword"));
    QString plain = XorText(Stored, key);
    pdf::Wipe(key);
    return plain;
}

Certificate LoadCertificate(const QString& Company)
{
    Certificate cert;
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // Without a shared connection the answer is the same as without the table: an empty
    // certificate, not an error.
    if (!cn || !certificateTableExists(*cn))
        return cert;
    QVariant signature, password;
    try {
        ado::Recordset rs;
        modDatabase::OpenWithValues(rs, QStringLiteral("Select Signature,Password From VOLMAR.QLA_CERT Where Company = ?"),
                                    {Company}, cn);
        // BOF and Eof together mean that the query gave no row.
        if (rs.BOF() && rs.Eof())
            return cert;
        signature = rs.Fields(QStringLiteral("Signature")).Value();
        password = rs.Fields(QStringLiteral("Password")).Value();
        rs.Close();
    } catch (const LdxError& e) {
        fail(LoadSource, QStringLiteral("The signing certificate of company %1 cannot be read: %2")
                             .arg(Company, e.description()));
    }
    // Checked before toByteArray, which would quietly turn a text value into bytes. A null passes
    // and ends below as no certificate.
    if (!signature.isNull() && signature.typeId() != QMetaType::QByteArray)
        fail(LoadSource, QStringLiteral("The signing certificate of company %1 is not stored as bytes.").arg(Company));
    cert.Signature = signature.toByteArray();
    // Lets go of the variant's hold on the bytes, leaving them to cert, whose destructor wipes
    // them.
    signature = QVariant();
    if (!cert.Present())
        return cert;
    QString stored = password.isNull() ? QString() : password.toString();
    password = QVariant();
    try {
        // A certificate stored without a password gets an empty one, and the secrets file is then
        // not needed for it.
        cert.Password = stored.isEmpty() ? QString() : UnscramblePassword(stored);
    } catch (const LdxError& e) {
        pdf::Wipe(stored);
        fail(LoadSource, QStringLiteral("The signing certificate of company %1 cannot be used: %2")
                             .arg(Company, e.description()));
    }
    pdf::Wipe(stored);
    return cert;
}

QByteArray ProtectDocument(const QByteArray& Pdf, const QString& FileName, const QString& Company, bool Sign,
                           const QString& Title, const QString& Author, const QString& Source)
{
    // Stays empty without Sign, and the database is not asked at all.
    std::optional<Certificate> cert;
    if (Sign)
        cert.emplace(LoadCertificate(Company));
    // Read whether or not the document is to be signed: a secrets file open to other users stops
    // plain protection too, while a missing one only leaves the owner password unset.
    std::optional<Secrets> secrets = readSecrets(Source);

    pdf::Signature signature;
    pdf::ProtectOptions options;
    options.title = Title;
    options.author = Author;
    // The profile follows the request, not the certificate: with Sign and no certificate the
    // document gets the signed profile but no signature, and the trace says "protected, not
    // signed".
    options.profile = Sign ? pdf::Profile::Signed : pdf::Profile::Document;
    if (secrets)
        options.ownerPassword = secrets->OwnerPassword;
    if (cert && cert->Present()) {
        signature.pkcs12 = cert->Signature;
        signature.password = cert->Password.toUtf8();
        clsLanguage* language = GetSharedLanguage();
        const QString reason = QStringLiteral("I am the author of this document.");
        signature.reason = language ? language->LGS(QStringLiteral("MsgSignReason"), reason) : reason;
        // Only a pointer is stored, hence signature has to live until pdf::Protect returns. Left
        // unset, it means no signature, which the trace text below relies on.
        options.signature = &signature;
    }
    // Declared after signature and options and therefore destroyed before them, while its
    // references still hold; it also runs when Protect raises.
    struct Wiper {
        pdf::Signature& s;
        pdf::ProtectOptions& o;
        ~Wiper()
        {
            pdf::Wipe(s.password);
            pdf::Wipe(o.ownerPassword);
        }
    } wiper{signature, options};

    try {
        QByteArray out = pdf::Protect(Pdf, options);
        modTrace::Trace(QStringLiteral("%1: %2 %3").arg(Source, FileName,
                                                         options.signature ? QStringLiteral("protected and signed")
                                                                           : QStringLiteral("protected, not signed")));
        return out;
    } catch (const pdf::PdfError& e) {
        // Each fail leaves the function, and no case runs into the next. A write error breaks out
        // to the general text after the switch.
        switch (e.kind()) {
        case pdf::PdfError::NotPdf:
            fail(Source, QStringLiteral("%1 is not a PDF document that can be protected.").arg(FileName));
        case pdf::PdfError::CertificatePassword:
            fail(Source, QStringLiteral("The signing certificate of company %1 cannot be opened with its password.")
                             .arg(Company));
        case pdf::PdfError::Certificate:
            fail(Source, QStringLiteral("The signing certificate of company %1 cannot be used: %2")
                             .arg(Company, QString::fromStdString(e.what())));
        case pdf::PdfError::Write:
            break;
        }
        fail(Source, QStringLiteral("%1 could not be protected: %2").arg(FileName, QString::fromStdString(e.what())));
    }
}

void ReplaceFile(const QString& Path, const QByteArray& Bytes, const QString& Source)
{
    // A new file has nothing to keep safe: written in place, removed when
    // the write fails. Only a file already there goes the synced way round.
    if (!QFileInfo::exists(Path)) {
        QFile file(Path);
        // NewOnly makes the open fail if the file has appeared since the check. That case, like a
        // folder that cannot be written, goes on to the QSaveFile below, which replaces the file
        // or reports the error.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = file.write(Bytes) == Bytes.size() && file.flush();
            file.close();
            // Tested after close, since closing can still bring up a write error.
            if (written && file.error() == QFileDevice::NoError)
                return;
            // Copied before remove, which may change the error of the file object.
            const QString error = file.errorString();
            file.remove();
            fail(Source, QStringLiteral("Unable to write %1: %2").arg(Path, error));
        }
    }
    QSaveFile file(Path);
    // The order matters: commit runs only after a complete write. If it is not reached, QSaveFile
    // drops its temporary file and the old document stays at the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        fail(Source, QStringLiteral("Unable to write %1: %2").arg(Path, file.errorString()));
}

void SignPDF(const QString& PdfPath, const QString& Company)
{
    if (modAppPublic::FileNameFromPath(PdfPath).trimmed().isEmpty() || !modAppPublic::FileExists(PdfPath))
        fail(SignSource, QStringLiteral("Unable to locate PDF file to be signed"));
    QFile f(PdfPath);
    if (!f.open(QIODevice::ReadOnly))
        fail(SignSource, QStringLiteral("Unable to read %1: %2").arg(PdfPath, f.errorString()));
    const QByteArray original = f.readAll();
    f.close();
    // The file on disk is not touched until this has returned, so an error in certificate, secrets
    // or PDF leaves it as it was. The empty title and author set neither.
    const QByteArray out = ProtectDocument(original, PdfPath, Company, true, QString(), QString(), SignSource);
    ReplaceFile(PdfPath, out, SignSource);
}

} // namespace modDigitalSig
