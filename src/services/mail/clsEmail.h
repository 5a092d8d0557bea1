#pragma once

#include "services/mail/clsEmailTypes.h"

#include <QString>

#include <memory>

class IEmailSettings;
class clsEmailClient;
class clsEmailMapi;
class clsEmailSmtp;

// The library's e-mail service: single mails or batches (start, any number
// of sends, complete) through the chosen send method. Every member returns
// normally: failures are shown to the user, reflected in the Boolean result
// and written to the log. The caller's attachment is copied, never moved.
class clsEmail {
public:
    // Null settings: the user's and the machine's settings files.
    explicit clsEmail(std::shared_ptr<IEmailSettings> settings = {});
    ~clsEmail();
    clsEmail(const clsEmail&) = delete;
    clsEmail& operator=(const clsEmail&) = delete;

    // The instance of clients that make none of their own (made on first use).
    static clsEmail& Default();

    bool Email(const QString& Subject, const QString& MsgText, const QString& AttachName, const QString& AttachPath,
               const QString& LotusSuccessMessage = QString(), const QString& ToAddr = QString(),
               bool AutoSend = false, bool IncludeSignature = false);
    bool Email_Batch_Complete();
    bool Email_Batch_Send(const QString& Subject, const QString& MsgText, const QString& AttachName,
                          const QString& AttachPath, const QString& LotusSuccessMessage = QString(),
                          const QString& ToAddr = QString(), bool AutoSend = false, bool IncludeSignature = false);
    bool Email_Batch_Start();
    QString GetEmailLog() const { return mstrEmailLog; }
    void Email_SetSendMethod(int Method) { mlngSendMethod = Method; }
    void Email_SetSmtpConfig(const QString& Server, const QString& FromAddress);

    int SendMethod() const { return mlngSendMethod; }
    // Quiet: failures are not shown, only kept (LastFailure), for a caller
    // that tells the user once (the automatic mail of a document).
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // The reason of the last call's failure in a few words; empty after success.
    QString LastFailure() const { return m_lastFailure; }
    // Back ends, open for tests (wait limit, last files written).
    clsEmailMapi& mapi() { return *m_mapi; }
    clsEmailClient& mailClient() { return *m_client; }
    clsEmailSmtp& smtp() { return *m_smtp; }

private:
    // Shows the text unless quiet; Reason (or the text) becomes the last failure.
    void warn(const QString& text, const QString& reason = QString());

    std::shared_ptr<IEmailSettings> m_settings;
    std::unique_ptr<clsEmailSmtp> m_smtp;
    std::unique_ptr<clsEmailMapi> m_mapi;
    std::unique_ptr<clsEmailClient> m_client;
    int mlngSendMethod = ESM_Auto;
    QString mstrSmtpServer;
    QString mstrSmtpFromAddress;
    QString mstrStartLog;
    QString mstrEmailLog;
    bool m_quiet = false;
    QString m_lastFailure;
};
