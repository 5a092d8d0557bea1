/*
 * Writes user and buyer rows, and locks a user row, with bound values on the caller's connection.
 * runTraced executes each insert and lock statement and records its text and duration. InsertUser
 * must lock the table, read the highest id and insert in that order, so that no other writer can
 * draw the same id in between. Nothing is committed here, so the rows and locks depend on the
 * caller's transaction.
 */
#include "core/modLDXUsers.h"

#include "core/modDatabase.h"
#include "core/modLDXRights.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace modLDX {

namespace {

// The three placeholders are bound by position to id, company and accounting user id, so
// InsertUser's value list must keep this column order. Columns and values grow in step.
QString insertStatement()
{
    QString columns = QStringLiteral("User_Id, Company, QLA_USER_ID, Status");
    QString values = QStringLiteral("?, ?, ?, 1");
    // Every right and the credit-hold override off.
    for (int32_t right = 1; right <= 20; ++right) {
        columns += QStringLiteral(", ") + RightColumn(right);
        values += QStringLiteral(", 0");
    }
    columns += QStringLiteral(", CREDIT_HOLD_OVERRIDE");
    values += QStringLiteral(", 0");
    return QStringLiteral("Insert Into ") + modDatabase::OwnSchema() + QStringLiteral(".USERS (") + columns
           + QStringLiteral(") Values (") + values + u')';
}

// Runs a bound statement and traces it as the statement routine does.
QSqlQuery runTraced(ado::Connection& connection, const QString& sql, const QVariantList& values)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query = connection.run(sql, values);
    // The trace follows the run, so a statement that raises leaves no line here.
    modTrace::Trace(QStringLiteral("Execute SQL: ") + sql, float(timer.nsecsElapsed()) / 1e9f);
    return query;
}

} // namespace

int32_t InsertUser(ado::Connection& connection, const QString& company, const QString& qlaUserId)
{
    // The table lock lasts until the transaction ends, so drawing the id and inserting it need one
    // open transaction around them.
    if (!connection.inTransaction())
        throw LdxError(LdxError::GeneralError, QStringLiteral("modLDX.InsertUser"), QStringLiteral("No transaction is open."));
    // This lock mode conflicts with itself and with ordinary writes but not with plain reads: a
    // second caller waits here and then sees the first one's committed id.
    if (connection.backend() == ado::Backend::PostgreSQL)
        runTraced(connection,
                  QStringLiteral("LOCK TABLE ") + modDatabase::OwnSchema() + QStringLiteral(".USERS IN SHARE ROW EXCLUSIVE MODE"),
                  {});
    const QVariant highest = modDatabase::DBGetField(
        QStringLiteral("Select Max(USER_ID) from ") + modDatabase::OwnSchema() + QStringLiteral(".USERS"), &connection);
    // Max over an empty table is Null, which counts as 0 and gives id 1; a highest id of 41 gives
    // 42.
    const int32_t id = modDatabase::NullToLong(highest) + 1;
    const QString sql = insertStatement();
    runTraced(connection, sql, {id, company, qlaUserId});
    return id;
}

void InsertBuyer(ado::Connection& connection, const QString& company, int32_t userId)
{
    const QString sql = QStringLiteral("Insert Into ") + modDatabase::OwnSchema()
                        + QStringLiteral(".PO_Buyers (User_Id, PO_Limit, Status, Company) Values (?, 0, 1, ?)");
    runTraced(connection, sql, {userId, company});
}

bool LockUserRow(ado::Connection& connection, int32_t userId)
{
    QString sql = QStringLiteral("Select User_Id From ") + modDatabase::OwnSchema() + QStringLiteral(".USERS Where User_Id = ?");
    // SQLite has no For Update clause, so it is added for PostgreSQL only.
    if (connection.backend() == ado::Backend::PostgreSQL)
        sql += QStringLiteral(" For Update");
    QSqlQuery query = runTraced(connection, sql, {userId});
    return query.next();
}

} // namespace modLDX
