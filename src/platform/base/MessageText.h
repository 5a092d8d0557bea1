#pragma once

#include <QString>

// Pieces of message and mail texts.
inline const QString CrLf = QStringLiteral("\r\n");
inline const QString CrLf2 = QStringLiteral("\r\n\r\n");

// A name in double quotes, as messages show it.
inline QString quoted(const QString& s) { return u'"' + s + u'"'; }

// A failure's message: the heading, two line breaks, "number: description".
inline QString errorMessage(const QString& heading, int number, const QString& description)
{
    return heading + CrLf2 + QString::number(number) + QStringLiteral(": ") + description;
}
