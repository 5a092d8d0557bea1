// Save and OpenStream: a recordset with its fields, rows and pending changes
// as bytes (in place of a persisted stream), so a caller can keep it across a
// rolled-back save and reopen it; SaveCopy and OpenCopy keep it in memory.
#include "platform/ado/Recordset.h"

#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetJournal.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cstring>

namespace ado {

namespace {

constexpr quint32 Magic = 0x4c445852; // "LDXR"
// OpenStream accepts exactly this number, so a change to the layout needs a new one, and bytes
// saved before it are then refused.
constexpr quint16 Version = 1;

// The position of a name is the byte in the stream. New tags belong at the end; reordering would
// make saved streams read as other types.
enum Tag : quint8 { TNull, TInt, TLong, TReal, TMoney, TBool, TDate, TDateTime, TText, TBytes, TEmpty };

// Writes what QDataStream (version 6.0, big-endian) writes for the same
// values, straight into the bytes: OpenStream reads them with QDataStream.
// The bytes grow in steps and are cut to what was written at the end.
class StreamWriter {
public:
    // Writing starts behind what the array already holds. From here on m_size is the length
    // written, while the size of m_bytes is the room available.
    explicit StreamWriter(QByteArray& bytes) : m_bytes(bytes), m_size(bytes.size()) {}
    // Until this runs the array may end in unused room, so the bytes are complete only once the
    // writer is gone.
    ~StreamWriter() { m_bytes.resize(m_size); }
    // Two writers on one array would overwrite each other and each cut it to its own length.
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;
    StreamWriter& operator<<(quint8 v) { *room(1) = char(v); return *this; }
    StreamWriter& operator<<(bool v) { return *this << quint8(v ? 1 : 0); }
    StreamWriter& operator<<(quint16 v) { return big(v, 2); }
    StreamWriter& operator<<(qint32 v) { return big(quint32(v), 4); }
    StreamWriter& operator<<(quint32 v) { return big(v, 4); }
    StreamWriter& operator<<(qint64 v) { return big(quint64(v), 8); }
    StreamWriter& operator<<(double v) { return big(std::bit_cast<quint64>(v), 8); }
    // The length counts bytes, not characters: "AB" becomes 00 00 00 04 00 41 00 42. A view has no
    // mark for null, so a null view reads back as an empty text.
    StreamWriter& operator<<(QStringView v)
    {
        *this << quint32(v.size() * 2);
        char* out = room(v.size() * 2);
        for (const QChar c : v) {
            *out++ = char(c.unicode() >> 8);
            *out++ = char(c.unicode() & 0xFF);
        }
        return *this;
    }
    StreamWriter& operator<<(const QString& v)
    {
        // QDataStream's mark for a null string, which keeps null and empty apart on reading.
        if (v.isNull())
            return *this << quint32(0xFFFFFFFFu);
        return *this << QStringView(v);
    }
    StreamWriter& operator<<(const QByteArray& v)
    {
        if (v.isNull())
            return *this << quint32(0xFFFFFFFFu);
        *this << quint32(v.size());
        if (!v.isEmpty())
            std::memcpy(room(v.size()), v.constData(), size_t(v.size()));
        return *this;
    }

private:
    // The place of the next n bytes.
    char* room(qsizetype n)
    {
        // Doubling keeps the number of reallocations low: an empty array goes to 4096 bytes, then
        // to 12288. A resize may move the data, so a returned pointer holds only until the next
        // call.
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max<qsizetype>(m_size + n, 2 * m_bytes.size() + 4096));
        char* at = m_bytes.data() + m_size;
        m_size += n;
        return at;
    }
    StreamWriter& big(quint64 v, int bytes)
    {
        // Filled from the last byte back, which gives big-endian order on any machine: 0x0102 in
        // two bytes puts 02 at out[1], then 01 at out[0].
        char* out = room(bytes);
        for (int i = bytes - 1; i >= 0; --i, v >>= 8)
            out[i] = char(v & 0xFF);
        return *this;
    }
    // Belongs to the caller and must outlive the writer, whose destructor still resizes it.
    QByteArray& m_bytes;
    qsizetype m_size;
};

// Declared ahead because writeRead falls back on it for the remaining kinds.
void writeValue(StreamWriter& out, const QVariant& v);

// A value of a row as read, written as writeValue writes the value the
// column gives out, without making that value where the kind allows.
void writeRead(StreamWriter& out, const RowStore& s, uint32_t base, int c)
{
    const Column& col = s.column(c);
    // Null is settled before the typed reads, so the branches below can write the cell as it
    // stands.
    if (col.isNull(base)) {
        out << quint8(TNull);
        return;
    }
    switch (col.kind()) {
    case CellKind::Money:
        out << quint8(TMoney) << qint64(col.intAt(base));
        return;
    case CellKind::Real:
        out << quint8(TReal) << col.realAt(base);
        return;
    case CellKind::Text:
        out << quint8(TText) << col.textAt(base);
        return;
    case CellKind::Int: {
        const int t = s.field(c).type;
        // The small integer types as int, the others as long.
        if (t == adSmallInt || t == adInteger || t == adTinyInt || t == adUnsignedTinyInt || t == adUnsignedSmallInt)
            out << quint8(TInt) << qint32(col.intAt(base));
        else
            out << quint8(TLong) << qint64(col.intAt(base));
        return;
    }
    case CellKind::Date:
    case CellKind::DateTime: {
        // Milliseconds from the start of the Julian day count.
        constexpr int64_t MsPerDay = 86400000;
        const int64_t ms = col.intAt(base);
        // Division rounds toward zero, so a negative remainder needs one day less. For ms = -1 the
        // quotient is 0, day becomes -1, and the time of day is 86399999, the last millisecond of
        // that day.
        const int64_t day = ms / MsPerDay - (ms % MsPerDay < 0 ? 1 : 0);
        if (col.kind() == CellKind::Date)
            out << quint8(TDate) << qint64(day);
        else
            out << quint8(TDateTime) << qint64(day) << qint32(ms - day * MsPerDay);
        return;
    }
    default:
        writeValue(out, col.get(base, s.field(c).type));
        return;
    }
}

void writeValue(StreamWriter& out, const QVariant& v)
{
    // Asked before isNull, which is true for an invalid variant too; the other way round, Empty
    // would come back as Null.
    if (!v.isValid()) {
        out << quint8(TEmpty);
        return;
    }
    if (v.isNull()) {
        out << quint8(TNull);
        return;
    }
    const int id = v.metaType().id();
    // The tag fixes the type that comes back: a Float returns as a double, and a type not named
    // here is kept as its text and returns as a QString.
    if (id == qMetaTypeId<Money>())
        out << quint8(TMoney) << qint64(v.value<Money>().raw());
    else if (id == QMetaType::Int)
        out << quint8(TInt) << qint32(v.toInt());
    else if (id == QMetaType::LongLong)
        out << quint8(TLong) << qint64(v.toLongLong());
    else if (id == QMetaType::Double || id == QMetaType::Float)
        out << quint8(TReal) << v.toDouble();
    else if (id == QMetaType::Bool)
        out << quint8(TBool) << v.toBool();
    else if (id == QMetaType::QDate)
        out << quint8(TDate) << qint64(v.toDate().toJulianDay());
    else if (id == QMetaType::QDateTime)
        out << quint8(TDateTime) << qint64(v.toDateTime().date().toJulianDay())
            << qint32(v.toDateTime().time().msecsSinceStartOfDay());
    else if (id == QMetaType::QByteArray)
        out << quint8(TBytes) << v.toByteArray();
    else
        out << quint8(TText) << v.toString();
}

// Counterpart of writeValue and writeRead: each case must take exactly the bytes written behind
// its tag, or everything after it is read out of step.
QVariant readValue(QDataStream& in)
{
    quint8 tag = 0;
    in >> tag;
    switch (tag) {
    case TEmpty: return QVariant();
    case TNull: return nullVariant();
    case TMoney: { qint64 r; in >> r; return QVariant::fromValue(Money::fromRaw(r)); }
    // The casts pick the variant's type, so the value returns as the int or long long that was
    // saved.
    case TInt: { qint32 x; in >> x; return int(x); }
    case TLong: { qint64 x; in >> x; return qlonglong(x); }
    case TReal: { double d; in >> d; return d; }
    case TBool: { bool b; in >> b; return b; }
    case TDate: { qint64 j; in >> j; return QDate::fromJulianDay(j); }
    case TDateTime: {
        qint64 j; qint32 ms;
        in >> j >> ms;
        return QDateTime(QDate::fromJulianDay(j), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case TBytes: { QByteArray b; in >> b; return b; }
    case TText: { QString s; in >> s; return s; }
    // The bad status ends the row loop in OpenStream, which then raises.
    default:
        in.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
}

} // namespace

// Layout: magic and version, the recordset's own settings, the field descriptions, the row count,
// then for each row its status and, per column, original value, current value and assigned flag.
// OpenStream reads in this same order, so the two must change together.
void Recordset::Save(QByteArray& stream) const
{
    requireOpen("Save");
    syncJournal();
    const RowStore& s = *m_store;
    stream.clear();
    StreamWriter out(stream);
    out << Magic << Version << s.uniqueSchema() << s.uniqueTable() << qint32(m_lockType) << qint32(m_cursorType)
        << m_source;
    out << qint32(s.fieldCount());
    for (const FieldInfo& f : s.fields())
        out << f.name << qint32(f.type) << qint32(f.definedSize) << qint32(f.precision) << qint32(f.numericScale)
            << qint32(f.attributes) << f.optimize << f.writable;
    // The count stands ahead of the rows, so they are gone through twice. With five rows and one
    // gone, 4 is written and four rows follow; both passes must leave out the same rows.
    quint32 count = 0;
    for (uint32_t row = 0; row < s.rowCount(); ++row)
        count += s.isGone(row) ? 0 : 1;
    out << count;
    for (uint32_t row = 0; row < s.rowCount(); ++row) {
        const Row& r = s.row(row);
        if (r.status() & RecGone)
            continue;
        // The RecAdding bit is dropped, so a reopened row does not carry it; the other bits come
        // back through setStatus.
        out << quint32(r.status() & ~RecAdding);
        for (int c = 0; c < s.fieldCount(); ++c) {
            // A new row has no values as read, and an edited one may differ from them, so both
            // kinds take the slower way through original and value.
            if (!r.edit() && !(r.status() & RecNew)) {
                // A row as read: its values are its originals.
                writeRead(out, s, r.base(), c);
                writeRead(out, s, r.base(), c);
            } else {
                writeValue(out, s.original(row, c));
                writeValue(out, s.value(row, c));
            }
            // Tells which columns of an edited row were assigned; a row without an edit writes
            // false throughout.
            out << bool(r.edit() && r.edit()->assigned[size_t(c)]);
        }
    }
}

// Keeps the rows as a store instead of bytes, along with the source, lock type and cursor type
// that OpenCopy puts back.
RecordsetCopy Recordset::SaveCopy() const
{
    requireOpen("Save");
    syncJournal();
    return {m_store->copy(), m_source, m_lockType, m_cursorType};
}

void Recordset::OpenCopy(const RecordsetCopy& copy)
{
    if (m_open)
        throw LdxError(errors::adErrObjectOpen, QStringLiteral("Recordset.Open"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    // A RecordsetCopy that SaveCopy never filled has no store to open.
    if (!copy.rows)
        throw LdxError(errors::adErrInvalidArgument, QStringLiteral("Recordset.Open"),
                       QStringLiteral("The copy holds no saved recordset."));
    // A copy of the copy: it can be opened again.
    m_store = copy.rows->copy();
    m_source = copy.source;
    m_lockType = copy.lockType;
    m_cursorType = copy.cursorType;
    finishOpen();
}

void Recordset::OpenStream(const QByteArray& stream)
{
    if (m_open)
        throw LdxError(errors::adErrObjectOpen, QStringLiteral("Recordset.Open"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    QDataStream in(stream);
    // Must stay at 6.0, the format StreamWriter imitates, whatever Qt the program is built with.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // A stream too short for the header fails here as well, since a failed read leaves no matching
    // magic.
    if (magic != Magic || version != Version)
        throw LdxError(errors::adErrInvalidArgument, QStringLiteral("Recordset.Open"),
                       QStringLiteral("The stream holds no saved recordset."));
    // Filled on the side and handed to m_store only after the whole stream has been read without
    // error.
    auto store = std::make_shared<RowStore>();
    qint32 lock = 0, cursor = 0, fields = 0;
    QString uniqueSchema, uniqueTable;
    in >> uniqueSchema >> uniqueTable >> lock >> cursor >> m_source >> fields;
    store->setUniqueSchema(uniqueSchema);
    store->setUniqueTable(uniqueTable);
    std::vector<bool> optimized;
    for (qint32 i = 0; i < fields && in.status() == QDataStream::Ok; ++i) {
        FieldInfo f;
        qint32 type, size, prec, scale, attr;
        in >> f.name >> type >> size >> prec >> scale >> attr >> f.optimize >> f.writable;
        f.type = type;
        f.definedSize = size;
        f.precision = prec;
        f.numericScale = scale;
        f.attributes = attr;
        optimized.push_back(f.optimize);
        // Fields are added without their index, and the wish is kept in optimized, so the indexes
        // are set up once all rows are in.
        f.optimize = false;
        store->addField(f);
    }
    quint32 count = 0;
    in >> count;
    // Shared by all rows: every slot is overwritten for each row, so nothing carries over from the
    // one before.
    std::vector<QVariant> orig(static_cast<size_t>(fields)), cur(static_cast<size_t>(fields));
    std::vector<uint8_t> assigned(static_cast<size_t>(fields));
    for (quint32 k = 0; k < count && in.status() == QDataStream::Ok; ++k) {
        quint32 status = 0;
        in >> status;
        for (qint32 c = 0; c < fields; ++c) {
            orig[size_t(c)] = readValue(in);
            cur[size_t(c)] = readValue(in);
            bool a = false;
            in >> a;
            assigned[size_t(c)] = a;
        }
        uint32_t row;
        // A new row has no base values; its originals are still read, to keep the stream in step,
        // but go unused.
        if (status & RecNew) {
            row = store->appendNewRow();
        } else {
            store->appendBaseRow(orig);
            row = uint32_t(store->rowCount() - 1);
        }
        // For the other rows the current values are read and dropped, as the base row already
        // stands for them.
        if (status & (RecNew | RecModified))
            store->setCurrent(row, cur, assigned);
        // Comes last so that the saved status stands, whatever the calls above have set.
        store->setStatus(row, status);
    }
    // Catches a stream that ended early as well as an unknown tag; the partly filled store is
    // dropped with the exception.
    if (in.status() != QDataStream::Ok)
        throw LdxError(errors::adErrInvalidArgument, QStringLiteral("Recordset.Open"),
                       QStringLiteral("The saved recordset is damaged."));
    for (size_t i = 0; i < optimized.size(); ++i)
        if (optimized[i])
            store->setIndexed(int(i), true);
    m_store = store;
    m_lockType = LockTypeEnum(lock);
    m_cursorType = CursorTypeEnum(cursor);
    finishOpen();
}

} // namespace ado
