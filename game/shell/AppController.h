#pragma once

#include "core/GameShell.h"
#include "shell/AdConfiguration.h"
#include "shell/HttpFetch.h"
#include "shell/ServiceLog.h"
#include "shell/ShellSettings.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kaze {
class Node;
class LayerColor;
class Scheduler;
} // namespace kaze

// The app shell's side of the game: ads, the rewarded movie, tweets, the review page, local
// notifications, analytics and audience data. Every outside service is an offline stand-in: it
// writes what it was asked to do to its log in the data folder and answers as the settings say.
// Only the ad configuration may come from the network, from the ad service the settings name.
// Answers that come later reach the game as custom events of the
// engine's event dispatcher ("successMovieReward", "failedMovieReward", "sendTweet",
// "cancelTweet"). It is the game's one shell: the app delegate hands it to the game's screens.
//
// Main thread only. launch(), the ads and the later answers need a running Director (its
// scheduler, window size and event dispatcher).
class AppController : public GameShell
{
public:
    // A pending local notification.
    struct Notification
    {
        std::time_t fireTime;
        std::string text;
        int badge;
    };

    AppController(zentri::ShellSettings settings, const std::string& dataFolder);
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The launch: keeps the screen from blanking while the game is in front (the idle timer is
    // disabled), then the ad clients' launch: starts the delayed answers' clock (a per-frame
    // callback of the engine's scheduler), reads the ad configuration and the interstitial
    // counter.
    void launch();
    // On every return to the foreground, before the game's own work: disables the idle timer
    // again and reads the configuration again.
    void willEnterForeground();
    // After the game's own work on going to the background, and at the end of the program: the
    // idle timer is enabled again.
    void didEnterBackground();
    void willTerminate();

    zentri::ShellSettings& settings() { return _settings; }
    // The ad configuration. From the ad service it is fetched without waiting, and the one
    // before stays (none at launch: no ads) until the reply has been taken in by update();
    // otherwise it is the local document or the built-in one, read at once.
    const zentri::AdConfiguration& adConfiguration() const { return _adConfiguration; }
    // Whether a fetch of the configuration is under way.
    bool isFetchingAdConfiguration() const { return _adFetch != nullptr; }
    // The node banners are drawn on, above the game (the program makes it the Director's
    // notification node).
    kaze::Node* overlay() const { return _overlay; }

    // Ads.
    void setBootAd();
    void setAppBackAd();
    void showAdForScreen(const std::string& screen) override;
    void setBannerAd(const std::string& key, float x, float y, float width, float height);
    void closeAd();
    void showWallAd();
    // The wall ad; the game's screens ask for it by their names.
    void showFacilityReward() override { showWallAd(); }
    void showStatusReward() override { showWallAd(); }
    void showInterstitialAd();
    void showNativeAdGame() override;
    void closeNativeAdGame() override;
    void showNativeAdTrouble() override;
    void closeNativeAdTrouble() override;
    // The back button's ad: there is none.
    void showBack2GameAd() override {}
    // Every third call answers true.
    bool isEnableShowInterstitial();
    bool isReviewCompleted() override;
    bool isMovieRewardReady() override;
    void showMovieReward() override;
    // The screens' transitions change no ad.
    void screenShown(const std::string&) override {}
    void screenHidden(const std::string&) override {}

    // Sharing and review.
    void sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url) override;
    void requestReview() override;

    // Local notifications: one that fires `seconds` from now; all cancelled and the badge 0.
    void setLocalNotification(int seconds, const std::string& text);
    void clearLocalNotification();
    const std::vector<Notification>& pendingNotifications() const { return _notifications; }
    // The number on the app's icon: that of the last notification already due, until cleared.
    int applicationBadge() const;

    // Analytics and audience data.
    void initAnalyticsTracker(const std::string& trackingId);
    void sendAnalyticsScreenView(const std::string& screen) override;
    // A null label goes out without one.
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const char* label) override;
    void sendAnalyticsSessionStart();
    void sendAnalyticsSessionFinish();
    void setAudienceDataValue(const std::string& key, const std::string& value);
    void launchAudienceData();

    // Runs the delayed answers that are due, and takes in the ad service's reply once it came.
    void update(float seconds);

    std::string logPath(const std::string& service) const { return _log.pathOf(service); }

private:
    void readAdConfiguration();
    // Takes in the document `source` gave; `obtained` is false when none could be had (and that
    // was said), so an empty text then is no broken document.
    void useAdConfiguration(const std::string& text, const std::string& source, bool obtained);
    void showPopUpAd();
    void after(float seconds, std::function<void()> job);
    void dispatch(const char* event);
    void setWebPanel(const char* panel, bool* shown, bool show);
    // A path of the maker's site as a full address.
    std::string onSite(const std::string& path) const;

    struct Delayed
    {
        float remaining;
        std::function<void()> job;
    };

    zentri::ShellSettings _settings;
    zentri::ServiceLog _log;
    zentri::AdConfiguration _adConfiguration;
    kaze::Node* _overlay = nullptr;     // retained
    kaze::LayerColor* _banner = nullptr; // a child of the overlay while shown
    kaze::Scheduler* _scheduler = nullptr; // retained while the controller runs
    std::unique_ptr<zentri::HttpFetch> _adFetch; // the fetch under way, if any
    std::vector<Delayed> _delayed;
    std::vector<Notification> _notifications;
    int _badge = 0;
    int _interstitialCount = 0;
    // The movie client has a movie fetched: at launch when the settings say so, again after a
    // movie watched to the end; not while one plays, nor after one failed to play.
    bool _movieReady = false;
    bool _audienceLaunched = false;
    bool _gamePanelShown = false;
    bool _troublePanelsShown = false;
};
