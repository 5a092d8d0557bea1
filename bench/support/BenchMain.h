#pragma once

// Shared main of the benchmarks. A benchmark file registers its Google
// Benchmark functions as usual and its headline figures with LDX_HEADLINE;
// after the run each headline prints one line "BENCH <name> <value> <unit>".
//
//   LDX_HEADLINE("money.mul_vs_double", "ratio", [](const ldxbench::Results& r) {
//       return r.seconds("BM_MoneyMul") / r.seconds("BM_DoubleMul");
//   });

#include <benchmark/benchmark.h>

#include <QSqlDatabase>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ldxbench {

class Results {
public:
    // Real time per iteration, in seconds, of the benchmark run with that name
    // (the full name, e.g. "BM_Open/100000"); 0 when it did not run. With
    // --benchmark_repetitions=N it is the median of the repetitions.
    double seconds(const std::string& name) const;
    // The time of run a over that of run b; 0 when b did not run.
    double ratio(const std::string& a, const std::string& b) const;
    // A user counter of that run; 0 when missing.
    double counter(const std::string& name, const std::string& counter) const;
    bool has(const std::string& name) const;

    struct Run {
        double seconds = 0;
        std::vector<double> repetitions;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Run> runs;
};

using Headline = std::function<double(const Results&)>;

int registerHeadline(const char* name, const char* unit, Headline figure);

// Folder for scratch data of a benchmark (removed at exit).
std::string scratchFolder();

// Runs f after the headlines while the application still exists, before the
// scratch folder is removed (last registered, first run): for state that
// must end before Qt does (windows, connections, databases to drop).
void atExit(std::function<void()> f);

// The run's PostgreSQL cluster, as ./run exports it: whether there is one, and
// a statement run on its maintenance database (CREATE/DROP DATABASE).
bool havePostgres();
void postgresAdminExec(const std::string& sql);
// Runs f(state, true) on the PostgreSQL cluster, or skips the benchmark without one.
void postgresOnly(benchmark::State& state, void (*f)(benchmark::State&, bool));

// Begins a transaction on a bare Qt connection as the program begins its
// write transactions: BEGIN IMMEDIATE on SQLite (the write lock at once),
// BEGIN elsewhere. It ends with QSqlDatabase::commit or rollback.
bool beginWriteTransaction(QSqlDatabase& db);

// The middle of the values (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

} // namespace ldxbench

#define LDX_BENCH_CONCAT2(a, b) a##b
#define LDX_BENCH_CONCAT(a, b) LDX_BENCH_CONCAT2(a, b)
#define LDX_HEADLINE(name, unit, ...)                                                           \
    static int LDX_BENCH_CONCAT(ldx_headline_, __LINE__) =                                      \
        ::ldxbench::registerHeadline(name, unit, __VA_ARGS__)
