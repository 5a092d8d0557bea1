// The document route: the viewer and the document destinations made by form
// name, opened with the source and waited for on their ready signal; the
// source window disabled meanwhile and the window released afterwards, also
// when an error passes through.

#include "documents/IDocumentSource.h"
#include "documents/frmReportDest.h"
#include "documents/frmReports.h"
#include "documents/modDocumentForms.h"
#include "platform/base/LdxError.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Stands in for the calling document. The route only gets a name and a widget from it, and the
// tests read the enabled state of window to see whether it was locked and given back.
struct RouteSource : IDocumentSource {
    QWidget window;
    QString Name() const override { return QStringLiteral("frmSalesOrders"); }
    // In this const method window is const too, so the cast gives back the mutable widget that the
    // route has to disable and enable.
    QWidget* Widget() const override { return const_cast<QWidget*>(&window); }
};

// What the double saw and did.
struct RouteLog {
    IDocumentSource* source = nullptr;
    // The value -1 means that no open call has come through; the one-argument FormOpenSource logs
    // 0 and 0 instead.
    int reportId = -1, copies = -1;
    bool sourceDisabled = false;  // when it opened
    bool disabledAtReady = false; // when it became ready
    bool unloaded = false;
    // Turns null by itself when the double is destroyed, which is how the tests see that the
    // window was released.
    QPointer<QWidget> form;
};

// A viewer and document-destinations double: ready on a later pass of the event loop.
class RouteDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ReadyToClose READ ready NOTIFY ReadyChanged)
    Q_PROPERTY(bool CanUnload READ ready NOTIFY ReadyChanged)
    Q_PROPERTY(bool Silent READ ready)
public:
    // Opens and ShowsNothing both queue the ready signal and differ in the answer, true or false;
    // Raises throws before anything is shown or queued.
    enum Answer { Opens, ShowsNothing, Raises };
    // The log is held by reference and has to outlive the double, because the tests read it after
    // the window is gone.
    RouteDouble(RouteLog& log, Answer answer) : m_log(log), m_answer(answer) {}

    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source) { return open(Source, 0, 0); }
    Q_INVOKABLE bool FormOpenSource(IDocumentSource* Source, int ReportId, int AdditionalCopies)
    {
        return open(Source, ReportId, AdditionalCopies);
    }
    // Only a double shown in an area closes itself here. A hidden one just records the call, so
    // its deletion has to come from the caller.
    Q_INVOKABLE void Unload()
    {
        m_log.unloaded = true;
        if (area)
            modForms::CloseForm(this);
    }
    // One getter behind three properties: two of them notify through ReadyChanged, while Silent
    // has a value but nothing to connect to.
    bool ready() const { return m_ready; }
    // Where the double shows itself, in front, as the document windows do; none: it stays hidden.
    QMdiArea* area = nullptr;
    // Used only together with area.
    QMdiSubWindow* lookedAt = nullptr;

signals:
    void ReadyChanged();

private:
    bool open(IDocumentSource* source, int reportId, int copies)
    {
        // A whole new entry also resets unloaded and disabledAtReady, so the log describes this
        // opening alone. The source's enabled state is sampled before anything is shown.
        m_log = RouteLog{source, reportId, copies, !source->Widget()->isEnabled(), false, false, this};
        // Comes after the log entry and before the timer, so a raising double is on record but
        // never becomes ready.
        if (m_answer == Raises)
            throw LdxError(5, QStringLiteral("RouteDouble"), QStringLiteral("No printer."));
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(this);
            sub->show();
            area->setActiveSubWindow(sub);
            if (lookedAt) {
                // The user looks at another window meanwhile and comes back.
                area->setActiveSubWindow(lookedAt);
                // This leaves lookedAt as the window that was active just before the double, so
                // simply falling back to the previous window at closing would end on the wrong
                // one.
                area->setActiveSubWindow(sub);
            }
        }
        // A zero timer fires only once an event loop runs again, so the signal cannot come before
        // open has returned. If nobody waits and the double is destroyed first, the context object
        // this drops the callback and disabledAtReady stays false.
        QTimer::singleShot(0, this, [this, source] {
            m_log.disabledAtReady = !source->Widget()->isEnabled();
            // Set before the signal, so that a listener reading the property when notified already
            // gets true.
            m_ready = true;
            emit ReadyChanged();
        });
        return m_answer == Opens;
    }

    RouteLog& m_log;
    Answer m_answer;
    bool m_ready = false;
};

class DocumentRoute : public ::testing::Test {
protected:
    // The registered makers point into this fixture, so the forms are cleared before log and
    // source are destroyed.
    void TearDown() override { modForms::ClearForms(); }
    void registerDouble(const QString& form, RouteDouble::Answer answer)
    {
        modForms::RegisterForm(form, [this, answer] { return static_cast<QWidget*>(new RouteDouble(log, answer)); });
    }
    RouteLog log;
    RouteSource source;
};

TEST_F(DocumentRoute, TheTwoCallsRunTheWindowsRegisteredByName)
{
    using modDocumentForms::RunResult;
    struct Case {
        const char* name;
        bool viewer;
        RouteDouble::Answer answer;
        RunResult result;
        // True when the ready signal has to arrive while the source is still disabled, that is,
        // when the call stays in an event loop until then.
        bool waited;
    };
    const Case cases[] = {
        {"viewer shown", true, RouteDouble::Opens, RunResult::Shown, true},
        {"viewer shows nothing", true, RouteDouble::ShowsNothing, RunResult::NotShown, false},
        {"destinations shown", false, RouteDouble::Opens, RunResult::Shown, true},
        {"printed at once", false, RouteDouble::ShowsNothing, RunResult::NotShown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = {};
        registerDouble(QLatin1String(c.viewer ? "frmReports" : "frmReportDest"), c.answer);
        // ViewDocuments is expected to give true even when the viewer shows nothing, so c.result
        // is compared only for PrintAfterSave.
        if (c.viewer)
            EXPECT_TRUE(frmReports::ViewDocuments(source));
        else
            EXPECT_EQ(frmReportDest::PrintAfterSave(source, 2, 3), c.result);
        EXPECT_EQ(log.source, &source);
        if (!c.viewer) {
            EXPECT_EQ(log.reportId, 2);
            EXPECT_EQ(log.copies, 3);
        }
        EXPECT_TRUE(log.sourceDisabled);
        EXPECT_EQ(log.disabledAtReady, c.waited) << "waited for the ready signal";
        EXPECT_TRUE(log.unloaded);
        EXPECT_TRUE(source.window.isEnabled());
        // Deferred deletions wait for an event loop. Asking for them here carries them out at
        // once; otherwise log.form could still be set.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(log.form.isNull()) << "released";
        modForms::ClearForms();
    }
}

TEST_F(DocumentRoute, TheSourceWindowIsActiveAgainAfterTheDocumentWindow)
{
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    QMdiSubWindow* sourceFrame = area.addSubWindow(&source.window);
    // A frame made by the area deletes itself on close by default, and would take the fixture's
    // window, by now its child, with it.
    sourceFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    sourceFrame->show();
    QWidget* other = new QWidget;
    other->resize(300, 200);
    QMdiSubWindow* otherFrame = area.addSubWindow(other);
    otherFrame->show();
    for (const bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "viewer" : "destinations");
        // Each round starts from the source window, because opening the double changes the order
        // of activation.
        area.setActiveSubWindow(sourceFrame);
        const QString form = QLatin1String(viewer ? "frmReports" : "frmReportDest");
        modForms::RegisterForm(form, [this, &area, otherFrame] {
            auto* w = new RouteDouble(log, RouteDouble::Opens);
            w->area = &area;
            w->lookedAt = otherFrame;
            return static_cast<QWidget*>(w);
        });
        if (viewer)
            EXPECT_TRUE(frmReports::ViewDocuments(source));
        else
            EXPECT_EQ(frmReportDest::PrintAfterSave(source, 1, 0), modDocumentForms::RunResult::Shown);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Whatever the closing left queued runs before the active window is read.
        QApplication::processEvents();
        EXPECT_TRUE(log.form.isNull());
        EXPECT_EQ(area.activeSubWindow(), sourceFrame) << "the source window, not another one, is active";
        EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).constLast(), sourceFrame);
        modForms::ClearForms();
    }
    // The window is a member of the fixture but has become a child of sourceFrame. Left there, it
    // would be deleted together with the area at the end of the test, although it was not made by
    // new.
    source.window.setParent(nullptr);
}

TEST_F(DocumentRoute, AMissingOrUnfitWindowIsToldApart)
{
    using modDocumentForms::RunResult;
    // Nothing is registered yet, so there is no window to make. ViewDocuments can only answer
    // false, while PrintAfterSave names the case.
    EXPECT_FALSE(frmReports::ViewDocuments(source));
    EXPECT_EQ(frmReportDest::PrintAfterSave(source, 1, 0), RunResult::NotAvailable);
    EXPECT_TRUE(source.window.isEnabled());
    // A window without the open member.
    QPointer<QWidget> plain;
    // The assignment yields the QPointer, which converts to QWidget*, so the maker records the
    // window and returns it in one step.
    modForms::RegisterForm(QStringLiteral("frmReportDest"), [&plain] { return plain = new QWidget; });
    EXPECT_EQ(frmReportDest::PrintAfterSave(source, 1, 0), RunResult::CannotOpen);
    EXPECT_TRUE(source.window.isEnabled());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());
}

TEST_F(DocumentRoute, AnErrorPassesOnWithTheWindowReleased)
{
    registerDouble(QStringLiteral("frmReportDest"), RouteDouble::Raises);
    EXPECT_THROW(frmReportDest::PrintAfterSave(source, 1, 0), LdxError);
    EXPECT_TRUE(source.window.isEnabled());
    EXPECT_TRUE(log.unloaded);
    // A ready property without a change signal cannot be waited on.
    log = {};
    registerDouble(QStringLiteral("frmSilent"), RouteDouble::Opens);
    // Two answers come back: the return value tells whether the member was found and called,
    // opened tells what it answered. The direct connection makes the call run at once, so opened
    // is filled on return.
    const auto open = [this](QWidget* form, bool& opened) {
        return QMetaObject::invokeMethod(form, "FormOpenSource", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                         Q_ARG(IDocumentSource*, &source));
    };
    EXPECT_THROW(modDocumentForms::RunDocumentWindow(source, QStringLiteral("frmSilent"), "Silent", open), LdxError);
    EXPECT_TRUE(source.window.isEnabled());
    EXPECT_TRUE(log.unloaded);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(log.form.isNull());
}

} // namespace

#include "test_modDocumentForms.moc"
