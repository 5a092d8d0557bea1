#pragma once

// QVariant::isNull read in place, without the library call: the hot
// comparisons of rows and controls ask it of every value. It answers as
// isNull does (its test holds it to that): a value flagged as Null, a value
// of no type, or a null pointer.

#include <QMetaType>
#include <QVariant>

inline bool VariantIsNull(const QVariant& v)
{
    const QVariant::Private& d = v.data_ptr();
    if (d.is_null)
        return true;
    const QtPrivate::QMetaTypeInterface* type = d.typeInterface();
    if (!type)
        return true;
    return (QMetaType::TypeFlags(type->flags) & QMetaType::IsPointer) && d.get<void*>() == nullptr;
}
