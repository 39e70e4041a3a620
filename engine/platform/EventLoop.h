#pragma once

#include <cstdint>

namespace kaze {

// The main thread's loop of this platform, for a program that runs an application. It hands the
// window system's events to the engine: touches (fingers, and the left mouse button as one more)
// to the GL view of their window, minimising and focus changes to the application as going to
// the background and coming back, and a closed window or a quit request (SIGINT and SIGTERM are
// one) as the end of the application. Between events it fires the frame driver the application
// started (Application::run), which draws the Director's frames. Main thread only.
namespace EventLoop {

// The refresh period of the display the frame driver counts in (60 Hz), in microseconds.
constexpr int64_t kRefreshPeriodMicroseconds = 1000000 / 60;

// Runs until the application has ended: its window was closed or the process was asked to
// quit. Ending goes to the background first, then tells the application it will terminate
// (ApplicationProtocol::applicationWillTerminate), then ends the Director; run returns once the
// Director has been purged.
void run();

// Runs `frames` frames as fast as they come, without waiting for the display: each handles the
// pending events, then fires the frame driver once (replays and headless runs).
void stepFrames(int frames);

// The application goes to the background, as when its window is minimised (nothing when it is
// there already).
void enterBackground();
// The application comes back to the foreground (nothing when it is not in the background, or
// is ending).
void enterForeground();
// Whether the application is in the background.
bool isInBackground();

// Ends the application as closing its window does (background, will-terminate, the Director
// ends); run returns after it.
void quit();
// Tells the application it will terminate and posts the will-terminate notification, without
// going to the background first; once for an application, however often it is asked. The caller
// ends the Director after it.
void terminate();

} // namespace EventLoop

} // namespace kaze
