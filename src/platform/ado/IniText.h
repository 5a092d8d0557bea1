#pragma once

// The small "[section]" / "key=value" text format of the connections and
// login files. Lines starting with '#' or ';' are comments; section names and
// keys keep their spelling and are looked up without letter case.

#include <QList>
#include <QPair>
#include <QString>

namespace ado {

struct IniSection {
    QString name;
    QList<QPair<QString, QString>> values;
    // Empty text when the key is missing.
    QString value(const QString& key) const;
    bool has(const QString& key) const;
};

// Raises LdxError(0x80004005, source, "<file> line N: ...") for a malformed line.
QList<IniSection> parseIniText(const QString& text, const QString& fileName, const QString& source);
QString formatIniText(const QList<IniSection>& sections);

} // namespace ado
