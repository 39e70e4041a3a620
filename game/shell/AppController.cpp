/*
 * Carries out the platform services the game calls for (ads, movie rewards, tweets, store review,
 * notifications, analytics, audience data) by writing a record of each to its log. It answers the
 * game with custom events sent through the engine's dispatcher. launch() must run first: it
 * attaches update() to the Director's scheduler, and update() delivers the ad service's reply and
 * runs the delayed answers queued by after(). The parsed ad configuration decides which banners,
 * pop-ups and interstitials appear. A banner is a grey colour layer in _overlay, and at most one
 * exists at a time.
 */
#include "shell/AppController.h"

#include "core/EventNames.h"
#include "model/GameClock.h"

#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "2d/Node.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "platform/Device.h"
#include "platform/UserDefault.h"

#include <stdexcept>

namespace {

// The running engine's Director; it must exist for what needs one.
kaze::Director& director(const char* need)
{
    // Throws std::logic_error naming the caller's need when no Director exists.
    kaze::Director* running = kaze::Director::getInstanceIfExists();
    if (running == nullptr)
        throw std::logic_error(std::string("the app shell's ") + need + ": no engine is running");
    return *running;
}

// The app's own short version string, compared with the version under review.
const char* const kAppVersion = "1.0";
// Ad configuration documents are small; a larger file or reply is not one.
constexpr size_t kMaxAdConfigurationBytes = 1024 * 1024;
// The ad service answers in this time or not at all.
constexpr long kAdServiceTimeoutMilliseconds = 10000;
// The service's document for this app: its path and query after the service's address.
const char* const kAdReferencePath = "ad_reference.php?app_id=";
const char* const kAdAppId = "3";
// The delay of a movie's end and of a posted tweet's bonus check.
constexpr float kAnswerDelaySeconds = 1.0f;
const kaze::Color4B kBannerColour(128, 128, 128, 255);

const char* const kOfficePanel = "/rodizoz_ad/keijiban.html";
const char* const kTroublePanels = "/rodizoz_ad/01.html /rodizoz_ad/02.html";

const char* tweetOutcomeName(zentri::TweetOutcome outcome)
{
    switch (outcome) {
    case zentri::TweetOutcome::Post:
        return "post";
    case zentri::TweetOutcome::Cancel:
        return "cancel";
    case zentri::TweetOutcome::Offline:
        break;
    }
    return "offline";
}

} // namespace

AppController::AppController(zentri::ShellSettings settings, const std::string& dataFolder)
    : _settings(std::move(settings))
    , _log(dataFolder)
{
    // Retained here and released in the destructor, so the overlay outlives any scene change.
    _overlay = kaze::Node::create();
    _overlay->retain();
}

AppController::~AppController()
{
    // Unscheduling first means the scheduler can no longer call update on a destroyed controller.
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    _overlay->release();
}

void AppController::launch()
{
    kaze::Scheduler* scheduler = director("clock").getScheduler();
    // A second launch on the same scheduler schedules nothing again. A different scheduler takes
    // over, and the old one is unscheduled and released.
    if (_scheduler != scheduler) {
        if (_scheduler != nullptr) {
            _scheduler->unscheduleAllForTarget(this);
            _scheduler->release();
        }
        _scheduler = scheduler;
        _scheduler->retain();
        _scheduler->schedulePerFrame([this](float seconds) { update(seconds); }, this, 0, false);
    }
    kaze::Device::setIdleTimerDisabled(true);
    readAdConfiguration();
    // The saved count seeds the interstitial cycle; see isEnableShowInterstitial.
    _interstitialCount = kaze::UserDefault::getInstance()->getIntegerForKey("interstitialShowCount", 0);
    _movieReady = _settings.movieReady;
    _log.write("ads", zentri::LogRecord()
                          .text("op", "movieClient")
                          .text("appId", _settings.movieAppId)
                          .flag("ready", isMovieRewardReady()));
}

void AppController::willEnterForeground()
{
    kaze::Device::setIdleTimerDisabled(true);
    readAdConfiguration();
}

void AppController::didEnterBackground()
{
    kaze::Device::setIdleTimerDisabled(false);
}

void AppController::willTerminate()
{
    kaze::Device::setIdleTimerDisabled(false);
}

// A start or a return never hangs on the document: the ad service's reply is waited for on a
// thread of its own, a local file is read without waiting.
void AppController::readAdConfiguration()
{
    const std::string& service = _settings.adService;
    if (!service.empty()) {
        // A fetch still under way brings the document all the same.
        if (_adFetch == nullptr) {
            // A slash is added only when the service address lacks a trailing one, so the path is
            // never joined with two slashes.
            const std::string url = service + (service.back() == '/' ? "" : "/") + kAdReferencePath + kAdAppId;
            _adFetch = std::make_unique<zentri::HttpFetch>(
                url, zentri::HttpFetch::Limits{kAdServiceTimeoutMilliseconds, kMaxAdConfigurationBytes});
        }
        // The fetch result is picked up in update, which passes it to useAdConfiguration.
        return;
    }
    // With no file set, the built-in document is used.
    std::string text = zentri::kDefaultAdConfiguration;
    std::string source = "built-in";
    bool obtained = true;
    if (!_settings.adConfig.empty()) {
        source = _settings.adConfig;
        std::string why;
        obtained = zentri::readSmallFile(_settings.adConfig, kMaxAdConfigurationBytes, &text, &why);
        if (!obtained) {
            kaze::log("the ad configuration cannot be read (%s): no ads", why.c_str());
            // An unreadable file leaves empty text, which fails to parse, so read stays false and
            // no spot has an ad.
            text.clear();
        }
    }
    useAdConfiguration(text, source, obtained);
}

void AppController::useAdConfiguration(const std::string& text, const std::string& source, bool obtained)
{
    _adConfiguration = zentri::parseAdConfiguration(text, zentri::adSpotKeys());
    // A document that could not be had was said already.
    if (obtained && !_adConfiguration.read)
        kaze::log("the ad configuration from %s is not a JSON object: no ads", source.c_str());
    // One log record lists the source, the read flag, each spot's kind and the review check.
    zentri::LogRecord record;
    record.text("op", "config").text("source", source).flag("read", _adConfiguration.read);
    for (const std::string& key : zentri::adSpotKeys())
        record.number(key, _adConfiguration.kindOf(key));
    record.flag("reviewCompleted", isReviewCompleted());
    _log.write("ads", record);
}

bool AppController::isReviewCompleted()
{
    // All three must hold. The built-in document's "0" differs from "1.0", so it passes. A missing
    // or matching version, or an unread document, fails.
    return _adConfiguration.read && _adConfiguration.hasVersionUnderReview
           && _adConfiguration.versionUnderReview != kAppVersion;
}

bool AppController::isEnableShowInterstitial()
{
    // Every third call shows one. From a count of 0: the first call returns false and the count
    // goes to 1, the second returns false and it goes to 2, the third returns true and it goes
    // back to 0.
    const bool show = _interstitialCount > 1;
    _interstitialCount = _interstitialCount < 2 ? _interstitialCount + 1 : 0;
    return show;
}

void AppController::setBootAd()
{
    showPopUpAd();
}

void AppController::setAppBackAd()
{
    showPopUpAd();
}

void AppController::showPopUpAd()
{
    // A pop-up is logged only after the review check and only when GOBU04 is kind 2.
    if (!isReviewCompleted() || _adConfiguration.kindOf("GOBU04") != 2)
        return;
    _log.write("ads", zentri::LogRecord().text("op", "popup").text("spot", "GOBU04").number("kind", 2));
}

void AppController::showAdForScreen(const std::string& screen)
{
    const float height = director("ads").getWinSize().height;
    // Screen names not listed below change nothing.
    if (screen == "opening") {
        // Banner y is measured from the top. Height - 50 puts a 50-high banner at the bottom edge,
        // and height - 100 puts it 50 above it.
        setBannerAd("GOBU01", 0.0f, height - 50.0f, 320.0f, 50.0f);
    } else if (screen == "game") {
        closeAd();
        setWebPanel(kTroublePanels, &_troublePanelsShown, false);
        setBannerAd("GOBU01", 0.0f, height - 50.0f, 320.0f, 50.0f);
    } else if (screen == "facility" || screen == "trouble" || screen == "status" || screen == "howTo") {
        closeAd();
        // The trouble screen hides the office panel; the other screens hide the trouble panels,
        // and all but the facility screen also hide the office panel.
        if (screen == "trouble") {
            setWebPanel(kOfficePanel, &_gamePanelShown, false);
        } else {
            setWebPanel(kTroublePanels, &_troublePanelsShown, false);
            if (screen != "facility")
                setWebPanel(kOfficePanel, &_gamePanelShown, false);
        }
        setBannerAd("GOBU01", 0.0f, height - 100.0f, 320.0f, 50.0f);
        showInterstitialAd();
        // On the trouble screen the trouble panels are shown again after the banner and the
        // interstitial.
        if (screen == "trouble")
            setWebPanel(kTroublePanels, &_troublePanelsShown, true);
    }
}

// The frame is the phone's: y measured down from the top of the screen, in points.
void AppController::setBannerAd(const std::string& key, float x, float y, float width, float height)
{
    // Any earlier banner is closed first, so at most one exists.
    closeAd();
    const int kind = _adConfiguration.kindOf(key);
    _log.write("ads", zentri::LogRecord()
                          .text("op", "banner")
                          .text("spot", key)
                          .number("kind", kind)
                          .numbers("frame", {x, y, width, height}));
    // Other kinds are logged but get no banner.
    if (kind != 1 && kind != 2 && kind != 4 && kind != 5)
        return;
    const float screenHeight = director("banner").getWinSize().height;
    _banner = kaze::LayerColor::create(kBannerColour, width, height);
    // Flips the phone frame into engine coordinates. Example: screen 568 high, y 518, height 50
    // gives a bottom at 568 - 518 - 50 = 0.
    _banner->setPosition(kaze::Vec2(x, screenHeight - y - height));
    _overlay->addChild(_banner);
}

void AppController::closeAd()
{
    if (_banner == nullptr)
        return;
    // Removed with cleanup, and the pointer is cleared so a second close does nothing.
    _overlay->removeChild(_banner, true);
    _banner = nullptr;
}

void AppController::showWallAd()
{
    if (!isReviewCompleted())
        return;
    const int kind = _adConfiguration.kindOf("GOBU03");
    // The wall ad appears only for kind 4 or 1.
    if (kind == 4 || kind == 1)
        _log.write("ads", zentri::LogRecord().text("op", "interstitial").text("spot", "GOBU03").number("kind", kind));
}

void AppController::showInterstitialAd()
{
    // Because the review check comes first, the interstitial cycle advances only once the review
    // is completed.
    if (!isReviewCompleted() || !isEnableShowInterstitial())
        return;
    const int kind = _adConfiguration.kindOf("GOBU02");
    // The interstitial appears only for kind 5 or 1.
    if (kind == 5 || kind == 1)
        _log.write("ads", zentri::LogRecord().text("op", "interstitial").text("spot", "GOBU02").number("kind", kind));
}

void AppController::setWebPanel(const char* panel, bool* shown, bool show)
{
    *shown = show;
    _log.write("ads", zentri::LogRecord().text("op", show ? "showPanel" : "hidePanel").text("pages", panel));
}

void AppController::showNativeAdGame()
{
    setWebPanel(kOfficePanel, &_gamePanelShown, true);
}

void AppController::closeNativeAdGame()
{
    setWebPanel(kOfficePanel, &_gamePanelShown, false);
}

void AppController::showNativeAdTrouble()
{
    setWebPanel(kTroublePanels, &_troublePanelsShown, true);
}

void AppController::closeNativeAdTrouble()
{
    setWebPanel(kTroublePanels, &_troublePanelsShown, false);
    // Closing the trouble panels also logs a reload of their pages.
    _log.write("ads", zentri::LogRecord().text("op", "reloadPanel").text("pages", kTroublePanels));
}

bool AppController::isMovieRewardReady()
{
    return _movieReady;
}

// A movie that cannot play answers failure at once, the review check included: the game mutes
// itself while it offers a movie and only an answer lets it sound again.
void AppController::showMovieReward()
{
    const bool plays = isReviewCompleted() && isMovieRewardReady();
    _log.write("ads", zentri::LogRecord().text("op", "movie").flag("plays", plays));
    if (!plays) {
        dispatch(events::kFailedMovieReward);
        return;
    }
    // Not ready while the movie plays, so a second request before the answer fails at once.
    _movieReady = false;
    after(kAnswerDelaySeconds, [this] {
        // Read when the delay ends, not when the movie was asked for.
        const bool watched = _settings.movieResult == zentri::MovieResult::Success;
        // The client fetches the next movie after one was watched; after a failed play none
        // is ready.
        _movieReady = watched && _settings.movieReady;
        _log.write("ads", zentri::LogRecord().text("op", "movieEnded").flag("watched", watched));
        dispatch(watched ? events::kSuccessMovieReward : events::kFailedMovieReward);
    });
}

std::string AppController::onSite(const std::string& path) const
{
    // Only paths beginning with '/' are joined to the site; an empty path, another form or no site
    // leaves the path as it is.
    if (path.empty() || path[0] != '/' || _settings.site.empty())
        return path;
    const bool slash = _settings.site.back() == '/';
    // A site ending in '/' loses that slash, so "site/" joined with "/a" gives "site/a".
    return (slash ? _settings.site.substr(0, _settings.site.size() - 1) : _settings.site) + path;
}

void AppController::sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url)
{
    // Taken from the settings at the time of the call.
    const zentri::TweetOutcome outcome = _settings.tweet;
    _log.write("tweets", zentri::LogRecord()
                             .text("op", "compose")
                             .text("text", text)
                             .text("image", imageFile)
                             .text("url", onSite(url))
                             .text("outcome", tweetOutcomeName(outcome)));
    switch (outcome) {
    case zentri::TweetOutcome::Offline:
        // The player reads the alert and presses its one button.
        _log.write("tweets", zentri::LogRecord()
                                 .text("op", "alert")
                                 .text("title", "ネットワークに接続できません")
                                 .text("message", "ネットワークに接続できません。ネットワークの状態を確認してください。"));
        dispatch(events::kCancelTweet);
        break;
    case zentri::TweetOutcome::Cancel:
        dispatch(events::kCancelTweet);
        break;
    case zentri::TweetOutcome::Post:
        // The bonus goes out only when the network is still there a second later.
        after(kAnswerDelaySeconds, [this] {
            // Read again when the delay ends, so a change to Offline during that second cancels
            // the bonus.
            const bool online = _settings.tweet != zentri::TweetOutcome::Offline;
            _log.write("tweets", zentri::LogRecord().text("op", "bonusCheck").flag("online", online));
            dispatch(online ? events::kSendTweet : events::kCancelTweet);
        });
        break;
    }
}

void AppController::requestReview()
{
    const std::string url = "itms-apps://" + _settings.storeHost + "/app/id" + _settings.storeId;
    _log.write("review", zentri::LogRecord().text("op", "open").text("url", url));
}

// Only times really ahead are scheduled: a zero delay would call the player back at once.
void AppController::setLocalNotification(int seconds, const std::string& text)
{
    // Zero or negative delays schedule nothing.
    if (seconds < 1)
        return;
    // Fires at the current game time plus the delay, with badge 1.
    const Notification notification{GameClock::time() + seconds, text, 1};
    _notifications.push_back(notification);
    _log.write("notifications", zentri::LogRecord()
                                    .text("op", "schedule")
                                    .number("fireTime", static_cast<double>(notification.fireTime))
                                    .text("text", text)
                                    .number("badge", notification.badge)
                                    .text("sound", "default")
                                    .text("action", "davu"));
}

void AppController::clearLocalNotification()
{
    // Every pending notification goes, and the badge returns to 0.
    _notifications.clear();
    _badge = 0;
    _log.write("notifications", zentri::LogRecord().text("op", "clear").number("badge", 0));
}

int AppController::applicationBadge() const
{
    int badge = _badge;
    const std::time_t now = GameClock::time();
    for (const Notification& notification : _notifications)
        if (notification.fireTime <= now)
            badge = notification.badge;
    return badge;
}

void AppController::initAnalyticsTracker(const std::string& trackingId)
{
    _log.write("analytics", zentri::LogRecord()
                                .text("op", "init")
                                .text("trackingId", trackingId)
                                .number("dispatchInterval", 20)
                                .flag("reportUncaughtExceptions", true));
}

void AppController::sendAnalyticsScreenView(const std::string& screen)
{
    _log.write("analytics", zentri::LogRecord().text("op", "screen").text("name", screen));
}

void AppController::sendAnalyticsEvent(const std::string& category, const std::string& action, const char* label)
{
    zentri::LogRecord record;
    record.text("op", "event").text("category", category).text("action", action);
    if (label != nullptr)
        record.text("label", label);
    _log.write("analytics", record);
}

void AppController::sendAnalyticsSessionStart()
{
    _log.write("analytics", zentri::LogRecord().text("op", "screen").text("session", "start"));
}

void AppController::sendAnalyticsSessionFinish()
{
    _log.write("analytics", zentri::LogRecord().text("op", "screen").text("session", "end"));
}

void AppController::setAudienceDataValue(const std::string& key, const std::string& value)
{
    _log.write("audience", zentri::LogRecord().text("op", "set").text("key", key).text("value", value));
}

void AppController::launchAudienceData()
{
    // Launched once; later calls do nothing.
    if (_audienceLaunched)
        return;
    _audienceLaunched = true;
    _log.write("audience", zentri::LogRecord().text("op", "launch"));
}

void AppController::after(float seconds, std::function<void()> job)
{
    // Delayed jobs run only from update, which runs only once launch has scheduled it.
    if (_scheduler == nullptr)
        throw std::logic_error("the app shell answers later only once launched");
    _delayed.push_back({seconds, std::move(job)});
}

void AppController::update(float seconds)
{
    if (_adFetch != nullptr && _adFetch->done()) {
        // Moved out of _adFetch first, so a later readAdConfiguration can start a new fetch.
        const std::unique_ptr<zentri::HttpFetch> fetch = std::move(_adFetch);
        const zentri::HttpFetch::Result reply = fetch->take();
        if (!reply.ok)
            kaze::log("the ad configuration cannot be fetched from %s (%s): no ads", fetch->url().c_str(),
                      reply.error.c_str());
        // A failed fetch passes obtained as false, so useAdConfiguration does not log a second
        // message for the same failure.
        useAdConfiguration(reply.body, fetch->url(), reply.ok);
    }
    std::vector<std::function<void()>> due;
    for (auto it = _delayed.begin(); it != _delayed.end();) {
        // Example: a job of 1.0 second with frames of 0.6 and 0.5 has 0.4 left, then -0.1, and
        // runs on the second frame.
        it->remaining -= seconds;
        if (it->remaining <= 0.0f) {
            due.push_back(std::move(it->job));
            it = _delayed.erase(it);
        } else {
            ++it;
        }
    }
    // Due jobs run after the loop, so a job that calls after() only appends to _delayed and the
    // next update counts it down.
    for (const auto& job : due)
        job();
}

void AppController::dispatch(const char* event)
{
    // Every answer reaches the game as a custom event on the running Director's dispatcher.
    director("answers").getEventDispatcher()->dispatchCustomEvent(event);
}
