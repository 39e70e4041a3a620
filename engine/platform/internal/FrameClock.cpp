/*
 * Holds the process-wide current frame clock, which starts as a CLOCK_MONOTONIC reader and goes
 * back to it whenever null is set.
 */
#include "platform/internal/FrameClock.h"

#include <ctime>

namespace kaze {

namespace {

class MonotonicClock : public FrameClock
{
public:
    bool read(int64_t& microseconds) override
    {
        timespec ts{};
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
            return false;
        // Example: tv_sec 3 and tv_nsec 2500 give 3000002; the part below a microsecond is
        // dropped.
        microseconds = static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
        return true;
    }
};

MonotonicClock g_monotonic;
FrameClock* g_current = &g_monotonic;

} // namespace

FrameClock* FrameClock::current()
{
    return g_current;
}

void FrameClock::setCurrent(FrameClock* clock)
{
    g_current = clock ? clock : &g_monotonic;
}

} // namespace kaze
