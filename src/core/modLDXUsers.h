#pragma once

// Writing the system's own user rows: a new user of an accounting user
// (start-up on first use, the registration of accounting users), a new
// purchasing buyer, and the lock of one user row that a removal and a buyer
// registration both take.

#include <QString>

#include <cstdint>

namespace ado {
class Connection;
}

namespace modLDX {

// Inserts the Users row of the accounting user for the company: Status 1,
// every right and the credit-hold override 0. Its User_Id is the highest of
// all companies plus one (1 for the first), drawn under the table's write
// lock (PostgreSQL: SHARE ROW EXCLUSIVE; SQLite: the write transaction) with
// the primary key behind it. Runs in the caller's open transaction; returns
// the new id; raises on failure. The caller reads the "Users" cache again
// after its commit.
int32_t InsertUser(ado::Connection& connection, const QString& company, const QString& qlaUserId);

// Inserts the user's PO_Buyers row for the company: PO_Limit 0, Status 1,
// no contact details. Runs in the caller's open transaction.
void InsertBuyer(ado::Connection& connection, const QString& company, int32_t userId);

// Locks the user's row until the transaction ends (PostgreSQL SELECT ... FOR
// UPDATE; SQLite: the write transaction holds it). False when there is no
// such row.
bool LockUserRow(ado::Connection& connection, int32_t userId);

} // namespace modLDX
