/*
 * Checks how the server type is derived from a connection string, how the shared connection is
 * held, and how server time is cached. The connection belongs to all clsDatabase instances
 * together, so it outlives any one of them and each test that sets it must reset it. The timing
 * tests replace the clock and count the statements a connection reports, which shows whether a
 * call reached the server or was answered from the last read.
 */
#include "ConnectionFixture.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsDatabase.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

namespace {

// Gives the number of the LdxError that f throws, or 0 when f returns normally. Other exception
// types pass through and fail the test.
int32_t errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LdxError& e) {
        return e.number();
    }
    return 0;
}

TEST(SharedDatabase, ServerTypeFromProviderStrings)
{
    struct Case {
        const char* connectionString;
        int expected;
    };
    // Matching is case-sensitive, so sqloledb is unknown while SQLOLEDB is not. For MSDataShape
    // the Data Provider entry decides, and without one the type is unknown. No connection is
    // opened; the string alone is enough.
    const std::vector<Case> cases = {
        {"Provider=SQLOLEDB.1;Data Source=srv;", ST_SQLServer},
        {"Provider=sqloledb.1;Data Source=srv;", ST_Unknown},
        {"Provider=MSDAORA.1;Data Source=A;", ST_Oracle},
        {"Provider=MSDataShape.1;Data Provider=MSDAORA;Data Source=A;", ST_Oracle},
        {"Provider=MSDataShape.1;Data Provider=SQLOLEDB;Data Source=srv;", ST_SQLServer},
        {"Provider=MSDataShape.1;Data Provider=msdaora;Data Source=A;", ST_Unknown},
        {"Provider=MSDataShape.1;Data Source=A;", ST_Unknown},
        {"Provider=Jet;Data Source=x;", ST_Unknown},
    };
    for (const auto& c : cases) {
        ado::Connection cn;
        cn.setConnectionString(QString::fromLatin1(c.connectionString));
        EXPECT_EQ(modDatabase::GetConnectionServerType(cn), c.expected) << c.connectionString;
    }
}

TEST(SharedDatabase, NoConnectionIsAMissingObject)
{
    clsDatabase db;
    db.setGcn(nullptr);
    EXPECT_EQ(db.gcn(), nullptr);
    EXPECT_EQ(errorNumber([&] { db.ServerDateTime(); }), 91);
    EXPECT_EQ(errorNumber([&] { db.ServerType(); }), 91);
}

TEST(SharedDatabase, InstancesShareTheConnection)
{
    ado::Connection cn;
    clsDatabase first;
    first.setGcn(&cn);
    {
        clsDatabase second;
        EXPECT_EQ(GetSharedDatabase(), &second);
        EXPECT_EQ(second.gcn(), &cn);
    }
    // Destroying second empties the instance registry but leaves the shared connection, which
    // first still sees.
    EXPECT_EQ(GetSharedDatabase(), nullptr);
    EXPECT_EQ(first.gcn(), &cn);
    first.setGcn(nullptr);
}

TEST(SharedDatabase, DestroyedConnectionReadsAsNone)
{
    clsDatabase db;
    {
        ado::Connection cn;
        db.setGcn(&cn);
    }
    EXPECT_EQ(db.gcn(), nullptr);
}

class ServerTime : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        database = ldxtest::makeDatabase(GetParam());
        ASSERT_TRUE(database);
        cn = adotest::openConnection(*database);
        watch(*cn);
        // The clock lambda captures the fixture, so TearDown must remove it before the fixture is
        // destroyed.
        modDatabase::SetServerTimeClock([this] { return clock; });
        db.setGcn(cn.get());
    }
    void TearDown() override
    {
        db.setGcn(nullptr);
        modDatabase::SetServerTimeClock({});
    }
    // Counts the server-time statements a connection runs.
    void watch(ado::Connection& c)
    {
        // The receiver is the connection itself, so the counting ends with it. Both connections of
        // a test add to the same counter.
        QObject::connect(&c, &ado::Connection::ExecuteComplete, &c,
                         [this](qint64, const ado::Error&, int, const QString& text) {
                             if (text.contains(QLatin1String("SysDate")))
                                 ++reads;
                         });
    }

    // Members are destroyed in reverse order, so the connection goes before the database it was
    // opened on.
    std::unique_ptr<ldxtest::TestDatabase> database;
    std::unique_ptr<ado::Connection> cn;
    clsDatabase db;
    qint64 clock = 5000;
    int reads = 0;
};

TEST_P(ServerTime, ReadAtMostOnceASecond)
{
    EXPECT_EQ(db.ServerType(), ST_Oracle);
    const QDateTime first = db.ServerDateTime();
    ASSERT_TRUE(first.isValid());
    EXPECT_LT(std::abs(first.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(reads, 1);

    // The read was made at 5000, so 6000 still returns the stored value unchanged and 6001 causes
    // a new read.
    clock += 1000; // exactly one second: still the same read
    EXPECT_EQ(db.ServerDateTime(), first);
    EXPECT_EQ(reads, 1);
    clock += 1; // more than a second since the read
    db.ServerDateTime();
    EXPECT_EQ(reads, 2);
    db.ServerDateTime();
    EXPECT_EQ(reads, 2);
}

TEST_P(ServerTime, FollowsTheSharedConnection)
{
    // The clock stands still in this test, so every further read is caused by the change of
    // connection and not by age.
    db.ServerDateTime();
    EXPECT_EQ(reads, 1);
    // A closed connection fails the call; reopened, it is read at once.
    cn->Close();
    EXPECT_NE(errorNumber([&] { db.ServerDateTime(); }), 0);
    cn->Open();
    db.ServerDateTime();
    EXPECT_EQ(reads, 2);

    // A new shared connection is read at once too.
    auto other = adotest::openConnection(*database);
    watch(*other);
    db.setGcn(other.get());
    EXPECT_TRUE(db.ServerDateTime().isValid());
    EXPECT_EQ(reads, 3);
    db.ServerDateTime();
    EXPECT_EQ(reads, 3);
}

LDX_INSTANTIATE_ON_BACKENDS(ServerTime);

} // namespace
