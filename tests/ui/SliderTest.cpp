/*
 * Checks Slider: the progress bar and ball drawn at the percent, and clamping of set percents. It
 * also covers the ball's looks when pressed and disabled, and grabbing only at the ball with the
 * percent reported on each move. Further tests cover a bar with no size, fitting the bars to a set
 * size with and without scale-9, and clones. slider() builds a slider from solid images and sends
 * both touch events and percent reports into journal, so tests check what arrives and in what
 * order.
 */
#include "ui/Slider.h"

#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "ui/LeafTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;
using ::testing::ElementsAre;
using Type = Slider::EventType;

namespace {

const Color4B kGrey(128, 128, 128, 255);

class SliderTest : public LeafTest
{
protected:
    // A 200 x 10 grey bar with a green progress bar of the same size, centred at (160, 240), so
    // spanning 60..260; a 10 x 10 ball: red, pressed yellow, disabled blue.
    Slider* slider()
    {
        Slider* s = Slider::create();
        s->loadBarTexture(solidPng("bar.png", 200, 10, kGrey));
        s->loadProgressBarTexture(solidPng("progress.png", 200, 10, kGreen));
        s->loadBallTextures(solidPng("ball.png", 10, 10, kRed), solidPng("ball-pressed.png", 10, 10, kYellow),
                            solidPng("ball-disabled.png", 10, 10, kBlue));
        s->setPosition(Vec2(160, 240));
        // Touch events are recorded as text such as "began" and "ended", which the expected
        // journals match.
        s->setTouchCallback([this](Ref*, Widget::TouchEventType type) { journal.push_back(uitest::name(type)); });
        s->setEventCallback([this](Ref* sender, Type) {
            journal.push_back("percent " + std::to_string(static_cast<Slider*>(sender)->getPercent()));
        });
        scene->addChild(s);
        frames(); // fitted: the bar has its length
        return s;
    }
};

} // namespace

TEST_F(SliderTest, DrawsTheProgressAndTheBallAtThePercent)
{
    Slider* s = slider();
    EXPECT_TRUE(s->getContentSize().equals(Size(200, 10)));
    EXPECT_TRUE(s->isTouchEnabled());
    // At 0 percent the ball is centred on the bar's left end, x 60, and covers 55..65. So 62 is
    // red and 70 is grey bar.
    expectPixels({{Vec2(62, 240), kRed}, {Vec2(70, 240), kGrey}, {Vec2(250, 240), kGrey}});

    s->setPercent(25);
    // 25 percent of 200 is 50 along the bar, at half the bar's 10-point height.
    EXPECT_TRUE(s->getBallRenderer()->getPosition().equals(Vec2(50, 5)));
    // In the window the ball is centred at 60 + 50 = 110 and covers 105..115. Green shows left of
    // it, and grey shows past it at 120.
    expectFrame({{Vec2(80, 240), kGreen}, {Vec2(103, 240), kGreen}, {Vec2(108, 240), kRed}, {Vec2(120, 240), kGrey}});
    EXPECT_TRUE(journal.empty()) << "setting the percent tells no listener";

    struct Case
    {
        int set;
        int kept;
    };
    for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{100, 100}, Case{0, 0}}) {
        s->setPercent(c.set);
        // Out-of-range percents are clamped to 0 or 100, not refused.
        EXPECT_EQ(s->getPercent(), c.kept) << c.set;
    }

    // The ball's looks; the bars stay as they are.
    s->setPercent(50);
    // At 50 percent the ball is centred at x 160, so the press lands on it and shows the pressed
    // image.
    press(160, 240);
    expectFrame({{Vec2(160, 240), kYellow}, {Vec2(100, 240), kGreen}});
    release(160, 240);
    s->setBright(false);
    // setBright(false) shows the disabled image, and the bars look unchanged.
    expectFrame({{Vec2(160, 240), kBlue}, {Vec2(200, 240), kGrey}});
}

TEST_F(SliderTest, OnlyTheBallIsGrabbedAndEachMoveTellsThePercent)
{
    Slider* s = slider();
    Recorder recorder(&journal);
    // The recorder logs "target 0" for each event it receives, before the event callback's own
    // percent line.
    s->setEventTarget(&recorder, static_cast<Slider::EventSelector>(&Recorder::onEvent<Type>));

    // On the bar, away from the ball at 0: not taken.
    press(150, 240);
    release(150, 240);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(s->getPercent(), 0);

    // At 48 percent the ball covers 151..161, 91..101 along the bar.
    s->setPercent(48);
    // 159.9 − 60 = 99.9 of 200 points is 49.95 percent.
    press(159.9f, 240); // 99.9 along: 49.95 percent
    EXPECT_EQ(s->getPercent(), 49) << "truncated, not rounded";
    // On the press, the touch began event comes first, then the target, then the event callback.
    EXPECT_THAT(journal, ElementsAre("began", "target 0", "percent 49"));

    journal.clear();
    moveTo(159.6f, 250); // 99.6 along: still 49, told again
    moveTo(60, 250);     // 0
    // Left of the bar the percent clamps to 0; right of it, on the next move, to 100.
    moveTo(-40, 250);    // past the left end
    moveTo(300, 250);    // past the right end
    release(300, 250);
    EXPECT_EQ(s->getPercent(), 100);
    EXPECT_THAT(journal, ElementsAre("target 0", "percent 49", "target 0", "percent 0", "target 0", "percent 0",
                                     "target 0", "percent 100", "ended"))
        << "no moved touch event, no percent at the end";
    // The last move's point is kept: (300, 250).
    EXPECT_NEAR(s->getTouchMovePosition().x, 300, 0.5);
    EXPECT_NEAR(s->getTouchMovePosition().y, 250, 0.5);
}

TEST_F(SliderTest, ABarWithoutLengthNeverDividesByIt)
{
    // Only a ball: the bar has no size, so no length, and no progress image to stretch.
    Slider* s = Slider::create();
    s->loadBallTextureNormal(solidPng("ball.png", 10, 10, kRed));
    s->setPercent(60);
    s->setPosition(Vec2(100, 100));
    std::vector<int> told;
    s->setEventCallback([&](Ref*, Type) { told.push_back(s->getPercent()); });
    scene->addChild(s);
    frames();
    // With no bar length, the ball stays at the origin.
    EXPECT_TRUE(s->getBallRenderer()->getPosition().equals(Vec2(0, 0)));

    press(100, 100);
    moveTo(300, 100);
    release(300, 100);
    // The press and the one move each report the kept 60.
    EXPECT_EQ(told, (std::vector<int>{60, 60})) << "the kept percent: there is no bar to measure";
    Node* progress = s->getProtectedChildren().at(1);
    EXPECT_TRUE(std::isfinite(progress->getScaleX()) && std::isfinite(progress->getScaleY()));
    // With no length to divide by, the progress bar keeps a finite scale of 1.
    EXPECT_FLOAT_EQ(progress->getScaleX(), 1.0f);
}

TEST_F(SliderTest, FitsItsBarsToItsSize)
{
    Slider* s = slider();
    s->setPercent(50);
    s->ignoreContentAdaptWithSize(false);
    s->setContentSize(Size(100, 20)); // 110..210
    frames();
    // 50 percent of 100 is 50, at the middle of the 20-point height.
    EXPECT_TRUE(s->getBallRenderer()->getPosition().equals(Vec2(50, 10)));
    // Row 248 lies above the 10-point ball (235..245), so it shows the bars: green left of 160,
    // grey right of it.
    expectPixels({{Vec2(115, 248), kGreen}, {Vec2(200, 248), kGrey}, {Vec2(160, 240), kRed}});

    s->setCapInsetsBarRenderer(Rect(1, 1, 1, 1));
    s->setCapInsetsProgressBarRenderer(Rect(2, 2, 2, 2));
    s->setScale9Enabled(true);
    EXPECT_FALSE(s->isIgnoreContentAdaptWithSize());
    s->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(s->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    frames();
    auto* progress = dynamic_cast<extension::Scale9Sprite*>(s->getProtectedChildren().at(1));
    ASSERT_NE(progress, nullptr);
    // 50 percent of the 100-point width at the full 20 height.
    EXPECT_TRUE(progress->getPreferredSize().equals(Size(50, 20)));
    expectPixels({{Vec2(115, 248), kGreen}, {Vec2(200, 248), kGrey}});

    s->setScale9Enabled(false);
    EXPECT_FALSE(s->isIgnoreContentAdaptWithSize()) << "off before scale-9 too";
    EXPECT_TRUE(s->getContentSize().equals(Size(100, 20)));
    EXPECT_EQ(s->getPercent(), 50);
    s->ignoreContentAdaptWithSize(true);
    // Turning fitting back on restores the images' natural 200 x 10.
    EXPECT_TRUE(s->getContentSize().equals(Size(200, 10)));
}

TEST_F(SliderTest, CloneHasTheImagesPercentInsetsAndListeners)
{
    Slider* s = slider();
    s->setCapInsetsBarRenderer(Rect(1, 2, 3, 4));
    s->setCapInsetsProgressBarRenderer(Rect(4, 3, 2, 1));
    s->setScale9Enabled(true);
    s->setPercent(30);

    auto* copy = dynamic_cast<Slider*>(s->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 30);
    EXPECT_TRUE(copy->getCapInsetsBarRenderer().equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(copy->getCapInsetsProgressBarRenderer().equals(Rect(4, 3, 2, 1)));
    copy->setPosition(Vec2(160, 100)); // 60..260
    scene->addChild(copy);
    // At 30 percent the ball sits at 60 + 60 = 120. Green shows at 100 and grey at 150.
    expectFrame({{Vec2(100, 100), kGreen}, {Vec2(150, 100), kGrey}, {Vec2(120, 100), kRed}});

    journal.clear();
    press(120, 100);
    // The press on the ball reports began and then the kept 30 through the copied callbacks.
    EXPECT_THAT(journal, ElementsAre("began", "percent 30"));
    release(120, 100);
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "the model's setting before scale-9";
}
