// The main program. Until the game lands it opens the game's window (headless when there is no
// display) with the Director ticking, shows the frame rate, clears to a colour that changes on
// every tap, plays a short generated click on every tap and exits cleanly when the window is
// closed.
//
//   zentri [--headless] [--frames N] [--screenshot out.png]
//
// --frames N draws N frames as fast as they come, on a clock that moves exactly one frame each
// time, then ends; --screenshot writes the last frame drawn as a PNG. A run of N frames that is
// stopped early (a closed window, SIGINT or SIGTERM, which SDL turns into a quit request) says so
// and exits with 1. Command-line mistakes exit with 2.
#include "kaze.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/FrameClock.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZRunLoop.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/VideoSystem.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/KSSimpleAudioEngine.h"
#include "platform/FileUtils.h"
#include "shell/ShellOptions.h"
#include "shell/TapSound.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace kaze;

namespace {

using zentri::ShellOptions;

// The colours a tap steps through.
const Color4F kPalette[] = {
    Color4F(0.10f, 0.12f, 0.20f, 1.0f),
    Color4F(0.85f, 0.35f, 0.20f, 1.0f),
    Color4F(0.20f, 0.60f, 0.35f, 1.0f),
    Color4F(0.25f, 0.40f, 0.85f, 1.0f),
    Color4F(0.90f, 0.80f, 0.30f, 1.0f),
};
constexpr int kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

// The game has no sound files yet: the click is made into the writable folder.
std::string makeTapSound()
{
    const std::string path = FileUtils::getInstance()->getWritablePath() + "tap.wav";
    return zentri::ensureTapSound(path) ? path : std::string();
}

class ShellApplication : public Application
{
public:
    explicit ShellApplication(const ShellOptions& options)
        : _options(options)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        Director* director = Director::getInstance();
        GLView* view = GLView::create("Zentri");
        if (view == nullptr) {
            kaze::log("no OpenGL ES 2 window could be made");
            return false;
        }
        _view = view;
        _launched = true;
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0 / 60);
        // Frame rate, draw calls and vertices in the lower-left corner.
        director->setDisplayStats(true);

        _tapSound = makeTapSound();
        if (!_tapSound.empty())
            KazeSound::SimpleAudioEngine::getInstance()->preloadEffect(_tapSound.c_str());

        Scene* scene = Scene::create();
        auto* taps = EventListenerTouchOneByOne::create();
        taps->onTouchBegan = [this](Touch*, Event*) {
            _colour = (_colour + 1) % kPaletteSize;
            if (!_tapSound.empty())
                KazeSound::SimpleAudioEngine::getInstance()->playEffect(_tapSound.c_str());
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(taps, scene);

        director->getScheduler()->schedulePerFrame([this](float) { countFrame(); }, this, 0,
                                                   false);
        // The Director clears with GL's clear colour; it is set again after every frame, since
        // a change of the design resolution resets it to black.
        applyColour();
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [this](EventCustom*) { afterDraw(); });

        director->runWithScene(scene);
        _since = std::chrono::steady_clock::now();
        return true;
    }

    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    bool launched() const { return _launched; }
    bool screenshotFailed() const { return _screenshotFailed; }
    int framesDrawn() const { return _framesDrawn; }

private:
    void applyColour()
    {
        const Color4F& c = kPalette[_colour];
        glClearColor(c.r, c.g, c.b, c.a);
    }

    // Once a second of real time: the frame rate in the window title, or in the log without a
    // window.
    void countFrame()
    {
        ++_frames;
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - _since).count();
        if (elapsed < 1.0)
            return;
        char text[64];
        std::snprintf(text, sizeof(text), "Zentri - %.1f fps", _frames / elapsed);
        if (VideoSystem::isHeadless())
            kaze::log("%s", text);
        else
            SDL_SetWindowTitle(_view->getEAGLView()->getWindow(), text);
        _frames = 0;
        _since = now;
    }

    void afterDraw()
    {
        ++_framesDrawn;
        applyColour();
        // The frame counter moves on after this event: this is the last frame when it reads N-1.
        // Read before the swap, which may discard the back buffer.
        Director* director = Director::getInstance();
        if (!_options.screenshot.empty()
            && static_cast<int>(director->getTotalFrames()) + 1 == _options.frames) {
            const Size size = _view->getFrameSize();
            if (!saveFramebufferToPNG(_options.screenshot, static_cast<int>(size.width),
                                      static_cast<int>(size.height))) {
                kaze::log("could not write %s", _options.screenshot.c_str());
                _screenshotFailed = true;
            }
        }
    }

    ShellOptions _options;
    std::string _tapSound;
    GLView* _view = nullptr; // held by the Director
    int _colour = 0;
    int _frames = 0;
    int _framesDrawn = 0;
    std::chrono::steady_clock::time_point _since;
    bool _launched = false;
    bool _screenshotFailed = false;
};

// Draws the frames asked for on a clock that moves one frame per pass, then ends the Director.
void runFrames(int frames)
{
    ManualFrameClock clock;
    FrameClock::setCurrent(&clock);
    KZRunLoop* loop = KZRunLoop::currentRunLoop();
    // The first pass after the start is skipped by design; a few spare passes cover that.
    for (int pass = 0; pass < frames + 8; ++pass) {
        Director* director = Director::getInstanceIfExists();
        if (director == nullptr || static_cast<int>(director->getTotalFrames()) >= frames)
            break;
        loop->stepFrames(1, &clock);
    }
    if (Director* director = Director::getInstanceIfExists()) {
        director->end();
        loop->stepFrames(1, &clock);
    }
    FrameClock::setCurrent(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    ShellOptions options;
    std::string error;
    if (!zentri::parseShellOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zentri: %s\n%s", error.c_str(), zentri::kShellUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(zentri::kShellHelp, stdout);
        return 0;
    }
    // Found out now rather than after all the frames have been drawn.
    if (!options.screenshot.empty()) {
        const std::string reason = zentri::whyNotWritable(options.screenshot);
        if (!reason.empty()) {
            std::fprintf(stderr, "zentri: cannot write the screenshot %s: %s\n",
                         options.screenshot.c_str(), reason.c_str());
            return 2;
        }
    }
    if (options.headless)
        VideoSystem::setHeadlessRequested(true);

    ShellApplication application(options);
    application.run();
    if (!application.launched()) {
        if (Director* director = Director::getInstanceIfExists()) {
            director->end();
            director->mainLoop();
        }
        return 1;
    }

    if (options.frames > 0)
        runFrames(options.frames);
    else
        KZRunLoop::currentRunLoop()->run();
    kaze::SimpleAudioEngine::end();
    if (options.frames > 0 && application.framesDrawn() < options.frames) {
        std::fprintf(stderr, "zentri: interrupted after %d of %d frames%s\n",
                     application.framesDrawn(), options.frames,
                     options.screenshot.empty() ? "" : "; no screenshot written");
        return 1;
    }
    return application.screenshotFailed() ? 1 : 0;
}
