// The main program. Until the game lands it opens the game's window (headless when there is no
// display) with the Director ticking, shows the frame rate, clears to a colour that changes on
// every tap, plays a short generated click on every tap and exits cleanly when the window is
// closed.
//
//   zentri [--headless] [--frames N] [--screenshot out.png]
//
// --frames N draws N frames as fast as they come, on a clock that moves exactly one frame each
// time, then ends; --screenshot writes the last frame drawn as a PNG.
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

#include <GLES2/gl2.h>
#include <SDL.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kaze;

namespace {

struct Options
{
    bool headless = false;
    int frames = -1; // run until the window is closed
    std::string screenshot;
};

bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 1000000)
                return false;
            options->frames = static_cast<int>(frames);
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options->screenshot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The colours a tap steps through.
const Color4F kPalette[] = {
    Color4F(0.10f, 0.12f, 0.20f, 1.0f),
    Color4F(0.85f, 0.35f, 0.20f, 1.0f),
    Color4F(0.20f, 0.60f, 0.35f, 1.0f),
    Color4F(0.25f, 0.40f, 0.85f, 1.0f),
    Color4F(0.90f, 0.80f, 0.30f, 1.0f),
};
constexpr int kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

// The game has no sound files yet: the click is made once into the writable folder, a 60 ms
// 880 Hz tone that fades out so it ends without a pop.
std::string makeTapSound()
{
    const std::string path = FileUtils::getInstance()->getWritablePath() + "tap.wav";
    if (FileUtils::getInstance()->isFileExist(path))
        return path;
    constexpr int kRate = 44100;
    constexpr int kFrames = kRate * 60 / 1000;
    std::vector<short> samples(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        const double fade = 1.0 - double(i) / kFrames;
        samples[i] = static_cast<short>(12000.0 * fade * std::sin(2.0 * M_PI * 880.0 * t));
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return std::string();
    const bool written = sf_writef_short(file, samples.data(), kFrames) == kFrames;
    sf_close(file);
    return written ? path : std::string();
}

class ShellApplication : public Application
{
public:
    explicit ShellApplication(const Options& options)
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

    Options _options;
    std::string _tapSound;
    GLView* _view = nullptr; // held by the Director
    int _colour = 0;
    int _frames = 0;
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
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--screenshot out.png]\n",
                     argv[0]);
        return 2;
    }
    if (!options.screenshot.empty() && options.frames < 0) {
        std::fprintf(stderr, "--screenshot needs --frames N\n");
        return 2;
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
    return application.screenshotFailed() ? 1 : 0;
}
