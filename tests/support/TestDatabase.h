#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QTemporaryDir;

namespace ldxtest {

enum class Backend { SQLite, PostgreSQL };

// What a new database holds: nothing, the schema with its fixed lookup rows,
// or that plus the demo companies 001 and 002 (as `ldx-db create` / `ldx-db demo`
// make them). Schema and demo databases are copies of a template built once:
// SQLite files at build time, PostgreSQL template databases once per cluster.
enum class Contents { Empty, Schema, Demo };

// A fresh database for one test (SQLite: a file in its own temporary folder,
// removed with the object; PostgreSQL: a new database on the run's throw-away
// cluster, dropped with the object).
class TestDatabase {
public:
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return m_backend; }
    // SQLite: the database file. PostgreSQL: the database name.
    const QString& name() const { return m_name; }
    // PostgreSQL connection settings (empty for SQLite).
    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    const QString& user() const { return m_user; }
    // libpq-style connection string (PostgreSQL) or the file path (SQLite).
    QString connectionInfo() const;
    // A folder that lives as long as the database (for connection files and the like).
    QString workFolder() const;

    // A Qt Sql connection to the database under the given connection name.
    // The caller removes it with QSqlDatabase::removeDatabase.
    QString openQtConnection(const QString& connectionName) const;

    Contents contents() const { return m_contents; }

    // Writes a connections file in the work folder that names this database
    // under `alias` (for the data layer's Connection) and returns its path.
    QString writeConnectionsFile(const QString& alias = QStringLiteral("TEST")) const;

    // The back end's name of a schema-qualified table: on SQLite "KVN.Users"
    // is "Users" and "VOLMAR.KRTPAR" is "VOLMAR_KRTPAR"; PostgreSQL keeps it.
    QString tableName(const QString& qualified) const;

    // Helpers for the few rows a test needs, on a connection of the helper's
    // own. Each fails the calling test on a database error.
    // One row; values are bound (Money as exact text, dates as the data layer
    // stores them). `table` is schema-qualified.
    void insertRow(const QString& table, const QVariantMap& values) const;
    // A statement in the back end's own SQL (use tableName for the names).
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // A statement sent unprepared (DDL such as a trigger or a function).
    void execDdl(const QString& sql) const;
    // The first column of the first row (invalid when there is none).
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // What a session of a new company needs: its Control row with counters at
    // zero, its accounting company record and parameter record, and the
    // accounting user "ADM" registered as user `userId` with every right.
    void addCompany(const QString& company, const QString& name, int userId) const;

private:
    friend std::unique_ptr<TestDatabase> makeDatabase(Backend, Contents);
    TestDatabase() = default;
    QString helperConnection() const;
    Backend m_backend = Backend::SQLite;
    Contents m_contents = Contents::Empty;
    QString m_name;
    QString m_host;
    int m_port = 0;
    QString m_user;
    std::unique_ptr<QTemporaryDir> m_dir;
    mutable QString m_helperConnection;
};

// True when ./run test exported the settings of its PostgreSQL cluster.
bool postgresAvailable();

// Makes a fresh database on the given back end, empty or from a template.
// Fails the calling test (and returns null) when the back end is not available.
std::unique_ptr<TestDatabase> makeDatabase(Backend backend, Contents contents = Contents::Empty);

// The back ends a database test runs on: SQLite always, PostgreSQL when available.
std::vector<Backend> backends();

// Name of a back end for parameterised test names ("SQLite", "PostgreSQL").
std::string backendName(Backend backend);

inline void PrintTo(Backend backend, std::ostream* os) { *os << backendName(backend); }

struct BackendParamName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const { return backendName(info.param); }
};

} // namespace ldxtest

// Runs a parameterised database suite on every available back end:
//   class MyTest : public ::testing::TestWithParam<ldxtest::Backend> {};
//   LDX_INSTANTIATE_ON_BACKENDS(MyTest);
#define LDX_INSTANTIATE_ON_BACKENDS(suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(Db, suite, ::testing::ValuesIn(::ldxtest::backends()),            \
                             ::ldxtest::BackendParamName())
