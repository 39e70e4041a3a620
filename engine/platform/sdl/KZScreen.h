#pragma once

#include "math/Size.h"

namespace kaze {

// The phone screen the engine pretends to run on: its size in points and its scale (pixels per
// point). A window opens at points x scale pixels. The default is a 320 x 480 point screen at
// scale 2, so the picture is 640 x 960 pixels as on the retina phones the game was made for.
class KZScreen
{
public:
    static Size getBounds() { return s_bounds; }
    static float getScale() { return s_scale; }
    // Chooses the screen before views are made (tests, recordings, the main program).
    static void setMainScreen(const Size& bounds, float scale)
    {
        s_bounds = bounds;
        s_scale = scale;
    }

private:
    static inline Size s_bounds{320.0f, 480.0f};
    static inline float s_scale = 2.0f;
};

} // namespace kaze
