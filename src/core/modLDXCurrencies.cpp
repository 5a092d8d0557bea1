#include "modLDXCurrencies.h"

#include "modCacheLookup.h"
#include "modDatabase.h"
#include "modLDXAccounts.h"

#include "platform/base/LdxError.h"
#include "platform/base/YearWindow.h"
#include "platform/base/vbFormat.h"

namespace modLDX {

namespace {

using modCacheLookup::FindEquals;
using modCacheLookup::Rows;

QString homeCurrency()
{
    ado::RecordsetPtr rs = Rows(QStringLiteral("QLA_COMPANY"));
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

double rateOf(ado::Recordset& rs)
{
    bool ok = false;
    const double rate = modDatabase::NullToString(rs.Fields(QStringLiteral("QLA_EXCHANGE_RATE")).Value()).trimmed().toDouble(&ok);
    if (!ok)
        throw typeMismatch("GetExchangeRate");
    return rate;
}

} // namespace

QString GetCurrencyFromCode(const QString& code)
{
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
    if (rs->RecordCount() == 1)
        return rateOf(*rs);
    const QDate today = modDatabase::GetServerDateTime().date();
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

Money ConvertToHomeCurrency(Money amount, const QString& currency, bool requery)
{
    if (IsHomeCurrency(currency))
        return amount;
    const double rate = GetExchangeRate(currency, requery);
    double value;
    if (GetCurrencyConvOperator(currency) == u"*") {
        value = amount.toDouble() * rate;
    } else {
        if (rate == 0)
            throw LdxError(11, QStringLiteral("ConvertToHomeCurrency"), QStringLiteral("Division by zero"));
        value = amount.toDouble() / rate;
    }
    return Money::fromString(vbFormat(value, QStringLiteral("0.00")));
}

QDate ExchangeRateStartDate(const QString& ddmmyy, const QDate& today)
{
    const QString text = ddmmyy.trimmed();
    bool ok = text.size() == 6;
    for (QChar c : text)
        ok = ok && c.isDigit();
    if (!ok)
        throw typeMismatch("GetExchangeRate");
    const int year = WindowedYear(text.mid(4, 2).toInt(), today.year());
    const QDate date(year, text.mid(2, 2).toInt(), text.left(2).toInt());
    if (!date.isValid())
        throw typeMismatch("GetExchangeRate");
    return date;
}

} // namespace modLDX
