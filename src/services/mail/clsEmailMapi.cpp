/*
 * Hands a mail to a separate program through a temporary file of tagged lines. DescriptionFile
 * builds the content, and Send writes it, starts the program and waits a limited time. Send
 * records the first failure instead of leaving at once, so that the file is closed and the log
 * completed before the exception is thrown. It also owns the attachment's staging folder until the
 * program has started, then passes the removal on.
 */
#include "services/mail/clsEmailMapi.h"

#include "services/mail/clsEmailSettings.h"
#include "platform/base/LdxError.h"
#include "platform/mail/MailProgram.h"
#include "platform/base/MessageText.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <optional>

namespace {

// The conversion to QByteArray is what runs the encoder, so hasError() means something only after
// it. One character that cannot be encoded sends the whole text through Latin-1, which also loses
// characters such as the euro sign that Windows-1252 does have.
QByteArray ansi(const QString& text)
{
    QStringEncoder enc("windows-1252");
    if (!enc.isValid())
        return text.toLatin1();
    QByteArray b = enc.encode(text);
    return enc.hasError() ? text.toLatin1() : b;
}

} // namespace

clsEmailMapi::clsEmailMapi(IEmailSettings& settings) : m_settings(settings) {}

// Empty fields produce no line at all. Recipients get one line each: "a@x;b@y" gives "<AddrTo>a@x"
// and "<AddrTo>b@y".
QByteArray clsEmailMapi::DescriptionFile(const EmailRequest& mail)
{
    QString t;
    if (!mail.ToAddr.isEmpty())
        for (const QString& r : mail.ToAddr.split(QLatin1Char(';')))
            t += QStringLiteral("<AddrTo>") + r + CrLf;
    if (!mail.Subject.isEmpty())
        t += QStringLiteral("<Subject>") + mail.Subject + CrLf;
    // Each line needs its own tag, blank ones included: "Hi", an empty line and "Bye" give
    // "<Message>Hi", "<Message>" and "<Message>Bye". Only CR LF splits; a lone LF stays inside its
    // line.
    if (!mail.MsgText.isEmpty())
        for (const QString& line : mail.MsgText.split(CrLf))
            t += QStringLiteral("<Message>") + line + CrLf;
    if (!mail.StagedPath.isEmpty())
        t += QStringLiteral("<Attachment>") + QDir::toNativeSeparators(mail.StagedPath) + QStringLiteral("<Name>") +
             mail.AttachName + CrLf;
    if (mail.AutoSend)
        t += QStringLiteral("<AutoSend>True") + CrLf;
    return ansi(t);
}

bool clsEmailMapi::Send(const EmailRequest& mail, std::unique_ptr<QTemporaryDir> staging, QString& log)
{
    std::optional<LdxError> pending;
    // Keeps the first failure only, since later ones tend to follow from it.
    auto fail = [&](const QString& description) {
        if (!pending)
            pending.emplace(LdxError::GeneralError, QString(), description);
    };

    log += CrLf + QStringLiteral("Use MAPI");
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ffXXXXXX.tmp"));
    file.setAutoRemove(false); // the file stays after use
    if (file.open()) {
        m_lastFile = file.fileName();
        log += CrLf + QStringLiteral("MAPI Description file opened:- ") + m_lastFile;
        const QByteArray content = DescriptionFile(mail);
        if (file.write(content) != content.size() || !file.flush())
            fail(QStringLiteral("The description file could not be written: ") + file.errorString());
        file.close();
        log += CrLf + QStringLiteral("MAPI Description file Closed");
    } else {
        fail(QStringLiteral("The description file could not be created: ") + file.errorString());
    }

    const QString program = m_settings.descriptionFileProgram();
    const QStringList arguments{m_lastFile};
    log += CrLf + QStringLiteral("MAPI:- Start Zq MAPI Email from:-") + program + QLatin1Char(' ') + m_lastFile;
    bool started = false;
    // After a failed write the program is not started, so it never gets an incomplete file. The
    // staging folder then goes with its unique_ptr.
    if (!pending) {
        QString error;
        if (MailProgram* run = MailProgram::start(program, arguments, &error)) {
            started = true;
            if (staging) {
                // The program may read the attachment after the wait.
                staging->setAutoRemove(false);
                // Removal passes from the QTemporaryDir to the running program's watcher. Without
                // the line above, the folder would be deleted as soon as the staging object is
                // destroyed.
                run->removeWhenEnded(staging->path());
            }
            // The outcome of the wait is not looked at: a true result means that the program was
            // started, not that the mail was sent.
            run->waitForExit(waitMilliseconds);
        } else {
            fail(error);
        }
    }
    if (pending)
        throw *pending;
    return started;
}
