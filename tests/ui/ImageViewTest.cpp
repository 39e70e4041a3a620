/*
 * Checks how ImageView draws a loaded image, by reading pixels through the LeafTest helpers.
 * framed() shows a 20 x 20 PNG at (160, 240): a 4-wide blue frame around yellow, which makes
 * stretching visible at the frame's edges. expectFrame then checks colours at window points. The
 * tests compare plain stretching with nine-slice drawing and flipping. They also check that
 * scale-9 forces ignore-size off and restores it afterwards, whether a loaded image sets the
 * content size, and what a clone carries over.
 */
#include "ui/ImageView.h"

#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "ui/LeafTestSupport.h"

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;

namespace {

class ImageViewTest : public LeafTest
{
protected:
    // A 20 x 20 image: a blue frame 4 wide around yellow.
    ImageView* framed()
    {
        ImageView* view = ImageView::create();
        view->loadTexture(framedPng("framed.png", 20, 4, kBlue, kYellow));
        view->setPosition(Vec2(160, 240));
        scene->addChild(view);
        return view;
    }
};

} // namespace

TEST_F(ImageViewTest, StretchesAPlainImageAndCutsANineSliceOne)
{
    ImageView* view = framed();
    EXPECT_FALSE(view->isTouchEnabled());
    // Ignore-size starts on, so the content size follows the loaded image.
    EXPECT_TRUE(view->getContentSize().equals(Size(20, 20))) << "ignore-size on: the image's size";
    expectFrame({{Vec2(160, 240), kYellow}, {Vec2(152, 240), kBlue}, {Vec2(148, 240), kBlack}});

    // 100 x 60: the plain image stretches five times across, three times up: its frame is 20
    // points wide at the sides.
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(100, 60));
    // At 100 x 60 the view spans 110 to 210 and 210 to 270. Scaled by 5 across, the frame runs
    // from 110 to 130, so 125 is blue. Scaled by 3 up, the frame is 12 high, so 266 is blue.
    expectFrame({{Vec2(125, 240), kBlue}, {Vec2(160, 240), kYellow}, {Vec2(200, 240), kBlue}, {Vec2(160, 266), kBlue}});

    // Nine slices keep the frame 4 points wide.
    view->setCapInsets(Rect(4, 4, 12, 12));
    // The cap insets keep the 4-point corners at their size and stretch only the middle 12 x 12.
    // The frame then covers 110 to 114 and 206 to 210 across, and 210 to 214 at the bottom.
    view->setScale9Enabled(true);
    expectFrame({{Vec2(112, 240), kBlue}, {Vec2(118, 240), kYellow}, {Vec2(192, 240), kYellow},
                 {Vec2(160, 212), kBlue}, {Vec2(160, 216), kYellow}});
    // A scale of 1 shows the nine-slice renderer is resized to 100 x 60, not scaled.
    EXPECT_FLOAT_EQ(view->getVirtualRenderer()->getScaleX(), 1.0f);

    // Flipping a nine-slice image mirrors its renderer; a plain one flips its sprite.
    view->setFlippedX(true);
    EXPECT_FLOAT_EQ(view->getVirtualRenderer()->getScaleX(), -1.0f);
    // The frame is symmetric, so the mirrored image shows the same colours at the sampled points.
    expectFrame({{Vec2(112, 240), kBlue}, {Vec2(160, 240), kYellow}});
    view->setScale9Enabled(false);
    EXPECT_FLOAT_EQ(view->getVirtualRenderer()->getScaleX(), 1.0f);
    // Back on the plain sprite, the flip is kept as a sprite flag, and the renderer's scale is
    // back to 1.
    EXPECT_TRUE(static_cast<Sprite*>(view->getVirtualRenderer())->isFlippedX());
}

TEST_F(ImageViewTest, ScaleNineForcesIgnoreSizeOffAndGivesItBack)
{
    struct Case
    {
        const char* name;
        bool ignoreBefore;
    };
    // Both starting values of ignore-size are tried, so the restore is checked both ways and not
    // just as a return to the default.
    for (const Case& c : {Case{"ignore-size on", true}, Case{"ignore-size off", false}}) {
        SCOPED_TRACE(c.name);
        ImageView* view = framed();
        view->ignoreContentAdaptWithSize(c.ignoreBefore);
        view->setScale9Enabled(true);
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
        ASSERT_NE(dynamic_cast<extension::Scale9Sprite*>(view->getVirtualRenderer()), nullptr);
        view->ignoreContentAdaptWithSize(true);
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
        view->setScale9Enabled(false);
        EXPECT_EQ(view->isIgnoreContentAdaptWithSize(), c.ignoreBefore);
        ASSERT_NE(dynamic_cast<Sprite*>(view->getVirtualRenderer()), nullptr);
        // Leaving scale-9 brings back the plain sprite, at the loaded image's 20 x 20.
        EXPECT_TRUE(view->getVirtualRendererSize().equals(Size(20, 20))) << "the image came back";
        view->removeFromParent();
    }
}

TEST_F(ImageViewTest, TakesTheFirstImagesSizeOnlyWhileIgnoreSizeIsOn)
{
    ImageView* keeps = ImageView::create();
    keeps->ignoreContentAdaptWithSize(false);
    keeps->setContentSize(Size(50, 10));
    keeps->loadTexture(solidPng("red.png", 20, 20, kRed));
    // With ignore-size off, loading does not change the chosen 50 x 10, and the image is stretched
    // to fill it.
    EXPECT_TRUE(keeps->getContentSize().equals(Size(50, 10)));
    keeps->setPosition(Vec2(100, 100));
    scene->addChild(keeps);
    // Centred at (100, 100), the 50 x 10 view spans 75 to 125 and 95 to 105, so (77, 100) is red
    // and y 107 is above it.
    expectFrame({{Vec2(77, 100), kRed}, {Vec2(100, 107), kBlack}});

    ImageView* follows = framed();
    follows->loadTexture(solidPng("wide.png", 40, 10, kRed));
    // framed() leaves ignore-size on, so the second image's 40 x 10 becomes the content size.
    EXPECT_TRUE(follows->getContentSize().equals(Size(40, 10)));
    follows->loadTexture(""); // keeps the image
    EXPECT_TRUE(follows->getVirtualRendererSize().equals(Size(40, 10)));
    // 40 wide and centred at 160, the image spans 140 to 180, so 178 is red.
    expectFrame({{Vec2(178, 240), kRed}});
}

TEST_F(ImageViewTest, CloneShowsTheSameImage)
{
    ImageView* model = framed();
    model->setScale9Enabled(true);
    model->setCapInsets(Rect(4, 4, 12, 12));
    // 60 x 40 with 4-point corners, placed at (100, 100): the copy spans 70 to 130 across, with
    // blue up to 74 and yellow from there.
    model->setContentSize(Size(60, 40));

    auto* copy = dynamic_cast<ImageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->getCapInsets().equals(Rect(4, 4, 12, 12)));
    copy->setPosition(Vec2(100, 100));
    scene->addChild(copy);
    expectFrame({{Vec2(72, 100), kBlue}, {Vec2(80, 100), kYellow}, {Vec2(100, 100), kYellow}});

    copy->setScale9Enabled(false);
    // The model had ignore-size on before scale-9 forced it off, and the copy gives back that
    // earlier value.
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "the model's setting before scale-9";
    EXPECT_TRUE(copy->getContentSize().equals(Size(20, 20)));
}
