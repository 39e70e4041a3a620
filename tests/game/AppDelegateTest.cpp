// The game's application on a real Director: the launch on three phone screens, going to the
// background, coming back after an absence, and the end of the program.
#include "model/GameClock.h"
#include "model/GameStatus.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"

#include "2d/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventCustom.h"
#include "platform/Device.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "game/support/TapSound.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

class AppDelegateTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / (std::string("app-") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The pointer names this fixture's own clock, so it is set before anything reads the time
        // and cleared again in TearDown once the shell is gone.
        GameClock::setCurrent(&wallClock);
        shell = std::make_unique<AppController>(zentri::ShellSettings(), folder.string());
        shell->launch();
        // The scene factory records the shell it is handed, so a test can check that the game's
        // screens get the application's shell; it returns an empty Scene.
        application = std::make_unique<AppDelegate>(*shell, game, [this](GameShell& given) {
            sceneShell = &given;
            return kaze::Scene::create();
        });
    }

    void TearDown() override
    {
        // The application is released first because it was built over *shell and game; the shell
        // goes only after the Director fixture has torn down.
        application.reset();
        DirectorFixture::TearDown();
        shell.reset();
        GameClock::setCurrent(nullptr);
    }

    // Reads the saved money under "gamePoint"; -1 marks a key never written, since no test here
    // stores a negative amount.
    static double storedMoney() { return kaze::UserDefault::getInstance()->getDoubleForKey("gamePoint", -1.0); }

    fs::path folder;
    // Fixed wall time in seconds, moved only by advance(), so save times and call times are exact
    // sums such as 1700000000 + 30.
    ManualGameClock wallClock{1700000000};
    GameStatus game;
    std::unique_ptr<AppController> shell;
    std::unique_ptr<AppDelegate> application;
    // The shell the first scene was made for.
    GameShell* sceneShell = nullptr;
};

// The resolution choice is a plain function of the pixel size: 640x1136 halves to a 320x568 design
// at scale 2 in "retina", while 320x480 keeps scale 1 in "normal".
TEST(AppResolution, EachScreenGetsItsDesignSizeAndFolder)
{
    const struct
    {
        kaze::Size pixels;
        kaze::Size design;
        float scale;
        const char* directory;
    } cases[] = {
        {{640, 1136}, {320, 568}, 2.0f, "retina"},
        {{640, 960}, {320, 480}, 2.0f, "retina"},
        {{320, 480}, {320, 480}, 1.0f, "normal"},
    };
    for (const auto& c : cases) {
        const AppDelegate::Resolution resolution = AppDelegate::resolutionFor(c.pixels);
        EXPECT_EQ(resolution.designSize.width, c.design.width);
        // The pixel height names the failing case in the output.
        EXPECT_EQ(resolution.designSize.height, c.design.height) << c.pixels.height;
        EXPECT_EQ(resolution.contentScaleFactor, c.scale);
        EXPECT_EQ(resolution.directory, c.directory);
    }
}

TEST_F(AppDelegateTest, TheLaunchSetsTheScreenUpForTheWindowItFinds)
{
    const struct
    {
        kaze::Size points;
        float screenScale;
        float designHeight;
        float contentScale;
        const char* directory;
    } cases[] = {
        {{320, 568}, 2.0f, 568.0f, 2.0f, "retina"},
        {{320, 480}, 2.0f, 480.0f, 2.0f, "retina"},
        {{320, 480}, 1.0f, 480.0f, 1.0f, "normal"},
    };
    for (const auto& c : cases) {
        // Labels each case by its pixel height, e.g. 568 * 2 = 1136.
        SCOPED_TRACE(c.designHeight * c.screenScale);
        ScopedMainScreen screen(c.points, c.screenScale);
        // A fresh Director for each screen, the window made by the launch.
        purge();
        director = kaze::Director::getInstance();
        shell->launch();
        ASSERT_TRUE(application->applicationDidFinishLaunching());
        kaze::GLView* view = director->getOpenGLView();
        ASSERT_NE(view, nullptr);
        // The frame is in pixels, points times scale (480 * 2 = 960), while getWinSize stays in
        // design points, 320 wide.
        EXPECT_EQ(view->getFrameSize().height, c.points.height * c.screenScale);
        EXPECT_EQ(director->getWinSize().width, 320.0f);
        EXPECT_EQ(director->getWinSize().height, c.designHeight);
        EXPECT_EQ(director->getContentScaleFactor(), c.contentScale);
        const auto paths = kaze::FileUtils::getInstance()->getSearchPaths();
        // The game's folder first (the resource root itself stays the last resort).
        ASSERT_FALSE(paths.empty());
        EXPECT_NE(paths[0].find("for_iOS"), std::string::npos) << paths[0];
        const auto order = kaze::FileUtils::getInstance()->getSearchResolutionsOrder();
        ASSERT_FALSE(order.empty());
        // rfind with position 0 checks that the first resolution entry starts with the expected
        // folder name.
        EXPECT_EQ(order[0].rfind(c.directory, 0), 0u) << order[0];
        // One frame each sixtieth of a second.
        EXPECT_EQ(director->getAnimationInterval(), 1.0 / 60);
        // The start-up pop-up ad was asked for.
        EXPECT_NE(kaze::test::readFileBytes(shell->logPath("ads")).find(R"("op":"popup")"), std::string::npos);
        // The game's screens reach the application's shell.
        EXPECT_EQ(sceneShell, shell.get());
    }
}

TEST_F(AppDelegateTest, GoingToTheBackgroundSavesAndCallsThePlayerBack)
{
    game.addFacilityLevel(1);
    game.addGamePoint(1234.0);
    // The time until every worker is idle; it must exceed one second so that the first call is
    // scheduled.
    const float stopTime = game.getAllStopTime();
    ASSERT_GT(stopTime, 1.0f);
    application->applicationDidEnterBackground();
    EXPECT_EQ(storedMoney(), 1234.0);
    EXPECT_EQ(kaze::UserDefault::getInstance()->getIntegerForKey("saveTime", 0), 1700000000);
    const auto& pending = shell->pendingNotifications();
    // Four calls, each fired at the wall clock plus an offset: the idle time, then one day (86400
    // s), one week (604800 s) and two weeks (1209600 s), every one with badge 1.
    ASSERT_EQ(pending.size(), 4u);
    const struct
    {
        long seconds;
        const char* text;
    } expected[] = {
        {static_cast<long>(stopTime), "有戈布在偷懒！"},
        {86400, "戈布们很寂寞"},
        {604800, "要是工作就输了"},
        {1209600, "社长！公司不好了。请快点回来（泪）"},
    };
    for (size_t i = 0; i < 4; ++i) {
        // E.g. the second call fires at 1700000000 + 86400 = 1700086400.
        EXPECT_EQ(pending[i].fireTime, 1700000000 + expected[i].seconds) << i;
        EXPECT_EQ(pending[i].text, expected[i].text);
        EXPECT_EQ(pending[i].badge, 1);
    }

    // Less than a second until everyone is idle: that call would come at once, so it is left out.
    game.updateTroubleTime(1, stopTime - 0.5f);
    ASSERT_GT(game.getAllStopTime(), 0.0f);
    ASSERT_LT(game.getAllStopTime(), 1.0f);
    // Coming to the front clears the pending calls (as the next test checks), so this background
    // rebuilds the list without the sub-second call, leaving three, led by the one-day call.
    application->applicationWillEnterForeground();
    application->applicationDidEnterBackground();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].text, "戈布们很寂寞");

    // Nobody at work: no call at all.
    GameStatus idle;
    // A second application on the same shell over an empty GameStatus: its background leaves the
    // shell's list empty, dropping the three calls made above as well.
    AppDelegate idleApplication(*shell, idle, [](GameShell&) { return kaze::Scene::create(); });
    idleApplication.applicationDidEnterBackground();
    EXPECT_TRUE(shell->pendingNotifications().empty());
}

TEST_F(AppDelegateTest, ComingBackPaysTheTimeAwayBeforeTheNextFrame)
{
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    // Two frames are drawn first, so the frame count has moved before the pause.
    step();
    step();
    // Music that plays when the player leaves.
    const std::string music = (folder / "music.wav").string();
    ASSERT_TRUE(zentri::ensureTapSound(music));
    auto* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic(music.c_str(), true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());

    game.addFacilityLevel(1);
    game.addFacilityLevel(1);
    const double before = game.getGamePoint();
    // Going to the background stops both the music and the Director, so the step below adds no
    // frame.
    application->applicationDidEnterBackground();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    const uint32_t frames = director->getTotalFrames();
    step(); // stopped: no frame
    EXPECT_EQ(director->getTotalFrames(), frames);

    wallClock.advance(600);
    EXPECT_EQ(shell->applicationBadge(), 1); // the first call came while away
    double paidWhenTheGameHeard = -1.0;
    // Records the money at the moment "closeReward" is dispatched, which shows whether the pay for
    // the absence came before the game was told.
    director->getEventDispatcher()->addCustomEventListener(
        "closeReward", [&](kaze::EventCustom*) { paidWhenTheGameHeard = game.getGamePoint(); });
    application->applicationWillEnterForeground();
    // The return itself draws no frame: the pay is worked out from the clock, not from frames.
    EXPECT_EQ(director->getTotalFrames(), frames);
    // Two workers earning for 600 s, all before the game hears of the return.
    EXPECT_GT(paidWhenTheGameHeard, before);
    // Nothing more is paid after the event: the amount heard equals the final amount.
    EXPECT_EQ(game.getGamePoint(), paidWhenTheGameHeard);
    // The return also clears the badge and every pending call, and resumes the music.
    EXPECT_EQ(shell->applicationBadge(), 0);
    EXPECT_TRUE(shell->pendingNotifications().empty());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    step();
    step();
    // Frames come again only with the steps after the return.
    EXPECT_GT(director->getTotalFrames(), frames);
    audio->stopBackgroundMusic();
}

// The idle timer is disabled while the game is in front and enabled again both in the background
// and at termination.
TEST_F(AppDelegateTest, TheScreenMayBlankOnlyWhileTheGameIsNotInFront)
{
    // The shell was launched by the fixture.
    EXPECT_TRUE(kaze::Device::isIdleTimerDisabled());
    application->applicationDidEnterBackground();
    EXPECT_FALSE(kaze::Device::isIdleTimerDisabled());
    application->applicationWillEnterForeground();
    EXPECT_TRUE(kaze::Device::isIdleTimerDisabled());
    application->applicationWillTerminate();
    EXPECT_FALSE(kaze::Device::isIdleTimerDisabled());
}

TEST_F(AppDelegateTest, TheEndOfTheProgramSavesTheCurrentMoney)
{
    game.addGamePoint(500.0);
    // The background writes 500 first; termination must overwrite it with the later money and
    // time.
    application->applicationDidEnterBackground();
    application->applicationWillEnterForeground();
    game.addGamePoint(250.0);
    wallClock.advance(30);
    // Saves 500 + 250 = 750, and as save time the advanced clock, 1700000000 + 30.
    application->applicationWillTerminate();
    EXPECT_EQ(storedMoney(), 750.0);
    EXPECT_EQ(kaze::UserDefault::getInstance()->getIntegerForKey("saveTime", 0), 1700000030);
}

} // namespace
