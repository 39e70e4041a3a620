/*
 * Checks LoadingBar by its drawn pixels and by its inner renderer. It covers an image shown whole
 * or cut to a percent, cut from the left or mirrored from the right, and stretched with the bar's
 * size. It also covers percents kept across images and invalid values, and the scale-9 mode with
 * its insets and clone. Each bar comes from bar(), which adds it to the shared scene, and sprite()
 * reaches the sprite behind it. expectEighths samples the bar's middle row across its 120..200
 * span.
 */
#include "ui/LoadingBar.h"

#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "ui/LeafTestSupport.h"

#include <cmath>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;
using Direction = LoadingBar::Direction;

namespace {

class LoadingBarTest : public LeafTest
{
protected:
    // An 80 x 10 image in quarters, left to right: red, green, blue, yellow.
    static std::string quarters() { return stripesPng("quarters.png", 80, 10, {kRed, kGreen, kBlue, kYellow}); }

    // A bar centred at (160, 240), so spanning 120..200.
    LoadingBar* bar()
    {
        LoadingBar* b = LoadingBar::create();
        b->setPosition(Vec2(160, 240));
        scene->addChild(b);
        return b;
    }

    // The cast holds only while scale-9 is off. With scale-9 on, the renderer is a Scale9Sprite,
    // so the last test reaches it through dynamic_cast instead.
    static Sprite* sprite(LoadingBar* b) { return static_cast<Sprite*>(b->getVirtualRenderer()); }

    // The colours at the middle of each eighth of the bar's 80 points.
    void expectEighths(const std::vector<Color4B>& colors)
    {
        std::vector<std::pair<Vec2, Color4B>> expected;
        for (size_t i = 0; i < colors.size(); ++i)
            expected.push_back({Vec2(125.0f + 10.0f * float(i), 240), colors[i]});
        expectFrame(expected);
    }
};

} // namespace

TEST_F(LoadingBarTest, CutsTheImageFromTheLeftOrMirrorsItFromTheRight)
{
    LoadingBar* b = bar();
    b->loadTexture(quarters());
    EXPECT_FALSE(b->isTouchEnabled());
    // With no percent set, the bar shows the whole image at its natural 80 x 10, so each quarter
    // spans two eighths.
    EXPECT_TRUE(b->getContentSize().equals(Size(80, 10)));
    expectEighths({kRed, kRed, kGreen, kGreen, kBlue, kBlue, kYellow, kYellow});

    b->setPercent(50);
    // 50 percent of 80 points keeps a 40-point texture rect from the image's left edge. Red and
    // green are drawn, and the right half of the bar is left unpainted.
    EXPECT_TRUE(sprite(b)->getTextureRect().equals(Rect(0, 0, 40, 10)));
    expectEighths({kRed, kRed, kGreen, kGreen, kBlack, kBlack, kBlack, kBlack});

    // From the right: the same 40 points mirrored against the right end.
    b->setDirection(Direction::RIGHT);
    EXPECT_TRUE(sprite(b)->isFlippedX());
    EXPECT_TRUE(b->getVirtualRenderer()->getAnchorPoint().equals(Vec2(1, 0.5f)));
    // The flipped sprite is anchored at its right middle and placed at (80, 5), the right end of
    // the 80 x 10 content. Its 40 points therefore fill 160..200 mirrored, with red at the far
    // right.
    EXPECT_TRUE(b->getVirtualRenderer()->getPosition().equals(Vec2(80, 5))) << "placed as fitting places it";
    expectEighths({kBlack, kBlack, kBlack, kBlack, kGreen, kGreen, kRed, kRed});

    // Stretched to twice its width, the cut follows.
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(160, 10)); // 80..240
    frames();
    // Now spanning 80..240, the half cut fills 160..240 from the right. Samples at 90 and 150 fall
    // in the empty left half, and green sits nearer the middle than red.
    expectPixels({{Vec2(90, 240), kBlack}, {Vec2(150, 240), kBlack}, {Vec2(180, 240), kGreen}, {Vec2(220, 240), kRed}});

    b->setDirection(Direction::LEFT);
    // Back to LEFT, the renderer sits at the content's left middle. The red-green half fills
    // 80..160, so 100 is red, 140 green and 170 past the cut.
    EXPECT_TRUE(b->getVirtualRenderer()->getPosition().equals(Vec2(0, 5)));
    expectFrame({{Vec2(100, 240), kRed}, {Vec2(140, 240), kGreen}, {Vec2(170, 240), kBlack}});
}

TEST_F(LoadingBarTest, KeepsEveryValidPercentAndShowsItOnceItCan)
{
    struct Case
    {
        const char* name;
        float set;
        float kept;
    };
    const Case cases[] = {
        {"above 100", 101, 30}, {"below 0", -1, 30}, {"not a number", std::nanf(""), 30}, {"0", 0, 0}, {"100", 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingBar* b = bar();
        b->setPercent(30); // before any image: kept all the same
        b->setPercent(c.set);
        // Values above 100, below 0 or NaN are refused and leave the earlier 30. The bounds 0 and
        // 100 themselves are kept.
        EXPECT_EQ(b->getPercent(), c.kept);
        b->removeFromParent();
    }

    // Set before the image, shown once it is loaded: 25 percent of the image's 80 points.
    LoadingBar* b = bar();
    b->setPercent(25);
    b->loadTexture(quarters());
    // 25 percent of 80 points is 20 points, the red quarter, which covers two eighths.
    EXPECT_FLOAT_EQ(sprite(b)->getTextureRect().size.width, 20.0f);
    expectEighths({kRed, kRed, kBlack, kBlack});

    // A new image is cut to the kept percent too.
    b->loadTexture(stripesPng("blue.png", 80, 10, {kBlue}));
    // The new image is cut at the kept 25 percent with no further setPercent.
    expectEighths({kBlue, kBlue, kBlack, kBlack});
    b->setPercent(100);
    expectEighths({kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue});
}

TEST_F(LoadingBarTest, NineSlicesCutTheirWidthAndKeepThePercentAcrossTheSwitch)
{
    LoadingBar* b = bar();
    b->loadTexture(framedPng("framed.png", 20, 4, kBlue, kYellow));
    b->setPercent(25);
    b->setCapInsets(Rect(4, 4, 12, 12));
    b->setScale9Enabled(true);
    // Turning scale-9 on turns natural-size fitting off, so the setContentSize that follows takes
    // effect.
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    b->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    b->setContentSize(Size(200, 30));
    frames();
    auto* nine = dynamic_cast<extension::Scale9Sprite*>(b->getVirtualRenderer());
    ASSERT_NE(nine, nullptr);
    // 25 percent of the 200-point width gives a preferred width of 50 at the full 30 height.
    // Centred at 160, the bar spans 60..260.
    EXPECT_TRUE(nine->getPreferredSize().equals(Size(50, 30)));
    // 60..110 drawn, its frame 4 wide.
    expectPixels({{Vec2(62, 240), kBlue}, {Vec2(70, 240), kYellow}, {Vec2(108, 240), kBlue}, {Vec2(115, 240), kBlack}});

    b->setScale9Enabled(false);
    // Turning scale-9 off restores the fitting setting from before it was turned on. The texture
    // rect returns to a quarter of the image's width.
    EXPECT_TRUE(b->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(b->getPercent(), 25);
    EXPECT_FLOAT_EQ(sprite(b)->getTextureRect().size.width, 5.0f);

    b->setScale9Enabled(true);
    b->setDirection(Direction::RIGHT);
    // The clone carries scale-9, the percent, the direction and the cap insets, as the next four
    // checks require.
    auto* copy = dynamic_cast<LoadingBar*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 25);
    EXPECT_EQ(copy->getDirection(), Direction::RIGHT);
    EXPECT_TRUE(copy->getCapInsets().equals(Rect(4, 4, 12, 12)));
    copy->setPosition(Vec2(160, 100));
    scene->addChild(copy);
    frames();
    // The copy is never resized, so its preferred size is the quarter cut of its natural size: a
    // quarter of the width at the full height, 5 x 20.
    EXPECT_TRUE(static_cast<extension::Scale9Sprite*>(copy->getVirtualRenderer())->getPreferredSize().equals(Size(5, 20)));
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "the model's setting before scale-9";
}
