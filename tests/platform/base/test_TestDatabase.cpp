// The fixture factory itself: every back end gives a fresh, writable and
// separate database.
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

class FixtureFactory : public ::testing::TestWithParam<ldxtest::Backend> {};

// Gives -1 when the query fails or yields no row, so a missing table can't pass for an empty one.
int countRows(const QString& conn)
{
    QSqlQuery q(QSqlDatabase::database(conn));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

TEST_P(FixtureFactory, DatabasesAreFreshAndSeparate)
{
    // Both databases live at once on the same back end, so a shared store would show up as the
    // table of one being visible in the other.
    auto a = ldxtest::makeDatabase(GetParam());
    auto b = ldxtest::makeDatabase(GetParam());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->name(), b->name());
    const QString ca = a->openQtConnection(QStringLiteral("fa"));
    const QString cb = b->openQtConnection(QStringLiteral("fb"));
    {
        // The queries live in this inner block because Qt wants them destroyed before their
        // connection is removed.
        QSqlQuery qa(QSqlDatabase::database(ca));
        ASSERT_TRUE(qa.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, amount NUMERIC(19,4))")))
            << qa.lastError().text().toStdString();
        ASSERT_TRUE(qa.exec(QStringLiteral("INSERT INTO t VALUES (1, 12.5)")));
        QSqlQuery qb(QSqlDatabase::database(cb));
        // The second database has no such table.
        EXPECT_FALSE(qb.exec(QStringLiteral("SELECT COUNT(*) FROM t")));
    }
    EXPECT_EQ(countRows(ca), 1);
    QSqlDatabase::database(ca).close();
    QSqlDatabase::database(cb).close();
    QSqlDatabase::removeDatabase(ca);
    QSqlDatabase::removeDatabase(cb);
}

LDX_INSTANTIATE_ON_BACKENDS(FixtureFactory);

TEST(FixtureFactory, PostgresIsOfferedWhenTheRunExportsIt)
{
    const auto list = ldxtest::backends();
    // SQLite leads the list, and a second entry is there exactly when Postgres is available to the
    // run.
    EXPECT_EQ(list.front(), ldxtest::Backend::SQLite);
    EXPECT_EQ(list.size() == 2, ldxtest::postgresAvailable());
}

} // namespace
