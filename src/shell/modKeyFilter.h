#pragma once

class QKeyEvent;

// The classic key-press code of a key: its character, or the control code of
// backspace (8), tab (9), enter (13), escape (27) and the clipboard keys copy
// (3), paste (22), cut (24) and undo (26); 0 for keys without one (caret keys,
// Delete), which raise no key press.
int KeyAscii(const QKeyEvent* key);
