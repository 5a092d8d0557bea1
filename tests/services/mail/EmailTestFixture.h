/*
 * Gives the mail tests surroundings of their own: settings held in plain fields, a temporary
 * folder, scripted answers and a shell script in place of the mail program. SetUp points TMPDIR
 * and the mail folder into the temporary folder and writes the attachment, so a test only adjusts
 * the settings before it builds its mail object. The script reports its finished steps through
 * `said`, and tests wait for that line before they read what was recorded.
 */
#pragma once

#include "ScriptPipe.h"
#include "MailTestSupport.h"
#include "ScriptedAnswerer.h"
#include "services/mail/clsEmail.h"
#include "services/mail/clsEmailSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace emailtest {

// Every getter returns its field as it is at that moment, so a test can change a setting after the
// mail object was built.
struct FakeEmailSettings : IEmailSettings {
    QString method;
    QString defaultProgram;
    SmtpSettings smtp;
    // Neither default path is meant to exist; a test that needs a mail program must name one.
    QString clientProgram = QStringLiteral("/nonexistent/mail-program");
    QString descriptionProgram = QStringLiteral("/nonexistent/ZqMAPIEmail");
    QString folder;

    QString sendMethodText() override { return method; }
    QString defaultMailProgram() override { return defaultProgram; }
    SmtpSettings smtpSettings() override { return smtp; }
    QString from;
    QString smtpFromAddress() override { return from; }
    QString mailClientProgram() override { return clientProgram; }
    QString descriptionFileProgram() override { return descriptionProgram; }
    QString mailFolder() override { return folder; }
};

// The marker text keeps a missing file apart from an empty one in comparisons.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE leaves only this function; the caller runs on after the failure is noted.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A private temporary folder (with a blank in its path), the caller's
// attachment, scripted message boxes and a recording mail program.
class EmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = dir.filePath(QStringLiteral("temp folder"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toLocal8Bit());
        settings->folder = dir.filePath(QStringLiteral("mail"));
        attachPath = dir.filePath(QStringLiteral("caller report.pdf"));
        // The cast keeps the low eight bits, so i = 37 gives 259 and is stored as 3. As 7 is odd,
        // all 256 byte values occur, zero and line breaks included.
        for (int i = 0; i < 3000; ++i)
            attachBytes += char(i * 7);
        writeAll(attachPath, attachBytes);
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    // The caller's file is where it was, unchanged, and no staging is left.
    void expectOriginalKeptAndNothingStaged()
    {
        EXPECT_EQ(readAll(attachPath), attachBytes);
        EXPECT_TRUE(QDir(tmp).entryList({QStringLiteral("ff*")}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // A program that records a copy of its first argument's file (then says
    // "copied") and its arguments, one per line (then says "recorded"); when
    // it waits, it runs until letGo() before it records the arguments.
    QString recorder(bool waits)
    {
        const QString path = dir.filePath(QStringLiteral("recorder.sh"));
        said = std::make_unique<ldxtest::ScriptPipe>(dir.filePath(QStringLiteral("said")));
        EXPECT_TRUE(said->made());
        // Files are written as .part and renamed before the echo, so a reader never meets half a
        // file. The quotes are needed for paths with blanks.
        QString script = QStringLiteral("#!/bin/sh\ncp \"$1\" '%1.part' && mv '%1.part' '%1'\necho copied > '%3'\n"
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%2.part'\n")
                             .arg(recordedFile(), recordedArgs(), said->path());
        // By now the arguments are already in the .part file; waiting only delays the rename and
        // the "recorded" line.
        if (waits) {
            go = std::make_unique<ldxtest::ScriptPipe>(dir.filePath(QStringLiteral("go")));
            EXPECT_TRUE(go->made());
            script += QStringLiteral("read go < '%1'\n").arg(go->path());
        }
        script += QStringLiteral("mv '%1.part' '%1'\necho recorded > '%2'\n").arg(recordedArgs(), said->path());
        writeAll(path, script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString recordedArgs() const { return dir.filePath(QStringLiteral("args")); }
    QString recordedFile() const { return dir.filePath(QStringLiteral("file")); }
    void letGo() { EXPECT_TRUE(go && go->send()); }
    bool waitForCopy() { return said && said->waitForLine("copied"); }
    // Dropping empty parts removes the one after the last line break, but an empty argument would
    // vanish too.
    QStringList waitForRecordedArgs()
    {
        EXPECT_TRUE(said && said->waitForLine("recorded"));
        return QString::fromUtf8(readAll(recordedArgs())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList prompts() const
    {
        QStringList r;
        for (const auto& a : answers.asked)
            r << a.prompt;
        return r;
    }

    // Returns full paths; a subfolder that was never made gives an empty list.
    QStringList filesIn(const QString& sub) const
    {
        QDir d(settings->folder + QLatin1Char('/') + sub);
        QStringList r;
        for (const QString& f : d.entryList({QStringLiteral("*.eml")}, QDir::Files))
            r << d.filePath(f);
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<ldxtest::ScriptPipe> go, said; // after dir: closed before the folder goes
    QString tmp;
    std::shared_ptr<FakeEmailSettings> settings = std::make_shared<FakeEmailSettings>();
    ldxtest::ScriptedAnswerer answers;
    QString attachPath;
    QByteArray attachBytes;
};

} // namespace emailtest
