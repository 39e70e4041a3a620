#pragma once

namespace kaze {

// SDL's video subsystem, started once for the process and shared by every window.
//
// With a display it runs on the desktop's driver; under X11 an ES context comes through GLX
// first (presenting costs far less there than through X11's EGL) and through EGL when GLX cannot
// make one. Without a display, or when asked (KAZE_HEADLESS=1 in the environment, or
// setHeadlessRequested before the first window), it runs on SDL's offscreen driver: a real ES
// context on Mesa's software rasteriser with pbuffer surfaces, drawn exactly as on screen and
// readable with glReadPixels.
namespace VideoSystem {

// Asks for a display-less run. Takes effect when the subsystem starts next.
void setHeadlessRequested(bool headless);

// Whether the next start would run headless: asked for, or no display to open a window on
// (DISPLAY and WAYLAND_DISPLAY unset, and no SDL_VIDEODRIVER chosen).
bool wantsHeadless();

// Starts the subsystem when it is not running; false when no driver at all would start.
bool start();
bool isStarted();
bool isHeadless();

// Restarts the subsystem with X11 forced onto EGL. Only the first window calls it, after GLX
// gave no ES context, so no window of the old driver is still open. False when already on EGL
// or not on X11.
bool fallBackToEGL();

// "x11-glx", "x11-egl", "offscreen", "wayland"... ("none" before start).
const char* backendName();

// Stops the subsystem (and SDL with it once nothing else uses it).
void stop();

} // namespace VideoSystem

} // namespace kaze
