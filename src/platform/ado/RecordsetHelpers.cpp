/*
 * Reads QVariant field values as whole numbers, texts, check states and money, compares such
 * values, and uses the comparison to tell whether a recordset holds changes. Both public
 * comparisons run through compareValues, which hands two non-Null values of one type to
 * EqualOfOneType and compares values of different types by the texts textOf makes.
 * RecordsetHasChanges walks a clone and puts current and original values through ValuesEqual.
 * NullToLong and NullToBoolean raise through typeMismatch when a value has no reading.
 */
#include "platform/ado/RecordsetHelpers.h"

#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"

#include <optional>

namespace ado {

namespace {

bool isEmpty(const QVariant& v) { return !v.isValid(); }

// The spelling counts when types differ: a Bool true equals the text "True" but not "true", as
// compareValues compares these texts with case.
QString textOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool compareValues(const QVariant& a, const QVariant& b, bool caseSensitive)
{
    // Two values of one type: Null each asked once.
    const QMetaType type = a.metaType();
    // Two Empties have no valid type, so they skip this branch and are settled by the isEmpty test
    // below.
    if (type.isValid() && type == b.metaType()) {
        const bool nullA = a.isNull(), nullB = b.isNull();
        // Must come before the typed reads, which take the stored value as it is and would see a
        // Null as an ordinary one.
        if (nullA || nullB)
            return nullA && nullB;
        if (!caseSensitive && type.id() == QMetaType::QString)
            return static_cast<const QString*>(a.constData())->compare(*static_cast<const QString*>(b.constData()),
                                                                     Qt::CaseInsensitive)
                   == 0;
        return EqualOfOneType(a, b);
    }
    // Values of two types (or none).
    const bool nullA = isNullValue(a), nullB = isNullValue(b);
    if (nullA || nullB)
        return nullA && nullB;
    if (isEmpty(a) || isEmpty(b))
        return isEmpty(a) && isEmpty(b);
    return textOf(a) == textOf(b);
}

[[noreturn]] void typeMismatch(const QVariant& v)
{
    throw LdxError(LdxError::TypeMismatch, QStringLiteral("modDatabase"),
                   QStringLiteral("Type mismatch (%1)").arg(v.toString()));
}

} // namespace

bool ValuesEqual(const QVariant& a, const QVariant& b) { return compareValues(a, b, true); }
bool ValuesMatch(const QVariant& a, const QVariant& b, bool caseSensitive) { return compareValues(a, b, caseSensitive); }

bool EqualOfOneType(const QVariant& a, const QVariant& b)
{
    // The type of a alone picks the cast for both sides, so a b of another type would be read as
    // the wrong kind of memory.
    switch (a.metaType().id()) {
    case QMetaType::QString:
        return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
    case QMetaType::Bool:
        return *static_cast<const bool*>(a.constData()) == *static_cast<const bool*>(b.constData());
    default:
        // Money gets its type id at run time, so it cannot be a case label.
        if (a.metaType() == QMetaType::fromType<Money>())
            return *static_cast<const Money*>(a.constData()) == *static_cast<const Money*>(b.constData());
        return a == b;
    }
}

bool IsStringFieldType(int t)
{
    return t == 8 || t == 129 || t == 130 || (t >= 200 && t <= 203);
}

bool IsShortStringFieldType(int t) { return t == 8 || t == 129 || t == 130 || t == 200 || t == 202; }

bool IsNumericFieldType(int t)
{
    return (t >= 2 && t <= 6) || t == 14 || (t >= 16 && t <= 21) || t == 131 || t == 139;
}

Money NullToCurrency(const QVariant& value)
{
    // isNull also holds for an invalid variant, so Empty gives a zero amount just as Null does.
    if (value.isNull())
        return Money();
    return Money::fromVariant(value);
}

namespace {

// A whole number within range as NullToLong reads it, without going through
// a double: whole-number types, and texts of up to 9 digits with an optional
// minus (blanks around them); nothing for anything else.
std::optional<int32_t> plainWholeNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong: {
        const qlonglong v = value.toLongLong();
        // A number outside the range gets no answer here; NullToLong then takes it through the
        // double and raises Overflow.
        if (v >= -2147483648LL && v <= 2147483647LL)
            return int32_t(v);
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QStringView text = QStringView(*static_cast<const QString*>(value.constData())).trimmed();
        qsizetype i = !text.isEmpty() && text[0] == u'-' ? 1 : 0;
        const qsizetype digits = text.size() - i;
        // Nine digits reach at most 999,999,999, so n cannot overflow. A lone minus has no digits
        // and is turned away. For "-12", i starts at 1, n goes 1, 12, and the result is -12.
        if (digits < 1 || digits > 9)
            return std::nullopt;
        int32_t n = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            n = n * 10 + int32_t(c - u'0');
        }
        return text[0] == u'-' ? -n : n;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

int32_t NullToLong(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.metaType().id() == QMetaType::Int)
        return *static_cast<const int*>(value.constData());
    // Rounding to whole units first makes raw a multiple of Scale, so the division drops nothing.
    if (value.metaType().id() == qMetaTypeId<Money>())
        return int32_t(value.value<Money>().round(0).raw() / Money::Scale);
    if (const std::optional<int32_t> whole = plainWholeNumber(value))
        return *whole;
    bool ok = false;
    // Reached by texts such as "12.5", which gives 12, or "13.5", which gives 14. A blank text has
    // no reading and raises.
    const double d = value.metaType().id() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                 : value.toDouble(&ok);
    if (!ok)
        typeMismatch(value);
    // Checked before the cast, because converting a double outside the range of int32_t is
    // undefined.
    if (d > 2147483647.0 || d < -2147483648.0)
        throw LdxError(LdxError::Overflow, QStringLiteral("modDatabase"), QStringLiteral("Overflow"));
    // Halves to even, as the platform's integer conversion does.
    return int32_t(std::nearbyint(d));
}

QString NullToString(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return textOf(value);
}

int NullToBoolean(const QVariant& value)
{
    if (value.isNull())
        return 0;
    // The two words are tried before the number, so " TRUE " gives 1, "-1" gives 1 and "0.0" gives
    // 0; a blank text raises.
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0)
            return 1;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            typeMismatch(value);
        return d != 0 ? 1 : 0;
    }
    if (value.metaType().id() == qMetaTypeId<Money>())
        return value.value<Money>().isZero() ? 0 : 1;
    return value.toBool() ? 1 : 0;
}

QVariant BlankToNull(const QString& text)
{
    // Trimming serves the test alone: a text with content comes back with its blanks.
    if (text.trimmed().isEmpty())
        return nullVariant();
    return text;
}

Money BlankToCurrency(const QVariant& value)
{
    if (value.isNull())
        return Money();
    // Blank text counts as zero here, whereas NullToCurrency passes it on to Money::fromVariant.
    if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return Money();
    return Money::fromVariant(value);
}

QVariant BlankToNullCurrency(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullVariant();
    return QVariant::fromValue(Money::fromString(text));
}

QString SQLTimestamp(const QDateTime& date)
{
    return QStringLiteral("{ ts '") + date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("' }");
}

bool RecordsetHasChanges(const Recordset* rs, int expectedCount, bool skipLast)
{
    if (!rs)
        return false;
    // The walk moves the clone's position and leaves that of rs alone.
    const RecordsetPtr clone = rs->Clone();
    const int count = clone->RecordCount();
    // A negative expectedCount turns this check off; a different count settles the answer before a
    // row is read.
    if (expectedCount >= 0 && expectedCount != count)
        return true;
    if (count == 0)
        return false;
    const int fields = clone->Fields().Count();
    const RowStore& store = ado::RecordsetInternals::store(*clone);
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        // With three rows and skipLast, positions 1 and 2 are compared; with a single row, none
        // is.
        if (skipLast && clone->AbsolutePosition() == count)
            break;
        // A row as read, or as last accepted, holds its originals.
        const Row& row = store.row(ado::RecordsetInternals::currentRow(*clone));
        // Skips the field-by-field comparison where it could find nothing. New rows go through it
        // even without an edit.
        if (!(row.status() & RecNew) && (!row.edit() || row.edit()->originalIsCurrent))
            continue;
        for (int i = 0; i < fields; ++i) {
            Field& f = clone->Fields(i);
            if (f.Type() == adChapter)
                continue;
            if (!ValuesEqual(f.Value(), f.OriginalValue()))
                return true;
        }
    }
    return false;
}

RecordsetPtr CloneRecordsetView(const Recordset& source)
{
    RecordsetPtr clone = source.Clone(source.LockType());
    const QVariant filter = source.Filter();
    // The type is tested first because a criteria text generally reads as 0 through toInt, the
    // value of adFilterNone, and would be taken for no filter.
    const bool noFilter = filter.metaType().id() != QMetaType::QString && filter.toInt() == adFilterNone;
    if (!noFilter)
        clone->setFilter(filter);
    if (!source.Sort().isEmpty())
        clone->setSort(source.Sort());
    return clone;
}

} // namespace ado
