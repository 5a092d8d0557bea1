/*
 * Carries the program from its start to a visible main window. Main returns at once for an
 * automation client and otherwise runs StartProgram under the busy pointer. StartProgram may first
 * run the program again with NLS_LANG set; the child's exit code is then kept for RestartExitCode.
 * Otherwise it checks the command line, builds the connection string and takes one session object
 * through InitialiseLDX, InitialiseUser and DisplayMDI, in that order. The object stays in a
 * function static, so the session outlives StartProgram.
 */
#include "automation/modMain.h"

#include "automation/clsPublic.h"

#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

namespace modMain {

namespace {

const QString kNlsLang = QStringLiteral("NLS_LANG");
const QString kNlsValue = QStringLiteral("ENGLISH_UNITED KINGDOM.US7ASCII");

ProcessStarter& starter()
{
    static ProcessStarter s;
    return s;
}

int g_restartExitCode = 0;

// Runs a replacement set by SetProcessStarter if there is one. Otherwise it waits without a time
// limit (-1) and passes the child's own exit code on; a child that cannot start, or that crashes,
// counts as 1.
int startProcess(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return 1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}

// The stand-alone session's automation object.
std::unique_ptr<QLA_LDX::clsPublic>& standAlonePublic()
{
    static std::unique_ptr<QLA_LDX::clsPublic> p;
    return p;
}

void setPointer(int state)
{
    // The pointer is already set before a session exists, when there may be no shared helper
    // object; a private one then does the work.
    if (::clsPublic* helpers = GetSharedPublic()) {
        helpers->SetMousePointer(state);
        return;
    }
    static ::clsPublic own;
    own.SetMousePointer(state);
}

} // namespace

void SetProcessStarter(ProcessStarter s) { starter() = std::move(s); }

int RestartExitCode() { return g_restartExitCode; }

QString ConnectionStringFromAlias(const QString& alias)
{
    // A text naming the SQLOLEDB provider (letter case counts) is taken as a finished connection
    // string. Other values are plain aliases: ORCL gives "Provider=MSDAORA;Data Source=ORCL;". An
    // empty alias is not refused and leaves the data source empty.
    if (alias.contains(QStringLiteral("Provider=SQLOLEDB")))
        return alias;
    // Characters no alias of the connections file has could add properties.
    if (!alias.isEmpty() && !ado::ConnectionsFile::isNameableAlias(alias))
        throw LdxError(LdxError::GeneralError, QStringLiteral("modMain"),
                       QStringLiteral("The database alias \"%1\" is refused: an alias has letters, digits, \"_\", \"-\", \".\" and \"$\" only.")
                           .arg(alias));
    return QStringLiteral("Provider=MSDAORA;Data Source=") + alias + u';';
}

QString UsageText()
{
    return QStringLiteral("QLA_LDX starts a session with:\n\n/OracleAlias ALIAS /Company 001 /User ADM [/User_Type XU] [/Language 0]\n\n"
           "ALIAS names a database of the connections file; /Language 1 shows the German texts.");
}

QString RestartCommandLine(const QString& commandLine)
{
    if (commandLine.contains(QStringLiteral("/noupdate"), Qt::CaseInsensitive))
        return commandLine;
    return commandLine + QStringLiteral(" /noupdate");
}

StartResult Main(bool automationServer)
{
    if (automationServer)
        return StartResult::Driven;
    setPointer(mpArrowHourglass);
    StartResult result = StartResult::Started;
    try {
        result = StartProgram();
    } catch (...) {
        setPointer(mpNormal);
        throw;
    }
    setPointer(mpNormal);
    return result;
}

StartResult StartProgram()
{
    const int runMode = modAppPublic::GetRunMode();
    if (runMode == 1) {
        if (modAppPublic::GetEnvironmentValue(kNlsLang).isEmpty()) {
            // Must come before startProcess: the child inherits this process's environment, and a
            // child that finds NLS_LANG filled skips this branch instead of restarting once more.
            modAppPublic::SetEnvironmentValue(kNlsLang, kNlsValue);
            const QString line = RestartCommandLine(modAppPublic::CommandLine());
            g_restartExitCode = startProcess(QCoreApplication::applicationFilePath(), QProcess::splitCommand(line));
            return StartResult::Restarted;
        }
    } else if (runMode == 2) {
        // In this mode the value replaces one that is already set, and the start goes on in the
        // same process.
        modAppPublic::SetEnvironmentValue(kNlsLang, kNlsValue);
    }

    // Without a company or a user the session start does nothing: say how the
    // program is started instead of ending unseen.
    if (modAppPublic::GetCommandLineArg(QStringLiteral("/Company")).isEmpty()
        || modAppPublic::GetCommandLineArg(QStringLiteral("/User")).isEmpty()) {
        modAppPublic::ShowMessage(UsageText(), MessageRoutine::Information);
        return StartResult::Failed;
    }

    // A refused alias starts no session.
    QString connectString;
    try {
        connectString = ConnectionStringFromAlias(modAppPublic::GetCommandLineArg(QStringLiteral("/OracleAlias")));
    } catch (const LdxError& e) {
        modAppPublic::ShowMessage(e.description(), MessageRoutine::Exclamation);
        return StartResult::Failed;
    }
    standAlonePublic() = std::make_unique<QLA_LDX::clsPublic>();
    QLA_LDX::clsPublic& session = *standAlonePublic();
    session.setRequireListedUser(true);

    using modAppPublic::GetCommandLineArg;

    QString company = GetCommandLineArg(QStringLiteral("/Company"));
    QString user = GetCommandLineArg(QStringLiteral("/User"));
    // A language that is no number becomes 0 through toInt, which is English.
    session.InitialiseLDX(GetCommandLineArg(QStringLiteral("/Language"), QStringLiteral("0")).toInt(), company, user,
                          connectString);
    // InitialiseLDX reports its own failures and does not raise, so the shared connection is the
    // sign of success; no second message is shown here.
    if (!modDatabase::GetSharedConnection())
        return StartResult::Failed;

    try {
        // The session's steps take company and user by reference and may change them (a short user
        // comes back padded), so each step starts again from the command line's values.
        company = GetCommandLineArg(QStringLiteral("/Company"));
        user = GetCommandLineArg(QStringLiteral("/User"));
        session.InitialiseUser(company, user, GetCommandLineArg(QStringLiteral("/User_Type"), QStringLiteral("3")));

        company = GetCommandLineArg(QStringLiteral("/Company"));
        session.DisplayMDI(company);
    } catch (const LdxError& e) {
        modAppPublic::ShowMessage(e.description(), MessageRoutine::Exclamation);
        session.AbandonStart();
        return StartResult::Failed;
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(QString::fromLocal8Bit(e.what()), MessageRoutine::Exclamation);
        session.AbandonStart();
        return StartResult::Failed;
    }
    QWidget* main = nullptr;
    // DisplayMDI returns no result; the start counts as done only if the main window can be seen.
    return modAppPublic::FindVisibleForm(QStringLiteral("frmMDI"), main) ? StartResult::Started : StartResult::Failed;
}

} // namespace modMain
