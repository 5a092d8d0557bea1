/*
 * Checks the version list code in three stages: parsing a single line into an entry, reading a
 * whole list file, and deciding per entry whether it should be installed. The tests work on the
 * inherited `run`: the parser returns an entry and leaves its step text there, the reader fills
 * `run.Entries` and the program version, and the comparison sets `Update` on the entries. Failures
 * of reading and comparing come back as false, with any message collected in `answers.asked`,
 * whereas the parser throws.
 */
#include "UpdaterFixture.h"

#include "updater/modUpdate.h"
#include "updater/modVersionList.h"

#include "platform/base/LdxError.h"

namespace {

using namespace modVersionList;
using Registry::Root;

// Adds nothing to the base; it gives these tests their own suite name. GoogleTest builds a new
// fixture object for each test, so `run` and `answers` carry over between loop passes but not
// between tests.
class VersionList : public ldxtest::UpdaterFixture {};

TEST_F(VersionList, LineParserTable)
{
    const QString sys = path(QStringLiteral("system/"));
    const QString prog = path(QStringLiteral("install/"));
    struct Case {
        const char* line;
        // Mode letters are case-sensitive: D, F, R and N give 1 to 4, while "X" and the lower-case
        // "d" give 0. The forced mode keeps R and N but turns the rest into 2, the value of F. The
        // update type is 0 for a plain source, 1 after "^" and 2 after "@".
        int mode, forced, updateType, fileType;
        const char* extension;
        const char* updatePath;
        // The bracketed folder name matches in any case, so [System], [system] and [SYSTEM] all
        // become the same folder. Lines with "^" or "@" have no destination; what follows the mark
        // is the whole source, trimmed, blanks inside included.
        QString destination;
        // Four-part versions keep their dots, shorter ones lose them: "4.08.0123" and "408.0123"
        // both show as "4080123".
        const char* version; // as shown
    };
    const Case cases[] = {
        {"4.08.0123 D R x.ocx [System]x.ocx", 1, 2, 0, 1, "", "x.ocx", sys + "x.ocx", "4080123"},
        {"408.0123 D R x.ocx [system]x.ocx", 1, 2, 0, 1, "", "x.ocx", sys + "x.ocx", "4080123"},
        {"1.2.3.4 F r a.so [SYSTEM]sub/a.so", 2, 2, 0, 5, "", "a.so", sys + "sub/a.so", "1.2.3.4"},
        {"1.0.0.0 R A asm.dll [Windows]asm.dll", 3, 3, 0, 4, "", "asm.dll", path("windows/") + "asm.dll", "1.0.0.0"},
        {"1.0.0.0 N F font.ttf [Font]font.TTF", 4, 4, 0, 2, "", "font.ttf", path("fonts/") + "font.TTF", "1.0.0.0"},
        {"0 X O addin.so [CommonFiles]addin.so", 0, 2, 0, 6, "", "addin.so", path("common/") + "addin.so", "0"},
        {"1 d z QLA_LDX [QLA_LDX]QLA_LDX", 0, 2, 0, 0, "", "QLA_LDX", prog + "QLA_LDX", "1"},
        // Kind "I" directly followed by the quoted extension; the destination keeps its blank.
        {"2.0.0.0 D I\".abc\" icon.png [QLA_LDX]my icons/icon.png", 1, 2, 0, 3, ".abc", "icon.png",
         prog + "my icons/icon.png", "2.0.0.0"},
        // A blank between "I" and the quote: no extension, the quoted text is the source.
        {"2.0.0.0 D I \".abc\" icon.png [x]", 1, 2, 0, 3, "", ".abc", "icon.png [x]", "2.0.0.0"},
        {"1.0.0.0 F x \"my file.so\" [QLA_LDX]my file.so", 2, 2, 0, 0, "", "my file.so", prog + "my file.so", "1.0.0.0"},
        // The destination is taken untrimmed; unknown brackets stay.
        {"1.0.0.0 F x a.so  [Other]a.so ", 2, 2, 0, 0, "", "a.so", " [Other]a.so ", "1.0.0.0"},
        {"1.0.0.0 R ^  setup.sh --all  ", 3, 3, 1, 0, "", "setup.sh --all", "", "1.0.0.0"},
        {"1.0.0.0 D @install.sh", 1, 2, 2, 0, "", "install.sh", "", "1.0.0.0"},
    };
    for (const Case& c : cases) {
        const UpdateEntry e = ParseVersionLine(run, QString::fromUtf8(c.line));
        SCOPED_TRACE(c.line);
        EXPECT_EQ(e.Mode, c.mode);
        EXPECT_EQ(e.ForcedMode, c.forced);
        EXPECT_EQ(e.UpdateType, c.updateType);
        EXPECT_EQ(e.FileType, c.fileType);
        EXPECT_EQ(e.Extension, QString::fromUtf8(c.extension));
        EXPECT_EQ(e.UpdatePath, QString::fromUtf8(c.updatePath));
        EXPECT_EQ(e.DestinationPath, c.destination);
        EXPECT_EQ(e.UpdateVersion.display(), QString::fromUtf8(c.version));
        // Besides returning the entry, the parser leaves the source path in `run.StepText`.
        EXPECT_EQ(run.StepText, QStringLiteral("Update path \"%1\"").arg(e.UpdatePath));
    }
}

TEST_F(VersionList, LinesItCannotRead)
{
    const char* bad[] = {
        "1.0.0.0",                         // no blank
        " ;1.0.0.0 F x a.so [x]a.so",     // a blank first: the version is empty
        "1.0.x F x a.so [x]a.so",          // not a number
        "1.0.0.0 F x \"a.so [x]a.so",      // no closing quote
        "1.0.0.0 F x a.so",                // no blank after the source
        "1.0.0.0 D I\".abc icon.png [x]",  // extension without closing quote
        "1.0.0.0 F",                       // ends before the kind
        "1234567890123456 F x a.so [x]a.so", // more than 15 digits
    };
    // EXPECT_THROW lets the loop go on after a miss, and the streamed line tells which input was
    // accepted.
    for (const char* line : bad)
        EXPECT_THROW(ParseVersionLine(run, QString::fromLatin1(line)), LdxError) << line;
}

TEST_F(VersionList, ReadSkipsCommentsAndRecordsOnlyTheAttempt)
{
    // Line ends are mixed on purpose of coverage: four lines end in CRLF, the last in a bare LF.
    // The third line would be a valid entry without its semicolon, so two entries prove that it
    // was skipped.
    writeVersionList("; comment\r\n"
                     "\r\n"
                     ";1.0.0.0 F x skipped.so [QLA_LDX]skipped.so\r\n"
                     "1.0.0.0 F x a.so [QLA_LDX]a.so\r\n"
                     "1.0.0.7 D x QLA_LDX [QLA_LDX]QLA_LDX\n");
    ASSERT_TRUE(ReadVersionFile(run, path(QStringLiteral("update/QLA_LDX.version"))));
    // Must be an ASSERT, because the next lines index both entries.
    ASSERT_EQ(run.Entries.size(), 2u);
    EXPECT_EQ(run.Entries[0].UpdatePath, QStringLiteral("a.so"));
    EXPECT_EQ(run.Entries[1].DestinationPath, path(QStringLiteral("install/QLA_LDX")));
    EXPECT_EQ(run.ProgramVersionText, QStringLiteral("1.0.0.7"));
    // Reading the list records the attempt only; the version waits for success.
    EXPECT_FALSE(modUpdate::ReadUpdateAttempt(QStringLiteral("QLA_LDX")).isEmpty());
    EXPECT_TRUE(modUpdate::ReadUpdatedAt(QStringLiteral("QLA_LDX")).isEmpty());
    EXPECT_FALSE(Registry::valueExists(Root::CurrentUser, modUpdate::UpdateKey, QStringLiteral("QLA_LDX - Updated To")));
    EXPECT_TRUE(answers.asked.empty());
}

// Unlike the bracketed folder names, the program's own entry is matched by exact case. The list
// still reads successfully, but neither the program version nor the attempt is recorded.
TEST_F(VersionList, TheProgramNameInAnotherCaseIsNotTheProgram)
{
    writeVersionList("1.0.0.7 D x qla_ldx [QLA_LDX]qla_ldx\n");
    ASSERT_TRUE(ReadVersionFile(run, path(QStringLiteral("update/QLA_LDX.version"))));
    EXPECT_FALSE(run.ProgramVersionText.has_value());
    EXPECT_TRUE(modUpdate::ReadUpdateAttempt(QStringLiteral("QLA_LDX")).isEmpty());
}

TEST_F(VersionList, ReadFailures)
{
    EXPECT_FALSE(ReadVersionFile(run, path(QStringLiteral("update/none.version"))));
    EXPECT_TRUE(answers.asked.empty()); // no message for a missing list

    writeVersionList("");
    EXPECT_FALSE(ReadVersionFile(run, path(QStringLiteral("update/QLA_LDX.version"))));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Unable to read QLA_LDX version file.\n\nError: ")));

    writeVersionList("1.0.0.0 F x a.so [QLA_LDX]a.so\n1.0.0.0 F x \"b.so [QLA_LDX]b.so\n");
    // Cleared so that the count below can come from this read alone.
    run.Entries.clear();
    EXPECT_FALSE(ReadVersionFile(run, path(QStringLiteral("update/QLA_LDX.version"))));
    // A failed read leaves the entries before the bad line in place, so callers must go by the
    // return value and not by whether `Entries` is filled.
    EXPECT_EQ(run.Entries.size(), 1u); // what was read stays
    EXPECT_TRUE(answers.asked.back().prompt.endsWith(QStringLiteral("\n\nReading line 2"))) << answers.asked.back().prompt.toStdString();
}

// Listed version against the installed one, per mode letter.
TEST_F(VersionList, DecisionTable)
{
    const QDateTime older(QDate(2024, 1, 1), QTime(8, 0));
    const QDateTime newer(QDate(2024, 2, 1), QTime(8, 0));
    struct Case {
        const char* listed;
        const char* installed; // "" no version; nullptr no file
        char mode;
        // Sets both file dates at once: true makes the update file newer than the installed one,
        // false makes it older.
        bool newFileNewer;
        bool force;
        bool expected;
    };
    // In these rows D applies whenever the versions differ, F applies even when they are equal,
    // and R applies only if the installed file is missing. N also accepts an unversioned installed
    // file with an older date, and other letters need a higher version or, for version 0, a newer
    // file. As D is false only on equality, the last rows show "102345" ranking equal to 1.2.34.5.
    const Case cases[] = {
        // Listed one below the installed version.
        {"1.2.3.4", "1.2.3.5", 'D', false, false, true},
        {"1.2.3.4", "1.2.3.5", 'F', false, false, true},
        {"1.2.3.4", "1.2.3.5", 'N', false, false, false},
        {"1.2.3.4", "1.2.3.5", 'R', false, false, false},
        {"1.2.3.4", "1.2.3.5", 'x', false, false, false},
        // Against a missing installed file every letter applies a version above 0.
        {"1.2.3.4", nullptr, 'D', false, false, true},
        {"1.2.3.4", nullptr, 'N', false, false, true},
        {"1.2.3.4", nullptr, 'R', false, false, true},
        {"1.2.3.4", nullptr, 'x', false, false, true},
        // Higher, equal.
        {"1.2.3.6", "1.2.3.5", 'x', false, false, true},
        {"1.2.3.6", "1.2.3.5", 'N', false, false, false},
        {"1.2.3.5", "1.2.3.5", 'D', true, false, false},
        {"1.2.3.5", "1.2.3.5", 'F', false, false, true},
        // Version 0 against a file without version: the dates decide.
        {"0", "", 'D', true, false, true},
        {"0", "", 'D', false, false, true}, // older counts with D
        {"0", "", 'F', false, false, true},
        {"0", "", 'N', true, false, true},
        {"0", "", 'N', false, false, false},
        {"0", "", 'x', true, false, true},
        {"0", "", 'x', false, false, false},
        {"0", "", 'R', true, false, false},
        // Version 0 against a versioned file.
        {"0", "1.0.0.0", 'D', false, false, true},
        {"0", "1.0.0.0", 'N', true, false, false},
        {"0", "1.0.0.0", 'x', true, false, true},
        {"0", "1.0.0.0", 'x', false, false, false},
        // Force mode: D and any other letter act as F.
        {"1.2.3.5", "1.2.3.5", 'D', false, true, true},
        {"1.2.3.5", "1.2.3.5", 'x', false, true, true},
        {"1.2.3.5", "1.2.3.5", 'N', false, true, false},
        // Four-part versions do not collide as the legacy numbers do.
        {"1.2.34.5", "1.2.3.45", 'x', false, false, true},
        {"1.2.3.45", "1.2.34.5", 'D', false, false, true},
        {"1.2.3.45", "1.2.34.5", 'x', false, false, false},
        // Legacy digit strings compare as legacy numbers.
        {"1.02.0003", "1.2.3.0", 'D', false, false, false},
        {"1.02.0004", "1.2.3.0", 'x', false, false, true},
        {"102345", "1.2.34.5", 'D', false, false, false},
    };
    for (const Case& c : cases) {
        // The null check is needed because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.listed) + " / " + (c.installed ? c.installed : "(none)") + " / " + c.mode);
        // Wiped for each row; otherwise the f.so of an earlier row would remain and the rows with
        // a missing file would test the wrong case.
        QDir(path(QStringLiteral("install"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("install")));
        write(QStringLiteral("update/f.so"), "new", QString(), c.newFileNewer ? newer : older);
        if (c.installed)
            write(QStringLiteral("install/f.so"), "old", QString::fromLatin1(c.installed), c.newFileNewer ? older : newer);
        // Going through the parser ties the table to the mode letter as written in a list, and the
        // assignment drops the previous row's entry.
        run.Entries = {ParseVersionLine(
            run, QStringLiteral("%1 %2 x f.so [QLA_LDX]f.so").arg(QString::fromLatin1(c.listed)).arg(QChar(c.mode)))};
        // Set on every pass because `run` is shared by all rows; a true left over from the force
        // rows would change the ones after them.
        run.ForceUpdate = c.force;
        ASSERT_TRUE(CompareFileVersions(run));
        EXPECT_EQ(run.Entries[0].Update, c.expected);
    }
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(VersionList, AnUnversionedEntryWithoutItsNewFileFailsTheComparison)
{
    write(QStringLiteral("install/f.so"), "old");
    // Version 0 is decided by file dates, but update/f.so is never written, so there is no date to
    // compare. The second entry has a version and no installed file, which would set its `Update`
    // to true if the comparison got that far.
    run.Entries = {ParseVersionLine(run, QStringLiteral("0 x x f.so [QLA_LDX]f.so")),
                   ParseVersionLine(run, QStringLiteral("9.0.0.0 x x g.so [QLA_LDX]g.so"))};
    EXPECT_FALSE(CompareFileVersions(run));
    ASSERT_EQ(answers.asked.size(), 1u);
    const QString p = answers.asked[0].prompt;
    EXPECT_TRUE(p.startsWith(QStringLiteral("An error occurred while checking file versions.\n\nError: "))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Destination file exists for ") + path(QStringLiteral("install/f.so"))));
    // The prompt ends with the state of the failing entry; mode 0 is the result of the letter "x".
    EXPECT_TRUE(p.endsWith(QStringLiteral("Update path: f.so\nUpdate version: 0\nUpdate mode: 0\nUpdate type: 0")))
        << p.toStdString();
    // Still false, which shows that the first failure ends the whole comparison.
    EXPECT_FALSE(run.Entries[1].Update); // not compared
}

} // namespace
