// Income, floors opening, the item tables, taps with their combo, and boost mode.
#include "model/GameStatus.h"

#include "model/FloorTable.h"

#include <algorithm>

namespace {

// Worker counts a floor needs before items 1 to 4 unlock. They are the same on every floor and
// indexed by item - 1.
const int kFloorItemNeed[GameStatus::kItemCount] = {10, 25, 50, 100};
// Income multipliers of items 1 to 4. getFacilityItemPower multiplies the owned ones, so all four
// give 1.5 × 3 × 6 × 15 = 405.
const float kFloorItemRate[GameStatus::kItemCount] = {1.5f, 3.0f, 6.0f, 15.0f};

struct TapPowerItem
{
    double price;
    const char* name;
    const char* text;
};

// Tap-power items 1 to 4, indexed by item - 1; each price is 400 times the one before.
const TapPowerItem kTapPowerItems[GameStatus::kItemCount] = {
    {6000, "职业训练", "首先在职业训练学校学习网络知识"},
    {2.4e6, "网游", "在网游上增加新戈布族朋友"},
    {9.6e8, "商务书", "在网上轻易赚钱的方法"},
    {3.84e11, "研讨会", "每秒可以赚１亿的不劳所得研讨会"},
};

// A combo ends 30 seconds after the last tap; boost mode lasts 120 seconds.
constexpr float kComboSeconds = 30.0f;
constexpr float kBoostSeconds = 120.0f;

} // namespace

float GameStatus::getPower() const
{
    // One plus _basePower, which each failed investment raises by 0.05; two failures give 1.1 on
    // top of the starting _basePower.
    return static_cast<float>(_basePower + 1.0);
}

float GameStatus::getFacilityItemPower(int floor) const
{
    float power = 1.0f;
    for (int item = 1; item <= kItemCount; ++item)
        if (hasFacilityItem(floor, item))
            power *= getFacilityItemRate(floor, item);
    return power;
}

double GameStatus::getTotalIncome() const
{
    double total = 0.0;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        total += FacilityRules::getIncome(floor, getFacilityLevel(floor), getFacilityItemPower(floor), getPower());
    return total;
}

double GameStatus::getWorkingIncome(int floor) const
{
    return FacilityRules::getWorkingIncome(floor, getFacilityLevel(floor), getTroubleNumber(floor), getRestNumber(floor),
                                           getFacilityItemPower(floor), getPower());
}

double GameStatus::getHirePrice(int floor) const
{
    return FacilityRules::getHirePrice(floor, getFacilityLevel(floor));
}

bool GameStatus::isFacilityOpen(int floor) const
{
    // Floor n opens once floor n - 1 holds its openNeed workers. investFailure never takes a floor
    // below openNeed + 1 once it is above that, so a failure never closes an open floor.
    return floor == 1 || getFacilityLevel(floor - 1) >= FacilityRules::getOpenNeed(floor - 1);
}

int GameStatus::getOpenFacilityCount() const
{
    int count = 1;
    // Counts consecutive open floors from 1 and stops at the first closed one; the result is 1 to
    // kFloorCount.
    while (count < kFloorCount && isFacilityOpen(count + 1))
        ++count;
    return count;
}

int GameStatus::getStaffedFloorCount() const
{
    int count = 0;
    // Counts floors staffed without a gap from floor 1, so a staffed floor above an empty one is
    // not counted. The result is at least 1, so getTapRate always gets a valid row.
    while (count < kFloorCount && getFacilityLevel(count + 1) > 0)
        ++count;
    return count > 0 ? count : 1;
}

bool GameStatus::isFacilityItemLocked(int floor, int item) const
{
    // Example: item 2 needs 25 workers, so a floor with 24 is locked.
    return getFacilityLevel(floor) < getFacilityItemNeed(floor, item);
}

double GameStatus::getFacilityItemPrice(int floor, int item)
{
    // Prices vary by floor, while the rate and the need ignore it.
    return FloorTable::row(floor).items[item - 1].price;
}

float GameStatus::getFacilityItemRate(int, int item)
{
    return kFloorItemRate[item - 1];
}

int GameStatus::getFacilityItemNeed(int, int item)
{
    return kFloorItemNeed[item - 1];
}

std::string GameStatus::getFacilityItemImage(int floor, int item)
{
    // Example: itemArt "1" and item 2 give "dialogItem1_2.png".
    return std::string("dialogItem") + FloorTable::row(floor).itemArt + "_" + std::to_string(item) + ".png";
}

std::string GameStatus::getFacilityItemName(int floor, int item)
{
    return FloorTable::row(floor).items[item - 1].name;
}

std::string GameStatus::getFacilityItemText(int floor, int item)
{
    return FloorTable::row(floor).items[item - 1].text;
}

double GameStatus::getTroubleItemPrice(int floor)
{
    return FloorTable::row(floor).troubleItemPrice;
}

double GameStatus::getRestItemPrice(int floor)
{
    return FloorTable::row(floor).restItemPrice;
}

std::string GameStatus::getTroubleItemImage(int)
{
    return "kanri.png";
}

std::string GameStatus::getTroubleItemName(int)
{
    return "勤怠管理大野部长";
}

std::string GameStatus::getTroubleItemText(int)
{
    return "严格管理偷懒的新戈布族。大幅减少去抽烟室的人。";
}

std::string GameStatus::getRestItemImage(int)
{
    return "hisho.png";
}

std::string GameStatus::getRestItemName(int)
{
    return "美人秘书玛丽";
}

std::string GameStatus::getRestItemText(int)
{
    return "动机大幅UP!大量减少打瞌睡的新戈布族。\n投资失败时的退职者数量也会减少";
}

double GameStatus::getTapPowerItemPrice(int item)
{
    return kTapPowerItems[item - 1].price;
}

float GameStatus::getTapPowerItemRate(int)
{
    return 2.0f;
}

std::string GameStatus::getTapPowerItemImage(int item)
{
    // Tap-power pictures use key 0 in the same naming scheme as the floor items.
    return "dialogItem0_" + std::to_string(item) + ".png";
}

std::string GameStatus::getTapPowerItemName(int item)
{
    return kTapPowerItems[item - 1].name;
}

std::string GameStatus::getTapPowerItemText(int item)
{
    return kTapPowerItems[item - 1].text;
}

std::string GameStatus::getBuildingImage(int floor)
{
    return FloorTable::row(floor).buildingImage;
}

std::string GameStatus::getBuildingName(int floor)
{
    return FloorTable::row(floor).buildingName;
}

std::string GameStatus::getBuildingText(int floor)
{
    return FloorTable::row(floor).buildingText;
}

// True when some floor item is unowned, unlocked and affordable; items on floors short of workers
// do not count.
bool GameStatus::canBuyAnyFacilityItem()
{
    const double money = getGamePoint();
    for (int floor = 1; floor <= kFloorCount; ++floor)
        for (int item = 1; item <= kItemCount; ++item)
            if (!hasFacilityItem(floor, item) && !isFacilityItemLocked(floor, item)
                && money >= getFacilityItemPrice(floor, item))
                return true;
    return false;
}

// Checks floor items, then tap-power items, then the per-floor management items; the first
// affordable unowned one ends the search.
bool GameStatus::canBuyAnyItem()
{
    if (canBuyAnyFacilityItem())
        return true;
    const double money = getGamePoint();
    for (int item = 1; item <= kItemCount; ++item)
        if (!hasTapPowerItem(item) && getTapPowerItemPrice(item) <= money)
            return true;
    // The management items are offered on every floor, open or not.
    for (int floor = 1; floor <= kFloorCount; ++floor)
        if (!hasRestItem(floor) && getRestItemPrice(floor) <= money)
            return true;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        if (!hasTroubleItem(floor) && getTroubleItemPrice(floor) <= money)
            return true;
    return false;
}

float GameStatus::getTapMultiplier() const
{
    // Each owned tap-power item doubles the tap and each owned floor item adds 5%, compounding:
    // two tap items and three floor items give 4 × 1.05³ ≈ 4.63.
    float multiplier = 1.0f;
    for (int item = 1; item <= kItemCount; ++item)
        if (hasTapPowerItem(item))
            multiplier *= 2.0f;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        for (int item = 1; item <= kItemCount; ++item)
            if (hasFacilityItem(floor, item))
                multiplier *= 1.05f;
    return multiplier;
}

float GameStatus::getTapPoint() const
{
    // Before floor 1 has a worker, a tap earns only the income power. After that, every worker on
    // every floor adds the tap factor for the current staffed-floor count.
    float value = getPower();
    if (getFacilityLevel(1) >= 1) {
        const float rate = FacilityRules::getTapRate(getStaffedFloorCount());
        for (int floor = 1; floor <= kFloorCount; ++floor)
            value = value + rate * static_cast<float>(getFacilityLevel(floor));
    }
    value = value * getTapMultiplier();
    // Each combo step adds 0.2%, so a combo of 50 multiplies the tap by 1.1.
    const float comboBonus = static_cast<float>(_tapCombo) * 0.002f;
    return static_cast<float>(static_cast<double>(value) * (1.0 + static_cast<double>(comboBonus)));
}

void GameStatus::addTap(float value)
{
    ++_totalTapCount;
    _totalTapPoint += value;
    // The maximum is raised before the increment, so it ends equal to the new combo.
    if (_tapCombo >= _maxTapCombo)
        _maxTapCombo = _tapCombo + 1;
    ++_tapCombo;
    // A tap restarts the 30-second combo window.
    _tapComboCount = 0.0f;
}

void GameStatus::addTapComboTime(float seconds)
{
    _tapComboCount += seconds;
    // The combo resets only through this call, so the caller must feed it frame time for a combo
    // ever to end.
    if (_tapComboCount >= kComboSeconds) {
        _tapCombo = 0;
        _tapComboCount = 0.0f;
    }
}

float GameStatus::getTapComboRest() const
{
    // The fraction of the combo window left: 1 right after a tap, falling towards 0.
    return (kComboSeconds - _tapComboCount) / kComboSeconds;
}

void GameStatus::startBoost()
{
    // Sends everyone smoking or asleep back to work before the boost starts. endTrouble and
    // endRest each remove one worker, hence the loops.
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        while (getTroubleNumber(floor) > 0)
            endTrouble(floor);
        while (getRestNumber(floor) > 0)
            endRest(floor);
    }
    _boostCount = kBoostSeconds;
}

void GameStatus::updateBoostTime(float seconds)
{
    if (_boostCount > 0.0f)
        _boostCount = std::max(_boostCount - seconds, 0.0f);
}

float GameStatus::getBoostRate() const
{
    return _boostCount > 0.0f ? 1.5f : 1.0f;
}
