/*
 * Routes each SDL event: registered listeners see it first, then quit, window, mouse and finger
 * events are handled here. Every touch goes to the view of its window as a single-touch
 * KZWindowTouches. File-level flags hold the background, closing, terminated and mouse-pressed
 * states, and the listener list holds ids with their callbacks. close runs background, then
 * terminate, then marks closing and asks the Director to end. Once closing is set, enterForeground
 * does nothing.
 */
#include "platform/sdl/KZEventPump.h"

#include "base/KSNotificationCenter.h"
#include "platform/Application.h"
#include "platform/internal/PlatformDirector.h"
#include "platform/sdl/KZEAGLView.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kaze {

namespace {

// Each flag guards its transition, so repeated events reach the Application once; reset clears all
// four.
bool g_inBackground = false;
bool g_closing = false;
bool g_terminated = false;
// Set only when a view took the left-button press; motion and release are handled as touches only
// while it is set.
bool g_mouseDown = false;
// Ids start at 1, so 0 never names a listener; the motion manager uses 0 to mean it has none.
int g_nextListenerId = 1;
std::vector<std::pair<int, std::function<bool(const SDL_Event&)>>> g_listeners;

// Hands one touch of an event to the view of its window: the pump's one call into the view per
// touch event. False when no view takes it.
bool handOver(uint32_t windowID, KZTouchPhase phase, KZWindowTouches::Measure measure, intptr_t id, float x,
              float y)
{
    KZWindowTouches touches;
    touches.windowID = windowID;
    touches.phase = phase;
    touches.measure = measure;
    touches.count = 1;
    touches.touches[0] = KZPlatformTouch{id, x, y};
    return KZEAGLView::handleWindowTouches(touches);
}

bool handleMouse(const SDL_Event& event)
{
    constexpr auto kWindowPoints = KZWindowTouches::Measure::WINDOW_POINTS;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        // Mouse events that SDL makes from touches are skipped, so a finger is not reported twice;
        // buttons other than the left one are ignored.
        if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT)
            return false;
        const float x = static_cast<float>(button.x);
        const float y = static_cast<float>(button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (!handOver(button.windowID, KZTouchPhase::BEGAN, kWindowPoints, KZEventPump::kMouseTouchId, x, y))
                return false;
            // The press counts only when a view took the began touch.
            g_mouseDown = true;
            return true;
        }
        // A release without a press handed over ends no touch: it is taken when it is in a view.
        if (!g_mouseDown)
            return KZEAGLView::viewForWindowID(button.windowID) != nullptr;
        if (!handOver(button.windowID, KZTouchPhase::ENDED, kWindowPoints, KZEventPump::kMouseTouchId, x, y))
            return false;
        g_mouseDown = false;
        return true;
    }
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& motion = event.motion;
        // Motion with no press handed over is a hover and is not a touch.
        if (motion.which == SDL_TOUCH_MOUSEID || !g_mouseDown)
            return false;
        return handOver(motion.windowID, KZTouchPhase::MOVED, kWindowPoints, KZEventPump::kMouseTouchId,
                        static_cast<float>(motion.x), static_cast<float>(motion.y));
    }
    default:
        return false;
    }
}

bool handleFinger(const SDL_TouchFingerEvent& finger, uint32_t type)
{
    // Every type other than down or motion maps to ENDED; handleEvent passes only SDL_FINGERUP
    // there.
    const KZTouchPhase phase = type == SDL_FINGERDOWN     ? KZTouchPhase::BEGAN
                               : type == SDL_FINGERMOTION ? KZTouchPhase::MOVED
                                                          : KZTouchPhase::ENDED;
    // Finger positions come as fractions of the window.
    return handOver(finger.windowID, phase, KZWindowTouches::Measure::WINDOW_FRACTIONS,
                    static_cast<intptr_t>(finger.fingerId), finger.x, finger.y);
}

bool handleWindow(const SDL_WindowEvent& window)
{
    switch (window.event) {
    // Losing focus and then minimising calls the Application only once, because enterBackground
    // returns early when already in the background. The resign notification is still posted on
    // every focus loss.
    case SDL_WINDOWEVENT_MINIMIZED:
        KZEventPump::enterBackground();
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A phone application resigns before it goes to the background (the audio manager
        // can follow these).
        KSNotificationCenter::defaultCenter()->postNotification(kKSApplicationWillResignActiveNotification);
        KZEventPump::enterBackground();
        return true;
    case SDL_WINDOWEVENT_RESTORED:
        KZEventPump::enterForeground();
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        KZEventPump::enterForeground();
        // The active notification follows the return to the foreground, the reverse of the order
        // on focus loss.
        KSNotificationCenter::defaultCenter()->postNotification(kKSApplicationDidBecomeActiveNotification);
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A size change in a window with no view is left untaken.
        if (KZEAGLView* view = KZEAGLView::viewForWindowID(window.windowID)) {
            view->layoutSubviews();
            return true;
        }
        return false;
    case SDL_WINDOWEVENT_CLOSE:
        KZEventPump::close();
        return true;
    default:
        return false;
    }
}

} // namespace

bool KZEventPump::handleEvent(const SDL_Event& event)
{
    // A copy: a listener may add or remove listeners.
    const auto listeners = g_listeners;
    // Listeners run in order of registration; the first one to return true stops the later ones
    // and the default handling.
    for (const auto& entry : listeners)
        if (entry.second(event))
            return true;

    switch (event.type) {
    case SDL_QUIT:
        // A quit request ends the application the same way a window close does.
        close();
        return true;
    case SDL_WINDOWEVENT:
        return handleWindow(event.window);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        return handleMouse(event);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return handleFinger(event.tfinger, event.type);
    default:
        return false;
    }
}

int KZEventPump::addListener(std::function<bool(const SDL_Event&)> listener)
{
    const int id = g_nextListenerId++;
    g_listeners.emplace_back(id, std::move(listener));
    return id;
}

void KZEventPump::removeListener(int id)
{
    // An unknown id removes nothing.
    g_listeners.erase(std::remove_if(g_listeners.begin(), g_listeners.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      g_listeners.end());
}

bool KZEventPump::isInBackground()
{
    return g_inBackground;
}

bool KZEventPump::isClosing()
{
    return g_closing;
}

void KZEventPump::reset()
{
    g_inBackground = false;
    g_closing = false;
    g_terminated = false;
    g_mouseDown = false;
}

void KZEventPump::enterBackground()
{
    if (g_inBackground)
        return;
    g_inBackground = true;
    if (Application* application = Application::getInstance())
        application->applicationDidEnterBackground();
}

void KZEventPump::enterForeground()
{
    // Once a close has begun, restoring or refocusing the window no longer brings the application
    // back.
    if (!g_inBackground || g_closing)
        return;
    g_inBackground = false;
    if (Application* application = Application::getInstance())
        application->applicationWillEnterForeground();
}

void KZEventPump::terminate()
{
    if (g_terminated)
        return;
    // The flag is set before the Application is called, so a terminate made from inside
    // applicationWillTerminate does nothing.
    g_terminated = true;
    if (Application* application = Application::getInstance())
        application->applicationWillTerminate();
    KSNotificationCenter::defaultCenter()->postNotification(kKSApplicationWillTerminateNotification);
}

void KZEventPump::close()
{
    if (g_closing)
        return;
    enterBackground();
    terminate();
    // isClosing turns true only after the application has been told; the run loop watches it to
    // stop.
    g_closing = true;
    if (PlatformDirector* director = PlatformDirector::current())
        director->end();
}

} // namespace kaze
