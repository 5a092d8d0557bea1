#pragma once

// Shared main of the benchmarks. A benchmark file registers its Google
// Benchmark functions as usual and its headline figures with LDX_HEADLINE;
// after the run each headline prints one line "BENCH <name> <value> <unit>".
//
//   LDX_HEADLINE("money.mul_vs_double", "ratio", [](const ldxbench::Results& r) {
//       return r.seconds("BM_MoneyMul") / r.seconds("BM_DoubleMul");
//   });
//
// A window's step against its bare equivalent runs both sides in turns
// within one run (sideBySide below) and its headline is the ratio of the
// two medians:
//
//   void BM_Save(benchmark::State& state) {
//       ldxbench::sideBySide(state,
//           [&](ldxbench::Span& span) { typeChanges(w); span.start(); w.cmdSave_Click(); span.stop(); return saved(); },
//           ldxbench::whole([&] { return rawStatements(); }));
//   }
//   LDX_SIDE_BY_SIDE(BM_Save);
//   LDX_HEADLINE("window.save", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Save"); });
//
// A headline whose run did not take place is left out of a run filtered by
// --benchmark_filter, and is a failure otherwise; so is a headline that is
// not a finite number or whose sides ran fewer than five times each, and a
// run that ended with an error. The executable then exits with 1.

#include <benchmark/benchmark.h>

#include <QSqlDatabase>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace ldxbench {

class Results {
public:
    // Real time per iteration, in seconds, of the benchmark run with that name
    // (the full name, e.g. "BM_Open/100000", or the name without what Google
    // Benchmark adds when one run alone has it: "BM_Save" for
    // "BM_Save/iterations:1/manual_time"). With --benchmark_repetitions=N it
    // is the median of the repetitions.
    double seconds(const std::string& name) const;
    // The time of run a over that of run b.
    double ratio(const std::string& a, const std::string& b) const;
    // A user counter of that run (the median of the repetitions).
    double counter(const std::string& name, const std::string& counter) const;
    bool has(const std::string& name) const;
    // A side-by-side run (sideBySide or Paired): the median of the program
    // side's repetitions over the median of the bare side's, every
    // repetition of every Google Benchmark repetition pooled.
    double sideRatio(const std::string& name) const;
    // The median of one side of that run in milliseconds (0 the program's, 1 the bare side's).
    double sideMs(const std::string& name, int side) const;

    struct Run {
        double seconds = 0;
        std::vector<double> repetitions;
        std::map<std::string, double> counters;
        std::map<std::string, std::vector<double>> counterRepetitions;
        // The seconds of each side-by-side repetition of side 0 and side 1, in order.
        std::vector<double> sides[2];
    };
    std::map<std::string, Run> runs;
    // The runs that ended with an error, and the error.
    std::vector<std::pair<std::string, std::string>> failed;

    // A headline's figure is worked out between these: whether a run it
    // asked for was missing, or a side-by-side run it asked for was thin.
    void beginFigure() const { m_missing = m_thin = false; }
    bool missing() const { return m_missing; }
    bool thin() const { return m_thin; }

private:
    const Run* find(const std::string& name) const;
    mutable bool m_missing = false;
    mutable bool m_thin = false;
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
// a statement run on its maintenance database (CREATE/DROP DATABASE); true
// when it ran.
bool havePostgres();
bool postgresAdminExec(const std::string& sql);
// Whether the cluster has a database of that name.
bool postgresDatabaseExists(const std::string& name);
// Runs f(state, true) on the PostgreSQL cluster, or skips the benchmark without one.
void postgresOnly(benchmark::State& state, void (*f)(benchmark::State&, bool));

// Begins a transaction on a bare Qt connection as the program begins its
// write transactions: BEGIN IMMEDIATE on SQLite (the write lock at once),
// BEGIN elsewhere. It ends with QSqlDatabase::commit or rollback.
bool beginWriteTransaction(QSqlDatabase& db);

// The middle of the values (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// The widget shown and painted as the user sees it: shown, and the event
// loop's work delivered until none is left (the expose, layouts, deferred
// updates, zero timers and the paints they lead to), so that it is painted
// as the event loop paints it, once. Both sides of a comparison end with it.
void showPainted(QWidget& widget);

// --- Side by side ------------------------------------------------------------------------

// One repetition of one side of a comparison. The side prepares what it
// needs untimed, calls start() where the user's wait begins and stop()
// where it ends, then checks and tidies untimed; a side that returns
// without stop() is stopped on return.
class Span {
public:
    void start();
    void stop();
    // Runs f as the whole span; f's answer.
    template <class F>
    bool time(F&& f)
    {
        start();
        const bool ok = f();
        stop();
        return ok;
    }
    // Adds seconds timed by other means (another process's clock) to the span.
    void add(double seconds);
    // Says why the side failed; false, for `return span.fail("...")`.
    bool fail(std::string why);

private:
    friend class SideRunner;
    std::chrono::steady_clock::time_point m_begin;
    double m_seconds = 0;
    bool m_started = false, m_running = false;
    std::string m_why;
};

// One side of a comparison: false when it failed.
using Side = std::function<bool(Span&)>;

// A side whose whole run is timed.
template <class F>
Side whole(F f)
{
    return [f = std::move(f)](Span& span) mutable { return span.time(f); };
}

struct SideBySideOptions {
    // Rounds of both sides run first and not counted (0: none, for a
    // benchmark whose sides start each repetition from the same cold state
    // of their own).
    int warmUp = 1;
    // At least this many repetitions of each side, and
    int minRepetitions = 5;
    // until the timed spans of both sides add up to this many seconds
    // (LDX_BENCH_MIN_TIME sets it for every benchmark; default 0.3), or the
    // rounds have taken ten times as long, or
    double minSeconds = -1;
    // this many repetitions have run.
    int maxRepetitions = 400;
};

// The program's side (0) and the bare side (1) of one step timed in turns
// within one run: every round runs each side once, the side that goes first
// alternating, so that both meet the process and the machine in the same
// state. Register the benchmark with LDX_SIDE_BY_SIDE (one iteration,
// manual time). The run's time is the program side's median; its counters
// are both medians ("ms_0", "ms_1"), their ratio ("ratio") and the rounds
// ("reps"); the spread of both sides goes to the error output; the headline
// reads Results::sideRatio. A failed side ends the run with its error.
void sideBySide(benchmark::State& state, const Side& program, const Side& bare, SideBySideOptions options = {});

// Two ways of doing one step timed in turns with Google Benchmark's own
// iterations (an older form of sideBySide: new benchmarks use sideBySide):
// every iteration runs each way once, the one that goes first alternating.
// Register the benchmark with UseManualTime(): an iteration's time is that
// of way 0. finish() sets the counters "ms_0" and "ms_1" (the median of each
// way), "ratio" (median 0 over median 1), "mean_ratio" (mean over mean) and
// "reps", and hands the repetitions to Results::sideRatio.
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

// Sets the counters and the hand-over of two sides' repetitions (seconds,
// in order) as sideBySide and Paired do.
void reportSides(benchmark::State& state, const std::vector<double>& program, const std::vector<double>& bare);

} // namespace ldxbench

#define LDX_BENCH_CONCAT2(a, b) a##b
#define LDX_BENCH_CONCAT(a, b) LDX_BENCH_CONCAT2(a, b)
#define LDX_HEADLINE(name, unit, ...)                                                           \
    static int LDX_BENCH_CONCAT(ldx_headline_, __LINE__) =                                      \
        ::ldxbench::registerHeadline(name, unit, __VA_ARGS__)

// Registers a benchmark that calls ldxbench::sideBySide: one Google
// Benchmark iteration on manual time, in milliseconds. The run is named
// "<fn>/iterations:1/manual_time" (Results finds it by "<fn>").
#define LDX_SIDE_BY_SIDE(fn) BENCHMARK(fn)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond)
// The same for BENCHMARK_CAPTURE: the run is found by "<fn>/<name>".
#define LDX_SIDE_BY_SIDE_CAPTURE(fn, name, ...)                                                 \
    BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond)
