#pragma once

#include "updater/clsFileVersion.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The updater's general routines: its message box, folder and path tests,
// file names, file versions, starting a program and copying files.
namespace modAppPublic {

// Every message of the updater. An empty title becomes the language text
// "LitAppNameLong" ("ZqUpdate"). With an error number and/or text the prompt
// is extended by an empty line, "Error 'n'", " : " and the text. Returns the
// answer code of MessageRoutine.
int ShowMessage(QString& Prompt, int Style, const QString& Title = QString(), int32_t ErrNumber = 0,
                const QString& ErrText = QString());
int ShowMessage(const QString& Prompt, int Style, const QString& Title = QString(), int32_t ErrNumber = 0,
                const QString& ErrText = QString());

// True when a folder or file of that path exists, or (with Create) when
// every missing level was created. A failure shows "Unable to open the
// folder:" and returns false.
bool FolderExists(const QString& Path, bool Create);
bool PathExists(const QString& Path);

// The text after the last "/"; the whole text without one.
QString StripFolder(const QString& Path);
// The text after the last "." of the whole text; empty without one.
QString GetExtension(const QString& Path);

// The four texts of the legacy version number from the file's version
// manifest; false (outputs unchanged) when the file has no version.
bool GetFileVersionParts(const QString& Path, QString& Major, QString& Minor, QString& Build, QString& Revision);
// The legacy version number (0 without version information).
int64_t GetFileVersionNumber(const QString& Path);
// The file's four-part version; none without version information.
std::optional<FileVersion> GetFileVersion(const QString& Path);

// Runs the program (an absolute path; anything else does not start) with
// its arguments and waits for it, letting window events run meanwhile.
// False when it did not start (ExitCode unchanged) or ended with an exit
// code other than 0. Minimised has no meaning on this system.
bool RunAndWait(const QString& Program, const QStringList& Arguments, int32_t& ExitCode, bool Minimised = false);

// Copies over the target (a read-only target is made writable first),
// atomically through a temporary file beside it. False on any failure.
bool CopyFileOverwrite(const QString& Source, const QString& Target);
// The same, but failing when the target exists. Error describes a failure.
bool CopyFileNew(const QString& Source, const QString& Target, QString* Error = nullptr);

// Lets pending window events run once.
void DoEvents();

} // namespace modAppPublic
