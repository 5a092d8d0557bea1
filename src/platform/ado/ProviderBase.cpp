#include "ProviderBase.h"

#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>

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

QVariant ProviderBase::commonBindValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant(QMetaType(QMetaType::QString));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toVariant();
    return value;
}

} // namespace ado
