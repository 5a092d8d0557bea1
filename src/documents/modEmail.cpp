/*
 * Hands documents to the e-mail service and looks after those that could not be delivered.
 * SendEmail lets failures be shown to the user, while PrepareEmail silences the service and
 * returns the reason as text, which the caller can pass to KeepUnsentDocument together with the
 * file. KeepUnsentDocument moves the file out of its present place through KeepDocument and tells
 * the user the new path in a single message. KeepDocument itself shows nothing and raises
 * LdxError, so it also serves callers with messages of their own.
 */
#include "documents/modEmail.h"

#include "core/modAppPublic.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/mail/clsEmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace modEmail {

bool SendEmail(const QString& Subject, const QString& Body, const QString& AttachmentName,
               const QString& AttachmentPath, const QString& Prompt, const QString& SendTo, bool AutoSend)
{
    const QString text = Body.isEmpty() ? QStringLiteral(" ") : Body;
    try {
        return clsEmail::Default().Email(Subject, text, AttachmentName, AttachmentPath, Prompt, SendTo, AutoSend);
    } catch (const std::exception& e) {
        // The service reports its own failures; anything else is said here.
        const QString description = dynamic_cast<const LdxError*>(&e)
                                        ? static_cast<const LdxError&>(e).description()
                                        : QString::fromLocal8Bit(e.what());
        MessageRoutine::show({QStringLiteral("Failed to create a mail item.\r\n\r\n") + description,
                              MessageRoutine::OKOnly | MessageRoutine::Exclamation, EmailTitle()});
        return false;
    } catch (...) {
        // Something thrown that is no std::exception carries no text to add, so the bare sentence
        // has to do.
        MessageRoutine::show({QStringLiteral("Failed to create a mail item."),
                              MessageRoutine::OKOnly | MessageRoutine::Exclamation, EmailTitle()});
        return false;
    }
}

bool PrepareEmail(const QString& Subject, const QString& Body, const QString& AttachmentName,
                  const QString& AttachmentPath, const QString& SendTo, QString& Failure)
{
    clsEmail& service = clsEmail::Default();
    // The destructor ends the quiet mode on every way out, errors included; without it a later
    // SendEmail on the same service would fail without a word.
    struct Quiet {
        clsEmail& s;
        ~Quiet() { s.setQuiet(false); }
    } quiet{service};
    service.setQuiet(true);
    Failure.clear();
    try {
        if (service.Email(Subject, Body.isEmpty() ? QStringLiteral(" ") : Body, AttachmentName, AttachmentPath, QString(),
                          SendTo, false))
            return true;
        // A plain false carries no reason, so it is fetched from the service; the handlers below
        // take it from the error instead.
        Failure = service.LastFailure();
    } catch (const LdxError& e) {
        Failure = e.description();
    } catch (const std::exception& e) {
        Failure = QString::fromLocal8Bit(e.what());
    }
    // A caller may rely on a reason after false: an empty one would make KeepUnsentDocument choose
    // its message without a reason.
    if (Failure.isEmpty())
        Failure = QStringLiteral("Failed to create a mail item.");
    modTrace::Trace(QStringLiteral("E-mail not prepared: ") + Failure);
    return false;
}

QString KeepDocument(const QString& Path, const QString& Folder)
{
    const QString source = QStringLiteral("KeepDocument");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           + QStringLiteral("/QLA-LDX/") + Folder;
    if (!QDir().mkpath(folder))
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to create the folder %1").arg(folder));
    // Only the last dot parts name and suffix: "Invoice 12.a.pdf" gives the base "Invoice 12.a"
    // and the suffix ".pdf". A name without a suffix gets no trailing dot.
    const QFileInfo info(Path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The plain name is tried first, then numbers from 2 on: with "Invoice.pdf" and "Invoice
    // (2).pdf" taken, the loop stops at "Invoice (3).pdf".
    QString target = folder + QLatin1Char('/') + info.fileName();
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QStringLiteral("/%1 (%2)%3").arg(base).arg(n).arg(suffix);
    // Qt copies and removes where the folders lie on different file systems.
    QFile file(Path);
    // QFile::rename does not overwrite, so a file that appears under the target name after the
    // loop makes the move fail and the error is raised.
    if (!file.rename(target))
        throw LdxError(LdxError::GeneralError, source,
                       QStringLiteral("Unable to move %1 to %2: %3").arg(Path, folder, file.errorString()));
    modTrace::Trace(QStringLiteral("Document kept as ") + target);
    return target;
}

void KeepUnsentDocument(const QString& Path, const QString& Reason)
{
    // With no reason to put into the text, the overload with the general message takes over,
    // including its test for the file.
    if (Reason.isEmpty()) {
        KeepUnsentDocument(Path);
        return;
    }
    if (!QFile::exists(Path))
        return;
    // The move comes first, since the message names the path it returns. An LdxError raised here
    // passes to the caller and no message is shown.
    const QString kept = KeepDocument(Path, UnsentDocuments());
    modAppPublic::ShowMessage(lgs(QStringLiteral("MsgMailNotPrepared"), QStringLiteral("The e-mail could not be prepared: %1"),
                                  tsNone, Reason)
                                  + QStringLiteral("\r\n\r\n")
                                  + lgs(QStringLiteral("MsgDocumentKeptAs"), QStringLiteral("The document has been kept as %1"),
                                        tsNone, kept),
                              MessageRoutine::Exclamation);
}

void KeepUnsentDocument(const QString& Path)
{
    if (!QFile::exists(Path))
        return;
    const QString kept = KeepDocument(Path, UnsentDocuments());
    modAppPublic::ShowMessage(lgs(QStringLiteral("MsgDocumentKept"),
                                  QStringLiteral("The document could not be passed to the mail program. It has been kept as %1"),
                                  tsNone, kept),
                              MessageRoutine::Exclamation);
}

} // namespace modEmail
