/*
 * Presents the view of a recordset to a grid and turns recordset events into grid notifications.
 * rebuild() records the layout last told to the grid: row order, count, signature and log place.
 * moved() compares a fresh signature with that record, rebuilds it if they differ, and reports
 * inserted, removed or changed records, or a reset when the difference is not one simple run.
 * Values are not kept here; each read maps the record to a store row through rowOf() and asks the
 * shared store.
 */
#include "platform/grid/RecordsetSource.h"

#include "platform/base/Money.h"

#include <algorithm>
#include <array>
#include <cstring>

RecordsetSource::RecordsetSource(ado::RecordsetPtr recordset) : m_rs(std::move(recordset)), m_read(*m_rs)
{
    rebuild();
    connect(m_rs.get(), &ado::Recordset::MoveComplete, this, &RecordsetSource::moved);
    // Rows read again through another view: the row numbers kept here may
    // name rows that are gone or hold other records now.
    connect(&ado::SharedRowsEvents::instance(), &ado::SharedRowsEvents::reread, this,
            [this](uint64_t rows, const ado::Recordset* through) {
                // `rows` identifies the store that was read again, so rereads of other stores are
                // ignored, as are those made through this source's own recordset.
                if (through != m_rs.get() && (m_rs->State() & ado::adStateOpen) && rows == m_read.id()) {
                    rebuild();
                    notifyReset();
                }
            });
}

RecordsetSource::Signature RecordsetSource::signature() const
{
    const int count = m_rs->RecordCount(); // the view brought up to date first
    // Braced initializers are evaluated left to right, so calling RecordCount() in the last place
    // would read the generation before the view was brought up to date.
    return {m_rs->Filter(), m_rs->Sort(), m_read.id(), m_read.version().generation, count};
}

void RecordsetSource::rebuild()
{
    m_told.clear();
    m_toldEveryRow = false;
    const bool open = m_rs->State() & ado::adStateOpen;
    if (open)
        m_read.bringUpToDate();
    const QVariant filter = open ? m_rs->Filter() : QVariant();
    // A filter of 0 means no filter, just as a null one does.
    const bool filtered = !filter.isNull() && filter != QVariant(0);
    // The counts must agree too: if the store has 10 rows and the view shows 9, a position no
    // longer has to equal its row number and the explicit list is needed.
    if (open && !filtered && m_rs->Sort().isEmpty() && size_t(m_rs->RecordCount()) == m_read.rowCount()) {
        // Every row in its own order: positions are row numbers.
        m_toldEveryRow = true;
        m_count = m_rs->RecordCount();
    } else if (open) {
        m_told = m_read.heldViewRows();
        m_count = int(m_told.size());
    } else {
        m_count = 0;
    }
    // Signature and log place are taken after the layout, so that later comparisons start from the
    // state just recorded.
    m_signature = m_rs->State() & ado::adStateOpen ? signature() : Signature{};
    m_logPlace = m_read.logEnd();
}

bool RecordsetSource::loggedRecords(const ado::RecordsetRows::LogPlace& from, std::vector<int>& records) const
{
    // A longer log is not worth reading: the grid is told that any value may have changed.
    constexpr size_t MaxRows = 64;
    std::vector<uint32_t> rows;
    if (!m_read.changedSince(from, MaxRows, rows))
        return false;
    records.clear();
    if (m_toldEveryRow) {
        for (const uint32_t row : rows)
            if (row < uint32_t(m_count))
                records.push_back(int(row));
        // The rows come in the order of the log, not by position; the other branch walks the
        // positions and so yields ascending records without sorting.
        std::sort(records.begin(), records.end());
    } else {
        // A row is at one position at most.
        for (int i = 0; i < m_count && records.size() < rows.size(); ++i)
            if (std::find(rows.begin(), rows.end(), m_told[size_t(i)]) != rows.end())
                records.push_back(i);
    }
    return true;
}

void RecordsetSource::resync()
{
    // With an equal signature moved() would announce the current record as changed, so it is
    // called only when the view differs or the recordset is closed.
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
        // The old layout is copied because rebuild() overwrites it, and the log place with it; the
        // comparison below needs both states.
        const std::vector<uint32_t> before = m_told;
        const bool wasEveryRow = m_toldEveryRow;
        const int oldCount = m_count;
        const ado::RecordsetRows::LogPlace logPlace = m_logPlace;
        rebuild();
        const auto was = [&](int i) { return wasEveryRow ? uint32_t(i) : before[size_t(i)]; };
        const auto is = [&](int i) { return m_toldEveryRow ? uint32_t(i) : m_told[size_t(i)]; };
        // The new or the removed records, when they are one run at one place.
        const int added = m_count - oldCount;
        int at = 0;
        while (at < std::min(oldCount, m_count) && was(at) == is(at))
            ++at;
        bool kept = true;
        // Past the common start, the rest must match shifted by the difference in count. Rows 4 7
        // 9 becoming 4 5 7 9 give added = 1 and at = 1; then 7 and 9 are found one place further
        // on, so one record was inserted at 1. With equal counts the shift is 0, so a single
        // differing row already makes this false.
        for (int i = at; kept && i < std::min(oldCount, m_count); ++i)
            kept = added >= 0 ? was(i) == is(i + added) : is(i) == was(i - added);
        if (!sameView || !kept)
            notifyReset();
        else if (added > 0)
            notifyRecordsInserted(at, added);
        else if (added < 0)
            notifyRecordsRemoved(at, -added);
        else if (std::vector<int> changed; loggedRecords(logPlace, changed))
            notifyRecordsChanged(changed); // the rows a batch sent or a clone wrote, if any
        else
            notifyValuesChanged();
        return;
    }
    // The view is the same, so only the position or the values of the current record can be news.
    const int current = currentRecord();
    if (current >= 0)
        notifyRecordChanged(current); // an update arrives as a move as well
    notifyCurrentChanged(current);
}

int RecordsetSource::fieldCount() const
{
    return m_rs->State() & ado::adStateOpen ? m_read.fieldCount() : 0;
}

QString RecordsetSource::fieldName(int field) const
{
    return m_read.field(field).name;
}

int RecordsetSource::fieldType(int field) const
{
    return m_read.field(field).type;
}

QVariant RecordsetSource::value(int record, int field) const
{
    const std::optional<uint32_t> row = rowOf(record);
    return row ? m_read.value(*row, field) : QVariant();
}

// Calls `f` once per record in ascending order, including nulls and records without a row, which
// arrive as a default ScanCell. A false result means the field is out of range and `f` was not
// called.
bool RecordsetSource::scanField(int field, const std::function<void(int record, const ScanCell& cell)>& f) const
{
    if (field < 0 || field >= m_read.fieldCount())
        return false;
    const int type = m_read.field(field).type;
    const ado::CellKind kind = ado::cellKindForType(type);
    ScanCell cell;
    QString held; // an edited or variant cell's text
    for (int record = 0; record < m_count; ++record) {
        cell = ScanCell();
        const std::optional<uint32_t> at = rowOf(record);
        if (!at) {
            f(record, cell);
            continue;
        }
        const uint32_t row = *at;
        const ado::RecordsetRows::ReadCell read = m_read.readCell(row, field);
        // Without a column there is no typed storage to read, as for an edited row, and a variant
        // field has no single type. The type of each value then decides the kind of its cell.
        if (!read.column || kind == ado::CellKind::Variant || kind == ado::CellKind::Chapter) {
            const QVariant v = m_read.value(row, field);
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
        const ado::Column& column = *read.column;
        if (column.isNull(read.entry)) {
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
            cell.number = column.numberAt(read.entry, type);
            break;
        case ado::CellKind::Date:
        case ado::CellKind::DateTime:
            // A date is reported by its kind alone, here and in the branch for single values
            // above; no number or text is filled in.
            cell.kind = ScanCell::Date;
            break;
        default:
            cell.kind = ScanCell::Text;
            cell.text = column.textAt(read.entry);
            break;
        }
        f(record, cell);
    }
    return true;
}

// True only when the stored cells are known to be equal, two nulls included. False can also mean
// that it cannot be told, as for a missing row, an edited row or a kind not compared here, so it
// is no proof of a difference.
bool RecordsetSource::sameStored(int recordA, int recordB, int field) const
{
    if (field < 0 || field >= m_read.fieldCount())
        return false;
    const std::optional<uint32_t> rowA = rowOf(recordA), rowB = rowOf(recordB);
    if (!rowA || !rowB)
        return false;
    const ado::RecordsetRows::ReadCell a = m_read.readCell(*rowA, field);
    const ado::RecordsetRows::ReadCell b = m_read.readCell(*rowB, field);
    if (!a.column || !b.column)
        return false;
    const ado::Column& column = *a.column;
    const bool nullA = column.isNull(a.entry), nullB = column.isNull(b.entry);
    if (nullA || nullB)
        return nullA && nullB;
    switch (column.kind()) {
    case ado::CellKind::Int:
    case ado::CellKind::Money:
    case ado::CellKind::Bool:
    case ado::CellKind::Date:
    case ado::CellKind::DateTime:
        return column.intAt(a.entry) == column.intAt(b.entry);
    case ado::CellKind::Real: {
        const double x = column.realAt(a.entry), y = column.realAt(b.entry);
        // Compares the bits: 0.0 and -0.0 count as different, while a NaN equals a NaN with the
        // same bits.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case ado::CellKind::Text:
        return column.textAt(a.entry) == column.textAt(b.entry);
    default:
        return false;
    }
}

// Returns the first record at or after `from` that holds `n`, -1 when there is none, and -2 when
// the search cannot decide and the grid has to compare values itself. A negative `from` starts at
// record 0.
int RecordsetSource::findWholeNumber(int field, qlonglong n, int from) const
{
    if (field < 0 || field >= m_read.fieldCount() || ado::cellKindForType(m_read.field(field).type) != ado::CellKind::Int)
        return -2;
    for (int record = std::max(from, 0); record < m_count; ++record) {
        const std::optional<uint32_t> at = rowOf(record);
        if (!at)
            continue;
        const uint32_t row = *at;
        const ado::RecordsetRows::ReadCell read = m_read.readCell(row, field);
        if (!read.column) {
            // An edited row holds its values as set: whole numbers are compared here, others by the grid.
            const QVariant v = m_read.value(row, field);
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
                // This value might still equal `n` in the grid's own comparison. Passing over it
                // could return a later record than the first match, so the whole search is given
                // up.
                return -2;
            }
        }
        if (!read.column->isNull(read.entry) && read.column->intAt(read.entry) == n)
            return record;
    }
    return -1;
}

bool RecordsetSource::setValue(int record, int field, const QVariant& value)
{
    if (!m_read.field(field).writable)
        return false;
    // Fields() works on the current record, so the recordset has to stand on the edited one first,
    // and it stays there afterwards.
    moveTo(record);
    m_rs->Fields(field).setValue(value);
    m_rs->Update();
    notifyRecordChanged(record);
    return true;
}

int RecordsetSource::currentRecord() const
{
    const int pos = m_rs->AbsolutePosition();
    // Positions count from 1 and records from 0, so position 1 is record 0; values below 1 mean
    // that there is no current record.
    return pos >= 1 ? pos - 1 : -1;
}

void RecordsetSource::moveTo(int record)
{
    if (record == currentRecord())
        return;
    // Keeps moved() from reporting back a move the grid asked for. A view change that arrives
    // meanwhile is not lost: m_signature stays old, so the next moved() or resync() still finds
    // the difference.
    m_moving = true;
    m_rs->setAbsolutePosition(record + 1);
    m_moving = false;
}
