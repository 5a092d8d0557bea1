/*
 * Sends mails through clsEmail or clsEmailSmtp to an SMTP server run by the test and checks what
 * arrived: the envelope, the headers and the parts of the message. useServer() copies the data of
 * the running server into the settings, and smtpEmail() then builds a sender on them, so the tests
 * call them in that order. The failure tests look at the prompts collected in answers.asked, at
 * the Outbox folder and at the caller's attachment, which has to survive.
 */
#include "EmailTestFixture.h"
#include "services/mail/clsEmailSmtp.h"

#include <QJsonArray>

namespace {

using namespace emailtest;
using mailtest::SmtpTestServer;

class EmailSmtp : public EmailTest {
protected:
    // Reads the port, so the server must exist first. The test certificate is given as the CA file
    // so that the TLS handshake can be verified. The host is not set here: it comes from
    // smtpEmail() or from the test itself.
    void useServer(const SmtpTestServer& server, SmtpSettings::Security security, const QString& password)
    {
        settings->smtp.port = server.port();
        settings->smtp.security = security;
        settings->smtp.user = QStringLiteral("orders");
        settings->smtp.password = password;
        settings->smtp.caFile = mailtest::certificate().cert;
        settings->smtp.timeoutSeconds = 10;
    }
    // Gives host and sender through Email_SetSmtpConfig; a test that wants them taken from the
    // settings must build its clsEmail itself.
    std::unique_ptr<clsEmail> smtpEmail()
    {
        auto e = std::make_unique<clsEmail>(settings);
        e->Email_SetSendMethod(ESM_SMTP);
        e->Email_SetSmtpConfig(QStringLiteral("127.0.0.1"), QStringLiteral("orders@x.test"));
        return e;
    }
};

// STARTTLS, login, two recipients separated by "|", the attachment under
// its name; the outbox is empty afterwards.
TEST_F(EmailSmtp, SendsOverTlsWithLogin)
{
    // The arguments are the kind of encryption offered, the login accepted as "user:password", and
    // the recipients to refuse.
    SmtpTestServer server({QStringLiteral("starttls"), QStringLiteral("orders:s3cret"), {}});
    useServer(server, SmtpSettings::Security::StartTls, QStringLiteral("s3cret"));
    auto email = smtpEmail();
    EXPECT_TRUE(email->Email(QStringLiteral("Invoice 7 – März"), QStringLiteral("Dear customer,\r\nsee attached."),
                             QStringLiteral("Invoice 7.pdf"), attachPath, {},
                             QStringLiteral("a@x.test|b@x.test")));
    EXPECT_TRUE(answers.asked.empty()) << prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    const QJsonObject env = server.envelope(0);
    EXPECT_EQ(env[QStringLiteral("from")].toString(), QStringLiteral("orders@x.test"));
    // The envelope holds two separate addresses, while the To header below joins them with a comma
    // and a blank.
    EXPECT_EQ(env[QStringLiteral("to")].toArray(), (QJsonArray{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}));

    const QJsonObject o = mailtest::parseOne(server.messages()[0]);
    EXPECT_TRUE(o[QStringLiteral("defects")].toArray().isEmpty());
    const QJsonObject h = o[QStringLiteral("headers")].toObject();
    EXPECT_EQ(h[QStringLiteral("From")].toString(), QStringLiteral("orders@x.test"));
    EXPECT_EQ(h[QStringLiteral("To")].toString(), QStringLiteral("a@x.test, b@x.test"));
    EXPECT_EQ(h[QStringLiteral("Subject")].toString(), QStringLiteral("Invoice 7 – März"));
    // A message that is really sent must not carry the X-Unsent header.
    EXPECT_TRUE(h[QStringLiteral("X-Unsent")].toString().isEmpty());
    const QJsonArray parts = o[QStringLiteral("parts")].toArray();
    // The text is read from index 1 and the attachment from index 2, so the count is checked
    // fatally before indexing.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("Dear customer,\r\nsee attached."));
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("Invoice 7.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toObject()[QStringLiteral("data")].toString().toLatin1()), attachBytes);

    EXPECT_TRUE(filesIn(QStringLiteral("Outbox")).isEmpty());
    expectOriginalKeptAndNothingStaged();
    EXPECT_FALSE(email->GetEmailLog().contains(QStringLiteral("s3cret")));
}

// Recipients separated by ";" (as the automatic invoice mail joins them),
// by "|" or by both all receive the mail.
TEST_F(EmailSmtp, EveryRecipientOfAListReceivesTheMail)
{
    // The second row has a blank after the separator and a separator at the end: the blank is
    // trimmed and the empty last piece becomes no recipient. The third mixes both separators in
    // one list.
    const struct {
        const char* list;
        QJsonArray to;
    } cases[] = {
        {"a@x.test;b@x.test", {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {"a@x.test; b@x.test;", {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {"a@x.test|b@x.test;c@x.test", {QStringLiteral("a@x.test"), QStringLiteral("b@x.test"), QStringLiteral("c@x.test")}},
    };
    // Server and sender serve all rows, so the number of messages keeps growing: the mail just
    // sent is envelope(sent - 1), and each row has to add exactly one message however many
    // recipients it has.
    SmtpTestServer server({QStringLiteral("implicit"), QStringLiteral("orders:pw"), {}});
    useServer(server, SmtpSettings::Security::Implicit, QStringLiteral("pw"));
    auto email = smtpEmail();
    int sent = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(email->Email(QStringLiteral("Invoice"), QStringLiteral("T"), {}, {}, {}, QString::fromLatin1(c.list))) << c.list;
        ASSERT_EQ(server.messages().size(), ++sent) << c.list;
        EXPECT_EQ(server.envelope(sent - 1)[QStringLiteral("to")].toArray(), c.to) << c.list;
    }
    EXPECT_TRUE(answers.asked.empty()) << prompts().join(QLatin1Char('|')).toStdString();
}

// Without Email_SetSmtpConfig the server and the sender come from the
// installation's settings; the login is never traced.
TEST_F(EmailSmtp, TheServerAndSenderComeFromTheSettings)
{
    SmtpTestServer server({QStringLiteral("starttls"), QStringLiteral("orders:s3cret"), {}});
    useServer(server, SmtpSettings::Security::StartTls, QStringLiteral("s3cret"));
    settings->smtp.host = QStringLiteral("127.0.0.1");
    settings->from = QStringLiteral("sales@x.test");
    // Built directly, because smtpEmail() would set the host and the sender and so hide the values
    // from the settings.
    clsEmail email(settings);
    email.Email_SetSendMethod(ESM_SMTP);
    EXPECT_TRUE(email.Email(QStringLiteral("Invoice"), QStringLiteral("T"), {}, {}, {}, QStringLiteral("r@x.test")));
    EXPECT_TRUE(answers.asked.empty()) << prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.envelope(0)[QStringLiteral("from")].toString(), QStringLiteral("sales@x.test"));
    EXPECT_FALSE(email.GetEmailLog().contains(QStringLiteral("s3cret")));
}

// A batch sends several mails over the one connection.
TEST_F(EmailSmtp, BatchOfMails)
{
    SmtpTestServer server({QStringLiteral("implicit"), QStringLiteral("orders:pw"), {}});
    useServer(server, SmtpSettings::Security::Implicit, QStringLiteral("pw"));
    auto email = smtpEmail();
    ASSERT_TRUE(email->Email_Batch_Start());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(email->Email_Batch_Send(QStringLiteral("Mail %1").arg(i), QStringLiteral("T"), {}, {}, {},
                                            QStringLiteral("r@x.test")));
    EXPECT_TRUE(email->Email_Batch_Complete());
    // Fatal, since messages()[2] is read next. The subject "Mail 3" there shows that the mails
    // arrive in the order sent.
    ASSERT_EQ(server.messages().size(), 3);
    EXPECT_EQ(mailtest::parseOne(server.messages()[2])[QStringLiteral("headers")].toObject()[QStringLiteral("Subject")],
              QStringLiteral("Mail 3"));
}

// tls is what the server offers and security what the client asks for. The server accepts the
// password "right"; password is what the client sends.
struct RefusalCase {
    const char* label;
    const char* tls;
    SmtpSettings::Security security;
    const char* password;
    bool closedPort;
    QStringList prompt; // parts the one message contains
};

// Adds only the parameter interface, because EmailSmtp already brings the test base class;
// TestWithParam would bring it a second time.
class EmailSmtpStartRefused : public EmailSmtp, public ::testing::WithParamInterface<RefusalCase> {};

// A start that cannot connect shows why and sends nothing; the caller's
// file is untouched.
TEST_P(EmailSmtpStartRefused, ShowsWhyAndLosesNothing)
{
    const RefusalCase c = GetParam();
    SmtpTestServer server({QString::fromLatin1(c.tls), QStringLiteral("orders:right"), {}});
    useServer(server, c.security, QString::fromLatin1(c.password));
    // Has to follow useServer(), which sets the port of the running server. That server goes on
    // running, so its empty message list is still a valid check.
    if (c.closedPort)
        settings->smtp.port = mailtest::closedPort();
    auto email = smtpEmail();
    EXPECT_FALSE(email->Email(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("a.pdf"), attachPath, {},
                              QStringLiteral("r@x.test")));
    // Exactly one prompt: after the failed start, Email() does not go on to a send that would
    // report a second error.
    ASSERT_EQ(answers.asked.size(), 1u) << prompts().join(QLatin1Char('|')).toStdString();
    const QString p = answers.asked[0].prompt;
    EXPECT_TRUE(p.startsWith(QStringLiteral("Error '-2147221504' occurred when attempting to use SMTP to send "
                                            "e-mail.\r\n\r\nUnable to connect to SMTP Server '127.0.0.1'.")))
        << p.toStdString();
    for (const QString& part : c.prompt)
        EXPECT_TRUE(p.contains(part, Qt::CaseInsensitive)) << p.toStdString();
    // The password must not show up in the prompt. Any string contains the empty string, so the
    // second condition keeps a row with an empty password from failing here.
    EXPECT_FALSE(p.contains(QLatin1String(c.password)) && QLatin1String(c.password) != QLatin1String(""));
    EXPECT_TRUE(server.messages().isEmpty());
    expectOriginalKeptAndNothingStaged();
}

// 535 is the SMTP reply to a rejected login. In the second row the client wants STARTTLS and the
// server does not offer it: the start fails instead of going on unencrypted. In the third no
// encryption is asked for at all, and the login is refused because the password would travel in
// clear.
INSTANTIATE_TEST_SUITE_P(Table, EmailSmtpStartRefused, ::testing::Values(
    RefusalCase{"wrong_password", "starttls", SmtpSettings::Security::StartTls, "wrong", false, {QStringLiteral("535")}},
    RefusalCase{"no_STARTTLS_offered", "none", SmtpSettings::Security::StartTls, "right", false,
                {QStringLiteral("STARTTLS")}},
    RefusalCase{"login_in_clear", "none", SmtpSettings::Security::None, "right", false,
                {QStringLiteral("encrypted")}},
    RefusalCase{"unreachable", "none", SmtpSettings::Security::StartTls, "right", true,
                {QStringLiteral("connect")}}),
    mailtest::CaseName());

// A send the server refuses (one recipient refused, or the server gone
// after the start) keeps the message file and says where it is.
TEST_F(EmailSmtp, FailedSendKeepsTheMessageFile)
{
    SmtpTestServer server({QStringLiteral("starttls"), QStringLiteral("orders:pw"), {QStringLiteral("bad@x.test")}});
    useServer(server, SmtpSettings::Security::StartTls, QStringLiteral("pw"));
    auto email = smtpEmail();
    // Fatal, so that the failure below belongs to the send and not to the start.
    ASSERT_TRUE(email->Email_Batch_Start());

    EXPECT_FALSE(email->Email_Batch_Send(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("a.pdf"), attachPath,
                                         {}, QStringLiteral("good@x.test|bad@x.test")));
    ASSERT_EQ(answers.asked.size(), 1u);
    QString p = answers.asked[0].prompt;
    EXPECT_TRUE(p.startsWith(QStringLiteral("Error '-2147221504' occurred while creating a mail item.\r\n\r\n"
                                            "Failed to send E-mail: '")))
        << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("550 5.1.1 <bad@x.test>: Recipient address rejected")));
    const QString kept = email->smtp().keptMessageFile();
    EXPECT_TRUE(p.contains(QStringLiteral("The message has been kept in \"") + kept + QStringLiteral("\".")));
    EXPECT_EQ(filesIn(QStringLiteral("Outbox")), QStringList{kept});
    // The kept file is a complete message: parsed from disk, it still yields the attachment byte
    // for byte.
    const QJsonArray parts = mailtest::parseOne(kept)[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toObject()[QStringLiteral("data")].toString().toLatin1()), attachBytes);
    EXPECT_TRUE(server.messages().isEmpty());
    expectOriginalKeptAndNothingStaged();

    // The batch is open, so the loss of the server only shows in the next send. Its message is
    // kept in a second file beside the first, which makes two in the Outbox.
    server.stop();
    EXPECT_FALSE(email->Email_Batch_Send(QStringLiteral("S2"), QStringLiteral("T"), QStringLiteral("a.pdf"),
                                         attachPath, {}, QStringLiteral("good@x.test")));
    ASSERT_EQ(answers.asked.size(), 2u);
    p = answers.asked[1].prompt;
    EXPECT_TRUE(p.contains(QStringLiteral("Failed to send E-mail: '"))) << p.toStdString();
    EXPECT_EQ(filesIn(QStringLiteral("Outbox")).size(), 2);
    // Completing the batch succeeds although both sends failed and the server is gone.
    EXPECT_TRUE(email->Email_Batch_Complete());
    expectOriginalKeptAndNothingStaged();
}

// HTML content: the text goes into the HTML part escaped.
TEST_F(EmailSmtp, HtmlContentEscapesTheText)
{
    SmtpTestServer server({});
    useServer(server, SmtpSettings::Security::None, {});
    // useServer() has set a user, and a login without encryption is refused, as the
    // "login_in_clear" row shows. Without a user no login is needed.
    settings->smtp.user.clear();
    // Works on clsEmailSmtp directly, so the test has to connect and disconnect itself.
    clsEmailSmtp smtp(*settings);
    smtp.ConnectSmtpServer(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(smtp.SendBySmtp(QStringLiteral("s@x.test"), QStringLiteral("Sales"), QStringLiteral("r@x.test"),
                                QStringLiteral("Rita"), QStringLiteral("S"), QStringLiteral("a < b & c\r\n<b>x</b>"), {},
                                ectHTML, QStringLiteral("c@x.test"), QStringLiteral("h@x.test")));
    smtp.DisconnectSmtpServer();
    ASSERT_EQ(server.messages().size(), 1);
    // To, Cc and Bcc make three envelope recipients, but the Bcc address must not appear as a
    // header, which the count of 0 below checks.
    EXPECT_EQ(server.envelope(0)[QStringLiteral("to")].toArray().size(), 3);
    const QJsonObject o = mailtest::parseOne(server.messages()[0]);
    const QJsonObject h = o[QStringLiteral("headers")].toObject();
    EXPECT_EQ(h[QStringLiteral("From")].toString(), QStringLiteral("Sales <s@x.test>"));
    EXPECT_EQ(h[QStringLiteral("To")].toString(), QStringLiteral("Rita <r@x.test>"));
    EXPECT_EQ(h[QStringLiteral("Cc")].toString(), QStringLiteral("c@x.test"));
    EXPECT_EQ(o[QStringLiteral("header_counts")].toObject()[QStringLiteral("Bcc")].toInt(), 0);
    const QJsonArray parts = o[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 3);
    // "a < b & c" becomes "a &lt; b &amp; c", and the line break becomes a br tag followed by the
    // break itself. The ampersands written by the escaping are not escaped again, otherwise "&lt;"
    // would arrive as "&amp;lt;".
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("a &lt; b &amp; c<br>\r\n&lt;b&gt;x&lt;/b&gt;"));
}

} // namespace
