/*
 * Checks the investment gamble and the timed offers around it: the chance formula, the cost pegged
 * to an hour of income, what success and failure do to money and workers, the insurance, the free
 * grant, bonus items, the rotating tweets and the movie-reward offer. Every random outcome is
 * fixed by srand(1) just before the call, so rolls follow the draws listed above. A change in how
 * many times the model calls std::rand shifts every later outcome and its expected value.
 */
#include "GameModelFixture.h"

#include "game/support/RecordingEvents.h"
#include "game/support/RecordingShell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Glibc's generator after srand(1) draws 0.8401877, 0.3943829, 0.7830992, 0.7984400, 0.9116474,
// 0.1975514, 0.3352228, 0.7682296, 0.2777747, 0.5539700, 0.4773971, 0.6288709 (times 2^-31).
class GameInvestmentTest : public GameModelTest
{
protected:
    // What the model told the screens.
    RecordingEvents events;
};

TEST_F(GameInvestmentTest, ChanceFollowsTheFormula)
{
    struct Case
    {
        int successes;
        int failures;
        float extra;
        float chance;
    };
    // These cases pin the bounds: twenty successes with 0.03 extra give 0.08, and 1.2 extra is
    // capped at 1.
    const Case cases[] = {
        {0, 0, 0.0f, 0.5f},
        {1, 1, 0.1f, 0.75f},
        {10, 0, 0.0f, 0.05f},
        // 0.5 - 0.5 + 0.4: two failures after ten successes give 0.4 (the floor applies to the
        // sum, not to the successes' part).
        {10, 2, 0.0f, 0.4f},
        {20, 0, 0.03f, 0.08f},
        {0, 0, 1.2f, 1.0f},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, so only its own three keys count.
        clearStore();
        storeInt("totalGamblingSuccessCount", c.successes);
        storeInt("gamblingFailureCount", c.failures);
        storeDouble("gamblingAdd", c.extra);
        EXPECT_FLOAT_EQ(loaded()->getInvestChance(), c.chance) << c.successes << ", " << c.failures << ", " << c.extra;
    }
}

TEST_F(GameInvestmentTest, CostIsAnHourOfIncomeAndStaysFixedUntilReset)
{
    GameStatus state;
    // A new state costs 1000 and pays ten times that.
    EXPECT_EQ(state.getGamblingCost(), 1000.0);
    EXPECT_EQ(state.getGamblingReward(), 10000.0);
    for (int i = 0; i < 10; ++i)
        state.addFacilityLevel(1);
    // The cost is fixed when first read, so hiring does not change it. A reset recomputes an hour
    // of income: 10 workers bringing 1 a second give 3600.
    EXPECT_EQ(state.getGamblingCost(), 1000.0);
    state.resetGamblingCost();
    EXPECT_NEAR(state.getGamblingCost(), 3600.0, 1e-9);
}

TEST_F(GameInvestmentTest, SuccessPaysTenTimesTheCost)
{
    storeDouble("gamePoint", 5000);
    storeDouble("gamblingAdd", 0.35);
    storeInt("gamblingFailureCount", 0);
    auto state = loaded();
    std::srand(1);
    // The chance of 0.5 + 0.35 = 0.85 beats the first draw of 0.840, so the roll succeeds: 1000 is
    // paid, 10000 received and the extra chance used up.
    EXPECT_TRUE(state->invest(events));
    EXPECT_EQ(state->getGamePoint(), 5000.0 - 1000.0 + 10000.0);
    EXPECT_EQ(state->getTotalGamblingSuccessCount(), 1);
    EXPECT_EQ(state->getGamblingAdd(), 0.0f);
    EXPECT_EQ(state->getBasePower(), 0.0);
    // A success saves, which stamps the save time.
    EXPECT_GT(state->getSaveTime(), 0);
}

TEST_F(GameInvestmentTest, FailureCostsMoneyAndWorkersAndRaisesPower)
{
    storeDouble("gamePoint", 30000);
    storeDouble("gamblingAdd", 0.3);
    storeInt("facilityLevel0", 10);
    storeInt("troubleNumber0", 2);
    storeInt("restNumber0", 1);
    storeDouble("troubleCount0", 5);
    storeInt("facilityLevel1", 4);
    auto state = loaded();
    std::srand(1);
    EXPECT_FALSE(state->invest(events));
    // 0.84 > 0.8: a failure. The cost is an hour of 1F and 2F at 1.0 + 4.0 a second; the loss
    // draw of 0.394 takes 59.9 % of what is left.
    EXPECT_NEAR(state->getGamePoint(), (30000.0 - 18000.0) * (1 - (0.5 + 0.25 * 0.3943829)), 1e-3);
    // Each failure raises the base power by 0.05 and counts once in both failure counters, while
    // the extra chance is kept.
    EXPECT_EQ(state->getBasePower(), 0.05);
    EXPECT_EQ(state->getGamblingFailureCount(), 1);
    EXPECT_EQ(state->getTotalGamblingFailureCount(), 1);
    EXPECT_EQ(state->getGamblingAdd(), 0.3f);
    // 1F keeps at least 4: draws 0.783, 0.798, 0.912 stay, 0.198 and 0.335 leave, 0.768 stays,
    // 0.278 leaves, 0.554 stays, 0.477 leaves, 0.629 stays. 2F has no more than its 4 to keep.
    EXPECT_EQ(state->getFacilityLevel(1), 6);
    EXPECT_EQ(state->getFacilityLevel(2), 4);
    EXPECT_EQ(state->getLostWorkerCount(), 4);
    EXPECT_EQ(state->getTotalLevelDown(), 4);
    // The failure also clears every smoker and sleeper, refills 1F's smoke timer and tells the
    // screens once.
    EXPECT_EQ(state->getTroubleNumber(1), 0);
    EXPECT_EQ(state->getRestNumber(1), 0);
    EXPECT_EQ(state->getTroubleCount(1), 120.0f);
    EXPECT_EQ(events.names, std::vector<std::string>{"clearAllTrouble"});

    // The insurance brings back 80 % of them, rounded down, once.
    EXPECT_EQ(state->useInsurance(), 3);
    EXPECT_EQ(state->getFacilityLevel(1), 9);
    EXPECT_EQ(state->getTotalLevelDown(), 1);
    EXPECT_EQ(state->getLostWorkerCount(), 0);
    EXPECT_EQ(state->useInsurance(), 0);
}

TEST_F(GameInvestmentTest, InvestmentNeedsTheMoneyUnlessGranted)
{
    storeDouble("gamePoint", 999);
    auto state = loaded();
    std::srand(1);
    // 999 is below the cost of 1000, so nothing is paid, counted or saved.
    EXPECT_FALSE(state->invest(events));
    EXPECT_EQ(state->getGamePoint(), 999.0);
    EXPECT_EQ(state->getTotalGamblingFailureCount(), 0);
    EXPECT_EQ(state->getSaveTime(), 0);

    // The free grant succeeds without a roll and without paying.
    clearStore();
    storeInt("reviewStatus", 1);
    auto granted = loaded();
    std::srand(1);
    EXPECT_TRUE(granted->invest(events));
    // The first value after srand(1) is still waiting, which shows the grant drew nothing.
    EXPECT_EQ(std::rand(), 1804289383);
    EXPECT_EQ(granted->getGamePoint(), 10000.0);
    // The grant moves the review status from 1 to 2, so it is given once.
    EXPECT_EQ(granted->getReviewStatus(), 2);
}

TEST_F(GameInvestmentTest, BonusItemsRaiseTheChance)
{
    auto state = loaded();
    // A new game has one bonus item. Using it leaves none and adds 0.03, taking the chance from
    // 0.5 to 0.53.
    state->useGamblingBonusItem();
    EXPECT_EQ(state->getGamblingBonusItemNumber(), 0);
    EXPECT_EQ(state->getGamblingAdd(), 0.03f);
    EXPECT_FLOAT_EQ(state->getInvestChance(), 0.53f);
}

TEST_F(GameInvestmentTest, TweetsRotateThroughThreeTexts)
{
    storeDouble("totalGamePoint", 123456789);
    storeInt("totalDestroyRestCount", 4);
    storeInt("totalDestroyTroubleCount", 5);
    storeInt("totalGamblingFailureCount", 6);
    storeInt("totalGamblingSuccessCount", 7);
    auto state = loaded();
    RecordingShell shell;
    std::srand(1);
    for (int i = 0; i < 4; ++i)
        state->sendTweet(shell);
    ASSERT_EQ(shell.tweets.size(), 4u);
    EXPECT_EQ(shell.tweets[0].text, "总额赚了 1亿2345万円！「新戈布族股份有限公司」 #应用 #戈布 #游戏 #免费");
    EXPECT_EQ(shell.tweets[1].text, "总资产达到了1亿2345万円！「新戈布族股份有限公司」 #应用 #戈布 #游戏 #免费");
    EXPECT_EQ(shell.tweets[2].text, "4次叫醒了打瞌睡的社员5次训斥偷懒社员6次事业失败7次投资成功后总资产达到了1亿2345万円"
                                    "「新戈布族股份有限公司」 #应用 #戈布 #游戏 #免费");
    EXPECT_EQ(shell.tweets[3].text, shell.tweets[0].text);
    // The stored counter is 1 after four tweets, the index of the next text to send.
    EXPECT_EQ(kaze::UserDefault::getInstance()->getIntegerForKey("tweetCount", -1), 1);
    // Draws 0.840, 0.394, 0.783, 0.798 pick pictures 5, 2, 4, 4.
    EXPECT_EQ(shell.tweets[0].image, "gobu_tweet_pop5.png");
    EXPECT_EQ(shell.tweets[1].image, "gobu_tweet_pop2.png");
    EXPECT_EQ(shell.tweets[2].image, "gobu_tweet_pop4.png");
    // Only checks that the link contains this path part.
    EXPECT_NE(shell.tweets[0].url.find("/rodizoz/"), std::string::npos);
}

TEST_F(GameInvestmentTest, ChanceTweetWaitsThreeHours)
{
    GameStatus state;
    // With no tweet yet there is no wait. After one, the wait is 10800 s, counts down with the
    // clock and never goes negative.
    EXPECT_EQ(state.getTweetWaitTime(1700000000), 0);
    state.setTweetTime(1700000000);
    EXPECT_EQ(state.getTweetWaitTime(1700000000), 10800);
    EXPECT_EQ(state.getTweetWaitTime(1700000000 + 3600), 7200);
    EXPECT_EQ(state.getTweetWaitTime(1700000000 + 10800), 0);
    EXPECT_EQ(state.getTweetWaitTime(1700000000 + 20000), 0);
}

TEST_F(GameInvestmentTest, MovieOfferEveryNinetySecondsWhenAnAdIsReady)
{
    GameStatus state;
    RecordingShell shell;
    // Exactly 90 s only fills the timer; the offer comes once it is passed.
    state.updateMovieRewardTime(90.0f, shell, events);
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(state.getMovieRewardTime(), 90.0f);
    std::srand(1);
    // Passing 90 s rolls once, and the timer restarts at 0 after the offer.
    state.updateMovieRewardTime(0.5f, shell, events);
    // 0.84 is not below 0.5: the smoking room's offer.
    EXPECT_EQ(events.names, std::vector<std::string>{"startMovieRewardTrouble"});
    EXPECT_EQ(state.getMovieRewardTime(), 0.0f);

    // Draws 0.394: the office's offer.
    state.updateMovieRewardTime(91.0f, shell, events);
    EXPECT_EQ(events.names.back(), "startMovieRewardFacility");

    // Without a ready ad, or before the review check, the timer restarts without an offer.
    events.names.clear();
    // Each blocked case still resets the timer to 0.
    shell.movieReady = false;
    state.updateMovieRewardTime(91.0f, shell, events);
    shell.movieReady = true;
    shell.reviewCompleted = false;
    state.updateMovieRewardTime(91.0f, shell, events);
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(state.getMovieRewardTime(), 0.0f);
}

} // namespace
