/*
 * Drives SmtpClient against a real server process on the loopback address and compares what the
 * server stored with what was sent. A table of sessions varies encryption, login and certificate;
 * each row either delivers two mails over one connection or must fail with a telling error. The
 * remaining tests cover a refused recipient, a closed port, a connection lost between connect and
 * send, a silent server and malformed host names.
 */
#include "MailTestSupport.h"
#include "platform/mail/SmtpClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

namespace {

using mailtest::SmtpTestServer;
using Security = SmtpSettings::Security;

// The body line that starts with a dot must be sent with a second dot, which the server takes off
// again. Without that the stored mail would differ from this text.
QByteArray message(const char* subject)
{
    return QByteArray("From: s@example.test\r\nTo: r@example.test\r\nSubject: ") + subject +
           "\r\n\r\nHello\r\n.leading dot\r\n";
}

SmtpSettings settingsFor(const SmtpTestServer& server, Security security, const QString& user = {},
                         const QString& password = {})
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.security = security;
    s.user = user;
    s.password = password;
    // Set for unencrypted sessions too, so the first call in the process creates the certificate.
    // A test that wants it untrusted clears this field.
    s.caFile = mailtest::certificate().cert;
    s.timeoutSeconds = 10;
    return s;
}

// auth is the login that the server expects, user and password are what the client offers.
// errorPart is read only when connects is false.
struct SessionCase {
    const char* label;
    const char* tls;
    const char* auth;
    Security security;
    const char* user;
    const char* password;
    bool trusted;
    bool connects;
    const char* errorPart;
};

class SmtpSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SmtpSession, ConnectsAndSendsOrSaysWhy)
{
    const SessionCase c = GetParam();
    SmtpTestServer server({QString::fromLatin1(c.tls), QString::fromLatin1(c.auth), {}});
    SmtpSettings s = settingsFor(server, c.security, QString::fromLatin1(c.user), QString::fromLatin1(c.password));
    // The certificate is self-signed, so without this file nothing vouches for it and the
    // connection must be refused.
    if (!c.trusted)
        s.caFile.clear();
    SmtpClient client;
    ASSERT_EQ(client.connect(s), c.connects) << client.errorText().toStdString();
    if (!c.connects) {
        EXPECT_TRUE(client.errorText().contains(QLatin1String(c.errorPart), Qt::CaseInsensitive))
            << client.errorText().toStdString();
        // The last row of the table offers "secret" as its password, which must not turn up in a
        // text shown to users.
        EXPECT_FALSE(client.errorText().contains(QLatin1String("secret")));
        EXPECT_TRUE(server.messages().isEmpty());
        return;
    }
    // Two mails over the one connection.
    ASSERT_TRUE(client.send(QStringLiteral("Sender <s@example.test>"),
                            {QStringLiteral("r@example.test"), QStringLiteral("Two <t@example.test>")},
                            message("one")))
        << client.errorText().toStdString();
    // This sender is a bare address, while the first mail's had a display name; the envelope has
    // to hold the bare form either way.
    ASSERT_TRUE(client.send(QStringLiteral("s@example.test"), {QStringLiteral("r@example.test")}, message("two")));
    client.close();
    // Stops the test here if a mail is missing, as the next line takes the first entry.
    ASSERT_EQ(server.messages().size(), 2);
    QFile f(server.messages()[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), message("one")); // dot-stuffing undone by the server
    const QJsonObject env = server.envelope(0);
    EXPECT_EQ(env[QStringLiteral("from")].toString(), QStringLiteral("s@example.test"));
    EXPECT_EQ(env[QStringLiteral("to")].toArray().size(), 2);
    EXPECT_EQ(env[QStringLiteral("to")].toArray()[1].toString(), QStringLiteral("t@example.test"));
}

// Three rows connect and four must fail. 535 is the SMTP reply for a rejected login. CaseName
// turns "starttls+login" into "starttls_login", because test names allow no other signs, so the
// labels must still differ after that.
INSTANTIATE_TEST_SUITE_P(Table, SmtpSession, ::testing::Values(
    SessionCase{"plain", "none", "", Security::None, "", "", true, true, ""},
    SessionCase{"starttls+login", "starttls", "user:secret", Security::StartTls, "user", "secret", true, true, ""},
    SessionCase{"implicit+login", "implicit", "user:secret", Security::Implicit, "user", "secret", true, true, ""},
    SessionCase{"wrong password", "starttls", "user:secret", Security::StartTls, "user", "wrong", true, false, "535"},
    SessionCase{"server offers no STARTTLS", "none", "", Security::StartTls, "", "", true, false, "STARTTLS"},
    SessionCase{"untrusted certificate", "starttls", "", Security::StartTls, "", "", false, false, "certificate"},
    SessionCase{"login never in clear", "none", "user:secret", Security::None, "user", "secret", true, false,
                "encrypted"}),
    mailtest::CaseName());

TEST(SmtpClient, RefusedRecipientFailsTheWholeMail)
{
    SmtpTestServer server({QStringLiteral("none"), {}, {QStringLiteral("bad@example.test")}});
    SmtpClient client;
    ASSERT_TRUE(client.connect(settingsFor(server, Security::None)));
    // The server accepts the first recipient, yet nothing may be delivered: a mail that reached
    // only some of its recipients would be reported as failed.
    EXPECT_FALSE(client.send(QStringLiteral("s@example.test"),
                             {QStringLiteral("good@example.test"), QStringLiteral("bad@example.test")}, message("x")));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("550"))) << client.errorText().toStdString();
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("Recipient address rejected")));
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SmtpClient, UnreachableServerAndLostConnection)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = mailtest::closedPort();
    s.security = Security::None;
    s.timeoutSeconds = 5;
    SmtpClient client;
    EXPECT_FALSE(client.connect(s));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("connect"), Qt::CaseInsensitive))
        << client.errorText().toStdString();
    // After a failed connect, send must return false as well.
    EXPECT_FALSE(client.send(QStringLiteral("s@example.test"), {QStringLiteral("r@example.test")}, message("x")));

    SmtpTestServer server({QStringLiteral("none"), {}, {}});
    // The same client object connects again after its failure; then the server goes away while the
    // connection is still open.
    ASSERT_TRUE(client.connect(settingsFor(server, Security::None)));
    server.stop();
    EXPECT_FALSE(client.send(QStringLiteral("s@example.test"), {QStringLiteral("r@example.test")}, message("x")));
    EXPECT_FALSE(client.errorText().isEmpty());
}

// A server that takes the connection and then says nothing.
TEST(SmtpClient, SilentServerTimesOut)
{
    QTcpServer silent;
    // The system completes the connection for a listening socket even though the test never
    // accepts it, so the client gets as far as waiting for the greeting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = silent.serverPort();
    s.security = Security::None;
    s.timeoutSeconds = 1;
    SmtpClient client;
    EXPECT_FALSE(client.connect(s));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("Timeout"), Qt::CaseInsensitive))
        << client.errorText().toStdString();
}

TEST(SmtpClient, HostNamesThatAreNoHostAreRefused)
{
    SmtpClient client;
    SmtpSettings s;
    // An empty name, one with a path and one with a user part.
    for (const char* host : {"", "evil.test/path", "user@evil.test"}) {
        s.host = QString::fromLatin1(host);
        EXPECT_FALSE(client.connect(s)) << host;
        EXPECT_FALSE(client.errorText().isEmpty());
    }
}

} // namespace
