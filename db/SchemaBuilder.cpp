#include "SchemaBuilder.h"

#include "SqlScript.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QDir>
#include <QFileInfo>

// The scripts live in the resources of this static library; the resource
// initialiser must be declared outside any namespace.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(ldx_db);
        return true;
    }();
    Q_UNUSED(done);
}

namespace SchemaBuilder {

QStringList schemaScripts()
{
    initResources();
    QStringList list;
    const QDir dir(QStringLiteral(":/db/schema"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        list << dir.filePath(name);
    if (list.isEmpty())
        throw LdxError(LdxError::GeneralError, QStringLiteral("ldx-db"), QStringLiteral("The schema scripts are missing."));
    return list;
}

QString demoScript()
{
    initResources();
    return QStringLiteral(":/db/demo/demo.sql");
}

QString demoEnquiryScript()
{
    initResources();
    return QStringLiteral(":/db/demo/demo_enquiries.sql");
}

namespace {

void runStatements(ado::Connection& connection, const QString& resourcePath)
{
    for (const QString& statement : SqlScript::load(resourcePath)) {
        try {
            connection.Execute(statement);
        } catch (const LdxError& e) {
            throw LdxError(e.number(), QStringLiteral("ldx-db"),
                           QStringLiteral("%1: %2\nStatement: %3")
                               .arg(QFileInfo(resourcePath).fileName(), e.description(), statement.left(400)));
        }
    }
}

void runInTransaction(ado::Connection& connection, const QStringList& scripts)
{
    connection.BeginTrans();
    try {
        for (const QString& script : scripts)
            runStatements(connection, script);
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
    connection.CommitTrans();
}

} // namespace

void runScript(ado::Connection& connection, const QString& resourcePath)
{
    runInTransaction(connection, {resourcePath});
}

void createSchema(ado::Connection& connection) { runInTransaction(connection, schemaScripts()); }

void loadDemo(ado::Connection& connection) { runScript(connection, demoScript()); }

QStringList dropIndexes(ado::Connection& connection, const QString& table)
{
    const QString on = QStringLiteral(" ON %1 (").arg(table);
    QStringList statements;
    for (const QString& script : schemaScripts())
        for (const QString& statement : SqlScript::load(script)) {
            const QString s = statement.simplified();
            if (s.startsWith(QLatin1String("CREATE INDEX "), Qt::CaseInsensitive) && s.contains(on, Qt::CaseInsensitive))
                statements << statement;
        }
    for (const QString& statement : statements)
        connection.Execute(QStringLiteral("DROP INDEX KVN.") + statement.simplified().section(u' ', 2, 2));
    return statements;
}

void createIndexes(ado::Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements)
        connection.Execute(statement);
}

void restartSequence(ado::Connection& connection, const QString& sequence, qint64 nextValue)
{
    connection.Execute(QStringLiteral("DROP SEQUENCE KVN.%1").arg(sequence));
    connection.Execute(QStringLiteral("CREATE SEQUENCE KVN.%1 START WITH %2").arg(sequence).arg(nextValue));
}

} // namespace SchemaBuilder
