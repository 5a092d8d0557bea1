// UpdateBatch and Resync: the pending rows written to the base table.
//
// Deletes go first, then updates, then inserts. An update or delete matches
// the key and the original values of the changed columns; a row no statement
// matched gets the concurrency-violation bit and the batch raises the
// provider's conflict error after the other rows are written. New rows are
// sent as multi-row INSERT statements; keys the database assigns are read back.
#include "Recordset.h"

#include "Connection.h"
#include "RecordsetHelpers.h"
#include "RecordsetJournal.h"
#include "RecordsetTable.h"

#include "platform/base/LdxError.h"

#include <QSqlQuery>

namespace ado {

namespace {

constexpr int MaxInsertRows = 500;
constexpr int MaxInsertValues = 30000;

struct BatchTarget {
    QString table;                 // as written in statements
    std::vector<int> writable;     // store columns that are table columns
    std::vector<int> keys;         // store columns of the key (all writable ones without a key)
};

Connection& requireConnection(Connection* c, const char* member)
{
    if (!c || c->State() != adStateOpen)
        throw LdxError(errors::adErrObjectClosed, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Operation is not allowed on an object referencing a closed or invalid "
                                      "connection."));
    return *c;
}

BatchTarget targetOf(const RowStore& s, Connection& conn, const char* member)
{
    if (s.uniqueTable.isEmpty())
        throw LdxError(errors::adErrNoBaseTable, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Insufficient base table information for updating or refreshing."));
    auto info = tableInfo(conn, s.uniqueSchema, s.uniqueTable);
    if (!info)
        throw LdxError(errors::adErrNoBaseTable, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Insufficient base table information for updating or refreshing. (%1)")
                           .arg(s.uniqueTable));
    BatchTarget t;
    t.table = s.uniqueSchema.isEmpty() ? s.uniqueTable : s.uniqueSchema + u'.' + s.uniqueTable;
    for (int c = 0; c < s.fieldCount(); ++c) {
        const FieldInfo& f = s.fields[size_t(c)];
        if (!f.writable || f.type == adChapter || !info->columns.contains(f.name.toLower()))
            continue;
        t.writable.push_back(c);
        if (info->keyColumns.contains(f.name.toLower()))
            t.keys.push_back(c);
    }
    if (t.keys.size() != size_t(info->keyColumns.size()))
        t.keys = t.writable;
    return t;
}

// " Where k = ? And c = ?" over the original values (Null as Is Null).
QString whereClause(const RowStore& s, uint32_t row, const std::vector<int>& cols, QVariantList& values)
{
    QString sql = QStringLiteral(" Where ");
    bool first = true;
    for (int c : cols) {
        if (!first)
            sql += QStringLiteral(" And ");
        first = false;
        const QVariant orig = s.original(row, c);
        if (orig.isNull()) {
            sql += s.fields[size_t(c)].name + QStringLiteral(" Is Null");
        } else {
            sql += s.fields[size_t(c)].name + QStringLiteral(" = ?");
            values << orig;
        }
    }
    return sql;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

void Recordset::UpdateBatch(int affectRecords)
{
    requireOpen("UpdateBatch");
    if (m_editMode != adEditNone)
        Update();
    RowStore& s = *m_store;
    resolveJournals(s, false);
    std::vector<uint32_t> rows;
    for (uint32_t row : affectedRows(affectRecords))
        if (s.isPending(row))
            rows.push_back(row);
    if (rows.empty())
        return;
    Connection& conn = requireConnection(m_connection, "UpdateBatch");
    const BatchTarget t = targetOf(s, conn, "UpdateBatch");

    const bool ownTransaction = !conn.inTransaction();
    std::vector<RowSnapshot> before;
    before.reserve(rows.size());
    for (uint32_t row : rows)
        before.push_back(s.snapshot(row));
    if (ownTransaction)
        conn.BeginTrans();

    std::vector<uint32_t> accepted;
    std::vector<uint32_t> conflicts;
    try {
        // Deletes.
        for (uint32_t row : rows) {
            if (!(s.rows[row].status & RecDeleted) || (s.rows[row].status & RecNew))
                continue;
            QVariantList values;
            std::vector<int> match = t.keys;
            for (int c : t.writable)
                if (!contains(match, c) && !ValuesEqual(s.value(row, c), s.original(row, c)))
                    match.push_back(c);
            const QString sql = QStringLiteral("Delete From ") + t.table + whereClause(s, row, match, values);
            QSqlQuery q = conn.run(sql, values);
            (conn.lastRecordsAffected() == 0 ? conflicts : accepted).push_back(row);
        }
        // Updates.
        for (uint32_t row : rows) {
            const uint32_t st = s.rows[row].status;
            if (!(st & RecModified) || (st & (RecDeleted | RecNew)))
                continue;
            std::vector<int> changed;
            for (int c : t.writable)
                if (!ValuesEqual(s.value(row, c), s.original(row, c)))
                    changed.push_back(c);
            if (changed.empty()) {
                accepted.push_back(row);
                continue;
            }
            QVariantList values;
            QString sql = QStringLiteral("Update ") + t.table + QStringLiteral(" Set ");
            for (size_t i = 0; i < changed.size(); ++i) {
                if (i)
                    sql += QStringLiteral(", ");
                sql += s.fields[size_t(changed[i])].name + QStringLiteral(" = ?");
                values << s.value(row, changed[i]);
            }
            std::vector<int> match = t.keys;
            for (int c : changed)
                if (!contains(match, c))
                    match.push_back(c);
            sql += whereClause(s, row, match, values);
            QSqlQuery q = conn.run(sql, values);
            (conn.lastRecordsAffected() == 0 ? conflicts : accepted).push_back(row);
        }
        // Inserts: consecutive rows that set the same columns share a statement.
        std::vector<uint32_t> inserts;
        for (uint32_t row : rows)
            if ((s.rows[row].status & RecNew) && !(s.rows[row].status & RecDeleted))
                inserts.push_back(row);
        size_t i = 0;
        while (i < inserts.size()) {
            const RowEdit& e0 = *s.rows[inserts[i]].edit;
            std::vector<int> cols;
            for (int c : t.writable)
                if (e0.assigned[size_t(c)])
                    cols.push_back(c);
            std::vector<int> readBack;
            for (int k : t.keys)
                if (!contains(cols, k))
                    readBack.push_back(k);
            const int perRow = std::max<int>(1, int(cols.size()));
            const size_t limit = size_t(std::max(1, std::min(MaxInsertRows, MaxInsertValues / perRow)));
            size_t j = i;
            while (j < inserts.size() && j - i < limit) {
                const RowEdit& e = *s.rows[inserts[j]].edit;
                bool same = true;
                for (int c : t.writable)
                    if (bool(e.assigned[size_t(c)]) != contains(cols, c)) {
                        same = false;
                        break;
                    }
                if (!same)
                    break;
                ++j;
            }
            QString head = QStringLiteral("Insert Into ") + t.table + QStringLiteral(" (");
            QString tuple = QStringLiteral("(");
            for (size_t k = 0; k < cols.size(); ++k) {
                if (k) {
                    head += QStringLiteral(", ");
                    tuple += QStringLiteral(", ");
                }
                head += s.fields[size_t(cols[k])].name;
                tuple += u'?';
            }
            tuple += u')';
            QString sql = cols.empty() ? QStringLiteral("Insert Into ") + t.table + QStringLiteral(" Default Values")
                                       : head + QStringLiteral(") Values ");
            QVariantList values;
            values.reserve(qsizetype((j - i) * cols.size()));
            for (size_t r = i; r < j; ++r) {
                if (!cols.empty()) {
                    if (r > i)
                        sql += QStringLiteral(", ");
                    sql += tuple;
                }
                for (int c : cols)
                    values << s.value(inserts[r], c);
                if (cols.empty())
                    break;
            }
            if (cols.empty())
                j = i + 1;
            if (!readBack.empty()) {
                sql += QStringLiteral(" Returning ");
                for (size_t k = 0; k < readBack.size(); ++k)
                    sql += (k ? QStringLiteral(", ") : QString()) + s.fields[size_t(readBack[k])].name;
            }
            QSqlQuery q = conn.run(sql, values);
            if (!readBack.empty()) {
                for (size_t r = i; r < j && q.next(); ++r)
                    for (size_t k = 0; k < readBack.size(); ++k)
                        s.setValue(inserts[r], readBack[k], coerceToField(q.value(int(k)), s.fields[size_t(readBack[k])]));
            }
            for (size_t r = i; r < j; ++r)
                accepted.push_back(inserts[r]);
            i = j;
        }
        if (ownTransaction)
            conn.CommitTrans();
    } catch (...) {
        if (ownTransaction) {
            try {
                conn.RollbackTrans();
            } catch (...) {
            }
            for (size_t k = before.size(); k-- > 0;)
                s.restore(std::move(before[k]));
        } else {
            // The statements already sent stay in the caller's transaction.
            auto journal = std::make_shared<BatchJournal>();
            journal->connection = &conn;
            journal->token = transactionToken(conn);
            for (RowSnapshot& snap : before)
                if (std::find(accepted.begin(), accepted.end(), snap.row) != accepted.end())
                    journal->rows.push_back(std::move(snap));
            for (uint32_t row : accepted)
                s.acceptRow(row);
            s.journals.push_back(journal);
        }
        ++s.generation;
        throw;
    }
    if (!ownTransaction) {
        auto journal = std::make_shared<BatchJournal>();
        journal->connection = &conn;
        journal->token = transactionToken(conn);
        journal->rows = std::move(before);
        s.journals.push_back(journal);
    }
    for (uint32_t row : accepted) {
        s.rows[row].status &= ~RecConcurrencyViolation;
        s.acceptRow(row);
    }
    for (uint32_t row : conflicts)
        s.rows[row].status |= RecConcurrencyViolation;
    ++s.generation;
    refreshView();
    if (!conflicts.empty())
        throw LdxError(errors::adErrRowConflict, QStringLiteral("Recordset.UpdateBatch"),
                       QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                                      "it was last read."));
}

void Recordset::Resync(int affectRecords, int resyncValues)
{
    requireOpen("Resync");
    RowStore& s = *m_store;
    resolveJournals(s, false);
    Connection& conn = requireConnection(m_connection, "Resync");
    const BatchTarget t = targetOf(s, conn, "Resync");
    QString select = QStringLiteral("Select ");
    for (size_t i = 0; i < t.writable.size(); ++i)
        select += (i ? QStringLiteral(", ") : QString()) + s.fields[size_t(t.writable[i])].name;
    select += QStringLiteral(" From ") + t.table;
    for (uint32_t row : affectedRows(affectRecords)) {
        if (s.rows[row].status & (RecNew | RecGone))
            continue;
        QVariantList values;
        QString sql = select;
        const QString where = whereClause(s, row, t.keys, values);
        QSqlQuery q = conn.run(sql + where, values);
        Row& r = s.rows[row];
        r.status &= ~RecConcurrencyViolation;
        if (!q.next()) {
            r.status |= RecDBDeleted;
            continue;
        }
        r.status &= ~RecDBDeleted;
        std::vector<QVariant> fresh(size_t(s.fieldCount()));
        for (int c = 0; c < s.fieldCount(); ++c)
            fresh[size_t(c)] = s.original(row, c);
        for (size_t i = 0; i < t.writable.size(); ++i) {
            const int c = t.writable[i];
            fresh[size_t(c)] = coerceToField(q.value(int(i)), s.fields[size_t(c)]);
        }
        if (resyncValues == adResyncAllValues) {
            for (int c = 0; c < s.fieldCount(); ++c)
                s.setValue(row, c, fresh[size_t(c)]);
            s.setOriginal(row, fresh);
            const bool deleted = r.status & RecDeleted;
            r.status = (r.status & RecDBDeleted) | RecUnmodified;
            if (deleted)
                ++s.generation;
            std::fill(r.edit->assigned.begin(), r.edit->assigned.end(), 0);
        } else {
            // Underlying values only: pending changes stay; unchanged fields follow the database.
            const uint32_t keep = r.status;
            for (int c = 0; c < s.fieldCount(); ++c)
                if (ValuesEqual(s.value(row, c), s.original(row, c)))
                    s.setValue(row, c, fresh[size_t(c)]);
            s.setOriginal(row, fresh);
            r.status = keep;
        }
    }
    refreshView();
    notifyMove(adRsnResynch);
}

} // namespace ado
