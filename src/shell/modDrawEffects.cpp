/*
 * Keeps a frame counter in step with a clock by comparing the average time per frame, Elapsed over
 * FrameCount, with MsPerFrame. The caller holds Frame, Elapsed and FrameCount between calls, and a
 * call updates them in place.
 */
#include "shell/modDrawEffects.h"

#include "platform/base/LdxError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

namespace modDrawEffects {

namespace {

int32_t elapsedSince(const TickClock& clock, int32_t start)
{
    // Unsigned subtraction stays right when the 32-bit counter wraps: from 2147483647 to
    // -2147483648 is 1 ms.
    return int32_t(uint32_t(clock.tick()) - uint32_t(start));
}

struct ArithmeticFailure {};

int16_t moved(int16_t frame, int64_t by, bool reverse)
{
    const int64_t f = reverse ? int64_t(frame) - by : int64_t(frame) + by;
    if (f < INT16_MIN || f > INT16_MAX)
        throw ArithmeticFailure{};
    return int16_t(f);
}

float divided(float a, float b)
{
    if (b == 0.0f)
        throw ArithmeticFailure{};
    return a / b;
}

} // namespace

TickClock SystemClock()
{
    // One timer for all callers, so a start tick read through one clock can be compared with a
    // later tick of another.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return {[] { return int32_t(timer.elapsed()); }, [] { QCoreApplication::processEvents(); }};
}

void RegulateFrameRate(bool Reverse, int32_t StartTick, int16_t& Frame, int32_t& Elapsed, int32_t& FrameCount,
                       float MsPerFrame, const TickClock& clock)
{
    try {
        Elapsed = elapsedSince(clock, StartTick);
        if (divided(float(Elapsed), float(FrameCount) + 1) > MsPerFrame) {
            // Behind: skip the frames the clock has run ahead by. More than
            // a 16-bit frame number can hold is an arithmetic failure.
            int64_t count = 0;
            // With MsPerFrame 20, Elapsed 100 and FrameCount 2 the averages are 33.3, 25 and 20,
            // so two frames are skipped and FrameCount ends at 4.
            while (divided(float(Elapsed), float(FrameCount) + 1) > MsPerFrame) {
                ++FrameCount;
                if (++count > 65536)
                    throw ArithmeticFailure{};
            }
            Frame = moved(Frame, count, Reverse);
        } else if (FrameCount > 3) {
            // Ahead by more than three frames: wait for the clock.
            while (divided(float(Elapsed), float(FrameCount) - 3) < MsPerFrame) {
                clock.processEvents();
                Elapsed = elapsedSince(clock, StartTick);
            }
        }
    } catch (const ArithmeticFailure&) {
        try {
            Frame = moved(Frame, 10, Reverse);
        } catch (const ArithmeticFailure&) {
            // Reached when even a move of 10 would leave the 16-bit range.
            throw LdxError(LdxError::Overflow, QStringLiteral("modDrawEffects.RegulateFrameRate"),
                           QStringLiteral("Overflow"));
        }
    }
}

} // namespace modDrawEffects
