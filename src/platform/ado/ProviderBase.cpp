/*
 * Holds what the back ends share: turning a driver error into an ADO-style one, and turning values
 * into the form they are bound in. The concrete provider's two error tests choose the error
 * number, and the text passes through scrub before it reaches the description. Dates and times
 * take one text form for binding.
 */
#include "platform/ado/ProviderBase.h"

#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>

namespace ado {

QString ProviderBase::scrub(QString text, const QString& user, const QString& password)
{
    // The password goes first because it may contain the user name: with user kvn and password
    // kvn42, the other order would leave "***42" in the text.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    if (!user.isEmpty())
        text.replace(user, QStringLiteral("***"));
    return text;
}

Error ProviderBase::toError(const QSqlError& error, const QString& user, const QString& password) const
{
    Error e;
    // A lost connection is tested first, so it wins when an error passes both tests.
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
    // A code that is not a whole number, such as 57P01, gives 0 here; SQLState keeps it as text.
    e.NativeError = error.nativeErrorCode().toInt();
    return e;
}

QString ProviderBase::storedDateText(QDate date, QTime time)
{
    // Formatting by hand: QDateTime::toString with a pattern costs a
    // microsecond a value, snprintf half of one. The date's parts are worked
    // out from its day number once.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    const int hour = time.hour(), minute = time.minute(), second = time.second();
    // The path below writes a fixed number of digits, so other years and an invalid time, whose
    // parts are -1, go through snprintf.
    if (year < 0 || year > 9999 || !time.isValid()) {
        char buf[40];
        const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        return QString::fromLatin1(buf, n);
    }
    QString text(19, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto two = [&out](int v, char16_t after) {
        *out++ = char16_t(u'0' + v / 10);
        *out++ = char16_t(u'0' + v % 10);
        if (after)
            *out++ = after;
    };
    // Year 987 gives "09" and "87", so the 19 characters are filled exactly.
    two(year / 100, 0);
    two(year % 100, u'-');
    two(month, u'-');
    two(day, u' ');
    two(hour, u':');
    two(minute, u':');
    two(second, 0);
    return text;
}

QVariant ProviderBase::commonBindValue(const QVariant& value)
{
    // An invalid value becomes a text Null; a valid null value keeps its own type.
    if (!value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant(QMetaType(QMetaType::QString));
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // Oracle stores empty text as Null.
        return static_cast<const QString*>(value.constData())->isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : value;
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
