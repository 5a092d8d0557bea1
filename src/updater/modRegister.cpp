/*
 * Carries out what an updated file needs beyond being copied: running installers, adding fonts and
 * tying an icon to a file extension, while the registration calls only log a note. Outside
 * programs go through runInstaller or runTool, which log the command, wait for its end and hand
 * back the exit code. A failed installer is raised as LdxError, whereas fonts and icons show a
 * warning box and return false. Added fonts and icon associations are noted in run.LeftBehind for
 * the roll-back's log.
 */
#include "updater/modRegister.h"

#include "updater/modAppPublic.h"
#include "updater/modRegFunctions.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <unistd.h>

namespace modRegister {

namespace {

using modAppPublic::ShowMessage;

// The log gets the full path; the status line gets only the file name.
void noRegistration(UpdaterRun& run, const QString& what, const QString& path)
{
    const QString text = QStringLiteral("%1 \"%2\": registration not needed on this system").arg(what, path);
    run.AppendLog(text);
    run.SetStatus(QStringLiteral("Registration not needed on this system: ") + modAppPublic::StripFolder(path));
}

// Code 3 with the suffix " (All users)" gives "Error code 3 (All users)". The caller of the
// installer routines sees this text as the error description.
[[noreturn]] void raiseExitCode(int32_t code, const QString& suffix, const QString& source)
{
    throw LdxError(LdxError::GeneralError, source, QStringLiteral("Error code %1%2").arg(code).arg(suffix));
}

// Runs "<update folder>/<file> <arguments>" from the installer text; true
// when it ended with exit code 0. The exit code stays 0 when it cannot be started.
bool runInstaller(UpdaterRun& run, const QString& installerText, const QString& logPrefix, int32_t& exitCode)
{
    // splitCommand keeps a double-quoted part together, so an installer whose name holds blanks
    // must be quoted in the text. The first word is the file, the rest are its arguments.
    QStringList words = QProcess::splitCommand(installerText);
    exitCode = 0;
    if (words.isEmpty())
        return false;
    // Folder and file name are joined as they stand, so this relies on UpdateFolder ending with
    // "/".
    const QString file = QDir::cleanPath(run.UpdateFolder + words.takeFirst());
    QString program = file;
    // A shell script that lacks the execute permission is handed to the shell instead: "setup.sh
    // -q" runs as "/bin/sh <folder>/setup.sh -q". The script path must go in front of its
    // arguments, hence the prepend.
    if (QFileInfo(file).isFile() && !QFileInfo(file).isExecutable() && file.endsWith(QStringLiteral(".sh"))) {
        words.prepend(file);
        program = QStringLiteral("/bin/sh");
    }
    run.AppendLog(logPrefix + program + (words.isEmpty() ? QString() : u' ' + words.join(u' ')));
    if (modAppPublic::RunAndWait(program, words, exitCode))
        return true;
    run.AppendLog(QStringLiteral("Installer \"%1\" failed, RC=%2").arg(program).arg(exitCode));
    return false;
}

bool runTool(UpdaterRun& run, const QString& tool, const QStringList& args, int32_t& exitCode)
{
    const QString program = ToolPath(tool);
    run.AppendLog(QStringLiteral("Run %1 %2").arg(program, args.join(u' ')));
    // Reset first, so that a tool that could not be started is reported with code 0 and not with a
    // value left from an earlier call.
    exitCode = 0;
    const bool ok = modAppPublic::RunAndWait(program, args, exitCode);
    if (!ok)
        run.AppendLog(QStringLiteral("%1 failed, RC=%2").arg(tool).arg(exitCode));
    return ok;
}

// The --mode value for the xdg tools: root installs for the whole system, other users for
// themselves. It follows the effective user id.
QString desktopMode() { return geteuid() == 0 ? QStringLiteral("system") : QStringLiteral("user"); }

// Writes the file unless it holds the text already; true when it changed.
bool writeIfChanged(const QString& path, const QByteArray& text, QString& error)
{
    // Reading first lets AssociateIcon tell a repeated run from a new one and skip the desktop
    // tools when nothing differs. A file that is missing or unreadable counts as changed.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the previous file whole. A short write counts as a failure too.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = out.errorString();
        throw LdxError(LdxError::GeneralError, QStringLiteral("AssociateIcon"), error);
    }
    return true;
}

} // namespace

QString ToolPath(const QString& name)
{
    // A configured path is used as it stands, without a test that it exists; a wrong one shows up
    // when the tool is run.
    const QString configured =
        modRegFunctions::ReadRegString(Registry::Root::LocalMachine, ToolsKey, name).trimmed();
    return configured.isEmpty() ? QStringLiteral("/usr/bin/") + name : configured;
}

void RegisterFile(UpdaterRun& run, int action, const QString& path, int fileType)
{
    Q_UNUSED(fileType);
    noRegistration(run, action == UnregisterAction ? QStringLiteral("Unregister standard file")
                                                   : QStringLiteral("Register standard file"),
                   path);
}

void RegisterDotNetFile(UpdaterRun& run, int action, const QString& path)
{
    noRegistration(run, action == UnregisterAction ? QStringLiteral("Unregister .NET file")
                                                   : QStringLiteral("Register .NET file"),
                   path);
}

void InstallComponentMsi(UpdaterRun& run, const QString& installerText)
{
    int32_t code = 0;
    // An installer that could not be started, or an empty installer text, also ends here, with
    // "Error code 0 (All users)".
    if (!runInstaller(run, installerText, QStringLiteral("Run installer package: "), code))
        raiseExitCode(code, QStringLiteral(" (All users)"), QStringLiteral("InstallComponentMsi"));
}

void InstallOther(UpdaterRun& run, const QString& installerText)
{
    int32_t code = 0;
    if (!runInstaller(run, installerText, QStringLiteral("Run installer: "), code))
        raiseExitCode(code, QString(), QStringLiteral("InstallOther"));
}

bool InstallFont(UpdaterRun& run, const QString& newFontPath, const QString& extension)
{
    using namespace modRegFunctions;
    // The base name comes from the new file and the extension from the caller: "/upd/Demo.x" with
    // "ttf" gives "Demo.ttf" in the font folder.
    const QString fontName = RemoveExtension(modAppPublic::StripFolder(newFontPath));
    const QString folder = GetSpecialFolder(FontsFolder);
    const QString target = folder + fontName + u'.' + extension;
    // The test goes by file name alone; a font that is already there is neither compared nor
    // overwritten, and the call counts as a success.
    if (modAppPublic::PathExists(target)) {
        run.AppendLog(QStringLiteral("Font \"%1\" is installed already").arg(target));
        return true;
    }
    if (!modAppPublic::FolderExists(folder, true) || !modAppPublic::CopyFileOverwrite(newFontPath, target)) {
        ShowMessage(QStringLiteral("Failed to install font.\n\nCopy to \"%1\" failed.").arg(target),
                    MessageRoutine::Exclamation);
        return false;
    }
    // Noted as soon as the copy is in place, so the font is listed even when the cache refresh
    // below fails.
    run.LeftBehind << QStringLiteral("font \"%1\" installed").arg(target);
    int32_t code = 0;
    if (!runTool(run, QStringLiteral("fc-cache"), {QStringLiteral("-f"), folder}, code)) {
        ShowMessage(QStringLiteral("Failed to install font.\n\nThe font cache could not be refreshed (%1, exit code %2).")
                        .arg(ToolPath(QStringLiteral("fc-cache")))
                        .arg(code),
                    MessageRoutine::Exclamation);
        return false;
    }
    return true;
}

bool AssociateIcon(UpdaterRun& run, const QString& extension, const QString& iconPath)
{
    // Blanks around the extension and leading dots are dropped, so "txt", ".txt" and " ..txt" mean
    // the same. Text of dots alone ends up empty and is refused.
    QString ext = extension.trimmed();
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty()) {
        ShowMessage(QStringLiteral("A file extension has not been specified for icon association."),
                    MessageRoutine::Exclamation);
        return false;
    }
    // Lower case is used for the type name and the file names, while the pattern keeps the given
    // case: "ABC" gives the type "application/x-zq-abc" and the pattern "*.ABC".
    const QString lower = ext.toLower();
    const QString program = run.ProgramName.toLower();
    const QString mimeType = QStringLiteral("application/x-zq-%1").arg(lower);
    // Both description files are written beside the icon. Their names hold program and extension,
    // so several programs or extensions can share a folder.
    const QString folder = modRegFunctions::FolderFromPath(iconPath);
    const QString mimeFile = folder + QStringLiteral("zq-%1-%2.xml").arg(program, lower);
    const QString desktopFile = folder + QStringLiteral("zq-%1-%2.desktop").arg(program, lower);
    // The values are escaped because a "&" or "<" in the program name or the icon path would break
    // the XML. They go in through a single arg() call, so a "%1" inside one of them is not taken
    // for a place marker.
    const QByteArray mimeXml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2 file</comment>\n"
                       "    <glob pattern=\"*.%3\"/>\n"
                       "    <icon name=\"%4\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mimeType, run.ProgramName.toHtmlEscaped(), ext.toHtmlEscaped(), iconPath.toHtmlEscaped())
            .toUtf8();
    QString exec = run.ProgramPath;
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled as well.
    exec.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    // "%f" passes through arg() untouched, as only "%" with a number is a place marker. In the
    // finished entry it stands for the file being opened.
    const QByteArray desktop = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" %f\n"
                                              "Icon=%3\nMimeType=%4;\nNoDisplay=true\n")
                                   .arg(run.ProgramName, exec, iconPath, mimeType)
                                   .toUtf8();
    QString error;
    bool changed = false;
    try {
        changed = writeIfChanged(mimeFile, mimeXml, error);
        // The write stands before "|| changed", so the second file is handled even when the first
        // has changed already; swapped, it would be skipped.
        changed = writeIfChanged(desktopFile, desktop, error) || changed;
    } catch (const LdxError& e) {
        ShowMessage(QStringLiteral("Failed to associate icon.\n\n%1").arg(e.description()), MessageRoutine::Exclamation);
        return false;
    }
    // Both files holding the right text means that an earlier run got through the tools, because a
    // failed one removes the desktop file.
    if (!changed) {
        run.AppendLog(QStringLiteral("Icon of \"%1\" files is set already").arg(ext));
        return true;
    }
    run.LeftBehind << QStringLiteral("icon association of \"%1\" with \"%2\"").arg(ext, iconPath);
    int32_t code = 0;
    const QString mode = desktopMode();
    // The order matters: the type and the desktop entry must be known before the entry is made the
    // default for the type. The chain stops at the first failure, so code belongs to the tool that
    // failed. The last call takes the entry's file name, not its path.
    const bool ok = runTool(run, QStringLiteral("xdg-mime"),
                            {QStringLiteral("install"), QStringLiteral("--mode"), mode, mimeFile}, code)
                    && runTool(run, QStringLiteral("xdg-desktop-menu"),
                               {QStringLiteral("install"), QStringLiteral("--mode"), mode,
                                QStringLiteral("--novendor"), desktopFile},
                               code)
                    && runTool(run, QStringLiteral("xdg-mime"),
                               {QStringLiteral("default"), QFileInfo(desktopFile).fileName(), mimeType}, code);
    if (!ok) {
        // Written again by the next run, which then retries the tools.
        QFile::remove(desktopFile);
        ShowMessage(QStringLiteral("Unable to associate icon.\n\nThe desktop tools did not register the file "
                                   "extension \"%1\" (exit code %2).")
                        .arg(ext)
                        .arg(code),
                    MessageRoutine::Exclamation);
        return false;
    }
    return true;
}

bool ConfigureOutlookAddin(UpdaterRun& run)
{
    run.AppendLog(QStringLiteral("Configure the mail add-in: registration not needed on this system"));
    return true;
}

} // namespace modRegister
