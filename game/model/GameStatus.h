#pragma once

#include "model/FacilityRules.h"
#include "model/GameClock.h"

#include "base/Ref.h"

#include <ctime>
#include <mutex>
#include <string>

class GameEvents;
class ShellBridge;

// The steps of the tutorial, in order, each saved as its number: the opening story, tapping the
// building until 10 yen are saved, the first hire, waking the sleepers, and done.
enum class TutorialStep { Opening = 1, TapBuilding = 2, Hire = 3, WakeSleepers = 4, Done = 5 };

// All progress of the game: money, workers and their idle timers, items, investments, rewards
// and the tap combo, with the rules that change them and their saving in the user-defaults
// store. Floors are 1 to 11 (11 is B1F); floor items and tap-power items are 1 to 4.
//
// Main thread only, but for the money, whose two totals have locks of their own.
class GameStatus : public kaze::Ref
{
public:
    static constexpr int kFloorCount = FacilityRules::kFloorCount;
    static constexpr int kItemCount = 4;

    // The game's one instance: made on first use, loaded from the store, and brought up to date
    // with the time passed since its last save. Never released.
    static GameStatus* getInstance();

    // A state with every default, as before the first start. load() and applyOfflineProgress()
    // are what getInstance runs on it.
    GameStatus();

    // Reads every saved key (a missing one takes its default, and so does a number that is not
    // finite), then keeps what was read within the ranges play can reach, so a damaged store can
    // neither hang the game nor make its income negative. A store holding a value of another
    // kind than the game saves (a text or a list where a number belongs) is damaged: it is set
    // aside with a log line, as an unreadable store file is, and every key takes its default.
    void load();
    // The time of the store's last save as load() reads it, read alone and quietly (0 when
    // there is none, or it is not a whole number); load() says what it finds amiss.
    static std::time_t storedSaveTime();
    // Stamps the save time and writes every key in one write of the store: a crash at any moment
    // leaves either the previous save or this one. False when the store could not be written;
    // the first of a run of failed saves says so in the log.
    bool save() { return save(GameClock::time()); }
    bool save(std::time_t now);
    // True while the store's writes fail: the last save (or the store's last write) did not
    // reach the disk. The next write that does ends it.
    bool isSaveFailing() const;
    // What the app shell calls when the program is about to end (the window closes, a stop
    // signal): the progress since the last save is kept. False when it could not be, which
    // the program says itself.
    bool saveOnExit();
    // Pays the income earned while the game was away and lets workers leave as their timers ran
    // out; nothing on the first start.
    void applyOfflineProgress() { applyOfflineProgress(GameClock::time()); }
    void applyOfflineProgress(std::time_t now);

    // Money.
    double getGamePoint();
    void addGamePoint(double amount);
    // Takes the amount from the money on hand without checking it: callers compare first.
    void useGamePoint(double amount);
    double getTotalGamePoint();

    // Hiring and purchases; each saves at once. The purchases take no money: the caller pays.
    void addFacilityLevel(int floor);
    void buyFacilityItem(int floor, int item);
    void buyTroubleItem(int floor);
    void buyRestItem(int floor);
    void buyTapPowerItem(int item);

    // Plain accessors.
    int getTotalTapCount() const { return _totalTapCount; }
    double getTotalTapPoint() const { return _totalTapPoint; }
    int getMaxTapCombo() const { return _maxTapCombo; }
    int getTotalLevel() const { return _totalLevel; }
    int getTotalLevelDown() const { return _totalLevelDown; }
    int getTotalTroubleCount() const { return _totalTroubleCount; }
    int getTotalRestCount() const { return _totalRestCount; }
    int getTotalDestroyTroubleCount() const { return _totalDestroyTroubleCount; }
    int getTotalDestroyRestCount() const { return _totalDestroyRestCount; }
    int getTotalGamblingSuccessCount() const { return _totalGamblingSuccessCount; }
    int getTotalGamblingFailureCount() const { return _totalGamblingFailureCount; }
    int getFacilityLevel(int floor) const { return _facilityLevel[floor - 1]; }
    int getTroubleNumber(int floor) const { return _troubleNumber[floor - 1]; }
    int getRestNumber(int floor) const { return _restNumber[floor - 1]; }
    float getTroubleCount(int floor) const { return _troubleCount[floor - 1]; }
    float getRestCount(int floor) const { return _restCount[floor - 1]; }
    bool hasFacilityItem(int floor, int item) const { return _facilityItem[floor - 1][item - 1]; }
    bool hasTroubleItem(int floor) const { return _troubleItem[floor - 1]; }
    bool hasRestItem(int floor) const { return _restItem[floor - 1]; }
    bool hasTapPowerItem(int item) const { return _tapPowerItem[item - 1]; }
    bool hasTrouble() const;
    bool hasRest() const;
    float getBoostTime() const { return _boostCount; }
    int getReviewStatus() const { return _reviewStatus; }
    int getGamblingBonusItemNumber() const { return _gamblingBonusItemNumber; }
    float getGamblingBonusItemCount() const { return _gamblingBonusItemCount; }
    float getGamblingAdd() const { return _gamblingAdd; }
    int getGamblingFailureCount() const { return _gamblingFailureCount; }
    double getBasePower() const { return _basePower; }
    std::time_t getSaveTime() const { return _saveTime; }
    std::time_t getTweetTime() const { return _tweetTime; }
    int getRewardButtonCount() const { return _rewardButtonCount; }
    TutorialStep getTutorialStatus() const { return _tutorialStatus; }
    void setTutorialStatus(TutorialStep step) { _tutorialStatus = step; }
    int getSelectedFloor() const { return _selectedFloor; }
    void setSelectedFloor(int floor) { _selectedFloor = floor; }
    int getSelectedItem() const { return _selectedItem; }
    void setSelectedItem(int item) { _selectedItem = item; }
    int getSelectedTapPowerItem() const { return _selectedTapPowerItem; }
    void setSelectedTapPowerItem(int item) { _selectedTapPowerItem = item; }

    // Movie-reward states: the investment-chance bonus is 0 none, 1 requested, 2 earned; the
    // boost is 0 none, 1 requested.
    int getMovieRewardBonus() const { return _movieRewardBonus; }
    int getMovieRewardBoost() const { return _movieRewardBoost; }
    void clearMovieRewardBonus() { _movieRewardBonus = 0; }
    void requestMovieRewardBonus() { _movieRewardBonus = 1; }
    void earnMovieRewardBonus() { _movieRewardBonus = 2; }
    void clearMovieRewardBoost() { _movieRewardBoost = 0; }
    void requestMovieRewardBoost() { _movieRewardBoost = 1; }
    void resetMovieRewardTime() { _movieRewardTime = 0.0f; }

    // Economy: powers, income, floors opening, items and their tables.
    float getPower() const;
    float getFacilityItemPower(int floor) const;
    double getTotalIncome() const;
    // Income per second of the floor's workers at work.
    double getWorkingIncome(int floor) const;
    double getHirePrice(int floor) const;
    bool isFacilityOpen(int floor) const;
    int getOpenFacilityCount() const;
    int getStaffedFloorCount() const;
    bool isFacilityItemLocked(int floor, int item) const;
    static double getFacilityItemPrice(int floor, int item);
    static float getFacilityItemRate(int floor, int item);
    static int getFacilityItemNeed(int floor, int item);
    static std::string getFacilityItemImage(int floor, int item);
    static std::string getFacilityItemName(int floor, int item);
    static std::string getFacilityItemText(int floor, int item);
    static double getTroubleItemPrice(int floor);
    static double getRestItemPrice(int floor);
    static std::string getTroubleItemImage(int floor);
    static std::string getTroubleItemName(int floor);
    static std::string getTroubleItemText(int floor);
    static std::string getRestItemImage(int floor);
    static std::string getRestItemName(int floor);
    static std::string getRestItemText(int floor);
    static double getTapPowerItemPrice(int item);
    static float getTapPowerItemRate(int item);
    static std::string getTapPowerItemImage(int item);
    static std::string getTapPowerItemName(int item);
    static std::string getTapPowerItemText(int item);
    static std::string getBuildingImage(int floor);
    static std::string getBuildingName(int floor);
    static std::string getBuildingText(int floor);
    bool canBuyAnyFacilityItem();
    bool canBuyAnyItem();

    // Taps and their combo.
    float getTapMultiplier() const;
    float getTapPoint() const;
    void addTap(float value);
    int getTapCombo() const { return _tapCombo; }
    void addTapComboTime(float seconds);
    float getTapComboRest() const;
    void resetTapComboTime() { _tapComboCount = 0.0f; }

    // Boost mode: everyone back at work and 1.5 times the income for 120 s.
    void startBoost();
    void updateBoostTime(float seconds);
    float getBoostRate() const;

    // Smoke (trouble) and sleep (rest) timers.
    bool canStartTrouble(int floor) const;
    bool canStartRest(int floor) const;
    void updateTroubleTime(int floor, float seconds);
    void updateRestTime(int floor, float seconds);
    void updateAllTroubleTime(float seconds);
    void updateAllRestTime(float seconds);
    // One smoker, or one sleeper, back at work; nothing when there is none.
    void endTrouble(int floor);
    void endRest(int floor);
    void forceRestAll();
    void simulateOfflineFloor(int floor, long secondsAway);
    void applyOfflineBonusItem(float secondsAway);
    void addGamblingBonusItemTime(float seconds);
    // Estimated seconds until every worker of the floor, or of every floor, is idle.
    float getStopTime(int floor) const;
    float getAllStopTime() const;

    // Investment, insurance and rewards.
    double getGamblingCost();
    void resetGamblingCost();
    double getGamblingReward();
    static float getGamblingRewardRate() { return 10.0f; }
    float getInvestChance() const;
    // Each tells the screens what it changed through events.
    bool invest(GameEvents& events);
    void investFailure(GameEvents& events);
    int getLostWorkerCount() const;
    int useInsurance();
    void useGamblingBonusItem();
    void addGamblingAdd(float value);
    void updateMovieRewardTime(float seconds, ShellBridge& shell, GameEvents& events);
    float getMovieRewardTime() const { return _movieRewardTime; }
    static std::string getMovieRewardImage() { return "movie_pr.png"; }
    void sendTweet(ShellBridge& shell);
    void setTweetTime() { setTweetTime(GameClock::time()); }
    void setTweetTime(std::time_t now) { _tweetTime = now; }
    long getTweetWaitTime() const { return getTweetWaitTime(GameClock::time()); }
    long getTweetWaitTime(std::time_t now) const;

private:
    float fullTroubleTime(int floor) const;
    float fullRestTime(int floor) const;
    // Runs a floor's smoke (smoking) or sleep timer on by seconds.
    void advanceIdleTimer(int floor, float seconds, bool smoking);
    // save(now), saying so in the log when saving stops working, if asked to.
    bool write(std::time_t now, bool sayWhenFailing);
    // Every saved field from the store, through the reader that notes damage.
    class StoredKeys;
    void loadKeys(StoredKeys& stored);
    void clampLoadedValues();

    std::time_t _saveTime = 0;
    double _gamePoint = 0.0;
    double _totalGamePoint = 0.0;
    int _totalTapCount = 0;
    double _totalTapPoint = 0.0;
    int _maxTapCombo = 0;
    float _boostCount = 0.0f;
    int _tapCombo = 0;
    float _tapComboCount = 0.0f;
    double _basePower = 0.0;
    int _rewardButtonCount = 0;
    float _movieRewardTime = 0.0f;
    int _totalLevel = 0;
    int _totalLevelDown = 0;
    std::time_t _tweetTime = 0;
    int _facilityLevel[kFloorCount] = {};
    bool _facilityItem[kFloorCount][kItemCount] = {};
    bool _troubleItem[kFloorCount] = {};
    bool _restItem[kFloorCount] = {};
    bool _tapPowerItem[kItemCount] = {};
    float _troubleCount[kFloorCount] = {};
    int _troubleNumber[kFloorCount] = {};
    float _restCount[kFloorCount] = {};
    int _restNumber[kFloorCount] = {};
    int _lostWorkers[kFloorCount] = {};
    int _totalTroubleCount = 0;
    int _totalRestCount = 0;
    int _totalDestroyTroubleCount = 0;
    int _totalDestroyRestCount = 0;
    int _gamblingFailureCount = 0;
    int _totalGamblingSuccessCount = 0;
    int _totalGamblingFailureCount = 0;
    float _gamblingAdd = 0.0f;
    double _gamblingCost = 0.0;
    int _gamblingBonusItemNumber = 1;
    float _gamblingBonusItemCount = 0.0f;
    int _movieRewardBonus = 0;
    int _movieRewardBoost = 0;
    int _reviewStatus = 0;
    TutorialStep _tutorialStatus = TutorialStep::Opening;
    int _selectedFloor = 0;
    int _selectedItem = 0;
    int _selectedTapPowerItem = 0;

    // moneyLock guards the money on hand, totalMoneyLock all money ever earned; never both held.
    std::mutex _moneyLock;
    std::mutex _totalMoneyLock;
};
