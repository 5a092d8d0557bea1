#pragma once

#include <QVariant>

#include <cstdint>

// Value and field-type helpers of the library's database unit.
//
// Values: an invalid QVariant is Empty (never assigned); a valid QVariant
// holding no value (QVariant(QMetaType), as the data layer gives for a
// database NULL, or a nullptr) is Null.
namespace modDatabase {

bool IsEmpty(const QVariant& value);
bool IsNull(const QVariant& value);
// The Null value (a null text).
QVariant Null();

// ADO field type numbers.
bool IsNumericFieldType(int fieldType);
bool IsShortStringFieldType(int fieldType);
bool IsStringFieldType(int fieldType);

// Check-box state: 0 for Null, else 1 when the value reads as true.
int NullToBoolean(const QVariant& value);
// 0 for Null or Empty, else the value as a 32-bit integer.
int32_t NullToLong(const QVariant& value);
// Empty text for Null or Empty, else the value as text.
QString NullToString(const QVariant& value);

// Null matches only Null, Empty only Empty; values of one type compare by
// value (texts without regard to case unless CaseSensitive); values of
// different types compare by their texts, exactly.
bool ValuesMatch(const QVariant& Value1, const QVariant& Value2, bool CaseSensitive);

} // namespace modDatabase
