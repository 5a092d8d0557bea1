/*
 * Runs one update from the command line to the exit code. ParseStart turns the command line, or
 * the configuration file when no program is named, into options; UpdateMain copies them into the
 * run record, has the window shown, runs the update and restarts the program. Errors thrown on the
 * way are collected and reported at a single place, after which the window is closed and the log
 * written. The run record is shared by all these steps and carries the log text.
 */
#include "updater/modMain.h"

#include "updater/modAppPublic.h"
#include "updater/modRegFunctions.h"
#include "updater/modUpdate.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QTextStream>

namespace modMain {

namespace {

using modRegFunctions::AddTrailingSlash;

[[noreturn]] void raise(const QString& source, const QString& description)
{
    throw LdxError(LdxError::GeneralError, source, description);
}

// Tries three places in order: the component's registry key, the App Paths key of the file, and
// the program files folder. The first key that exists decides. Its Path value is joined as it was
// read, with no slash added here, and the resulting file is not checked for existence.
QString componentsPath(const QString& productKey, const QString& fileName)
{
    using Registry::Root;
    const QString key = QStringLiteral("SOFTWARE\\Zq Zezaziv\\Components\\") + productKey;
    if (Registry::keyExists(Root::LocalMachine, key))
        return modRegFunctions::ReadRegString(Root::LocalMachine, key, QStringLiteral("Path"))
               + AddTrailingSlash(productKey) + fileName;
    const QString appPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + fileName;
    if (Registry::keyExists(Root::LocalMachine, appPaths))
        return modRegFunctions::ReadRegString(Root::LocalMachine, appPaths, QStringLiteral("Path")) + fileName;
    return modRegFunctions::GetSpecialFolder(modRegFunctions::ProgramFilesFolder) + QStringLiteral("Zq Zezaziv/")
           + AddTrailingSlash(productKey) + fileName;
}

// The option is searched as plain text anywhere in the line and in either case, so "/NoRun" counts
// as well.
bool hasOption(const QString& text, const char* option)
{
    return text.contains(QLatin1String(option), Qt::CaseInsensitive);
}

} // namespace

// The argument after "/prog" is quoted even without spaces because ParseStart searches for /prog
// followed by a space and a quote. The arguments /prog, /opt/a and /norun become: /prog "/opt/a"
// /norun.
QString CommandLineFromArguments(const QStringList& arguments)
{
    QStringList parts;
    bool afterProg = false;
    for (const QString& a : arguments) {
        const bool quote = afterProg || a.isEmpty() || a.contains(u' ') || a.contains(u'"');
        parts << (quote ? u'"' + a + u'"' : a);
        afterProg = a == QStringLiteral("/prog");
    }
    return parts.join(u' ');
}

// Cuts at the first dot, not the last: "/opt/zq/app.1.exe" gives "app".
QString ProgramBaseName(const QString& programPath)
{
    const QString file = modAppPublic::StripFolder(programPath);
    const qsizetype dot = file.indexOf(u'.');
    return dot < 0 ? file : file.left(dot);
}

StartOptions ParseStart(const QString& commandLine, const QString& updateFolder)
{
    StartOptions o;
    const qsizetype prog = commandLine.indexOf(QStringLiteral("/prog \""));
    if (prog >= 0) {
        // The opening quote is the seventh character of the searched text, hence 6. In /prog
        // "/opt/a" /norun the quotes stand at 6 and 13, and the six characters between them are
        // the path.
        const qsizetype open = prog + 6;
        const qsizetype close = commandLine.indexOf(u'"', open + 1);
        if (close < 0)
            raise(QStringLiteral("UpdateMain"), QStringLiteral("The program path after /prog has no closing double quote."));
        o.ProgramPath = commandLine.mid(open + 1, close - open - 1);
        // Starts at the opening quote, so everything after the path is handed to the restarted
        // program too.
        o.RestartCommand = commandLine.mid(open);
        o.OptionsText = commandLine;
    } else {
        // Without /prog the first three lines of the configuration file supply the product key,
        // the program's file name and the options. Further lines are not read.
        const QString cfgPath = AddTrailingSlash(updateFolder) + QStringLiteral("ZqUpdate.cfg");
        QFile cfg(cfgPath);
        if (!cfg.open(QIODevice::ReadOnly | QIODevice::Text))
            raise(QStringLiteral("UpdateMain"), QStringLiteral("%1: %2").arg(cfgPath, cfg.errorString()));
        QTextStream in(&cfg);
        QStringList lines;
        while (lines.size() < 3 && !in.atEnd())
            lines << in.readLine();
        if (lines.size() < 3)
            raise(QStringLiteral("UpdateMain"), QStringLiteral("%1: the file has fewer than three lines.").arg(cfgPath));
        o.ProgramPath = componentsPath(lines[0], lines[1]);
        o.RestartCommand = u'"' + o.ProgramPath + u'"';
        o.OptionsText = lines[2] + commandLine;
    }
    const qsizetype lang = o.OptionsText.indexOf(QStringLiteral("/language "), 0, Qt::CaseInsensitive);
    // "/language " has ten characters, and just the one digit after them is read: "/language 3"
    // gives 3. Anything else there leaves the default language.
    if (lang >= 0 && lang + 10 < o.OptionsText.size()) {
        const QChar c = o.OptionsText[lang + 10];
        if (c >= u'0' && c <= u'9')
            o.LanguageNo = c.unicode() - u'0';
    }
    o.NoRun = hasOption(o.OptionsText, "/norun");
    o.ForceUpdate = hasOption(o.OptionsText, "/force");
    // Debug mode is taken from the command line alone; the options line of the configuration file
    // cannot switch it on.
    o.DebugMode = hasOption(commandLine, "/debug");
    if (modAppPublic::StripFolder(o.ProgramPath).isEmpty())
        raise(QStringLiteral("UpdateMain"), QStringLiteral("No program file is named."));
    return o;
}

// The stamp of the last attempt takes precedence over that of the last update. No stamp at all
// means not recent, while one that cannot be read counts as recent.
bool RecentlyUpdated(const QString& programPath, const QDateTime& now)
{
    const QString file = modAppPublic::StripFolder(programPath);
    QString value = modUpdate::ReadUpdateAttempt(file);
    if (value.isEmpty())
        value = modUpdate::ReadUpdatedAt(file);
    if (value.isEmpty())
        return false;
    // The fixed positions below fit a text like "2024-01-31 10:00:00", 19 characters long. The
    // separators themselves are not checked.
    if (value.size() != 19)
        return true;
    bool ok[6];
    const int year = value.mid(0, 4).toInt(&ok[0]);
    const int month = value.mid(5, 2).toInt(&ok[1]);
    const int day = value.mid(8, 2).toInt(&ok[2]);
    const int hour = value.mid(11, 2).toInt(&ok[3]);
    const int minute = value.mid(14, 2).toInt(&ok[4]);
    const int second = value.mid(17, 2).toInt(&ok[5]);
    const QDateTime at(QDate(year, month, day), QTime(hour, minute, second));
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && ok[5]) || !at.isValid())
        return true;
    // A stamp of 10:00:00 counts as recent until just before 10:05:00; one that lies in the future
    // counts too.
    return at.addSecs(5 * 60) > now;
}

// Splits the command at spaces outside quotes, so a quoted path with spaces stays one word, and
// starts it without a shell. The program runs on after the updater ends; success means only that
// it was started.
bool StartRestartCommand(const QString& restartCommand, QString* error)
{
    QStringList words = QProcess::splitCommand(restartCommand);
    const QString program = words.isEmpty() ? QString() : words.takeFirst();
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir::isAbsolutePath(program))
        return fail(QStringLiteral("The program path \"%1\" is not absolute.").arg(program));
    if (!QProcess::startDetached(program, words))
        return fail(QStringLiteral("Unable to start \"%1\".").arg(program));
    return true;
}

// Appends, so the logs of earlier runs are kept. An incomplete write is reported as a failure.
bool WriteLogFile(const UpdaterRun& run)
{
    QFile log(modRegFunctions::GetTempFolder() + QStringLiteral("ZqUpdate.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray text = run.LogText.toUtf8();
    return log.write(text) == text.size();
}

int UpdateMain(const QString& commandLine, const QString& updateFolder, const Hooks& hooks)
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Declared outside the try block so that the log and the debug setting are still at hand after
    // an error.
    UpdaterRun run;
    run.UpdateFolder = AddTrailingSlash(updateFolder);
    run.WaitUntil = hooks.waitUntil;
    // Stays empty until the window has been shown, so an error in ParseStart leaves nothing to
    // close.
    std::function<void()> closeWindow;
    bool updated = false;
    QString pendingError;
    try {
        const StartOptions o = ParseStart(commandLine, updateFolder);
        run.ProgramPath = o.ProgramPath;
        run.ProgramFolder = modRegFunctions::FolderFromPath(o.ProgramPath);
        run.ProgramName = ProgramBaseName(o.ProgramPath);
        run.LanguageNo = o.LanguageNo;
        run.ForceUpdate = o.ForceUpdate;
        run.DebugMode = o.DebugMode;
        if (hooks.showWindow)
            closeWindow = hooks.showWindow(run);
        // Composed before the test for a recent update, so the force value shown is the one the
        // options asked for.
        const QString preparing =
            QStringLiteral("Preparing to update %1, %2, Force Update=%3")
                .arg(run.ProgramName, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                     run.ForceUpdate ? QStringLiteral("True") : QStringLiteral("False"));
        if (run.DebugMode)
            modAppPublic::ShowMessage(preparing, MessageRoutine::Information);
        run.AppendLog(preparing);
        // A start within five minutes of the last stamp becomes a forced update; the test is
        // skipped when force was already requested.
        if (!run.ForceUpdate)
            run.ForceUpdate = RecentlyUpdated(run.ProgramPath);
        updated = modUpdate::RunUpdate(run);
        // A restart that fails is raised like any other error, so the run ends with exit code 1
        // although the files were updated.
        if (updated && !o.NoRun) {
            QString why;
            if (!StartRestartCommand(o.RestartCommand, &why))
                raise(QStringLiteral("UpdateMain"), why);
            run.AppendLog(QStringLiteral("Restarted ") + o.RestartCommand);
            modAppPublic::DoEvents();
        }
    } catch (const LdxError& e) {
        pendingError = e.description();
    } catch (const std::exception& e) {
        pendingError = QString::fromLocal8Bit(e.what());
    }
    // Reported while the window is still open, and added to the log before that is written below.
    if (!pendingError.isEmpty()) {
        run.AppendLog(QStringLiteral("Error: ") + pendingError);
        modAppPublic::ShowMessage(
            QStringLiteral("An error has occurred in the Zq Update program.\n\n") + pendingError,
            MessageRoutine::Critical);
    }
    if (closeWindow)
        closeWindow();
    if (run.DebugMode && !WriteLogFile(run))
        QTextStream(stderr) << "ZqUpdate: unable to write " << modRegFunctions::GetTempFolder() << "ZqUpdate.log"
                            << Qt::endl;
    // Undoes the busy cursor set at the start. Errors caught above also pass through here, so the
    // two calls stay paired.
    QGuiApplication::restoreOverrideCursor();
    // Exit code 0 needs both a true result from RunUpdate and no error, the restart included;
    // everything else gives 1.
    return updated && pendingError.isEmpty() ? 0 : 1;
}

} // namespace modMain
