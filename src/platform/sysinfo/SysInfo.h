#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;
class QTemporaryFile;

// Facts of the operating system and the session: user, process, folders,
// temporary files, versions and the user's locale. Paths use "/".
namespace SysInfo {

// The logged-on user's login name.
QString UserName();
qint64 ProcessId();
// Full path of the running program.
QString ProgramPath();
// Version of the programs and libraries built here ("1.0.0").
QString ProgramVersion();

struct OsVersion {
    QString name;  // e.g. "Linux"
    int major = 0; // kernel version numbers
    int minor = 0;
    int build = 0;
};
OsVersion OperatingSystemVersion();

enum class Folder {
    OperatingSystem, // where the operating system lives
    SystemPrograms,  // the system's programs
    Fonts,           // the user's fonts
    Programs,        // installed add-on programs
    CommonPrograms,  // shared program files
    Documents,
    Desktop,
    AppData,         // the user's application data
    Temp,
};
// The folder's path without a trailing "/"; empty when it is unknown.
QString FolderPath(Folder folder);
// The path with exactly one trailing "/" (empty stays empty).
QString WithTrailingSeparator(const QString& path);

// A new, open, uniquely named file in the temporary folder; nameTemplate
// holds "XXXXXX" where the unique part goes (e.g. "mail-XXXXXX.txt"). The
// file exists until the object is destroyed (or autoRemove is turned off).
// nullptr when it cannot be created.
std::unique_ptr<QTemporaryFile> CreateTempFile(const QString& nameTemplate);
// A new, uniquely named folder in the temporary folder, removed with its
// contents when the object is destroyed; nullptr when it cannot be created.
std::unique_ptr<QTemporaryDir> CreateTempFolder(const QString& nameTemplate);

// Items of the user's locale (QLocale's default locale).
enum class LocaleItem {
    DecimalSeparator,
    ThousandSeparator,
    ShortDatePattern,   // e.g. "dd.MM.yy", "M/d/yy"
    NegativeNumberMode, // "0" (1.1), "1" -1.1, "2" - 1.1, "3" 1.1-, "4" 1.1 -
    LanguageId,         // the language identifier in four hex digits, e.g. "0409", "0407"
};
QString LocaleValue(LocaleItem item);

} // namespace SysInfo
