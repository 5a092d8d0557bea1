// Connections: alias resolution, the login file, open failures, execute-complete
// on a lost connection, transactions across schemas, commands with parameters.

#include "ConnectionFixture.h"

#include "platform/ado/Command.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetJournal.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementCache.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <thread>

namespace {

// The hex value does not fit a signed 32-bit integer, so the cast turns it into the negative
// number -2147467259. LdxError numbers are compared in that signed form, and the other HRESULT
// values in these tests are cast for the same reason.
constexpr int32_t ProviderGeneral = int32_t(0x80004005u);

// Records every ExecuteComplete of a connection.
struct CompleteRecorder {
    struct Event {
        qint64 affected;
        ado::Error error;
        int status;
    };
    // The slot captures this, while its lifetime is tied to the connection and not to the
    // recorder. The recorder must therefore stay where it was built, neither copied nor moved, and
    // no statement may run on the connection once the recorder is gone. The tests keep it as a
    // local next to the calls it watches.
    explicit CompleteRecorder(ado::Connection& cn)
    {
        QObject::connect(&cn, &ado::Connection::ExecuteComplete, &cn,
                         [this](qint64 n, const ado::Error& e, int status, const QString&) { events.push_back({n, e, status}); });
    }
    std::vector<Event> events;
};

// Returns void because the ASSERT macros need a void function. A failed ASSERT ends only this
// helper; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& text, int mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The mode is set after writing because the umask would take bits away from a mode given at
    // creation. With chmod the file has exactly the bits asked for, which the login file tests
    // depend on.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The error of a failed call, or a failure when it did not fail.
template <class F>
LdxError errorOf(F&& f)
{
    // Only LdxError is caught here. An exception of another type leaves the helper and fails the
    // test as an uncaught exception.
    try {
        f();
    } catch (const LdxError& e) {
        return e;
    }
    // Reached only when the call returned normally. ADD_FAILURE marks the test as failed without
    // returning, which is what allows its use in a function with a result; the caller then goes on
    // with an error numbered 0. Callers that ignore the result still get the check that something
    // was raised.
    ADD_FAILURE() << "no error raised";
    return LdxError(0, {}, {});
}

// Good and bad entries share one file, which shows that an incomplete entry is an error only for
// the alias that is asked for. A line that cannot be read as part of a section is different: it
// fails the whole file and is named by its line number.
TEST(ConnectionsFile, ResolvesAliasesAndReportsBadEntries)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("connections.ini"));
    writeFile(file,
              "# test\n[Demo]\ndriver=sqlite\npath=data/demo.db\n\n[ABS]\ndriver=SQLite\npath=/srv/x.db\n"
              "[Live]\ndriver=postgresql\nhost=db1\nport=5433\ndbname=ldx\noptions=connect_timeout=5\n"
              "[NOPATH]\ndriver=sqlite\n[NODB]\ndriver=postgresql\nhost=h\n[ODD]\ndriver=oracle\n"
              "[BADPORT]\ndriver=postgresql\ndbname=x\nport=99999\n",
              0644);
    // The section is written [Demo] and asked for as DEMO, and [ABS] below as abs, so the lookup
    // must ignore case.
    const ado::DataSource demo = ado::ConnectionsFile::resolve(QStringLiteral("DEMO"), file);
    EXPECT_EQ(demo.driver, u"sqlite");
    // A relative path counts from the folder of the connections file, not from the working
    // directory of the process. An absolute path, as in ABS, is left as it is.
    EXPECT_EQ(demo.path, QDir(dir.path()).filePath(QStringLiteral("data/demo.db")));
    EXPECT_EQ(ado::ConnectionsFile::resolve(QStringLiteral("abs"), file).path, u"/srv/x.db");
    const ado::DataSource live = ado::ConnectionsFile::resolve(QStringLiteral("live"), file);
    EXPECT_EQ(live.host, u"db1");
    EXPECT_EQ(live.port, 5433);
    EXPECT_EQ(live.dbname, u"ldx");
    // The value itself holds an equals sign, so a line may be split only at its first one: options
    // on the left, connect_timeout=5 on the right.
    EXPECT_EQ(live.options, u"connect_timeout=5");

    // Each alias has a single flaw, so the text shows which check stopped it. BADPORT has its
    // dbname and fails only because 99999 lies above 65535, the highest port number.
    const struct {
        const char* alias;
        const char* text;
    } failures[] = {{"NOPE", "is not listed"}, {"NOPATH", "has no path"}, {"NODB", "has no dbname"},
                    {"ODD", "unknown driver 'oracle'"}, {"BADPORT", "invalid port"}};
    for (const auto& c : failures) {
        SCOPED_TRACE(c.alias);
        const LdxError e = errorOf([&] { ado::ConnectionsFile::resolve(QString::fromLatin1(c.alias), file); });
        EXPECT_EQ(e.number(), ProviderGeneral);
        EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.text))) << e.description().toStdString();
    }
    const LdxError missing = errorOf([&] { ado::ConnectionsFile::resolve(QStringLiteral("X"), dir.filePath("none.ini")); });
    EXPECT_TRUE(missing.description().contains(u"does not exist"));

    // A key that comes before the first section header belongs to no alias, so the very first line
    // is reported.
    writeFile(file, "driver=sqlite\n", 0644);
    EXPECT_TRUE(errorOf([&] { ado::ConnectionsFile::resolve(QStringLiteral("X"), file); }).description().contains(u"line 1"));
    // A section with only blanks in its brackets has no name (written out, it would not read back).
    writeFile(file, "[A]\ndriver=sqlite\npath=a.db\n[ \f ]\n", 0644);
    // Alias A is complete and stands before the bad header, yet resolving it fails. The whole file
    // is checked, not just the part up to the wanted entry.
    EXPECT_TRUE(errorOf([&] { ado::ConnectionsFile::resolve(QStringLiteral("A"), file); }).description().contains(u"line 4"));
}

// Registers A, B and then a in a folder that does not exist yet, so the first call has to create
// it. The third call differs from the first only in case and must overwrite that entry in place
// instead of adding one.
TEST(ConnectionsFile, RegisterAliasReplacesItsEntry)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/connections.ini"));
    auto entry = [](const char* alias, const char* path) {
        ado::DataSource d;
        d.alias = QString::fromLatin1(alias);
        d.driver = QStringLiteral("sqlite");
        d.path = QString::fromLatin1(path);
        return d;
    };
    ado::ConnectionsFile::registerAlias(entry("A", "a.db"), file);
    ado::ConnectionsFile::registerAlias(entry("B", "b.db"), file);
    ado::ConnectionsFile::registerAlias(entry("a", "/x/a2.db"), file);
    const auto all = ado::ConnectionsFile::read(file);
    // ASSERT and not EXPECT, since the next lines index both entries. Three calls leave two
    // entries, with the replaced one still in first place.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].path, u"/x/a2.db");
    // The entry was registered with the bare name b.db and comes back joined to the folder of the
    // connections file, as with resolve.
    EXPECT_EQ(all[1].path, QDir(dir.filePath(QStringLiteral("sub"))).filePath(QStringLiteral("b.db")));
}

// The login file holds passwords, so it is read only when group and others have no access at all.
// A missing file is no error and gives an empty login, while a file with wider permissions is
// refused with a hint on how to correct it.
TEST(LoginStore, ReadsOnlyAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("login.ini"));
    EXPECT_TRUE(ado::LoginStore::oracleLogin(file).userId.isEmpty()); // no file: no login

    const QByteArray text = "[Oracle]\nUser Id=kvn\nPassword=s3cret=x\n[SQLServer]\nUser Id=sa\nPassword=pw2\n";
    // Together the modes cover reading by the group and by others, and writing by either: 0640 and
    // 0620 open only the group bits, 0604 and 0602 only those of others. The owner keeps write
    // access in each, so the next round can write the file again.
    for (int mode : {0644, 0640, 0604, 0620, 0602}) {
        SCOPED_TRACE(mode);
        writeFile(file, text, mode);
        const LdxError e = errorOf([&] { ado::LoginStore::oracleLogin(file); });
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_TRUE(e.description().contains(u"chmod 600")) << e.description().toStdString();
        // The refusal may name the file and the remedy but must not carry anything from its
        // contents into an error text.
        EXPECT_FALSE(e.description().contains(u"s3cret"));
    }
    // 0400 comes last because an ordinary user could not open the file for writing again after it.
    // The test writes no further text to this file.
    for (int mode : {0600, 0400}) {
        writeFile(file, text, mode);
        const ado::DatabaseLogin oracle = ado::LoginStore::oracleLogin(file);
        EXPECT_EQ(oracle.userId, u"kvn");
        // As in the connections file, the value runs from the first equals sign to the end of the
        // line, so a password may contain one.
        EXPECT_EQ(oracle.password, u"s3cret=x");
        EXPECT_EQ(ado::LoginStore::sqlServerLogin(file).userId, u"sa");
    }

    const QString written = dir.filePath(QStringLiteral("new/login.ini"));
    ado::LoginStore::write({QStringLiteral("u1"), QStringLiteral("p1")}, {QStringLiteral("u2"), QStringLiteral("p2")}, written);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permission bits. A written
    // file has to be owner-only from the start, or the store would refuse to read it back in the
    // next check.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ado::LoginStore::sqlServerLogin(written).password, u"p2");
}

// Gives each test a database of its own and an open connection to it, once per back end. Tests
// that expect different behaviour from the two ask postgres().
class ConnectionTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use db and
        // cn without checking them.
        ASSERT_TRUE(db);
        cn = adotest::openConnection(*db);
    }
    bool postgres() const { return GetParam() == ldxtest::Backend::PostgreSQL; }
    // Runs through the layer's Execute, so each statement also raises ExecuteComplete; a test that
    // counts events must clear its recorder afterwards. The five columns of KVN.ITEMS are counted
    // by the statement cache tests, so a new column here means changing those numbers too.
    void createTables()
    {
        for (const char* ddl : {"CREATE SCHEMA KVN", "CREATE SCHEMA VOLMAR",
                                "CREATE TABLE KVN.ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), "
                                "PRICE NUMERIC(19,4), DUE DATE, FLAG SMALLINT)",
                                "CREATE TABLE VOLMAR.KRTG01 (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(30))"})
            cn->Execute(QString::fromLatin1(ddl));
    }
    // The table name is put into the SQL as it stands, so a caller may add a condition to it, as
    // in "KVN.ITEMS WHERE NAME = 'rolled back'". The connection is an argument so that a second
    // one can be asked what has been committed.
    qint64 count(ado::Connection& c, const char* table)
    {
        return adotest::firstValue(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }

    // Members are destroyed in reverse order, so the connection goes before the database it is
    // open on. Keep db declared above cn.
    std::unique_ptr<ldxtest::TestDatabase> db;
    std::unique_ptr<ado::Connection> cn;
};

// Dates bind as "yyyy-MM-dd hh:mm:ss" text (no milliseconds, a date at
// midnight), padded; years past four digits as printed.
TEST_P(ConnectionTest, DatesBindAsTheirStoredText)
{
    // Milliseconds are cut off and not rounded: 23:59:59.999 on 31 December 1999 stays in that
    // second, where rounding would move it into the next year.
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(10, 5, 9, 987)), "2026-12-16 10:05:09"},
        {QDateTime(QDate(987, 1, 2), QTime(3, 4, 5)), "0987-01-02 03:04:05"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "1999-12-31 23:59:59"},
        {QDate(2000, 2, 29), "2000-02-29 00:00:00"},
        {QDate(1, 1, 1), "0001-01-01 00:00:00"},
        {QDate(12345, 6, 7), "12345-06-07 00:00:00"},
    };
    for (const auto& c : cases) {
        const QVariant bound = cn->bindValue(c.value);
        // The type is checked on its own because toString would also turn a date variant into
        // text, though in another format. The value must already be text when it reaches the
        // driver.
        EXPECT_EQ(bound.metaType().id(), QMetaType::QString) << c.text;
        EXPECT_EQ(bound.toString(), QLatin1String(c.text));
    }
}

TEST_P(ConnectionTest, OpensTheAliasAndReportsItsProvider)
{
    // The provider gains its version suffix when the connection is open and loses it again after
    // Close, which the second Provider check below shows. Property names are looked up without
    // regard to case.
    EXPECT_EQ(cn->State(), ado::adStateOpen);
    EXPECT_EQ(cn->Provider(), u"MSDataShape.1");
    EXPECT_EQ(cn->Properties(QStringLiteral("data provider")), u"MSDAORA");
    EXPECT_EQ(cn->Properties(QStringLiteral("Data Source")), u"TESTDB");
    EXPECT_EQ(cn->backend(), postgres() ? ado::Backend::PostgreSQL : ado::Backend::SQLite);
    EXPECT_EQ(cn->sqliteHandle() != nullptr, !postgres());
    cn->Close();
    EXPECT_EQ(cn->State(), ado::adStateClosed);
    EXPECT_EQ(cn->Provider(), u"MSDataShape");
    // A closed connection refuses the statement with this number and does not reopen by itself.
    EXPECT_EQ(errorOf([&] { cn->Execute(QStringLiteral("SELECT 1 FROM DUAL")); }).number(), int32_t(0x800A0E78u));
    cn->Open(); // reopens with the same settings
    cn->Close();
    cn->setConnectionString(adotest::shapedConnectionString() + QStringLiteral("User Id=%1;Password=Pw-77;").arg(db->user()));
    cn->Open();
    // After a successful Open the connection string no longer shows the password, although the
    // settings before the login part are still there unchanged. Code that reads the string back
    // cannot use it to log in again.
    EXPECT_FALSE(cn->ConnectionString().contains(u"Pw-77")) << cn->ConnectionString().toStdString();
    EXPECT_TRUE(cn->ConnectionString().startsWith(adotest::shapedConnectionString()));
    EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT 2 FROM DUAL")).toInt(), 2);
}

TEST_P(ConnectionTest, OpenFailuresCarryTheProviderErrors)
{
    // The file must exist for the first case: it expects an alias that is not listed, and a
    // missing file would give a different error.
    adotest::writeConnectionsFile(*db);
    const struct {
        const char* connectionString;
        int32_t number;
        const char* text;
    } cases[] = {
        {"Provider=MSDataShape;Data Provider=MSDAORA;Data Source=NOWHERE;", ProviderGeneral,
         "The data source 'NOWHERE' is not listed in the connections file"},
        {"Provider=MSDataShape;Data Provider=MSDAORA;", ProviderGeneral, "Data Source not specified."},
        {"Provider=MSDataShape;Data Provider=SQLOLEDB;Data Source=srv;Initial Catalog=ldx;", ProviderGeneral,
         "No SQL Server driver is installed"},
        {"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=ldx;", ProviderGeneral, "No SQL Server driver is installed"},
        {"Provider=Jet;Data Source=x;", int32_t(0x800A0E7Au), "Provider cannot be found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectionString);
        // A new connection for each case, so the single entry expected in Errors comes from this
        // Open alone.
        ado::Connection other;
        other.setConnectionString(QString::fromLatin1(c.connectionString));
        const LdxError e = errorOf([&] { other.Open(); });
        EXPECT_EQ(e.number(), c.number);
        EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.text))) << e.description().toStdString();
        // The failure is delivered twice, as the exception and as one entry in Errors with the
        // same description. ASSERT guards the access to item 0 that follows.
        ASSERT_EQ(other.Errors().Count(), 1);
        EXPECT_EQ(other.Errors().Item(0).Description, e.description());
        EXPECT_EQ(other.State(), ado::adStateClosed);
    }
}

TEST_P(ConnectionTest, RefusedOpenIsTheGeneralErrorWithoutTheLogin)
{
    const QString file = QDir(db->workFolder()).filePath(QStringLiteral("bad.ini"));
    // Fields for both back ends are filled in and the driver decides which are used: the path for
    // SQLite; host, port and dbname for PostgreSQL. Thus one alias fails in both runs, once on a
    // missing file and once on a missing database.
    ado::DataSource bad;
    bad.alias = QStringLiteral("BAD");
    bad.driver = postgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    // SQLite's default open would create a file that is not there. The layer has to report it
    // instead, or a mistyped path would give an empty database.
    bad.path = db->workFolder() + QStringLiteral("/missing.db");
    bad.host = db->host();
    bad.port = db->port();
    bad.dbname = QStringLiteral("no_such_db_x");
    ado::ConnectionsFile::registerAlias(bad, file);
    // The environment belongs to the whole process. Open finds the alias BAD only because the
    // variable names this file before it is called.
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    ado::Connection other;
    other.setConnectionString(adotest::shapedConnectionString(QStringLiteral("BAD")));
    other.setProperties(QStringLiteral("User Id"), db->user());
    other.setProperties(QStringLiteral("Password"), QStringLiteral("Pw-9f3k"));
    const LdxError e = errorOf([&] { other.Open(); });
    EXPECT_EQ(e.number(), ProviderGeneral);
    // The message must still say what could not be opened, so that hiding the login does not hide
    // the cause as well.
    EXPECT_TRUE(e.description().contains(postgres() ? u"no_such_db_x" : u"missing.db")) << e.description().toStdString();
    EXPECT_FALSE(e.description().contains(u"Pw-9f3k"));
    if (postgres()) {
        // PostgreSQL's own messages can name the role that tried to connect, so the layer must
        // keep the user name out of the text as well as the password.
        EXPECT_FALSE(e.description().contains(db->user())) << e.description().toStdString();
    }
}

TEST_P(ConnectionTest, ExecuteCompleteReportsEveryStatement)
{
    CompleteRecorder rec(*cn);
    auto& spy = rec.events;
    createTables();
    // createTables has already raised one event per statement. They are dropped so that the sizes
    // below count only the inserts.
    spy.clear();
    EXPECT_EQ(cn->Execute(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (1, 'a')")), 1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].affected, 1);
    EXPECT_EQ(spy[0].status, ado::adStatusOK);
    EXPECT_FALSE(spy[0].error.isError());

    const LdxError e = errorOf([&] { cn->Execute(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (1, 'dup')")); });
    // A failed statement raises the event and also throws. The duplicate key gives both the same
    // number, and the list grows from one event to two.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[1].status, ado::adStatusErrorsOccurred);
    EXPECT_EQ(spy[1].error.Number, int32_t(0x80040E2Fu));
    EXPECT_EQ(e.number(), int32_t(0x80040E2Fu));
    // Only the failure just raised is in the list, so a caller reading Errors after an exception
    // finds its own error there.
    EXPECT_EQ(cn->Errors().Count(), 1);

    errorOf([&] { cn->Execute(QStringLiteral("SELECT * FROM KVN.NO_SUCH_TABLE")); });
    EXPECT_EQ(spy.back().error.Number, int32_t(0x80040E14u));
    // A statement the rewrite refuses is reported the same way.
    errorOf([&] { cn->Execute(QStringLiteral("SELECT ID FROM KVN.ITEMS WHERE ROWNUM < 2")); });
    EXPECT_EQ(spy.back().status, ado::adStatusErrorsOccurred);
    EXPECT_TRUE(spy.back().error.Description.contains(u"ROWNUM"));
}

TEST_P(ConnectionTest, LostConnectionIsTheGeneralError)
{
    if (!postgres())
        GTEST_SKIP() << "a SQLite file cannot be taken away from its connection";
    // The connection asks for the number of its own server process, which a second connection can
    // then end. It must ask first, because after the kill it can run nothing.
    const qint64 pid = adotest::firstValue(*cn, QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toLongLong();
    auto killer = cn->openSibling();
    // Waits until the server process has ended.
    EXPECT_TRUE(adotest::firstValue(*killer, QStringLiteral("SELECT pg_terminate_backend(?, 60000)"), {pid}).toBool());
    // Attached after the query for the process number, so that the one event expected below
    // belongs to the statement on the lost connection.
    CompleteRecorder rec(*cn);
    auto& spy = rec.events;
    const LdxError e = errorOf([&] { cn->Execute(QStringLiteral("SELECT 1 FROM DUAL")); });
    EXPECT_EQ(e.number(), ProviderGeneral);
    EXPECT_FALSE(e.description().isEmpty());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].status, ado::adStatusErrorsOccurred);
    EXPECT_EQ(spy[0].error.Number, ProviderGeneral);
}

TEST_P(ConnectionTest, TransactionsCoverEverySchema)
{
    createTables();
    // Opened before the first transaction, so it sees only what cn has committed. It is the
    // outside observer for the second half of the test.
    auto other = cn->openSibling();
    cn->BeginTrans();
    EXPECT_TRUE(cn->inTransaction());
    cn->Execute(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (1, 'kvn row')"));
    cn->Execute(QStringLiteral("INSERT INTO VOLMAR.KRTG01 (ID, TITLE) VALUES (1, 'volmar row')"));
    // Inside its own transaction the connection sees the row it has just inserted. The zero after
    // the rollback therefore means that the row was undone, not that it was never written.
    EXPECT_EQ(count(*cn, "KVN.ITEMS"), 1);
    cn->RollbackTrans();
    EXPECT_EQ(count(*cn, "KVN.ITEMS"), 0);
    EXPECT_EQ(count(*cn, "VOLMAR.KRTG01"), 0);

    cn->BeginTrans();
    // Transactions do not nest. The refused second BeginTrans leaves the first one intact: both
    // inserts below still run in it and one CommitTrans makes them permanent.
    EXPECT_EQ(errorOf([&] { cn->BeginTrans(); }).number(), int32_t(0x8004D013u));
    cn->Execute(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (2, 'kvn row')"));
    cn->Execute(QStringLiteral("INSERT INTO VOLMAR.KRTG01 (ID, TITLE) VALUES (2, 'volmar row')"));
    EXPECT_EQ(count(*other, "KVN.ITEMS"), 0); // not visible before the commit
    cn->CommitTrans();
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(count(*other, "KVN.ITEMS"), 1);
    EXPECT_EQ(count(*other, "VOLMAR.KRTG01"), 1);
    // With nothing open, commit and rollback are both errors with the same number, so a caller
    // must check inTransaction when it cannot know the state.
    EXPECT_EQ(errorOf([&] { cn->CommitTrans(); }).number(), int32_t(0x8004D00Eu));
    EXPECT_EQ(errorOf([&] { cn->RollbackTrans(); }).number(), int32_t(0x8004D00Eu));
}

// A commit the database refuses (a deferred foreign key) is an error with the
// database's text, reported to ExecuteComplete; the transaction statements
// work again after it.
TEST_P(ConnectionTest, RefusedCommitIsReportedAndTheNextTransactionCommits)
{
    createTables();
    QSqlQuery ddl(cn->database());
    if (postgres()) {
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TABLE kvn.child (id INTEGER PRIMARY KEY, parent INTEGER "
                                            "REFERENCES kvn.items (id) DEFERRABLE INITIALLY DEFERRED)")));
    } else {
        // SQLite enforces foreign keys only where this is switched on, separately for each
        // connection, and ignores the switch inside a transaction. It therefore runs on cn's own
        // handle before the first BeginTrans.
        ASSERT_TRUE(ddl.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
        // This statement goes past the layer's rewriting, so it uses the bare table name that
        // SQLite has; the later statements reach the same table as KVN.CHILD.
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TABLE CHILD (ID INTEGER PRIMARY KEY, PARENT INTEGER "
                                            "REFERENCES ITEMS (ID) DEFERRABLE INITIALLY DEFERRED)")));
    }
    CompleteRecorder spy(*cn);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        spy.events.clear();
        cn->BeginTrans();
        // There is no item 7, but the deferred constraint lets the insert through and is checked
        // only at the commit. The second round repeats the same key, which works only if the first
        // round left no row behind.
        cn->Execute(QStringLiteral("INSERT INTO KVN.CHILD (ID, PARENT) VALUES (1, 7)"));
        const LdxError e = errorOf([&] { cn->CommitTrans(); });
        EXPECT_NE(e.number(), 0);
        EXPECT_EQ(e.source(), u"Connection.CommitTrans");
        EXPECT_TRUE(e.description().contains(u"foreign key", Qt::CaseInsensitive)) << e.description().toStdString();
        ASSERT_FALSE(spy.events.empty());
        EXPECT_TRUE(spy.events.back().error.isError());
        // After a refused commit PostgreSQL has already ended the transaction, whereas SQLite
        // keeps it open. A rollback without a transaction would itself be an error, hence the
        // check.
        if (cn->inTransaction())
            cn->RollbackTrans();
        EXPECT_EQ(count(*cn, "KVN.CHILD"), 0);
    }
    cn->BeginTrans();
    // With item 7 present the same child row satisfies the constraint, so this commit goes
    // through. It also shows that two refused commits did no lasting harm to the connection.
    cn->Execute(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (7, 'parent')"));
    cn->Execute(QStringLiteral("INSERT INTO KVN.CHILD (ID, PARENT) VALUES (1, 7)"));
    cn->CommitTrans();
    EXPECT_FALSE(cn->inTransaction());
    auto other = cn->openSibling();
    EXPECT_EQ(count(*other, "KVN.CHILD"), 1);
}

TEST_P(ConnectionTest, CommandsBindByPositionAndByName)
{
    createTables();
    ado::Command insert(cn.get(), QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME, PRICE, DUE, FLAG) VALUES (?, ?, ?, ?, ?)"));
    // The statement has only question marks, so the order of appending decides which column a
    // value goes to. The names here play no part in the matching.
    for (const char* name : {"ID", "NAME", "PRICE", "DUE", "FLAG"})
        insert.Parameters().Append(ado::Command::CreateParameter(QString::fromLatin1(name)));
    insert.Parameters()[0].Value = 1;
    // A quote, a semicolon and a comment sign must arrive as plain text. If the value were pasted
    // into the SQL, the statement would break at the quote.
    insert.Parameters()[1].Value = QStringLiteral("O'Brien; --");
    insert.Parameters()[2].Value = QVariant::fromValue(Money::fromString(u"12345678.9876"));
    insert.Parameters()[3].Value = QDate(2024, 2, 29);
    // The column is a SMALLINT, so the boolean has to be stored as a number; it is read back as 1
    // below, and false as 0.
    insert.Parameters()[4].Value = true;
    EXPECT_EQ(insert.Execute(), 1);
    // Nulls; empty text is Null as well, as Oracle stores it.
    EXPECT_EQ(insert.Execute({2, QString(""), QVariant(), QVariant(), false}), 1);

    ado::Command byName(cn.get(), QStringLiteral("SELECT NAME, PRICE, TO_CHAR(DUE, 'yyyymmdd'), FLAG FROM KVN.ITEMS "
                                                 "WHERE ID = :Id OR (ID = :id + 1 AND NAME IS NULL) ORDER BY ID"));
    // One parameter serves both places, :Id and :id, whatever the case. With the value 1 the
    // condition finds row 1, and then row 1 + 1 = 2, which matches only because its empty name was
    // stored as Null.
    byName.Parameters().Append(ado::Command::CreateParameter(QStringLiteral("ID"), ado::adInteger, ado::adParamInput, 0, 1));
    QSqlQuery q = byName.executeQuery();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"O'Brien; --");
    EXPECT_EQ(Money::fromVariant(q.value(1)), Money::fromString(u"12345678.9876"));
    EXPECT_EQ(q.value(2).toString(), u"20240229");
    EXPECT_EQ(q.value(3).toInt(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_FALSE(q.next());

    ado::Command missing(cn.get(), QStringLiteral("SELECT NAME FROM KVN.ITEMS WHERE ID = :Id AND NAME = :Name"));
    missing.Parameters().Append(ado::Command::CreateParameter(QStringLiteral("Id")));
    // Only Id was supplied, so :Name has no value and the query is refused. Asking the collection
    // for a name it does not hold is another error with another number.
    EXPECT_EQ(errorOf([&] { missing.executeQuery(); }).number(), int32_t(0x80040E10u));
    EXPECT_EQ(errorOf([&] { missing.Parameters().Item(QStringLiteral("Name")); }).number(), int32_t(0x800A0CC1u));
    // The same prepared statement runs again with new values.
    for (int id = 10; id < 20; ++id)
        insert.Execute({id, QStringLiteral("n%1").arg(id), QVariant::fromValue(Money::fromInt(id)), QDate(2024, 1, 1), 0});
    // Two rows from the first inserts and the ids 10 to 19 make 12.
    EXPECT_EQ(count(*cn, "KVN.ITEMS"), 12);
}

// Dates and times go to the database as "yyyy-MM-dd hh:mm:ss" text, which
// both back ends store and compare as the same moment.
TEST_P(ConnectionTest, DatesAreBoundAsTheirStoredText)
{
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), "2024-02-29 23:59:59"},
        {QDateTime(QDate(2027, 1, 5), QTime(0, 0, 1)), "2027-01-05 00:00:01"},
        {QDateTime(QDate(1999, 12, 31), QTime(9, 8, 7, 654)), "1999-12-31 09:08:07"},
        {QDateTime(QDate(99, 10, 1), QTime(12, 30)), "0099-10-01 12:30:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(10, 0)), "9999-12-31 10:00:00"},
        {QDate(2024, 3, 1), "2024-03-01 00:00:00"},
        {QDate(1, 1, 1), "0001-01-01 00:00:00"},
    };
    createTables();
    ado::Command insert(cn.get(), QStringLiteral("INSERT INTO KVN.ITEMS (ID, DUE) VALUES (?, ?)"));
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Checks the conversion alone first, so that a failure shows whether the text was already
        // wrong or was changed by the database.
        const QVariant bound = cn->bindValue(c.value);
        EXPECT_EQ(bound.metaType().id(), QMetaType::QString);
        EXPECT_EQ(bound.toString(), QLatin1String(c.text));
        ASSERT_EQ(insert.Execute({++id, c.value}), 1);
        // Reads the stored value back through the database's own formatting. The time of day must
        // survive in a column declared DATE, so in PostgreSQL, whose own date type has none, the
        // layer's DATE column must be of a type with a time.
        EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT TO_CHAR(DUE, 'yyyy-mm-dd hh24:mi:ss') FROM KVN.ITEMS "
                                                          "WHERE ID = ?"),
                                      {id})
                      .toString(),
                  QLatin1String(c.text));
    }
}

TEST_P(ConnectionTest, SiblingOnAWorkerThreadHasTheDialectFunctions)
{
    cn->Execute(QStringLiteral("CREATE SCHEMA KVN"));
    cn->Execute(QStringLiteral("CREATE SEQUENCE KVN.W_SEQ START WITH 3"));
    QString result;
    std::thread worker([&] {
        // An exception that leaves a thread function ends the process. Its text goes into the
        // result instead, where the comparison below shows it.
        try {
            // Qt allows a database connection to be used only in the thread that created it, so
            // the sibling is opened here in the worker and not passed in. The main thread leaves
            // cn alone until the join.
            auto own = cn->openSibling();
            result = adotest::firstValue(*own, QStringLiteral("SELECT LPAD(TO_CHAR(KVN.W_SEQ.NEXTVAL), 3, '0') || "
                                                              "NLS_UPPER('ä') FROM DUAL"))
                         .toString();
        } catch (const LdxError& e) {
            result = e.description();
        }
    });
    worker.join();
    // The first value 3 is padded to 003, followed by the upper-case umlaut. The result is read
    // only after the join, so the two threads never touch it at the same time.
    EXPECT_EQ(result, u"003Ä");
    // The sequence lives in the database and not in a connection: the sibling took 3, so cn gets
    // 4.
    EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT KVN.W_SEQ.NEXTVAL FROM DUAL")).toInt(), 4);
}

// Reads the first column of every row and gives the query back to the cache.
QStringList readAndRecycle(ado::Connection& cn, QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    ado::recycleQuery(cn, std::move(q));
    return out;
}

TEST_P(ConnectionTest, StatementCacheReusesAGivenBackQueryOnlyWhenIdle)
{
    createTables();
    const QString insert = QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (?, ?)");
    for (int id = 1; id <= 3; ++id)
        cn->run(insert, {id, QStringLiteral("n%1").arg(id)});
    const QString select = QStringLiteral("SELECT NAME FROM KVN.ITEMS WHERE ID >= ? ORDER BY ID");

    QSqlQuery first = cn->run(select, {2});
    // The address of the result object identifies the prepared statement, since it stays the same
    // when the query object is moved. It is only compared and never followed.
    const QSqlResult* prepared = first.result();
    EXPECT_EQ(readAndRecycle(*cn, std::move(first)), QStringList({QStringLiteral("n2"), QStringLiteral("n3")}));
    // Given back: the same prepared statement runs with the new value.
    QSqlQuery again = cn->run(select, {3});
    EXPECT_EQ(again.result(), prepared);
    // While it is out with a caller, another run gets a query of its own.
    QSqlQuery other = cn->run(select, {1});
    EXPECT_NE(other.result(), prepared);
    // Both queries for the same text are given back, this one and then the first, so the cache
    // must cope with a second return of a statement it already knows.
    EXPECT_EQ(readAndRecycle(*cn, std::move(other)).size(), 3);
    EXPECT_EQ(readAndRecycle(*cn, std::move(again)), QStringList({QStringLiteral("n3")}));

    // A query the connection did not hand out is never taken in.
    QSqlQuery foreign(cn->database());
    // Prepared from the text the connection itself would send after rewriting. The foreign query
    // thus differs from a cached one only in where it came from, and that alone must keep it out.
    ASSERT_TRUE(foreign.prepare(cn->rewrite(select).statements.value(0)));
    const QSqlResult* foreignResult = foreign.result();
    ado::recycleQuery(*cn, std::move(foreign));
    QSqlQuery afterForeign = cn->run(select, {1});
    EXPECT_NE(afterForeign.result(), foreignResult);
    EXPECT_EQ(readAndRecycle(*cn, std::move(afterForeign)).size(), 3);

    // Recordsets give their queries back: opening one again sees new rows.
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM KVN.ITEMS WHERE 1=2"), cn.get(), ado::adOpenStatic, ado::adLockReadOnly);
    // The condition is false for every row, yet the recordset still knows the five columns of the
    // table.
    EXPECT_EQ(rs.Fields().Count(), 5);
    rs.Close();
    cn->run(insert, {4, QStringLiteral("n4")});
    EXPECT_EQ(readAndRecycle(*cn, cn->run(select, {4})), QStringList({QStringLiteral("n4")}));
}

TEST_P(ConnectionTest, StatementCacheIsEmptiedBySchemaChangesAndClose)
{
    createTables();
    cn->run(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (?, ?)"), {1, QStringLiteral("one")});
    const QString star = QStringLiteral("SELECT * FROM KVN.ITEMS WHERE ID = ?");
    QSqlQuery before = cn->run(star, {1});
    EXPECT_EQ(before.record().count(), 5);
    // Given back so that the cache really holds a statement with five columns when the table
    // changes; without this the test would show nothing about emptying it.
    readAndRecycle(*cn, std::move(before));

    // A kept statement would still give the old columns (PostgreSQL: or fail).
    cn->Execute(QStringLiteral("ALTER TABLE KVN.ITEMS ADD EXTRA VARCHAR(5)"));
    QSqlQuery after = cn->run(star, {1});
    // A new statement was prepared, so the star now covers the added column as well: five become
    // six.
    EXPECT_EQ(after.record().count(), 6);
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(1).toString(), u"one");

    // Out with a caller over a Close: dropped when given back, and the
    // reopened connection prepares its own.
    cn->Close();
    cn->Open();
    // This query belongs to the connection as it was before the Close. Its handle is gone, so it
    // must not be handed out again, although the connection object is the same.
    ado::recycleQuery(*cn, std::move(after));
    QSqlQuery reopened = cn->run(star, {1});
    ASSERT_TRUE(reopened.next());
    EXPECT_EQ(reopened.value(1).toString(), u"one");
    readAndRecycle(*cn, std::move(reopened));
    // Sequences step through their kept statement across a Close.
    cn->Execute(QStringLiteral("CREATE SEQUENCE KVN.C_SEQ START WITH 7"));
    EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT KVN.C_SEQ.NEXTVAL FROM DUAL")).toInt(), 7);
    EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT KVN.C_SEQ.NEXTVAL FROM DUAL")).toInt(), 8);
    cn->Close();
    cn->Open();
    // The counter is kept in the database, so it goes on from 7 and 8 to 9 after the reopening and
    // does not start again.
    EXPECT_EQ(adotest::firstValue(*cn, QStringLiteral("SELECT KVN.C_SEQ.NEXTVAL FROM DUAL")).toInt(), 9);
}

TEST_P(ConnectionTest, StatementCacheSurvivesAFailedStatementInATransaction)
{
    createTables();
    const QString insert = QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (?, ?)");
    const QString select = QStringLiteral("SELECT NAME FROM KVN.ITEMS WHERE ID = ?");
    cn->run(insert, {1, QStringLiteral("kept")});
    // Runs and gives back the select outside a transaction, so that a kept statement exists before
    // anything fails.
    readAndRecycle(*cn, cn->run(select, {1}));

    cn->BeginTrans();
    cn->run(insert, {2, QStringLiteral("rolled back")});
    // The kept insert fails on the duplicate key.
    EXPECT_EQ(errorOf([&] { cn->run(insert, {1, QStringLiteral("twice")}); }).number(), ado::errors::adErrIntegrity);
    // PostgreSQL refuses every further command in a transaction once one has failed, until the
    // rollback. In SQLite only the failed insert is lost and the transaction remains usable, so
    // there is nothing to check there.
    if (postgres()) {
        // The transaction is aborted: the kept select fails too, and is not
        // silently prepared again.
        EXPECT_EQ(errorOf([&] { cn->run(select, {1}); }).number(), ado::errors::adErrCommandText);
    }
    cn->RollbackTrans();

    // After the rollback both statements run again.
    cn->run(insert, {3, QStringLiteral("after")});
    EXPECT_EQ(readAndRecycle(*cn, cn->run(select, {3})), QStringList({QStringLiteral("after")}));
    EXPECT_EQ(readAndRecycle(*cn, cn->run(select, {2})), QStringList());
    EXPECT_EQ(readAndRecycle(*cn, cn->run(select, {1})), QStringList({QStringLiteral("kept")}));
    // Rows 1 and 3 remain. Row 2 was inserted without an error but went with the rollback.
    EXPECT_EQ(count(*cn, "KVN.ITEMS"), 2);
}

// PostgreSQL plans a select without values once more only when it has run
// before: from its second run on it is a prepared statement. A one-off
// stays unprepared, one with a placeholder sign in a literal is always sent
// as it stands, and every run reads the rows as they are then.
TEST_P(ConnectionTest, SelectsWithoutValuesArePreparedFromTheirSecondRun)
{
    createTables();
    cn->run(QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (?, ?)"), {1, QStringLiteral("what?")});
    const QString plain = QStringLiteral("SELECT NAME FROM KVN.ITEMS WHERE ID = 1");
    const QString marked = QStringLiteral("SELECT ID FROM KVN.ITEMS WHERE NAME = 'what?'");
    const QString once = QStringLiteral("SELECT ID FROM KVN.ITEMS WHERE ID < 99");
    // Counts the statements the server holds whose text contains the given one. The view lists
    // only the session that asks, so it must be read through cn. The first seven characters,
    // "SELECT " with its blank, are cut off, and percent signs around the rest allow for other
    // text on both sides.
    const auto prepared = [&](const QString& text) {
        return adotest::firstValue(*cn, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?"),
                                   {u'%' + text.mid(7) + u'%'})
            .toInt();
    };
    EXPECT_EQ(readAndRecycle(*cn, cn->run(once)), QStringList({QStringLiteral("1")}));
    // Each round ends by renaming the row, so a stale result would show. The first run reads
    // "what?", the second "run 1", the third "run 2"; the marked select finds its row only in the
    // first run, before the name changes.
    for (int run = 1; run <= 3; ++run) {
        const QString name = QStringLiteral("run %1").arg(run);
        EXPECT_EQ(readAndRecycle(*cn, cn->run(plain)), QStringList({run == 1 ? QStringLiteral("what?") : QStringLiteral("run %1").arg(run - 1)}));
        EXPECT_EQ(readAndRecycle(*cn, cn->run(marked)), run == 1 ? QStringList({QStringLiteral("1")}) : QStringList());
        if (postgres()) {
            // Nothing is prepared after the first run, one statement after the second, and still
            // one after the third, which must use it again and not prepare another.
            EXPECT_EQ(prepared(plain), run == 1 ? 0 : 1) << "run " << run;
            EXPECT_EQ(prepared(marked), 0);
        }
        cn->run(QStringLiteral("UPDATE KVN.ITEMS SET NAME = ? WHERE ID = 1"), {name});
    }
    if (postgres())
        EXPECT_EQ(prepared(once), 0);
}

// Each statement of a block keeps its own prepared statement, run with its
// own share of the values every time; two connections keep theirs apart,
// and a query given back to the connection that did not run it is dropped.
TEST_P(ConnectionTest, KeptStatementsOfBlocksAndConnectionsRunWithTheirOwnValues)
{
    createTables();
    // Four values are shared out by position: the first two go to the INSERT, the last two to the
    // UPDATE. For id 2 the values 2, n2, 20, 2 give a row that reads n2/20. A wrong share would
    // set the flag on another row or on none.
    const QString block = QStringLiteral("Begin INSERT INTO KVN.ITEMS (ID, NAME) VALUES (:id, :name); "
                                         "UPDATE KVN.ITEMS SET FLAG = :flag WHERE ID = :id2; End;");
    const QString select = QStringLiteral("SELECT NAME, FLAG FROM KVN.ITEMS WHERE ID = ?");
    // The text is built before the query is given back, because its current row is gone after the
    // move. A dash stands for a row that was not found.
    auto row = [&](ado::Connection& c, int id) {
        QSqlQuery q = c.run(select, {id});
        const QString text = q.next() ? q.value(0).toString() + u'/' + q.value(1).toString() : QStringLiteral("-");
        ado::recycleQuery(c, std::move(q));
        return text;
    };
    for (int id = 1; id <= 3; ++id)
        cn->run(block, {id, QStringLiteral("n%1").arg(id), id * 10, id});
    // The same text reused with other values reads each row.
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(row(*cn, id), QStringLiteral("n%1/%2").arg(id).arg(id * 10));

    auto second = adotest::openConnection(*db);
    EXPECT_EQ(row(*second, 2), u"n2/20");
    cn->run(block, {4, QStringLiteral("n4"), 40, 4});
    EXPECT_EQ(row(*second, 4), u"n4/40");
    EXPECT_EQ(row(*cn, 4), u"n4/40");

    QSqlQuery mine = cn->run(select, {1});
    const QSqlResult* minePrepared = mine.result();
    // The query came from cn but is given to the other connection. Were it kept there, the select
    // that follows would run on the wrong session.
    ado::recycleQuery(*second, std::move(mine));
    QSqlQuery theirs = second->run(select, {3});
    EXPECT_NE(theirs.result(), minePrepared);
    ASSERT_TRUE(theirs.next());
    EXPECT_EQ(theirs.value(0).toString(), u"n3");
    ado::recycleQuery(*second, std::move(theirs));
    // The connection that never got its statement back simply prepares another and still reads the
    // right row.
    EXPECT_EQ(row(*cn, 2), u"n2/20");
}

// A transaction begun outside the layer: SQLite refuses the layer's BEGIN
// inside it, PostgreSQL takes the layer's into it; either way the layer's
// own transactions that follow begin, roll back and commit as before.
TEST_P(ConnectionTest, TransactionBegunOutsideTheLayerLeavesTheNextOnesWhole)
{
    createTables();
    const QString insert = QStringLiteral("INSERT INTO KVN.ITEMS (ID, NAME) VALUES (?, ?)");
    auto other = adotest::openConnection(*db);
    {
        QSqlQuery raw(cn->database());
        ASSERT_TRUE(raw.exec(QStringLiteral("BEGIN")));
        cn->run(insert, {1, QStringLiteral("outside")});
        if (postgres()) {
            // A BEGIN inside a transaction is only a warning in PostgreSQL, so both inserts share
            // the outer transaction and the layer's commit ends it. No COMMIT of its own is needed
            // for the raw query here.
            cn->BeginTrans();
            cn->run(insert, {2, QStringLiteral("inside")});
            cn->CommitTrans();
        } else {
            errorOf([&] { cn->BeginTrans(); });
            // After the refused BEGIN the layer must not believe that it owns a transaction. The
            // outer one is still open, its row is not yet visible to the other connection, and the
            // raw query has to commit it.
            EXPECT_FALSE(cn->inTransaction());
            EXPECT_EQ(count(*other, "KVN.ITEMS"), 0);
            ASSERT_TRUE(raw.exec(QStringLiteral("COMMIT")));
        }
    }
    EXPECT_EQ(count(*other, "KVN.ITEMS"), postgres() ? 2 : 1);
    // Each round discards one row and keeps one, and runs twice so that a begin, a rollback and a
    // commit each follow earlier ones. The ids 10, 11, 20 and 21 do not clash with those used
    // above.
    for (int round = 0; round < 2; ++round) {
        cn->BeginTrans();
        cn->run(insert, {10 + round, QStringLiteral("rolled back")});
        cn->RollbackTrans();
        cn->BeginTrans();
        cn->run(insert, {20 + round, QStringLiteral("kept")});
        EXPECT_TRUE(cn->inTransaction());
        cn->CommitTrans();
        EXPECT_FALSE(cn->inTransaction());
    }
    // Two kept rows come on top of the earlier ones: 2 + 2 = 4 for PostgreSQL, 1 + 2 = 3 for
    // SQLite.
    EXPECT_EQ(count(*other, "KVN.ITEMS"), postgres() ? 4 : 3);
    EXPECT_EQ(count(*other, "KVN.ITEMS WHERE NAME = 'rolled back'"), 0);
}

// Runs the TEST_P cases above once for each back end. The tests below are plain ones, as they
// concern SQLite alone.
LDX_INSTANTIATE_ON_BACKENDS(ConnectionTest);

// A closed SQLite handle takes the state of its commit and rollback hooks
// with it.
TEST(SqliteHandles, AClosedHandleLeavesNoHookState)
{
    auto db = ldxtest::makeDatabase(ldxtest::Backend::SQLite);
    ASSERT_TRUE(db);
    auto cn = adotest::openConnection(*db);
    // The count is taken as a starting point and not assumed to be zero, so states held by other
    // handles do not disturb the comparison.
    const qsizetype before = ado::transactionHookStates();
    cn->BeginTrans();
    ado::transactionToken(*cn);
    cn->CommitTrans();
    // The state outlives the transaction: it is still there after the commit and goes only with
    // the handle at Close.
    EXPECT_EQ(ado::transactionHookStates(), before + 1);
    cn->Close();
    EXPECT_EQ(ado::transactionHookStates(), before);
}

// Pages read from the file since the last call.
int pagesRead(sqlite3* handle)
{
    int current = 0, highest = 0;
    // The last argument sets the counter back to zero after reading it. A call whose result is
    // ignored therefore starts a new measurement.
    sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
    return current;
}

// A second read of a table of about 6 MB reads no page from the file again,
// on the layer's connections and their worker siblings; a plain connection
// (SQLite's 2 MB cache) reads them all again, and finds the same rows.
TEST(SqlitePageCache, ASecondReadOfATableBiggerThanTheDefaultCacheReadsNoPageAgain)
{
    auto db = ldxtest::makeDatabase(ldxtest::Backend::SQLite);
    ASSERT_TRUE(db);
    db->execDdl(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TXT VARCHAR(300))"));
    // Makes 20000 rows whose text is padded with zeros to exactly 300 characters, which gives the
    // 6 MB and a total that can be worked out beforehand.
    db->execDdl(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 20000)"
                               " INSERT INTO T SELECT X, printf('%0300d', X) FROM N"));
    const QString sum = QStringLiteral("SELECT SUM(LENGTH(TXT) + ID) FROM T");
    // The counter is cleared at the start of each round, so the number returned covers the second
    // read only; the pages of the first, which has to load them, are thrown away. The total is
    // also the one from the second read.
    const auto readTwice = [&](QSqlDatabase qdb, sqlite3* handle, qint64* total) {
        QSqlQuery q(qdb);
        for (int i = 0; i < 2; ++i) {
            pagesRead(handle);
            EXPECT_TRUE(q.exec(sum) && q.next());
            *total = q.value(0).toLongLong();
        }
        return pagesRead(handle);
    };
    auto cn = adotest::openConnection(*db);
    qint64 layer = 0, sibling = 0, plain = 0;
    EXPECT_EQ(readTwice(cn->database(), cn->sqliteHandle(), &layer), 0);
    // The sibling is opened and measured in the worker, as its connection belongs to that thread.
    // The join comes before its total is compared.
    std::thread worker([&] {
        auto own = cn->openSibling();
        EXPECT_EQ(readTwice(own->database(), own->sqliteHandle(), &sibling), 0);
    });
    worker.join();
    const QString name = db->openQtConnection(QStringLiteral("plain_page_cache"));
    {
        // The database object lives in a block of its own because Qt wants no copy of it left when
        // the connection is removed just after.
        QSqlDatabase qdb = QSqlDatabase::database(name);
        // The driver wraps its handle in a QVariant, so the data pointer leads to the stored
        // sqlite3 pointer and is followed once to get it.
        sqlite3* handle = *static_cast<sqlite3* const*>(qdb.driver()->handle().constData());
        // About 6 MB in SQLite's usual 4 KB pages is some 1500 pages, so the limit of 1000 leaves
        // room for differences in layout and still shows that nearly the whole table was read
        // again.
        EXPECT_GT(readTwice(qdb, handle, &plain), 1000);
    }
    QSqlDatabase::removeDatabase(name);
    // The text lengths add up to 20000 * 300 = 6000000 and the ids to 20000 * 20001 / 2 =
    // 200010000, together 206010000. The other two totals must equal it, so a read answered from
    // the cache gives the same rows.
    EXPECT_EQ(plain, 20000LL * 300 + 20000LL * 20001 / 2);
    EXPECT_EQ(layer, plain);
    EXPECT_EQ(sibling, plain);
}

} // namespace
