/*
 * Sends a document as an e-mail attachment, over a local SMTP server or as a message file for the
 * user, and parses the resulting mail to compare it with what was passed in. The mail service is
 * one object for the whole process and takes part of its settings from a registry directory named
 * by the environment, so the tests redirect both and put them back. Another group moves documents
 * into the folders for unsent and unprinted ones under a temporary home. The last test collects
 * trace, error texts, prompts and mail log from a signing and several failures, and searches them
 * for secrets.
 */
#include "SigningFixture.h"

#include "MailTestSupport.h"
#include "documents/modDigitalSig.h"
#include "documents/modEmail.h"
#include "documents/modLDXPdf.h"
#include "platform/base/LdxError.h"
#include "platform/registry/Registry.h"
#include "platform/report/ReportDocument.h"
#include "services/mail/clsEmail.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace doctest;
using namespace pdftest;

// Has to be the key under which the mail service looks up its settings, otherwise the port and
// folder set by the tests would have no effect.
const QString MailKey = QStringLiteral("Software\\Zq Zezaziv\\Email");

// The default e-mail service on settings files of the test's own, a
// caller's attachment and a private TMPDIR.
class SendEmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first Registry call, so that the settings written next land in the test's
        // own directory.
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(dir.filePath(QStringLiteral("registry"))));
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Folder"),
                           dir.filePath(QStringLiteral("mail")));
        // The program /bin/true exits at once with success, so no real mail program can open
        // during a test.
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Program"), QStringLiteral("/bin/true"));
        attachPath = dir.filePath(QStringLiteral("Invoice 123456.pdf"));
        attachBytes = qtPdf(1, QStringLiteral("Invoice"));
        writeFile(attachPath, attachBytes);
        tmp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        // Redirected after dir was created, so the directory holds only what the sending itself
        // puts there and TearDown can expect it to be empty.
        qputenv("TMPDIR", QFile::encodeName(tmp));
    }
    void TearDown() override
    {
        // Checked here and not in the single tests, so that it holds for sent, refused and drafted
        // mails alike.
        EXPECT_EQ(readFile(attachPath), attachBytes) << "the caller's file is untouched";
        // Hidden entries are listed too, as a temporary file whose name starts with a dot would
        // otherwise go unnoticed.
        EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // Default() is shared by the process, so a method chosen by one test would carry over into
        // the next.
        clsEmail::Default().Email_SetSendMethod(ESM_Auto);
        qunsetenv("TMPDIR");
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // The settings go two ways: port and security through the registry, server address and sender
    // through the service itself. The server has to exist first, because its port is read from it.
    void useSmtp(const mailtest::SmtpTestServer& server)
    {
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("SMTP Port"), server.port());
        Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("SMTP Security"), QStringLiteral("none"));
        clsEmail::Default().Email_SetSendMethod(ESM_SMTP);
        clsEmail::Default().Email_SetSmtpConfig(QStringLiteral("127.0.0.1"), QStringLiteral("orders@x.test"));
    }
    // Gives the first part that has a filename. Without one the object is empty, so comparisons
    // with its fields fail instead of crashing.
    static QJsonObject attachment(const QJsonObject& mail)
    {
        for (const auto& p : mail[QStringLiteral("parts")].toArray())
            if (p.toObject().contains(QStringLiteral("filename")))
                return p.toObject();
        return {};
    }
    static QString text(const QJsonObject& mail)
    {
        for (const auto& p : mail[QStringLiteral("parts")].toArray())
            if (p.toObject()[QStringLiteral("type")] == QStringLiteral("text/plain"))
                return p.toObject()[QStringLiteral("text")].toString();
        // A marker that none of the mails here uses as text, so a missing text part can be told
        // from an empty one.
        return QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    QString tmp;
    QString attachPath;
    QByteArray attachBytes;
    // Records the prompts put to the user; an empty asked afterwards means that the call finished
    // without a message.
    ldxtest::ScriptedAnswerer answers;
};

TEST_F(SendEmailTest, SentBySmtpWithTheAttachmentUnderItsName)
{
    mailtest::SmtpTestServer server({});
    useSmtp(server);
    // The attachment name deliberately differs from the file on disk, Rechnung against Invoice, so
    // the check below shows that the name in the mail comes from the argument and not from the
    // path.
    EXPECT_TRUE(modEmail::SendEmail(QStringLiteral("Invoice 123456"), QString(), QStringLiteral("Rechnung 123456.pdf"),
                                    attachPath, QString(), QStringLiteral("kunde@x.test"), true));
    ASSERT_EQ(server.messages().size(), 1);
    const QJsonObject mail = mailtest::parseOne(server.messages()[0]);
    EXPECT_EQ(mail[QStringLiteral("headers")].toObject()[QStringLiteral("Subject")], QStringLiteral("Invoice 123456"));
    EXPECT_EQ(attachment(mail)[QStringLiteral("filename")], QStringLiteral("Rechnung 123456.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(attachment(mail)[QStringLiteral("data")].toString().toLatin1()), attachBytes);
    // Trimming makes a blank and line ends count as empty. It takes the check after it to show
    // that there is a text part at all.
    EXPECT_EQ(text(mail).trimmed(), QString()) << "an empty body is one blank";
    EXPECT_NE(text(mail), QStringLiteral("<none>"));
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(SendEmailTest, RefusedRecipientGivesFalseWithTheServicesMessage)
{
    // The last setting lists the recipients the server turns down, here the very one the mail is
    // addressed to.
    mailtest::SmtpTestServer server({QStringLiteral("none"), QString(), {QStringLiteral("nobody@x.test")}});
    useSmtp(server);
    EXPECT_FALSE(modEmail::SendEmail(QStringLiteral("Invoice 1"), QStringLiteral("Text"), QStringLiteral("Invoice 1.pdf"),
                                     attachPath, QString(), QStringLiteral("nobody@x.test"), true));
    EXPECT_TRUE(server.messages().isEmpty());
    // The test has to stop here if nothing was asked, since front() on an empty list is undefined.
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_TRUE(answers.asked.front().prompt.contains(QStringLiteral("Failed to send E-mail"))) << answers.asked.front().prompt.toStdString();
}

TEST_F(SendEmailTest, LeftForTheUserAsMessageFile)
{
    // With this method no server is needed: the mail ends as an .eml file in Drafts below the mail
    // folder that SetUp has set.
    clsEmail::Default().Email_SetSendMethod(ESM_Outlook);
    EXPECT_TRUE(modEmail::SendEmail(QStringLiteral("Credit note 7"), QStringLiteral("Dear customer"),
                                    QStringLiteral("Credit note 7.pdf"), attachPath, QStringLiteral("Saved"),
                                    QStringLiteral("kunde@x.test"), false));
    const QDir drafts(dir.filePath(QStringLiteral("mail/Drafts")));
    const QStringList files = drafts.entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject mail = mailtest::parseOne(drafts.filePath(files[0]));
    EXPECT_EQ(mail[QStringLiteral("headers")].toObject()[QStringLiteral("To")], QStringLiteral("kunde@x.test"));
    EXPECT_EQ(attachment(mail)[QStringLiteral("filename")], QStringLiteral("Credit note 7.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(attachment(mail)[QStringLiteral("data")].toString().toLatin1()), attachBytes);
    EXPECT_TRUE(answers.asked.empty());
}

// Gives the process a temporary home, so that the document folders are made there and not in the
// user's own Documents.
class KeepDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = qgetenv("HOME");
        config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(dir.path()));
        // A user-dirs.dirs file in the real configuration folder could name another place for
        // Documents; without one the default below HOME applies.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    }
    void TearDown() override
    {
        qputenv("HOME", home);
        // For an unset variable qgetenv gives an empty array, so empty is taken as unset and the
        // variable is removed rather than set to an empty string.
        if (config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
    }
    QTemporaryDir dir;
    QByteArray home, config;
};

TEST_F(KeepDocumentTest, MovesUnderAFreeName)
{
    const QString folder = dir.filePath(QStringLiteral("Documents/QLA-LDX/Unsent documents"));
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        const QString file = dir.filePath(QStringLiteral("Invoice 5.pdf"));
        // Round i writes "copy i" under the same name. The third move finds "Invoice 5.pdf" and
        // "Invoice 5 (2).pdf" taken and ends as "Invoice 5 (3).pdf", holding "copy 2".
        writeFile(file, QByteArray("copy ") + QByteArray::number(i));
        kept << modEmail::KeepDocument(file, modEmail::UnsentDocuments());
        // The document is moved, not copied, which also frees the name for the next round.
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_EQ(kept, QStringList({folder + QStringLiteral("/Invoice 5.pdf"), folder + QStringLiteral("/Invoice 5 (2).pdf"),
                                 folder + QStringLiteral("/Invoice 5 (3).pdf")}));
    EXPECT_EQ(readFile(kept[2]), QByteArray("copy 2"));

    // A name without an extension, in a folder where it is still free, is kept as it is.
    const QString other = dir.filePath(QStringLiteral("Pick list"));
    writeFile(other, "x");
    EXPECT_EQ(modEmail::KeepDocument(other, modEmail::UnprintedDocuments()),
              dir.filePath(QStringLiteral("Documents/QLA-LDX/Unprinted documents/Pick list")));
    EXPECT_THROW(modEmail::KeepDocument(dir.filePath(QStringLiteral("missing.pdf")), modEmail::UnsentDocuments()),
                 LdxError);
}

// With tracing on, a signed PDF, a failed signing and an e-mail of the
// document: neither the trace nor an error text nor the mail log holds a
// password or a secret.
class SecretsStayHidden : public SigningTest {};

TEST_P(SecretsStayHidden, InTraceErrorsAndMailLog)
{
    const QString password = QStringLiteral("Zertifikat 2026!");
    const QString stored = scramble(password);
    setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, password), stored);
    QStringList texts;

    auto report = ReportDocument::fromXml(R"xml(<report name="R" details="T"><table name="T"><field name="A"/></table>
      <section kind="Details" height="20"><field x="0" y="0" w="100" h="20" source="{T.A}"/></section></report>)xml");
    auto t = std::make_shared<TableDataSource>(QStringList{QStringLiteral("A")});
    t->addRow({QStringLiteral("line")});
    report->TableByName(QStringLiteral("T"))->SetDataSource(t);
    QString file = path(QStringLiteral("Invoice 77.pdf"));
    // With -1 for both, all pages are saved; the answer 1 stands for a written file.
    int start = -1, stop = -1;
    ASSERT_EQ(modLDX::CrystalReportSaveAsPDF(*report, file, start, stop, true), 1);
    EXPECT_TRUE(signatureValid(file));

    // The certificate still opens with password, but the stored one is now another, so the signing
    // has to fail and its error text joins the collection.
    setCertificate(QStringLiteral("001"), pkcs12(Pkcs12Kind::Aes, password), scramble(QStringLiteral("falsch")));
    try {
        modDigitalSig::SignPDF(file, QStringLiteral("001"));
    } catch (const LdxError& e) {
        texts << e.description();
    }
    try {
        modDigitalSig::UnscramblePassword(QString());
        writeSecretsFile(m_secrets, secret1(), secret2(), ownerPassword(), QFile::ReadOwner | QFile::ReadGroup);
        modDigitalSig::UnscramblePassword(stored);
    } catch (const LdxError& e) {
        texts << e.description();
    }
    // Each try block adds one text, and only if something in it raises, so the count also shows
    // that both attempts failed.
    EXPECT_EQ(texts.size(), 2);

    clsEmail::Default().Email_SetSendMethod(ESM_SMTP);
    clsEmail::Default().Email_SetSmtpConfig(QStringLiteral("127.0.0.1"), QStringLiteral("orders@x.test"));
    qputenv("LDX_REGISTRY_DIR", QFile::encodeName(path(QStringLiteral("registry"))));
    // Nothing listens on this port, so the sending fails and its error reaches the mail log and
    // the prompts searched below.
    Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("SMTP Port"), mailtest::closedPort());
    Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("SMTP Security"), QStringLiteral("none"));
    Registry::setValue(Registry::Root::CurrentUser, MailKey, QStringLiteral("Mail Folder"), path(QStringLiteral("mail")));
    EXPECT_FALSE(modEmail::SendEmail(QStringLiteral("Invoice 77"), QString(), QStringLiteral("Invoice 77.pdf"), file,
                                     QString(), QStringLiteral("kunde@x.test"), true));
    texts << clsEmail::Default().GetEmailLog();
    for (const auto& a : m_answers.asked)
        texts << a.prompt;
    clsEmail::Default().Email_SetSendMethod(ESM_Auto);
    qunsetenv("LDX_REGISTRY_DIR");

    const QStringList trace = m_session->traceLines();
    // An empty trace would pass the search for secrets without proving anything. This check and
    // the next show that tracing was on while the document was signed.
    EXPECT_FALSE(trace.isEmpty());
    EXPECT_TRUE(trace.join(QLatin1Char('\n')).contains(QStringLiteral("Invoice 77.pdf protected and signed")));
    texts << trace;
    const QString all = texts.join(QLatin1Char('\n'));
    // The scrambled forms count as secrets too, as UnscramblePassword turns them back. The first
    // 17 characters of secret1 are searched on their own, so that a shortened copy is found as
    // well.
    for (const QString& secret : {password, stored, QStringLiteral("falsch"), scramble(QStringLiteral("falsch")),
                                  secret1(), secret1().left(17), secret2(), ownerPassword()})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << "\n" << all.toStdString();
}

// A TEST_P runs only for the parameters its suite is instantiated with, here once for each
// backend.
LDX_INSTANTIATE_ON_BACKENDS(SecretsStayHidden);

} // namespace
