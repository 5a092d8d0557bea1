// The language file loader on any bytes (the first byte chooses the
// language): it loads or refuses with a reader's error; a key of the file
// is found, a key that is not in it gives the default text.

#include "FuzzSupport.h"

#include "services/clsCSVFile.h"
#include "services/clsLanguage.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int language = data[0] % 6;
    const QString path = fuzz::inputFile("Language.csv", data + 1, size - 1);
    clsLanguage lang;
    const bool loaded = fuzz::refusedOnlyWith(
        {clsCSVFile::ErrUnableToOpen, clsCSVFile::ErrBadFile, int32_t(0x80040E21u)},
        [&] { lang.LanguageInitialise(language, path); });
    if (!loaded)
        return 0;
    fuzz::check(lang.ActiveLanguage() == language, "language not taken");

    // The keys the file gives an English text to, read on their own.
    QSet<QString> keys;
    clsCSVFile csv;
    csv.OpenCSV(path, clsCSVFile::LockShared);
    if (!csv.EOFCSV())
        csv.MoveNext();
    for (; !csv.EOFCSV(); csv.MoveNext()) {
        if (csv.FieldsCount() < 2)
            continue;
        const QString key = csv.Field(0).trimmed();
        if (!key.isEmpty() && !key.startsWith(QLatin1Char('*')) && !csv.Field(1).trimmed().isEmpty())
            keys.insert(key);
    }
    fuzz::check(lang.RowCount() >= keys.size(), "fewer rows than keys");
    const QString missing = QStringLiteral("\x01not a key");
    for (const QString& key : std::as_const(keys))
        fuzz::check(lang.LGS(key, missing) != missing, "a key of the file is not found", key);
    if (!keys.contains(QStringLiteral("\x02")))
        fuzz::check(lang.LGS(QStringLiteral("\x02"), missing) == missing, "an absent key gave a text");
    return 0;
}
