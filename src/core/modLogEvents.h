#pragma once

#include <QString>

namespace ado {
class Connection;
}

// The shared event log LOGS.EVENTS: one row per session start by an
// automation client.
namespace modLogEvents {

// Adds one event-log row on the connection (the shared connection when null).
// Asynchronous unless synchronous is set: the open then runs in the
// background while pending events are processed. Errors reach the caller.
void LogEvent(const QString& sessionNumber, const QString& userId, const QString& programName, int32_t recordType,
              const QString& data = QString(), ado::Connection* connection = nullptr,
              const QString& startEnd = QStringLiteral("0"), bool synchronous = false);

// The program's file name without extension, a blank and major.minor.revision.
QString GetVersionText();

} // namespace modLogEvents
