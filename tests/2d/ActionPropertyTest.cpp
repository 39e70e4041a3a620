/*
 * Checks the values interval actions write to a node's rotation, position, scale, visibility,
 * opacity and color, mostly by calling update directly with chosen progress values instead of
 * going through the manager. The apply helper calls startWithTarget and then update for each
 * progress in order, so an action's starting values are read from the node at that moment; every
 * test sets the node first and applies second. Only the move test enters the node and uses the
 * manager, to show two moves running at once add up.
 */
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "support/EngineContextFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kaze;

namespace {

class ActionPropertyTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        node = Node::create();
    }

    // Starts the action on the node and applies it at each progress in turn.
    void apply(ActionInterval* action, std::initializer_list<float> progress)
    {
        action->startWithTarget(node);
        for (float t : progress)
            action->update(t);
    }

    Node* node = nullptr;
};

} // namespace

TEST_F(ActionPropertyTest, RotateToTakesTheShorterWay)
{
    struct Case
    {
        float from;
        float to;
        float atHalf;
        float atEnd;
    };
    const Case cases[] = {
        {350.0f, 10.0f, 360.0f, 370.0f}, // +20, not -340
        {10.0f, 190.0f, 100.0f, 190.0f}, // exactly half a turn goes forward
        {-370.0f, 0.0f, -5.0f, 0.0f},    // the start reduced to -10 first
        {10.0f, 350.0f, 0.0f, -10.0f},   // -20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // The end keeps the unwrapped start, so 350 to 10 ends at 370, not 10, and 10 to 350 ends
        // at -10.
        node->setRotation(c.from);
        auto* rotate = RotateTo::create(1.0f, c.to);
        apply(rotate, {0.5f});
        EXPECT_FLOAT_EQ(node->getRotation(), c.atHalf);
        rotate->update(1.0f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.atEnd);
    }
}

TEST_F(ActionPropertyTest, RotateByTurnsEachAxisOrAllThree)
{
    node->setRotation(30.0f);
    // RotateBy adds its angle scaled by progress to the start: 30 plus half of 90 is 75.
    apply(RotateBy::create(1.0f, 90.0f), {0.5f});
    EXPECT_FLOAT_EQ(node->getRotation(), 75.0f);

    node->setRotation(0.0f);
    apply(RotateBy::create(1.0f, 10.0f, 20.0f), {1.0f});
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 10.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 20.0f);

    node->setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
    RotateBy* rotate3D = RotateBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f));
    // The reverse turns by (-10, -20, -30); halfway it gives (-5, -10, -15).
    apply(rotate3D->reverse(), {0.5f});
    EXPECT_FLOAT_EQ(node->getRotation3D().x, -5.0f);
    EXPECT_FLOAT_EQ(node->getRotation3D().y, -10.0f);
    EXPECT_FLOAT_EQ(node->getRotation3D().z, -15.0f);
}

TEST_F(ActionPropertyTest, MovesAddUpWithOtherMovements)
{
    // Run through the manager, as two actions at once would be.
    node->onEnter();
    node->setPosition(Vec2(10.0f, 10.0f));
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    node->runAction(MoveBy::create(1.0f, Vec2(0.0f, 50.0f)));
    // Each MoveBy adds only its own change since its last step, so the moves combine: x ends at 10
    // + 100 and y at 10 + 50.
    for (int i = 0; i < 5; ++i)
        actionManager->update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 60.0f);
    node->onExit();

    // A move to a place, and its reverse: back by the delta of its start.
    node->setPosition(Vec2(10.0f, 10.0f));
    auto* moveTo = MoveTo::create(1.0f, Vec2(40.0f, 50.0f));
    apply(moveTo, {1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(40.0f, 50.0f));
    apply(moveTo->reverse(), {1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 10.0f));
}

TEST_F(ActionPropertyTest, JumpsFollowArcsAboveTheStraightLine)
{
    node->setPosition(Vec2::ZERO);
    // Two jumps of height 10 over 100 units: at 0.25 x is a quarter of the way and y is at the
    // first top; at 0.5 y is back on the line.
    auto* jump = JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 10.0f, 2);
    apply(jump, {0.25f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 25.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.0f) << "the top of the first jump";
    jump->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f) << "back on the line between the jumps";
    jump->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(100.0f, 0.0f));

    // With a negative count nothing is stored: the node stays where it is.
    node->setPosition(Vec2(5.0f, 5.0f));
    apply(JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 10.0f, -1), {0.3f, 1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(5.0f, 5.0f));
}

TEST_F(ActionPropertyTest, AJumpToLandsOnItsDestinationFromEveryStart)
{
    auto* jump = JumpTo::create(1.0f, Vec2(50.0f, 20.0f), 5.0f, 1);
    // The same JumpTo object is started twice; each start takes its delta from the node's current
    // position, so both land on (50, 20).
    for (const Vec2& start : {Vec2(0.0f, 0.0f), Vec2(-30.0f, 70.0f)}) {
        node->setPosition(start);
        apply(jump, {1.0f});
        EXPECT_EQ(node->getPosition(), Vec2(50.0f, 20.0f));
    }
    node->setPosition(Vec2::ZERO);
    apply(jump->clone(), {1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 20.0f)) << "a clone made after a start";
}

TEST_F(ActionPropertyTest, ScaleToScalesZTowardOne)
{
    node->setScaleX(2.0f);
    node->setScaleY(4.0f);
    node->setScaleZ(3.0f);
    // Only x and y targets are given, yet z moves toward 1: 3 halfway to 1 is 2, x 2 to 1 is 1.5,
    // y 4 to 2 is 3.
    apply(ScaleTo::create(1.0f, 1.0f, 2.0f), {0.5f});
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
}

TEST_F(ActionPropertyTest, BlinkShowsTheSecondHalfOfEachSliceAndRestoresVisibility)
{
    node->setVisible(false);
    auto* blink = Blink::create(1.0f, 5);
    blink->startWithTarget(node);
    struct Step
    {
        float t;
        bool visible;
    };
    // Five blinks in one second make slices of 0.2; the node is hidden in the first half of each
    // slice and shown in the second, so 0.15 shows and 0.25 hides.
    for (const Step& s : {Step{0.05f, false}, Step{0.15f, true}, Step{0.25f, false}, Step{0.35f, true},
                          Step{0.95f, true}}) {
        blink->update(s.t);
        EXPECT_EQ(node->isVisible(), s.visible) << "at " << s.t;
    }
    // stop sets visibility back to what it was at the start, hidden here.
    blink->stop();
    EXPECT_FALSE(node->isVisible()) << "as before the blink";
}

TEST_F(ActionPropertyTest, FadesAndTintsMoveTheirBytes)
{
    node->setOpacity(0);
    apply(FadeTo::create(1.0f, 255), {0.5f});
    // Halfway from 0 to 255 gives 127: the fractional half is dropped.
    EXPECT_EQ(node->getOpacity(), 127);

    node->setColor(Color3B(255, 0, 100));
    apply(TintTo::create(1.0f, 0, 255, 100), {0.5f});
    // Red 255 to 0 and green 0 to 255 both land on 127 halfway; blue, unchanged, stays 100.
    EXPECT_EQ(node->getColor(), Color3B(127, 127, 100));
}

TEST_F(ActionPropertyTest, AReversedFadeReturnsToWhereItsFadeBegan)
{
    node->setOpacity(100);
    FadeIn* in = FadeIn::create(1.0f);
    // The reverse, made before the fade starts, still returns to the opacity the fade started from
    // once both run.
    FadeTo* back = in->reverse();
    apply(in, {0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 255);
    apply(back, {1.0f});
    EXPECT_EQ(node->getOpacity(), 100) << "not 0";

    FadeOut* out = FadeOut::create(1.0f);
    FadeTo* up = out->reverse();
    node->setOpacity(200);
    apply(out, {1.0f});
    EXPECT_EQ(node->getOpacity(), 0);
    apply(up, {1.0f});
    EXPECT_EQ(node->getOpacity(), 200);

    apply(in->clone(), {1.0f});
    EXPECT_EQ(node->getOpacity(), 255) << "a clone does not keep the link";
}
