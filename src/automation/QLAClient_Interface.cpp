/*
 * Drives a program session on behalf of a host object. Initialise keeps the host, creates the
 * clsPublic that opens the connection, and has to come before Communicate, which loads the user
 * and displays the main window. The host and the session user row are state of the process, not of
 * one interface object, so a second object sees a session that is already running. Quit ends the
 * windows, the connection and the user row, but keeps the host.
 */
#include "automation/QLAClient_Interface.h"

#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLogEvents.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/sysinfo/SysInfo.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

namespace QLA_LDX {

namespace {

// Shared ownership keeps the host alive between calls; HostApp hands out only the bare pointer,
// which stays valid until the next Initialise replaces the host.
std::shared_ptr<IQLAHost>& hostApp()
{
    static std::shared_ptr<IQLAHost> host;
    return host;
}

// Gives an empty text when there is no session row or the row is at its end, so callers can
// compare without testing first.
QString sessionField(const char* name)
{
    ado::RecordsetPtr row = modSession::SessionUserRow();
    return row && !row->Eof() && !row->BOF() ? row->Fields(QLatin1String(name)).Value().toString() : QString();
}

} // namespace

IQLAHost* HostApp() { return hostApp().get(); }

QLAClient_Interface::~QLAClient_Interface() = default;

int32_t QLAClient_Interface::ProcessId() const { return int32_t(SysInfo::ProcessId()); }

bool QLAClient_Interface::IsRunning() const
{
    // An open shared connection counts as running even when no window is loaded.
    return !modAppPublic::LoadedWindows().isEmpty() || modDatabase::GetSharedConnection() != nullptr;
}

bool QLAClient_Interface::IsActive() const
{
    // Hidden windows do not count here, although they do for IsRunning.
    for (QWidget* w : modAppPublic::LoadedWindows())
        if (w->isVisible())
            return true;
    return false;
}

void QLAClient_Interface::Quit()
{
    const QList<QWidget*> windows = modAppPublic::LoadedWindows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QPointer<QWidget> w = windows[i];
        if (w)
            modAppPublic::UnloadForm(w);
    }
    // A window that is still loaded has refused to close. Raising before the connection is
    // released leaves that window with a working session.
    if (!modAppPublic::LoadedWindows().isEmpty())
        throw LdxError(LdxError::GeneralError, modAppPublic::ProgramTitle() + QStringLiteral(".QLAClient_Interface.Unload"),
                       modAppPublic::ProgramTitle() + QStringLiteral(" is unable to close at this time."));
    ReleaseSessionConnection();
    // With the row gone, the next Initialise skips its comparison of company and user.
    modSession::SetSessionUserRow(nullptr);
}

QString QLAClient_Interface::TraceFileName(const QString& clientTraceFile)
{
    QString name = clientTraceFile;
    return name.replace(QStringLiteral(".qlaclient"), QStringLiteral(".ldx"), Qt::CaseSensitive);
}

void QLAClient_Interface::Initialise(std::shared_ptr<IQLAHost> QLACApp)
{
    if (QLACApp->HostType() == 0) {
        modAppPublic::ShowMessage(modAppPublic::ProgramTitle() + QStringLiteral(" does not work with this type of database."),
                                  MessageRoutine::Exclamation);
        return;
    }
    // The stored user id is padded to three characters, so the host's id is padded before
    // comparing: "AB" becomes "AB " and matches. If Quit raises, the old host and session stay in
    // place, because the new host is stored only afterwards.
    if (hostApp() && modSession::SessionUserRow()) {
        const bool sameCompany = QLACApp->CompanyNumber() == sessionField("Company");
        const bool sameUser = clsPublic::PadUser(QLACApp->UserId()) == sessionField("QLA_USER_ID");
        if (!sameCompany || !sameUser) {
            Quit();
            modGetRS::ClearRecordsetCache();
        }
    }
    hostApp() = QLACApp;
    modAccountingClient::SetQLACApp(QLACApp->AccountingClient());
    // The new clsPublic registers itself before the old one is destroyed, which is why its
    // destructor checks who is registered.
    m_public = std::make_unique<clsPublic>();
    modTrace::SetTraceFilePath(TraceFileName(QLACApp->QLATraceFileName()));

    const int language = QLACApp->CompanyLanguage();
    // InitialiseLDX takes these texts by reference and pads the user in place, so it gets local
    // copies.
    QString company = QLACApp->CompanyNumber();
    QString user = QLACApp->UserId();
    QString connectString = QLACApp->DBConnectString();
    m_public->InitialiseLDX(language, company, user, connectString);

    modLogEvents::LogEvent(QLACApp->SessionNumber(), QLACApp->UserId(), QStringLiteral("LDX"), 700, QString(),
                           modDatabase::GetSharedConnection(), QStringLiteral("0"), false);
}

QString QLAClient_Interface::Communicate(bool ResponseReqd, QString& Parameters)
{
    IQLAHost* host = HostApp();
    if (!host || !m_public)
        throw LdxError(91, QStringLiteral("QLAClient_Interface.Communicate"),
                       QStringLiteral("Object variable or With block variable not set"));
    // Set on each call: a "7" anywhere in Parameters turns it on, and a call without one turns it
    // off again.
    modGetRS::SetForceSynchronous(Parameters.contains(u'7'));
    QString company = host->CompanyNumber();
    QString user = host->UserId();
    // Outside the try block below, so a missing user or user type reaches the caller as an error
    // and not as "0".
    m_public->InitialiseUser(company, user, Parameters);

    QString answer;
    const QString sessionCompany = sessionField("Company");
    if (sessionCompany != host->CompanyNumber()) {
        // The open session goes on reading its own company's data.
        modGetRS::SetGetRSCompany(sessionCompany);
        clsLanguage* lang = GetSharedLanguage();
        const QString first =
            lang->LGS(QStringLiteral("qla0001"),
                      QStringLiteral("%1 is not available in another Company whilst it remains open in %2."), tsNone,
                      modAppPublic::ProgramTitle(), sessionCompany + u' ' + modSession::SessionCompanyName());
        const QString second = lang->LGS(QStringLiteral("qla0002"),
                                         QStringLiteral("Please close any open windows before switching to a new Company."));
        modAppPublic::ShowMessage(first + QStringLiteral("\r\n\r\n") + second, MessageRoutine::Exclamation);
        answer = QStringLiteral("0");
    } else {
        // Exceptions while displaying the window end here: they are traced and answered with "0".
        try {
            QString displayCompany = host->CompanyNumber();
            m_public->DisplayMDI(displayCompany);
            answer = QStringLiteral("1");
        } catch (const LdxError& e) {
            modTrace::Trace(QStringLiteral("Communicate: ") + e.description());
            answer = QStringLiteral("0");
        } catch (const std::exception& e) {
            modTrace::Trace(QStringLiteral("Communicate: ") + QString::fromLocal8Bit(e.what()));
            answer = QStringLiteral("0");
        }
    }
    if (!ResponseReqd)
        return QString();
    return answer.isEmpty() ? QStringLiteral("0") : answer;
}

} // namespace QLA_LDX
