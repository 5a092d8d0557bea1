#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QTemporaryDir;

namespace ldxtest {

enum class Backend { SQLite, PostgreSQL };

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

private:
    friend std::unique_ptr<TestDatabase> makeDatabase(Backend);
    TestDatabase() = default;
    Backend m_backend = Backend::SQLite;
    QString m_name;
    QString m_host;
    int m_port = 0;
    QString m_user;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// True when ./run test exported the settings of its PostgreSQL cluster.
bool postgresAvailable();

// Makes a fresh, empty database on the given back end. Fails the calling test
// (and returns null) when the back end is not available.
std::unique_ptr<TestDatabase> makeDatabase(Backend backend);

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
