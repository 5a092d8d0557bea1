/*
 * Writes messages with MimeWriter and lets an independent parser, Python's email package, read
 * them back. The round-trip test builds a list of cases, writes each to a numbered file, parses
 * all files in one run and then compares the results by position, so the order of the cases is
 * tied to the checks at the end. Further tests cover an attachment that cannot be read, the
 * conversion of text to HTML and the extraction of an address. The messages are chosen for text
 * that needs quoting, encoding, folding or the removal of line breaks.
 */
#include "MailTestSupport.h"
#include "platform/base/LdxError.h"
#include "platform/mail/MimeWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Returns the full path; the file is flushed and closed when f goes out of scope, so it can be
// read straight away.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// 300 rounds of 256 values make 76800 bytes, with NUL, CR and LF among them, so any treatment of
// the data as text would show.
QByteArray allBytes()
{
    QByteArray b;
    for (int r = 0; r < 300; ++r) // more than one read chunk
        for (int i = 0; i < 256; ++i)
            b += char(i);
    return b;
}

// Lines end in CR LF and stay within the 998 characters of RFC 5322.
void expectWellFormedLines(const QByteArray& eml)
{
    const QList<QByteArray> lines = eml.split('\n');
    // The last item is what follows the final line feed and is not a line, so the loop leaves it
    // out. A line feed without a carriage return fails here.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r')) << "line " << i;
        // The split removed the LF but left the CR, hence 998 + 1.
        EXPECT_LE(lines[i].size(), 999) << "line " << i;
    }
    EXPECT_TRUE(eml.endsWith("\r\n"));
}

// includeBcc is handed to the writer as an option, apart from the message's own draft flag; the
// label appears in failure output.
struct MimeCase {
    const char* label;
    MailMessage message;
    bool includeBcc;
};

class MimeWriterParsed : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// Every case is written, parsed back by Python's email package and compared
// field by field.
TEST_F(MimeWriterParsed, HeadersBodiesAndAttachmentsRoundTrip)
{
    const QByteArray binary = allBytes();
    const QString binPath = writeFile(dir, QStringLiteral("data.bin"), binary);
    const QString emptyPath = writeFile(dir, QStringLiteral("empty.txt"), QByteArray());
    // 208 characters, far over the 76 that quoted-printable allows on a line, so it needs soft
    // breaks. The equals sign and the blanks at the end must be encoded to survive.
    const QString longLine = QString(200, QLatin1Char('x')) + QStringLiteral(" = end  ");
    // A lone dot and a line starting with "From " have a meaning of their own in SMTP and in mbox
    // files. The body has no final line break, so the comparison below adds the one that the
    // writer puts there.
    const QString body = QStringLiteral("Grüße, €100 = fair\r\n.\r\nFrom here on\r\n") + longLine +
                         QStringLiteral("\r\ntrailing blanks   \r\n\r\nlast");

    std::vector<MimeCase> cases;
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("orders@example.test");
        // The comma would split the address list and the quotes would end the name early, unless
        // the name is quoted and its quotes are escaped.
        m.fromName = QStringLiteral("Sales, \"North\"");
        m.to = {QStringLiteral("a@example.test"), QStringLiteral("Jörg Müller <jm@example.test>")};
        m.cc = {QStringLiteral("c@example.test")};
        // Set in both cases built from m, but it may appear in the output only where includeBcc is
        // true.
        m.bcc = {QStringLiteral("hidden@example.test")};
        m.subject = QStringLiteral("Invoice 000123 – Überweisung für März, a rather long subject that must be "
                                   "folded over more than one line of the header");
        m.textBody = body;
        cases.push_back({"plain text, names, folded subject", m, false});
        // The second case reuses the message; only the draft flag and includeBcc differ.
        m.draft = true;
        cases.push_back({"draft keeps blind copies", m, true});
    }
    {
        MailMessage m;
        m.fromAddress = QStringLiteral("orders@example.test");
        m.to = {QStringLiteral("a@example.test")};
        // If the line break got into the header, the rest would become a Bcc header of its own.
        // includeBcc is false here, so the Bcc count of 0 proves that it did not.
        m.subject = QStringLiteral("Line one\r\nBcc: injected@example.test");
        m.textBody = QStringLiteral("text part");
        m.htmlBody = QStringLiteral("<p>html part</p>");
        // The first name differs from the name on disk, data.bin, and is not ASCII; the second
        // file has no content.
        m.attachments = {{binPath, QStringLiteral("Rechnung März.pdf")}, {emptyPath, QStringLiteral("empty.txt")}};
        cases.push_back({"alternative and attachments, injected header", m, false});
    }
    {
        // ASCII that looks like an encoded word, and a sender name with a line break.
        MailMessage m;
        m.fromAddress = QStringLiteral("orders@example.test");
        m.fromName = QStringLiteral("Sales\r\nOffice =?UTF-8?B?SGk=?=");
        m.to = {QStringLiteral("a@example.test")};
        // Written as it stands, this would be decoded by the parser and the typed text lost, so
        // the writer has to encode it although it is plain ASCII.
        m.subject = QStringLiteral("Order =?UTF-8?B?SGk=?= as typed");
        m.textBody = QStringLiteral("text");
        cases.push_back({"text that looks encoded", m, false});
    }

    QStringList files;
    for (const MimeCase& c : cases) {
        const QByteArray eml = MimeWriter::write(c.message, {.includeBcc = c.includeBcc});
        expectWellFormedLines(eml);
        // files.size() is taken before the append, so case 0 goes to 0.eml and the parsed array
        // keeps the order of the cases.
        files << writeFile(dir, QString::number(files.size()) + QStringLiteral(".eml"), eml);
    }
    const QJsonArray parsed = mailtest::parseMail(files);
    ASSERT_EQ(parsed.size(), qsizetype(cases.size()));

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        const MailMessage& m = cases[i].message;
        const QJsonObject o = parsed[qsizetype(i)].toObject();
        const QJsonObject h = o[QStringLiteral("headers")].toObject();
        const QJsonObject counts = o[QStringLiteral("header_counts")].toObject();
        EXPECT_TRUE(o[QStringLiteral("defects")].toArray().isEmpty()) << QJsonDocument(o).toJson().constData();
        // A line break becomes one blank: "Line one\r\nBcc: ..." is expected as "Line one Bcc:
        // ...".
        QString subject = m.subject;
        subject.replace(QLatin1String("\r\n"), QLatin1String(" "));
        EXPECT_EQ(h[QStringLiteral("Subject")].toString(), subject);
        EXPECT_EQ(counts[QStringLiteral("Subject")].toInt(), 1);
        EXPECT_EQ(counts[QStringLiteral("Message-ID")].toInt(), 1);
        EXPECT_EQ(counts[QStringLiteral("Date")].toInt(), 1);
        EXPECT_EQ(counts[QStringLiteral("Bcc")].toInt(), cases[i].includeBcc ? 1 : 0);
        EXPECT_EQ(h[QStringLiteral("X-Unsent")].toString(), m.draft ? QStringLiteral("1") : QString());
        const QJsonArray parts = o[QStringLiteral("parts")].toArray();

        // The checks go by position: 0 and 1 share the first message, 3 is the text that looks
        // encoded, and the rest is case 2. A new case anywhere but here in mind would land in the
        // wrong branch, so add to both places.
        if (i == 3) {
            EXPECT_EQ(h[QStringLiteral("From")].toString(),
                      QStringLiteral("Sales Office =?UTF-8?B?SGk=?= <orders@example.test>"));
        } else if (i < 2) {
            EXPECT_EQ(h[QStringLiteral("From")].toString(),
                      QStringLiteral("\"Sales, \\\"North\\\"\" <orders@example.test>"));
            EXPECT_EQ(h[QStringLiteral("To")].toString(),
                      QStringLiteral("a@example.test, Jörg Müller <jm@example.test>"));
            EXPECT_EQ(h[QStringLiteral("Cc")].toString(), QStringLiteral("c@example.test"));
            if (cases[i].includeBcc)
                EXPECT_EQ(h[QStringLiteral("Bcc")].toString(), QStringLiteral("hidden@example.test"));
            ASSERT_EQ(parts.size(), 1);
            EXPECT_EQ(o[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
            // The decoded text keeps the message's CR LF line ends.
            EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString().toStdString(),
                      (body + QStringLiteral("\r\n")).toStdString());
        } else {
            EXPECT_EQ(o[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
            // The containers count as parts too: mixed, alternative, text, HTML and two
            // attachments, each container ahead of its content.
            ASSERT_EQ(parts.size(), 6);
            EXPECT_EQ(parts[1].toObject()[QStringLiteral("type")].toString(), QStringLiteral("multipart/alternative"));
            EXPECT_EQ(parts[2].toObject()[QStringLiteral("text")].toString(), QStringLiteral("text part"));
            EXPECT_EQ(parts[3].toObject()[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
            EXPECT_EQ(parts[3].toObject()[QStringLiteral("text")].toString(), QStringLiteral("<p>html part</p>"));
            const QJsonObject a = parts[4].toObject();
            EXPECT_EQ(a[QStringLiteral("filename")].toString(), QStringLiteral("Rechnung März.pdf"));
            // The type has to come from the given name, since the path ends in .bin and the bytes
            // are no PDF.
            EXPECT_EQ(a[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
            EXPECT_EQ(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()), binary);
            EXPECT_EQ(parts[5].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("empty.txt"));
            EXPECT_EQ(parts[5].toObject()[QStringLiteral("data")].toString(), QString());
        }
    }
}

TEST(MimeWriter, UnreadableAttachmentIsAnError)
{
    MailMessage m;
    m.to = {QStringLiteral("a@example.test")};
    m.attachments = {{QStringLiteral("/nonexistent/file.pdf"), QStringLiteral("file.pdf")}};
    // FAIL() leaves the test when nothing was thrown. Otherwise the error must name the path, so
    // that a user can tell which file is at fault.
    try {
        MimeWriter::write(m);
        FAIL() << "no error";
    } catch (const LdxError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("/nonexistent/file.pdf")));
    }
}

TEST(MimeWriter, TextToHtmlEscapesMarkupAndKeepsLineBreaks)
{
    // CR LF and a lone LF both become <br> and CR LF, and the markup characters are escaped, so
    // the only tags in the result are the added breaks.
    EXPECT_EQ(MimeWriter::textToHtml(QStringLiteral("a < b & \"c\"\r\n<script>x</script>\nend")),
              QStringLiteral("a &lt; b &amp; &quot;c&quot;<br>\r\n&lt;script&gt;x&lt;/script&gt;<br>\r\nend"));
}

TEST(MimeWriter, AddressOfTakesTheAngleBracketPart)
{
    // Blanks around the whole text are dropped in both forms, with and without angle brackets.
    EXPECT_EQ(MimeWriter::addressOf(QStringLiteral(" Jörg <jm@example.test> ")), QStringLiteral("jm@example.test"));
    EXPECT_EQ(MimeWriter::addressOf(QStringLiteral(" plain@example.test ")), QStringLiteral("plain@example.test"));
}

} // namespace
