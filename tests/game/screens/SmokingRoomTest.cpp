// The smoking room on a headless window: figures that mirror the recorded smokers, touches that
// send them back, the figures left over when smokers go back without a touch, bonus items and
// the movie-reward visitor.
#include "game/screens/SingleScreenFixture.h"

#include "screens/TroubleLayer.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"

#include <gtest/gtest.h>

#include <vector>

using kaze::Sprite;
using kaze::Vec2;

namespace {

class SmokingRoomTest : public SingleScreenTest
{
protected:
    void SetUp() override
    {
        SingleScreenTest::SetUp();
        // No bonus item unless a test asks for one.
        storeInt("gamblingBonusItemNumber", 0);
    }

    // Workers and smokers of one floor (1 to 11) in the store.
    static void smokers(int floor, int workers, int smoking)
    {
        storeInt(kaze::formatString("facilityLevel%d", floor - 1), workers);
        storeInt(kaze::formatString("troubleNumber%d", floor - 1), smoking);
    }

    TroubleLayer* open()
    {
        GameStatus::getInstance()->load();
        room = show(TroubleLayer::create(shell));
        return room;
    }

    // One frame of the game: the root layer's driver runs the room's step, then the frame.
    void frame()
    {
        room->update(kFrame);
        step(kFrame);
    }
    void frames(float seconds)
    {
        for (int n = 0; n < static_cast<int>(seconds * 60.0f + 0.5f); ++n)
            frame();
    }

    // The room's children that are neither the background nor a bonus item: figures and shadows.
    ptrdiff_t figuresAndShadows() const { return room->getChildrenCount() - 1 - room->getBonusItems().size(); }

    static GameStatus* game() { return GameStatus::getInstance(); }

    TroubleLayer* room = nullptr;
};

TEST_F(SmokingRoomTest, EveryRecordedSmokerGetsAFigureUpToAHundredPerFloor)
{
    smokers(1, 150, 150);
    smokers(2, 5, 3);
    open();
    frame();
    EXPECT_EQ(room->getSmokers(1).size(), 100);
    EXPECT_EQ(room->getSmokers(2).size(), 3);
    EXPECT_EQ(room->getSmokers(3).size(), 0);
    EXPECT_EQ(figuresAndShadows(), 2 * 103);
    for (Sprite* figure : room->getSmokers(2)) {
        EXPECT_EQ(figure->getTag(), 2);
        EXPECT_EQ(figure->getPosition(), room->getDoor());
        EXPECT_FALSE(figure->isVisible());
        ASSERT_NE(figure->getUserObject(), nullptr);
    }

    // Each shows up after its own delay of at most 3 seconds and walks into the smoking area.
    frames(3.1f);
    for (Sprite* figure : room->getSmokers(2)) {
        EXPECT_TRUE(figure->isVisible());
        EXPECT_TRUE(static_cast<Sprite*>(figure->getUserObject())->isVisible());
    }
    frames(10.0f);
    // The room's step re-orders the figures where they stand; a walking figure moves on after
    // it within the frame.
    room->update(kFrame);
    const kaze::Rect& area = room->getArea();
    for (Sprite* figure : room->getSmokers(2)) {
        EXPECT_GE(figure->getPositionX(), area.getMinX());
        EXPECT_LE(figure->getPositionX(), area.getMaxX());
        // Lower figures stand in front.
        EXPECT_EQ(figure->getLocalZOrder(), static_cast<int>(area.getMaxY() - figure->getPositionY() + 2.0f));
    }
    // The record does not change by itself.
    EXPECT_EQ(room->getSmokers(1).size(), 100);
    EXPECT_EQ(game()->getTroubleNumber(1), 150);
}

TEST_F(SmokingRoomTest, AWalkingFigureFacesTheWayItWalks)
{
    smokers(1, 20, 20);
    open();
    frame();
    // Every figure has come in and walks or smokes; a figure faces right when flipped.
    frames(3.5f);
    int walking = 0;
    for (int sample = 0; sample < 120; ++sample) {
        std::vector<float> before;
        for (Sprite* figure : room->getSmokers(1))
            before.push_back(figure->getPositionX());
        frame();
        for (size_t i = 0; i < before.size(); ++i) {
            Sprite* figure = room->getSmokers(1).at(static_cast<ptrdiff_t>(i));
            const float dx = figure->getPositionX() - before[i];
            if (dx == 0.0f)
                continue;
            ++walking;
            EXPECT_EQ(figure->isFlippedX(), dx > 0.0f) << "figure " << i << " moved by " << dx;
        }
    }
    EXPECT_GT(walking, 100);
}

TEST_F(SmokingRoomTest, ATouchSendsBackTheFigureUnderItAndEveryOverlappingOne)
{
    smokers(3, 5, 1);
    open();
    room->setTouchActive(true);
    frame();
    Sprite* figure = room->getSmokers(3).at(0);
    figure->retain();
    auto* shadow = static_cast<Sprite*>(figure->getUserObject());
    frames(4.0f);
    const Vec2 where = figure->getPosition();
    // A touch just outside the figure does nothing.
    const kaze::Rect box = figure->getBoundingBox();
    tap(1, box.getMaxX() + 1.0f, box.getMinY() + box.size.height / 2);
    frame();
    EXPECT_EQ(game()->getTroubleNumber(3), 1);

    tap(1, where.x, where.y);
    frame();
    EXPECT_EQ(game()->getTroubleNumber(3), 0);
    EXPECT_EQ(room->getSmokers(3).size(), 0);
    EXPECT_EQ(sound.count("effect modosu.mp3"), 1);
    // The shadow is gone at once; the figure walks to the door and leaves.
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_EQ(figuresAndShadows(), 1);
    frames(1.0f);
    EXPECT_EQ(figure->getParent(), nullptr);
    figure->release();
    // The room stays empty: nobody is recorded.
    EXPECT_EQ(figuresAndShadows(), 0);
}

TEST_F(SmokingRoomTest, TwoFiguresAtTheDoorGoBackWithOneTouch)
{
    smokers(1, 5, 2);
    open();
    room->setTouchActive(true);
    frame();
    const Vec2 door = room->getDoor();
    tap(1, door.x, door.y);
    frame();
    EXPECT_EQ(game()->getTroubleNumber(1), 0);
    EXPECT_EQ(sound.count("effect modosu.mp3"), 2);
    // The second replay stopped the first sound.
    EXPECT_EQ(sound.count("stop 1"), 1);
}

TEST_F(SmokingRoomTest, TouchesAreIgnoredWhileTheSwitchIsOff)
{
    smokers(1, 5, 2);
    open();
    room->setTouchActive(false);
    frame();
    const Vec2 door = room->getDoor();
    tap(1, door.x, door.y);
    frame();
    EXPECT_EQ(game()->getTroubleNumber(1), 2);
    EXPECT_EQ(room->getSmokers(1).size(), 2);
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(SmokingRoomTest, FiguresWithoutARecordedSmokerLeaveNewestFirstWithTheirShadows)
{
    smokers(1, 9, 5);
    smokers(2, 5, 2);
    open();
    room->setTouchActive(true);
    frame();
    const kaze::Vector<Sprite*> firstFive = room->getSmokers(1);

    // Two smokers of 1F go back to work without a touch here.
    game()->endTrouble(1);
    game()->endTrouble(1);
    frame();
    ASSERT_EQ(room->getSmokers(1).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(room->getSmokers(1).at(i), firstFive.at(i)) << i;
    EXPECT_EQ(firstFive.at(3)->getParent(), nullptr);
    EXPECT_EQ(firstFive.at(4)->getParent(), nullptr);
    EXPECT_EQ(figuresAndShadows(), 2 * (3 + 2));

    // A boost sends everyone back: the room empties, and touching where the figures stood
    // changes no count.
    game()->startBoost();
    frame();
    EXPECT_EQ(room->getSmokers(1).size(), 0);
    EXPECT_EQ(room->getSmokers(2).size(), 0);
    EXPECT_EQ(figuresAndShadows(), 0);
    const Vec2 door = room->getDoor();
    tap(1, door.x, door.y);
    frame();
    EXPECT_EQ(game()->getTroubleNumber(1), 0);
    EXPECT_EQ(sound.count("effect modosu.mp3"), 0);

    // New smokers come in as usual.
    smokers(1, 9, 1);
    game()->load();
    frame();
    EXPECT_EQ(room->getSmokers(1).size(), 1);
}

TEST_F(SmokingRoomTest, ClearAllTroubleEmptiesTheRoom)
{
    smokers(1, 9, 4);
    smokers(11, 20, 3);
    open();
    frame();
    EXPECT_EQ(figuresAndShadows(), 14);
    director->getEventDispatcher()->dispatchCustomEvent("clearAllTrouble");
    EXPECT_EQ(figuresAndShadows(), 0);
    EXPECT_EQ(room->getSmokers(1).size(), 0);
    EXPECT_EQ(room->getSmokers(11).size(), 0);
}

TEST_F(SmokingRoomTest, ABonusItemTouchedRaisesTheChanceAndShowsItsText)
{
    storeInt("gamblingBonusItemNumber", 2);
    open();
    room->setTouchActive(true);
    frame();
    ASSERT_EQ(room->getBonusItems().size(), 1);
    frame();
    ASSERT_EQ(room->getBonusItems().size(), 2);
    // Apart, so that one touch meets one item.
    room->getBonusItems().at(1)->setPosition(Vec2(250.0f, 280.0f));
    Sprite* item = room->getBonusItems().at(0);
    item->setPosition(Vec2(60.0f, 160.0f));
    item->retain();
    const float chance = game()->getGamblingAdd();

    tap(1, item->getPositionX(), item->getPositionY());
    frame();
    EXPECT_NEAR(game()->getGamblingAdd(), chance + 0.03f, 1e-6f);
    EXPECT_FALSE(room->getBonusItems().contains(item));
    EXPECT_TRUE(sound.calls.empty());
    kaze::Label* text = nullptr;
    for (kaze::Node* child : room->getChildren())
        if (auto* label = dynamic_cast<kaze::Label*>(child))
            text = label;
    ASSERT_NE(text, nullptr);
    text->retain();
    EXPECT_EQ(text->getString(), "投资几率3％UP");
    EXPECT_FALSE(text->isVisible());

    // The item fades out, then the text rises 50 points while fading.
    frames(0.8f);
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_TRUE(text->isVisible());
    frames(1.4f);
    EXPECT_NEAR(text->getPositionY(), 160.0f + 50.0f, 5.0f);
    frames(0.2f);
    EXPECT_EQ(text->getParent(), nullptr);
    text->release();
    item->release();
}

TEST_F(SmokingRoomTest, TheTextOfABonusItemStaysInsideTheRoomWhereverTheItemLies)
{
    open();
    room->setTouchActive(true);
    // The room's area for items runs from x 20 to 300; the text is wider than 40 points.
    for (const float x : {20.0f, 60.0f, 160.0f, 260.0f, 300.0f}) {
        SCOPED_TRACE(x);
        storeInt("gamblingBonusItemNumber", 1);
        game()->load();
        frame();
        ASSERT_EQ(room->getBonusItems().size(), 1);
        room->getBonusItems().at(0)->setPosition(Vec2(x, 200.0f));
        tap(1, x, 200.0f);
        frame();
        ASSERT_TRUE(room->getBonusItems().empty());
        kaze::Label* text = nullptr;
        for (kaze::Node* child : room->getChildren())
            if (auto* label = dynamic_cast<kaze::Label*>(child); label && label->getPosition() == Vec2(x, 200.0f))
                text = label;
        ASSERT_NE(text, nullptr) << "a text at the item";
        const kaze::Rect box = text->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0.0f);
        EXPECT_LE(box.getMaxX(), 320.0f);
        if (x == 160.0f) {
            EXPECT_FLOAT_EQ(text->getAnchorPoint().x, 0.5f) << "centred where it fits";
        }
    }
}

TEST_F(SmokingRoomTest, TheMovieVisitorWalksOnceAndATapOnHimOffersTheMovie)
{
    listen("showMovieReward");
    open();
    director->getEventDispatcher()->dispatchCustomEvent("startMovieRewardTrouble");
    ASSERT_TRUE(room->hasRewardCharacter());
    Sprite* visitor = room->getRewardCharacter();
    visitor->retain();
    director->getEventDispatcher()->dispatchCustomEvent("startMovieRewardTrouble");
    EXPECT_EQ(room->getRewardCharacter(), visitor);

    frames(2.0f);
    // Five points a second.
    EXPECT_NEAR(visitor->getPositionX(), 25.0f, 0.5f);
    tap(1, visitor->getPositionX(), visitor->getPositionY());
    EXPECT_EQ(events["showMovieReward"], 1);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"closeNativeAdTrouble"});
    EXPECT_FALSE(room->hasRewardCharacter());
    EXPECT_EQ(visitor->getParent(), nullptr);
    visitor->release();
    EXPECT_EQ(game()->getMovieRewardTime(), 0.0f);
}

} // namespace
