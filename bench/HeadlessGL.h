#pragma once

// A headless OpenGL ES 2 context for the rendering benchmarks: an SDL offscreen window of
// 320 x 480 pixels (RGBA8, 24-bit depth, 8-bit stencil) on Mesa, current on this thread, and
// the sprite field both renderer benchmarks draw.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace benchgl {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// Side of every sprite, in pixels.
constexpr float kSpriteSize = 8.0f;

class HeadlessContext
{
public:
    explicit HeadlessContext(int width = kWidth, int height = kHeight)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        _window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (_window == nullptr) {
            std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
            return;
        }
        _context = SDL_GL_CreateContext(_window);
        if (_context == nullptr) {
            std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
            return;
        }
        SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, width, height);
    }

    ~HeadlessContext()
    {
        if (_context)
            SDL_GL_DeleteContext(_context);
        if (_window)
            SDL_DestroyWindow(_window);
        SDL_Quit();
    }

    bool ready() const { return _context != nullptr; }
    void swap() const { SDL_GL_SwapWindow(_window); }

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

// Top-left corners of the sprites: a fixed pseudo-random spread over the window.
inline std::vector<float> spritePositions(int count)
{
    std::vector<float> corners;
    corners.reserve(static_cast<size_t>(count) * 2);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        corners.push_back(next() * (kWidth - kSpriteSize));
        corners.push_back(next() * (kHeight - kSpriteSize));
    }
    return corners;
}

// A 32 x 32 sprite texture: an opaque disc with premultiplied soft edges.
inline std::vector<uint8_t> spriteTexels()
{
    std::vector<uint8_t> texels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            const float d = 16.0f - (dx * dx + dy * dy) / 16.0f;
            const float alpha = d < 0 ? 0 : (d > 1 ? 1 : d);
            uint8_t* t = &texels[static_cast<size_t>(y * 32 + x) * 4];
            t[0] = static_cast<uint8_t>(alpha * 200);
            t[1] = static_cast<uint8_t>(alpha * 120);
            t[2] = static_cast<uint8_t>(alpha * 60);
            t[3] = static_cast<uint8_t>(alpha * 255);
        }
    }
    return texels;
}

inline GLuint makeSpriteTexture()
{
    const std::vector<uint8_t> texels = spriteTexels();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// The one context of the benchmark process, made on first use.
inline HeadlessContext& context()
{
    static HeadlessContext headless;
    return headless;
}

// Marks the benchmark as failed when there is no context; true when there is one.
inline bool requireContext(benchmark::State& state)
{
    if (context().ready())
        return true;
    state.SkipWithError("no GL context");
    return false;
}

// Throughput counters: quads per second and the time per quad ("per_quad").
inline void countQuads(benchmark::State& state, int count)
{
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_quad"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Waits for the frame drawn so far and clears it, outside the timing.
inline void finishUntimed(benchmark::State& state)
{
    state.PauseTiming();
    glFinish();
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    state.ResumeTiming();
}

// Ends a timed frame: presents it and waits for the fill.
inline void finishFrame()
{
    context().swap();
    glFinish();
}

} // namespace benchgl
