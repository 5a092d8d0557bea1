#pragma once

#include "updater/clsFileVersion.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One line of the version list: a file to update or an installer to run.
struct UpdateEntry {
    int Mode = 0;         // 1 "D", 2 "F", 3 "R" (remove), 4 "N", 0 any other letter
    int ForcedMode = 0;   // the mode in force mode
    int UpdateType = 0;   // 0 file, 1 component package "^", 2 other installer "@"
    int FileType = 0;     // kind of a file entry (see modVersionList)
    QString Extension;    // kind "I": the file extension
    ListedVersion UpdateVersion;
    QString UpdatePath;   // the new file relative to the update folder, or the installer text
    std::optional<FileVersion> DestinationVersion; // the installed file's version, if any
    QString DestinationPath;
    QString BackupPath;   // set while the old file lies in its ".bak"
    bool Update = false;
};

// The run settings and work list of one start of the updater.
struct UpdaterRun {
    QString ProgramPath;    // the program file to update
    QString ProgramFolder;  // its folder, ending with "/"
    QString ProgramName;    // its file name up to the first "."
    QString UpdateFolder;   // the updater's own folder, ending with "/"
    int LanguageNo = 0;
    bool ForceUpdate = false;
    bool DebugMode = false;
    QString LogText;

    std::vector<UpdateEntry> Entries;
    QString StepText;
    // The version text of the program's own list line; recorded once the run succeeded.
    std::optional<QString> ProgramVersionText;
    // Changes a roll-back does not undo, written to the log when one runs.
    QStringList LeftBehind;

    // The progress window's status line (none: not shown).
    std::function<void(const QString&)> StatusLine;
    // Waits until the given milliseconds have passed since the first attempt
    // of the program-file test (none: a real wait that lets events run).
    std::function<void(int)> WaitUntil;

    void AppendLog(const QString& text) { LogText += text + u'\n'; }
    // A step line: logged and kept as the step text of a failure message.
    void LogStep(const QString& text)
    {
        StepText = text;
        AppendLog(text);
    }
    // Shows the text in the status line and lets the window repaint.
    void SetStatus(const QString& text);
    QString GetProgramBaseName() const { return ProgramName; }
    QString NewFilePath(const UpdateEntry& e) const { return UpdateFolder + e.UpdatePath; }
};
