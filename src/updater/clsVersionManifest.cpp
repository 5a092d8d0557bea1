/*
 * Looks up and changes file versions in the text manifest that lies beside the files. Lookups and
 * changes both go through read, which parses the whole manifest afresh, so nothing is cached
 * between calls. setVersion alters the parsed map and writes it back whole in key order, so
 * comments and lines that read skips are not carried over.
 */
#include "updater/clsVersionManifest.h"

#include "platform/base/LdxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace VersionManifest {

QString manifestPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(FileName));
}

QMap<QString, FileVersion> read(const QString& folder)
{
    QMap<QString, FileVersion> entries;
    QFile f(manifestPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.lastIndexOf(u'=');
        if (eq <= 0)
            continue;
        if (auto v = FileVersion::parse(line.mid(eq + 1)))
            entries.insert(line.left(eq).trimmed(), *v);
    }
    return entries;
}

std::optional<FileVersion> versionOf(const QString& filePath)
{
    const QFileInfo fi(filePath);
    if (!fi.exists())
        return std::nullopt;
    const auto entries = read(fi.absolutePath());
    const auto it = entries.constFind(fi.fileName());
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

void setVersion(const QString& filePath, const std::optional<FileVersion>& version)
{
    const QFileInfo fi(filePath);
    auto entries = read(fi.absolutePath());
    // Removing a name that is not listed returns before anything is written, so no empty manifest
    // appears.
    if (version)
        entries.insert(fi.fileName(), *version);
    else if (!entries.remove(fi.fileName()))
        return;
    QSaveFile out(manifestPath(fi.absolutePath()));
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        QByteArray text;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            text += (it.key() + u'=' + it.value().toString() + u'\n').toUtf8();
        // Until commit succeeds the old manifest stays in place, so a short write does not damage
        // it.
        ok = out.write(text) == text.size() && out.commit();
    }
    if (!ok)
        throw LdxError(LdxError::GeneralError, QStringLiteral("VersionManifest.setVersion"),
                       QStringLiteral("Unable to write %1: %2").arg(out.fileName(), out.errorString()));
}

} // namespace VersionManifest
