/*
 * Plays the tutorial end to end on the real BaseLayer scene, not on the dialog fixture. It injects
 * taps at window positions and counts frames to reach each step. The test follows the status from
 * the opening through saving money, hiring and waking the sleeping worker to the final gift. At
 * each stage it checks the dialog title, the money and the stored values. The frame counts bracket
 * each timed transition, so a change to a step's delay shows up as a dialog appearing too early or
 * too late.
 */
#include "DialogFixture.h"

#include "screens/BaseLayer.h"
#include "screens/GameLayer.h"
#include "sprites/Facility.h"

#include "base/AutoreleasePool.h"

#include <cstdint>

namespace {

// The company building's centre on the window, the office scrolled to its bottom.
constexpr float kTutorialBuildingX = 160.0f;
constexpr float kTutorialBuildingY = 164.0f + 50.0f;

} // namespace

// The whole game from an empty store: the root layer with the office, driven frame by frame,
// with touches injected through the GL view in design points.
class FullTutorial : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ZentriStatus::getInstance()->setSoundOn(true);
        status = GameStatus::getInstance();
        status->addTapComboTime(60.0f); // no combo left over from an earlier test

        kaze::Scene* scene = BaseLayer::createScene(shell);
        // The static_cast relies on the BaseLayer being the scene's first child.
        base = static_cast<BaseLayer*>(scene->getChildren().at(0));
        director->runWithScene(scene);
        frames(2);
    }

    void tap(float x, float y) { GameWindowTest::tap(1, x, y); }
    void tapNode(kaze::Node* node)
    {
        // Converts the node's position to world space through its parent, because taps are given
        // in window points. The tap lands on the node's anchor point.
        const kaze::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(at.x, at.y);
    }

    GameDialog* dialog() const { return base->getDialog(); }
    std::string title() const { return dialog()->getTitle()->getString(); }
    void pressOk()
    {
        ASSERT_TRUE(dialog()->getActionButton()->isVisible());
        ASSERT_TRUE(dialog()->getActionButton()->isEnabled());
        tapNode(dialog()->getActionButton());
    }
    static int storedInt(const char* key)
    {
        // A default of -1 tells a missing key apart from a stored zero.
        return kaze::UserDefault::getInstance()->getIntegerForKey(key, -1);
    }

    GameStatus* status = nullptr;
    BaseLayer* base = nullptr;
};

TEST_F(FullTutorial, FromAnEmptyStoreToTheGift)
{
    ASSERT_EQ(status->getTutorialStatus(), TutorialStep::Opening);
    // The opening's skip button.
    director->getEventDispatcher()->dispatchCustomEvent("endOpening");
    frames(1);

    // Taps while the first step is coming earn nothing.
    tap(kTutorialBuildingX, kTutorialBuildingY);
    // The first step's dialog is absent after 100 frames and present 25 frames later, so its delay
    // falls between those bounds.
    frames(100);
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 0.0);
    EXPECT_FALSE(dialog()->isVisible());
    frames(25);
    ASSERT_EQ(title(), "存钱吧!");
    ASSERT_TRUE(dialog()->isVisible());
    pressOk();
    frames(1);
    EXPECT_FALSE(dialog()->isVisible());

    // Ten taps one frame apart. The money label rounds the balance to one decimal, showing 10.09
    // as 10.1.
    for (int i = 0; i < 10; ++i) {
        tap(kTutorialBuildingX, kTutorialBuildingY);
        frames(1);
    }
    EXPECT_NEAR(status->getGamePoint(), 10.09, 0.005);
    EXPECT_EQ(base->getMoneyLabel()->getString(), "10.1円");
    frames(65);
    ASSERT_EQ(title(), "录取新戈布族吧!");
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::Hire);
    pressOk();
    frames(1);

    tapNode(base->getGameLayer()->getHireButton(1));
    frames(1);
    ASSERT_EQ(dialog()->getDialogType(), GameDialog::Hire);
    // The 10円 price against the roughly 10.09 earned lets the following press hire the worker.
    EXPECT_EQ(dialog()->getLine(3)->getString(), "契约金:10円");
    pressOk();
    EXPECT_EQ(storedInt("facilityLevel0"), 1) << "a hire is saved at once";
    EXPECT_FALSE(dialog()->isVisible());

    // About two seconds after the hire the tutorial puts the worker to sleep; two more seconds
    // bring the wake-up step.
    frames(2 * 60 + 5);
    ASSERT_TRUE(status->hasRest()) << "the tutorial puts the new worker to sleep";
    frames(2 * 60);
    ASSERT_EQ(title(), "新戈布族在偷懒。");
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::WakeSleepers);
    pressOk();
    frames(1);

    tapNode(base->getGameLayer()->getFloor(1));
    frames(1);
    EXPECT_EQ(sound.count("effect okosu.mp3"), 1);
    // He wakes at the end of his waking animation.
    int waking = 0;
    // Polls for up to three seconds, so the test does not depend on the exact length of the waking
    // animation.
    while (status->hasRest() && waking < 3 * 60) {
        frames(1);
        ++waking;
    }
    ASSERT_FALSE(status->hasRest()) << "woken";
    // The gain of about 100 from waking to the last dialog arrives with the gift's ItemBuy sound.
    // That dialog appears between 55 and 63 frames after waking.
    const double before = status->getGamePoint();
    frames(55);
    EXPECT_FALSE(dialog()->isVisible());
    frames(8);
    ASSERT_EQ(title(), "教程结束");
    EXPECT_NEAR(status->getGamePoint() - before, 100.0, 0.5);
    EXPECT_EQ(status->getTutorialStatus(), TutorialStep::Done);
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 2) << "the hire and the gift";
    pressOk();
    frames(1);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(shell.lastAdScreen(), "game");
}
