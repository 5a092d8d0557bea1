#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock file a running program holds so that other programs (the updater)
// can tell that it runs. The path depends on the program file's absolute
// path and lies in the user's runtime folder.
namespace ProgramLock {

QString lockPath(const QString& programPath);

// Takes the program's lock for as long as the result lives; none when
// another live process holds it. A lock left by a process that is gone is
// taken over.
std::unique_ptr<QLockFile> acquire(const QString& programPath);

// Empty when no live process holds the program's lock; otherwise a
// description naming the holding process.
QString heldBy(const QString& programPath);

} // namespace ProgramLock
