#include "PlatformTestSupport.h"

#include "base/AutoreleasePool.h"
#include "base/KSNotificationCenter.h"
#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZEventPump.h"
#include "platform/sdl/KZRunLoop.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

using namespace kaze;

namespace {

// A 50 x 50 point view at scale 2 (a 100 x 100 pixel window) given to a stand-in Director, an
// application counting its hooks, and events synthesised into SDL's queue.
class EventPumpTest : public TouchRecordingTest
{
protected:
    void SetUp() override
    {
        TouchRecordingTest::SetUp();
        // At scale 2 the 50 x 50 point view fills a 100 x 100 pixel window, so a window fraction
        // of 0.5 lands on pixel 50 in the tests below.
        view = makeTestEAGLView(50, 50, 2);
        ASSERT_NE(view, nullptr);
        director.view = GLView::createWithEAGLView(view);
        director.view->retain();
        // Whatever the window system queued so far is not part of the test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Clears background and closing state a previous test may have left behind.
        KZEventPump::reset();
    }

    void TearDown() override
    {
        // Runs whether or not the test created a director caller, and before the pump is reset and
        // the base fixture tears down.
        KZDirectorCaller::destroy();
        KZEventPump::reset();
        TouchRecordingTest::TearDown();
    }

    // An ASSERT here leaves only this helper, not the test; SDL_PushEvent answers 1 only when the
    // event was queued rather than filtered or refused.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    void pushWindow(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        event.window.windowID = view->getWindowID();
        push(event);
    }
    void pushMouse(uint32_t type, uint8_t button, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        // Motion and button events share SDL's event union, so only the fields of the matching
        // member are filled.
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = view->getWindowID();
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = view->getWindowID();
            event.button.button = button;
            event.button.x = x;
            event.button.y = y;
        }
        push(event);
    }
    void pushFinger(uint32_t type, SDL_FingerID finger, float x, float y, bool inWindow = true)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        // A window id of 0 stands for a touch device that names no window.
        event.tfinger.windowID = inWindow ? view->getWindowID() : 0;
        event.tfinger.x = x;
        event.tfinger.y = y;
        push(event);
    }
    // One turn is enough for these tests: every event queued before it has been handled when it
    // returns.
    void handleQueued() { KZRunLoop::currentRunLoop()->runOnce(false); }

    CountingApp app;
    KZEAGLView* view = nullptr;
};

} // namespace

TEST_F(EventPumpTest, MinimisingAndFocusSendTheApplicationToTheBackgroundAndBack)
{
    struct Case
    {
        const char* name;
        std::vector<SDL_WindowEventID> events;
        int backgrounds;
        int foregrounds;
    };
    const Case cases[] = {
        {"minimise and restore",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         1, 1},
        {"focus lost and back twice",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         2, 2},
        {"foreground without background", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED},
         0, 0},
        {"still minimised", {SDL_WINDOWEVENT_MINIMIZED}, 1, 0},
        {"other window events", {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_MOVED}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the "still minimised" case would leave the pump in the background for
        // whatever runs next.
        KZEventPump::reset();
        app.backgrounds = app.foregrounds = 0;
        for (SDL_WindowEventID id : c.events)
            pushWindow(id);
        handleQueued();
        EXPECT_EQ(app.backgrounds, c.backgrounds);
        EXPECT_EQ(app.foregrounds, c.foregrounds);
    }
}

TEST_F(EventPumpTest, ClosingGoesToTheBackgroundEndsTheDirectorAndReturnsAfterThePurge)
{
    // The purge ends the GL view, which destroys the frame driver.
    director.onMainLoop = [this] {
        if (director.ends > 0)
            director.view->end();
    };
    app.run();
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    KZRunLoop::currentRunLoop()->run();

    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(director.ends, 1);
    // The closing state persists, which is why the later focus gain is ignored.
    EXPECT_TRUE(KZEventPump::isClosing());
    EXPECT_TRUE(KZRunLoop::currentRunLoop()->getDisplayLinks().empty());
    EXPECT_FALSE(director.view->isOpenGLReady());
    // A closing application does not come back to the foreground.
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    handleQueued();
    EXPECT_EQ(app.foregrounds, 0);
}

TEST_F(EventPumpTest, ClosingFromTheBackgroundDoesNotGoThereTwice)
{
    // The close finds the application already in the background, so backgrounds stays at 1 rather
    // than 2.
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    handleQueued();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(director.ends, 1);
    // With no Director left the loop has nothing to wait for.
    PlatformDirector::setCurrent(nullptr);
    KZRunLoop::currentRunLoop()->run();
    EXPECT_FALSE(KZRunLoop::currentRunLoop()->isRunning());
}

TEST_F(EventPumpTest, AClosedWindowOrAQuitRequestTellsTheApplicationOnceThatItWillTerminate)
{
    // What had happened when the will-terminate notification went out.
    struct Seen
    {
        int backgrounds, terminations, ends;
    };
    std::vector<Seen> posted;
    // The observer records the counters at the moment of posting, which shows where the
    // notification falls among the hooks.
    KSNotificationCenter::defaultCenter()->addObserver(&posted, kKSApplicationWillTerminateNotification, [&] {
        posted.push_back({app.backgrounds, app.terminations, director.ends});
    });
    struct Case
    {
        const char* name;
        std::vector<uint32_t> events; // SDL_QUIT, or a window event
    };
    const Case cases[] = {
        {"the window closed", {SDL_WINDOWEVENT_CLOSE}},
        {"a quit request (SIGINT, SIGTERM)", {SDL_QUIT}},
        {"closed, then quit, then closed again", {SDL_WINDOWEVENT_CLOSE, SDL_QUIT, SDL_WINDOWEVENT_CLOSE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZEventPump::reset();
        app.backgrounds = app.terminations = director.ends = 0;
        posted.clear();
        for (uint32_t event : c.events) {
            if (event == SDL_QUIT) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                push(quit);
            } else {
                pushWindow(static_cast<SDL_WindowEventID>(event));
            }
        }
        handleQueued();
        EXPECT_EQ(app.backgrounds, 1);
        EXPECT_EQ(app.terminations, 1);
        EXPECT_EQ(director.ends, 1);
        // Posted once, after the application's own hook and before the Director ends.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].backgrounds, 1);
        EXPECT_EQ(posted[0].terminations, 1);
        // An end count of 0 at posting time shows the notification precedes the Director's end.
        EXPECT_EQ(posted[0].ends, 0);
    }

    // Ending without a window (a scripted run's end) does not go to the background first.
    KZEventPump::reset();
    app.backgrounds = app.terminations = 0;
    posted.clear();
    KZEventPump::terminate();
    // The second terminate adds nothing: terminations stays at 1 and only one notification is
    // posted.
    KZEventPump::terminate();
    EXPECT_EQ(app.backgrounds, 0);
    EXPECT_EQ(app.terminations, 1);
    EXPECT_EQ(posted.size(), 1u);
    KSNotificationCenter::defaultCenter()->removeObserver(&posted);
}

TEST_F(EventPumpTest, TheLeftMouseButtonIsOneFingerInPixels)
{
    // The right button and motion with no left button held produce no touches; only the left
    // button down, the motion while it is held, and its release do, giving 3 events.
    pushMouse(SDL_MOUSEMOTION, 0, 10, 10);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40);
    pushMouse(SDL_MOUSEMOTION, 0, 32, 44);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 34, 48);
    pushMouse(SDL_MOUSEMOTION, 0, 60, 60);
    handleQueued();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, EventTouch::EventCode::BEGAN);
    // Window pixels match the GL view's pixels here, so (30, 40) arrives unchanged.
    EXPECT_EQ(events[0].points[0], Vec2(30, 40));
    EXPECT_EQ(events[1].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(events[1].points[0], Vec2(32, 44));
    EXPECT_EQ(events[2].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(events[2].points[0], Vec2(34, 48));
}

TEST_F(EventPumpTest, FingersAreTouchesAtTheirPlaceInTheWindow)
{
    // Fractions scale by the 100 pixel window: (0.5, 0.25) becomes (50, 25) and (0.75, 0.5)
    // becomes (75, 50).
    pushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    pushFinger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);
    pushFinger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    pushFinger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 9, 0, 0);
    pushFinger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    pushFinger(SDL_FINGERUP, 9, 0, 0);
    handleQueued();
    // 3 downs, 1 motion and 3 ups make 7 touch events; SDL finger ids 7 and 8 take slots 0 and 1.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].points[0], Vec2(50, 25));
    EXPECT_EQ(events[1].ids, (std::vector<int>{1}));
    EXPECT_EQ(events[2].points[0], Vec2(75, 50));
    EXPECT_EQ(events[3].code, EventTouch::EventCode::ENDED);
    // The freed slot goes to the next finger.
    EXPECT_EQ(events[4].ids, (std::vector<int>{0}));

    // A device that names no window touches the program's window.
    pushFinger(SDL_FINGERDOWN, 10, 0.5f, 0.5f, false);
    pushFinger(SDL_FINGERUP, 10, 0.5f, 0.5f, false);
    handleQueued();
    ASSERT_EQ(events.size(), 9u);
    // Events 7 and 8 are this finger's down and up; 0.5 of the window is pixel 50.
    EXPECT_EQ(events[7].points[0], Vec2(50, 50));
}

TEST_F(EventPumpTest, ListenersSeeEventsFirstAndMayKeepThem)
{
    int seen = 0;
    const int id = KZEventPump::addListener([&](const SDL_Event& event) {
        ++seen;
        // Returning true keeps the event from the pump, so the minimise never reaches the
        // application while both finger events still become touches.
        return event.type == SDL_WINDOWEVENT;
    });
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushFinger(SDL_FINGERDOWN, 1, 0, 0);
    pushFinger(SDL_FINGERUP, 1, 0, 0);
    handleQueued();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(app.backgrounds, 0);
    EXPECT_EQ(events.size(), 2u);

    KZEventPump::removeListener(id);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    handleQueued();
    // After removal the listener is no longer called, and the same minimise now sends the
    // application to the background.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(app.backgrounds, 1);
}

// What the pump hands the view for each event: the touches of one window, as the window measures
// them, turned by the view into its points and then into the GL view's pixels.
TEST_F(EventPumpTest, OneHandOverCarriesAnEventsTouchesToTheViewOfItsWindow)
{
    KZWindowTouches event;
    event.windowID = view->getWindowID();
    event.count = 2;
    // SDL-style ids 21 and 22 map to touch ids 0 and 1 in the order given.
    event.touches[0] = KZPlatformTouch{21, 30, 40};
    event.touches[1] = KZPlatformTouch{22, 10, 20};
    ASSERT_TRUE(KZEAGLView::handleWindowTouches(event));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(events[0].ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(events[0].points[0], Vec2(30, 40));
    EXPECT_EQ(events[0].points[1], Vec2(10, 20));

    // Fractions of the window; an event that names no window goes to the newest view.
    event.phase = KZTouchPhase::CANCELLED;
    event.measure = KZWindowTouches::Measure::WINDOW_FRACTIONS;
    event.windowID = 0;
    event.touches[0] = KZPlatformTouch{21, 0.5f, 0.25f};
    event.touches[1] = KZPlatformTouch{22, 0.1f, 0.1f};
    ASSERT_TRUE(KZEAGLView::handleWindowTouches(event));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::CANCELLED);
    // Fractions of the 100 pixel window: (0.5, 0.25) becomes (50, 25) and (0.1, 0.1) becomes (10,
    // 10).
    EXPECT_EQ(events[1].points, (std::vector<Vec2>{Vec2(50, 25), Vec2(10, 10)}));

    // A window no view has takes nothing; in window coordinates, id 0 names no window.
    event.windowID = view->getWindowID() + 1000;
    EXPECT_FALSE(KZEAGLView::handleWindowTouches(event));
    event.windowID = 0;
    event.measure = KZWindowTouches::Measure::WINDOW_POINTS;
    // Unlike the fractions case above, id 0 with window points is refused, and the event count
    // stays at 2.
    EXPECT_FALSE(KZEAGLView::handleWindowTouches(event));
    EXPECT_EQ(events.size(), 2u);
}
