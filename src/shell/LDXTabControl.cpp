/*
 * Keeps the tab bar from switching by itself, so that user input goes through SwitchTo, which asks
 * BeforeSwitch before it sets the index. The event filter takes mouse, wheel and keys from the
 * bar, and keyPressEvent takes the keys that reach the control itself. A direct setCurrentIndex
 * call does not ask.
 */
#include "shell/LDXTabControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

LDXTabControl::LDXTabControl(QWidget* parent) : QTabWidget(parent) { tabBar()->installEventFilter(this); }

bool LDXTabControl::SwitchTo(int index)
{
    if (index < 0 || index >= count())
        return false;
    // Already there: counts as success without raising BeforeSwitch.
    if (index == currentIndex())
        return true;
    bool cancel = false;
    emit BeforeSwitch(currentIndex(), index, cancel);
    if (cancel)
        return false;
    setCurrentIndex(index);
    // Read back, since a currentChanged handler may have moved to yet another tab.
    return currentIndex() == index;
}

int LDXTabControl::tabForKey(const QKeyEvent* event, bool onTabBar) const
{
    const int n = count();
    if (n == 0)
        return -1;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int at = currentIndex();
    switch (event->key()) {
    case Qt::Key_Tab:
        // Ctrl+Tab wraps round, with 3 tabs from 2 to 0, while the page and arrow keys stop at the
        // ends.
        return ctrl ? (at + 1) % n : -1;
    case Qt::Key_Backtab:
        // Adding n - 1 keeps the value from going negative: from tab 0 of 3 it gives 2.
        return ctrl ? (at + n - 1) % n : -1;
    case Qt::Key_PageDown:
        return ctrl ? std::min(at + 1, n - 1) : -1;
    case Qt::Key_PageUp:
        return ctrl ? std::max(at - 1, 0) : -1;
    case Qt::Key_Right:
        return onTabBar ? std::min(at + 1, n - 1) : -1;
    case Qt::Key_Left:
        return onTabBar ? std::max(at - 1, 0) : -1;
    case Qt::Key_Home:
        return onTabBar ? 0 : -1;
    case Qt::Key_End:
        return onTabBar ? n - 1 : -1;
    default:
        return -1;
    }
}

bool LDXTabControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int tab = tabBar()->tabAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && tab >= 0 && isEnabled() && isTabEnabled(tab))
                SwitchTo(tab);
            // Swallowed even when the switch was refused, otherwise the bar would make it anyway.
            return true;
        }
        // The bar would change the tab on a wheel turn without asking.
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const int tab = tabForKey(static_cast<QKeyEvent*>(event), true);
            if (tab < 0)
                break;
            SwitchTo(tab);
            return true;
        }
        default:
            break;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void LDXTabControl::keyPressEvent(QKeyEvent* event)
{
    const int tab = tabForKey(event, false);
    if (tab >= 0) {
        SwitchTo(tab);
        return;
    }
    QTabWidget::keyPressEvent(event);
}
