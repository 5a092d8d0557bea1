/*
 * Answers each read by first settling, through rows(), which store to read: one kept by holding(),
 * else the recordset's present one, else a shared empty one. Questions about fields, rows, indexes
 * and the change log go straight to that store. Questions about the view need the recordset
 * itself, so a reader made by holding() gets nothing or an empty list from them. currentRow()
 * refreshes the view before reading it, while the held variants take the view as it stands.
 */
#include "platform/ado/RecordsetRows.h"

#include "platform/ado/RecordsetJournal.h"

#include "platform/base/LdxError.h"

#include <algorithm>

namespace ado {

namespace {

// The rows of a recordset without fields or rows (closed, never opened).
const RowStore& noRows()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const RowStore none;
    return none;
}

} // namespace

RecordsetRows RecordsetRows::holding(const Recordset& rs)
{
    RecordsetRows held;
    held.m_held = rs.m_store;
    return held;
}

const RowStore& RecordsetRows::rows() const
{
    // The kept store goes first: a reader from holding() has no recordset to ask.
    if (m_held)
        return *m_held;
    return m_rs && m_rs->m_store ? *m_rs->m_store : noRows();
}

bool RecordsetRows::isOpen() const { return m_held || (m_rs && m_rs->m_open && m_rs->m_store); }

uint64_t RecordsetRows::id() const { return rows().id(); }

RecordsetRows::Version RecordsetRows::version() const { return rows().version(); }

void RecordsetRows::bringUpToDate() const
{
    if (m_rs)
        m_rs->refreshView();
}

int RecordsetRows::fieldCount() const { return rows().fieldCount(); }

const FieldInfo& RecordsetRows::field(int col) const { return rows().field(col); }

int RecordsetRows::fieldIndex(QStringView name) const { return rows().fieldIndex(name); }

std::optional<RecordsetRows::Version> RecordsetRows::chapterRowsVersion(int col) const
{
    const auto& chapters = rows().chapters();
    const auto it = chapters.constFind(col);
    if (it == chapters.constEnd() || !it->child)
        return std::nullopt;
    return it->child->version();
}

std::optional<uint32_t> RecordsetRows::currentRow() const
{
    if (!m_rs || !isOpen())
        return std::nullopt;
    m_rs->refreshView();
    return heldCurrentRow();
}

std::optional<uint32_t> RecordsetRows::heldCurrentRow() const
{
    if (!m_rs)
        return std::nullopt;
    const Recordset& rs = *m_rs;
    const RowStore* s = rs.m_store.get();
    // The view's row numbers belong to one generation of the store. After a generation change
    // m_pos could lead to another row, so a mismatch gives nothing instead of a stale number.
    if (!rs.m_open || !s || !s->journals().empty() || rs.m_viewGeneration != s->generation() || rs.m_currentDeleted
        || rs.m_pos < 0 || rs.m_pos >= qsizetype(rs.m_view.size()))
        return std::nullopt;
    return rs.m_view[size_t(rs.m_pos)];
}

std::vector<uint32_t> RecordsetRows::viewRows() const
{
    if (!m_rs || !isOpen())
        return {};
    // A null pointer means that the view has no ready list in its proper order; the order is then
    // worked out on a clone.
    if (const std::vector<uint32_t>* rows = m_rs->orderedViewRows())
        return *rows;
    // A clone with the same filter and sort walks the rows in the view's
    // order without moving the recordset itself.
    const RecordsetPtr walk = m_rs->Clone();
    const QVariant filter = m_rs->Filter();
    // A filter of 0 means no filter (adFilterNone) and is not passed on.
    if (!filter.isNull() && filter != QVariant(0))
        walk->setFilter(filter);
    if (!m_rs->Sort().isEmpty())
        walk->setSort(m_rs->Sort());
    std::vector<uint32_t> rows;
    rows.reserve(size_t(walk->RecordCount()));
    for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext())
        rows.push_back(walk->currentRow());
    return rows;
}

std::optional<uint32_t> RecordsetRows::heldViewRow(int position) const
{
    if (!m_rs || !isOpen() || position < 0 || size_t(position) >= m_rs->m_view.size())
        return std::nullopt;
    const uint32_t row = m_rs->m_view[size_t(position)];
    // Rows read again through another view, which this view has not caught up with.
    if (row >= rows().rowCount())
        return std::nullopt;
    return row;
}

std::vector<uint32_t> RecordsetRows::heldViewRows() const
{
    if (!m_rs || !isOpen())
        return {};
    return m_rs->m_view;
}

size_t RecordsetRows::rowCount() const { return rows().rowCount(); }

uint32_t RecordsetRows::status(uint32_t row) const { return rows().status(row); }

bool RecordsetRows::isGone(uint32_t row) const { return rows().isGone(row); }

QVariant RecordsetRows::value(uint32_t row, int col) const { return rows().value(row, col); }

std::optional<QString> RecordsetRows::text(uint32_t row, int col) const { return rows().text(row, col); }

bool RecordsetRows::isNull(uint32_t row, int col) const { return rows().isNull(row, col); }

RecordsetRows::ReadCell RecordsetRows::readCell(uint32_t row, int col) const
{
    const RowStore& s = rows();
    const Row& r = s.row(row);
    // The column entry does not show a row's edits, so an edited row gets the null column and the
    // caller turns to value().
    if (r.edit())
        return {};
    return {&s.column(col), r.base()};
}

const std::vector<uint32_t>* RecordsetRows::indexedRows(int col, const QVariant& value) const
{
    const RowStore& s = rows();
    if (!s.isIndexed(col))
        return nullptr;
    return s.indexLookupValue(col, value);
}

const std::vector<uint32_t>* RecordsetRows::indexedRowsOfText(int col, QStringView text) const
{
    return rows().indexLookupText(col, text);
}

RecordsetRows::LogPlace RecordsetRows::logEnd() const
{
    const RowStore& s = rows();
    return {s.logEpoch(), s.logEnd()};
}

// Lists the rows in the order the log first names them. With most = 10, up to 160 new entries are
// read, which leaves room for rows logged many times; 161 entries return false at once.
bool RecordsetRows::changedSince(const LogPlace& since, size_t most, std::vector<uint32_t>& changed) const
{
    const RowStore& s = rows();
    changed.clear();
    // A much longer log is not worth reading.
    if (since.epoch != s.logEpoch() || !s.logHolds(since.at) || s.logEnd() - since.at > 16 * most)
        return false;
    for (size_t at = since.at; at < s.logEnd(); ++at) {
        const uint32_t row = s.logEntry(at);
        // A linear search will do, since the list never grows beyond most entries.
        if (std::find(changed.begin(), changed.end(), row) != changed.end())
            continue;
        // With most = 10 the eleventh different row ends the search. The list is then only a part
        // of the changes and must not be used.
        if (changed.size() == most)
            return false;
        changed.push_back(row);
    }
    return true;
}

} // namespace ado
