// A database of an earlier release, without the stored latest ledger rows,
// upgraded: the table filled from its ledger and kept by the triggers after.
#include "DbTestSupport.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>

#include <map>

namespace {

using Positions = std::map<std::pair<QString, QString>, qint64>;

// Reads rows of company, product and ledger id into a map from the first two to the third. Two
// results then compare equal whatever order their rows came in, so the queries need no ORDER BY.
// If a pair came twice, the later row would replace the earlier one.
Positions positions(ado::Connection& c, const QString& sql)
{
    Positions out;
    QSqlQuery q = c.run(sql, {}, false);
    while (q.next())
        out[{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()}] = q.value(2).toLongLong();
    return out;
}

// Starts from a new schema and takes the stored latest rows out of it again, so that upgradeSchema
// has something to add.
class SchemaUpgrade : public dbtest::SchemaDatabaseTest {
protected:

    void addRow(qint64 id, const char* company, const char* product)
    {
        // Only id, company and product vary. The type, the warehouse, the amounts and the time are
        // fixed, as the latest row is a matter of the id alone.
        c->run(QStringLiteral("Insert Into KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id,"
                              " Warehouse_Id, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, UPDATED_AT,"
                              " UPDATED_BY) Values (?, ?, ?, 50, 1, 1, 1, 1, 1, 1, ?, 1)"),
               {id, QLatin1String(company), QLatin1String(product), QDateTime(QDate(2026, 12, 1), QTime(9, 0))});
    }

    // The database as the release before the stored rows left it.
    void makeEarlierRelease()
    {
        // Runs on the underlying Qt database, with the statements written in each back end's own
        // syntax.
        QSqlQuery q(c->database());
        const bool pg = GetParam() == ldxtest::Backend::PostgreSQL;
        // Order matters: PostgreSQL refuses to drop a function that a trigger still uses, so the
        // triggers go first. SQLite has no trigger functions and drops a trigger by its name,
        // without the table.
        for (const char* statement :
             pg ? std::initializer_list<const char*>{"DROP TRIGGER Stock_Ledger_Latest_Insert ON KVN.Stock_Ledger",
                                                     "DROP TRIGGER Stock_Ledger_Latest_Delete ON KVN.Stock_Ledger",
                                                     "DROP FUNCTION KVN.Stock_Ledger_Latest_Insert()",
                                                     "DROP FUNCTION KVN.Stock_Ledger_Latest_Delete()",
                                                     "DROP TABLE KVN.Stock_Ledger_Latest"}
                : std::initializer_list<const char*>{"DROP TRIGGER Stock_Ledger_Latest_Insert",
                                                     "DROP TRIGGER Stock_Ledger_Latest_Delete",
                                                     "DROP TABLE Stock_Ledger_Latest"})
            ASSERT_TRUE(q.exec(QLatin1String(statement))) << statement;
    }

    Positions stored() { return positions(*c, QStringLiteral("Select Company, Product_Code, Stock_Ledger_Id From KVN.Stock_Ledger_Latest")); }
    Positions plain()
    {
        // Works out from the ledger itself what the stored rows should say, as the reference for
        // stored().
        return positions(*c, QStringLiteral("Select Company, Product_Code, Max(Stock_Ledger_Id) From KVN.Stock_Ledger"
                                            " Group By Company, Product_Code"));
    }

};

TEST_P(SchemaUpgrade, AddsTheStoredLatestRowsFromTheLedgerAndKeepsThemAfter)
{
    EXPECT_TRUE(SchemaBuilder::upgradeSchema(*c).isEmpty()) << "a new database is up to date";
    makeEarlierRelease();
    // The higher id is inserted first, so taking the last inserted row instead of the highest id
    // would give 3 and fail. No trigger exists at this point; the upgrade has to find the rows in
    // the ledger.
    addRow(7, "001", "P-1");
    addRow(3, "001", "P-1");
    addRow(5, "002", "P-1");
    addRow(9, "001", "P-2");

    const QStringList added = SchemaBuilder::upgradeSchema(*c);
    // Must stop the test when it fails, because front() may not be called on an empty list.
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.front().contains(QLatin1String("Stock_Ledger_Latest")));
    // One entry per company and product: P-1 counts separately in 001 and 002, and id 3 is hidden
    // by id 7.
    const Positions expected{{{"001", "P-1"}, 7}, {{"002", "P-1"}, 5}, {{"001", "P-2"}, 9}};
    EXPECT_EQ(stored(), expected);

    // The triggers came with it.
    addRow(11, "002", "P-1");
    // A product without a stored row yet, so the insert trigger has to add one and not merely
    // update.
    addRow(12, "001", "P-3");
    // Row 9 is the only one of P-2, so its stored entry has to disappear altogether.
    c->run(QStringLiteral("Delete From KVN.Stock_Ledger Where Stock_Ledger_Id = 9"));
    // Both sides should now hold 7 for P-1 in 001, 11 for P-1 in 002 and 12 for P-3.
    EXPECT_EQ(stored(), plain());
    EXPECT_TRUE(SchemaBuilder::upgradeSchema(*c).isEmpty()) << "a second upgrade adds nothing";
}

LDX_INSTANTIATE_ON_BACKENDS(SchemaUpgrade);

} // namespace
