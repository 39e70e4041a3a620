/*
 * Checks Renderer::checkVisibility against a 320 by 480 window set through a scoped engine
 * context. The boxes are placed by 2D transform matrices: inside, straddling edges, fully outside,
 * touching an edge from outside, and moved into or out of view by scaling or mirroring.
 */
#include "base/internal/EngineContext.h"
#include "renderer/Renderer.h"
#include "support/ScopedEngineContext.h"

#include <gtest/gtest.h>

using kaze::Mat4;
using kaze::Size;

namespace {

Mat4 translation(float x, float y)
{
    Mat4 m;
    // Elements 12 and 13 carry the x and y offset; every other element keeps its constructed
    // value.
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

Mat4 scaled(float sx, float sy, float x, float y)
{
    Mat4 m = translation(x, y);
    // Elements 0 and 5 scale x and y, and a negative factor mirrors the box about its origin.
    m.m[0] = sx;
    m.m[5] = sy;
    return m;
}

} // namespace

TEST(RendererVisibility, BoxesAgainstA320By480Window)
{
    ScopedEngineContext engine;
    engine.winSize = Size(320.0f, 480.0f);
    kaze::Renderer renderer;

    // Worked spans for the 50-wide box: scaled(4, 1, -100, 100) covers x from -100 to 100, partly
    // in view. scaled(-1, 1, 40, 100) covers -10 to 40. scaled(-1, 1, -1, 100) covers -51 to -1,
    // wholly left of the window.
    struct Case
    {
        const char* name;
        Mat4 transform;
        Size size;
        bool visible;
    } cases[] = {
        {"inside", translation(100, 100), Size(50, 50), true},
        {"straddles the right edge", translation(300, 100), Size(50, 50), true},
        {"straddles the bottom-left corner", translation(-25, -25), Size(50, 50), true},
        {"beyond the right edge", translation(321, 100), Size(50, 50), false},
        {"beyond the top edge", translation(100, 481), Size(50, 50), false},
        {"beyond the left edge by more than its width", translation(-51, 100), Size(50, 50), false},
        // The box's left edge touches the window's right edge: the test is strict.
        {"touching the right edge from outside", translation(320, 100), Size(50, 50), false},
        {"scaled up into view from outside", scaled(4, 1, -100, 100), Size(50, 50), true},
        {"mirrored back into view", scaled(-1, 1, 40, 100), Size(50, 50), true},
        {"mirrored out of view", scaled(-1, 1, -1, 100), Size(50, 50), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderer.checkVisibility(c.transform, c.size), c.visible) << c.name;
}
