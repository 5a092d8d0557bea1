// The fixture factory: fresh databases with the schema (or the demo) in
// milliseconds, apart from each other, and helpers that add the rows a test needs.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include "platform/base/Money.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using dbtest::count;

// There is no SetUp: the tests make their own databases, since they differ in contents and number
// and the making itself is under test.
class Fixtures : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(Fixtures, SchemaDatabasesAreFreshCopiesAndApart)
{
    // The first call may build the back end's template; later ones copy it.
    auto warm = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(warm);
    // Started after the first database, so a template built by that call is not in the measured
    // time.
    QElapsedTimer timer;
    timer.start();
    auto a = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    auto b = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    // 2e6 turns nanoseconds into milliseconds and halves them for the two databases: 30,000,000 ns
    // give 15 ms for each.
    const double ms = timer.nsecsElapsed() / 2e6;
    // Printed for information only; no limit is checked, as the time depends on the machine.
    std::printf("fixture: a schema database on %s in %.1f ms\n", ldxtest::backendName(GetParam()).c_str(), ms);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->contents(), ldxtest::Contents::Schema);
    EXPECT_NE(a->name(), b->name());
    // This row goes into a alone. It must show up neither in b, which exists already, nor in c,
    // which is made afterwards.
    a->insertRow(QStringLiteral("KVN.Warehouses"),
                 {{QStringLiteral("Warehouse_Id"), 1}, {QStringLiteral("Company"), QStringLiteral("001")},
                  {QStringLiteral("Warehouse_Name"), QStringLiteral("Main")}});
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(a->tableName(QStringLiteral("KVN.Warehouses")))).toInt(), 1);
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(b->tableName(QStringLiteral("KVN.Warehouses")))).toInt(), 0);
    // The template itself is untouched.
    auto c = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c->tableName(QStringLiteral("KVN.Warehouses")))).toInt(), 0);
    // The schema brings rows of its own, so a fresh copy is not an empty one.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c->tableName(QStringLiteral("KVN.User_Types")))).toInt(), 3);
}

TEST_P(Fixtures, EmptyDatabasesStayEmpty)
{
    // Called without contents, the factory must make an empty database.
    auto db = ldxtest::makeDatabase(GetParam());
    ASSERT_TRUE(db);
    EXPECT_EQ(db->contents(), ldxtest::Contents::Empty);
    // Each back end has its own catalogue. The schema name is in lower case because PostgreSQL
    // folds unquoted names to it.
    const QString sql = GetParam() == ldxtest::Backend::SQLite
                            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master")
                            : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'kvn'");
    EXPECT_EQ(db->scalar(sql).toInt(), 0);
}

TEST_P(Fixtures, TableNamesFollowTheBackEnd)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(db);
    // On SQLite, which has no schemas of its own inside a database file, KVN names lose their
    // prefix and the others carry it in front of an underscore, in capitals: QLAView becomes
    // QLAVIEW_.
    const bool sqlite = GetParam() == ldxtest::Backend::SQLite;
    EXPECT_EQ(db->tableName(QStringLiteral("KVN.Users")), sqlite ? QStringLiteral("Users") : QStringLiteral("KVN.Users"));
    EXPECT_EQ(db->tableName(QStringLiteral("VOLMAR.KRTPAR")),
              sqlite ? QStringLiteral("VOLMAR_KRTPAR") : QStringLiteral("VOLMAR.KRTPAR"));
    EXPECT_EQ(db->tableName(QStringLiteral("QLAView.T91_View_All_Co")),
              sqlite ? QStringLiteral("QLAVIEW_T91_View_All_Co") : QStringLiteral("QLAView.T91_View_All_Co"));
}

TEST_P(Fixtures, AddCompanyGivesWhatASessionNeeds)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(db);
    // 41 is the id of the company's user, looked up again below.
    db->addCompany(QStringLiteral("123"), QStringLiteral("Test Company Ltd"), 41);
    // A first movement, so the running figures equal it: 3 pieces for 10.05 give a WAC of 3.35.
    // The values go in as Money, integers and a QDateTime; the WAC and the stamp are looked for
    // again below.
    db->insertRow(QStringLiteral("KVN.Stock_Ledger"),
                  {{QStringLiteral("Stock_Ledger_Id"), 1}, {QStringLiteral("Company"), QStringLiteral("123")},
                   {QStringLiteral("Product_Code"), QStringLiteral("P1")}, {QStringLiteral("Adjustment_Type_Id"), 50},
                   {QStringLiteral("Warehouse_Id"), 1}, {QStringLiteral("MOVEMENT_QTY_IN"), QVariant::fromValue(Money::fromInt(3))},
                   {QStringLiteral("MOVEMENT_VALUE_IN"), QVariant::fromValue(Money::fromString(u"10.05"))},
                   {QStringLiteral("STOCK_QTY"), 3}, {QStringLiteral("STOCK_VALUE"), QVariant::fromValue(Money::fromString(u"10.05"))},
                   {QStringLiteral("WAC"), QVariant::fromValue(Money::fromString(u"3.35"))},
                   {QStringLiteral("Warehouse_Qty"), 3}, {QStringLiteral("WAREHOUSE_VALUE"), QVariant::fromValue(Money::fromString(u"10.05"))},
                   {QStringLiteral("UPDATED_AT"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))},
                   {QStringLiteral("UPDATED_BY"), 41}});
    auto c = dbtest::openAdo(*db);
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));
    // The parameter key is 0, the company and T4, so 0123T4 here, and its positions 8 to 10 must
    // hold the user's QLA_USER_ID.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Users U JOIN VOLMAR.KRTPAR P"
                                       " ON P.PAR_DBKEY LIKE '0' || U.Company || 'T4%' AND Substr(P.PAR_DBKEY, 8, 3) = U.QLA_USER_ID"
                                       " WHERE U.User_Id = 41 AND U.MAINTAIN_CONTROL = 1")),
              1);
    EXPECT_EQ(dbtest::value(*c, QStringLiteral("SELECT Substr(PAR_DATA, 50, 3) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY = '012390000000'"))
                  .toString(),
              QStringLiteral("EUR"));
    // Dates written by the helper compare as the data layer writes them.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE UPDATED_AT ="
                                       " TO_DATE('20260304 05:06:07', 'yyyymmdd hh24:mi:ss') AND WAC = 3.35")),
              1);
}

TEST_P(Fixtures, DemoDatabasesHoldBothCompanies)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    // scalar() is given the back end's own table name, hence tableName(), while statements for the
    // data layer use the KVN names.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db->tableName(QStringLiteral("KVN.Control")))).toInt(), 2);
}

LDX_INSTANTIATE_ON_BACKENDS(Fixtures);

} // namespace
