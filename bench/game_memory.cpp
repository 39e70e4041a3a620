// The whole game, headless, run the way the program runs it (the app shell with its offline
// services, the game's application, the fade into the root layer's scene), for 10,000 frame
// steps of 1/60 s on a full office, playing a script that loops: taps on the building, a scroll
// of the office, the shop, the smoking room and the status screen, each left again. It prints
// the process's resident memory every 1,000 frames: a game that keeps nothing of the frames it
// has drawn stays flat from the first thousand on.
//
//   bench_game_memory [frames]        (default 10000, a multiple of 1000)
#include "GameBench.h"
#include "model/GameStatus.h"
#include "screens/BaseLayer.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/ShellSettings.h"

#include "2d/Transition.h"
#include "audio/KSSimpleAudioEngine.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "director/ScriptedRun.h"
#include "platform/GLView.h"
#include "platform/InputScript.h"
#include "platform/PlatformPaths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// Frames of one round of the script; the fade-in takes the first two seconds, when taps are
// not taken.
constexpr int kRoundFrames = 300;
constexpr int kFirstRoundFrame = 150;

// One round of play, from its first frame on, in the program's --input format (design points,
// origin bottom left).
std::string round(int start)
{
    std::string text;
    auto at = [&text, start](int frame, const char* action) {
        text += std::to_string(start + frame) + " " + action + "\n";
    };
    for (int i = 0; i < 5; ++i)
        at(4 * i, "tap 160 214"); // the building earns a little
    at(30, "drag 160 300 160 150 10"); // the office scrolls
    at(60, "tap 120 80"); // the shop
    at(110, "tap 160 25"); // back
    at(150, "tap 200 80"); // the smoking room
    at(200, "tap 160 25");
    at(230, "tap 280 80"); // the status screen
    at(270, "tap 160 25");
    return text;
}

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (frames < 1000 || frames % 1000 != 0) {
        std::fprintf(stderr, "usage: bench_game_memory [frames, a multiple of 1000]\n");
        return 2;
    }
    const gamebench::ScratchHome home;
    if (!home.made())
        return 1;
    gamebench::storeFullOffice();

    GLView::setHeadless(true);
    const std::string dataFolder = PlatformPaths::getDocumentsDirectory();
    AppController shell(zentri::loadShellSettings(dataFolder), dataFolder);
    Director* director = Director::getInstance();
    GLView* view = GLView::create("Zentri");
    if (view == nullptr) {
        std::fprintf(stderr, "bench_game_memory: no headless GL view\n");
        return 1;
    }
    director->setOpenGLView(view);
    shell.launch();
    director->setNotificationNode(shell.overlay());
    AppDelegate application(shell, *GameStatus::getInstance(), [](GameShell& game) -> Scene* {
        return TransitionFade::create(2.0f, BaseLayer::createScene(game), Color3B::BLACK);
    });

    // Every thousandth frame, the resident memory.
    int drawn = 0;
    std::vector<long> resident;
    director->getScheduler()->schedulePerFrame(
        [&](float) {
            if (++drawn % 1000 == 0)
                resident.push_back(residentKilobytes());
        },
        &drawn, 0, false);
    application.run();

    std::string script;
    for (int start = kFirstRoundFrame; start + kRoundFrames <= frames; start += kRoundFrames)
        script += round(start);
    ScriptedRun::Options run;
    run.frames = frames;
    std::string error;
    if (!parseInputScript(script, &run.script, &error)) {
        std::fprintf(stderr, "bench_game_memory: %s\n", error.c_str());
        return 1;
    }
    const ScriptedRun::Result result = ScriptedRun::run(run);
    SimpleAudioEngine::end();
    if (result.framesRun < frames || resident.size() < static_cast<size_t>(frames / 1000)) {
        std::fprintf(stderr, "bench_game_memory: the game stopped after %d frames\n", result.framesRun);
        return 1;
    }

    std::printf("%8s %12s\n", "frames", "resident MB");
    for (size_t i = 0; i < resident.size(); ++i)
        std::printf("%8zu %12.1f\n", (i + 1) * 1000, static_cast<double>(resident[i]) / 1024.0);
    std::printf("growth from 1000 to %d frames: %.1f MB\n", frames,
                static_cast<double>(resident.back() - resident.front()) / 1024.0);
    return 0;
}
