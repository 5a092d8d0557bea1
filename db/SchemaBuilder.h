#pragma once

#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

// Builds a database from the schema and demo scripts held as resources of the
// tool, through the data layer (so SQLite gets the schema prefixes and the
// sequence table of the same rewrite the program uses).
namespace SchemaBuilder {

// The schema scripts in the order they run, then the demo script.
QStringList schemaScripts();
QString demoScript();
// The rows of the demo the enquiries need besides its trading history.
QString demoEnquiryScript();

// Runs the statements in order inside one transaction; a failure rolls back
// and raises LdxError naming the script and the statement.
void runScript(ado::Connection& connection, const QString& resourcePath);

// Schema, views, sequences, the ledger's triggers and the fixed lookup rows.
void createSchema(ado::Connection& connection);
// Brings a database made by an earlier release up to createSchema's: adds
// what it lacks (filled from the rows already there) in one transaction;
// returns what was added, nothing when it was up to date.
QStringList upgradeSchema(ado::Connection& connection);
// The demo companies 001 and 002 (after createSchema).
void loadDemo(ado::Connection& connection);

// Makes the sequence hand out `nextValue` next (inside the caller's transaction).
void restartSequence(ado::Connection& connection, const QString& sequence, qint64 nextValue);

} // namespace SchemaBuilder
