/*
 * Checks the trace file that modTrace writes: its header, the fields of an event line, the folding
 * of repeated messages and the behaviour when the file cannot be written. Each test traces
 * messages into a temporary folder and reads the file back as lines. The path and the memory of
 * the last message belong to modTrace and outlive a single call, so the fixture sets both before a
 * test and clears the path after it.
 */
#include "core/modTrace.h"

#include "LocaleGuard.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders deep and er do not exist yet, so the tests that find lines here also show
        // that tracing creates them.
        path = dir.path() + QStringLiteral("/deep/er/trace.ldx");
        modTrace::SetTraceFilePath(path);
        modTrace::ResetTraceState();
    }
    void TearDown() override { modTrace::SetTraceFilePath(QString()); }
    QStringList lines() const
    {
        // A file that cannot be opened gives an empty list. Every line must end in CR LF, so the
        // split leaves one empty piece at the end, which is removed: two lines split into three
        // pieces.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        EXPECT_TRUE(all.endsWith("\r\n"));
        QStringList l = QString::fromLocal8Bit(all).split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    }
    // The message field onwards of an event line.
    static QString afterUser(const QString& line) { return line.section(u'\t', 3); }
    QTemporaryDir dir;
    QString path;
};

TEST_F(TraceTest, HeaderThenEventLinesWithTheirFields)
{
    EXPECT_EQ(modTrace::Trace(QStringLiteral("first")), QStringLiteral("first"));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\t\\d{5}\\.\\d\\d\\tTrace File, started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(l[0]).hasMatch()) << l[0].toStdString();
    const QStringList fields = l[1].split(u'\t');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6} \\d\\d:\\d\\d:\\d\\d\\.\\d\\d$")).match(fields[0]).hasMatch())
        << fields[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4,}$")).match(fields[1]).hasMatch());
    EXPECT_EQ(fields[2], modTrace::GetWindowsUserName());
    EXPECT_FALSE(fields[2].isEmpty());
    EXPECT_EQ(fields[3], QStringLiteral("first"));

    // An existing file gets no second header.
    modTrace::ResetTraceState();
    // Tracing starts afresh on a file that already has two lines. The count of 3 below is the
    // header, "first" and "second".
    modTrace::SetTraceFilePath(path);
    modTrace::Trace(QStringLiteral("second"));
    EXPECT_EQ(lines().size(), 3);
}

TEST_F(TraceTest, MessagesAndTheirLines)
{
    // The expected time 1,234.50 needs the comma and point of this locale.
    ldxtest::LocaleGuard english("en_US");
    // A repeat is counted, not written, until a different message arrives. Of five times "a" the
    // first is written at once and the other four become "4 x" when "b" comes. Case matters, so
    // "x" and "X" are two messages. A time of 0.1 adds nothing, while 0.11 is written.
    struct Case {
        QStringList messages;
        std::vector<float> seconds;
        QStringList expected; // message fields of the event lines after the header
    } cases[] = {
        {{"a", "a", "a", "a", "a", "b"}, {}, {"a", "4 x\ta", "b"}},
        {{"x", "X"}, {}, {"x", "X"}},
        {{"two\r\nlines", "lone\rcr"}, {}, {"two\\\\ lines", "lone\rcr"}},
        {{"quick", "slow", "slower"}, {0.1f, 0.11f, 1234.5f},
         {"quick", "slow\tTime taken: 0.11", "slower\tTime taken: 1,234.50"}},
        // The first empty message repeats the empty last message.
        {{"", "after empty"}, {}, {"1 x\t", "after empty"}},
    };
    for (const Case& c : cases) {
        // Without both steps the header or a pending repeat of the previous case would spill into
        // this one.
        QFile::remove(path);
        modTrace::ResetTraceState();
        for (int i = 0; i < c.messages.size(); ++i)
            modTrace::Trace(c.messages[i], i < int(c.seconds.size()) ? c.seconds[i] : 0.0f);
        QStringList l = lines();
        ASSERT_FALSE(l.isEmpty());
        l.removeFirst();
        QStringList got;
        for (const QString& line : l)
            got << afterUser(line);
        EXPECT_EQ(got, c.expected) << c.messages.join(u'|').toStdString();
    }
}

TEST_F(TraceTest, NoPathOrAnUnwritableFileLosesTheLineSilently)
{
    modTrace::SetTraceFilePath(QString());
    EXPECT_EQ(modTrace::Trace(QStringLiteral("nowhere")), QStringLiteral("nowhere"));
    // The bookkeeping still happens: the same message again is a repeat.
    modTrace::SetTraceFilePath(path);
    // A repeat writes nothing by itself, so the file does not exist yet. The next message then
    // writes three lines: the header, "1 x" for the repeat, and itself.
    modTrace::Trace(QStringLiteral("nowhere"));
    EXPECT_FALSE(QFile::exists(path));
    modTrace::Trace(QStringLiteral("next"));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(afterUser(l[1]), QStringLiteral("1 x\tnowhere"));

    modTrace::SetTraceFilePath(dir.path()); // a folder cannot be opened as a file
    EXPECT_EQ(modTrace::Trace(QStringLiteral("lost")), QStringLiteral("lost"));
}

} // namespace
