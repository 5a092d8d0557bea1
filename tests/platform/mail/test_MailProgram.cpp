#include "platform/mail/MailProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program that writes its arguments one per line, then runs until the
// test creates the "go" file.
QString recorder(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("recorder.sh"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                           "while [ ! -e '%2' ]; do sleep 0.02; done\n")
                .arg(dir.filePath(QStringLiteral("args")), dir.filePath(QStringLiteral("go")))
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(MailProgram, ArgumentsAsAListAndFilesKeptUntilTheProgramEnds)
{
    QTemporaryDir dir;
    const QString staged = dir.filePath(QStringLiteral("staged folder"));
    QDir().mkpath(staged);
    QFile(staged + QStringLiteral("/a.pdf")).open(QIODevice::WriteOnly);

    QString error;
    const QStringList args{QStringLiteral("/tmp/with blank/file.txt"), QStringLiteral("$(touch pwned) ; *"),
                           QString()};
    MailProgram* run = MailProgram::start(recorder(dir), args, &error);
    ASSERT_NE(run, nullptr) << error.toStdString();
    bool ended = false;
    QObject::connect(run, &MailProgram::ended, [&] { ended = true; });
    run->removeWhenEnded(staged);

    EXPECT_FALSE(run->waitForExit(50)); // still running after the wait
    EXPECT_TRUE(QFile::exists(staged + QStringLiteral("/a.pdf")));

    QFile(dir.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
    EXPECT_FALSE(QDir(staged).exists());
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
}

} // namespace
