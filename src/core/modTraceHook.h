#pragma once

#include <QString>

#include <functional>

// The seam through which the core's helpers write trace lines. The trace
// module installs its writer at start-up; without one, lines are dropped.
namespace modTraceHook {

using TraceFunction = std::function<void(const QString& TraceString)>;

// Replaces the writer; an empty function drops lines.
void SetTraceFunction(TraceFunction function);

// Writes one line without a time value.
void Trace(const QString& TraceString);

} // namespace modTraceHook
