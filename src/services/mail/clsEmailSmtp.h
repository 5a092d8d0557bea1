#pragma once

#include "services/mail/clsEmailTypes.h"
#include "platform/mail/SmtpClient.h"

class IEmailSettings;

// The SMTP send method: one connection from batch start to completion.
// Every message is first written to the outbox folder and removed from it
// once the server took it, so a failed send leaves the message file.
class clsEmailSmtp {
public:
    explicit clsEmailSmtp(IEmailSettings& settings);

    // Throws LdxError "Unable to connect to SMTP Server '…'." on failure.
    void ConnectSmtpServer(const QString& server);
    // Recipient texts separate addresses with "|". True when sent; throws
    // LdxError "Failed to send E-mail: '…'" otherwise.
    bool SendBySmtp(const QString& FromAddress, const QString& FromName, const QString& ToAddr,
                    const QString& ToName, const QString& Subject, const QString& Message,
                    const QString& AttachPath, EmailContentType ContentType, const QString& CcAddr,
                    const QString& BccAddr);
    void DisconnectSmtpServer();

    bool isConnected() const { return m_client.isConnected(); }
    // The message file of the last failed send (kept), else empty.
    QString keptMessageFile() const { return m_kept; }

private:
    IEmailSettings& m_settings;
    SmtpClient m_client;
    QString m_server;
    bool mblnSendFailed = false;
    QString mstrFailure;
    QString m_kept;
};
