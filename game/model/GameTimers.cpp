// The smoke (trouble) and sleep (rest) timers of the floors, the time away, the investment
// bonus items and the estimate of when everyone will be idle.
#include "model/GameStatus.h"

#include "base/Log.h"

#include <algorithm>

namespace {

constexpr float kBonusItemSeconds = 300.0f;
constexpr int kMaxBonusItems = 2;

// How many may be idle for one cause: everyone, or with the cause's item a tenth (rounded
// down, so none below ten workers).
int idleCap(int workers, bool hasItem)
{
    return hasItem ? static_cast<int>(static_cast<float>(workers) * 0.1f) : workers;
}

} // namespace

bool GameStatus::canStartTrouble(int floor) const
{
    const int workers = getFacilityLevel(floor);
    const int smokers = getTroubleNumber(floor);
    return smokers < idleCap(workers, hasTroubleItem(floor)) && workers - getRestNumber(floor) > smokers;
}

bool GameStatus::canStartRest(int floor) const
{
    const int workers = getFacilityLevel(floor);
    const int sleepers = getRestNumber(floor);
    return sleepers < idleCap(workers, hasRestItem(floor)) && workers - getTroubleNumber(floor) > sleepers;
}

void GameStatus::advanceIdleTimer(int floor, float seconds, bool smoking)
{
    const int i = floor - 1;
    float& timer = smoking ? _troubleCount[i] : _restCount[i];
    int& idle = smoking ? _troubleNumber[i] : _restNumber[i];
    int& total = smoking ? _totalTroubleCount : _totalRestCount;
    const float full = smoking ? fullTroubleTime(floor) : fullRestTime(floor);
    const auto canStart = [&] { return smoking ? canStartTrouble(floor) : canStartRest(floor); };

    // Held full while nobody can leave and during boost mode; counts down from full after.
    if (!canStart() || getFacilityLevel(floor) < 1 || _boostCount != 0.0f) {
        timer = full;
        return;
    }
    while (seconds > 0.0f) {
        const float step = std::min(seconds, timer);
        timer -= step;
        if (timer <= 0.0f) {
            ++idle;
            ++total;
            timer = full;
            // A long step can span several expiries: each one sends someone off only while
            // someone can still go.
            if (!canStart())
                return;
        }
        seconds -= step;
    }
}

void GameStatus::updateTroubleTime(int floor, float seconds)
{
    advanceIdleTimer(floor, seconds, true);
}

void GameStatus::updateRestTime(int floor, float seconds)
{
    advanceIdleTimer(floor, seconds, false);
}

void GameStatus::updateAllTroubleTime(float seconds)
{
    for (int floor = 1; floor <= kFloorCount; ++floor)
        updateTroubleTime(floor, seconds);
}

void GameStatus::updateAllRestTime(float seconds)
{
    for (int floor = 1; floor <= kFloorCount; ++floor)
        updateRestTime(floor, seconds);
}

void GameStatus::endTrouble(int floor)
{
    if (getTroubleNumber(floor) <= 0)
        return;
    --_troubleNumber[floor - 1];
    ++_totalDestroyTroubleCount;
    _troubleCount[floor - 1] = fullTroubleTime(floor);
}

void GameStatus::endRest(int floor)
{
    if (getRestNumber(floor) <= 0)
        return;
    --_restNumber[floor - 1];
    ++_totalDestroyRestCount;
    _restCount[floor - 1] = fullRestTime(floor);
}

void GameStatus::forceRestAll()
{
    // 180 s is the shortest sleep interval: at most one worker per floor falls asleep.
    for (int floor = 1; floor <= kFloorCount; ++floor)
        updateRestTime(floor, 180.0f);
}

void GameStatus::applyOfflineProgress(std::time_t now)
{
    if (_saveTime <= 0)
        return;
    const long away = static_cast<long>(now - _saveTime);
    kaze::logDetail("pastTime:%ld", away);
    for (int floor = 1; floor <= kFloorCount; ++floor)
        simulateOfflineFloor(floor, away);
    applyOfflineBonusItem(static_cast<float>(away));
}

void GameStatus::simulateOfflineFloor(int floor, long secondsAway)
{
    if (secondsAway < 1)
        return;
    const int i = floor - 1;
    const float shortestFull = std::min(fullTroubleTime(floor), fullRestTime(floor));
    float left = static_cast<float>(secondsAway);
    double gain = 0.0;
    // Event by event: each step runs to the next timer that expires, which sends one more
    // worker off, until nobody can leave or the time is used up.
    for (;;) {
        if (!canStartTrouble(floor) && !canStartRest(floor)) {
            gain += left * getWorkingIncome(floor);
            break;
        }
        const float step = _troubleCount[i] >= _restCount[i] ? std::min(_restCount[i], left)
                                                             : std::min(_troubleCount[i], left);
        const double income = getWorkingIncome(floor);
        updateTroubleTime(floor, step);
        updateRestTime(floor, step);
        const float remaining = left - step;
        gain += step * income;
        // A whole interval lost in the rounding of a very long absence would repeat for ever
        // (boost mode holds the timers full): the rest of the time is paid at the present rate.
        // A shorter step lost that way is the end of a timer that was part-way down, and the
        // next one is whole.
        if (!(remaining < left) && step >= shortestFull) {
            gain += left * getWorkingIncome(floor);
            break;
        }
        left = remaining;
        if (!(left > 0.0f))
            break;
    }
    if (gain > 0.0) {
        kaze::logDetail("gamePoint:%d:%lf", i, gain);
        addGamePoint(gain);
    }
}

void GameStatus::applyOfflineBonusItem(float secondsAway)
{
    if (secondsAway <= 0.0f)
        return;
    while (_gamblingBonusItemNumber < kMaxBonusItems) {
        const float need = kBonusItemSeconds - _gamblingBonusItemCount;
        if (secondsAway > need) {
            ++_gamblingBonusItemNumber;
            _gamblingBonusItemCount = 0.0f;
            secondsAway -= need;
            if (!(secondsAway > 0.0f))
                break;
            continue;
        }
        _gamblingBonusItemCount += secondsAway;
        if (_gamblingBonusItemCount >= kBonusItemSeconds) {
            ++_gamblingBonusItemNumber;
            _gamblingBonusItemCount = 0.0f;
        }
        break;
    }
}

void GameStatus::addGamblingBonusItemTime(float seconds)
{
    if (_gamblingBonusItemNumber >= kMaxBonusItems) {
        _gamblingBonusItemCount = 0.0f;
        return;
    }
    _gamblingBonusItemCount += seconds;
    if (_gamblingBonusItemCount >= kBonusItemSeconds) {
        ++_gamblingBonusItemNumber;
        _gamblingBonusItemCount = 0.0f;
    }
}

float GameStatus::getStopTime(int floor) const
{
    int atWork = getFacilityLevel(floor) - getTroubleNumber(floor) - getRestNumber(floor);
    if (atWork < 1)
        return 0.0f;
    const int workers = getFacilityLevel(floor);
    // A cause whose cap is 0 makes nobody idle: once its timer runs out it drops out.
    const bool smokeCounts = idleCap(workers, hasTroubleItem(floor)) != 0;
    const bool sleepCounts = idleCap(workers, hasRestItem(floor)) != 0;
    const float fullSmoke = fullTroubleTime(floor);
    const float fullSleep = fullRestTime(floor);
    bool smokeRuns = true;
    bool sleepRuns = true;
    float smoke = getTroubleCount(floor);
    float sleep = getRestCount(floor);
    float elapsed = 0.0f;
    const bool someoneCanLeave = canStartTrouble(floor) || canStartRest(floor);
    while (atWork > 0 && someoneCanLeave && (smokeRuns || sleepRuns)) {
        const float step = !smokeRuns ? sleep : !sleepRuns ? smoke : std::min(smoke, sleep);
        smoke -= step;
        sleep -= step;
        elapsed += step;
        if (smokeRuns && smoke <= 0.0f) {
            smokeRuns = smokeCounts;
            if (smokeCounts) {
                --atWork;
                smoke = fullSmoke;
            }
        }
        if (sleepRuns && sleep <= 0.0f) {
            sleepRuns = sleepCounts;
            if (sleepCounts) {
                --atWork;
                sleep = fullSleep;
            }
        }
    }
    return elapsed;
}

float GameStatus::getAllStopTime() const
{
    float longest = 0.0f;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        longest = std::max(longest, getStopTime(floor));
    return longest;
}
