#pragma once

// Databases made once per ./run bench and shared by its benchmark
// executables: ./run bench sets LDX_BENCH_CACHE to a folder under
// build-release that it empties first. The first benchmark that needs a
// database of a key builds it and leaves a copy (an SQLite file in the
// folder, a template database on the run's PostgreSQL cluster); every later
// one, in any executable of the run, starts from a copy of that. An
// executable run on its own builds its databases itself. For benchmarks that
// link the database tool.

#include "BenchMain.h"
#include "DbTarget.h"

#include "platform/ado/Connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>

namespace ldxbench {

// The run's folder of shared databases; empty outside ./run bench.
inline QString databaseCacheFolder() { return qEnvironmentVariable("LDX_BENCH_CACHE"); }

// An SQLite database file and its write-ahead log, if it has one, copied.
inline bool copySqlite(const QString& from, const QString& to)
{
    const QString wal = QStringLiteral("-wal");
    return QFile::copy(from, to) && (!QFile::exists(from + wal) || QFile::copy(from + wal, to + wal));
}

// Creates the target (new and empty) and fills it with make(connection), or
// copies the run's database of that key on that back end when there is one.
// The key must name everything make writes (what it builds and with which options).
inline void makeOrCopyDatabase(const DbTarget& target, const QString& key, const std::function<void(ado::Connection&)>& make)
{
    const QString folder = databaseCacheFolder();
    const bool pg = target.kind == DbTarget::Kind::PostgreSQL;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    const QString file = folder + QStringLiteral("/") + hash + QStringLiteral(".db");
    const QString kept = QStringLiteral("ldx_bench_cache_") + hash;
    const auto createFrom = [](const QString& name, const QString& source) {
        return postgresAdminExec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(name, source).toStdString());
    };
    if (!folder.isEmpty()) {
        if ((!pg && QFile::exists(file) && copySqlite(file, target.file))
            || (pg && postgresDatabaseExists(kept.toStdString()) && createFrom(target.dbname, kept))) {
            std::fprintf(stderr, "database cache: copied %s (%s)\n", qPrintable(hash), qPrintable(key));
            return;
        }
    }
    target.createEmpty();
    {
        std::unique_ptr<ado::Connection> cn = target.open();
        make(*cn);
        cn->Close();
    }
    if (folder.isEmpty())
        return;
    std::fprintf(stderr, "database cache: made %s (%s)\n", qPrintable(hash), qPrintable(key));
    if (pg) {
        createFrom(kept, target.dbname);
        return;
    }
    QDir().mkpath(folder);
    const QString part = folder + QStringLiteral("/part-") + hash + QStringLiteral(".db");
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-wal"));
    if (copySqlite(target.file, part)) {
        QFile::rename(part + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
        QFile::rename(part, file);
    }
}

} // namespace ldxbench
