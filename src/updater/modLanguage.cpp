#include "updater/modLanguage.h"

#include "services/clsLanguage.h"

#include <memory>

namespace modLanguage {

namespace {

// The table is the shared services' translation service over the
// updater's own file.
std::unique_ptr<clsLanguage>& slot()
{
    static std::unique_ptr<clsLanguage> table;
    return table;
}

clsLanguage& table()
{
    if (!slot())
        slot() = std::make_unique<clsLanguage>();
    return *slot();
}

} // namespace

void LoadLanguageCsv(int Language, const QString& Path)
{
    table().LanguageInitialise(Language < 0 ? 0 : Language, Path);
}

QString LookupLanguageText(const QString& Key, const QString& DefaultText, int Suffix, const QString& SubVar1,
                           const QString& SubVar2)
{
    return table().LGS(Key, DefaultText, Suffix, SubVar1, SubVar2);
}

void Reset() { slot().reset(); }

} // namespace modLanguage
