#pragma once

#include "updater/UpdaterRun.h"

// The update run: checks, backups to ".bak", copies, registration, clean-up
// or roll-back, and the update record in the per-user settings store.
namespace modUpdate {

inline const QString UpdateKey = QStringLiteral("SOFTWARE\\Zq Zezaziv\\Zq Update");

// True when the run reached its end (also with nothing to update); false
// after a failure that was reported and rolled back.
bool RunUpdate(UpdaterRun& run);
// The checks before any change: new files present and of the listed
// version, the program not running (11 attempts, half a second apart),
// the files to replace writable.
bool OkToUpdate(UpdaterRun& run);

// "<file> - Updated At" (now, "yyyy-mm-dd hh:nn:ss") and "<file> - Updated To".
// Written only after a successful run.
bool RecordUpdatedAt(const QString& fileName, const QString& versionText);
QString ReadUpdatedAt(const QString& fileName);
// "<file> - Update Attempted At": the time a version list naming the
// program was read; the force rule reads it.
bool RecordUpdateAttempt(const QString& fileName);
QString ReadUpdateAttempt(const QString& fileName);

} // namespace modUpdate
