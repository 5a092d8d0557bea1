/*
 * Tests the session object through its start-up sequence: InitialiseLDX opens the connection and
 * creates the main window, InitialiseUser finds or adds the user's row, and DisplayMDI fills the
 * cache and shows the window. Each step builds on the process-wide state the previous one left, so
 * the tests either make the calls singly to stop in between or use startSession for the whole run.
 * Results are read from the session rows, the trace, the recorded prompts and, through the
 * fixture's own connection, the database itself. The last group ends a running session by a
 * connection error.
 */
#include "StartupFixture.h"

#include "automation/clsLDXUser.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace starttest;

namespace {

// Reads a field of the session's user row. With no row the result is empty, the same as for an
// empty field.
QString sessionValue(const char* field)
{
    auto row = modSession::SessionUserRow();
    return row ? row->Fields(QLatin1String(field)).Value().toString() : QString();
}

// Adds an accounting user to the company's user list.
void addAccountingUser(const ldxtest::TestDatabase& db, const QString& company, const QString& user, const QString& name)
{
    // Company 001 and user AB give the key "0001T40AB 00": a leading zero, the company, T40, the
    // user padded to three characters and 00. The name is padded to 30.
    db.insertRow(QStringLiteral("VOLMAR.KRTPAR"),
                 {{QStringLiteral("PAR_DBKEY"), u'0' + company + QStringLiteral("T40") + user.leftJustified(3) + QStringLiteral("00")},
                  {QStringLiteral("PAR_DATA"), name.leftJustified(30)}});
}

// Runs the call and gives the description of the LdxError it throws, or an empty text when it
// succeeds. Other exceptions pass through and fail the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LdxError& e) {
        return e.description();
    }
    return QString();
}

using StartupInitialise = StartupTest;

TEST_P(StartupInitialise, OpensTheSessionConnectionAndHandsItToTheControls)
{
    QString company = QStringLiteral("001"), user = QStringLiteral("AB"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(1, company, user, cs);
    // The user is passed by reference and padded in place to three characters, which is why the
    // arguments are named variables and not literals.
    EXPECT_EQ(user, QStringLiteral("AB ")) << "a two-character user comes back padded";
    ado::Connection* cn = modDatabase::GetSharedConnection();
    ASSERT_TRUE(cn);
    EXPECT_NE(cn, &s->cn()) << "a connection of its own";
    EXPECT_EQ(cn->State(), ado::adStateOpen);
    EXPECT_EQ(GetSharedLanguage()->ActiveLanguage(), 1);
    // The three version parts may not have leading zeros: 1.0.12 matches, 1.02.0 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^===== QLA-LDX Version (0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*) "
                                                  "Starting up at PC time of \\d\\d:\\d\\d:\\d\\d =====$"))
                    .match(traceLine(QStringLiteral("===== QLA-LDX Version ")))
                    .hasMatch())
        << traceLine(QStringLiteral("===== QLA-LDX Version ")).toStdString();
    // Only the beginning is compared, since the server time differs with each run.
    EXPECT_TRUE(traceLine(QStringLiteral("Database connection to "))
                    .startsWith(QStringLiteral("Database connection to \"TESTDB\" established.  Server time: ")));
    // The window is taken from the session, because the fixture's mainWindow finds only loaded
    // forms and this one has not been loaded yet.
    QWidget* main = modSession::MainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(modPublic::HostMainWindow(), main);
    EXPECT_FALSE(main->isVisible()) << "created, not loaded";
    EXPECT_EQ(FakeMainWindow::loads, 0);
    QWidget* splash = nullptr;
    EXPECT_TRUE(modAppPublic::FindVisibleForm(QStringLiteral("frmLogin"), splash));
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

TEST_P(StartupInitialise, LanguageOutsideZeroToOneLoadsEnglish)
{
    // 5 and -1 must fall back to English like 0. German comes last, so the fallback cannot be
    // mistaken for a language that is never switched.
    for (int language : {5, -1, 0, 1}) {
        QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
        pub->InitialiseLDX(language, company, user, cs);
        EXPECT_EQ(GetSharedLanguage()->ActiveLanguage(), language == 1 ? 1 : 0) << language;
    }
}

// /Language 1 also gives the toolkit's own texts in German (the message
// boxes' standard buttons), where the system has them; English takes them back.
TEST_P(StartupInitialise, GermanSessionHasGermanStandardButtons)
{
    // Without Qt's German translation file the texts would stay English whatever the program does,
    // so the test is skipped.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "no German toolkit translation on this system";
    // German runs first, so the English case also proves that the German translation is taken out
    // again.
    const struct {
        int language;
        const char* yes;
        const char* cancel;
    } cases[] = {{1, "&Ja", "Abbrechen"}, {0, "&Yes", "Cancel"}};
    for (const auto& c : cases) {
        QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
        pub->InitialiseLDX(c.language, company, user, cs);
        // Qt looks up the texts of its standard buttons in the QPlatformTheme context, so the same
        // lookup shows what a message box would display.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << c.language;
    }
}

TEST_P(StartupInitialise, MissingValuesReturnAtOnceAndFailuresAreReported)
{
    ado::Connection* before = modDatabase::GetSharedConnection();
    const QString cs = coretest::CoreDatabase::connectionString();
    const struct {
        const char* company;
        const char* user;
        QString connect;
    } empty[] = {{"", "ADM", cs}, {"001", "", cs}, {"001", "ADM", QString()}};
    // One value is missing in each case. The call must return before it opens a connection, writes
    // to the trace or asks anything.
    for (const auto& e : empty) {
        QString company = QLatin1String(e.company), user = QLatin1String(e.user), connect = e.connect;
        pub->InitialiseLDX(0, company, user, connect);
    }
    EXPECT_EQ(modDatabase::GetSharedConnection(), before);
    EXPECT_TRUE(trace().isEmpty());
    EXPECT_TRUE(prompts().isEmpty());

    // An unknown alias: OpenConnection's message, the splash window gone.
    QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), bad = QStringLiteral("Provider=MSDAORA;Data Source=NOSUCH;");
    pub->InitialiseLDX(0, company, user, bad);
    EXPECT_EQ(prompts().size(), 1);
    QWidget* splash = nullptr;
    EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmLogin"), splash));
    EXPECT_FALSE(modAppPublic::FindVisibleForm(QStringLiteral("frmLogin"), splash));

    // Any other start-up error: the message, the connection closed.
    MainWindowHost::SetFactory([] { return nullptr; });
    // The connection string is valid now and the factory gives no window, so the start fails after
    // the connection has been opened and has to release it again.
    QString good = cs;
    pub->InitialiseLDX(0, company, user, good);
    // Prompts add up over the test: one from the unknown alias and one from here.
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_EQ(prompts().last(), QStringLiteral("Unable to start QLA-LDX.\r\n\r\nError '-2147221504': The main window is not available."));
    // The shared pointer is left empty, not set back to the fixture's connection; TearDown does
    // that.
    EXPECT_EQ(modDatabase::GetSharedConnection(), nullptr);
    EXPECT_FALSE(modAppPublic::FindVisibleForm(QStringLiteral("frmLogin"), splash));
}

using StartupUser = StartupTest;

TEST_P(StartupUser, UserTypeComesFromTheSecondCharacter)
{
    // The second character decides. U and 1 give type 1, R and 2 give type 2, and another digit
    // gives its own value, so "U7" is 7 and "7U" is 1. A missing second character, a lower-case
    // letter or any other sign gives 3.
    const struct {
        const char* params;
        int type;
    } codes[] = {{"", 3}, {"1", 3}, {"X1", 1}, {"XU", 1}, {"XR", 2}, {"Xr", 3}, {"Xu", 3}, {"X2", 2},
                 {"X0", 0}, {"X9", 9}, {"7U", 1}, {"U7", 7}, {"X?", 3}};
    // The static function is checked alone first, then the same codes go through a real session.
    for (const auto& c : codes)
        EXPECT_EQ(QLA_LDX::clsPublic::UserTypeFromParams(QLatin1String(c.params)), c.type) << c.params;

    QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    for (const auto& c : codes) {
        const QString error = errorOf([&] { pub->InitialiseUser(company, user, QLatin1String(c.params)); });
        // The demo data has rows for types 1 to 3 only, so the codes that give 0, 7 or 9 must end
        // in the error.
        if (c.type >= 1 && c.type <= 3) {
            EXPECT_EQ(error, QString()) << c.params;
            EXPECT_EQ(modSession::SessionUserTypeRow()->Fields(QStringLiteral("User_Type_Id")).Value().toInt(), c.type);
            // A row without a connection stays readable after the session's connection has closed
            // or been replaced.
            EXPECT_EQ(modSession::SessionUserTypeRow()->ActiveConnection(), nullptr) << "disconnected";
        } else {
            EXPECT_EQ(error, QStringLiteral("The QLA-LDX User Type was not found.")) << c.params;
        }
    }
}

TEST_P(StartupUser, KnownUserGetsItsRowAndTheControlsReadIt)
{
    QString company = QStringLiteral("001"), user = QStringLiteral("KMA"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    // The count before and after shows that a known user gets no second row.
    const qint64 before = s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + s->db().tableName(QStringLiteral("KVN.Users"))).toLongLong();
    pub->InitialiseUser(company, user, QStringLiteral("XU"));
    EXPECT_EQ(sessionValue("User_Id"), QStringLiteral("2"));
    EXPECT_EQ(modSession::SessionCompany(), QStringLiteral("001"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + s->db().tableName(QStringLiteral("KVN.Users"))).toLongLong(), before);
    EXPECT_EQ(modSession::AccountingUsers()->ActiveConnection(), nullptr);

    // The object handed to the controls reads the session's row at each call and keeps no copy, so
    // the same object raises an error once the session is cleared.
    const auto zqUser = modPublic::HostUser();
    ASSERT_TRUE(zqUser);
    EXPECT_EQ(zqUser->QLACompany(), QStringLiteral("001"));
    EXPECT_EQ(zqUser->QLAUserId().trimmed(), QStringLiteral("KMA"));
    EXPECT_EQ(zqUser->UserId().toInt(), 2);
    EXPECT_EQ(zqUser->UserName(), QStringLiteral("Katrin Mahler"));
    modSession::ClearSession();
    EXPECT_EQ(errorOf([&] { zqUser->QLAUserId(); }), QStringLiteral("Object variable or With block variable not set"));
}

TEST_P(StartupUser, NewUserGetsTheNextNumberAcrossCompaniesAndNoRights)
{
    addAccountingUser(s->db(), QStringLiteral("001"), QStringLiteral("AB"), QStringLiteral("Anna Braun"));
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    // The highest number is taken over every company, because User_Id is unique across them and
    // not just within one.
    const int highest = s->db().scalar(QStringLiteral("SELECT MAX(User_Id) FROM ") + users).toInt();
    QString company = QStringLiteral("001"), user = QStringLiteral("AB"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    // InitialiseLDX has already padded the other variable, so a fresh text is needed to show that
    // InitialiseUser pads as well. The row is then looked up as 'AB ' with the blank.
    QString unpadded = QStringLiteral("AB");
    pub->InitialiseUser(company, unpadded, QStringLiteral("XU"));
    EXPECT_EQ(sessionValue("User_Id").toInt(), highest + 1);
    EXPECT_EQ(sessionValue("QLA_User_Name"), QStringLiteral("Anna Braun"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + users + QStringLiteral(" WHERE Company = '001' AND QLA_USER_ID = 'AB '")).toInt(), 1);
    // The four rights are added up, so a single one that is granted makes the sum differ from 0.
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT MAINTAIN_ORDERS + MAINTAIN_CONTROL + CREDIT_HOLD_OVERRIDE + MAINTAIN_PRICE_BANDS FROM ")
                             + users + QStringLiteral(" WHERE User_Id = ?"), {highest + 1}).toInt(), 0);

    // The padded and the unpadded user find the same row again.
    modGetRS::ClearRecordsetCache();
    // The cache was emptied, so the row must be found in the table itself. An unchanged maximum
    // shows that no further row was added.
    pub->InitialiseUser(company, user, QStringLiteral("XU"));
    EXPECT_EQ(sessionValue("User_Id").toInt(), highest + 1);
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT MAX(User_Id) FROM ") + users).toInt(), highest + 1);
}

// A new row the database refuses leaves nothing behind in the cache: a second
// attempt does not find a row that was never written.
TEST_P(StartupUser, RefusedNewRowIsNotFoundOnTheNextAttempt)
{
    addAccountingUser(s->db(), QStringLiteral("001"), QStringLiteral("NEW"), QStringLiteral("Nina Ewert"));
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    // A trigger makes the database refuse inserts into the user table. PostgreSQL needs a trigger
    // function for it, while SQLite raises the error in the trigger's own body.
    QStringList ddl;
    if (GetParam() == ldxtest::Backend::PostgreSQL)
        ddl << QStringLiteral("CREATE FUNCTION refuse_users() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")
            << QStringLiteral("CREATE TRIGGER refuse_users BEFORE INSERT ON ") + users
                   + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION refuse_users()");
    else
        ddl << QStringLiteral("CREATE TRIGGER refuse_users BEFORE INSERT ON ") + users
                   + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        // The statements run on a separate Qt connection. The query lives in an inner block
        // because Qt wants no query or handle left on a connection when removeDatabase is called.
        const QString name = s->db().openQtConnection(QStringLiteral("refuse_users"));
        {
            QSqlQuery q(QSqlDatabase::database(name));
            for (const QString& statement : ddl)
                ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QString company = QStringLiteral("001"), user = QStringLiteral("NEW"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    // The first attempt could leave its unsaved row in the cached recordset; the second would then
    // find the user there and succeed wrongly.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The error text depends on the backend, so only its presence is checked.
        EXPECT_NE(errorOf([&] { pub->InitialiseUser(company, user, QStringLiteral("XU")); }), QString()) << attempt;
        auto row = modGetRS::GetRS(QStringLiteral("Users"));
        row->setFilter(QStringLiteral("QLA_USER_ID = 'NEW'"));
        EXPECT_EQ(row->RecordCount(), 0) << attempt;
    }
    // The failed insert must also have ended its transaction, or later work on the connection
    // would run inside it.
    EXPECT_FALSE(modDatabase::GetSharedConnection()->inTransaction());
}

TEST_P(StartupUser, InactiveRowIsNotFoundAndGetsANewRow)
{
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    // With Status 0 the existing row no longer counts as this user's, and the number it holds is
    // not used again.
    s->db().exec(QStringLiteral("UPDATE ") + users + QStringLiteral(" SET Status = 0 WHERE Company = '001' AND QLA_USER_ID = 'JBE'"));
    const int highest = s->db().scalar(QStringLiteral("SELECT MAX(User_Id) FROM ") + users).toInt();
    QString company = QStringLiteral("001"), user = QStringLiteral("JBE"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    pub->InitialiseUser(company, user, QStringLiteral("XR"));
    EXPECT_EQ(sessionValue("User_Id").toInt(), highest + 1);
    EXPECT_EQ(sessionValue("Status"), QStringLiteral("1"));
    // The inactive row is kept beside the new one, hence two.
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + users + QStringLiteral(" WHERE QLA_USER_ID = 'JBE'")).toInt(), 2);
}

TEST_P(StartupUser, AccountingUserListDecidesWhoMayStart)
{
    // ZZZ is in neither the accounting list nor the user table, so the outcome depends on the
    // setting alone.
    QString company = QStringLiteral("001"), user = QStringLiteral("ZZZ"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + users + QStringLiteral(" WHERE QLA_USER_ID = 'ZZZ'");

    // Stand-alone: a user missing from the list gets no session and no row.
    pub->setRequireListedUser(true);
    EXPECT_EQ(errorOf([&] { pub->InitialiseUser(company, user, QStringLiteral("XU")); }),
              QStringLiteral("The QLA User Details were not found."));
    EXPECT_EQ(s->db().scalar(count).toInt(), 0);

    // Driven: the client's login admits the user, who gets a row.
    pub->setRequireListedUser(false);
    EXPECT_EQ(errorOf([&] { pub->InitialiseUser(company, user, QStringLiteral("XU")); }), QString());
    EXPECT_EQ(s->db().scalar(count).toInt(), 1);

    // A company without accounting users: refused either way, one the
    // database does not know as such.
    modGetRS::ClearRecordsetCache();
    QString other = QStringLiteral("009");
    // The listed-user check is still switched off here, so the refusal comes from the company and
    // not from the user.
    EXPECT_EQ(errorOf([&] { pub->InitialiseUser(other, user, QStringLiteral("XU")); }),
              QStringLiteral("QLA-LDX Control Parameters have not been defined for this Company."));
}

// A company text that could end a quoted literal names no company: it never
// reaches the statements of the session.
TEST_P(StartupUser, CompanyWithAQuoteHasNoAccountingUsers)
{
    QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    const qint64 before = s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + users).toLongLong();
    for (const char* text : {"0'1", "x'OR'a'='a'OR'", "'"}) {
        // Cache and session are cleared for each text, so an answer or a row from an earlier pass
        // cannot hide a failure.
        modGetRS::ClearRecordsetCache();
        modSession::ClearSession();
        // Remembers how many trace lines exist, so that only those written by this attempt are
        // searched. For the single quote this means that no new line may hold a quote at all.
        const qsizetype seen = trace().size();
        QString bad = QLatin1String(text);
        EXPECT_EQ(errorOf([&] { pub->InitialiseUser(bad, user, QStringLiteral("XU")); }),
                  QStringLiteral("QLA-LDX Control Parameters have not been defined for this Company."))
            << text;
        EXPECT_EQ(modSession::SessionUserRow(), nullptr) << text;
        for (const QString& line : trace().mid(seen))
            EXPECT_FALSE(line.contains(bad)) << text << ": " << line.toStdString();
    }
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + users).toLongLong(), before);
}

// Sessions that set up new users at the same time each draw their own number.
TEST_P(StartupUser, ConcurrentNewUsersGetDistinctNumbers)
{
    // Four processes with eight users each make 32 new rows, drawn from one number range at the
    // same time.
    const int sessions = 4, perSession = 8;
    std::vector<QStringList> users(sessions);
    for (int p = 0; p < sessions; ++p)
        for (int u = 0; u < perSession; ++u) {
            // The letter stands for the process and the digits for the user: P00 to P07 for the
            // first, S00 to S07 for the last. All are three characters long, so no padding comes
            // into it.
            const QString id = QStringLiteral("%1%2").arg(QChar(u'P' + p)).arg(u, 2, 10, QChar(u'0'));
            addAccountingUser(s->db(), QStringLiteral("001"), id, QStringLiteral("Probe ") + id);
            users[p] << id;
        }
    const QString table = s->db().tableName(QStringLiteral("KVN.Users"));
    const int highest = s->db().scalar(QStringLiteral("SELECT MAX(User_Id) FROM ") + table).toInt();

    // All processes are started before the first is waited for; starting and waiting in one loop
    // would run them one after the other and test nothing concurrent.
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const QStringList& list : users) {
        probes.push_back(std::make_unique<QProcess>());
        probes.back()->start(QStringLiteral(AUTOMATION_USER_PROBE), list);
    }
    // A set drops duplicates, so two sessions drawing the same number would leave fewer than 32
    // entries.
    QSet<int> ids;
    for (auto& p : probes) {
        // Each process gets up to two minutes, as the sessions may have to wait for each other.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The probe writes lines such as "P00 17"; the second word is the number.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                ids.insert(line.split(' ').value(1).toInt());
    }
    EXPECT_EQ(ids.size(), sessions * perSession);
    // With 32 distinct numbers and a maximum exactly 32 higher, the range has neither duplicates
    // nor gaps.
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT MAX(User_Id) FROM ") + table).toInt(), highest + sessions * perSession);
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(DISTINCT User_Id) FROM ") + table + QStringLiteral(" WHERE User_Id > ?"), {highest}).toInt(),
              sessions * perSession);
}

// An empty database: the very first user.
class StartupFirstUser : public StartupTest {
protected:
    // SetUp calls this on the finished object, so the override takes effect and the database is
    // made with the schema only.
    bool demo() const override { return false; }
};

TEST_P(StartupFirstUser, FirstUserEverGetsOneAndTheNextCompanysUserTwo)
{
    s->db().addCompany(QStringLiteral("005"), QStringLiteral("Fünf AG"), 1);
    // The table has to be empty: MAX over no rows gives NULL, and the first number must still come
    // out as 1.
    s->db().exec(QStringLiteral("DELETE FROM ") + s->db().tableName(QStringLiteral("KVN.Users")));
    addAccountingUser(s->db(), QStringLiteral("006"), QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    QString company = QStringLiteral("005"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    pub->InitialiseUser(company, user, QStringLiteral("XU"));
    EXPECT_EQ(sessionValue("User_Id").toInt(), 1);

    // The company changes here, so the rows cached for 005 are dropped before 006 is read.
    modGetRS::ClearRecordsetCache();
    QString second = QStringLiteral("006"), xyz = QStringLiteral("XYZ");
    pub->InitialiseUser(second, xyz, QStringLiteral("XU"));
    // The count goes on from the other company's user instead of starting at 1 again.
    EXPECT_EQ(sessionValue("User_Id").toInt(), 2);
    EXPECT_EQ(sessionValue("Company"), QStringLiteral("006"));
}

using StartupDisplay = StartupTest;

TEST_P(StartupDisplay, PreloadsTheCacheAndShowsTheMainWindow)
{
    startSession();
    FakeMainWindow* main = mainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(FakeMainWindow::loads, 1);
    QWidget* splash = nullptr;
    EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmLogin"), splash));
    // These recordsets must be in the cache once the window is up, so that the first screens find
    // them without a query of their own.
    for (const char* key : {"Control", "Application", "Product_Groups", "PO_Buyers", "Warehouses", "Products",
                            "Customers", "CustomersActive", "QLA_Tax_Types"})
        EXPECT_TRUE(modGetRS::IsCached(QLatin1String(key))) << key;

    // In order: letterheads first, the preload, then the main window.
    const QStringList lines = trace();
    // Gives the index of the first trace line that contains the text, or -1. The explicit type at
    // the end is needed because both returns of the lambda must agree.
    auto at = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    const qsizetype letterheads = at(QStringLiteral("Preload Report Letterheads from LDX/KVN DOCUMENT_GRAPHICS"));
    const qsizetype control = at(QStringLiteral("Control"));
    const qsizetype complete = at(QStringLiteral("InitRecordsets complete"));
    const qsizetype toLoad = at(QStringLiteral("MDI to Load"));
    const qsizetype loaded = at(QStringLiteral("MDI Loaded"));
    const qsizetype shown = at(QStringLiteral("MDI Shown"));
    // Only the first index is checked against 0; each later one must be greater than its
    // predecessor, so a missing line, being -1, breaks the chain.
    EXPECT_GE(letterheads, 0);
    EXPECT_LT(letterheads, control);
    EXPECT_LT(control, complete);
    EXPECT_LT(complete, toLoad);
    EXPECT_LT(toLoad, loaded);
    EXPECT_LT(loaded, shown);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();

    // ShowKVN brings the main window forward.
    main->hide();
    // ShowKVN may raise a visible window but must not bring back one that is hidden.
    pub->ShowKVN();
    EXPECT_FALSE(main->isVisible()) << "a hidden main window is not shown";
    main->show();
    pub->ShowKVN();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(pub->IsRunning());
}

// The session initialised again over the running one: the loaded main window
// is shown again, not loaded a second time.
TEST_P(StartupDisplay, SecondStartOverTheRunningSessionKeepsTheLoadedMainWindow)
{
    startSession();
    FakeMainWindow* main = mainWindow();
    ASSERT_TRUE(main);
    // Load creates a new area each time, so an unchanged pointer, like the count of one, shows
    // that it did not run again.
    QWidget* area = main->centralWidget();
    startSession();
    EXPECT_EQ(mainWindow(), main);
    EXPECT_EQ(FakeMainWindow::loads, 1);
    EXPECT_EQ(main->centralWidget(), area);
    EXPECT_TRUE(main->isVisible());
    QWidget* splash = nullptr;
    // The second start shows a splash window too, which must be gone again although the main
    // window was not loaded anew.
    EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmLogin"), splash));
    EXPECT_FALSE(traceLine(QStringLiteral("MDI Shown")).isEmpty());
}

TEST_P(StartupDisplay, NoneOrTwoControlRowsStopWithTheMessage)
{
    const QString message = QStringLiteral("QLA-LDX Control Parameters have not been defined for this Company.");
    QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    pub->InitialiseUser(company, user, QStringLiteral("XU"));
    // The session stays in 001 and only the argument names a company without a control row.
    QString none = QStringLiteral("003");
    pub->DisplayMDI(none);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts().last(), message);
    EXPECT_EQ(answers.asked.back().style, MessageRoutine::Exclamation);
    EXPECT_EQ(mainWindow(), nullptr);
    QWidget* splash = nullptr;
    EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmLogin"), splash));

    // A second row for the company in the cached Control recordset.
    auto control = modGetRS::GetRS(QStringLiteral("Control"));
    // The row is added to the cached recordset because DisplayMDI looks there. Company 001 now has
    // two rows, which is refused like having none.
    control->AddNew();
    control->Fields(QStringLiteral("Company")).setValue(QStringLiteral("001"));
    control->Update();
    pub->DisplayMDI(company);
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_EQ(prompts().last(), message);
    EXPECT_EQ(mainWindow(), nullptr);
    // Both refusals come before the window is loaded, not after it.
    EXPECT_EQ(FakeMainWindow::loads, 0);
}

TEST_P(StartupDisplay, MainWindowLoadErrorReachesTheCaller)
{
    FakeMainWindow::failLoad = true;
    QString company = QStringLiteral("001"), user = QStringLiteral("ADM"), cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, user, cs);
    pub->InitialiseUser(company, user, QStringLiteral("XU"));
    // The exception is not an LdxError and must come through unchanged. DisplayMDI leaves it to
    // its caller, and QLAClient_Interface::Communicate turns it into the answer "0".
    EXPECT_THROW(pub->DisplayMDI(company), std::runtime_error);
}

TEST_P(StartupDisplay, SessionNumberWritesTheEventLogRow)
{
    startSession();
    // Setting the number is what writes the row, so the session has to be running by then. The
    // program name here is KVN, while a start through the client interface logs LDX.
    pub->setSessionNumber(QStringLiteral("S-4711"));
    const QString events = s->db().tableName(QStringLiteral("LOGS.EVENTS"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT PROGNAME FROM ") + events + QStringLiteral(" WHERE SESSION_NO = 'S-4711'")).toString(),
              QStringLiteral("KVN"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT USER_ID FROM ") + events + QStringLiteral(" WHERE SESSION_NO = 'S-4711'")).toString().trimmed(),
              QStringLiteral("ADM"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT REC_TYPE FROM ") + events + QStringLiteral(" WHERE SESSION_NO = 'S-4711'")).toInt(), 700);
}

using StartupConnectionLost = StartupTest;

TEST_P(StartupConnectionLost, ProviderErrorEndsTheSessionOtherErrorsDoNot)
{
    startSession();
    // The pointer is used again after the session has ended, when the shared pointer is already
    // empty, so the connection object has to outlive the session.
    ado::Connection* cn = modDatabase::GetSharedConnection();
    ASSERT_TRUE(cn);

    // A statement the database rejects is not a lost connection.
    EXPECT_THROW(cn->Execute(QStringLiteral("Select No_Such_Column From Control")), LdxError);
    EXPECT_TRUE(mainWindow());
    EXPECT_TRUE(prompts().isEmpty());

    if (GetParam() == ldxtest::Backend::PostgreSQL) {
        // The server process behind the session's connection is ended for real. Its number is
        // asked for on that connection, but the command is sent over the fixture's own.
        const int pid = modDatabase::DBGetField(QStringLiteral("Select pg_backend_pid() From DUAL"), cn).toInt();
        // A failed conversion gives 0, which must not reach the terminate call.
        ASSERT_GT(pid, 0);
        s->db().exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        // The loss is noticed only by the next statement, which fails for its caller and ends the
        // session as well.
        EXPECT_THROW(modDatabase::DBGetField(QStringLiteral("Select Count(*) From Control"), cn), LdxError);
    } else {
        // SQLite has no server to lose: the provider's error as a lost connection reports it.
        cn->notifyExecuteComplete(-1, ado::Error{LdxError::ProviderError, QStringLiteral("disk I/O error"), QStringLiteral("SQLite"), {}, 0},
                                  QStringLiteral("Select Count(*) From Control"));
    }
    // One message for the whole loss, however many steps of closing follow it.
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts().first(), QStringLiteral("Connection Error. Closing LDX"));
    EXPECT_EQ(answers.asked.front().style, MessageRoutine::OKOnly);
    EXPECT_FALSE(traceLine(QStringLiteral("LDX DB Connection Lost")).isEmpty());
    EXPECT_EQ(mainWindow(), nullptr);
    // The session runs on the fixture's own object here, so its Unload is counted, unlike in the
    // client interface tests.
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(modSession::SessionUserRow(), nullptr);
    // The cache must not keep recordsets that belong to the lost connection.
    EXPECT_FALSE(modGetRS::IsCached(QStringLiteral("Control")));

    // Later failures on the released connection are not reported again.
    cn->notifyExecuteComplete(-1, ado::Error{LdxError::ProviderError, QStringLiteral("gone"), QString(), {}, 0}, QString());
    EXPECT_EQ(prompts().size(), 1);
}

// The aliases share one fixture but count as separate suites, so each needs its own line here or
// its tests do not run.
LDX_INSTANTIATE_ON_BACKENDS(StartupInitialise);
LDX_INSTANTIATE_ON_BACKENDS(StartupUser);
LDX_INSTANTIATE_ON_BACKENDS(StartupFirstUser);
LDX_INSTANTIATE_ON_BACKENDS(StartupDisplay);
LDX_INSTANTIATE_ON_BACKENDS(StartupConnectionLost);

} // namespace
