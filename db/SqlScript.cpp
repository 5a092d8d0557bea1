/*
 * Turns SQL text into trimmed, non-empty statements in one pass from left to right, collecting
 * characters in a buffer that is cut at semicolons; load() feeds it a whole resource read as
 * UTF-8.
 */
#include "SqlScript.h"

#include "platform/base/LdxError.h"

#include <QFile>

namespace SqlScript {

QStringList split(const QString& text)
{
    QStringList statements;
    QString current;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            // Copy the quoted text; a doubled quote stays inside it.
            const qsizetype start = i++;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c)
                        ++i;
                    else
                        break;
                }
                ++i;
            }
            // i stops on the closing quote, so reaching n means there was none; the message quotes
            // up to 60 characters from the opening one.
            if (i >= n)
                throw LdxError(LdxError::GeneralError, QStringLiteral("SqlScript.split"),
                               QStringLiteral("Unterminated quoted text: %1").arg(text.mid(start, 60)));
            current += QStringView(text).mid(start, i - start + 1);
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
            // Puts back the line end the skipping swallowed, so that "a--x" and a "b" on the next
            // line stay two words.
            current += u'\n';
        } else if (c == u';') {
            const QString s = current.trimmed();
            if (!s.isEmpty())
                statements << s;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement needs no closing semicolon.
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        statements << rest;
    return statements;
}

QStringList load(const QString& resourcePath)
{
    QFile f(resourcePath);
    if (!f.open(QIODevice::ReadOnly))
        throw LdxError(LdxError::GeneralError, QStringLiteral("SqlScript.load"),
                       QStringLiteral("Cannot read %1").arg(resourcePath));
    return split(QString::fromUtf8(f.readAll()));
}

} // namespace SqlScript
