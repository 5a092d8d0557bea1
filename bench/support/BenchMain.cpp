/*
 * Runs the registered benchmarks, keeps the time of each repetition and prints one BENCH line per
 * headline figure that can be worked out from them. Headlines and exit hooks gather in lists built
 * on first use; main runs the benchmarks through a reporter that fills a Results, then evaluates
 * the headlines on it. A side-by-side benchmark does all its rounds within one iteration of the
 * library and hands the single times to the reporter as text in the run's label. The exit hooks
 * run last, in reverse order and while the QApplication still lives. The process returns 1 when a
 * run or a headline failed.
 */
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace ldxbench {

namespace {

struct Entry {
    std::string name;
    std::string unit;
    Headline figure;
};

std::vector<Entry>& headlines()
{
    // Built on the first call, so a registration during static initialisation finds the list
    // constructed, whatever the order of the source files.
    static std::vector<Entry> list;
    return list;
}

std::vector<std::function<void()>>& exitHooks()
{
    static std::vector<std::function<void()>> list;
    return list;
}

std::unique_ptr<QTemporaryDir>& scratch()
{
    // Empty until scratchFolder() is first called. main resets it after the exit hooks, which may
    // still have files open in the folder.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// A side-by-side run hands its repetitions to the reporter in its label.
const std::string SidesLabel = "ldx-sides:";

// Writes the seconds of both sides as one text, program first, each side closed by a semicolon:
// {0.5, 0.25} and {0.125} become "ldx-sides:0.5,0.25;0.125;". decodeSides reads this format, so
// the two change together.
std::string encodeSides(const std::vector<double>& program, const std::vector<double>& bare)
{
    std::ostringstream out;
    out.precision(9);
    out << SidesLabel;
    for (const auto* side : {&program, &bare}) {
        for (size_t i = 0; i < side->size(); ++i)
            out << (i ? "," : "") << (*side)[i];
        out << ';';
    }
    return out.str();
}

// Returns false and leaves the sides untouched for a label without the prefix. Values are
// appended, so the caller passes empty vectors; a side with no times stays empty.
bool decodeSides(const std::string& label, std::vector<double> (&sides)[2])
{
    if (label.compare(0, SidesLabel.size(), SidesLabel) != 0)
        return false;
    std::istringstream in(label.substr(SidesLabel.size()));
    for (auto& side : sides) {
        std::string part;
        std::getline(in, part, ';');
        std::istringstream values(part);
        std::string value;
        while (std::getline(values, value, ','))
            side.push_back(std::strtod(value.c_str(), nullptr));
    }
    return true;
}

// The value at fraction q of sorted values.
double at(const std::vector<double>& sorted, double q)
{
    // Takes an existing value, without interpolation: of 20 values, q = 0.9 gives index 18, the
    // second largest. The min keeps q = 1 inside the vector.
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

// The spread of a side-by-side run on the error output.
void printSpread(const std::string& name, const std::vector<double> (&sides)[2])
{
    const size_t rounds = std::min(sides[0].size(), sides[1].size());
    // Sorted copies, because the ratios below pair the two sides by round and need the original
    // order.
    std::vector<double> sorted[2] = {sides[0], sides[1]}, ratios;
    for (auto& s : sorted)
        std::sort(s.begin(), s.end());
    for (size_t i = 0; i < rounds; ++i)
        if (sides[1][i] > 0)
            ratios.push_back(sides[0][i] / sides[1][i]);
    std::sort(ratios.begin(), ratios.end());
    const double mid[2] = {median(sides[0]), median(sides[1])};
    // The ratio printed is that of the two medians; only its p10 and p90 come from the ratios of
    // single rounds.
    std::fprintf(stderr,
                 "spread %s: program %.4g ms (p10 %.4g, p90 %.4g), bare %.4g ms (p10 %.4g, p90 %.4g), ratio %.3f "
                 "(of a round: p10 %.3f, p90 %.3f), %zu rounds\n",
                 name.c_str(), mid[0] * 1e3, at(sorted[0], 0.1) * 1e3, at(sorted[0], 0.9) * 1e3, mid[1] * 1e3,
                 at(sorted[1], 0.1) * 1e3, at(sorted[1], 0.9) * 1e3, mid[1] > 0 ? mid[0] / mid[1] : 0.0, at(ratios, 0.1),
                 at(ratios, 0.9), rounds);
}

// Prints the usual console table and keeps every run for the headlines.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // No colour codes: they would stick to the BENCH lines that follow the table.
    explicit CollectingReporter(Results& results) : ConsoleReporter(OO_Tabular), m_results(results) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A copy, since the labels holding encoded times are cleared before the table is printed,
        // and the runs passed in are const.
        std::vector<Run> shown = runs;
        std::vector<std::vector<double>> sides[2];
        for (Run& run : shown) {
            std::vector<double> decoded[2];
            if (decodeSides(run.report_label, decoded))
                run.report_label.clear();
            // A run without sides adds empty vectors too, so that sides[s][k] belongs to runs[k]
            // in the loop below.
            for (int s = 0; s < 2; ++s)
                sides[s].push_back(std::move(decoded[s]));
        }
        ConsoleReporter::ReportRuns(shown);
        for (size_t k = 0; k < runs.size(); ++k) {
            const Run& run = runs[k];
            if (run.error_occurred) {
                m_results.failed.push_back({run.benchmark_name(), run.error_message});
                continue;
            }
            // Aggregate rows (mean, median, deviation) are left out; they would otherwise count as
            // further repetitions.
            if (run.run_type != Run::RT_Iteration)
                continue;
            Results::Run& r = m_results.runs[run.benchmark_name()];
            // The adjusted time is in the run's own unit; dividing by the unit's multiplier gives
            // seconds, so 2.5 ms becomes 2.5 / 1000 = 0.0025. The median is taken anew after each
            // repetition, so the entry is right however many have arrived.
            r.repetitions.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
            r.seconds = median(r.repetitions);
            for (const auto& [key, c] : run.counters) {
                r.counterRepetitions[key].push_back(c.value);
                r.counters[key] = median(r.counterRepetitions[key]);
            }
            if (!sides[0][k].empty() || !sides[1][k].empty()) {
                const std::vector<double> these[2] = {sides[0][k], sides[1][k]};
                printSpread(run.benchmark_name(), these);
                for (int s = 0; s < 2; ++s)
                    r.sides[s].insert(r.sides[s].end(), these[s].begin(), these[s].end());
            }
        }
    }

private:
    Results& m_results;
};

double defaultMinSeconds()
{
    const char* text = std::getenv("LDX_BENCH_MIN_TIME");
    const double seconds = text ? std::strtod(text, nullptr) : 0.3;
    // An unset variable, text that is no number, zero and negative values all end at 0.3 s.
    return seconds > 0 ? seconds : 0.3;
}

} // namespace

// Looks for the exact name first, then for a single run whose name continues with a slash, as the
// library appends parts such as "/iterations:1". "BM_A" finds "BM_A/iterations:1" but not "BM_Ab";
// with both "BM_A/x" and "BM_A/y" present it finds nothing.
const Results::Run* Results::find(const std::string& name) const
{
    auto it = runs.find(name);
    if (it != runs.end())
        return &it->second;
    const Run* found = nullptr;
    const std::string prefix = name + '/';
    for (const auto& [full, run] : runs) {
        if (full.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (found) { // more than one: the name is not enough
            found = nullptr;
            break;
        }
        found = &run;
    }
    // The flag is what tells main that the figure is void; the 0.0 the callers return for a
    // missing run would otherwise pass as a result.
    if (!found)
        m_missing = true;
    return found;
}

double Results::seconds(const std::string& name) const
{
    const Run* run = find(name);
    return run ? run->seconds : 0.0;
}

double Results::ratio(const std::string& a, const std::string& b) const
{
    // Fewer than five repetitions on either side mark the figure as thin, and main then reports a
    // failure instead of the number.
    for (const std::string& name : {a, b})
        if (const Run* run = find(name); run && run->repetitions.size() < 5)
            m_thin = true;
    const double d = seconds(b);
    const double n = seconds(a);
    // A divisor of zero gives NaN, which main rejects as not a number.
    return d > 0 ? n / d : std::nan("");
}

double Results::counter(const std::string& name, const std::string& key) const
{
    const Run* run = find(name);
    if (!run)
        return 0.0;
    auto c = run->counters.find(key);
    if (c == run->counters.end()) {
        m_missing = true;
        return 0.0;
    }
    return c->second;
}

bool Results::has(const std::string& name) const
{
    // find() marks a missing run, so the flag is put back: a figure may ask whether a run exists
    // without becoming void.
    const bool missing = m_missing;
    const bool found = find(name) != nullptr;
    m_missing = missing;
    return found;
}

double Results::sideRatio(const std::string& name) const
{
    const Run* run = find(name);
    if (!run)
        return 0.0;
    // Counts the rounds of the sides, not the repetitions of the library, since a side-by-side run
    // holds all its rounds in one iteration.
    if (run->sides[0].size() < 5 || run->sides[1].size() < 5)
        m_thin = true;
    const double bare = median(run->sides[1]);
    return bare > 0 ? median(run->sides[0]) / bare : std::nan("");
}

// Side 0 is the program, side 1 the bare code, in the order encodeSides writes them.
double Results::sideMs(const std::string& name, int side) const
{
    const Run* run = find(name);
    if (!run)
        return 0.0;
    if (run->sides[side].size() < 5)
        m_thin = true;
    return median(run->sides[side]) * 1e3;
}

int registerHeadline(const char* name, const char* unit, Headline figure)
{
    headlines().push_back({name, unit, std::move(figure)});
    return int(headlines().size());
}

std::string scratchFolder()
{
    if (!scratch())
        scratch() = std::make_unique<QTemporaryDir>();
    return scratch()->path().toStdString();
}

bool beginWriteTransaction(QSqlDatabase& db)
{
    // On SQLite a plain BEGIN takes the write lock only at the first write; BEGIN IMMEDIATE takes
    // it here. The caller ends either kind with db.commit() or db.rollback().
    if (db.driverName() != QLatin1String("QSQLITE"))
        return db.transaction();
    QSqlQuery begin(db);
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

// Takes a copy, so the caller's order stays. An even count gives the upper of the two middle
// values, {1, 2, 3, 4} gives 3, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

namespace {

// Counts the events the application delivers while it is installed.
class EventCount : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++delivered;
        // False lets the event go on to its receiver; true would swallow it and nothing would be
        // painted.
        return false;
    }
};

} // namespace

void showPainted(QWidget& widget)
{
    widget.show();
    // The event loop's work until it has none left: the expose, layouts,
    // deferred updates and the paints they lead to (some are posted while
    // others are delivered), each once. Grabbing the widget instead would
    // paint it a second time.
    EventCount count;
    // The limit ends the wait for a widget that keeps producing events, such as one with a running
    // timer.
    for (int round = 0; round < 50; ++round) {
        count.delivered = 0;
        QCoreApplication::processEvents();
        if (count.delivered == 0)
            break;
    }
}

// --- Side by side ------------------------------------------------------------------------

void Span::start()
{
    m_begin = std::chrono::steady_clock::now();
    // m_started stays set after stop(), which is how the runner tells a side that timed something
    // from one that never did.
    m_started = m_running = true;
}

void Span::stop()
{
    // A second stop does nothing, so the runner can call it after every side. Times add up over
    // several start and stop pairs: 2 ms and 3 ms give 5 ms, and the work between them is not
    // counted.
    if (!m_running)
        return;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - m_begin;
    m_seconds += took.count();
    m_running = false;
}

void Span::add(double seconds)
{
    m_seconds += seconds;
    m_started = true;
}

bool Span::fail(std::string why)
{
    m_why = std::move(why);
    // Returns false so that a side can end with "return ok || span.fail(...)".
    return false;
}

class SideRunner {
public:
    // One repetition of a side: its timed seconds, or false with why.
    static bool run(const Side& side, double& seconds, std::string& why)
    {
        // Each side starts with no events of the other pending: a window's
        // deferred deletion or the repaint it leaves would otherwise fall
        // into the next side's span.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Span span;
        const bool ok = side(span);
        // Closes a span the side left running; after a stop by the side itself it changes nothing.
        span.stop();
        if (!ok) {
            why = span.m_why.empty() ? std::string("the side failed") : span.m_why;
            return false;
        }
        // Without this check a side that forgot to start its span would enter the medians as 0 s.
        if (!span.m_started) {
            why = "the side timed nothing (no Span::start)";
            return false;
        }
        seconds = span.m_seconds;
        return true;
    }
};

// Runs both sides in turns until enough time is measured, then reports the medians. The first
// failure of a side ends the run with that side's reason as its error.
void sideBySide(benchmark::State& state, const Side& program, const Side& bare, SideBySideOptions options)
{
    // All rounds happen inside one iteration; more iterations would repeat the whole measurement
    // and mix it into the same vectors.
    if (state.max_iterations != 1) {
        state.SkipWithError("a side-by-side benchmark is registered with LDX_SIDE_BY_SIDE (one iteration)");
        for (auto _ : state) {
        }
        return;
    }
    const double minSeconds = options.minSeconds >= 0 ? options.minSeconds : defaultMinSeconds();
    const Side* sides[2] = {&program, &bare};
    const char* names[2] = {"program side: ", "bare side: "};
    std::vector<double> times[2];
    std::string why;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        double timed = 0;
        for (int round = 0; why.empty(); ++round) {
            const bool counted = round >= options.warmUp;
            if (counted) {
                const int done = int(times[0].size());
                const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - began;
                // The minimum of repetitions comes first, even before the maximum. After it, the
                // run ends once both sides together have timed minSeconds, or once ten times that
                // has passed on the clock, which bounds sides with long untimed preparation. With
                // 0.3 s that is 0.3 s timed or 3 s in all, warm-up included.
                if (done >= options.minRepetitions
                    && (timed >= minSeconds || wall.count() >= 10 * minSeconds || done >= options.maxRepetitions))
                    break;
            }
            for (int k = 0; k < 2 && why.empty(); ++k) {
                // The side that goes first changes with each round, so neither always gains from
                // following the other. Round 0 starts with the program, and a bare side may rely
                // on that, as the viewer benchmark does for its window size.
                const int side = (round + k) % 2;
                double seconds = 0;
                if (!SideRunner::run(*sides[side], seconds, why))
                    why = names[side] + why;
                else if (counted) {
                    // Only rounds after the warm-up are stored. Both vectors have the same length
                    // unless a side failed, and then the run counts as an error.
                    times[side].push_back(seconds);
                    timed += seconds;
                }
            }
        }
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        // The program's median stands as the time of the single iteration.
        state.SetIterationTime(median(times[0]));
    }
    reportSides(state, times[0], times[1]);
}

void reportSides(benchmark::State& state, const std::vector<double>& program, const std::vector<double>& bare)
{
    const double mid[2] = {median(program), median(bare)};
    state.counters["ms_0"] = mid[0] * 1000.0;
    state.counters["ms_1"] = mid[1] * 1000.0;
    // Medians of 6 ms and 4 ms give 1.5. A bare median of zero shows as 0 in the table, while
    // Results::sideRatio gives NaN for it and the headline fails.
    state.counters["ratio"] = mid[1] > 0 ? mid[0] / mid[1] : 0;
    state.counters["reps"] = double(std::min(program.size(), bare.size()));
    // The label belongs to the encoded times; a benchmark that sets its own label afterwards loses
    // its sides in the report.
    state.SetLabel(encodeSides(program, bare));
}

void Paired::finish(benchmark::State& state) const
{
    // Times are compared in pairs, so nothing is reported when there are none or the two ways
    // differ in number.
    if (m_times[0].empty() || m_times[0].size() != m_times[1].size())
        return;
    double sum[2] = {0, 0};
    for (int way = 0; way < 2; ++way)
        for (double t : m_times[way])
            sum[way] += t;
    reportSides(state, m_times[0], m_times[1]);
    // With equal counts the ratio of the sums is also the ratio of the means; unlike the medians
    // it feels every outlier.
    state.counters["mean_ratio"] = sum[1] > 0 ? sum[0] / sum[1] : 0;
}

void atExit(std::function<void()> f) { exitHooks().push_back(std::move(f)); }

// Only asks whether a port is configured; no connection is tried.
bool havePostgres() { return !qgetenv("LDX_TEST_PGPORT").isEmpty(); }

void postgresOnly(benchmark::State& state, void (*f)(benchmark::State&, bool))
{
    if (!havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        for (auto _ : state) {
        }
        return;
    }
    f(state, true);
}

namespace {

// Runs work(db) on a connection to the cluster's maintenance database; false when it cannot connect.
template <class Work>
bool withMaintenanceDatabase(Work work)
{
    // The inner block destroys the database handle, and the work's queries are gone by then,
    // before removeDatabase; Qt warns of a connection still in use otherwise.
    const QString name = QStringLiteral("ldxbench_admin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromLocal8Bit(qgetenv("LDX_TEST_PGHOST")));
        db.setPort(qgetenv("LDX_TEST_PGPORT").toInt());
        db.setUserName(QString::fromLocal8Bit(qgetenv("LDX_TEST_PGUSER")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open())
            ok = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool postgresAdminExec(const std::string& sql)
{
    // The statement runs outside a transaction, as PostgreSQL demands for CREATE DATABASE and DROP
    // DATABASE.
    return withMaintenanceDatabase([&sql](QSqlDatabase& db) { return QSqlQuery(db).exec(QString::fromStdString(sql)); });
}

bool postgresDatabaseExists(const std::string& name)
{
    // False also when the server cannot be reached, so it does not prove that the database is
    // absent.
    return withMaintenanceDatabase([&name](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        q.addBindValue(QString::fromStdString(name));
        return q.exec() && q.next();
    });
}

} // namespace ldxbench

int main(int argc, char** argv)
{
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Berlin", 1);
    // Has to be set before the QApplication is made, which chooses its platform plugin then.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Freed memory stays with the process, so that both sides of a
    // comparison reuse warm pages after the warm-up round. Otherwise a
    // side whose copy is one large block (above the allocator's mmap
    // threshold) gets fresh pages from the kernel, and faults on each,
    // every round, while the other side's smaller blocks come back from
    // the heap.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // A filtered run leaves out the headlines of the runs it filtered away;
    // a listing runs nothing.
    bool filtered = false, listing = false;
    for (int i = 1; i < argc; ++i) {
        // Compares only the length of the flag's name, so a following "=value" does not matter.
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        listing = listing || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
    }
    // Unless told otherwise, every run but a side-by-side one (which sets
    // its own) is repeated five times, the repetitions of all runs
    // interleaved at random, each of at least 0.1 s: a ratio of two runs is
    // then the median of five repetitions of each, taken in turns.
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> defaults;
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        defaults.push_back("--benchmark_repetitions=5");
    if (!given("--benchmark_enable_random_interleaving"))
        defaults.push_back("--benchmark_enable_random_interleaving=true");
    if (!given("--benchmark_min_time"))
        defaults.push_back("--benchmark_min_time=0.1");
    // No colour codes: they would stick to the BENCH lines that follow the table.
    if (!given("--benchmark_color"))
        defaults.push_back("--benchmark_color=false");
    // The pointers are taken once defaults is complete, as a later push_back could move the
    // strings. The vector has to live as long as the arguments are used.
    for (std::string& d : defaults)
        args.push_back(d.data());
    // The argument list ends with a null pointer as argv does; count leaves it out.
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    // QApplication keeps references to count and the arguments, so both are declared before it and
    // outlive it.
    QApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());
    ldxbench::Results results;
    ldxbench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int failures = 0;
    for (const auto& [name, error] : results.failed) {
        std::fprintf(stderr, "FAILED %s: %s\n", name.c_str(), error.c_str());
        ++failures;
    }
    for (const auto& h : listing ? std::vector<ldxbench::Entry>() : ldxbench::headlines()) {
        results.beginFigure();
        const double value = h.figure(results);
        const char* why = nullptr;
        // Asked after the figure has run, since its lookups set the flags. Missing comes first
        // because the value is then meaningless, even if finite; a filtered run passes over such a
        // headline silently.
        if (results.missing()) {
            if (filtered)
                continue;
            why = "a run it needs did not run";
        } else if (results.thin()) {
            why = "a side ran fewer than five times";
        } else if (!std::isfinite(value)) {
            why = "not a number";
        }
        if (why) {
            std::fprintf(stderr, "FAILED BENCH %s: %s\n", h.name.c_str(), why);
            ++failures;
            continue;
        }
        std::printf("BENCH %s %.4g %s\n", h.name.c_str(), value, h.unit.c_str());
    }
    // The BENCH lines are written out before the hooks start to take things down.
    std::fflush(stdout);
    auto& hooks = ldxbench::exitHooks();
    // The last hook registered runs first, so a window goes before the company whose connection it
    // uses. Each is taken off the list before its call, so a hook may register another.
    while (!hooks.empty()) {
        auto f = std::move(hooks.back());
        hooks.pop_back();
        f();
    }
    ldxbench::scratch().reset();
    return failures ? 1 : 0;
}
