#pragma once

#include <QString>

// Pieces of message and mail texts.
inline const QString CrLf = QStringLiteral("\r\n");
inline const QString CrLf2 = QStringLiteral("\r\n\r\n");

// A name in double quotes, as messages show it.
inline QString quoted(const QString& s) { return u'"' + s + u'"'; }
