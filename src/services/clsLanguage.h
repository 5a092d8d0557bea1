#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

// Languages of the language file; langDefault is the session language.
enum Languages : int {
    langEnglish = 0,
    langGerman = 1,
    langFrench = 2,
    langAmerican = 3,
    langDutch = 4,
    langDefault = -2,
};

enum TextSuffixes : int { tsNone = 0, tsColon = 1, tsEllipsis = 2, tsSpace = 3 };

// The translation service: loads the language file once into a table and
// answers lookups by key in the session language. The language file is a
// CSV file (clsCSVFile): a heading line, then key, English, German, French,
// American and Dutch text per line; keys and texts are trimmed; lines whose
// key is empty or starts with "*" are comments.
class clsLanguage {
public:
    static constexpr int MaxKeyLength = 50;
    static constexpr int MaxTextLength = 500;

    clsLanguage();
    ~clsLanguage();
    clsLanguage(const clsLanguage&) = delete;
    clsLanguage& operator=(const clsLanguage&) = delete;

    // -1 until the first LanguageInitialise.
    int ActiveLanguage() const { return m_activeLanguage; }

    QString LGS(const QString& StringId, const QString& DefaultString, int Suffix = tsNone,
                const QString& SubVar1 = {}, const QString& SubVar2 = {}, int LanguageCode = langDefault);
    // Select-list expression (Oracle dialect) of a column held once per language.
    QString LGSDB(const QString& BaseColumnName, const QString& TablePrefix = {}) const;
    void LanguageInitialise(int Language, const QString& LangFilePath);
    QString LongDate(const QDate& ForDate, int Language = -1, bool IncDay = true) const;
    QString WeekdayName(const QDate& ForDate, int Language = -1) const;

    // Rows loaded (0 without a table).
    int RowCount() const { return int(m_rows.size()); }

private:
    struct Row {
        QString key;
        QString text;
        QString texts[5];
    };

    std::vector<Row> m_rows;
    // Key -> row numbers in file order (duplicate keys keep every row).
    struct KeyRows {
        int first = 0;
        std::vector<int> later;
    };
    QHash<QString, KeyRows> m_index;
    bool m_hasTable = false;
    int m_current = 0;
    int m_activeLanguage = -1;
};

// A window's text: the row of the shared translation service, else the
// English default, with its suffix and substitutes.
QString lgs(const QString& StringId, const QString& DefaultString, int Suffix = tsNone, const QString& SubVar1 = {},
            const QString& SubVar2 = {});

// The library's own lookup: the shared translation service, initialised
// from the environment variables "LanguageFile" and "Language" when no host
// initialised it.
QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix = tsNone,
                          const QString& SubVar1 = {}, const QString& SubVar2 = {});

// The language file the program uses: "Language.csv" beside the program,
// else the copy built into the library (":/ZqControls2/Language.csv").
QString DefaultLanguageFile();
