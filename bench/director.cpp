// The Director's frame loop with an empty scene. "own_cost" times one mainLoop pass without a
// GL view (time step, scheduler, visit, render queues, events, pool), so it is the Director's
// own cost per frame; "headless_fps" draws real frames into a headless window and reports frames
// per second, presenting included. "StatsLabels" prices the statistics labels, statistics off, in
// the set-up a game makes: first_view_ms is the process's first setOpenGLView (GL capabilities,
// GL defaults and the labels, their texture and program the process's first), set_up_ms the
// design resolution and a content scale factor of 2 after it (the labels made twice more), and
// each iteration one more content-scale change. Run each case alone for a cold first view
// (--benchmark_filter=StatsLabels/0$): in /1 the two built-in programs the labels' texture and
// atlas use are compiled before the view is set, as the game's first texture and sprite compile
// them anyway, so its first_view_ms leaves them out.
#include "2d/Scene.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/internal/FrameClock.h"
#include "platform/sdl/VideoSystem.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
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

void BM_StatsLabels(benchmark::State& state)
{
    VideoSystem::setHeadlessRequested(true);
    Director* director = Director::getInstance();
    director->setDisplayStats(false);
    GLView* view = GLView::create("bench");
    if (view == nullptr) {
        state.SkipWithError("no headless GL view");
        director->end();
        director->mainLoop();
        return;
    }
    if (state.range(0) == 1) {
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }
    auto begin = std::chrono::steady_clock::now();
    director->setOpenGLView(view);
    const double firstViewMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    begin = std::chrono::steady_clock::now();
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::EXACT_FIT);
    director->setContentScaleFactor(2);
    const double setUpMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

    float factor = 2;
    for (auto _ : state) {
        factor = factor == 1 ? 2 : 1;
        director->setContentScaleFactor(factor);
    }
    state.counters["first_view_ms"] = firstViewMs;
    state.counters["set_up_ms"] = setUpMs;
    state.counters["labels_made"] = director->getFPSLabel() != nullptr ? 1 : 0;

    director->end();
    director->mainLoop();
}
BENCHMARK(BM_StatsLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
