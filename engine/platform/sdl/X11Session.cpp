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

// What the handlers do before Xlib ends the process: the display is lost, the reason is logged
// and the application is told it will terminate (once).
void endBeforeTheDisplay(const char* reason)
{
    if (g_lost)
        return;
    g_lost = true;
    log("video: %s: the application ends", reason);
    KZEventPump::terminate();
    std::fflush(nullptr);
}

// Xlib ends the process once this returns: the previous handler says why, as Xlib's own does.
int onConnectionLost(Display* display)
{
    endBeforeTheDisplay("the connection to the display was lost");
    if (g_previousIOHandler != nullptr)
        g_previousIOHandler(display);
    std::exit(1);
}

// Errors reach this handler only when nobody expects them (SDL puts handlers of its own in place
// around the requests that may fail), and the one it replaced ends the process.
int onError(Display* display, XErrorEvent* error)
{
    // The error's text would be another request to the server: the codes say enough.
    endBeforeTheDisplay(formatString("the display refused a request (error %d, request %d.%d, resource 0x%lx)",
                                     error->error_code, error->request_code, error->minor_code,
                                     error->resourceid)
                            .c_str());
    if (g_previousErrorHandler != nullptr)
        return g_previousErrorHandler(display, error);
    std::exit(1);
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
