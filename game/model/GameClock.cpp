/*
 * Keeps the installed clock, defaulting to a static clock that reads std::time. A null argument
 * reinstalls that default, so current never returns null.
 */
#include "model/GameClock.h"

namespace {

class SystemGameClock : public GameClock
{
public:
    std::time_t now() override { return std::time(nullptr); }
};

SystemGameClock s_system;
GameClock* s_current = &s_system;

} // namespace

GameClock* GameClock::current()
{
    return s_current;
}

void GameClock::setCurrent(GameClock* clock)
{
    s_current = clock != nullptr ? clock : &s_system;
}
