#pragma once

#include "math/Size.h"

namespace kaze {

class Event;
class GLView;
class Scheduler;

// What the platform layer (and the sound system on it) asks of the Director: the display link
// runs its frame, a resized surface is redrawn at once, closing the window ends it, the GL view
// reports a new design resolution to it, input reaches its listeners and the sound system's
// threads hand their work back through its scheduler. This is the platform's one way to the
// Director. The Director makes an implementation current when it initialises and takes it away
// when it is destroyed; with none current these calls have nowhere to go and the platform skips
// them.
class PlatformDirector
{
public:
    virtual ~PlatformDirector() = default;

    // The view frames are drawn into and presented through; null while there is none.
    virtual GLView* getOpenGLView() = 0;
    // One pass of the frame loop (purge, nothing while stopped, or one frame).
    virtual void mainLoop() = 0;
    // Draws one frame now.
    virtual void drawScene() = 0;
    // Asks for shutdown; the next mainLoop pass purges.
    virtual void end() = 0;
    // The window size in points becomes `designSize`; statistics labels and GL defaults follow.
    virtual void applyDesignResolution(const Size& designSize) = 0;
    // Delivers an event of the platform (touches, acceleration) to the engine's listeners, in
    // the call.
    virtual void dispatchEvent(Event* event) = 0;
    // The scheduler of the frame loop: functions posted to it from any thread run on the main
    // thread at its next update.
    virtual Scheduler* getScheduler() const = 0;

    // The current implementation, or null. Main thread only.
    static PlatformDirector* current() { return s_current; }
    // Makes `director` the current one (null: none). The implementer stops being current before
    // it goes.
    static void setCurrent(PlatformDirector* director) { s_current = director; }

private:
    static inline PlatformDirector* s_current = nullptr;
};

} // namespace kaze
