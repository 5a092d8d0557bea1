#pragma once

#include <QString>

// Connection settings of an SMTP server.
struct SmtpSettings {
    enum class Security { None = 0, StartTls = 1, Implicit = 2 };

    QString host;
    int port = 0; // 0: 465 with implicit TLS, else 25
    Security security = Security::StartTls;
    QString user; // empty: no authentication
    QString password;
    QString caFile; // extra trusted certificates (PEM); empty: the system's
    int timeoutSeconds = 30; // to connect, and longest silence of the server
};
