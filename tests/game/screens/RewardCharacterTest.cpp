// The movie-reward character on her own, walking as a floor and the smoking room send her: her
// walk and steps, her invisible button, and what her owner handed in for a tap and her arrival.
#include "game/screens/SingleScreenFixture.h"
#include "game/support/RecordingEvents.h"

#include "sprites/RewardCharacter.h"

#include "2d/Menu.h"
#include "2d/MenuItem.h"

#include <gtest/gtest.h>

using kaze::Node;
using kaze::Vec2;

namespace {

class RewardCharacterTest : public SingleScreenTest
{
protected:
    RecordingEvents unheard;
};

struct WalkCase
{
    const char* place;
    RewardCharacter::Walk walk;
};

// The walks of a floor of the office (its own tags for the walk and the steps) and of the
// smoking room (one tag for both).
const WalkCase kWalks[] = {
    {"a floor", {Vec2(15, 38), 305, 10, 5, 3}},
    {"the smoking room", {Vec2(15, 140), 305, 301, 6, 6}},
};

TEST_F(RewardCharacterTest, SheWalksAcrossInTwoFramesAndLeavesAtTheEnd)
{
    for (const WalkCase& each : kWalks) {
        SCOPED_TRACE(each.place);
        Node* owner = show(Node::create());
        int taps = 0;
        int arrivals = 0;
        RewardCharacter* character =
            RewardCharacter::create(owner, each.walk, [&] { ++taps; }, [&] { ++arrivals; });
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->getParent(), owner);
        EXPECT_EQ(character->getLocalZOrder(), each.walk.z);
        EXPECT_EQ(character->getPosition(), each.walk.start);
        EXPECT_EQ(character->getNumberOfRunningActions(), 2);

        // Five points a second, at her start's height; her two frames 0.2 s each.
        step(kFrame);
        EXPECT_TRUE(shows(character, "reward1_2.png"));
        run(0.25f);
        EXPECT_TRUE(shows(character, "reward1_1.png"));
        run(1.75f);
        EXPECT_NEAR(character->getPositionX(), each.walk.start.x + 10.0f, 0.2f);
        EXPECT_FLOAT_EQ(character->getPositionY(), each.walk.start.y);

        // At the end of the walk her owner hears of it once.
        const float seconds = (each.walk.endX - each.walk.start.x) / RewardCharacter::kSpeed;
        run(seconds - 2.0f - 0.1f);
        EXPECT_EQ(arrivals, 0);
        run(0.2f);
        EXPECT_EQ(arrivals, 1);
        EXPECT_FLOAT_EQ(character->getPositionX(), each.walk.endX);
        run(1.0f);
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(taps, 0);
        GameStatus* status = GameStatus::getInstance();
        status->updateMovieRewardTime(30.0f, shell, unheard);
        character->leave();
        EXPECT_EQ(owner->getChildrenCount(), 0);
        EXPECT_EQ(status->getMovieRewardTime(), 0.0f) << "the next offer is counted from her leaving";
    }
}

// Her owner stops her walk and her steps by its own tags.
TEST_F(RewardCharacterTest, HerWalkAndStepsCarryHerOwnersTags)
{
    for (const WalkCase& each : kWalks) {
        SCOPED_TRACE(each.place);
        Node* owner = show(Node::create());
        RewardCharacter* character = RewardCharacter::create(owner, each.walk, [] {}, [] {});
        character->stopActionByTag(each.walk.walkTag);
        EXPECT_EQ(character->getNumberOfRunningActions(), 1);
        character->stopActionByTag(each.walk.animationTag);
        EXPECT_EQ(character->getNumberOfRunningActions(), 0);
        run(1.0f);
        EXPECT_EQ(character->getPosition(), each.walk.start);
    }
}

TEST_F(RewardCharacterTest, HerInvisibleButtonCoversHerAndATapOnItGoesToHerOwner)
{
    for (const WalkCase& each : kWalks) {
        SCOPED_TRACE(each.place);
        Node* owner = show(Node::create());
        int taps = 0;
        RewardCharacter* character = nullptr;
        // The owner makes her leave from within the tap, as both owners do.
        character = RewardCharacter::create(owner, each.walk, [&] {
            ++taps;
            character->leave();
        }, [] {});
        character->retain();
        kaze::MenuItemSprite* button = character->getButton();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->getContentSize().equals(character->getContentSize()));
        EXPECT_EQ(button->getPosition(), Vec2(character->getContentSize().width / 2, character->getContentSize().height / 2));
        EXPECT_EQ(button->getNormalImage()->getOpacity(), 0);
        EXPECT_EQ(button->getSelectedImage()->getOpacity(), 0);

        // Beside her nothing happens; on her the tap is her owner's.
        const Vec2 at = character->getPosition();
        tap(1, at.x + character->getContentSize().width, at.y);
        step(kFrame);
        EXPECT_EQ(taps, 0);
        tap(2, at.x, at.y);
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(character->getParent(), nullptr);
        EXPECT_EQ(character->getButton(), nullptr);
        EXPECT_EQ(character->getNumberOfRunningActions(), 0);
        EXPECT_EQ(owner->getChildrenCount(), 0);
        character->release();
    }
}

} // namespace
