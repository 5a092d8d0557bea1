/*
 * Tests the text, path, file, key, number and SQL helpers of modAppPublic through their return
 * values and side effects. Case tables hold inputs with expected results, and the loops name the
 * failing input. Messages and beeps are caught by an answerer object and a counting handler, so
 * those must be in place before the helper is called. Where the result depends on number format or
 * language, a LocaleGuard sets the locale first.
 */
#include "core/modAppPublicHelpers.h"

#include "LocaleGuard.h"
#include "ScriptedAnswerer.h"

#include "platform/base/LdxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace modAppPublic;

namespace {

TEST(AppPublicText, TextAndPathRoutines)
{
    // A single pass that replaces pairs would turn the five spaces into three, so the helper has
    // to reduce runs completely.
    EXPECT_EQ(RemoveDoubleSpaces(QStringLiteral("a     b  c")), QStringLiteral("a b c"));
    // Matches may overlap: "aa" starts at positions 0, 1 and 2 of "aaaa", which makes 3 and not 2.
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), 3);
    EXPECT_EQ(CountOccurrences(QStringLiteral("AaAa"), QStringLiteral("aa"), Qt::CaseInsensitive), 3);
    EXPECT_EQ(CountOccurrences(QStringLiteral("AaAa"), QStringLiteral("aa")), 0);
    EXPECT_EQ(CountOccurrences(QString(), QStringLiteral("a")), 0);
    // Empty text counts as all digits, so a caller that needs a number must check for emptiness
    // itself.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));

    // Without a separator both file and folder come back empty, even for "name.txt". The extension
    // is cut at the last dot of the whole path: "c.tar.gz" keeps "c.tar", and in "C:\dir.v2\file"
    // the cut falls inside the folder name.
    struct PathCase {
        const char* path;
        const char* file;
        const char* folder;
        const char* noExtension;
    } cases[] = {
        {"name.txt", "", "", "name"},
        {"C:\\dir.v2\\file", "file", "C:\\dir.v2\\", "C:\\dir"},
        {"/tmp/a.b/c.tar.gz", "c.tar.gz", "/tmp/a.b/", "/tmp/a.b/c.tar"},
        {"plain", "", "", "plain"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(FileNameFromPath(QLatin1String(c.path)), QLatin1String(c.file)) << c.path;
        EXPECT_EQ(FolderFromPath(QLatin1String(c.path)), QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(RemoveExtension(QLatin1String(c.path)), QLatin1String(c.noExtension)) << c.path;
    }
}

TEST(AppPublicFiles, FilesFoldersAndTemporaryFiles)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/f.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileExists(file));
    // A folder that exists is still not a file.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/.hidden")));
    EXPECT_FALSE(FileExists(dir.path() + QStringLiteral("/missing")));

    // Must exist before the folder calls below, as it records their messages in asked.
    ldxtest::ScriptedAnswerer answerer;
    const QString deep = dir.path() + QStringLiteral("/a/b/c");
    // This call proves that the folder is absent and that false creates nothing. The next one,
    // with true, then has to create all three levels without a message.
    EXPECT_FALSE(FolderExists(deep, false));
    EXPECT_TRUE(FolderExists(deep, true));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(answerer.asked.empty());
    // A level that is a file cannot hold folders: the message, then false.
    EXPECT_FALSE(FolderExists(file + QStringLiteral("/sub/x"), true));
    // Stops the test here if no message came, because the next lines read asked[0].
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith(QStringLiteral("Unable to open the folder:\r\n") + file));
    EXPECT_TRUE(answerer.asked[0].prompt.contains(QStringLiteral("\r\n\r\nError '")));
    EXPECT_EQ(answerer.asked[0].style, 48);

    EXPECT_TRUE(GetTempFolder().endsWith(u'/'));
    // The helper creates the file as well as the name, which is why a second call cannot return
    // the same one.
    const QString t1 = GetTempFileNameFF();
    const QString t2 = GetTempFileNameFF();
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(FileNameFromPath(t1).startsWith(QStringLiteral("ff")));
    EXPECT_TRUE(QFile::exists(t1)) << "the name stays taken by its file";
    // The files behind the names are left to the caller, so the test deletes them.
    QFile::remove(t1);
    QFile::remove(t2);

    SetEnvironmentValue(QStringLiteral("LDX_HELPER_TEST"), QStringLiteral("v1"));
    EXPECT_EQ(GetEnvironmentValue(QStringLiteral("LDX_HELPER_TEST")), QStringLiteral("v1"));
    EXPECT_EQ(GetEnvironmentValue(QStringLiteral("LDX_HELPER_UNSET")), QString());
    EXPECT_EQ(GetRunMode(), 1);
    // The answer from the call above is kept, so the path given here no longer has an influence.
    // Swapping the two calls would test something else.
    EXPECT_EQ(GetRunMode(QStringLiteral("/usr/bin/qtcreator")), 1) << "decided once per process";
}

TEST(AppPublicKeys, KeyFiltersWithTheirBeeps)
{
    // In German the comma is the decimal sign and the dot groups thousands, which decides the ','
    // and '.' rows below.
    ldxtest::LocaleGuard german("de_DE");
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    // A refused key gives 0, an accepted one its own code. '.' is refused as a decimal sign but
    // accepted once thousands are allowed. Control code 8 passes with all options off. A refusal
    // beeps in a key press, and 'x' outside one is refused silently.
    struct Case {
        int code;
        bool inKeyPress, minus, decimal, thousands;
        int expected;
        int beeps;
    } numeric[] = {
        {'5', true, false, false, false, '5', 0},
        {'-', true, false, false, false, 0, 1},
        {'-', true, true, false, false, '-', 0},
        {',', true, false, true, false, ',', 0},
        {'.', true, false, true, false, 0, 1},
        {'.', true, false, false, true, '.', 0},
        {8, true, false, false, false, 8, 0},
        {'x', false, false, false, false, 0, 0},
    };
    for (const Case& c : numeric) {
        beeps = 0;
        EXPECT_EQ(FilterNumericKey(c.code, c.inKeyPress, c.minus, c.decimal, c.thousands), c.expected) << c.code;
        EXPECT_EQ(beeps, c.beeps) << c.code;
    }
    beeps = 0;
    // The last flag turns letters into capitals; the next line repeats the call without it and
    // gets 'a' back.
    EXPECT_EQ(FilterTextKey('a', true, true, false, false, false, false, false, true), 'A');
    EXPECT_EQ(FilterTextKey('a', true, true, false, false, false, false, false, false), 'a');
    EXPECT_EQ(FilterTextKey('(', true, false, true, false, false, false, true, false), '(');
    EXPECT_EQ(FilterTextKey(' ', true, false, true, false, false, false, true, false), ' ');
    EXPECT_EQ(FilterTextKey('/', true, false, false, false, false, true, false, false), '/');
    // '#' belongs to none of the groups the flags allow, so it is refused even with all of them
    // on.
    EXPECT_EQ(FilterTextKey('#', true, true, true, true, true, true, true, true), 0);
    // Control codes pass with every group switched off.
    EXPECT_EQ(FilterTextKey(22, true, false, false, false, false, false, false, false), 22);
    EXPECT_EQ(beeps, 0) << "refused in a key press without a beep";
    // The text filter beeps outside a key press, the reverse of the numeric filter above.
    EXPECT_EQ(FilterTextKey('#', false, true, true, true, true, true, true, true), 0);
    EXPECT_EQ(beeps, 1);
    // The handler refers to the local counter, so it must be removed before the counter goes out
    // of scope.
    SetBeepHandler({});
}

TEST(AppPublicValidation, NumbersAndAddresses)
{
    ldxtest::LocaleGuard german("de_DE");
    const Money lo = Money::fromInt(0), hi = Money::fromInt(10000);
    // Results are 0 for valid, 1 for empty, 2 for not a number and 3 for out of range. "1.234,5"
    // reads as 1234.5 and fits; "12,5" gives 2 when decimals are not allowed. The upper limit
    // belongs to the range, so 10000 gives 0.
    struct Case {
        const char* text;
        bool decimal;
        int expected;
    } cases[] = {
        {"", true, 1},          {"abc", true, 2},      {"12,5", false, 2}, {"1.234,5", true, 0},
        {"1,234.5", true, 2},   {"20000", true, 3},    {"-1", true, 3},    {"10000", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateNumber(QLatin1String(c.text), c.decimal, lo, hi), c.expected) << c.text;

    // The part before the @ may not be empty nor begin or end with a dot, a second @ is refused,
    // and a dot must follow the @.
    struct Mail {
        const char* address;
        bool valid;
    } mails[] = {
        {"a@b.de", true}, {"@b.de", false}, {".a@b.de", false}, {"a.@b.de", false},
        {"a@b@c.de", false}, {"a@bde", false}, {"a@.bde", true}, {"nobody", false},
    };
    for (const Mail& m : mails)
        EXPECT_EQ(IsValidEmailAddress(QLatin1String(m.address)), m.valid) << m.address;
}

TEST(AppPublicNumbers, PercentagesLiteralsAndNames)
{
    EXPECT_EQ(CalcPercentage(Money::fromString(u"10.00"), 17.5f), Money::fromString(u"1.75"));
    EXPECT_EQ(CalcPercentage(Money::fromString(u"0.10"), 17.5f), Money::fromString(u"0.02"));
    EXPECT_EQ(CalcPercentage(Money::fromString(u"-0.10"), 17.5f), Money::fromString(u"-0.02"));
    // 5.00 at 7.7 % is 0.385, and halves round away from zero to 0.39. The float nearest to 7.7
    // lies slightly below it, so the rate must count as its short decimal or the result would be
    // 0.38.
    EXPECT_EQ(CalcPercentage(Money::fromString(u"5.00"), 7.7f), Money::fromString(u"0.39"));
    EXPECT_EQ(CalcPercentage(Money::fromString(u"-2.50"), 2.6f), Money::fromString(u"-0.07"));
    // Exact decimals: 0.575 is no double, 0.01495 is no four-decimal product.
    EXPECT_EQ(CalcPercentage(Money::fromString(u"1.15"), 50.0f), Money::fromString(u"0.58"));
    // The product 0.01495 is rounded once, to 0.01. Going through four decimals first would give
    // 0.0150 and then 0.02.
    EXPECT_EQ(CalcPercentage(Money::fromString(u"0.0299"), 50.0f), Money::fromString(u"0.01"));
    // Text given to SQLToDate stays inside its literal.
    EXPECT_EQ(SQLToDate(QStringLiteral("2026') Or ('1'='1")), QStringLiteral("TO_DATE('2026'') Or (''1''=''1','yyyymmdd')"));
    EXPECT_EQ(SQLToDate(QStringLiteral("20260101")), QStringLiteral("TO_DATE('20260101','yyyymmdd')"));
    EXPECT_EQ(SQLToDate(QStringLiteral("20260101 00:00:00"), QStringLiteral("yyyymmdd hh24:mi:ss")),
              QStringLiteral("TO_DATE('20260101 00:00:00','yyyymmdd hh24:mi:ss')"));
    {
        ldxtest::LocaleGuard german("de_DE");
        EXPECT_EQ(SQLNumber(1234.5), QStringLiteral("1234.5"));
        // Text is read by the German rules, but the SQL number is written with a dot and no
        // grouping.
        EXPECT_EQ(SQLNumber(QStringLiteral("1.234,5")), QStringLiteral("1234.5"));
        EXPECT_THROW(SQLNumber(QStringLiteral("abc")), LdxError);
        EXPECT_EQ(GetWeekdayNames().split(u',').size(), 7);
    }
    // The German guard has ended with its block, so the two locales do not overlap. The list
    // starts with Sunday.
    ldxtest::LocaleGuard english("en_US");
    EXPECT_EQ(GetWeekdayNames(), QStringLiteral("Sun,Mon,Tue,Wed,Thu,Fri,Sat"));
}

} // namespace
