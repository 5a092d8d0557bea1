// The command line of ldx-db: what it makes, its errors, aliases and the
// generator of large data sets.
#include "DataGenerator.h"
#include "DbTarget.h"
#include "DbTestSupport.h"

#include "platform/ado/ConnectionsFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using dbtest::count;

// The -1 stands for a run that gave no exit code of its own. It matches none of the codes 0, 1 and
// 2 that the tests expect, so such a run fails the check.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs the tool as a separate process and waits for it. Standard output and error are merged, so a
// test can look for a message without knowing which of the two it went to.
ToolRun runTool(const QStringList& args, const QString& connectionsFile = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!connectionsFile.isEmpty()) {
        // The variable is added to a copy of the current environment, because
        // setProcessEnvironment replaces the child's whole environment. Without a file the child
        // simply inherits this process's variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LDX_CONNECTIONS_FILE"), connectionsFile);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(LDX_DB_TOOL), args);
    // The limit is 300000 ms, or five minutes. The wait also fails when the program could not be
    // started, and both cases return the default result with -1.
    if (!p.waitForFinished(300000))
        return {};
    // After a crash exitCode() has no valid value, so -1 is returned, together with whatever was
    // printed.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// Builds the connection text for the test cluster from three environment variables. Only the
// database name is chosen by the caller.
QString pgInfo(const QString& dbname)
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(qEnvironmentVariable("LDX_TEST_PGHOST"), qEnvironmentVariable("LDX_TEST_PGPORT"),
             qEnvironmentVariable("LDX_TEST_PGUSER"), dbname);
}

TEST(Tool, RefusesWhatItCannotDo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exists.db"));
    // Leaves an empty file behind. It makes the create command hit an existing target, and its
    // size of 0 shows at the end whether anything was written to it.
    QFile(file).open(QIODevice::WriteOnly);
    // The table also fixes the meaning of the exit codes. Code 2 is for a command line that is
    // wrong in itself, such as a missing or doubled target, an unknown command or a number that is
    // none. Code 1 is for a target that cannot be used, and that includes a connection text
    // without a database name or not made of key=value pairs.
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"create", "--sqlite", file}, 1, "exists already"},
        {{"demo", "--sqlite", dir.filePath(QStringLiteral("no/such/folder/x.db"))}, 1, "does not exist"},
        {{"create", "--postgresql", "host=127.0.0.1 port=1 user=nobody dbname=x"}, 1, "Cannot connect to the PostgreSQL server"},
        {{"create", "--postgresql", "host=127.0.0.1 port=5432"}, 1, "names no database"},
        {{"create", "--postgresql", "dbname"}, 1, "not a list of key=value"},
        {{"generate", "--sqlite", dir.filePath(QStringLiteral("missing.db"))}, 1, "does not exist"},
        {{"create"}, 2, "either --sqlite FILE or --postgresql CONNINFO"},
        {{"create", "--sqlite", file, "--postgresql", "dbname=x"}, 2, "either --sqlite FILE or --postgresql CONNINFO"},
        {{"generate", "--sqlite", file, "--products", "many"}, 2, "needs a whole number"},
        {{"frobnicate"}, 2, "Unknown command"},
        {{}, 2, "No command given"},
    };
    for (const auto& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << "\n" << r.output.toStdString();
        // Only part of the message is compared, so the rest of the wording may change freely.
        EXPECT_TRUE(r.output.contains(QString::fromLatin1(c.message))) << r.output.toStdString();
    }
    // The refused file is left as it was.
    EXPECT_EQ(QFile(file).size(), 0);
}

TEST(Tool, CreatesADemoDatabaseAndAnAliasTheDataLayerOpens)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    // The folder config does not exist in the new temporary directory, so the alias command has to
    // create it as well as the file.
    const QString connections = dir.filePath(QStringLiteral("config/connections.ini"));
    ToolRun r = runTool({QStringLiteral("demo"), QStringLiteral("--sqlite"), file});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The first alias names its file with --connections, the second below through
    // LDX_CONNECTIONS_FILE. Both must reach the same file for the checks after them to hold.
    r = runTool({QStringLiteral("alias"), QStringLiteral("DEMO"), QStringLiteral("--sqlite"), file,
                 QStringLiteral("--connections"), connections});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // A second alias joins the file; the first stays.
    r = runTool({QStringLiteral("alias"), QStringLiteral("OTHER"), QStringLiteral("--postgresql"),
                 QStringLiteral("host=db.example.org port=5433 dbname=ldx")},
                connections);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // Written as DEMO and looked up as demo: alias names are found regardless of case.
    const ado::DataSource demo = ado::ConnectionsFile::resolve(QStringLiteral("demo"), connections);
    EXPECT_EQ(demo.driver, QStringLiteral("sqlite"));
    EXPECT_EQ(demo.path, file);
    // Resolving only reads the file, so the server named in this alias need not exist.
    const ado::DataSource other = ado::ConnectionsFile::resolve(QStringLiteral("OTHER"), connections);
    EXPECT_EQ(other.host, QStringLiteral("db.example.org"));
    EXPECT_EQ(other.port, 5433);
    EXPECT_EQ(other.dbname, QStringLiteral("ldx"));

    // Set in this process too, since the connection below is opened here and not by the tool.
    qputenv("LDX_CONNECTIONS_FILE", connections.toLocal8Bit());
    ado::Connection c;
    // The string names an Oracle provider, yet a SQLite file is opened: the alias in Data Source
    // decides the back end.
    c.setConnectionString(QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=DEMO;"));
    c.Open();
    // The demo has two Control rows, whereas the bare schema has none, so this also shows that
    // demo contents were loaded.
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.Control")), 2);

    // An alias for a file that is not there is refused.
    r = runTool({QStringLiteral("alias"), QStringLiteral("X"), QStringLiteral("--sqlite"), dir.filePath(QStringLiteral("none.db")),
                 QStringLiteral("--connections"), connections});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("does not exist"))) << r.output.toStdString();
}

TEST(Tool, PostgresRefusesAnExistingDatabaseAndASecondGeneration)
{
    // The SQLite tests can run anywhere, but this one needs a server.
    if (!ldxtest::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    // The process id keeps test runs at the same time on one cluster from using the same database
    // name.
    const QString name = QStringLiteral("ldxt_tool_%1").arg(QCoreApplication::applicationPid());
    ToolRun r = runTool({QStringLiteral("create"), QStringLiteral("--postgresql"), pgInfo(name)});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The demo command makes its own database too, so it is refused on the one that create has
    // just made.
    r = runTool({QStringLiteral("demo"), QStringLiteral("--postgresql"), pgInfo(name)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("exists already"))) << r.output.toStdString();
    // Generating twice into one company is refused and changes nothing.
    r = runTool({QStringLiteral("generate"), QStringLiteral("--postgresql"), pgInfo(name), QStringLiteral("--products"),
                 QStringLiteral("5"), QStringLiteral("--ledger-rows"), QStringLiteral("20")});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The same command again. Neither call names a company, so both aim at the same default one.
    r = runTool({QStringLiteral("generate"), QStringLiteral("--postgresql"), pgInfo(name), QStringLiteral("--products"),
                 QStringLiteral("5"), QStringLiteral("--ledger-rows"), QStringLiteral("20")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("exists already"))) << r.output.toStdString();
    // A separate connection for cleaning up. It goes to the postgres database, because PostgreSQL
    // does not drop the database a session is connected to.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tool_admin"));
    {
        admin.setHostName(qEnvironmentVariable("LDX_TEST_PGHOST"));
        admin.setPort(qEnvironmentVariable("LDX_TEST_PGPORT").toInt());
        admin.setUserName(qEnvironmentVariable("LDX_TEST_PGUSER"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        ASSERT_TRUE(admin.open());
        // FORCE ends sessions still open on the database, which would otherwise block the drop.
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.close();
    }
    // Qt wants no QSqlDatabase object left that uses a connection when it is removed, so the
    // variable is emptied first.
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("tool_admin"));
}

// Carries nothing but the back end as parameter. The tests make their own databases, as they
// differ in the contents they start from.
class Generator : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(Generator, MakesAConsistentCompanyBesideTheDemo)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // The numbers are chosen not to divide evenly: 1234 rows over 37 products are 33 each with 13
    // left over, so a generator that lost the remainder would miss the count.
    GeneratorOptions o;
    o.company = QStringLiteral("777");
    o.products = 37;
    o.customers = 12;
    o.ledgerRows = 1234;
    o.warehouses = 2;
    const GeneratorResult r = DataGenerator::generate(*c, o);
    EXPECT_EQ(r.ledgerRows, 1234);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '777'")), 1234);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Products WHERE Company = '777'")), 37);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Customers WHERE Company = '777'")), 12);
    // Both receipts and issues, and no warehouse goes below zero.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '777' AND Adjustment_Type_Id = 901")), 0);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '777' AND Warehouse_Qty < 0")), 0);
    // The ledger sequence continues after the new rows.
    EXPECT_EQ(count(*c, QStringLiteral("Select Stock_Ledger_Id_Seq.NextVal From DUAL")),
              count(*c, QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM KVN.Stock_Ledger")) + 1);
    // The ledger is checked for the new company, references and control data for the whole
    // database, so damage to the demo's rows would show there too.
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, QStringLiteral("777")));
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));
    // The demo is untouched.
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, QStringLiteral("001")));
    // A second run for the same company is refused and writes nothing.
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError);
    // The count is the same as after the first run, so the refused one left no rows.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '777'")), 1234);
    // A refusal must not leave a transaction open on the caller's connection.
    EXPECT_FALSE(c->inTransaction());
}

TEST_P(Generator, PickGroupsWithAllocations)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // Customers and ledger rows are set to 0, which the generator accepts: product groups and pick
    // groups do not need them.
    GeneratorOptions o;
    o.company = QStringLiteral("778");
    o.products = 5;
    o.customers = 0;
    o.ledgerRows = 0;
    o.warehouses = 1;
    o.productGroups = 25;
    o.pickGroups = 4;
    DataGenerator::generate(*c, o);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Product_Groups WHERE Company = '778'")), 25);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Pick_Groups WHERE COMPANY = '778'")), 4);
    // Every tenth product group stays unassigned; the others belong to a pick group of the company.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Pick_Groups_Detail D JOIN KVN.Pick_Groups P"
                                       " ON P.PICK_GROUP_ID = D.PICK_GROUP_ID JOIN KVN.Product_Groups G"
                                       " ON G.Product_Group_Id = D.PRODUCT_GROUP_ID"
                                       " WHERE P.COMPANY = '778' AND G.Company = '778'")),
              23);
    // Counts the pick groups that have product groups assigned. All four must appear, so none was
    // left empty.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT D.PICK_GROUP_ID) FROM KVN.Pick_Groups_Detail D JOIN"
                                       " KVN.Pick_Groups P ON P.PICK_GROUP_ID = D.PICK_GROUP_ID WHERE P.COMPANY = '778'")),
              4);
    // Pick groups generated with ids of their own must move the sequence along, or the next group
    // made by the program would collide with one of them.
    EXPECT_EQ(count(*c, QStringLiteral("Select PICK_GROUP_ID_SEQ.NextVal From DUAL")),
              count(*c, QStringLiteral("SELECT MAX(PICK_GROUP_ID) FROM KVN.Pick_Groups")) + 1);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
}

// Delivery addresses and buyers spread over the customers, numbered after the
// demo's, each buyer delivering to the invoice address or an address of its own customer.
TEST_P(Generator, DeliveryAddressesAndBuyersOfTheCustomers)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // Ten addresses and nine buyers over four customers, so neither number divides evenly.
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 5;
    o.customers = 4;
    o.ledgerRows = 0;
    o.warehouses = 1;
    o.deliveryAddresses = 10;
    o.buyers = 9;
    DataGenerator::generate(*c, o);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Delivery_Addresses WHERE Company = '779'")), 10);
    // The new ids start at 12, right after the demo's. The join on Delivery_Id further down relies
    // on ids that do not overlap.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT MIN(Delivery_Id) FROM KVN.Delivery_Addresses WHERE Company = '779'")), 12);
    // All four customers get at least one address.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT Account) FROM KVN.Delivery_Addresses WHERE Company = '779'")), 4);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Buyers WHERE Company = '779'")), 9);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT MIN(Buyer_Id) FROM KVN.Buyers WHERE Company = '779'")), 22);
    // A Delivery_Id of -1 stands for the invoice address, which is no row in Delivery_Addresses.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Buyers WHERE Company = '779' AND Delivery_Id = -1")), 3);
    // The join asks for the same account and company besides the address id, so a buyer pointing
    // to another customer's address would be missing. With the three above, 3 + 6 = 9 accounts for
    // the buyers in full.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Buyers B JOIN KVN.Delivery_Addresses D"
                                       " ON D.Delivery_Id = B.Delivery_Id AND D.Account = B.Account AND D.Company = B.Company"
                                       " WHERE B.Company = '779'")),
              6);
    // The options are used again, so the ten addresses are still asked for. The company is changed
    // because a second run for 779 would be refused anyway and prove nothing.
    o.company = QStringLiteral("780");
    o.customers = 0;
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError) << "addresses need customers";
}

// --suppliers, --contacts and --po-buyers: the purchasing masters, beside
// the accounts to register and with every row's accounting record.
TEST_P(Generator, SuppliersContactsAndOurBuyers)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // Suppliers and accounts are separate requests: the 12 suppliers are registered, while the 10
    // accounts are left for registering later.
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 1;
    o.customers = 0;
    o.ledgerRows = 0;
    o.accounts = 10;
    o.suppliers = 12;
    o.contacts = 30;
    o.poBuyers = 40;
    DataGenerator::generate(*c, o);
    // An account key is company, account and '00', for instance 779, seven digits and 00, twelve
    // characters in all. The pattern '7797______00' therefore picks the accounts of company 779
    // that begin with 7. One supplier of the twelve has no accrual account, so that case is
    // present in the data. The key for a buyer's accounting user is '0779T40', the user id and
    // '00'. The last check gives 41 different ids: one for each of the 40 buyers and one further
    // user.
    const struct {
        const char* what;
        const char* sql;
        qint64 expected;
    } checks[] = {
        {"suppliers", "SELECT COUNT(*) FROM KVN.Suppliers WHERE Company = '779'", 12},
        {"suppliers with their account",
         "SELECT COUNT(*) FROM KVN.Suppliers S JOIN VOLMAR.KRTG01 G ON G.G01_DBKey = S.Company || S.Account || '00'"
         " WHERE S.Company = '779' AND G.Status = 1",
         12},
        {"with an accrual account",
         "SELECT COUNT(*) FROM KVN.Suppliers S JOIN VOLMAR.TOVIR T ON T.G01_DBKEY = S.Company || S.Account || '00'"
         " AND T.TOVIR_REC_NUMBER = '60' WHERE S.Company = '779'",
         11},
        {"accounts still to register",
         "SELECT COUNT(*) FROM VOLMAR.KRTG01 G WHERE G01_DBKey LIKE '7797______00' AND Status = 1 AND NOT EXISTS"
         " (SELECT 1 FROM KVN.Suppliers X WHERE X.Company = '779' AND X.Account = SUBSTR(G.G01_DBKey, 4, 7))",
         2},
        {"contacts", "SELECT COUNT(*) FROM KVN.Supplier_Contacts WHERE Company = '779'", 30},
        {"contacts after the demo's", "SELECT MIN(Contact_Id) FROM KVN.Supplier_Contacts WHERE Company = '779'", 12},
        {"suppliers with contacts", "SELECT COUNT(DISTINCT Account) FROM KVN.Supplier_Contacts WHERE Company = '779'", 12},
        {"inactive contacts", "SELECT COUNT(*) FROM KVN.Supplier_Contacts WHERE Company = '779' AND Status = 2", 3},
        {"buyers", "SELECT COUNT(*) FROM KVN.PO_Buyers WHERE Company = '779'", 40},
        {"inactive buyers", "SELECT COUNT(*) FROM KVN.PO_Buyers WHERE Company = '779' AND Status = 2", 8},
        {"buyers with their user and accounting user",
         "SELECT COUNT(*) FROM KVN.PO_Buyers B JOIN KVN.Users U ON U.User_Id = B.User_Id AND U.Company = B.Company"
         " JOIN VOLMAR.KRTPAR P ON P.PAR_DBKEY = '0779T40' || U.QLA_USER_ID || '00' WHERE B.Company = '779'",
         40},
        {"accounting user ids", "SELECT COUNT(DISTINCT QLA_USER_ID) FROM KVN.Users WHERE Company = '779'", 41},
    };
    for (const auto& check : checks)
        EXPECT_EQ(count(*c, QLatin1String(check.sql)), check.expected) << check.what;
    // The contacts are still set to 30 from above, now with no supplier to belong to.
    o.company = QStringLiteral("780");
    o.suppliers = 0;
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError) << "contacts need suppliers";
}

// --accounts: accounts to register beside the registered customers, and
// the inactive and sub-account keys that must not be offered.
TEST_P(Generator, AccountsToRegister)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 1;
    o.customers = 5;
    o.ledgerRows = 0;
    o.accounts = 20;
    DataGenerator::generate(*c, o);
    // Selects accounts that are active, end in 00 and are not registered yet. The seven
    // underscores stand for the account number, whose first digit is put in for %1; SUBSTR(…, 4,
    // 7) cuts the same number out for the comparison with the table named by %2.
    const QString offered = QStringLiteral(
        "SELECT COUNT(*) FROM VOLMAR.KRTG01 G WHERE G01_DBKey LIKE '779_______00' AND SUBSTR(G01_DBKey, 4, 1) = '%1'"
        " AND Status = '1' AND NOT EXISTS (SELECT 1 FROM KVN.%2 X WHERE X.Company = '779'"
        " AND X.Account = SUBSTR(G.G01_DBKey, 4, 7))");
    // The 20 accounts split into 16 that begin with 1 and 4 that begin with 7. The five customers
    // generated as registered have accounts too, but NOT EXISTS keeps them out.
    EXPECT_EQ(count(*c, offered.arg(QStringLiteral("1")).arg(QStringLiteral("Customers"))), 16);
    EXPECT_EQ(count(*c, offered.arg(QStringLiteral("7")).arg(QStringLiteral("Suppliers"))), 4);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Customers WHERE Company = '779'")), 5);
    // Two inactive accounts, and on the next line two whose key does not end in 00. They come on
    // top of the 20, and the query above must pass over them.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM VOLMAR.KRTG01 WHERE G01_DBKey LIKE '779%' AND Status <> 1")), 2);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM VOLMAR.KRTG01 WHERE G01_DBKey LIKE '779%' AND G01_DBKey NOT LIKE '%00'")), 2);
    // A new company, so that the refusal can only come from the negative number.
    o.company = QStringLiteral("780");
    o.accounts = -1;
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError);
}

// Accounting users: every second one a user of the company, every fourth a
// buyer, numbered after the highest user.
TEST_P(Generator, AccountingUsersHalfRegisteredAQuarterBuyers)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // Read before generating, as it marks the line between existing and new users.
    const int highest = count(*c, QStringLiteral("SELECT MAX(User_Id) FROM KVN.Users"));
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 1;
    o.customers = 1;
    o.ledgerRows = 0;
    o.accountingUsers = 40;
    DataGenerator::generate(*c, o);
    // The prefix '0779T40' is seven characters long, so position 8 is the first of the user id.
    // Asking for a digit there leaves out ids that begin with a letter, such as ADM.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '0779T40%' "
                                       "AND SUBSTR(PAR_DBKEY, 8, 1) BETWEEN '0' AND '9'")),
              40);
    // Half of the 40 accounting users. ADM is a user of the company as well and is left out here.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE Company = '779' AND QLA_USER_ID <> 'ADM'")), 20);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE Company = '779' AND MAINTAIN_ORDERS = 1")), 1 + 10)
        << "ADM and every second registered one";
    // A quarter of 40. The join goes through Users, because the buyer row holds only the user id
    // and not the accounting one.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.PO_Buyers B JOIN KVN.Users U ON U.User_Id = B.User_Id "
                                       "WHERE B.Company = '779' AND U.QLA_USER_ID <> 'ADM'")),
              10);
    // The 20 registered users and ADM make 21, and their ids lie above the highest one found
    // before.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE User_Id > %1").arg(highest)), 21);
    o.company = QStringLiteral("780");
    o.accountingUsers = -1;
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError);
}

// Bands A.. with several prices each, the last in the future for every
// tenth product; a mix of statuses and sales flags; the products window's
// switch and the user's product rights.
TEST_P(Generator, PriceBandsWithSeveralPricesPerBand)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 130; // available dates reach beyond today from the 61st on
    o.customers = 3;
    o.ledgerRows = 0;
    o.warehouses = 1;
    o.priceBands = 28;
    o.pricesPerBand = 3;
    DataGenerator::generate(*c, o);
    // The text passed in follows FROM directly, so it starts with the table name.
    auto n = [&](const QString& where) { return count(*c, QStringLiteral("SELECT COUNT(*) FROM ") + where); };
    EXPECT_EQ(n(QStringLiteral("KVN.Product_Price_Bands WHERE Company = '779'")), 28);
    // With 28 bands the codes run through the 26 letters and go on with 1 and 2. Finding both ends
    // of the alphabet and both digits pins that order down.
    EXPECT_EQ(n(QStringLiteral("KVN.Product_Price_Bands WHERE Company = '779' AND Price_Band IN ('A', 'Z', '1', '2')")), 4);
    // Three prices in each of 28 bands for 130 products, 10920 rows.
    EXPECT_EQ(n(QStringLiteral("KVN.Product_Prices WHERE Company = '779'")), 130 * 28 * 3);
    // Every tenth product has its last price of each band in the future.
    EXPECT_EQ(n(QStringLiteral("KVN.Product_Prices WHERE Company = '779' AND Start_Date > SYSDATE")), 13 * 28);
    EXPECT_EQ(n(QStringLiteral("KVN.Products WHERE Company = '779' AND Status = 2")), 6);
    // Here and in the next two checks it is enough that such products occur; the exact share is
    // left open.
    EXPECT_GT(n(QStringLiteral("KVN.Products WHERE Company = '779' AND For_Sale = 0")), 0);
    EXPECT_GT(n(QStringLiteral("KVN.Products WHERE Company = '779' AND Available_Date > SYSDATE")), 0);
    EXPECT_GT(n(QStringLiteral("KVN.Products WHERE Company = '779' AND Project IS NOT NULL")), 0);
    EXPECT_EQ(n(QStringLiteral("KVN.Application WHERE Company = '779' AND Property = 'Product New Days' AND Value = 1 AND Info = '30'")), 1);
    // The conditions are joined with AND, so a single user has to hold the five rights together.
    EXPECT_EQ(n(QStringLiteral("KVN.Users WHERE Company = '779' AND MAINTAIN_PRODUCTS = 1 AND MAINTAIN_SO_PRICES = 1"
                               " AND MAINTAIN_PO_PRICES = 1 AND MAINTAIN_PROD_GRPS = 1 AND MAINTAIN_PRICE_BANDS = 1")),
              1);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    // More bands than codes is refused.
    o.company = QStringLiteral("780");
    // One more than the 26 letters and the digits 1 to 9 can name, which is 35.
    o.priceBands = 36;
    EXPECT_THROW(DataGenerator::generate(*c, o), LdxError);
}

// SQLite: the load's large page cache is given back as the connection had
// it, a size of its own as well as the connection's usual one.
TEST_P(Generator, GivesTheConnectionItsPageCacheBack)
{
    if (GetParam() != ldxtest::Backend::SQLite)
        GTEST_SKIP() << "the page cache is SQLite's";
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(db);
    auto c = dbtest::openAdo(*db);
    // The setting belongs to the connection, so it has to be read over the one the generator uses.
    // A failed query gives 0, which the comparison with -3000 below would not accept.
    const auto cacheSize = [&] {
        QSqlQuery q(c->database());
        return q.exec(QStringLiteral("PRAGMA cache_size")) && q.next() ? q.value(0).toLongLong() : 0;
    };
    // Taken before the first run. The value itself does not matter, only that it comes back.
    const qint64 usual = cacheSize();
    GeneratorOptions o;
    o.products = 20;
    o.customers = 2;
    o.ledgerRows = 200;
    DataGenerator::generate(*c, o);
    EXPECT_EQ(cacheSize(), usual);
    // A negative size is in KiB, so this is 3000 KiB. It differs from the usual value, so a
    // generator that simply restored the default would fail the last check.
    QSqlQuery(c->database()).exec(QStringLiteral("PRAGMA cache_size = -3000"));
    // Another company, because a second run for the first one would be refused.
    o.company = QStringLiteral("901");
    DataGenerator::generate(*c, o);
    EXPECT_EQ(cacheSize(), -3000);
}

// Covers the TEST_P tests above. The test below is a plain TEST and runs once, on SQLite only.
LDX_INSTANTIATE_ON_BACKENDS(Generator);

// The tool's generate command on a SQLite file: the counts follow the options
// and every ledger row carries the running figures of its product and of its
// product in its warehouse. (How fast a million rows are made is the
// benchmark db.generate_1m_ledger_rows_sqlite.)
TEST(Generator, ToolGeneratesLedgerRowsThatChainPerProductAndWarehouse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.db"));
    ToolRun r = runTool({QStringLiteral("create"), QStringLiteral("--sqlite"), file});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // 150 products in 4 warehouses make 600 combinations, so 20000 ledger rows give about 33 to
    // each and the running figures form chains of some length.
    r = runTool({QStringLiteral("generate"), QStringLiteral("--sqlite"), file, QStringLiteral("--company"),
                 QStringLiteral("901"), QStringLiteral("--products"), QStringLiteral("150"), QStringLiteral("--customers"),
                 QStringLiteral("40"), QStringLiteral("--warehouses"), QStringLiteral("4"), QStringLiteral("--ledger-rows"),
                 QStringLiteral("20000")});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The number of ledger rows is fixed by the option, while the total of all rows is left open,
    // since it changes with whatever else is generated.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Generated company 901 in .*: [0-9]+ rows, 20000 of them ledger rows"))
                    .match(r.output)
                    .hasMatch())
        << r.output.toStdString();

    // Opens the file made by the tool's process, so the checks see what was really stored.
    auto c = DbTarget::sqlite(file).open();
    // Starts with a blank, as it is put straight after a table name. Further conditions can follow
    // it with AND.
    const QString co = QStringLiteral(" WHERE Company = '901'");
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger") + co), 20000);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Products") + co), 150);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Customers") + co), 40);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Warehouses") + co), 4);
    // The rows must reach all four warehouses and, on the next line, all 150 products; the right
    // total alone would not show that.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT Warehouse_Id) FROM KVN.Stock_Ledger") + co), 4);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT Product_Code) FROM KVN.Stock_Ledger") + co), 150);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger") + co + QStringLiteral(" AND Warehouse_Qty < 0")), 0);
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, QStringLiteral("901")));
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));
    // Closed before the temporary directory is removed at the end of the test, since some systems
    // do not delete an open file.
    c->Close();
}

} // namespace
