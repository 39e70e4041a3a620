#pragma once

#include "base/Types.h"
#include "platform/sdl/KZScreen.h"

#include <cstdint>
#include <vector>

namespace kaze {
// The SDL window behind the context: a test that works with it includes
// "platform/sdl/KZEAGLView.h" itself, so that SDL's headers reach only such tests.
class KZEAGLView;
}

// A current headless OpenGL ES 2 context for a test, made through the engine's own view: an SDL
// offscreen window of width x height pixels (RGBA8, 24-bit depth, 8-bit stencil) whose default
// framebuffer is bound. The context is current from construction until destruction.
class GLTestContext
{
public:
    explicit GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // False when no context could be made (the test should fail on it).
    bool isReady() const { return _view != nullptr; }
    kaze::KZEAGLView* view() const { return _view; }
    int width() const { return _width; }
    int height() const { return _height; }
    void makeCurrent() const;

    // The whole framebuffer as RGBA bytes, top row first.
    std::vector<uint8_t> readPixels() const;
    // One pixel in GL window coordinates (origin bottom-left).
    kaze::Color4B pixelAt(int x, int y) const;

private:
    kaze::KZEAGLView* _view = nullptr;
    int _width;
    int _height;
};

// Pretends to run on another phone screen for one scope.
class ScopedMainScreen
{
public:
    ScopedMainScreen(const kaze::Size& bounds, float scale)
    {
        kaze::KZScreen::setMainScreen(bounds, scale);
    }
    ~ScopedMainScreen() { kaze::KZScreen::setMainScreen(_bounds, _scale); }
    ScopedMainScreen(const ScopedMainScreen&) = delete;
    ScopedMainScreen& operator=(const ScopedMainScreen&) = delete;

private:
    kaze::Size _bounds = kaze::KZScreen::getBounds();
    float _scale = kaze::KZScreen::getScale();
};

// An EAGL view of width x height points on a screen of `scale` (a window of that many times more
// pixels): RGBA8, 24-bit depth, 8-bit stencil, its context current. Autoreleased; null when no
// context could be made.
kaze::KZEAGLView* makeTestEAGLView(float width, float height, float scale);
