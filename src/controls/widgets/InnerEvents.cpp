/*
 * Watches an inner widget through an event filter and emits its events as signals with classic
 * codes. The filter is a child of the widget and is destroyed with it. Signal arguments refer to
 * local variables; for a key press they are read back, KeyDown first and KeyPress second, and a
 * zero from either stops the event. Other events always go on to the widget.
 */
#include "controls/widgets/InnerEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

InnerEvents::InnerEvents(QWidget* inner) : QObject(inner) { inner->installEventFilter(this); }

int InnerEvents::keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Minus: return 189;
    default:
        // Qt's values for these keys are the character codes, so Key_A passes through as 65.
        if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
            return qtKey;
        // F1 is 112 and the rest follow in order, so F5 gives 116.
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
            return 112 + (qtKey - Qt::Key_F1);
        // Zero means no classic code: KeyDown and KeyUp are not emitted, though KeyPress still can
        // be.
        return 0;
    }
}

int InnerEvents::shiftOf(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
           (mods & Qt::AltModifier ? 4 : 0);
}

bool InnerEvents::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        int code = keyCode(k->key()), shift = shiftOf(k->modifiers());
        if (code != 0) {
            emit KeyDown(code, shift);
            // Only zero is acted on; another code set by the handler does not change the key the
            // widget receives.
            if (code == 0)
                return true;
        }
        const QString text = k->text();
        // Of the control characters only backspace and carriage return are passed, so Tab and
        // Escape raise KeyDown without KeyPress.
        if (text.size() == 1 && (text[0].unicode() >= 32 || text[0] == u'\b' || text[0] == u'\r')) {
            int ascii = text[0].unicode();
            emit KeyPress(ascii);
            if (ascii == 0)
                return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        int code = keyCode(k->key()), shift = shiftOf(k->modifiers());
        if (code != 0)
            emit KeyUp(code, shift);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        // A move event has no button of its own, so the set of held buttons is reported: left and
        // right together give 1 + 2 = 3.
        int button = int(event->type() == QEvent::MouseMove ? m->buttons() : m->button());
        int shift = shiftOf(m->modifiers());
        float x = float(m->position().x()), y = float(m->position().y());
        if (event->type() == QEvent::MouseButtonPress)
            emit MouseDown(button, shift, x, y);
        else if (event->type() == QEvent::MouseMove)
            emit MouseMove(button, shift, x, y);
        else
            emit MouseUp(button, shift, x, y);
        return false;
    }
    case QEvent::MouseButtonDblClick: emit DblClick(); return false;
    case QEvent::FocusIn: emit GotFocus(); return false;
    case QEvent::FocusOut: emit LostFocus(); return false;
    default: return false;
    }
}
