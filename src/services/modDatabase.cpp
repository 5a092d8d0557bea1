#include "modDatabase.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace modDatabase {

namespace {

[[noreturn]] void typeMismatch(const char* member)
{
    throw LdxError(LdxError::TypeMismatch, QLatin1StringView(member), QStringLiteral("Type mismatch"));
}

bool isMoney(const QVariant& v) { return v.metaType() == QMetaType::fromType<Money>(); }

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return isMoney(v);
    }
}

// The value's text as the old platform wrote it for comparisons.
QString valueText(const QVariant& v)
{
    if (isMoney(v)) {
        QString s = v.value<Money>().toString();
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

bool IsEmpty(const QVariant& value) { return !value.isValid(); }

bool IsNull(const QVariant& value) { return value.isValid() && value.isNull(); }

QVariant Null() { return QVariant(QMetaType::fromType<QString>()); }

bool IsNumericFieldType(int fieldType)
{
    switch (fieldType) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 17:
    case 18: case 19: case 20: case 21: case 131: case 139:
        return true;
    default:
        return false;
    }
}

bool IsShortStringFieldType(int fieldType)
{
    switch (fieldType) {
    case 8: case 129: case 130: case 200: case 202:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(int fieldType) { return IsShortStringFieldType(fieldType) || fieldType == 201 || fieldType == 203; }

int NullToBoolean(const QVariant& value)
{
    if (IsNull(value) || IsEmpty(value))
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isMoney(value))
        return value.value<Money>().raw() != 0 ? 1 : 0;
    if (isNumber(value))
        return value.toDouble() != 0 ? 1 : 0;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0 ? 1 : 0;
    }
    typeMismatch("NullToBoolean");
}

int32_t NullToLong(const QVariant& value)
{
    if (IsNull(value) || IsEmpty(value))
        return 0;
    double d = 0;
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? -1 : 0;
    } else if (isMoney(value)) {
        d = value.value<Money>().toDouble();
    } else if (isNumber(value)) {
        d = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            typeMismatch("NullToLong");
    } else {
        typeMismatch("NullToLong");
    }
    // Whole numbers round halves to even, as the old conversion did.
    const double r = std::nearbyint(d);
    if (!(r >= double(std::numeric_limits<int32_t>::min()) && r <= double(std::numeric_limits<int32_t>::max())))
        throw LdxError(LdxError::Overflow, QStringLiteral("NullToLong"), QStringLiteral("Overflow"));
    return int32_t(r);
}

QString NullToString(const QVariant& value)
{
    if (IsNull(value) || IsEmpty(value))
        return {};
    return valueText(value);
}

bool ValuesMatch(const QVariant& Value1, const QVariant& Value2, bool CaseSensitive)
{
    if (IsNull(Value1) || IsNull(Value2))
        return IsNull(Value1) && IsNull(Value2);
    if (IsEmpty(Value1) || IsEmpty(Value2))
        return IsEmpty(Value1) && IsEmpty(Value2);
    if (Value1.metaType() == Value2.metaType()) {
        if (Value1.typeId() == QMetaType::QString && !CaseSensitive)
            return Value1.toString().compare(Value2.toString(), Qt::CaseInsensitive) == 0;
        if (isMoney(Value1))
            return Value1.value<Money>() == Value2.value<Money>();
        return Value1 == Value2;
    }
    return valueText(Value1) == valueText(Value2);
}

} // namespace modDatabase
