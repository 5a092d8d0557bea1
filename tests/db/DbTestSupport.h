#pragma once

#include "TestDatabase.h"

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace dbtest {

// A data-layer connection to the test database (through a connections file
// in its work folder).
std::unique_ptr<ado::Connection> openAdo(const ldxtest::TestDatabase& db);

// A test on a new database of the schema on each back end, open through the
// data layer.
class SchemaDatabaseTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
        ASSERT_TRUE(db);
        c = openAdo(*db);
    }

    std::unique_ptr<ldxtest::TestDatabase> db;
    std::unique_ptr<ado::Connection> c;
};

// The first column of the first row of an Oracle-dialect query.
QVariant value(ado::Connection& c, const QString& sql, const QVariantList& values = {});
qint64 count(ado::Connection& c, const QString& sql, const QVariantList& values = {});

// A query and the count it must give.
struct CountCase {
    const char* sql;
    qint64 expected;
};
// Checks each case, naming the statement of a mismatch.
void expectCounts(ado::Connection& c, std::initializer_list<CountCase> cases);

// Rows of the stock ledger whose running figures do not follow from the
// movements before them (company quantity and value, warehouse quantity and
// value, the weighted average cost), one text per fault.
QStringList ledgerFaults(ado::Connection& c, const QString& company);

// Foreign references of the own and accounting rows that do not resolve,
// one text per kind of reference with its count.
QStringList referenceFaults(ado::Connection& c);

// Companies that do not have exactly one Control row, among those that have
// users, warehouses, products or an accounting company record.
QStringList controlFaults(ado::Connection& c);

// Fails the calling test with the faults, one per line.
#define EXPECT_NO_FAULTS(faults)                                                                  \
    do {                                                                                          \
        const QStringList dbtestFaults = (faults);                                                \
        EXPECT_TRUE(dbtestFaults.isEmpty()) << dbtestFaults.join(u'\n').toStdString();            \
    } while (0)

} // namespace dbtest

