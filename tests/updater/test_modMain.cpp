/*
 * Checks the start of the updater, from its command line to its exit code. ParseStart turns the
 * option text into a program path, a restart command and flags, and reads ZqUpdate.cfg and the
 * registry when the text does not name the program itself. RecentlyUpdated judges the times that
 * earlier runs left in the registry. UpdateMain joins these steps with the update, opens a window
 * through a hook and returns 0 or 1. The restart test installs a real program and reads the
 * arguments it was given through a named pipe.
 */
#include "UpdaterFixture.h"

#include "updater/modMain.h"
#include "updater/modUpdate.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using modMain::ParseStart;
using Registry::Root;

class StartOptions : public ldxtest::UpdaterFixture {
protected:
    // The file needs three lines: a folder part of the program's path, the program's name and the
    // options, which may be empty. With two lines ParseStart raises an error, as StartErrors
    // shows.
    void cfg(const QByteArray& text) { write(QStringLiteral("update/ZqUpdate.cfg"), text); }
    QString updateFolder() const { return path(QStringLiteral("update")); }
};

TEST_F(StartOptions, ProgramModeTakesThePathAndTheRestartCommand)
{
    // The quoted path may contain blanks. ProgramPath loses the quotes, while the restart command
    // is the text after /prog, unchanged and with its quotes.
    const auto o = ParseStart(QStringLiteral("/prog \"/A B/x.exe\" /Company 001 /noupdate"), updateFolder());
    EXPECT_EQ(o.ProgramPath, QStringLiteral("/A B/x.exe"));
    EXPECT_EQ(modMain::ProgramBaseName(o.ProgramPath), QStringLiteral("x"));
    EXPECT_EQ(o.RestartCommand, QStringLiteral("\"/A B/x.exe\" /Company 001 /noupdate"));
    EXPECT_EQ(o.OptionsText, QStringLiteral("/prog \"/A B/x.exe\" /Company 001 /noupdate"));
    EXPECT_EQ(modMain::ProgramBaseName(QStringLiteral("/opt/q/QLA_LDX")), QStringLiteral("QLA_LDX"));
    // The base name ends at the first dot, not at the last one, so "a.b.c" gives "a" and not
    // "a.b".
    EXPECT_EQ(modMain::ProgramBaseName(QStringLiteral("/opt/q/a.b.c")), QStringLiteral("a"));
}

TEST_F(StartOptions, OptionTable)
{
    // A valid configuration file is present, yet the path stays /p/x in each row: with /prog on
    // the line the file does not choose the program.
    cfg("prod\nQLA_LDX\n\n");
    struct Case {
        const char* line;
        int language;
        bool norun, force, debug;
    };
    // A language is a single digit, so "12" gives 1, and a letter or nothing gives 0. The names of
    // these options match in capitals too, unlike /prog itself.
    const Case cases[] = {
        {"/prog \"/p/x\" /language 1", 1, false, false, false},
        {"/prog \"/p/x\" /language 12", 1, false, false, false},
        {"/prog \"/p/x\" /language x", 0, false, false, false},
        {"/prog \"/p/x\" /language ", 0, false, false, false},
        {"/prog \"/p/x\" /LANGUAGE 3 /NoRun", 3, true, false, false},
        {"/prog \"/p/x\" /language  4", 0, false, false, false}, // only the one character after one blank
        {"/prog \"/p/x\" /forceX /DEBUGGING", 0, false, true, true}, // prefixes count
        {"/prog \"/p/x\" /Company 001", 0, false, false, false},
        {"/prog \"/p/x\" /force /norun /debug", 0, true, true, true},
    };
    for (const Case& c : cases) {
        const auto o = ParseStart(QString::fromLatin1(c.line), updateFolder());
        EXPECT_EQ(o.LanguageNo, c.language) << c.line;
        EXPECT_EQ(o.NoRun, c.norun) << c.line;
        EXPECT_EQ(o.ForceUpdate, c.force) << c.line;
        EXPECT_EQ(o.DebugMode, c.debug) << c.line;
        EXPECT_EQ(o.ProgramPath, QStringLiteral("/p/x")) << c.line;
    }
}

TEST_F(StartOptions, ConfigurationModeAndItsPathSearch)
{
    // "/PROG" in capitals is not program mode.
    cfg("Sales\nQLA_LDX\n/norun /force /debug /language 2\n");
    auto o = ParseStart(QStringLiteral("/PROG \"/p/x\""), updateFolder());
    // Without registry entries the path is built below the program folder, from the first line of
    // the file as a folder and the second as the name.
    EXPECT_EQ(o.ProgramPath, path(QStringLiteral("opt/")) + QStringLiteral("Zq Zezaziv/Sales/QLA_LDX"));
    EXPECT_EQ(o.RestartCommand, u'"' + o.ProgramPath + u'"'); // no arguments, whatever line 3 holds
    EXPECT_TRUE(o.NoRun);
    EXPECT_TRUE(o.ForceUpdate);
    EXPECT_FALSE(o.DebugMode); // never from the file
    EXPECT_EQ(o.LanguageNo, 2);
    // The command line is joined to the third line of the file with nothing in between. The
    // language is still 2, because just one character is read after the blank.
    EXPECT_EQ(o.OptionsText, QStringLiteral("/norun /force /debug /language 2/PROG \"/p/x\""));
    // On the command line the same option counts, so the joined text alone cannot decide the debug
    // flag.
    EXPECT_TRUE(ParseStart(QStringLiteral("/debug"), updateFolder()).DebugMode);

    // The program's App Paths entry comes before Program Files, its Components entry before both.
    Registry::setValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QLA_LDX"),
                       QStringLiteral("Path"), QStringLiteral("/usr/app/"));
    // App Paths names the folder that holds the program, so only the name is added. The Components
    // path below is one level higher, and "Sales/" comes in between.
    EXPECT_EQ(ParseStart(QString(), updateFolder()).ProgramPath, QStringLiteral("/usr/app/QLA_LDX"));
    Registry::setValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Zq Zezaziv\\Components\\Sales"),
                       QStringLiteral("Path"), QStringLiteral("/srv/zq/"));
    EXPECT_EQ(ParseStart(QString(), updateFolder()).ProgramPath, QStringLiteral("/srv/zq/Sales/QLA_LDX"));
    // A key whose "Path" value is missing counts as an empty path.
    Registry::deleteValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Zq Zezaziv\\Components\\Sales"), QStringLiteral("Path"));
    // The other value makes sure that the key exists without "Path". The search then ends here
    // with a relative path and does not go on to the App Paths entry, which is still set.
    Registry::setValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Zq Zezaziv\\Components\\Sales"),
                       QStringLiteral("Other"), 1);
    EXPECT_EQ(ParseStart(QString(), updateFolder()).ProgramPath, QStringLiteral("Sales/QLA_LDX"));
}

TEST_F(StartOptions, StartErrors)
{
    // The quote before /p/x is never closed, so the end of the path cannot be found.
    const char* bad[] = {"/prog \"/p/x /norun"};
    for (const char* line : bad)
        EXPECT_THROW(ParseStart(QString::fromLatin1(line), updateFolder()), LdxError) << line;
    // This has to come before the call of cfg, which creates the file.
    EXPECT_THROW(ParseStart(QString(), updateFolder()), LdxError); // no configuration file
    cfg("Sales\nQLA_LDX\n");
    EXPECT_THROW(ParseStart(QString(), updateFolder()), LdxError); // two lines
}

TEST_F(StartOptions, CommandLineFromArgumentsQuotesTheProgramPath)
{
    // The argument after /prog is quoted even without a blank in it; the others are quoted when
    // they need it, as "a b" does and "001" does not.
    EXPECT_EQ(modMain::CommandLineFromArguments({QStringLiteral("/prog"), QStringLiteral("/opt/q/QLA_LDX"),
                                                 QStringLiteral("/Company"), QStringLiteral("001"),
                                                 QStringLiteral("a b")}),
              QStringLiteral("/prog \"/opt/q/QLA_LDX\" /Company 001 \"a b\""));
    // A round trip: the arguments are joined, parsed and split again, and those after /prog must
    // come back unchanged, with "c d" still one argument.
    const auto o = ParseStart(modMain::CommandLineFromArguments({QStringLiteral("/prog"), QStringLiteral("/A B/x"),
                                                                 QStringLiteral("/x"), QStringLiteral("c d")}),
                              updateFolder());
    EXPECT_EQ(o.ProgramPath, QStringLiteral("/A B/x"));
    EXPECT_EQ(QProcess::splitCommand(o.RestartCommand),
              QStringList({QStringLiteral("/A B/x"), QStringLiteral("/x"), QStringLiteral("c d")}));
}

class ForceRule : public ldxtest::UpdaterFixture {};

TEST_F(ForceRule, RecordAgeDecides)
{
    // The present time is passed in, which makes the ages exact. Five minutes before it is
    // 14:02:09, and a record of that very second is no longer recent.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString program = path(QStringLiteral("install/QLA_LDX"));
    struct Case {
        const char* value; // nullptr: no record
        bool expected;
    };
    // A record that is there but cannot be read as a time counts as recent; an empty or absent one
    // does not.
    const Case cases[] = {
        {nullptr, false},
        {"", false},
        {"2024-03-05 14:03:09", true},  // 4 minutes
        {"2024-03-05 14:01:09", false}, // 6 minutes
        {"2024-03-05 14:02:10", true},  // 4:59
        {"2024-03-05 14:02:09", false}, // exactly 5 minutes
        {"2024-13-05 14:03:09", true},  // 19 characters, no date
        {"yesterday at noon!!", true},
        {"2024-03-05 14:03", true},     // another length
    };
    for (const Case& c : cases) {
        // The key is removed for each row, so that no record of the row before is left.
        Registry::deleteKey(Root::CurrentUser, modUpdate::UpdateKey);
        if (c.value)
            Registry::setValue(Root::CurrentUser, modUpdate::UpdateKey, QStringLiteral("QLA_LDX - Updated At"),
                               QString::fromLatin1(c.value));
        EXPECT_EQ(modMain::RecentlyUpdated(program, now), c.expected) << (c.value ? c.value : "(none)");
    }
    // The time of the last attempt, when there is one, comes first.
    Registry::setValue(Root::CurrentUser, modUpdate::UpdateKey, QStringLiteral("QLA_LDX - Updated At"),
                       QStringLiteral("2024-03-05 14:03:09"));
    // The update 4 minutes ago would give true by itself. The attempt 64 minutes ago turns the
    // result to false, so the attempt replaces the other time and the newer of the two does not
    // win.
    Registry::setValue(Root::CurrentUser, modUpdate::UpdateKey, QStringLiteral("QLA_LDX - Update Attempted At"),
                       QStringLiteral("2024-03-05 13:03:09"));
    EXPECT_FALSE(modMain::RecentlyUpdated(program, now));
}

class UpdateMainRun : public ldxtest::UpdaterFixture {};

TEST_F(UpdateMainRun, WithoutVersionListNothingRestartsAndNoErrorBox)
{
    write(QStringLiteral("install/QLA_LDX"), "program");
    bool shown = false, closed = false;
    modMain::Hooks hooks;
    // The hook gets the run with its program name and folder already filled in, and returns the
    // function that closes the window. UpdateMain has to call that function after a failed update
    // too, which is what `closed` shows.
    hooks.showWindow = [&](UpdaterRun& r) -> std::function<void()> {
        shown = true;
        EXPECT_EQ(r.ProgramName, QStringLiteral("QLA_LDX"));
        EXPECT_EQ(r.ProgramFolder, path(QStringLiteral("install/")));
        return [&] { closed = true; };
    };
    const int rc = modMain::UpdateMain(QStringLiteral("/prog \"%1\" /debug").arg(path(QStringLiteral("install/QLA_LDX"))),
                                       path(QStringLiteral("update")), hooks);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
    // Only the debug message, no error box.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Preparing to update QLA_LDX, ")));
    EXPECT_TRUE(answers.asked[0].prompt.endsWith(QStringLiteral(", Force Update=False")));
}

TEST_F(UpdateMainRun, DebugModeAppendsTheLogToTheTemporaryFolder)
{
    // The old value is kept and put back before the first ASSERT, because a failing ASSERT leaves
    // the test at once and later tests would then use the changed folder.
    const QByteArray tmp = qgetenv("TMPDIR");
    QDir().mkpath(path(QStringLiteral("tmp")));
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
    write(QStringLiteral("tmp/ZqUpdate.log"), "earlier run\n");
    const QString line = QStringLiteral("/prog \"%1\"").arg(path(QStringLiteral("install/QLA_LDX")));
    modMain::UpdateMain(line + QStringLiteral(" /norun"), path(QStringLiteral("update")));
    EXPECT_EQ(read(QStringLiteral("tmp/ZqUpdate.log")), QByteArray("earlier run\n")); // without /debug: no file
    modMain::UpdateMain(line + QStringLiteral(" /debug"), path(QStringLiteral("update")));
    const QStringList lines = QString::fromUtf8(read(QStringLiteral("tmp/ZqUpdate.log"))).split(u'\n', Qt::SkipEmptyParts);
    // An unset variable was read as a null array and is unset again, not set to an empty text.
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    // The earlier line must survive, and the debug run adds two: the message it also shows in a
    // box, and the reason for its failure.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("earlier run"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Preparing to update QLA_LDX, ")));
    EXPECT_EQ(lines[2], QStringLiteral("Failed to read version file."));
}

TEST_F(UpdateMainRun, AWindowThatCannotLoadEndsTheStartWithTheErrorBox)
{
    // The list and the new file make a complete update, so a missing install/a.so at the end means
    // that the error of the hook stopped the start before any copying.
    writeVersionList("1.0.0.0 F x a.so [QLA_LDX]a.so\n");
    write(QStringLiteral("update/a.so"), "a", QStringLiteral("1.0.0.0"));
    modMain::Hooks hooks;
    hooks.showWindow = [](UpdaterRun&) -> std::function<void()> {
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmLogin"), QStringLiteral("Unable to open CSV file:\nNo such file"));
    };
    EXPECT_EQ(modMain::UpdateMain(QStringLiteral("/prog \"%1\"").arg(path(QStringLiteral("install/QLA_LDX"))),
                                  path(QStringLiteral("update")), hooks),
              1);
    // The description of the thrown error follows the fixed first sentence, with its own line
    // break kept.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("An error has occurred in the Zq Update program.\n\n"
                                                    "Unable to open CSV file:\nNo such file")});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("install/a.so"))));
}

// Opens a pipe for reading and waits (at most 60 s between reads) for what a
// writer sends.
QByteArray readPipe(const QString& fifo)
{
    // Without O_NONBLOCK the open would wait for a writer, and for ever if the program was not
    // started.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "<open failed>";
    QByteArray data;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // A timeout gives 0 and an error -1; both end the loop, and the caller gets what has
        // arrived so far.
        if (::poll(&p, 1, 60000) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            data.append(buf, n);
        // A read of 0 bytes means that no writer has the pipe open. It ends the loop only after
        // some data has come, so a writer may still arrive later.
        if (n == 0 && !data.isEmpty())
            break;
        // The last line the probe writes ends the wait even if the pipe is still open.
        if (data.endsWith("<end>\n"))
            break;
    }
    ::close(fd);
    return data;
}

TEST_F(UpdateMainRun, ASuccessfulRunRestartsTheProgramWithItsArguments)
{
    const QString program = path(QStringLiteral("install/probe"));
    // The restart needs a file that can really run. The probe writes its arguments to the pipe,
    // one to a line, and then "<end>".
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROBE), program));
    // The list is named after the program, so here it is probe.version and not QLA_LDX.version.
    write(QStringLiteral("update/probe.version"), "1.2.0.0 D x lib.so [probe]lib.so\n");
    write(QStringLiteral("update/lib.so"), "new", QStringLiteral("1.2.0.0"));
    const QString fifo = path(QStringLiteral("probe.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Set before UpdateMain, because the restarted program takes the name of the pipe from its
    // environment.
    qputenv("ZQ_PROBE_OUT", fifo.toLocal8Bit());
    const int rc = modMain::UpdateMain(
        modMain::CommandLineFromArguments({QStringLiteral("/prog"), program, QStringLiteral("/Company"),
                                           QStringLiteral("001"), QStringLiteral("two words")}),
        path(QStringLiteral("update")));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(prompts(), QStringList());
    // Neither /prog nor the program path is passed on, and "two words" arrives as one argument.
    EXPECT_EQ(readPipe(fifo), QByteArray("/Company\n001\ntwo words\n<end>\n"));
    qunsetenv("ZQ_PROBE_OUT");
    EXPECT_EQ(read(QStringLiteral("install/lib.so")), QByteArray("new"));

    // With /norun the update runs and nothing starts.
    write(QStringLiteral("update/probe.version"), "1.3.0.0 D x lib.so [probe]lib.so\n");
    write(QStringLiteral("update/lib.so"), "newer", QStringLiteral("1.3.0.0"));
    EXPECT_EQ(modMain::UpdateMain(QStringLiteral("/prog \"%1\" /norun").arg(program), path(QStringLiteral("update"))), 0);
    EXPECT_EQ(read(QStringLiteral("install/lib.so")), QByteArray("newer"));
}

TEST_F(UpdateMainRun, RestartNeedsAnAbsolutePath)
{
    QString why;
    // A bare name would make the result depend on where the program is searched for, so it is
    // refused and `why` tells the reason.
    EXPECT_FALSE(modMain::StartRestartCommand(QStringLiteral("\"probe\" /x"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("not absolute")));
}

} // namespace
