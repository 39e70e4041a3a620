// The program's entry: it opens the game's window (headless when there is no display), starts
// the app shell with its offline stand-ins and the game's application, and runs frames until
// the window is closed, or a given number of frame steps.
//
//   zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]
//
// --frames N runs N frame steps as fast as they come; --step makes each step S seconds and
// the wall clock the game's own, so a run is the same every time; --input plays a script of
// touches and lifecycle events; --screenshot writes the frame of the last step as a PNG. A
// closed window, SIGINT and SIGTERM (which SDL turns into a quit request) save the game before
// the program ends; a run of N steps stopped that way says so and exits with 1. Command-line
// mistakes exit with 2.
#include "kaze.h"
#include "model/GameClock.h"
#include "model/GameStatus.h"
#include "platform/Application.h"
#include "platform/internal/FrameClock.h"
#include "platform/GLView.h"
#include "platform/PlatformPaths.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZEventPump.h"
#include "platform/sdl/KZRunLoop.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/VideoSystem.h"
#include "audio/SimpleAudioEngine.h"
#include "screens/BaseLayer.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/InputScript.h"
#include "shell/ShellOptions.h"
#include "shell/ShellSettings.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using zentri::ScriptAction;
using zentri::ShellOptions;

// Scripts are text made by hand: a few megabytes is already a very long game.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
// Where the game's own wall clock starts for a store that was never saved (2025-01-01 UTC).
constexpr std::time_t kFirstScriptedTime = 1735689600;
// The one finger of a script.
constexpr intptr_t kScriptTouchId = 1;

// The game's one scene, the root layer's, fading in from black over two seconds.
Scene* makeFirstScene()
{
    return TransitionFade::create(2.0f, BaseLayer::createScene(), Color3B::BLACK);
}

// Once a second of real time: the frame rate in the window title, or in the log without a
// window.
class FrameRate
{
public:
    void count(GLView* view)
    {
        ++_frames;
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - _since).count();
        if (elapsed < 1.0)
            return;
        char text[64];
        std::snprintf(text, sizeof(text), "Zentri - %.1f fps", _frames / elapsed);
        if (VideoSystem::isHeadless() || view == nullptr)
            kaze::log("%s", text);
        else
            SDL_SetWindowTitle(view->getEAGLView()->getWindow(), text);
        _frames = 0;
        _since = now;
    }

private:
    int _frames = 0;
    std::chrono::steady_clock::time_point _since = std::chrono::steady_clock::now();
};

// Calls a function once the frame it was drawn in has been rendered: its command comes after
// everything the running scene queued. It is a node rather than a listener of the Director's
// after-draw event because a scene transition switches event delivery off while it runs.
class FrameCapture : public Node
{
public:
    static FrameCapture* create(std::function<void()> onRendered)
    {
        auto* node = new FrameCapture();
        node->_command.func = std::move(onRendered);
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
};

// A run of a given number of frame steps on clocks of its own, with the script's actions
// played before the frames they are set at.
class SteppedRun
{
public:
    SteppedRun(const ShellOptions& options, std::vector<ScriptAction> script, ManualGameClock* wallClock)
        : _options(options)
        , _script(std::move(script))
        , _wallClock(wallClock)
    {
    }

    // Runs the steps; the number of steps that ran (fewer when the program was told to stop).
    int run()
    {
        const int64_t stepMicroseconds = _options.step > 0.0 ? std::llround(_options.step * 1e6)
                                                             : KZDisplayLink::kRefreshPeriodMicroseconds;
        ManualFrameClock clock;
        FrameClock::setCurrent(&clock);
        KZRunLoop* loop = KZRunLoop::currentRunLoop();
        // Drawn over everything else the frame holds, on the notification node.
        FrameCapture* capture = FrameCapture::create([this] { afterDraw(); });
        capture->setGlobalZOrder(std::numeric_limits<float>::max());
        Director::getInstance()->getNotificationNode()->addChild(capture);
        // The first pass after the start only starts the frame clock (its step is 0).
        loop->stepFrames(1);
        size_t next = 0;
        const std::time_t wallStart = _wallClock != nullptr ? _wallClock->now() : 0;
        std::time_t away = 0;
        int64_t elapsed = 0;
        for (_step = 0; _step < _options.frames; ++_step) {
            if (Director::getInstanceIfExists() == nullptr)
                break;
            for (; next < _script.size() && _script[next].frame == _step; ++next) {
                if (_script[next].kind == ScriptAction::Kind::Away)
                    away += _script[next].seconds;
                else
                    play(_script[next]);
            }
            clock.advance(stepMicroseconds);
            elapsed += stepMicroseconds;
            if (_wallClock != nullptr)
                _wallClock->set(wallStart + away + static_cast<std::time_t>(elapsed / 1000000));
            loop->stepFrames(1);
        }
        const int ran = _step;
        if (Director* director = Director::getInstanceIfExists()) {
            KZEventPump::terminate();
            director->end();
            loop->stepFrames(1);
        }
        FrameClock::setCurrent(nullptr);
        return ran;
    }

    bool screenshotWritten() const { return _screenshotWritten; }
    bool screenshotFailed() const { return _screenshotFailed; }

private:
    // A touch at a point in design points, handed to the GL view as the window's pixels.
    static void touch(ScriptAction::Kind kind, float x, float y)
    {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (view == nullptr)
            return;
        const Rect& viewport = view->getViewPortRect();
        const Size& design = view->getDesignResolutionSize();
        intptr_t ids[] = {kScriptTouchId};
        float xs[] = {x * view->getScaleX() + viewport.origin.x};
        float ys[] = {(design.height - y) * view->getScaleY() + viewport.origin.y};
        if (kind == ScriptAction::Kind::Down)
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (kind == ScriptAction::Kind::Move)
            view->handleTouchesMove(1, ids, xs, ys);
        else
            view->handleTouchesEnd(1, ids, xs, ys);
    }

    static void play(const ScriptAction& action)
    {
        switch (action.kind) {
        case ScriptAction::Kind::Down:
        case ScriptAction::Kind::Move:
        case ScriptAction::Kind::Up:
            touch(action.kind, action.x, action.y);
            break;
        case ScriptAction::Kind::Background:
            KZEventPump::enterBackground();
            break;
        case ScriptAction::Kind::Foreground:
            KZEventPump::enterForeground();
            break;
        case ScriptAction::Kind::Away:
            break;
        }
    }

    // Read before the swap, which may discard the back buffer.
    void afterDraw()
    {
        if (_options.screenshot.empty() || _step != _options.frames - 1)
            return;
        const Size size = Director::getInstance()->getOpenGLView()->getFrameSize();
        if (saveFramebufferToPNG(_options.screenshot, static_cast<int>(size.width), static_cast<int>(size.height))) {
            _screenshotWritten = true;
        } else {
            kaze::log("could not write %s", _options.screenshot.c_str());
            _screenshotFailed = true;
        }
    }

    const ShellOptions& _options;
    std::vector<ScriptAction> _script;
    ManualGameClock* _wallClock;
    int _step = 0;
    bool _screenshotWritten = false;
    bool _screenshotFailed = false;
};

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
        if (!zentri::parseInputScript(text, &script, &error))
            return usageError(options.input + ": " + error, false);
        for (const ScriptAction& action : script)
            if (action.kind == ScriptAction::Kind::Away && options.step <= 0.0)
                return usageError(options.input + ": 'away' moves the game's own wall clock, which needs --step",
                                  false);
    }
    if (!options.data.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.data, made);
        if (made || !std::filesystem::is_directory(options.data))
            return usageError("cannot use the data folder " + options.data + ": "
                                  + (made ? made.message() : std::string("not a folder")),
                              false);
        PlatformPaths::setDocumentsDirectory(options.data);
    }
    if (options.headless)
        VideoSystem::setHeadlessRequested(true);

    // A stepped run keeps its own wall clock, from the store's last save on: the same script
    // on the same store then gives the same game.
    std::unique_ptr<ManualGameClock> wallClock;
    if (options.step > 0.0) {
        GameStatus stored;
        stored.load();
        wallClock = std::make_unique<ManualGameClock>(stored.getSaveTime() > 0 ? stored.getSaveTime()
                                                                                : kFirstScriptedTime);
        GameClock::setCurrent(wallClock.get());
    }

    const std::string dataFolder = PlatformPaths::getDocumentsDirectory();
    AppController shell(zentri::loadShellSettings(dataFolder), dataFolder);
    AppController::setCurrent(&shell);

    Director* director = Director::getInstance();
    GLView* view = GLView::create("Zentri");
    if (view == nullptr) {
        kaze::log("no OpenGL ES 2 window could be made");
        director->end();
        director->mainLoop();
        return 1;
    }
    director->setOpenGLView(view);
    shell.launch();
    director->setNotificationNode(shell.overlay());

    AppDelegate application(shell, *GameStatus::getInstance(), makeFirstScene);
    FrameRate rate;
    director->getScheduler()->schedulePerFrame([&rate, view](float) { rate.count(view); }, &rate, 0, false);

    application.run();

    int status = 0;
    if (options.frames > 0) {
        SteppedRun run(options, std::move(script), wallClock.get());
        const int ran = run.run();
        if (ran < options.frames) {
            std::fprintf(stderr, "zentri: interrupted after %d of %d frames%s\n", ran, options.frames,
                         options.screenshot.empty() ? "" : "; no screenshot written");
            status = 1;
        } else if (run.screenshotFailed()) {
            status = 1;
        } else if (!options.screenshot.empty() && !run.screenshotWritten()) {
            std::fprintf(stderr, "zentri: the game was in the background at the last frame step; no screenshot written\n");
            status = 1;
        }
    } else {
        KZRunLoop::currentRunLoop()->run();
    }
    AppController::setCurrent(nullptr);
    GameClock::setCurrent(nullptr);
    kaze::SimpleAudioEngine::end();
    return status;
}
