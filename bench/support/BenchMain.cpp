#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Prints the usual console table and keeps every run for the headlines.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit CollectingReporter(Results& results) : m_results(results) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            Results::Run& r = m_results.runs[run.benchmark_name()];
            r.repetitions.push_back(run.GetAdjustedRealTime()
                                    / benchmark::GetTimeUnitMultiplier(run.time_unit));
            r.seconds = median(r.repetitions);
            for (const auto& [key, c] : run.counters) {
                r.counterRepetitions[key].push_back(c.value);
                r.counters[key] = median(r.counterRepetitions[key]);
            }
        }
    }

private:
    Results& m_results;
};

} // namespace

double Results::seconds(const std::string& name) const
{
    auto it = runs.find(name);
    return it == runs.end() ? 0.0 : it->second.seconds;
}

double Results::ratio(const std::string& a, const std::string& b) const
{
    const double d = seconds(b);
    return d > 0 ? seconds(a) / d : 0;
}

double Results::counter(const std::string& name, const std::string& key) const
{
    auto it = runs.find(name);
    if (it == runs.end())
        return 0.0;
    auto c = it->second.counters.find(key);
    return c == it->second.counters.end() ? 0.0 : c->second;
}

bool Results::has(const std::string& name) const { return runs.count(name) != 0; }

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
    if (db.driverName() != QLatin1String("QSQLITE"))
        return db.transaction();
    QSqlQuery begin(db);
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Paired::finish(benchmark::State& state) const
{
    if (m_times[0].empty() || m_times[0].size() != m_times[1].size())
        return;
    double sum[2] = {0, 0};
    for (int way = 0; way < 2; ++way)
        for (double t : m_times[way])
            sum[way] += t;
    const double mid[2] = {median(m_times[0]), median(m_times[1])};
    state.counters["ms_0"] = mid[0] * 1000.0;
    state.counters["ms_1"] = mid[1] * 1000.0;
    state.counters["ratio"] = mid[1] > 0 ? mid[0] / mid[1] : 0;
    state.counters["mean_ratio"] = sum[1] > 0 ? sum[0] / sum[1] : 0;
    // LDX_BENCH_PERCENTILES=1: the spread of each way on the error output.
    if (std::getenv("LDX_BENCH_PERCENTILES")) {
        for (int way = 0; way < 2; ++way) {
            std::vector<double> t = m_times[way];
            std::sort(t.begin(), t.end());
            auto at = [&](double q) { return t[std::min(t.size() - 1, size_t(q * double(t.size())))] * 1e6; };
            std::fprintf(stderr, "way %d us: p10 %.1f p50 %.1f p90 %.1f p99 %.1f max %.1f\n", way, at(0.1), at(0.5), at(0.9),
                         at(0.99), t.back() * 1e6);
        }
    }
}

void atExit(std::function<void()> f) { exitHooks().push_back(std::move(f)); }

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

void postgresAdminExec(const std::string& sql)
{
    const QString name = QStringLiteral("ldxbench_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromLocal8Bit(qgetenv("LDX_TEST_PGHOST")));
        db.setPort(qgetenv("LDX_TEST_PGPORT").toInt());
        db.setUserName(QString::fromLocal8Bit(qgetenv("LDX_TEST_PGUSER")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open())
            QSqlQuery(db).exec(QString::fromStdString(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace ldxbench

int main(int argc, char** argv)
{
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Berlin", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ldxbench::Results results;
    ldxbench::CollectingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& h : ldxbench::headlines()) {
        const double value = h.figure(results);
        std::printf("BENCH %s %.4g %s\n", h.name.c_str(), value, h.unit.c_str());
    }
    std::fflush(stdout);
    auto& hooks = ldxbench::exitHooks();
    while (!hooks.empty()) {
        auto f = std::move(hooks.back());
        hooks.pop_back();
        f();
    }
    ldxbench::scratch().reset();
    return 0;
}
