#pragma once

#include "platform/mail/SmtpSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// An SMTP session through libcurl: connect (greeting, TLS, login), any
// number of sends over the same connection, close. A refused connection,
// TLS or login is an error; a message goes to all its recipients or to
// none (one refused recipient fails the send).
class SmtpClient {
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Each returns false with errorText() on failure.
    bool connect(const SmtpSettings& settings);
    bool send(const QString& sender, const QStringList& recipients, const QByteArray& message);
    void close();

    bool isConnected() const;
    // What went wrong, with the server's last answer when there was one;
    // never holds the password.
    QString errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
