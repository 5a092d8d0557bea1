// The mail writer on any subject, sender name and body: the header block is
// made of fields only (no text of the input starts a field of its own), and
// the subject and the sender's name decode back to what was given (line
// breaks read as blanks).

#include "FuzzSupport.h"

#include "platform/mail/MailMessage.h"
#include "platform/mail/MimeWriter.h"

#include <QRegularExpression>

namespace {

QString oneLine(QString s)
{
    // The pair goes first so that it gives one blank: "a\r\nb" becomes "a b", where replacing the
    // single characters first would leave two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// An unfolded header value with its RFC 2047 words decoded; blanks between
// two encoded words are dropped.
QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    const QString v = QString::fromUtf8(value);
    QString out;
    // Bytes of adjacent words gather here and are decoded together, because a UTF-8 character may
    // be split between words: C3 ending one and A9 starting the next give é only when joined.
    QByteArray pending;
    qsizetype at = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(v);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = v.mid(at, m.capturedStart() - at);
        // Anything but blanks between two words, or text before the first word, ends the run: the
        // gathered bytes are decoded and the text is kept as it stands.
        if (!(lastWasWord && between.trimmed().isEmpty())) {
            out += QString::fromUtf8(pending);
            pending.clear();
            out += between;
        }
        pending += QByteArray::fromBase64(m.captured(1).toLatin1());
        at = m.capturedEnd();
        lastWasWord = true;
    }
    // The last run has no following word to flush it, so it is decoded here, ahead of the plain
    // tail.
    out += QString::fromUtf8(pending);
    out += v.mid(at);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Subject, sender name and body are separated by the byte 0x1F. A missing part reads as an
    // empty string, and parts after the third are ignored.
    const QStringList parts = fuzz::text(data, size).split(QLatin1Char('\x1f'));
    MailMessage m;
    m.subject = parts.value(0);
    m.fromName = parts.value(1);
    m.fromAddress = QStringLiteral("sales@example.org");
    m.to = {QStringLiteral("buyer@example.org")};
    m.textBody = parts.value(2);
    const QByteArray mail = MimeWriter::write(m);

    // The first empty line ends the header block; the body after it is not checked.
    const qsizetype end = mail.indexOf("\r\n\r\n");
    fuzz::check(end > 0, "no header block");
    const QList<QByteArray> lines = mail.left(end).split('\n');
    static const QRegularExpression field(QStringLiteral("^[A-Za-z-]+: "));
    QHash<QByteArray, QByteArray> fields;
    QByteArray current;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(' ') || line.startsWith('\t')) {
            fuzz::check(!current.isEmpty(), "a continuation before any field");
            // The leading blank stays in the value, so decodeWords sees it between two folded
            // words and drops it there, but keeps it next to plain text.
            fields[current] += line;
            continue;
        }
        const auto match = field.match(QString::fromUtf8(line));
        fuzz::check(match.hasMatch(), "a header line that is not a field", QString::fromUtf8(line));
        current = line.left(line.indexOf(':'));
        fuzz::check(!fields.contains(current), "a header field twice", QString::fromUtf8(current));
        // The pattern has already ensured a colon and a blank, hence the 2: in "Subject: Hi" the
        // colon is at 7 and the value starts at 9.
        fields[current] = line.mid(line.indexOf(':') + 2);
    }
    fuzz::check(fields.contains("Subject"), "no subject");
    const QString subject = decodeWords(fields.value("Subject"));
    fuzz::check(subject == oneLine(m.subject), "the subject does not decode back",
                QStringLiteral("%1\n-> %2").arg(m.subject, subject));

    const QByteArray from = fields.value("From");
    if (!m.fromName.isEmpty()) {
        // The last " <" opens the address, since the name may hold the same characters itself.
        const qsizetype lt = from.lastIndexOf(" <");
        fuzz::check(lt > 0, "the sender's name is missing", QString::fromUtf8(from));
        QByteArray name = from.left(lt);
        QString decoded;
        if (name.startsWith('"')) {
            fuzz::check(name.endsWith('"') && name.size() >= 2, "an unclosed quoted name", QString::fromUtf8(name));
            name = name.mid(1, name.size() - 2);
            for (qsizetype i = 0; i < name.size(); ++i) {
                // A backslash is skipped and the character after it taken literally, so a\"b gives
                // a"b; a backslash at the very end stands for itself.
                if (name[i] == '\\' && i + 1 < name.size())
                    ++i;
                decoded += QLatin1Char(name[i]);
            }
        } else {
            decoded = decodeWords(name);
        }
        QString expected = oneLine(m.fromName);
        // A name given inside its own quotes is expected back without them: "Ann" in quotes
        // compares as Ann, while a single quote character alone stays as it is.
        if (expected.size() >= 2 && expected.startsWith(QLatin1Char('"')) && expected.endsWith(QLatin1Char('"')))
            expected = expected.mid(1, expected.size() - 2);
        fuzz::check(decoded == expected, "the sender's name does not decode back",
                    QStringLiteral("%1\n-> %2").arg(expected, decoded));
    }
    return 0;
}
