/*
 * Builds and upgrades the database schema and loads demo data by running SQL scripts embedded as
 * Qt resources. A script is split into statements by SqlScript and sent through the connection's
 * Execute, while the ledger triggers go straight to the driver in the back end's own SQL. Both
 * kinds of statement pass through runInTransaction, so a failing statement undoes the whole run
 * and reaches the caller as an exception carrying the statement's text. Resources of a static
 * library must be registered before their first use, which is why the functions that hand out
 * script paths call initResources first.
 */
#include "SchemaBuilder.h"

#include "SqlScript.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

// The scripts live in the resources of this static library; the resource
// initialiser must be declared outside any namespace.
static void initResources()
{
    // The static local makes the registration run once per process, on the first call, however
    // often the path functions are called.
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
    // The file names decide the order of execution, since the list is sorted by name: a script
    // whose name starts with 04b_ runs before one starting with 05_. A table must therefore be in
    // a script that sorts before those that refer to it.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        list << dir.filePath(name);
    // Without this check createSchema would go on to create triggers on a ledger table that does
    // not exist.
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
            // The error number is kept so that callers can still tell errors apart by it. The
            // three texts are filled in by one arg call, so a percent sign followed by a digit
            // inside the SQL is not taken for a placeholder.
            throw LdxError(e.number(), QStringLiteral("ldx-db"),
                           QStringLiteral("%1: %2\nStatement: %3")
                               .arg(QFileInfo(resourcePath).fileName(), e.description(), statement.left(400)));
        }
    }
}

// Keep KVN.Stock_Ledger_Latest in step with every insert into the ledger (a
// higher id replaces the stored one) and every delete (a deleted latest row
// gives way to the highest id left, or to no row). The ledger's ids, companies
// and products are never updated. Written for each back end: the data
// layer's dialect has no triggers.
QStringList ledgerTriggers(ado::Backend backend)
{
    // Example with ledger ids 5, 7 and 9 for one product, where 9 is stored: deleting 9 removes
    // the stored row and the insert puts 7 in its place; deleting 5 matches no stored row, and NOT
    // EXISTS keeps the insert from adding a second one. On PostgreSQL the insert trigger first
    // reduces the new rows to one maximum per product, because ON CONFLICT DO UPDATE may not touch
    // the same row twice in one statement.
    if (backend == ado::Backend::SQLite) {
        return {
            QStringLiteral("CREATE TRIGGER Stock_Ledger_Latest_Insert AFTER INSERT ON Stock_Ledger BEGIN"
                           " INSERT INTO Stock_Ledger_Latest (Company, Product_Code, Stock_Ledger_Id)"
                           " VALUES (NEW.Company, NEW.Product_Code, NEW.Stock_Ledger_Id)"
                           " ON CONFLICT (Company, Product_Code) DO UPDATE SET Stock_Ledger_Id = excluded.Stock_Ledger_Id"
                           " WHERE Stock_Ledger_Id < excluded.Stock_Ledger_Id; END"),
            QStringLiteral("CREATE TRIGGER Stock_Ledger_Latest_Delete AFTER DELETE ON Stock_Ledger BEGIN"
                           " DELETE FROM Stock_Ledger_Latest WHERE Company = OLD.Company AND Product_Code = OLD.Product_Code"
                           " AND Stock_Ledger_Id = OLD.Stock_Ledger_Id;"
                           " INSERT INTO Stock_Ledger_Latest (Company, Product_Code, Stock_Ledger_Id)"
                           " SELECT Company, Product_Code, Max(Stock_Ledger_Id) FROM Stock_Ledger"
                           " WHERE Company = OLD.Company AND Product_Code = OLD.Product_Code"
                           " AND NOT EXISTS (SELECT 1 FROM Stock_Ledger_Latest L"
                           " WHERE L.Company = OLD.Company AND L.Product_Code = OLD.Product_Code)"
                           " GROUP BY Company, Product_Code; END"),
        };
    }
    // PostgreSQL: once per statement, over the statement's rows.
    return {
        QStringLiteral("CREATE FUNCTION KVN.Stock_Ledger_Latest_Insert() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                       " INSERT INTO KVN.Stock_Ledger_Latest AS L (Company, Product_Code, Stock_Ledger_Id)"
                       " SELECT Company, Product_Code, Max(Stock_Ledger_Id) FROM New_Rows GROUP BY Company, Product_Code"
                       " ON CONFLICT (Company, Product_Code) DO UPDATE SET Stock_Ledger_Id = EXCLUDED.Stock_Ledger_Id"
                       " WHERE L.Stock_Ledger_Id < EXCLUDED.Stock_Ledger_Id;"
                       " RETURN NULL; END $$"),
        QStringLiteral("CREATE TRIGGER Stock_Ledger_Latest_Insert AFTER INSERT ON KVN.Stock_Ledger"
                       " REFERENCING NEW TABLE AS New_Rows FOR EACH STATEMENT EXECUTE FUNCTION KVN.Stock_Ledger_Latest_Insert()"),
        QStringLiteral("CREATE FUNCTION KVN.Stock_Ledger_Latest_Delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                       " DELETE FROM KVN.Stock_Ledger_Latest L USING Old_Rows O WHERE L.Company = O.Company"
                       " AND L.Product_Code = O.Product_Code AND L.Stock_Ledger_Id = O.Stock_Ledger_Id;"
                       " INSERT INTO KVN.Stock_Ledger_Latest (Company, Product_Code, Stock_Ledger_Id)"
                       " SELECT X.Company, X.Product_Code, Max(X.Stock_Ledger_Id) FROM KVN.Stock_Ledger X"
                       " WHERE (X.Company, X.Product_Code) IN (SELECT Company, Product_Code FROM Old_Rows)"
                       " AND NOT EXISTS (SELECT 1 FROM KVN.Stock_Ledger_Latest L"
                       " WHERE L.Company = X.Company AND L.Product_Code = X.Product_Code)"
                       " GROUP BY X.Company, X.Product_Code;"
                       " RETURN NULL; END $$"),
        QStringLiteral("CREATE TRIGGER Stock_Ledger_Latest_Delete AFTER DELETE ON KVN.Stock_Ledger"
                       " REFERENCING OLD TABLE AS Old_Rows FOR EACH STATEMENT EXECUTE FUNCTION KVN.Stock_Ledger_Latest_Delete()"),
    };
}

void runNative(ado::Connection& connection, const QStringList& statements)
{
    // Bypasses Execute and its dialect, so each text must already be valid for the connected back
    // end.
    QSqlQuery q(connection.database());
    for (const QString& statement : statements) {
        if (!q.exec(statement))
            throw LdxError(LdxError::GeneralError, QStringLiteral("ldx-db"),
                           QStringLiteral("%1\nStatement: %2").arg(q.lastError().text(), statement.left(400)));
    }
}

void runInTransaction(ado::Connection& connection, const QStringList& scripts, bool withTriggers = false)
{
    connection.BeginTrans();
    try {
        for (const QString& script : scripts)
            runStatements(connection, script);
        // Last, because the triggers refer to tables that the scripts create.
        if (withTriggers)
            runNative(connection, ledgerTriggers(connection.backend()));
    } catch (...) {
        // Rolls back for any exception type, then passes the original one on unchanged.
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

void createSchema(ado::Connection& connection) { runInTransaction(connection, schemaScripts(), true); }

namespace {

bool hasTable(ado::Connection& connection, const QString& schema, const QString& table)
{
    QSqlQuery q(connection.database());
    // SQLite is searched by table name alone and the schema argument is ignored. PostgreSQL stores
    // unquoted names in lower case, so KVN has to be looked up as kvn.
    if (connection.backend() == ado::Backend::SQLite) {
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
        q.addBindValue(table);
    } else {
        q.prepare(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = lower(?) AND table_name = lower(?)"));
        q.addBindValue(schema);
        q.addBindValue(table);
    }
    // A count yields one row even when nothing matches, so a missing row means failure and not an
    // absent table.
    if (!q.exec() || !q.next())
        throw LdxError(LdxError::GeneralError, QStringLiteral("ldx-db"), q.lastError().text());
    return q.value(0).toInt() > 0;
}

} // namespace

// Returns a description of each addition, or an empty list when the table is already there, so a
// repeated call changes nothing.
QStringList upgradeSchema(ado::Connection& connection)
{
    QStringList added;
    if (!hasTable(connection, QStringLiteral("KVN"), QStringLiteral("Stock_Ledger_Latest"))) {
        // Needed here because the script path is written out directly and not obtained from
        // schemaScripts.
        initResources();
        runInTransaction(connection, {QStringLiteral(":/db/schema/04b_kvn_stock_ledger_latest.sql")}, true);
        added << QStringLiteral("KVN.Stock_Ledger_Latest with the ledger's triggers");
    }
    return added;
}

// Loads the main demo script only; the one from demoEnquiryScript has to be passed to runScript
// separately.
void loadDemo(ado::Connection& connection) { runScript(connection, demoScript()); }

// The first number drawn afterwards is nextValue itself, so after loading rows up to id 120 a
// caller passes 121. The sequence name goes into the SQL text as it stands, without the KVN
// prefix, and must be a plain identifier.
void restartSequence(ado::Connection& connection, const QString& sequence, qint64 nextValue)
{
    connection.Execute(QStringLiteral("DROP SEQUENCE KVN.%1").arg(sequence));
    connection.Execute(QStringLiteral("CREATE SEQUENCE KVN.%1 START WITH %2").arg(sequence).arg(nextValue));
}

} // namespace SchemaBuilder
