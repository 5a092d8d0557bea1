#pragma once

// PostgreSQL: returns true once some session of the test database waits for
// a lock (another connection has reached the lock the test holds); false
// when none has within limitMs (the lock was never taken).

#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <functional>

namespace ldxtest {

inline bool WaitForLockWaiter(const std::function<QVariant(const QString&)>& scalar, int limitMs = 60000)
{
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'");
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        if (scalar(sql).toInt() > 0)
            return true;
        QThread::yieldCurrentThread();
    }
    return false;
}

// On the test's thread.
inline bool WaitForLockWaiter(const TestDatabase& database, int limitMs = 60000)
{
    return WaitForLockWaiter([&database](const QString& sql) { return database.scalar(sql); }, limitMs);
}

// From another thread: a connection of that thread outside any transaction
// (the activity view holds still within one).
inline bool WaitForLockWaiter(const QSqlDatabase& connection, int limitMs = 60000)
{
    return WaitForLockWaiter(
        [&connection](const QString& sql) {
            QSqlQuery q(connection);
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        },
        limitMs);
}

} // namespace ldxtest
