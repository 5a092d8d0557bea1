#include "services/clsCSVFile.h"

#include "services/modCodePage.h"
#include "platform/base/LdxError.h"
#include "platform/base/SqlText.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t BlockSize = 64 * 1024;

[[noreturn]] void raise(int32_t number, const char* member, const QString& text)
{
    throw LdxError(number, QStringLiteral("clsCSVFile.") + QLatin1StringView(member), text);
}

// Replaces every occurrence of `from` (1 or 2 chars) in s[0, n) into out.
void replaceInto(std::string& out, const char* s, size_t n, const char* from, size_t fromLen,
                 const char* to, size_t toLen)
{
    out.clear();
    for (size_t i = 0; i < n;) {
        if (i + fromLen <= n && std::memcmp(s + i, from, fromLen) == 0) {
            out.append(to, toLen);
            i += fromLen;
        } else {
            out.push_back(s[i++]);
        }
    }
}

void assignAscii(QString& dst, const char* bytes, size_t length)
{
    // Reuses the slot's buffer when it is large enough.
    dst = QLatin1StringView(bytes, qsizetype(length));
}

bool isAscii(const char* bytes, size_t length)
{
    unsigned char acc = 0;
    for (size_t i = 0; i < length; ++i)
        acc |= static_cast<unsigned char>(bytes[i]);
    return acc < 0x80;
}

} // namespace

clsCSVFile::clsCSVFile() = default;

clsCSVFile::~clsCSVFile()
{
    if (m_open)
        CloseCSV();
}

void clsCSVFile::raiseClosed(const char* member)
{
    raise(ErrObjectClosed, member, QStringLiteral("Operation is not allowed when the object is closed."));
}

void clsCSVFile::raiseInvalidColumn()
{
    raise(ErrInvalidColumn, "Fields", QStringLiteral("Invalid column reference."));
}

void clsCSVFile::OpenCSV(const QString& CSVFile, int32_t LockMode)
{
    if (m_open)
        raise(ErrObjectOpen, "OpenCSV", QStringLiteral("Operation is not allowed when the object is open."));

    auto fail = [&](const QString& why) {
        if (m_lockFd >= 0)
            ::flock(m_lockFd, LOCK_UN);
        m_lockFd = -1;
        m_file.close();
        m_open = false;
        raise(ErrUnableToOpen, "OpenCSV", QStringLiteral("Unable to open CSV file:\r\n") + why);
    };

    if (LockMode != LockExclusive && LockMode != LockShared)
        fail(QStringLiteral("Invalid lock mode %1.").arg(LockMode));
    m_file.setFileName(CSVFile);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(m_file.errorString());
    // Exclusive keeps every other reader out; shared admits other shared readers.
    // Files built into the program (Qt resources) have no handle and no lock.
    const int fd = m_file.handle();
    if (fd >= 0) {
        // File systems without locks (ENOLCK and the like) are read unlocked.
        if (::flock(fd, (LockMode == LockExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            m_lockFd = fd;
        else if (errno == EWOULDBLOCK)
            fail(QStringLiteral("The file is locked by another process."));
    }

    m_open = true;
    m_recordCount = -1;
    m_upper = -1;
    m_recordFields = 0;
    m_eof = false;
    m_position = 0;
    m_valueList.clear();
    m_valueListBuilt = true;
    try {
        rewind();
        if (m_file.size() == 0) {
            m_eof = true;
            m_position = -1;
            return;
        }
        MoveNext();
    } catch (const LdxError& e) {
        fail(e.description());
    }
}

void clsCSVFile::CloseCSV()
{
    checkOpen("CloseCSV");
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_UN);
    m_lockFd = -1;
    m_file.close();
    m_open = false;
    m_recordCount = -1;
    m_eof = false;
    m_buf.clear();
    m_buf.shrink_to_fit();
    m_pos = m_end = 0;
}

void clsCSVFile::rewind()
{
    if (!m_file.seek(0))
        throw LdxError(ErrBadFile, QStringLiteral("clsCSVFile.MoveFirst"), m_file.errorString());
    if (m_buf.size() < BlockSize)
        m_buf.resize(BlockSize);
    m_pos = m_end = 0;
    m_exhausted = false;
    // A byte-order mark: UTF-8's is passed over; UTF-16 and UTF-32 text is refused.
    while (m_end < 4 && fill()) {
    }
    const auto starts = [this](const char* mark, size_t n) { return m_end >= n && std::memcmp(m_buf.data(), mark, n) == 0; };
    if (starts("\xEF\xBB\xBF", 3)) {
        m_pos = 3;
    } else if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\x00\x00\xFE\xFF", 4)) {
        throw LdxError(ErrBadFile, QStringLiteral("clsCSVFile.OpenCSV"),
                       QStringLiteral("The file is UTF-16 or UTF-32 text, which cannot be read: save it as UTF-8."));
    }
}

void clsCSVFile::MoveFirst()
{
    if (!m_open)
        raise(ErrBadFile, "MoveFirst", QStringLiteral("Bad file name or number"));
    rewind();
    m_eof = false;
    m_position = 0;
    MoveNext();
}

// Reads the next block behind the buffered bytes; false at the end of the file.
bool clsCSVFile::fill()
{
    if (m_exhausted)
        return false;
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_buf.size() - m_end < BlockSize / 2)
        m_buf.resize(m_buf.size() * 2);
    const qint64 got = m_file.read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
    if (got < 0)
        throw LdxError(ErrBadFile, QStringLiteral("clsCSVFile.MoveNext"), m_file.errorString());
    if (got == 0) {
        m_exhausted = true;
        return false;
    }
    m_end += size_t(got);
    return true;
}

// The next line without its end (LF, CR or CRLF); false when nothing is left.
bool clsCSVFile::readLine(const char*& line, size_t& length)
{
    const auto lineEnd = [](const char* p, size_t n) -> const char* {
        for (const char* e = p + n; p < e; ++p)
            if (*p == '\n' || *p == '\r')
                return p;
        return nullptr;
    };
    size_t offset = 0; // bytes from m_pos already searched
    const char* end = nullptr;
    for (;;) {
        end = lineEnd(m_buf.data() + m_pos + offset, m_end - m_pos - offset);
        // A CR as the last byte read may begin a CRLF: read on first.
        const bool crLast = end && *end == '\r' && end + 1 == m_buf.data() + m_end;
        if (end && !crLast)
            break;
        offset = end ? size_t(end - (m_buf.data() + m_pos)) : m_end - m_pos;
        if (!fill()) {
            if (m_pos == m_end)
                return false;
            end = offset < m_end - m_pos ? m_buf.data() + m_pos + offset : nullptr;
            break;
        }
    }
    const char* start = m_buf.data() + m_pos;
    const size_t n = end ? size_t(end - start) : m_end - m_pos;
    size_t next = m_pos + n;
    if (end) {
        ++next;
        if (*end == '\r' && next < m_end && m_buf[next] == '\n')
            ++next;
    }
    m_pos = next;
    line = start;
    length = n;
    return true;
}

void clsCSVFile::MoveNext()
{
    if (!m_open)
        raise(ErrBadFile, "MoveNext", QStringLiteral("Bad file name or number"));
    if (m_eof)
        raise(ErrPastEOF, "MoveNext", QStringLiteral("Attempted to move past EOF."));
    const char* line = nullptr;
    size_t length = 0;
    if (!readLine(line, length)) {
        m_eof = true;
        m_position = -1;
        return;
    }
    ++m_position;
    splitLine(line, length);
}

void clsCSVFile::setField(int index, const char* p, size_t n, bool utf8)
{
    // Quoted field: strip the enclosing quotes and halve doubled quotes.
    if (n >= 2 && p[0] == '"' && p[n - 1] == '"') {
        ++p;
        n -= 2;
        if (std::memchr(p, '"', n)) {
            replaceInto(m_fieldScratch, p, n, "\"\"", 2, "\"", 1);
            p = m_fieldScratch.data();
            n = m_fieldScratch.size();
        }
    }
    if (m_doubleApostrophes && std::memchr(p, '\'', n)) {
        std::string doubled;
        replaceInto(doubled, p, n, "'", 1, "''", 2);
        m_fieldScratch.swap(doubled);
        p = m_fieldScratch.data();
        n = m_fieldScratch.size();
    }
    if (size_t(index) >= m_fields.size())
        m_fields.resize(size_t(index) + 1);
    QString& slot = m_fields[size_t(index)];
    if (!utf8)
        assignAscii(slot, p, n);
    else
        slot = QString::fromUtf8(p, qsizetype(n));
}

void clsCSVFile::splitLine(const char* line, size_t length)
{
    // Bytes of commas, quotes and apostrophes stand for themselves in UTF-8
    // and in Windows-1252, so the line is split before it is decoded.
    const bool ascii = isAscii(line, length);
    const bool utf8 = !ascii && modCodePage::IsValidUtf8(line, length);
    QString ansiLine;
    const char* p = line;
    std::string ansiBytes;
    if (!ascii && !utf8) {
        // Re-encode the Windows-1252 line as UTF-8 once; splitting is unchanged.
        ansiLine = modCodePage::FromAnsi(line, length);
        const QByteArray u = ansiLine.toUtf8();
        ansiBytes.assign(u.constData(), size_t(u.size()));
        p = ansiBytes.data();
        length = ansiBytes.size();
    }
    const bool decodeUtf8 = !ascii;

    const bool quotes = std::memchr(p, '"', length) != nullptr;
    int index = 0;
    size_t start = 0;
    while (start < length) {
        size_t i = start;
        if (!quotes) {
            while (i < length && p[i] != ',')
                ++i;
        } else {
            // A comma ends the field only after an even number of quotes.
            bool odd = false;
            for (; i < length; ++i) {
                const char c = p[i];
                if (c == '"')
                    odd = !odd;
                else if (c == ',' && !odd)
                    break;
            }
        }
        setField(index, p + start, i - start, decodeUtf8);
        ++index;
        start = i + 1;
    }
    if (index - 1 > m_upper)
        m_upper = index - 1;
    for (int k = index; k <= m_upper; ++k)
        m_fields[size_t(k)].clear();
    m_recordFields = index;
    m_valueListBuilt = false;
}

void clsCSVFile::buildValueList() const
{
    if (m_valueListBuilt)
        return;
    qsizetype size = 0;
    for (int i = 0; i < m_recordFields; ++i)
        size += m_fields[size_t(i)].size() + 3;
    QString list;
    list.reserve(size);
    for (int i = 0; i < m_recordFields; ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        // Always a list SQL can take: fields read with their apostrophes
        // doubled already, others quoted here.
        if (m_doubleApostrophes) {
            list += QLatin1Char('\'');
            list += m_fields[size_t(i)];
            list += QLatin1Char('\'');
        } else {
            list += sqltext::Quote(m_fields[size_t(i)]);
        }
    }
    m_valueList = std::move(list);
    m_valueListBuilt = true;
}

bool clsCSVFile::EOFCSV() const
{
    checkOpen("EOF");
    return m_eof;
}


QVariant clsCSVFile::Fields(int16_t Index) const
{
    checkIndex(Index);
    if (Index == -1) {
        QStringList all;
        all.reserve(m_upper + 1);
        for (int i = 0; i <= m_upper; ++i)
            all << m_fields[size_t(i)];
        return all;
    }
    return m_fields[size_t(Index)];
}


int32_t clsCSVFile::FieldsCount() const
{
    checkOpen("Fields");
    return m_upper + 1;
}

QString clsCSVFile::FieldsValueList() const
{
    checkOpen("FieldsValueList");
    buildValueList();
    return m_valueList;
}

int32_t clsCSVFile::AbsolutePosition() const
{
    checkOpen("AbsolutePosition");
    return m_position;
}

int32_t clsCSVFile::RecordCount()
{
    checkOpen("RecordCount");
    if (m_recordCount >= 0)
        return m_recordCount;
    // A separate handle leaves the reader's position and buffer untouched.
    QFile counter(m_file.fileName());
    if (!counter.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        raise(ErrBadFile, "RecordCount", counter.errorString());
    std::vector<char> block(BlockSize);
    int64_t count = 0;
    bool tail = false, afterCr = false, first = true;
    for (;;) {
        qint64 got = counter.read(block.data(), qint64(block.size()));
        if (got < 0)
            raise(ErrBadFile, "RecordCount", counter.errorString());
        if (got == 0)
            break;
        const char* p = block.data();
        // The UTF-8 byte-order mark is no record (the reader refused the others).
        if (first && got >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            p += 3;
            got -= 3;
        }
        first = false;
        // Line ends as MoveNext takes them: LF, CR, or CR and LF as one.
        for (const char* e = p + got; p < e; ++p) {
            if (*p == '\n') {
                if (!afterCr)
                    ++count;
                afterCr = false;
                tail = false;
            } else if (*p == '\r') {
                ++count;
                afterCr = true;
                tail = false;
            } else {
                afterCr = false;
                tail = true;
            }
        }
    }
    // A last line without its end is a record too, so the count matches MoveNext.
    if (tail)
        ++count;
    m_recordCount = int32_t(count);
    return m_recordCount;
}

void clsCSVFile::setDoubleApostrophes(bool value)
{
    if (value == m_doubleApostrophes)
        return;
    // The value list keeps the form it was read in.
    buildValueList();
    m_doubleApostrophes = value;
    if (!m_open || m_eof)
        return;
    const QString one = QStringLiteral("'"), two = QStringLiteral("''");
    for (int i = 0; i <= m_upper; ++i) {
        QString& f = m_fields[size_t(i)];
        if (value)
            f.replace(one, two);
        else
            f.replace(two, one);
    }
}
