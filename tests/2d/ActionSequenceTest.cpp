/*
 * Tests composite and instant actions run through the action manager on an entered node: the
 * durations of sequences, spawns and repeats, how a sequence hands time from one child to the
 * next, how a spawn holds its shorter child at its end, how RepeatForever carries time over a
 * turn's end, and how Show, Hide and the call actions act and reverse. frames calls update the
 * given number of times with one delta, and each action's first update gives progress 0 whatever
 * that delta is. TearDown exits and cleans up the node, which stops actions still running, such as
 * a RepeatForever.
 */
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/ActionProbe.h"
#include "2d/Node.h"
#include "support/EngineContextFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

using namespace kaze;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::FloatNear;
using ::testing::Pointwise;

namespace {

class ActionSequenceTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        node = Node::create();
        node->onEnter();
    }

    void TearDown() override
    {
        node->onExit();
        node->cleanup();
        EngineContextTest::TearDown();
    }

    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            actionManager->update(dt);
    }

    Node* node = nullptr;
};

} // namespace

// ---- Durations and shapes -------------------------------------------------------------------

TEST_F(ActionSequenceTest, CompositeDurationsFollowTheirParts)
{
    struct Case
    {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        float duration;
    };
    const Case cases[] = {
        {"sequence adds", [] { return Sequence::create(DelayTime::create(1.0f), DelayTime::create(2.0f), nullptr); }, 3.0f},
        {"longer list adds", [] {
             return Sequence::create(DelayTime::create(1.0f), DelayTime::create(0.5f),
                                     CallFunc::create(nullptr), DelayTime::create(0.25f), nullptr);
         }, 1.75f},
        {"one action lasts as long as it", [] { return Sequence::create(DelayTime::create(1.5f), nullptr); }, 1.5f},
        {"spawn lasts as the longer", [] { return Spawn::create(DelayTime::create(2.0f), DelayTime::create(1.0f), nullptr); }, 2.0f},
        {"spawn of equal parts", [] { return Spawn::create(DelayTime::create(1.0f), DelayTime::create(1.0f), nullptr); }, 1.0f},
        {"two instants have no length", [] { return Sequence::create(Show::create(), Hide::create(), nullptr); }, FLT_EPSILON},
        {"a repeat has no length of its own", [] { return RepeatForever::create(DelayTime::create(1.0f)); }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sequences add their parts (1 + 0.5 + 0 + 0.25 = 1.75), a spawn takes its longest part, a
        // pair of instants is stored as FLT_EPSILON and RepeatForever reports 0.
        EXPECT_FLOAT_EQ(c.make()->getDuration(), c.duration);
    }
}

TEST_F(ActionSequenceTest, ListsFoldFromTheLeftAndEmptyOrNullListsGiveNull)
{
    Vector<FiniteTimeAction*> list;
    // An empty vector or a null first argument gives null instead of an action with no parts.
    EXPECT_EQ(Sequence::createWithVector(list), nullptr);
    EXPECT_EQ(Spawn::createWithVector(list), nullptr);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Spawn::create(nullptr), nullptr);

    // a, b, c becomes ((a, b), c): the order of the calls shows the nesting works.
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        list.pushBack(CallFunc::create([&order, i] { order.push_back(i); }));
    // All three functions run from one sequence; the order they append in shows how the list was
    // nested.
    node->runAction(Sequence::createWithVector(list));
    // The inner pair, of no length, is stored as FLT_EPSILON long: the outer sequence reaches
    // its second part only in its second step.
    frames(1, 0.1f);
    EXPECT_THAT(order, ElementsAre(0, 1));
    frames(1, 0.1f);
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
}

// ---- Sequence -------------------------------------------------------------------------------

TEST_F(ActionSequenceTest, ACallAfterADelayHappensOnceWhenTheDelayEnds)
{
    std::vector<Node*> calls;
    node->runAction(Sequence::create(DelayTime::create(1.0f),
                                     CallFuncN::create([&](Node* n) { calls.push_back(n); }), nullptr));
    frames(4, 0.25f); // 0, 0.25, 0.5, 0.75
    EXPECT_TRUE(calls.empty());
    frames(1, 0.25f);
    EXPECT_THAT(calls, ElementsAre(node)) << "with the node the sequence runs on";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Both instants must act in the first update and never again: calls stays 1 after two more
// updates.
TEST_F(ActionSequenceTest, TwoInstantActionsBothActInTheFirstStep)
{
    int calls = 0;
    node->setVisible(false);
    node->runAction(Sequence::create(Show::create(), CallFunc::create([&] { ++calls; }), nullptr));
    frames(1, 0.1f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(calls, 1);
    frames(2, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionSequenceTest, ChildrenSeeTheirShareOfTheTime)
{
    ActionProbe* first = ActionProbe::create(1.0f);
    ActionProbe* second = ActionProbe::create(3.0f);
    node->runAction(Sequence::create(first, second, nullptr));
    frames(5, 0.5f); // sequence progress 0, 1/8, 2/8, 3/8, 4/8
    // The sequence gives the first child a quarter of its time: progress 1/8 is 0.5 of it and 2/8
    // ends it; the second child maps 3/8 to (3/8 - 1/4) / (3/4) = 1/6.
    EXPECT_THAT(first->updates, Pointwise(FloatNear(1e-6f), std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(first->stops, 1) << "stopped at the switch";
    EXPECT_THAT(second->updates, Pointwise(FloatNear(1e-6f), std::vector<float>{0.0f, 1.0f / 6, 2.0f / 6}));
}

TEST_F(ActionSequenceTest, AStepPastTheEndFinishesTheFirstActionThenTheSecond)
{
    ActionProbe* first = ActionProbe::create(1.0f);
    ActionProbe* second = ActionProbe::create(1.0f);
    node->runAction(Sequence::create(first, second, nullptr));
    frames(1, 0.1f);
    // A ten-second step passes the end at once: the first child gets 1 and stops, then the second
    // gets 1 and stops, all in this one update.
    frames(1, 10.0f);
    EXPECT_THAT(first->updates, ElementsAre(0.0f, 1.0f));
    EXPECT_THAT(second->updates, ElementsAre(1.0f));
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(second->stops, 1);
}

TEST_F(ActionSequenceTest, ReverseRunsTheReversedChildrenInTheOtherOrder)
{
    node->setPosition(Vec2::ZERO);
    auto* sequence = Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)),
                                      MoveBy::create(1.0f, Vec2(0.0f, 20.0f)), nullptr);
    // The reversed sequence runs the reverse of the second move first, then the reverse of the
    // first.
    node->runAction(sequence->reverse());
    // The start frame gets 0 so the next two 0.5 steps bring the 2-second sequence exactly to the
    // end of its first part.
    frames(1, 0.0f);
    frames(2, 0.5f); // first half: the reverse of the second move
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -20.0f);
    frames(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), -10.0f);

    // Without a reverse of a part there is none of the whole.
    EXPECT_EQ(Sequence::create(RotateTo::create(1.0f, 90.0f), DelayTime::create(1.0f), nullptr)->reverse(), nullptr);
}

// ---- Spawn ----------------------------------------------------------------------------------

TEST_F(ActionSequenceTest, ASpawnsShorterActionFinishesEarlyAndHolds)
{
    node->setPosition(Vec2::ZERO);
    // The 1-second fade inside the 2-second spawn ends at spawn time 1 and holds 0 while the move
    // goes on, halfway to 50 at that moment.
    node->runAction(Spawn::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), FadeOut::create(1.0f), nullptr));
    frames(1, 0.0f);
    frames(2, 0.5f);
    EXPECT_EQ(node->getOpacity(), 0) << "the fade is over at half time";
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    frames(2, 0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// ---- RepeatForever --------------------------------------------------------------------------

TEST_F(ActionSequenceTest, RepeatForeverCarriesTheTimeRunPastTheEnd)
{
    ActionProbe* inner = ActionProbe::create(1.0f);
    node->runAction(RepeatForever::create(inner));
    frames(4, 0.4f);
    // 0, 0.4, 0.8; then 1.2: the end, the new turn's start and 0.2 into it, all in one step.
    EXPECT_THAT(inner->updates, Pointwise(FloatNear(1e-5f), std::vector<float>{0.0f, 0.4f, 0.8f, 1.0f, 0.0f, 0.2f}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "never done";
}

TEST_F(ActionSequenceTest, RepeatForeverCarriesAtMostOneTurn)
{
    ActionProbe* inner = ActionProbe::create(1.0f);
    node->runAction(RepeatForever::create(inner));
    frames(1, 0.1f);
    // After the start frame's 0, the inner action gets its end, one restart and 0.5: four updates
    // in all, not one restart for each turn passed.
    frames(1, 4.5f); // 3.5 turns past the end
    ASSERT_EQ(inner->updates.size(), 4u);
    EXPECT_FLOAT_EQ(inner->updates.back(), 0.5f);
}

// ---- Instant actions ------------------------------------------------------------------------

TEST_F(ActionSequenceTest, ShowAndHideAreEachOthersReverse)
{
    node->setVisible(false);
    // The reverse of Hide shows the node, and the reverse of Show hides it.
    node->runAction(Hide::create()->reverse());
    frames(1, 0.1f);
    EXPECT_TRUE(node->isVisible());
    node->runAction(Show::create()->reverse());
    frames(1, 0.1f);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionSequenceTest, ClonesOfCallsMakeTheSameCallAndAnEmptyCallDoesNothing)
{
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    // The clone and the reverse each make the same call, and the call with no function does
    // nothing, so calls ends at 2.
    node->runAction(call->clone());
    node->runAction(call->reverse());
    node->runAction(CallFunc::create(nullptr));
    frames(1, 0.1f);
    EXPECT_EQ(calls, 2);
}
