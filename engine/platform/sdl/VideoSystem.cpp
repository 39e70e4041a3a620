#include "platform/sdl/VideoSystem.h"

#include "base/Log.h"
#include "platform/Device.h"
#include "platform/sdl/X11Session.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kaze {
namespace VideoSystem {

namespace {

bool g_headlessRequested = false;
bool g_started = false;
bool g_headless = false;
bool g_forcedEGL = false;
std::string g_backend = "none";

bool environmentAsksHeadless()
{
    const char* value = std::getenv("KAZE_HEADLESS");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// SDL falls through to its offscreen driver when the display named in the environment does
// not answer; say so once, or the run is headless without anyone having asked.
void reportUnopenedDisplay()
{
    static bool reported = false;
    const char* name = SDL_GetCurrentVideoDriver();
    if (reported || name == nullptr || std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0)
        return;
    reported = true;
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            named += std::string(named.empty() ? "" : " nor ") + variable + "=" + value;
    }
    log("video: no display answers at %s; running on SDL's %s driver%s", named.c_str(), name,
        g_headless ? ", headless" : "");
}

// Whether SDL_VIDEODRIVER names the driver to use.
bool chosenDriver()
{
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && chosen[0] != '\0';
}

// The drivers SDL tries on a display: all it has (null), except that without a runtime folder
// no Wayland compositor can be reached, and the Wayland library would print an error of its own
// for trying: then X11, and SDL's offscreen driver when no X server answers either.
const char* displayDrivers()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/' ? nullptr : "x11,offscreen";
}

bool startDriver(const char* driver)
{
    if (driver != nullptr)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    // Holds the GL library (and the driver behind it) for as long as the subsystem runs: SDL
    // would otherwise unload and reload it whenever the last window closes and another opens.
    // Asking for ES first lets X11 load EGL at once when GLX offers no ES profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    const char* name = SDL_GetCurrentVideoDriver();
    g_headless = name != nullptr && std::strcmp(name, "offscreen") == 0;
    // The hint may also come from the environment (SDL_VIDEO_X11_FORCE_EGL=1).
    if (name != nullptr && std::strcmp(name, "x11") == 0) {
        g_backend = g_forcedEGL || SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE)
            ? "x11-egl"
            : "x11-glx";
        X11Session::watch();
    } else {
        g_backend = name != nullptr ? name : "unknown";
    }
    return true;
}

} // namespace

void setHeadlessRequested(bool headless)
{
    g_headlessRequested = headless;
}

bool wantsHeadless()
{
    if (g_headlessRequested || environmentAsksHeadless())
        return true;
    return !chosenDriver() && !hasDisplay();
}

bool start()
{
    if (g_started)
        return true;
    // SDL would otherwise turn a screen-saver inhibitor and a compositor bypass on for us: the
    // screen saver stays allowed unless the idle timer was disabled before the start.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, Device::isIdleTimerDisabled() ? "0" : "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A touch screen's fingers come as finger events only; the mouse arrives on its own.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    if (wantsHeadless()) {
        g_started = startDriver("offscreen");
    } else {
        g_started = startDriver(chosenDriver() ? nullptr : displayDrivers());
        if (!g_started) {
            log("video: no display driver started (%s); running headless", SDL_GetError());
            g_started = startDriver("offscreen");
        } else if (!chosenDriver()) {
            reportUnopenedDisplay();
        }
    }
    if (!g_started)
        log("video: SDL could not start: %s", SDL_GetError());
    return g_started;
}

bool isStarted()
{
    return g_started;
}

bool isHeadless()
{
    return g_started && g_headless;
}

bool fallBackToEGL()
{
    if (!g_started || g_backend != "x11-glx")
        return false;
    X11Session::unwatch();
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_started = false;
    g_forcedEGL = true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    g_started = startDriver("x11");
    return g_started;
}

const char* backendName()
{
    return g_backend.c_str();
}

void stop()
{
    if (!g_started)
        return;
    X11Session::unwatch();
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    g_started = false;
    g_headless = false;
    g_backend = "none";
}

} // namespace VideoSystem
} // namespace kaze
