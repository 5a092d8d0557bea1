#pragma once

// The program's entry routines: Main decides between a driven and a
// stand-alone start; StartProgram runs the stand-alone session start from the
// command line.

#include <QString>
#include <QStringList>

#include <functional>

namespace modMain {

// What the start did: nothing (an automation client drives the session),
// restarted the program (NLS_LANG was missing), showed the main window, or
// ended without a session (the reason was shown).
enum class StartResult { Driven, Restarted, Started, Failed };

// Runs a new process of the program with the arguments and returns its exit
// code (tests replace it); an empty function restores the real one, which
// waits for the new process, so launchers and wrappers see one program run.
using ProcessStarter = std::function<int(const QString& program, const QStringList& arguments)>;
void SetProcessStarter(ProcessStarter starter);
// The exit code of the restarted program (after StartResult::Restarted).
int RestartExitCode();

// The entry routine: returns at once when the program serves an automation
// client; otherwise runs StartProgram under the busy pointer.
StartResult Main(bool automationServer = false);
StartResult StartProgram();

// The connection string of an /OracleAlias value.
QString ConnectionStringFromAlias(const QString& alias);
// How the program is started: the command line's arguments.
QString UsageText();
// The command line of the restarted program: the own one with " /noupdate"
// appended unless it holds it (letter case ignored).
QString RestartCommandLine(const QString& commandLine);

} // namespace modMain
