/*
 * Pins down the updater's helper functions: message boxes, path splitting, folder creation, file
 * versions, running programs, copying files and reading settings. Each test works in the fixture's
 * temporary tree, and message boxes land in `answers` instead of on the screen. Many checks fix
 * the result on failure as well as on success, including whether output arguments keep their old
 * values.
 */
#include "UpdaterFixture.h"

#include "updater/modAppPublic.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"

namespace {

using namespace modAppPublic;

class AppPublic : public ldxtest::UpdaterFixture {};

// ShowMessage changes the caller's prompt in place, so the loop builds a new one for each case.
// Details are added only when the error number plus the length of the error text is above 0: 0 +
// 14 adds the text alone, 76 + 0 the number alone, and -20 + 14 = -6 adds nothing.
TEST_F(AppPublic, ShowMessageAppendsErrorDetailsAndTakesTheLanguageTitle)
{
    struct Case {
        int number;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {76, "Path not found", "Unable to open the folder:\n/x\n\nError '76' : Path not found"},
        {76, "", "Unable to open the folder:\n/x\n\nError '76'"},
        {0, "Path not found", "Unable to open the folder:\n/x\n\nPath not found"},
        {-20, "Path not found", "Unable to open the folder:\n/x"}, // number + length not above 0
        {0, "", "Unable to open the folder:\n/x"},
    };
    for (const Case& c : cases) {
        QString prompt = QStringLiteral("Unable to open the folder:\n/x");
        ShowMessage(prompt, MessageRoutine::Exclamation, QString(), c.number, QString::fromLatin1(c.text));
        EXPECT_EQ(prompt, QString::fromLatin1(c.expected));
        EXPECT_EQ(answers.asked.back().prompt, prompt);
        // The title used while no language file is loaded; SetUp has reset the texts.
        EXPECT_EQ(answers.asked.back().title, QStringLiteral("ZqUpdate"));
    }
    // From here on LitAppNameLong supplies the default title. A title of blanks counts as none
    // given, while a real one such as "Mine" wins.
    modLanguage::LoadLanguageCsv(0, write(QStringLiteral("update/Zq_Lang.csv"), "K,E\nLitAppNameLong,Zq Updater\n"));
    ShowMessage(QStringLiteral("p"), MessageRoutine::Information, QStringLiteral("  "));
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Zq Updater"));
    ShowMessage(QStringLiteral("p"), MessageRoutine::Information, QStringLiteral("Mine"));
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Mine"));
    EXPECT_EQ(answers.asked.back().style, int(MessageRoutine::Information));
}

TEST_F(AppPublic, NamesAndExtensions)
{
    EXPECT_EQ(StripFolder(QStringLiteral("/opt/x/QLA_LDX")), QStringLiteral("QLA_LDX"));
    EXPECT_EQ(StripFolder(QStringLiteral("file.txt")), QStringLiteral("file.txt"));
    EXPECT_EQ(GetExtension(QStringLiteral("/opt/x/a.TTF")), QStringLiteral("TTF"));
    EXPECT_EQ(GetExtension(QStringLiteral("noext")), QString());
    // The extension is whatever follows the last dot of the whole path, even when that dot belongs
    // to a folder name.
    EXPECT_EQ(GetExtension(QStringLiteral("/dir.x/file")), QStringLiteral("x/file"));
    // The folder keeps its trailing slash, so folder plus file name gives the path back; a bare
    // file name has no folder part.
    EXPECT_EQ(modRegFunctions::FolderFromPath(QStringLiteral("/a/b/c.so")), QStringLiteral("/a/b/"));
    EXPECT_EQ(modRegFunctions::FolderFromPath(QStringLiteral("c.so")), QString());
    // Only the last extension goes.
    EXPECT_EQ(modRegFunctions::RemoveExtension(QStringLiteral("a.b.ttf")), QStringLiteral("a.b"));
    EXPECT_EQ(modRegFunctions::RemoveExtension(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(modRegFunctions::AddTrailingSlash(QString()), QStringLiteral("/"));
}

TEST_F(AppPublic, FolderExistsCreatesEveryMissingLevel)
{
    const QString deep = path(QStringLiteral("a/b/c"));
    // With false the function only looks: it creates nothing and, as the check on `answers` below
    // shows, raises no message.
    EXPECT_FALSE(FolderExists(deep, false));
    EXPECT_TRUE(FolderExists(deep, true));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(FolderExists(deep + u'/', true));
    // A file of that name counts as existing.
    write(QStringLiteral("plain"), "x");
    EXPECT_TRUE(FolderExists(path(QStringLiteral("plain")), true));
    EXPECT_TRUE(answers.asked.empty());
    // A level that is a file cannot hold a folder: the message, false.
    EXPECT_FALSE(FolderExists(path(QStringLiteral("plain/sub")), true));
    // ASSERT rather than EXPECT, because asked[0] is read next. The prompt is compared only up to
    // the opening quote, which leaves the system's error number open.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Unable to open the folder:\n") + path(QStringLiteral("plain/sub"))
                                                   + QStringLiteral("\n\nError '")))
        << answers.asked[0].prompt.toStdString();
    EXPECT_TRUE(PathExists(path(QStringLiteral("plain"))));
    EXPECT_FALSE(PathExists(path(QStringLiteral("nothing"))));
}

TEST_F(AppPublic, FileVersionsFromTheManifest)
{
    const QString a = write(QStringLiteral("install/a.so"), "a", QStringLiteral("1.2.3.4"));
    const QString b = write(QStringLiteral("install/b.so"), "b");
    EXPECT_EQ(GetFileVersion(a), FileVersion::parse(QStringLiteral("1.2.3.4")));
    // A file without a manifest entry has no version, and its legacy number is 0.
    EXPECT_EQ(GetFileVersion(b), std::nullopt);
    EXPECT_EQ(GetFileVersionNumber(b), 0);
    // The legacy number reads like the parts written one after another with the minor padded to
    // two digits: 1, 02, 3, 4 gives 10234.
    EXPECT_EQ(GetFileVersionNumber(a), 10234);
    // The dashes show that a failed call leaves the output arguments alone.
    QString ma = QStringLiteral("-"), mi = ma, bu = ma, re = ma;
    EXPECT_FALSE(GetFileVersionParts(b, ma, mi, bu, re));
    EXPECT_EQ(ma, QStringLiteral("-"));

    struct Case {
        const char* version;
        int64_t legacy;
        const char* parts;
    };
    const Case cases[] = {
        {"4.8.0.123", 4080123, "4|08|0123|"},
        {"1.2.3.0", 1020003, "1|02|0003|"},
        {"1.2.0.12", 1020012, "1|02|0012|"},
        {"1.2.3.45", 102345, "1|02|3|45"},
        {"1.2.34.5", 102345, "1|02|34|5"},
    };
    for (const Case& c : cases) {
        // Each round rewrites the same file, and its new version replaces the previous manifest
        // entry.
        write(QStringLiteral("install/v.so"), "v", QString::fromLatin1(c.version));
        EXPECT_EQ(GetFileVersionNumber(path(QStringLiteral("install/v.so"))), c.legacy) << c.version;
        ASSERT_TRUE(GetFileVersionParts(path(QStringLiteral("install/v.so")), ma, mi, bu, re));
        EXPECT_EQ(QStringList({ma, mi, bu, re}).join(u'|'), QString::fromLatin1(c.parts)) << c.version;
    }
    // The legacy numbers collide; the four-part versions do not.
    EXPECT_LT(*FileVersion::parse(QStringLiteral("1.2.3.45")), *FileVersion::parse(QStringLiteral("1.2.34.5")));
    // Four parts of 65535 make a 20-digit number, more than a 64-bit integer holds, so the
    // conversion throws instead of wrapping.
    EXPECT_THROW(legacyVersionNumber(FileVersion{65535, 65535, 65535, 65535}), LdxError);
    // Removing a file's line leaves the others.
    VersionManifest::setVersion(a, std::nullopt);
    EXPECT_EQ(GetFileVersion(a), std::nullopt);
    EXPECT_TRUE(GetFileVersion(path(QStringLiteral("install/v.so"))).has_value());
}

TEST_F(AppPublic, RunAndWaitByAbsolutePathWithExitCode)
{
    // A value the script never returns: if it is still 77 after a call, no program was started and
    // the code was not written.
    int32_t code = 77;
    EXPECT_FALSE(RunAndWait(path(QStringLiteral("bin/missing")), {}, code));
    EXPECT_EQ(code, 77);
    // A bare name is never looked up on the search path.
    EXPECT_FALSE(RunAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, code));
    EXPECT_EQ(code, 77);
    // Records its arguments in a file beside itself and exits with the first one, so a test can
    // choose the exit code.
    const QString tool = script(QStringLiteral("bin/tool"), "echo \"$@\" > \"$(dirname \"$0\")/args\"\nexit \"$1\"\n");
    // False also covers a program that ran but returned non-zero; only the exit code tells this
    // from a failed start.
    EXPECT_FALSE(RunAndWait(tool, {QStringLiteral("1"), QStringLiteral("a b")}, code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(read(QStringLiteral("bin/args")), QByteArray("1 a b\n"));
    EXPECT_TRUE(RunAndWait(tool, {QStringLiteral("0")}, code));
    EXPECT_EQ(code, 0);
}

TEST_F(AppPublic, CopiesGoThroughATemporaryFile)
{
    const QString src = write(QStringLiteral("update/new.so"), "new content");
    // Makes the source executable so that the check after the overwrite can show the permission
    // arriving with the content.
    QFile::setPermissions(src, QFile::permissions(src) | QFileDevice::ExeOwner);
    const QString dst = write(QStringLiteral("install/new.so"), "old");
    QString why;
    // CopyFileNew refuses an existing target, gives the reason in `why` and leaves the old content
    // in place.
    EXPECT_FALSE(CopyFileNew(src, dst, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("exists"))) << why.toStdString();
    EXPECT_EQ(read(QStringLiteral("install/new.so")), QByteArray("old"));

    // A read-only target does not stop the overwrite.
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    EXPECT_TRUE(CopyFileOverwrite(src, dst));
    EXPECT_EQ(read(QStringLiteral("install/new.so")), QByteArray("new content"));
    EXPECT_TRUE(QFileInfo(dst).isExecutable());

    EXPECT_TRUE(CopyFileNew(src, path(QStringLiteral("install/fresh.so")), &why));
    EXPECT_EQ(read(QStringLiteral("install/fresh.so")), QByteArray("new content"));
    // A failed copy must not create the target either: the count below allows only new.so and
    // fresh.so, and includes hidden files so that a leftover temporary one would show.
    EXPECT_FALSE(CopyFileNew(path(QStringLiteral("update/none")), path(QStringLiteral("install/x")), &why));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(path(QStringLiteral("install"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace

namespace {

TEST_F(AppPublic, RegistryValuesAsTextAndAsDword)
{
    using Registry::Root;
    const QString key = QStringLiteral("SOFTWARE\\Test");
    Registry::setValue(Root::CurrentUser, key, QStringLiteral("n"), 3);
    Registry::setValue(Root::CurrentUser, key, QStringLiteral("hex"), QStringLiteral("0x10"));
    Registry::setValue(Root::CurrentUser, key, QStringLiteral("text"), QStringLiteral("longer than four bytes"));
    Registry::setValue(Root::CurrentUser, key, QStringLiteral("big"), QStringLiteral("4294967295"));
    EXPECT_EQ(modRegFunctions::ReadRegDword(Root::CurrentUser, key, QStringLiteral("n")), 3);
    EXPECT_EQ(modRegFunctions::ReadRegDword(Root::CurrentUser, key, QStringLiteral("hex")), 16);
    // The result is a signed 32-bit number, so 4294967295 comes back as -1.
    EXPECT_EQ(modRegFunctions::ReadRegDword(Root::CurrentUser, key, QStringLiteral("big")), -1); // 0xFFFFFFFF
    // A missing value reads as 0, so it cannot be told from a stored 0.
    EXPECT_EQ(modRegFunctions::ReadRegDword(Root::CurrentUser, key, QStringLiteral("missing")), 0);
    // Text that is no number and is longer than four bytes gives -1, the same result as "big"
    // above.
    EXPECT_EQ(modRegFunctions::ReadRegDword(Root::CurrentUser, key, QStringLiteral("text")), -1);
    // A value stored as a number can also be read as text; a missing key gives an empty string.
    EXPECT_EQ(modRegFunctions::ReadRegString(Root::CurrentUser, key, QStringLiteral("n")), QStringLiteral("3"));
    EXPECT_EQ(modRegFunctions::ReadRegString(Root::CurrentUser, QStringLiteral("SOFTWARE\\None"), QStringLiteral("n")),
              QString());
}

TEST_F(AppPublic, SpecialFoldersFromSettingsWithDefaults)
{
    using namespace modRegFunctions;
    // SetUp stored these folders without a trailing slash; GetSpecialFolder adds it.
    EXPECT_EQ(GetSpecialFolder(SystemFolder), path(QStringLiteral("system/")));
    EXPECT_EQ(GetSpecialFolder(FontsFolder), path(QStringLiteral("fonts/")));
    // An unknown folder number gives an empty string, not a default folder.
    EXPECT_EQ(GetSpecialFolder(99), QString());
    // Removes the value SetUp stored, to reach the built-in default. Only this test's store is
    // affected.
    Registry::deleteValue(Registry::Root::LocalMachine, FoldersKey, QStringLiteral("System"));
    EXPECT_EQ(GetSpecialFolder(SystemFolder), QStringLiteral("/usr/local/lib/"));
    EXPECT_EQ(GetTempFolder(), QDir::tempPath() + u'/');
}

} // namespace
