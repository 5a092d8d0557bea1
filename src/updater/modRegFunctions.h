#pragma once

#include "platform/registry/Registry.h"

#include <QString>

#include <cstdint>

// The updater's settings-store and path routines. Paths use "/" where the
// Windows originals used "\".
namespace modRegFunctions {

// The value's text; empty when the key or value is missing. Never raises.
QString ReadRegString(Registry::Root root, const QString& keyPath, const QString& name);
// 0 when the value is missing; -1 when it is not a 32-bit integer.
int32_t ReadRegDword(Registry::Root root, const QString& keyPath, const QString& name);

QString AddTrailingSlash(const QString& text);
// The text up to and including its last "/"; empty without one.
QString FolderFromPath(const QString& path);
// The text before its last "."; the whole text without one.
QString RemoveExtension(const QString& name);
// The temporary folder, ending with "/".
QString GetTempFolder();

// Folders of this system that stand where the Windows special folders stood:
// per-machine settings under FoldersKey (value names below), with defaults.
inline const QString FoldersKey = QStringLiteral("SOFTWARE\\Zq Zezaziv\\Zq Update\\Folders");
enum SpecialFolder : int {
    WindowsFolder = 0,      // "Windows", default /usr/local/share/
    SystemFolder = 1,       // "System", default /usr/local/lib/
    FontsFolder = 2,        // "Fonts", default the user's font folder (the system's for root)
    ProgramFilesFolder = 10, // "ProgramFiles", default /opt/
    CommonFilesFolder = 11, // "CommonFiles", default /usr/local/share/
};
// The folder with a trailing "/", or empty for an unknown code.
QString GetSpecialFolder(int code);

} // namespace modRegFunctions
