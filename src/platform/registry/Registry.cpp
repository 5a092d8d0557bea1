/*
 * Keeps a registry of keys and values in INI files, one per root, read and written through
 * QSettings. Key paths are split at backslashes, escaped and matched level by level against the
 * stored groups without regard to case; value names are matched likewise. No store stays open
 * between calls, and a change ends in flush, whose result tells whether it reached the file. A key
 * exists through the values in or below it, as QSettings keeps no empty groups.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <optional>

namespace Registry {

namespace {

// Stands for the empty value name, which QSettings cannot take as a key. escapeName turns a
// leading @ of a real name into %40, so the two cannot clash.
const QString DefaultValueName = QStringLiteral("@");

// Key segments and value names travel through QSettings, where "/" and "\"
// separate groups; they are escaped so that any name survives.
QString escapeName(const QString& name)
{
    if (name.isEmpty())
        return DefaultValueName;
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // % is escaped too, or unescapeName could not tell an escape from plain text. In the
        // pattern the first % stays and %1 becomes two hex digits: a/b is stored as a%2Fb.
        if (c == u'%' || c == u'/' || c == u'\\' || (c == u'@' && i == 0))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString unescapeName(const QString& stored)
{
    if (stored == DefaultValueName)
        return QString();
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // A % without two hex digits after it is kept as it stands, so such names in the file
        // still come through.
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            bool ok = false;
            const int code = stored.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

QStringList segmentsOf(const QString& keyPath)
{
    // Empty parts are dropped, so leading, trailing and doubled backslashes make no difference; an
    // empty path means the root itself.
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    for (auto& p : parts)
        p = escapeName(p);
    return parts;
}

QString configHome()
{
    const QByteArray env = qgetenv("XDG_CONFIG_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString machineConfigDir()
{
    const QStringList dirs = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS")).split(u':', Qt::SkipEmptyParts);
    for (const QString& d : dirs)
        if (QDir::isAbsolutePath(d))
            return d;
    return QStringLiteral("/etc/xdg");
}

std::unique_ptr<QSettings> open(Root root)
{
    return std::make_unique<QSettings>(storePath(root), QSettings::IniFormat);
}

// The stored spelling of an existing key, matched without regard to case.
std::optional<QString> resolveExisting(QSettings& s, const QStringList& segments)
{
    QString path;
    for (const QString& seg : segments) {
        // An empty path lists the top level. The group is closed again before the next round,
        // since an open one would be put in front of the following path.
        s.beginGroup(path);
        const QStringList groups = s.childGroups();
        s.endGroup();
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const QString& g) { return g.compare(seg, Qt::CaseInsensitive) == 0; });
        if (it == groups.end())
            return std::nullopt;
        path += path.isEmpty() ? *it : u'/' + *it;
    }
    return path;
}

// The stored spelling of a key to write: existing levels keep theirs.
QString resolveForWrite(QSettings& s, const QStringList& segments)
{
    QString path;
    // Below the first missing level nothing can exist, so the rest keeps the caller's spelling
    // without a lookup.
    bool existing = true;
    for (const QString& seg : segments) {
        QString next = seg;
        if (existing) {
            s.beginGroup(path);
            const QStringList groups = s.childGroups();
            s.endGroup();
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const QString& g) { return g.compare(seg, Qt::CaseInsensitive) == 0; });
            if (it != groups.end())
                next = *it;
            else
                existing = false;
        }
        path += path.isEmpty() ? next : u'/' + next;
    }
    return path;
}

std::optional<QString> storedValueName(QSettings& s, const QString& group, const QString& name)
{
    s.beginGroup(group);
    const QStringList keys = s.childKeys();
    s.endGroup();
    const QString wanted = escapeName(name);
    for (const QString& k : keys)
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

QString join(const QString& group, const QString& key)
{
    return group.isEmpty() ? key : group + u'/' + key;
}

bool flush(QSettings& s)
{
    QDir().mkpath(QFileInfo(s.fileName()).absolutePath());
    // Changes are held in memory until sync writes the file, so the status is read after it. It is
    // an error, for instance, when the user may not write the machine store.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

QString storePath(Root root)
{
    const QString base = QString::fromLocal8Bit(qgetenv("LDX_REGISTRY_DIR"));
    if (!base.isEmpty())
        return base + (root == Root::CurrentUser ? QStringLiteral("/CurrentUser.conf")
                                                 : QStringLiteral("/LocalMachine.conf"));
    if (root == Root::CurrentUser)
        return configHome() + QStringLiteral("/Zq Zezaziv/registry-user.conf");
    return machineConfigDir() + QStringLiteral("/Zq Zezaziv/registry-machine.conf");
}

bool keyExists(Root root, const QString& keyPath)
{
    auto s = open(root);
    const QStringList segments = segmentsOf(keyPath);
    // The root counts as existing even when its file is not there yet.
    if (segments.isEmpty())
        return true;
    return resolveExisting(*s, segments).has_value();
}

bool valueExists(Root root, const QString& keyPath, const QString& name)
{
    // value gives an invalid QVariant for a missing key or name, which differs from a stored empty
    // text; readString shows both as empty.
    return value(root, keyPath, name).isValid();
}

QVariant value(Root root, const QString& keyPath, const QString& name)
{
    auto s = open(root);
    const auto group = resolveExisting(*s, segmentsOf(keyPath));
    if (!group)
        return {};
    const auto key = storedValueName(*s, *group, name);
    if (!key)
        return {};
    return s->value(join(*group, *key));
}

QString readString(Root root, const QString& keyPath, const QString& name)
{
    return value(root, keyPath, name).toString();
}

bool setValue(Root root, const QString& keyPath, const QString& name, const QVariant& v)
{
    auto s = open(root);
    const QString group = resolveForWrite(*s, segmentsOf(keyPath));
    // With Path stored, writing PATH changes Path instead of adding a second entry.
    const QString key = storedValueName(*s, group, name).value_or(escapeName(name));
    s->setValue(join(group, key), v);
    return flush(*s);
}

bool deleteValue(Root root, const QString& keyPath, const QString& name)
{
    auto s = open(root);
    const auto group = resolveExisting(*s, segmentsOf(keyPath));
    // Nothing to delete counts as success, so false means that the write failed.
    if (!group)
        return true;
    const auto key = storedValueName(*s, *group, name);
    if (!key)
        return true;
    s->remove(join(*group, *key));
    return flush(*s);
}

bool deleteKey(Root root, const QString& keyPath)
{
    auto s = open(root);
    const QStringList segments = segmentsOf(keyPath);
    // Refused, because QSettings::remove with an empty name would clear the whole store.
    if (segments.isEmpty())
        return false;
    const auto group = resolveExisting(*s, segments);
    if (!group)
        return true;
    s->remove(*group);
    return flush(*s);
}

QStringList subKeys(Root root, const QString& keyPath)
{
    auto s = open(root);
    const auto group = resolveExisting(*s, segmentsOf(keyPath));
    // A missing key gives the same empty list as a key without subkeys.
    if (!group)
        return {};
    s->beginGroup(*group);
    QStringList out = s->childGroups();
    s->endGroup();
    for (auto& k : out)
        k = unescapeName(k);
    return out;
}

QStringList valueNames(Root root, const QString& keyPath)
{
    auto s = open(root);
    const auto group = resolveExisting(*s, segmentsOf(keyPath));
    if (!group)
        return {};
    s->beginGroup(*group);
    QStringList out = s->childKeys();
    s->endGroup();
    // The stored @ comes back as an empty string, the default value's name.
    for (auto& k : out)
        k = unescapeName(k);
    return out;
}

} // namespace Registry
