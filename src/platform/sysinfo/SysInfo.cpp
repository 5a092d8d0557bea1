/*
 * Answers questions about the user, process, system folders and locale from Qt and POSIX calls.
 * The functions keep no results between calls, so each one reads the current state. What cannot be
 * determined comes back as an empty text, zero version numbers or a null pointer, not as an
 * exception. LocaleValue hands the two items Qt has no direct value for to languageId and
 * negativeMode.
 */
#include "platform/sysinfo/SysInfo.h"

#include "LdxVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <pwd.h>
#include <unistd.h>

namespace SysInfo {

QString UserName()
{
    // The account of the effective user id comes first; the USER variable is only the fallback,
    // since it can be unset or changed by the session. The entry lives in storage that a later
    // getpwuid call may overwrite, so the name is copied at once.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

qint64 ProcessId() { return qint64(::getpid()); }

// Qt can give the path only while an application object exists; before that the result is empty.
QString ProgramPath() { return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString(); }

QString ProgramVersion() { return QStringLiteral(LDX_VERSION_TEXT); }

OsVersion OperatingSystemVersion()
{
    OsVersion v;
    v.name = QSysInfo::kernelType();
    // Qt reports the kernel type in lower case: "linux" becomes "Linux".
    v.name[0] = v.name[0].toUpper();
    // Only the leading numbers count: "6.8.0-45-generic" gives 6, 8 and 0. With "6.1" the third
    // group is empty and build becomes 0. A text without a leading number leaves all three at 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = numbers.match(QSysInfo::kernelVersion());
    if (m.hasMatch()) {
        v.major = m.captured(1).toInt();
        v.minor = m.captured(2).toInt();
        v.build = m.captured(3).toInt();
    }
    return v;
}

QString FolderPath(Folder folder)
{
    // cleanPath removes a trailing "/", as the callers of FolderPath expect, and leaves an empty
    // location empty.
    auto standard = [](QStandardPaths::StandardLocation l) {
        return QDir::cleanPath(QStandardPaths::writableLocation(l));
    };
    switch (folder) {
    case Folder::OperatingSystem:
        return QStringLiteral("/usr");
    case Folder::SystemPrograms:
        return QStringLiteral("/usr/bin");
    case Folder::Fonts:
        return standard(QStandardPaths::FontsLocation);
    case Folder::Programs:
        return QStringLiteral("/opt");
    case Folder::CommonPrograms:
        return QStringLiteral("/usr/lib");
    case Folder::Documents:
        return standard(QStandardPaths::DocumentsLocation);
    case Folder::Desktop:
        return standard(QStandardPaths::DesktopLocation);
    case Folder::AppData:
        return standard(QStandardPaths::GenericDataLocation);
    case Folder::Temp:
        return QDir::cleanPath(QDir::tempPath());
    }
    // Reached only for a value outside the enum. The switch has no default label, so a compiler
    // can warn when a new folder is not handled.
    return {};
}

QString WithTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

std::unique_ptr<QTemporaryFile> CreateTempFile(const QString& nameTemplate)
{
    // filePath puts a relative template under the temporary folder but returns an absolute one
    // unchanged.
    auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(nameTemplate));
    // The file and its unique name come into being only with open().
    if (!file->open())
        return nullptr;
    return file;
}

std::unique_ptr<QTemporaryDir> CreateTempFolder(const QString& nameTemplate)
{
    auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(nameTemplate));
    // The constructor has already tried to create the folder; isValid tells whether that worked.
    if (!dir->isValid())
        return nullptr;
    return dir;
}

namespace {

// Primary language codes and, per territory, the sub-language.
struct LanguageCode {
    QLocale::Language language;
    int primary;
};
constexpr LanguageCode Primaries[] = {
    {QLocale::English, 0x09}, {QLocale::German, 0x07},  {QLocale::French, 0x0C}, {QLocale::Dutch, 0x13},
    {QLocale::Italian, 0x10}, {QLocale::Spanish, 0x0A}, {QLocale::Danish, 0x06}, {QLocale::Swedish, 0x1D},
    {QLocale::Polish, 0x15},  {QLocale::Czech, 0x05},   {QLocale::Portuguese, 0x16}};

// Lists the territories with a sub-language of their own; a pair not found here counts as 1.
struct SubLanguage {
    QLocale::Language language;
    QLocale::Territory territory;
    int sub;
};
constexpr SubLanguage Subs[] = {
    {QLocale::English, QLocale::UnitedKingdom, 2}, {QLocale::English, QLocale::Australia, 3},
    {QLocale::English, QLocale::Canada, 4},        {QLocale::English, QLocale::Ireland, 6},
    {QLocale::German, QLocale::Switzerland, 2},    {QLocale::German, QLocale::Austria, 3},
    {QLocale::German, QLocale::Luxembourg, 4},     {QLocale::French, QLocale::Belgium, 2},
    {QLocale::French, QLocale::Canada, 3},         {QLocale::French, QLocale::Switzerland, 4},
    {QLocale::Dutch, QLocale::Belgium, 2},         {QLocale::Italian, QLocale::Switzerland, 2},
    {QLocale::Portuguese, QLocale::Brazil, 1},     {QLocale::Portuguese, QLocale::Portugal, 2}};

// The sub-language sits above the ten bits of the primary code. German in Switzerland: 2 << 10 is
// 0x800, with 0x07 that gives "0807". English in the United States has no entry in Subs, so 1 <<
// 10 with 0x09 gives "0409". A language missing from Primaries gives "0000", whatever its
// territory.
QString languageId(const QLocale& locale)
{
    int primary = 0;
    for (const auto& p : Primaries)
        if (p.language == locale.language())
            primary = p.primary;
    if (primary == 0)
        return QStringLiteral("0000");
    int sub = 1;
    for (const auto& s : Subs)
        if (s.language == locale.language() && s.territory == locale.territory())
            sub = s.sub;
    return QStringLiteral("%1").arg((sub << 10) | primary, 4, 16, QLatin1Char('0')).toUpper();
}

// Formats a sample number and looks at where the sign ends up. The tests with a space must come
// before those without, because "- 1.5" also starts with the minus and "1.5 -" also ends with it.
// So "1.5-" gives "3" and "1.5 -" gives "4". A layout that fits none counts as "1".
QString negativeMode(const QLocale& locale)
{
    const QString s = locale.toString(-1.5, 'f', 1);
    const QString minus = locale.negativeSign();
    if (s.startsWith(QLatin1Char('(')))
        return QStringLiteral("0");
    if (s.startsWith(minus + QLatin1Char(' ')))
        return QStringLiteral("2");
    if (s.startsWith(minus))
        return QStringLiteral("1");
    if (s.endsWith(QLatin1Char(' ') + minus))
        return QStringLiteral("4");
    if (s.endsWith(minus))
        return QStringLiteral("3");
    return QStringLiteral("1");
}

} // namespace

QString LocaleValue(LocaleItem item)
{
    // Built anew on each call, so a later QLocale::setDefault takes effect.
    const QLocale locale;
    switch (item) {
    case LocaleItem::DecimalSeparator:
        return locale.decimalPoint();
    case LocaleItem::ThousandSeparator:
        return locale.groupSeparator();
    case LocaleItem::ShortDatePattern:
        return locale.dateFormat(QLocale::ShortFormat);
    case LocaleItem::NegativeNumberMode:
        return negativeMode(locale);
    case LocaleItem::LanguageId:
        return languageId(locale);
    }
    return {};
}

} // namespace SysInfo
