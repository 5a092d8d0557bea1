#pragma once

// PostgreSQL: waits until another session waits for a lock that the session
// `holder` (its pg_backend_pid()) holds. The wait is one statement that the
// server itself repeats against its lock table, so the caller learns of the
// blocked session as soon as the server has it, without a timer of its own.
// False when none waits within limitMs (the lock was never taken) or, with
// a `waiter` already inside its transaction, once that session has ended
// its transaction without waiting.

#include "TestDatabase.h"

#include <QByteArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace ldxtest {

// The session's own number, for the holder or the waiter of a lock wait.
inline qint64 BackendPid(const QSqlDatabase& connection)
{
    QSqlQuery q(connection);
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong() : 0;
}

inline QString LockWaitStatement(qint64 holder, qint64 waiter, int limitMs)
{
    const QString blocked =
        waiter != 0 ? QStringLiteral("%1 = ANY (pg_blocking_pids(%2))").arg(holder).arg(waiter)
                    : QStringLiteral("EXISTS (SELECT 1 FROM pg_locks WHERE NOT granted AND %1 = ANY (pg_blocking_pids(pid)))")
                          .arg(holder);
    const QString gone = waiter != 0 ? QStringLiteral("NOT EXISTS (SELECT 1 FROM pg_locks WHERE pid = %1)").arg(waiter)
                                     : QStringLiteral("false");
    return QStringLiteral("DO $$ DECLARE limit_at timestamptz := clock_timestamp() + interval '%1 milliseconds'; BEGIN"
                          " LOOP EXIT WHEN %2;"
                          " IF %3 THEN RAISE EXCEPTION 'the session ended its transaction without waiting'; END IF;"
                          " IF clock_timestamp() > limit_at THEN RAISE EXCEPTION 'no session waited for the lock'; END IF;"
                          " END LOOP; END $$")
        .arg(limitMs)
        .arg(blocked, gone);
}

// `watch`: a connection of the calling thread outside any transaction.
inline bool WaitForLockWaiter(const QSqlDatabase& watch, qint64 holder, qint64 waiter = 0, int limitMs = 60000,
                              QString* why = nullptr)
{
    if (holder == 0) {
        if (why)
            *why = QStringLiteral("no holder");
        return false;
    }
    QSqlQuery q(watch);
    const bool waited = q.exec(LockWaitStatement(holder, waiter, limitMs));
    if (!waited && why)
        *why = q.lastError().text();
    return waited;
}

// The rest of the first line of the process's output that starts with
// `prefix` (the lines before it are passed over); null when the process ends
// or says nothing more within limitMs.
inline QByteArray ReadLineAfter(QProcess& process, const QByteArray& prefix, int limitMs = 180000)
{
    for (;;) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(limitMs))
                return {};
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
}

// On a connection of its own to the test database.
inline bool WaitForLockWaiter(const TestDatabase& database, qint64 holder, qint64 waiter = 0, int limitMs = 60000)
{
    const QString name = database.openQtConnection(QStringLiteral("lock-watch"));
    bool waited = false;
    {
        const QSqlDatabase watch = QSqlDatabase::database(name);
        waited = WaitForLockWaiter(watch, holder, waiter, limitMs);
    }
    QSqlDatabase::removeDatabase(name);
    return waited;
}

} // namespace ldxtest
