/*
 * Reads, prints and compares file versions in two notations: four separate numbers, or one number
 * made by joining digit texts. ListedVersion::parse tries the four-part form first and falls back
 * to the digits, and compareTo then brings the installed version into the same notation.
 * Unreadable text gives nullopt from FileVersion::parse but an LdxError from ListedVersion::parse.
 */
#include "updater/clsFileVersion.h"

#include "platform/base/LdxError.h"

#include <QStringList>

QString FileVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

std::optional<FileVersion> FileVersion::parse(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    uint16_t v[4];
    for (int i = 0; i < 4; ++i) {
        if (parts[i].isEmpty())
            return std::nullopt;
        // isDigit also accepts digits of other scripts, hence the ASCII limit. Signs and blanks,
        // which toUInt would take, are refused here too.
        for (QChar c : parts[i])
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        if (!ok || n > 65535)
            return std::nullopt;
        v[i] = uint16_t(n);
    }
    return FileVersion{v[0], v[1], v[2], v[3]};
}

void legacyVersionParts(const FileVersion& v, QString& major, QString& minor, QString& build, QString& revision)
{
    major = QString::number(v.major);
    minor = QStringLiteral("%1").arg(v.minor, 2, 10, QLatin1Char('0'));
    if (v.build != 0 && v.revision != 0) {
        build = QString::number(v.build);
        revision = QString::number(v.revision);
    } else if (v.build != 0) {
        build = QStringLiteral("%1").arg(v.build, 4, 10, QLatin1Char('0'));
        revision.clear();
    } else {
        build = QStringLiteral("%1").arg(v.revision, 4, 10, QLatin1Char('0'));
        revision.clear();
    }
}

namespace {

int64_t digitsToNumber(const QString& digits, const QString& source)
{
    QString d = digits;
    // Leading zeros go first so that they do not count towards the 15 digits; the last one stays,
    // so "000" reads as 0.
    while (d.size() > 1 && d.startsWith(u'0'))
        d.remove(0, 1);
    if (d.size() > 15)
        throw LdxError(LdxError::Overflow, source, QStringLiteral("Overflow"));
    return d.toLongLong();
}

} // namespace

int64_t legacyVersionNumber(const FileVersion& v)
{
    QString a, b, c, d;
    legacyVersionParts(v, a, b, c, d);
    return digitsToNumber(a + b + c + d, QStringLiteral("GetFileVersionNumber"));
}

ListedVersion ListedVersion::parse(const QString& text)
{
    ListedVersion lv;
    lv.text = text;
    if (auto v = FileVersion::parse(text)) {
        lv.fourPart = true;
        lv.version = *v;
        return lv;
    }
    QString digits = text;
    digits.remove(u'.');
    // Text with nothing left after the dots are dropped is refused as well.
    bool allDigits = !digits.isEmpty();
    for (QChar c : digits)
        allDigits = allDigits && c.unicode() >= '0' && c.unicode() <= '9';
    if (!allDigits)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("ReadVersionFile"),
                       QStringLiteral("Type mismatch: the version \"%1\" is not a number").arg(text));
    lv.legacy = digitsToNumber(digits, QStringLiteral("ReadVersionFile"));
    return lv;
}

std::strong_ordering ListedVersion::compareTo(const std::optional<FileVersion>& installed) const
{
    // A missing installed version counts as zero in both notations, so a listed version above zero
    // is newer.
    const FileVersion other = installed.value_or(FileVersion{});
    if (fourPart)
        return version <=> other;
    return legacy <=> (installed ? legacyVersionNumber(other) : int64_t(0));
}

QString ListedVersion::display() const
{
    return fourPart ? version.toString() : QString::number(legacy);
}
