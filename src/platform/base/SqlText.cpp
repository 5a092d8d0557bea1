/*
 * Doubles the apostrophes in a copy of the text; Quote wraps Escape's result in apostrophes.
 */
#include "platform/base/SqlText.h"

namespace sqltext {

QString Escape(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'\'', QStringLiteral("''"));
}

QString Quote(const QString& text)
{
    return u'\'' + Escape(text) + u'\'';
}

} // namespace sqltext
