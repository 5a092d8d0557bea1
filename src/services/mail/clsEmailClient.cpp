/*
 * Turns an EmailRequest into a draft message file on disk, then either sends the mail by SMTP or
 * hands the file to the user's mail program. The file is written before anything else is tried, so
 * a later failure still leaves the mail on disk. The role decides what a failure does: for Lotus
 * Notes it is held back and thrown as the last step, for the other roles a failed SMTP send is
 * logged and the draft is opened instead. Settings are read through the shared IEmailSettings
 * reference, which must outlive this object.
 */
#include "services/mail/clsEmailClient.h"

#include "services/mail/clsEmailSettings.h"
#include "services/mail/clsEmailSmtp.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/mail/MailProgram.h"
#include "platform/mail/MimeWriter.h"
#include "platform/base/MessageText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>

clsEmailClient::clsEmailClient(IEmailSettings& settings) : m_settings(settings) {}

// Looks the program up without starting it. The error text is optional, so a caller may pass null.
bool clsEmailClient::Start(QString* error)
{
    const QString program = m_settings.mailClientProgram();
    if (MailProgram::exists(program))
        return true;
    if (error)
        *error = QStringLiteral("No mail program was found (\"%1\").").arg(program);
    return false;
}

// Turns a failed start into an LdxError, so that Send can hold it back for Lotus Notes and let it
// through for the other roles.
void clsEmailClient::open(const QString& file)
{
    QString error;
    if (!MailProgram::startDetached(m_settings.mailClientProgram(), {file}, &error))
        throw LdxError(LdxError::GeneralError, QString(), error);
}

bool clsEmailClient::Send(EMAILSENDMETHODS role, const EmailRequest& mail, const QString& smtpServer,
                          const QString& fromAddress, QString& log)
{
    const bool notes = role == ESM_LotusNotes;
    std::optional<LdxError> pending; // Lotus Notes' rules: go on, report at the end

    MailMessage m;
    m.fromAddress = fromAddress;
    m.subject = mail.Subject;
    m.textBody = mail.MsgText;
    m.draft = true;
    log += CrLf + QStringLiteral("Mail item created");
    log += CrLf + QStringLiteral("Subject '") + mail.Subject + QStringLiteral("' created");
    if (mail.IncludeSignature && !notes)
        log += CrLf + QStringLiteral("Include the signature");
    if (!mail.StagedPath.isEmpty()) {
        log += CrLf + QStringLiteral("Attach file");
        // The recipient sees the staged copy's own file name; AttachName is not used here.
        m.attachments << MailAttachment{mail.StagedPath, QFileInfo(mail.StagedPath).fileName()};
    }
    if (!mail.ToAddr.isEmpty()) {
        log += CrLf + QStringLiteral("Set To Address");
        // "a@x;b@y" becomes two entries, which are joined with "|" again for SendBySmtp below.
        m.to = MimeWriter::splitRecipients(mail.ToAddr, QLatin1Char(';'));
    }

    // Save: the draft's message file, the attachment's bytes inside it.
    log += CrLf + QStringLiteral("Save");
    const QString drafts = m_settings.mailFolder() + QStringLiteral("/Drafts");
    QDir().mkpath(drafts);
    QTemporaryFile f(drafts + QStringLiteral("/mail-XXXXXX.eml"));
    // With auto-removal on, the file would vanish when f goes out of scope, perhaps before the
    // mail program has read it.
    f.setAutoRemove(false);
    const QByteArray draft = MimeWriter::write(m, {.includeBcc = true});
    // A short write counts as a failure, and the flush brings out errors still hidden in the
    // buffer, so a truncated draft is never opened or sent.
    if (!f.open() || f.write(draft) != draft.size() || !f.flush())
        throw LdxError(LdxError::GeneralError, QString(),
                       QStringLiteral("The message file could not be written in \"%1\".").arg(drafts));
    m_lastFile = f.fileName();
    f.close();

    // AutoSend without a recipient falls through to the branches that open the draft.
    if (mail.AutoSend && !mail.ToAddr.isEmpty()) {
        log += CrLf + QStringLiteral("Auto Send");
        bool sent = false;
        try {
            // Thrown inside the try block so that a missing server takes the same path as a failed
            // send.
            if (smtpServer.isEmpty())
                throw LdxError(LdxError::GeneralError, QString(), QStringLiteral("No SMTP server is set."));
            // This connection serves one mail and ends with the block; it is separate from any
            // batch connection.
            clsEmailSmtp smtp(m_settings);
            smtp.ConnectSmtpServer(smtpServer);
            sent = smtp.SendBySmtp(fromAddress, QString(), m.to.join(QLatin1Char('|')), QString(), mail.Subject,
                                   mail.MsgText, mail.StagedPath, ectPlainText, QString(), QString());
        } catch (const LdxError& e) {
            if (notes)
                pending = e;
            else
                log += CrLf + e.description();
        }
        if (sent) {
            // m_lastFile keeps the path although the file is now gone.
            QFile::remove(m_lastFile);
        } else if (!notes) {
            log += CrLf + QStringLiteral("Error sending so display draft");
            log += CrLf + QStringLiteral("Display");
            // An exception from this open is not caught here and reaches the caller.
            open(m_lastFile);
        }
    } else if (notes) {
        try {
            open(m_lastFile);
        } catch (const LdxError& e) {
            pending = e;
        }
        // Shown even when opening the draft has just failed; the error follows afterwards.
        if (!mail.LotusSuccessMessage.isEmpty())
            MessageRoutine::show({mail.LotusSuccessMessage, MessageRoutine::OKOnly | MessageRoutine::Information,
                                  EmailTitle()});
    } else {
        log += CrLf + QStringLiteral("Display");
        open(m_lastFile);
    }
    // The draft file is still on disk at this point, so the caller's error report does not mean
    // that the mail is lost.
    if (pending)
        throw *pending;
    return true;
}
