// The app shell's offline stand-ins: their settings, the ad configuration (fetched from the ad
// service over HTTP or read at once), ad pacing and the review gate, the movie, tweets,
// notifications and the requests of the game's screens.
#include "model/GameClock.h"
#include "shell/AdConfiguration.h"
#include "shell/AppController.h"
#include "shell/ShellSettings.h"

#include "2d/EventDispatcher.h"
#include "2d/Node.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "game/support/LoopbackHttpServer.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using kaze::test::readFileBytes;
using kaze::test::writeFileBytes;
using zentri::ShellSettings;

namespace {

// Every line of a service log.
std::vector<std::string> logLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text = readFileBytes(path);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

size_t countContaining(const std::vector<std::string>& lines, const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

TEST(ShellSettings, FileAndEnvironmentSetTheAnswersAndSayWhatTheyRefuse)
{
    ShellSettings settings;
    std::vector<std::string> problems;
    zentri::applyShellSettingsText(&settings,
                                   "# the stand-ins\n"
                                   "movie_ready = no\n"
                                   "  movie_result=failure   # a comment\n"
                                   "tweet = offline\n"
                                   "site = https://maker.test/\n"
                                   "tweet = sometimes\n"
                                   "colour = red\n"
                                   "just words\n"
                                   "ad_service = file:///etc/passwd\n"
                                   "ad_service = https://ads.maker.test\n"
                                   "tweet = \x1B[31mred\n"
                                   "\x1B]0;title\x07\n",
                                   &problems);
    EXPECT_FALSE(settings.movieReady);
    EXPECT_EQ(settings.movieResult, zentri::MovieResult::Failure);
    EXPECT_EQ(settings.tweet, zentri::TweetOutcome::Offline); // the refused line kept it
    EXPECT_EQ(settings.site, "https://maker.test/");
    EXPECT_EQ(settings.adService, "https://ads.maker.test");
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0], "line 6: tweet is post, cancel or offline, not 'sometimes'");
    EXPECT_EQ(problems[1], "line 7: unknown setting 'colour'");
    EXPECT_EQ(problems[2], "line 8: a setting is 'key = value', not 'just words'");
    EXPECT_EQ(problems[3], "line 9: ad_service is an http:// or https:// address, not 'file:///etc/passwd'");
    // The bytes of a bad line are shown escaped.
    EXPECT_EQ(problems[4], "line 11: tweet is post, cancel or offline, not '\\x1B[31mred'");
    EXPECT_EQ(problems[5], "line 12: a setting is 'key = value', not '\\x1B]0;title\\x07'");

    // The environment wins over the file.
    const std::map<std::string, const char*> environment = {
        {"ZENTRI_TWEET", "cancel"}, {"ZENTRI_MOVIE_READY", "yes"}, {"ZENTRI_STORE_ID", "42"}, {"ZENTRI_MOVIE_RESULT", "?"}};
    problems.clear();
    zentri::applyShellSettingsEnvironment(&settings, [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found != environment.end() ? found->second : nullptr;
    }, &problems);
    EXPECT_EQ(settings.tweet, zentri::TweetOutcome::Cancel);
    EXPECT_TRUE(settings.movieReady);
    EXPECT_EQ(settings.storeId, "42");
    EXPECT_EQ(settings.movieResult, zentri::MovieResult::Failure);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "ZENTRI_MOVIE_RESULT: movie_result is success or failure, not '?'");

    // No identifier is compiled in.
    const ShellSettings defaults;
    for (const std::string* id : {&defaults.trackingId, &defaults.audienceDmid, &defaults.audienceCid,
                                  &defaults.movieAppId, &defaults.storeId, &defaults.storeHost, &defaults.site,
                                  &defaults.adService})
        EXPECT_EQ(*id, "");
}

TEST(AdConfiguration, DocumentsGiveEachSpotItsNetwork)
{
    const auto& keys = zentri::adSpotKeys();
    const struct
    {
        const char* json;
        bool read;
        const char* version; // null: none
        std::vector<int> kinds; // GOBU01..04
    } cases[] = {
        {zentri::kDefaultAdConfiguration, true, "0", {1, 1, 1, 2}},
        {R"({"ex_version":"1.0","advertisement":{"ad_space_key":["GOBU04","GOBU01"],"ad_present":["network5","network4"]}})",
         true, "1.0", {4, 0, 0, 5}},
        // A key without a word at its index, a word that names nothing, and a word that is no text.
        {R"({"advertisement":{"ad_space_key":["GOBU01","GOBU02","GOBU03","GOBU04"],"ad_present":["nope",7,"network2"]}})",
         true, nullptr, {0, 0, 2, 0}},
        {R"({"ex_version":3})", true, nullptr, {0, 0, 0, 0}},
        {"not json", false, nullptr, {0, 0, 0, 0}},
        {"[1,2]", false, nullptr, {0, 0, 0, 0}},
        {"", false, nullptr, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const zentri::AdConfiguration configuration = zentri::parseAdConfiguration(c.json, keys);
        EXPECT_EQ(configuration.read, c.read);
        EXPECT_EQ(configuration.hasVersionUnderReview, c.version != nullptr);
        if (c.version != nullptr) {
            EXPECT_EQ(configuration.versionUnderReview, c.version);
        }
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(configuration.kindOf(keys[i]), c.kinds[i]) << keys[i];
    }
    // Deep nesting is refused without running the stack out.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_TRUE(zentri::parseAdConfiguration(deep, keys).kinds.empty());
}

// A controller on a Director with a headless 320 x 480 window, logging into a scratch folder,
// with a clock the test sets.
class AppShellTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        kaze::GLView* view = kaze::GLView::createWithEAGLView(context.view());
        director->setOpenGLView(view);
        view->setDesignResolutionSize(320, 480, kaze::ResolutionPolicy::EXACT_FIT);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / (std::string("shell-") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        GameClock::setCurrent(&clock);
        for (const char* name : {"successMovieReward", "failedMovieReward", "sendTweet", "cancelTweet"})
            director->getEventDispatcher()->addCustomEventListener(
                name, [this, name](kaze::EventCustom*) { heard.push_back(name); });
    }

    void TearDown() override
    {
        controller.reset();
        GameClock::setCurrent(nullptr);
        DirectorFixture::TearDown();
    }

    AppController& launch(ShellSettings settings = ShellSettings())
    {
        controller = std::make_unique<AppController>(settings, folder.string());
        controller->launch();
        return *controller;
    }

    // Runs the engine's frames for so many seconds, in frames of 1/60 s.
    void run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f)
            director->getScheduler()->update(1.0f / 60.0f);
    }

    std::vector<std::string> log(const char* service) const { return logLines(controller->logPath(service)); }

    fs::path folder;
    ManualGameClock clock{1700000000};
    GLTestContext context{320, 480};
    std::unique_ptr<AppController> controller;
    std::vector<std::string> heard;
};

TEST_F(AppShellTest, InterstitialsComeOnEveryThirdSwitchAndBannersOnEveryScreen)
{
    AppController& shell = launch();
    ASSERT_TRUE(shell.isReviewCompleted());
    for (int i = 0; i < 6; ++i)
        shell.showAdForScreen("facility");
    const auto lines = log("ads");
    EXPECT_EQ(countContaining(lines, R"("op":"interstitial","spot":"GOBU02")"), 2u);
    // The third and the sixth switch: two banners placed before the first interstitial.
    size_t banners = 0;
    for (const std::string& line : lines) {
        if (line.find(R"("op":"interstitial")") != std::string::npos) {
            EXPECT_EQ(banners % 3, 0u) << line;
        }
        banners += line.find(R"("op":"banner")") != std::string::npos ? 1 : 0;
    }
    // One 320 x 50 banner at a time, 100 points up from the bottom on the equipment screen,
    // at the bottom on the office.
    ASSERT_EQ(shell.overlay()->getChildrenCount(), 1u);
    kaze::Node* banner = shell.overlay()->getChildren().at(0);
    EXPECT_EQ(banner->getContentSize().width, 320.0f);
    EXPECT_EQ(banner->getContentSize().height, 50.0f);
    EXPECT_EQ(banner->getPosition().y, 50.0f);
    shell.showAdForScreen("game");
    ASSERT_EQ(shell.overlay()->getChildrenCount(), 1u);
    EXPECT_EQ(shell.overlay()->getChildren().at(0)->getPosition().y, 0.0f);
    // "base" and an unknown name change no ad.
    const size_t before = log("ads").size();
    shell.showAdForScreen("base");
    shell.showAdForScreen("lobby");
    EXPECT_EQ(log("ads").size(), before);
}

TEST_F(AppShellTest, AVersionUnderReviewShowsBannersButNoOffers)
{
    const fs::path document = folder / "ads.json";
    writeFileBytes(document, R"({"ex_version":"1.0","advertisement":{"ad_space_key":["GOBU01","GOBU02","GOBU03","GOBU04"],)"
                             R"("ad_present":["network4","network1","network4","network2"]}})");
    ShellSettings settings;
    settings.adConfig = document.string();
    AppController& shell = launch(settings);
    EXPECT_FALSE(shell.isReviewCompleted());
    for (int i = 0; i < 3; ++i)
        shell.showAdForScreen("status");
    shell.setBootAd();
    shell.showWallAd();
    shell.showMovieReward();
    const auto lines = log("ads");
    EXPECT_EQ(countContaining(lines, R"("op":"interstitial")"), 0u);
    EXPECT_EQ(countContaining(lines, R"("op":"popup")"), 0u);
    EXPECT_EQ(shell.overlay()->getChildrenCount(), 1u);
    // A movie that cannot play answers at once, or the muted game would stay muted.
    EXPECT_EQ(heard, std::vector<std::string>{"failedMovieReward"});

    // The document is read again on return, and a missing one means no ads at all.
    fs::remove(document);
    shell.willEnterForeground();
    EXPECT_FALSE(shell.adConfiguration().read);
    shell.showAdForScreen("game");
    EXPECT_EQ(shell.overlay()->getChildrenCount(), 0u);
}

TEST_F(AppShellTest, ReadingTheAdConfigurationNeverWaits)
{
    // A pipe without a writer would hold a plain read for ever.
    const fs::path pipe = folder / "ads.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ShellSettings settings;
    settings.adConfig = pipe.string();
    controller = std::make_unique<AppController>(settings, folder.string());
    auto launched = std::async(std::launch::async, [this] { controller->launch(); });
    const bool done = launched.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!done) {
        // Let the stuck read go so the test can end.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        launched.wait();
        ::close(writer);
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(controller->adConfiguration().read);
}

TEST_F(AppShellTest, TheAdServicesDocumentIsFetchedWithoutWaitingAndTakenInOnTheMainThread)
{
    LoopbackHttpServer server;
    server.answer(LoopbackHttpServer::reply(
        200, R"({"ex_version":"0.9","advertisement":{"ad_space_key":["GOBU01","GOBU02","GOBU03","GOBU04"],)"
             R"("ad_present":["network1","network1","network4","network2"]}})"));
    ShellSettings settings;
    settings.adService = server.address() + "/zentri";
    settings.adConfig = (folder / "ignored.json").string();
    AppController& shell = launch(settings);
    // Until the reply is in there is no document: no ads.
    EXPECT_TRUE(shell.isFetchingAdConfiguration());
    EXPECT_FALSE(shell.adConfiguration().read);
    // Frames until the reply is taken in, by the shell's per-frame update.
    const auto runUntilFetched = [&] {
        for (int i = 0; i < 500 && shell.isFetchingAdConfiguration(); ++i) {
            run(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !shell.isFetchingAdConfiguration();
    };
    ASSERT_TRUE(runUntilFetched());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /zentri/ad_reference.php?app_id=3 HTTP/1.1"});
    EXPECT_TRUE(shell.adConfiguration().read);
    EXPECT_EQ(shell.adConfiguration().kindOf("GOBU03"), 4);
    EXPECT_TRUE(shell.isReviewCompleted());
    EXPECT_EQ(countContaining(log("ads"), R"("op":"config","source":")" + server.address()
                                              + R"(/zentri/ad_reference.php?app_id=3","read":true)"),
              1u);

    // On return the document is fetched again; the one before serves until the reply, and a
    // failed request, a reply too large or one that is not a document means no ads.
    const std::string tooLarge(1024 * 1024 + 1, ' ');
    for (const std::string& failing : {LoopbackHttpServer::reply(500, "{}"), LoopbackHttpServer::reply(200, tooLarge),
                                       LoopbackHttpServer::reply(200, "<html>")}) {
        server.answer(LoopbackHttpServer::reply(200, R"({"ex_version":"0.9"})"));
        shell.willEnterForeground();
        ASSERT_TRUE(runUntilFetched());
        ASSERT_TRUE(shell.adConfiguration().read);
        server.answer(failing);
        shell.willEnterForeground();
        EXPECT_TRUE(shell.adConfiguration().read);
        LogCapture console;
        ASSERT_TRUE(runUntilFetched());
        EXPECT_FALSE(shell.adConfiguration().read) << failing.substr(0, 20);
        EXPECT_FALSE(shell.isReviewCompleted());
        // The console says why, once, as well as the ads log.
        EXPECT_EQ(console.count("the ad configuration "), 1u) << console.text();
    }

    // A service that never answers holds neither a return nor the end of the shell.
    server.beSilent();
    auto returned = std::async(std::launch::async, [&] {
        shell.willEnterForeground();
        controller.reset();
    });
    EXPECT_EQ(returned.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    returned.wait();
}

// A relative ad_config, from the settings file or the environment, names a file in the data
// folder wherever the program runs from. A document that cannot be used says so on the
// console, once, as well as in the ads log.
TEST_F(AppShellTest, ARelativeAdConfigurationIsInTheDataFolderAndABrokenOneIsSaid)
{
    const std::string data = folder.string() + "/";
    writeFileBytes(folder / "ads.json", R"({"ex_version":"0.9"})");
    writeFileBytes(folder / "broken.json", R"({"ex_version":)");
    // The tests run in another folder, which holds neither.
    ASSERT_FALSE(fs::exists("ads.json"));
    const struct
    {
        const char* name;
        bool read;
        const char* said; // on the console; null: nothing
    } cases[] = {
        {"ads.json", true, nullptr},
        {"broken.json", false, "is not a JSON object: no ads"},
        {"missing.json", false, "cannot be read"},
    };
    for (const bool fromEnvironment : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromEnvironment ? " from the environment" : " from shell.conf"));
            writeFileBytes(folder / "shell.conf", fromEnvironment ? "" : std::string("ad_config = ") + c.name + "\n");
            if (fromEnvironment)
                setenv("ZENTRI_AD_CONFIG", c.name, 1);
            const ShellSettings settings = zentri::loadShellSettings(data);
            unsetenv("ZENTRI_AD_CONFIG");
            EXPECT_EQ(settings.adConfig, data + c.name);
            LogCapture console;
            AppController& shell = launch(settings);
            EXPECT_EQ(shell.adConfiguration().read, c.read);
            EXPECT_EQ(console.count("the ad configuration "), c.said ? 1u : 0u) << console.text();
            if (c.said) {
                EXPECT_TRUE(console.contains(c.said)) << console.text();
            }
        }
    }
    // An absolute one stays as it is.
    writeFileBytes(folder / "shell.conf", "ad_config = " + (folder / "ads.json").string() + "\n");
    EXPECT_EQ(zentri::loadShellSettings(data).adConfig, (folder / "ads.json").string());
}

TEST(HttpFetch, OnlyWholeSmallSuccessfulRepliesOverTheWebsOwnProtocolsAreTaken)
{
    LoopbackHttpServer server;
    struct Case
    {
        const char* what;
        std::string reply; // empty: no answer at all
        std::string url;
        const char* body;  // null: the request fails
    };
    const Case cases[] = {
        {"a reply", LoopbackHttpServer::reply(200, "{}"), server.address() + "/a", "{}"},
        {"as large as allowed", LoopbackHttpServer::reply(200, std::string(64, 'x')), server.address(),
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"larger than allowed", LoopbackHttpServer::reply(200, std::string(65, 'x')), server.address(), nullptr},
        {"a status other than 2xx", LoopbackHttpServer::reply(404, "missing"), server.address(), nullptr},
        {"a redirect to a file",
         LoopbackHttpServer::reply(302, "", "Location: file:///etc/hostname\r\n"), server.address(), nullptr},
        {"no answer in time", "", server.address(), nullptr},
        {"nobody listening", "", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()), nullptr},
        {"another protocol", "", "file:///etc/hostname", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply.empty())
            server.beSilent();
        else
            server.answer(c.reply);
        zentri::HttpFetch fetch(c.url, zentri::HttpFetch::Limits{300, 64});
        for (int i = 0; i < 500 && !fetch.done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fetch.done());
        const zentri::HttpFetch::Result result = fetch.take();
        EXPECT_EQ(result.ok, c.body != nullptr) << result.error;
        if (c.body != nullptr)
            EXPECT_EQ(result.body, c.body);
        else
            EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(server.requests().front(), "GET /a HTTP/1.1");

    // A request under way ends at once when its fetch goes.
    server.beSilent();
    auto ended = std::async(std::launch::async, [&] { zentri::HttpFetch(server.address(), zentri::HttpFetch::Limits{60000, 64}); });
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ended.wait();
}

TEST_F(AppShellTest, AMovieEndsASecondLaterAsTheSettingsSay)
{
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success);
        heard.clear();
        ShellSettings settings;
        settings.movieResult = success ? zentri::MovieResult::Success : zentri::MovieResult::Failure;
        AppController& shell = launch(settings);
        ASSERT_TRUE(shell.isMovieRewardReady());
        shell.showMovieReward();
        EXPECT_FALSE(shell.isMovieRewardReady());
        run(0.9f);
        EXPECT_TRUE(heard.empty());
        run(0.2f);
        EXPECT_EQ(heard, std::vector<std::string>{success ? "successMovieReward" : "failedMovieReward"});
        // After a movie watched to the end the next one is ready; after a failed play none is,
        // and an offer answers failure at once.
        EXPECT_EQ(shell.isMovieRewardReady(), success);
        heard.clear();
        shell.showMovieReward();
        EXPECT_EQ(heard, success ? std::vector<std::string>{} : std::vector<std::string>{"failedMovieReward"});
        run(1.1f);
    }
    // No movie ready: failure at once.
    heard.clear();
    ShellSettings none;
    none.movieReady = false;
    launch(none).showMovieReward();
    EXPECT_EQ(heard, std::vector<std::string>{"failedMovieReward"});
}

TEST_F(AppShellTest, TweetsArePostedCancelledOrRefusedOffline)
{
    struct Case
    {
        zentri::TweetOutcome outcome;
        bool networkDropsWithinASecond;
        const char* atOnce;     // heard before any frame, or null
        const char* aSecondOn;  // heard after a second, or null
    };
    const Case cases[] = {
        {zentri::TweetOutcome::Post, false, nullptr, "sendTweet"},
        {zentri::TweetOutcome::Post, true, nullptr, "cancelTweet"},
        {zentri::TweetOutcome::Cancel, false, "cancelTweet", nullptr},
        {zentri::TweetOutcome::Offline, false, "cancelTweet", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome) * 2 + c.networkDropsWithinASecond);
        heard.clear();
        ShellSettings settings;
        settings.tweet = c.outcome;
        settings.site = "https://maker.test/";
        AppController& shell = launch(settings);
        shell.sendTwitter("总额赚了 1円！", "gobu_tweet_pop3.png", "/rodizoz/");
        std::vector<std::string> expected;
        if (c.atOnce != nullptr)
            expected.push_back(c.atOnce);
        EXPECT_EQ(heard, expected);
        if (c.networkDropsWithinASecond)
            shell.settings().tweet = zentri::TweetOutcome::Offline;
        run(1.1f);
        if (c.aSecondOn != nullptr)
            expected.push_back(c.aSecondOn);
        EXPECT_EQ(heard, expected);
        const auto lines = log("tweets");
        EXPECT_EQ(countContaining(lines, R"("text":"总额赚了 1円！","image":"gobu_tweet_pop3.png","url":"https://maker.test/rodizoz/")"),
                  1u);
        EXPECT_EQ(countContaining(lines, R"("op":"alert")"), c.outcome == zentri::TweetOutcome::Offline ? 1u : 0u);
        fs::remove(controller->logPath("tweets"));
    }
}

TEST_F(AppShellTest, NotificationsAreScheduledOnlyForTimesAhead)
{
    AppController& shell = launch();
    shell.setLocalNotification(0, "now");
    shell.setLocalNotification(-5, "past");
    shell.setLocalNotification(1, "soon");
    ASSERT_EQ(shell.pendingNotifications().size(), 1u);
    EXPECT_EQ(shell.pendingNotifications()[0].fireTime, clock.now() + 1);
    EXPECT_EQ(shell.pendingNotifications()[0].badge, 1);
    EXPECT_EQ(shell.applicationBadge(), 0);
    clock.advance(1);
    EXPECT_EQ(shell.applicationBadge(), 1);
    shell.clearLocalNotification();
    EXPECT_TRUE(shell.pendingNotifications().empty());
    EXPECT_EQ(shell.applicationBadge(), 0);
    const auto lines = log("notifications");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"op":"schedule","fireTime":1700000001,"text":"soon","badge":1,"sound":"default","action":"davu"})");
    EXPECT_EQ(lines[1], R"({"op":"clear","badge":0})");
}

TEST_F(AppShellTest, ALogThatCannotBeWrittenIsSaidOnceUntilItWorksAgain)
{
    AppController& shell = launch();
    const fs::path moved = folder.string() + ".moved";
    // The data folder goes away under the game and a file takes its place: no log can be written.
    const auto breakFolder = [&] {
        fs::remove_all(moved);
        fs::rename(folder, moved);
        writeFileBytes(folder, "not a folder");
    };
    const auto mendFolder = [&] {
        fs::remove(folder);
        fs::rename(moved, folder);
    };
    // A run's worth of each service's writes.
    const auto play = [&] {
        for (int i = 0; i < 6; ++i) {
            shell.showAdForScreen(i % 2 ? "facility" : "game");
            shell.sendAnalyticsScreenView("游戏画面");
            shell.setLocalNotification(60 + i, "back to work");
        }
        shell.clearLocalNotification();
    };
    const auto said = [&](const LogCapture& lines, const char* service) {
        return lines.count(std::string("the ") + service + " log " + (folder / service).string()
                           + ".jsonl cannot be written: Not a directory");
    };
    const char* const services[] = {"ads", "analytics", "notifications"};

    breakFolder();
    {
        LogCapture lines;
        play();
        for (const char* service : services)
            EXPECT_EQ(said(lines, service), 1u) << service << " in:\n" << lines.text();
        EXPECT_TRUE(lines.contains("ads.jsonl cannot be written: Not a directory; its records are left out until it "
                                   "can be written again\n"))
            << lines.text();
    }
    // Once a log works again, nothing is said, and a new failure is said once more.
    mendFolder();
    {
        LogCapture lines;
        play();
        EXPECT_EQ(lines.text(), "");
        EXPECT_EQ(countContaining(log("analytics"), R"("op":"screen")"), 6u);
    }
    breakFolder();
    {
        LogCapture lines;
        play();
        for (const char* service : services)
            EXPECT_EQ(said(lines, service), 1u) << service << " in:\n" << lines.text();
    }
    mendFolder();
}

TEST_F(AppShellTest, TheScreensRequestsReachTheShellsServices)
{
    GameShell& shell = launch();
    EXPECT_TRUE(shell.isMovieRewardReady());
    shell.sendAnalyticsScreenView("游戏画面");
    shell.sendAnalyticsEvent("推特", "通过推特挽回投资失败", nullptr);
    shell.sendAnalyticsEvent("a", "b", "c");
    shell.requestReview();
    // A screen's transitions and the back button change no ad.
    const size_t ads = log("ads").size();
    shell.screenShown("game");
    shell.screenHidden("game");
    shell.showBack2GameAd();
    EXPECT_EQ(log("ads").size(), ads);
    // The equipment and status screens' wall buttons open the wall ad.
    shell.showFacilityReward();
    shell.showStatusReward();
    EXPECT_EQ(countContaining(log("ads"), R"("op":"interstitial","spot":"GOBU03")"), 2u);
    const auto lines = log("analytics");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"op":"screen","name":"游戏画面"})");
    EXPECT_EQ(lines[1], R"({"op":"event","category":"推特","action":"通过推特挽回投资失败"})");
    EXPECT_EQ(lines[2], R"({"op":"event","category":"a","action":"b","label":"c"})");
    EXPECT_EQ(log("review"), std::vector<std::string>{R"({"op":"open","url":"itms-apps:///app/id"})"});
}

} // namespace
