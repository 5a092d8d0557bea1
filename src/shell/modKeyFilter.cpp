#include "modKeyFilter.h"

#include <QKeyEvent>

bool IsEditingKey(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Backspace: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Escape: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    return k->text().isEmpty() || (k->modifiers() & Qt::ControlModifier &&
                                   (k->key() == Qt::Key_C || k->key() == Qt::Key_V || k->key() == Qt::Key_X ||
                                    k->key() == Qt::Key_Z));
}
