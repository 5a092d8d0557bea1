#pragma once

// A session on a fresh demo database: the schema and demo companies loaded,
// the connection opened by OpenConnection and shared, the cache empty and set
// to company 001, the trace written to a file of the test's own.

#include "TestDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ado {
class Connection;
}

namespace coretest {

class CoreDatabase {
public:
    // With `history` the database is the database tool's demo (the demo
    // companies with their trading history) in place of the demo rows alone.
    explicit CoreDatabase(ldxtest::Backend backend, bool demo = true, bool history = false);
    ~CoreDatabase();

    ado::Connection& cn() { return *m_cn; }
    ldxtest::TestDatabase& db() { return *m_db; }
    // A second connection of its own on the same database.
    std::unique_ptr<ado::Connection> openOther() const;
    // The lines of the trace file written so far.
    QStringList traceLines() const;
    QString tracePath() const { return m_trace; }
    // The connection string OpenConnection is given.
    static QString connectionString();
    // Writes the login file with the test cluster's user and points the program at it.
    void writeLoginFile() const;

private:
    std::unique_ptr<ldxtest::TestDatabase> m_db;
    std::unique_ptr<ado::Connection> m_cn;
    QString m_trace;
};

} // namespace coretest
