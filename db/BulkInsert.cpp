#include "BulkInsert.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace {

const QString Source = QStringLiteral("BulkInsert");

} // namespace

// The prepared single-row statement on the SQLite handle.
struct BulkInsert::Native {
    sqlite3* db = nullptr;
    sqlite3_stmt* row = nullptr;
    ~Native() { sqlite3_finalize(row); }
};

BulkInsert::BulkInsert(ado::Connection& connection, const QString& table, const QStringList& columns,
                       int rowsPerStatement)
    : m_connection(connection), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement)
{
    m_values.reserve(columns.size() * rowsPerStatement);
    m_fullStatement = statementFor(rowsPerStatement);
    if (sqlite3* db = connection.sqliteHandle()) {
        m_native = std::make_unique<Native>();
        m_native->db = db;
    }
}

BulkInsert::~BulkInsert() = default;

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
    m_values += row;
    if (++m_pending == m_rowsPerStatement)
        flush();
}

void BulkInsert::flush()
{
    if (!m_pending)
        return;
    if (m_native)
        sendNative(m_pending);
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
                check(m.raw() % Money::Scale == 0 ? sqlite3_bind_int64(stmt, index, m.raw() / Money::Scale)
                                                   : sqlite3_bind_double(stmt, index, m.toDouble()));
                continue;
            }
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
                check(sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT));
                break;
            }
            default: {
                const QString s = v.toString();
                check(sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
                break;
            }
            }
        }
        check(sqlite3_step(stmt));
    }
}
