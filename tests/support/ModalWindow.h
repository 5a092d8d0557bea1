#pragma once
// Acting on a modal window that the code under test opens and waits in.
//
// A timer set before the call cannot know when the window appears: the code
// may run nested event loops of its own first (waiting for a recordset, a
// process), so a zero-time shot can fire before the window exists, and the
// window then waits for ever. WhenModal looks for the window on every pass
// of the event loop until it is there, acts on it once, and when no such
// window opens within the limit, or the window is still open then, it fails
// the test and closes whatever modal window is open, so the test ends instead
// of hanging.
//
//   ldxtest::WhenModal<frmAbout2004> about([&](frmAbout2004* box) { ...; box->reject(); });
//   mdi.mnuHelpSub_Click(2);
//   EXPECT_TRUE(about.seen());

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ldxtest {

// Closes the modal windows that are open (a dialog by done(Rejected)).
inline void CloseModalWindows()
{
    for (int i = 0; i < 10; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

template <class T = QWidget>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T*)> act, int limitMs = 60000)
        : m_act(std::move(act)), m_deadline(limitMs), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        m_timer->start();
    }
    ~WhenModal() = default;
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

    bool seen() const { return m_seen; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_seen) {
            if (auto* window = qobject_cast<T*>(modal); window && window->isVisible()) {
                m_seen = true;
                m_window = window;
                m_act(window);
                return;
            }
        } else if (!m_window || !m_window->isVisible()) {
            m_timer->stop(); // acted on and closed
            return;
        }
        if (m_deadline.hasExpired()) {
            m_timer->stop();
            ADD_FAILURE() << (m_seen ? "the modal window stayed open" : "the expected modal window did not open");
            CloseModalWindows();
        }
    }

    std::function<void(T*)> m_act;
    QPointer<QWidget> m_window;
    QDeadlineTimer m_deadline;
    std::unique_ptr<QTimer> m_timer;
    bool m_seen = false;
};

} // namespace ldxtest
