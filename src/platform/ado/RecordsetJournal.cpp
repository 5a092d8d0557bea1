#include "platform/ado/RecordsetJournal.h"

#include "platform/ado/Connection.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <deque>

#include <sqlite3.h>

namespace ado {

namespace {

std::atomic<uint64_t> eventCount{1};

// Commit and rollback events of one SQLite handle, in order.
// Only the recent events are kept: a journal older than them was resolved long
// ago or belongs to a committed transaction.
struct HookState {
    int64_t first = 0;          // number of the oldest kept event
    std::deque<uint8_t> events; // 1 commit, 2 rollback
    int64_t count() const { return first + int64_t(events.size()); }
    void add(uint8_t e)
    {
        noteTransactionEvent();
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
        noteTransactionEvent();
        *st = HookState{};
        sqlite3_rollback_hook(db, onRollback, st);
    }
    return st;
}

} // namespace

void releaseTransactionHooks(sqlite3* db)
{
    if (!db)
        return;
    QMutexLocker lock(&hookMutex);
    HookState* st = hookStates.take(db);
    if (!st)
        return;
    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_rollback_hook(db, nullptr, nullptr);
    delete st;
}

qsizetype transactionHookStates()
{
    QMutexLocker lock(&hookMutex);
    return hookStates.size();
}

uint64_t transactionEvents() { return eventCount.load(); }

void noteTransactionEvent() { eventCount.fetch_add(1); }

int64_t transactionToken(Connection& connection)
{
    if (connection.backend() == Backend::SQLite)
        return hooksFor(connection.sqliteHandle())->count();
    // PostgreSQL: the connection tells how its transactions end; a failed
    // transaction can only roll back.
    return transactionAborted(connection) ? -1 : 0;
}

TransactionOutcome transactionOutcome(Connection& connection, const BatchJournal& journal, bool cheapOnly)
{
    const int64_t token = journal.token;
    if (connection.backend() == Backend::SQLite) {
        // A rollback the connection made (or a Close) is certain; the hooks
        // also see the ones SQLite makes by itself.
        if (transactionEnd(connection, journal.serial) == 2)
            return TransactionOutcome::RolledBack;
        HookState* st = hooksFor(connection.sqliteHandle());
        if (st->count() <= token)
            return TransactionOutcome::Open;
        if (token < st->first)
            return TransactionOutcome::Committed;
        return st->events[size_t(token - st->first)] == 1 ? TransactionOutcome::Committed
                                                          : TransactionOutcome::RolledBack;
    }
    // The send's transaction had already failed, so it cannot commit.
    if (token < 0)
        return TransactionOutcome::RolledBack;
    if (connection.inTransaction() && connection.transactionSerial() == journal.serial) {
        // Still open; one that has failed since will roll back.
        if (cheapOnly || !transactionAborted(connection))
            return TransactionOutcome::Open;
        return TransactionOutcome::RolledBack;
    }
    switch (transactionEnd(connection, journal.serial)) {
    case 0: return TransactionOutcome::Open;
    case 1: return TransactionOutcome::Committed;
    default: return TransactionOutcome::RolledBack;
    }
}

bool resolveJournals(RowStore& store, bool cheapOnly)
{
    bool restored = false;
    // Read before the outcomes: an event meanwhile makes the next call look again.
    const uint64_t now = transactionEvents();
    for (size_t i = store.journals().size(); i-- > 0;) {
        BatchJournal& j = *store.journals()[i];
        TransactionOutcome outcome = TransactionOutcome::RolledBack;
        if (j.connection) {
            // On SQLite the outcome follows the events alone.
            const bool sqlite = j.connection->backend() == Backend::SQLite;
            if (sqlite && j.openAt == now)
                continue;
            outcome = transactionOutcome(*j.connection, j, cheapOnly);
            if (sqlite && outcome == TransactionOutcome::Open)
                j.openAt = now;
        }
        if (outcome == TransactionOutcome::Open)
            continue;
        if (outcome == TransactionOutcome::RolledBack) {
            for (size_t k = j.rows.size(); k-- > 0;)
                store.restore(std::move(j.rows[k]));
            store.rowsMoved();
            restored = true;
        }
        store.journals().erase(store.journals().begin() + qsizetype(i));
    }
    return restored;
}

} // namespace ado
