// UpdateBatch and Resync: the pending rows written to the base table.
//
// Deletes go first, then updates, then inserts. An update or delete matches
// the key and the original values of the changed columns; a row no statement
// matched gets the concurrency-violation bit and the batch raises the
// provider's conflict error after the other rows are written. New rows are
// sent as multi-row INSERT statements; keys the database assigns are read back.
#include "platform/ado/Recordset.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetJournal.h"
#include "platform/ado/RecordsetTable.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementCache.h"

#include "platform/base/LdxError.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>

#include <sqlite3.h>

namespace ado {

namespace {

constexpr int MaxInsertRows = 500;
constexpr int MaxInsertValues = 30000;

// SQLite: new, changed and deleted rows go through prepared statements on
// the raw handle (no round trips to save; Qt's driver would look every
// parameter's name up in a list, which makes long multi-row statements slow
// there and costs each bound value a name). The connection keeps the
// statement for the next save.
class SqliteStatement {
public:
    SqliteStatement(Connection& conn, const QString& oracleSql) : m_conn(conn), m_text(oracleSql)
    {
        m_db = conn.sqliteHandle();
        m_sql = conn.rewrite(oracleSql).statements.value(0);
        m_stmt = takeSqliteStatement(conn, m_sql);
        if (!m_stmt)
            fail();
    }
    ~SqliteStatement() { giveBackSqliteStatement(m_conn, m_sql, m_stmt, !m_failed); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    const QString& text() const { return m_text; }
    // The rows the last run changed.
    qint64 changes() const { return sqlite3_changes64(m_db); }

    // Runs the statement with the values; returns the row it gives back (Returning).
    QVariantList run(const QVariantList& values)
    {
        sqlite3_reset(m_stmt);
        // The values stay in m_bound until the next run or the statement
        // goes back (its bindings cleared): text and bytes are bound in place.
        m_bound.clear();
        m_bound.reserve(size_t(values.size()));
        size_t textUnits = 0;
        for (const QVariant& v : values) {
            m_bound.push_back(m_conn.bindValue(v));
            if (m_bound.back().metaType().id() == QMetaType::QString)
                textUnits += size_t(static_cast<const QString*>(m_bound.back().constData())->size());
        }
        // Room for every text's ASCII bytes at once: what is bound there stays put.
        if (size_t(m_ascii.size()) < textUnits)
            m_ascii.resize(qsizetype(textUnits));
        char* room = m_ascii.data();
        for (size_t i = 0; i < m_bound.size(); ++i) {
            const QVariant& v = m_bound[i];
            if (bindSqliteValue(m_stmt, int(i) + 1, v, true, room) != SQLITE_OK)
                fail();
            if (v.metaType().id() == QMetaType::QString)
                room += static_cast<const QString*>(v.constData())->size();
        }
        QVariantList out;
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            if (!out.isEmpty())
                continue;
            for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
                switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER: out << qlonglong(sqlite3_column_int64(m_stmt, c)); break;
                case SQLITE_FLOAT: out << sqlite3_column_double(m_stmt, c); break;
                case SQLITE_NULL: out << nullVariant(); break;
                default:
                    out << QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, c)),
                                              sqlite3_column_bytes16(m_stmt, c) / 2);
                }
            }
        }
        if (rc != SQLITE_DONE)
            fail();
        return out;
    }

private:
    [[noreturn]] void fail()
    {
        m_failed = true;
        const QSqlError e(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                          QString::number(sqlite3_extended_errcode(m_db)));
        const LdxError error = m_conn.providerError(e, m_text);
        m_conn.notifyExecuteComplete(-1, Error::fromLdxError(error), m_text);
        throw error;
    }

    Connection& m_conn;
    QString m_text;
    QString m_sql;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
    std::vector<QVariant> m_bound;
    QVarLengthArray<char, 512> m_ascii;
};

Connection& requireConnection(Connection* c, const char* member)
{
    if (!c || c->State() != adStateOpen)
        throw LdxError(errors::adErrObjectClosed, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Operation is not allowed on an object referencing a closed or invalid "
                                      "connection."));
    return *c;
}

// The base table's columns of the store, worked out from the table's description.
BatchColumns targetOf(const RowStore& s, Connection& conn, const char* member)
{
    if (s.uniqueTable().isEmpty())
        throw LdxError(errors::adErrNoBaseTable, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Insufficient base table information for updating or refreshing."));
    auto info = tableInfo(conn, s.uniqueSchema(), s.uniqueTable());
    if (!info)
        throw LdxError(errors::adErrNoBaseTable, QStringLiteral("Recordset.%1").arg(QLatin1String(member)),
                       QStringLiteral("Insufficient base table information for updating or refreshing. (%1)")
                           .arg(s.uniqueTable()));
    BatchColumns t;
    t.table = s.uniqueSchema().isEmpty() ? s.uniqueTable() : s.uniqueSchema() + u'.' + s.uniqueTable();
    for (int c = 0; c < s.fieldCount(); ++c) {
        const FieldInfo& f = s.field(c);
        if (!f.writable || f.type == adChapter)
            continue;
        const QString lower = f.name.toLower();
        if (!info->columns.contains(lower))
            continue;
        t.writable.push_back(c);
        if (info->keyColumns.contains(lower))
            t.keys.push_back(c);
    }
    if (t.keys.size() != size_t(info->keyColumns.size()))
        t.keys = t.writable;
    return t;
}

// Empty text is stored as Null (as Oracle does).
bool matchesAsNull(const QVariant& orig)
{
    return orig.isNull()
           || (orig.metaType().id() == QMetaType::QString && static_cast<const QString*>(orig.constData())->isEmpty());
}

// ValuesEqual of a cell's value and its original, read in place.
bool holdsOriginal(const RowStore& s, uint32_t row, int c)
{
    const Row& r = s.row(row);
    if (!r.edit())
        return ValuesEqual(s.value(row, c), s.original(row, c));
    const RowEdit& e = *r.edit();
    const QVariant& current = e.current.at(c);
    if (e.originalIsCurrent)
        return ValuesEqual(current, current);
    if (e.hasOriginal)
        return ValuesEqual(current, e.original.at(c));
    return ValuesEqual(current, s.original(row, c));
}

// Whether a column of a row no longer holds its original value: only a
// column given a value since the row was read or accepted can differ.
bool changedColumn(const RowStore& s, uint32_t row, int c)
{
    const RowEdit* e = s.row(row).edit();
    return e && e->assigned[size_t(c)] && !holdsOriginal(s, row, c);
}

// The original values of the columns a " Where c = ?" binds (a Null one
// is matched with Is Null and binds nothing), into values; their Null pattern.
std::vector<bool> whereValues(const RowStore& s, uint32_t row, const std::vector<int>& cols, QVariantList& values)
{
    std::vector<bool> nulls(cols.size());
    values.reserve(values.size() + qsizetype(cols.size()));
    for (size_t k = 0; k < cols.size(); ++k) {
        QVariant orig = s.original(row, cols[k]);
        nulls[k] = matchesAsNull(orig);
        if (!nulls[k])
            values << std::move(orig);
    }
    return nulls;
}

// The statement's head and " Where k = ? And c Is Null" over the columns
// with their Null pattern, built once per set of columns and pattern.
template <class Head>
const QString& whereStatement(std::vector<BatchColumns::WhereText>& kept, Head makeHead, const RowStore& s,
                              const std::vector<int>& cols, std::vector<bool>&& nulls)
{
    for (const BatchColumns::WhereText& w : kept)
        if (w.cols == cols && w.nulls == nulls)
            return w.sql;
    const QString head = makeHead();
    static constexpr QStringView where = u" Where ", conjunction = u" And ", isNull = u" Is Null", equals = u" = ?";
    qsizetype length = head.size() + where.size();
    for (int c : cols)
        length += s.field(c).name.size() + conjunction.size() + isNull.size();
    QString sql;
    sql.reserve(length);
    sql += head;
    sql += where;
    for (size_t k = 0; k < cols.size(); ++k) {
        if (k)
            sql += conjunction;
        sql += s.field(cols[k]).name;
        sql += nulls[k] ? isNull : equals;
    }
    // Rows of many shapes (a grid's batch) keep only the latest texts.
    if (kept.size() >= 32)
        kept.clear();
    kept.push_back({cols, std::move(nulls), std::move(sql)});
    return kept.back().sql;
}

// "Update T Set a = ? Where k = ? And a = ?" for a row: the values go into
// values; the text is built once per set of columns and Null pattern.
const QString& updateStatement(const RowStore& s, const BatchColumns& t, uint32_t row, std::span<const int> changed,
                               std::span<const int> match, QVariantList& values)
{
    QVarLengthArray<bool, 32> nulls(qsizetype(match.size()));
    values.reserve(values.size() + qsizetype(changed.size() + match.size()));
    for (int c : changed)
        values << s.value(row, c);
    for (size_t k = 0; k < match.size(); ++k) {
        QVariant orig = s.original(row, match[k]);
        nulls[qsizetype(k)] = matchesAsNull(orig);
        if (!nulls[qsizetype(k)])
            values << std::move(orig);
    }
    for (const BatchColumns::UpdateText& u : t.updates)
        if (std::ranges::equal(u.changed, changed) && std::ranges::equal(u.nulls, nulls))
            return u.sql;
    QString sql = QStringLiteral("Update ") + t.table + QStringLiteral(" Set ");
    for (size_t i = 0; i < changed.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += s.field(changed[i]).name + QStringLiteral(" = ?");
    }
    sql += QStringLiteral(" Where ");
    for (size_t k = 0; k < match.size(); ++k) {
        if (k)
            sql += QStringLiteral(" And ");
        sql += s.field(match[k]).name + (nulls[qsizetype(k)] ? QStringLiteral(" Is Null") : QStringLiteral(" = ?"));
    }
    // Rows of many shapes (a grid's batch) keep only the latest texts.
    if (t.updates.size() >= 32)
        t.updates.clear();
    t.updates.push_back({std::vector<int>(changed.begin(), changed.end()), std::vector<bool>(nulls.begin(), nulls.end()),
                         std::move(sql)});
    return t.updates.back().sql;
}

template <class Columns>
bool contains(const Columns& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// "Insert Into T (a, b) Values (?, ?), (?, ?) [Returning k]" for rows rows.
QString insertStatement(const RowStore& s, const QString& table, const std::vector<int>& cols,
                        const std::vector<int>& readBack, size_t rows)
{
    QString sql = QStringLiteral("Insert Into ") + table;
    if (cols.empty()) {
        sql += QStringLiteral(" Default Values");
    } else {
        QString tuple = QStringLiteral("(");
        sql += QStringLiteral(" (");
        for (size_t k = 0; k < cols.size(); ++k) {
            if (k) {
                sql += QStringLiteral(", ");
                tuple += QStringLiteral(", ");
            }
            sql += s.field(cols[k]).name;
            tuple += u'?';
        }
        tuple += u')';
        sql += QStringLiteral(") Values ");
        sql.reserve(sql.size() + qsizetype(rows) * (tuple.size() + 2));
        for (size_t r = 0; r < rows; ++r) {
            if (r)
                sql += QStringLiteral(", ");
            sql += tuple;
        }
    }
    if (!readBack.empty()) {
        sql += QStringLiteral(" Returning ");
        for (size_t k = 0; k < readBack.size(); ++k)
            sql += (k ? QStringLiteral(", ") : QString()) + s.field(readBack[k]).name;
    }
    return sql;
}

// The first row a statement returns, each column coerced to the store's
// field of cols, into out; false when it returns none. On SQLite the row is
// read from the statement kept on the handle, past Qt's driver; elsewhere
// the query is kept for the next run.
bool readRow(Connection& conn, const QString& sql, const QVariantList& values, const RowStore& s,
             const std::vector<int>& cols, std::vector<QVariant>& out)
{
    QString sent;
    bool have = false;
    if (sqlite3_stmt* stmt = conn.runSqlite(sql, values, &sent, &have)) {
        auto giveBack = qScopeGuard([&] { giveBackSqliteStatement(conn, sent, stmt, true); });
        for (size_t i = 0; have && i < cols.size(); ++i)
            out[i] = coerceToField(sqliteValue(stmt, int(i)), s.field(cols[i]));
        return have;
    }
    QSqlQuery q = conn.run(sql, values);
    have = q.next();
    for (size_t i = 0; have && i < cols.size(); ++i)
        out[i] = coerceToField(q.value(int(i)), s.field(cols[i]));
    recycleQuery(conn, std::move(q));
    return have;
}

} // namespace

void Recordset::UpdateBatch(int affectRecords)
{
    requireOpen("UpdateBatch");
    if (m_editMode != adEditNone)
        Update();
    RowStore& s = *m_store;
    resolveJournals(s, false);
    QVarLengthArray<uint32_t, 16> rows;
    // A row another view is still adding is not part of this batch (this
    // view's own add has ended above).
    for (uint32_t row : flaggedAffectedRows(affectRecords))
        if (s.isPending(row) && !(s.status(row) & RecAdding))
            rows.push_back(row);
    if (rows.empty())
        return;
    Connection& conn = requireConnection(m_connection, "UpdateBatch");
    const BatchColumns t = targetOf(s, conn, "UpdateBatch");

    const bool ownTransaction = !conn.inTransaction();
    // Inside the caller's transaction the rows' state is kept for a rollback.
    std::vector<RowSnapshot> before;
    if (!ownTransaction) {
        before.reserve(rows.size());
        for (uint32_t row : rows)
            before.push_back(s.snapshot(row));
    }
    std::vector<std::pair<uint32_t, int>> readBackCells;
    if (ownTransaction)
        conn.BeginTrans();

    QVarLengthArray<uint32_t, 16> accepted;
    QVarLengthArray<uint32_t, 16> conflicts;
    const bool sqlite = conn.backend() == Backend::SQLite;
    // A delete or an update; the rows it matched. On SQLite the raw statement
    // is kept from row to row while the text repeats.
    std::optional<SqliteStatement> kept;
    auto execute = [&](const QString& sql, const QVariantList& values) -> qint64 {
        if (!sqlite) {
            QSqlQuery q = conn.run(sql, values);
            return conn.lastRecordsAffected();
        }
        if (!kept || kept->text() != sql) {
            kept.reset();
            kept.emplace(conn, sql);
        }
        kept->run(values);
        const qint64 matched = kept->changes();
        conn.notifyExecuteComplete(matched, Error{}, sql);
        return matched;
    };
    try {
        // Deletes.
        for (uint32_t row : rows) {
            if (!(s.status(row) & RecDeleted) || (s.status(row) & RecNew))
                continue;
            QVariantList values;
            std::vector<int> match = t.keys;
            for (int c : t.writable)
                if (!contains(match, c) && changedColumn(s, row, c))
                    match.push_back(c);
            std::vector<bool> nulls = whereValues(s, row, match, values);
            const QString& sql = whereStatement(
                t.deletes, [&] { return QStringLiteral("Delete From ") + t.table; }, s, match, std::move(nulls));
            (execute(sql, values) == 0 ? conflicts : accepted).push_back(row);
        }
        // Updates.
        QVarLengthArray<int, 32> changed, match;
        for (uint32_t row : rows) {
            const uint32_t st = s.status(row);
            if (!(st & RecModified) || (st & (RecDeleted | RecNew)))
                continue;
            changed.clear();
            for (int c : t.writable)
                if (changedColumn(s, row, c))
                    changed.push_back(c);
            if (changed.empty()) {
                accepted.push_back(row);
                continue;
            }
            match.clear();
            match.append(t.keys.data(), qsizetype(t.keys.size()));
            for (int c : changed)
                if (!contains(match, c))
                    match.push_back(c);
            QVariantList values;
            const QString& sql = updateStatement(s, t, row, changed, match, values);
            (execute(sql, values) == 0 ? conflicts : accepted).push_back(row);
        }
        kept.reset();
        // Inserts: consecutive rows that set the same columns share a statement.
        std::vector<uint32_t> inserts;
        for (uint32_t row : rows)
            if ((s.status(row) & RecNew) && !(s.status(row) & RecDeleted))
                inserts.push_back(row);
        size_t i = 0;
        while (i < inserts.size()) {
            const RowEdit& e0 = *s.row(inserts[i]).edit();
            std::vector<int> cols;
            for (int c : t.writable)
                if (e0.assigned[size_t(c)])
                    cols.push_back(c);
            std::vector<int> readBack;
            for (int k : t.keys)
                if (!contains(cols, k))
                    readBack.push_back(k);
            const int perRow = std::max<int>(1, int(cols.size()));
            // SQLite gives back the rows of a multi-row Returning in no set
            // order: there rows with keys to read back go one by one through
            // one statement.
            const bool oneByOne = sqlite && !readBack.empty();
            int maxValues = MaxInsertValues;
            if (sqlite)
                maxValues = std::min(maxValues, sqlite3_limit(conn.sqliteHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
            const size_t limit = oneByOne ? inserts.size() : size_t(std::max(1, std::min(MaxInsertRows, maxValues / perRow)));
            size_t j = i;
            while (j < inserts.size() && j - i < limit && s.row(inserts[j]).edit()->assigned == e0.assigned)
                ++j;
            if (cols.empty())
                j = i + 1;
            const size_t perStatement = oneByOne ? 1 : j - i;
            // The text is kept for the next statement of as many rows.
            if (t.insertSql.isEmpty() || t.insertColumns != cols || t.insertReadBack != readBack
                || t.insertRows != perStatement) {
                t.insertSql = insertStatement(s, t.table, cols, readBack, perStatement);
                t.insertColumns = cols;
                t.insertReadBack = readBack;
                t.insertRows = perStatement;
            }
            const QString& sql = t.insertSql;
            if (sqlite) {
                SqliteStatement insert(conn, sql);
                QVariantList values;
                values.reserve(qsizetype(perStatement * cols.size()));
                for (size_t r = i; r < j; r += perStatement) {
                    values.clear();
                    for (size_t n = r; n < r + perStatement; ++n)
                        for (int c : cols)
                            values << s.value(inserts[n], c);
                    const QVariantList back = insert.run(values);
                    for (size_t k = 0; k < readBack.size() && k < size_t(back.size()); ++k) {
                        s.setValue(inserts[r], readBack[k], coerceToField(back[qsizetype(k)], s.field(readBack[k])));
                        readBackCells.emplace_back(inserts[r], readBack[k]);
                    }
                    for (size_t n = r; n < r + perStatement; ++n)
                        accepted.push_back(inserts[n]);
                }
                conn.notifyExecuteComplete(qint64(j - i), Error{}, sql);
                i = j;
                continue;
            }
            QVariantList values;
            values.reserve(qsizetype((j - i) * cols.size()));
            for (size_t r = i; r < j; ++r)
                for (int c : cols)
                    values << s.value(inserts[r], c);
            QSqlQuery q = conn.run(sql, values);
            if (!readBack.empty()) {
                for (size_t r = i; r < j && q.next(); ++r)
                    for (size_t k = 0; k < readBack.size(); ++k) {
                        s.setValue(inserts[r], readBack[k], coerceToField(q.value(int(k)), s.field(readBack[k])));
                        readBackCells.emplace_back(inserts[r], readBack[k]);
                    }
            }
            for (size_t r = i; r < j; ++r)
                accepted.push_back(inserts[r]);
            i = j;
        }
        if (ownTransaction)
            conn.CommitTrans();
    } catch (...) {
        kept.reset();
        if (ownTransaction) {
            try {
                conn.RollbackTrans();
            } catch (...) {
            }
            // Nothing was accepted; only the keys read back are undone.
            for (const auto& [row, col] : readBackCells) {
                s.setValue(row, col, nullVariant());
                s.clearAssigned(row, col);
            }
        } else {
            // The statements already sent stay in the caller's transaction.
            auto journal = std::make_shared<BatchJournal>();
            journal->connection = &conn;
            journal->token = transactionToken(conn);
            journal->serial = conn.transactionSerial();
            for (RowSnapshot& snap : before)
                if (std::find(accepted.begin(), accepted.end(), snap.row) != accepted.end())
                    journal->rows.push_back(std::move(snap));
            for (uint32_t row : accepted)
                s.acceptRow(row);
            s.journals().push_back(journal);
        }
        s.rowsMoved();
        throw;
    }
    if (!ownTransaction) {
        auto journal = std::make_shared<BatchJournal>();
        journal->connection = &conn;
        // Every statement went through: the transaction is open as of now.
        journal->openAt = transactionEvents();
        journal->token = transactionToken(conn);
        journal->serial = conn.transactionSerial();
        journal->rows = std::move(before);
        s.journals().push_back(journal);
    }
    for (uint32_t row : accepted) {
        s.setStatus(row, s.status(row) & ~RecConcurrencyViolation);
        s.acceptRow(row);
    }
    for (uint32_t row : conflicts)
        s.setStatus(row, s.status(row) | RecConcurrencyViolation);
    s.rowsMoved();
    refreshView();
    if (!conflicts.empty())
        throw LdxError(errors::adErrRowConflict, QStringLiteral("Recordset.UpdateBatch"),
                       QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                                      "it was last read."));
}

qint64 Recordset::ResyncFrom(const QString& statement, const QVariantList& values, qint64* returned)
{
    requireOpen("Resync");
    RowStore& s = *m_store;
    resolveJournals(s, false);
    Connection& conn = requireConnection(m_connection, "Resync");
    std::vector<int> keys;
    for (int c = 0; c < s.fieldCount(); ++c)
        if (s.field(c).attributes & adFldKeyColumn)
            keys.push_back(c);
    if (keys.empty())
        throw LdxError(errors::adErrNoBaseTable, QStringLiteral("Recordset.Resync"),
                       QStringLiteral("Insufficient base table information for updating or refreshing."));
    QSqlQuery q = conn.run(statement, values);
    const QSqlRecord rec = q.record();
    std::vector<int> cols;
    for (int i = 0; i < rec.count(); ++i) {
        const int c = s.fieldIndex(rec.fieldName(i));
        if (c < 0)
            throw LdxError(errors::adErrItemNotFound, QStringLiteral("Recordset.Resync"),
                           QStringLiteral("The statement returns a column the recordset does not have: ") + rec.fieldName(i));
        cols.push_back(c);
    }
    std::vector<int> keyAt;
    for (int key : keys) {
        const auto it = std::find(cols.begin(), cols.end(), key);
        if (it == cols.end())
            throw LdxError(errors::adErrItemNotFound, QStringLiteral("Recordset.Resync"),
                           QStringLiteral("The statement does not return the key column ") + s.field(key).name);
        keyAt.push_back(int(it - cols.begin()));
    }
    qint64 matched = 0, rows = 0;
    bool removed = false;
    while (q.next()) {
        ++rows;
        std::vector<QVariant> got(cols.size());
        for (size_t i = 0; i < cols.size(); ++i)
            got[i] = coerceToField(q.value(int(i)), s.field(cols[i]));
        for (uint32_t row = 0; row < uint32_t(s.rowCount()); ++row) {
            const Row& r = s.row(row);
            if (r.status() & (RecNew | RecGone))
                continue;
            bool same = true;
            for (size_t k = 0; same && k < keys.size(); ++k)
                same = ValuesEqual(s.original(row, keys[k]), got[size_t(keyAt[k])]);
            if (!same)
                continue;
            if ((r.status() & RecModified) && !(r.status() & RecDeleted)) {
                // The returned columns take the database's values, but for
                // those with a pending change: they stay pending, against
                // the original they were changed from.
                std::vector<QVariant> fresh(size_t(s.fieldCount()));
                for (int c = 0; c < s.fieldCount(); ++c)
                    fresh[size_t(c)] = s.original(row, c);
                for (size_t i = 0; i < cols.size(); ++i) {
                    if (!ValuesEqual(s.value(row, cols[i]), fresh[size_t(cols[i])]))
                        continue;
                    fresh[size_t(cols[i])] = got[i];
                    s.setValue(row, cols[i], got[i]);
                }
                s.setOriginal(row, fresh);
                bool pending = false;
                for (int c = 0; c < s.fieldCount() && !pending; ++c)
                    pending = !ValuesEqual(s.value(row, c), fresh[size_t(c)]);
                if (!pending) {
                    s.setStatus(row, RecUnmodified);
                    s.clearAssigned(row);
                }
                ++matched;
                break;
            }
            // A pending delete gives way to what the database has.
            if (r.status() & RecDeleted)
                s.revertRow(row);
            std::vector<QVariant> fresh(size_t(s.fieldCount()));
            for (int c = 0; c < s.fieldCount(); ++c)
                fresh[size_t(c)] = s.original(row, c);
            for (size_t i = 0; i < cols.size(); ++i) {
                fresh[size_t(cols[i])] = got[i];
                s.setValue(row, cols[i], got[i]);
            }
            s.setOriginal(row, fresh);
            removed = removed || (r.status() & RecDeleted);
            s.setStatus(row, RecUnmodified);
            s.clearAssigned(row);
            ++matched;
            break;
        }
    }
    recycleQuery(conn, std::move(q));
    if (returned)
        *returned = rows;
    if (removed)
        s.rowsMoved();
    refreshView();
    notifyMove(adRsnResynch);
    return matched;
}

void Recordset::Resync(int affectRecords, int resyncValues)
{
    requireOpen("Resync");
    RowStore& s = *m_store;
    resolveJournals(s, false);
    Connection& conn = requireConnection(m_connection, "Resync");
    const BatchColumns t = targetOf(s, conn, "Resync");
    auto select = [&] {
        QString head = QStringLiteral("Select ");
        for (size_t i = 0; i < t.writable.size(); ++i)
            head += (i ? QStringLiteral(", ") : QString()) + s.field(t.writable[i]).name;
        return head + QStringLiteral(" From ") + t.table;
    };
    std::vector<QVariant> stored(t.writable.size());
    for (uint32_t row : affectedRows(affectRecords)) {
        if (s.status(row) & (RecNew | RecGone))
            continue;
        QVariantList values;
        std::vector<bool> nulls = whereValues(s, row, t.keys, values);
        const bool found = readRow(conn, whereStatement(t.rereads, select, s, t.keys, std::move(nulls)), values, s,
                                   t.writable, stored);
        const Row& r = s.row(row);
        s.setStatus(row, r.status() & ~RecConcurrencyViolation);
        if (!found) {
            s.setStatus(row, r.status() | RecDBDeleted);
            continue;
        }
        s.setStatus(row, r.status() & ~RecDBDeleted);
        std::vector<QVariant> fresh(size_t(s.fieldCount()));
        for (int c = 0; c < s.fieldCount(); ++c)
            fresh[size_t(c)] = s.original(row, c);
        for (size_t i = 0; i < t.writable.size(); ++i)
            fresh[size_t(t.writable[i])] = std::move(stored[i]);
        if (resyncValues == adResyncAllValues) {
            for (int c = 0; c < s.fieldCount(); ++c)
                s.setValue(row, c, fresh[size_t(c)]);
            s.setOriginal(row, fresh);
            const bool deleted = r.status() & RecDeleted;
            s.setStatus(row, (r.status() & RecDBDeleted) | RecUnmodified);
            if (deleted)
                s.rowsMoved();
            s.clearAssigned(row);
        } else {
            // Underlying values only: pending changes stay; unchanged fields follow the database.
            const uint32_t keep = r.status();
            for (int c = 0; c < s.fieldCount(); ++c)
                if (holdsOriginal(s, row, c))
                    s.setValue(row, c, fresh[size_t(c)]);
            s.setOriginal(row, fresh);
            s.setStatus(row, keep);
        }
    }
    refreshView();
    notifyMove(adRsnResynch);
}

} // namespace ado
