// The whole game, headless, started the way the program starts it (the app shell with its
// offline services, the game's application, the root layer's scene without the opening fade),
// on a store with every floor open and full: 200 workers a floor, every item bought, three
// smokers and three sleepers a floor. With --fresh_store it starts on a store never saved, as
// a new game does: the opening story over an empty office.
//
// "ColdStart" is the time from the process's start (no window, no textures, no fonts) to the
// first frame of the office drawn and read back, in phases: the process up to main (to the
// kernel's 10 ms tick), the window and its GL context, the shell, the scene (the first screen's
// sprite sheets decoded and uploaded, its nodes built) and the first drawn frame (with the
// shader programs it is the first to use); then how long until every other sheet is in. It is
// cold only once per process, so it runs one iteration; main_cpu_ms is the main thread's CPU
// time to the first frame, process_cpu_ms that of every thread. "SheetPhases" and "Programs"
// then price the parts on their own: the ten sheets decoded one after another and uploaded,
// and every built-in shader program compiled.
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
#include "2d/SpriteFrameCache.h"
#include "audio/KSSimpleAudioEngine.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "platform/internal/FrameClock.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/PlatformPaths.h"
#include "platform/sdl/VideoSystem.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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

double cpuMilliseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds since the kernel started this process (its start time counts in clock ticks
// since boot); 0 when /proc cannot tell.
double millisecondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // The fields after the name start at the third; the start time is the twenty-second.
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return 0;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Read at the top of main, before anything else runs.
double g_processMs = 0;
bool g_freshStore = false;

// The game's ten sprite sheets.
const char* const kSheets[] = {"facility", "character", "game",      "base",      "facilityLayer",
                               "trouble",  "status",    "subFrame2", "subFrame1", "howTo"};

bool allSheetsIn()
{
    for (const char* sheet : kSheets)
        if (!SpriteFrameCache::getInstance()->isPlistLoaded(std::string(sheet) + ".plist"))
            return false;
    return true;
}

// The game, started once per process.
struct Game
{
    ManualFrameClock clock{1000000};
    std::unique_ptr<AppController> shell;
    std::unique_ptr<AppDelegate> application;
    bool ready = false;
    // Milliseconds of each part of the cold start, and CPU to the first frame.
    double windowMs = 0, shellMs = 0, sceneMs = 0, firstFrameMs = 0, restMs = 0;
    double mainCpuMs = 0, processCpuMs = 0;
    int framesToRest = 0;

    void pass()
    {
        clock.advance(kFrameMicroseconds);
        Director::getInstance()->mainLoop();
    }

    void start()
    {
        if (!g_freshStore)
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

        // The first pass has no time step; the scene is drawn from the second on.
        begin = std::chrono::steady_clock::now();
        pass();
        pass();
        drawnPixel();
        firstFrameMs = millisecondsSince(begin);
        mainCpuMs = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        processCpuMs = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        ready = true;

        begin = std::chrono::steady_clock::now();
        while (!allSheetsIn() && framesToRest < 600) {
            pass();
            ++framesToRest;
        }
        restMs = millisecondsSince(begin);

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

// The started game, or null with the benchmark skipped.
Game* startedGame(benchmark::State& state)
{
    Game& g = game();
    if (g.ready)
        return &g;
    state.SkipWithError("the game did not start headless");
    return nullptr;
}

void ColdStart(benchmark::State& state)
{
    Game* running = startedGame(state);
    if (running == nullptr)
        return;
    Game& g = *running;
    for (auto _ : state) {
    }
    state.counters["process_ms"] = g_processMs;
    state.counters["window_ms"] = g.windowMs;
    state.counters["shell_ms"] = g.shellMs;
    state.counters["scene_ms"] = g.sceneMs;
    state.counters["first_frame_ms"] = g.firstFrameMs;
    state.counters["total_ms"] = g_processMs + g.windowMs + g.shellMs + g.sceneMs + g.firstFrameMs;
    state.counters["main_cpu_ms"] = g.mainCpuMs;
    state.counters["process_cpu_ms"] = g.processCpuMs;
    state.counters["rest_in_ms"] = g.restMs;
    state.counters["rest_in_frames"] = g.framesToRest;
}
BENCHMARK(ColdStart)->Iterations(1);

// The ten sheets decoded one after another on this thread, then uploaded: what the cold start
// did before it decoded them in parallel and uploaded only the first screen's.
void SheetPhases(benchmark::State& state)
{
    if (startedGame(state) == nullptr)
        return;
    double decodeMs = 0, uploadMs = 0;
    for (auto _ : state) {
        std::vector<Image*> images;
        auto begin = std::chrono::steady_clock::now();
        for (const char* sheet : kSheets) {
            auto* image = new Image();
            image->initWithImageFile(FileUtils::getInstance()->fullPathForFilename(std::string(sheet) + ".png"));
            images.push_back(image);
        }
        decodeMs += millisecondsSince(begin);
        begin = std::chrono::steady_clock::now();
        for (Image* image : images) {
            auto* texture = new Texture2D();
            texture->initWithImage(image);
            drawnPixel();
            texture->release();
            image->release();
        }
        uploadMs += millisecondsSince(begin);
    }
    state.counters["decode_ms"] = decodeMs / static_cast<double>(state.iterations());
    state.counters["upload_ms"] = uploadMs / static_cast<double>(state.iterations());
}
BENCHMARK(SheetPhases)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every built-in shader program compiled and linked, as the program cache once did at start.
void Programs(benchmark::State& state)
{
    if (startedGame(state) == nullptr)
        return;
    for (auto _ : state) {
        for (int type = 0; type < static_cast<int>(GLProgramCache::ProgramType::MAX); ++type) {
            auto* program = new GLProgram();
            GLProgramCache::getInstance()->loadDefaultGLProgram(program, type);
            program->release();
        }
    }
}
BENCHMARK(Programs)->Unit(benchmark::kMillisecond)->Iterations(3);

void FrameLogic(benchmark::State& state)
{
    if (startedGame(state) == nullptr)
        return;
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
    Game* running = startedGame(state);
    if (running == nullptr)
        return;
    Game& g = *running;
    for (auto _ : state) {
        g.pass();
        drawnPixel();
    }
}
BENCHMARK(FrameWhole)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    g_processMs = millisecondsSinceProcessStart();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--fresh_store") {
            g_freshStore = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    const gamebench::ScratchHome home;
    if (!home.made())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    started.reset();
    return 0;
}
