#pragma once

#include "updater/UpdaterRun.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The updater's start: options, the program to update, the force rule, the
// run, the restart, the final error box and the log file.
namespace modMain {

// What the start takes from its command line (and "ZqUpdate.cfg").
struct StartOptions {
    QString ProgramPath;
    QString RestartCommand; // the quoted program path and its arguments
    QString OptionsText;    // where the options are looked for
    int LanguageNo = 0;
    bool NoRun = false;
    bool ForceUpdate = false;
    bool DebugMode = false;
};

// The command line as one text: the arguments joined by blanks, each one
// that holds a blank or a double quote, and the one after "/prog", in
// double quotes.
QString CommandLineFromArguments(const QStringList& arguments);

// Steps 2 to 6 of the start: program mode ("/prog \"<path>\" ...", matched
// with case) or configuration mode (the three lines of "ZqUpdate.cfg" in
// the update folder and the program path search). Options other than
// "/prog" are matched anywhere, without regard to case, as prefixes;
// "/debug" only on the updater's own command line. Raises LdxError.
StartOptions ParseStart(const QString& commandLine, const QString& updateFolder);

// The program base name: the file name up to its first "." (the whole name
// when it has none, as executables here have no extension).
QString ProgramBaseName(const QString& programPath);

// The force rule on the program's update record: an attempt (or update)
// less than 5 minutes before `now`, a value that is not a date, or one of
// another length than 19.
bool RecentlyUpdated(const QString& programPath, const QDateTime& now = QDateTime::currentDateTime());

// Starts the restart command (program by absolute path, its arguments)
// detached. False with a reason when it cannot.
bool StartRestartCommand(const QString& restartCommand, QString* error = nullptr);

// Appends the run's log to "ZqUpdate.log" in the temporary folder.
bool WriteLogFile(const UpdaterRun& run);

// The whole start. The status line of the progress window is wired by the
// caller through makeWindow (none: no window, tests). Returns the exit code
// of the updater: 0 after a run that reached its end.
struct Hooks {
    // Shows the progress window for the run (may raise, e.g. without its
    // language file); returns a function that closes it.
    std::function<std::function<void()>(UpdaterRun&)> showWindow;
    std::function<void(int)> waitUntil;
};
int UpdateMain(const QString& commandLine, const QString& updateFolder, const Hooks& hooks = {});

} // namespace modMain
