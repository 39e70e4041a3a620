// The opening story and the how-to pages, on a headless window: the opening's scroll, skip and
// fade-out; the guide's taps and swipes, its dots and its closing.
#include "game/screens/SingleScreenFixture.h"

#include "screens/HowToLayer.h"
#include "screens/OpeningLayer.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"

#include <gtest/gtest.h>

using kaze::Vec2;

namespace {

// Shows a fresh OpeningLayer on the headless window for each test and counts the "endOpening"
// events it sends.
class OpeningTest : public SingleScreenTest
{
protected:
    void SetUp() override
    {
        SingleScreenTest::SetUp();
        // The listener is registered before the layer is shown, so an event sent from the moment
        // it appears is counted too.
        listen("endOpening");
        opening = show(OpeningLayer::create(shell));
    }

    OpeningLayer* opening = nullptr;
};

TEST_F(OpeningTest, TheStoryScrollsThroughInThirtyFiveSecondsThenEndsTheOpening)
{
    kaze::Label* story = opening->getStoryLabel();
    const float height = story->getContentSize().height;
    ASSERT_GT(height, 0.0f);
    EXPECT_EQ(story->getPositionX(), 160.0f);
    EXPECT_LT(story->getPositionY(), 0.0f);

    // The story runs from y = -height/2 up to 480 + height in 35 s. With height 200 it goes from
    // -100 to 680, so at 17.5 s it should be at (-100 + 680) / 2 = 290.
    run(17.5f);
    // Constant speed: half way at half time.
    EXPECT_NEAR(story->getPositionY(), (-height / 2 + 480.0f + height) / 2, 2.0f);
    EXPECT_EQ(events["endOpening"], 0);

    // 17.5 + 17.3 = 34.8 s is just short of the end. The next 0.5 s (35.3 s in all) passes it, so
    // the event fires exactly once, between the two checks.
    run(17.3f);
    EXPECT_EQ(events["endOpening"], 0);
    run(0.5f);
    EXPECT_EQ(events["endOpening"], 1);
    EXPECT_NEAR(story->getPositionY(), 480.0f + height, 0.01f);
    // Running on after the end sends no second event.
    run(2.0f);
    EXPECT_EQ(events["endOpening"], 1);
}

TEST_F(OpeningTest, SkipEndsTheOpeningAtOnceAndCloseFadesItOutAndRemovesIt)
{
    // The skip button answers even though the layer's touch switch is off.
    EXPECT_FALSE(opening->isTouchActive());
    // (290, 460) is the skip button near the top right of the 320-wide window.
    tap(1, 290.0f, 460.0f);
    EXPECT_EQ(events["endOpening"], 1);
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);

    // What the root layer does on "endOpening".
    opening->retain();
    opening->close();
    // After 1.05 s the fade has reached opacity 0, but the layer is still attached; it only leaves
    // its parent within the next second.
    run(1.05f);
    EXPECT_EQ(opening->getBackground()->getOpacity(), 0);
    EXPECT_EQ(opening->getStoryLabel()->getOpacity(), 0);
    EXPECT_EQ(opening->getSkipButton()->getOpacity(), 0);
    EXPECT_NE(opening->getParent(), nullptr);
    run(1.0f);
    EXPECT_EQ(opening->getParent(), nullptr);
    opening->release();
}

// A plain test without the window fixture, since storyText() is a static call.
TEST(OpeningStory, NamesTheWorkersInCornerBracketsAndEndsWithTheGoal)
{
    const std::string text = OpeningLayer::storyText();
    EXPECT_NE(text.find("「新戈布族」"), std::string::npos);
    const std::string goal = "目标是１京円！\n\n";
    // Checking the size first keeps substr from starting past the end when the text is shorter
    // than the goal.
    ASSERT_GE(text.size(), goal.size());
    EXPECT_EQ(text.substr(text.size() - goal.size()), goal);
}

// Shows a fresh HowToLayer for each test and counts the "closeHowTo" events it sends.
class HowToTest : public SingleScreenTest
{
protected:
    void SetUp() override
    {
        SingleScreenTest::SetUp();
        listen("closeHowTo");
        guide = show(HowToLayer::create(shell));
    }

    // A single move at y 270. Only the horizontal distance matters: 10 points still counts as a
    // tap and 11 counts as a swipe.
    void swipe(intptr_t id, float fromX, float toX)
    {
        touch("began", id, fromX, 270.0f);
        touch("moved", id, toX, 270.0f);
        touch("ended", id, toX, 270.0f);
    }

    // Taps through the slides up to the page.
    void goToPage(int page)
    {
        // Each tap is followed by 0.5 s, which outlasts the 0.45 s slide; a tap made during a
        // slide would be ignored.
        while (guide->getPage() < page) {
            tap(1, 160.0f, 270.0f);
            run(0.5f);
        }
    }

    HowToLayer* guide = nullptr;
};

TEST_F(HowToTest, ATapSlidesThePageOutAndShowsTheNextWithTheDots)
{
    EXPECT_EQ(guide->getPage(), 1);
    EXPECT_TRUE(shows(guide->getDotsSprite(), "how_dot1.png"));
    EXPECT_FALSE(guide->getPageSprite(2)->isVisible());

    tap(1, 160.0f, 270.0f);
    // One frame lets the slide start: the next page becomes visible and the dots sprite switches
    // to how_dot0 while it moves.
    step(kFrame);
    EXPECT_TRUE(guide->getPageSprite(2)->isVisible());
    EXPECT_TRUE(shows(guide->getDotsSprite(), "how_dot0.png"));
    EXPECT_TRUE(guide->isPageMoving());

    run(0.2f);
    // At 0.2 s page 1 has moved from x 160 to about 0, close to half of its path to -160. The page
    // number changes only when the slide ends, after 0.45 s.
    EXPECT_NEAR(guide->getPageSprite(1)->getPositionX(), 0.0f, 6.0f);
    EXPECT_EQ(guide->getPage(), 1);
    run(0.25f);
    EXPECT_EQ(guide->getPage(), 2);
    EXPECT_FALSE(guide->isPageMoving());
    EXPECT_EQ(guide->getPageSprite(1)->getPosition(), Vec2(-160.0f, 270.0f));
    EXPECT_TRUE(shows(guide->getDotsSprite(), "how_dot2.png"));
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);

    // A swipe to the left pages on as well.
    swipe(2, 250.0f, 100.0f);
    run(0.5f);
    EXPECT_EQ(guide->getPage(), 3);
}

TEST_F(HowToTest, ASwipeToTheRightBringsThePreviousPageBackButNotBeforePageOne)
{
    // On page 1 a swipe to the right starts no slide at all.
    swipe(1, 100.0f, 200.0f);
    run(0.5f);
    EXPECT_EQ(guide->getPage(), 1);
    EXPECT_FALSE(guide->isPageMoving());

    goToPage(3);
    // Exactly 10 points is still a tap: it pages on.
    swipe(1, 100.0f, 110.0f);
    run(0.5f);
    EXPECT_EQ(guide->getPage(), 4);

    // 11 points to the right is a swipe, so the guide goes back from page 4 to page 3. Page 4
    // stays visible until that slide ends.
    swipe(1, 100.0f, 111.0f);
    run(0.2f);
    EXPECT_TRUE(guide->getPageSprite(4)->isVisible());
    run(0.25f);
    EXPECT_EQ(guide->getPage(), 3);
    EXPECT_EQ(guide->getPageSprite(3)->getPosition(), Vec2(160.0f, 270.0f));
    EXPECT_FALSE(guide->getPageSprite(4)->isVisible());
    EXPECT_TRUE(shows(guide->getDotsSprite(), "how_dot3.png"));
}

TEST_F(HowToTest, TouchesDuringASlideAndTouchesEndingTogetherStartOneSlide)
{
    // Two fingers lifted in the same event.
    kaze::GLView* view = director->getOpenGLView();
    intptr_t ids[] = {1, 2};
    float xs[] = {100.0f, 200.0f};
    float ys[] = {200.0f, 220.0f};
    // Both touches begin in one call and end in one call, so two touches end at once.
    view->handleTouchesBegin(2, ids, xs, ys);
    view->handleTouchesEnd(2, ids, xs, ys);
    run(0.1f);
    // This tap comes 0.1 s into the slide that started, so it is ignored; only one page turn
    // happens.
    tap(3, 160.0f, 270.0f);
    run(0.5f);
    EXPECT_EQ(guide->getPage(), 2);
    EXPECT_FALSE(guide->getPageSprite(3)->isVisible());
}

TEST_F(HowToTest, PagingPastTheLastPageClosesTheGuide)
{
    // Page 5 is the last one, so the next tap closes the guide instead of paging on.
    goToPage(5);
    EXPECT_EQ(events["closeHowTo"], 0);
    tap(1, 160.0f, 270.0f);
    step(kFrame);
    // The dots and the close button hide at once, but "closeHowTo" is only sent once the 0.45 s
    // slide is done.
    EXPECT_FALSE(guide->getDotsSprite()->isVisible());
    EXPECT_FALSE(guide->getCloseButton()->isVisible());
    run(0.45f);
    EXPECT_EQ(events["closeHowTo"], 1);
    // Nothing more happens until the root layer removes it.
    tap(1, 160.0f, 270.0f);
    run(0.5f);
    EXPECT_EQ(events["closeHowTo"], 1);
}

TEST_F(HowToTest, TheCloseButtonClosesTheGuide)
{
    // The close button's place near the top right of the window.
    tap(1, 277.5f, 427.5f);
    EXPECT_EQ(events["closeHowTo"], 1);
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);
    // The button's touch did not page on.
    run(0.5f);
    EXPECT_EQ(guide->getPage(), 1);
}

} // namespace
