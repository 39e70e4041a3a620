#pragma once

#include "math/Size.h"

namespace kaze {

class GLView;

// What the platform layer asks of the Director: the display link runs its frame, a resized
// surface is redrawn at once, closing the window ends it, and the GL view reports a new design
// resolution to it. The Director registers itself when it initialises and unregisters when it
// is destroyed; with none registered these calls have nowhere to go and the platform skips them.
class PlatformDirector
{
public:
    virtual ~PlatformDirector() = default;

    virtual GLView* getOpenGLView() = 0;
    // One pass of the frame loop (purge, nothing while stopped, or one frame).
    virtual void mainLoop() = 0;
    // Draws one frame now.
    virtual void drawScene() = 0;
    // Asks for shutdown; the next mainLoop pass purges.
    virtual void end() = 0;
    // The window size in points becomes `designSize`; statistics labels and GL defaults follow.
    virtual void applyDesignResolution(const Size& designSize) = 0;

    static PlatformDirector* get() { return s_current; }
    static void set(PlatformDirector* director) { s_current = director; }

private:
    static inline PlatformDirector* s_current = nullptr;
};

} // namespace kaze
