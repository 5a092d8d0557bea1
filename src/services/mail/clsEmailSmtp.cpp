/*
 * Sends mails over one SMTP connection, with a copy on disk as a safety net. ConnectSmtpServer has
 * to come first; SendBySmtp may then be called repeatedly, and DisconnectSmtpServer ends the
 * session. Each send builds the message, stores it in the outbox, passes the same bytes to the
 * server and deletes the file only on success. Failures leave as LdxError, with the client's error
 * text in the description.
 */
#include "services/mail/clsEmailSmtp.h"

#include "services/mail/clsEmailSettings.h"
#include "platform/base/LdxError.h"
#include "platform/mail/MimeWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// "|" separates recipients, and ";" as well (the automatic invoice mail joins
// the customer's and the buyer's addresses with it).
QStringList splitList(const QString& text)
{
    QStringList all;
    // Splits at "|" first and each piece at ";" afterwards, keeping the order: "a@x|b@y;c@z" gives
    // a@x, b@y, c@z.
    for (const QString& part : MimeWriter::splitRecipients(text, QLatin1Char('|')))
        all << MimeWriter::splitRecipients(part, QLatin1Char(';'));
    return all;
}

// Writes the message into the outbox folder; the file stays until removed.
QString keepInOutbox(const QString& mailFolder, const QByteArray& message)
{
    const QString outbox = mailFolder + QStringLiteral("/Outbox");
    // The result is not checked because a missing folder makes the open below fail, which is
    // reported.
    QDir().mkpath(outbox);
    QTemporaryFile f(outbox + QStringLiteral("/mail-XXXXXX.eml"));
    f.setAutoRemove(false);
    // A partly written copy would be useless after a failed send, so a short write or failed flush
    // stops the mail before it goes out.
    if (!f.open() || f.write(message) != message.size() || !f.flush())
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("The message file could not be written in \"%1\".").arg(outbox));
    return f.fileName();
}

} // namespace

clsEmailSmtp::clsEmailSmtp(IEmailSettings& settings) : m_settings(settings) {}

// Only the host comes from the caller; port, encryption, login and timeout are still those of the
// settings.
void clsEmailSmtp::ConnectSmtpServer(const QString& server)
{
    m_server = server;
    SmtpSettings s = m_settings.smtpSettings();
    s.host = server;
    if (!m_client.connect(s))
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("Unable to connect to SMTP Server '") + server + QStringLiteral("'.") +
                           QStringLiteral("\r\n") + m_client.errorText());
}

bool clsEmailSmtp::SendBySmtp(const QString& FromAddress, const QString& FromName, const QString& ToAddr,
                              const QString& ToName, const QString& Subject, const QString& Message,
                              const QString& AttachPath, EmailContentType ContentType, const QString& CcAddr,
                              const QString& BccAddr)
{
    MailMessage m;
    m.fromAddress = FromAddress;
    m.fromName = FromName;
    m.to = splitList(ToAddr);
    // A display name fits only a single recipient: "Ann" with "a@x" gives "Ann <a@x>". With
    // several recipients or none, the name is ignored.
    if (!ToName.isEmpty() && m.to.size() == 1)
        m.to[0] = ToName + QStringLiteral(" <") + MimeWriter::addressOf(m.to[0]) + QLatin1Char('>');
    m.cc = splitList(CcAddr);
    m.bcc = splitList(BccAddr);
    m.subject = Subject;
    // An HTML mail carries the plain text too, for readers that do not show HTML.
    if (ContentType == ectHTML) {
        m.textBody = Message;
        m.htmlBody = MimeWriter::textToHtml(Message);
    } else {
        m.textBody = Message;
    }
    if (!AttachPath.isEmpty())
        m.attachments << MailAttachment{AttachPath, QFileInfo(AttachPath).fileName()};

    // Cleared before anything can throw, so that keptMessageFile never names the file of an
    // earlier mail after a new failure.
    m_kept.clear();
    const QByteArray bytes = MimeWriter::write(m);
    // Must come before the send: if the copy cannot be written, the exception leaves here and
    // nothing has reached the server.
    const QString file = keepInOutbox(m_settings.mailFolder(), bytes);

    mblnSendFailed = false;
    mstrFailure.clear();
    // The server needs one list of all recipients, whichever header they belong to.
    if (!m_client.send(FromAddress, m.to + m.cc + m.bcc, bytes)) {
        mblnSendFailed = true;
        mstrFailure = m_client.errorText();
    }
    if (mblnSendFailed) {
        m_kept = file;
        QString text = mstrFailure;
        // Drops one trailing line break so that the closing quote follows the text directly: "550
        // denied" plus CR LF is shown as '550 denied'.
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("Failed to send E-mail: '") + text + QStringLiteral("'") +
                           QStringLiteral("\r\nThe message has been kept in \"") + QDir::toNativeSeparators(file) +
                           QStringLiteral("\"."));
    }
    // Reached only after a successful send, as the failure branch throws.
    QFile::remove(file);
    return true;
}

// SendBySmtp leaves the connection open, so whoever connected has to call this when the last mail
// is done.
void clsEmailSmtp::DisconnectSmtpServer() { m_client.close(); }
