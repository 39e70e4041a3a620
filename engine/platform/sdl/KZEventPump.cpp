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

bool g_inBackground = false;
bool g_closing = false;
bool g_terminated = false;
bool g_mouseDown = false;
int g_nextListenerId = 1;
std::vector<std::pair<int, std::function<bool(const SDL_Event&)>>> g_listeners;

KZEAGLView* viewFor(uint32_t windowID)
{
    return KZEAGLView::viewForWindowID(windowID);
}

// Some touch devices report no window: their fingers go to the program's window.
KZEAGLView* viewForFinger(uint32_t windowID)
{
    return windowID != 0 ? viewFor(windowID) : KZEAGLView::newestView();
}

std::vector<KZPlatformTouch> oneTouch(KZEAGLView* view, intptr_t id, float windowX, float windowY)
{
    const Vec2 point = view->convertWindowPointToView(windowX, windowY);
    return {KZPlatformTouch{id, point.x, point.y}};
}

bool handleMouse(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT)
            return false;
        KZEAGLView* view = viewFor(button.windowID);
        if (view == nullptr)
            return false;
        const auto touches = oneTouch(view, KZEventPump::kMouseTouchId,
                                      static_cast<float>(button.x), static_cast<float>(button.y));
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            g_mouseDown = true;
            view->touchesBegan(touches);
        } else if (g_mouseDown) {
            g_mouseDown = false;
            view->touchesEnded(touches);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& motion = event.motion;
        if (motion.which == SDL_TOUCH_MOUSEID || !g_mouseDown)
            return false;
        KZEAGLView* view = viewFor(motion.windowID);
        if (view == nullptr)
            return false;
        view->touchesMoved(oneTouch(view, KZEventPump::kMouseTouchId,
                                    static_cast<float>(motion.x), static_cast<float>(motion.y)));
        return true;
    }
    default:
        return false;
    }
}

bool handleFinger(const SDL_TouchFingerEvent& finger, uint32_t type)
{
    KZEAGLView* view = viewForFinger(finger.windowID);
    if (view == nullptr)
        return false;
    // Finger positions come normalised to the window.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(view->getWindow(), &width, &height);
    const auto touches =
        oneTouch(view, static_cast<intptr_t>(finger.fingerId), finger.x * static_cast<float>(width),
                 finger.y * static_cast<float>(height));
    if (type == SDL_FINGERDOWN)
        view->touchesBegan(touches);
    else if (type == SDL_FINGERMOTION)
        view->touchesMoved(touches);
    else
        view->touchesEnded(touches);
    return true;
}

bool handleWindow(const SDL_WindowEvent& window)
{
    switch (window.event) {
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
        KSNotificationCenter::defaultCenter()->postNotification(kKSApplicationDidBecomeActiveNotification);
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (KZEAGLView* view = viewFor(window.windowID)) {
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
    for (const auto& entry : listeners)
        if (entry.second(event))
            return true;

    switch (event.type) {
    case SDL_QUIT:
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
    g_closing = true;
    if (PlatformDirector* director = PlatformDirector::current())
        director->end();
}

} // namespace kaze
