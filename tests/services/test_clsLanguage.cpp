/*
 * Checks the loading of language files, the lookup of texts with their fallbacks, suffixes and
 * placeholders, and the start from environment variables. It also covers column expressions, long
 * dates and the shared instance. Most tests write a small CSV file, load it with
 * LanguageInitialise and then ask LGS, whose result depends on the loaded language, the requested
 * code and the row the last search stopped at. The last tests on the shipped file compare it with
 * its own rules and with the keys found in the program's sources.
 */
#include "ServicesTestFiles.h"

#include "platform/base/LdxError.h"
#include "services/clsCSVFile.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstdlib>

namespace {

using ldxtest::TestFiles;

// The rows cover what the loader must cope with: a comment, a missing key, blanks around key and
// text, lines shorter than the heading, and rows with no text at all or only a German one.
const QByteArray SampleFile = "Key,English,German,French\n"
                              "* comment,Ignored,Ignoriert\n"
                              ",No key,Kein Schluessel\n"
                              "  LitName ,  Name  , Name \n"
                              "LitOnlyEnglish,Only English,,\n"
                              "LitFrench,Yes,Ja,Oui\n"
                              "LitNoText,,,\n"
                              "LitGermanOnly,,Nur Deutsch\n"
                              "MsgTwo,%1 of %2,%1 von %2\n";

// The loaded language decides which column becomes the session text; the code passed to LGS can
// then ask for another column of the same row.
struct LgsCase {
    const char* name;
    int language; // loaded language
    QString key;
    int code;     // LanguageCode
    QString expected;
};

// Lets a failing case be printed by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const LgsCase& c) { return os << c.name; }

class LanguageLookup : public ::testing::TestWithParam<LgsCase> {};

TEST_P(LanguageLookup, TextColumnsAndFallbacks)
{
    const LgsCase& c = GetParam();
    TestFiles files;
    clsLanguage lang;
    lang.LanguageInitialise(c.language, files.write("l.csv", SampleFile));
    EXPECT_EQ(lang.ActiveLanguage(), c.language);
    EXPECT_EQ(lang.LGS(c.key, "default", tsNone, {}, {}, c.code), c.expected);
}

// An empty column falls back to another text before the default is used: French is missing for
// MsgTwo, so a German session gives its German text. Language 3 would need a fifth column, which
// the heading does not have, so English is used. A row with no usable text for the session is not
// loaded, and its key gives the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageLookup,
    ::testing::Values(
        LgsCase{"trimmed_key_and_text", 0, "LitName", langDefault, "Name"},
        LgsCase{"english_session", 0, "LitFrench", langDefault, "Yes"},
        LgsCase{"german_session", 1, "LitFrench", langDefault, "Ja"},
        LgsCase{"german_blank_gives_english", 1, "LitOnlyEnglish", langDefault, "Only English"},
        LgsCase{"explicit_french", 0, "LitFrench", langFrench, "Oui"},
        LgsCase{"explicit_french_missing_gives_text", 1, "MsgTwo", langFrench, "%1 von %2"},
        LgsCase{"explicit_english_in_german_session", 1, "LitFrench", langEnglish, "Yes"},
        LgsCase{"no_english_column_gets_text", 1, "LitGermanOnly", langEnglish, "Nur Deutsch"},
        LgsCase{"line_without_any_text_skipped", 0, "LitNoText", langDefault, "default"},
        LgsCase{"german_only_line_skipped_in_english", 0, "LitGermanOnly", langDefault, "default"},
        LgsCase{"comment_skipped", 0, "* comment", langDefault, "default"},
        LgsCase{"american_beyond_heading", 3, "LitFrench", langDefault, "Yes"},
        LgsCase{"missing_key", 1, "Nope", langDefault, "default"}),
    [](const ::testing::TestParamInfo<LgsCase>& i) { return std::string(i.param.name); });

TEST(Language, HeadingColumnsDecideTheLanguage)
{
    // Only key and English in the heading: German lines still fill Text1.
    TestFiles files;
    clsLanguage lang;
    // The session text comes from the columns named in the heading, so it is Apple even in a
    // German session. The third field of the line is still stored and is returned when German is
    // asked for by code; B has no third field and gives its English text.
    lang.LanguageInitialise(langGerman, files.write("two.csv", "Key,English\nA,Apple,Apfel\nB,Pear\n"));
    EXPECT_EQ(lang.LGS("A", ""), "Apple");
    EXPECT_EQ(lang.LGS("A", "", tsNone, {}, {}, langGerman), "Apfel");
    EXPECT_EQ(lang.LGS("B", "", tsNone, {}, {}, langGerman), "Pear");

    clsLanguage empty;
    empty.LanguageInitialise(langEnglish, files.write("head.csv", "Key,English,German\n"));
    EXPECT_EQ(empty.RowCount(), 0);
    // The suffix is added to the default text too, not only to texts found in the table.
    EXPECT_EQ(empty.LGS("A", "Def", tsColon), "Def:");
}

TEST(Language, SuffixesAndPlaceholders)
{
    TestFiles files;
    clsLanguage lang;
    lang.LanguageInitialise(langEnglish, files.write("l.csv", SampleFile));
    struct Case {
        QString key, def;
        int suffix;
        QString sub1, sub2, expected;
    };
    // Placeholders are filled first and the suffix is added last. An empty substitute leaves its
    // placeholder in the text. The two are replaced one after the other, so with %2 as the first
    // substitute the text becomes "%2 of %2" and then "x of x".
    const std::vector<Case> cases = {
        {"LitName", "", tsNone, "", "", "Name"},
        {"LitName", "", tsColon, "", "", "Name:"},
        {"LitName", "", tsEllipsis, "", "", "Name..."},
        {"LitName", "", tsSpace, "", "", "Name "},
        {"Missing", "Name", tsColon, "", "", "Name:"},
        {"MsgTwo", "", tsNone, "3", "7", "3 of 7"},
        {"MsgTwo", "", tsNone, "3", "", "3 of %2"},
        {"MsgTwo", "", tsNone, "", "7", "%1 of %2"},
        {"Missing", "%1 is required", tsEllipsis, "Code", "", "Code is required..."},
        {"MsgTwo", "", tsNone, "%2", "x", "x of x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang.LGS(c.key, c.def, c.suffix, c.sub1, c.sub2), c.expected) << c.key.toStdString();
}

TEST(Language, SearchStartsAtTheLastHitAndWraps)
{
    TestFiles files;
    clsLanguage lang;
    // The duplicate key makes the position of the search visible: which A is returned depends on
    // the row where the previous lookup ended.
    lang.LanguageInitialise(langEnglish, files.write("dup.csv", "Key,English\nA,first\nB,middle\nA,second\n"));
    EXPECT_EQ(lang.RowCount(), 3);
    EXPECT_EQ(lang.LGS("A", ""), "first");
    EXPECT_EQ(lang.LGS("B", ""), "middle");
    EXPECT_EQ(lang.LGS("A", ""), "second"); // onward from the current row
    EXPECT_EQ(lang.LGS("A", ""), "second"); // the same key again, no wrap
    EXPECT_EQ(lang.LGS("B", ""), "middle"); // before the current row: second pass
    EXPECT_EQ(lang.LGS("Nope", "d"), "d");   // leaves the table past the end
    // A failed lookup makes the next one begin at the first row, so the first A is found again.
    EXPECT_EQ(lang.LGS("A", ""), "first");
    // A key with an apostrophe is simply not found.
    EXPECT_EQ(lang.LGS("O'Neil", "d"), "d");
}

TEST(Language, UninitialisedAndEmptyPath)
{
    clsLanguage lang;
    EXPECT_EQ(lang.ActiveLanguage(), -1);
    // Without a loaded file the caller still gets its default with the suffix; the substitute has
    // no placeholder to go into and is dropped.
    EXPECT_EQ(lang.LGS("A", "Def", tsSpace, "x"), "Def ");
    TestFiles files;
    lang.LanguageInitialise(langEnglish, files.write("l.csv", SampleFile));
    // An empty path changes only the language number. The rows loaded for English stay, so the
    // German session still shows English texts.
    lang.LanguageInitialise(langGerman, QString());
    EXPECT_EQ(lang.ActiveLanguage(), langGerman);
    EXPECT_EQ(lang.LGS("LitFrench", ""), "Yes"); // texts stay as loaded
}

TEST(Language, LoadFailures)
{
    TestFiles files;
    clsLanguage lang;
    lang.LanguageInitialise(langEnglish, files.write("l.csv", SampleFile));
    try {
        lang.LanguageInitialise(langGerman, files.path("missing.csv"));
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), clsCSVFile::ErrUnableToOpen);
    }
    // The old table is emptied before the file is opened, while the language is set only after a
    // complete load. A failure therefore leaves the former language with no texts.
    EXPECT_EQ(lang.ActiveLanguage(), langEnglish);
    EXPECT_EQ(lang.RowCount(), 0);
    EXPECT_EQ(lang.LGS("LitName", "d"), "d");

    // The key of 51 characters is one over the limit and stops the load at its row: A is already
    // stored, C is not reached, hence one row.
    const QByteArray longKey = "Key,English\nA,ok\n" + QByteArray(51, 'k') + ",text\nC,after\n";
    EXPECT_THROW(lang.LanguageInitialise(langGerman, files.write("long.csv", longKey)), LdxError);
    EXPECT_EQ(lang.RowCount(), 1);
    EXPECT_EQ(lang.ActiveLanguage(), langEnglish);
    const QByteArray longText = "Key,English\nA," + QByteArray(501, 't') + "\n";
    EXPECT_THROW(lang.LanguageInitialise(langGerman, files.write("longt.csv", longText)), LdxError);
    // Exactly 50 and 500 characters are accepted, and this load also shows that the object can be
    // used again after failures.
    const QByteArray limits = "Key,English\n" + QByteArray(50, 'k') + "," + QByteArray(500, 't') + "\n";
    lang.LanguageInitialise(langGerman, files.write("limits.csv", limits));
    EXPECT_EQ(lang.LGS(QString(50, 'k'), "").size(), 500);

    EXPECT_EQ(lang.LGS("Missing", "d", tsNone, {}, {}, 5), "d"); // no row, no column read
    // Once the row is found, a code without a column raises error 3265 instead of falling back to
    // the session text.
    try {
        lang.LGS(QString(50, 'k'), "", tsNone, {}, {}, 5);
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), 3265);
    }
}

TEST(Language, ColumnExpression)
{
    clsLanguage lang;
    // An empty path is enough here, since the expression needs only the language number.
    lang.LanguageInitialise(langEnglish, {});
    EXPECT_EQ(lang.LGSDB("Name"), "Name_0 As Name");
    EXPECT_EQ(lang.LGSDB("LANGUAGE_NAME", "L"), "L.LANGUAGE_NAME_0 As LANGUAGE_NAME");
    lang.LanguageInitialise(langGerman, {});
    // A translated column that is null or blank falls back to the English column, and the alias
    // keeps the plain name so that callers read the same field in every language.
    EXPECT_EQ(lang.LGSDB("LANGUAGE_NAME", "L"), "NVL(NULLIF(LTrim(L.LANGUAGE_NAME_1), ''), L.LANGUAGE_NAME_0) As LANGUAGE_NAME");
    EXPECT_EQ(lang.LGSDB("Name"), "NVL(NULLIF(LTrim(Name_1), ''), Name_0) As Name");
}

TEST(Language, LongDatesAndWeekdays)
{
    clsLanguage lang;
    lang.LanguageInitialise(langGerman, {});
    const QDate d(2009, 1, 5);
    struct Case {
        int language;
        bool incDay;
        QString date, weekday;
    };
    // There are no French names, so these parts stay empty while the comma and the blanks remain.
    // The day has no leading zero, and the weekday is returned whatever incDay says.
    const std::vector<Case> cases = {
        {langEnglish, true, "Monday, 5 January 2009", "Monday"},
        {langGerman, true, "Montag, 5 Januar 2009", "Montag"},
        {langEnglish, false, "5 January 2009", "Monday"},
        {langFrench, true, ", 5  2009", ""},
        {-1, true, "Montag, 5 Januar 2009", "Montag"}, // the active language
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lang.LongDate(d, c.language, c.incDay), c.date);
        EXPECT_EQ(lang.WeekdayName(d, c.language), c.weekday);
    }
    EXPECT_EQ(lang.LongDate(QDate(2026, 3, 1), langGerman, true), QString::fromUtf8("Sonntag, 1 M\xC3\xA4rz 2026"));
    EXPECT_EQ(lang.WeekdayName(QDate(2026, 12, 19), langEnglish), "Saturday");
}

// Clears the variables on entry as well as on exit, so that values inherited from the shell cannot
// affect the test and an early return from a failed assertion leaves none behind.
class EnvGuard {
public:
    EnvGuard() { clear(); }
    ~EnvGuard() { clear(); }
    static void clear()
    {
        unsetenv("LanguageFile");
        unsetenv("Language");
    }
};

TEST(Language, GetLanguageStringFromTheEnvironment)
{
    EnvGuard env;
    TestFiles files;
    const QString path = files.write("env.csv", SampleFile);
    {
        clsLanguage shared; // the most recent instance is the shared one
        ASSERT_EQ(GetSharedLanguage(), &shared);
        // An uninitialised instance with no LanguageFile set answers with this fixed text, not
        // with the caller's default.
        EXPECT_EQ(GetLanguageString("LitFrench", "d"), "Run Application to initialise");
        setenv("LanguageFile", path.toLocal8Bit().constData(), 1);
        // A language that is not a number is an error. The instance stays uninitialised after it,
        // so the next call reads the corrected variable.
        setenv("Language", "x1", 1);
        EXPECT_THROW(GetLanguageString("LitFrench", "d"), LdxError);
        setenv("Language", "1", 1);
        EXPECT_EQ(GetLanguageString("MsgTwo", "d", tsColon, "a", "b"), "a von b:");
        EXPECT_EQ(shared.ActiveLanguage(), langGerman);
        // Once initialised, the environment is not read again.
        unsetenv("LanguageFile");
        EXPECT_EQ(GetLanguageString("LitFrench", "d"), "Ja");
    }
    {
        clsLanguage host;
        host.LanguageInitialise(langEnglish, path);
        // The host's own initialisation wins: Language is still 1 in the environment, yet the
        // English text is returned.
        EXPECT_EQ(GetLanguageString("LitFrench", "d"), "Yes");
        EXPECT_EQ(GetLanguageString("Nope", "d", tsEllipsis), "d...");
    }
    // With no instance left, the library creates its own on demand.
    clsLanguage* own = GetSharedLanguage();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ActiveLanguage(), -1);
}

TEST(Language, ShippedLanguageFile)
{
    // Tests run without a file beside the program: the built-in copy is used.
    const QString path = DefaultLanguageFile();
    EXPECT_EQ(path, ":/ZqControls2/Language.csv");
    clsLanguage lang;
    lang.LanguageInitialise(langEnglish, path);
    EXPECT_GT(lang.RowCount(), 0);
    EXPECT_EQ(lang.LGS("MsgFieldReqd", "", tsNone, "Code"), "Code is required");

    // Every key once, within the limits, with an English text.
    clsCSVFile csv;
    // After OpenCSV the heading is the current line, which is why the loop starts with MoveNext.
    csv.OpenCSV(path, clsCSVFile::LockShared);
    EXPECT_EQ(csv.Fields(-1).toStringList(), (QStringList{"Key", "English", "German", "French", "American", "Dutch"}));
    QSet<QString> keys;
    for (csv.MoveNext(); !csv.EOFCSV(); csv.MoveNext()) {
        const QString key = csv.Field(0).trimmed();
        // These are the lines the loader skips as well, so the number of keys can be compared with
        // RowCount at the end.
        if (key.isEmpty() || key.startsWith('*'))
            continue;
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        EXPECT_LE(key.size(), clsLanguage::MaxKeyLength);
        // LGS does not find a key with an apostrophe, so such a row could not be reached.
        EXPECT_FALSE(key.contains('\'')) << key.toStdString();
        EXPECT_FALSE(csv.Field(1).trimmed().isEmpty()) << key.toStdString();
    }
    // Equal counts mean that the loader dropped none of the keys, for example for want of a text.
    EXPECT_EQ(keys.size(), lang.RowCount());
}

// The placeholders (%1, %2) of a text, in order of number.
QStringList placeholders(const QString& text)
{
    QStringList found;
    for (const char* p : {"%1", "%2"})
        if (text.contains(QLatin1String(p)))
            found << QLatin1String(p);
    return found;
}

// Single "&" marks (an access key), not counting a doubled "&&".
int accessKeys(QString text) { return int(text.remove(QStringLiteral("&&")).count(u'&')); }

TEST(Language, ShippedLanguageFileHasGermanForEveryKey)
{
    clsCSVFile csv;
    csv.OpenCSV(DefaultLanguageFile(), clsCSVFile::LockShared);
    int rows = 0;
    for (csv.MoveNext(); !csv.EOFCSV(); csv.MoveNext()) {
        const QString key = csv.Field(0).trimmed();
        if (key.isEmpty() || key.startsWith('*'))
            continue;
        ++rows;
        const QString english = csv.Field(1).trimmed();
        // A line may end before the German column; the bound is checked so that a short line is
        // reported as having no German text.
        const QString german = csv.FieldsUpperBound() >= 2 ? csv.Field(2).trimmed() : QString();
        EXPECT_FALSE(german.isEmpty()) << key.toStdString() << " has no German text";
        EXPECT_EQ(placeholders(german), placeholders(english)) << key.toStdString();
        EXPECT_EQ(accessKeys(german), accessKeys(english)) << key.toStdString() << ": " << german.toStdString();
        EXPECT_LE(german.size(), clsLanguage::MaxTextLength) << key.toStdString();
    }
    // Guards against a loop that passes because it read few rows or none.
    EXPECT_GT(rows, 400);

    // A German session reads them; an English one keeps the English text.
    const struct {
        const char* key;
        const char* english;
        const char* german;
    } cases[] = {
        {"cmdSave", "Save", "Speichern"},
        {"mnuFile", "&File", "&Datei"},
        {"mnu0030", "&Master Data", "&Stammdaten"},
        {"cmdNext", "&Next >", "&Weiter >"},
        {"Order0055", "Order Date", "Auftragsdatum"},
    };
    clsLanguage german;
    german.LanguageInitialise(langGerman, DefaultLanguageFile());
    // One German session serves both checks, because the English column stays available through
    // the explicit code.
    for (const auto& c : cases) {
        EXPECT_EQ(german.LGS(c.key, "default"), QString::fromUtf8(c.german)) << c.key;
        EXPECT_EQ(german.LGS(c.key, "default", tsNone, {}, {}, langEnglish), QString::fromUtf8(c.english)) << c.key;
    }
    EXPECT_EQ(german.LGS("MsgCreditLimitAndBalance", "", tsNone, "EUR 0", "EUR 12.50"),
              "Kreditlimit EUR 0     Voraussichtlicher Saldo EUR 12.50");
}

// Every key the program asks for by name in its sources is in the shipped
// file: a missing one shows its English default in every language.
TEST(Language, EveryKeyTheProgramAsksForIsInTheShippedFile)
{
    // Comment and blank keys may go into this set without harm, because the patterns below capture
    // only names that begin with a letter.
    QSet<QString> keys;
    {
        clsCSVFile csv;
        csv.OpenCSV(DefaultLanguageFile(), clsCSVFile::LockShared);
        for (csv.MoveNext(); !csv.EOFCSV(); csv.MoveNext())
            keys.insert(csv.Field(0).trimmed());
    }
    // lgs("Key", ...), LGS(...), GetLanguageString(...), setCaptionLangId(...) with the key
    // written out, the main window's menu rows (kind, key, English text) and
    // the windows' tables of captions.
    const QString literal = QStringLiteral(R"re((?:QStringLiteral\(|QLatin1String\(|QString::fromLatin1\()?"([A-Za-z][A-Za-z0-9_]*)")re");
    // The bracket must follow the name directly, so LGSDB calls, which take column names, are not
    // matched. A key held in a variable is not seen either.
    const QRegularExpression calls(QStringLiteral(R"(\b(?:lgs|LGS|GetLanguageString|setCaptionLangId)\(\s*)") + literal);
    const QRegularExpression menuRows(QStringLiteral(R"(K::(?:Menu|Item),\s*)") + literal);
    // Rows of a window's tables: a name, a key and its English text.
    const QRegularExpression tableRows(
        QStringLiteral(R"re([\{\(]\s*"[A-Za-z_]+",\s*"((?:Lit|cmd|Msg)[A-Za-z]+|[A-Za-z]+[0-9]{3,}[A-Za-z0-9]*)",\s*")re"));
    int asked = 0;
    QDirIterator it(QStringLiteral(LDX_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(f.readAll());
        // Pointers are used because a braced list of the expressions themselves would copy them
        // for every file.
        for (const QRegularExpression* re : {&calls, &menuRows, &tableRows}) {
            for (auto m = re->globalMatch(source); m.hasNext();) {
                const QString key = m.next().captured(1);
                // Counts each occurrence, not each distinct key; the total at the end would stay
                // low if the folder or the patterns no longer matched the sources.
                ++asked;
                EXPECT_TRUE(keys.contains(key)) << key.toStdString() << " (" << path.toStdString() << ") is not in the language file";
            }
        }
    }
    EXPECT_GT(asked, 300) << "the sources were read";
}

// Unlike the shared database and character translation, which become null here, the language
// registry supplies a new instance when the newest one is gone. It does not return to first,
// although first is still alive.
TEST(SharedInstances, MostRecentWins)
{
    clsLanguage first;
    EXPECT_EQ(GetSharedLanguage(), &first);
    {
        clsLanguage second;
        EXPECT_EQ(GetSharedLanguage(), &second);
    }
    // A destroyed instance leaves the registry; the library makes its own.
    EXPECT_NE(GetSharedLanguage(), &first);
    EXPECT_NE(GetSharedLanguage(), nullptr);
}

} // namespace
