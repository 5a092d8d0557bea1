/*
 * Builds, shows and ends the program's session. InitialiseLDX opens the connection and creates the
 * main window object, InitialiseUser sets the session's user and type rows, and DisplayMDI fills
 * the cache and shows the window; they depend on each other in that order. One static Session owns
 * the connection and tracks the main window and splash, while other units reach the connection
 * through the shared pointer in modDatabase. Whoever replaces or closes the connection must
 * therefore drop the cached reads and that pointer as well.
 */
#include "automation/clsPublic.h"

#include "automation/StartupHost.h"
#include "automation/clsLDXUser.h"

#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modLDXUsers.h"
#include "core/modGetRS.h"
#include "core/modLogEvents.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/sysinfo/SysInfo.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QLocale>
#include <QPointer>
#include <QTime>
#include <QTranslator>

#include <memory>

namespace QLA_LDX {

namespace {

const QString& title()
{
    static const QString t = modAppPublic::ProgramTitle();
    return t;
}

// The control library's global objects, created on first use.
struct ControlObjects {
    std::unique_ptr<clsCharTranslation> charTranslation;
    std::unique_ptr<::clsPublic> publicHelpers;
};
ControlObjects& controls()
{
    static ControlObjects c;
    return c;
}
clsCharTranslation* charTranslation()
{
    // The result is read back from the shared getter and not from the new pointer, so this relies
    // on the constructor registering the object there. The same holds for publicHelpers.
    if (!GetSharedCharTranslation())
        controls().charTranslation = std::make_unique<clsCharTranslation>();
    return GetSharedCharTranslation();
}
::clsPublic* publicHelpers()
{
    if (!GetSharedPublic())
        controls().publicHelpers = std::make_unique<::clsPublic>();
    return GetSharedPublic();
}
void shareConnection(ado::Connection* cn) { modDatabase::SetSharedConnection(cn); }

// The session connection and the main window object.
struct Session {
    // The only owner of the connection; the pointer shared through modDatabase must be withdrawn
    // before this one is reset.
    std::unique_ptr<ado::Connection> connection;
    MainWindowHost::IMainWindow* mainWindow = nullptr;
    // Turns null when Qt destroys the widget, and so tells whether the bare mainWindow pointer may
    // still be used.
    QPointer<QWidget> mainWidget;
    QPointer<QWidget> splash;
};
Session& session()
{
    static Session s;
    return s;
}

// The recordsets read on the session connection (the cache, its background
// loads, the letterheads).
void dropCachedReads()
{
    // Has to run while the connection still exists, since background loads may be reading through
    // it.
    modGetRS::ClearRecordsetCache();
    StartupHost::ReleaseLetterheads();
}

void processPendingEvents() { QCoreApplication::processEvents(); }

void unloadSplash()
{
    // Does nothing without a splash, so each way out of the start can call it.
    if (QWidget* splash = session().splash.data())
        modAppPublic::UnloadForm(splash);
    session().splash.clear();
}

// major.minor.revision without leading zeros.
QString versionNumbers() { return modLogEvents::GetVersionText().section(u' ', -1); }

QString languageFile()
{
    // A Language.csv beside the program takes precedence over the default file.
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Language.csv"));
    return QFileInfo::exists(besideProgram) ? besideProgram : DefaultLanguageFile();
}


// The toolkit's own texts (the standard buttons of the message boxes, the
// print dialog) in the session language, where the system has them.
void useToolkitTexts(int language)
{
    // Remembers the installed translator between calls. It is removed before the language is
    // tested, so a change from German to another language brings back the built-in texts.
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language != langGerman || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        // Ownership passes to the static pointer only after a successful load; otherwise the
        // unique_ptr deletes the translator.
        installed = translator.release();
    }
}

// The start's message for a company without control parameters.
QString noSuchCompany() { return title() + QStringLiteral(" Control Parameters have not been defined for this Company."); }

[[noreturn]] void raiseGeneral(const QString& description)
{
    throw LdxError(LdxError::GeneralError, QString(), description);
}

bool mainWindowLoaded(QWidget*& window) { return modAppPublic::FindLoadedForm(QStringLiteral("frmMDI"), window); }

MainWindowHost::IMainWindow* mainWindowObject()
{
    Session& s = session();
    // Both must be set: the interface pointer alone could outlive its widget. If either is missing
    // a new window object is created, and the caller never gets null, because a failed creation
    // raises.
    if (s.mainWindow && s.mainWidget)
        return s.mainWindow;
    s.mainWindow = MainWindowHost::Create();
    if (!s.mainWindow)
        raiseGeneral(QStringLiteral("The main window is not available."));
    s.mainWidget = s.mainWindow->widget();
    return s.mainWindow;
}

} // namespace

clsPublic::clsPublic() { modSession::SetSessionPublic(this); }

clsPublic::~clsPublic()
{
    // A successor may already have registered itself, and its registration must not be wiped out.
    if (modSession::SessionPublic() == this)
        modSession::SetSessionPublic(nullptr);
}

bool clsPublic::IsRunning() const { return !modAppPublic::LoadedWindows().isEmpty(); }

void clsPublic::ShowKVN()
{
    // The main window is tried first and the login window only if that one is not visible; window
    // ends up at whichever was found.
    QWidget* window = nullptr;
    if (modAppPublic::FindVisibleForm(QStringLiteral("frmMDI"), window)
        || modAppPublic::FindVisibleForm(QStringLiteral("frmLogin"), window)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

int32_t clsPublic::ProcessId() const { return int32_t(SysInfo::ProcessId()); }

// "AB" becomes "AB " and an empty id becomes three blanks; ids of three or more characters are
// left as they are.
QString clsPublic::PadUser(const QString& user) { return user.size() < 3 ? user.leftJustified(3, u' ') : user; }

int16_t clsPublic::UserTypeFromParams(const QString& Params)
{
    if (Params.size() < 2)
        return 3;
    // Only the second character counts: "X5" gives 5, "XR" gives 2 and "XU" gives 1. A shorter
    // text, a lower-case letter or any other character gives 3.
    const QChar code = Params.at(1);
    if (code >= u'0' && code <= u'9')
        return int16_t(code.unicode() - u'0');
    if (code == u'R')
        return 2;
    if (code == u'U')
        return 1;
    return 3;
}

void clsPublic::InitialiseLDX(int Language, QString& Company, QString& QLAUser, QString& ConnectString)
{
    // An incomplete set of values returns silently, before the user is padded or anything is
    // opened.
    if (QLAUser.isEmpty() || Company.isEmpty() || ConnectString.isEmpty())
        return;
    try {
        QLAUser = PadUser(QLAUser);
        charTranslation()->CharTranslateStr(QString());
        // Only 0 and 1 are accepted; -1 or 2, for example, becomes 0.
        if (Language < 0 || Language > 1)
            Language = 0;
        GetSharedLanguage()->LanguageInitialise(Language, languageFile());
        useToolkitTexts(Language);

        // A splash still open from an earlier start is used again.
        if (!session().splash)
            session().splash = StartupHost::CreateSplash();
        if (QWidget* splash = session().splash.data()) {
            splash->show();
            // Lets the splash paint before the database connection is opened, which can block the
            // event loop.
            processPendingEvents();
        }

        modTrace::Trace(QStringLiteral("===== ") + title() + QStringLiteral(" Version ") + versionNumbers()
                        + QStringLiteral(" Starting up at PC time of ")
                        + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" ====="));

        std::unique_ptr<ado::Connection> cn;
        // The new connection is held locally until it is open, so a failed attempt leaves an
        // earlier session connection untouched.
        if (!modDatabase::OpenConnection(cn, ConnectString)) {
            unloadSplash();
            return;
        }
        // A replaced connection takes the cached recordsets read on it along.
        if (session().connection) {
            dropCachedReads();
            if (modDatabase::GetSharedConnection() == session().connection.get())
                shareConnection(nullptr);
        }
        // This assignment destroys the previous connection, so the cached reads and the shared
        // pointer to it had to go first.
        session().connection = std::move(cn);
        ado::Connection* connection = session().connection.get();
        shareConnection(connection);
        m_connectionLost = false;
        mcn = connection;
        // Completed statements report to onExecuteComplete, which is how a lost connection is
        // noticed. The flag was reset above, so a loss is reported once for each connection.
        connect(connection, &ado::Connection::ExecuteComplete, this, &clsPublic::onExecuteComplete);

        modTrace::Trace(QStringLiteral("Database connection to \"") + connection->Properties(QStringLiteral("Data Source"))
                        + QStringLiteral("\" established.  Server time: ")
                        + QLocale::system().toString(modDatabase::GetServerDateTime(), QLocale::ShortFormat));

        // Only creates the window object, because the controls need its widget; loading and
        // showing it is left to DisplayMDI.
        MainWindowHost::IMainWindow* main = mainWindowObject();
        publicHelpers()->InitZqControls(std::make_shared<clsLDXUser>(), QGuiApplication::primaryScreen(),
                                        main->widget());
        modSession::SetMainWindow(main->widget());

        // SQL Server and the UTF-8 back ends (SQLite, PostgreSQL) take no translation.
        charTranslation()->CharTranslateSetMode(ctmNoTranslation);
    } catch (const LdxError& e) {
        // Errors of the start end in a message and are not passed on to the caller.
        failStart(e.number(), e.description());
    } catch (const std::exception& e) {
        failStart(LdxError::GeneralError, QString::fromLocal8Bit(e.what()));
    }
}

void clsPublic::failStart(int32_t number, const QString& description)
{
    modAppPublic::ShowMessage(QStringLiteral("Unable to start ") + title() + QStringLiteral(".\r\n\r\nError '")
                                  + QString::number(number) + QStringLiteral("': ") + description,
                              MessageRoutine::OKOnly);
    AbandonStart();
}

void clsPublic::AbandonStart()
{
    QWidget* main = nullptr;
    // A loaded main window is only unloaded here, without touching the connection. Without one,
    // the shared connection is closed and withdrawn, while its object stays in the Session until
    // it is replaced or released.
    if (mainWindowLoaded(main)) {
        modAppPublic::UnloadForm(main);
    } else if (ado::Connection* cn = modDatabase::GetSharedConnection()) {
        if (cn->State() == ado::adStateOpen)
            cn->Close();
        shareConnection(nullptr);
    }
    unloadSplash();
}

void clsPublic::InitialiseUser(QString& Company, QString& QLAUser, const QString& Params)
{
    LoadSessionUser(Company, QLAUser, UserTypeFromParams(Params));
}

void clsPublic::LoadSessionUser(const QString& company, const QString& userId, int16_t userType)
{
    const QString user = PadUser(userId);
    // No accounting company number holds a quotation mark; one would end the
    // company's literals in the cache's statements.
    if (company.contains(u'\''))
        raiseGeneral(noSuchCompany());
    // Set before the first GetRS below, because the cache reads for the company named here.
    modGetRS::SetGetRSCompany(company);

    ado::RecordsetPtr accounting = modGetRS::GetRS(QStringLiteral("QLA_Users"), false, false, ado::adLockBatchOptimistic);
    // Detached from the connection, the recordset keeps its rows in memory.
    accounting->setActiveConnection(nullptr);
    modSession::SetAccountingUsers(accounting);
    if (accounting->RecordCount() == 0) {
        // A company the database does not know is told as such, not as missing users.
        const bool known = modDatabase::NullToLong(modDatabase::DBGetField(
                               QStringLiteral("Select Count(*) from ") + modDatabase::OwnSchema()
                                   + QStringLiteral(".Control Where Company = ?"),
                               {company}))
                           != 0;
        raiseGeneral(known ? QStringLiteral("The QLA User Details were not found.") : noSuchCompany());
    }
    if (m_requireListedUser) {
        // Filters a clone, so the accounting users shared through modSession stay complete.
        auto listed = accounting->Clone();
        listed->setFilter(QStringLiteral("QLA_USER_ID = ") + modDatabase::SQLQuote(user));
        if (listed->RecordCount() == 0)
            raiseGeneral(QStringLiteral("The QLA User Details were not found."));
    }

    ado::RecordsetPtr userRow = modGetRS::GetRS(QStringLiteral("Users"), false, false, ado::adLockBatchOptimistic);
    const QString userFilter = QStringLiteral("QLA_USER_ID = ") + modDatabase::SQLQuote(user);
    userRow->setFilter(userFilter);
    if (userRow->RecordCount() == 0) {
        addSessionUser(company, user);
        // Read again, so the new row carries the accounting user's name.
        userRow = modGetRS::GetRS(QStringLiteral("Users"), true, false, ado::adLockBatchOptimistic);
        // The second read returns an unfiltered recordset, so the filter is set again. It stays
        // on, because the rest of the program takes the current row as the session user.
        userRow->setFilter(userFilter);
    }
    modSession::SetSessionUserRow(userRow);

    ado::RecordsetPtr typeRow = modGetRS::GetRS(QStringLiteral("User_Types"), false, false, ado::adLockBatchOptimistic);
    typeRow->setFilter(QStringLiteral("User_Type_Id = ") + QString::number(userType));
    // By now the session user row is already replaced; only the type row keeps its former value
    // when this raises.
    if (typeRow->RecordCount() == 0)
        raiseGeneral(QStringLiteral("The ") + title() + QStringLiteral(" User Type was not found."));
    typeRow->setActiveConnection(nullptr);
    modSession::SetSessionUserTypeRow(typeRow);
}

// The new user's row, in a transaction of its own; the caller reads the
// "Users" cache again.
void clsPublic::addSessionUser(const QString& company, const QString& user)
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // Commits before the caller reads the users again. On failure it rolls back only if the
    // transaction is still open, then rethrows so that the load stops.
    cn->BeginTrans();
    try {
        modLDX::InsertUser(*cn, company, user);
        cn->CommitTrans();
    } catch (...) {
        if (cn->inTransaction())
            cn->RollbackTrans();
        throw;
    }
}

void clsPublic::InitRecordsets()
{
    StartupHost::LoadLetterheads();
    // The returned recordsets are ignored: the calls are made to have them in the cache before the
    // main window loads.
    for (const char* key : {"Control", "Application", "Product_Groups", "PO_Buyers", "Warehouses"})
        modGetRS::GetRS(QLatin1String(key), false, false, ado::adLockBatchOptimistic);
    for (const char* key : {"Products", "Customers", "CustomersActive"})
        modGetRS::GetRS(QLatin1String(key), false, true, ado::adLockBatchOptimistic);
    modGetRS::GetRS(QStringLiteral("QLA_Tax_Types"), false, true, ado::adLockReadOnly);
    modTrace::Trace(QStringLiteral("InitRecordsets complete"));
}

void clsPublic::DisplayMDI(QString& Company)
{
    InitRecordsets();
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    control->setFilter(QStringLiteral("Company=") + modDatabase::SQLQuote(Company));
    // Exactly one Control row must match the company; with none or several, the message appears
    // and the main window is not loaded.
    if (control->RecordCount() != 1) {
        modAppPublic::ShowMessage(noSuchCompany(), MessageRoutine::Exclamation);
        unloadSplash();
        return;
    }
    MainWindowHost::IMainWindow* main = mainWindowObject();
    modSession::SetMainWindow(main->widget());
    modTrace::Trace(QStringLiteral("MDI to Load"));
    // A window loads once: a session started again over the running one
    // shows the loaded main window.
    QWidget* loaded = nullptr;
    // Load is skipped only if the loaded form is this very widget; another form of the same name
    // does not count.
    if (!mainWindowLoaded(loaded) || loaded != main->widget())
        main->Load();
    modTrace::Trace(QStringLiteral("MDI Loaded"));
    processPendingEvents();
    main->Show();
    modTrace::Trace(QStringLiteral("MDI Shown"));
    // The splash goes last, so that something stays on the screen until the main window is shown.
    unloadSplash();
}

void clsPublic::setSessionNumber(const QString& value)
{
    // Stores nothing: the value goes into a log entry together with the id from the session row,
    // so a user must be loaded first.
    ado::RecordsetPtr row = modSession::SessionUserRow();
    if (!row)
        throw LdxError(91, QStringLiteral("clsPublic.SessionNumber"),
                       QStringLiteral("Object variable or With block variable not set"));
    modLogEvents::LogEvent(value, row->Fields(QStringLiteral("QLA_USER_ID")).Value().toString(), QStringLiteral("KVN"),
                           700, QString(), modDatabase::GetSharedConnection(), QStringLiteral("0"),
                           modGetRS::ForceSynchronous());
}

void clsPublic::RaiseUnload()
{
    StartupHost::ReleaseLetterheads();
    // An unloaded main window is gone; the next session creates a new one.
    Session& s = session();
    // Deletion waits for the event loop, because the window's own code may still be running when
    // this is called. Clearing both pointers makes mainWindowObject create a new window next time.
    if (QWidget* main = s.mainWidget.data())
        main->deleteLater();
    s.mainWindow = nullptr;
    s.mainWidget.clear();
    // Emitted last, so receivers already find the session without a main window.
    emit Unload();
}

void clsPublic::onExecuteComplete(qint64, const ado::Error& error, int status, const QString&)
{
    // Other errors are left to the code that ran the statement; only a provider error counts as a
    // lost connection, and only the first one.
    if (status != ado::adStatusErrorsOccurred || error.Number != LdxError::ProviderError || m_connectionLost)
        return;
    // Set before the message, since events handled meanwhile can report further failed statements
    // and would otherwise open it again.
    m_connectionLost = true;
    modAppPublic::ShowMessage(QStringLiteral("Connection Error. Closing LDX"), MessageRoutine::OKOnly);
    modTrace::Trace(QStringLiteral("LDX DB Connection Lost"));
    processPendingEvents();
    QWidget* main = nullptr;
    if (mainWindowLoaded(main))
        modAppPublic::UnloadForm(main);
    // Stops listening to the failed connection; the next InitialiseLDX connects to a new one.
    if (mcn)
        disconnect(mcn, nullptr, this, nullptr);
    mcn.clear();
}

void ReleaseSessionConnection()
{
    Session& s = session();
    // Background loads read through the connection: they end with the cache.
    if (s.connection)
        dropCachedReads();
    // The connection is closed and the shared pointer withdrawn before the owner lets go, so
    // modDatabase is not left with a dangling pointer. A second call finds nothing to release and
    // does no harm.
    if (ado::Connection* cn = modDatabase::GetSharedConnection()) {
        if (cn->State() == ado::adStateOpen)
            cn->Close();
        shareConnection(nullptr);
    }
    s.connection.reset();
}

MainWindowHost::IMainWindow* SessionMainWindow()
{
    Session& s = session();
    // Unlike mainWindowObject, this never creates a window; it gives null once the widget is gone.
    return s.mainWidget ? s.mainWindow : nullptr;
}

} // namespace QLA_LDX
