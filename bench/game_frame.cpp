// The whole game, headless, started the way the program starts it (the app shell with its
// offline services, the game's application, the root layer's scene without the opening fade),
// on a store with every floor open and full: 200 workers a floor, every item bought, three
// smokers and three sleepers a floor.
//
// "ColdStart" is the time from nothing (no window, no textures, no fonts) to the first frame of
// the office drawn and read back; it is cold only once per process, so it runs one iteration.
// "FrameLogic" is the game's own work of one frame of 1/60 s (the Scheduler's update: the
// per-frame driver, the actions, the scroll views); "FrameWhole" is one whole pass of the
// Director's loop (that work, the scene's visit, the render queues, the GL calls) with one pixel
// read back so that the software rasteriser really draws the frame.
#include "GameBench.h"
#include "model/GameStatus.h"
#include "screens/BaseLayer.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/ShellSettings.h"

#include "2d/Scene.h"
#include "audio/KSSimpleAudioEngine.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "platform/internal/FrameClock.h"
#include "platform/GLView.h"
#include "platform/PlatformPaths.h"
#include "platform/sdl/VideoSystem.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

using namespace kaze;

namespace {

constexpr int64_t kFrameMicroseconds = 16667;

void drawnPixel()
{
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel[0]);
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The game, started once per process.
struct Game
{
    ManualFrameClock clock{1000000};
    std::unique_ptr<AppController> shell;
    std::unique_ptr<AppDelegate> application;
    bool ready = false;
    // Milliseconds of each part of the cold start.
    double windowMs = 0, shellMs = 0, sceneMs = 0, firstFrameMs = 0;

    void pass()
    {
        clock.advance(kFrameMicroseconds);
        Director::getInstance()->mainLoop();
    }

    void start()
    {
        gamebench::storeFullOffice();
        FrameClock::setCurrent(&clock);
        VideoSystem::setHeadlessRequested(true);

        auto begin = std::chrono::steady_clock::now();
        const std::string dataFolder = PlatformPaths::getDocumentsDirectory();
        shell = std::make_unique<AppController>(zentri::loadShellSettings(dataFolder), dataFolder);
        Director* director = Director::getInstance();
        GLView* view = GLView::create("Zentri");
        if (view == nullptr)
            return;
        director->setOpenGLView(view);
        windowMs = millisecondsSince(begin);

        begin = std::chrono::steady_clock::now();
        shell->launch();
        director->setNotificationNode(shell->overlay());
        shellMs = millisecondsSince(begin);

        begin = std::chrono::steady_clock::now();
        application = std::make_unique<AppDelegate>(*shell, *GameStatus::getInstance(), BaseLayer::createScene);
        if (!application->applicationDidFinishLaunching())
            return;
        sceneMs = millisecondsSince(begin);

        // The first pass has no time step; the scene is drawn from it on.
        begin = std::chrono::steady_clock::now();
        pass();
        drawnPixel();
        firstFrameMs = millisecondsSince(begin);
        ready = true;

        // A few seconds of play, so that every figure walks and the smoking room is full.
        for (int frame = 0; frame < 180; ++frame)
            pass();
    }

    // The Director purged and the shell and the sound let go, before the process ends.
    ~Game()
    {
        if (Director* director = Director::getInstanceIfExists()) {
            director->end();
            director->mainLoop();
        }
        application.reset();
        shell.reset();
        kaze::SimpleAudioEngine::end();
        FrameClock::setCurrent(nullptr);
    }
};

std::unique_ptr<Game> started;

Game& game()
{
    if (!started) {
        started = std::make_unique<Game>();
        started->start();
    }
    return *started;
}

void ColdStart(benchmark::State& state)
{
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    for (auto _ : state) {
    }
    state.counters["window_ms"] = g.windowMs;
    state.counters["shell_ms"] = g.shellMs;
    state.counters["scene_ms"] = g.sceneMs;
    state.counters["first_frame_ms"] = g.firstFrameMs;
    state.counters["total_ms"] = g.windowMs + g.shellMs + g.sceneMs + g.firstFrameMs;
}
BENCHMARK(ColdStart)->Iterations(1);

void FrameLogic(benchmark::State& state)
{
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    for (auto _ : state)
        scheduler->update(static_cast<float>(kFrameMicroseconds) / 1e6f);
    // What the office held: every floor open, and the workers of one.
    state.counters["open_floors"] = GameStatus::getInstance()->getOpenFacilityCount();
    state.counters["workers_1F"] = GameStatus::getInstance()->getFacilityLevel(1);
}
BENCHMARK(FrameLogic)->Unit(benchmark::kMicrosecond);

void FrameWhole(benchmark::State& state)
{
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    for (auto _ : state) {
        g.pass();
        drawnPixel();
    }
}
BENCHMARK(FrameWhole)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const gamebench::ScratchHome home;
    if (!home.made())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    started.reset();
    return 0;
}
