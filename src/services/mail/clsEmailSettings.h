#pragma once

#include "platform/mail/SmtpSettings.h"

#include <QString>

// What the e-mail service reads from the settings store. The default
// implementation reads the user's and the machine's settings; tests give
// their own.
class IEmailSettings {
public:
    virtual ~IEmailSettings() = default;

    // Default value of "Software\Zq Zezaziv\Email Send Method" (current user).
    virtual QString sendMethodText() = 0;
    // The machine's default mail program: the default value of
    // "SOFTWARE\Clients\Mail", then that of its subkey of that name.
    virtual QString defaultMailProgram() = 0;
    // The SMTP server with its port, encryption and login (a server name
    // given through Email_SetSmtpConfig is used instead).
    virtual SmtpSettings smtpSettings() = 0;
    // The sender of mails sent by SMTP.
    virtual QString smtpFromAddress() = 0;
    // The desktop program that opens a message file for the user.
    virtual QString mailClientProgram() = 0;
    // The sibling program that reads a description file.
    virtual QString descriptionFileProgram() = 0;
    // Folder of the message files the service writes (drafts, outbox).
    virtual QString mailFolder() = 0;
};

// Settings from the settings store: the send method and the default mail
// program under their registry keys, the rest as values of the user's key
// "Software\Zq Zezaziv\Email" ("SMTP Server", "SMTP From", "SMTP Port",
// "SMTP Security" none|starttls|tls,
// "SMTP User", "SMTP Password", "SMTP CA File", "SMTP Timeout",
// "Mail Program", "MAPI Program", "Mail Folder"). The SMTP password is taken
// only from a store file that no one but its owner can read or write.
class clsEmailSettings : public IEmailSettings {
public:
    QString sendMethodText() override;
    QString defaultMailProgram() override;
    SmtpSettings smtpSettings() override;
    QString smtpFromAddress() override;
    QString mailClientProgram() override;
    QString descriptionFileProgram() override;
    QString mailFolder() override;
};
