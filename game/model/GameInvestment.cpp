// Investments and their insurance, the bonus items' use, the movie-reward offers and tweets.
#include "model/GameStatus.h"

#include "model/GameEvents.h"
#include "model/MoneyFormat.h"
#include "model/ShellBridge.h"

#include "base/Formatter.h"
#include "platform/UserDefault.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The investment cost never falls below 1000, even with no income. Movie offers are checked every
// 90 seconds, and tweets wait 10800 seconds (three hours).
constexpr double kMinimumGamblingCost = 1000.0;
constexpr float kMovieOfferSeconds = 90.0f;
constexpr long kTweetWaitSeconds = 10800;
// The game's page on the maker's site; the app shell puts it on the site its settings name.
const char* const kGamePageUrl = "/rodizoz/";

// The game's random draw: rand() times 2^-31, a float in [0, 1).
float randomUnit()
{
    return static_cast<float>(std::rand()) * 0x1p-31f;
}

} // namespace

double GameStatus::getGamblingCost()
{
    // Fixed from the first time it is needed until it is reset.
    if (_gamblingCost == 0.0)
        resetGamblingCost();
    return _gamblingCost;
}

void GameStatus::resetGamblingCost()
{
    // One hour of full-staff income: 5 per second gives 18000, while anything under about 0.28 per
    // second pays the 1000 floor.
    _gamblingCost = std::max(getTotalIncome() * 3600.0, kMinimumGamblingCost);
}

double GameStatus::getGamblingReward()
{
    return getGamblingCost() * getGamblingRewardRate();
}

float GameStatus::getInvestChance() const
{
    // Starts at 50%, loses 5 points per success ever made, and gains 20 per failure in the current
    // streak. It never goes below 5%; bonus additions go on top, capped at 100%. Example: 4
    // successes and 1 failure give 0.5 - 0.2 + 0.2 = 0.5.
    float base = 0.5f - 0.05f * static_cast<float>(_totalGamblingSuccessCount)
        + 0.2f * static_cast<float>(_gamblingFailureCount);
    base = std::max(base, 0.05f);
    return std::min(_gamblingAdd + base, 1.0f);
}

bool GameStatus::invest(GameEvents& events)
{
    const double money = getGamePoint();
    const double cost = getGamblingCost();
    // _reviewStatus 1 marks a pending free grant; moving it to 2 means the grant is used only
    // once.
    if (_reviewStatus == 1) {
        // The free grant: no cost, no roll.
        _reviewStatus = 2;
    } else {
        if (money < cost)
            return false;
        // The cost is paid before the roll, so a failure loses both the cost and the share
        // investFailure takes.
        useGamePoint(cost);
        // The roll succeeds when the draw is at most the chance.
        if (!(randomUnit() <= getInvestChance())) {
            investFailure(events);
            ++_totalGamblingFailureCount;
            ++_gamblingFailureCount;
            save();
            return false;
        }
    }
    // The reward uses the cost fixed at the first getGamblingCost, which is not recomputed here. A
    // success clears the failure streak and the bonus additions.
    addGamePoint(getGamblingReward());
    ++_totalGamblingSuccessCount;
    _gamblingFailureCount = 0;
    _gamblingAdd = 0.0f;
    save();
    return true;
}

void GameStatus::investFailure(GameEvents& events)
{
    // Every failure raises the income power for good.
    _basePower += 0.05;
    // Takes 50% to 75% of the money, inside _moneyLock, which guards _gamePoint.
    const double loss = 0.5 + 0.25 * static_cast<double>(randomUnit());
    {
        std::lock_guard<std::mutex> lock(_moneyLock);
        _gamePoint -= _gamePoint * loss;
    }
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        const int i = floor - 1;
        _lostWorkers[i] = 0;
        const float leaveChance = hasRestItem(floor) ? 0.25f : 0.5f;
        // Nobody leaves below what keeps the next floor open, plus one.
        const int keep = FacilityRules::getOpenNeed(floor) + 1;
        const int draws = _facilityLevel[i];
        for (int draw = 0; draw < draws && _facilityLevel[i] > keep; ++draw) {
            if (randomUnit() < leaveChance) {
                --_facilityLevel[i];
                ++_lostWorkers[i];
                ++_totalLevelDown;
            }
        }
        // Everybody left is back at work.
        _troubleNumber[i] = 0;
        _restNumber[i] = 0;
        // The timers restart at their full lengths, so nobody smokes or sleeps right after a
        // failure.
        _troubleCount[i] = fullTroubleTime(floor);
        _restCount[i] = fullRestTime(floor);
    }
    events.troubleCleared();
}

int GameStatus::getLostWorkerCount() const
{
    int lost = 0;
    for (int count : _lostWorkers)
        lost += count;
    return lost;
}

int GameStatus::useInsurance()
{
    int back = 0;
    for (int i = 0; i < kFloorCount; ++i) {
        // Returns 80% of each floor's losses, truncated per floor, so 3 lost gives back 2. The
        // lost counts are then cleared, so insurance pays only once per failure.
        const int floorBack = static_cast<int>(_lostWorkers[i] * 0.8);
        _facilityLevel[i] += floorBack;
        _totalLevelDown -= floorBack;
        _lostWorkers[i] = 0;
        back += floorBack;
    }
    return back;
}

void GameStatus::useGamblingBonusItem()
{
    --_gamblingBonusItemNumber;
    _gamblingAdd += 0.03f;
}

void GameStatus::addGamblingAdd(float value)
{
    _gamblingAdd += value;
}

void GameStatus::updateMovieRewardTime(float seconds, ShellBridge& shell, GameEvents& events)
{
    _movieRewardTime += seconds;
    // An offer needs more than 90 seconds, a ready movie and a completed review; either way the
    // timer restarts.
    if (!(_movieRewardTime > kMovieOfferSeconds))
        return;
    if (shell.isMovieRewardReady() && shell.isReviewCompleted()) {
        if (randomUnit() < 0.5f)
            events.movieRewardOfferedOnFloor();
        else
            events.movieRewardOfferedInSmokingRoom();
    }
    _movieRewardTime = 0.0f;
}

void GameStatus::sendTweet(ShellBridge& shell)
{
    kaze::UserDefault* const defaults = kaze::UserDefault::getInstance();
    const int count = defaults->getIntegerForKey("tweetCount", 0);
    const std::string total = formatMoney(false, getTotalGamePoint());
    std::string text;
    int next = 0;
    // tweetCount steps 0, 1, 2 and then stays at 2, choosing the first text, the second, and then
    // the statistics text for every later tweet.
    if (count == 0) {
        text = kaze::formatString("总额赚了 %s円！「新戈布族股份有限公司」 #应用 #戈布 #游戏 #免费", total.c_str());
        next = 1;
    } else if (count == 1) {
        text = kaze::formatString("总资产达到了%s円！「新戈布族股份有限公司」 #应用 #戈布 #游戏 #免费", total.c_str());
        next = 2;
    } else {
        text = kaze::formatString(
            "%d次叫醒了打瞌睡的社员%d次训斥偷懒社员%d次事业失败%d次投资成功后总资产达到了%s円「新戈布族股份有限公司」 "
            "#应用 #戈布 #游戏 #免费",
            _totalDestroyRestCount, _totalDestroyTroubleCount, _totalGamblingFailureCount,
            _totalGamblingSuccessCount, total.c_str());
    }
    defaults->setIntegerForKey("tweetCount", next);
    defaults->flush();
    // Picks picture 1 to 5; the min keeps a draw that rounds to 5 within range.
    const int picture = std::min(static_cast<int>(randomUnit() * 5.0), 4);
    shell.sendTwitter(text, kaze::formatString("gobu_tweet_pop%d.png", picture + 1), kGamePageUrl);
}

long GameStatus::getTweetWaitTime(std::time_t now) const
{
    if (_tweetTime <= 0)
        return 0;
    // Seconds left of the three-hour wait after _tweetTime, never negative, and zero when no tweet
    // time is stored.
    return std::max(0L, static_cast<long>(_tweetTime + kTweetWaitSeconds - now));
}
