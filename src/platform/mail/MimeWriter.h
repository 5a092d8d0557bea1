#pragma once

#include "platform/mail/MailMessage.h"

#include <QByteArray>
#include <QString>

// Writes a mail as an RFC 5322 message with MIME parts (UTF-8 text as
// quoted-printable, attachments in base64), lines ending in CR LF: the
// content of an .eml file and of an SMTP transfer.
namespace MimeWriter {

struct Options {
    // A message handed to a mail program keeps its blind copies; one sent
    // by SMTP does not show them.
    bool includeBcc = false;
};

// Throws LdxError when an attachment cannot be read.
QByteArray write(const MailMessage& message, const Options& options = {});

// The non-empty, trimmed recipients of a list separated by separator.
QStringList splitRecipients(const QString& list, QChar separator);

// The address part of "Name <user@host>" (or the trimmed text itself).
QString addressOf(const QString& recipient);

// Plain text as an HTML fragment: markup characters escaped, line breaks
// as <br>.
QString textToHtml(const QString& text);

} // namespace MimeWriter
