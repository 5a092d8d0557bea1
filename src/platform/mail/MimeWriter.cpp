/*
 * Builds a whole mail in one growing byte array. write() puts the header lines in first and then
 * appends the body to the same buffer: a single text part, an "alternative" pair of plain and HTML
 * text, or a "mixed" multipart that holds the text followed by the attachments. Header values are
 * reduced to one line before they are quoted, encoded or folded. Text is brought to CR LF and then
 * made quoted-printable, in that order, and files are streamed in as base64. An unreadable
 * attachment ends the work with an exception, so no partial message is returned.
 */
#include "platform/mail/MimeWriter.h"

#include "platform/base/LdxError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstring>
#include <functional>
#include <vector>

namespace MimeWriter {

namespace {

const QByteArray CRLF("\r\n");

// Header values never carry line breaks of their own (no header injection).
QString oneLine(const QString& s)
{
    QString r = s;
    // The pair goes first so that it becomes one blank; replaced singly, CR and LF would leave
    // two.
    r.replace(QLatin1String("\r\n"), QLatin1String(" "));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

// Tabs, DEL and other control characters count as not plain; an empty string counts as plain.
bool isPlainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Text a header can carry as it is: plain ASCII that a reader would not take
// for an encoded word ("=?UTF-8?B?...?=").
bool isPlainHeaderText(const QString& s)
{
    return isPlainAscii(s) && !s.contains(QLatin1String("=?"));
}

// RFC 2047 encoded words of at most 75 characters, cut between characters.
QList<QByteArray> encodedWords(const QString& text)
{
    QList<QByteArray> words;
    // A multiple of 3, so a full word needs no base64 padding. With two-byte letters, 22 of them
    // make 44 bytes; the 23rd would make 46 and opens a new word.
    const int maxBytes = 45; // base64 of 45 bytes = 60 chars + 12 of frame
    QByteArray chunk;
    for (int i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair are converted together, since half a pair has no valid
        // UTF-8 form.
        int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + ch.size() > maxBytes) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += ch;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    return words;
}

// An unstructured header value, folded so lines stay short.
QByteArray headerText(const QString& value, int used)
{
    const QString v = oneLine(value);
    if (isPlainHeaderText(v)) {
        // Fold at blanks once a line would pass 78 characters.
        QByteArray out;
        int col = used;
        const QStringList parts = v.split(QLatin1Char(' '));
        for (int i = 0; i < parts.size(); ++i) {
            const QByteArray w = parts[i].toLatin1();
            if (i > 0) {
                // At column 70 an 8-character word would reach 79, so it moves to a new line and
                // ends at column 9. The test col > 1 prevents a line of nothing but blanks when
                // several blanks meet; a single overlong word is not cut.
                if (col + 1 + w.size() > 78 && col > 1) {
                    out += CRLF + ' ';
                    col = 1;
                } else {
                    out += ' ';
                    ++col;
                }
            }
            out += w;
            col += int(w.size());
        }
        return out;
    }
    // Readers drop the white space between neighbouring encoded words, so the folds do not show in
    // the text.
    return encodedWords(v).join(CRLF + ' ');
}

// Characters outside Latin-1 would turn into question marks here, so callers check for ASCII
// first. Quotes and backslashes inside get a backslash before them.
QByteArray quotedString(const QString& s)
{
    QByteArray r = "\"";
    for (char c : s.toLatin1()) {
        if (c == '"' || c == '\\')
            r += '\\';
        r += c;
    }
    return r + '"';
}

// One mailbox: "Name <addr>" with the name quoted or encoded.
QByteArray mailbox(const QString& recipient, const QString& extraName = QString())
{
    QString text = oneLine(recipient).trimmed();
    QString name = oneLine(extraName);
    QString addr = text;
    // The last brackets count, so a "<" within the name does no harm. A name found before the
    // address wins over extraName.
    const int lt = text.lastIndexOf(QLatin1Char('<'));
    const int gt = text.lastIndexOf(QLatin1Char('>'));
    if (lt >= 0 && gt > lt) {
        addr = text.mid(lt + 1, gt - lt - 1).trimmed();
        const QString n = text.left(lt).trimmed();
        if (!n.isEmpty())
            name = n;
    }
    // Quotes that came with the name are taken off, or quotedString() would escape them and add a
    // second pair.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QByteArray a = addr.toUtf8();
    if (name.isEmpty())
        return a;
    // Encoded words stand outside quotes, because readers do not decode them within a quoted
    // string.
    const QByteArray n = isPlainHeaderText(name) ? quotedString(name) : encodedWords(name).join(' ');
    return n + " <" + a + '>';
}

// Blank entries are skipped, and a list with nothing else gives an empty result, so that the
// header is left out altogether.
QByteArray addressHeader(const char* field, const QStringList& list)
{
    QByteArray out = field;
    out += ": ";
    int col = int(out.size());
    bool first = true;
    for (const QString& r : list) {
        if (r.trimmed().isEmpty())
            continue;
        const QByteArray m = mailbox(r);
        if (!first) {
            out += ',';
            ++col;
            // Breaks between mailboxes, never within one. With 60 columns used after the comma, an
            // 18-byte mailbox would reach 79, so it starts a new line and ends at column 19.
            if (col + 1 + m.size() > 78) {
                out += CRLF;
                col = 0;
            }
            out += ' ';
            ++col;
        }
        out += m;
        col += int(m.size());
        first = false;
    }
    return first ? QByteArray() : out + CRLF;
}

QByteArray normaliseLines(const QString& text)
{
    QByteArray b = text.toUtf8();
    // All line ends become a single LF before the last step widens them; otherwise an existing CR
    // LF would end up doubled.
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    b.replace("\n", "\r\n");
    return b;
}

// Quoted-printable of CR LF text: lines of at most 76 characters, blanks
// before a line end encoded.
QByteArray quotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 16);
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = eol ? eol : end;
        // A CR is dropped only as part of a CR LF pair; one that stands alone is encoded as =0D.
        if (lineEnd > p && lineEnd[-1] == '\r' && eol)
            --lineEnd;
        int col = 0;
        for (const char* c = p; c < lineEnd; ++c) {
            const auto ch = uchar(*c);
            const bool last = c + 1 == lineEnd;
            // The equals sign must be encoded (=3D), as it starts every escape. A blank or tab at
            // a line end is encoded because mail transport may strip it.
            const bool literal = (ch >= 33 && ch <= 126 && ch != '=') || ((ch == ' ' || ch == '\t') && !last);
            const int width = literal ? 1 : 3;
            // Keep room for a soft break "=" at the end of the line.
            if (col + width > (last ? 76 : 75)) {
                out.append("=\r\n", 3);
                col = 0;
            }
            if (literal) {
                out.append(char(ch));
            } else {
                const char enc[3] = {'=', hex[ch >> 4], hex[ch & 15]};
                out.append(enc, 3);
            }
            col += width;
        }
        // Text without a final line break gets none here; appendTextPart() adds the one that a
        // following boundary needs.
        if (!eol)
            break;
        out.append("\r\n", 2);
        p = eol + 1;
    }
    return out;
}

// Base64 in lines of 76 characters, read and encoded in whole lines.
void appendBase64Lines(QByteArray& out, QFile& file)
{
    const qint64 size = file.size();
    // Room for the encoded bytes and a CR LF per line, so the buffer need not regrow: 100 bytes
    // give 136 characters in two lines, 140 in all, and 156 are reserved.
    out.reserve(out.size() + (size + 2) / 3 * 4 + (size / 57 + 1) * 2 + 16);
    // 57 bytes encode to exactly 76 characters. As the chunk is a multiple of 57, and so of 3,
    // padding and a short line can appear only after the last chunk.
    constexpr qint64 Chunk = 57 * 1024; // 1024 lines of 76 characters
    while (true) {
        const QByteArray raw = file.read(Chunk);
        if (raw.isEmpty())
            break;
        const QByteArray b = raw.toBase64();
        for (qsizetype i = 0; i < b.size(); i += 76) {
            out.append(b.constData() + i, qMin<qsizetype>(76, b.size() - i));
            out.append("\r\n", 2);
        }
    }
}

// The 96 random bits keep the boundary of a nested "alternative" apart from that of the "mixed"
// part around it.
QByteArray newBoundary()
{
    // "=_" never occurs in quoted-printable or base64 content.
    return "=_ldx_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

void appendTextPart(QByteArray& out, const QString& body, const char* subtype)
{
    out += QByteArray("Content-Type: text/") + subtype + "; charset=utf-8" + CRLF +
           "Content-Transfer-Encoding: quoted-printable" + CRLF + CRLF;
    out += quotedPrintable(normaliseLines(body));
    out += CRLF;
}

// A parameter value: quoted when ASCII, else RFC 2231 (UTF-8, percent-encoded).
QByteArray parameter(const char* name, const QString& value)
{
    const QString v = oneLine(value);
    // For a name such as "ä.pdf" the other branch gives name*=UTF-8''%C3%A4.pdf; the listed
    // characters stay unencoded.
    if (isPlainAscii(v))
        return QByteArray(name) + '=' + quotedString(v);
    return QByteArray(name) + "*=UTF-8''" + v.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

void appendAttachmentPart(QByteArray& out, const MailAttachment& a)
{
    // Opened before any of the part's header is written, so a failure throws with nothing of this
    // part in the buffer.
    QFile f(a.path);
    if (!f.open(QIODevice::ReadOnly))
        throw LdxError(LdxError::GeneralError, QStringLiteral("MimeWriter"),
                       QStringLiteral("The attachment \"%1\" cannot be read: %2").arg(a.path, f.errorString()));
    const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
    static const QMimeDatabase db;
    // The type follows from the extension of the shown name; the content is not looked at.
    QString type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    if (type.isEmpty())
        type = QStringLiteral("application/octet-stream");
    out += "Content-Type: " + type.toLatin1() + "; " + parameter("name", name) + CRLF +
           "Content-Disposition: attachment; " + parameter("filename", name) + CRLF +
           "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    appendBase64Lines(out, f);
}

// A multipart body: its header, then each part written by its function.
void appendMultipart(QByteArray& out, const char* subtype, const std::vector<std::function<void()>>& parts)
{
    const QByteArray boundary = newBoundary();
    out += QByteArray("Content-Type: multipart/") + subtype + "; boundary=\"" + boundary + '"' + CRLF + CRLF;
    for (const auto& part : parts) {
        out += "--" + boundary + CRLF;
        part();
    }
    out += "--" + boundary + "--" + CRLF;
}

QByteArray rfc5322Date(const QDateTime& when)
{
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    const int offset = t.offsetFromUtc() / 60;
    const int a = qAbs(offset);
    // The C locale gives the English day and month names the format demands, whatever the user's
    // language. An offset of -12600 seconds is -210 minutes and is written as -0330.
    return QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (offset < 0 ? '-' : '+') + QByteArray::number(a / 60).rightJustified(2, '0') +
           QByteArray::number(a % 60).rightJustified(2, '0');
}

} // namespace

QStringList splitRecipients(const QString& list, QChar separator)
{
    QStringList r;
    for (const QString& p : list.split(separator))
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

QString addressOf(const QString& recipient)
{
    // Same last-bracket rule as in mailbox(), so the address used for sending matches the one in
    // the header.
    const QString t = recipient.trimmed();
    const int lt = t.lastIndexOf(QLatin1Char('<'));
    const int gt = t.lastIndexOf(QLatin1Char('>'));
    if (lt >= 0 && gt > lt)
        return t.mid(lt + 1, gt - lt - 1).trimmed();
    return t;
}

QString textToHtml(const QString& text)
{
    // Escaping comes first, or the break tags added below would be escaped too.
    QString t = text.toHtmlEscaped();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1String("\n"), QLatin1String("<br>\r\n"));
    return t;
}

QByteArray write(const MailMessage& m, const Options& options)
{
    QByteArray head;
    head += "Date: " + rfc5322Date(m.date) + CRLF;
    if (!m.fromAddress.trimmed().isEmpty())
        head += "From: " + mailbox(m.fromAddress, m.fromName) + CRLF;
    head += addressHeader("To", m.to);
    head += addressHeader("Cc", m.cc);
    if (options.includeBcc)
        head += addressHeader("Bcc", m.bcc);
    // 9 is the length of "Subject: ".
    head += "Subject: " + headerText(m.subject, 9) + CRLF;
    QString domain = addressOf(m.fromAddress).section(QLatin1Char('@'), 1);
    // The ASCII test also rejects control characters, so a line break in the sender's address
    // cannot get into the Message-ID line.
    if (domain.isEmpty() || !isPlainAscii(domain))
        domain = QStringLiteral("localhost");
    head += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.' +
            QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '@' + domain.toLatin1() + '>' + CRLF;
    if (m.draft)
        head += "X-Unsent: 1" + CRLF;
    head += "MIME-Version: 1.0" + CRLF;

    QByteArray& out = head;
    auto body = [&] {
        // Plain text comes first because the parts of an "alternative" are ordered by rising
        // preference, and readers show the last one they can handle. With both texts empty, one
        // empty plain part is written.
        if (!m.htmlBody.isEmpty() && !m.textBody.isEmpty())
            appendMultipart(out, "alternative", {[&] { appendTextPart(out, m.textBody, "plain"); },
                                                 [&] { appendTextPart(out, m.htmlBody, "html"); }});
        else if (!m.htmlBody.isEmpty())
            appendTextPart(out, m.htmlBody, "html");
        else
            appendTextPart(out, m.textBody, "plain");
    };
    if (m.attachments.isEmpty()) {
        body();
    } else {
        std::vector<std::function<void()>> parts{body};
        // The functions hold references to out and to the message's own attachments; they are run
        // before write() returns, while both still exist.
        for (const MailAttachment& a : m.attachments)
            parts.push_back([&out, &a] { appendAttachmentPart(out, a); });
        appendMultipart(out, "mixed", parts);
    }
    return head;
}

} // namespace MimeWriter
