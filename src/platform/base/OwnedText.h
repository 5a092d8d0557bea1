#pragma once

// A copy of a text that owns its characters, for a cache to keep as a key:
// the text handed in may be a view of characters its caller changes later
// (QString::fromRawData), and a key must not change with them.

#include <QString>

inline QString ownedText(const QString& text) { return QString(text.constData(), text.size()); }
