// The pop-up convention: made by form name, ParentForm and PopupForm, Load
// and call-backs by name, placement, the opener disabled until it hides.

#include "FakeWindow.h"

#include "core/modTrace.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Stands in for the window that opens a pop-up. Its method must be Q_INVOKABLE, because the call
// arrives by name through the meta-object.
class Opener : public ldxtest::FakeWindow {
    Q_OBJECT
public:
    Q_INVOKABLE void PopulateCustomers(const QString& account, bool refresh)
    {
        // The suffix records the flag: "1000001" with true gives "1000001+", so one string proves
        // that both arguments arrived.
        populated = account + (refresh ? QStringLiteral("+") : QStringLiteral("-"));
    }
    QString populated;
};

// A pop-up that offers its opener and its Load method through the meta-object, so code holding
// just a QWidget can reach them by name.
class Popup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(bool blnEnquiry MEMBER blnEnquiry)
public:
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // For the default argument moc also lists a one-argument Load, which lets a call by name leave
    // out the id. Returning false refuses the load.
    Q_INVOKABLE bool Load(const QString& account, int id = 0)
    {
        loadedAccount = account;
        loadedId = id;
        return account != QStringLiteral("none");
    }
    bool blnEnquiry = false;
    QString loadedAccount;
    // Starts at -1 so that a Load with the default id, 0, differs from no Load at all.
    int loadedId = -1;

private:
    // Becomes null by itself if the opener is destroyed first.
    QPointer<QObject> m_parent;
};

class PopupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modForms::ClearForms();
        modForms::RegisterForm(QStringLiteral("frmAddressLines"), [] { return new Popup; });
        modTrace::SetTraceFilePath(dir.filePath(QStringLiteral("trace.txt")));
        opener.resize(300, 200);
    }
    void TearDown() override
    {
        modForms::ClearForms();
        // Runs before the fixture's members are destroyed, so tracing leaves the temporary
        // directory while it still exists.
        modTrace::SetTraceFilePath(QString());
        modTrace::ResetTraceState();
    }
    QString trace() const
    {
        QFile f(dir.filePath(QStringLiteral("trace.txt")));
        // A file that cannot be opened, such as one not written yet, reads as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
    Opener opener;
};

TEST_F(PopupsTest, NewPopupIsTheOpenersPopupForm)
{
    QWidget* w = modPopups::NewPopup(QStringLiteral("frmAddressLines"), &opener);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(opener.PopupForm(), w);
    EXPECT_EQ(modPopups::ParentOf(w), &opener);
    // An unregistered name gives null and leaves a line in the trace instead of stopping the
    // program.
    EXPECT_EQ(modPopups::NewPopup(QStringLiteral("frmNothing"), &opener), nullptr);
    EXPECT_TRUE(trace().contains(QStringLiteral("frmNothing is not available")));
    delete w;
}

TEST_F(PopupsTest, LoadByNameWithOrWithoutItsDefaultArgument)
{
    auto* p = static_cast<Popup*>(modPopups::NewPopup(QStringLiteral("frmAddressLines"), &opener));
    EXPECT_TRUE(modPopups::LoadPopup(p, {QStringLiteral("1000001"), 12}));
    EXPECT_EQ(p->loadedAccount, QStringLiteral("1000001"));
    EXPECT_EQ(p->loadedId, 12);
    EXPECT_TRUE(modPopups::LoadPopup(p, {QStringLiteral("1000002")}));
    EXPECT_EQ(p->loadedId, 0);
    // A refusing Load: the pop-up is dropped and the opener forgets it.
    QPointer<QWidget> guard(p);
    EXPECT_FALSE(modPopups::LoadPopup(p, {QStringLiteral("none")}));
    // The refused pop-up is gone as soon as LoadPopup returns, without any event processing, so p
    // must not be used from here on.
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(opener.PopupForm(), nullptr);
}

TEST_F(PopupsTest, CallBacksByNameTraceAMissingMember)
{
    EXPECT_TRUE(modPopups::CallBack(&opener, "PopulateCustomers", {QStringLiteral("1000001"), true}));
    EXPECT_EQ(opener.populated, QStringLiteral("1000001+"));
    EXPECT_FALSE(modPopups::CallBack(&opener, "RefreshData", {true, false}));
    // The trace gives the number of arguments, here 2, along with the name.
    EXPECT_TRUE(trace().contains(QStringLiteral("RefreshData(2 arguments) is not a member")));
    EXPECT_TRUE(modPopups::CallBack(&opener, "PopupHidden"));
    ASSERT_EQ(opener.hidden.size(), 1);
    // A PopupHidden call without an id reaches the opener as an invalid QVariant, which keeps "no
    // id" apart from an id of 0.
    EXPECT_FALSE(opener.hidden.back().isValid()) << "called without the id";
}

TEST_F(PopupsTest, ShowDisablesTheOpenerUntilThePopupCloses)
{
    opener.move(40, 30);
    QWidget* p = modPopups::NewPopup(QStringLiteral("frmAddressLines"), &opener);
    modPopups::ShowPopup(p);
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_TRUE(p->isVisible());
    // A top-level opener: its frame is itself, so the corner is its own.
    EXPECT_EQ(p->pos(), opener.pos());
    // Closing enables the opener, clears its PopupForm and hands over the id, in one call.
    modPopups::PopupClosed(p, 4711);
    EXPECT_TRUE(opener.isEnabled());
    EXPECT_EQ(opener.PopupForm(), nullptr);
    ASSERT_EQ(opener.hidden.size(), 1);
    EXPECT_EQ(opener.hidden.back().toInt(), 4711);
    // A second close still notifies the opener, although its PopupForm is already null; hidden
    // therefore grows to two entries.
    modPopups::PopupClosed(p);
    ASSERT_EQ(opener.hidden.size(), 2);
    EXPECT_FALSE(opener.hidden.back().isValid());
    // PopupClosed does not delete the pop-up, so the test does.
    delete p;
}

} // namespace

#include "test_modPopups.moc"
