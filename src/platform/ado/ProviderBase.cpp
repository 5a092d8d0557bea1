#include "platform/ado/ProviderBase.h"

#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>

namespace ado {

QString ProviderBase::scrub(QString text, const QString& user, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    if (!user.isEmpty())
        text.replace(user, QStringLiteral("***"));
    return text;
}

Error ProviderBase::toError(const QSqlError& error, const QString& user, const QString& password) const
{
    Error e;
    if (isConnectionLost(error))
        e.Number = errors::adErrProviderGeneral;
    else if (isIntegrityError(error))
        e.Number = errors::adErrIntegrity;
    else
        e.Number = errors::adErrCommandText;
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unspecified error");
    e.Description = scrub(text, user, password);
    e.Source = name();
    e.SQLState = error.nativeErrorCode();
    e.NativeError = error.nativeErrorCode().toInt();
    return e;
}

QString ProviderBase::storedDateText(QDate date, QTime time)
{
    // Formatting by hand: QDateTime::toString with a pattern costs a microsecond a value.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char buf[32];
    if (year < 0 || year > 9999 || !time.isValid()) {
        const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, time.hour(),
                                    time.minute(), time.second());
        return QString::fromLatin1(buf, n);
    }
    QString text(19, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    const auto put = [&p](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
        p += digits;
    };
    const auto sep = [&p](char16_t c) { *p++ = c; };
    put(year, 4), sep(u'-'), put(month, 2), sep(u'-'), put(day, 2), sep(u' ');
    put(time.hour(), 2), sep(u':'), put(time.minute(), 2), sep(u':'), put(time.second(), 2);
    return text;
}

QVariant ProviderBase::commonBindValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant(QMetaType(QMetaType::QString));
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // Oracle stores empty text as Null.
        return value.toString().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : value;
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return QVariant(storedDateText(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        return QVariant(storedDateText(d.date(), d.time()));
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toVariant();
    return value;
}

} // namespace ado
