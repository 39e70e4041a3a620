/*
 * Checks the game model's arithmetic on fresh or store-loaded states: item multipliers, income
 * that counts only working staff, tap value, hire prices, floor opening, the combo window, what
 * can be afforded, the boost and floor texts. Tests either seed the store with the keys load
 * reads, with floors and items indexed from 0, and call loaded(), or build a GameStatus directly
 * to get the defaults.
 */
#include "GameModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GameEconomyTest = GameModelTest;

TEST_F(GameEconomyTest, FloorItemsMultiplyIncomeAndTaps)
{
    GameStatus state;
    // A floor with no items has power 1, and items multiply it. Two items give 9; all four give
    // 405, which is 9 times 45. 2F stays at 1 throughout.
    EXPECT_EQ(state.getFacilityItemPower(1), 1.0f);
    state.buyFacilityItem(1, 1);
    state.buyFacilityItem(1, 3);
    EXPECT_EQ(state.getFacilityItemPower(1), 9.0f);
    state.buyFacilityItem(1, 2);
    state.buyFacilityItem(1, 4);
    EXPECT_EQ(state.getFacilityItemPower(1), 405.0f);
    EXPECT_EQ(state.getFacilityItemPower(2), 1.0f);

    for (int item = 1; item <= 4; ++item)
        state.buyTapPowerItem(item);
    for (int floor = 1; floor <= GameStatus::kFloorCount; ++floor)
        for (int item = 1; item <= 4; ++item)
            state.buyFacilityItem(floor, item);
    // With every tap item and every floor item bought, the tap multiplier is pinned as a
    // regression value.
    EXPECT_FLOAT_EQ(state.getTapMultiplier(), 136.91412f);
}

TEST_F(GameEconomyTest, IncomeCountsOnlyWorkersAtWork)
{
    // 1F has 10 workers, 2 of them smoking and 1 asleep, so its working income counts 7 while the
    // total counts all 10.
    storeInt("facilityLevel0", 10);
    storeInt("troubleNumber0", 2);
    storeInt("restNumber0", 1);
    storeInt("facilityLevel1", 4);
    // Floor index 1 and item index 0: the first item of 2F.
    storeBool("facilityItem_1_0", true);
    storeDouble("basePower", 0.5);
    auto state = loaded();
    // The power is 1 plus the stored base power of 0.5.
    EXPECT_EQ(state->getPower(), 1.5f);
    EXPECT_NEAR(state->getWorkingIncome(1), 7 * 0.15, 1e-12);
    EXPECT_NEAR(state->getWorkingIncome(2), 4 * 1.5 * 1.5, 1e-12);
    // Investments are priced with everyone at work.
    EXPECT_NEAR(state->getTotalIncome(), 10 * 0.15 + 4 * 1.5 * 1.5, 1e-12);
}

TEST_F(GameEconomyTest, TapValueGrowsWithWorkersItemsAndCombo)
{
    GameStatus state;
    EXPECT_EQ(state.getTapPoint(), 1.0f);
    for (int i = 0; i < 10; ++i)
        state.addFacilityLevel(1);
    // With one staffed floor each worker adds 0.01 to a tap, so 10 workers give 1.1.
    EXPECT_EQ(state.getTapPoint(), 1.1f);
    for (int i = 0; i < 5; ++i)
        state.addTap(state.getTapPoint());
    // Five taps make a combo of 5, which scales the tap by 1 + 5 × 0.002. The casts repeat the
    // model's float and double steps so the result can be compared exactly.
    EXPECT_EQ(state.getTapPoint(), static_cast<float>(static_cast<double>(1.1f) * (1.0 + static_cast<double>(5 * 0.002f))));
    // A second staffed floor switches every worker to the next tap factor.
    state.addFacilityLevel(2);
    // The combo is cleared and its 30 s timer run out, so only the 11 workers at 0.02 each count,
    // giving 1.22. Tap item 1 then doubles that.
    state.resetTapComboTime();
    state.addTapComboTime(30.0f);
    EXPECT_FLOAT_EQ(state.getTapPoint(), 1.0f + 0.02f * 11);
    state.buyTapPowerItem(1);
    EXPECT_FLOAT_EQ(state.getTapPoint(), (1.0f + 0.02f * 11) * 2.0f);
}

TEST_F(GameEconomyTest, HirePricesGrowPerWorker)
{
    struct Case
    {
        int floor;
        int workers;
        double price;
    };
    // Each floor has a base price that grows per worker already hired. 1F starts at 10 and grows
    // by 1.1 per worker, 2F starts at 200, 5F starts at 1.6e6 and grows by 1.14, and 11F starts at
    // 1.024e14 and grows by 1.2.
    const Case cases[] = {{1, 0, 10}, {1, 2, 10 * 1.1 * 1.1}, {2, 0, 200}, {5, 3, 1.6e6 * std::pow(1.14, 3)},
                          {11, 0, 1.024e14}, {11, 1, 1.024e14 * 1.2}};
    for (const Case& c : cases)
        EXPECT_NEAR(FacilityRules::getHirePrice(c.floor, c.workers), c.price, c.price * 1e-12) << c.floor;
}

TEST_F(GameEconomyTest, FloorsOpenAsTheFloorBelowIsStaffed)
{
    struct Case
    {
        int workersOn1F;
        int workersOn2F;
        int open;
        int staffed;
    };
    // 2F opens once 1F has 3 workers, and 3F once 2F has 3. Workers on a floor that is not open,
    // as in the last case, count for nothing. With no workers at all, one floor is still open and
    // counted as staffed.
    const Case cases[] = {{0, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 2, 1}, {3, 2, 2, 2}, {3, 3, 3, 2}, {0, 5, 1, 1}};
    for (const Case& c : cases) {
        clearStore();
        storeInt("facilityLevel0", c.workersOn1F);
        storeInt("facilityLevel1", c.workersOn2F);
        auto state = loaded();
        EXPECT_EQ(state->getOpenFacilityCount(), c.open) << c.workersOn1F << "/" << c.workersOn2F;
        EXPECT_EQ(state->getStaffedFloorCount(), c.staffed) << c.workersOn1F << "/" << c.workersOn2F;
    }
    clearStore();
    for (int i = 0; i < 10; ++i)
        storeInt("facilityLevel" + std::to_string(i), 15);
    auto full = loaded();
    // Ten floors of 15 workers open all 11 floors, but 11F has nobody, so 10 are staffed.
    EXPECT_EQ(full->getOpenFacilityCount(), 11);
    EXPECT_TRUE(full->isFacilityOpen(11));
    EXPECT_EQ(full->getStaffedFloorCount(), 10);
}

TEST_F(GameEconomyTest, ComboEndsAfterThirtySecondsWithoutATap)
{
    GameStatus state;
    state.addTap(1.0f);
    state.addTap(1.0f);
    state.addTap(1.0f);
    EXPECT_EQ(state.getTapCombo(), 3);
    EXPECT_EQ(state.getMaxTapCombo(), 3);
    state.addTapComboTime(15.0f);
    // The rest is the share of the 30 s window still left: 0.5 after 15 s. At 29.5 s the combo
    // still holds; at 30 s it ends and the rest returns to 1.
    EXPECT_EQ(state.getTapComboRest(), 0.5f);
    state.addTapComboTime(14.5f);
    EXPECT_EQ(state.getTapCombo(), 3);
    state.addTapComboTime(0.5f);
    EXPECT_EQ(state.getTapCombo(), 0);
    EXPECT_EQ(state.getTapComboRest(), 1.0f);
    state.addTap(2.5f);
    EXPECT_EQ(state.getTapCombo(), 1);
    // The best combo keeps its old value of 3. The totals count every tap: 4 taps worth 1 + 1 + 1
    // + 2.5.
    EXPECT_EQ(state.getMaxTapCombo(), 3);
    EXPECT_EQ(state.getTotalTapCount(), 4);
    EXPECT_EQ(state.getTotalTapPoint(), 5.5);
}

TEST_F(GameEconomyTest, ItemsAreAffordableOnlyWhenTheFloorIsStaffedEnough)
{
    storeInt("facilityLevel0", 9);
    storeDouble("gamePoint", 1000);
    auto state = loaded();
    // Nine workers keep 1F's first item locked even with 1000 yen in hand; the tenth worker
    // unlocks it.
    EXPECT_TRUE(state->isFacilityItemLocked(1, 1));
    EXPECT_FALSE(state->canBuyAnyFacilityItem());
    EXPECT_FALSE(state->canBuyAnyItem());
    state->addFacilityLevel(1);
    EXPECT_TRUE(state->canBuyAnyFacilityItem());
    state->buyFacilityItem(1, 1);
    EXPECT_FALSE(state->canBuyAnyFacilityItem());
    // The tap-power item at 6000 and the anti-smoking item of 1F at 35000.
    state->addGamePoint(5000);
    EXPECT_TRUE(state->canBuyAnyItem());
    state->buyTapPowerItem(1);
    EXPECT_FALSE(state->canBuyAnyItem());
    state->addGamePoint(29000);
    EXPECT_TRUE(state->canBuyAnyItem());
}

TEST_F(GameEconomyTest, BoostSendsEveryoneBackAndLastsTwoMinutes)
{
    storeInt("facilityLevel0", 10);
    storeInt("troubleNumber0", 3);
    storeInt("restNumber0", 2);
    storeDouble("troubleCount0", 10);
    auto state = loaded();
    state->startBoost();
    // The 3 smokers and 2 sleepers go back to work and are counted as destroyed, and 1F's smoke
    // timer returns to its full 120.
    EXPECT_EQ(state->getTotalDestroyTroubleCount(), 3);
    EXPECT_EQ(state->getTotalDestroyRestCount(), 2);
    EXPECT_FALSE(state->hasTrouble());
    EXPECT_FALSE(state->hasRest());
    EXPECT_EQ(state->getTroubleCount(1), 120.0f);
    EXPECT_EQ(state->getBoostTime(), 120.0f);
    EXPECT_EQ(state->getBoostRate(), 1.5f);
    // Timers are held full while boosting.
    state->updateAllTroubleTime(119.0f);
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_EQ(state->getTroubleCount(1), 120.0f);
    // Two 100 s steps run past the 120 s boost, which ends at 0 rather than below it, and the rate
    // goes back to 1.
    state->updateBoostTime(100.0f);
    state->updateBoostTime(100.0f);
    EXPECT_EQ(state->getBoostTime(), 0.0f);
    EXPECT_EQ(state->getBoostRate(), 1.0f);
}

TEST(FacilityRulesTest, FloorTexts)
{
    EXPECT_EQ(FacilityRules::getCharacterImage(1), "gobu1.png");
    // 11F uses the gobu0 picture and item images prefixed b1, and its locked name carries no floor
    // prefix.
    EXPECT_EQ(FacilityRules::getCharacterImage(11), "gobu0.png");
    EXPECT_EQ(FacilityRules::getLockedName(10), "10F ????????????????");
    EXPECT_EQ(FacilityRules::getLockedName(11), "????????????????");
    EXPECT_EQ(GameStatus::getFacilityItemImage(11, 2), "dialogItemb1_2.png");
    EXPECT_EQ(GameStatus::getFacilityItemImage(10, 4), "dialogItem10_4.png");
    // The price is compared exactly, then checked to lie just above 2.5088e14 as a double.
    EXPECT_EQ(GameStatus::getFacilityItemPrice(10, 1), 250880000000000.03125);
    EXPECT_GT(GameStatus::getFacilityItemPrice(10, 1), 2.5088e14);
    // The building name ends in a tab, kept as it is stored.
    EXPECT_EQ(GameStatus::getBuildingName(1), "江户区小岩的老家\t");
}

} // namespace
