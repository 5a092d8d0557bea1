/*
 * Converts between Windows-1252 bytes and text, and decides which encoding a file's bytes are in.
 * One table, High, drives both directions: decodeByte indexes it, and encodeTable holds its
 * inverse. DecodeText tries strict UTF-8 first and falls back to the code page, which accepts
 * every byte and so cannot fail.
 */
#include "services/modCodePage.h"

#include <QHash>

namespace modCodePage {

namespace {

// Code points of the bytes 0x80-0x9F; undefined bytes keep their own code.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F differ from Latin-1: 0x80 gives U+20AC, while 0xE9 stays U+00E9.
char16_t decodeByte(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? High[b - 0x80] : char16_t(b);
}

// Built once, on first use. The 32 code points in High are all different, so no entry overwrites
// another and each of these bytes survives a round trip.
const QHash<char16_t, char>& encodeTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int b = 0; b < 32; ++b)
            t.insert(High[b], char(0x80 + b));
        return t;
    }();
    return table;
}

} // namespace

// Empty input is valid. Each pass of the loop checks one whole character.
bool IsValidUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + length;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        char32_t cp;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms. They end in the
        // final else, as do stray continuation bytes and anything above 0xF4.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Guards the reads of p[i] below: a character needs more + 1 bytes, so with two bytes left
        // and more = 2 the text is cut off and invalid.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

QString FromAnsi(const char* bytes, size_t length)
{
    // Leaving the buffer uninitialized is fine because the loop fills every position: one byte
    // gives exactly one UTF-16 unit.
    QString s(qsizetype(length), Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(s.data());
    for (size_t i = 0; i < length; ++i)
        d[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    return s;
}

QByteArray ToAnsi(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[i] = char(c);
        } else {
            // U+0080 to U+009F come here as well: U+0081 is in the table and keeps its byte,
            // U+0080 is not and becomes '?'.
            const auto it = encodeTable().constFind(c);
            out[i] = it != encodeTable().constEnd() ? *it : '?';
        }
    }
    return out;
}

QString DecodeText(const char* bytes, size_t length)
{
    // The order matters, since any bytes would pass as Windows-1252. A lone E9 at the end fails
    // the check and is read as "é" from the code page; C3 A9 passes and gives the same letter from
    // UTF-8.
    if (IsValidUtf8(bytes, length))
        return QString::fromUtf8(bytes, qsizetype(length));
    return FromAnsi(bytes, length);
}

} // namespace modCodePage
