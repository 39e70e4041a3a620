/*
 * Checks how the game state is written to and read from the shared settings store. It covers
 * first-start defaults, every key reading back unchanged, earned versus requested rewards, times
 * past 2^31, and how damaged, non-finite or wrong-typed values are clamped, replaced or set aside
 * with a log line. Further tests guard the file on disk: a child process with an alarm catches a
 * hang in the time away, a child killed while saving must leave one whole save, and saves into an
 * unwritable folder must fail, be logged once and recover. The sound setting, kept by
 * ZentriStatus, has a writer and reader of its own.
 */
#include "GameModelFixture.h"

#include "model/ZentriStatus.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

using namespace kaze;
using kaze::test::readFileBytes;

namespace {

using GamePersistenceTest = GameModelTest;

// Every saved field of two states, side by side.
void expectSameSavedState(GameStatus& a, GameStatus& b)
{
    EXPECT_EQ(a.getSaveTime(), b.getSaveTime());
    EXPECT_EQ(a.getGamePoint(), b.getGamePoint());
    EXPECT_EQ(a.getTotalGamePoint(), b.getTotalGamePoint());
    EXPECT_EQ(a.getTotalTapCount(), b.getTotalTapCount());
    EXPECT_EQ(a.getTotalTapPoint(), b.getTotalTapPoint());
    EXPECT_EQ(a.getMaxTapCombo(), b.getMaxTapCombo());
    EXPECT_EQ(a.getTotalTroubleCount(), b.getTotalTroubleCount());
    EXPECT_EQ(a.getTotalRestCount(), b.getTotalRestCount());
    EXPECT_EQ(a.getTotalDestroyTroubleCount(), b.getTotalDestroyTroubleCount());
    EXPECT_EQ(a.getTotalDestroyRestCount(), b.getTotalDestroyRestCount());
    EXPECT_EQ(a.getBoostTime(), b.getBoostTime());
    EXPECT_EQ(a.getTapComboRest(), b.getTapComboRest());
    EXPECT_EQ(a.getBasePower(), b.getBasePower());
    EXPECT_EQ(a.getTotalLevel(), b.getTotalLevel());
    EXPECT_EQ(a.getTotalLevelDown(), b.getTotalLevelDown());
    // Floors run from 1 to kFloorCount and items from 1 to kItemCount, matching the getters'
    // one-based indices. SCOPED_TRACE names the floor in any failure.
    for (int floor = 1; floor <= GameStatus::kFloorCount; ++floor) {
        SCOPED_TRACE(floor);
        EXPECT_EQ(a.getFacilityLevel(floor), b.getFacilityLevel(floor));
        for (int item = 1; item <= GameStatus::kItemCount; ++item)
            EXPECT_EQ(a.hasFacilityItem(floor, item), b.hasFacilityItem(floor, item));
        EXPECT_EQ(a.hasTroubleItem(floor), b.hasTroubleItem(floor));
        EXPECT_EQ(a.hasRestItem(floor), b.hasRestItem(floor));
        EXPECT_EQ(a.getTroubleCount(floor), b.getTroubleCount(floor));
        EXPECT_EQ(a.getTroubleNumber(floor), b.getTroubleNumber(floor));
        EXPECT_EQ(a.getRestCount(floor), b.getRestCount(floor));
        EXPECT_EQ(a.getRestNumber(floor), b.getRestNumber(floor));
    }
    for (int item = 1; item <= GameStatus::kItemCount; ++item)
        EXPECT_EQ(a.hasTapPowerItem(item), b.hasTapPowerItem(item));
    EXPECT_EQ(a.getGamblingFailureCount(), b.getGamblingFailureCount());
    EXPECT_EQ(a.getTotalGamblingSuccessCount(), b.getTotalGamblingSuccessCount());
    EXPECT_EQ(a.getTotalGamblingFailureCount(), b.getTotalGamblingFailureCount());
    EXPECT_EQ(a.getGamblingAdd(), b.getGamblingAdd());
    EXPECT_EQ(a.getGamblingCost(), b.getGamblingCost());
    EXPECT_EQ(a.getRewardButtonCount(), b.getRewardButtonCount());
    EXPECT_EQ(a.getReviewStatus(), b.getReviewStatus());
    EXPECT_EQ(a.getTutorialStatus(), b.getTutorialStatus());
    EXPECT_EQ(a.getTweetTime(), b.getTweetTime());
    EXPECT_EQ(a.getGamblingBonusItemNumber(), b.getGamblingBonusItemNumber());
    EXPECT_EQ(a.getGamblingBonusItemCount(), b.getGamblingBonusItemCount());
}

TEST_F(GamePersistenceTest, FirstStartHasEveryDefault)
{
    auto state = loaded();
    // With no save time stored, the time away adds nothing.
    state->applyOfflineProgress(1700000000);
    EXPECT_EQ(state->getSaveTime(), 0);
    EXPECT_EQ(state->getGamePoint(), 0.0);
    EXPECT_EQ(state->getTutorialStatus(), TutorialStep::Opening);
    EXPECT_EQ(state->getGamblingBonusItemNumber(), 1);
    EXPECT_EQ(state->getTapCombo(), 0);
    EXPECT_EQ(state->getMovieRewardBonus(), 0);
    EXPECT_EQ(state->getPower(), 1.0f);
    EXPECT_EQ(state->getOpenFacilityCount(), 1);
    // Smoke timers start at 120 s on 1F and sleep timers at 180 s, and both grow by 30 s per floor
    // up.
    const float smoke[] = {120, 150, 180, 210, 240, 270, 300, 330, 360, 390, 420};
    const float sleep[] = {180, 210, 240, 270, 300, 330, 360, 390, 420, 450, 480};
    for (int floor = 1; floor <= GameStatus::kFloorCount; ++floor) {
        EXPECT_EQ(state->getTroubleCount(floor), smoke[floor - 1]) << floor;
        EXPECT_EQ(state->getRestCount(floor), sleep[floor - 1]) << floor;
        EXPECT_EQ(state->getFacilityLevel(floor), 0) << floor;
    }
}

TEST_F(GamePersistenceTest, MissingTimersStartFullWithTheFloorsItems)
{
    // Stored keys use floor index 0 for 1F and 10 for 11F.
    storeBool("troubleItem0", true);
    storeBool("restItem10", true);
    auto state = loaded();
    // A floor's item doubles 1F's smoke timer from 120 to 240 and triples 11F's sleep timer from
    // 480 to 1440. The timers without items stay at their defaults.
    EXPECT_EQ(state->getTroubleCount(1), 240.0f);
    EXPECT_EQ(state->getRestCount(1), 180.0f);
    EXPECT_EQ(state->getTroubleCount(11), 420.0f);
    EXPECT_EQ(state->getRestCount(11), 1440.0f);
}

TEST_F(GamePersistenceTest, SaveWritesEveryKeyOnceUnderItsFloorIndex)
{
    GameStatus state;
    // Hiring saves at once, so the store holds a full save of 153 keys, each written once.
    state.addFacilityLevel(11);
    const ValueMap saved = storedValues();
    EXPECT_EQ(saved.size(), 153u);
    ASSERT_EQ(saved.count("facilityLevel10"), 1u);
    // Floor 11 is written under index 10.
    EXPECT_EQ(saved.at("facilityLevel10").asInt(), 1);
    EXPECT_EQ(saved.count("facilityItem_10_3"), 1u);
    EXPECT_EQ(saved.count("tapPowerItem3"), 1u);
    // The sound setting has a writer of its own.
    EXPECT_EQ(saved.count("soundOnOff"), 0u);
}

TEST_F(GamePersistenceTest, PlayedGameReadsBackUnchanged)
{
    GameStatus played;
    played.addGamePoint(123456.75);
    played.useGamePoint(0.25);
    for (int i = 0; i < 12; ++i)
        played.addFacilityLevel(1);
    played.addFacilityLevel(2);
    played.buyFacilityItem(1, 1);
    played.buyTroubleItem(1);
    played.buyRestItem(11);
    played.buyTapPowerItem(2);
    played.addTap(1.1f);
    played.addTap(1.1f);
    played.addTapComboTime(1.1f);
    played.updateAllTroubleTime(130.3f);
    played.updateAllRestTime(17.7f);
    played.endTrouble(1);
    played.addGamblingAdd(0.1f);
    played.addGamblingBonusItemTime(123.4f);
    // Reading the gambling cost fixes it, so the saved cost is compared too.
    played.getGamblingCost();
    played.setTutorialStatus(TutorialStep::WakeSleepers);
    played.setTweetTime(1700000123);
    played.earnMovieRewardBonus();
    // Saving at an explicit time lets the save time be compared exactly.
    played.save(1700000456);

    auto read = loaded();
    expectSameSavedState(played, *read);
    // 1.1 s of the 30 s combo window had passed before the save.
    EXPECT_EQ(read->getTapComboRest(), (30.0f - 1.1f) / 30.0f);
    EXPECT_EQ(read->getGamblingAdd(), 0.1f);
    // The combo itself starts again on every start, its timer does not.
    EXPECT_EQ(read->getTapCombo(), 0);
    EXPECT_EQ(read->getMovieRewardBonus(), 2);
}

TEST_F(GamePersistenceTest, OnlyEarnedMovieRewardsSurviveARestart)
{
    struct Case
    {
        int bonus;
        int boost;
        int bonusAfter;
        int boostAfter;
    };
    // Bonus state 1 means requested and 2 means earned. A restart drops a request and keeps what
    // was earned.
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 2, 0}};
    for (const Case& c : cases) {
        GameStatus state;
        if (c.bonus == 1)
            state.requestMovieRewardBonus();
        if (c.bonus == 2)
            state.earnMovieRewardBonus();
        if (c.boost == 1)
            state.requestMovieRewardBoost();
        state.save(1700000000);
        auto read = loaded();
        EXPECT_EQ(read->getMovieRewardBonus(), c.bonusAfter) << c.bonus;
        EXPECT_EQ(read->getMovieRewardBoost(), c.boostAfter) << c.boost;
    }
    // A stored earned boost loads as state 2.
    storeBool("movieRewardBoost", true);
    EXPECT_EQ(loaded()->getMovieRewardBoost(), 2);
}

TEST_F(GamePersistenceTest, SavingOnExitKeepsWhatChangedSinceTheLastSave)
{
    GameStatus state;
    state.addFacilityLevel(1);
    state.addGamePoint(500);
    state.addTap(1.5f);
    state.setTutorialStatus(TutorialStep::Hire);
    state.saveOnExit();
    auto read = loaded();
    // saveOnExit stamps the current clock, so only a lower bound can be checked.
    EXPECT_EQ(read->getGamePoint(), 500.0);
    EXPECT_EQ(read->getTotalTapCount(), 1);
    EXPECT_EQ(read->getTutorialStatus(), TutorialStep::Hire);
    EXPECT_GT(read->getSaveTime(), 0);
}

TEST_F(GamePersistenceTest, TimesReadBackAsUnsigned32BitValues)
{
    // 2^31 + 1000 does not fit a signed 32-bit integer, yet the save must still read back whole.
    const std::time_t after2038 = (std::time_t{1} << 31) + 1000;
    {
        GameStatus state;
        state.setTweetTime(after2038 - 60);
        state.save(after2038);
    }
    auto read = loaded();
    EXPECT_EQ(read->getSaveTime(), after2038);
    EXPECT_EQ(read->getTweetTime(), after2038 - 60);
    // The tweet was 60 s before the check, so 60 s of the 10800 s wait has gone.
    EXPECT_EQ(read->getTweetWaitTime(after2038), 10800 - 60);

    // Saves made before 2038 read as they always did.
    storeInt("saveTime", 1700000000);
    EXPECT_EQ(loaded()->getSaveTime(), 1700000000);
}

TEST_F(GamePersistenceTest, TimeAwayCountsAfter2038)
{
    const std::time_t after2038 = (std::time_t{1} << 31) + 5;
    storeInt("facilityLevel0", 10);
    // 1F's 10 workers are saved at a time past 2^31. A load 200 s later must see a positive time
    // away and pay for it.
    loaded()->save(after2038);
    auto read = loaded();
    read->applyOfflineProgress(after2038 + 200);
    EXPECT_NEAR(read->getGamePoint(), 190.0, 1e-9);
}

// One damaged key, the value put in it, an int reader for the state, and the value that reader
// must show instead.
struct DamagedCase
{
    const char* key;
    double stored;
    int (*read)(GameStatus&);
    double expected;
};

TEST_F(GamePersistenceTest, DamagedValuesAreKeptWithinWhatPlayCanReach)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counts are kept between 0 and what the floor can hold: with 4 workers, at most 4 smokers.
    // The tutorial step stays within 1 to 5, bonus items within 0 to 2 and the review status at
    // most 2. Timers that are not positive, not finite or beyond the floor's full time start full,
    // and a negative base power leaves the power at 1.
    const DamagedCase cases[] = {
        {"facilityLevel0", -5, [](GameStatus& s) { return s.getFacilityLevel(1); }, 0},
        {"troubleNumber0", 9, [](GameStatus& s) { return s.getTroubleNumber(1); }, 4},
        {"troubleNumber0", -2, [](GameStatus& s) { return s.getTroubleNumber(1); }, 0},
        {"restNumber0", 9, [](GameStatus& s) { return s.getRestNumber(1); }, 4},
        {"totalTapCount", -1, [](GameStatus& s) { return s.getTotalTapCount(); }, 0},
        {"totalLevelDown", -7, [](GameStatus& s) { return s.getTotalLevelDown(); }, 0},
        {"tutorialStatus", 9, [](GameStatus& s) { return static_cast<int>(s.getTutorialStatus()); }, 5},
        {"tutorialStatus", 0, [](GameStatus& s) { return static_cast<int>(s.getTutorialStatus()); }, 1},
        {"gamblingBonusItemNumber", 7, [](GameStatus& s) { return s.getGamblingBonusItemNumber(); }, 2},
        {"gamblingBonusItemNumber", -3, [](GameStatus& s) { return s.getGamblingBonusItemNumber(); }, 0},
        {"reviewStatus", 12, [](GameStatus& s) { return s.getReviewStatus(); }, 2},
        {"troubleCount0", 0, [](GameStatus& s) { return static_cast<int>(s.getTroubleCount(1)); }, 120},
        {"troubleCount0", -40, [](GameStatus& s) { return static_cast<int>(s.getTroubleCount(1)); }, 120},
        {"troubleCount0", nan, [](GameStatus& s) { return static_cast<int>(s.getTroubleCount(1)); }, 120},
        {"restCount0", 1e9, [](GameStatus& s) { return static_cast<int>(s.getRestCount(1)); }, 180},
        {"boostCount", -5, [](GameStatus& s) { return static_cast<int>(s.getBoostTime()); }, 0},
        {"basePower", -3, [](GameStatus& s) { return static_cast<int>(s.getPower()); }, 1},
    };
    for (const DamagedCase& c : cases) {
        clearStore();
        // A floor of four workers, one of them smoking and none asleep, unless damaged.
        storeInt("facilityLevel0", 4);
        const std::string key = c.key;
        // The timer, boost and base-power keys hold fractions, so they are stored as doubles; the
        // rest are stored as ints.
        if (key == "basePower" || key == "troubleCount0" || key == "restCount0" || key == "boostCount")
            storeDouble(key, c.stored);
        else
            storeInt(key, static_cast<int>(c.stored));
        auto state = loaded();
        EXPECT_EQ(c.read(*state), c.expected) << c.key << " stored as " << c.stored;
        // Whatever was damaged, income never goes negative and smokers plus sleepers never
        // outnumber the floor's workers.
        EXPECT_GE(state->getWorkingIncome(1), 0.0) << c.key;
        EXPECT_LE(state->getTroubleNumber(1) + state->getRestNumber(1), state->getFacilityLevel(1)) << c.key;
    }
}

TEST_F(GamePersistenceTest, NumbersThatAreNotFiniteLoadAsTheirDefaultsAndAreSavedSo)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* key;
        double stored;
        double (*read)(GameStatus&);
        double expected;
    };
    const Case cases[] = {
        {"gamePoint", nan, [](GameStatus& s) { return s.getGamePoint(); }, 0},
        {"gamePoint", inf, [](GameStatus& s) { return s.getGamePoint(); }, 0},
        {"totalGamePoint", -inf, [](GameStatus& s) { return s.getTotalGamePoint(); }, 0},
        {"totalTapPoint", nan, [](GameStatus& s) { return s.getTotalTapPoint(); }, 0},
        {"gamblingAdd", nan, [](GameStatus& s) { return double(s.getGamblingAdd()); }, 0},
        {"basePower", inf, [](GameStatus& s) { return s.getBasePower(); }, 0},
        {"restCount0", inf, [](GameStatus& s) { return double(s.getRestCount(1)); }, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as " + std::to_string(c.stored));
        clearStore();
        // 250 yen is stored beside each damaged key to show the rest of the save survives.
        storeDouble("gamePoint", 250.0);
        storeDouble(c.key, c.stored);
        LogCapture log;
        auto state = loaded();
        EXPECT_EQ(c.read(*state), c.expected);
        // Each replaced value is logged under its key.
        EXPECT_TRUE(log.contains(std::string("the saved ") + c.key + " is ")) << "said so";
        // In the gamePoint case the money itself is the damaged key, so the kept-money check is
        // skipped.
        if (std::string(c.key) != "gamePoint") {
            EXPECT_EQ(state->getGamePoint(), 250.0) << "the rest of the save is kept";
        }
        ASSERT_TRUE(state->save(1700000000));
        // Saving writes the default back, so the store no longer holds the non-finite value.
        EXPECT_TRUE(std::isfinite(storedValues().at(c.key).asDouble())) << "saved back as a number";
    }
}

TEST_F(GamePersistenceTest, AStoreHoldingValuesOfAnotherKindIsSetAsideAndSaidSo)
{
    // A value of the wrong kind makes the whole store unreadable: the file is copied aside as
    // .corrupt and play starts anew. Texts that parse as the wanted kind, and numbers of the other
    // width, are read as numbers.
    const std::string path = UserDefaultsStore::standard()->getPath();
    struct Case
    {
        const char* key;
        Value stored;
        bool damaged;
    };
    const Case cases[] = {
        {"gamePoint", Value("lots"), true},
        {"gamePoint", Value(true), true},
        {"facilityLevel0", Value(ValueMap{{"level", Value(3)}}), true},
        {"facilityLevel0", Value(2.5), true},
        {"tutorialStatus", Value(ValueVector{Value(5)}), true},
        {"facilityItem_0_1", Value("yes"), true},
        {"movieRewardBonus", Value(2), true},
        // What the store holds from the legacy file, and numbers of the other width, read well.
        {"gamePoint", Value("12.5"), false},
        {"facilityLevel0", Value("2"), false},
        {"facilityItem_0_1", Value("true"), false},
        {"facilityLevel0", Value(2.0), false},
        {"gamePoint", Value(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as " + c.stored.getDescription());
        clearStore();
        // Removes any .corrupt file left by the previous case, so its presence below is this
        // case's doing.
        std::filesystem::remove(path + ".corrupt");
        // 2F's 3 workers and tutorial step 5 show whether the rest of the store was kept or
        // dropped.
        storeInt("facilityLevel1", 3);
        storeInt("tutorialStatus", 5);
        UserDefaultsStore::standard()->setValue(c.key, c.stored);
        // The store is written through to the file first, so the bytes set aside can be compared
        // with what was on disk.
        UserDefaultsStore::standard()->synchronize();
        const std::string saved = readFileBytes(path);

        LogCapture log;
        auto state = loaded();
        // The log names the key that was not of its kind.
        EXPECT_EQ(log.contains("could not be read (" + std::string(c.key) + " is not "), c.damaged);
        EXPECT_EQ(std::filesystem::exists(path + ".corrupt"), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(readFileBytes(path + ".corrupt"), saved) << "the damaged store is kept as it was";
            EXPECT_EQ(state->getFacilityLevel(2), 0) << "the game starts anew";
            EXPECT_EQ(state->getTutorialStatus(), TutorialStep::Opening);
            ASSERT_TRUE(state->save(1700000000));
            EXPECT_EQ(readFileBytes(path + ".corrupt"), saved) << "the next save leaves it alone";
            // The new game's save overwrites the store, leaving 2F at 0.
            EXPECT_EQ(storedValues().at("facilityLevel1").asInt(), 0);
        } else {
            EXPECT_EQ(state->getFacilityLevel(2), 3);
            EXPECT_EQ(state->getTutorialStatus(), TutorialStep::Done);
        }
    }
    // Leaves no .corrupt file behind for later tests.
    std::filesystem::remove(path + ".corrupt");
}

// Runs `body` in a child process that must finish within a few seconds.
template <typename Body>
void expectToFinish(Body body)
{
    // EXPECT_EXIT runs the body in a child process. There alarm(10) ends a hang with SIGALRM,
    // which fails the exit-code check, and std::_Exit(0) leaves without running destructors or
    // atexit handlers.
    EXPECT_EXIT(
        {
            alarm(10);
            body();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GamePersistenceTest, DamagedTimersCannotHangTheTimeAway)
{
    // Zero, negative and NaN timers, workers on 1F and 2F, and a day away: the time away must
    // still finish and pay money.
    storeInt("facilityLevel0", 10);
    storeDouble("troubleCount0", 0.0);
    storeDouble("restCount0", -5.0);
    storeDouble("troubleCount1", std::numeric_limits<double>::quiet_NaN());
    storeInt("facilityLevel1", 3);
    storeInt("saveTime", 1700000000);
    expectToFinish([] {
        auto state = loaded();
        state->applyOfflineProgress(1700000000 + 86400);
        if (!(state->getGamePoint() > 0.0))
            std::_Exit(1);
    });
}

TEST_F(GamePersistenceTest, KilledWhileSavingLeavesOneWholeSave)
{
    const std::string path = UserDefaultsStore::standard()->getPath();
    for (int round = 0; round < 25; ++round) {
        // The child says when its first save is on disk, so the kill lands among later saves
        // however slowly the child starts (sanitizers, a loaded machine).
        int ready[2];
        // The pipe carries one byte from the child once its first save is written.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // Each save i stamps time i, holds i yen and 1 - i bonus items: keys written first,
            // early and last all tell which save they belong to.
            GameStatus state;
            // The loop never ends; the child stops only when it is killed.
            for (int i = 1;; ++i) {
                state.addGamePoint(1);
                // Each pass moves the money and the bonus count in step with i, so a save mixing
                // two passes would not match.
                state.useGamblingBonusItem();
                state.save(i);
                if (i == 1 && write(ready[1], "s", 1) != 1)
                    std::_Exit(1);
            }
        }
        close(ready[1]);
        char byte = 0;
        const ssize_t got = read(ready[0], &byte, 1);
        close(ready[0]);
        ASSERT_EQ(got, 1) << "round " << round;
        // Waits 0 to 29 ms, varying with the round, so the kills land at different points of a
        // save.
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 7) % 30));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the file is read.
        waitpid(child, &status, 0);

        // A fresh store reads the file as it now is on disk.
        UserDefaultsStore onDisk(path);
        const Value saveTime = onDisk.valueForKey("saveTime");
        ASSERT_NE(saveTime.getType(), Value::Type::NONE) << "round " << round;
        // The save time names which save i the file holds, and the money and bonus count must come
        // from that same save.
        const int i = saveTime.asInt();
        EXPECT_EQ(onDisk.valueForKey("gamePoint").asDouble(), i) << "round " << round;
        EXPECT_EQ(onDisk.valueForKey("gamblingBonusItemNumber").asInt(), 1 - i) << "round " << round;
        // A boolean key must still read as a boolean.
        EXPECT_EQ(onDisk.valueForKey("movieRewardBoost").getType(), Value::Type::BOOLEAN);
    }
}

TEST_F(GamePersistenceTest, SoundSettingIsStoredOnlyWhenAsked)
{
    // The settings come from getInstance and are shared across tests, so this test ends with sound
    // back on.
    ZentriStatus* settings = ZentriStatus::getInstance();
    EXPECT_TRUE(settings->isSoundOn());
    // Changes only the flag in memory; the store gets no key.
    settings->setSoundOnWithoutSave(false);
    EXPECT_FALSE(settings->isSoundOn());
    EXPECT_EQ(storedValues().count("soundOnOff"), 0u);
    settings->setSoundOn(false);
    EXPECT_FALSE(storedValues().at("soundOnOff").asBool());
    settings->setSoundOn(true);
    EXPECT_TRUE(storedValues().at("soundOnOff").asBool());
}

TEST_F(GamePersistenceTest, ASoundSettingThatIsNotABooleanReadsAsTheStoreReadsItAndIsSaidSo)
{
    struct Case
    {
        const char* name;
        Value stored;
        bool on;
        bool said;
    };
    // A whole number and the legacy "true" text read as true; other texts and lists read as false;
    // a missing key keeps the default of on. Every value that is not a boolean, except the legacy
    // text, is logged once.
    const Case cases[] = {
        {"a text", Value("yes"), false, true},
        {"a whole number", Value(1), true, true},
        {"a list", Value(ValueVector{Value(true)}), false, true},
        {"a boolean", Value(false), false, false},
        {"the legacy text", Value("true"), true, false},
        {"nothing", Value(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaultsStore::standard()->setValue("soundOnOff", c.stored);
        LogCapture log;
        EXPECT_EQ(ZentriStatus::readStoredSoundOn(), c.on);
        const std::string said = std::string("the saved soundOnOff is neither true nor false: it reads as ")
                                 + (c.on ? "true, so sound starts on" : "false, so sound starts off");
        EXPECT_EQ(log.count(said), c.said ? 1u : 0u);
    }
}

TEST_F(GamePersistenceTest, SavesThatStopReachingTheDiskAreSaidOnceUntilOneDoes)
{
    // Taking the folder away works everywhere, while a read-only folder is tried only where the
    // platform can make one.
    std::vector<UnwritableStoreFolder::How> ways = {UnwritableStoreFolder::How::TakenAway};
    if (UnwritableStoreFolder::canMakeReadOnly())
        ways.push_back(UnwritableStoreFolder::How::ReadOnly);
    for (const UnwritableStoreFolder::How how : ways) {
        SCOPED_TRACE(how == UnwritableStoreFolder::How::ReadOnly ? "read-only" : "taken away");
        GameStatus state;
        // A good save comes first, so the failure below is a change of state.
        ASSERT_TRUE(state.save(1700000000));
        EXPECT_FALSE(state.isSaveFailing());
        {
            UnwritableStoreFolder folder(how);
            LogCapture log;
            state.addGamePoint(5);
            // A failure shows both in the return value and in isSaveFailing.
            EXPECT_FALSE(state.save(1700000010));
            EXPECT_TRUE(state.isSaveFailing());
            state.addGamePoint(5);
            EXPECT_FALSE(state.save(1700000020));
            EXPECT_FALSE(state.saveOnExit());
            // Two failed saves and a failed exit save log the failure once, beside the store's own
            // cannot-write line.
            EXPECT_EQ(log.count("the game could not be saved: it plays on, but what it does is not kept until a save "
                                "succeeds"),
                      1u);
            EXPECT_EQ(log.count("cannot write " + UserDefaultsStore::standard()->getPath()), 1u);
        }
        LogCapture log;
        EXPECT_TRUE(state.save(1700000030));
        EXPECT_FALSE(state.isSaveFailing()) << "a good save ends it";
        // The next good save writes the current state, including both 5 yen made while saves were
        // failing.
        EXPECT_EQ(storedValues().at("gamePoint").asDouble(), 10.0) << "what the failed saves missed is kept now";
        EXPECT_EQ(log.count("could not be saved"), 0u);
    }
}

} // namespace
