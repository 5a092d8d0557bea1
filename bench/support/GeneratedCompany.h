#pragma once

// A new database with one company made by the data generator, for the
// benchmarks that need a large company: an SQLite file in the scratch folder
// or a database on the run's PostgreSQL cluster, registered under an alias
// and opened through the program's own connection routine. Under ./run
// bench each database of the same generator options is generated once per
// run and copied for every later use (DatabaseCache.h).

#include "DataGenerator.h"
#include "DbTarget.h"

#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QSize>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QSqlQueryModel;
class QTableView;

namespace ldxbench {

struct GeneratedCompany {
    DbTarget target;
    std::unique_ptr<ado::Connection> cn;
    QString company;
};

// A statement of a bare side with its values.
struct BareStatement {
    QString sql;
    QVariantList values;
};

// Everything the generator is told, as the key of a database the run shares
// (makeOrCopyDatabase).
QString generatorKey(const GeneratorOptions& options);

// The recordset cache as a session has it when its main window opens:
// emptied, then the keys the start-up reads (clsPublic::InitRecordsets and
// the session's user rows) read to their end. A window's first open of a
// session starts from it.
void startOfSessionCache();

// The statement of a cache key as the back end gets it.
QString keyStatement(ado::Connection& cn, const QString& key);

// The keys among `keys` that a step loads into a start-of-session cache
// (not cached before it, cached after it), each with its statement as the
// back end gets it: what a window's first open of a session reads, for the
// bare side. The cache is left as the step leaves it.
std::vector<BareStatement> keysLoadedBy(ado::Connection& cn, const QStringList& keys, const std::function<void()>& step);
// The same from the cache as it is (a step after others).
std::vector<BareStatement> keysLoadedNow(ado::Connection& cn, const QStringList& keys, const std::function<void()>& step);

// The texts of the statements the connection runs while f runs.
QStringList statementsOf(ado::Connection& cn, const std::function<void()>& f);

// Creates the database (the name tells the benchmark's databases apart),
// generates the company and opens the connection. Messages go to stderr.
std::unique_ptr<GeneratedCompany> makeGeneratedCompany(bool pg, const GeneratorOptions& options, const QString& name);

// Makes the company the session's: shared connection, an empty cache for
// the company, no trace file, the company's first user (of the user type,
// when given) as the session user.
void useGeneratedCompany(GeneratedCompany& company, int userType = 0);

// Two companies' steps in turns (Paired): before each, the way's company
// becomes the session's company (untimed, user type 1); step(way) is the
// timed part. A step that answers false ends the run with the error why.
void pairedCompanies(benchmark::State& state, GeneratedCompany* const (&companies)[2],
                     const std::function<bool(int way)>& step, const char* why);

// The company of a window benchmark, kept for the run (one per name and back
// end): made on first use, with the control library's public object and a
// registry folder in the scratch folder, then made the session's company
// with a user of the user type.
GeneratedCompany& windowCompany(bool pg, const GeneratorOptions& options, const QString& name, int userType = 1);

// Rows of one table as the window's batch sends them, on both back ends:
// multi-row statements with a tuple per row, as many rows to a statement as
// the batch puts in one (500, fewer for wide rows). `head` is "INSERT INTO
// T (...) VALUES ", `tuple` one row's "(...)" (no commas in its literals);
// `row(i)` gives row i's values.
void insertRows(ado::Connection& cn, const QString& head, const QString& tuple, int rows,
                const std::function<QVariantList(int)>& row);

// A bare save's read through the connection: `read` gets the executed
// query, which then goes back to the connection, so that the next run finds
// it prepared, as the window's reads find theirs (a query not given back is
// prepared again at every run).
void keptSelect(ado::Connection& cn, const QString& sql, const QVariantList& values,
                const std::function<void(QSqlQuery&)>& read);
// A sequence's next value, drawn so ("Select <sequence>.NextVal From Dual").
int nextValue(ado::Connection& cn, const char* sequence);
// A sequence's next n values in one statement, as the stock ledger's batch
// draws the ids of its new rows (generate_series on PostgreSQL, a recursive
// count on SQLite).
std::vector<int> nextValues(ado::Connection& cn, const char* sequence, int n);
// That statement (Oracle dialect), its one value the number of ids.
QString nextValuesStatement(ado::Connection& cn, const char* sequence);

// A search's bare side: the statement as the back end gets it, its values
// bound, every value of every row copied out of a forward-only QSqlQuery
// (room for `expected` rows made first). The number of rows; -1 on failure.
qint64 bareRows(ado::Connection& cn, const QString& sql, const QVariantList& values, size_t expected = 0);

// The number of rows of the statement (as the back end gets it, its values
// bound), counted by the back end: what a search's two sides must find,
// without copying them first. -1 on failure.
qint64 countRows(ado::Connection& cn, const QString& sql, const QVariantList& values);

// The rows of the statements together, each as bareRows; -1 when one fails.
qint64 bareRows(ado::Connection& cn, const std::vector<BareStatement>& statements, size_t expected = 0);

// A search's bare side for a statement run again and again, as the
// connection runs one with values: prepared once and kept (the server plans
// it as it plans the program's kept statement), on PostgreSQL its result
// read in one piece, on SQLite forward-only. keptBareRows binds the values,
// runs it and copies every value of every row (as bareRows); -1 on failure.
QSqlQuery keptBareQuery(ado::Connection& cn, const QString& sql);
qint64 keptBareRows(ado::Connection& cn, QSqlQuery& query, const QVariantList& values, size_t expected = 0);
// A window's grid of a kept statement's rows for a window opened anew: the
// query (keptBareQuery) run with the values, every value of every row copied
// (as keptBareRows), shown in a new bare QTableView of `size` and painted
// (as bareGrid). The number of rows; -1 on failure.
qint64 keptBareGrid(ado::Connection& cn, QSqlQuery& query, const QVariantList& values, const QSize& size,
                    size_t expected = 0);

// Statements run again and again with other values, as a window that stays
// open runs its own: each text prepared at its first run and kept as
// keptBareQuery keeps it. rows() runs the statements with their values and
// copies every value of every row (as keptBareRows); the rows together, -1
// when one fails.
class KeptBareStatements {
public:
    explicit KeptBareStatements(ado::Connection& cn) : m_cn(cn) {}
    qint64 rows(const std::vector<BareStatement>& statements, size_t expected = 0);

private:
    ado::Connection& m_cn;
    std::map<QString, QSqlQuery> m_queries;
};

// A list's or a search's bare side as the user sees it: the statement as
// the back end gets it, its values bound, into a QSqlQueryModel with every
// row fetched, in a bare QTableView of `size`, shown and painted
// (showPainted). The number of rows; -1 on failure.
qint64 bareView(ado::Connection& cn, const QString& sql, const QVariantList& values, const QSize& size);

// An enquiry's bare side as the user sees it: the statement as the back end
// gets it, its values bound, every value of every row copied out of a
// forward-only QSqlQuery (as bareRows), the copy shown in a bare QTableView
// of `size` and painted (showPainted). The number of rows; -1 on failure.
qint64 bareGrid(ado::Connection& cn, const QString& sql, const QVariantList& values, const QSize& size, size_t expected = 0);
// The same for statements whose rows one grid shows together (the columns
// of the first; shorter rows are filled up, longer ones cut).
qint64 bareGrid(ado::Connection& cn, const std::vector<BareStatement>& statements, const QSize& size, size_t expected = 0);

// An enquiry's bare side for a search run again in a window that stays
// open: the statement kept prepared as keptBareQuery keeps it (as the
// connection keeps the window's), every value of every row copied (as
// keptBareRows), the copy shown in a bare QTableView of `size` that stays
// shown from one search to the next, as the window does, and painted. A
// search's rows replace the last one's.
class BareSearch {
public:
    BareSearch(ado::Connection& cn, const QString& sql, const QSize& size);
    // Statements whose rows the grid shows together (as bareGrid shows
    // them), each kept prepared and run with its own values.
    BareSearch(ado::Connection& cn, const std::vector<BareStatement>& statements, const QSize& size);
    ~BareSearch();
    // The one statement with these values; the number of rows; -1 on failure.
    qint64 run(const QVariantList& values, size_t expected = 0);
    // Every statement with the values it was given.
    qint64 run(size_t expected = 0);

private:
    qint64 runAll(const std::vector<QVariantList>& values, size_t expected);

    ado::Connection& m_cn;
    std::vector<QSqlQuery> m_queries;
    std::vector<QVariantList> m_values;
    std::unique_ptr<QTableView> m_view;
    std::unique_ptr<QAbstractItemModel> m_rows;
};

// A model of the statement's rows, every row fetched: rows a bare side
// keeps in memory where the window has them in the recordset cache.
std::unique_ptr<QSqlQueryModel> keptModel(ado::Connection& cn, const QString& sql, const QVariantList& values = {});

// A bare QTableView of `size` over the model, shown and painted; the
// model's rows.
qint64 bareView(QAbstractItemModel& model, const QSize& size);

// A window's search and its bare side timed in turns (sideBySide, so the
// benchmark is registered with LDX_SIDE_BY_SIDE): `window` runs the
// window's step, `bare` the bare side, each giving its row count, which must
// be `rows` for both. Sets sideBySide's counters and "rows".
void sideBySideSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                      const std::function<qint64()>& bare);

// A window's search and its bare statements timed in turns (Paired):
// `window` runs the window's step, `bare` the bare statements, each giving
// its row count, which must be `rows` for both. Sets Paired's counters and "rows".
void pairedSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                  const std::function<qint64()>& bare);

} // namespace ldxbench
