#pragma once

// Small helpers shared by the units of the purchase order window.

#include "services/clsLanguage.h"

#include <QString>

namespace purchform {

// The language text of the key, the English text as default.
inline QString lgs(const char* key, const char* english, int suffix = tsNone, const QString& sub1 = {})
{
    return GetLanguageString(QString::fromLatin1(key), QString::fromUtf8(english), suffix, sub1);
}

// The company's currency (QLA_CO_CURRENCY of the cached company row).
QString HomeCurrency();

} // namespace purchform
