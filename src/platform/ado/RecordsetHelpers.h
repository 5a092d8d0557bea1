#pragma once

// Value and field-type helpers over recordsets: Null-safe converters, the
// value comparisons of change detection and of the controls, the field-type
// sets, change detection of a whole recordset and the view clone.
//
// Null is a typed null QVariant (nullVariant()); an invalid QVariant is Empty.

#include "platform/ado/Recordset.h"

#include "platform/base/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ado {

// Null equals only Null, Empty only Empty; same types compare typed (texts
// with case), different types compare by their texts (5 and "5" are equal).
bool ValuesEqual(const QVariant& a, const QVariant& b);
// As ValuesEqual, but two texts compare ignoring case unless caseSensitive.
bool ValuesMatch(const QVariant& a, const QVariant& b, bool caseSensitive);
// ValuesEqual of two values of one type, neither Null: the common types
// compared in place.
bool EqualOfOneType(const QVariant& a, const QVariant& b);

bool IsStringFieldType(int type);       // 8, 129, 130, 200-203
bool IsShortStringFieldType(int type);  // 8, 129, 130, 200, 202
bool IsNumericFieldType(int type);      // 2-6, 14, 16-21, 131, 139
inline bool IsTextType(int type) { return IsStringFieldType(type); }

// Converters; a value with no reading raises LdxError::TypeMismatch.
Money NullToCurrency(const QVariant& value);
int32_t NullToLong(const QVariant& value);
QString NullToString(const QVariant& value);
int NullToBoolean(const QVariant& value);  // check-box state 1 or 0
QVariant BlankToNull(const QString& text);
Money BlankToCurrency(const QVariant& value);
QVariant BlankToNullCurrency(const QString& text);
// "{ ts 'yyyy-mm-dd hh:mm:ss' }"
QString SQLTimestamp(const QDateTime& date);

// True when rows were added or removed (expectedCount >= 0 and different) or
// any field but chapters differs from its OriginalValue; skipLast leaves the
// last row out.
bool RecordsetHasChanges(const Recordset* rs, int expectedCount, bool skipLast);
// A clone with the source's lock type, filter and sort; the source stays put.
RecordsetPtr CloneRecordsetView(const Recordset& source);

} // namespace ado
