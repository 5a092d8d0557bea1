/*
 * Builds the surroundings of a start-up for each test and takes them down again: a database,
 * doubles for the main and splash windows, and the session object. SetUp registers the doubles as
 * factories, startSession makes the three start-up calls in the order they depend on, and TearDown
 * puts the process-wide session, cache and window state back before the database goes. What a test
 * leaves in that state would reach the next one.
 */
#include "StartupFixture.h"

#include "automation/StartupHost.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>

namespace starttest {

FakeMainWindow::FakeMainWindow() { setObjectName(QStringLiteral("frmMDI")); }

FakeMainWindow::~FakeMainWindow()
{
    // The area is a child of this window and dies with it, so the shared pointer is dropped first;
    // another window's area is left alone.
    if (modAppPublic::MdiArea() && modAppPublic::MdiArea()->window() == this)
        modAppPublic::SetMdiArea(nullptr);
}

void FakeMainWindow::Load()
{
    // Counted before the failure, so a load that throws counts as well.
    ++loads;
    if (failLoad)
        throw std::runtime_error("load failed");
    auto* area = new QMdiArea;
    setCentralWidget(area);
    modAppPublic::SetMdiArea(area);
    modSession::SetSessionCompanyName(QStringLiteral("Demo GmbH"));
}

void FakeMainWindow::Show() { show(); }

void FakeMainWindow::closeEvent(QCloseEvent* event)
{
    if (refuseClose) {
        event->ignore();
        return;
    }
    // The cache goes while the connection is still open, and Unload is raised before ClearSession
    // because the object raising it is read from the session.
    modGetRS::ClearRecordsetCache();
    if (ado::Connection* cn = modDatabase::GetSharedConnection())
        cn->Close();
    if (modSession::SessionPublic())
        modSession::SessionPublic()->RaiseUnload();
    modDatabase::SetSharedConnection(nullptr);
    modSession::ClearSession();
    modAppPublic::SetMdiArea(nullptr);
    event->accept();
}

void StartupTest::SetUp()
{
    s = std::make_unique<coretest::CoreDatabase>(GetParam(), demo());
    FakeMainWindow::loads = 0;
    FakeMainWindow::failLoad = false;
    MainWindowHost::SetFactory([] { return new FakeMainWindow; });
    StartupHost::SetSplashFactory([] {
        auto* splash = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        splash->setObjectName(QStringLiteral("frmLogin"));
        return splash;
    });
    StartupHost::SetLetterheads({[] { modLDXReports::GetLetterheads(); }, [] { modLDXReports::ReleaseLetterheads(); }});
    pub = std::make_unique<QLA_LDX::clsPublic>();
    QObject::connect(pub.get(), &QLA_LDX::clsPublic::Unload, [this] { ++unloads; });
}

void StartupTest::TearDown()
{
    // A window can be listed twice or go with another one; its QPointer is then null and the
    // delete does nothing. Prepending deletes in reverse order.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : modAppPublic::LoadedWindows())
        windows.prepend(w);
    if (MainWindowHost::IMainWindow* main = QLA_LDX::SessionMainWindow())
        windows.append(main->widget());
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QLA_LDX::ReleaseSessionConnection();
    modDatabase::SetSharedConnection(&s->cn());
    modLDXReports::ReleaseLetterheads();
    modSession::ClearSession();
    modGetRS::SetForceSynchronous(false);
    pub.reset();
    MainWindowHost::SetFactory({});
    StartupHost::SetSplashFactory({});
    StartupHost::SetLetterheads({});
    s.reset();
}

void StartupTest::startSession(const QString& user, const QString& params)
{
    QString company = QStringLiteral("001");
    QString qlaUser = user;
    QString cs = coretest::CoreDatabase::connectionString();
    pub->InitialiseLDX(0, company, qlaUser, cs);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(modDatabase::GetSharedConnection()) << prompts().join(u'|').toStdString();
    pub->InitialiseUser(company, qlaUser, params);
    pub->DisplayMDI(company);
}

QStringList StartupTest::prompts() const
{
    QStringList p;
    for (const auto& r : answers.asked)
        p.append(r.prompt);
    return p;
}

QString StartupTest::traceLine(const QString& begin) const
{
    // The text may stand anywhere in a line; what precedes it is cut off.
    for (const QString& line : trace()) {
        const qsizetype at = line.indexOf(begin);
        if (at >= 0)
            return line.mid(at);
    }
    return QString();
}

FakeMainWindow* StartupTest::mainWindow() const
{
    QWidget* w = nullptr;
    return modAppPublic::FindLoadedForm(QStringLiteral("frmMDI"), w) ? dynamic_cast<FakeMainWindow*>(w) : nullptr;
}

} // namespace starttest
