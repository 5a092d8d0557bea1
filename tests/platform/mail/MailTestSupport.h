#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <memory>
#include <string>

// Helpers of the mail tests: a loopback SMTP server (Debian's aiosmtpd),
// a throw-away TLS certificate, and Python's email package as the parser
// that message files must satisfy.
namespace mailtest {

// Names a parameterised case after its "label" member.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

// Parses message files; one object per file (see parse_mail.py).
QJsonArray parseMail(const QStringList& files);
QJsonObject parseOne(const QString& file);

// A self-signed certificate for 127.0.0.1, made once per test program.
struct Certificate {
    QString cert;
    QString key;
};
const Certificate& certificate();

// A loopback port where nothing listens.
int closedPort();

class SmtpTestServer {
public:
    struct Options {
        QString tls = QStringLiteral("none"); // none | starttls | implicit
        QString auth;                         // "user:password"
        QStringList refuse;                   // recipients answered 550
    };
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();

    int port() const { return m_port; }
    // Accepted messages in arrival order.
    QStringList messages() const;
    QJsonObject envelope(int index) const;
    void stop();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

} // namespace mailtest
