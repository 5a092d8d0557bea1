#pragma once

// Opens ado::Connection objects on a fresh test database through a
// connections file of the test's own.

#include "TestDatabase.h"

#include "platform/ado/Connection.h"

#include <QString>

#include <memory>

namespace adotest {

// Writes "<work folder>/connections.ini" naming the database as `alias`, points
// LDX_CONNECTIONS_FILE at it and returns its path. SQLite: creates the file.
QString writeConnectionsFile(const ldxtest::TestDatabase& db, const QString& alias = QStringLiteral("TESTDB"));

// The connection string the program composes for an Oracle-type alias.
QString shapedConnectionString(const QString& alias = QStringLiteral("TESTDB"));

// An open connection on the database (the login of the test cluster applied).
std::unique_ptr<ado::Connection> openConnection(const ldxtest::TestDatabase& db);

// Runs a statement and returns the first column of the first row (invalid when no row).
QVariant firstValue(ado::Connection& cn, const QString& sql, const QVariantList& values = {});

} // namespace adotest
