/*
 * Checks GameStatus's idle timers through GameModelTest's store: values written with storeInt,
 * storeDouble and storeBool are read back by loaded(), and each test drives the state with offline
 * progress, per-frame timer updates or the send-back calls, then compares counts, counters and
 * points. Workers earn 0.1 per second each. A worker leaves to smoke when the 120 s trouble
 * counter runs out and to sleep when the 180 s rest counter does, and each counter then starts
 * over. Items, a pending boost and the tenth-of-the-floor cap keep workers at their desks.
 */
#include "GameModelFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace {

using GameTimersTest = GameModelTest;

TEST_F(GameTimersTest, TimeAwayPaysWorkersUntilTheyGoIdle)
{
    storeInt("facilityLevel0", 10);
    storeInt("saveTime", 1000);
    auto state = loaded();
    // Away for 200 s: smoking at 120 s and sleeping at 180 s each take one worker off the
    // 0.1-per-second payroll for the rest of the absence.
    state->applyOfflineProgress(1200);
    // 10 x 0.1 x 120 + 9 x 0.1 x 60 + 8 x 0.1 x 20
    EXPECT_NEAR(state->getGamePoint(), 190.0, 1e-9);
    EXPECT_EQ(state->getTroubleNumber(1), 1);
    EXPECT_EQ(state->getRestNumber(1), 1);
    // Counters count down again after each departure: 40 = 120 - (200 - 120) and 160 = 180 - (200
    // - 180).
    EXPECT_EQ(state->getTroubleCount(1), 40.0f);
    EXPECT_EQ(state->getRestCount(1), 160.0f);
}

TEST_F(GameTimersTest, TimeAwayWithNobodyAbleToLeave)
{
    struct Case
    {
        const char* what;
        int workers;
        int smokers;
        int sleepers;
        bool items;
        double income;
    };
    const Case cases[] = {
        // With both items nobody of five may leave: the whole absence is paid.
        {"items", 5, 0, 0, true, 5 * 0.1 * 1000},
        {"everyone idle", 4, 2, 2, false, 0},
        {"nobody hired", 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store so no key from the previous case carries over.
        clearStore();
        storeInt("facilityLevel0", c.workers);
        storeInt("troubleNumber0", c.smokers);
        storeInt("restNumber0", c.sleepers);
        storeBool("troubleItem0", c.items);
        storeBool("restItem0", c.items);
        storeInt("saveTime", 5000);
        auto state = loaded();
        // 1000 s away in every case.
        state->applyOfflineProgress(6000);
        EXPECT_NEAR(state->getGamePoint(), c.income, 1e-9) << c.what;
        EXPECT_EQ(state->getTroubleNumber(1), c.smokers) << c.what;
        EXPECT_EQ(state->getRestNumber(1), c.sleepers) << c.what;
    }
}

TEST_F(GameTimersTest, PendingBoostKeepsEveryoneAtWorkWhileAway)
{
    storeInt("facilityLevel0", 10);
    // A boost time is saved, yet the expected income below is the unboosted 1.0 per second over
    // all fourteen days, with nobody leaving.
    storeDouble("boostCount", 30);
    storeInt("saveTime", 1000);
    auto state = loaded();
    state->applyOfflineProgress(1000 + 14 * 86400);
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_NEAR(state->getGamePoint(), 14 * 86400 * 1.0, 1e-3);
}

TEST_F(GameTimersTest, AbsenceTooLongToCountStepByStepStillEnds)
{
    storeInt("facilityLevel0", 10);
    storeDouble("boostCount", 30);
    auto state = loaded();
    // Runs in a child process: alarm(10) ends it with SIGALRM if simulating 2^40 s step by step
    // takes longer than ten seconds, and std::_Exit leaves without destructors or atexit handlers;
    // exit code 0 needs both an end and some points earned.
    EXPECT_EXIT(
        {
            alarm(10);
            state->simulateOfflineFloor(1, 1L << 40);
            std::_Exit(state->getGamePoint() > 0.0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GameTimersTest, ALongFrameSendsOffNoMoreThanCanGo)
{
    struct Case
    {
        int workers;
        float seconds;
        int smokers;
    };
    // With 120 s per departure: one worker can leave only once, 250 s gives departures at 120 and
    // 240 s, and 100 s gives none.
    const Case cases[] = {{1, 500.0f, 1}, {2, 1000.0f, 2}, {10, 250.0f, 2}, {10, 100.0f, 0}};
    for (const Case& c : cases) {
        clearStore();
        storeInt("facilityLevel0", c.workers);
        auto state = loaded();
        state->updateTroubleTime(1, c.seconds);
        EXPECT_EQ(state->getTroubleNumber(1), c.smokers) << c.workers << " workers, " << c.seconds << " s";
        EXPECT_EQ(state->getTotalTroubleCount(), c.smokers);
        // When no one else may leave, the counter is held at the full 120 instead of running on.
        if (!state->canStartTrouble(1)) {
            EXPECT_EQ(state->getTroubleCount(1), 120.0f) << c.workers << " workers, " << c.seconds << " s";
        }
    }
}

TEST_F(GameTimersTest, ItemsCapIdleWorkersAtATenth)
{
    storeInt("facilityLevel0", 5);
    storeBool("troubleItem0", true);
    storeInt("facilityLevel1", 20);
    storeBool("restItem1", true);
    auto state = loaded();
    // Five workers with the smoke item: a tenth of five is below one, so nobody leaves and the
    // counter stays at the item's 240 s.
    state->updateTroubleTime(1, 1000.0f);
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_EQ(state->getTroubleCount(1), 240.0f);
    // Twenty workers with the rest item: ten long updates still leave only 20 / 10 = 2 asleep.
    for (int i = 0; i < 10; ++i)
        state->updateRestTime(2, 630.0f);
    EXPECT_EQ(state->getRestNumber(2), 2);
}

TEST_F(GameTimersTest, SendingBackChangesNothingWhenNobodyIsIdle)
{
    storeInt("facilityLevel0", 3);
    storeDouble("troubleCount0", 50);
    storeDouble("restCount0", 60);
    auto state = loaded();
    // Nobody is idle yet, so ending smoke and sleep must leave counts, destroy totals, the counter
    // and the 3 x 0.1 income untouched.
    state->endTrouble(1);
    state->endRest(1);
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_EQ(state->getRestNumber(1), 0);
    EXPECT_EQ(state->getTotalDestroyTroubleCount(), 0);
    EXPECT_EQ(state->getTotalDestroyRestCount(), 0);
    EXPECT_EQ(state->getTroubleCount(1), 50.0f);
    EXPECT_EQ(state->getWorkingIncome(1), 3 * 0.1);

    // The first 50 s uses up the stored counter of 50, so one worker leaves; the destroy total of
    // 1 below shows someone was sent back.
    state->updateTroubleTime(1, 50.0f);
    state->updateTroubleTime(1, 20.0f);
    state->endTrouble(1);
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_EQ(state->getTotalDestroyTroubleCount(), 1);
    // Sending back restores the full 120 s counter, not the 100 s left after the 20 s update.
    EXPECT_EQ(state->getTroubleCount(1), 120.0f);
}

TEST_F(GameTimersTest, ForcedSleepPutsOneWorkerPerFloorToSleep)
{
    storeInt("facilityLevel0", 5);
    storeInt("facilityLevel1", 5);
    // Floor 3 has no workers, so nobody can be put to sleep there.
    storeInt("facilityLevel2", 0);
    auto state = loaded();
    state->forceRestAll();
    EXPECT_EQ(state->getRestNumber(1), 1);
    EXPECT_EQ(state->getRestNumber(2), 0);
    EXPECT_EQ(state->getRestCount(2), 30.0f);
    EXPECT_EQ(state->getRestNumber(3), 0);
}

TEST_F(GameTimersTest, BonusItemsCollectWhileAwayUpToTwo)
{
    struct Case
    {
        int held;
        float collected;
        float away;
        int heldAfter;
        float collectedAfter;
    };
    // Items come every 300 s up to two: 200 + 400 = 600 s tops one held item up to two and drops
    // the rest, 250 + 50 = 300 s gives exactly one with nothing left over, and at two the
    // collected time stays 0.
    const Case cases[] = {
        {1, 200, 400, 2, 0}, {0, 100, 550, 2, 0}, {0, 0, 100, 0, 100}, {0, 250, 50, 1, 0}, {2, 0, 9999, 2, 0},
        {0, 10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        clearStore();
        storeInt("gamblingBonusItemNumber", c.held);
        storeDouble("gamblingBonusItemCount", c.collected);
        auto state = loaded();
        state->applyOfflineBonusItem(c.away);
        EXPECT_EQ(state->getGamblingBonusItemNumber(), c.heldAfter) << c.held << ", " << c.collected << ", " << c.away;
        EXPECT_EQ(state->getGamblingBonusItemCount(), c.collectedAfter) << c.held << ", " << c.collected << ", " << c.away;
    }

    // A fresh GameStatus outside the store: 299 s already yields one item and 2 s more the second,
    // after which added time is not kept.
    GameStatus playing;
    playing.addGamblingBonusItemTime(299.0f);
    EXPECT_EQ(playing.getGamblingBonusItemNumber(), 1);
    playing.addGamblingBonusItemTime(2.0f);
    EXPECT_EQ(playing.getGamblingBonusItemNumber(), 2);
    EXPECT_EQ(playing.getGamblingBonusItemCount(), 0.0f);
    playing.addGamblingBonusItemTime(500.0f);
    EXPECT_EQ(playing.getGamblingBonusItemNumber(), 2);
    EXPECT_EQ(playing.getGamblingBonusItemCount(), 0.0f);
}

TEST_F(GameTimersTest, IdleEstimate)
{
    struct Case
    {
        const char* what;
        int workers;
        int smokers;
        bool smokeItem;
        float seconds;
    };
    // Two workers are both idle once the second leaves at 180 s; with smoking blocked, each of
    // five leaves only to sleep, 5 x 180 = 900.
    const Case cases[] = {
        {"two workers", 2, 0, false, 180},
        // The smoke timer is blocked by the item: five sleep expiries of 180 s.
        {"blocked smoking", 5, 0, true, 900},
        {"everyone idle", 2, 2, false, 0},
        {"nobody", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        clearStore();
        storeInt("facilityLevel0", c.workers);
        storeInt("troubleNumber0", c.smokers);
        storeBool("troubleItem0", c.smokeItem);
        auto state = loaded();
        EXPECT_EQ(state->getStopTime(1), c.seconds) << c.what;
        EXPECT_EQ(state->getTroubleCount(1), c.smokeItem ? 240.0f : 120.0f) << "the estimate changes nothing";
    }
    clearStore();
    storeInt("facilityLevel0", 2);
    storeInt("facilityLevel1", 1);
    // Floors of two and one worker give 180, the two-worker floor's figure.
    EXPECT_EQ(loaded()->getAllStopTime(), 180.0f);
}

} // namespace
