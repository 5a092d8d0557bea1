/*
 * Drives the client-facing interface the way an accounting client does: a fake host supplies
 * company, user, language and connection, Initialise starts the session, Communicate opens the
 * main window, and Quit ends it. The tests check the answers given to the client as well as the
 * process-wide state behind them, such as the shared connection, the recordset cache and the
 * session rows. Changing a field of the host between two calls plays a client that has switched
 * company or user. The session tests run on the fixture's database, once for each backend.
 */
#include "StartupFixture.h"

#include "automation/QLAClient_Interface.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLogEvents.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QPointer>

using namespace starttest;
using QLA_LDX::QLAClient_Interface;

namespace {

// The accounting client's host object.
struct FakeHost : QLA_LDX::IQLAHost {
    // The methods return the current field values, so a test can change a field after Initialise
    // and the next call that asks the host gets the new value.
    int hostType = 1;
    QString company = QStringLiteral("001");
    int language = 0;
    QString user = QStringLiteral("ADM");
    QString traceFile;
    QString connect = coretest::CoreDatabase::connectionString();
    // The events helper looks for this number in its WHERE clause; change both together.
    QString session = QStringLiteral("77001");
    int HostType() override { return hostType; }
    QString CompanyNumber() override { return company; }
    int CompanyLanguage() override { return language; }
    QString UserId() override { return user; }
    QString QLATraceFileName() override { return traceFile; }
    QString DBConnectString() override { return connect; }
    QString SessionNumber() override { return session; }
};

// The replacement is case-sensitive and takes every occurrence: "a.qlaclient.b.qlaclient" becomes
// "a.ldx.b.ldx", while an upper-case extension, another extension and an empty name stay as they
// are.
TEST(ClientTraceFile, ClientExtensionBecomesTheProgramsOwn)
{
    const struct {
        const char* client;
        const char* program;
    } cases[] = {
        {"/var/log/qla/session.qlaclient", "/var/log/qla/session.ldx"},
        {"/var/log/qla/session.log", "/var/log/qla/session.log"},
        {"/var/log/qla/SESSION.QLACLIENT", "/var/log/qla/SESSION.QLACLIENT"},
        {"/tmp/a.qlaclient.b.qlaclient", "/tmp/a.ldx.b.ldx"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QLAClient_Interface::TraceFileName(QLatin1String(c.client)), QLatin1String(c.program)) << c.client;
}

// Adds a fake host and the interface under test to the start-up fixture. The client is built with
// the test object, before SetUp has made a database, so its constructor must not need one.
class ClientSession : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        host = std::make_shared<FakeHost>();
        // The name has the client's extension, so the program has to write to client.ldx beside
        // it, which is the file clientTrace reads.
        host->traceFile = s->db().workFolder() + QStringLiteral("/trace/client.qlaclient");
    }
    void TearDown() override
    {
        // The client goes first, while the windows, the session and the database it works on still
        // exist.
        client.reset();
        StartupTest::TearDown();
    }
    // Gives the lines of the derived trace file, split at CR LF with empty lines dropped. A file
    // that cannot be opened gives an empty list, so a missing trace shows up as a missing line.
    QStringList clientTrace() const
    {
        QFile f(s->db().workFolder() + QStringLiteral("/trace/client.ldx"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Reads one column of the event row of this host's session. The column name goes into the
    // statement as it is, so pass literals only; trimming keeps padded columns comparable.
    QString events(const QString& column) const
    {
        return s->db()
            .scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + s->db().tableName(QStringLiteral("LOGS.EVENTS"))
                    + QStringLiteral(" WHERE SESSION_NO = '77001'"))
            .toString()
            .trimmed();
    }
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<QLAClient_Interface> client = std::make_unique<QLAClient_Interface>();
};

TEST_P(ClientSession, InitialiseStartsTheSessionAndLogsIt)
{
    client->Initialise(host);
    EXPECT_EQ(QLA_LDX::HostApp(), host.get());
    EXPECT_EQ(modTrace::GetTraceFilePath(), s->db().workFolder() + QStringLiteral("/trace/client.ldx"));
    ASSERT_TRUE(modDatabase::GetSharedConnection());
    // The session must open a connection of its own; the fixture's connection was the shared one
    // before Initialise.
    EXPECT_NE(modDatabase::GetSharedConnection(), &s->cn());
    bool banner = false;
    // The banner may stand on any line, so the results are joined with "or" over the whole file.
    for (const QString& line : clientTrace())
        banner = banner || line.contains(QStringLiteral("===== QLA-LDX Version "));
    EXPECT_TRUE(banner) << "the program writes into the derived trace file";
    EXPECT_EQ(events(QStringLiteral("PROGNAME")), QStringLiteral("LDX"));
    EXPECT_EQ(events(QStringLiteral("USER_ID")), QStringLiteral("ADM"));
    EXPECT_EQ(events(QStringLiteral("REC_TYPE")), QStringLiteral("700"));
    EXPECT_EQ(events(QStringLiteral("START_END")), QStringLiteral("0"));
    EXPECT_EQ(events(QStringLiteral("DATA")), modLogEvents::GetVersionText());
    EXPECT_TRUE(client->IsRunning());
    EXPECT_TRUE(client->IsActive()) << "the splash window is shown";
    EXPECT_GT(client->ProcessId(), 0);
}

// A host type of 0 must stop Initialise before it changes anything: the host is not taken over and
// the shared connection is still the fixture's.
TEST_P(ClientSession, UnsupportedHostTypeOnlyShowsTheMessage)
{
    host->hostType = 0;
    client->Initialise(host);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts().first(), QStringLiteral("QLA-LDX does not work with this type of database."));
    EXPECT_EQ(answers.asked.front().style, MessageRoutine::Exclamation);
    EXPECT_EQ(QLA_LDX::HostApp() == host.get(), false);
    EXPECT_EQ(modDatabase::GetSharedConnection(), &s->cn()) << "no connection of its own";
}

// The cases run in one session, so each also shows that the last one's settings are replaced: "7U"
// switches the flag on and "XR" switches it off again. A 7 counts in either position, while the
// user type comes from the second character alone, so "7U" gives type 1 and "X7" asks for type 7.
TEST_P(ClientSession, CommunicateAnswersAndSetsTheSynchronousFlag)
{
    client->Initialise(host);
    const struct {
        const char* params;
        bool response;
        const char* answer;
        bool synchronous;
        int userType;
    } cases[] = {
        {"", true, "1", false, 3},
        {"7U", true, "1", true, 1},
        {"XR", false, "", false, 2},
        {"X7", true, nullptr, true, 7}, // no User_Types row 7
    };
    for (const auto& c : cases) {
        QString params = QLatin1String(c.params);
        // A null answer marks the case that must throw. The flag is still compared after the
        // catch, because it is set even when the user type is not found.
        if (!c.answer) {
            try {
                client->Communicate(c.response, params);
                ADD_FAILURE() << "no error for " << c.params;
            } catch (const LdxError& e) {
                EXPECT_EQ(e.description(), QStringLiteral("The QLA-LDX User Type was not found."));
            }
        } else {
            // Without a requested response the answer is empty, though the work is done all the
            // same.
            EXPECT_EQ(client->Communicate(c.response, params), QLatin1String(c.answer)) << c.params;
            EXPECT_EQ(modSession::SessionUserTypeRow()->Fields(QStringLiteral("User_Type_Id")).Value().toInt(), c.userType);
            ASSERT_TRUE(mainWindow());
            EXPECT_TRUE(mainWindow()->isVisible());
        }
        EXPECT_EQ(modGetRS::ForceSynchronous(), c.synchronous) << c.params;
    }
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
}

TEST_P(ClientSession, CommunicateForAnotherCompanyIsRefused)
{
    client->Initialise(host);
    QString params;
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    // Only the host's company changes; the session stays open in 001, and the message names that
    // company, not the requested one. The name in it is the one FakeMainWindow::Load has set.
    host->company = QStringLiteral("002");
    EXPECT_EQ(client->Communicate(true, params), QStringLiteral("0"));
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts().first(), QStringLiteral("QLA-LDX is not available in another Company whilst it remains open in 001 Demo GmbH."
                                                "\r\n\r\nPlease close any open windows before switching to a new Company."));
    EXPECT_EQ(client->Communicate(false, params), QString()) << "no answer without a response";
}

// The refused company does not become the cache's company: the open session
// keeps reading its own company's rows.
TEST_P(ClientSession, RefusedCompanyLeavesTheCacheOnTheSessionCompany)
{
    client->Initialise(host);
    QString params;
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    host->company = QStringLiteral("002");
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("0"));
    EXPECT_EQ(modGetRS::GetRSCompany(), QStringLiteral("001"));
    EXPECT_EQ(modSession::SessionCompany(), QStringLiteral("001"));
    // Buyers must not be cached yet, otherwise GetRS would hand back rows read before the refusal
    // and the test would prove nothing.
    ASSERT_FALSE(modGetRS::IsCached(QStringLiteral("Buyers")));
    auto buyers = modGetRS::GetRS(QStringLiteral("Buyers"));
    ASSERT_TRUE(buyers);
    // With no rows the loop below would pass without checking any.
    EXPECT_GT(buyers->RecordCount(), 0);
    for (buyers->MoveFirst(); !buyers->Eof(); buyers->MoveNext())
        EXPECT_EQ(buyers->Fields(QStringLiteral("Company")).Value().toString(), QStringLiteral("001"));
}

// A failed load and a missing control row are answered differently: the first gives "0" without a
// message, the second gives "1" with a message and no main window. The single prompt at the end
// covers both halves.
TEST_P(ClientSession, CommunicateAnswersZeroOnALoadErrorAndOneWithoutControlRow)
{
    client->Initialise(host);
    QString params;
    FakeMainWindow::failLoad = true;
    EXPECT_EQ(client->Communicate(true, params), QStringLiteral("0")) << "a load error answers 0";
    FakeMainWindow::failLoad = false;

    s->db().exec(QStringLiteral("DELETE FROM ") + s->db().tableName(QStringLiteral("KVN.Control")) + QStringLiteral(" WHERE Company = '001'"));
    // The control row may still be in the cache, so it is cleared to make the next call see the
    // deletion.
    modGetRS::ClearRecordsetCache();
    EXPECT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    EXPECT_EQ(mainWindow(), nullptr);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts().first(), QStringLiteral("QLA-LDX Control Parameters have not been defined for this Company."));
}

TEST_P(ClientSession, QuitClosesEverythingUnlessAWindowRefuses)
{
    client->Initialise(host);
    QString params;
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    FakeMainWindow* main = mainWindow();
    ASSERT_TRUE(main);

    // The fake window now ignores its close event, so none of its unload steps run and the session
    // has to survive the failed Quit intact.
    main->refuseClose = true;
    try {
        client->Quit();
        ADD_FAILURE() << "Quit closed a refusing window";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), LdxError::GeneralError);
        EXPECT_EQ(e.source(), QStringLiteral("QLA-LDX.QLAClient_Interface.Unload"));
        EXPECT_EQ(e.description(), QStringLiteral("QLA-LDX is unable to close at this time."));
    }
    EXPECT_TRUE(client->IsRunning());
    ASSERT_TRUE(modDatabase::GetSharedConnection());
    EXPECT_EQ(modDatabase::GetSharedConnection()->State(), ado::adStateOpen) << "the connection stays open";

    main->refuseClose = false;
    client->Quit();
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(modDatabase::GetSharedConnection(), nullptr);
    EXPECT_EQ(modSession::SessionUserRow(), nullptr);
    // The counter hangs on the fixture's session object, while the client works with one of its
    // own, so it stays at zero although the session has ended.
    EXPECT_EQ(unloads, 0) << "the client's own session object raised it";
    EXPECT_FALSE(client->IsRunning());
    EXPECT_FALSE(client->IsActive());
}

TEST_P(ClientSession, SecondInitialiseClosesOnlyForAnotherUser)
{
    client->Initialise(host);
    QString params = QStringLiteral("XU");
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    // The QPointer turns null when the window is deleted, which tells a window that was kept from
    // one that was closed and replaced.
    QPointer<QWidget> main = mainWindow();
    ASSERT_TRUE(main);

    client->Initialise(host);
    EXPECT_TRUE(main) << "same company and user: nothing closed";
    // The kept main window and the new splash window make two.
    EXPECT_TRUE(modAppPublic::LoadedWindows().size() >= 2) << "the splash window again";
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    EXPECT_EQ(mainWindow(), main.data());
    // The second Initialise opens a new connection, so a recordset still tied to the old one would
    // read through a connection the session has given up.
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"))->ActiveConnection(), modDatabase::GetSharedConnection())
        << "the cache reads on the new connection";

    host->user = QStringLiteral("KMA");
    client->Initialise(host);
    EXPECT_FALSE(main) << "another user: every window closed first";
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    EXPECT_EQ(modSession::SessionUserRow()->Fields(QStringLiteral("QLA_USER_ID")).Value().toString().trimmed(), QStringLiteral("KMA"));
}

TEST_P(ClientSession, IsActiveOnlyWhileAWindowIsVisible)
{
    client->Initialise(host);
    QString params;
    ASSERT_EQ(client->Communicate(true, params), QStringLiteral("1"));
    EXPECT_TRUE(client->IsActive());
    // A hidden window still counts as loaded: the program is running but no longer active.
    mainWindow()->hide();
    EXPECT_FALSE(client->IsActive());
    EXPECT_TRUE(client->IsRunning());

    // The user closes the main window: the session and the window are gone.
    QPointer<QWidget> main = mainWindow();
    ASSERT_TRUE(main->close());
    // Deferred deletes wait for event processing, and no event loop runs here, so they are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main);
    EXPECT_EQ(unloads, 0) << "the client's session object raised Unload, not the fixture's";
    EXPECT_FALSE(client->IsRunning());
}

// A TEST_P suite runs only once it is instantiated.
LDX_INSTANTIATE_ON_BACKENDS(ClientSession);

} // namespace
