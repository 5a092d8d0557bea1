// Opening a recordset from the database, Requery and Resync.
#include "platform/ado/Recordset.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetAsync.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/ado/RecordsetJournal.h"
#include "platform/ado/RecordsetShape.h"
#include "platform/ado/RecordsetTable.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/StatementCache.h"

#include "platform/base/LdxError.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace ado {

namespace {

// "NUMERIC(19,4)" -> 19, 4
void sizeOf(const QString& decl, int* a, int* b)
{
    const qsizetype open = decl.indexOf(u'(');
    if (open < 0)
        return;
    const QStringList parts = decl.mid(open + 1).remove(u')').split(u',');
    if (!parts.isEmpty())
        *a = parts[0].trimmed().toInt();
    if (parts.size() > 1)
        *b = parts[1].trimmed().toInt();
}

FieldInfo fieldFromDecl(const QString& name, const QString& declared, const QVariant& sample)
{
    FieldInfo f;
    f.name = name;
    f.attributes = adFldUpdatable | adFldIsNullable | adFldMayBeNull;
    const QString d = declared.trimmed().toUpper();
    int a = 0, b = 0;
    sizeOf(d, &a, &b);
    if (d.isEmpty()) {
        // An expression: its type from the first row's value.
        f.attributes = adFldUnknownUpdatable | adFldIsNullable | adFldMayBeNull;
        switch (sample.metaType().id()) {
        case QMetaType::LongLong: case QMetaType::Int: f.type = adInteger; f.definedSize = 4; break;
        case QMetaType::Double: f.type = adDouble; f.definedSize = 8; break;
        case QMetaType::QString: f.type = adVarChar; break;
        default: f.type = isNullValue(sample) || !sample.isValid() ? adVariant : adVarChar; break;
        }
        return f;
    }
    if (d.startsWith(u"BIGINT")) { f.type = adBigInt; f.definedSize = 8; }
    else if (d.startsWith(u"SMALLINT")) { f.type = adSmallInt; f.definedSize = 2; }
    else if (d.contains(u"INT")) { f.type = adInteger; f.definedSize = 4; }
    else if (d.startsWith(u"NUMERIC") || d.startsWith(u"DECIMAL") || d.startsWith(u"NUMBER")) {
        f.type = adNumeric; f.precision = a ? a : 38; f.numericScale = b; f.definedSize = 19;
    }
    else if (d.startsWith(u"NCHAR") || d.startsWith(u"CHAR")) { f.type = adChar; f.definedSize = a ? a : 1; }
    else if (d.contains(u"CHAR")) { f.type = adVarChar; f.definedSize = a; }
    else if (d.startsWith(u"TEXT") || d.startsWith(u"CLOB")) { f.type = adLongVarChar; f.definedSize = 2147483647; f.attributes |= adFldLong; }
    else if (d.startsWith(u"REAL") || d.startsWith(u"DOUBLE") || d.startsWith(u"FLOAT")) { f.type = adDouble; f.definedSize = 8; }
    else if (d.startsWith(u"DATE") || d.startsWith(u"TIMESTAMP") || d.startsWith(u"DATETIME")) { f.type = adDBTimeStamp; f.definedSize = 16; }
    else if (d.startsWith(u"BOOL")) { f.type = adBoolean; f.definedSize = 2; }
    else if (d.startsWith(u"BLOB") || d.startsWith(u"BYTEA")) { f.type = adLongVarBinary; f.definedSize = 2147483647; f.attributes |= adFldLong; }
    else { f.type = adVariant; }
    return f;
}

FieldInfo fieldFromPostgres(const QSqlField& qf)
{
    FieldInfo f;
    f.name = qf.name();
    f.attributes = adFldUpdatable | adFldIsNullable | adFldMayBeNull;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int oid = qf.typeID();
    QT_WARNING_POP
    switch (oid) {
    case 16: f.type = adBoolean; f.definedSize = 2; break;
    case 20: f.type = adBigInt; f.definedSize = 8; break;
    case 21: f.type = adSmallInt; f.definedSize = 2; break;
    case 23: case 26: f.type = adInteger; f.definedSize = 4; break;
    case 700: f.type = adSingle; f.definedSize = 4; break;
    case 701: f.type = adDouble; f.definedSize = 8; break;
    case 1700:
        f.type = adNumeric; f.definedSize = 19;
        f.precision = qf.length() > 0 ? qf.length() : 38;
        f.numericScale = qf.precision() > 0 ? qf.precision() : 0;
        break;
    case 25: f.type = adLongVarChar; f.definedSize = 2147483647; f.attributes |= adFldLong; break;
    case 1043: f.type = adVarChar; f.definedSize = qf.length() > 0 ? qf.length() : 0; break;
    case 1042: f.type = adChar; f.definedSize = qf.length() > 0 ? qf.length() : 1; break;
    case 1082: f.type = adDBDate; f.definedSize = 6; break;
    case 1083: f.type = adDBTime; f.definedSize = 6; break;
    case 1114: case 1184: f.type = adDBTimeStamp; f.definedSize = 16; break;
    case 17: f.type = adLongVarBinary; f.definedSize = 2147483647; f.attributes |= adFldLong; break;
    default:
        switch (qf.metaType().id()) {
        case QMetaType::Int: f.type = adInteger; break;
        case QMetaType::LongLong: f.type = adBigInt; break;
        case QMetaType::Double: f.type = adDouble; break;
        case QMetaType::QString: f.type = adVarChar; break;
        default: f.type = adVariant; break;
        }
    }
    return f;
}

// The row a statement stands on, each value as the driver would have made
// it (integer, double, text, Null, blob).
void appendSqliteRow(RowStore& store, sqlite3_stmt* stmt)
{
    const int n = store.fieldCount();
    for (int i = 0; i < n; ++i) {
        Column& col = store.columnToFill(i);
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            col.appendInt64(sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT:
            col.appendDouble(sqlite3_column_double(stmt, i));
            break;
        case SQLITE_NULL:
            col.appendNull();
            break;
        case SQLITE_BLOB:
            col.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
            break;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            col.appendUtf8(text, sqlite3_column_bytes(stmt, i));
            break;
        }
        }
    }
    store.addReadRows(1);
}

// The remaining rows of a stepped statement.
void appendSqliteRows(RowStore& store, sqlite3_stmt* stmt, const std::atomic<bool>* cancel)
{
    for (;;) {
        if (cancel && *cancel)
            return;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            throw LdxError(errors::adErrCommandText, QStringLiteral("Recordset.Open"),
                           QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        appendSqliteRow(store, stmt);
    }
}

PGresult* pgResult(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    // Qt names the handle by libpq's struct.
    if (h.isValid() && (qstrcmp(h.typeName(), "pg_result*") == 0 || qstrcmp(h.typeName(), "PGresult*") == 0))
        return *static_cast<PGresult* const*>(h.constData());
    return nullptr;
}

// PostgreSQL: how a column's values are read from a result. Whole numbers,
// texts, numerics and plain timestamps are taken from their text form as the
// driver would take them; other types through the driver.
enum class PgWay : uint8_t { Driver, Whole, Date, Text };

PgWay pgWay(int oid)
{
    if (oid == 20 || oid == 21 || oid == 23)
        return PgWay::Whole;
    if (oid == 1082 || oid == 1114)
        return PgWay::Date;
    if (oid == 25 || oid == 1042 || oid == 1043 || oid == 1700)
        return PgWay::Text;
    return PgWay::Driver;
}

// One value from its text form; false when the driver has to convert it
// (other types, fractions of seconds, special values). A Null has no bytes,
// so only an empty value asks whether it is one.
bool appendPgValue(Column& col, const PGresult* res, int row, int i, PgWay way)
{
    if (way == PgWay::Driver)
        return false;
    const int bytes = PQgetlength(res, row, i);
    if (bytes == 0 && PQgetisnull(res, row, i)) {
        col.appendNull();
        return true;
    }
    const char* text = PQgetvalue(res, row, i);
    if (way == PgWay::Whole) {
        int64_t v = 0;
        const auto [end, ec] = std::from_chars(text, text + bytes, v);
        if (ec != std::errc() || end != text + bytes)
            return false;
        col.appendInt64(v);
        return true;
    }
    if (way == PgWay::Date && bytes != 10 && bytes != 19)
        return false;
    col.appendUtf8(text, bytes);
    return true;
}

// PostgreSQL: the current row's values read from the driver's result.
void appendPgRow(RowStore& store, QSqlQuery& q, PGresult* whole, const std::vector<int>& oids)
{
    // Rows read one by one arrive each in a result of their own; the rows
    // read in one piece are all in the same one.
    PGresult* res = whole ? whole : pgResult(q);
    const int row = q.isForwardOnly() ? 0 : q.at();
    const bool inResult = res && row < PQntuples(res);
    for (int i = 0; i < store.fieldCount(); ++i) {
        Column& col = store.columnToFill(i);
        if (!inResult || !appendPgValue(col, res, row, i, pgWay(oids[size_t(i)])))
            col.append(q.value(i));
    }
}

// PostgreSQL: the rows first to end of a result read in one piece, as
// appendPgRow reads them (the query is moved to a row for the values the
// driver converts). False, with no row added, when cancelled.
bool appendPgRows(RowStore& store, QSqlQuery& q, const PGresult* res, const std::vector<int>& oids, int first, int end,
                  const std::atomic<bool>* cancel)
{
    const int n = store.fieldCount();
    std::vector<PgWay> ways(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ways[size_t(i)] = pgWay(oids[size_t(i)]);
        store.columnToFill(i).reserve(size_t(end - first));
    }
    const uint32_t before = store.baseRows();
    for (int row = first; row < end; ++row) {
        if (cancel && *cancel) {
            for (int i = 0; i < n; ++i)
                store.columnToFill(i).truncate(before);
            return false;
        }
        for (int i = 0; i < n; ++i) {
            Column& col = store.columnToFill(i);
            if (!appendPgValue(col, res, row, i, ways[size_t(i)])) {
                q.seek(row);
                col.append(q.value(i));
            }
        }
    }
    store.addReadRows(size_t(end - first));
    return true;
}

// A store with the fields and base table of another, without rows.
std::shared_ptr<RowStore> emptyStoreLike(const RowStore& other)
{
    auto store = std::make_shared<RowStore>();
    store->setFields(other.fields(), &other);
    store->setUniqueSchema(other.uniqueSchema());
    store->setUniqueTable(other.uniqueTable());
    return store;
}

} // namespace

// The fields of a statement's rows as an open worked them out: what the
// result describes of each column (to tell that a later result is of the
// same shape), the fields with the base table's nullability and keys, and
// their name lookup. Columns typed by their first value are worked out again
// at every open.
struct StatementFields {
    struct Described {
        QString name;     // SQLite: the name and the declared type
        QString declared;
        bool hasDeclared = false;
        QByteArray name8; // PostgreSQL: the name, type and modifier
        int oid = 0;
        int mod = 0;
    };
    std::vector<Described> described;
    std::vector<FieldInfo> fields;
    std::vector<int> sampled;
    std::vector<int> oids;
    RowStore names; // the fields, for their name lookup
    QString uniqueSchema, uniqueTable;
    std::shared_ptr<const TableInfo> info;
};

namespace {

// SQLite's UTF-16 texts of a column, as Qt's driver reads them (so that
// SQLite does not convert them back and forth).
QStringView sqliteText16(const void* text)
{
    return text ? QStringView(static_cast<const char16_t*>(text)) : QStringView();
}

// Nullability and keys of a field from its base table's description.
void applyTableInfo(FieldInfo& f, const TableInfo& info)
{
    const QString col = f.name.toLower();
    if (!info.columns.contains(col)) {
        f.attributes = (f.attributes & ~adFldUpdatable) | adFldUnknownUpdatable;
        return;
    }
    if (info.notNull.contains(col))
        f.attributes &= ~(adFldIsNullable | adFldMayBeNull);
    if (info.keyColumns.contains(col))
        f.attributes = (f.attributes | adFldKeyColumn) & ~(adFldIsNullable | adFldMayBeNull);
}

// What the result describes of its columns; false when it cannot tell.
bool describeResult(const QSqlQuery* q, sqlite3_stmt* stmt, Backend backend,
                    std::vector<StatementFields::Described>* out)
{
    out->clear();
    if (stmt) {
        const int n = sqlite3_column_count(stmt);
        out->resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            StatementFields::Described& d = (*out)[size_t(i)];
            d.name = sqliteText16(sqlite3_column_name16(stmt, i)).toString();
            const void* decl = sqlite3_column_decltype16(stmt, i);
            d.hasDeclared = decl != nullptr;
            d.declared = sqliteText16(decl).toString();
        }
        return true;
    }
    if (backend != Backend::PostgreSQL || !q)
        return false;
    const PGresult* res = pgResult(*q);
    if (!res)
        return false;
    const int n = PQnfields(res);
    out->resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        StatementFields::Described& d = (*out)[size_t(i)];
        d.name8 = QByteArray(PQfname(res, i));
        d.oid = int(PQftype(res, i));
        d.mod = PQfmod(res, i);
    }
    return true;
}

// Whether the result's columns are those a kept description tells.
bool sameDescription(const QSqlQuery* q, sqlite3_stmt* stmt, Backend backend,
                     const std::vector<StatementFields::Described>& kept)
{
    if (stmt) {
        if (sqlite3_column_count(stmt) != int(kept.size()))
            return false;
        for (int i = 0; i < int(kept.size()); ++i) {
            const StatementFields::Described& d = kept[size_t(i)];
            const void* decl = sqlite3_column_decltype16(stmt, i);
            if (sqliteText16(sqlite3_column_name16(stmt, i)) != d.name || (decl != nullptr) != d.hasDeclared
                || (decl && sqliteText16(decl) != d.declared))
                return false;
        }
        return true;
    }
    const PGresult* res = backend == Backend::PostgreSQL && q ? pgResult(*q) : nullptr;
    if (!res || PQnfields(res) != int(kept.size()))
        return false;
    for (int i = 0; i < int(kept.size()); ++i) {
        const StatementFields::Described& d = kept[size_t(i)];
        if (int(PQftype(res, i)) != d.oid || PQfmod(res, i) != d.mod || qstrcmp(PQfname(res, i), d.name8.constData()) != 0)
            return false;
    }
    return true;
}

} // namespace

QVariant sqliteValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, i));
        return QString::fromUtf16(text, sqlite3_column_bytes16(stmt, i) / 2);
    }
    }
}

namespace {

// What a load reads of a result before its rows: the columns and the first
// row, through Qt's driver (query) or from SQLite's statement alone.
struct ResultHead {
    QSqlQuery* query = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool have = false;  // a first row stands
    QSqlRecord record;  // the driver's columns (with a query)

    int count() const { return query ? record.count() : sqlite3_column_count(stmt); }
    // Qt's driver drops the quotes of a column name.
    QString name(int i) const
    {
        return query ? record.fieldName(i) : sqliteText16(sqlite3_column_name16(stmt, i)).toString().remove(u'"');
    }
    QVariant sample(int i) const { return !have ? QVariant() : query ? query->value(i) : sqliteValue(stmt, i); }
};

std::shared_ptr<RowStore> loadResult(ResultHead& head, Connection* connection, Backend backend, const QString& select,
                                     const std::atomic<bool>* cancel)
{
    auto store = std::make_shared<RowStore>();
    sqlite3_stmt* const stmt = head.stmt;
    QSqlQuery* const q = head.query;
    bool have = head.have;
    // The fields of the statement's last open, while its result has the same columns.
    std::shared_ptr<const StatementFields> kept = connection ? connection->statementFields(select) : nullptr;
    if (kept && !sameDescription(q, stmt, backend, kept->described))
        kept.reset();
    std::shared_ptr<StatementFields> made;
    std::vector<int> oids;
    int n = 0;
    if (kept) {
        std::vector<FieldInfo> fields = kept->fields;
        for (int i : kept->sampled) {
            FieldInfo& f = fields[size_t(i)];
            f = fieldFromDecl(f.name, QString(), head.sample(i));
            if (kept->info)
                applyTableInfo(f, *kept->info);
        }
        store->setFields(std::move(fields), &kept->names);
        oids = kept->oids;
        n = store->fieldCount();
    } else {
        if (q)
            head.record = q->record();
        n = head.count();
        if (connection) {
            made = std::make_shared<StatementFields>();
            if (!describeResult(q, stmt, backend, &made->described) || int(made->described.size()) != n)
                made.reset();
        }
        for (int i = 0; i < n; ++i) {
            if (backend == Backend::PostgreSQL) {
                store->addField(fieldFromPostgres(head.record.field(i)));
            } else {
                const void* decl = stmt ? sqlite3_column_decltype16(stmt, i) : nullptr;
                if (!decl && made)
                    made->sampled.push_back(i);
                store->addField(fieldFromDecl(head.name(i), sqliteText16(decl).toString(), head.sample(i)));
            }
        }
        if (backend == Backend::PostgreSQL) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            for (int i = 0; i < n; ++i)
                oids.push_back(head.record.field(i).typeID());
            QT_WARNING_POP
        }
    }
    // SQLite: the driver (or the caller) has read the first row; the
    // statement stands on it, and the rows after it are read from the
    // statement itself.
    const bool direct = stmt && (!q || q->isForwardOnly());
    // PostgreSQL: the rows after the first from the driver's results (all
    // rows when they came in one piece).
    PGresult* whole = q && !oids.empty() && !q->isForwardOnly() ? pgResult(*q) : nullptr;
    if (whole && have && q->at() >= 0) {
        // Every row at once; the query then stands after its last row, as
        // the row-by-row read leaves it.
        appendPgRows(*store, *q, whole, oids, q->at(), PQntuples(whole), cancel);
        q->last();
        q->next();
        have = false;
    }
    while (have) {
        if (cancel && *cancel)
            break;
        if (!q) {
            appendSqliteRow(*store, stmt);
        } else {
            if (!oids.empty() && (store->baseRows() > 0 || whole)) {
                appendPgRow(*store, *q, whole, oids);
            } else {
                for (int i = 0; i < n; ++i)
                    store->columnToFill(i).append(q->value(i));
            }
            store->addReadRows(1);
        }
        if (direct) {
            appendSqliteRows(*store, stmt, cancel);
            break;
        }
        have = q->next();
    }
    store->shrink();
    if (kept) {
        store->setUniqueSchema(kept->uniqueSchema);
        store->setUniqueTable(kept->uniqueTable);
    } else {
        // Nullability and keys from the base table (after the rows: on PostgreSQL
        // another statement on the connection would end the row-by-row read).
        QString schema, table;
        std::shared_ptr<const TableInfo> info;
        if (connection && singleBaseTable(select, &schema, &table)) {
            store->setUniqueSchema(schema);
            store->setUniqueTable(table);
            info = tableInfo(*connection, schema, table);
            if (info)
                for (int i = 0; i < store->fieldCount(); ++i) {
                    FieldInfo f = store->field(i);
                    applyTableInfo(f, *info);
                    store->setField(i, f);
                }
        }
        if (made && !(cancel && *cancel)) {
            made->fields = store->fields();
            made->oids = oids;
            made->names.setFields(made->fields);
            made->uniqueSchema = store->uniqueSchema();
            made->uniqueTable = store->uniqueTable();
            made->info = std::move(info);
            connection->keepStatementFields(select, std::move(made));
        }
    }
    // Text expressions: the longest value as the defined size.
    for (int i = 0; i < n; ++i) {
        FieldInfo f = store->field(i);
        if (f.type != adVarChar || f.definedSize != 0)
            continue;
        int longest = 0;
        for (uint32_t r = 0; r < store->baseRows(); ++r)
            if (!store->column(i).isNull(r))
                longest = std::max(longest, int(store->column(i).textAt(r).size()));
        f.definedSize = std::max(longest, 1);
        store->setField(i, f);
    }
    return store;
}

} // namespace

std::shared_ptr<RowStore> loadRows(QSqlQuery& q, Connection* connection, Backend backend, const QString& select,
                                   const std::atomic<bool>* cancel)
{
    ResultHead head;
    head.query = &q;
    if (backend == Backend::SQLite) {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            head.stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    }
    head.have = q.next();
    return loadResult(head, connection, backend, select, cancel);
}

namespace {

// The first field of the rows a statement returns (of its first row only
// unless every row), typed as a recordset opened on it would give it; the
// rows left are read without their values.
QVariantList readFirstField(Connection& connection, const QString& statement, const QVariantList& values, bool everyRow)
{
    QVariantList out;
    QString sent;
    bool have = false;
    if (sqlite3_stmt* stmt = connection.runSqlite(statement, values, &sent, &have)) {
        // SQLite: the values from the kept statement, which goes back once its rows are read.
        auto giveBack = qScopeGuard([&] { giveBackSqliteStatement(connection, sent, stmt, true); });
        if (!have)
            return out;
        QVariant raw = sqliteValue(stmt, 0);
        const FieldInfo f = fieldFromDecl(QString(), sqliteText16(sqlite3_column_decltype16(stmt, 0)).toString(), raw);
        Column cell(cellKindForType(f.type));
        uint32_t rows = 0;
        for (;;) {
            cell.append(raw);
            ++rows;
            if (sqlite3_step(stmt) != SQLITE_ROW)
                break;
            if (!everyRow) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                }
                break;
            }
            raw = sqliteValue(stmt, 0);
        }
        out.reserve(rows);
        for (uint32_t r = 0; r < rows; ++r)
            out << cell.get(r, f.type);
        return out;
    }
    QSqlQuery q = connection.run(statement, values);
    const QSqlRecord record = q.isActive() && q.next() ? q.record() : QSqlRecord();
    if (record.count() > 0) {
        const Backend backend = connection.backend();
        FieldInfo f;
        if (backend == Backend::PostgreSQL) {
            f = fieldFromPostgres(record.field(0));
        } else {
            sqlite3_stmt* stmt = nullptr;
            const QVariant h = q.result() ? q.result()->handle() : QVariant();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
                stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
            f = fieldFromDecl(record.fieldName(0), sqliteText16(stmt ? sqlite3_column_decltype16(stmt, 0) : nullptr).toString(),
                              q.value(0));
        }
        // Stored and read back as a loaded row's cell is.
        Column cell(cellKindForType(f.type));
        uint32_t rows = 0;
        do {
            cell.append(q.value(0));
            ++rows;
        } while (everyRow && q.next());
        // The rest of the rows are read, as an open would.
        while (q.next()) {
        }
        out.reserve(rows);
        for (uint32_t r = 0; r < rows; ++r)
            out << cell.get(r, f.type);
    }
    recycleQuery(connection, std::move(q));
    return out;
}

} // namespace

QVariant firstFieldValue(Connection& connection, const QString& statement, const QVariantList& values)
{
    return readFirstField(connection, statement, values, false).value(0);
}

QVariantList firstFieldValues(Connection& connection, const QString& statement, const QVariantList& values)
{
    return readFirstField(connection, statement, values, true);
}

void Recordset::loadQuery(QSqlQuery& q, Connection* connection, Backend backend, const QString& select)
{
    m_store = loadRows(q, connection, backend, select);
}

void Recordset::openFromDatabase(const QString& text, const QVariantList& values, int options)
{
    Connection* conn = m_connection;
    if (!conn || conn->State() != adStateOpen)
        throw LdxError(errors::adErrObjectClosed, QStringLiteral("Recordset.Open"),
                       QStringLiteral("Operation is not allowed on an object referencing a closed or invalid "
                                      "connection."));
    m_sourceValues = values;
    if (options & (adAsyncExecute | adAsyncFetch | adAsyncFetchNonBlocking)) {
        AsyncOpen::start(*this, text, values);
        return;
    }
    if (isShapeCommand(text)) {
        openShape(*this, text, values);
        finishOpen();
        return;
    }
    // A query that never returns rows gives only its fields: kept for the
    // connection, the next open of it starts from them without a round trip.
    const bool noRows = values.isEmpty() && neverReturnsRows(text);
    if (noRows) {
        if (std::shared_ptr<const RowStore> shape = keptEmptyShape(*conn, text)) {
            m_store = emptyStoreLike(*shape);
            finishOpen();
            return;
        }
    }
    QString sent;
    bool have = false;
    if (sqlite3_stmt* stmt = conn->runSqlite(text, values, &sent, &have)) {
        // SQLite: the rows straight from the kept statement, which goes back
        // once they are read.
        bool ok = false;
        auto giveBack = qScopeGuard([&] { giveBackSqliteStatement(*conn, sent, stmt, ok); });
        ResultHead head;
        head.stmt = stmt;
        head.have = have;
        m_store = loadResult(head, conn, Backend::SQLite, text, nullptr);
        ok = true;
    } else {
        QSqlQuery q = conn->run(text, values);
        loadQuery(q, conn, conn->backend(), text);
        recycleQuery(*conn, std::move(q));
    }
    if (noRows && m_store->rowCount() == 0)
        keepEmptyShape(*conn, text, emptyStoreLike(*m_store));
    finishOpen();
}

void Recordset::Open(Command& command, CursorTypeEnum cursorType, LockTypeEnum lockType)
{
    if (m_open)
        throw LdxError(errors::adErrObjectOpen, QStringLiteral("Recordset.Open"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    m_cursorType = cursorType;
    m_lockType = lockType == adLockUnspecified ? adLockReadOnly : lockType;
    m_connection = command.ActiveConnection();
    m_source = command.CommandText();
    openFromDatabase(command.CommandText(), command.boundValues(), adCmdText);
}

namespace {

// A row's key as one text: the index keys of its key columns (the original
// values of a changed row).
QString rowKey(const RowStore& s, uint32_t row, const std::vector<int>& keys, bool original)
{
    QString key;
    for (int c : keys) {
        key += RowStore::indexKey(original ? s.original(row, c) : s.value(row, c));
        key += QChar(0x1f);
    }
    return key;
}

bool sameFieldNames(const RowStore& a, const RowStore& b)
{
    if (a.fields().size() != b.fields().size())
        return false;
    for (size_t c = 0; c < a.fields().size(); ++c)
        if (a.field(int(c)).name.compare(b.field(int(c)).name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

// Puts the rows still pending in `old` into `fresh` (the rows the same
// statement reads again), each at its row number in `old`, so that the views
// sharing the rows keep it as their current row. A changed or deleted row
// that the fresh rows hold under its key takes their values for the columns
// it did not change (its own originals for those it did, so a change made
// meanwhile elsewhere still conflicts), and the fresh row gives way to it.
// New rows, and rows the fresh read no longer has, come as they were.
// Rows sent in a transaction still open keep their row numbers as well, so
// that a rollback gives them their pending state back. False when the rows
// could not be put back (the fields differ).
bool RowStore::putBackPendingRows(const RowStore& old)
{
    RowStore& fresh = *this;
    std::vector<uint32_t> sent;
    for (const std::shared_ptr<BatchJournal>& journal : old.m_journals)
        for (const RowSnapshot& snap : journal->rows)
            sent.push_back(snap.row);
    std::sort(sent.begin(), sent.end());
    std::vector<uint32_t> pending;
    for (uint32_t row : old.flaggedRows())
        if (old.isPending(row))
            pending.push_back(row);
    if (!sent.empty()) {
        pending.insert(pending.end(), sent.begin(), sent.end());
        std::sort(pending.begin(), pending.end());
        pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    }
    if (pending.empty())
        return true;
    if (!sameFieldNames(old, fresh))
        return false;
    const int n = fresh.fieldCount();
    // The key columns; without them every column the batch writes.
    std::vector<int> keys;
    for (int c = 0; c < n; ++c)
        if (fresh.m_fields[size_t(c)].attributes & adFldKeyColumn)
            keys.push_back(c);
    if (keys.empty())
        for (int c = 0; c < n; ++c)
            if (fresh.m_fields[size_t(c)].writable && fresh.m_fields[size_t(c)].type != adChapter)
                keys.push_back(c);
    QHash<QString, uint32_t> freshByKey;
    if (std::any_of(pending.begin(), pending.end(), [&old](uint32_t row) { return !(old.status(row) & RecNew); })) {
        freshByKey.reserve(qsizetype(fresh.m_rows.size()));
        for (uint32_t row = 0; row < uint32_t(fresh.m_rows.size()); ++row) {
            QString key = rowKey(fresh, row, keys, false);
            if (!freshByKey.contains(key))
                freshByKey.insert(std::move(key), row);
        }
    }
    std::vector<uint8_t> replaced(fresh.m_rows.size(), 0);
    std::vector<Row> carried;
    carried.reserve(pending.size());
    for (const uint32_t row : pending) {
        const Row& r = old.m_rows[row];
        Row out;
        out.m_status = RecUnmodified; // set below, so the store notes the row as pending
        const auto match = (r.m_status & RecNew) ? freshByKey.constEnd() : freshByKey.constFind(rowKey(old, row, keys, true));
        // A row sent in the open transaction stays as it is, with the cells
        // its state before the send reads its originals from.
        const bool wasSent = std::binary_search(sent.begin(), sent.end(), row);
        if (wasSent && match != freshByKey.constEnd())
            replaced[*match] = 1;
        if (!wasSent && match != freshByKey.constEnd() && !replaced[*match]) {
            const uint32_t at = *match;
            replaced[at] = 1;
            out.m_base = fresh.m_rows[at].m_base;
            auto e = std::make_unique<RowEdit>();
            e->current.resize(n);
            e->original.resize(n);
            e->assigned.assign(size_t(n), 0);
            e->hasOriginal = true;
            for (int c = 0; c < n; ++c) {
                const QVariant value = old.value(row, c), original = old.original(row, c);
                const bool assigned = r.m_edit && r.m_edit->assigned[size_t(c)];
                if (fresh.m_fields[size_t(c)].type != adChapter && (assigned || !ValuesEqual(value, original))) {
                    e->current[c] = value;
                    e->original[c] = original;
                    e->assigned[size_t(c)] = 1;
                } else {
                    e->current[c] = e->original[c] = fresh.value(at, c);
                }
            }
            out.m_edit = std::move(e);
        } else {
            out.m_base = fresh.m_baseRows++;
            for (int c = 0; c < n; ++c) {
                Column& to = fresh.m_columns[size_t(c)];
                const Column& from = old.m_columns[size_t(c)];
                if (from.kind() == to.kind())
                    to.appendCell(from, r.m_base);
                else
                    to.append(from.get(r.m_base, old.m_fields[size_t(c)].type));
            }
            if (r.m_edit)
                out.m_edit = std::make_unique<RowEdit>(*r.m_edit);
        }
        carried.push_back(std::move(out));
    }
    std::vector<uint32_t> kept;
    kept.reserve(fresh.m_rows.size());
    for (uint32_t row = 0; row < uint32_t(fresh.m_rows.size()); ++row)
        if (!replaced[row])
            kept.push_back(row);
    std::vector<Row> rows;
    rows.reserve(std::max<size_t>(kept.size() + carried.size(), size_t(pending.back()) + 1));
    size_t next = 0, ci = 0;
    for (uint32_t slot = 0; ci < carried.size() || next < kept.size(); ++slot) {
        if (ci < carried.size() && pending[ci] == slot) {
            rows.push_back(std::move(carried[ci++]));
        } else if (next < kept.size()) {
            rows.push_back(std::move(fresh.m_rows[kept[next++]]));
        } else {
            // Only pending rows further on: the slots between stay empty.
            Row gap(fresh.m_baseRows++, RecGone);
            for (Column& c : fresh.m_columns)
                c.appendNull();
            rows.push_back(std::move(gap));
        }
    }
    std::vector<int> indexed;
    for (int c = 0; c < n; ++c)
        if (fresh.isIndexed(c)) {
            indexed.push_back(c);
            fresh.setIndexed(c, false);
        }
    fresh.m_rows = std::move(rows);
    fresh.m_sortedOrders.clear();
    fresh.resetLog();
    for (size_t i = 0; i < pending.size(); ++i)
        fresh.setStatus(pending[i], old.status(pending[i]));
    for (int c : indexed)
        fresh.setIndexed(c, true);
    ++fresh.m_generation;
    return true;
}

void RowStore::takeRequeried(RowStore&& fresh)
{
    // A batch of a transaction that was rolled back is pending again first.
    if (!m_journals.empty())
        resolveJournals(*this, false);
    // The batches of the open transaction go on with the rows put back.
    if (fresh.putBackPendingRows(*this))
        fresh.m_journals = std::move(m_journals);
    fresh.takeIndexesOf(*this);
    const uint64_t id = m_id, seen = std::max(m_generation, fresh.m_generation);
    // Positions read of the old fields stay good while the fields are the same.
    const auto sameFields = [this, &fresh] {
        if (m_fields.size() != fresh.m_fields.size() || m_columns.size() != fresh.m_columns.size())
            return false;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const FieldInfo& x = m_fields[i];
            const FieldInfo& y = fresh.m_fields[i];
            if (x.name != y.name || x.type != y.type || x.definedSize != y.definedSize
                || x.precision != y.precision || x.numericScale != y.numericScale || x.attributes != y.attributes
                || x.writable != y.writable)
                return false;
        }
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].kind() != fresh.m_columns[i].kind())
                return false;
        return true;
    };
    if (!sameFields())
        m_fieldsVersion = fresh.m_fieldsVersion;
    m_fields = std::move(fresh.m_fields);
    m_byName = std::move(fresh.m_byName);
    m_columns = std::move(fresh.m_columns);
    m_rows = std::move(fresh.m_rows);
    m_baseRows = fresh.m_baseRows;
    m_changeLog = std::move(fresh.m_changeLog);
    m_logEpoch = fresh.m_logEpoch;
    m_logStart = fresh.m_logStart;
    m_flagged = std::move(fresh.m_flagged);
    m_eras = std::move(fresh.m_eras);
    m_nextEra = fresh.m_nextEra;
    m_indexes = std::move(fresh.m_indexes);
    m_uniqueTable = std::move(fresh.m_uniqueTable);
    m_uniqueSchema = std::move(fresh.m_uniqueSchema);
    m_shapeName = std::move(fresh.m_shapeName);
    m_chapters = std::move(fresh.m_chapters);
    m_journals = std::move(fresh.m_journals);
    m_sortedOrders = std::move(fresh.m_sortedOrders);
    m_id = id;
    m_generation = seen + 1; // views of the clones rebuild
}

SharedRowsEvents& SharedRowsEvents::instance()
{
    static SharedRowsEvents events;
    return events;
}

void Recordset::Requery(int options)
{
    requireOpen("Requery");
    if (!m_connection)
        throw LdxError(errors::adErrObjectClosed, QStringLiteral("Recordset.Requery"),
                       QStringLiteral("Operation is not allowed on an object referencing a closed or invalid "
                                      "connection."));
    // An add of this view ends: its row stays pending.
    implicitUpdate();
    const QString filterText = m_filter.metaType().id() == QMetaType::QString ? m_filter.toString() : QString();
    const QVariant filter = m_filter;
    const QString sort = m_sort;
    std::vector<bool> optimized;
    for (const FieldInfo& f : m_store->fields())
        optimized.push_back(f.optimize);
    const QString unique = m_store->uniqueTable(), uniqueSchema = m_store->uniqueSchema();
    const int async = options > 0 ? (options & (adAsyncExecute | adAsyncFetch | adAsyncFetchNonBlocking)) : 0;
    // What the new rows keep of the old ones, now or when they arrive.
    const auto restore = [filter, sort, optimized, unique, uniqueSchema](Recordset& r) {
        if (!unique.isEmpty()) {
            r.m_store->setUniqueTable(unique);
            r.m_store->setUniqueSchema(uniqueSchema);
        }
        for (size_t i = 0; i < optimized.size() && i < r.m_store->fields().size(); ++i)
            if (optimized[i])
                r.m_store->setIndexed(int(i), true);
        if (filter.metaType().id() == QMetaType::QString || filter.toInt() != 0)
            r.setFilter(filter);
        if (!sort.isEmpty())
            r.setSort(sort);
    };
    std::shared_ptr<RowStore> old = m_store;
    m_open = false;
    openFromDatabase(m_source, m_sourceValues, async);
    if (async) {
        m_async->into = old;
        m_async->afterRequery = restore;
        return;
    }
    // Clones keep sharing the rows: the shared store takes the new rows.
    const bool shared = old.use_count() > 1;
    if (shared) {
        old->takeRequeried(std::move(*m_store));
        m_store = old;
    } else {
        m_store->takeIndexesOf(*old);
    }
    reregisterChapter(*this);
    restore(*this);
    if (shared)
        emit SharedRowsEvents::instance().reread(m_store->id(), this);
    notifyMove(adRsnRequery);
}

void Recordset::syncJournal() const
{
    if (m_store && !m_store->journals().empty() && resolveJournals(*m_store, true))
        rebuildView(true);
}

} // namespace ado
