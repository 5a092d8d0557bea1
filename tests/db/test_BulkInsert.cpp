// The bulk insert's own way on each back end (single-row steps on SQLite,
// COPY on PostgreSQL) stores what its INSERT statements store.
#include "BulkInsert.h"
#include "DbTestSupport.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using dbtest::count;

// The order here is shared: rowFor gives its values in it and rows() joins these names into its
// SELECT. A column added here also needs a value in rowFor and a definition in SetUp.
const QStringList Columns{QStringLiteral("Id"),   QStringLiteral("Name"), QStringLiteral("Amount"),
                          QStringLiteral("At"),   QStringLiteral("Rate"), QStringLiteral("Note"),
                          QStringLiteral("Whole")};

class Bulk : public dbtest::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        dbtest::SchemaDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the connection is
        // checked again before it is used.
        ASSERT_TRUE(c);
        // Both tables have one definition, so a difference in their contents points to the way the
        // rows were written.
        for (const char* table : {"KVN.Bulk_Native", "KVN.Bulk_Statements"})
            c->Execute(QStringLiteral("CREATE TABLE %1 (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40),"
                                      " Amount NUMERIC(18,4), At TIMESTAMP, Rate NUMERIC(9,4), Note VARCHAR(200),"
                                      " Whole NUMERIC(12,0))")
                           .arg(QLatin1String(table)));
    }

    // Every row of the table as text, in key order.
    QStringList rows(const QString& table)
    {
        QStringList out;
        QSqlQuery q = c->run(QStringLiteral("SELECT %1 FROM %2 ORDER BY Id").arg(Columns.join(u','), table), {}, false);
        while (q.next()) {
            QStringList row;
            // Null gets a text of its own, so that it can't pass for an empty string when the two
            // tables are compared.
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QStringLiteral(" | "));
        }
        return out;
    }

};

// Texts with the characters COPY escapes, quotes, non-ASCII letters, empty
// text (stored as Null), Money with and without fractions, dates, doubles.
QVariantList rowFor(int i)
{
    static const QString names[] = {QStringLiteral("plain"),          QStringLiteral("tab\there"),
                                    QStringLiteral("line\nend\r"),    QStringLiteral("back\\slash \\N"),
                                    QStringLiteral("it's \"quoted\""), QStringLiteral("Größe ½ €"),
                                    QString()};
    // The remainders keep day, hour and minute in range: i = 70 gives 15 March, 22:10:10.
    const QDateTime at(QDate(2026, 3, 1 + i % 28), QTime(i % 24, i % 60, i % 60));
    return {i,
            names[i % 7],
            QVariant::fromValue(Money::fromString(QStringLiteral("%1.%2").arg(i * 37 - 500).arg(i % 10000, 4, 10, QChar(u'0')))),
            i % 5 == 0 ? QVariant() : QVariant(at),
            i % 3 == 0 ? QVariant(0.125 * i) : QVariant(i % 4),
            i % 2 ? QVariant(QStringLiteral("note %1").arg(i)) : QVariant(QString()),
            QVariant::fromValue(Money::fromInt(i * 1000))};
}

TEST_P(Bulk, OwnWayStoresWhatTheStatementsStore)
{
    c->BeginTrans();
    // With batches of 16, the 70 rows make four full ones and leave 6 rows for flush().
    BulkInsert native(*c, QStringLiteral("KVN.Bulk_Native"), Columns, 16);
    BulkInsert statements(*c, QStringLiteral("KVN.Bulk_Statements"), Columns, 16, BulkInsert::Way::Statements);
    // Full batches and a last part batch.
    for (int i = 1; i <= 70; ++i) {
        native.add(rowFor(i));
        statements.add(rowFor(i));
    }
    native.flush();
    statements.flush();
    c->CommitTrans();
    EXPECT_EQ(native.rowsSent(), 70);
    const QStringList stored = rows(QStringLiteral("KVN.Bulk_Native"));
    ASSERT_EQ(stored.size(), 70);
    EXPECT_EQ(stored, rows(QStringLiteral("KVN.Bulk_Statements")));
    // The seven names take turns, so among the rows 1 to 70 each one occurs ten times.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Bulk_Native WHERE Name = ?"), {QStringLiteral("tab\there")}), 10);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Bulk_Native WHERE Name = ?"), {QStringLiteral("back\\slash \\N")}),
              10);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Bulk_Native WHERE Name IS NULL")), 10);
    // Row 21 alone has this amount: 21 * 37 - 500 = 277, with 21 padded to 0021 as the fraction.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Bulk_Native WHERE Amount = ?"),
                    {QVariant::fromValue(Money::fromString(QStringLiteral("277.0021")))}),
              1);
}

TEST_P(Bulk, ARejectedBatchIsAnErrorAndStoresNothing)
{
    c->BeginTrans();
    // Three rows stay below the batch of 4, so the rejection is expected from flush() and not from
    // an add().
    BulkInsert native(*c, QStringLiteral("KVN.Bulk_Native"), Columns, 4);
    native.add(rowFor(1));
    native.add(rowFor(2));
    // The second row with Id 1 breaks the primary key.
    native.add(rowFor(1));
    EXPECT_THROW(native.flush(), LdxError);
    // PostgreSQL refuses further statements in a failed transaction, so the count below needs the
    // rollback first.
    c->RollbackTrans();
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Bulk_Native")), 0);
}

LDX_INSTANTIATE_ON_BACKENDS(Bulk);

} // namespace
