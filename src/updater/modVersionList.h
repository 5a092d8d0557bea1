#pragma once

#include "updater/UpdaterRun.h"

// The version list "<program base name>.version" in the update folder.
//
// File entry:      <version> <mode> <kind><source> <destination>
// Installer entry: <version> <mode> ^|@<installer text>
// Positions count from the first blank; an empty line or one starting with
// ";" is skipped. Kind "I" may be followed directly by "\"<ext>\"".
namespace modVersionList {

// Kinds of a file entry.
enum FileKind : int {
    KindCopy = 0,
    KindRegistered = 1,     // "R"
    KindFont = 2,           // "F"
    KindIcon = 3,           // "I"
    KindAssembly = 4,       // "A"
    KindRegisteredSoft = 5, // "r"
    KindAddIn = 6,          // "O"
};

// Reads the list into run.Entries. False without a message when the file
// cannot be opened; false after a warning box for a line it cannot read
// (the entries read so far stay).
bool ReadVersionFile(UpdaterRun& run, const QString& path);

// One list line (not a skipped one) as an entry with its placeholders
// replaced. Sets the step text; raises LdxError for a line it cannot read.
UpdateEntry ParseVersionLine(UpdaterRun& run, const QString& line);

// Replaces "[<program base name>]", "[System]", "[Windows]", "[Font]" and
// "[CommonFiles]" (any case, in this order) by their folders.
QString ReplacePlaceholders(const UpdaterRun& run, const QString& destination);

// Decides Update of every file entry from the versions (and, for entries
// without a version, the file dates). False after a warning box.
bool CompareFileVersions(UpdaterRun& run);

} // namespace modVersionList
