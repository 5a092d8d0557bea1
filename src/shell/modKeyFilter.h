#pragma once

class QKeyEvent;

// Keys that always reach an entry box whatever its character filter:
// backspace, tab, enter, escape, caret movement and the clipboard keys.
bool IsEditingKey(const QKeyEvent* key);
