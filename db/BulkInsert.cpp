/*
 * Collects rows in one flat list and sends them a batch at a time by the route chosen at
 * construction: a prepared single-row statement on SQLite, a COPY on PostgreSQL, or an INSERT of
 * many rows through the connection. Adding the row that fills a batch sends it; a final flush
 * sends a part batch, and the destructor sends nothing. A failed send throws and leaves the
 * transaction to the caller. All routes take their table and column names from the same generated
 * INSERT.
 */
#include "BulkInsert.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

const QString Source = QStringLiteral("BulkInsert");

} // namespace

// The prepared single-row statement on the SQLite handle.
struct BulkInsert::Native {
    // Borrowed from the connection and not closed here; only the statement below belongs to this
    // object.
    sqlite3* db = nullptr;
    // Stays null until the first batch prepares it; finalizing a null statement does nothing.
    sqlite3_stmt* row = nullptr;
    ~Native() { sqlite3_finalize(row); }
};

// Settles the route once: an SQLite handle wins, then a PostgreSQL one, and with neither m_native
// nor m_pg set flush() falls back to INSERT statements.
BulkInsert::BulkInsert(ado::Connection& connection, const QString& table, const QStringList& columns,
                       int rowsPerStatement, Way way)
    : m_connection(connection), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement)
{
    m_values.reserve(columns.size() * rowsPerStatement);
    m_fullStatement = statementFor(rowsPerStatement);
    if (way != Way::Native)
        return;
    if (sqlite3* db = connection.sqliteHandle()) {
        m_native = std::make_unique<Native>();
        m_native->db = db;
        return;
    }
    const QVariant handle = connection.database().driver()->handle();
    // Qt names the handle by libpq's struct.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)) {
        // The variant stores the pointer itself, so constData() points to a PGconn* and is read
        // through one more level.
        m_pg = *static_cast<PGconn* const*>(handle.constData());
        // The table and columns as the data layer names them in its INSERT.
        const QString insert = connection.rewrite(statementFor(1)).statements.value(0);
        // The text must begin with these 12 characters, because mid(12, ...) cuts them off:
        // "INSERT INTO t (a,b) VALUES (?,?)" becomes "COPY t (a,b) FROM STDIN".
        const qsizetype into = insert.indexOf(QLatin1String("INSERT INTO "), 0, Qt::CaseInsensitive);
        const qsizetype values = insert.lastIndexOf(QLatin1String(" VALUES "), -1, Qt::CaseInsensitive);
        if (into != 0 || values < 0)
            throw LdxError(LdxError::InvalidArgument, Source, QStringLiteral("No COPY for the statement %1").arg(insert));
        m_copyStatement = (QStringLiteral("COPY ") + insert.mid(12, values - 12) + QStringLiteral(" FROM STDIN")).toUtf8();
    }
}

BulkInsert::~BulkInsert() = default;

// Repeats one group of placeholders per row: 2 rows of 3 columns end in "(?,?,?),(?,?,?)".
QString BulkInsert::statementFor(int rows) const
{
    QString row = QStringLiteral("(?");
    for (int i = 1; i < m_columns.size(); ++i)
        row += QStringLiteral(",?");
    row += u')';
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(u','));
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int i = 0; i < rows; ++i) {
        if (i)
            sql += u',';
        sql += row;
    }
    return sql;
}

void BulkInsert::add(const QVariantList& row)
{
    if (row.size() != m_columns.size())
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("BulkInsert.add"),
                       QStringLiteral("%1 values for the %2 columns of %3")
                           .arg(row.size()).arg(m_columns.size()).arg(m_table));
    // Appends the values one by one rather than the list as an element, so column c of row r lies
    // at r * columns + c.
    m_values += row;
    if (++m_pending == m_rowsPerStatement)
        flush();
}

// The waiting rows are counted as sent and dropped only after the send returns; when it throws,
// the counters and values stay as they were.
void BulkInsert::flush()
{
    if (!m_pending)
        return;
    if (m_native)
        sendNative(m_pending);
    else if (m_pg)
        sendCopy(m_pending);
    else
        m_connection.run(m_pending == m_rowsPerStatement ? m_fullStatement : statementFor(m_pending), m_values, false);
    m_sent += m_pending;
    m_pending = 0;
    m_values.clear();
}

// One step of the single-row statement per row: SQLite has no round trips
// to save, and a statement that writes one row needs no statement journal,
// which a multi-row one fills with a copy of every page it changes.
void BulkInsert::sendNative(int rows)
{
    Native& n = *m_native;
    // Binding reports SQLITE_OK and a finished insert SQLITE_DONE; any other code becomes an error
    // with the handle's message, read at once before another call replaces it.
    auto check = [&](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw LdxError(LdxError::ProviderError, Source,
                           QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errmsg(n.db))));
    };
    if (!n.row) {
        const QByteArray sql = m_connection.rewrite(statementFor(1)).statements.value(0).toUtf8();
        check(sqlite3_prepare_v2(n.db, sql.constData(), int(sql.size()), &n.row, nullptr));
    }
    sqlite3_stmt* stmt = n.row;
    // Runs on an exception as well, so a failed row does not leave the statement active or its
    // bound values held.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    const int columns = int(m_columns.size());
    for (int r = 0; r < rows; ++r) {
        if (r) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        for (int c = 0; c < columns; ++c) {
            const QVariant& raw = m_values[r * columns + c];
            const int index = c + 1;
            if (raw.metaType() == QMetaType::fromType<Money>()) {
                // The number SQLite keeps for the exact text of the amount.
                const Money m = raw.value<Money>();
                // A whole amount is bound as an integer and one with a fraction as a double: 5.00
                // goes in as 5, 5.25 as 5.25.
                check(m.raw() % Money::Scale == 0 ? sqlite3_bind_int64(stmt, index, m.raw() / Money::Scale)
                                                   : sqlite3_bind_double(stmt, index, m.toDouble()));
                continue;
            }
            // Null is tested after the conversion, on the value that is really bound.
            const QVariant v = m_connection.bindValue(raw);
            if (v.isNull()) {
                check(sqlite3_bind_null(stmt, index));
                continue;
            }
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
                check(sqlite3_bind_int64(stmt, index, v.toLongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                check(sqlite3_bind_double(stmt, index, v.toDouble()));
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because b is gone
                // before the step runs; the text below is copied for the same reason.
                check(sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT));
                break;
            }
            default: {
                const QString s = v.toString();
                // The length is in bytes, two for each UTF-16 unit.
                check(sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
                break;
            }
            }
        }
        check(sqlite3_step(stmt));
    }
}

namespace {

// A value in COPY's text form: backslash, tab and line ends escaped.
void appendCopyText(QByteArray& out, const QByteArray& text)
{
    // Working byte by byte is correct for UTF-8, since every byte of a multi-byte character is
    // 0x80 or higher and cannot equal one of the four escaped characters.
    for (const char ch : text) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
}

bool isNumber(int typeId)
{
    for (const int t : {QMetaType::Int, QMetaType::UInt, QMetaType::Short, QMetaType::UShort, QMetaType::LongLong,
                        QMetaType::ULongLong, QMetaType::Double, QMetaType::Float})
        if (typeId == t)
            return true;
    return false;
}

} // namespace

// One COPY of the batch: the server reads each value with its column's
// input routine, as it reads the INSERT's literal of the same text.
void BulkInsert::sendCopy(int rows)
{
    PGconn* pg = static_cast<PGconn*>(m_pg);
    auto fail = [&](const char* message) {
        throw LdxError(LdxError::ProviderError, Source, QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(message)));
    };
    const QSqlDriver* driver = m_connection.database().driver();
    const int columns = int(m_columns.size());
    QByteArray data;
    data.reserve(rows * columns * 12);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                data += '\t';
            const QVariant v = m_connection.bindValue(m_values[r * columns + c]);
            if (v.isNull()) {
                // COPY's mark for null. A text that happens to be \N has its backslash doubled by
                // appendCopyText and so stays a text.
                data += "\\N";
                continue;
            }
            if (isNumber(v.metaType().id())) {
                // The number's text as the driver writes it into a statement.
                QSqlField field(QString(), v.metaType());
                field.setValue(v);
                data += driver->formatValue(field).toUtf8();
            } else if (v.metaType().id() == QMetaType::QByteArray) {
                // Puts \\x into the data, which COPY reads as \x, the start of PostgreSQL's hex
                // form for bytea.
                data += "\\\\x";
                data += v.toByteArray().toHex();
            } else {
                appendCopyText(data, v.toString().toUtf8());
            }
        }
        data += '\n';
    }
    PGresult* begin = PQexec(pg, m_copyStatement.constData());
    const bool copying = PQresultStatus(begin) == PGRES_COPY_IN;
    // Copied before PQclear, which frees the result and its message.
    const QByteArray beginError = copying ? QByteArray() : QByteArray(PQresultErrorMessage(begin));
    PQclear(begin);
    if (!copying)
        fail(beginError.constData());
    // If the data could not be queued, the COPY is ended with an error text, which makes the
    // server reject the whole batch.
    const bool sent = PQputCopyData(pg, data.constData(), int(data.size())) == 1;
    if (PQputCopyEnd(pg, sent ? nullptr : "rows not sent") != 1)
        fail(PQerrorMessage(pg));
    QByteArray error;
    // libpq accepts the next command only after PQgetResult has returned null, so the loop runs to
    // its end and keeps the first error to throw afterwards.
    while (PGresult* res = PQgetResult(pg)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && error.isEmpty())
            error = PQresultErrorMessage(res);
        PQclear(res);
    }
    if (!sent && error.isEmpty())
        error = PQerrorMessage(pg);
    if (!error.isEmpty())
        fail(error.constData());
}
