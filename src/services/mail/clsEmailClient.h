#pragma once

#include "services/mail/clsEmailTypes.h"

#include <QString>

class IEmailSettings;

// The desktop mail program in place of the automated mail programs: each
// mail is written as a message file (.eml, attachment included) into the
// drafts folder and opened in the user's mail program to finish and send.
// A mail to send at once goes by SMTP when a server is set, else it is
// opened like the others. Signatures are the mail program's business.
class clsEmailClient {
public:
    explicit clsEmailClient(IEmailSettings& settings);

    // True when the mail program can be found; else *error says why.
    bool Start(QString* error);

    // Outlook's rules (ESM_Outlook): sent automatically only with AutoSend
    // and a recipient, a failed send opens the draft. Lotus Notes' rules
    // (ESM_LotusNotes): otherwise saved, opened and LotusSuccessMessage
    // shown; a failed step still returns true. Throws LdxError for a
    // failure the caller must report.
    bool Send(EMAILSENDMETHODS role, const EmailRequest& mail, const QString& smtpServer,
              const QString& fromAddress, QString& log);

    // The message file of the last mail.
    QString lastMessageFile() const { return m_lastFile; }

private:
    void open(const QString& file);

    IEmailSettings& m_settings;
    QString m_lastFile;
};
