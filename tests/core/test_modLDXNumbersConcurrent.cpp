#include "CoreDatabase.h"
#include "ConnectionFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using coretest::CoreDatabase;

struct SessionsRun {
    QList<int> committed;
    QList<int> rolledBack;
    double seconds = 0;
};

// Starts the sessions at once and collects what each drew.
SessionsRun runSessions(int sessions, int count, int rollbackEvery, const char* mode)
{
    SessionsRun run;
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sessions; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CORE_NUMBERS_PROBE),
                 {QString::number(count), QString::number(rollbackEvery), QLatin1String(mode)});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (line.size() < 3)
                continue;
            (line[0] == 'C' ? run.committed : run.rolledBack) << line.mid(2).toInt();
        }
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

class CoreNumbersConcurrent : public ::testing::TestWithParam<ldxtest::Backend> {};

// Every committed number once, without gaps: a rolled-back number is drawn again.
TEST_P(CoreNumbersConcurrent, SessionsDrawEveryNumberExactlyOnce)
{
    CoreDatabase s(GetParam());
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Invoice_Number = '000000' Where Company = '001'"));
    const bool pg = GetParam() == ldxtest::Backend::PostgreSQL;
    const int sessions = pg ? 8 : 4;
    const int count = 500;
    const SessionsRun run = runSessions(sessions, count, 10, "modLDX");
    const int expected = sessions * (count - count / 10);
    ASSERT_EQ(run.committed.size(), expected);
    EXPECT_EQ(run.rolledBack.size(), sessions * (count / 10));
    const QSet<int> unique(run.committed.begin(), run.committed.end());
    EXPECT_EQ(unique.size(), expected) << "a number was issued twice";
    EXPECT_EQ(*std::min_element(run.committed.begin(), run.committed.end()), 1);
    EXPECT_EQ(*std::max_element(run.committed.begin(), run.committed.end()), expected) << "no gaps";
    EXPECT_EQ(adotest::firstValue(s.cn(), QStringLiteral("Select Invoice_Number From KVN.Control Where Company = '001'"))
                  .toString()
                  .toInt(),
              expected);
    // The same sessions with a bare UPDATE ... RETURNING per transaction, for comparison.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Invoice_Number = '000000' Where Company = '001'"));
    const SessionsRun bare = runSessions(sessions, count, 0, "bare");
    const QSet<int> bareUnique(bare.committed.begin(), bare.committed.end());
    EXPECT_EQ(bareUnique.size(), sessions * count);
    std::printf("%d sessions x %d allocations: %.0f per second, bare UPDATE ... RETURNING %.0f per second, ratio %.2f\n",
                sessions, count, (sessions * count) / run.seconds, (sessions * count) / bare.seconds,
                run.seconds / bare.seconds);
}

LDX_INSTANTIATE_ON_BACKENDS(CoreNumbersConcurrent);

} // namespace
