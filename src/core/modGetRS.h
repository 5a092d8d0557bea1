#pragma once

// The named recordset cache: one recordset per table or fixed query for the
// session, opened on the shared connection at its first request and served
// as clones (own filter, sort and position; edits reach the cached rows).

#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace modGetRS {

// A clone of the cached recordset of the key (any letter case); null when the
// key is loaded for the first time asynchronously (also while that load is
// still running or has failed). Lock type and shared
// company matter only at the first load.
ado::RecordsetPtr GetRS(const QString& key, bool requery = false, bool asynchronous = false,
                        ado::LockTypeEnum lockType = ado::adLockBatchOptimistic,
                        const QString& sharedCompany = QString());
// The key's lookup view: one clone kept with the cache entry (loaded
// synchronously first when needed), so that a lookup of one row need not
// build a clone's view of every row. For finding a row and reading it at
// once: callers leave its filter and sort empty and keep no reference.
ado::Recordset& LookupRS(const QString& key, const QString& sharedCompany = QString());
// Runs a statement that changes rows of the key's table and returns them
// (UPDATE ... RETURNING the key and the changed columns) and takes the
// returned values into the cached rows: the change and the re-read in one
// round trip. When no cached row matched, or a returned row is not cached,
// the key is requeried, so the cache holds what the database has. Returns a
// clone; rowsReturned (when given) gets the rows the statement returned
// (those it changed), matched in the cache or not.
ado::RecordsetPtr ResyncFrom(const QString& key, const QString& statement, qint64* rowsReturned = nullptr);
// Reads again the key's rows whose columns hold the given values (after a
// change committed to them): the cached rows of those values give way to
// the rows the database has now, added and removed ones included, and every
// clone of the key sees them. The rest of the key is not read. Values are
// bound; columns are the key's own.
void RefreshRows(const QString& key, const QStringList& columns, const QVariantList& values);
// As RefreshRows, at the key's next read (GetRS, LookupRS) instead of now:
// a change committed to the rows costs its writer no read, and the next
// reader sees what the database has then. Nothing when the key is not loaded.
void RefreshRowsOnRead(const QString& key, const QStringList& columns, const QVariantList& values);
QString SetGetRSCompany(const QString& company);
QString GetRSCompany();
void ClearRecordsetCache();

// Makes every open and requery synchronous (set by the accounting client).
void SetForceSynchronous(bool on);
bool ForceSynchronous();

// The statement a key is opened with, before ConvertSQL and shaping.
QString StatementForKey(const QString& key, const QString& sharedCompany = QString());
// The full command: the converted statement wrapped in its SHAPE clause.
QString ShapeCommandForKey(const QString& key, const QString& sharedCompany = QString());
// True when the key is in the cache.
bool IsCached(const QString& key);

} // namespace modGetRS
