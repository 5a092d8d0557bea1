#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The single-byte ANSI code page of the old platform (Windows-1252) and the
// UTF-8 check used when reading text files written on either platform.
namespace modCodePage {

// True when the bytes are valid UTF-8 (ASCII included).
bool IsValidUtf8(const char* bytes, size_t length);

// Windows-1252 bytes to text (undefined codes map to the same code point).
QString FromAnsi(const char* bytes, size_t length);
inline QString FromAnsi(const QByteArray& bytes) { return FromAnsi(bytes.constData(), size_t(bytes.size())); }

// Text to Windows-1252 bytes, one byte per character; characters the code
// page lacks become '?'.
QByteArray ToAnsi(const QString& text);

// Text of a file's bytes: UTF-8 when valid, else Windows-1252.
QString DecodeText(const char* bytes, size_t length);

} // namespace modCodePage
