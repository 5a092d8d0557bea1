/*
 * Sends single e-mails or batches by SMTP, MAPI or a mail program and gathers the log and the
 * errors. A batch runs in the order Email_Batch_Start, Email_Batch_Send for each mail,
 * Email_Batch_Complete; Email does all three for one mail. The start settles mlngSendMethod, which
 * the other two go by, and stores a log that the log of each send begins with. Attachments are
 * first copied to a temporary folder under the name the mail shows. Errors raised as LdxError
 * while connecting, sending or disconnecting are caught and reported through warn, which keeps the
 * first reason of a batch.
 */
#include "services/mail/clsEmail.h"

#include "services/mail/clsEmailClient.h"
#include "services/mail/clsEmailMapi.h"
#include "services/mail/clsEmailSettings.h"
#include "services/mail/clsEmailSmtp.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/mail/MailProgram.h"
#include "platform/base/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

QString num(const LdxError& e) { return QString::number(e.number()); }

// A plain copy into the fresh staging folder: nothing stands there to be
// kept safe, so no synced temporary file as QFile::copy writes.
bool stageCopy(const QString& from, const QString& to)
{
    QFile in(from), out(to);
    // NewOnly makes the open fail when the target already exists, so no file is overwritten.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    char buffer[64 * 1024];
    qint64 n = 0;
    // The loop leaves n at 0 at the end of the file, at -1 after a read error and above 0 after a
    // short write, so a value other than 0 means an incomplete copy. An empty file ends the loop
    // at once and gives an empty copy.
    while ((n = in.read(buffer, sizeof buffer)) > 0)
        if (out.write(buffer, n) != n)
            break;
    // Closing writes the bytes still buffered, so the error state is read after it. A partial copy
    // is removed.
    out.close();
    if (n != 0 || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    return true;
}

} // namespace

// Without settings from the caller the standard ones are used. The three senders are built from
// *m_settings, so m_settings has to stay declared before them: members are initialised in the
// order of their declaration, not of this list.
clsEmail::clsEmail(std::shared_ptr<IEmailSettings> settings)
    : m_settings(settings ? std::move(settings) : std::make_shared<clsEmailSettings>())
    , m_smtp(std::make_unique<clsEmailSmtp>(*m_settings))
    , m_mapi(std::make_unique<clsEmailMapi>(*m_settings))
    , m_client(std::make_unique<clsEmailClient>(*m_settings))
{
}

clsEmail::~clsEmail() = default;

// One instance for the whole program, created on the first call. Its send method and SMTP settings
// carry over from one user of it to the next.
clsEmail& clsEmail::Default()
{
    static clsEmail instance;
    return instance;
}

// The reason is recorded in quiet mode too; only the message box is left out. Email_Batch_Start
// clears m_lastFailure, so it belongs to one batch.
void clsEmail::warn(const QString& text, const QString& reason)
{
    // The first reason is the one that says why: later texts only follow from it.
    if (m_lastFailure.isEmpty())
        m_lastFailure = reason.isEmpty() ? text : reason;
    if (!m_quiet)
        MessageRoutine::show({text, MessageRoutine::OKOnly | MessageRoutine::Exclamation, EmailTitle()});
}

// An empty server makes an SMTP start read both values from the settings, so a sender address
// given without a server is replaced.
void clsEmail::Email_SetSmtpConfig(const QString& Server, const QString& FromAddress)
{
    mstrSmtpServer = Server;
    mstrSmtpFromAddress = FromAddress;
}

bool clsEmail::Email(const QString& Subject, const QString& MsgText, const QString& AttachName,
                     const QString& AttachPath, const QString& LotusSuccessMessage, const QString& ToAddr,
                     bool AutoSend, bool IncludeSignature)
{
    bool result = false;
    if (Email_Batch_Start())
        result = Email_Batch_Send(Subject, MsgText, AttachName, AttachPath, LotusSuccessMessage, ToAddr, AutoSend,
                                  IncludeSignature);
    // Called after a failed start as well, and stored first, so that a false send result cannot
    // cut the call short.
    const bool completed = Email_Batch_Complete();
    return completed && result;
}

// Settles the method and tries to start it. A number in the settings replaces ESM_Auto; a text
// that is no number leaves it. The choice stays in mlngSendMethod, so later batches on this object
// do not read that setting again once it is settled.
bool clsEmail::Email_Batch_Start()
{
    QString log = QStringLiteral("Email_Batch_Start");
    bool ok = false;
    m_lastFailure.clear();

    if (mlngSendMethod == ESM_Auto) {
        bool isNumber = false;
        const int m = m_settings->sendMethodText().trimmed().toInt(&isNumber);
        if (isNumber)
            mlngSendMethod = m;
    }
    // Taken after the settings are read, so a method named there counts as chosen on purpose, just
    // like one set by the caller.
    const bool automatic = mlngSendMethod == ESM_Auto;

    if (mlngSendMethod == ESM_SMTP) {
        // The installation's server and sender, unless the caller gave them.
        if (mstrSmtpServer.isEmpty())
            Email_SetSmtpConfig(m_settings->smtpSettings().host, m_settings->smtpFromAddress());
        try {
            // A failed connection is final for this start: the method stays ESM_SMTP, so none of
            // the blocks below tries another way.
            m_smtp->ConnectSmtpServer(mstrSmtpServer);
            ok = true;
        } catch (const LdxError& e) {
            warn(QStringLiteral("Error '") + num(e) +
                     QStringLiteral("' occurred when attempting to use SMTP to send e-mail.") + CrLf + CrLf +
                     e.description(),
                 e.description());
        }
    }

    if (mlngSendMethod == ESM_Auto || mlngSendMethod == ESM_MAPI) {
        if (m_settings->defaultMailProgram().compare(QLatin1String("Affixa"), Qt::CaseInsensitive) == 0) {
            mlngSendMethod = ESM_MAPI;
            ok = true;
        } else if (!automatic) {
            // A method chosen on purpose starts when its program is there.
            const QString program = m_settings->descriptionFileProgram();
            // Only ESM_MAPI gets here, since the automatic choice is excluded. If the program is
            // missing the start fails, with no change to another method.
            ok = MailProgram::exists(program);
            if (!ok)
                warn(QStringLiteral("Unable to create e-mail.") + CrLf + CrLf +
                         QStringLiteral("The mail program \"%1\" was not found.").arg(program),
                     QStringLiteral("The mail program \"%1\" was not found.").arg(program));
        }
    }

    // No Lotus Notes here: the automatic choice passes on to the mail program.
    if (mlngSendMethod == ESM_LotusNotes) {
        QString error;
        ok = m_client->Start(&error);
        if (!ok)
            warn(QStringLiteral("Error '") + QString::number(LdxError::GeneralError) +
                     QStringLiteral("' occurred when attempting to use Lotus Notes to send e-mail.") + CrLf + CrLf +
                     error,
                 error);
    }

    if (mlngSendMethod != ESM_SMTP)
        log += CrLf + QStringLiteral("Begin Outlook Email");

    // Runs when chosen directly, or from ESM_Auto when nothing above has started. Success is
    // written back to mlngSendMethod, so Email_Batch_Send has a definite method and the next batch
    // goes straight to it.
    if ((mlngSendMethod == ESM_Auto && !ok) || mlngSendMethod == ESM_Outlook) {
        QString error;
        if (m_client->Start(&error)) {
            mlngSendMethod = ESM_Outlook;
            ok = true;
            log += CrLf + QStringLiteral("Mail program: ") + m_settings->mailClientProgram();
        } else {
            ok = false;
            warn(QStringLiteral("Outlook failed, error ") + QString::number(LdxError::GeneralError) + CrLf + error, error);
        }
    }

    mstrStartLog = log;
    // After a failed automatic start the method is still ESM_Auto, so the next batch goes through
    // the selection again. This is a second message; m_lastFailure keeps the reason recorded
    // before it.
    if (mlngSendMethod == ESM_Auto && !ok)
        warn(QStringLiteral("Failed to initialise either Lotus Notes or Microsoft Outlook."));
    return ok;
}

// Needs a successful Email_Batch_Start, which settles the method and opens the SMTP connection. An
// error is held in pending until the log is complete and is then reported in one place; a failed
// attachment copy goes the same way and skips the sending.
bool clsEmail::Email_Batch_Send(const QString& Subject, const QString& MsgText, const QString& AttachName,
                                const QString& AttachPath, const QString& LotusSuccessMessage,
                                const QString& ToAddr, bool AutoSend, bool IncludeSignature)
{
    bool result = false;
    std::optional<LdxError> pending;
    QString log = mstrStartLog + CrLf + QStringLiteral("Email_Batch_Send");

    EmailRequest mail;
    mail.Subject = Subject;
    // The single blank reaches only the mail program: SMTP is given MsgText itself, and the MAPI
    // case puts the original text back.
    mail.MsgText = MsgText.isEmpty() ? QStringLiteral(" ") : MsgText;
    mail.AttachName = AttachName;
    mail.LotusSuccessMessage = LotusSuccessMessage;
    mail.ToAddr = ToAddr;
    mail.AutoSend = AutoSend;
    mail.IncludeSignature = IncludeSignature;

    // Staging: a copy named as the mail shows it, in a folder of its own.
    // The caller's file is never moved or changed.
    std::unique_ptr<QTemporaryDir> staging;
    // A copy is made only when both path and name are given; otherwise StagedPath stays empty.
    if (!AttachPath.isEmpty() && !AttachName.isEmpty()) {
        staging = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ffXXXXXX"));
        // Only the name's last part: the name cannot lead out of the folder.
        QString name = QFileInfo(QString(AttachName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        // A name ending in a slash, such as "Reports/", has an empty last part, so the source
        // file's own name is used.
        if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            name = QFileInfo(AttachPath).fileName();
        // If the temporary folder could not be created, StagedPath stays empty and the next test
        // turns that into the same error as a failed copy.
        if (staging->isValid())
            mail.StagedPath = staging->filePath(name);
        if (mail.StagedPath.isEmpty() || !stageCopy(AttachPath, mail.StagedPath))
            pending.emplace(LdxError::GeneralError, QString(),
                            QStringLiteral("The attachment \"%1\" could not be copied for the e-mail.")
                                .arg(QDir::toNativeSeparators(AttachPath)));
    }

    // A mail without the attachment it should carry is not made.
    if (!pending) try {
        switch (mlngSendMethod) {
        case ESM_SMTP:
            result = m_smtp->SendBySmtp(mstrSmtpFromAddress, QString(), ToAddr, QString(), Subject, MsgText,
                                        mail.StagedPath, ectPlainText, QString(), QString());
            break;
        case ESM_MAPI:
            mail.MsgText = MsgText;
            // The folder passes to the MAPI sender, which then decides how long the copy lives;
            // the reset below finds nothing to delete. For the other methods the folder is still
            // owned here and goes when the sending call has returned.
            result = m_mapi->Send(mail, std::move(staging), log);
            break;
        case ESM_LotusNotes:
        case ESM_Outlook:
            result = m_client->Send(EMAILSENDMETHODS(mlngSendMethod), mail, mstrSmtpServer, mstrSmtpFromAddress,
                                    log);
            break;
        default:
            break;
        }
    } catch (const LdxError& e) {
        pending = e;
        if (mlngSendMethod == ESM_LotusNotes)
            result = true;
    }

    mstrEmailLog = log;
    if (pending) {
        // The error text goes in front of the log and warn shows both together, while the short
        // description is offered as the reason.
        mstrEmailLog = QStringLiteral("Error '") + num(*pending) + QStringLiteral("' occurred while creating a mail item.") +
                       CrLf + CrLf + pending->description() + CrLf + CrLf + log;
        warn(mstrEmailLog, pending->description());
    }
    // The staged copy goes with its folder (unless a program still reads it).
    staging.reset();
    return result;
}

// Only SMTP has a connection to close; for the other methods this returns true at once. A failed
// disconnect makes the result false, and so that of Email, even when the mail itself was sent.
bool clsEmail::Email_Batch_Complete()
{
    QString errors;
    if (mlngSendMethod == ESM_SMTP) {
        try {
            m_smtp->DisconnectSmtpServer();
        } catch (const LdxError& e) {
            errors += CrLf + QStringLiteral("E-mail 0 of 0: ") + e.description();
        }
    }
    bool ok = true;
    if (!errors.isEmpty()) {
        const QString text = QStringLiteral("One or more errors occurred while sending e-mails.  Check your Drafts "
                                            "folder for any e-mails which failed to send.") +
                             CrLf + errors;
        warn(text);
        // Appended, so the log of the last send is kept in front of the closing error.
        mstrEmailLog += text;
        ok = false;
    }
    return ok;
}
