/*
 * Tests the engine's scene transitions: which scenes a transition accepts, the enter and exit
 * calls it makes on the outgoing and incoming scenes, the hand-over to the incoming scene, and the
 * fade's timing and drawn pixels. ProbeScene writes each lifecycle call and visit into a shared
 * Journal, and tests drain it with take between steps. WaitingTransition finishes after its
 * duration. TransitionTest drives actions and timers itself through frame(),
 * DirectorTransitionTest goes through a Director, and TransitionDrawTest renders and reads pixels.
 * Each test sets engine->runningScene before making a transition and clears it at the end.
 */
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Transition.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "renderer/RendererFixture.h"
#include "support/DirectorFixture.h"
#include "support/EngineContextFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kaze;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Journal = std::vector<std::string>;

// Takes what was noted so far.
Journal take(Journal& journal)
{
    // Swapping leaves the journal empty, so the next expectation sees only the calls made after
    // this one.
    Journal taken;
    taken.swap(journal);
    return taken;
}

// A scene that notes its lifecycle calls and its visits.
class ProbeScene : public Scene
{
public:
    static ProbeScene* create(const std::string& name, Journal* journal)
    {
        auto* scene = new ProbeScene();
        scene->_name = name;
        scene->_journal = journal;
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note("enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Scene::cleanup();
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        note("visit");
        Scene::visit(renderer, parentTransform, parentFlags);
    }

private:
    // Dereferences the journal without a check, so every ProbeScene needs a journal that outlives
    // it.
    void note(const char* what) { _journal->push_back(_name + "." + what); }

    std::string _name;
    Journal* _journal = nullptr;
};

// A transition that only waits its duration and then finishes.
class WaitingTransition : public TransitionScene
{
public:
    static WaitingTransition* create(float duration, Scene* scene)
    {
        auto* transition = new WaitingTransition();
        // On a failed init the object was never autoreleased, so it is deleted here and the caller
        // gets nullptr.
        if (!transition->initWithDuration(duration, scene)) {
            delete transition;
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

    void onEnter() override
    {
        TransitionScene::onEnter();
        // The CallFunc runs inside the action update of the frame in which the delay completes;
        // the hand-over it starts comes later.
        runAction(Sequence::create(DelayTime::create(_duration), CallFunc::create([this] { finish(); }), nullptr));
    }
};

// Colour layers look up GL programs made without a context: the caches go with the test.
class TransitionTest : public EngineContextTest
{
protected:
    void TearDown() override
    {
        EngineContextTest::TearDown();
        // The program caches are destroyed only after the base teardown has run.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
    }

    // One frame of the services the Director runs: actions first, then the timers.
    void frame(float dt)
    {
        // Actions run before the timers, so a finish() called from an action lands in this frame
        // and anything it schedules runs on a scheduler update.
        actionManager->update(dt);
        scheduler->update(dt);
    }

    Journal journal;
};

} // namespace

// ---- Making one -----------------------------------------------------------------------------

TEST_F(TransitionTest, CreationFailsWithoutADistinctIncomingScene)
{
    Scene* running = Scene::create();
    engine->runningScene = running;
    // Both a null incoming scene and the running scene itself are refused.
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr, Color3B::WHITE), nullptr);
    EXPECT_EQ(TransitionFade::create(1.0f, running, Color3B::WHITE), nullptr);

    Scene* incoming = Scene::create();
    TransitionFade* fade = TransitionFade::create(1.0f, incoming, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getInScene(), incoming);
    EXPECT_EQ(fade->getOutScene(), running);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    // In this fixture the transition is given a content size of 320 by 480.
    EXPECT_FLOAT_EQ(fade->getContentSize().width, 320.0f);
    EXPECT_FLOAT_EQ(fade->getContentSize().height, 480.0f);
    engine->runningScene = nullptr;
}

TEST_F(TransitionTest, WithoutARunningSceneTheOutgoingSceneIsANewEmptyOne)
{
    Scene* incoming = Scene::create();
    WaitingTransition* transition = WaitingTransition::create(1.0f, incoming);
    ASSERT_NE(transition, nullptr);
    // With no running scene, the outgoing scene is a fresh empty Scene rather than null or the
    // incoming one.
    ASSERT_NE(transition->getOutScene(), nullptr);
    EXPECT_NE(transition->getOutScene(), incoming);
    EXPECT_EQ(transition->getOutScene()->getChildrenCount(), 0);
}

// ---- Enter, exit and hand-over --------------------------------------------------------------

TEST_F(TransitionTest, TheTransitionMakesTheEnterAndExitCallsOfBothScenesAndSilencesEvents)
{
    ProbeScene* out = ProbeScene::create("A", &journal);
    engine->runningScene = out;
    // A is entered as a running scene would be, and take then drops "A.enter" so the checks start
    // clean.
    out->onEnter();
    take(journal);
    ProbeScene* in = ProbeScene::create("B", &journal);
    WaitingTransition* transition = WaitingTransition::create(1.0f, in);

    transition->onEnter();
    EXPECT_THAT(take(journal), ElementsAre("A.exitStart", "B.enter"));
    // Events stay off for the whole transition and come back on at onExit.
    EXPECT_FALSE(dispatcher->isEnabled());

    transition->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    // The outgoing scene is visited first, so the incoming one is drawn over it.
    EXPECT_THAT(take(journal), ElementsAre("A.visit", "B.visit")) << "the incoming scene on top";

    transition->onExit();
    EXPECT_THAT(take(journal), ElementsAre("A.exit", "B.enterDone"));
    EXPECT_TRUE(dispatcher->isEnabled());

    // The outgoing scene is cleaned up with the transition only when the Director said so.
    transition->cleanup();
    EXPECT_THAT(take(journal), IsEmpty());
    // B stays running after the transition, so the test exits it.
    in->onExit();
    engine->runningScene = nullptr;
}

TEST_F(TransitionTest, FinishingHandsOverToTheIncomingSceneAtALaterSchedulerUpdate)
{
    Scene* out = Scene::create();
    engine->runningScene = out;
    engine->sendCleanupToScene = true;
    Scene* in = Scene::create();
    WaitingTransition* transition = WaitingTransition::create(0.5f, in);
    transition->onEnter();
    // Moving and scaling the outgoing scene makes the reset at finish visible: position back to
    // zero and scale back to 1.
    out->setPosition(Vec2(5.0f, 5.0f));
    out->setScale(2.0f);

    // With a 0.5 s delay, frame 1 is the 0 s tick, frame 2 reaches 0.25 s and frame 3 reaches 0.5
    // s, where finish() runs.
    frame(0.25f); // the delay's first tick
    frame(0.25f);
    EXPECT_EQ(engine->replacedBy, nullptr);
    frame(0.25f); // the delay ends and the transition finishes
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    EXPECT_EQ(out->getPosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(out->getScaleX(), 1.0f);
    EXPECT_EQ(engine->replacedBy, nullptr) << "not from inside the finishing frame's actions";

    // The test allows two more frames for the scheduled hand-over to reach the engine.
    frame(0.25f); // a following scheduler update runs the hand-over
    frame(0.25f);
    EXPECT_EQ(engine->replacedBy, in);
    EXPECT_TRUE(out->isVisible()) << "shown again for whoever keeps it";

    transition->onExit();
    transition->cleanup();
    in->onExit();
    in->cleanup();
    engine->runningScene = nullptr;
}

TEST_F(TransitionTest, AFadeRaisesItsLayerForHalfTheTimeAndLowersItForTheOtherHalf)
{
    Scene* out = Scene::create();
    engine->runningScene = out;
    Scene* in = Scene::create();
    // A 2 s fade raises the layer for the first second and lowers it for the second.
    TransitionFade* fade = TransitionFade::create(2.0f, in, Color3B(0, 255, 0));
    fade->onEnter();
    auto* layer = dynamic_cast<LayerColor*>(fade->getChildByTag(TransitionFade::kFadeLayerTag));
    ASSERT_NE(layer, nullptr);
    // A z-order of 2 puts the fade layer above both scenes.
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    EXPECT_EQ(layer->getColor(), Color3B(0, 255, 0));
    EXPECT_FALSE(in->isVisible());

    struct Moment
    {
        float seconds;
        uint8_t opacity;
        bool inVisible;
    };
    // Traced: at 0.5 s of a 1 s rise, the opacity is 255 × 0.5 = 127.5, shown as 127. At 1.0 s the
    // scenes swap visibility.
    const Moment moments[] = {{0.0f, 0, false},    {0.5f, 127, false}, {1.0f, 255, true},
                              {1.5f, 127, true},    {2.0f, 0, true}};
    // The first frame is the 0 s tick. The loop then adds 0.25 s per frame until it reaches each
    // moment.
    frame(0.25f); // first tick: 0 s
    float seconds = 0.0f;
    for (const Moment& m : moments) {
        while (seconds < m.seconds) {
            frame(0.25f);
            seconds += 0.25f;
        }
        SCOPED_TRACE(testing::Message() << m.seconds << " s");
        EXPECT_EQ(layer->getOpacity(), m.opacity);
        EXPECT_EQ(in->isVisible(), m.inVisible);
        EXPECT_EQ(out->isVisible(), !m.inVisible);
    }

    fade->onExit();
    // Leaving the transition removes its fade layer.
    EXPECT_EQ(fade->getChildByTag(TransitionFade::kFadeLayerTag), nullptr);
    fade->cleanup();
    in->onExit();
    in->cleanup();
    engine->runningScene = nullptr;
}

// ---- Through the Director -------------------------------------------------------------------

namespace {

class DirectorTransitionTest : public DirectorFixture
{
protected:
    // Outlives the Director's purge, which still notes the scenes' exits.
    Journal journal;
};

} // namespace

TEST_F(DirectorTransitionTest, EachSceneGetsItsEnterAndExitCallsOnceAcrossATransition)
{
    ProbeScene* a = ProbeScene::create("A", &journal);
    director->runWithScene(a);
    step();
    step();
    // After two steps A has been entered once, had its transition-finished call once and been
    // visited once.
    EXPECT_THAT(take(journal), ElementsAre("A.enter", "A.enterDone", "A.visit"));

    ProbeScene* b = ProbeScene::create("B", &journal);
    WaitingTransition* transition = WaitingTransition::create(0.5f, b);
    director->replaceScene(transition);
    step(0.25);
    // No exit calls for A from the Director: the transition makes them.
    EXPECT_THAT(take(journal), ElementsAre("A.exitStart", "B.enter", "A.visit", "B.visit"));
    EXPECT_EQ(director->getRunningScene(), transition);

    // The loop is capped at six steps, so a hand-over that never happens fails at the assert
    // instead of hanging.
    for (int i = 0; i < 6 && director->getRunningScene() != b; ++i)
        step(0.25);
    ASSERT_EQ(director->getRunningScene(), b);
    const Journal calls = take(journal);
    // B is not entered a second time by the Director; A leaves and is cleaned up once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "B.enter"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "B.enterDone"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.exit"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.cleanup"), 1);
    EXPECT_TRUE(b->isRunning());
}

// ---- Pixels ---------------------------------------------------------------------------------

namespace {

class TransitionDrawTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The engine's action manager must be set for the fade's actions to run; TearDown releases
        // it.
        actionManager = new ActionManager();
        engine->actionManager = actionManager;
    }

    void TearDown() override
    {
        // The pool is cleared before the action manager is released.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        actionManager->release();
        RendererTest::TearDown();
    }

    // A scene filled with one colour.
    static Scene* filled(const Color4B& color)
    {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::createWithColor(color));
        return scene;
    }

    Color4B frameAt(Node* node, int x, int y)
    {
        // Each read clears, visits, renders and then samples one pixel.
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer.get(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
        return pixel(x, y);
    }

    ActionManager* actionManager = nullptr;
};

void expectTransitionPixel(Color4B actual, Color4B expected)
{
    // Alpha is not compared, and a tolerance of 3 absorbs rounding in blending.
    EXPECT_NEAR(actual.r, expected.r, 3);
    EXPECT_NEAR(actual.g, expected.g, 3);
    EXPECT_NEAR(actual.b, expected.b, 3);
}

} // namespace

TEST_F(TransitionDrawTest, TheFadeColourCoversTheOutgoingSceneAndThenUncoversTheIncomingOne)
{
    Scene* out = filled(Color4B(255, 0, 0, 255));
    Scene* in = filled(Color4B(0, 0, 255, 255));
    engine->runningScene = out;
    TransitionFade* fade = TransitionFade::create(2.0f, in, Color3B(0, 255, 0));
    ASSERT_NE(fade, nullptr);
    fade->onEnter();

    // An update of 0 is the fade's first tick, so the red scene shows uncovered.
    actionManager->update(0.0f); // first tick
    expectTransitionPixel(frameAt(fade, 160, 240), Color4B(255, 0, 0, 255));
    actionManager->update(0.5f);
    SCOPED_TRACE("half green over red");
    // Traced: green at about half opacity over red gives r = 255 × 0.5 ≈ 128 and g ≈ 127.
    expectTransitionPixel(frameAt(fade, 160, 240), Color4B(128, 127, 0, 255));
    actionManager->update(0.5f);
    SCOPED_TRACE("the midpoint: only the fade colour");
    expectTransitionPixel(frameAt(fade, 10, 10), Color4B(0, 255, 0, 255));
    // Reads the same rendered frame again: at the midpoint the fade colour covers the opposite
    // corner too.
    expectTransitionPixel(pixel(310, 470), Color4B(0, 255, 0, 255));
    actionManager->update(0.5f);
    SCOPED_TRACE("half green over blue");
    // Now the layer is lowering over the incoming scene, so blue shows through half the green.
    expectTransitionPixel(frameAt(fade, 160, 240), Color4B(0, 128, 127, 255));
    actionManager->update(0.5f);
    expectTransitionPixel(frameAt(fade, 160, 240), Color4B(0, 0, 255, 255));

    fade->onExit();
    fade->cleanup();
    in->onExit();
    in->cleanup();
    engine->runningScene = nullptr;
}
