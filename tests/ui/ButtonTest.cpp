/*
 * Tests ui::Button on the LeafTest fixture. Buttons come from the button helper or are built
 * inline, touches are driven with press, moveTo and release, and each test checks rendered colours
 * at chosen points, renderer scales and the touch journal. The tests cover state images, the press
 * zoom with and without a pressed image, the interplay of scale-9 and ignore-size, fitting images
 * to a set size, the title's font handling and cloning.
 */
#include "ui/Button.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "platform/freetype/KZFont.h"
#include "ui/LeafTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;
using ::testing::ElementsAre;

namespace {

// Adds a factory for the standard 20 x 20 button on top of the shared fixture.
class ButtonTest : public LeafTest
{
protected:
    // A button at (100, 100) with 20 x 20 images: normal red, pressed green (when asked for),
    // disabled blue; its touch events go into the journal.
    Button* button(bool withPressed = true)
    {
        Button* b = Button::create();
        // An empty pressed name leaves the button with no pressed image, which the zoom test
        // relies on.
        b->loadTextures(solidPng("normal.png", 20, 20, kRed), withPressed ? solidPng("pressed.png", 20, 20, kGreen) : "",
                        solidPng("disabled.png", 20, 20, kBlue));
        b->setPosition(Vec2(100, 100));
        b->setTouchCallback([this](Ref*, Widget::TouchEventType type) { journal.push_back(uitest::name(type)); });
        scene->addChild(b);
        return b;
    }
};

} // namespace

TEST_F(ButtonTest, ShowsTheImageOfEachStateAndTheTouchEvents)
{
    Button* b = button();
    EXPECT_TRUE(b->getContentSize().equals(Size(20, 20))) << "ignore-size on: the normal image's size";
    // Centred on (100, 100), the 20 x 20 image spans 90 to 110, so x 85 lies outside it and shows
    // the black background.
    expectFrame({{Vec2(100, 100), kRed}, {Vec2(85, 100), kBlack}});

    press(100, 100);
    expectFrame({{Vec2(100, 100), kGreen}});
    EXPECT_EQ(b->getVirtualRenderer(), b->getPressedRenderer());
    moveTo(150, 150); // the finger leaves: the normal look again
    expectFrame({{Vec2(100, 100), kRed}});
    moveTo(105, 105);
    expectFrame({{Vec2(100, 100), kGreen}});
    release(105, 105);
    expectFrame({{Vec2(100, 100), kRed}});
    // Leaving the button does not cancel the touch: both moves are reported, and releasing inside
    // gives "ended".
    EXPECT_THAT(journal, ElementsAre("began", "moved", "moved", "ended"));

    b->setBright(false);
    expectFrame({{Vec2(100, 100), kBlue}});
    EXPECT_EQ(b->getVirtualRenderer(), b->getDisabledRenderer());
    b->setBright(true);
    expectFrame({{Vec2(100, 100), kRed}});
}

TEST_F(ButtonTest, WithoutAPressedImageTheNormalImageZoomsOrTurnsGrey)
{
    // Plain: the normal image grows by 0.1 of its fitted scale at once, with no animation.
    Button* b = button(false);
    Node* normal = b->getNormalRenderer();
    // x 110.5 is just past the image's right edge at 110. Scaled by 1.1 the image spans 89 to 111
    // and covers it.
    expectFrame({{Vec2(110.5f, 100), kBlack}});
    press(100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.1f);
    expectFrame({{Vec2(110.5f, 100), kRed}, {Vec2(100, 100), kRed}});
    release(100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    expectFrame({{Vec2(110.5f, 100), kBlack}});

    // Fitted to twice the image's size, it grows from 2 to 2.1, not to 2.2.
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(40, 40));
    frames();
    press(100, 100);
    // The fitted scale is 40 / 20 = 2, and the zoom adds 0.1 to it.
    EXPECT_FLOAT_EQ(normal->getScaleX(), 2.1f);
    release(100, 100);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 2.0f);

    // Nine-slice: grey (166) while pressed, then the button's own colour and opacity again.
    Button* nine = Button::create();
    nine->loadTextureNormal(solidPng("white.png", 20, 20, kWhite));
    nine->setScale9Enabled(true);
    nine->setContentSize(Size(60, 40));
    nine->setPosition(Vec2(200, 300));
    scene->addChild(nine);
    // 60 x 40 around (200, 300) spans 170 to 230 and 280 to 320, so (225, 315) is near a corner
    // yet still inside.
    expectFrame({{Vec2(200, 300), kWhite}, {Vec2(225, 315), kWhite}});
    press(200, 300);
    expectFrame({{Vec2(200, 300), Color4B(166, 166, 166, 255)}, {Vec2(225, 315), Color4B(166, 166, 166, 255)}});
    EXPECT_FLOAT_EQ(nine->getNormalRenderer()->getScaleX(), 1.0f) << "a nine-slice image does not zoom";
    release(200, 300);
    expectFrame({{Vec2(200, 300), kWhite}});
    EXPECT_EQ(nine->getNormalRenderer()->getColor(), nine->getColor());
}

TEST_F(ButtonTest, PressZoomAnimatesBetweenTheTwoImages)
{
    Button* b = button();
    b->setPressedActionEnabled(true);
    Node* normal = b->getNormalRenderer();
    Node* pressed = b->getPressedRenderer();
    frames();

    press(100, 100);
    // The pressed image is the one shown, so the normal image's jump is not visible.
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f) << "the hidden normal image takes the zoomed scale at once";
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f) << "the pressed image grows over 0.05 s";
    frames(5);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.1f);
    // The pressed image has grown to 1.1 by now, so it reaches x 110.5 just as the plain zoom did.
    expectFrame({{Vec2(110.5f, 100), kGreen}});

    release(100, 100);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f);
    frames(5);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    expectFrame({{Vec2(100, 100), kRed}, {Vec2(110.5f, 100), kBlack}});

    // Without the flag the images are only swapped.
    b->setPressedActionEnabled(false);
    // Both scales stay at 1 here because the previous release left them there and no zoom is
    // applied.
    press(100, 100);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    release(100, 100);
}

TEST_F(ButtonTest, NineSliceKeepsItsBordersAndTheIgnoreSizeSettingComesBack)
{
    Button* b = button();
    ASSERT_TRUE(b->isIgnoreContentAdaptWithSize());
    const std::string framed = framedPng("framed.png", 20, 4, kBlue, kYellow);
    // Insets of 4 + 12 + 4 cover the 20-point image, leaving 4-point borders around a 12-point
    // centre.
    b->setCapInsets(Rect(4, 4, 12, 12)); // kept while scale-9 is off
    b->loadTextureNormal(framed);
    b->setScale9Enabled(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    b->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    ASSERT_NE(dynamic_cast<extension::Scale9Sprite*>(b->getNormalRenderer()), nullptr);
    EXPECT_EQ(b->getBrightStyle(), Widget::BrightStyle::NORMAL);

    // Around (100, 100) the button spans 50 to 150 and 80 to 120, so (100, 82) lies 2 points above
    // the bottom edge.
    b->setContentSize(Size(100, 40));
    // Borders stay 4 points wide: 2 points in from the left edge is frame, 8 in is centre.
    expectFrame({{Vec2(52, 100), kBlue}, {Vec2(58, 100), kYellow}, {Vec2(100, 82), kBlue}, {Vec2(140, 100), kYellow}});
    press(100, 100);
    expectFrame({{Vec2(52, 100), kGreen}, {Vec2(140, 100), kGreen}}); // the pressed image stretched too
    release(100, 100);

    b->setScale9Enabled(false);
    EXPECT_TRUE(b->isIgnoreContentAdaptWithSize());
    // Ignore-size comes back on, so the size returns to the framed image's own 20 x 20.
    EXPECT_TRUE(b->getContentSize().equals(Size(20, 20)));
    ASSERT_NE(dynamic_cast<Sprite*>(b->getNormalRenderer()), nullptr);
    // The image spans 90 to 110 again, so x 92 falls on the 4-point blue frame.
    expectFrame({{Vec2(100, 100), kYellow}, {Vec2(92, 100), kBlue}});
}

TEST_F(ButtonTest, FitsThePlainImagesToItsSize)
{
    Button* b = button();
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(60, 30));
    frames();
    // 60 / 20 gives 3 across and 30 / 20 gives 1.5 up, with the renderer placed at the middle of
    // the 60 x 30 content.
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScaleY(), 1.5f);
    EXPECT_TRUE(b->getNormalRenderer()->getPosition().equals(Vec2(30, 15)));
    // The button spans 70 to 130 and 85 to 115. The first two points fall inside it near opposite
    // corners; y 118 falls above it.
    expectPixels({{Vec2(72, 88), kRed}, {Vec2(128, 112), kRed}, {Vec2(100, 118), kBlack}});

    // Pressed images never size the button; an empty name keeps the image.
    b->loadTexturePressed(solidPng("big.png", 50, 50, kGreen));
    EXPECT_TRUE(b->getContentSize().equals(Size(60, 30)));
    b->ignoreContentAdaptWithSize(true);
    b->loadTexturePressed(solidPng("big.png", 50, 50, kGreen));
    // With ignore-size back on, the size follows the normal image, which the empty name left
    // unchanged.
    b->loadTextureNormal("");
    EXPECT_TRUE(b->getContentSize().equals(Size(20, 20)));
    frames();
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScaleX(), 1.0f);

    // An image that cannot be found leaves a renderer of no size at scale 1, not divided by 0.
    Button* missing = Button::create();
    missing->loadTextureNormal("no-such-image.png");
    missing->ignoreContentAdaptWithSize(false);
    missing->setContentSize(Size(30, 30));
    scene->addChild(missing);
    frames();
    EXPECT_FLOAT_EQ(missing->getNormalRenderer()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, TitleTakesItsTextColourAndFont)
{
    Button* b = button();
    b->setTitleText("OK");
    b->setTitleColor(Color3B(0, 0, 255));
    Label* title = b->getTitleRenderer();
    EXPECT_EQ(b->getTitleText(), "OK");
    // The title sits at the content's centre: (10, 10) for 20 x 20, then (40, 20) for 80 x 40.
    EXPECT_TRUE(title->getPosition().equals(Vec2(10, 10)));
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(80, 40));
    EXPECT_TRUE(title->getPosition().equals(Vec2(40, 20)));

    b->setTitleFontSize(17.9f);
    // The getter reports the size truncated to an int, while the label keeps the exact 17.9.
    EXPECT_EQ(b->getTitleFontSize(), 17);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 17.9f);
    b->setTitleFontName("Sans");
    EXPECT_EQ(title->getSystemFontName(), "Sans");

    std::string font;
    int index = 0;
    // Stops the test if the system has no DejaVu Sans file to find. `index` receives the face
    // index within the file.
    ASSERT_TRUE(KZFont::installedFontFile("DejaVu Sans", font, index));
    b->setTitleFontName(font);
    EXPECT_EQ(title->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, font);
    // The TTF configuration takes the stored, truncated size rather than 17.9.
    EXPECT_EQ(title->getTTFConfig().fontSize, 17) << "the stored size";
    b->setTitleFontSize(24.5f);
    EXPECT_EQ(title->getTTFConfig().fontSize, 24);
    // Sizes read from editor files may be anything: out of an int's range they are held at
    // its edge, NaN becomes 0, rather than converted with undefined results.
    b->setTitleFontName("Sans");
    b->setTitleFontSize(1e30f);
    // 2147483520 is 2^31 - 128, the largest float that fits in an int.
    EXPECT_EQ(b->getTitleFontSize(), 2147483520);
    b->setTitleFontSize(std::nanf(""));
    EXPECT_EQ(b->getTitleFontSize(), 0);
    b->setTitleFontSize(24.5f);
    // Switches back to the TTF font before the frame is drawn.
    b->setTitleFontName(font);
    frames();

    b->setFlippedX(true);
    // The title flips through a negative x scale, the normal image through its sprite's own flip
    // flag.
    EXPECT_FLOAT_EQ(title->getScaleX(), -1.0f);
    EXPECT_TRUE(static_cast<Sprite*>(b->getNormalRenderer())->isFlippedX());
    b->setFlippedX(false);
    EXPECT_FLOAT_EQ(title->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, CloneShowsTheSameImagesTitleAndSettings)
{
    Button* model = button();
    model->setCapInsetsPressedRenderer(Rect(1, 2, 3, 4));
    model->setScale9Enabled(true); // turns ignore-size off, remembering it was on
    model->setContentSize(Size(40, 30));
    model->setTitleText("Go");
    model->setTitleColor(Color3B(1, 2, 3));
    model->setTitleFontSize(13);
    model->setTitleFontName("Sans");
    model->setPressedActionEnabled(true);

    // clone returns a base pointer, so the cast also checks that the copy is a Button.
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_TRUE(copy->getCapInsetsPressedRenderer().equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_EQ(copy->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getTitleFontSize(), 13);
    EXPECT_EQ(copy->getTitleFontName(), "Sans");
    EXPECT_TRUE(copy->getContentSize().equals(Size(40, 30)));

    copy->setPosition(Vec2(200, 300));
    scene->addChild(copy);
    // Away from the title in the middle.
    expectFrame({{Vec2(183, 288), kRed}, {Vec2(218, 312), kRed}, {Vec2(83, 88), kRed}});
    copy->setBright(false);
    expectFrame({{Vec2(183, 288), kBlue}});

    // Like its model, the clone gets ignore-size back when scale-9 goes off.
    copy->setScale9Enabled(false);
    model->setScale9Enabled(false);
    EXPECT_TRUE(model->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize());
}
