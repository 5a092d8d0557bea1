// Concurrent sessions draw document numbers: separate processes on one
// database (8 on PostgreSQL, 4 on one SQLite file), each round in its own
// transaction, every tenth rolled back.

#include "CoreDatabase.h"
#include "ConnectionFixture.h"
#include "LockWaiter.h"

#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using coretest::CoreDatabase;

// Committed and rolled-back numbers by kind ('O', 'I', 'P', 'R', 'V', 'G').
struct SessionsRun {
    QMap<char, QList<qint64>> committed;
    QMap<char, int> rolledBack;
};

std::unique_ptr<QProcess> startProbe(const QStringList& arguments, const QProcessEnvironment& env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(CORE_NUMBERS_PROBE), arguments);
    return p;
}

void collect(QProcess& p, SessionsRun& run)
{
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.size() < 5)
            continue;
        if (line[0] == 'C')
            run.committed[line[2]] << line.mid(4).toLongLong();
        else
            ++run.rolledBack[line[2]];
    }
}

SessionsRun runSessions(int sessions, int count, int rollbackEvery, const char* mode, const QProcessEnvironment& env)
{
    SessionsRun run;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < sessions; ++i)
        procs.push_back(startProbe({QString::number(count), QString::number(rollbackEvery), QLatin1String(mode)}, env));
    for (auto& p : procs)
        collect(*p, run);
    return run;
}

// Numbers 1 … n, each once.
void expectEveryNumberOnce(const QList<qint64>& numbers, int expected, const std::string& what)
{
    ASSERT_EQ(numbers.size(), expected) << what;
    const QSet<qint64> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), expected) << what << ": a number was issued twice";
    if (expected == 0)
        return;
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1) << what;
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), expected) << what << ": no gaps";
}

class CoreNumbersConcurrent : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    int sessions() const { return GetParam() == ldxtest::Backend::PostgreSQL ? 8 : 4; }
};

// Every counter in every round; each session's clock passes midnight into a
// new year half-way, at its own moment, so for a while sessions disagree on
// the year: the first number of the new year restarts its counters, later
// ones continue it, and none is issued twice.
TEST_P(CoreNumbersConcurrent, EveryCounterAndAYearChangeIssueEveryNumberOnce)
{
    CoreDatabase s(GetParam());
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Order_Number = '30000000', Invoice_Number = '000000',"
                                  " PO_Number = '30000000', Return_Number = '000000', VOUCHER_NUMBER_OTHER = '000000',"
                                  " VOUCHER_NUMBER_GRNI = '000000' Where Company = '001'"));
    const int count = 200;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LDX_PROBE_YEAR_CHANGE"), QStringLiteral("2030"));
    const SessionsRun run = runSessions(sessions(), count, 10, "all", env);
    const int expected = sessions() * (count - count / 10);
    for (char kind : {'I', 'R', 'V', 'G'}) {
        SCOPED_TRACE(std::string(1, kind));
        expectEveryNumberOnce(run.committed.value(kind), expected, std::string(1, kind));
        EXPECT_EQ(run.rolledBack.value(kind), sessions() * (count / 10));
    }
    for (char kind : {'O', 'P'}) {
        SCOPED_TRACE(std::string(1, kind));
        const QList<qint64> numbers = run.committed.value(kind);
        ASSERT_EQ(numbers.size(), expected);
        QList<qint64> before, after;
        for (qint64 n : numbers) {
            ASSERT_TRUE(n / 1000000 == 30 || n / 1000000 == 31) << n;
            (n / 1000000 == 30 ? before : after) << n % 1000000;
        }
        EXPECT_FALSE(before.isEmpty());
        EXPECT_FALSE(after.isEmpty());
        expectEveryNumberOnce(before, int(before.size()), "year 30");
        expectEveryNumberOnce(after, int(after.size()), "year 31");
    }
    const QVariant order = adotest::firstValue(s.cn(), QStringLiteral("Select Order_Number From KVN.Control Where Company = '001'"));
    EXPECT_EQ(order.toString().trimmed().left(2), QStringLiteral("31"));
}

// The Control row is locked before midnight; a second session waits on it.
// The first one draws after midnight and starts the new year; the second,
// whose save began in the old year, decides the year with the lock held and
// continues the new year's counter instead of issuing the old year's first
// number again.
TEST_P(CoreNumbersConcurrent, ASessionWaitingOnTheLockAcrossMidnightContinuesTheNewYear)
{
    CoreDatabase s(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clockFile = dir.filePath(QStringLiteral("clock"));
    const auto setClock = [&clockFile](const char* time) {
        QFile f(clockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(time);
    };
    setClock("2026-12-31 23:59:59");
    modLDX::SetNumberingClock([&clockFile] {
        QFile f(clockFile);
        f.open(QIODevice::ReadOnly);
        return QDateTime::fromString(QString::fromLatin1(f.readLine().trimmed()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Order_Number = '26000005' Where Company = '001'"));
    modGetRS::GetRS(QStringLiteral("Control"));

    s.cn().BeginTrans();
    modLDX::LockControlRow();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LDX_PROBE_CLOCK_FILE"), clockFile);
    std::unique_ptr<QProcess> second = startProbe({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("order")}, env);
    ASSERT_TRUE(second->waitForStarted());
    if (GetParam() == ldxtest::Backend::PostgreSQL) {
        // Wait until the second session waits on the row lock.
        auto watcher = s.openOther();
        QString why;
        ASSERT_TRUE(ldxtest::WaitForLockWaiter(watcher->database(), ldxtest::BackendPid(s.cn().database()), 0, 180000, &why))
            << "the second session did not wait: " << why.toStdString() << second->readAllStandardError().toStdString();
    } // SQLite: the second session cannot begin its write transaction before this one ends.
    setClock("2027-01-01 00:00:01");
    std::optional<QString> order = QStringLiteral("0");
    ASSERT_TRUE(modLDX::AllocateOrderNumber(&order, nullptr, true));
    s.cn().CommitTrans();
    modLDX::SetNumberingClock({});
    EXPECT_EQ(*order, QStringLiteral("27000001"));
    SessionsRun run;
    collect(*second, run);
    EXPECT_EQ(run.committed.value('O'), QList<qint64>{27000002});
}

LDX_INSTANTIATE_ON_BACKENDS(CoreNumbersConcurrent);

} // namespace
