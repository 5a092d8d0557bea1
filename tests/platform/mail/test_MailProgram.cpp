/*
 * Runs small shell scripts through MailProgram and checks what reached them and what is left once
 * they end. The scripts write their arguments to files in a temporary folder, and named pipes do
 * the timing: one holds a script back until the test releases it, another tells the test that a
 * script has finished writing. The arguments contain blanks and shell syntax, so a command line
 * put together as text would show up as a difference.
 */
#include "platform/mail/MailProgram.h"

#include "ScriptPipe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// An executable shell script of that body in the folder.
QString script(const QTemporaryDir& dir, const QString& name, const QString& body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\n").toUtf8() + body.toUtf8());
    // The file must be closed before it is run, since Linux refuses to execute a file that is open
    // for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A program that writes its arguments one per line, then runs until the
// test lets it go.
QString recorder(const QTemporaryDir& dir, const ldxtest::ScriptPipe& go)
{
    // The quoted "$@" keeps each argument whole, and arg() fills only numbered markers, so the %s
    // of printf stays. The read blocks until a line arrives in the pipe.
    return script(dir, QStringLiteral("recorder.sh"),
                  QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                 "read go < '%2'\n")
                      .arg(dir.filePath(QStringLiteral("args")), go.path()));
}

TEST(MailProgram, ArgumentsAsAListAndFilesKeptUntilTheProgramEnds)
{
    QTemporaryDir dir;
    const QString staged = dir.filePath(QStringLiteral("staged folder"));
    QDir().mkpath(staged);
    // Opening for writing is enough to create the empty file; the temporary object closes it at
    // once.
    QFile(staged + QStringLiteral("/a.pdf")).open(QIODevice::WriteOnly);

    ldxtest::ScriptPipe go(dir.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.made());
    QString error;
    // A blank, shell syntax and an empty argument: splitting, expansion or dropping would each
    // change the recorded list.
    const QStringList args{QStringLiteral("/tmp/with blank/file.txt"), QStringLiteral("$(touch pwned) ; *"),
                           QString()};
    MailProgram* run = MailProgram::start(recorder(dir, go), args, &error);
    ASSERT_NE(run, nullptr) << error.toStdString();
    bool ended = false;
    // Connected before the script is released, so the signal cannot be missed.
    QObject::connect(run, &MailProgram::ended, [&] { ended = true; });
    run->removeWhenEnded(staged);

    EXPECT_FALSE(run->waitForExit(50)); // still running after the wait
    EXPECT_TRUE(QFile::exists(staged + QStringLiteral("/a.pdf")));

    // Lets the script's read return, after which it ends; only then may the staged folder go.
    ASSERT_TRUE(go.send());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
    EXPECT_FALSE(QDir(staged).exists());
    QFile a(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // The empty third argument shows as an empty last line, so the expected text ends in two line
    // feeds.
    EXPECT_EQ(QString::fromUtf8(a.readAll()), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // This file would be there if a shell had run the touch in the second argument.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

// Detached: the arguments as a list, a session of its own, and no zombie once
// it has ended.
TEST(MailProgram, DetachedProgramGetsItsArgumentsItsOwnSessionAndIsReaped)
{
    QTemporaryDir dir;
    ldxtest::ScriptPipe done(dir.filePath(QStringLiteral("done")));
    ASSERT_TRUE(done.made());
    // Its arguments, then its session and its process id.
    const QString path = script(dir, QStringLiteral("detached.sh"),
                                QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                               "cut -d' ' -f6 /proc/$$/stat > '%2.tmp'\necho $$ >> '%2.tmp'\nmv '%2.tmp' '%2'\n"
                                               "echo written > '%3'\n")
                                    .arg(dir.filePath(QStringLiteral("args")), dir.filePath(QStringLiteral("ids")), done.path()));

    const QStringList args{QStringLiteral("/tmp/with blank/draft.eml"), QStringLiteral("$(touch pwned) ; *")};
    QString error;
    ASSERT_TRUE(MailProgram::startDetached(path, args, &error)) << error.toStdString();
    QFile ids(dir.filePath(QStringLiteral("ids")));
    ASSERT_TRUE(done.waitForLine("written"));
    ASSERT_TRUE(ids.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ids.readAll().split('\n');
    // Two lines with a final line feed split into three items, the last one empty.
    ASSERT_GE(lines.size(), 2);
    const qint64 session = lines[0].trimmed().toLongLong(), pid = lines[1].trimmed().toLongLong();
    EXPECT_EQ(session, pid); // the leader of a new session
    EXPECT_NE(session, qint64(getsid(0)));
    // Gone from the process table once it has ended, not left as a zombie.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 60000));
    QFile a(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(a.readAll()), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST(MailProgram, MissingProgramIsReported)
{
    QString error;
    EXPECT_EQ(MailProgram::start(QStringLiteral("/nonexistent/mailer"), {}, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/mailer")));
    error.clear();
    EXPECT_FALSE(MailProgram::startDetached(QStringLiteral("no-such-mail-program-x"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // There, but not a program.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("mailer"));
    // Creates an empty file without execute permission, so the path exists but cannot be started.
    QFile(text).open(QIODevice::WriteOnly);
    error.clear();
    EXPECT_FALSE(MailProgram::startDetached(text, {}, &error));
    EXPECT_TRUE(error.contains(text));
}

} // namespace
