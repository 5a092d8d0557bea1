#include "BulkInsert.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

BulkInsert::BulkInsert(ado::Connection& connection, const QString& table, const QStringList& columns,
                       int rowsPerStatement)
    : m_connection(connection), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement)
{
    m_values.reserve(columns.size() * rowsPerStatement);
    m_fullStatement = statementFor(rowsPerStatement);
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
    m_connection.run(m_pending == m_rowsPerStatement ? m_fullStatement : statementFor(m_pending), m_values, false);
    m_sent += m_pending;
    m_pending = 0;
    m_values.clear();
}
