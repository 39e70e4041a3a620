#include "PlatformTestSupport.h"

#include "platform/internal/FrameClock.h"
#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZRunLoop.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

using namespace kaze;

namespace {

constexpr int64_t kRefresh = KZDisplayLink::kRefreshPeriodMicroseconds;

// A manual clock and a fake Director for each test; the frame driver is gone afterwards.
class FrameDriverTest : public ::testing::Test
{
protected:
    void SetUp() override { FrameClock::setCurrent(&clock); }
    void TearDown() override
    {
        KZDirectorCaller::destroy();
        FrameClock::setCurrent(nullptr);
    }

    KZRunLoop* loop() { return KZRunLoop::currentRunLoop(); }

    ManualFrameClock clock{1000000};
    ScopedPlatformDirector director;
};

} // namespace

TEST_F(FrameDriverTest, SteppingRunsOneMainLoopPassPerFrameAndMovesTheClockExactly)
{
    KZDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 30);
    loop()->stepFrames(3, &clock);
    EXPECT_EQ(director.mainLoops, 3);
    int64_t now = 0;
    FrameClock::now(now);
    EXPECT_EQ(now, 1000000 + 3 * 2 * kRefresh);
    EXPECT_EQ(KZDirectorCaller::sharedDirectorCaller()->displayLink()->getTimestamp(), now);
}

TEST_F(FrameDriverTest, TheClockPacesTheLinkByItsFrameInterval)
{
    struct Case
    {
        int interval;
        // Clock steps (microseconds) and whether a pass after each one fires.
        std::vector<std::pair<int64_t, bool>> steps;
    };
    const Case cases[] = {
        {1, {{0, false}, {kRefresh, true}, {kRefresh / 2, false}, {kRefresh / 2, true}}},
        {2, {{kRefresh, false}, {kRefresh, true}, {kRefresh, false}, {kRefresh, true}}},
        // A long stall fires once and drops the frames it missed.
        {1, {{10 * kRefresh, true}, {0, false}, {kRefresh, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        KZDirectorCaller::sharedDirectorCaller()->setAnimationInterval(c.interval / 60.0);
        int expected = director.mainLoops;
        for (const auto& [step, fires] : c.steps) {
            clock.advance(step);
            loop()->runOnce(false);
            expected += fires ? 1 : 0;
            EXPECT_EQ(director.mainLoops, expected) << "after a step of " << step;
        }
    }
}

TEST_F(FrameDriverTest, AStoppedDriverRunsNothing)
{
    KZDirectorCaller* caller = KZDirectorCaller::sharedDirectorCaller();
    caller->startMainLoop();
    caller->stopMainLoop();
    loop()->stepFrames(2, &clock);
    EXPECT_EQ(director.mainLoops, 0);
    // Without a Director a tick has nothing to do.
    caller->startMainLoop();
    PlatformDirector::setCurrent(nullptr);
    loop()->stepFrames(1, &clock);
    EXPECT_EQ(director.mainLoops, 0);
}

TEST_F(FrameDriverTest, APassMayRestartOrEndTheDriverUnderItsOwnFeet)
{
    KZDirectorCaller::sharedDirectorCaller()->startMainLoop();
    // The Director restarting its animation reinstalls the link from inside the tick; the new
    // link does not fire in the pass that made it.
    director.onMainLoop = [] { KZDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60); };
    loop()->stepFrames(1, &clock);
    EXPECT_EQ(director.mainLoops, 1);
    EXPECT_EQ(loop()->getDisplayLinks().size(), 1u);

    // A purge ends the driver (and deletes it) from inside its own tick.
    director.onMainLoop = [] { KZDirectorCaller::destroy(); };
    loop()->stepFrames(3, &clock);
    EXPECT_EQ(director.mainLoops, 2);
    EXPECT_TRUE(loop()->getDisplayLinks().empty());
}

TEST_F(FrameDriverTest, EachTickMakesTheViewsContextCurrent)
{
    {
        ScopedMainScreen screen(Size(8, 8), 1);
        director.view = GLView::create("frames");
    }
    ASSERT_NE(director.view, nullptr);
    director.view->retain();
    KZEAGLView* eaglview = director.view->getEAGLView();

    GLTestContext other(4, 4);
    ASSERT_TRUE(other.isReady());
    ASSERT_NE(SDL_GL_GetCurrentContext(), eaglview->context());
    SDL_GLContext during = nullptr;
    director.onMainLoop = [&] { during = SDL_GL_GetCurrentContext(); };
    KZDirectorCaller::sharedDirectorCaller()->startMainLoop();
    loop()->stepFrames(1, &clock);
    EXPECT_EQ(during, eaglview->context());
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}
