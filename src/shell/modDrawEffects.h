#pragma once

#include <cstdint>
#include <functional>

// Frame pacing of the caption fades.
namespace modDrawEffects {

// The clock a fade runs by: the tick counter in milliseconds and the step
// that lets pending window events run while waiting.
struct TickClock {
    std::function<int32_t()> tick;
    std::function<void()> processEvents;
};

// The system tick counter and the application's event loop.
TickClock SystemClock();

// Keeps an animation on time: moves Frame on (back when Reverse) by the
// frames it is behind, or waits while it is more than three frames ahead.
// An arithmetic failure moves Frame by 10 instead.
void RegulateFrameRate(bool Reverse, int32_t StartTick, int16_t& Frame, int32_t& Elapsed, int32_t& FrameCount,
                       float MsPerFrame, const TickClock& clock = SystemClock());

} // namespace modDrawEffects
