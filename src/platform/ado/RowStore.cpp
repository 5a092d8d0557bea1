/*
 * Keeps a recordset's rows in typed column arrays, with an edit record beside a row once it is
 * changed or added. A loaded row is a position in the columns plus a status; its first write
 * copies its values into an edit, and reads then come from there while the columns keep what was
 * read. Methods that change a row's current values take it out of the built indexes first, change
 * it, then put it back under the new value. Removed rows keep their slot as RecGone, so row
 * numbers hold until dropGoneTail cuts the end.
 */
#include "platform/ado/RowStore.h"

#include "platform/ado/RecordsetHelpers.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <atomic>

namespace ado {

namespace {

constexpr int32_t ErrMultipleStep = int32_t(0x80040E21u);

// Declared to return a QVariant although it throws, so callers can write it as a return value or
// as one arm of a conditional.
QVariant mismatch(const FieldInfo& field)
{
    throw LdxError(ErrMultipleStep, QStringLiteral("Field.Value"),
                   QStringLiteral("Multiple-step operation generated errors. Check each status value. (field %1)")
                       .arg(field.name));
}

constexpr int64_t MsPerDay = 86400000;

int64_t dateTimeToMs(const QDateTime& dt)
{
    // Counts from the Julian day and the wall clock, with no time zone involved, so a time of day
    // comes back unchanged whatever the daylight saving rules. Noon on 1970-01-01, Julian day
    // 2440588, is 2440588 * 86400000 + 43200000.
    return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime msToDateTime(int64_t ms)
{
    int64_t day = ms / MsPerDay;
    int64_t rest = ms % MsPerDay;
    // Division truncates towards zero, so -1 ms first gives day 0 and rest -1. The correction
    // makes it day -1 and rest 86399999, since a time of day cannot be negative.
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// "yyyy-MM-dd HH:mm:ss" (or with a "T") read without QDateTime; false for other texts.
bool fastDateTimeMs(QStringView t, int64_t* ms)
{
    // The two lengths admitted make the fixed positions read below valid: 10 has a date and no
    // time, 19 has both.
    if (t.size() != 19 && t.size() != 10)
        return false;
    auto num = [&](int from, int len, int* out) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (t[4] != u'-' || t[7] != u'-' || !num(0, 4, &y) || !num(5, 2, &mo) || !num(8, 2, &d))
        return false;
    if (t.size() == 19
        && ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || t[16] != u':' || !num(11, 2, &h) || !num(14, 2, &mi)
            || !num(17, 2, &s) || h > 23 || mi > 59 || s > 59))
        return false;
    const QDate date(y, mo, d);
    // The digits alone would let 2023-02-30 through. On false *ms is untouched and callers turn to
    // the slower parser.
    if (!date.isValid())
        return false;
    *ms = date.toJulianDay() * 86400000LL + ((h * 60 + mi) * 60 + s) * 1000LL;
    return true;
}

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss[.zzz]" or with a "T".
QDateTime parseDateTimeText(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    // The second try accepts blanks around the text and a space in place of the T. The last one
    // takes the first ten characters as a date at midnight, so a readable date followed by an
    // unreadable time still gives a value.
    QString t = text.trimmed();
    if (t.size() > 10 && t[10] == u' ')
        t[10] = u'T';
    dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// The type codes whose values are handed out as int. The remaining codes of the Int kind, 19, 20
// and 21, are handed out as qlonglong, though both sorts are stored in the same 64-bit array.
bool isIntType(int t) { return t == 2 || t == 3 || t == 16 || t == 17 || t == 18; }

} // namespace

// The kind decides which array of a column holds its values, and several type codes share one. An
// unlisted code falls to Variant, which stores the value as given.
CellKind cellKindForType(int t)
{
    switch (t) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21:
        return CellKind::Int;
    case 4: case 5:
        return CellKind::Real;
    case 6: case 14: case 131: case 139:
        return CellKind::Money;
    case 11:
        return CellKind::Bool;
    case 133:
        return CellKind::Date;
    case 7: case 134: case 135:
        return CellKind::DateTime;
    case 8: case 129: case 130: case 200: case 201: case 202: case 203:
        return CellKind::Text;
    case 136:
        return CellKind::Chapter;
    default:
        return CellKind::Variant;
    }
}

// Converts a value to the type that reading the field gives back, so an edited row and a loaded
// row hold alike values. Null passes for every field type; a value that cannot be converted raises
// LdxError with the field's name.
QVariant coerceToField(const QVariant& value, const FieldInfo& field)
{
    if (!value.isValid() || value.isNull())
        return nullVariant();
    const int id = value.metaType().id();
    switch (cellKindForType(field.type)) {
    case CellKind::Int: {
        // A whole number as it is, without going through a double.
        if (id == QMetaType::Int)
            return isIntType(field.type) ? value : QVariant(qlonglong(*static_cast<const int*>(value.constData())));
        if (id == QMetaType::LongLong) {
            const qlonglong v = *static_cast<const qlonglong*>(value.constData());
            return isIntType(field.type) ? QVariant(int(v)) : value;
        }
        if (id == QMetaType::QString) {
            bool ok = false;
            const qlonglong v = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                return mismatch(field);
            return isIntType(field.type) ? QVariant(int(v)) : QVariant(v);
        }
        if (id == qMetaTypeId<Money>()) {
            // Rounded to a whole amount first, so the division by the scale leaves no remainder to
            // cut off.
            const Money m = value.value<Money>().round(0);
            return isIntType(field.type) ? QVariant(int(m.raw() / Money::Scale)) : QVariant(qlonglong(m.raw() / Money::Scale));
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return mismatch(field);
        // Floating values are rounded half away from zero, 2.5 to 3 and -2.5 to -3. Other types
        // are read again as integers instead of from d, because a double cannot hold every large
        // whole number.
        const qlonglong v = id == QMetaType::Double || id == QMetaType::Float ? qlonglong(std::llround(d)) : value.toLongLong();
        return isIntType(field.type) ? QVariant(int(v)) : QVariant(v);
    }
    case CellKind::Real: {
        if (id == qMetaTypeId<Money>())
            return value.value<Money>().toDouble();
        bool ok = false;
        const double d = id == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        return ok ? QVariant(d) : mismatch(field);
    }
    case CellKind::Money:
        try {
            return QVariant::fromValue(Money::fromVariant(value));
        } catch (const LdxError&) {
            // Replaces the conversion's own error with the one that names the field.
            return mismatch(field);
        }
    case CellKind::Bool:
        if (id == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            // Text other than true and false must be a number: "0" gives false, "-1" gives true
            // and "yes" raises the mismatch.
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok ? QVariant(d != 0) : mismatch(field);
        }
        return value.toBool();
    case CellKind::Date:
    case CellKind::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (id == QMetaType::QString)
            dt = parseDateTimeText(value.toString());
        if (!dt.isValid())
            return mismatch(field);
        // Type 133 is the one code of the Date kind; the time of day is dropped here.
        if (field.type == 133)
            return dt.date();
        return dt;
    }
    case CellKind::Text:
        if (id == qMetaTypeId<Money>())
            return value.value<Money>().toPlainString();
        return value.toString();
    case CellKind::Variant:
    case CellKind::Chapter:
        return value;
    }
    return value;
}

// ---- Column --------------------------------------------------------------

const std::shared_ptr<Column::Cells>& Column::emptyCells()
{
    // One block serves all who ask for it, so it must not be written to.
    static const std::shared_ptr<Cells> empty = std::make_shared<Cells>();
    return empty;
}

namespace {

std::vector<uint32_t> firstOffsets(size_t room)
{
    // Text cells lie end to end in one buffer, and cell r runs from offsets[r] to offsets[r + 1].
    // That takes one offset more than there are cells, hence the leading 0: "ab", Null, "c" give
    // 0, 2, 2, 3. Room is reserved first so that the push does not allocate a second time.
    std::vector<uint32_t> offsets;
    offsets.reserve(room);
    offsets.push_back(0);
    return offsets;
}

} // namespace

Column::Cells::Cells(size_t offsetsRoom) : offsets(firstOffsets(offsetsRoom)) {}

std::shared_ptr<Column::Cells> Column::freshCells() const
{
    // A text column's first value needs the end of its text as well.
    return m_kind == CellKind::Text ? std::make_shared<Cells>(size_t(2)) : std::make_shared<Cells>();
}

void Column::reserve(size_t rows, size_t textChars)
{
    Cells& c = own();
    // The count is of rows to come on top of those already held, and textChars likewise adds to
    // the text present.
    const size_t total = c.null.size() + rows;
    c.null.reserve(total);
    switch (m_kind) {
    case CellKind::Real: c.reals.reserve(total); break;
    case CellKind::Text:
        c.offsets.reserve(total + 1);
        c.text.reserve(c.text.size() + textChars);
        break;
    case CellKind::Variant: case CellKind::Chapter: c.variants.reserve(total); break;
    default: c.ints.reserve(total); break;
    }
}

void Column::appendNulls(size_t count)
{
    Cells& c = own();
    // A Null takes a slot in the value array too, so that one position serves both the null flags
    // and the values. For text the slot repeats the end of the buffer, which makes an empty range.
    const size_t total = c.null.size() + count;
    c.null.resize(total, 1);
    switch (m_kind) {
    case CellKind::Real: c.reals.resize(total, 0); break;
    case CellKind::Text: c.offsets.resize(total + 1, uint32_t(c.text.size())); break;
    case CellKind::Variant: case CellKind::Chapter: c.variants.resize(total); break;
    default: c.ints.resize(total, 0); break;
    }
}

void Column::appendNull()
{
    Cells& c = own();
    c.null.push_back(1);
    switch (m_kind) {
    case CellKind::Real: c.reals.push_back(0); break;
    case CellKind::Text: c.offsets.push_back(uint32_t(c.text.size())); break;
    case CellKind::Variant: case CellKind::Chapter: c.variants.emplace_back(); break;
    default: c.ints.push_back(0); break;
    }
}

// Stores a loaded value in the form of the column's kind. Unlike coerceToField it does not raise a
// field mismatch; a date that cannot be read becomes Null. The types a driver commonly delivers
// are read in place through constData, without a conversion.
void Column::append(const QVariant& value)
{
    Cells& c = own();
    if (value.isNull()) {
        // Must come before the flag below is pushed, as appendNull pushes one of its own.
        appendNull();
        return;
    }
    c.null.push_back(0);
    const int id = value.metaType().id();
    switch (m_kind) {
    case CellKind::Int:
        if (id == QMetaType::Int)
            c.ints.push_back(*static_cast<const int*>(value.constData()));
        else if (id == QMetaType::LongLong)
            c.ints.push_back(*static_cast<const qlonglong*>(value.constData()));
        else
            c.ints.push_back(value.toLongLong());
        return;
    case CellKind::Real:
        c.reals.push_back(value.toDouble());
        return;
    case CellKind::Money:
        // Money is stored as its raw scaled integer, so it shares the integer array with whole
        // numbers, booleans and dates.
        if (id == qMetaTypeId<Money>())
            c.ints.push_back(value.value<Money>().raw());
        else if (id == QMetaType::QString)
            c.ints.push_back(Money::fromString(*static_cast<const QString*>(value.constData())).raw());
        else if (id == QMetaType::Double || id == QMetaType::Float)
            c.ints.push_back(Money::fromDouble(value.toDouble()).raw());
        else
            c.ints.push_back(Money::fromInt(value.toLongLong()).raw());
        return;
    case CellKind::Bool:
        c.ints.push_back(id == QMetaType::QString ? (value.toString().toDouble() != 0 || value.toString().compare(u"true", Qt::CaseInsensitive) == 0) : value.toBool());
        return;
    case CellKind::Date:
    case CellKind::DateTime: {
        int64_t ms = 0;
        // The plain forms are parsed straight from the characters, without building a QDateTime
        // per cell; whatever they do not cover goes through parseDateTimeText.
        if (id == QMetaType::QString && fastDateTimeMs(*static_cast<const QString*>(value.constData()), &ms)) {
            c.ints.push_back(ms);
            return;
        }
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = parseDateTimeText(value.toString());
        if (!dt.isValid()) {
            // The cell was flagged as holding a value above, so the flag is turned back. The 0
            // still goes in to keep the arrays the same length.
            c.null.back() = 1;
            c.ints.push_back(0);
        } else {
            c.ints.push_back(dateTimeToMs(dt));
        }
        return;
    }
    case CellKind::Text: {
        if (id == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(value.constData());
            c.text.insert(c.text.end(), s.utf16(), s.utf16() + s.size());
        } else {
            const QString s = value.toString();
            c.text.insert(c.text.end(), s.utf16(), s.utf16() + s.size());
        }
        c.offsets.push_back(uint32_t(c.text.size()));
        return;
    }
    case CellKind::Variant:
    case CellKind::Chapter:
        c.variants.push_back(value);
        return;
    }
}

// Stores the number without wrapping it in a QVariant when the kind allows. The null flag is
// pushed inside the cases and not up front, because the default hands over to append, which pushes
// its own.
void Column::appendInt64(int64_t value)
{
    Cells& c = own();
    switch (m_kind) {
    case CellKind::Int:
        c.null.push_back(0);
        c.ints.push_back(value);
        return;
    case CellKind::Money:
        c.null.push_back(0);
        c.ints.push_back(Money::fromInt(value).raw());
        return;
    default:
        append(QVariant(qlonglong(value)));
        return;
    }
}

void Column::appendDouble(double value)
{
    Cells& c = own();
    switch (m_kind) {
    case CellKind::Real:
        c.null.push_back(0);
        c.reals.push_back(value);
        return;
    case CellKind::Money:
        c.null.push_back(0);
        c.ints.push_back(Money::fromDouble(value).raw());
        return;
    default:
        append(QVariant(value));
        return;
    }
}

void Column::appendText(QStringView value)
{
    Cells& c = own();
    switch (m_kind) {
    case CellKind::Text:
        c.null.push_back(0);
        c.text.insert(c.text.end(), value.utf16(), value.utf16() + value.size());
        c.offsets.push_back(uint32_t(c.text.size()));
        return;
    case CellKind::Money:
        c.null.push_back(0);
        c.ints.push_back(Money::fromString(value).raw());
        return;
    case CellKind::Date:
    case CellKind::DateTime: {
        int64_t ms = 0;
        if (fastDateTimeMs(value, &ms)) {
            c.null.push_back(0);
            c.ints.push_back(ms);
            return;
        }
        // Nothing has been pushed yet, so append can start this cell afresh with its wider date
        // parsing.
        break;
    }
    default:
        break;
    }
    append(QVariant(value.toString()));
}

// Takes the UTF-8 bytes as they come. ASCII needs no decoding, since a byte then equals its UTF-16
// unit; other text goes through QString.
void Column::appendUtf8(const char* text, int bytes)
{
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    if (m_kind == CellKind::Text) {
        Cells& c = own();
        const size_t at = c.text.size();
        c.text.resize(at + size_t(bytes));
        char16_t* out = c.text.data() + at;
        unsigned char high = 0;
        for (int b = 0; b < bytes; ++b) {
            // Collects the bits of all bytes, so a single test after the loop tells whether one of
            // them was outside ASCII, and the copying loop has no branch.
            high |= u[b];
            out[b] = char16_t(u[b]);
        }
        if (high < 0x80) {
            c.null.push_back(0);
            c.offsets.push_back(uint32_t(c.text.size()));
            return;
        }
        // Takes back the units written on trial and decodes properly: the bytes C3 A9 are one
        // character, not two. The flag and the offset were not pushed yet, so appendText finds the
        // column as it was.
        c.text.resize(at);
        appendText(QString::fromUtf8(text, bytes));
        return;
    }
    // Other kinds parse the text: short values widened on the stack.
    char16_t wide[64];
    // Longer input makes this false at once, so the loop does not run and the stack buffer cannot
    // overflow.
    bool ascii = bytes <= 64;
    for (int b = 0; b < bytes && ascii; ++b) {
        ascii = u[b] < 0x80;
        wide[b] = char16_t(u[b]);
    }
    if (ascii)
        appendText(QStringView(wide, bytes));
    else
        appendText(QString::fromUtf8(text, bytes));
}

// Copies a cell in its stored form. Both columns must be of the same kind, which the caller
// checks, and the row is a position in the column, not a row number of the store.
void Column::appendCell(const Column& from, uint32_t row)
{
    Cells& c = own();
    const Cells& src = *from.m_c;
    if (src.null[row]) {
        appendNull();
        return;
    }
    c.null.push_back(0);
    switch (m_kind) {
    case CellKind::Real: c.reals.push_back(src.reals[row]); break;
    case CellKind::Text: {
        const QStringView t = from.textAt(row);
        c.text.insert(c.text.end(), t.utf16(), t.utf16() + t.size());
        c.offsets.push_back(uint32_t(c.text.size()));
        break;
    }
    case CellKind::Variant: case CellKind::Chapter: c.variants.push_back(src.variants[row]); break;
    default: c.ints.push_back(src.ints[row]); break;
    }
}

void Column::appendCells(const Column& from, const std::vector<uint32_t>& entries)
{
    Cells& c = own();
    const Cells& src = *from.m_c;
    // The bulk form of appendCell, with the same need for equal kinds. Sizes are worked out before
    // copying, for text by adding up the ranges, so that the buffers grow once.
    const size_t n = c.null.size() + entries.size();
    c.null.reserve(n);
    for (uint32_t e : entries)
        c.null.push_back(src.null[e]);
    switch (m_kind) {
    case CellKind::Real:
        c.reals.reserve(n);
        for (uint32_t e : entries)
            c.reals.push_back(src.null[e] ? 0 : src.reals[e]);
        break;
    case CellKind::Text: {
        size_t chars = c.text.size();
        for (uint32_t e : entries)
            chars += src.offsets[e + 1] - src.offsets[e];
        c.text.reserve(chars);
        c.offsets.reserve(n + 1);
        for (uint32_t e : entries) {
            // A Null cell keeps no text.
            if (!src.null[e])
                c.text.insert(c.text.end(), src.text.begin() + src.offsets[e], src.text.begin() + src.offsets[e + 1]);
            c.offsets.push_back(uint32_t(c.text.size()));
        }
        break;
    }
    case CellKind::Variant: case CellKind::Chapter:
        c.variants.reserve(n);
        for (uint32_t e : entries)
            c.variants.push_back(src.null[e] ? QVariant() : src.variants[e]);
        break;
    default:
        c.ints.reserve(n);
        for (uint32_t e : entries)
            c.ints.push_back(src.null[e] ? 0 : src.ints[e]);
        break;
    }
}

// The type picks between int and qlonglong for whole numbers; the other kinds need the stored form
// alone.
QVariant Column::get(uint32_t row, int adoType) const
{
    const Cells& c = *m_c;
    if (c.null[row])
        return nullVariant();
    switch (m_kind) {
    case CellKind::Int:
        return isIntType(adoType) ? QVariant(int(c.ints[row])) : QVariant(qlonglong(c.ints[row]));
    case CellKind::Real:
        return c.reals[row];
    case CellKind::Money:
        return QVariant::fromValue(Money::fromRaw(c.ints[row]));
    case CellKind::Bool:
        return c.ints[row] != 0;
    case CellKind::Date:
        return msToDateTime(c.ints[row]).date();
    case CellKind::DateTime:
        return msToDateTime(c.ints[row]);
    case CellKind::Text:
        return textAt(row).toString();
    case CellKind::Variant:
    case CellKind::Chapter:
        return c.variants[row];
    }
    return QVariant();
}

// Reads a cell as a double without building a QVariant. It does not test for Null, which reads as
// 0, so callers must ask first. Money comes as its raw scaled integer and dates as milliseconds,
// fit for comparing within a column but not as amounts. Text, Variant and Chapter columns keep
// nothing in the arrays read here and must not be asked.
double Column::numberAt(uint32_t row, int adoType) const
{
    const Cells& c = *m_c;
    switch (m_kind) {
    case CellKind::Int: return isIntType(adoType) ? double(int(c.ints[row])) : double(c.ints[row]);
    case CellKind::Real: return c.reals[row];
    case CellKind::Bool: return c.ints[row] != 0 ? 1.0 : 0.0;
    default: return double(c.ints[row]);
    }
}

void Column::truncate(size_t rows)
{
    // Leaves before own() when there is nothing to cut.
    if (rows >= m_c->null.size())
        return;
    Cells& c = own();
    c.null.resize(rows);
    switch (m_kind) {
    case CellKind::Real: c.reals.resize(rows); break;
    case CellKind::Text:
        // Keeps the end offset of the last remaining cell, which is then the new length of the
        // text. Offsets 0, 2, 2, 3 cut to two rows become 0, 2, 2, and the text is cut to 2 units.
        c.offsets.resize(rows + 1);
        c.text.resize(c.offsets.back());
        break;
    case CellKind::Variant: case CellKind::Chapter: c.variants.resize(rows); break;
    default: c.ints.resize(rows); break;
    }
}

void Column::shrink()
{
    if (m_c.use_count() > 1)
        return; // shared cells keep their capacity
    Cells& c = *m_c;
    c.null.shrink_to_fit();
    c.ints.shrink_to_fit();
    c.reals.shrink_to_fit();
    c.offsets.shrink_to_fit();
    c.text.shrink_to_fit();
    c.variants.shrink_to_fit();
}

// Counts reserved room, not just what is filled. Memory that a QVariant holds outside itself is
// not included, and cells shared by two columns count in both.
size_t Column::bytes() const
{
    const Cells& c = *m_c;
    return c.null.capacity() + c.ints.capacity() * 8 + c.reals.capacity() * 8 + c.offsets.capacity() * 4
           + c.text.capacity() * 2 + c.variants.capacity() * sizeof(QVariant);
}

// ---- RowStore ------------------------------------------------------------

uint64_t newLogEpoch()
{
    // One counter serves store ids, field versions and log epochs of the whole program, so a
    // number remembered from one store cannot match another's by chance. Relaxed order is enough
    // because the numbers need to be distinct and order no other memory.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

RowStore::RowStore() : m_id(newLogEpoch()), m_fieldsVersion(newLogEpoch()), m_logEpoch(newLogEpoch()) {}

void RowStore::resetLog()
{
    m_changeLog.clear();
    m_logStart = 0;
    // Positions start again at 0, so the new epoch is what tells an old position from a new one.
    m_logEpoch = newLogEpoch();
}

void RowStore::dropOldLogEntries()
{
    // Drops the older half and moves the start along, so the remaining entries keep their
    // positions: with 1000 entries and start 0, the entry at index 500 moves to index 0 and is
    // still number 0 + 500.
    const size_t dropped = m_changeLog.size() / 2;
    m_changeLog.erase(m_changeLog.begin(), m_changeLog.begin() + std::ptrdiff_t(dropped));
    m_logStart += dropped;
}

// For a change in the number of columns: besides the new version, the log starts over. A change to
// the description of an existing column needs fieldsRenamed alone.
void RowStore::fieldsChanged()
{
    fieldsRenamed();
    resetLog();
}

void RowStore::fieldsRenamed()
{
    m_fieldsVersion = newLogEpoch();
}

void RowStore::setStatus(uint32_t row, uint32_t status)
{
    // The old status is kept because noteStatus needs both sides of the change. Built indexes and
    // m_generation are left alone here.
    const uint32_t before = m_rows[row].m_status;
    m_rows[row].m_status = status;
    noteStatus(row, before);
    touch(row);
}

const std::vector<uint32_t>& RowStore::flaggedRows() const
{
    // The list is a set of candidates, which may hold a row twice or one whose flag has since been
    // cleared, and it is put in order when asked for. Entries 5, 2, 5, 7 with row 7 no longer
    // flagged become 2, 5.
    std::sort(m_flagged.begin(), m_flagged.end());
    m_flagged.erase(std::unique(m_flagged.begin(), m_flagged.end()), m_flagged.end());
    m_flagged.erase(std::remove_if(m_flagged.begin(), m_flagged.end(),
                                   [this](uint32_t row) { return !isFlagged(m_rows[row].m_status); }),
                    m_flagged.end());
    return m_flagged;
}

namespace {

// FNV-1a over UTF-16 units, one unit at a time.
constexpr size_t NameHashStart = size_t(14695981039346656037ull);
inline size_t nameHashStep(size_t h, char16_t c) { return (h ^ c) * size_t(1099511628211ull); }

size_t nameHash(QStringView text)
{
    // Must step exactly as fieldIndex does, from the same start over the folded units in order;
    // otherwise a name stored here would not be found there.
    size_t h = NameHashStart;
    for (QChar c : text)
        h = nameHashStep(h, c.unicode());
    return h;
}

// The name as field lookups fold it: plain ASCII names (nearly all) here,
// without Qt's general pass.
FoldedName foldedName(const QString& name)
{
    QString folded = name;
    for (QChar& ch : folded) {
        const char16_t c = ch.unicode();
        if (c >= 0x80) {
            // Starts over from the untouched name, since the general folding applies to the text
            // as a whole.
            folded = name.toCaseFolded();
            break;
        }
        if (c >= u'A' && c <= u'Z')
            ch = QChar(char16_t(c + 32));
    }
    const size_t h = nameHash(folded);
    return {std::move(folded), h};
}

} // namespace

// Finds a column by name without regard to case, or gives -1. The folding and the hash must agree
// with foldedName, which made the stored keys.
int RowStore::fieldIndex(QStringView name) const
{
    const auto indexOf = [this](const FoldedName& key) {
        const auto it = m_byName.constFind(key);
        return it == m_byName.constEnd() ? -1 : it.value();
    };
    // Folded and hashed on the stack: looking a field up by name allocates nothing.
    QVarLengthArray<char16_t, 64> folded(name.size());
    size_t h = NameHashStart;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80)
            folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        else if (QChar::isSurrogate(c))
            return indexOf(foldedName(name.toString()));
        else
            folded[i] = char16_t(QChar::toCaseFolded(char32_t(c)));
        h = nameHashStep(h, folded[i]);
    }
    // The string borrows the stack buffer, which is fine for a lookup but not for a key that is to
    // be kept.
    return indexOf({QString::fromRawData(reinterpret_cast<const QChar*>(folded.constData()), folded.size()), h});
}

void RowStore::addField(const FieldInfo& info)
{
    Column cells(cellKindForType(info.type));
    // New columns of a loaded store start Null for every row.
    cells.appendNulls(m_baseRows);
    addField(info, std::move(cells));
}

void RowStore::addField(const FieldInfo& info, Column cells)
{
    const int col = int(m_fields.size());
    m_fields.push_back(info);
    m_byName.insert(foldedName(info.name), col);
    m_columns.push_back(std::move(cells));
    // An edit holds a value for each field, so existing edits must grow with the columns or
    // reading the new column of an edited row would run past the end.
    for (Row& r : m_rows)
        if (r.m_edit) {
            r.m_edit->current.push_back(nullVariant());
            r.m_edit->original.push_back(nullVariant());
            r.m_edit->assigned.push_back(0);
        }
    if (info.optimize)
        setIndexed(col, true);
    fieldsChanged();
}

void RowStore::setFields(std::vector<FieldInfo> infos, const RowStore* namesOf)
{
    // The other store's first fields, the rest left out (chapters at the
    // end): its name lookup less their names, when it has no name twice.
    const size_t shared = namesOf ? namesOf->m_fields.size() : 0;
    // The name lookup can be taken over when this store is empty and the names match in order. A
    // name held twice rules that out if fields are left over: with A, B, A in the other store and
    // A, B here, removing the last A would lose the first as well.
    bool same = m_fields.empty() && m_rows.empty() && namesOf && shared >= infos.size()
                && (shared == infos.size() || size_t(namesOf->m_byName.size()) == shared);
    for (size_t i = 0; same && i < infos.size(); ++i)
        same = infos[i].name == namesOf->m_fields[i].name;
    // A store that already has fields or rows gets the new fields one by one, after the existing
    // ones, with Null cells for the rows it holds.
    if (!same && (!m_fields.empty() || !m_rows.empty() || m_baseRows > 0)) {
        for (const FieldInfo& f : infos)
            addField(f);
        return;
    }
    if (same) {
        m_byName = namesOf->m_byName;
        for (size_t i = infos.size(); i < shared; ++i)
            m_byName.remove(foldedName(namesOf->m_fields[i].name));
    } else {
        m_byName.reserve(qsizetype(infos.size()));
        // When a name comes twice the later insert replaces the earlier, so a lookup finds the
        // later column.
        for (size_t c = 0; c < infos.size(); ++c)
            m_byName.insert(foldedName(infos[c].name), int(c));
    }
    m_fields = std::move(infos);
    m_columns.reserve(m_fields.size());
    for (const FieldInfo& f : m_fields)
        m_columns.emplace_back(cellKindForType(f.type));
    for (size_t c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].optimize)
            setIndexed(int(c), true);
    fieldsChanged();
}

// Replaces the description alone. The cells stay of the kind chosen when the column was made, so a
// new type of another kind does not convert them.
void RowStore::setField(int col, const FieldInfo& info)
{
    FieldInfo& f = m_fields[size_t(col)];
    if (f.name != info.name) {
        m_byName.remove(foldedName(f.name));
        m_byName.insert(foldedName(info.name), col);
    }
    const bool optimize = f.optimize;
    f = info;
    f.optimize = optimize;
    setIndexed(col, info.optimize);
    fieldsRenamed();
}

void RowStore::reserve(size_t n)
{
    m_rows.reserve(n);
    for (Column& c : m_columns)
        c.reserve(n);
}

// Adds the rows but no cells: the caller appends those to the columns itself, in the same number.
// Built indexes are not told of these rows either, whereas appendBaseRow does both.
void RowStore::addReadRows(size_t count)
{
    // Grown by doubling: a load adds its rows one at a time.
    if (m_rows.capacity() < m_rows.size() + count)
        m_rows.reserve(std::max(m_rows.size() + count, 2 * m_rows.capacity()));
    for (size_t i = 0; i < count; ++i) {
        m_rows.push_back(Row(m_baseRows++, RecUnmodified));
        touch(uint32_t(m_rows.size() - 1));
    }
}

void RowStore::shrink()
{
    for (Column& c : m_columns)
        c.shrink();
    m_rows.shrink_to_fit();
}

// Gives the row's edit, made at the first need by copying all its values out of the columns. From
// then on the row is read from the edit, and the columns keep the values as loaded, which
// original() falls back on. Untouched rows do without this memory.
RowEdit& RowStore::editOf(uint32_t row)
{
    Row& r = m_rows[row];
    if (!r.m_edit) {
        r.m_edit = std::make_unique<RowEdit>();
        const size_t n = m_fields.size();
        r.m_edit->current.resize(qsizetype(n));
        r.m_edit->assigned.assign(n, 0);
        for (size_t c = 0; c < n; ++c)
            r.m_edit->current[qsizetype(c)] = m_columns[c].get(r.m_base, m_fields[c].type);
    }
    return *r.m_edit;
}

QVariant RowStore::value(uint32_t row, int col) const
{
    const Row& r = m_rows[row];
    if (r.m_edit)
        return r.m_edit->current.at(col);
    return m_columns[size_t(col)].get(r.m_base, m_fields[size_t(col)].type);
}

std::optional<QString> RowStore::text(uint32_t row, int col) const
{
    const Row& r = m_rows[row];
    const Column& c = m_columns[size_t(col)];
    // No value here means the caller must use value() instead; it does not mean Null, which comes
    // back as an empty string inside the optional.
    if (r.m_edit || c.kind() != CellKind::Text)
        return std::nullopt;
    return c.isNull(r.m_base) ? QString() : c.textAt(r.m_base).toString();
}

bool RowStore::isNull(uint32_t row, int col) const
{
    const Row& r = m_rows[row];
    if (r.m_edit)
        return r.m_edit->current.at(col).isNull();
    return m_columns[size_t(col)].isNull(r.m_base);
}

// The value the row had when loaded or last accepted. The order of the tests matters. A price
// loaded as 10 and set to 12 has no stored original, so 10 comes from the column. After acceptRow
// the original is the current 12. Setting 15 first stores 12, which is then returned. A new row
// not yet accepted has Null originals.
QVariant RowStore::original(uint32_t row, int col) const
{
    const Row& r = m_rows[row];
    if (r.m_edit && r.m_edit->originalIsCurrent)
        return r.m_edit->current.at(col);
    if (r.m_edit && r.m_edit->hasOriginal)
        return r.m_edit->original.at(col);
    if (r.m_status & RecNew && !(r.m_edit && r.m_edit->hasOriginal))
        return nullVariant();
    return m_columns[size_t(col)].get(r.m_base, m_fields[size_t(col)].type);
}

void RowStore::setValue(uint32_t row, int col, const QVariant& value)
{
    const bool indexed = indexBuilt(col);
    // Must come before the write: indexRemove finds the entry by the row's present value, and
    // afterwards would look under the new key and leave the old entry behind.
    if (indexed)
        indexRemove(col, row);
    RowEdit& e = editOf(row);
    if (e.originalIsCurrent) {
        // Shared until the write below parts them.
        e.original = e.current;
        e.originalIsCurrent = false;
    }
    e.current[col] = value;
    e.assigned[size_t(col)] = 1;
    Row& r = m_rows[row];
    const uint32_t before = r.m_status;
    // A new row stays RecNew and a deleted one RecDeleted, however often their values are set;
    // others lose RecUnmodified and become RecModified.
    if (!(r.m_status & (RecNew | RecDeleted)))
        r.m_status = (r.m_status & ~RecUnmodified) | RecModified;
    noteStatus(row, before);
    touch(row);
    if (indexed)
        indexAdd(col, row);
}

void RowStore::setOriginal(uint32_t row, const std::vector<QVariant>& values)
{
    RowEdit& e = editOf(row);
    e.original = QList<QVariant>(values.begin(), values.end());
    // A short list is filled up, so that a later read by column number stays in range.
    e.original.resize(qsizetype(m_fields.size()));
    e.hasOriginal = true;
    e.originalIsCurrent = false;
    touch(row);
}

void RowStore::setCurrent(uint32_t row, const std::vector<QVariant>& values, const std::vector<uint8_t>& assigned)
{
    indexRow(row, false);
    RowEdit& e = editOf(row);
    // The originals must be set apart before the current values are replaced; otherwise original()
    // would give the new values and the comparison below would find no difference.
    if (e.originalIsCurrent) {
        e.original = e.current;
        e.originalIsCurrent = false;
    }
    e.current = QList<QVariant>(values.begin(), values.end());
    e.current.resize(qsizetype(m_fields.size()));
    e.assigned = assigned;
    e.assigned.resize(m_fields.size(), 0);
    // For a row that exists already, a value that differs from its original counts as assigned
    // even if the caller did not mark it. With originals 1, 2 and new values 1, 5, column 1 is
    // marked. New rows keep the caller's marks alone.
    if (!(m_rows[row].m_status & RecNew))
        for (size_t c = 0; c < e.assigned.size(); ++c)
            if (!ValuesEqual(e.current.at(qsizetype(c)), original(row, int(c))))
                e.assigned[c] = 1;
    touch(row);
    indexRow(row, true);
}

void RowStore::clearAssigned(uint32_t row)
{
    if (RowEdit* e = m_rows[row].m_edit.get())
        std::fill(e->assigned.begin(), e->assigned.end(), 0);
    touch(row);
}

void RowStore::clearAssigned(uint32_t row, int col)
{
    if (RowEdit* e = m_rows[row].m_edit.get())
        e->assigned[size_t(col)] = 0;
    touch(row);
}

uint32_t RowStore::appendNewRow()
{
    // Base values of a new row are Null.
    Row r(m_baseRows++, RecNew);
    // The columns get a slot although the row's values live in its edit, which keeps a row's
    // number equal to its position in the columns.
    for (Column& c : m_columns)
        c.appendNull();
    m_rows.push_back(std::move(r));
    const uint32_t row = uint32_t(m_rows.size() - 1);
    // The edit is made before indexing, so the row enters the built indexes under its Null values
    // and a later setValue can find and move it.
    editOf(row);
    indexRow(row, true);
    noteStatus(row, RecOK);
    touch(row);
    ++m_generation;
    return row;
}

// Adds one loaded row. Missing values at the end become Null and surplus ones are ignored.
void RowStore::appendBaseRow(const std::vector<QVariant>& values)
{
    // Each value as it is (a conditional with a Null beside it would copy it first).
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (c < values.size())
            m_columns[c].append(values[c]);
        else
            m_columns[c].appendNull();
    }
    m_rows.push_back(Row(m_baseRows++, RecUnmodified));
    indexRow(uint32_t(m_rows.size() - 1), true);
    touch(uint32_t(m_rows.size() - 1));
}

// Copies chosen rows and columns of another store as freshly loaded ones; a column number below 0
// gives a Null column. It takes the cheapest way the data allows, column by column: the whole
// column, a run of cells in stored form, or value by value.
void RowStore::appendBaseRowsFrom(const RowStore& from, const std::vector<uint32_t>& fromRows,
                                  const std::vector<int>& fromColumns)
{
    const uint32_t first = uint32_t(m_rows.size());
    // The source rows' entries when every one is as read.
    std::vector<uint32_t> entries;
    entries.reserve(fromRows.size());
    for (uint32_t row : fromRows) {
        // A single edited row clears the list, so its length no longer matches and the quick ways
        // are off: an edited row's values are not in the columns.
        if (from.m_rows[row].m_edit) {
            entries.clear();
            break;
        }
        entries.push_back(from.m_rows[row].m_base);
    }
    const bool asRead = entries.size() == fromRows.size();
    // Every entry of the source's columns in their order, into an empty
    // store: the columns are copied whole.
    bool whole = asRead && m_baseRows == 0 && from.m_baseRows == entries.size();
    // Entries 0, 1, 2 out of three may take the column whole; 2, 1, 0 may not, as the order would
    // be lost.
    for (size_t e = 0; whole && e < entries.size(); ++e)
        whole = entries[e] == e;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int fc = c < fromColumns.size() ? fromColumns[c] : -1;
        Column& to = m_columns[c];
        if (whole && fc >= 0 && from.m_columns[size_t(fc)].kind() == to.kind()) {
            to = from.m_columns[size_t(fc)];
            continue;
        }
        to.reserve(m_baseRows + fromRows.size());
        if (fc < 0) {
            for (size_t r = 0; r < fromRows.size(); ++r)
                to.appendNull();
        } else if (asRead && from.m_columns[size_t(fc)].kind() == to.kind()) {
            to.appendCells(from.m_columns[size_t(fc)], entries);
        } else {
            // Even with edited rows about, an untouched one is still copied in stored form if the
            // kinds agree; the rest go through value(), which sees the edit.
            for (uint32_t row : fromRows) {
                const Row& source = from.m_rows[row];
                if (!source.m_edit && from.m_columns[size_t(fc)].kind() == to.kind())
                    to.appendCell(from.m_columns[size_t(fc)], source.m_base);
                else
                    to.append(from.value(row, fc));
            }
        }
    }
    m_rows.reserve(m_rows.size() + fromRows.size());
    for (size_t r = 0; r < fromRows.size(); ++r)
        m_rows.push_back(Row(m_baseRows++, RecUnmodified));
    for (uint32_t row = first; row < m_rows.size(); ++row) {
        indexRow(row, true);
        touch(row);
    }
}

void RowStore::revertRow(uint32_t row)
{
    Row& r = m_rows[row];
    touch(row);
    if (r.m_status & RecNew) {
        // Indexes first, while the edit still holds the value the entry is filed under. The slot
        // is kept as RecGone so that the numbers of later rows do not shift.
        indexRow(row, false);
        r.m_status = RecGone;
        r.m_edit.reset();
        ++m_generation;
        return;
    }
    // Read before the status is overwritten below; a row that comes back into view must raise
    // m_generation.
    const bool wasDeleted = r.m_status & RecDeleted;
    indexRow(row, false);
    if (r.m_edit) {
        // After an accept with no write since, the current values are the originals already and
        // just the marks go. With a stored original that is copied back. Otherwise the edit is
        // dropped and the loaded cells show again.
        if (r.m_edit->originalIsCurrent) {
            std::fill(r.m_edit->assigned.begin(), r.m_edit->assigned.end(), 0);
        } else if (r.m_edit->hasOriginal) {
            r.m_edit->current = r.m_edit->original;
            std::fill(r.m_edit->assigned.begin(), r.m_edit->assigned.end(), 0);
        } else {
            r.m_edit.reset();
        }
    }
    r.m_status = RecUnmodified;
    indexRow(row, true);
    if (wasDeleted)
        ++m_generation;
}

// Makes the present state the new starting point. A deleted row becomes RecGone; for the others
// the edit stays, because the columns still hold the older values, and is declared to be its own
// original. The values do not change, so the indexes need no update.
void RowStore::acceptRow(uint32_t row)
{
    Row& r = m_rows[row];
    touch(row);
    if (r.m_status & RecDeleted) {
        indexRow(row, false);
        r.m_status = RecGone;
        r.m_edit.reset();
        ++m_generation;
        return;
    }
    if (r.m_edit) {
        r.m_edit->hasOriginal = true;
        r.m_edit->originalIsCurrent = true;
        std::fill(r.m_edit->assigned.begin(), r.m_edit->assigned.end(), 0);
    }
    r.m_status = RecUnmodified;
}

std::shared_ptr<RowStore> RowStore::copy() const
{
    auto c = std::make_shared<RowStore>();
    c->m_fields = m_fields;
    // The fields are the same, so their version is carried over. The log is not copied, and the
    // new store keeps the id and epoch from its constructor.
    c->m_fieldsVersion = m_fieldsVersion;
    c->m_columns = m_columns;
    c->m_rows.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        Row& to = c->m_rows[i];
        to.m_base = r.m_base;
        to.m_status = r.m_status;
        if (r.m_edit)
            to.m_edit = std::make_unique<RowEdit>(*r.m_edit);
    }
    c->m_baseRows = m_baseRows;
    c->m_uniqueTable = m_uniqueTable;
    c->m_uniqueSchema = m_uniqueSchema;
    c->m_shapeName = m_shapeName;
    c->m_chapters = m_chapters;
    c->m_flagged = m_flagged;
    c->m_eras = m_eras;
    c->m_nextEra = m_nextEra;
    c->m_byName = m_byName;
    c->m_indexes.resize(m_indexes.size());
    for (size_t i = 0; i < m_indexes.size(); ++i)
        if (m_indexes[i])
            c->m_indexes[i] = std::make_unique<QHash<QString, std::vector<uint32_t>>>(*m_indexes[i]);
    return c;
}

// The status and the edit are enough to bring a row back, as edits do not write to the columns.
RowSnapshot RowStore::snapshot(uint32_t row) const
{
    const Row& r = m_rows[row];
    return RowSnapshot{row, r.m_status, r.m_edit ? std::make_unique<RowEdit>(*r.m_edit) : nullptr};
}

void RowStore::restore(RowSnapshot&& snap)
{
    Row& r = m_rows[snap.row];
    // Rows that are gone have no index entries, so both the removal and the later insert skip
    // them. A deleted row is still indexed until it is accepted.
    if (!(r.m_status & RecGone))
        indexRow(snap.row, false);
    const bool visibilityChanged = (r.m_status & (RecGone | RecDeleted)) != (snap.status & (RecGone | RecDeleted));
    const uint32_t before = r.m_status;
    r.m_status = snap.status;
    r.m_edit = std::move(snap.edit);
    noteStatus(snap.row, before);
    touch(snap.row);
    if (!(r.m_status & RecGone))
        indexRow(snap.row, true);
    if (visibilityChanged)
        ++m_generation;
}

// Frees the slots of gone rows at the end of the store; those in between stay, since removing them
// would renumber the rows after them. It is refused while a journal exists or when the era numbers
// are used up.
bool RowStore::dropGoneTail()
{
    if (!m_journals.empty() || m_nextEra >= MaxEras)
        return false;
    size_t n = m_rows.size();
    while (n > 0 && (m_rows[n - 1].m_status & RecGone))
        --n;
    if (n == m_rows.size())
        return false;
    m_rows.resize(n);
    // Relies on a row's position in the columns being its row number, which the appending methods
    // keep by adding to both together. Gone rows are in no index, so the indexes need no care.
    m_baseRows = uint32_t(n);
    for (Column& c : m_columns)
        c.truncate(n);
    // Marks the freed numbers as belonging to a new era, so that an old reference to such a slot
    // can be told from the row that takes it next. Cutting 10 rows to 8 adds a start at 8; cutting
    // to 5 later removes that one and adds a start at 5, so the list stays sorted.
    while (!m_eras.empty() && m_eras.back().from >= n)
        m_eras.pop_back();
    m_eras.push_back({uint32_t(n), m_nextEra++});
    m_flagged.erase(std::remove_if(m_flagged.begin(), m_flagged.end(), [n](uint32_t row) { return row >= n; }),
                    m_flagged.end());
    // Views rebuild: the log names slots that now hold other rows.
    resetLog();
    ++m_generation;
    return true;
}

uint32_t RowStore::eraOf(uint32_t row) const
{
    // Finds the last start at or before the row. With a single start at 8, row 7 is of era 0 and
    // row 8 of the era begun there.
    const auto it = std::upper_bound(m_eras.begin(), m_eras.end(), row,
                                     [](uint32_t r, const EraStart& e) { return r < e.from; });
    return it == m_eras.begin() ? 0 : std::prev(it)->era;
}

// ---- indexes ----------------------------------------------------------------

namespace {

// Numbers by value, whatever their type: whole ones (the usual keys) as
// integers, which is cheap, the others with the digits that tell every
// double apart.
constexpr double ExactWhole = 9007199254740992.0; // 2^53

// The key of a whole number written into text; its length.
qsizetype writeWholeKey(qint64 n, char (&text)[24])
{
    // 42 becomes "#42". The longest 64-bit number takes 20 characters with its sign, so 24 are
    // enough; no terminator is written.
    text[0] = '#';
    return std::to_chars(text + 1, text + sizeof text, n).ptr - text;
}

QString wholeKey(qint64 n)
{
    char text[24];
    return QString::fromLatin1(text, writeWholeKey(n, text));
}

QString numberKey(double d)
{
    // 2.0 gives "#2", the key an integer 2 has, and 2.5 gives "#2.5".
    if (d == std::trunc(d) && std::fabs(d) <= ExactWhole)
        return wholeKey(qint64(d));
    return QLatin1Char('#') + QString::number(d, 'g', 17);
}

} // namespace

// The key under which equal values meet. The first character keeps the sorts apart, so the text
// "5" is "S5" and the number 5 is "#5", while Null has a key of its own. Text is folded, so "Abc"
// finds "ABC", and a date has the key of its midnight. The lookup shortcuts further down build the
// same keys by hand and must change along with this.
QString RowStore::indexKey(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\x01N");
    const int type = v.metaType().id();
    switch (type) {
    case QMetaType::QString:
        return QLatin1Char('S') + v.toString().toCaseFolded();
    case QMetaType::QDate:
        return QLatin1Char('D') + QString::number(QDateTime(v.toDate(), QTime(0, 0)).toMSecsSinceEpoch());
    case QMetaType::QDateTime:
        return QLatin1Char('D') + QString::number(v.toDateTime().toMSecsSinceEpoch());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
        return wholeKey(v.toInt());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return wholeKey(v.toUInt());
    case QMetaType::LongLong: {
        const qint64 n = v.toLongLong();
        // Past 2^53 integers go through double, so that they meet a double of the same value under
        // one key.
        return n >= -qint64(ExactWhole) && n <= qint64(ExactWhole) ? wholeKey(n) : numberKey(double(n));
    }
    case QMetaType::ULongLong: {
        const quint64 n = v.toULongLong();
        return n <= quint64(ExactWhole) ? wholeKey(qint64(n)) : numberKey(double(n));
    }
    default:
        if (type == qMetaTypeId<Money>()) {
            const Money m = v.value<Money>();
            // A Money of 12.00 gives "#12" and so matches the integer 12.
            return m.raw() % Money::Scale == 0 ? wholeKey(m.raw() / Money::Scale) : numberKey(m.toDouble());
        }
        return numberKey(v.toDouble());
    }
}

void RowStore::setIndexed(int col, bool on)
{
    // Switching on just sets the flag; the index is built by the first lookup. Switching off drops
    // it at once.
    m_fields[size_t(col)].optimize = on;
    if (!on && indexBuilt(col))
        m_indexes[size_t(col)].reset();
}

const QHash<QString, std::vector<uint32_t>>& RowStore::builtIndex(int col) const
{
    // The list of indexes may lag behind the fields, as addField does not extend it. Rows enter in
    // ascending order here, but one that is edited later goes to the end of its list, so callers
    // must not count on sorted rows.
    if (m_indexes.size() < m_fields.size())
        m_indexes.resize(m_fields.size());
    if (!m_indexes[size_t(col)]) {
        m_indexes[size_t(col)] = std::make_unique<QHash<QString, std::vector<uint32_t>>>();
        // Room for a key per row: the table does not grow and rehash while it fills.
        m_indexes[size_t(col)]->reserve(qsizetype(m_rows.size()));
        for (uint32_t row = 0; row < m_rows.size(); ++row)
            if (!isGone(row))
                indexAdd(col, row);
    }
    return *m_indexes[size_t(col)];
}

namespace {

// Whether a row holds the same value of a column in two stores (its index
// key is the same then).
bool sameIndexedValue(const RowStore& a, const RowStore& b, uint32_t row, int col)
{
    const Row& ra = a.row(row);
    const Row& rb = b.row(row);
    const Column& ca = a.column(col);
    const Column& cb = b.column(col);
    // Compares the stored cells directly, which spares building two keys per row when neither row
    // has an edit.
    if (!ra.edit() && !rb.edit() && ca.kind() == cb.kind()) {
        const bool nullA = ca.isNull(ra.base()), nullB = cb.isNull(rb.base());
        if (nullA || nullB)
            return nullA == nullB;
        switch (ca.kind()) {
        // Stricter than the key: "Abc" and "ABC" count as different, which costs no more than
        // taking the row out and putting it back under the same key.
        case CellKind::Text: return ca.textAt(ra.base()) == cb.textAt(rb.base());
        case CellKind::Real: return ca.realAt(ra.base()) == cb.realAt(rb.base());
        case CellKind::Variant:
        case CellKind::Chapter: break;
        default: return ca.intAt(ra.base()) == cb.intAt(rb.base());
        }
    }
    return RowStore::indexKey(a.value(row, col)) == RowStore::indexKey(b.value(row, col));
}

} // namespace

// Moves the built indexes of another store here and corrects the rows that differ, instead of
// building them anew. Columns must agree in position and name, and a different number of fields
// ends it at once. The old store loses the index but not its flag, so it would build it again at
// its next lookup.
void RowStore::takeIndexesOf(RowStore& old)
{
    if (old.m_fields.size() != m_fields.size())
        return;
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (!old.m_fields[c].optimize || old.m_fields[c].name.compare(m_fields[c].name, Qt::CaseInsensitive) != 0)
            continue;
        m_fields[c].optimize = true;
        const int col = int(c);
        if (!old.indexBuilt(col) || indexBuilt(col))
            continue; // built at its next lookup
        std::unique_ptr<QHash<QString, std::vector<uint32_t>>> index = std::move(old.m_indexes[c]);
        const uint32_t n = uint32_t(std::max(m_rows.size(), old.m_rows.size()));
        // Runs over the longer of the two stores, so rows that exist on one side alone are handled
        // too. If row 3 held "A" and now holds "B", it leaves the list of "SA" and joins that of
        // "Sb" folded likewise; a row new here is just added.
        for (uint32_t row = 0; row < n; ++row) {
            const bool had = row < old.m_rows.size() && !old.isGone(row);
            const bool has = row < m_rows.size() && !isGone(row);
            if (had && has && sameIndexedValue(old, *this, row, col))
                continue;
            if (had) {
                const auto it = index->find(indexKey(old.value(row, col)));
                if (it != index->end()) {
                    std::vector<uint32_t>& v = it.value();
                    v.erase(std::remove(v.begin(), v.end(), row), v.end());
                    if (v.empty())
                        index->erase(it);
                }
            }
            if (has)
                (*index)[indexKey(value(row, col))].push_back(row);
        }
        if (m_indexes.size() < m_fields.size())
            m_indexes.resize(m_fields.size());
        m_indexes[c] = std::move(index);
    }
}

// Updates the indexes that are built; the others pick the row up when they are. Call it with false
// while the old values are in place and with true once the new ones are.
void RowStore::indexRow(uint32_t row, bool add)
{
    for (size_t c = 0; c < m_indexes.size(); ++c)
        if (m_indexes[c]) {
            if (add)
                indexAdd(int(c), row);
            else
                indexRemove(int(c), row);
        }
}

// Does not look whether the row is listed already, so a second call without a removal would list
// it twice.
void RowStore::indexAdd(int col, uint32_t row) const
{
    (*m_indexes[size_t(col)])[indexKey(value(row, col))].push_back(row);
}

void RowStore::indexRemove(int col, uint32_t row)
{
    auto& map = *m_indexes[size_t(col)];
    auto it = map.find(indexKey(value(row, col)));
    if (it == map.end())
        return;
    // The key comes from the row's current value, so this has to run before that value changes. A
    // list left empty is dropped with its key.
    auto& v = it.value();
    v.erase(std::remove(v.begin(), v.end(), row), v.end());
    if (v.empty())
        map.erase(it);
}

// Null means that the column is not indexed and the caller must search the rows itself; an empty
// list means that no row matches. The key must have the form indexKey gives. The result points
// into the index and is good until that changes.
const std::vector<uint32_t>* RowStore::indexLookup(int col, const QString& key) const
{
    if (!isIndexed(col))
        return nullptr;
    static const std::vector<uint32_t> none;
    const auto& map = builtIndex(col);
    const auto it = map.constFind(key);
    return it == map.constEnd() ? &none : &it.value();
}

// Builds the key of a text without allocating: "aB1" becomes "Sab1", the same as indexKey gives.
const std::vector<uint32_t>* RowStore::indexLookupText(int col, QStringView text) const
{
    // Plain ASCII (nearly all codes) is folded on the stack; other texts as indexKey folds them.
    QVarLengthArray<char16_t, 64> key(text.size() + 1);
    key[0] = u'S';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return indexLookup(col, indexKey(text.toString()));
        key[i + 1] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return indexLookup(col, QString::fromRawData(reinterpret_cast<const QChar*>(key.constData()), key.size()));
}

const std::vector<uint32_t>* RowStore::indexLookupValue(int col, const QVariant& value) const
{
    // Text and whole numbers, the usual keys, get theirs on the stack. Null and other types go
    // through indexKey.
    if (!value.isNull()) {
        const int type = value.metaType().id();
        if (type == QMetaType::QString)
            return indexLookupText(col, *static_cast<const QString*>(value.constData()));
        const qint64 n = type == QMetaType::Int        ? *static_cast<const int*>(value.constData())
                         : type == QMetaType::LongLong ? *static_cast<const qint64*>(value.constData())
                                                       : 0;
        // The type is tested again because n is 0 for other types as well. The limits are those of
        // indexKey, so larger numbers take its way through double.
        if ((type == QMetaType::Int || type == QMetaType::LongLong) && n >= -qint64(ExactWhole) && n <= qint64(ExactWhole)) {
            char text[24];
            const qsizetype length = writeWholeKey(n, text);
            char16_t key[24];
            std::copy(text, text + length, key);
            return indexLookup(col, QString::fromRawData(reinterpret_cast<const QChar*>(key), length));
        }
    }
    return indexLookup(col, indexKey(value));
}

// An estimate of the rows, columns and edits. Indexes and the change log are not counted, nor is
// text held by the values of an edit.
size_t RowStore::bytes() const
{
    size_t total = m_rows.capacity() * sizeof(Row);
    for (const Column& c : m_columns)
        total += c.bytes();
    for (const Row& r : m_rows)
        if (r.m_edit)
            total += sizeof(RowEdit) + size_t(r.m_edit->current.capacity() + r.m_edit->original.capacity()) * sizeof(QVariant);
    return total;
}

} // namespace ado
