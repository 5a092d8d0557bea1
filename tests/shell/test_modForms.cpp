/*
 * Checks a registry that makes windows by name, and the pair of helpers through which a window
 * closes. A registered function builds a new window at each plain request, while a shared request
 * keeps returning one window until it is deleted. Closing runs from the close event into a
 * question that may refuse, and two flags carry the state between the helpers. The registry
 * outlives a single test, so it has to be emptied around its use.
 */
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

struct FormsGuard {
    FormsGuard() { modForms::ClearForms(); }
    ~FormsGuard() { modForms::ClearForms(); }
};

TEST(FormsRegistry, NewAndSharedWindows)
{
    FormsGuard guard;
    // Counts the factory's runs, which shows whether a request built a window or reused one.
    int made = 0;
    EXPECT_FALSE(modForms::IsFormAvailable(QStringLiteral("frmProducts")));
    EXPECT_EQ(modForms::NewForm(QStringLiteral("frmProducts")), nullptr);
    EXPECT_EQ(modForms::SharedForm(QStringLiteral("frmProducts")), nullptr);

    modForms::RegisterForm(QStringLiteral("frmProducts"), [&made] {
        ++made;
        return new QWidget;
    });
    EXPECT_TRUE(modForms::IsFormAvailable(QStringLiteral("FRMPRODUCTS"))) << "names ignore letter case";

    // A window from NewForm belongs to the caller, hence the unique_ptr; the shared one is left to
    // the registry.
    std::unique_ptr<QWidget> document(modForms::NewForm(QStringLiteral("frmProducts")));
    EXPECT_EQ(document->objectName(), QStringLiteral("frmProducts"));
    QPointer<QWidget> shared = modForms::SharedForm(QStringLiteral("frmProducts"));
    EXPECT_NE(shared.data(), document.get());
    EXPECT_EQ(modForms::SharedForm(QStringLiteral("frmProducts")), shared.data());
    // One run for NewForm and one for the first SharedForm; the repeated SharedForm call added
    // none.
    EXPECT_EQ(made, 2);

    // A closed and deleted shared window is made anew at the next request.
    delete shared.data();
    QWidget* again = modForms::SharedForm(QStringLiteral("frmProducts"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(made, 3);

    // A window that names itself keeps its name.
    modForms::RegisterForm(QStringLiteral("frmSalesOrderEnquiry"), [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmSalesOrderList"));
        return w;
    });
    std::unique_ptr<QWidget> list(modForms::NewForm(QStringLiteral("frmSalesOrderEnquiry")));
    EXPECT_EQ(list->objectName(), QStringLiteral("frmSalesOrderList"));

    // Registering an empty function withdraws the name.
    modForms::RegisterForm(QStringLiteral("frmProducts"), {});
    EXPECT_FALSE(modForms::IsFormAvailable(QStringLiteral("frmProducts")));
    QPointer<QWidget> kept = again;
    modForms::ClearForms();
    EXPECT_TRUE(kept.isNull()) << "the shared windows go with the registry";
}


// A window closing through the two helpers: its question sees who closes it.
class Closing : public QWidget {
public:
    bool refuse = false, unloading = false, unloaded = false;
    std::vector<int> asked;
    // UnloadForm takes unloading before unloaded, CloseRequested the other way round. Both are
    // bool, so the compiler would not notice a swap.
    bool unload() { return modForms::UnloadForm(this, unloading, unloaded); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        modForms::CloseRequested(
            e, unloaded, unloading,
            [this](int mode) {
                asked.push_back(mode);
                // True refuses the close; the second callback, which sets unloaded, then must not
                // run.
                return refuse;
            },
            [this] { unloaded = true; });
    }
};

TEST(FormsUnload, TheQuestionSeesWhoClosesAndARefusalKeepsTheWindow)
{
    QPointer<Closing> w = new Closing;
    w->show();
    w->refuse = true;
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->unload());
    EXPECT_EQ(w->asked, (std::vector<int>{modForms::UnloadByUser, modForms::UnloadByProgram}));
    // A refusal has to reset this flag, or a later close by the user would be taken for one by the
    // program.
    EXPECT_FALSE(w->unloading);
    EXPECT_FALSE(w->unloaded);

    w->refuse = false;
    EXPECT_TRUE(w->unload());
    EXPECT_TRUE(w->unloaded);
    EXPECT_TRUE(w->unload()); // once unloaded, nothing more is asked
    // Three questions: the refused close(), the refused unload() and the accepted one.
    EXPECT_EQ(w->asked.size(), 3u);
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the closed window is deleted later";
}

} // namespace
