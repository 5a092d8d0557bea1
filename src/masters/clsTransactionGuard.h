#pragma once

// One transaction on a connection for the lifetime of the object: begun by
// the constructor, committed by Commit, rolled back by the destructor when
// not committed (also while an exception passes). Begin, commit and rollback
// are traced ("*Begin Transaction at " and the time of day); a failing trace
// is ignored, a failing begin or commit raises (a save that could not begin
// or commit has failed: the caller reports it, and after the rollback every
// pending change of its recordsets is still pending for a retry).

#include <functional>

namespace ado {
class Connection;
}

class clsTransactionGuard {
public:
    enum Step { BeforeBegin, BeforeCommit };
    // Called before BeginTrans and before CommitTrans; a hook that raises
    // makes that step fail (tests).
    using Hook = std::function<void(Step)>;

    explicit clsTransactionGuard(ado::Connection& connection, const Hook& hook = {});
    ~clsTransactionGuard();
    clsTransactionGuard(const clsTransactionGuard&) = delete;
    clsTransactionGuard& operator=(const clsTransactionGuard&) = delete;

    void Commit();
    // Rolls back now when still open (no error escapes).
    void Rollback();
    bool IsOpen() const { return m_open; }

private:
    ado::Connection& m_cn;
    Hook m_hook;
    bool m_open = false;
};
