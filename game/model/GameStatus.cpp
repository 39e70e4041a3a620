/*
 * Loads, checks and saves all game progress through the user-defaults store, and locks the two
 * money totals. getInstance builds the single state, loads it and applies the time away before any
 * caller sees it. load reads every key through StoredKeys, which notes the first key of the wrong
 * kind. On such damage it sets the store aside, reads every key again through a fresh reader, and
 * then clampLoadedValues pulls each value into range. write stamps the save time, sets every key,
 * flushes the store once and logs only the first failure of a run.
 */
#include "model/GameStatus.h"

#include "base/Formatter.h"
#include "base/Log.h"
#include "platform/UserDefault.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using kaze::UserDefault;

namespace {

// Indices are zero-based array indices, not floor numbers: floorKey("facilityLevel", 0) gives
// "facilityLevel0" for floor 1; tap-power item keys reuse it with the item index.
std::string floorKey(const char* prefix, int index)
{
    return kaze::formatString("%s%d", prefix, index);
}

// Both indices are zero-based, so floor 3, item 4 is "facilityItem_2_3".
std::string itemKey(int floorIndex, int itemIndex)
{
    return kaze::formatString("%s_%d_%d", "facilityItem", floorIndex, itemIndex);
}

// Times are stored as 32-bit ints and read back as unsigned, so saves keep working past 2038
// (until 2106) and every earlier save reads as it did.
int storedTime(std::time_t time)
{
    // A time past the int range wraps into the negative ints, e.g. 2147483648 is stored as
    // -2147483648, and loadedTime turns it back into 2147483648.
    return static_cast<int>(static_cast<uint32_t>(time));
}

std::time_t loadedTime(int stored)
{
    // A stored 0 reads as time 0, which applyOfflineProgress takes as "never saved".
    return static_cast<std::time_t>(static_cast<uint32_t>(stored));
}

void writeInt(const std::string& key, int value)
{
    UserDefault::getInstance()->setIntegerForKey(key.c_str(), value);
}

void writeBool(const std::string& key, bool value)
{
    UserDefault::getInstance()->setBoolForKey(key.c_str(), value);
}

void writeDouble(const std::string& key, double value)
{
    UserDefault::getInstance()->setDoubleForKey(key.c_str(), value);
}

int atLeastZero(int value)
{
    // Applied to counters so a damaged negative count reads as 0.
    return std::max(value, 0);
}

// value within [low, high]; a value that is not a number takes `otherwise`.
template <typename T>
T within(T value, T low, T high, T otherwise)
{
    // For an int T this test is never true, so `otherwise` is unused and an out-of-range int is
    // clamped, not replaced.
    if (std::isnan(static_cast<double>(value)))
        return otherwise;
    // Clamps low first, then high, so a NaN must be caught above, where both comparisons would
    // otherwise pass it through unchanged.
    return std::min(std::max(value, low), high);
}

} // namespace

// Reads the saved keys, one per stored type; a key that is absent takes its default. It notes
// the first key whose value is of another kind than the game saves, and a number that is not
// finite takes the key's default, with a log line.
class GameStatus::StoredKeys
{
public:
    int readInt(const std::string& key, int fallback)
    {
        // The kind is checked before the read, because the getter returns some value even for a
        // key of another kind.
        check(key, UserDefault::Kind::INTEGER, "a whole number");
        return UserDefault::getInstance()->getIntegerForKey(key.c_str(), fallback);
    }

    bool readBool(const std::string& key, bool fallback)
    {
        check(key, UserDefault::Kind::BOOLEAN, "a boolean");
        return UserDefault::getInstance()->getBoolForKey(key.c_str(), fallback);
    }

    double readDouble(const std::string& key, double fallback)
    {
        check(key, UserDefault::Kind::DOUBLE, "a number");
        const double value = UserDefault::getInstance()->getDoubleForKey(key.c_str(), fallback);
        // Infinity and NaN both fail here; a stored NaN would otherwise slip past the clamps'
        // comparisons.
        if (std::isfinite(value))
            return value;
        kaze::log("the saved %s is %g, not a finite number: it starts from %g", key.c_str(), value, fallback);
        return fallback;
    }

    // Empty while every value read was of its key's kind.
    const std::string& damage() const { return _damage; }

private:
    void check(const std::string& key, UserDefault::Kind kind, const char* expected)
    {
        // Only the first mismatch is recorded; once _damage is set, the short-circuit skips
        // isReadableAs for every later key.
        if (_damage.empty() && !UserDefault::getInstance()->isReadableAs(key.c_str(), kind))
            _damage = key + " is not " + expected;
    }

    // Describes the first key that held the wrong kind, e.g. "gamePoint is not a number".
    std::string _damage;
};

GameStatus* GameStatus::getInstance()
{
    // A function-local static runs its initializer once, so load and applyOfflineProgress happen
    // exactly once, before the pointer is returned.
    static GameStatus* const instance = [] {
        auto* made = new GameStatus();
        made->load();
        made->applyOfflineProgress();
        return made;
    }();
    return instance;
}

GameStatus::GameStatus()
{
    // Item flags are still all false here, so both timers start at the interval FacilityRules
    // gives with a factor of 1.
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        _troubleCount[floor - 1] = fullTroubleTime(floor);
        _restCount[floor - 1] = fullRestTime(floor);
    }
}

float GameStatus::fullTroubleTime(int floor) const
{
    // Owning the floor's trouble item passes 2.0 to FacilityRules instead of 1.0; the rest item in
    // fullRestTime passes 3.0.
    return FacilityRules::getTroubleTime(floor, hasTroubleItem(floor) ? 2.0f : 1.0f);
}

float GameStatus::fullRestTime(int floor) const
{
    return FacilityRules::getRestTime(floor, hasRestItem(floor) ? 3.0f : 1.0f);
}

void GameStatus::load()
{
    StoredKeys stored;
    loadKeys(stored);
    if (!stored.damage().empty()) {
        // The game writes no such value: the store is damaged. It is kept aside, as a file that
        // does not parse is, rather than overwritten by the next save, and the game starts anew.
        UserDefault::getInstance()->setAsideAsDamaged(stored.damage());
        // A new reader is needed because the first one keeps its damage note; this second pass is
        // not checked for damage.
        StoredKeys fresh;
        loadKeys(fresh);
    }
    // Runs after whichever pass was kept, so every loaded value is clamped exactly once.
    clampLoadedValues();
}

std::time_t GameStatus::storedSaveTime()
{
    // Reads without StoredKeys, so nothing is recorded as damage and nothing is logged.
    UserDefault* const store = UserDefault::getInstance();
    if (!store->isReadableAs("saveTime", UserDefault::Kind::INTEGER))
        return 0;
    return loadedTime(store->getIntegerForKey("saveTime", 0));
}

void GameStatus::loadKeys(StoredKeys& stored)
{
    // Order matters: within each floor the item flags are read before the timers, whose defaults
    // call fullTroubleTime and fullRestTime.
    _saveTime = loadedTime(stored.readInt("saveTime", 0));
    _gamePoint = stored.readDouble("gamePoint", 0.0);
    _totalGamePoint = stored.readDouble("totalGamePoint", 0.0);
    _totalTapCount = stored.readInt("totalTapCount", 0);
    _totalTapPoint = stored.readDouble("totalTapPoint", 0.0);
    _maxTapCombo = stored.readInt("maxTapCombo", 0);
    _totalTroubleCount = stored.readInt("totalTroubleCount", 0);
    _totalRestCount = stored.readInt("totalRestCount", 0);
    _totalDestroyTroubleCount = stored.readInt("totalDestroyTroubleCount", 0);
    _totalDestroyRestCount = stored.readInt("totalDestroyRestCount", 0);
    // Float fields are stored as doubles and narrowed on load.
    _boostCount = static_cast<float>(stored.readDouble("boostCount", 0.0));
    _tapComboCount = static_cast<float>(stored.readDouble("tapComboCount", 0.0));
    _basePower = stored.readDouble("basePower", 0.0);
    _totalLevel = stored.readInt("totalLevel", 0);
    _totalLevelDown = stored.readInt("totalLevelDown", 0);
    for (int i = 0; i < kFloorCount; ++i) {
        const int floor = i + 1;
        _facilityLevel[i] = stored.readInt(floorKey("facilityLevel", i), 0);
        for (int k = 0; k < kItemCount; ++k)
            _facilityItem[i][k] = stored.readBool(itemKey(i, k), false);
        _troubleItem[i] = stored.readBool(floorKey("troubleItem", i), false);
        _restItem[i] = stored.readBool(floorKey("restItem", i), false);
        // The timers' defaults are the full intervals with the item flags just read.
        _troubleCount[i] = static_cast<float>(stored.readDouble(floorKey("troubleCount", i), fullTroubleTime(floor)));
        _troubleNumber[i] = stored.readInt(floorKey("troubleNumber", i), 0);
        _restCount[i] = static_cast<float>(stored.readDouble(floorKey("restCount", i), fullRestTime(floor)));
        _restNumber[i] = stored.readInt(floorKey("restNumber", i), 0);
    }
    for (int k = 0; k < kItemCount; ++k)
        _tapPowerItem[k] = stored.readBool(floorKey("tapPowerItem", k), false);
    _gamblingFailureCount = stored.readInt("gamblingFailureCount", 0);
    _totalGamblingSuccessCount = stored.readInt("totalGamblingSuccessCount", 0);
    _totalGamblingFailureCount = stored.readInt("totalGamblingFailureCount", 0);
    _gamblingAdd = static_cast<float>(stored.readDouble("gamblingAdd", 0.0));
    _gamblingCost = stored.readDouble("gamblingCost", 0.0);
    _rewardButtonCount = stored.readInt("rewardButtonCount", 0);
    _reviewStatus = stored.readInt("reviewStatus", 0);
    _tutorialStatus =
        static_cast<TutorialStep>(stored.readInt("tutorialStatus", static_cast<int>(TutorialStep::Opening)));
    _tweetTime = loadedTime(stored.readInt("tweetTime", 0));
    // With no save the player starts holding one bonus item.
    _gamblingBonusItemNumber = stored.readInt("gamblingBonusItemNumber", 1);
    _gamblingBonusItemCount = static_cast<float>(stored.readDouble("gamblingBonusItemCount", 0.0));
    // Only an earned movie reward is stored (as true); a requested one does not survive.
    _movieRewardBonus = stored.readBool("movieRewardBonus", false) ? 2 : 0;
    _movieRewardBoost = stored.readBool("movieRewardBoost", false) ? 2 : 0;
}

void GameStatus::clampLoadedValues()
{
    // Each int counter that must not go below zero; a new counter field needs adding here to be
    // clamped.
    int* const counts[] = {&_totalTapCount, &_maxTapCombo, &_totalTroubleCount, &_totalRestCount,
                           &_totalDestroyTroubleCount, &_totalDestroyRestCount, &_totalLevel, &_totalLevelDown,
                           &_gamblingFailureCount, &_totalGamblingSuccessCount, &_totalGamblingFailureCount,
                           &_rewardButtonCount};
    for (int* count : counts)
        *count = atLeastZero(*count);
    // A power below 0 would make income and taps negative.
    _basePower = within(_basePower, 0.0, HUGE_VAL, 0.0);
    // Upper bounds: 120 s of boost, 30 s of tap combo and 300 s toward the next bonus item, as
    // used in the timer code.
    _boostCount = within(_boostCount, 0.0f, 120.0f, 0.0f);
    _tapComboCount = within(_tapComboCount, 0.0f, 30.0f, 0.0f);
    // Being ints, out-of-range values clamp, e.g. a stored 5 becomes 2 and -3 becomes 0.
    _gamblingBonusItemNumber = within(_gamblingBonusItemNumber, 0, 2, 1);
    _gamblingBonusItemCount = within(_gamblingBonusItemCount, 0.0f, 300.0f, 0.0f);
    _reviewStatus = within(_reviewStatus, 0, 2, 0);
    // Scoped-enum comparison uses the underlying numbers, so a stored 9 becomes Done and 0 becomes
    // Opening.
    _tutorialStatus = std::min(std::max(_tutorialStatus, TutorialStep::Opening), TutorialStep::Done);
    for (int i = 0; i < kFloorCount; ++i) {
        const int floor = i + 1;
        _facilityLevel[i] = atLeastZero(_facilityLevel[i]);
        // Keeps smokers plus sleepers at most the floor's workers, e.g. level 5 with 7 smokers and
        // 3 sleepers loads as 5 smokers and 0 sleepers.
        _troubleNumber[i] = within(_troubleNumber[i], 0, _facilityLevel[i], 0);
        _restNumber[i] = within(_restNumber[i], 0, _facilityLevel[i] - _troubleNumber[i], 0);
        // A timer must lie in (0, full interval]: one at 0 or below (or not a number) could keep
        // the time-away simulation from ever ending; it restarts full.
        const float fullTrouble = fullTroubleTime(floor);
        // The negated test also catches NaN, for which every comparison is false.
        if (!(_troubleCount[i] > 0.0f))
            _troubleCount[i] = fullTrouble;
        _troubleCount[i] = std::min(_troubleCount[i], fullTrouble);
        const float fullRest = fullRestTime(floor);
        if (!(_restCount[i] > 0.0f))
            _restCount[i] = fullRest;
        _restCount[i] = std::min(_restCount[i], fullRest);
    }
}

bool GameStatus::save(std::time_t now)
{
    // A normal save logs the first failed write of a run.
    return write(now, true);
}

bool GameStatus::saveOnExit()
{
    // Passes false: a failed save at exit is not logged here.
    return write(GameClock::time(), false);
}

bool GameStatus::write(std::time_t now, bool sayWhenFailing)
{
    // The stamp changes even if the flush then fails.
    _saveTime = now;
    writeInt("saveTime", storedTime(_saveTime));
    writeDouble("gamePoint", _gamePoint);
    writeDouble("totalGamePoint", _totalGamePoint);
    writeInt("totalTapCount", _totalTapCount);
    writeDouble("totalTapPoint", _totalTapPoint);
    writeInt("maxTapCombo", _maxTapCombo);
    writeInt("totalTroubleCount", _totalTroubleCount);
    writeInt("totalRestCount", _totalRestCount);
    writeInt("totalDestroyTroubleCount", _totalDestroyTroubleCount);
    writeInt("totalDestroyRestCount", _totalDestroyRestCount);
    writeDouble("boostCount", _boostCount);
    writeDouble("tapComboCount", _tapComboCount);
    writeDouble("basePower", _basePower);
    writeInt("totalLevel", _totalLevel);
    writeInt("totalLevelDown", _totalLevelDown);
    for (int i = 0; i < kFloorCount; ++i) {
        writeInt(floorKey("facilityLevel", i), _facilityLevel[i]);
        for (int k = 0; k < kItemCount; ++k)
            writeBool(itemKey(i, k), _facilityItem[i][k]);
        writeBool(floorKey("troubleItem", i), _troubleItem[i]);
        writeBool(floorKey("restItem", i), _restItem[i]);
        writeDouble(floorKey("troubleCount", i), _troubleCount[i]);
        writeInt(floorKey("troubleNumber", i), _troubleNumber[i]);
        writeDouble(floorKey("restCount", i), _restCount[i]);
        writeInt(floorKey("restNumber", i), _restNumber[i]);
    }
    for (int k = 0; k < kItemCount; ++k)
        writeBool(floorKey("tapPowerItem", k), _tapPowerItem[k]);
    writeInt("gamblingFailureCount", _gamblingFailureCount);
    writeInt("totalGamblingSuccessCount", _totalGamblingSuccessCount);
    writeInt("totalGamblingFailureCount", _totalGamblingFailureCount);
    writeDouble("gamblingAdd", _gamblingAdd);
    writeDouble("gamblingCost", _gamblingCost);
    writeInt("rewardButtonCount", _rewardButtonCount);
    writeInt("reviewStatus", _reviewStatus);
    writeInt("tutorialStatus", static_cast<int>(_tutorialStatus));
    writeInt("tweetTime", storedTime(_tweetTime));
    writeInt("gamblingBonusItemNumber", _gamblingBonusItemNumber);
    writeDouble("gamblingBonusItemCount", _gamblingBonusItemCount);
    writeBool("movieRewardBonus", _movieRewardBonus == 2);
    writeBool("movieRewardBoost", _movieRewardBoost == 2);
    // Every key reaches the disk in one write of the store, which replaces the file whole.
    const bool wasFailing = isSaveFailing();
    const bool saved = UserDefault::getInstance()->flush();
    // Said when saving stops working, not at every save that fails after it.
    if (!saved && !wasFailing && sayWhenFailing)
        kaze::log("the game could not be saved: it plays on, but what it does is not kept until a save succeeds");
    return saved;
}

bool GameStatus::isSaveFailing() const
{
    // True while the store reports a nonempty write failure.
    return !UserDefault::getInstance()->getWriteFailure().empty();
}

double GameStatus::getGamePoint()
{
    std::lock_guard<std::mutex> lock(_moneyLock);
    return _gamePoint;
}

void GameStatus::addGamePoint(double amount)
{
    {
        // Separate scopes keep the two locks from ever being held together; between them another
        // thread can see the new money on hand before the total has grown.
        std::lock_guard<std::mutex> lock(_moneyLock);
        _gamePoint += amount;
    }
    std::lock_guard<std::mutex> lock(_totalMoneyLock);
    _totalGamePoint += amount;
}

void GameStatus::useGamePoint(double amount)
{
    std::lock_guard<std::mutex> lock(_moneyLock);
    // No check is made here, so a caller that has not compared first can drive the money negative.
    _gamePoint -= amount;
}

double GameStatus::getTotalGamePoint()
{
    std::lock_guard<std::mutex> lock(_totalMoneyLock);
    return _totalGamePoint;
}

void GameStatus::addFacilityLevel(int floor)
{
    // The floor is 1-based; its level and the overall level total both grow by one before the
    // immediate save.
    ++_facilityLevel[floor - 1];
    ++_totalLevel;
    save();
}

void GameStatus::buyFacilityItem(int floor, int item)
{
    // Floor and item are both 1-based, mapped to [floor - 1][item - 1].
    _facilityItem[floor - 1][item - 1] = true;
    save();
}

void GameStatus::buyTroubleItem(int floor)
{
    _troubleItem[floor - 1] = true;
    save();
}

void GameStatus::buyRestItem(int floor)
{
    _restItem[floor - 1] = true;
    save();
}

void GameStatus::buyTapPowerItem(int item)
{
    _tapPowerItem[item - 1] = true;
    save();
}

bool GameStatus::hasTrouble() const
{
    // True when at least one floor has one or more smokers; hasRest does the same for sleepers.
    return std::any_of(std::begin(_troubleNumber), std::end(_troubleNumber), [](int n) { return n > 0; });
}

bool GameStatus::hasRest() const
{
    return std::any_of(std::begin(_restNumber), std::end(_restNumber), [](int n) { return n > 0; });
}
