#pragma once

// Batches sent inside a caller's transaction are accepted into the rows at
// once (so a second send in the same transaction does not repeat them), with
// the rows' earlier state kept here. When the transaction turns out rolled
// back, every row gets that state back and its changes are pending again.
//
// The outcome is read from the back end: SQLite through commit and rollback
// hooks on the connection's handle, PostgreSQL from the connection's record
// of how each transaction it began ended.

#include "platform/ado/RowStore.h"

#include <QPointer>

#include <cstdint>
#include <vector>

struct sqlite3;

namespace ado {

class Connection;

struct BatchJournal {
    QPointer<Connection> connection;
    int64_t token = 0;
    uint64_t serial = 0; // the connection's transaction serial at the send
    std::vector<RowSnapshot> rows;
    uint64_t openAt = 0; // SQLite: transactionEvents() when last found still open
};

enum class TransactionOutcome { Open, Committed, RolledBack };

// How the transaction BeginTrans began as `serial` ended: 0 still open, 1
// committed, 2 rolled back (a commit the server turned into a rollback and a
// Close inside it included). Transactions long past read as committed.
int transactionEnd(const Connection& connection, quint64 serial);
// The open transaction has failed and can only roll back (PostgreSQL: a
// statement of the connection failed in it; known without a round trip).
bool transactionAborted(const Connection& connection);

// Counts what can change how a transaction reads as ended (a transaction
// begun or ended, a commit or rollback SQLite reports, a connection gone);
// while it stands still, a batch found in an open transaction still is.
uint64_t transactionEvents();
void noteTransactionEvent();

// Drops the commit and rollback hooks of a SQLite handle about to close,
// with what they kept.
void releaseTransactionHooks(sqlite3* db);
// The number of SQLite handles whose hooks are kept (tests).
qsizetype transactionHookStates();

// A token of the connection's current transaction (call inside it).
int64_t transactionToken(Connection& connection);
// What became of the transaction a batch was sent in. With cheapOnly, a
// PostgreSQL transaction that is still the connection's current one is
// reported Open without asking the server.
TransactionOutcome transactionOutcome(Connection& connection, const BatchJournal& journal, bool cheapOnly);

// Resolves the journals of a store; true when rows were restored.
bool resolveJournals(RowStore& store, bool cheapOnly);

} // namespace ado
