#pragma once

// The session's trace file: one line per event, written only when a trace
// file has been named. Identical consecutive messages are counted and written
// once with a repeat line. Failures lose the line silently.

#include <QString>

namespace modTrace {

// Writes one event; seconds above 0.1 add "Time taken: ". Returns the message.
QString Trace(const QString& message, float seconds = 0);
QString GetTraceFilePath();
QString SetTraceFilePath(const QString& path);
// The login name of the user running the program (empty when unknown).
QString GetWindowsUserName();

// Forgets the last message and its repeat count (tests).
void ResetTraceState();

} // namespace modTrace
