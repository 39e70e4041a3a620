#pragma once

#include <cstdint>

namespace kaze {

// The time source of the frame loop. Frame steps and timers are differences of its readings,
// so it must never run backwards: the default reads CLOCK_MONOTONIC, which a wall-clock change
// (NTP, the user setting the date) does not move. Tests and recordings make a clock of their own
// current to make every frame step exact.
class FrameClock
{
public:
    virtual ~FrameClock() = default;
    // Microseconds from an arbitrary fixed origin; false when the clock cannot be read.
    virtual bool read(int64_t& microseconds) = 0;

    // The clock every frame-loop reading goes through.
    static FrameClock* current();
    // Makes `clock` the current one (not owned; it must outlive its use). Null restores the
    // monotonic clock.
    static void setCurrent(FrameClock* clock);
    // Reads the current clock.
    static bool now(int64_t& microseconds) { return current()->read(microseconds); }
};

// A clock that moves only when told to.
class ManualFrameClock : public FrameClock
{
public:
    explicit ManualFrameClock(int64_t start = 0)
        : _now(start)
    {
    }
    bool read(int64_t& microseconds) override
    {
        microseconds = _now;
        return true;
    }
    void advance(int64_t microseconds) { _now += microseconds; }
    void set(int64_t microseconds) { _now = microseconds; }

private:
    int64_t _now;
};

} // namespace kaze
