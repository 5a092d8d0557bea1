/*
 * Gives the mail tests their outside partners by running Python scripts and openssl as child
 * processes. A test starts a server, reads its port, sends mail, and then looks at the numbered
 * files that the server leaves in its own temporary folder. Message files go through the parser
 * script and come back as JSON. The certificate pair is shared by the whole process, while each
 * server object owns its folder and child process.
 */
#include "MailTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

namespace mailtest {

namespace {

QString script(const char* name) { return QStringLiteral(LDX_MAIL_TEST_DIR "/") + QLatin1String(name); }

} // namespace

QJsonArray parseMail(const QStringList& files)
{
    QProcess p;
    p.start(QStringLiteral(LDX_SYSTEM_PYTHON3), QStringList{script("parse_mail.py")} + files);
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    // EXPECT records a failure but does not return, so output that is no JSON array reaches the
    // caller as an empty array.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QJsonDocument::fromJson(out).array();
}

QJsonObject parseOne(const QString& file)
{
    const QJsonArray a = parseMail({file});
    return a.isEmpty() ? QJsonObject() : a.first().toObject();
}

const Certificate& certificate()
{
    // Not under TMPDIR: tests point that at folders of their own.
    static QTemporaryDir dir(QStringLiteral("/tmp/ldx-mail-cert-XXXXXX"));
    // The initialiser runs openssl on the first call only; it uses dir, which must therefore be
    // declared before it.
    static Certificate c = [] {
        Certificate r{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), r.key, QStringLiteral("-out"), r.cert, QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return r;
    }();
    return c;
}

int closedPort()
{
    QTcpServer s;
    // Port 0 lets the system choose a free port, and the number must be read before close() resets
    // it.
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    s.close();
    return port;
}

SmtpTestServer::SmtpTestServer(const Options& o) : m_process(std::make_unique<QProcess>())
{
    QStringList args{script("smtp_server.py"), QStringLiteral("--maildir"), m_dir.path(), QStringLiteral("--tls"),
                     o.tls};
    if (o.tls != QLatin1String("none"))
        args << QStringLiteral("--cert") << certificate().cert << QStringLiteral("--key") << certificate().key;
    if (!o.auth.isEmpty())
        args << QStringLiteral("--auth") << o.auth;
    for (const QString& r : o.refuse)
        args << QStringLiteral("--refuse") << r;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(LDX_SYSTEM_PYTHON3), args);
    // The server says its port once it listens.
    while (m_process->state() != QProcess::NotRunning && !m_process->canReadLine())
        m_process->waitForReadyRead(30000);
    const QByteArray line = m_process->readLine().trimmed();
    EXPECT_TRUE(line.startsWith("PORT ")) << line.constData();
    // "PORT 2525" gives 2525; text without a number there gives 0.
    m_port = line.mid(5).toInt();
}

SmtpTestServer::~SmtpTestServer() { stop(); }

void SmtpTestServer::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    // End of input is the request to stop; a child still running after 10 seconds is killed. The
    // check above makes a second call, such as the destructor's, harmless.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

QStringList SmtpTestServer::messages() const
{
    QStringList r;
    // Counts up from 1.eml and ends at the first missing number.
    for (int i = 1; QFile::exists(m_dir.filePath(QString::number(i) + QStringLiteral(".eml"))); ++i)
        r << m_dir.filePath(QString::number(i) + QStringLiteral(".eml"));
    return r;
}

QJsonObject SmtpTestServer::envelope(int index) const
{
    // The index starts at 0 but the files at 1, so envelope(0) reads 1.json, which belongs to
    // messages()[0].
    QFile f(m_dir.filePath(QString::number(index + 1) + QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace mailtest
