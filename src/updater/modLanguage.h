#pragma once

#include <QString>

// The updater's texts from "Zq_Lang.csv": key, English, then one column per
// further language. One table per process, replaced by each load.
namespace modLanguage {

// Loads the file for the language (0 English). Raises the CSV reader's error
// when the file cannot be opened.
void LoadLanguageCsv(int Language, const QString& Path);

// The text of the key, or DefaultText when there is none (also before any
// load). Suffix 1 ":", 2 "...", 3 " ", other none. "%1" and "%2" are
// replaced only when SubVar1 is not empty (and "%2" only when SubVar2 is not).
// With a key loaded twice, the search from the row found last decides.
QString LookupLanguageText(const QString& Key, const QString& DefaultText, int Suffix = 0,
                           const QString& SubVar1 = QString(), const QString& SubVar2 = QString());

// Drops the table (as before the first load).
void Reset();

} // namespace modLanguage
