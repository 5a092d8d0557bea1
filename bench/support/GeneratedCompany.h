#pragma once

// A new database with one company made by the data generator, for the
// benchmarks that need a large company: an SQLite file in the scratch folder
// or a database on the run's PostgreSQL cluster, registered under an alias
// and opened through the program's own connection routine.

#include "DataGenerator.h"
#include "DbTarget.h"

#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace ldxbench {

struct GeneratedCompany {
    DbTarget target;
    std::unique_ptr<ado::Connection> cn;
    QString company;
};

// Creates the database (the name tells the benchmark's databases apart),
// generates the company and opens the connection. Messages go to stderr.
std::unique_ptr<GeneratedCompany> makeGeneratedCompany(bool pg, const GeneratorOptions& options, const QString& name);

// Makes the company the session's: shared connection, an empty cache for
// the company, no trace file, the company's first user (of the user type,
// when given) as the session user.
void useGeneratedCompany(GeneratedCompany& company, int userType = 0);

// The company of a window benchmark, kept for the run (one per name and back
// end): made on first use, with the control library's public object and a
// registry folder in the scratch folder, then made the session's company
// with a user of the user type.
GeneratedCompany& windowCompany(bool pg, const GeneratorOptions& options, const QString& name, int userType = 1);

// Rows of one table as the window's batch sends them: on PostgreSQL one
// statement with a tuple per row, on SQLite one prepared single-row
// statement per row. `head` is "INSERT INTO T (...) VALUES ", `tuple` one
// row's "(...)"; `row(i)` gives row i's values.
void insertRows(ado::Connection& cn, const QString& head, const QString& tuple, int rows,
                const std::function<QVariantList(int)>& row);

// A search's bare side: the statement as the back end gets it, its values
// bound, every value of every row copied out of a forward-only QSqlQuery
// (room for `expected` rows made first). The number of rows; -1 on failure.
qint64 bareRows(ado::Connection& cn, const QString& sql, const QVariantList& values, size_t expected = 0);

// A statement of a bare side with its values.
struct BareStatement {
    QString sql;
    QVariantList values;
};
// The rows of the statements together, each as bareRows; -1 when one fails.
qint64 bareRows(ado::Connection& cn, const std::vector<BareStatement>& statements, size_t expected = 0);

// A window's search and its bare statements timed in turns (Paired):
// `window` runs the window's step, `bare` the bare statements, each giving
// its row count, which must be `rows` for both. Sets Paired's counters and "rows".
void pairedSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                  const std::function<qint64()>& bare);

} // namespace ldxbench
