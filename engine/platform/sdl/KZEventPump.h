#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace kaze {

// Turns SDL's events into what the platform reports to the engine:
// - fingers, and the left mouse button as one more finger, become the EAGL view's touches;
// - minimising the window or losing its focus sends the application to the background, and
//   restoring it or focusing it again brings it back to the foreground;
// - closing the window (or a quit request: SDL turns SIGINT and SIGTERM into one) ends the
//   application the normal way: it first goes to the background, then it is told it will
//   terminate, then the Director is asked to end, and the run loop returns once the Director
//   has purged.
class KZEventPump
{
public:
    // The touch id of the mouse's left button.
    static constexpr intptr_t kMouseTouchId = INTPTR_MIN;

    // Handles one event; true when something took it.
    static bool handleEvent(const SDL_Event& event);

    // Sees every event before the default handling; returning true consumes it (text input and
    // device services hook in here). Returns an id for removeListener.
    static int addListener(std::function<bool(const SDL_Event&)> listener);
    static void removeListener(int id);

    static bool isInBackground();
    static bool isClosing();
    // Forgets the background, closing and terminated state (a fresh application).
    static void reset();

    // The transitions the events map to; public so that scripted runs can drive them too.
    static void enterBackground();
    static void enterForeground();
    // The application's applicationWillTerminate, then the will-terminate notification; once
    // for an application, however often it is asked.
    static void terminate();
    // Background, terminate, then the Director is asked to end.
    static void close();
};

} // namespace kaze
