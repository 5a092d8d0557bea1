#pragma once

// The company's switches (table Application) and the product code rules of
// its parameter row (table Control), read through the recordset cache.

#include <QString>

class QFont;

namespace modLDX {

int32_t GetSystemType();
// The switch's Value; info receives its Info (empty for Null). A missing row
// answers false and leaves info unchanged.
bool GetApplicationSetting(const QString& property, QString& info);
bool GetApplicationSetting(const QString& property);
int32_t GetProductCodeType();
int32_t GetProductCodeMax();
// Twips wide enough for the longest product code in the font, with the field's
// edges; computed on the first call and kept for the process.
int32_t GetProductCodeWidth(const QFont& font);
// Forgets the kept width (the code type or length has changed).
void ResetProductCodeWidth();

// True when the own schema's version table holds version 125; false also
// when the table is missing.
bool ZugferdSupported();

} // namespace modLDX
