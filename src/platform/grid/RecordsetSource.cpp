#include "platform/grid/RecordsetSource.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/Money.h"

#include <algorithm>
#include <array>
#include <cstring>

RecordsetSource::RecordsetSource(ado::RecordsetPtr recordset) : m_rs(std::move(recordset))
{
    rebuild();
    connect(m_rs.get(), &ado::Recordset::MoveComplete, this, &RecordsetSource::moved);
    // Rows read again through another view: the row numbers kept here may
    // name rows that are gone or hold other records now.
    connect(&ado::SharedRowsEvents::instance(), &ado::SharedRowsEvents::reread, this,
            [this](const ado::RowStore* store, const ado::Recordset* through) {
                if (through != m_rs.get() && (m_rs->State() & ado::adStateOpen)
                    && store == &ado::RecordsetInternals::store(*m_rs)) {
                    rebuild();
                    notifyReset();
                }
            });
}

RecordsetSource::Signature RecordsetSource::signature() const
{
    return {m_rs->Filter(), m_rs->Sort(), ado::RecordsetInternals::store(*m_rs).generation, m_rs->RecordCount()};
}

void RecordsetSource::rebuild()
{
    m_rows.clear();
    m_identity = false;
    const bool open = m_rs->State() & ado::adStateOpen;
    const QVariant filter = open ? m_rs->Filter() : QVariant();
    const bool filtered = !filter.isNull() && filter != QVariant(0);
    if (open && !filtered && m_rs->Sort().isEmpty() && size_t(m_rs->RecordCount()) == ado::RecordsetInternals::store(*m_rs).rows.size()) {
        // Every row of the store in its own order: positions are row numbers.
        m_identity = true;
        m_count = m_rs->RecordCount();
    } else if (open) {
        if (const std::vector<uint32_t>* rows = ado::RecordsetInternals::orderedViewRows(*m_rs)) {
            m_rows = *rows;
        } else {
            // A clone with the same filter and sort walks the rows in the
            // view's order without moving the recordset itself.
            ado::RecordsetPtr walk = m_rs->Clone();
            if (!m_rs->Filter().isNull() && m_rs->Filter() != QVariant(0))
                walk->setFilter(m_rs->Filter());
            if (!m_rs->Sort().isEmpty())
                walk->setSort(m_rs->Sort());
            m_rows.reserve(size_t(walk->RecordCount()));
            for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext())
                m_rows.push_back(ado::RecordsetInternals::currentRow(*walk));
        }
        m_count = int(m_rows.size());
    } else {
        m_count = 0;
    }
    m_signature = m_rs->State() & ado::adStateOpen ? signature() : Signature{};
    const ado::RowStore& s = ado::RecordsetInternals::store(*m_rs);
    m_logEpoch = s.logEpoch;
    m_logPos = s.logEnd();
}

bool RecordsetSource::loggedRecords(uint64_t epoch, size_t from, std::vector<int>& records) const
{
    // A longer log is not worth reading: the grid is told that any value may have changed.
    constexpr size_t MaxRows = 64, MaxEntries = 1024;
    const ado::RowStore& s = ado::RecordsetInternals::store(*m_rs);
    if (epoch != s.logEpoch || !s.logHolds(from) || s.logEnd() - from > MaxEntries)
        return false;
    // The rows logged, each once (a row is logged once per value written).
    std::array<uint32_t, MaxRows> rows;
    const auto first = rows.begin();
    auto last = first;
    for (size_t i = from; i < s.logEnd(); ++i) {
        const uint32_t row = s.logEntry(i);
        if (std::find(first, last, row) != last)
            continue;
        if (last == rows.end())
            return false;
        *last++ = row;
    }
    const size_t logged = size_t(last - first);
    records.clear();
    if (m_identity) {
        for (auto it = first; it != last; ++it)
            if (*it < uint32_t(m_count))
                records.push_back(int(*it));
        std::sort(records.begin(), records.end());
    } else {
        // A row is at one position at most.
        for (int i = 0; i < m_count && records.size() < logged; ++i)
            if (std::find(first, last, m_rows[size_t(i)]) != last)
                records.push_back(i);
    }
    return true;
}

void RecordsetSource::resync()
{
    if (!(m_rs->State() & ado::adStateOpen) || signature() != m_signature)
        moved(0);
}

void RecordsetSource::moved(int)
{
    if (m_moving)
        return;
    if (!(m_rs->State() & ado::adStateOpen)) {
        rebuild();
        notifyReset();
        return;
    }
    const Signature now = signature();
    if (now != m_signature) {
        // Same filter and sort, and the rows shown before still in their
        // order: the grid keeps its rows and only learns what is new.
        const bool sameView = now.filter == m_signature.filter && now.sort == m_signature.sort;
        const std::vector<uint32_t> before = m_identity ? std::vector<uint32_t>() : m_rows;
        const bool wasIdentity = m_identity;
        const int oldCount = m_count;
        const uint64_t logEpoch = m_logEpoch;
        const size_t logPos = m_logPos;
        rebuild();
        const auto was = [&](int i) { return wasIdentity ? uint32_t(i) : before[size_t(i)]; };
        const auto is = [&](int i) { return m_identity ? uint32_t(i) : m_rows[size_t(i)]; };
        // The new or the removed records, when they are one run at one place.
        const int added = m_count - oldCount;
        int at = 0;
        while (at < std::min(oldCount, m_count) && was(at) == is(at))
            ++at;
        bool kept = true;
        for (int i = at; kept && i < std::min(oldCount, m_count); ++i)
            kept = added >= 0 ? was(i) == is(i + added) : is(i) == was(i - added);
        if (!sameView || !kept)
            notifyReset();
        else if (added > 0)
            notifyRecordsInserted(at, added);
        else if (added < 0)
            notifyRecordsRemoved(at, -added);
        else if (std::vector<int> changed; loggedRecords(logEpoch, logPos, changed))
            notifyRecordsChanged(changed); // the rows a batch sent or a clone wrote, if any
        else
            notifyValuesChanged();
        return;
    }
    const int current = currentRecord();
    if (current >= 0)
        notifyRecordChanged(current); // an update arrives as a move as well
    notifyCurrentChanged(current);
}

int RecordsetSource::fieldCount() const
{
    return m_rs->State() & ado::adStateOpen ? ado::RecordsetInternals::store(*m_rs).fieldCount() : 0;
}

QString RecordsetSource::fieldName(int field) const
{
    return ado::RecordsetInternals::store(*m_rs).fields[size_t(field)].name;
}

int RecordsetSource::fieldType(int field) const
{
    return ado::RecordsetInternals::store(*m_rs).fields[size_t(field)].type;
}

QVariant RecordsetSource::value(int record, int field) const
{
    return ado::RecordsetInternals::store(*m_rs).value(m_identity ? uint32_t(record) : m_rows[size_t(record)], field);
}

bool RecordsetSource::scanField(int field, const std::function<void(int record, const ScanCell& cell)>& f) const
{
    const ado::RowStore& s = ado::RecordsetInternals::store(*m_rs);
    if (field < 0 || field >= s.fieldCount())
        return false;
    const ado::Column& column = s.columns[size_t(field)];
    const int type = s.fields[size_t(field)].type;
    const ado::CellKind kind = column.kind();
    ScanCell cell;
    QString held; // an edited or variant cell's text
    for (int record = 0; record < m_count; ++record) {
        const ado::Row& row = s.rows[m_identity ? size_t(record) : size_t(m_rows[size_t(record)])];
        cell = ScanCell();
        if (row.edit || kind == ado::CellKind::Variant || kind == ado::CellKind::Chapter) {
            const QVariant v = row.edit ? row.edit->current[size_t(field)] : column.get(row.base, type);
            if (v.isNull() || !v.isValid()) {
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                cell.kind = ScanCell::Date;
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool) {
                cell.kind = ScanCell::Number;
                cell.whole = true;
                cell.number = v.toDouble();
            } else if (v.userType() == qMetaTypeId<Money>() || v.typeId() == QMetaType::Double) {
                cell.kind = ScanCell::Number;
                cell.number = v.userType() == qMetaTypeId<Money>() ? double(v.value<Money>().raw()) : v.toDouble();
            } else {
                // Other values by their text.
                held = v.toString();
                cell.kind = ScanCell::Text;
                cell.text = held;
            }
            f(record, cell);
            continue;
        }
        if (column.isNull(row.base)) {
            f(record, cell);
            continue;
        }
        switch (kind) {
        case ado::CellKind::Int:
        case ado::CellKind::Bool:
            cell.whole = true;
            [[fallthrough]];
        case ado::CellKind::Real:
        case ado::CellKind::Money:
            cell.kind = ScanCell::Number;
            cell.number = column.numberAt(row.base, type);
            break;
        case ado::CellKind::Date:
        case ado::CellKind::DateTime:
            cell.kind = ScanCell::Date;
            break;
        default:
            cell.kind = ScanCell::Text;
            cell.text = column.textAt(row.base);
            break;
        }
        f(record, cell);
    }
    return true;
}

bool RecordsetSource::sameStored(int recordA, int recordB, int field) const
{
    const ado::RowStore& s = ado::RecordsetInternals::store(*m_rs);
    if (field < 0 || field >= s.fieldCount())
        return false;
    const auto rowOf = [&](int record) -> const ado::Row& {
        return s.rows[m_identity ? size_t(record) : size_t(m_rows[size_t(record)])];
    };
    const ado::Row &a = rowOf(recordA), &b = rowOf(recordB);
    if (a.edit || b.edit)
        return false;
    const ado::Column& column = s.columns[size_t(field)];
    const bool nullA = column.isNull(a.base), nullB = column.isNull(b.base);
    if (nullA || nullB)
        return nullA && nullB;
    switch (column.kind()) {
    case ado::CellKind::Int:
    case ado::CellKind::Money:
    case ado::CellKind::Bool:
    case ado::CellKind::Date:
    case ado::CellKind::DateTime:
        return column.intAt(a.base) == column.intAt(b.base);
    case ado::CellKind::Real: {
        const double x = column.realAt(a.base), y = column.realAt(b.base);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case ado::CellKind::Text:
        return column.textAt(a.base) == column.textAt(b.base);
    default:
        return false;
    }
}

int RecordsetSource::findWholeNumber(int field, qlonglong n, int from) const
{
    const ado::RowStore& s = ado::RecordsetInternals::store(*m_rs);
    if (field < 0 || field >= s.fieldCount() || s.columns[size_t(field)].kind() != ado::CellKind::Int)
        return -2;
    const ado::Column& column = s.columns[size_t(field)];
    for (int record = std::max(from, 0); record < m_count; ++record) {
        const ado::Row& row = s.rows[m_identity ? size_t(record) : size_t(m_rows[size_t(record)])];
        if (row.edit) {
            // An edited row holds its values as set: whole numbers are compared here, others by the grid.
            const QVariant& v = row.edit->current[size_t(field)];
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                continue;
            case QMetaType::Int:
                if (*static_cast<const int*>(v.constData()) == n)
                    return record;
                continue;
            case QMetaType::LongLong:
                if (*static_cast<const qlonglong*>(v.constData()) == n)
                    return record;
                continue;
            default:
                if (v.isNull())
                    continue;
                return -2;
            }
        }
        if (!column.isNull(row.base) && column.intAt(row.base) == n)
            return record;
    }
    return -1;
}

bool RecordsetSource::setValue(int record, int field, const QVariant& value)
{
    if (!ado::RecordsetInternals::store(*m_rs).fields[size_t(field)].writable)
        return false;
    moveTo(record);
    m_rs->Fields(field).setValue(value);
    m_rs->Update();
    notifyRecordChanged(record);
    return true;
}

int RecordsetSource::currentRecord() const
{
    const int pos = m_rs->AbsolutePosition();
    return pos >= 1 ? pos - 1 : -1;
}

void RecordsetSource::moveTo(int record)
{
    if (record == currentRecord())
        return;
    m_moving = true;
    m_rs->setAbsolutePosition(record + 1);
    m_moving = false;
}
