/*
 * Converts amounts into the home currency and looks up currencies and exchange rates in cached
 * accounting tables. A conversion first checks whether the currency is the home one, then gets the
 * rate and the direction, and finally calculates in 128-bit integers to whole cents. The currency
 * and rate tables are read for the company that owns shared table "55". A missing rate counts as
 * 1, so a caller that must notice the gap has to ask HasExchangeRate.
 */
#include "core/modLDXCurrencies.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAccounts.h"

#include "platform/base/LdxError.h"
#include "platform/base/YearWindow.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace modLDX {

namespace {

using modCacheLookup::FindEquals;
using modCacheLookup::Rows;

QString homeCurrency()
{
    ado::RecordsetPtr rs = Rows(QStringLiteral("QLA_COMPANY"));
    // Without a company row the home currency is empty, and IsHomeCurrency then accepts only an
    // empty currency.
    if (rs->BOF() || rs->Eof())
        return QString();
    return modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value());
}

ado::RecordsetPtr currencies()
{
    return Rows(QStringLiteral("QLA_CURRENCIES"), false, GetSharedTableCompany(QStringLiteral("55")));
}

LdxError typeMismatch(const char* member)
{
    return LdxError(LdxError::TypeMismatch, QLatin1String(member), QStringLiteral("Type mismatch"));
}

// 10^n, or nothing when it leaves 128 bits.
std::optional<__int128> power10(int n)
{
    // The largest power that fits is 10^38. The loop stops at the first overflow, so a huge n
    // costs no more.
    __int128 v = 1;
    for (int i = 0; i < n; ++i)
        if (__builtin_mul_overflow(v, __int128(10), &v))
            return std::nullopt;
    return v;
}

// The value in cents of amount × rate (or amount ÷ rate), halves away from
// zero, taken on the exact decimal value of the rate as written (its
// shortest form): a double product would lose the cent past 15 digits.
Money exactCents(Money amount, double rate, bool multiply)
{
    const auto overflow = [] {
        return LdxError(LdxError::Overflow, QStringLiteral("ConvertToHomeCurrency"), QStringLiteral("Overflow"));
    };
    // Infinity and NaN have no digits to take apart, so they are refused before the rate is turned
    // into text.
    if (!std::isfinite(rate))
        throw overflow();
    // The rate as digits × 10^exponent, with at most 17 digits.
    const QString text = QString::number(std::fabs(rate), 'e', QLocale::FloatingPointShortest);
    // A rate of 1.95583 is written "1.95583e+00"; dropping the point gives digits 195583 and
    // exponent -5.
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    int exponent = text.mid(e + 1).toInt();
    if (const qsizetype dot = mantissa.indexOf(u'.'); dot >= 0) {
        exponent -= int(mantissa.size() - dot - 1);
        mantissa.remove(dot, 1);
    }
    const __int128 digits = mantissa.toLongLong();
    // The amount is widened before the sign is removed, since the smallest 64-bit value has no
    // positive counterpart.
    const __int128 raw = amount.raw() < 0 ? -__int128(amount.raw()) : __int128(amount.raw());
    // A zero result leaves here, before an extreme rate could overflow the scaling. A zero divisor
    // does not arrive, as ConvertToHomeCurrency raises first.
    if (raw == 0 || (multiply && digits == 0))
        return Money();
    // Raw amounts are ten-thousandths: cents = raw × rate / 100 (or raw ÷ rate / 100).
    const std::optional<__int128> up = power10(exponent > 0 ? exponent : 0);
    const std::optional<__int128> down = power10(exponent < 0 ? -exponent : 0);
    // For 10.00 divided by 1.95583, raw 100000 × 10^5 over 100 × 195583 gives 511 cents and a
    // remainder below half, so 5.11.
    __int128 numerator = raw, denominator = 100;
    if (multiply) {
        if (!up || __builtin_mul_overflow(numerator, digits, &numerator) || __builtin_mul_overflow(numerator, *up, &numerator))
            throw overflow();
        if (!down || __builtin_mul_overflow(denominator, *down, &denominator))
            return Money(); // below half a cent
    } else {
        if (!down || __builtin_mul_overflow(numerator, *down, &numerator))
            throw overflow();
        // The divisor can outgrow 128 bits only with a positive exponent. The numerator is then
        // still the plain raw amount of at most 19 digits, so the quotient rounds to zero.
        if (!up || __builtin_mul_overflow(denominator, digits, &denominator) || __builtin_mul_overflow(denominator, *up, &denominator))
            return Money();
    }
    __int128 cents = numerator / denominator;
    // Rounding works on magnitudes and the sign is added afterwards, so 12.345 becomes 12.35 and
    // -12.345 becomes -12.35.
    if ((numerator % denominator) * 2 >= denominator)
        ++cents;
    // The limit is divided by 100 because the cents are scaled back to ten-thousandths, which must
    // fit 64 bits.
    if (cents > std::numeric_limits<int64_t>::max() / 100)
        throw overflow();
    const bool negative = (amount.raw() < 0) != (rate < 0);
    return Money::fromRaw(int64_t(negative ? -cents : cents) * 100);
}

double rateOf(ado::Recordset& rs)
{
    bool ok = false;
    // A decimal comma reads as the point.
    const double rate = modDatabase::NullToString(rs.Fields(QStringLiteral("QLA_EXCHANGE_RATE")).Value())
                            .trimmed()
                            .replace(u',', u'.')
                            .toDouble(&ok);
    // "1,95583" reads as 1.95583, but "1.234,5" ends up with two points and raises, as does a
    // blank rate.
    if (!ok)
        throw typeMismatch("GetExchangeRate");
    return rate;
}

} // namespace

QString GetCurrencyFromCode(const QString& code)
{
    // "00" and "99" are answered without the currency table. An unknown code gives the same empty
    // text as "99", which IsHomeCurrency counts as home.
    if (code == u"00")
        return homeCurrency();
    if (code == u"99")
        return QString();
    ado::RecordsetPtr rs = currencies();
    if (!FindEquals(*rs, QStringLiteral("QLA_CURRENCY_CODE"), code))
        return QString();
    return modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_CURRENCY")).Value());
}

bool IsHomeCurrency(const QString& currency)
{
    return currency.isEmpty() || currency == homeCurrency();
}

QString GetCurrencyConvOperator(const QString& currency)
{
    // Only the factor "M" multiplies; any other factor, or an unknown currency, divides.
    ado::RecordsetPtr rs = currencies();
    if (FindEquals(*rs, QStringLiteral("QLA_CURRENCY"), currency)
        && modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_CURRENCY_CONV_FACTOR")).Value()) == u"M")
        return QStringLiteral("*");
    return QStringLiteral("/");
}

ado::RecordsetPtr GetExchangeRates(bool requery)
{
    return Rows(QStringLiteral("QLA_EXCHANGE_RATES"), requery, GetSharedTableCompany(QStringLiteral("55")));
}

double GetExchangeRate(const QString& currency, bool requery)
{
    ado::RecordsetPtr rs = GetExchangeRates(requery);
    if (!modCacheLookup::FilterEquals(*rs, QStringLiteral("QLA_CURRENCY"), currency))
        return 1;
    // A single rate applies whatever its start date, which is not even parsed.
    if (rs->RecordCount() == 1)
        return rateOf(*rs);
    const QDate today = modDatabase::GetServerDateTime().date();
    // The entry order decides, not the latest date: with starts of 1 April, 1 March and 1 January,
    // 10 March takes the second. If all starts lie ahead, the last entry's rate is used.
    rs->setSort(QStringLiteral("QLA_ENTRY_CODE"));
    double rate = 1;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        rate = rateOf(*rs);
        const QString start = modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_START_DATE")).Value());
        if (ExchangeRateStartDate(start, today) <= today)
            break;
    }
    return rate;
}

bool HasExchangeRate(const QString& currency, bool requery)
{
    if (IsHomeCurrency(currency))
        return true;
    ado::RecordsetPtr rs = GetExchangeRates(requery);
    return modCacheLookup::FilterEquals(*rs, QStringLiteral("QLA_CURRENCY"), currency);
}

Money ConvertToHomeCurrency(Money amount, const QString& currency, bool requery)
{
    // A home amount is returned as it is, without rounding to cents.
    if (IsHomeCurrency(currency))
        return amount;
    // The requery flag refreshes only the rates; the direction is read without it.
    const double rate = GetExchangeRate(currency, requery);
    const bool multiply = GetCurrencyConvOperator(currency) == u"*";
    if (!multiply && rate == 0)
        throw LdxError(11, QStringLiteral("ConvertToHomeCurrency"), QStringLiteral("Division by zero"));
    return exactCents(amount, rate, multiply);
}

QDate ExchangeRateStartDate(const QString& ddmmyy, const QDate& today)
{
    const QString text = ddmmyy.trimmed();
    bool ok = text.size() == 6;
    for (QChar c : text)
        ok = ok && c.isDigit();
    if (!ok)
        throw typeMismatch("GetExchangeRate");
    // "010324" is day 1, month 3 and year 24, whose century is chosen relative to today's year.
    // Six digits that form no date, such as "310224", raise below.
    const int year = WindowedYear(text.mid(4, 2).toInt(), today.year());
    const QDate date(year, text.mid(2, 2).toInt(), text.left(2).toInt());
    if (!date.isValid())
        throw typeMismatch("GetExchangeRate");
    return date;
}

} // namespace modLDX
