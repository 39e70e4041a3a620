#pragma once

#include <ctime>

// The wall clock of the game's rules: save stamps, the time away, the tweet wait and the
// notifications' fire times all read it. It is the system's clock unless the program installs
// another one, as a scripted run does so that replaying it gives the same store.
class GameClock
{
public:
    virtual ~GameClock() = default;
    // Seconds since the epoch.
    virtual std::time_t now() = 0;

    // The installed clock; the system's when none is.
    static GameClock* current();
    // Installs `clock` (not owned; it must outlive its use). Null restores the system's clock.
    static void setCurrent(GameClock* clock);
    static std::time_t time() { return current()->now(); }
};

// A clock that moves only when told to.
class ManualGameClock : public GameClock
{
public:
    explicit ManualGameClock(std::time_t start)
        : _now(start)
    {
    }
    std::time_t now() override { return _now; }
    void set(std::time_t value) { _now = value; }
    void advance(std::time_t seconds) { _now += seconds; }

private:
    std::time_t _now;
};
