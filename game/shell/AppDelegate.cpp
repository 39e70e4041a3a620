/*
 * Runs the game's application life on top of the app shell. The launch sends the audience data,
 * makes a window if there is none, sets up analytics, the random seed and the resolution, then
 * runs the first scene and asks for the boot ad. Going to the background saves the game, books the
 * call-back notifications and pauses drawing and music, with the shell's own background step last.
 * Coming back clears those notifications, applies the offline progress and dispatches the
 * close-reward event. Termination records whether the exit save failed.
 */
#include "shell/AppDelegate.h"

#include "core/EventNames.h"
#include "model/GameClock.h"
#include "model/GameStatus.h"
#include "shell/AppController.h"

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

// Who is called back from the background, and when: once every worker is idle (seconds from
// the state), then a day, a week and two weeks after leaving.
struct Callback
{
    long seconds; // 0: the moment every worker is idle
    const char* text;
};
// The first entry fires after the state's all-stop time; the other three fire at fixed delays of
// one day, one week and two weeks.
const Callback kCallbacks[] = {
    {0, "有戈布在偷懒！"},
    {86400, "戈布们很寂寞"},
    {604800, "要是工作就输了"},
    {1209600, "社长！公司不好了。请快点回来（泪）"},
};

} // namespace

// Only the frame height decides. For example, 640x1136 gives 320x568 at scale 2 with "retina";
// 640x960, or any other height above 480, gives 320x480 at scale 2; 320x480 gives 320x480 at scale
// 1 with "normal".
AppDelegate::Resolution AppDelegate::resolutionFor(const kaze::Size& framePixels)
{
    if (framePixels.height > 480.0f) {
        const bool tall = framePixels.height == 1136.0f;
        return {kaze::Size(320.0f, tall ? 568.0f : 480.0f), 2.0f, "retina"};
    }
    return {kaze::Size(320.0f, 480.0f), 1.0f, "normal"};
}

AppDelegate::AppDelegate(AppController& shell, GameStatus& game, SceneFactory firstScene)
    : _shell(shell)
    , _game(game)
    , _firstScene(std::move(firstScene))
{
    // Rejected here, so the launch never calls an empty factory.
    if (!_firstScene)
        throw std::invalid_argument("the game's application needs the function that makes its first scene");
}

bool AppDelegate::applicationDidFinishLaunching()
{
    const zentri::ShellSettings& settings = _shell.settings();
    // All four values are set before launchAudienceData is called.
    _shell.setAudienceDataValue("dmid", settings.audienceDmid);
    _shell.setAudienceDataValue("cid", settings.audienceCid);
    _shell.setAudienceDataValue("pid", "1");
    _shell.setAudienceDataValue("cpi", "1");
    _shell.launchAudienceData();

    kaze::Director* director = kaze::Director::getInstance();
    // A view may already be set on the Director; one is made only when there is none.
    if (director->getOpenGLView() == nullptr) {
        kaze::GLView* view = kaze::GLView::create("My Game");
        if (view == nullptr) {
            kaze::log("no OpenGL ES 2 window could be made");
            return false;
        }
        director->setOpenGLView(view);
    }
    _shell.clearLocalNotification();
    _shell.initAnalyticsTracker(settings.trackingId);
    // The game clock's time seeds std::rand.
    std::srand(static_cast<unsigned>(GameClock::time()));
    setupResolution();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    // A null scene throws instead of reaching runWithScene.
    kaze::Scene* scene = _firstScene(_shell);
    if (scene == nullptr)
        throw std::logic_error("the function that makes the game's first scene made none");
    director->runWithScene(scene);
    _shell.setBootAd();
    return true;
}

void AppDelegate::setupResolution()
{
    kaze::Director* director = kaze::Director::getInstance();
    kaze::GLView* view = director->getOpenGLView();
    const std::vector<std::string> searchPaths = {"for_iOS"};
    kaze::logDetail("search path: %s", searchPaths[0].c_str());
    const Resolution resolution = resolutionFor(view->getFrameSize());
    // The scale is set only when it differs from 1.
    if (resolution.contentScaleFactor != 1.0f)
        director->setContentScaleFactor(resolution.contentScaleFactor);
    kaze::logDetail("resolution: %s, %g", resolution.directory.c_str(), static_cast<double>(resolution.designSize.height));
    view->setDesignResolutionSize(resolution.designSize.width, resolution.designSize.height,
                                  kaze::ResolutionPolicy::EXACT_FIT);
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    files->setSearchPaths(searchPaths);
    // The resolution's folder is the only entry in the resolution order.
    files->setSearchResolutionsOrder({resolution.directory});
}

void AppDelegate::applicationDidEnterBackground()
{
    _shell.clearLocalNotification();
    _game.save(GameClock::time());
    // Beyond what the notification times can hold, the first would never come anyway.
    const float stopTime = std::min(_game.getAllStopTime(), 2.0e9f);
    // With no stop time (zero or less), none of the four notifications is booked, not even the day
    // and week ones.
    if (stopTime > 0.0f) {
        for (const Callback& callback : kCallbacks) {
            const long seconds = callback.seconds != 0 ? callback.seconds : static_cast<long>(stopTime);
            _shell.setLocalNotification(static_cast<int>(seconds), callback.text);
        }
    }
    kaze::Director::getInstance()->stopAnimation();
    _shell.sendAnalyticsSessionFinish();
    KazeSound::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    // The shell's step comes after all of the game's own background work.
    _shell.didEnterBackground();
}

void AppDelegate::applicationWillEnterForeground()
{
    // The shell's own return comes first: the ad configuration is read again.
    _shell.willEnterForeground();
    _shell.sendAnalyticsSessionStart();
    _shell.clearLocalNotification();
    _shell.setAppBackAd();
    // Offline progress is applied with the current time, after the notifications have been
    // cleared.
    _game.applyOfflineProgress(GameClock::time());
    kaze::Director* director = kaze::Director::getInstance();
    director->getEventDispatcher()->dispatchCustomEvent(events::kCloseReward);
    director->startAnimation();
    KazeSound::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

void AppDelegate::applicationWillTerminate()
{
    // A failed exit save sets the flag that lostTheLastSave reports.
    _lostTheLastSave = !_game.saveOnExit();
    _shell.willTerminate();
}
