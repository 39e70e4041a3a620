#pragma once

namespace kaze {

// The X server behind SDL's x11 driver, watched for the two ways it ends a program: the
// connection breaks (the server went away, or the client was killed), or the server answers a
// request with an error (a window destroyed from outside, with no window manager to ask). Either
// way the process ends with status 1, as Xlib's own handlers end it; the application is first
// told it will terminate (ApplicationProtocol::applicationWillTerminate), so it can save, and the
// exit handlers are skipped. Main thread only.
namespace X11Session {

// Installs Xlib's handlers, keeping the ones they replace (SDL's own among them) for unwatch.
// VideoSystem calls it once SDL's x11 driver has started.
void watch();
// Puts the replaced handlers back; before SDL's x11 driver stops.
void unwatch();

// True once the display has failed: nothing may talk to it any more.
bool isLost();

} // namespace X11Session

} // namespace kaze
