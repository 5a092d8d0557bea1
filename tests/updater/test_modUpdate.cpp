/*
 * Runs updates on small install and update folders and checks what remains on disk, in the
 * registry, in the log and in the message boxes. RunUpdate reads the version list, compares and
 * checks the files, and tries again for a while when the program is in use. It then moves old
 * files aside as ".bak" and copies the new ones. Success removes the backups and records the
 * version; a failure puts the backups back. The order of the rows in a list matters, since a
 * roll-back test needs finished rows before the one that fails.
 */
#include "UpdaterFixture.h"

#include "updater/modUpdate.h"
#include "updater/modVersionList.h"

#include "platform/dialogs/MessageRoutine.h"
#include "platform/registry/ProgramLock.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>

#include <sys/stat.h>

namespace {

using Registry::Root;

class UpdateRun : public ldxtest::UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        write(QStringLiteral("install/QLA_LDX"), "old program", QStringLiteral("1.0.0.6"));
    }
    QString installed(const char* name) const { return path(QStringLiteral("install/") + QString::fromLatin1(name)); }
    // The version is recorded apart from the content of a file, so a restored file needs both
    // checks: the right content could still carry the wrong version.
    std::optional<FileVersion> versionOf(const char* name) const
    {
        return VersionManifest::versionOf(installed(name));
    }
    QString updatedTo() const
    {
        return Registry::readString(Root::CurrentUser, modUpdate::UpdateKey, QStringLiteral("QLA_LDX - Updated To"));
    }
    // Counts whole lines that equal `line`; a longer line that merely contains the text does not
    // count.
    int logCount(const QString& line) const { return int(logLines().count(line)); }
};

TEST_F(UpdateRun, AFailedThirdCopyRestoresTheFirstTwoFromTheirBackups)
{
    // The name has 303 characters, more than the 255 bytes that common Linux file systems allow.
    // The copy therefore fails for root too, which missing permissions would not ensure.
    const QString longName = QString(300, u'c') + QStringLiteral(".so");
    write(QStringLiteral("install/a.so"), "old a", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/b.so"), "old b", QStringLiteral("1.0.0.0"));
    for (const char* f : {"a.so", "b.so", "c.so"})
        write(QStringLiteral("update/") + QString::fromLatin1(f), "new", QStringLiteral("2.0.0.0"));
    write(QStringLiteral("update/QLA_LDX"), "new program", QStringLiteral("1.0.0.7"));
    // Two rows are finished when the third fails, and the program's own row comes last, so its
    // file must not have been touched.
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n"
                     "2.0.0.0 D x b.so [QLA_LDX]b.so\n"
                     "2.0.0.0 D x c.so [QLA_LDX]" + longName.toLatin1() + "\n"
                     "1.0.0.7 D x QLA_LDX [QLA_LDX]QLA_LDX\n");

    EXPECT_FALSE(modUpdate::RunUpdate(run));

    ASSERT_EQ(answers.asked.size(), 1u);
    // installed("") is the install folder with its closing slash, so the long name can follow
    // directly.
    EXPECT_EQ(answers.asked[0].prompt,
              QStringLiteral("An error occurred while updating QLA_LDX.\n\nFailed to copy \"c.so\" to \"%1\"")
                  .arg(installed("") + longName));
    EXPECT_EQ(answers.asked[0].style, int(MessageRoutine::Critical));
    EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("old a"));
    EXPECT_EQ(read(QStringLiteral("install/b.so")), QByteArray("old b"));
    EXPECT_EQ(read(QStringLiteral("install/QLA_LDX")), QByteArray("old program"));
    EXPECT_EQ(versionOf("a.so"), FileVersion::parse(QStringLiteral("1.0.0.0")));
    EXPECT_EQ(versionOf("b.so"), FileVersion::parse(QStringLiteral("1.0.0.0")));
    EXPECT_FALSE(QFile::exists(installed("a.so.bak")));
    EXPECT_FALSE(QFile::exists(installed("b.so.bak")));
    EXPECT_EQ(logCount(QStringLiteral("Restored \"%1\"").arg(installed("a.so"))), 1);
    EXPECT_EQ(logCount(QStringLiteral("Restored \"%1\"").arg(installed("b.so"))), 1);
    // The backup was really made before it was restored; without this line an update that never
    // touched b.so would look the same on disk.
    EXPECT_EQ(logCount(QStringLiteral("move \"%1\" to \"%1.bak\"").arg(installed("b.so"))), 1);
    EXPECT_FALSE(run.LogText.contains(QStringLiteral("Update complete.")));
    EXPECT_TRUE(run.Entries.empty());
    // The attempt is recorded, the version is not.
    EXPECT_FALSE(modUpdate::ReadUpdateAttempt(QStringLiteral("QLA_LDX")).isEmpty());
    EXPECT_TRUE(updatedTo().isEmpty());
    EXPECT_TRUE(modUpdate::ReadUpdatedAt(QStringLiteral("QLA_LDX")).isEmpty());
}

TEST_F(UpdateRun, AFailedMoveAsideKeepsTheOldFileAndRollsBackTheOthers)
{
    write(QStringLiteral("install/b.so"), "old b", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/a.so"), "old a", QStringLiteral("1.0.0.0"));
    // A folder that is not empty holds the name of the backup, so the move can neither replace it
    // nor remove it like a file.
    write(QStringLiteral("install/a.so.bak/keep"), "a folder where the backup should go");
    write(QStringLiteral("update/a.so"), "new", QStringLiteral("2.0.0.0"));
    write(QStringLiteral("update/b.so"), "new", QStringLiteral("2.0.0.0"));
    // b.so comes first, so that there is a finished row to roll back when a.so fails.
    writeVersionList("2.0.0.0 D R b.so [QLA_LDX]b.so\n2.0.0.0 D R a.so [QLA_LDX]a.so\n");

    EXPECT_FALSE(modUpdate::RunUpdate(run));

    const QString move = QStringLiteral("move \"%1\" to \"%1.bak\"").arg(installed("a.so"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("An error occurred while updating QLA_LDX.\n\nFailed to ") + move});
    // The line about registering the original again contains the same text but is not one of these
    // two, because whole lines are compared.
    EXPECT_EQ(logCount(move), 2);
    // The row is of kind R, so the original, which never left its place, has to be registered
    // again after the failed move.
    EXPECT_EQ(logCount(QStringLiteral("reregister original \"%1\" (failed to %2)").arg(installed("a.so"), move)), 1);
    EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("old a"));
    EXPECT_EQ(read(QStringLiteral("install/b.so")), QByteArray("old b"));
    EXPECT_EQ(read(QStringLiteral("install/a.so.bak/keep")), QByteArray("a folder where the backup should go"));
    EXPECT_EQ(versionOf("b.so"), FileVersion::parse(QStringLiteral("1.0.0.0")));
}

// New files, installer runs and removed ".oca" files stay after a roll-back,
// and the log says so; a removed file comes back.
TEST_F(UpdateRun, TheLogListsWhatARollBackLeaves)
{
    write(QStringLiteral("install/e.so"), "old e", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/r.ocx"), "old r", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/r.oca"), "cache");
    write(QStringLiteral("update/n.so"), "new n", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("update/e.so"), "new e", QStringLiteral("2.0.0.0"));
    // The script leaves ok.ran beside itself, which proves that it ran and was not just logged.
    script(QStringLiteral("update/ok.sh"), "echo ran > \"$(dirname \"$0\")/ok.ran\"\n");
    script(QStringLiteral("update/fail.sh"), "exit 3\n");
    // Rows with @ run a script from the update folder and have no target file. fail.sh comes last,
    // so the four rows before it are done and each leaves something different for the roll-back.
    writeVersionList("1.0.0.0 D x n.so [QLA_LDX]sub/n.so\n"
                     "1.0.0.0 R @ok.sh\n"
                     "2.0.0.0 D x e.so [QLA_LDX]e.so\n"
                     "0 R R r.ocx [QLA_LDX]r.ocx\n"
                     "1.0.0.0 R @fail.sh\n");

    EXPECT_FALSE(modUpdate::RunUpdate(run));

    ASSERT_EQ(answers.asked.size(), 1u);
    // The exit code 3 of the script goes through the installer error into the box, below the step
    // that failed.
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("An error occurred while updating QLA_LDX.\n\n"
                                                      "Failed to Install Other fail.sh\n\nError code 3"));
    EXPECT_EQ(read(QStringLiteral("update/ok.ran")), QByteArray("ran\n"));
    EXPECT_EQ(read(QStringLiteral("install/e.so")), QByteArray("old e"));
    EXPECT_EQ(read(QStringLiteral("install/r.ocx")), QByteArray("old r"));
    // The record of the version has to come back together with the removed file.
    EXPECT_EQ(versionOf("r.ocx"), FileVersion::parse(QStringLiteral("1.0.0.0")));
    EXPECT_EQ(read(QStringLiteral("install/sub/n.so")), QByteArray("new n"));
    // The ".oca" file was deleted along with r.ocx and had no backup, so it cannot return.
    EXPECT_FALSE(QFile::exists(installed("r.oca")));
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Not rolled back: new file \"%1\"").arg(installed("sub/n.so"))));
    EXPECT_TRUE(lines.contains(QStringLiteral("Not rolled back: installer \"ok.sh\" ran")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Not rolled back: deleted \"%1\"").arg(installed("r.oca"))));
    // The registered kind says that it needs no registration here.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Unregister standard file \"%1\": registration not needed on this system").arg(installed("r.ocx"))));
}

TEST_F(UpdateRun, ASuccessfulRunRecordsTheVersionAndCleansUp)
{
    write(QStringLiteral("install/a.so"), "old a", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/gone.ocx"), "x", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/gone.oca"), "x");
    // The pair in capitals tests the ending: gone.ocx takes gone.oca with it, while KEEP.OCX is
    // removed and KEEP.OCA stays.
    write(QStringLiteral("install/KEEP.OCX"), "x");
    write(QStringLiteral("install/KEEP.OCA"), "x");
    write(QStringLiteral("update/a.so"), "new a", QStringLiteral("2.0.0.0"));
    write(QStringLiteral("update/QLA_LDX"), "new program", QStringLiteral("1.0.0.7"));
    // The folder "missing" does not exist yet and has to be created for same.so. The row of the
    // program comes last and gives the version that is recorded for the whole update.
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n"
                     "1.0.0.0 D x same.so [QLA_LDX]missing/same.so\n"
                     "0 R x gone.ocx [QLA_LDX]gone.ocx\n"
                     "0 R x KEEP.OCX [QLA_LDX]KEEP.OCX\n"
                     "1.0.0.7 D x QLA_LDX [QLA_LDX]QLA_LDX\n");
    write(QStringLiteral("update/same.so"), "s", QStringLiteral("1.0.0.0"));
    QStringList status;
    run.StatusLine = [&](const QString& s) { status << s; };

    // The time is written in whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // A run at 14:07:09.8 is recorded as 14:07:09, which lies before its own start; the second
    // taken off `before` makes room for that.
    ASSERT_TRUE(modUpdate::RunUpdate(run));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("new a"));
    EXPECT_EQ(read(QStringLiteral("install/QLA_LDX")), QByteArray("new program"));
    EXPECT_EQ(versionOf("a.so"), FileVersion::parse(QStringLiteral("2.0.0.0")));
    EXPECT_EQ(versionOf("QLA_LDX"), FileVersion::parse(QStringLiteral("1.0.0.7")));
    EXPECT_FALSE(QFile::exists(installed("gone.ocx")));
    EXPECT_FALSE(QFile::exists(installed("gone.oca")));
    EXPECT_FALSE(QFile::exists(installed("KEEP.OCX")));
    EXPECT_TRUE(QFile::exists(installed("KEEP.OCA")));
    EXPECT_EQ(read(QStringLiteral("install/missing/same.so")), QByteArray("s"));
    // A successful run leaves no backups, not even those of the removed files.
    EXPECT_TRUE(QDir(installed("")).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());
    EXPECT_EQ(updatedTo(), QStringLiteral("1.0.0.7"));
    const QDateTime at = QDateTime::fromString(modUpdate::ReadUpdatedAt(QStringLiteral("QLA_LDX")),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(before <= at && at <= after) << at.toString(Qt::ISODate).toStdString();
    // same.so had no old file and so has no backup line. The removed files have only a backup
    // line: they are moved aside and nothing takes their place.
    EXPECT_EQ(status, QStringList({QStringLiteral("Backup existing a.so..."), QStringLiteral("Updating a.so..."),
                                   QStringLiteral("Updating same.so..."), QStringLiteral("Backup existing gone.ocx..."),
                                   QStringLiteral("Backup existing KEEP.OCX..."),
                                   QStringLiteral("Backup existing QLA_LDX..."), QStringLiteral("Updating QLA_LDX..."),
                                   QStringLiteral("Removing backup files..."), QStringLiteral("Update complete.")}));
}

TEST_F(UpdateRun, NothingToUpdateStillCompletes)
{
    write(QStringLiteral("install/a.so"), "a", QStringLiteral("2.0.0.0"));
    write(QStringLiteral("update/a.so"), "a", QStringLiteral("2.0.0.0"));
    // Old and new a.so have the same version, so nothing is copied. The script row has the action
    // D and not R, and setup.sh does not even exist; the run must neither start it nor complain.
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n1.0.0.0 D @setup.sh\n");
    ASSERT_TRUE(modUpdate::RunUpdate(run));
    const QStringList lines = logLines();
    // A row without a target file leaves the log line empty after the comma. The closing steps are
    // done even when no row was updated.
    EXPECT_EQ(lines, QStringList({QStringLiteral("Update=False, ") + installed("a.so"), QStringLiteral("Update=False, "),
                                  QStringLiteral("Removing backup files..."), QStringLiteral("Update complete.")}));
}

TEST_F(UpdateRun, CheckFailuresChangeNothing)
{
    struct Case {
        const char* list;
        const char* newVersion; // of update/a.so; nullptr: no new file
        bool force;
        const char* message;    // nullptr: the checks pass
    };
    // Normal versions are shown as they stand in the list. When the list has a version of three
    // parts, the message shows both versions as plain digits without dots.
    const Case cases[] = {
        {"2.0.0.0 D x a.so [QLA_LDX]a.so\n", nullptr, false,
         "Unable to update QLA_LDX.\n\nThe \"a.so\" file is missing from the update."},
        {"2.0.0.0 D x a.so [QLA_LDX]a.so\n", "2.0.0.1", false,
         "Unable to update QLA_LDX.\n\nThe \"a.so\" file included in the update is not the correct version.\n"
         "(Expected: 2.0.0.0   Actual: 2.0.0.1)"},
        {"2.00.0005 D x a.so [QLA_LDX]a.so\n", "2.0.5.1", false,
         "Unable to update QLA_LDX.\n\nThe \"a.so\" file included in the update is not the correct version.\n"
         "(Expected: 2000005   Actual: 20051)"},
        {"2.0.0.0 F x a.so [QLA_LDX]a.so\n", "2.0.0.1", true, nullptr}, // F in force mode: not tested
        {"2.0.0.0 R x a.so [QLA_LDX]a.so\n", nullptr, false, nullptr},  // removals need no new file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The rows share one run and one folder. Old boxes and entries would be counted again, and
        // an a.so left by the row before would hide that the new file is missing.
        answers.asked.clear();
        run.Entries.clear();
        run.ForceUpdate = c.force;
        QFile::remove(path(QStringLiteral("update/a.so")));
        if (c.newVersion)
            write(QStringLiteral("update/a.so"), "new", QString::fromLatin1(c.newVersion));
        write(QStringLiteral("install/a.so"), "old", QStringLiteral("1.0.0.0"));
        writeVersionList(c.list);
        // The steps are called one by one and in this order: reading fills the entries, comparing
        // decides which need an update, and the check relies on both. RunUpdate would go on and
        // copy the files of the rows that pass.
        ASSERT_TRUE(modVersionList::ReadVersionFile(run, path(QStringLiteral("update/QLA_LDX.version"))));
        ASSERT_TRUE(modVersionList::CompareFileVersions(run));
        EXPECT_EQ(modUpdate::OkToUpdate(run), c.message == nullptr);
        EXPECT_EQ(prompts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("old"));
    }
}

TEST_F(UpdateRun, ARunningProgramIsRetriedElevenTimesThenReported)
{
    write(QStringLiteral("install/a.so"), "old", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("update/a.so"), "new", QStringLiteral("2.0.0.0"));
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n");
    // The test itself holds the lock, which is why the message below names the process of the
    // test.
    QLockFile lock(ProgramLock::lockPath(run.ProgramPath));
    ASSERT_TRUE(lock.tryLock(0));

    EXPECT_FALSE(modUpdate::RunUpdate(run));

    // Ten waits lie between eleven attempts. The numbers are points in time counted from the start
    // and not lengths, so the last attempt comes after 5 seconds.
    EXPECT_EQ(waits, std::vector<int>({500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000}));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].style, int(MessageRoutine::Critical));
    EXPECT_EQ(answers.asked[0].prompt,
              QStringLiteral("Unable to update QLA_LDX.\n\nQLA_LDX could not be opened for exclusive write access. "
                             "Is it still running? (the lock file %1 is held by process %2).\n\n%3")
                  .arg(ProgramLock::lockPath(run.ProgramPath))
                  .arg(QCoreApplication::applicationPid())
                  .arg(run.ProgramPath));
    EXPECT_EQ(logLines().back(), QStringLiteral("OkToUpdate=False."));
    EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("old"));
    // The program in use is noticed before any file is moved aside, so there is nothing to roll
    // back.
    EXPECT_FALSE(QFile::exists(installed("a.so.bak")));
}

// A program that runs without holding its lock is found by its busy file.
TEST_F(UpdateRun, ARunningProgramWithoutItsLockIsFoundToo)
{
    // QFile::copy does not overwrite, so the file written by SetUp has to go first. It is plain
    // text, and this test needs a program that can run.
    QFile::remove(run.ProgramPath);
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROBE), run.ProgramPath));
    write(QStringLiteral("update/a.so"), "new", QStringLiteral("2.0.0.0"));
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n");
    // The program blocks opening the pipe until the test reads it.
    const QString fifo = path(QStringLiteral("running.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is set for the child alone, so the environment of the test process stays as it
    // was.
    env.insert(QStringLiteral("ZQ_PROBE_OUT"), fifo);
    program.setProcessEnvironment(env);
    program.start(run.ProgramPath, {});
    ASSERT_TRUE(program.waitForStarted());

    EXPECT_FALSE(modUpdate::RunUpdate(run));

    EXPECT_EQ(waits.size(), 10u);
    ASSERT_EQ(answers.asked.size(), 1u);
    // Linux refuses to open a running executable for writing with this error, so the program is
    // found even though it holds no lock.
    EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("Is it still running? (Text file busy).")))
        << answers.asked[0].prompt.toStdString();
    EXPECT_FALSE(QFile::exists(installed("a.so")));
    QFile pipe(fifo);
    // Opening the pipe lets the program go on and end. It must not happen before RunUpdate has
    // returned, or the program could be gone before the attempts are over.
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    pipe.readAll();
    EXPECT_TRUE(program.waitForFinished());
}

TEST_F(UpdateRun, AProgramReleasedAfterTwoPointEightSecondsPassesAtTheSeventhAttempt)
{
    write(QStringLiteral("install/a.so"), "old", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("update/a.so"), "new", QStringLiteral("2.0.0.0"));
    writeVersionList("2.0.0.0 D x a.so [QLA_LDX]a.so\n");
    QLockFile lock(ProgramLock::lockPath(run.ProgramPath));
    ASSERT_TRUE(lock.tryLock(0));
    // This takes the place of the fixture's callback, so it has to record the times itself. The
    // sixth wait, 3000, is the first one past 2800 and frees the lock; the seventh attempt then
    // succeeds and no further wait follows.
    run.WaitUntil = [&](int ms) {
        waits.push_back(ms);
        if (ms >= 2800)
            lock.unlock();
    };
    EXPECT_TRUE(modUpdate::RunUpdate(run));
    EXPECT_EQ(waits, std::vector<int>({500, 1000, 1500, 2000, 2500, 3000}));
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(read(QStringLiteral("install/a.so")), QByteArray("new"));
}

} // namespace
