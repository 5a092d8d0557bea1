/*
 * Replaces a program's files as one unit: RunUpdate reads and compares the versions, has
 * OkToUpdate test that everything can be replaced, then applies the entries one by one. An
 * existing file is moved aside to a ".bak" before the new one is copied, and the entry's
 * BackupPath records that move. On the first failure rollBack uses BackupPath to put the old files
 * back; after a full pass the backups are deleted. What cannot be undone is collected in
 * run.LeftBehind and only logged. The Record and Read functions keep the times of updates and
 * attempts in the current user's settings.
 */
#include "updater/modUpdate.h"

#include "updater/modAppPublic.h"
#include "updater/modRegFunctions.h"
#include "updater/modRegister.h"
#include "updater/modVersionList.h"

#include "updater/clsVersionManifest.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/registry/ProgramLock.h"
#include "platform/registry/Registry.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace modUpdate {

namespace {

using namespace modVersionList;
using modAppPublic::PathExists;
using modAppPublic::ShowMessage;
using modAppPublic::StripFolder;

// The text is 19 characters long (10 for the date, a blank, 8 for the time), the length that the
// force rule described in modMain.h expects. It is local time without a zone.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString dq(const QString& s) { return u'"' + s + u'"'; }

bool isRegisteredKind(int fileType)
{
    // Assemblies are left out because they go through RegisterDotNetFile; callers that mean both
    // kinds test for KindAssembly as well.
    return fileType == KindRegistered || fileType == KindRegisteredSoft || fileType == KindAddIn;
}

// Unregisters or registers the file of a registered kind; other kinds need nothing.
void registerOld(UpdaterRun& run, const UpdateEntry& e, int action)
{
    // Also used for the new file once it has been copied, since it works on whatever lies at
    // DestinationPath.
    if (isRegisteredKind(e.FileType))
        modRegister::RegisterFile(run, action, e.DestinationPath, e.FileType);
    else if (e.FileType == KindAssembly)
        modRegister::RegisterDotNetFile(run, action, e.DestinationPath);
}

void makeWritable(const QString& path)
{
    // Adds the owner's write permission and keeps the others. The result is not tested; where it
    // matters, the open that follows reports the failure.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

bool moveFile(const QString& from, const QString& to, QString* error = nullptr)
{
    // rename replaces an existing target in one step but cannot cross file systems. Backups lie in
    // the folder of the file itself, so the two paths normally share one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Why the program file cannot be replaced now; empty when it can.
QString programBusy(const QString& programPath)
{
    // A program that is not there yet cannot be busy. The test must come before the open below,
    // because ReadWrite would create the file.
    if (!QFile::exists(programPath))
        return {};
    const QString held = ProgramLock::heldBy(programPath);
    if (!held.isEmpty())
        return held;
    makeWritable(programPath);
    QFile f(programPath);
    // Opening for writing is the test itself: Linux refuses it for an executable that is running.
    // ReadWrite leaves the content alone, where WriteOnly would empty the file.
    if (!f.open(QIODevice::ReadWrite))
        return f.errorString();
    return {};
}

void realWait(QElapsedTimer& clock, int untilMs)
{
    // The limit counts from the start of the clock, not from this call, so time spent between
    // tries is taken off: with untilMs 1500 and 1100 ms gone, it waits 400 ms.
    const qint64 left = untilMs - clock.elapsed();
    if (left <= 0)
        return;
    // A local event loop instead of a sleep keeps windows and timers alive during the wait.
    QEventLoop loop;
    QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
    loop.exec();
}

// The failure path: one message, then every moved-aside file put back.
void rollBack(UpdaterRun& run, const QString& pendingError)
{
    QString prompt = QStringLiteral("An error occurred while updating %1.").arg(run.ProgramName);
    if (!run.StepText.isEmpty())
        prompt += QStringLiteral("\n\nFailed to ") + run.StepText;
    if (!pendingError.isEmpty())
        prompt += QStringLiteral("\n\n") + pendingError;
    // The box comes before the restoring, which starts when ShowMessage returns.
    ShowMessage(prompt, MessageRoutine::Critical);

    run.SetStatus(QStringLiteral("Rolling back update..."));
    for (UpdateEntry& e : run.Entries) {
        // No backup means no old file was moved: the entry was not reached, had no earlier file,
        // or was an installer or a font. New files of this sort stay where they are and are listed
        // from LeftBehind below.
        if (e.BackupPath.isEmpty())
            continue;
        // Unregisters the new file while it is still in place. A failure is ignored, as it must
        // not keep the old file from coming back.
        try {
            registerOld(run, e, modRegister::UnregisterAction);
        } catch (const LdxError&) {
        }
        // The rename replaces the new file in one step, so a failure leaves
        // one of the two in place, never neither.
        QString why;
        if (!moveFile(e.BackupPath, e.DestinationPath, &why)) {
            run.AppendLog(QStringLiteral("Roll-back: could not move %1 back to %2 (%3)")
                              .arg(dq(e.BackupPath), dq(e.DestinationPath), why));
            continue;
        }
        try {
            // applyEntry cleared or replaced the version recorded for this path, so the old one
            // has to return together with the file.
            VersionManifest::setVersion(e.DestinationPath, e.DestinationVersion);
            registerOld(run, e, modRegister::RegisterAction);
        } catch (const LdxError& err) {
            // The file itself is back by now, so an error here is only logged and the other
            // entries still get their turn.
            run.AppendLog(QStringLiteral("Roll-back: ") + err.description());
        }
        run.AppendLog(QStringLiteral("Restored ") + dq(e.DestinationPath));
    }
    for (const QString& item : run.LeftBehind)
        run.AppendLog(QStringLiteral("Not rolled back: ") + item);
    run.Entries.clear();
}

// Applies one entry; false for a failed move or copy (no error description).
bool applyEntry(UpdaterRun& run, UpdateEntry& e)
{
    const QString name = StripFolder(e.DestinationPath);
    // Types 1 and 2 are installers, with UpdatePath holding the command text. They report failure
    // by raising, not by returning false, so the error box gets the exit code.
    if (e.UpdateType == 1 || e.UpdateType == 2) {
        run.LogStep((e.UpdateType == 1 ? QStringLiteral("Install ZqComponent ") : QStringLiteral("Install Other "))
                    + e.UpdatePath);
        // Noted before the start, so that an installer that fails halfway is listed among the
        // things not rolled back.
        run.LeftBehind << QStringLiteral("installer \"%1\" ran").arg(e.UpdatePath);
        if (e.UpdateType == 1)
            modRegister::InstallComponentMsi(run, e.UpdatePath);
        else
            modRegister::InstallOther(run, e.UpdatePath);
        return true;
    }
    if (e.FileType == KindFont) {
        run.LogStep(QStringLiteral("Register Font ") + dq(e.DestinationPath));
        run.SetStatus(QStringLiteral("Registering Font %1...").arg(name));
        // The result is not used: InstallFont shows its own warning, and a font that fails does
        // not roll back the rest of the update. AssociateIcon below is treated the same way.
        modRegister::InstallFont(run, run.NewFilePath(e), modAppPublic::GetExtension(e.DestinationPath));
        return true;
    }
    if (!PathExists(e.DestinationPath)) {
        // The result is not tested here; without the folder, the copy further down fails and
        // reports it.
        modAppPublic::FolderExists(modRegFunctions::FolderFromPath(e.DestinationPath), true);
    } else {
        const QString line = QStringLiteral("Backup existing %1...").arg(name);
        run.SetStatus(line);
        run.AppendLog(line);
        if (isRegisteredKind(e.FileType) || e.FileType == KindAssembly) {
            run.LogStep(QStringLiteral("unregister ") + dq(e.DestinationPath));
            // Failing to unregister the old file does not stop the update.
            try {
                registerOld(run, e, modRegister::UnregisterAction);
            } catch (const LdxError&) {
            }
        }
        // Set before the move and cleared again if the move fails, because rollBack takes a filled
        // BackupPath as a file waiting to be put back.
        e.BackupPath = e.DestinationPath + QStringLiteral(".bak");
        run.LogStep(QStringLiteral("delete ") + dq(e.BackupPath));
        if (PathExists(e.BackupPath)) {
            makeWritable(e.BackupPath);
            QFile::remove(e.BackupPath);
        }
        const QString move = QStringLiteral("move %1 to %2").arg(dq(e.DestinationPath), dq(e.BackupPath));
        run.LogStep(move);
        QString why;
        if (!moveFile(e.DestinationPath, e.BackupPath, &why)) {
            // The old file is still in place: nothing to restore for this entry.
            e.BackupPath.clear();
            if (isRegisteredKind(e.FileType) || e.FileType == KindAssembly) {
                // Logged as a step of its own because the registration may raise; the text then
                // still tells which move led there.
                run.LogStep((e.FileType == KindAssembly ? QStringLiteral("reregister original .NET ")
                                                        : QStringLiteral("reregister original "))
                            + dq(e.DestinationPath) + QStringLiteral(" (failed to ") + move + u')');
                registerOld(run, e, modRegister::RegisterAction);
            }
            // The move is logged again so that it, and not the reregistering, is the last step
            // when false is returned.
            run.LogStep(move);
            run.AppendLog(QStringLiteral("move failed: ") + why);
            return false;
        }
        // No version stays recorded for the path while its file is away; the new one is set after
        // the copy has succeeded.
        VersionManifest::setVersion(e.DestinationPath, std::nullopt);
    }
    // Mode 3 removes a file: moving it aside was the whole work. The backup lasts until RunUpdate
    // has applied every entry, so a later failure can still bring the file back.
    if (e.Mode == 3) {
        if (e.DestinationPath.endsWith(QStringLiteral("ocx"))) {
            // The companion file differs in its last three letters: "grid.ocx" leads to
            // "grid.oca". It is deleted without a backup, hence the note in LeftBehind.
            const QString oca = e.DestinationPath.left(e.DestinationPath.size() - 3) + QStringLiteral("oca");
            if (QFile::remove(oca))
                run.LeftBehind << QStringLiteral("deleted ") + dq(oca);
        }
        return true;
    }
    run.SetStatus(QStringLiteral("Updating %1...").arg(name));
    run.LogStep(QStringLiteral("copy %1 to %2").arg(dq(e.UpdatePath), dq(e.DestinationPath)));
    QString why;
    if (!modAppPublic::CopyFileNew(run.NewFilePath(e), e.DestinationPath, &why)) {
        run.AppendLog(QStringLiteral("copy failed: ") + why);
        return false;
    }
    // With no earlier file there is nothing for rollBack to move back, so the new file would stay
    // after a failure and is listed for the log.
    if (e.BackupPath.isEmpty()) {
        run.LeftBehind << QStringLiteral("new file ") + dq(e.DestinationPath);
    }
    // The version is taken from the file in the update folder and recorded for the destination
    // path.
    VersionManifest::setVersion(e.DestinationPath, modAppPublic::GetFileVersion(run.NewFilePath(e)));
    switch (e.FileType) {
    case KindRegistered:
    case KindAddIn:
    case KindRegisteredSoft:
    case KindAssembly:
        run.LogStep((e.FileType == KindAssembly ? QStringLiteral("register .NET new ")
                                                : QStringLiteral("register new "))
                    + dq(e.DestinationPath));
        registerOld(run, e, modRegister::RegisterAction);
        if (e.FileType == KindAddIn)
            modRegister::ConfigureOutlookAddin(run);
        break;
    case KindIcon:
        run.LogStep(QStringLiteral("associate icon file %1 with %2").arg(dq(e.DestinationPath), dq(e.Extension)));
        modRegister::AssociateIcon(run, e.Extension, e.DestinationPath);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

bool RunUpdate(UpdaterRun& run)
{
    bool read = false;
    try {
        // An error while reading counts the same as a false result: nothing has been touched yet,
        // so the run just ends with a log line.
        read = ReadVersionFile(run, modRegFunctions::AddTrailingSlash(run.UpdateFolder) + run.ProgramName
                                        + QStringLiteral(".version"));
    } catch (const LdxError&) {
    }
    if (!read) {
        run.AppendLog(QStringLiteral("Failed to read version file."));
        return false;
    }
    if (!CompareFileVersions(run)) {
        run.AppendLog(QStringLiteral("CompareFileVersions failed."));
        return false;
    }
    if (!OkToUpdate(run)) {
        run.AppendLog(QStringLiteral("OkToUpdate=False."));
        return false;
    }
    if (run.DebugMode)
        ShowMessage(QStringLiteral("OkToUpdate checks complete."), MessageRoutine::Information);

    // Clears what the checks may have left, so that the failure box cannot name a step from before
    // the first entry.
    run.StepText.clear();
    for (UpdateEntry& e : run.Entries) {
        run.AppendLog(QStringLiteral("Update=%1, %2").arg(e.Update ? QStringLiteral("True") : QStringLiteral("False"),
                                                          e.DestinationPath));
        // Entries of mode 3 are applied even when they are not marked for update.
        if (!e.Update && e.Mode != 3)
            continue;
        bool ok = false;
        QString error;
        // Failures come in two forms: false for a failed move or copy, whose reason is in the log,
        // and an exception, whose text goes into the box. Either way the loop stops and the
        // entries after this one are not applied.
        try {
            ok = applyEntry(run, e);
        } catch (const LdxError& err) {
            error = err.description();
        } catch (const std::exception& err) {
            error = QString::fromLocal8Bit(err.what());
        }
        if (!ok) {
            rollBack(run, error);
            return false;
        }
    }

    run.SetStatus(QStringLiteral("Removing backup files..."));
    run.AppendLog(QStringLiteral("Removing backup files..."));
    // From here on there is no way back, as the old files go. A backup that cannot be deleted is
    // only logged; the next update of that file deletes it before making a new one.
    for (UpdateEntry& e : run.Entries) {
        if (e.BackupPath.isEmpty())
            continue;
        makeWritable(e.BackupPath);
        if (!QFile::remove(e.BackupPath))
            run.AppendLog(QStringLiteral("Could not delete ") + dq(e.BackupPath));
    }
    if (run.ProgramVersionText) {
        // The files are already in place, so a failed record is logged and the update still counts
        // as done.
        if (!RecordUpdatedAt(StripFolder(run.ProgramPath), *run.ProgramVersionText))
            run.AppendLog(QStringLiteral("Could not write the update record to ")
                          + Registry::storePath(Registry::Root::CurrentUser));
    }
    run.SetStatus(QStringLiteral("Update complete."));
    run.AppendLog(QStringLiteral("Update complete."));
    return true;
}

// Works from cheap to slow and changes no file content: the files of the update first, then the
// program itself, then the other files to be replaced. The first problem shows one box and ends
// the check.
bool OkToUpdate(UpdaterRun& run)
{
    const QString base = run.ProgramName;
    const QString unable = QStringLiteral("Unable to update %1.\n\n").arg(base);
    for (const UpdateEntry& e : run.Entries) {
        // Installers and removals bring no file whose presence and version could be compared.
        if (e.UpdateType != 0 || e.Mode == 3)
            continue;
        const QString fresh = run.NewFilePath(e);
        if (!PathExists(fresh)) {
            ShowMessage(unable + QStringLiteral("The \"%1\" file is missing from the update.").arg(e.UpdatePath),
                        MessageRoutine::Exclamation);
            return false;
        }
        // A forced run accepts any version for mode 2, but the file must still exist, which is why
        // this comes after the test above.
        if (e.Mode == 2 && run.ForceUpdate)
            continue;
        // Stays false when reading the version raises, so an unreadable file is refused and shown
        // as "Actual: 0".
        bool equal = false;
        QString actual = QStringLiteral("0");
        try {
            const auto v = modAppPublic::GetFileVersion(fresh);
            equal = e.UpdateVersion.compareTo(v) == 0;
            // The actual version is written in the same form as the expected one, dotted or as a
            // legacy number, so the two can be compared in the box.
            if (v)
                actual = e.UpdateVersion.fourPart ? v->toString() : QString::number(legacyVersionNumber(*v));
        } catch (const LdxError&) {
        }
        if (!equal) {
            ShowMessage(unable
                            + QStringLiteral("The \"%1\" file included in the update is not the correct version.\n"
                                             "(Expected: %2   Actual: %3)")
                                  .arg(e.UpdatePath, e.UpdateVersion.display(), actual),
                        MessageRoutine::Exclamation);
            return false;
        }
    }

    QElapsedTimer clock;
    clock.start();
    QString busy;
    // Eleven tries: one at once, then at 500, 1000 and so on up to 5000 ms after the start, which
    // gives a closing program about five seconds. The times are fixed points, not pauses, so slow
    // tests do not add up.
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (attempt > 0) {
            // A caller that sets WaitUntil takes over the waiting and gets the same time points.
            if (run.WaitUntil)
                run.WaitUntil(attempt * 500);
            else
                realWait(clock, attempt * 500);
        }
        busy = programBusy(run.ProgramPath);
        if (busy.isEmpty())
            break;
    }
    if (!busy.isEmpty()) {
        ShowMessage(unable
                        + QStringLiteral("%1 could not be opened for exclusive write access. Is it still running? (%2).\n\n%3")
                              .arg(StripFolder(run.ProgramPath), busy, run.ProgramPath),
                    MessageRoutine::Critical);
        return false;
    }

    const QString programFile = StripFolder(run.ProgramPath);
    for (const UpdateEntry& e : run.Entries) {
        // The program file was tested by programBusy above; it is recognised by its name, without
        // regard to case.
        if (e.UpdateType != 0 || StripFolder(e.DestinationPath).compare(programFile, Qt::CaseInsensitive) == 0)
            continue;
        // Only files that will be replaced matter. Fonts are left out because InstallFont writes
        // to the font folder and not to DestinationPath.
        if (!(e.Update || run.ForceUpdate) || e.FileType == KindFont || !PathExists(e.DestinationPath))
            continue;
        makeWritable(e.DestinationPath);
        QFile f(e.DestinationPath);
        if (!f.open(QIODevice::ReadWrite)) {
            QString text = QStringLiteral("Unable to open a file %1 needs to update.\n\n").arg(base);
            if (e.FileType == KindAddIn)
                text += QStringLiteral("Try closing Outlook if it is open.\n\n");
            text += e.DestinationPath + u'\n' + f.errorString();
            // The text must be complete before this line: e refers to an element of Entries and is
            // gone after the clear. For the same reason the loop must be left here.
            run.Entries.clear();
            ShowMessage(text, MessageRoutine::Exclamation);
            return false;
        }
    }
    return true;
}

bool RecordUpdatedAt(const QString& fileName, const QString& versionText)
{
    using Registry::Root;
    const QString now = QDateTime::currentDateTime().toString(TimeFormat);
    // The time is written first, and the version only if that worked, so a false result can still
    // leave a new time behind.
    return Registry::setValue(Root::CurrentUser, UpdateKey, fileName + QStringLiteral(" - Updated At"), now)
           && Registry::setValue(Root::CurrentUser, UpdateKey, fileName + QStringLiteral(" - Updated To"), versionText);
}

QString ReadUpdatedAt(const QString& fileName)
{
    return modRegFunctions::ReadRegString(Registry::Root::CurrentUser, UpdateKey,
                                          fileName + QStringLiteral(" - Updated At"));
}

bool RecordUpdateAttempt(const QString& fileName)
{
    // Kept under its own value name, so an attempt does not overwrite the time of the last
    // finished update.
    return Registry::setValue(Registry::Root::CurrentUser, UpdateKey, fileName + QStringLiteral(" - Update Attempted At"),
                              QDateTime::currentDateTime().toString(TimeFormat));
}

QString ReadUpdateAttempt(const QString& fileName)
{
    return modRegFunctions::ReadRegString(Registry::Root::CurrentUser, UpdateKey,
                                          fileName + QStringLiteral(" - Update Attempted At"));
}

} // namespace modUpdate
