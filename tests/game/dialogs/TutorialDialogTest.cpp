/*
 * Drives the tutorial dialogs frame by frame. Each step is started, appears only after its delay,
 * moves the saved tutorial step and keeps taps off the office screen until its action button is
 * pressed. The hiring step goes through the real purchase dialog, and the end step checks the
 * reward and the tab bar. SetUp puts the office on screen 1 and makes it touchable, so each test
 * can see the dialog take taps away.
 */
#include "DialogFixture.h"

class TutorialDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        host.currentScreen = 1;
        host.touchActive[1] = true;
    }
};

TEST_F(TutorialDialog, StepsComeAfterTheirWaitsOnceEachWithTheOfficeOffMeanwhile)
{
    dialog->startTutorial1();
    // Starting twice checks that a repeated start neither shows the step twice nor restarts its
    // wait.
    dialog->startTutorial1();
    EXPECT_FALSE(host.touchActive[1]) << "no taps while the first step is coming";
    // 115 frames is just short of the wait, and 10 more pass it.
    frames(115);
    EXPECT_FALSE(dialog->isVisible());
    frames(10);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::Tutorial1);
    EXPECT_EQ(title(), "存钱吧!");
    EXPECT_EQ(text(), "首先点击新戈布族的公司10次存钱吧!");
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::TapBuilding);
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    EXPECT_FALSE(host.touchActive[1]);
    pressAction();
    EXPECT_TRUE(host.touchActive[1]);
    EXPECT_FALSE(dialog->isVisible());
    // Three more seconds of frames show that the doubled start queued no second copy.
    frames(3 * 60);
    EXPECT_FALSE(dialog->isVisible()) << "the first step came once";

    dialog->startTutorial2();
    frames(65);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::Tutorial2);
    EXPECT_EQ(title(), "录取新戈布族吧!");
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::Hire);
    pressAction();
    dialog->startTutorial2();
    frames(65);
    EXPECT_FALSE(dialog->isVisible()) << "the second step came once";
}

TEST_F(TutorialDialog, HireAtTheHiringStepPointsAtTheButtonThenSleepersAndTheThirdStepFollow)
{
    status->setTutorialStatus(TutorialStep::Hire);
    status->setSelectedFloor(1);
    status->addGamePoint(10.0);
    dispatch("facilityLevelUp");
    ASSERT_TRUE(TutorialArrow::isShown());
    kaze::Node* pointer = nullptr;
    // The pointer is picked out as the child rotated by 180 degrees, the one pointing down.
    for (kaze::Node* child : dialog->getChildren())
        if (child->getRotation() == 180.0f)
            pointer = child;
    ASSERT_NE(pointer, nullptr) << "the pointer points down at the button";
    const kaze::MenuItemSprite* button = dialog->getActionButton();
    // It sits at x 117, and 20 points above the top of the button, whose centre is at y 24.
    EXPECT_EQ(pointer->getPosition(), kaze::Vec2(117.0f, 24.0f + button->getContentSize().height / 2 + 20.0f));

    pressAction();
    EXPECT_EQ(status->getFacilityLevel(1), 1);
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FALSE(TutorialArrow::isShown());
    EXPECT_FALSE(host.touchActive[1]);
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    EXPECT_TRUE(hasEvent("升级", "区域1", "Lv.1"));

    // Sleepers are forced only after 2 s: 115 frames falls short and 125 passes it. The third step
    // then needs 120 more frames.
    frames(115);
    EXPECT_FALSE(status->hasRest());
    frames(10);
    EXPECT_TRUE(status->hasRest()) << "the sleepers are forced after 2 s";
    EXPECT_FALSE(dialog->isVisible());
    frames(120);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::Tutorial3);
    EXPECT_EQ(title(), "新戈布族在偷懒。");
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::WakeSleepers);
}

TEST_F(TutorialDialog, EndGivesAHundredYenAndOpensTheTabBar)
{
    status->setTutorialStatus(TutorialStep::WakeSleepers);
    dialog->endTutorial();
    frames(65);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::TutorialEnd);
    EXPECT_EQ(title(), "教程结束");
    EXPECT_EQ(text(), "教程结束! 赠送100円。\n在设备准备了很多特别的道具。多多购入使游戏继续发展吧！");
    // The state starts with no money, so the whole balance is the 100 yen reward.
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 100.0);
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::Done);
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    // The tab bar stays shut until the end dialog's button is pressed.
    EXPECT_FALSE(host.tabBarOpen);

    pressAction();
    EXPECT_TRUE(host.tabBarOpen);
    EXPECT_TRUE(host.touchActive[1]);
    EXPECT_EQ(shell.lastAdScreen(), "game");
    EXPECT_FALSE(dialog->isVisible());
}
