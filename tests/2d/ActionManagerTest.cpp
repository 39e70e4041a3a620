/*
 * Tests the action manager through a node: how repeated update calls time interval and instant
 * actions, how node stops differ from manager removals, what happens when an action removes itself
 * or others during its own step, how actions wait while their node is not running, and that the
 * director updates actions before other per-frame callbacks. Each test drives the manager with a
 * fixed delta and reads progress, stop counts and lifetimes from ActionProbe. The fixture holds
 * one extra reference to an entered node so its actions are not paused. MortalNode flags its own
 * destruction so a test can see when the manager's entry lets the node go.
 */
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/ActionProbe.h"
#include "support/DirectorFixture.h"
#include "support/EngineContextFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

using namespace kaze;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;
using ::testing::Pointwise;

namespace {

// A node that notes when it is destroyed.
class MortalNode : public Node
{
public:
    // Stores the caller's flag and autoreleases the node, so once the pool is cleared only those
    // who retained it keep it alive; the destructor writes through the flag, so the flag must
    // outlive the node.
    static MortalNode* create(bool* destroyed)
    {
        auto* node = new MortalNode();
        node->_destroyed = destroyed;
        node->autorelease();
        return node;
    }
    ~MortalNode() override { *_destroyed = true; }

private:
    bool* _destroyed = nullptr;
};

// Gives every test a running node held by one extra reference, so clearing the autorelease pool
// inside a test leaves the node alive.
class ActionManagerTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        node = Node::create();
        node->retain(); // tests clear the autorelease pool
        node->onEnter(); // running, so its actions are not paused
    }

    void TearDown() override
    {
        // Exit, cleanup, then release: cleanup stops any actions still registered while the node
        // is still alive, before the fixture drops its reference.
        node->onExit();
        node->cleanup();
        node->release();
        EngineContextTest::TearDown();
    }

    Node* node = nullptr;
};

} // namespace

// ---- Timing ---------------------------------------------------------------------------------

TEST_F(ActionManagerTest, IntervalActionsSeeTheirProgressAtFixedStepsAndGoAfterTheLast)
{
    // Each case gives the deltas passed to update and the progress values the probe should record,
    // one per step.
    struct Case
    {
        const char* name;
        float duration;
        std::vector<float> steps;
        std::vector<float> expected;
    };
    const Case cases[] = {
        // The start frame shows 0 whatever its step; the last update is exactly 1.
        {"one second in quarters", 1.0f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"no length", 0.0f, {0.1f, 0.1f}, {0.0f, 1.0f}},
        {"one large step after the first tick", 1.0f, {0.016f, 5.0f}, {0.0f, 1.0f}},
    };
    // Worked case: with duration 1 and quarter steps the probe records 0, 0.25, 0.5, 0.75 and 1; a
    // five-second step after the first tick is clamped to exactly 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionProbe* probe = ActionProbe::create(c.duration);
        node->runAction(probe);
        // Retained so the probe can still be read after the manager removes it in the frame of its
        // last update.
        probe->retain();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "before step " << i;
            actionManager->update(c.steps[i]);
        }
        EXPECT_THAT(probe->updates, Pointwise(FloatEq(), c.expected));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "removed in the frame of its last update";
        EXPECT_EQ(probe->stops, 1);
        // After the stop the target is cleared, while the original target still names the node.
        EXPECT_EQ(probe->getTarget(), nullptr);
        EXPECT_EQ(probe->getOriginalTarget(), node);
        probe->release();
    }
}

// runAction does not call the function; the first update calls it and removes the action, so the
// second update has nothing left to call.
TEST_F(ActionManagerTest, AnInstantActionActsInTheNextStepOnce)
{
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    actionManager->update(0.1f);
    actionManager->update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// The whole string is compared, so any change to the description format fails this test; an action
// with no tag set shows -1.
TEST_F(ActionManagerTest, TheDescriptionCarriesTheTagAndNoClosingBracket)
{
    DelayTime* delay = DelayTime::create(1.0f);
    EXPECT_EQ(delay->getDescription(), "<Action | Tag = -1");
    delay->setTag(7);
    EXPECT_EQ(delay->getDescription(), "<Action | Tag = 7");
}

// ---- Removal --------------------------------------------------------------------------------

TEST_F(ActionManagerTest, RemovingByTagRemovesOnlyTheFirstMatch)
{
    ActionProbe* first = ActionProbe::create(1.0f);
    ActionProbe* other = ActionProbe::create(1.0f);
    ActionProbe* second = ActionProbe::create(1.0f);
    first->setTag(3);
    other->setTag(4);
    second->setTag(3);
    for (ActionProbe* probe : {first, other, second})
        node->runAction(probe);

    // Two probes share tag 3; only the one run first is removed, so after one update it has no
    // progress while the other two each recorded one.
    node->stopActionByTag(3);
    actionManager->update(0.1f);
    EXPECT_TRUE(first->updates.empty());
    EXPECT_EQ(other->updates.size(), 1u);
    EXPECT_EQ(second->updates.size(), 1u);

    node->stopActionByTag(99); // no match: nothing happens
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
}

TEST_F(ActionManagerTest, RemovalsOfUnknownActionsOrNodesDoNothing)
{
    // Never given an action, so the manager has no entry for it; every call below names null, an
    // action never run, or this node, and the one running action must stay.
    Node* stranger = Node::create();
    node->runAction(ActionProbe::create(1.0f));
    actionManager->removeAction(nullptr);
    actionManager->removeAction(ActionProbe::create(1.0f));
    actionManager->removeAllActionsFromTarget(nullptr);
    actionManager->removeAllActionsFromTarget(stranger);
    actionManager->removeActionByTag(1, stranger);
    actionManager->pauseTarget(stranger);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST_F(ActionManagerTest, AnActionThatRemovesItselfIsReleasedAfterItsStepAndStoppedOnlyByAStop)
{
    // remove is how the probe takes itself off from inside its own update; stopsAfterwards is its
    // stop count once the step has returned; removesTheNext says whether the following action went
    // with it.
    struct Case
    {
        const char* name;
        std::function<void(ActionProbe*)> remove;
        int stopsAfterwards;
        bool removesTheNext;
    };
    const Case cases[] = {
        {"the manager's removal", [this](ActionProbe* probe) { actionManager->removeAction(probe); }, 0, false},
        // Its stop waits for the step to return: the step may still use its target.
        {"the node's stop", [this](ActionProbe* probe) { node->stopAction(probe); }, 1, false},
        {"the node's stop by tag", [this](ActionProbe*) { node->stopActionByTag(5); }, 1, false},
        {"the node's stop of all", [this](ActionProbe*) { node->stopAllActions(); }, 1, true},
        {"stopped, then run again",
         [this](ActionProbe* probe) {
             node->stopAction(probe);
             node->runAction(probe);
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionProbe* self = ActionProbe::create(1.0f);
        ActionProbe* next = ActionProbe::create(1.0f);
        self->setTag(5);
        self->retain();
        // Held here too: a stop of all removes it before its step.
        next->retain();
        // Read before the pool is cleared, so after both releases the count must drop by exactly
        // two, showing each probe was destroyed once and only once.
        const int aliveBefore = ActionProbe::alive;
        int stopsSeen = -1;
        Node* targetSeen = nullptr;
        bool removed = false;
        self->onUpdate = [&](ActionProbe* probe) {
            // The guard makes the removal run only on the first update the probe receives, even
            // when a case runs it again.
            if (removed)
                return;
            removed = true;
            c.remove(probe);
            // Still alive and running during its own step, holding the manager's extra reference.
            stopsSeen = probe->stops;
            targetSeen = probe->getTarget();
            EXPECT_GE(probe->getReferenceCount(), 2u);
        };
        node->runAction(self);
        node->runAction(next);
        // After the clear each probe is held only by the test's retain and the manager.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

        actionManager->update(0.1f);
        // No stop had run during the step and the target was still the node; a node stop is
        // counted only after the step, and the manager's removal never calls stop.
        EXPECT_EQ(stopsSeen, 0);
        EXPECT_EQ(targetSeen, node);
        EXPECT_EQ(self->stops, c.stopsAfterwards);
        EXPECT_EQ(next->updates.size(), c.removesTheNext ? 0u : 1u)
            << "the loop goes on with the following action, if it is still there";
        // Clears whatever a case left running, including the probe run again in the last case,
        // before the releases.
        node->stopAllActions();
        self->release();
        next->release();
        EXPECT_EQ(ActionProbe::alive, aliveBefore - 2) << "both released exactly once";
    }
}

TEST_F(ActionManagerTest, StoppingActionsRunsTheStopOfEachRunningOneOnceAndRemovingRunsNone)
{
    // Each case acts on the first of two running probes: node stops call stop on every action they
    // remove, the manager's removals call none, and the node must still be alive when a stop runs.
    struct Case
    {
        const char* name;
        std::function<void(ActionProbe* first, Node* target)> act;
        int firstStops;
        int secondStops;
    };
    const Case cases[] = {
        {"stopAction", [](ActionProbe* first, Node* target) { target->stopAction(first); }, 1, 0},
        {"stopActionByTag", [](ActionProbe*, Node* target) { target->stopActionByTag(1); }, 1, 0},
        {"stopAllActions", [](ActionProbe*, Node* target) { target->stopAllActions(); }, 1, 1},
        // Held meanwhile, as a parent holds a child it cleans up.
        {"cleanup",
         [](ActionProbe*, Node* target) {
             target->retain();
             target->cleanup();
             target->release();
         },
         1, 1},
        {"stopAllActions of an action run twice",
         [](ActionProbe* first, Node* target) {
             // Running an already-running action again must not make stopAllActions stop it twice:
             // firstStops stays 1.
             target->runAction(first);
             target->stopAllActions();
         },
         1, 1},
        {"the manager's removal", [this](ActionProbe* first, Node*) { actionManager->removeAction(first); }, 0, 0},
        {"the manager's removal by tag",
         [this](ActionProbe*, Node* target) { actionManager->removeActionByTag(1, target); }, 0, 0},
        {"the manager's removal of all",
         [this](ActionProbe*, Node* target) { actionManager->removeAllActionsFromTarget(target); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        // Held by the manager alone: the stops run before the removal lets the node go.
        MortalNode* owned = MortalNode::create(&destroyed);
        ActionProbe* first = ActionProbe::create(1.0f);
        ActionProbe* second = ActionProbe::create(1.0f);
        first->setTag(1);
        first->retain();
        second->retain();
        owned->onEnter();
        owned->runAction(first);
        owned->runAction(second);
        Node* seenBy = nullptr;
        // Records the target at the moment of the stop, to check it is still the node and not yet
        // cleared.
        first->onStop = [&](ActionProbe* probe) {
            seenBy = probe->getTarget();
            EXPECT_FALSE(destroyed) << "the target is alive while its actions stop";
        };
        // After the clear the node is held only by the manager's entry, so removing its last
        // action destroys it.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // One update starts both probes, so both count as running when the case acts.
        actionManager->update(0.1f);

        c.act(first, owned);
        EXPECT_EQ(first->stops, c.firstStops);
        EXPECT_EQ(second->stops, c.secondStops);
        if (c.firstStops > 0) {
            EXPECT_EQ(seenBy, owned);
        }
        // Cases that leave the second probe running stop it here, which lets the entry release the
        // node.
        if (!destroyed)
            owned->stopAllActions();
        EXPECT_TRUE(destroyed);
        first->release();
        second->release();
    }
}

TEST_F(ActionManagerTest, StoppingAllActionsFromInsideOneEndsTheTurnAndFreesTheEntry)
{
    struct Case
    {
        const char* name;
        bool addsAnotherAfterwards;
    };
    for (const Case& c : {Case{"emptied", false}, Case{"emptied and given a new action", true}}) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        MortalNode* owned = MortalNode::create(&destroyed);
        ActionProbe* stopper = ActionProbe::create(1.0f);
        ActionProbe* skipped = ActionProbe::create(1.0f);
        ActionProbe* added = ActionProbe::create(1.0f);
        added->retain();
        skipped->retain();
        // stopAllActions inside the node's own step removes both actions, so the skipped one, next
        // in the list, is never updated.
        stopper->onUpdate = [&](ActionProbe*) {
            owned->stopAllActions();
            if (c.addsAnotherAfterwards)
                owned->runAction(added);
        };
        owned->onEnter();
        owned->runAction(stopper);
        owned->runAction(skipped);
        // Only the manager holds the node now.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        ASSERT_FALSE(destroyed);

        actionManager->update(0.1f);
        EXPECT_TRUE(skipped->updates.empty()) << "stopped before its turn came";
        // A node given a new action after the removal keeps its entry, but the new action waits
        // for the next update.
        if (c.addsAnotherAfterwards) {
            EXPECT_FALSE(destroyed) << "the entry survives with its new action";
            EXPECT_TRUE(added->updates.empty()) << "the node's turn ended with the removal";
            actionManager->update(0.1f);
            EXPECT_EQ(added->updates.size(), 1u);
            owned->stopAllActions();
        }
        EXPECT_TRUE(destroyed) << "the entry went at the end of the turn and released the node";
        added->release();
        skipped->release();
    }
}

TEST_F(ActionManagerTest, RemoveSelfWithCleanupKeepsTheNodeAliveUntilTheEndOfItsTurn)
{
    bool destroyed = false;
    Node* parent = Node::create();
    parent->retain();
    MortalNode* child = MortalNode::create(&destroyed);
    parent->addChild(child);
    parent->onEnter();
    ActionProbe* after = ActionProbe::create(1.0f);
    bool childSeenAlive = false;
    after->onUpdate = [&](ActionProbe*) { childSeenAlive = !destroyed; };
    // RemoveSelf is run first, so in the first update it detaches the child with cleanup before
    // the probe's turn comes.
    child->runAction(RemoveSelf::create(true));
    child->runAction(after);
    // After the clear the child is held only by its parent and the manager's entry.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    actionManager->update(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    // The RemoveSelf's cleanup stopped the node's other actions before they ran.
    EXPECT_FALSE(childSeenAlive);
    parent->onExit();
    parent->release();
}

TEST_F(ActionManagerTest, RemoveSelfWithoutCleanupKeepsTheOtherActionsForTheNodesReturn)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->onEnter();
    ActionProbe* after = ActionProbe::create(1.0f);
    child->runAction(RemoveSelf::create(false));
    child->runAction(after);

    // This update detaches the child; the probe, run second, records its 0 in the same step.
    actionManager->update(0.25f);
    EXPECT_EQ(child->getParent(), nullptr);
    // Leaving the running parent paused it; its action waits rather than going.
    actionManager->update(0.25f);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1);
    // Re-adding to the running parent resumes the probe; the paused update added no time, so the
    // next one gives 0.25.
    parent->addChild(child);
    actionManager->update(0.25f);
    EXPECT_THAT(after->updates, ElementsAre(0.0f, 0.25f)) << "continued where it stopped";
    // The parent's cleanup reaches the child and stops the probe still on it.
    parent->onExit();
    parent->cleanup();
}

TEST_F(ActionManagerTest, ActionsAddedToOtherNodesDuringAStepRunByWhenTheirEntryIsVisited)
{
    // Entries are visited in the order they were made.
    Node* earlier = Node::create();
    earlier->onEnter();
    ActionProbe* keepsEarlierEntry = ActionProbe::create(10.0f);
    earlier->runAction(keepsEarlierEntry);

    ActionProbe* adder = ActionProbe::create(10.0f);
    ActionProbe* toEarlier = ActionProbe::create(1.0f);
    Node* fresh = Node::create();
    fresh->onEnter();
    ActionProbe* toFresh = ActionProbe::create(1.0f);
    adder->onUpdate = [&](ActionProbe* probe) {
        // Only on the first update, so each probe is added once.
        if (probe->updates.size() == 1) {
            earlier->runAction(toEarlier);
            fresh->runAction(toFresh);
        }
    };
    // node's entry is made after earlier's, so earlier's entry has been passed when the adder
    // runs, while fresh's entry is made during the pass and comes after.
    node->runAction(adder);

    actionManager->update(0.1f);
    EXPECT_TRUE(toEarlier->updates.empty()) << "its entry was already visited in this frame";
    EXPECT_EQ(toFresh->updates.size(), 1u) << "a new entry joins the end of this pass";
    actionManager->update(0.1f);
    EXPECT_EQ(toEarlier->updates.size(), 1u);

    // These nodes are not held by the fixture, so their actions are stopped and they are exited
    // here.
    earlier->stopAllActions();
    fresh->stopAllActions();
    earlier->onExit();
    fresh->onExit();
}

// ---- Pausing with the node ------------------------------------------------------------------

TEST_F(ActionManagerTest, ActionsWaitWhileTheNodeIsNotRunningAndKeepTheirTime)
{
    Node* sleeper = Node::create();
    ActionProbe* probe = ActionProbe::create(1.0f);
    sleeper->runAction(probe);
    actionManager->update(0.25f);
    EXPECT_TRUE(probe->updates.empty()) << "run on a node that is not running: paused";

    sleeper->onEnter();
    actionManager->update(0.25f);
    actionManager->update(0.25f);
    sleeper->onExit();
    actionManager->update(0.25f);
    actionManager->update(0.25f);
    // Only the two updates while running count: 0, then 0.25; the two updates after the exit add
    // nothing.
    EXPECT_THAT(probe->updates, ElementsAre(0.0f, 0.25f));

    sleeper->onEnter();
    actionManager->update(0.25f);
    EXPECT_THAT(probe->updates, ElementsAre(0.0f, 0.25f, 0.5f)) << "resumed where it was";

    // cleanup takes the paused action off the manager as well.
    sleeper->cleanup();
    EXPECT_EQ(sleeper->getNumberOfRunningActions(), 0);
    sleeper->onExit();
}

TEST_F(ActionManagerTest, ANewManagerTakesOverAndTheOldOneForgetsTheNode)
{
    // Moving the node to a new manager takes its actions off the old one; actions run afterwards
    // go to the new manager and advance only with its update.
    node->runAction(ActionProbe::create(1.0f));
    auto* other = new ActionManager();
    node->setActionManager(other);
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getActionManager(), other);
    ActionProbe* probe = ActionProbe::create(1.0f);
    node->runAction(probe);
    other->update(0.1f);
    EXPECT_EQ(probe->updates.size(), 1u);
    // Switched back before the release so the fixture's teardown goes through the fixture's
    // manager.
    node->setActionManager(actionManager);
    other->release();
}

// ---- The Director ---------------------------------------------------------------------------

namespace {

using DirectorActionsTest = DirectorFixture;

// Notes, in its per-frame update, where its position was then.
class EarlyUpdater : public Node
{
public:
    static EarlyUpdater* create()
    {
        auto* node = new EarlyUpdater();
        node->autorelease();
        return node;
    }
    // Records the x position at the moment this node's per-frame update runs.
    void update(float) override { seen.push_back(getPositionX()); }
    std::vector<float> seen;
};

} // namespace

TEST_F(DirectorActionsTest, TheDirectorStepsActionsFirstInEveryFrame)
{
    ASSERT_NE(director->getActionManager(), nullptr);
    Scene* scene = Scene::create();
    EarlyUpdater* node = EarlyUpdater::create();
    scene->addChild(node);
    director->runWithScene(scene);
    step(); // skipped: the first pass after a start
    step(0.25); // the scene enters, after the scheduler ran

    // Even the most urgent other per-frame callback sees the actions of its frame applied.
    node->scheduleUpdateWithPriority(INT_MIN + 1);
    // A 100-unit move over one second in quarter steps: the callback sees 0, 25, 50, 75 and 100,
    // so the manager had already applied each frame's progress when the callback ran.
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    for (int i = 0; i < 5; ++i)
        step(0.25);
    EXPECT_THAT(node->seen, Pointwise(FloatEq(), std::vector<float>{0.0f, 25.0f, 50.0f, 75.0f, 100.0f}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}
