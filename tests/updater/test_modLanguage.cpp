/*
 * Checks how texts are loaded from a language table in CSV form and looked up by key. A test
 * writes a small table into the update folder, loads one language from it and compares the texts
 * that the lookups return; the first test looks up without loading. The loaded rows and the place
 * of the last hit stay inside modLanguage between calls, so the order of loads and lookups within
 * a test is part of what is tested.
 */
#include "UpdaterFixture.h"

#include "platform/base/LdxError.h"

namespace {

using modLanguage::LookupLanguageText;

class LanguageFile : public ldxtest::UpdaterFixture {
protected:
    void load(int language, const QByteArray& csv)
    {
        modLanguage::LoadLanguageCsv(language, write(QStringLiteral("update/Zq_Lang.csv"), csv));
    }
};

TEST_F(LanguageFile, LookupWithoutTableGivesTheDefaultWithSuffixAndSubstitutes)
{
    struct Case {
        const char* key;
        const char* def;
        int suffix;
        const char* sub1;
        const char* sub2;
        const char* expected;
    };
    // Suffix 1 adds a colon, 2 adds three dots and 3 a blank, while 0 and 7 add nothing. The
    // substitutes are not symmetric: "3" with an empty second one still replaces %1.
    const Case cases[] = {
        {"1", "Updating", 2, "", "", "Updating..."},
        {"x", "Name", 1, "", "", "Name:"},
        {"x", "Name", 3, "", "", "Name "},
        {"x", "Name", 7, "", "", "Name"},
        {"x", "%1 of %2", 0, "3", "9", "3 of 9"},
        {"x", "%1 of %2", 0, "", "9", "%1 of %2"}, // an empty first substitute replaces neither
        {"x", "%1 of %2", 0, "3", "", "3 of %2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupLanguageText(QString::fromLatin1(c.key), QString::fromLatin1(c.def), c.suffix,
                                     QString::fromLatin1(c.sub1), QString::fromLatin1(c.sub2)),
                  QString::fromLatin1(c.expected))
            << c.key << " " << c.def;
}

TEST_F(LanguageFile, LanguageColumnsFallbacksCommentsAndTrimming)
{
    // Language 1 is the column after English. The quoted last cell holds a comma that must not
    // split it, and the blanks around "2" have to go or its lookup would miss.
    load(1, "Key,English,Deutsch\n"
            "1,Updating,Aktualisiere\n"
            "  2 ,  Preparing to update ,  \n" // empty German: the English text
            "6,,\n"                              // both empty: not loaded
            "*7,Comment,Kommentar\n"
            ",Blank key,Leer\n"
            "\n"
            "LitAppNameLong,ZqUpdate,\"Zq, Aktualisierung\"\n");
    EXPECT_EQ(LookupLanguageText(QStringLiteral("1"), QStringLiteral("d"), 2), QStringLiteral("Aktualisiere..."));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("2"), QStringLiteral("d")), QStringLiteral("Preparing to update"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("6"), QStringLiteral("default")), QStringLiteral("default"));
    // Looked up with its star, so that a row stored under the literal key would show up.
    EXPECT_EQ(LookupLanguageText(QStringLiteral("*7"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("LitAppNameLong"), QStringLiteral("d")),
              QStringLiteral("Zq, Aktualisierung"));
    // The header is never a key.
    EXPECT_EQ(LookupLanguageText(QStringLiteral("Key"), QStringLiteral("default")), QStringLiteral("default"));
}

TEST_F(LanguageFile, NarrowHeaderFallsBackToEnglishForTheWholeFile)
{
    // The header sets the number of columns: the row has a third cell, but the header does not
    // name it. Language 5 lies past a three-column header and ends in English too.
    load(1, "Key,English\n1,Updating,Aktualisiere\n");
    EXPECT_EQ(LookupLanguageText(QStringLiteral("1"), QStringLiteral("d")), QStringLiteral("Updating"));
    load(5, "Key,English,Deutsch\n1,Updating,Aktualisiere\n");
    EXPECT_EQ(LookupLanguageText(QStringLiteral("1"), QStringLiteral("d")), QStringLiteral("Updating"));
}

// A key loaded twice: the search starts at the row found last.
TEST_F(LanguageFile, DuplicateKeysFollowTheSearchFromTheLastRow)
{
    load(0, "Key,English\nA,first A\nB,only B\nA,second A\n");
    // The hits move from row 1 to row 2 to row 3; the next search for "A" starts on row 3 itself
    // and stays there.
    EXPECT_EQ(LookupLanguageText(QStringLiteral("A"), QString()), QStringLiteral("first A"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("B"), QString()), QStringLiteral("only B"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("A"), QString()), QStringLiteral("second A"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("A"), QString()), QStringLiteral("second A"));
    EXPECT_EQ(LookupLanguageText(QStringLiteral("B"), QString()), QStringLiteral("only B")); // wraps to the top
}

TEST_F(LanguageFile, MissingFileRaisesAndLeavesDefaults)
{
    // A good table comes first, so that a failed load that kept the old rows would answer "Old
    // text" below.
    load(0, "Key,English\n1,Old text\n");
    try {
        modLanguage::LoadLanguageCsv(0, path(QStringLiteral("update/none.csv")));
        FAIL() << "no error";
    } catch (const LdxError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Unable to open CSV file:"))) << e.what();
    }
    EXPECT_EQ(LookupLanguageText(QStringLiteral("1"), QStringLiteral("Updating"), 2), QStringLiteral("Updating..."));
}

} // namespace
