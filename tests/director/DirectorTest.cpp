/*
 * Tests the Director's frame loop against the fixture's controlled clock, reading each result from
 * a shared Journal. ProbeScene and ReleaseMarker write into that Journal from their lifecycle
 * overrides and destructors. The order of the entries therefore shows scene entry and exit,
 * visits, the Director's three per-frame events and the clearing of the autorelease pool.
 * DirectorFrameTest ties these together: runScene starts a scene and spends the skipped first pass
 * plus one drawn pass. listen then adds notes for the scheduler step and the events, so the tests
 * can check one frame at a time. Later tests cover scene replacement, pause, shutdown, restart and
 * the lower layers that read the Director's state.
 */
#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "2d/Transition.h"
#include "base/AutoreleasePool.h"
#include "director/Console.h"
#include "director/Director.h"
#include "director/DisplayLinkDirector.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/internal/EngineContext.h"
#include "2d/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/internal/PlatformDirector.h"
#include "renderer/TextureCache.h"
#include "support/DirectorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kaze;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Entries are appended in call order, so comparing the whole vector checks the order of the calls
// as well as which calls were made.
struct Journal
{
    std::vector<std::string> calls;
    void note(const std::string& what) { calls.push_back(what); }
    // Hands over what was noted so far.
    std::vector<std::string> take()
    {
        // Swapping with an empty vector returns the entries and leaves calls empty, so each take
        // sees only what happened since the previous one; tests call it before the step under test
        // to drop setup notes.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

// A scene that notes its lifecycle calls, its visits and its destruction.
class ProbeScene : public Scene
{
public:
    // The constructor is protected, so this is the only way to make a probe: init, then
    // autorelease, which leaves its one reference owed to the pool until the Director retains it.
    static ProbeScene* create(const std::string& name, Journal* journal)
    {
        auto* scene = new ProbeScene(name, journal);
        scene->init();
        scene->autorelease();
        return scene;
    }

    // Each override notes before delegating to Scene, and every entry carries the scene's name, so
    // two scenes can be told apart in one journal.
    void onEnter() override
    {
        _journal->note(_name + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        _journal->note(_name + ".enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        _journal->note(_name + ".exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        _journal->note(_name + ".exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        _journal->note(_name + ".cleanup");
        Scene::cleanup();
    }
    // A skipped pass visits nothing, so counting ".visit" entries counts drawn frames.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        _journal->note(_name + ".visit");
        Scene::visit(renderer, parentTransform, parentFlags);
    }

    bool transition = false;

protected:
    ProbeScene(std::string name, Journal* journal)
        : _name(std::move(name))
        , _journal(journal)
    {
    }
    // ".gone" marks the release of the last reference, which the scene tests use to tell whether
    // the Director or the pool let the scene go.
    ~ProbeScene() override { _journal->note(_name + ".gone"); }

private:
    std::string _name;
    Journal* _journal;
};

// Notes its own destruction; autoreleased, it shows when the pool is cleared.
class ReleaseMarker : public Ref
{
public:
    ReleaseMarker(Journal* journal, std::string text)
        : _journal(journal)
        , _text(std::move(text))
    {
    }
    // For an autoreleased marker this note appears exactly when the pool is cleared, which is how
    // the tests see the pool clear happen.
    ~ReleaseMarker() override { _journal->note(_text); }

private:
    Journal* _journal;
    std::string _text;
};

class DirectorFrameTest : public DirectorFixture
{
protected:
    // Notes each per-frame scheduler step and each of the three per-frame Director events.
    void listen()
    {
        // The fixture object is the scheduling target here, so a test that schedules with &journal
        // as target adds a second callback rather than replacing this one.
        director->getScheduler()->schedulePerFrame([this](float) { journal.note("update"); }, this,
                                                   0, false);
        // Each journaled entry is the event's name, such as "director_after_update", and the
        // lambda also checks that the Director passes itself as user data.
        for (const char* name :
             {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW}) {
            director->getEventDispatcher()->addCustomEventListener(
                name, [this, name](EventCustom* event) {
                    EXPECT_EQ(event->getUserData(), director);
                    journal.note(name);
                });
        }
    }

    // On return the scene has been entered and drawn once, and the journal holds "name.enter",
    // "name.enterDone" and "name.visit".
    ProbeScene* runScene(const std::string& name)
    {
        ProbeScene* scene = ProbeScene::create(name, &journal);
        director->runWithScene(scene);
        step(); // forced zero step: skipped
        step();
        return scene;
    }

    Journal journal;
};

TEST_F(DirectorFrameTest, PhasesOfOneFrameRunInOrderAndThePoolIsClearedLast)
{
    runScene("A");
    listen();
    // Drops runScene's and listen's notes so the expectation covers a single frame.
    journal.take();

    // The marker is made inside the update, but it is only freed at the pool clear that ends the
    // pass, so its note comes after all three events.
    director->getScheduler()->schedulePerFrame(
        [this](float) { (new ReleaseMarker(&journal, "pool cleared"))->autorelease(); }, &journal, 1, false);
    step();

    EXPECT_THAT(journal.take(), ElementsAre("update", "director_after_update", "A.visit",
                                            "director_after_visit", "director_after_draw",
                                            "pool cleared"));
    // A default step of 16667 µs gives 0.016667 s against 1/60 = 0.0166667, which is why the check
    // allows a small margin.
    EXPECT_NEAR(director->getDeltaTime(), 1.0 / 60, 1e-6); // the clock counts microseconds
}

// Each trigger resets the timing, so the next pass measures a zero step: no update, no events, no
// frame counted.
TEST_F(DirectorFrameTest, FirstPassAfterAStartResumeOrIntervalChangeIsSkipped)
{
    struct Case
    {
        const char* name;
        std::function<void(Director*)> trigger;
    };
    const Case cases[] = {
        {"start", [](Director* d) { d->startAnimation(); }},
        {"interval change", [](Director* d) { d->setAnimationInterval(1.0 / 30); }},
        {"resume", [](Director* d) { d->pause(); d->resume(); }},
    };

    runScene("A");
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ordinary pass first, so each case starts from a drawn frame and not from the previous
        // case's skipped one.
        step();
        journal.take();
        const uint32_t drawn = director->getTotalFrames();

        c.trigger(director);
        step();
        EXPECT_THAT(journal.take(), IsEmpty());
        EXPECT_EQ(director->getTotalFrames(), drawn);
        EXPECT_EQ(director->getDeltaTime(), 0.0f);

        // A delta of exactly 0.02 shows that the skipped pass took a fresh clock reading as its
        // base.
        step(0.02);
        EXPECT_THAT(journal.take(), ElementsAre("update", "director_after_update", "A.visit",
                                                "director_after_visit", "director_after_draw"));
        EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.02f);
    }
}

TEST_F(DirectorFrameTest, StepsBelowFloatEpsilonOrFromABrokenClockAreSkipped)
{
    struct Case
    {
        const char* name;
        int64_t advance; // microseconds
        bool failing;
        bool drawn;
    };
    // A step must exceed FLT_EPSILON, about 1.19e-7 s, to be drawn: zero and −5 ms fall below it,
    // one microsecond (1e-6 s) clears it, and an unreadable clock skips even with 16 ms passed.
    const Case cases[] = {
        {"no time passed", 0, false, false},
        {"clock ran backwards", -5000, false, false},
        {"clock cannot be read", 16000, true, false},
        {"one microsecond", 1, false, true},
        {"one frame", 16667, false, true},
    };

    runScene("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        step();
        const uint32_t drawn = director->getTotalFrames();
        (new ReleaseMarker(&journal, "pool cleared"))->autorelease();
        journal.take();

        // Calling mainLoop directly lets the case set a raw microsecond advance and the failure
        // flag; the flag is reset at once so the next case's warm-up step can read the clock.
        clock.failing = c.failing;
        clock.now += c.advance;
        director->mainLoop();
        clock.failing = false;

        EXPECT_EQ(director->getTotalFrames(), drawn + (c.drawn ? 1 : 0));
        std::vector<std::string> expected;
        if (c.drawn)
            expected.push_back("A.visit");
        expected.push_back("pool cleared"); // also after a skipped frame
        EXPECT_EQ(journal.take(), expected);
    }
}

TEST_F(DirectorFrameTest, ABackwardStepRestartsTheClockFromTheNewReading)
{
    runScene("A");
    // The clock goes back one second: the pass is skipped and its reading becomes the new base.
    step(-1.0);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    // Measured from the new base the step is 0.25 s; measured from the reading before the backward
    // step it would be −0.75 s.
    step(0.25);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f);
}

TEST_F(DirectorFrameTest, AStoppedDirectorNeitherDrawsNorClearsThePool)
{
    runScene("A");
    listen();
    // A stopped Director skips the whole pass, including the pool clear, so the marker stays in
    // the current pool across both steps.
    director->stopAnimation();
    auto* marker = new ReleaseMarker(&journal, "pool cleared");
    marker->autorelease();
    journal.take();

    step();
    step();
    EXPECT_THAT(journal.take(), IsEmpty());
    EXPECT_TRUE(AutoreleasePoolStack::getInstance()->getCurrentPool()->contains(marker));

    director->startAnimation();
    step(); // skipped, but the pool is cleared
    EXPECT_THAT(journal.take(), ElementsAre("pool cleared"));
    step();
    EXPECT_THAT(journal.take(), ElementsAre("update", "director_after_update", "A.visit",
                                            "director_after_visit", "director_after_draw"));
}

// ---- Scenes ---------------------------------------------------------------------------------

TEST_F(DirectorFrameTest, TheFirstSceneIsEnteredAtTheFirstFrameNotSkipped)
{
    // runWithScene only queues the scene; it runs nothing and sets no cleanup flag until a pass
    // enters it, and the first pass is the forced skip.
    ProbeScene* a = ProbeScene::create("A", &journal);
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_FALSE(director->isSendCleanupToScene());

    step();
    EXPECT_THAT(journal.take(), IsEmpty());
    EXPECT_EQ(director->getRunningScene(), nullptr);

    step();
    EXPECT_THAT(journal.take(), ElementsAre("A.enter", "A.enterDone", "A.visit"));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
}

TEST_F(DirectorFrameTest, ReplacingTheSceneExitsTheOldOneAtTheNextFrame)
{
    runScene("A");
    ProbeScene* b = ProbeScene::create("B", &journal);
    journal.take();

    // The swap waits for the next pass; the flag asks that the outgoing scene be cleaned up when
    // it exits.
    director->replaceScene(b);
    EXPECT_TRUE(director->isSendCleanupToScene());
    EXPECT_NE(director->getRunningScene(), b);
    EXPECT_THAT(journal.take(), IsEmpty());

    // The pool still holds B's autorelease; A goes when the Director lets it go.
    step();
    // A.gone right after A.cleanup shows that the Director held A's last reference, while B lives
    // on through its own retain.
    EXPECT_THAT(journal.take(), ElementsAre("A.exitStart", "A.exit", "A.cleanup", "A.gone",
                                            "B.enter", "B.enterDone", "B.visit"));
    EXPECT_EQ(director->getRunningScene(), b);
}

TEST_F(DirectorFrameTest, ASceneReplacedBeforeItRanIsCleanedUpWithoutExit)
{
    runScene("A");
    ProbeScene* b = ProbeScene::create("B", &journal);
    ProbeScene* c = ProbeScene::create("C", &journal);
    journal.take();

    director->replaceScene(b);
    director->replaceScene(b); // already pending: nothing
    EXPECT_THAT(journal.take(), IsEmpty());

    // Replacing a scene that is still pending cleans it up at once, and it never sees enter or
    // exit.
    director->replaceScene(c);
    EXPECT_THAT(journal.take(), ElementsAre("B.cleanup"));

    // B is never entered; the Director let it go, so it dies with the pool at the frame's end.
    step();
    // B.gone comes last because B's remaining reference is the pool's, which is cleared after C is
    // drawn.
    EXPECT_THAT(journal.take(), ElementsAre("A.exitStart", "A.exit", "A.cleanup", "A.gone",
                                            "C.enter", "C.enterDone", "C.visit", "B.gone"));
}

// ---- Pause ----------------------------------------------------------------------------------

TEST_F(DirectorFrameTest, WhilePausedFramesAreDrawnFourTimesASecondWithoutUpdates)
{
    runScene("A");
    listen();
    // Pausing sets the interval to 0.25 s and stops the scheduler, so a drawn frame has a visit,
    // after-visit and after-draw but no update and no after-update event.
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);

    step(0.25); // the interval change forces a zero step
    journal.take();
    step(0.25);
    step(0.25);
    EXPECT_THAT(journal.take(), ElementsAre("A.visit", "director_after_visit", "director_after_draw",
                                            "A.visit", "director_after_visit", "director_after_draw"));
}

TEST_F(DirectorFrameTest, ResumeRestoresTheIntervalSetBeforeTheFirstPause)
{
    director->setAnimationInterval(1.0 / 30);
    director->pause();
    // The second pause keeps the interval saved by the first, so resume restores 1/30 and not
    // 0.25.
    director->pause();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);

    // Resuming a Director that is not paused changes nothing and skips no frame.
    runScene("A");
    listen();
    journal.take();
    director->resume();
    step();
    EXPECT_THAT(journal.take(), ElementsAre("update", "director_after_update", "A.visit",
                                            "director_after_visit", "director_after_draw"));
}

// ---- Defaults, shutdown and restart ---------------------------------------------------------

TEST_F(DirectorFrameTest, StartsWithTheDefaultsOfAnEmptyConfiguration)
{
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_TRUE(director->getWinSize().equals(Size::ZERO));
    EXPECT_TRUE(director->getVisibleOrigin().equals(Vec2::ZERO));
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    ASSERT_NE(director->getScheduler(), nullptr);
    ASSERT_NE(director->getEventDispatcher(), nullptr);
    ASSERT_NE(director->getRenderer(), nullptr);
    ASSERT_NE(director->getConsole(), nullptr);

    director->setContentScaleFactor(2.0f);
    // A zero window times a factor of 2 is still zero pixels.
    EXPECT_TRUE(director->getWinSizeInPixels().equals(Size::ZERO));
}

TEST_F(DirectorFrameTest, EndPurgesAtTheNextPassAndANewDirectorCanRunAgain)
{
    runScene("A");
    director->getScheduler()->schedulePerFrame([this](float) { journal.note("update"); }, &journal,
                                               0, false);
    journal.take();

    // end only marks the Director; the instance and its scene live until the next pass.
    director->end();
    EXPECT_EQ(Director::getInstanceIfExists(), director);
    EXPECT_THAT(journal.take(), IsEmpty());

    director->mainLoop();
    // That pass purges: A exits and is cleaned up without exitStart, and is freed before mainLoop
    // returns.
    EXPECT_THAT(journal.take(), ElementsAre("A.exit", "A.cleanup", "A.gone"));
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);

    // A new Director starts from scratch, with none of the old callbacks.
    director = Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // Only B's notes appear: the "update" callback was scheduled on the purged Director's
    // scheduler.
    runScene("B");
    EXPECT_THAT(journal.take(), ElementsAre("B.enter", "B.enterDone", "B.visit"));
}

TEST_F(DirectorFrameTest, PurgeStopsTheTextureLoaderBeforeItsRequestsComplete)
{
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache, nullptr);
    runScene("A");
    bool completed = false;
    cache->addImageAsync("no-such-image.png", [&](Texture2D*) { completed = true; });

    // The purge stops the loader, so the callback for the missing file never runs.
    purge();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_FALSE(completed);
}

TEST_F(DirectorFrameTest, TheLogConsoleAndTheEngineContextAreTheDirectorsWhileItLives)
{
    EXPECT_EQ(Console::getLogConsole(), director->getConsole());
    EngineContext* engine = EngineContext::current();
    PlatformDirector* platform = PlatformDirector::current();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(platform, nullptr);

    // Lower layers read the Director's state as it is now, never a copy of an earlier one.
    runScene("A");
    // These getters are compared after the scene has run; a copy taken when the Director was made
    // would show a null scene and zero frames.
    EXPECT_EQ(engine->getRunningScene(), director->getRunningScene());
    EXPECT_EQ(engine->getTotalFrames(), director->getTotalFrames());
    EXPECT_EQ(engine->getScheduler(), director->getScheduler());
    EXPECT_EQ(platform->getScheduler(), director->getScheduler());
    EXPECT_EQ(engine->getEventDispatcher(), director->getEventDispatcher());
    director->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(engine->getAnimationInterval(), 1.0 / 30);
    // What the platform asks reaches the Director: an event its listeners hear, an end.
    int heard = 0;
    auto* listener = EventListenerCustom::create("platform-event", [&](EventCustom*) { ++heard; });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    EventCustom event("platform-event");
    // An event dispatched through the platform layer reaches a listener on the Director's
    // dispatcher.
    platform->dispatchEvent(&event);
    EXPECT_EQ(heard, 1);
    // end followed by one pass purges the Director, and with it the log console, the engine
    // context and the platform director are gone.
    platform->end();
    platform->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(Console::getLogConsole(), nullptr);
    EXPECT_EQ(EngineContext::current(), nullptr);
    EXPECT_EQ(PlatformDirector::current(), nullptr);
}

// kaze::log may run on any thread; it hands its line to the Director's console when there is
// one, and never makes a Director (which belongs to the main thread).
TEST_F(DirectorFrameTest, LoggingFromAWorkerThreadNeverMakesTheDirector)
{
    Console* console = director->getConsole();
    // The console keeps debug strings for takeDebugStrings, which shows the worker's line with a
    // newline appended.
    console->setSendDebugStrings(true);
    std::thread([] { kaze::log("worker %d", 1); }).join();
    EXPECT_THAT(console->takeDebugStrings(), ElementsAre("worker 1\n"));

    // After the purge there is no console; the test checks only that logging from a worker makes
    // no new Director.
    purge();
    std::thread([] { kaze::log("worker %d", 2); }).join();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

} // namespace

// Nodes with running actions hold the action manager and it holds them: the purge must let go
// of every action, or a game that ends in the middle of a transition keeps its whole scene.
TEST_F(DirectorFrameTest, APurgeInTheMiddleOfATransitionOrOfActionsLeavesNothingBehind)
{
    ProbeScene* scene = ProbeScene::create("A", &journal);
    // The fade lasts 2 s, so after the skipped pass and two 1/60 s steps the transition is still
    // early in its run.
    director->runWithScene(TransitionFade::create(2.0f, scene, Color3B::BLACK));
    step(); // forced zero step: skipped
    step();
    step();
    // A node of no scene, kept only by its endless action.
    ProbeScene* loose = ProbeScene::create("loose", &journal);
    // RepeatForever never finishes, so only the purge's release of every action can free loose.
    loose->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
    journal.take();

    director->end();
    director->mainLoop();
    // Clearing the pool after the purge frees whatever was still autoreleased, so the checks cover
    // both direct and pooled releases.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    const std::vector<std::string> calls = journal.take();
    // The order of destruction is not fixed, so each note is looked for anywhere in the journal.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "A.gone"), calls.end()) << ::testing::PrintToString(calls);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "loose.gone"), calls.end()) << ::testing::PrintToString(calls);
    director = Director::getInstance();
}
