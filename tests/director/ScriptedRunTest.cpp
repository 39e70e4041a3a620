#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/KSNotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "director/ScriptedRun.h"
#include "platform/Application.h"
#include "platform/EventLoop.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/sdl/KZEventPump.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// The window is 64 x 96 pixels, the design 32 x 48 points: two pixels a point.
constexpr int kRunWidth = 64;
constexpr int kRunHeight = 96;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);

// What the application saw: touches with the frame they came before (frames drawn so far) and
// their place in design points, and its lifecycle.
struct SeenTouch
{
    uint32_t frame;
    char phase; // b, m or e
    Vec2 point;
};

// An application whose one scene is a red layer that turns green at a touch's end. Going to the
// background stops the frames, as a game does; coming back starts them again.
class ScriptedApp : public Application
{
public:
    bool applicationDidFinishLaunching() override
    {
        Director* director = Director::getInstance();
        Scene* scene = Scene::create();
        layer = LayerColor::createWithColor(kRed);
        scene->addChild(layer);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* touch, Event*) {
            note('b', touch);
            return true;
        };
        listener->onTouchMoved = [this](Touch* touch, Event*) { note('m', touch); };
        listener->onTouchEnded = [this](Touch* touch, Event*) {
            note('e', touch);
            layer->setColor(Color3B(kGreen.r, kGreen.g, kGreen.b));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override
    {
        lifecycle.push_back("background at " + std::to_string(Director::getInstance()->getTotalFrames()));
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override
    {
        lifecycle.push_back("foreground at " + std::to_string(Director::getInstance()->getTotalFrames()));
        Director::getInstance()->startAnimation();
    }
    void applicationWillTerminate() override
    {
        lifecycle.push_back("terminate, Director " + std::string(Director::getInstanceIfExists() ? "running" : "gone"));
    }

    void note(char phase, Touch* touch)
    {
        touches.push_back({Director::getInstance()->getTotalFrames(), phase, touch->getLocation()});
    }

    LayerColor* layer = nullptr;
    std::vector<SeenTouch> touches;
    std::vector<std::string> lifecycle;
};

// A launched application on a Director drawing into a headless window, the window system's
// queue empty, ready for a scripted run.
class ScriptedRunTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        launch();
    }

    // A Director with a GL view over the test's window, and the application launched on it.
    void launch()
    {
        director = Director::getInstance();
        GLView* view = GLView::createWithEAGLView(context.view());
        ASSERT_NE(view, nullptr);
        view->setDesignResolutionSize(32, 48, ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        // Touch locations come back through the projection: the flat one maps them exactly.
        director->setProjection(Director::Projection::_2D);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        KZEventPump::reset();
        app.run();
    }

    void TearDown() override
    {
        DirectorFixture::TearDown();
        KZEventPump::reset();
    }

    static std::vector<ScriptAction> script(const char* text)
    {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_TRUE(parseInputScript(text, &actions, &error)) << error;
        return actions;
    }

    // The colour of a pixel of a PNG, in design points from the bottom left.
    static Color4B pixelOf(const std::string& png, float x, float y)
    {
        const std::string bytes = kaze::test::readFileBytes(png);
        Image image;
        EXPECT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<ssize_t>(bytes.size())));
        if (image.getWidth() != kRunWidth || image.getHeight() != kRunHeight)
            return Color4B(0, 0, 0, 0);
        const int column = static_cast<int>(x * 2);
        const int row = kRunHeight - 1 - static_cast<int>(y * 2);
        const unsigned char* pixel = image.getData() + (row * kRunWidth + column) * 4;
        return Color4B(pixel[0], pixel[1], pixel[2], pixel[3]);
    }

    GLTestContext context{kRunWidth, kRunHeight};
    ScriptedApp app;
};

} // namespace

TEST_F(ScriptedRunTest, TouchesAndLifecycleEventsComeBeforeTheirFramesAndTheRunEndsTheApplication)
{
    ScriptedRun::Options options;
    options.frames = 8;
    options.script = script("1 tap 10 20\n"
                            "2 drag 2 4 8 16 2\n"
                            "5 background\n"
                            "6 foreground\n");
    int notified = 0;
    KSNotificationCenter::defaultCenter()->addObserver(&notified, kKSApplicationWillTerminateNotification,
                                                       [&] { ++notified; });
    const ScriptedRun::Result result = ScriptedRun::run(options);
    KSNotificationCenter::defaultCenter()->removeObserver(&notified);

    EXPECT_EQ(result.framesRun, 8);
    EXPECT_EQ(result.screenshot, ScriptedRun::Screenshot::NOT_ASKED);
    // Design points from the bottom left, through the window's pixels and back.
    const struct
    {
        uint32_t frame;
        char phase;
        float x, y;
    } expected[] = {
        {1, 'b', 10, 20}, {1, 'e', 10, 20}, {2, 'b', 2, 4}, {3, 'm', 5, 10}, {4, 'm', 8, 16}, {4, 'e', 8, 16},
    };
    ASSERT_EQ(app.touches.size(), std::size(expected));
    for (size_t i = 0; i < app.touches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.touches[i].frame, expected[i].frame);
        EXPECT_EQ(app.touches[i].phase, expected[i].phase);
        EXPECT_NEAR(app.touches[i].point.x, expected[i].x, 1e-4f);
        EXPECT_NEAR(app.touches[i].point.y, expected[i].y, 1e-4f);
    }
    // The background stops the frames, the foreground's first pass only restarts them; once
    // the steps are done the application hears it will terminate, once, while the Director
    // still runs, and then the Director is gone.
    EXPECT_EQ(app.lifecycle,
              (std::vector<std::string>{"background at 5", "foreground at 5", "terminate, Director running"}));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

TEST_F(ScriptedRunTest, TheWallClockIsToldTheGameTimeOfEveryStepAndTheTimeAway)
{
    ScriptedRun::Options options;
    options.frames = 4;
    options.step = 0.5;
    options.script = script("2 away 100\n");
    std::vector<int64_t> told;
    options.wallClock = [&](int64_t seconds) { told.push_back(seconds); };
    EXPECT_EQ(ScriptedRun::run(options).framesRun, 4);
    EXPECT_EQ(told, (std::vector<int64_t>{0, 1, 101, 102}));
}

TEST_F(ScriptedRunTest, TheScreenshotIsTheLastStepsFrameWhenOneWasDrawn)
{
    const std::string folder = std::getenv("KAZE_TEST_SCRATCH");
    struct Case
    {
        const char* name;
        const char* script;
        std::string path;
        ScriptedRun::Screenshot outcome;
        Color4B colour; // of the whole frame, when written
    };
    const Case cases[] = {
        {"the tap at the last step shows", "3 tap 16 24\n", folder + "/scripted-last.png",
         ScriptedRun::Screenshot::WRITTEN, kGreen},
        {"nothing tapped", "", folder + "/scripted-red.png", ScriptedRun::Screenshot::WRITTEN, kRed},
        {"in the background at the last step", "2 background\n", folder + "/scripted-away.png",
         ScriptedRun::Screenshot::NOT_DRAWN, {}},
        {"a folder that does not exist", "", folder + "/no-such-folder/shot.png",
         ScriptedRun::Screenshot::NOT_WRITTEN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(c.path);
        // The run before ended the application: a new one for this case.
        if (Director::getInstanceIfExists() == nullptr)
            launch();
        ScriptedRun::Options options;
        options.frames = 4;
        options.script = script(c.script);
        options.screenshot = c.path;
        EXPECT_EQ(ScriptedRun::run(options).screenshot, c.outcome);
        EXPECT_EQ(std::filesystem::exists(c.path), c.outcome == ScriptedRun::Screenshot::WRITTEN);
        if (c.outcome == ScriptedRun::Screenshot::WRITTEN) {
            EXPECT_EQ(pixelOf(c.path, 1, 1), c.colour);
            EXPECT_EQ(pixelOf(c.path, 31, 47), c.colour);
        }
    }
}

TEST_F(ScriptedRunTest, AnApplicationEndedDuringTheRunStopsItEarly)
{
    // Closing the window (or SIGTERM) during the fourth frame.
    int updates = 0;
    director->getScheduler()->schedulePerFrame(
        [&updates](float) {
            if (++updates == 4)
                EventLoop::quit();
        },
        &updates, 0, false);
    ScriptedRun::Options options;
    options.frames = 100;
    options.screenshot = std::string(std::getenv("KAZE_TEST_SCRATCH")) + "/scripted-quit.png";
    const ScriptedRun::Result result = ScriptedRun::run(options);
    EXPECT_EQ(result.framesRun, 5);
    EXPECT_EQ(result.screenshot, ScriptedRun::Screenshot::NOT_DRAWN);
    EXPECT_EQ(app.lifecycle.size(), 2u);
    EXPECT_EQ(app.lifecycle.back(), "terminate, Director running");
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

TEST_F(ScriptedRunTest, RunsThatCannotBeMadeAreRefusedBeforeAnyStep)
{
    ScriptedRun::Options none;
    none.frames = 0;
    ScriptedRun::Options awayWithoutClock;
    awayWithoutClock.script = script("0 away 5\n");
    EXPECT_THROW(ScriptedRun::run(none), std::invalid_argument);
    EXPECT_THROW(ScriptedRun::run(awayWithoutClock), std::invalid_argument);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_TRUE(app.lifecycle.empty());

    purge();
    EXPECT_THROW(ScriptedRun::run(ScriptedRun::Options()), std::logic_error);
}
