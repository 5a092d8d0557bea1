/*
 * Runs the program start from the command line to either the main window or the message that ends
 * it. The plain tests cover the connection string, the restart and the usage message; the
 * parameterized ones run modMain::Main with the fixture's database and a fake main window. A start
 * depends on the process's command line and NLS_LANG, so the tests that start the program set both
 * before the call and restore them afterwards.
 */
#include "StartupFixture.h"

#include "automation/modMain.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

using namespace starttest;

namespace {

// A plain alias is placed in the MSDAORA string, even when it is empty, while a string that names
// the SQLOLEDB provider comes back unchanged. Letters, digits and the characters _ . - $ are
// accepted in an alias.
TEST(StartupConnectString, AliasOrSqlServerString)
{
    EXPECT_EQ(modMain::ConnectionStringFromAlias(QStringLiteral("DEMO")), QStringLiteral("Provider=MSDAORA;Data Source=DEMO;"));
    EXPECT_EQ(modMain::ConnectionStringFromAlias(QString()), QStringLiteral("Provider=MSDAORA;Data Source=;"));
    EXPECT_EQ(modMain::ConnectionStringFromAlias(QStringLiteral("Provider=SQLOLEDB;Data_Source=srv;")),
              QStringLiteral("Provider=SQLOLEDB;Data_Source=srv;"));
    EXPECT_EQ(modMain::ConnectionStringFromAlias(QStringLiteral("Live_2.db-$1")),
              QStringLiteral("Provider=MSDAORA;Data Source=Live_2.db-$1;"));
    // What no section of the connections file can name never reaches the connection string.
    for (const char* alias : {"provider=sqloledb;x", "DEMO;User Id=sa", "DEMO;Password=x;", "A B", "[DEMO]", "DEMO\n"})
        EXPECT_THROW(modMain::ConnectionStringFromAlias(QString::fromLatin1(alias)), LdxError) << alias;
}

// Runs with NLS_LANG as given and restores the process's value.
struct NlsLang {
    explicit NlsLang(const char* value)
    {
        if (value)
            qputenv("NLS_LANG", value);
        else
            qunsetenv("NLS_LANG");
    }
    ~NlsLang()
    {
        // A null array means the variable was not set before, so it is removed again instead of
        // being left behind with an empty value.
        if (saved.isNull())
            qunsetenv("NLS_LANG");
        else
            qputenv("NLS_LANG", saved);
    }
    // The initializer runs before the constructor's body, although the member is declared last, so
    // it reads the old value before the body changes the variable.
    QByteArray saved = qgetenv("NLS_LANG");
};

TEST(StartupRestart, WithoutNlsLangTheProgramRestartsOnceWithNoupdate)
{
    // The restart is tested in this run mode only; in another one the expectations below would say
    // nothing, so the test stops here.
    ASSERT_EQ(modAppPublic::GetRunMode(), 1);
    ldxtest::ScriptedAnswerer answers;
    std::vector<QStringList> started;
    // Stands in for launching a process: it records the arguments and returns 7, which must come
    // back from RestartExitCode. It refers to the local vector, so it is taken out again before
    // the test ends.
    modMain::SetProcessStarter([&](const QString&, const QStringList& args) {
        started.push_back(args);
        return 7;
    });
    // /noupdate is added at the end unless the line already has it in some letter case: the first
    // case grows from four arguments to five, the second keeps its three with /NoUpdate as
    // written.
    const struct {
        const char* commandLine;
        QStringList arguments;
        size_t messages; // of the second start, which has no alias
    } cases[] = {
        {"/Company 001 /User ADM", {"/Company", "001", "/User", "ADM", "/noupdate"}, 1},
        {"/Company 001 /NoUpdate", {"/Company", "001", "/NoUpdate"}, 1},
    };
    for (const auto& c : cases) {
        // Created anew in each pass, because StartProgram sets the variable itself and the second
        // pass would otherwise find it set and not restart.
        NlsLang unset(nullptr);
        modAppPublic::SetCommandLine(QLatin1String(c.commandLine));
        started.clear();
        EXPECT_EQ(modMain::StartProgram(), modMain::StartResult::Restarted);
        EXPECT_EQ(modMain::RestartExitCode(), 7) << "the new process's exit code";
        // Stops the test if nothing was started, since the next line reads the first entry.
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], c.arguments);
        EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray("ENGLISH_UNITED KINGDOM.US7ASCII"));

        // The restarted program inherits the variable: no second restart.
        started.clear();
        // Drops what the first start may have asked, so that the count below belongs to the second
        // start alone.
        answers.asked.clear();
        EXPECT_EQ(modMain::StartProgram(), modMain::StartResult::Failed) << "no alias, no session";
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(answers.asked.size(), c.messages) << "the connection's message for the empty alias, or the usage";
    }
    modAppPublic::ResetCommandLine();
    modMain::SetProcessStarter({});
    modSession::ClearSession();
}

// A command line without a company or a user starts nothing: a box says how
// the program is started, and no connection is opened.
TEST(StartupUsage, WithoutCompanyOrUserTheUsageIsShown)
{
    // With the variable set, the start does not end in a restart and gets as far as checking the
    // options.
    NlsLang set("ENGLISH_UNITED KINGDOM.US7ASCII");
    // The third line has /User_Type but no /User, so it also shows that the longer name is not
    // taken for the user.
    for (const char* line : {"", "/OracleAlias DEMO /User ADM", "/OracleAlias DEMO /Company 001 /User_Type XU"}) {
        ldxtest::ScriptedAnswerer answers;
        modAppPublic::SetCommandLine(QLatin1String(line));
        EXPECT_EQ(modMain::StartProgram(), modMain::StartResult::Failed) << line;
        ASSERT_EQ(answers.asked.size(), 1u) << line;
        EXPECT_TRUE(answers.asked[0].prompt.contains(QStringLiteral("/OracleAlias ALIAS /Company 001 /User ADM")))
            << answers.asked[0].prompt.toStdString();
        EXPECT_TRUE(modDatabase::GetSharedConnection() == nullptr
                    || modDatabase::GetSharedConnection()->State() != ado::adStateOpen)
            << line;
    }
    modAppPublic::ResetCommandLine();
}

using StartupStandAlone = StartupTest;

// A complete command line leads to a visible main window and a session whose user and user type
// rows both have the id 2 for KMA and XR. NLS_LANG holds a value other than the one a restart
// would set, so an overwrite would be noticed.
TEST_P(StartupStandAlone, CommandLineStartShowsTheMainWindow)
{
    NlsLang set("GERMAN_GERMANY.WE8ISO8859P1");
    modAppPublic::SetCommandLine(QStringLiteral("/OracleAlias TESTDB /Language 0 /Company 001 /User KMA /User_Type XR"));
    EXPECT_EQ(modMain::Main(), modMain::StartResult::Started) << prompts().join(u'|').toStdString();
    // The window is used through its pointer on the next line, so a missing one has to end the
    // test here.
    ASSERT_TRUE(mainWindow());
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(modSession::SessionUserTypeRow()->Fields(QStringLiteral("User_Type_Id")).Value().toInt(), 2);
    EXPECT_EQ(modSession::SessionUserRow()->Fields(QStringLiteral("User_Id")).Value().toInt(), 2);
    EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray("GERMAN_GERMANY.WE8ISO8859P1")) << "a set variable is kept";
    modAppPublic::ResetCommandLine();
}

// The failed start must leave nothing behind: no main window, no session row, no open connection
// and no new row for ZZZ in the users table.
TEST_P(StartupStandAlone, UnknownUserGetsNoSession)
{
    NlsLang set("ENGLISH_UNITED KINGDOM.US7ASCII");
    modAppPublic::SetCommandLine(QStringLiteral("/OracleAlias TESTDB /Company 001 /User ZZZ /User_Type XU"));
    EXPECT_EQ(modMain::Main(), modMain::StartResult::Failed);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The QLA User Details were not found.")});
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(modSession::SessionUserRow(), nullptr);
    EXPECT_TRUE(modDatabase::GetSharedConnection() == nullptr || modDatabase::GetSharedConnection()->State() != ado::adStateOpen);
    const QString users = s->db().tableName(QStringLiteral("KVN.Users"));
    EXPECT_EQ(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + users + QStringLiteral(" WHERE QLA_USER_ID = 'ZZZ'")).toInt(), 0);
    modAppPublic::ResetCommandLine();
}

// A company the database does not know is named as such; a known company
// without accounting users still says that its users were not found.
TEST_P(StartupStandAlone, UnknownCompanyIsToldItHasNoControlParameters)
{
    NlsLang set("ENGLISH_UNITED KINGDOM.US7ASCII");
    const QString noCompany = QStringLiteral("QLA-LDX Control Parameters have not been defined for this Company.");
    // The quote in 0'1 would end an SQL text literal early if it were put into a statement as it
    // stands; the company must simply count as unknown, like 999.
    for (const char* company : {"999", "0'1"}) {
        modAppPublic::SetCommandLine(
            QStringLiteral("/OracleAlias TESTDB /Company %1 /User ADM /User_Type XU").arg(QLatin1String(company)));
        EXPECT_EQ(modMain::Main(), modMain::StartResult::Failed) << company;
        EXPECT_EQ(prompts(), QStringList{noCompany}) << company;
        EXPECT_EQ(mainWindow(), nullptr);
        // The prompts are compared with a list of one entry, so those of this pass must not carry
        // over into the next start.
        answers.asked.clear();
    }
    // Company 001 stays known after these rows are gone, so the start gets past the control
    // parameters and fails at the user instead.
    s->db().exec(QStringLiteral("DELETE FROM ") + s->db().tableName(QStringLiteral("VOLMAR.KRTPAR"))
                 + QStringLiteral(" WHERE PAR_DBKEY LIKE '0001T4%'"));
    modAppPublic::SetCommandLine(QStringLiteral("/OracleAlias TESTDB /Company 001 /User ADM /User_Type XU"));
    EXPECT_EQ(modMain::Main(), modMain::StartResult::Failed);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The QLA User Details were not found.")});
    modAppPublic::ResetCommandLine();
}

// A main window whose load fails: the error is shown and the start ends
// without a session instead of leaving the program through the exception.
TEST_P(StartupStandAlone, MainWindowLoadErrorEndsTheStartWithItsMessage)
{
    NlsLang set("ENGLISH_UNITED KINGDOM.US7ASCII");
    FakeMainWindow::failLoad = true;
    modAppPublic::SetCommandLine(QStringLiteral("/OracleAlias TESTDB /Company 001 /User ADM /User_Type XU"));
    // Starts with the value that the test does not expect, so an exception that leaves result
    // unassigned also fails the check after the call.
    modMain::StartResult result = modMain::StartResult::Started;
    EXPECT_NO_THROW(result = modMain::Main());
    EXPECT_EQ(result, modMain::StartResult::Failed);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("load failed")});
    EXPECT_EQ(mainWindow(), nullptr);
    QWidget* splash = nullptr;
    // The login window has to be gone too, not only the main window.
    EXPECT_FALSE(modAppPublic::FindLoadedForm(QStringLiteral("frmLogin"), splash));
    EXPECT_TRUE(modDatabase::GetSharedConnection() == nullptr || modDatabase::GetSharedConnection()->State() != ado::adStateOpen);
    modAppPublic::ResetCommandLine();
}

// The semicolon and the equals sign are not allowed in an alias. The error reaches the user as a
// single message that quotes the refused text, and Main returns Failed.
TEST_P(StartupStandAlone, AnAliasWithCharactersNoAliasHasIsRefused)
{
    NlsLang set("ENGLISH_UNITED KINGDOM.US7ASCII");
    modAppPublic::SetCommandLine(QStringLiteral("/OracleAlias TESTDB;Options=x /Company 001 /User ADM /User_Type XU"));
    EXPECT_EQ(modMain::Main(), modMain::StartResult::Failed);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("TESTDB;Options=x"))) << prompts()[0].toStdString();
    EXPECT_EQ(mainWindow(), nullptr);
    modAppPublic::ResetCommandLine();
}

// Tests written with TEST_P run only when their suite is instantiated, and the name given here
// must be the one they use.
LDX_INSTANTIATE_ON_BACKENDS(StartupStandAlone);

} // namespace
