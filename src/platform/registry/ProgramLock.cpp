/*
 * Uses a QLockFile, named after the program's path, as the sign that a program runs: acquire holds
 * it while the returned object lives, and heldBy probes it by trying to take it.
 */
#include "platform/registry/ProgramLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace ProgramLock {

QString lockPath(const QString& programPath)
{
    const QFileInfo fi(programPath);
    // The hash keeps programs with the same file name in different folders apart.
    const QByteArray hash =
        QCryptographicHash::hash(fi.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u'/' + fi.fileName() + u'-' + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

std::unique_ptr<QLockFile> acquire(const QString& programPath)
{
    const QString path = lockPath(programPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    // Zero turns off expiry by age, so a program may run for days; a lock whose process is dead is
    // still taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QString heldBy(const QString& programPath)
{
    const QString path = lockPath(programPath);
    if (!QFileInfo::exists(path))
        return {};
    QLockFile lock(path);
    // A lock whose process is gone is stale and taken over at once.
    if (lock.tryLock(0)) {
        lock.unlock();
        return {};
    }
    // Stays 0 when the lock's details cannot be read.
    qint64 pid = 0;
    QString host, app;
    lock.getLockInfo(&pid, &host, &app);
    return QStringLiteral("the lock file %1 is held by process %2").arg(QDir::toNativeSeparators(path)).arg(pid);
}

} // namespace ProgramLock
