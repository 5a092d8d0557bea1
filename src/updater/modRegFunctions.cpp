/*
 * Reads text and numbers from the settings store and does plain text work on "/" paths.
 * GetSpecialFolder joins the two: the code picks a value name and a default, ReadRegString looks
 * for a configured folder, and AddTrailingSlash finishes the result so that callers can append a
 * file name directly. Whether a folder exists is not checked here.
 */
#include "updater/modRegFunctions.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace modRegFunctions {

QString ReadRegString(Registry::Root root, const QString& keyPath, const QString& name)
{
    const QVariant v = Registry::value(root, keyPath, name);
    // A list has no single text, so it reads as empty, just like a missing value.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return {};
    return v.toString();
}

int32_t ReadRegDword(Registry::Root root, const QString& keyPath, const QString& name)
{
    const QVariant v = Registry::value(root, keyPath, name);
    if (!v.isValid())
        return 0;
    bool ok = false;
    // Base 0 lets the text choose its base: "0x10" gives 16 and "010" gives 8.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok, 0);
    // Signed and unsigned 32-bit values both pass, and large ones keep their bit pattern:
    // 4294967294 comes back as -2.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return -1;
    return int32_t(uint32_t(n));
}

QString AddTrailingSlash(const QString& text)
{
    // Empty text becomes "/", the root folder.
    return text.endsWith(u'/') ? text : text + u'/';
}

QString FolderFromPath(const QString& path)
{
    const qsizetype i = path.lastIndexOf(u'/');
    return i < 0 ? QString() : path.left(i + 1);
}

QString RemoveExtension(const QString& name)
{
    // Takes a bare file name: in "/a.d/file" the last "." belongs to the folder, and "/a" would be
    // returned.
    const qsizetype i = name.lastIndexOf(u'.');
    return i < 0 ? name : name.left(i);
}

QString GetTempFolder()
{
    return AddTrailingSlash(QDir::tempPath());
}

QString GetSpecialFolder(int code)
{
    QString name, fallback;
    switch (code) {
    case WindowsFolder:
        name = QStringLiteral("Windows");
        fallback = QStringLiteral("/usr/local/share/");
        break;
    case SystemFolder:
        name = QStringLiteral("System");
        fallback = QStringLiteral("/usr/local/lib/");
        break;
    case FontsFolder:
        name = QStringLiteral("Fonts");
        fallback = geteuid() == 0 ? QStringLiteral("/usr/local/share/fonts/")
                                  : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                        + QStringLiteral("/fonts/");
        break;
    case ProgramFilesFolder:
        name = QStringLiteral("ProgramFiles");
        fallback = QStringLiteral("/opt/");
        break;
    case CommonFilesFolder:
        name = QStringLiteral("CommonFiles");
        fallback = QStringLiteral("/usr/local/share/");
        break;
    default:
        return {};
    }
    // A setting made of blanks counts as unset, so the default applies.
    const QString configured = ReadRegString(Registry::Root::LocalMachine, FoldersKey, name).trimmed();
    return AddTrailingSlash(configured.isEmpty() ? fallback : configured);
}

} // namespace modRegFunctions
