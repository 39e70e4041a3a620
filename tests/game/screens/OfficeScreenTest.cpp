/*
 * Drives the office screen through GameScreenTest: each test stores a save with tutorialStatus 5
 * so play has begun, starts the game, then taps, touches, steps frames or calls the layers
 * directly and checks labels, sounds, node places and GameStatus. Touches are queued by the
 * GameLayer and only earn on the next step, so each tap is followed by step(kFrame) before money
 * is checked. The last test loads the sprite sheets and checks that every picture name built from
 * the floor table is a frame in them.
 */
#include "game/screens/GameScreenFixture.h"

#include "core/ZentriScrollView.h"
#include "model/FacilityRules.h"
#include "model/FloorTable.h"
#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "sprites/Character.h"
#include "sprites/Facility.h"

#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "base/Formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The building's centre in the window: its point in the office plus the scroll view's place.
constexpr float kBuildingX = 160;
// 164 is the building's Y in the office while the basement is closed, as the basement test below
// checks.
constexpr float kBuildingY = 164 + 50;

// Counts the building's children at local Z order 4; the tap test counts these as the coins a tap
// adds.
int coinsOn(const ZentriSprite* building)
{
    int coins = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (kaze::Node* child : building->getChildren())
        coins += child->getLocalZOrder() == 4;
    return coins;
}

} // namespace

TEST_F(GameScreenTest, OneTapOnTheBuildingEarnsOnTheNextFrameWithACoinSound)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    EXPECT_EQ(base->getMoneyLabel()->getString(), "0.0円");

    // A tap is a began and an ended touch; both only join the layer's queue until the next frame
    // runs.
    tap(1, kBuildingX, kBuildingY);
    EXPECT_EQ(base->getMoneyLabel()->getString(), "0.0円") << "touches only queue";
    step(kFrame);
    EXPECT_EQ(base->getMoneyLabel()->getString(), "1.0円");
    EXPECT_EQ(sound.count("effect Coin.mp3"), 1);
    const int coins = coinsOn(base->getGameLayer()->getBuilding());
    // One tap gives one or two coins on the building, so only the range is fixed.
    EXPECT_GE(coins, 1);
    EXPECT_LE(coins, 2);
}

TEST_F(GameScreenTest, TapsOfOneFrameEarnTogetherAndTheComboShowsFromTheSixth)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    // Three taps before one frame are paid together in that frame: 3.0円 and a combo of three.
    for (intptr_t id = 1; id <= 3; ++id)
        tap(id, kBuildingX, kBuildingY);
    step(kFrame);
    EXPECT_EQ(base->getMoneyLabel()->getString(), "3.0円");
    EXPECT_EQ(GameStatus::getInstance()->getTapCombo(), 3);
    EXPECT_FALSE(base->getComboLabel()->isVisible());

    for (intptr_t id = 4; id <= 5; ++id)
        tap(id, kBuildingX, kBuildingY);
    step(kFrame);
    EXPECT_FALSE(base->getComboLabel()->isVisible()) << "five taps are no combo yet";
    tap(6, kBuildingX, kBuildingY);
    step(kFrame);
    EXPECT_TRUE(base->getComboLabel()->isVisible());
    EXPECT_EQ(base->getComboLabel()->getString(), "6连击");
}

TEST_F(GameScreenTest, TouchesOffTheBuildingOrWhileInactiveEarnNothing)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    // A touch that begins beside the building and moves onto it.
    touch("began", 1, 10, 440);
    // The touch began beside the building, so moving onto it and ending there does not count as a
    // tap.
    touch("moved", 1, kBuildingX, kBuildingY);
    touch("ended", 1, kBuildingX, kBuildingY);
    step(kFrame);
    // While inactive, the layer takes no touches at all: the queue stays empty.
    base->getGameLayer()->setTouchActive(false);
    tap(2, kBuildingX, kBuildingY);
    EXPECT_EQ(base->getGameLayer()->getQueuedTapCount(), 0u);
    step(kFrame);
    EXPECT_EQ(base->getMoneyLabel()->getString(), "0.0円");
    EXPECT_EQ(sound.count("effect Coin.mp3"), 0);
}

TEST_F(GameScreenTest, BoostTurnsTheIncomeBlueAndSwitchesTheMusicForTwoMinutes)
{
    storeInt("tutorialStatus", 5);
    storeInt("facilityLevel0", 10); // 1.0 yen a second
    BaseLayer* base = startGame();
    EXPECT_EQ(base->getIncomeLabel()->getString(), "1.0円/秒");

    // The boost raises the shown income by half, from 1.0 to 1.5 per second, colours it blue and
    // switches the music from the next frame.
    GameStatus::getInstance()->startBoost();
    step(kFrame);
    EXPECT_EQ(base->getIncomeLabel()->getString(), "1.5円/秒");
    EXPECT_EQ(base->getIncomeLabel()->getColor(), kaze::Color3B(0, 128, 255));
    EXPECT_EQ(sound.calls.back(), "music ShareBGM.mp3");
    EXPECT_TRUE(base->getGameLayer()->getBoostLabel()->isVisible());

    // Only calls from here on are counted, so the one GameBGM call must come from the boost's end.
    sound.calls.clear();
    // Two minutes of game time through the scheduler alone (drawing 7,200 frames would show
    // nothing more), then frames drawn as usual.
    for (int frame = 0; frame < 120 * 60; ++frame)
        director->getScheduler()->update(static_cast<float>(kFrame));
    step(kFrame);
    step(kFrame);
    EXPECT_EQ(sound.count("music GameBGM.mp3"), 1);
    EXPECT_EQ(sound.count("music ShareBGM.mp3"), 0);
    EXPECT_FALSE(base->getGameLayer()->getBoostLabel()->isVisible());
    EXPECT_NE(base->getIncomeLabel()->getColor(), kaze::Color3B(0, 128, 255));
}

TEST_F(GameScreenTest, OpeningTheBasementGrowsTheOffice)
{
    storeInt("tutorialStatus", 5);
    // Each floor's workers needed to open the next.
    const int needs[] = {3, 3, 5, 5, 7, 7, 10, 10, 10, 15};
    for (int i = 0; i < 10; ++i)
        storeInt("facilityLevel" + std::to_string(i), needs[i]);
    // One worker short of the 15 that opens the basement.
    storeInt("facilityLevel9", 14);
    BaseLayer* base = startGame();
    GameLayer* office = base->getGameLayer();
    EXPECT_EQ(office->getContentSize().height, 2257);
    EXPECT_EQ(office->getBuilding()->getPositionY(), 164);

    // Enough points for the hire; the eleventh floor opening adds 182 to the office height and
    // lifts the building by the same 182.
    GameStatus::getInstance()->addGamePoint(1e15);
    office->hireWorker(10);
    EXPECT_EQ(GameStatus::getInstance()->getOpenFacilityCount(), 11);
    EXPECT_EQ(office->getContentSize().height, 2439);
    EXPECT_EQ(office->getBuilding()->getPositionY(), 346);
    EXPECT_EQ(sound.count("effect OpenFloor.mp3"), 1);
}

TEST_F(GameScreenTest, AFullFloorShowsSleepersWorkersAndAsManySmokersAsFit)
{
    storeInt("tutorialStatus", 5);
    storeInt("facilityLevel0", 30);
    storeInt("restNumber0", 5);
    // Thirty workers, five asleep and three away smoking.
    storeInt("troubleNumber0", 3);
    BaseLayer* base = startGame();
    Facility* floor = base->getGameLayer()->getFloor(1);
    int states[4] = {};
    // states is indexed by each slot's Character state.
    for (int slot = 0; slot < Facility::kSlotCount; ++slot)
        ++states[floor->getWorker(slot)->getState()];
    // Sleepers take the first slots and smokers the last (slot 0 and slot 23), with 16 working
    // drawn between them though 22 are at work.
    EXPECT_EQ(states[Character::kAsleep], 5);
    EXPECT_EQ(states[Character::kWorking], 16);
    EXPECT_EQ(states[Character::kAway], 3);
    EXPECT_EQ(floor->getWorker(0)->getState(), Character::kAsleep);
    EXPECT_EQ(floor->getWorker(23)->getState(), Character::kAway);
    EXPECT_EQ(floor->getTitleLabel()->getString(), FacilityRules::getFacilityName(1) + "/ 30人");
    EXPECT_EQ(floor->getIdleLabel()->getString(), "3人抽烟中 5人睡眠中");
    EXPECT_TRUE(floor->getIdleLabel()->isVisible());
}

TEST_F(GameScreenTest, AClosedBasementShowsItsLockedTitleOnly)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    // Floor 11, the basement, is closed in an otherwise empty save: only its title of question
    // marks shows.
    Facility* basement = base->getGameLayer()->getFloor(11);
    EXPECT_EQ(basement->getTitleLabel()->getString(), "????????????????");
    EXPECT_FALSE(basement->getIncomeLabel()->isVisible());
    EXPECT_FALSE(basement->getIdleLabel()->isVisible());
    EXPECT_TRUE(basement->getTitleLabel()->isVisible());
}

TEST_F(GameScreenTest, TheClosedBasementStaysOutOfSightBelowTheBuildingUntilItOpens)
{
    // Ten floors open, the tenth one worker short of opening the basement.
    storeInt("tutorialStatus", 5);
    // Floors one to nine at exactly their open needs, so ten floors are open.
    for (int floor = 1; floor < 10; ++floor)
        storeInt(kaze::formatString("facilityLevel%d", floor - 1), FacilityRules::getOpenNeed(floor));
    storeInt("facilityLevel9", FacilityRules::getOpenNeed(10) - 1);
    // Points enough for the hire below.
    storeDouble("gamePoint", 1e30);
    BaseLayer* base = startGame();
    GameLayer* office = base->getGameLayer();
    Facility* basement = office->getFloor(11);
    // Closed, only its top would reach above the office's bottom edge: between the tab buttons.
    const kaze::Rect closed = basement->getBoundingBox();
    ASSERT_LT(closed.getMinY(), 0.0f);
    ASSERT_GT(closed.getMaxY(), 0.0f);
    // Though its top pokes above y = 0, the closed basement is hidden.
    EXPECT_FALSE(basement->isVisible());

    office->hireWorker(10);
    ASSERT_EQ(GameStatus::getInstance()->getOpenFacilityCount(), 11);
    EXPECT_TRUE(basement->isVisible()) << "open, the building moves up over it and it shows";
    EXPECT_GE(basement->getBoundingBox().getMinY(), 0.0f);
}

TEST_F(GameScreenTest, AFloorLeavingTheSceneKeepsTheOtherFloorsMovieListeners)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    GameLayer* office = base->getGameLayer();
    Facility* first = office->getFloor(1);
    Facility* second = office->getFloor(2);
    second->startMovieReward();
    ASSERT_NE(second->getRewardCharacter(), nullptr);

    // retain keeps the first floor alive after its removal without cleanup; release below balances
    // it.
    first->retain();
    first->removeFromParentAndCleanup(false);
    // The reward's end must reach the second floor even though the first floor, with its own
    // listeners, has left the scene.
    director->getEventDispatcher()->dispatchCustomEvent("successMovieReward");
    EXPECT_EQ(second->getRewardCharacter(), nullptr) << "the second floor still hears the movie's end";
    first->release();
}

TEST_F(GameScreenTest, ALayerForgetsItsTouchListenerWhenItRemovesIt)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    GameLayer* office = base->getGameLayer();
    ASSERT_NE(office->getTouchListener(), nullptr);
    // Removing the listener clears the pointer; adding it twice must still leave one listener, as
    // the two queued touches show.
    office->removeTouchListener();
    EXPECT_EQ(office->getTouchListener(), nullptr);
    office->addTouchListener();
    office->addTouchListener();
    tap(1, kBuildingX, kBuildingY);
    EXPECT_EQ(office->getQueuedTapCount(), 2u) << "one began and one ended, each queued once";
}

TEST_F(GameScreenTest, ClosingTheBoostOfferClearsTheBoostRequest)
{
    storeInt("tutorialStatus", 5);
    BaseLayer* base = startGame();
    // Showing the boost offer sets the movie reward boost request to 1; closing the dialog must
    // set it back to 0 and clear the dialog type.
    base->getDialog()->showBoostDialog();
    ASSERT_EQ(GameStatus::getInstance()->getMovieRewardBoost(), 1);
    base->closeDialog();
    EXPECT_EQ(GameStatus::getInstance()->getMovieRewardBoost(), 0);
    EXPECT_EQ(base->getDialogType(), GameDialog::None);
}

// A row of the floor table names pictures by parts of their names: each one the screens and
// dialogs make from a row must be a frame of the game's sprite sheets.
TEST_F(GameScreenTest, EveryPictureAFloorsRowNamesIsInTheSpriteSheets)
{
    loadSpriteSheets();
    for (int floor = 1; floor <= FloorTable::kCount; ++floor) {
        const FloorRow& row = FloorTable::row(floor);
        // Working and asleep frame names come from Character, the item pictures from both the
        // status and the floor layer, the rest straight from the row.
        std::vector<std::string> frames = Character::getFrameNames(floor, Character::kWorkingFrames);
        for (const std::string& asleep : Character::getFrameNames(floor, Character::kAsleepFrames))
            frames.push_back(asleep);
        frames.push_back(FacilityRules::getCharacterImage(floor));
        frames.push_back(row.room);
        for (int item = 1; item <= GameStatus::kItemCount; ++item) {
            frames.push_back(GameStatus::getFacilityItemImage(floor, item));
            frames.push_back(FacilityLayer::getFloorItemImage(floor, item));
        }
        frames.push_back(row.buildingImage);
        frames.push_back(std::string(row.officeBuilding) + ".png");
        frames.push_back(std::string(row.officeBuilding) + "bg.png");
        // The 19 pins how many pictures a floor gives; a picture added to or dropped from this
        // list changes it.
        EXPECT_EQ(frames.size(), 19u) << "floor " << floor;
        for (const std::string& frame : frames)
            EXPECT_NE(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr)
                << "floor " << floor << ": " << frame;
    }
}
