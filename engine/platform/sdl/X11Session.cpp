#include "platform/sdl/X11Session.h"

#include "base/Formatter.h"
#include "base/Log.h"
#include "platform/sdl/KZEventPump.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace kaze {
namespace X11Session {

namespace {

bool g_watching = false;
bool g_lost = false;
XIOErrorHandler g_previousIOHandler = nullptr;
XErrorHandler g_previousErrorHandler = nullptr;

// What both handlers do: the display is lost, the reason is logged, the application is told
// it will terminate (it saves) and the process ends with 1, as Xlib's own handlers end it, but
// without the exit handlers: the libraries' teardown (the sound library's among them) would run
// against a display and threads in whatever state the error left them, and could abort.
[[noreturn]] void endWithTheDisplay(const char* reason)
{
    if (!g_lost) {
        g_lost = true;
        log("video: %s: the application ends", reason);
        KZEventPump::terminate();
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

int onConnectionLost(Display*)
{
    endWithTheDisplay("the connection to the display was lost");
}

// Errors reach this handler only when nobody expects them (SDL puts handlers of its own in place
// around the requests that may fail).
int onError(Display*, XErrorEvent* error)
{
    // The error's text would be another request to the server: the codes say enough.
    endWithTheDisplay(formatString("the display refused a request (error %d, request %d.%d, resource 0x%lx)",
                                   error->error_code, error->request_code, error->minor_code, error->resourceid)
                          .c_str());
}

} // namespace

void watch()
{
    if (g_watching)
        return;
    g_watching = true;
    g_lost = false;
    g_previousIOHandler = XSetIOErrorHandler(onConnectionLost);
    g_previousErrorHandler = XSetErrorHandler(onError);
}

void unwatch()
{
    if (!g_watching)
        return;
    g_watching = false;
    XSetIOErrorHandler(g_previousIOHandler);
    XSetErrorHandler(g_previousErrorHandler);
    g_previousIOHandler = nullptr;
    g_previousErrorHandler = nullptr;
}

bool isLost()
{
    return g_lost;
}

} // namespace X11Session
} // namespace kaze
