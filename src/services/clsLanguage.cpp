/*
 * Turns a CSV file of translations into a table in memory and answers text lookups by key from it.
 * LanguageInitialise fills the rows and an index of row numbers per key; LGS finds a row through
 * that index, then adds suffix and substitutes. Lookups share a current row, so what a duplicate
 * key returns depends on the lookup before it. The constructor registers the object as the shared
 * instance the free functions ask for: lgs can do without one, and GetLanguageString loads the
 * table itself when no language has been set. The date and SQL helpers need no table.
 */
#include "services/clsLanguage.h"

#include "services/clsCSVFile.h"
#include "services/modSharedInstances.h"
#include "platform/base/LdxError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The data layer's errors for a missing column and an over-long value.
constexpr int32_t ErrItemNotFound = 3265;
// The unsigned literal is too big for int32_t, so the cast keeps its bits and gives the negative
// number -2147217887.
constexpr int32_t ErrMultipleStep = int32_t(0x80040E21u);

const char* const WeekdaysEn[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const WeekdaysDe[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
const char* const MonthsEn[12] = {"January", "February", "March", "April", "May", "June",
                                  "July", "August", "September", "October", "November", "December"};
// The umlaut is written as its two UTF-8 bytes, which is why the names are read with fromUtf8. The
// second escape ends at the r, which is no hex digit.
const char* const MonthsDe[12] = {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni",
                                  "Juli", "August", "September", "Oktober", "November", "Dezember"};

// The suffix is added before the placeholders are filled, so "%1 of %2" with tsColon, 3 and 7
// gives "3 of 7:". A second substitute given without a first is ignored, and a %2 inside the first
// one is itself replaced by the second.
QString applySuffixAndSubstitutes(QString text, int suffix, const QString& sub1, const QString& sub2)
{
    switch (suffix) {
    case tsColon:
        text += QLatin1Char(':');
        break;
    case tsEllipsis:
        text += QStringLiteral("...");
        break;
    case tsSpace:
        text += QLatin1Char(' ');
        break;
    default:
        break;
    }
    // An empty first substitute leaves both placeholders.
    if (!sub1.isEmpty()) {
        text.replace(QStringLiteral("%1"), sub1);
        if (!sub2.isEmpty())
            text.replace(QStringLiteral("%2"), sub2);
    }
    return text;
}

} // namespace

clsLanguage::clsLanguage() { SetSharedLanguage(this); }

clsLanguage::~clsLanguage() { ReleaseSharedLanguage(this); }

// An empty path changes just the session language and keeps the loaded rows. Otherwise the old
// table is dropped before the file is opened, and m_activeLanguage is set last, so an error on the
// way leaves it unchanged. With a heading of six columns (upper bound 5), language 4 reads column
// 5, while language 5 would need column 6 and falls back to column 1.
void clsLanguage::LanguageInitialise(int Language, const QString& LangFilePath)
{
    if (LangFilePath.isEmpty()) {
        m_activeLanguage = Language;
        return;
    }
    m_rows.clear();
    m_index.clear();
    m_hasTable = true;
    m_current = 0;

    clsCSVFile csv;
    csv.OpenCSV(LangFilePath, clsCSVFile::LockShared);
    // The heading's column count tells which languages the file has.
    const int textColumn = (csv.FieldsUpperBound() < Language + 1 || Language < 0) ? 1 : Language + 1;
    // A line shorter than the heading yields empty texts for its missing columns, which then go
    // through the fallbacks below.
    auto column = [&](int i) -> QString {
        return i <= csv.FieldsUpperBound() ? csv.Field(int16_t(i)).trimmed() : QString();
    };
    auto tooLong = [&](const QString& what) {
        throw LdxError(ErrMultipleStep, QStringLiteral("clsLanguage.LanguageInitialise"),
                       QStringLiteral("Multiple-step operation generated errors. Check each status value. (%1, line %2)")
                           .arg(what)
                           .arg(csv.AbsolutePosition()));
    };

    if (!csv.EOFCSV())
        csv.MoveNext();
    while (!csv.EOFCSV()) {
        Row row;
        row.key = column(0);
        if (!row.key.isEmpty() && !row.key.startsWith(QLatin1Char('*'))) {
            row.text = column(textColumn);
            if (row.text.isEmpty())
                row.text = column(1);
            // A line with neither a session text nor an English one adds no row, so a key found
            // only on such lines gets the caller's default from LGS.
            if (!row.text.isEmpty()) {
                const QString english = column(1);
                row.texts[0] = english.isEmpty() ? row.text : english;
                // A gap is filled with the session text, not with English: in a German session, a
                // line with Save, Speichern and no French text returns Speichern for langFrench.
                for (int n = 1; n <= 4; ++n) {
                    const QString t = column(n + 1);
                    row.texts[n] = t.isEmpty() ? row.text : t;
                }
                if (row.key.size() > MaxKeyLength)
                    tooLong(QStringLiteral("key ") + row.key.left(MaxKeyLength));
                if (row.text.size() > MaxTextLength
                    || std::any_of(std::begin(row.texts), std::end(row.texts),
                                   [](const QString& t) { return t.size() > MaxTextLength; }))
                    tooLong(QStringLiteral("text of ") + row.key);
                // Row numbers grow from line to line, so the later list stays sorted, which the
                // binary search in LGS needs.
                const int number = int(m_rows.size());
                const auto it = m_index.find(row.key);
                if (it == m_index.end())
                    m_index.insert(row.key, KeyRows{number, {}});
                else
                    it->later.push_back(number);
                m_rows.push_back(std::move(row));
            }
        }
        csv.MoveNext();
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    csv.CloseCSV();
    // Event handlers run by processEvents can call LGS and move the current row, so it is set back
    // here.
    m_current = 0;
    m_activeLanguage = Language;
}

// A miss, or no table, gives DefaultString, and suffix and substitutes are applied to that as
// well. A miss also parks the current row behind the last one; the next call wraps it to 0 and so
// searches from the top.
QString clsLanguage::LGS(const QString& StringId, const QString& DefaultString, int Suffix, const QString& SubVar1,
                         const QString& SubVar2, int LanguageCode)
{
    QString result = DefaultString;
    if (m_hasTable) {
        // Forward from the current row, then once more from the first row:
        // the first matching row at or after the current one, else the first.
        if (m_current >= int(m_rows.size()))
            m_current = 0;
        const auto it = m_index.constFind(StringId);
        if (it == m_index.constEnd()) {
            m_current = int(m_rows.size());
        } else {
            const KeyRows& rows = *it;
            if (rows.first >= m_current || rows.later.empty()) {
                m_current = rows.first;
            } else {
                // With a key on rows 2, 5 and 9, a current row of 5 stays on 5, 6 moves on to 9,
                // and 10 finds nothing further and returns to 2. Repeating a lookup therefore
                // gives the same row again.
                const auto at = std::lower_bound(rows.later.begin(), rows.later.end(), m_current);
                m_current = at != rows.later.end() ? *at : rows.first;
            }
            // Only a found row has its text column read.
            if (LanguageCode != langDefault && (LanguageCode < 0 || LanguageCode > 4))
                throw LdxError(ErrItemNotFound, QStringLiteral("clsLanguage.LGS"),
                               QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                              "name or ordinal."));
            const Row& row = m_rows[size_t(m_current)];
            result = LanguageCode == langDefault ? row.text : row.texts[LanguageCode];
        }
    }
    return applySuffixAndSubstitutes(std::move(result), Suffix, SubVar1, SubVar2);
}

// For language 1, column Name and prefix p this builds "NVL(NULLIF(LTrim(p.Name_1), ''), p.Name_0)
// As Name". The alias carries neither prefix nor language number, so the code reading the result
// uses one column name whatever the session language.
QString clsLanguage::LGSDB(const QString& BaseColumnName, const QString& TablePrefix) const
{
    const QString col = TablePrefix.isEmpty() ? BaseColumnName : TablePrefix + QLatin1Char('.') + BaseColumnName;
    if (m_activeLanguage == 0)
        return col + QStringLiteral("_0 As ") + BaseColumnName;
    // An empty name (after trimming) falls back as a Null one does.
    return QStringLiteral("NVL(NULLIF(LTrim(%1_%2), ''), %1_0) As %3").arg(col).arg(m_activeLanguage).arg(BaseColumnName);
}

// Here -1 asks for the session language, whereas LGS uses langDefault (-2) for that. A language
// other than English and German gives an empty name.
QString clsLanguage::WeekdayName(const QDate& ForDate, int Language) const
{
    const int lang = Language == -1 ? m_activeLanguage : Language;
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the other days
    // as they are.
    const int day = ForDate.dayOfWeek() % 7; // Sunday first
    if (lang == langEnglish)
        return QString::fromUtf8(WeekdaysEn[day]);
    if (lang == langGerman)
        return QString::fromUtf8(WeekdaysDe[day]);
    return {};
}

QString clsLanguage::LongDate(const QDate& ForDate, int Language, bool IncDay) const
{
    const int lang = Language == -1 ? m_activeLanguage : Language;
    QString month;
    if (lang == langEnglish)
        month = QString::fromUtf8(MonthsEn[ForDate.month() - 1]);
    else if (lang == langGerman)
        month = QString::fromUtf8(MonthsDe[ForDate.month() - 1]);
    QString s;
    if (IncDay)
        s = WeekdayName(ForDate, lang) + QStringLiteral(", ");
    // The order day, month name, year is the same for both languages: English gives "Tuesday, 5
    // March 2024", and a year such as 987 is padded to 0987.
    s += QString::number(ForDate.day()) + QLatin1Char(' ') + month + QLatin1Char(' ')
         + QStringLiteral("%1").arg(ForDate.year(), 4, 10, QLatin1Char('0'));
    return s;
}

QString lgs(const QString& StringId, const QString& DefaultString, int Suffix, const QString& SubVar1,
            const QString& SubVar2)
{
    // Without a shared service the default text still gets its suffix and substitutes, so the
    // window shows a finished text.
    if (clsLanguage* language = GetSharedLanguage())
        return language->LGS(StringId, DefaultString, Suffix, SubVar1, SubVar2);
    return applySuffixAndSubstitutes(DefaultString, Suffix, SubVar1, SubVar2);
}

QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix, const QString& SubVar1,
                          const QString& SubVar2)
{
    clsLanguage* language = GetSharedLanguage();
    // The language is -1 until a load succeeds, so a load that failed is tried again on the next
    // call. A host that has set a language, even with an empty path, keeps the environment from
    // being read.
    if (language->ActiveLanguage() == -1) {
        const QString file = qEnvironmentVariable("LanguageFile");
        if (file.isEmpty())
            return QStringLiteral("Run Application to initialise");
        const QString value = qEnvironmentVariable("Language").trimmed();
        int lang = 0;
        if (!value.isEmpty()) {
            bool ok = false;
            lang = value.toInt(&ok);
            if (!ok)
                throw LdxError(LdxError::TypeMismatch, QStringLiteral("GetLanguageString"),
                               QStringLiteral("Type mismatch"));
        }
        language->LanguageInitialise(lang, file);
    }
    return language->LGS(StringId, DefaultString, Suffix, SubVar1, SubVar2, langDefault);
}

QString DefaultLanguageFile()
{
    const QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Language.csv"));
    // Without an application object the program folder is empty and the path would point into the
    // working directory, so the instance is tested before the file.
    if (QCoreApplication::instance() && QFileInfo::exists(besideProgram))
        return besideProgram;
    return QStringLiteral(":/ZqControls2/Language.csv");
}
