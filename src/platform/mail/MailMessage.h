#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One e-mail as the mail layer builds, writes and sends it.
struct MailAttachment {
    QString path; // file whose bytes are attached
    QString name; // file name shown in the mail
};

struct MailMessage {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString textBody; // plain text, any line breaks
    QString htmlBody; // HTML markup; empty for a plain-text mail
    QList<MailAttachment> attachments;
    // A draft is marked unsent, so a mail program opens it for editing.
    bool draft = false;
    QDateTime date; // empty: now
};
