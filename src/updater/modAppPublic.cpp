/*
 * Gives the updater its message box and its file, folder, version and process helpers. The
 * functions keep no state of their own. Version queries all go through GetFileVersion to the
 * manifest beside the file, and both copy functions share copyThroughTemporary, which differs for
 * them only in whether an existing target may be replaced. Some helpers process window events
 * while they wait, so callers must expect other handlers to run meanwhile.
 */
#include "updater/modAppPublic.h"

#include "updater/clsVersionManifest.h"
#include "updater/modLanguage.h"

#include "platform/dialogs/MessageRoutine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace modAppPublic {

// Prompt is extended in place, so the caller's string keeps the error text afterwards, and showing
// it again with an error would append a second one. A non-const QString variable selects this
// overload; constants and temporaries go to the copying one.
int ShowMessage(QString& Prompt, int Style, const QString& Title, int32_t ErrNumber, const QString& ErrText)
{
    QString title = Title;
    if (title.trimmed().isEmpty())
        title = modLanguage::LookupLanguageText(QStringLiteral("LitAppNameLong"), QStringLiteral("ZqUpdate"));
    // The sum is formed in 64 bits so that a large error number plus the text length cannot
    // overflow.
    if (int64_t(ErrNumber) + ErrText.trimmed().size() > 0) {
        Prompt += QStringLiteral("\n\n");
        if (ErrNumber > 0) {
            Prompt += QStringLiteral("Error '%1'").arg(ErrNumber);
            if (!ErrText.trimmed().isEmpty())
                Prompt += QStringLiteral(" : ");
        }
        Prompt += ErrText;
    }
    return MessageRoutine::show({Prompt, Style, title, nullptr});
}

int ShowMessage(const QString& Prompt, int Style, const QString& Title, int32_t ErrNumber, const QString& ErrText)
{
    // The copy must be non-const to select the overload above; passing Prompt itself would call
    // this function again without end.
    QString p = Prompt;
    return ShowMessage(p, Style, Title, ErrNumber, ErrText);
}

bool PathExists(const QString& Path)
{
    // exists() follows links and is false for a dangling one. The second test still reports the
    // name as taken, which CopyFileNew relies on.
    const QFileInfo fi(Path);
    return fi.exists() || fi.isSymLink();
}

bool FolderExists(const QString& Path, bool Create)
{
    if (PathExists(Path))
        return true;
    if (!Create)
        return false;
    // Levels end before each "/" after the first character, the whole path last.
    QStringList levels;
    // "/opt/zq/bin" yields "/opt", "/opt/zq" and then the whole path. Repeated slashes add no
    // extra level, and a path ending in "/" is complete without the last step.
    for (qsizetype i = 1; i < Path.size(); ++i)
        if (Path[i] == u'/' && Path[i - 1] != u'/')
            levels << Path.left(i);
    if (!Path.endsWith(u'/'))
        levels << Path;
    // Searches from the deepest level upwards for one that exists and starts creating just below
    // it. With only "/opt" present, first becomes 1; with none present it stays 0.
    qsizetype first = 0;
    for (qsizetype i = levels.size() - 1; i >= 0; --i)
        if (PathExists(levels[i])) {
            first = i + 1;
            break;
        }
    for (qsizetype i = first; i < levels.size(); ++i) {
        const QByteArray level = QFile::encodeName(levels[i]);
        // EEXIST is accepted because another process may have created the level since the search.
        // The process's umask reduces the mode 0777.
        if (::mkdir(level.constData(), 0777) != 0 && errno != EEXIST) {
            // Saved at once, since the calls that build and show the message may change errno.
            const int err = errno;
            ShowMessage(QStringLiteral("Unable to open the folder:\n") + Path, MessageRoutine::Exclamation,
                        QString(), err, QStringLiteral("%1: %2").arg(levels[i], QString::fromLocal8Bit(std::strerror(err))));
            return false;
        }
    }
    return true;
}

QString StripFolder(const QString& Path)
{
    const qsizetype i = Path.lastIndexOf(u'/');
    return i < 0 ? Path : Path.mid(i + 1);
}

QString GetExtension(const QString& Path)
{
    const qsizetype i = Path.lastIndexOf(u'.');
    return i < 0 ? QString() : Path.mid(i + 1);
}

std::optional<FileVersion> GetFileVersion(const QString& Path)
{
    return VersionManifest::versionOf(Path);
}

bool GetFileVersionParts(const QString& Path, QString& Major, QString& Minor, QString& Build, QString& Revision)
{
    const auto v = GetFileVersion(Path);
    if (!v)
        return false;
    legacyVersionParts(*v, Major, Minor, Build, Revision);
    return true;
}

int64_t GetFileVersionNumber(const QString& Path)
{
    const auto v = GetFileVersion(Path);
    return v ? legacyVersionNumber(*v) : 0;
}

// Waits in a local event loop, so the process object lives on this stack until the child has
// ended. The child shares this process's standard input, output and error.
bool RunAndWait(const QString& Program, const QStringList& Arguments, int32_t& ExitCode, bool Minimised)
{
    Q_UNUSED(Minimised);
    if (!QDir::isAbsolutePath(Program))
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start never sends finished, so this error must end the loop. After
    // other errors, such as a crash, finished still follows.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(Program, Arguments);
    // The start can fail inside start() itself. The quit sent then has no effect on a loop that is
    // not yet running, so entering the loop would wait forever.
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return false;
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.error() == QProcess::FailedToStart)
        return false;
    // A crashed program has no usable exit code; it is reported as -1 and so counts as a failure.
    ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ExitCode == 0;
}

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Fills a temporary file completely and only then gives it the target's name, so a failed read or
// write leaves the target as it was. On every failure the temporary is deleted when tmp goes out
// of scope.
bool copyThroughTemporary(const QString& Source, const QString& Target, bool replace, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(Source, in.errorString()));
    const QFileInfo target(Target);
    // The temporary lies in the target's own folder because neither a rename nor a hard link can
    // cross file systems.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return fail(QStringLiteral("%1: %2").arg(target.absolutePath(), tmp.errorString()));
    char buf[65536];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return fail(QStringLiteral("%1: %2").arg(Source, in.errorString()));
        if (n == 0)
            break;
        if (tmp.write(buf, n) != n)
            return fail(QStringLiteral("%1: %2").arg(Target, tmp.errorString()));
    }
    // The rename works on the file's name, so data still buffered here would be missing from the
    // target; a full disk may also show only now.
    if (!tmp.flush())
        return fail(QStringLiteral("%1: %2").arg(Target, tmp.errorString()));
    // QTemporaryFile creates its file for the owner alone, so the source's permissions, such as
    // the executable bit, must be carried over.
    tmp.setPermissions(in.permissions());
    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QByteArray to = QFile::encodeName(Target);
    int rc;
    if (replace) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        // A plain rename would silently replace a target created after CopyFileNew's check; with
        // this flag the call fails instead.
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) {
            // File systems without the flag: a new hard link fails on an existing target too.
            rc = ::link(from.constData(), to.constData());
        }
    }
    if (rc != 0)
        return fail(QStringLiteral("%1: %2").arg(Target, errnoText()));
    // The temporary name is gone after a rename; after a hard link the
    // temporary's own removal leaves the target.
    return true;
}

} // namespace

bool CopyFileOverwrite(const QString& Source, const QString& Target)
{
    // The result is ignored: when there is no target yet, nothing needs changing and the copy goes
    // ahead.
    QFile::setPermissions(Target, QFile::permissions(Target) | QFileDevice::WriteOwner);
    return copyThroughTemporary(Source, Target, true, nullptr);
}

bool CopyFileNew(const QString& Source, const QString& Target, QString* Error)
{
    // This early test saves the copying and gives a plain message. The decision that counts is
    // made by the rename or link at the end.
    if (PathExists(Target)) {
        if (Error)
            *Error = QStringLiteral("%1: File exists").arg(Target);
        return false;
    }
    return copyThroughTemporary(Source, Target, false, Error);
}

void DoEvents() { QCoreApplication::processEvents(); }

} // namespace modAppPublic
