#pragma once

#include <QObject>

class QWidget;

// Passes the key, mouse and focus events of a wrapped inner widget on as
// classic event arguments by reference: a handler that sets KeyCode or
// KeyAscii to 0 swallows the key before the inner widget sees it.
class InnerEvents : public QObject {
    Q_OBJECT
public:
    explicit InnerEvents(QWidget* inner);

    // Classic key code of a Qt key (46 Delete, 8 Backspace, 13 Enter, 'A' ...).
    static int keyCode(int qtKey);
    // Shift bits: 1 Shift, 2 Ctrl, 4 Alt.
    static int shiftOf(Qt::KeyboardModifiers mods);

signals:
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void DblClick();
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
