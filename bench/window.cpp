// Cost of putting a frame on the screen. "present" swaps an already drawn 640 x 960 frame (the
// default phone screen), "clear_and_present" clears colour, depth and stencil, swaps and waits for
// the frame to be done (its frames/s is the ceiling of an empty scene), "read_back" reads the frame into memory as a
// screenshot does. The label names the video backend: run headless (the default without a
// display), under X with GLX (DISPLAY set), and under X with EGL (SDL_VIDEO_X11_FORCE_EGL=1).
#include "base/AutoreleasePool.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/Screenshot.h"
#include "platform/sdl/VideoSystem.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <string>

using namespace kaze;

namespace {

// One window for the whole run, made on first use.
KZEAGLView* view()
{
    static KZEAGLView* shared = [] {
        KZEAGLView* made = KZEAGLView::viewWithFrame(Rect(0, 0, 320, 480), kEAGLColorFormatRGBA8,
                                                     GL_DEPTH24_STENCIL8_OES);
        if (made != nullptr) {
            made->retain();
            // Presenting is timed, not the wait for the vertical blank.
            SDL_GL_SetSwapInterval(0);
        }
        return made;
    }();
    return shared;
}

bool prepare(benchmark::State& state)
{
    if (view() == nullptr) {
        state.SkipWithError("no GL context");
        return false;
    }
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state.SetLabel(std::string(VideoSystem::backendName()) + " " +
                   std::to_string(view()->getWidth()) + "x" +
                   std::to_string(view()->getHeight()) + " " + renderer);
    glViewport(0, 0, view()->getWidth(), view()->getHeight());
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    return true;
}

void BM_Present(benchmark::State& state)
{
    if (!prepare(state))
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (auto _ : state)
        view()->swapBuffers();
    glFinish();
}
BENCHMARK(BM_Present)->Name("present")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ClearAndPresent(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        view()->swapBuffers();
        // Finished before the next frame starts, as a displayed frame is: the software
        // rasteriser would otherwise fold clears of an offscreen surface that nobody reads.
        glFinish();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndPresent)
    ->Name("clear_and_present")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_ReadBack(benchmark::State& state)
{
    if (!prepare(state))
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (auto _ : state) {
        std::vector<uint8_t> pixels = readFramebufferPixels(view()->getWidth(), view()->getHeight());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ReadBack)->Name("read_back")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
