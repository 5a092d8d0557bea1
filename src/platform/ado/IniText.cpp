/*
 * Parses INI-style text into an ordered list of named sections with key=value pairs, and formats
 * such a list back into text. Order and repeated keys are kept, and lookups in a section ignore
 * letter case. Comments and blank lines are dropped in parsing, so they do not come back when the
 * result is formatted.
 */
#include "platform/ado/IniText.h"

#include "platform/ado/AdoTypes.h"
#include "platform/base/LdxError.h"

#include <QStringList>

namespace ado {

// The first of repeated keys wins. A missing key and an empty value both read as empty text; has()
// tells them apart.
QString IniSection::value(const QString& key) const
{
    for (const auto& kv : values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    return {};
}

bool IniSection::has(const QString& key) const
{
    for (const auto& kv : values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<IniSection> parseIniText(const QString& text, const QString& fileName, const QString& source)
{
    QList<IniSection> sections;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        auto fail = [&](const QString& what) {
            throw LdxError(errors::adErrProviderGeneral, source,
                           QStringLiteral("%1 line %2: %3").arg(fileName).arg(n + 1).arg(what));
        };
        if (line.startsWith(u'[')) {
            // "[DEMO]" has 6 characters, so mid(1, 4) gives "DEMO"; the brackets and length are
            // checked just below.
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!line.endsWith(u']') || line.size() < 3 || name.isEmpty())
                fail(QStringLiteral("a section name must be written as [NAME]."));
            sections.append(IniSection{name, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Refuses both a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            fail(QStringLiteral("expected key=value."));
        if (sections.isEmpty())
            fail(QStringLiteral("a key=value line must follow a [NAME] line."));
        // Splits at the first "=" only: "options=sslmode=require" gives the key "options" and the
        // value "sslmode=require".
        sections.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

QString formatIniText(const QList<IniSection>& sections)
{
    QString out;
    for (const auto& s : sections) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const auto& kv : s.values)
            out += kv.first + u'=' + kv.second + u'\n';
    }
    return out;
}

} // namespace ado
