// The Director's frame loop with an empty scene. "own_cost" times one mainLoop pass without a
// GL view (time step, scheduler, visit, render queues, events, pool), so it is the Director's
// own cost per frame; "headless_fps" draws real frames into a headless window and reports frames
// per second, presenting included.
#include "2d/Scene.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/internal/FrameClock.h"
#include "platform/sdl/VideoSystem.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>

using namespace kaze;

namespace {

// Runs one pass per iteration on a clock that moves by exactly one frame each time.
void BM_DirectorOwnCostPerFrame(benchmark::State& state)
{
    ManualFrameClock clock(1000000);
    FrameClock::setCurrent(&clock);
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop(); // the first pass is skipped

    for (auto _ : state) {
        clock.advance(16667);
        director->mainLoop();
    }

    director->end();
    director->mainLoop();
    FrameClock::setCurrent(nullptr);
}
BENCHMARK(BM_DirectorOwnCostPerFrame)->Unit(benchmark::kMicrosecond);

// Real frames of the game's size (640 x 960 pixels) into a headless window on the monotonic
// clock: clear, visit, render, present.
void BM_HeadlessEmptySceneFrames(benchmark::State& state)
{
    VideoSystem::setHeadlessRequested(true);
    Director* director = Director::getInstance();
    GLView* view = GLView::create("bench");
    if (view == nullptr) {
        state.SkipWithError("no headless GL view");
        director->end();
        director->mainLoop();
        return;
    }
    director->setOpenGLView(view);
    director->runWithScene(Scene::create());
    director->mainLoop(); // the first pass is skipped

    // A software rasteriser defers a clear until something reads the buffer, and presenting a
    // headless surface reads nothing: one pixel read back per frame makes each frame real.
    uint8_t pixel[4];
    for (auto _ : state) {
        director->mainLoop();
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    benchmark::DoNotOptimize(pixel);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);

    director->end();
    director->mainLoop();
}
BENCHMARK(BM_HeadlessEmptySceneFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
