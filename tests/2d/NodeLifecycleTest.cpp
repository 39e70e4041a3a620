/*
 * Tests how a node's scheduled callbacks and event listeners follow its lifecycle, where the node
 * finds the engine's services, and how opacity and colour cascade to children. Ticker counts its
 * update, tick and updateColor calls, so each test can read how often the scheduler or a colour
 * change reached it. ServiceProbe exposes Node's protected static engine accessors. frames drives
 * the fixture's scheduler directly in steps of 0.1 s, with no rendering. Callbacks and listeners
 * run only between onEnter and onExit or pause, and cleanup, removal with cleanup, and replacing
 * the scheduler or dispatcher drop them.
 */
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

namespace {

// Counts its per-frame updates, its timer firings and its colour refreshes.
class Ticker : public Node
{
public:
    static Ticker* create()
    {
        // Made without init and only autoreleased, so each test owns it through the pool.
        auto* node = new Ticker();
        node->autorelease();
        return node;
    }

    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    void updateColor() override { ++colorUpdates; }

    int updates = 0;
    int ticks = 0;
    int colorUpdates = 0;
};

// The member-function pointer passed to schedule and unschedule to name the tick timer.
const ScheduleSelector kTick = static_cast<ScheduleSelector>(&Ticker::tick);

// Opens the engine's services that nodes reach through their protected accessors.
class ServiceProbe : public Node
{
public:
    using Node::engineContentScaleFactor;
    using Node::engineGLView;
    using Node::engineMatrixStacks;
    using Node::engineRenderer;
    using Node::engineRunningScene;
    using Node::engineTextureCache;
    using Node::engineWinSize;
};

class NodeLifecycleTest : public EngineContextTest
{
protected:
    // A first update starts fresh timers; the next ones fire interval-0 timers.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scheduler->update(0.1f);
    }
};

} // namespace

// ---- Scheduling ---------------------------------------------------------------------------------

TEST_F(NodeLifecycleTest, CallbacksWaitForTheNodeToRun)
{
    // Scheduled before onEnter, so the three frames below call nothing.
    Ticker* node = Ticker::create();
    node->scheduleUpdate();
    node->scheduleEveryFrame(kTick);
    frames(3);
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(node->ticks, 0);

    node->onEnter();
    frames(3);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, 2) << "the first update only starts the timer";

    node->onExit();
    frames(2);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, 2);
}

TEST_F(NodeLifecycleTest, PauseAndResumeStopAndRestartCallbacksAndListeners)
{
    Ticker* node = Ticker::create();
    node->onEnter();
    node->scheduleUpdate();
    // An interval of 0 fires on every frame after the first. Two frames therefore give 2 updates
    // but 1 tick.
    node->schedule(kTick, 0.0f);
    int heard = 0;
    // The listener is tied to the node through scene-graph priority, so pausing the node stops it
    // too.
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("ping", [&](EventCustom*) { ++heard; }), node);
    frames(2);
    dispatcher->dispatchCustomEvent("ping");
    ASSERT_EQ(node->updates, 2);
    ASSERT_EQ(node->ticks, 1);
    ASSERT_EQ(heard, 1);

    // Pause stops the update, the timer and the listener alike.
    node->pause();
    frames(2);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->ticks, 1);
    EXPECT_EQ(heard, 1);

    node->resume();
    // The timer has already started, so a single frame after resume fires it: updates go to 3 and
    // ticks to 2.
    frames(1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, 2);
    EXPECT_EQ(heard, 2);
}

TEST_F(NodeLifecycleTest, RemovalWithoutCleanupKeepsCallbacksForTheNextEntry)
{
    Node* parent = Node::create();
    parent->onEnter();
    Ticker* kept = Ticker::create();
    Ticker* cleaned = Ticker::create();
    for (Ticker* node : {kept, cleaned}) {
        parent->addChild(node);
        node->scheduleUpdate();
    }
    frames(1);
    kept->removeFromParentAndCleanup(false);
    // removeFromParent cleans up, which drops this node's update. Removal without cleanup on kept
    // only suspends it.
    cleaned->removeFromParent();
    frames(1);
    parent->addChild(kept);
    parent->addChild(cleaned);
    frames(1);
    // kept ran in frames 1 and 3 but not in frame 2 while detached. cleaned ran only in frame 1
    // and stays silent after re-adding.
    EXPECT_EQ(kept->updates, 2);
    EXPECT_EQ(cleaned->updates, 1);
}

TEST_F(NodeLifecycleTest, UnscheduleAndCleanup)
{
    Ticker* node = Ticker::create();
    node->onEnter();
    node->scheduleUpdateWithPriority(-5);
    node->schedule(kTick, 0.0f);
    // A null selector unschedules nothing, so the tick still fires once in two frames.
    node->unschedule(nullptr);
    frames(2);
    EXPECT_EQ(node->ticks, 1);

    node->unschedule(kTick);
    node->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(node->ticks, 1);
    // The update at priority -5 ran in both earlier frames, and nothing ran after both were
    // unscheduled.
    EXPECT_EQ(node->updates, 2);

    Ticker* child = Ticker::create();
    node->addChild(child);
    node->scheduleUpdate();
    child->scheduleUpdate();
    // The child joined a running parent, so it is scheduled too, and cleanup stops it along with
    // the parent.
    node->cleanup();
    frames(2);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(child->updates, 0) << "cleanup reaches the whole subtree";
}

TEST_F(NodeLifecycleTest, DestroyedNodeLeavesNoCallbackBehind)
{
    // Made with new and not autoreleased, so the release below frees it at once. The test passes
    // if the frames that follow call nothing on it.
    Ticker* node = new Ticker();
    node->onEnter();
    node->scheduleUpdate();
    node->schedule(kTick, 0.0f);
    node->release();
    // The scheduler would call into freed memory here if the node had left its entries.
    frames(3);
}

TEST_F(NodeLifecycleTest, ReplacingServicesMovesTheNodeOut)
{
    Ticker* node = Ticker::create();
    node->onEnter();
    node->scheduleUpdate();
    auto* otherScheduler = new Scheduler();
    // Moving to another scheduler takes the update out of the fixture's scheduler. frames drives
    // only the fixture's scheduler.
    node->setScheduler(otherScheduler);
    EXPECT_EQ(node->getScheduler(), otherScheduler);
    frames(1);
    EXPECT_EQ(node->updates, 0) << "the old scheduler forgot the node";

    int heard = 0;
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("ping", [&](EventCustom*) { ++heard; }), node);
    auto* otherDispatcher = new EventDispatcher();
    node->setEventDispatcher(otherDispatcher);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, 0) << "the old dispatcher dropped the node's listeners";
    EXPECT_EQ(node->getEventDispatcher(), otherDispatcher);

    // The fixture's services are put back before the temporary ones are released, so the node ends
    // on the scheduler and dispatcher it started with.
    node->setScheduler(scheduler);
    node->setEventDispatcher(dispatcher);
    otherScheduler->release();
    otherDispatcher->release();
}

// ---- The engine's services ---------------------------------------------------------------------

TEST(NodeWithoutEngineTest, AnswersLikeNoFrameRuns)
{
    // No fixture here: with no current engine context, every service answer is null or a neutral
    // value.
    ASSERT_EQ(EngineContext::current(), nullptr);
    Node* node = Node::create();
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(node->getActionManager(), nullptr);
    EXPECT_EQ(node->getEventDispatcher(), nullptr);
    EXPECT_EQ(ServiceProbe::engineRenderer(), nullptr);
    EXPECT_EQ(ServiceProbe::engineTextureCache("test"), nullptr);
    EXPECT_EQ(ServiceProbe::engineMatrixStacks(), nullptr);
    EXPECT_FALSE(ServiceProbe::engineWinSize().has_value()) << "no window to size anything by";
    EXPECT_EQ(ServiceProbe::engineContentScaleFactor(), 1.0f) << "points and pixels agree";
    EXPECT_EQ(ServiceProbe::engineRunningScene(), nullptr);
    EXPECT_EQ(ServiceProbe::engineGLView(), nullptr);

    // What uses them goes on without them.
    auto* move = MoveBy::create(1.0f, Vec2(1, 1));
    // runAction hands the action back but runs nothing, since there is no action manager.
    EXPECT_EQ(node->runAction(move), move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->scheduleUpdate();
    node->setPosition(Vec2(3, 4));
    node->visitDefault();
    // m[12] is the x translation, so the position (3, 4) shows up directly from an identity
    // parent.
    EXPECT_EQ(node->getModelViewTransform().m[12], 3.0f) << "visited from the identity";
    EXPECT_TRUE(Scene::create()->getContentSize().equals(Size::ZERO));
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// The scheduler, action manager and dispatcher are the node's own from its making; the rest
// are the engine's answers of the moment.
TEST_F(NodeLifecycleTest, ServicesComeFromTheEngineOfTheMoment)
{
    Node* node = Node::create();
    EXPECT_EQ(node->getScheduler(), scheduler);
    EXPECT_EQ(node->getActionManager(), actionManager);
    EXPECT_EQ(node->getEventDispatcher(), dispatcher);

    Scene* scene = Scene::create();
    {
        // Within this scope, other is the current context. The accessors below read from it, and
        // after the scope they read from the fixture's engine again.
        ScopedEngineContext other;
        other.winSize = Size(640, 960);
        other.contentScaleFactor = 2.0f;
        other.runningScene = scene;
        EXPECT_EQ(node->getScheduler(), scheduler) << "kept from when the node was made";
        EXPECT_EQ(ServiceProbe::engineMatrixStacks(), &other.ownStacks);
        EXPECT_TRUE(ServiceProbe::engineWinSize().value_or(Size::ZERO).equals(Size(640, 960)));
        EXPECT_EQ(ServiceProbe::engineContentScaleFactor(), 2.0f);
        EXPECT_EQ(ServiceProbe::engineRunningScene(), scene);
    }
    EXPECT_EQ(ServiceProbe::engineMatrixStacks(), &engine->ownStacks);
    // The fixture's engine never set a running scene, so it answers null.
    EXPECT_TRUE(ServiceProbe::engineWinSize().value_or(Size::ZERO).equals(Size(320, 480)));
    EXPECT_EQ(ServiceProbe::engineRunningScene(), nullptr);
}

// ---- Colour and opacity -------------------------------------------------------------------------

TEST_F(NodeLifecycleTest, OpacityCascadesThroughEnabledParents)
{
    struct Case
    {
        uint8_t parent, child, shown;
    };
    // The displayed opacity is parent × child / 255. For example, 128 × 128 / 255 ≈ 64.3 shows as
    // 64, 254 × 254 / 255 ≈ 253.004 shows as 253, and a parent at 0 hides the child.
    const Case cases[] = {{128, 255, 128}, {128, 128, 64}, {254, 254, 253}, {0, 200, 0}};
    for (const Case& c : cases) {
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        child->setOpacity(c.child);
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedOpacity(), c.child) << "no cascade yet";
        parent->setCascadeOpacityEnabled(true);
        EXPECT_EQ(child->getDisplayedOpacity(), c.shown) << int(c.parent) << " x " << int(c.child);
        // Only the displayed opacity changes: the child's own opacity is kept.
        EXPECT_EQ(child->getOpacity(), c.child);
    }
}

TEST_F(NodeLifecycleTest, DisablingCascadesResetsTheChildren)
{
    Node* grandParent = Node::create();
    Ticker* parent = Ticker::create();
    Node* child = Node::create();
    grandParent->addChild(parent);
    parent->addChild(child);
    grandParent->setCascadeOpacityEnabled(true);
    grandParent->setOpacity(100);
    parent->setCascadeOpacityEnabled(true);
    ASSERT_EQ(parent->getDisplayedOpacity(), 100);
    ASSERT_EQ(child->getDisplayedOpacity(), 100);

    const int colorUpdates = parent->colorUpdates;
    // The grandparent still cascades its 100, yet the parent drops back to its own 255, and the
    // child drops back too.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 255) << "back to its own opacity";
    EXPECT_EQ(parent->colorUpdates, colorUpdates) << "without refreshing its own colour";
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setColor(Color3B(255, 0, 0));
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    Node* late = Node::create();
    late->setColor(Color3B(0, 128, 255));
    parent->addChild(late);
    // Colours multiply per channel: (0, 128, 255) under red (255, 0, 0) gives 0 in every channel.
    EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 0, 0)) << "a new child takes the cascade at once";
    parent->setCascadeColorEnabled(false);
    // Turning the cascade off restores each child's own colour, while the parent keeps its red.
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 128, 255));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(255, 0, 0));
}
