/*
 * Checks SysInfo against independent sources where there are some, such as getpid and Qt's own
 * paths, and against fixed tables for the locale items. The temporary file and folder test follows
 * ownership: the returned objects hold the entries on disk, which go when those objects do. The
 * locale test runs each row under its own LocaleGuard, so the values read come from that row's
 * locale and not from the machine's.
 */
#include "platform/sysinfo/SysInfo.h"

#include "LocaleGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

using ldxtest::LocaleGuard;

TEST(SysInfo, SessionFacts)
{
    EXPECT_FALSE(SysInfo::UserName().isEmpty());
    EXPECT_EQ(SysInfo::ProcessId(), qint64(::getpid()));
    EXPECT_EQ(SysInfo::ProgramPath(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(SysInfo::ProgramVersion().contains('.'));
    const auto os = SysInfo::OperatingSystemVersion();
    EXPECT_EQ(os.name, "Linux");
    EXPECT_GT(os.major, 0);
}

TEST(SysInfo, Folders)
{
    // Both sides have to be in cleaned form, as QDir::tempPath may carry redundant separators from
    // the environment.
    EXPECT_EQ(SysInfo::FolderPath(SysInfo::Folder::Temp), QDir::cleanPath(QDir::tempPath()));
    EXPECT_FALSE(SysInfo::FolderPath(SysInfo::Folder::Documents).isEmpty());
    EXPECT_FALSE(SysInfo::FolderPath(SysInfo::Folder::SystemPrograms).endsWith('/'));
    EXPECT_EQ(SysInfo::WithTrailingSeparator("/tmp"), "/tmp/");
    EXPECT_EQ(SysInfo::WithTrailingSeparator("/tmp/"), "/tmp/");
    EXPECT_EQ(SysInfo::WithTrailingSeparator(""), "");
}

TEST(SysInfo, TemporaryFilesStayUntilReleased)
{
    // The paths are kept outside the block so they can still be tested after the owning objects
    // are destroyed at its end.
    QString filePath, folderPath;
    {
        auto a = SysInfo::CreateTempFile("zq-XXXXXX.txt");
        auto b = SysInfo::CreateTempFile("zq-XXXXXX.txt");
        // Stops the test here, since the lines below dereference both pointers.
        ASSERT_TRUE(a && b);
        filePath = a->fileName();
        EXPECT_NE(filePath, b->fileName());
        EXPECT_TRUE(filePath.endsWith(".txt"));
        EXPECT_TRUE(QFileInfo::exists(filePath)); // created, not just named
        EXPECT_EQ(a->write("x"), 1);
        auto dir = SysInfo::CreateTempFolder("zq-XXXXXX");
        ASSERT_TRUE(dir);
        folderPath = dir->path();
        EXPECT_TRUE(QFileInfo(folderPath).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(filePath));
    EXPECT_FALSE(QFileInfo::exists(folderPath));
    // The template's folder is not created on demand; a missing one gives a null pointer.
    EXPECT_EQ(SysInfo::CreateTempFile("no-such-folder/zq-XXXXXX"), nullptr);
}

TEST(SysInfo, LocaleItems)
{
    struct Case {
        const char* locale;
        QString decimal, thousand, datePattern, negative, languageId;
    };
    // The de_AT separator goes through fromUtf8 because its two bytes form one character; read as
    // Latin-1 they would be two.
    const std::vector<Case> cases = {
        {"de_DE", ",", ".", "dd.MM.yy", "1", "0407"},
        {"en_US", ".", ",", "M/d/yy", "1", "0409"},
        {"en_GB", ".", ",", "dd/MM/yyyy", "1", "0809"},
        {"de_AT", ",", QString::fromUtf8("\xC2\xA0"), "dd.MM.yy", "1", "0C07"},
        {"nl_NL", ",", ".", "dd-MM-yyyy", "1", "0413"},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so the guard of one row ends before the next row's locale is set.
        LocaleGuard guard(c.locale);
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(SysInfo::LocaleValue(SysInfo::LocaleItem::DecimalSeparator), c.decimal);
        EXPECT_EQ(SysInfo::LocaleValue(SysInfo::LocaleItem::ThousandSeparator), c.thousand);
        EXPECT_EQ(SysInfo::LocaleValue(SysInfo::LocaleItem::ShortDatePattern), c.datePattern);
        EXPECT_EQ(SysInfo::LocaleValue(SysInfo::LocaleItem::NegativeNumberMode), c.negative);
        EXPECT_EQ(SysInfo::LocaleValue(SysInfo::LocaleItem::LanguageId), c.languageId);
    }
}

} // namespace
