/*
 * Keeps one table of form creators and shared windows, keyed by lower-cased name, and wraps window
 * operations so that they work both for a free window and for one inside an MDI sub-window.
 * UnloadForm and CloseRequested are two halves of one exchange: the first raises a flag and closes
 * the frame, and the second, meant for the close event, turns that flag into the mode handed to
 * the window's query.
 */
#include "shell/modForms.h"

#include "core/MainWindowHost.h"

#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace modForms {

namespace {

struct Registry {
    QHash<QString, Creator> creators;
    // Holds no ownership: an entry turns null by itself when its window is deleted.
    QHash<QString, QPointer<QWidget>> shared;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString keyOf(const QString& name) { return name.toLower(); }

} // namespace

void RegisterForm(const QString& FormName, Creator creator)
{
    if (creator)
        registry().creators.insert(keyOf(FormName), std::move(creator));
    else
        registry().creators.remove(keyOf(FormName));
}

bool IsFormAvailable(const QString& FormName) { return registry().creators.contains(keyOf(FormName)); }

QWidget* NewForm(const QString& FormName)
{
    const auto it = registry().creators.constFind(keyOf(FormName));
    if (it == registry().creators.constEnd())
        return nullptr;
    QWidget* form = (*it)();
    if (form && form->objectName().isEmpty())
        form->setObjectName(FormName);
    return form;
}

QWidget* SharedForm(const QString& FormName)
{
    // A null slot counts as missing, so a window deleted since the last request is made anew, and
    // an unregistered form is tried again at each request.
    QPointer<QWidget>& slot = registry().shared[keyOf(FormName)];
    if (!slot)
        slot = NewForm(FormName);
    return slot.data();
}

QWidget* FrameOf(QWidget* form)
{
    if (auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr)
        return sub;
    return form;
}

void ActivateForm(QWidget* form)
{
    QWidget* frame = FrameOf(form);
    if (!frame || !frame->isVisible())
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    frame->raise();
    frame->activateWindow();
}

bool CloseForm(QWidget* form) { return !form || FrameOf(form)->close(); }

bool UnloadForm(QWidget* frame, bool& unloading, const bool& unloaded)
{
    if (unloaded)
        return true;
    QPointer<QWidget> kept = frame;
    unloading = true;
    const bool closed = frame->close();
    // `unloaded` is a reference and is read again here because close() may have changed it. After
    // a refused close the flag drops, so a later close by the user is not taken for one by the
    // program.
    if (!unloaded)
        unloading = false;
    // The close itself may already have deleted the frame, in which case the guard is null.
    if (closed && kept)
        kept->deleteLater();
    return closed;
}

void CloseRequested(QCloseEvent* event, bool unloaded, bool unloading, const std::function<bool(int)>& query,
                    const std::function<void()>& unload)
{
    if (!unloaded) {
        if (query(unloading ? UnloadByProgram : UnloadByUser)) {
            event->ignore();
            return;
        }
        unload();
    }
    event->accept();
}

QIcon ProgramIcon() { return MainWindowHost::ProgramIcon(); }

void SetStatusText(int panel, const QString& text)
{
    if (MainWindowHost::IMainWindow* main = MainWindowHost::Current())
        if (QLabel* label = main->StatusPanel(panel))
            label->setText(text);
}

bool MainWindowMinimized()
{
    MainWindowHost::IMainWindow* main = MainWindowHost::Current();
    return main && main->widget() && main->widget()->isMinimized();
}

bool FormMinimized(const QWidget* form)
{
    if (form->isMinimized())
        return true;
    const QWidget* top = form->window();
    return top && top != form && top->isMinimized();
}

void ClearForms()
{
    // Dropping the table alone would leave the windows alive, so they are deleted first.
    for (const QPointer<QWidget>& form : std::as_const(registry().shared))
        delete form.data();
    registry() = Registry();
}

} // namespace modForms
