#pragma once

// Currencies and exchange rates of the accounting product's parameter
// records (shared table "55"): currencies by code, the home currency, the
// conversion operator, today's rate and conversion into the home currency.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QString>

namespace modLDX {

// "00" the home currency, "99" none (empty); else the currency of the code
// in the currency list, empty when it is not there.
QString GetCurrencyFromCode(const QString& code);
// True for an empty currency and for the home currency (exact comparison).
bool IsHomeCurrency(const QString& currency);
// "*" when the currency's conversion factor is "M", else "/".
QString GetCurrencyConvOperator(const QString& currency);
// A clone of the exchange rate list, re-read when asked.
ado::RecordsetPtr GetExchangeRates(bool requery = false);
// Today's rate: of the currency's entries in entry-code order, the first
// that has started (else the last); a single entry whatever its start; 1
// without any.
double GetExchangeRate(const QString& currency, bool requery = false);
// Whether the currency has a rate entry; true for the home currency and an
// empty one. Callers that must not convert at 1:1 ask this first.
bool HasExchangeRate(const QString& currency, bool requery = false);
// The amount in the home currency, rounded to 2 decimals (halves away from
// zero); home and empty currencies come back unchanged.
Money ConvertToHomeCurrency(Money amount, const QString& currency, bool requery = false);

// The start date of a rate entry ("ddmmyy"). The two-digit year lies within
// 50 years either side of today's year (up to 50 years ahead, else the
// century before). Raises a type mismatch for a text that is no date.
QDate ExchangeRateStartDate(const QString& ddmmyy, const QDate& today);

} // namespace modLDX
