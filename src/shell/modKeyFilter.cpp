/*
 * Maps a key event to a character code in three steps: Ctrl shortcuts first, then named control
 * keys, then the event's own text.
 */
#include "shell/modKeyFilter.h"

#include <QKeyEvent>

int KeyAscii(const QKeyEvent* k)
{
    if (k->modifiers() & Qt::ControlModifier) {
        switch (k->key()) {
        case Qt::Key_C: return 3;
        case Qt::Key_V: return 22;
        case Qt::Key_X: return 24;
        case Qt::Key_Z: return 26;
        default: break;
        }
    }
    switch (k->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString t = k->text();
    // Control characters below 32 and texts of several units give 0.
    return t.size() == 1 && t.at(0).unicode() >= 32 ? t.at(0).unicode() : 0;
}
