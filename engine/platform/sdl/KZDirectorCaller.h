#pragma once

namespace kaze {

class KZDisplayLink;

// The frame driver: owns the display link and, on every tick of it, makes the GL view's context
// current and runs one pass of the Director's main loop. The Director reaches it through the
// application's setAnimationInterval; the GL view's end destroys it.
class KZDirectorCaller
{
public:
    // The shared driver, made on first use: stopped, interval 1.
    static KZDirectorCaller* sharedDirectorCaller();
    // Stops and deletes the shared driver; the next sharedDirectorCaller makes a new one.
    static void destroy();

    // Installs a display link firing every `interval` refreshes (replacing any installed one).
    void startMainLoop();
    // Takes the display link out of the run loop and forgets it.
    void stopMainLoop();
    // interval = seconds x 60 truncated, at least 1; then installs a new link, which also starts
    // a stopped driver.
    void setAnimationInterval(double seconds);
    // One tick.
    void doCaller(KZDisplayLink* sender);

    int interval() const { return _interval; }
    // Does not touch an installed link.
    void setInterval(int interval) { _interval = interval; }
    KZDisplayLink* displayLink() const { return _displayLink; }

private:
    KZDirectorCaller() = default;
    ~KZDirectorCaller();

    KZDisplayLink* _displayLink = nullptr;
    int _interval = 1;
};

} // namespace kaze
