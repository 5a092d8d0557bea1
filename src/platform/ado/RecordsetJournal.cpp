#include "platform/ado/RecordsetJournal.h"

#include "platform/ado/Connection.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>

#include <deque>

#include <sqlite3.h>

namespace ado {

namespace {

// Commit and rollback events of one SQLite handle, in order.
// Only the recent events are kept: a journal older than them was resolved long
// ago or belongs to a committed transaction.
struct HookState {
    int64_t first = 0;          // number of the oldest kept event
    std::deque<uint8_t> events; // 1 commit, 2 rollback
    int64_t count() const { return first + int64_t(events.size()); }
    void add(uint8_t e)
    {
        events.push_back(e);
        if (events.size() > 65536) {
            events.pop_front();
            ++first;
        }
    }
};

QMutex hookMutex;
QHash<sqlite3*, HookState*> hookStates;

int onCommit(void* p)
{
    static_cast<HookState*>(p)->add(1);
    return 0;
}

void onRollback(void* p) { static_cast<HookState*>(p)->add(2); }

HookState* hooksFor(sqlite3* db)
{
    QMutexLocker lock(&hookMutex);
    HookState*& st = hookStates[db];
    if (!st)
        st = new HookState;
    // Setting the hook again tells whether this handle has it (a closed
    // connection's address may come back for a new one).
    if (sqlite3_commit_hook(db, onCommit, st) != st) {
        *st = HookState{};
        sqlite3_rollback_hook(db, onRollback, st);
    }
    return st;
}

int64_t pgScalar(Connection& connection, const QString& sql, QString* text = nullptr)
{
    QSqlQuery q(connection.database());
    if (!q.exec(sql) || !q.next())
        return -1;
    if (text)
        *text = q.value(0).toString();
    return q.value(0).toLongLong();
}

} // namespace

int64_t transactionToken(Connection& connection)
{
    if (connection.backend() == Backend::SQLite)
        return hooksFor(connection.sqliteHandle())->count();
    return pgScalar(connection, QStringLiteral("SELECT txid_current()"));
}

TransactionOutcome transactionOutcome(Connection& connection, const BatchJournal& journal, bool cheapOnly)
{
    const int64_t token = journal.token;
    if (connection.backend() == Backend::SQLite) {
        HookState* st = hooksFor(connection.sqliteHandle());
        if (st->count() <= token)
            return TransactionOutcome::Open;
        if (token < st->first)
            return TransactionOutcome::Committed;
        return st->events[size_t(token - st->first)] == 1 ? TransactionOutcome::Committed
                                                          : TransactionOutcome::RolledBack;
    }
    // No token: the send's transaction had already failed (PostgreSQL
    // answers nothing in an aborted transaction), so it cannot commit. Asking
    // the server about it would fail and spoil the transaction now open.
    if (token < 0)
        return TransactionOutcome::RolledBack;
    // A transaction begun since the send means the send's one has ended: the
    // rows must get their state back before they are edited again.
    if (connection.inTransaction() && connection.transactionSerial() == journal.serial) {
        if (cheapOnly)
            return TransactionOutcome::Open;
        if (pgScalar(connection, QStringLiteral("SELECT txid_current_if_assigned()")) == token)
            return TransactionOutcome::Open;
    }
    QString status;
    pgScalar(connection, QStringLiteral("SELECT txid_status(%1)").arg(token), &status);
    if (status == u"committed")
        return TransactionOutcome::Committed;
    if (status == u"in progress")
        return TransactionOutcome::Open;
    return TransactionOutcome::RolledBack;
}

bool resolveJournals(RowStore& store, bool cheapOnly)
{
    bool restored = false;
    for (size_t i = store.journals.size(); i-- > 0;) {
        BatchJournal& j = *store.journals[i];
        TransactionOutcome outcome = TransactionOutcome::RolledBack;
        if (j.connection)
            outcome = transactionOutcome(*j.connection, j, cheapOnly);
        if (outcome == TransactionOutcome::Open)
            continue;
        if (outcome == TransactionOutcome::RolledBack) {
            for (size_t k = j.rows.size(); k-- > 0;)
                store.restore(std::move(j.rows[k]));
            ++store.generation;
            restored = true;
        }
        store.journals.erase(store.journals.begin() + qsizetype(i));
    }
    return restored;
}

} // namespace ado
