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

#include <chrono>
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
    // A user counter of that run (the median of the repetitions); 0 when missing.
    double counter(const std::string& name, const std::string& counter) const;
    bool has(const std::string& name) const;

    struct Run {
        double seconds = 0;
        std::vector<double> repetitions;
        std::map<std::string, double> counters;
        std::map<std::string, std::vector<double>> counterRepetitions;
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

// Two ways of doing one step (a window's save and the bare statements of
// it), timed in turns within one run, so that both meet the process in the
// same state and drift of the machine falls on both alike: every iteration
// runs each way once, the one that goes first alternating. Register the
// benchmark with UseManualTime(): an iteration's time is that of way 0.
// finish() sets the counters "ms_0" and "ms_1" (the median of each way),
// "ratio" (median 0 over median 1) and "mean_ratio" (mean over mean).
class Paired {
public:
    // One iteration: step(way) for both ways, each of which times its part
    // with time(); false from a step ends the iteration with false.
    template <class Step>
    bool iteration(benchmark::State& state, Step&& step)
    {
        const int first = int(m_times[0].size() % 2);
        for (int k = 0; k < 2; ++k)
            if (!step((first + k) % 2))
                return false;
        state.SetIterationTime(m_times[0].back());
        return true;
    }
    // Runs f on a steady clock as the timed part of that way; f's answer.
    template <class F>
    bool time(int way, F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        m_times[way].push_back(took.count());
        return ok;
    }
    void finish(benchmark::State& state) const;

private:
    std::vector<double> m_times[2];
};

} // namespace ldxbench

#define LDX_BENCH_CONCAT2(a, b) a##b
#define LDX_BENCH_CONCAT(a, b) LDX_BENCH_CONCAT2(a, b)
#define LDX_HEADLINE(name, unit, ...)                                                           \
    static int LDX_BENCH_CONCAT(ldx_headline_, __LINE__) =                                      \
        ::ldxbench::registerHeadline(name, unit, __VA_ARGS__)
