#include "ui/CheckBox.h"

#include "ui/LeafTestSupport.h"

#include <gmock/gmock.h>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;
using ::testing::ElementsAre;
using Type = CheckBox::EventType;

namespace {

const Color4B kGrey(128, 128, 128, 255);

class CheckBoxTest : public LeafTest
{
protected:
    void SetUp() override
    {
        LeafTest::SetUp();
        // Boxes of 30 x 30: grey, pressed yellow, disabled blue; crosses of 10 x 10 drawn over
        // the middle: red, disabled magenta.
        box = CheckBox::create();
        box->loadTextures(solidPng("box.png", 30, 30, kGrey), solidPng("box-pressed.png", 30, 30, kYellow),
                          solidPng("cross.png", 10, 10, kRed), solidPng("box-disabled.png", 30, 30, kBlue),
                          solidPng("cross-disabled.png", 10, 10, kMagenta));
        box->setPosition(Vec2(100, 100));
        box->setTouchCallback([this](Ref*, Widget::TouchEventType type) { journal.push_back(uitest::name(type)); });
        box->setEventCallback([this](Ref* sender, Type type) {
            lastSender = sender;
            journal.push_back(type == Type::SELECTED ? "selected" : "unselected");
        });
        scene->addChild(box);
    }

    void tap(float x, float y)
    {
        press(x, y);
        release(x, y);
    }

    // What the middle and the edge of the box show.
    void expectLook(Color4B middle, Color4B edge) { expectFrame({{Vec2(100, 100), middle}, {Vec2(88, 88), edge}}); }

    CheckBox* box = nullptr;
    Ref* lastSender = nullptr;
};

} // namespace

TEST_F(CheckBoxTest, ATapFlipsTheStateAfterTheTouchEvent)
{
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_TRUE(box->getContentSize().equals(Size(30, 30))) << "the box's size, not the cross's";
    expectLook(kGrey, kGrey);

    tap(100, 100);
    EXPECT_TRUE(box->getSelectedState());
    tap(110, 110);
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_THAT(journal, ElementsAre("began", "ended", "selected", "began", "ended", "unselected"));
    EXPECT_EQ(lastSender, box);

    // A touch that leaves the box before it ends does not toggle it.
    journal.clear();
    press(100, 100);
    moveTo(200, 200);
    release(200, 200);
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_THAT(journal, ElementsAre("began", "moved", "canceled"));

    // With both listeners: the callback first, then the legacy target; with none it still
    // toggles.
    journal.clear();
    Recorder recorder(&journal);
    box->setTouchCallback(nullptr);
    box->setEventTarget(&recorder, static_cast<CheckBox::EventSelector>(&Recorder::onEvent<Type>));
    tap(100, 100);
    EXPECT_THAT(journal, ElementsAre("selected", "target 0"));
    box->setEventTarget(nullptr, nullptr);
    box->setEventCallback(nullptr);
    tap(100, 100);
    EXPECT_FALSE(box->getSelectedState());
}

TEST_F(CheckBoxTest, LooksShowTheCrossOfTheLookExactlyWhenSelected)
{
    press(100, 100);
    expectLook(kYellow, kYellow);
    release(100, 100);
    expectLook(kRed, kGrey);

    // Setting the state never tells the listeners, and the same state does nothing.
    journal.clear();
    box->setSelectedState(true);
    box->setSelectedState(false);
    expectLook(kGrey, kGrey);
    box->setSelectedState(true);
    EXPECT_TRUE(journal.empty());

    // Disabled: the disabled box with the disabled cross while selected ...
    box->setBright(false);
    expectLook(kMagenta, kBlue);
    // ... and without it once unselected, also while still disabled.
    box->setSelectedState(false);
    expectLook(kBlue, kBlue);
    box->setSelectedState(true);
    expectLook(kMagenta, kBlue);
    box->setBright(true);
    expectLook(kRed, kGrey);
    box->setBright(false);
    box->setSelectedState(false);
    box->setBright(true);
    expectLook(kGrey, kGrey);
}

TEST_F(CheckBoxTest, FitsEveryImageToItsSize)
{
    box->ignoreContentAdaptWithSize(false);
    box->setContentSize(Size(60, 60));
    // Each image is stretched by its own size: the box twice, the cross six times.
    expectFrame({{Vec2(72, 100), kGrey}, {Vec2(128, 128), kGrey}, {Vec2(131, 131), kBlack}});
    EXPECT_FLOAT_EQ(box->getVirtualRenderer()->getScaleX(), 2.0f);
    box->setSelectedState(true);
    expectFrame({{Vec2(72, 100), kRed}, {Vec2(128, 128), kRed}, {Vec2(131, 131), kBlack}});

    // A new cross never changes the size.
    box->ignoreContentAdaptWithSize(true);
    box->loadTextureFrontCross(solidPng("cross-big.png", 50, 50, kRed));
    box->loadTextureBackGroundSelected(solidPng("box-big.png", 50, 50, kRed));
    EXPECT_TRUE(box->getContentSize().equals(Size(30, 30)));
    box->loadTextureBackGround("");
    EXPECT_TRUE(box->getContentSize().equals(Size(30, 30)));
}

TEST_F(CheckBoxTest, CloneHasTheImagesStateAndListeners)
{
    box->setSelectedState(true);
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_TRUE(copy->isTouchEnabled());
    copy->setPosition(Vec2(200, 300));
    scene->addChild(copy);
    expectFrame({{Vec2(200, 300), kRed}, {Vec2(188, 288), kGrey}});

    journal.clear();
    tap(200, 300);
    EXPECT_FALSE(copy->getSelectedState());
    EXPECT_THAT(journal, ElementsAre("began", "ended", "unselected"));
    EXPECT_EQ(lastSender, copy);
}
