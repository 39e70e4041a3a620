// The program's entry: it opens the game's window (headless when there is no display), starts
// the app shell with its offline stand-ins and the game's application, and runs frames until
// the window is closed, or a given number of frame steps.
//
//   zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]
//
// --frames N runs N frame steps as fast as they come; --step makes each step S seconds and
// the wall clock the game's own, so a run is the same every time; --input plays a script of
// touches and lifecycle events; --screenshot writes the frame of the last step as a PNG (the
// engine's scripted run does all three). A closed window, SIGINT and SIGTERM end the
// application, which saves the game; a run of N steps stopped that way says so and exits with
// 1, and so does a run whose game could not be saved at the end. Command-line mistakes, and a
// data folder (--data's or the default one) that cannot be made or written in, exit with 2
// before anything runs.
#include "kaze.h"
#include "model/GameClock.h"
#include "model/GameStatus.h"
#include "screens/BaseLayer.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/ShellOptions.h"
#include "shell/ShellSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using zentri::ShellOptions;

// Scripts are text made by hand: a few megabytes is already a very long game.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
// Where the game's own wall clock starts for a store that was never saved (2025-01-01 UTC).
constexpr std::time_t kFirstScriptedTime = 1735689600;

// The game's one scene, the root layer's, fading in from black over two seconds.
Scene* makeFirstScene(GameShell& shell)
{
    return TransitionFade::create(2.0f, BaseLayer::createScene(shell), Color3B::BLACK);
}

// Once a second of real time: the frame rate in the window title, or in the log without a
// window. It counts from the first frame on: the start-up before it is no frame time.
class FrameRate
{
public:
    void count(GLView* view)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!_started) {
            _started = true;
            _since = now;
            return;
        }
        ++_frames;
        const double elapsed = std::chrono::duration<double>(now - _since).count();
        if (elapsed < 1.0)
            return;
        char text[64];
        std::snprintf(text, sizeof(text), "Zentri - %.1f fps", _frames / elapsed);
        if (GLView::isHeadless())
            kaze::log("%s", text);
        else
            view->setWindowTitle(text);
        _frames = 0;
        _since = now;
    }

private:
    bool _started = false;
    int _frames = 0;
    std::chrono::steady_clock::time_point _since;
};

// Why a run draws with no window: asked to, or nowhere to open one.
const char* headlessReason(const ShellOptions& options)
{
    if (options.headless)
        return "asked to draw without a window (--headless)";
    const char* variable = std::getenv("KAZE_HEADLESS");
    if (variable != nullptr && variable[0] != '\0' && std::strcmp(variable, "0") != 0)
        return "asked to draw without a window (KAZE_HEADLESS)";
    return "no display to open a window on";
}

// Mistakes found before anything runs: reported with exit status 2.
int usageError(const std::string& message, bool withUsage)
{
    std::fprintf(stderr, "zentri: %s\n%s", message.c_str(), withUsage ? zentri::kShellUsage : "");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    ShellOptions options;
    std::string error;
    if (!zentri::parseShellOptions(argc, argv, &options, &error))
        return usageError(error, true);
    if (options.help) {
        std::fputs(zentri::kShellHelp, stdout);
        return 0;
    }
    // Found out now rather than after all the frames have been drawn.
    if (!options.screenshot.empty()) {
        const std::string reason = zentri::whyNotWritable(options.screenshot);
        if (!reason.empty())
            return usageError("cannot write the screenshot " + options.screenshot + ": " + reason, false);
    }
    std::vector<ScriptAction> script;
    if (!options.input.empty()) {
        std::string text;
        if (!zentri::readSmallFile(options.input, kMaxScriptBytes, &text, &error))
            return usageError("cannot read the input script: " + error, false);
        if (!parseInputScript(text, &script, &error))
            return usageError(options.input + ": " + error, false);
        for (const ScriptAction& action : script)
            if (action.kind == ScriptAction::Kind::Away && options.step <= 0.0)
                return usageError(options.input + ": 'away' moves the game's own wall clock, which needs --step",
                                  false);
    }
    // The game's folder is named after the game, not after whatever its executable was renamed
    // or copied to: a player's saves stay where they are.
    PlatformPaths::setApplicationName("zentri");
    // The data folder, given or the default one, must be able to hold the saved game before
    // anything is played in it.
    if (!options.data.empty())
        PlatformPaths::setDocumentsDirectory(options.data);
    {
        const std::string folder = options.data.empty() ? PlatformPaths::getDocumentsDirectory() : options.data;
        const std::string reason = zentri::whyNotUsableDataFolder(folder);
        // The default folder was no choice of the player's: say how to make one.
        if (!reason.empty())
            return usageError("cannot use the data folder " + folder + ": " + reason
                                  + (options.data.empty() ? "; choose another with --data DIR" : ""),
                              false);
    }
    if (options.headless)
        GLView::setHeadless(true);

    // A stepped run keeps its own wall clock, from the store's last save on: the same script
    // on the same store then gives the same game.
    std::unique_ptr<ManualGameClock> wallClock;
    if (options.step > 0.0) {
        // The save time alone: the game's own load, which says what it finds amiss, comes later.
        const std::time_t saved = GameStatus::storedSaveTime();
        wallClock = std::make_unique<ManualGameClock>(saved > 0 ? saved : kFirstScriptedTime);
        GameClock::setCurrent(wallClock.get());
    }

    const std::string dataFolder = PlatformPaths::getDocumentsDirectory();
    AppController shell(zentri::loadShellSettings(dataFolder), dataFolder);

    Director* director = Director::getInstance();
    GLView* view = GLView::create("Zentri");
    if (view == nullptr) {
        kaze::log("no OpenGL ES 2 window could be made");
        director->end();
        director->mainLoop();
        return 1;
    }
    director->setOpenGLView(view);
    // A run without a window and without an end shows nothing but its frame rate: it says once
    // why, and how it ends.
    if (options.frames <= 0 && GLView::isHeadless())
        std::fprintf(stderr,
                     "zentri: %s: drawing headless, the frame rate logged once a second; stop it with Ctrl-C, "
                     "or run a number of frames with --frames N\n",
                     headlessReason(options));
    shell.launch();
    director->setNotificationNode(shell.overlay());

    AppDelegate application(shell, *GameStatus::getInstance(), makeFirstScene);
    FrameRate rate;
    director->getScheduler()->schedulePerFrame([&rate, view](float) { rate.count(view); }, &rate, 0, false);

    // What the game cannot start without (its art, its font) stops it here, named.
    try {
        application.run();
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "zentri: cannot start: %s\n", failure.what());
        director->end();
        director->mainLoop();
        GameClock::setCurrent(nullptr);
        // The sound system is ended before the program is, on every way out: left to the sound
        // library's own exit-time teardown, a device still open aborted the process now and then.
        kaze::SimpleAudioEngine::end();
        return 1;
    }

    // A sheet put in after the first frame can still turn out damaged; the game stops there,
    // named, without saving over the last save a whole frame could not follow.
    int status = 0;
    try {
        if (options.frames > 0) {
            ScriptedRun::Options run;
            run.frames = options.frames;
            run.step = options.step;
            run.script = std::move(script);
            run.screenshot = options.screenshot;
            if (wallClock)
                run.wallClock = [clock = wallClock.get(), start = wallClock->now()](int64_t seconds) {
                    clock->set(start + static_cast<std::time_t>(seconds));
                };
            const ScriptedRun::Result result = ScriptedRun::run(run);
            if (result.framesRun < options.frames) {
                std::fprintf(stderr, "zentri: interrupted after %d of %d frames%s\n", result.framesRun, options.frames,
                             options.screenshot.empty() ? "" : "; no screenshot written");
                status = 1;
            } else if (result.screenshot == ScriptedRun::Screenshot::NOT_WRITTEN) {
                status = 1;
            } else if (result.screenshot == ScriptedRun::Screenshot::NOT_DRAWN) {
                std::fprintf(stderr, "zentri: the game was in the background at the last frame step; no screenshot written\n");
                status = 1;
            }
        } else {
            EventLoop::run();
        }
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "zentri: cannot go on: %s\n", failure.what());
        GameClock::setCurrent(nullptr);
        kaze::SimpleAudioEngine::end();
        return 1;
    }
    if (application.lostTheLastSave()) {
        std::fprintf(stderr,
                     "zentri: the game could not be saved at the end: the progress since its last save is lost\n");
        status = 1;
    }
    GameClock::setCurrent(nullptr);
    kaze::SimpleAudioEngine::end();
    return status;
}
