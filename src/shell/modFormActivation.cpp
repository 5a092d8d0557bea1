/*
 * Installs an event filter on a window and turns its activations into calls of one stored
 * function. The first show settles the route: a window framed by an MDI sub-window follows its
 * area's activation signal, while a window that is its own frame reacts to WindowActivate events.
 * The watcher is a child of the window and goes with it.
 */
#include "shell/modFormActivation.h"

#include "shell/modForms.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace modFormActivation {

namespace {

class Watcher : public QObject {
public:
    Watcher(QWidget* form, std::function<void()> activate) : QObject(form), m_form(form), m_activate(std::move(activate))
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_form)
            return false;
        // The frame is looked up at the first show rather than at construction; m_hooked keeps a
        // later hide and show from connecting the signal twice.
        if (e->type() == QEvent::Show && !m_hooked) {
            m_hooked = true;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(modForms::FrameOf(m_form)))
                if (QMdiArea* area = sub->mdiArea()) {
                    connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
                        if (active == sub)
                            fire();
                    });
                    // Shown already active: no signal comes.
                    QMetaObject::invokeMethod(
                        this,
                        [this, sub, area] {
                            // The signal may arrive before this queued call runs; m_fired then
                            // stops a second call for the same activation.
                            if (!m_fired && area->activeSubWindow() == sub)
                                fire();
                        },
                        Qt::QueuedConnection);
                }
        } else if (e->type() == QEvent::WindowActivate && modForms::FrameOf(m_form) == m_form) {
            QMetaObject::invokeMethod(this, [this] { fire(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fire()
    {
        m_fired = true;
        m_activate();
    }
    QWidget* m_form;
    std::function<void()> m_activate;
    bool m_hooked = false, m_fired = false;
};

} // namespace

void Watch(QWidget* form, std::function<void()> Activate) { new Watcher(form, std::move(Activate)); }

} // namespace modFormActivation
