/*
 * Forwards trace lines to one installed writer; testing for an empty one avoids the exception
 * std::function would throw.
 */
#include "core/modTraceHook.h"

namespace modTraceHook {

namespace {
TraceFunction& writer()
{
    static TraceFunction f;
    return f;
}
} // namespace

void SetTraceFunction(TraceFunction function) { writer() = std::move(function); }

void Trace(const QString& TraceString)
{
    if (writer())
        writer()(TraceString);
}

} // namespace modTraceHook
