#pragma once

#include "core/GameShell.h"

#include <string>
#include <vector>

// The app shell as the game's tests see it: it answers as the test sets and notes every request
// in order, as "showAdForScreen howTo", "screenShown game", "screenView 游戏画面",
// "event 画面迁移 游戏画面", "sendTwitter <text>" or the request's bare name. Nothing answers later
// unless the test dispatches the event itself.
class RecordingShell : public GameShell
{
public:
    struct AnalyticsEvent
    {
        // The screen of the screen view sent before the event.
        std::string screen, category, action;
        // "(none)" for an absent label.
        std::string label;
    };
    struct Tweet
    {
        std::string text, image, url;
    };

    bool isMovieRewardReady() override { return movieReady; }
    bool isReviewCompleted() override { return reviewCompleted; }
    void sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url) override;
    void showAdForScreen(const std::string& screen) override { note("showAdForScreen " + screen); }
    void screenShown(const std::string& screen) override { note("screenShown " + screen); }
    void screenHidden(const std::string& screen) override { note("screenHidden " + screen); }
    void showFacilityReward() override { note("showFacilityReward"); }
    void showStatusReward() override { note("showStatusReward"); }
    void showMovieReward() override { note("showMovieReward"); }
    void showNativeAdGame() override { note("showNativeAdGame"); }
    void closeNativeAdGame() override { note("closeNativeAdGame"); }
    void showNativeAdTrouble() override { note("showNativeAdTrouble"); }
    void closeNativeAdTrouble() override { note("closeNativeAdTrouble"); }
    void showBack2GameAd() override { note("showBack2GameAd"); }
    void requestReview() override { note("requestReview"); }
    void sendAnalyticsScreenView(const std::string& screen) override;
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const char* label) override;

    // How many times the request was noted.
    int count(const std::string& call) const;
    bool called(const std::string& call) const { return count(call) > 0; }
    // The screen whose ads were placed last; "(none)" before any.
    std::string lastAdScreen() const;

    bool movieReady = true;
    bool reviewCompleted = true;
    std::vector<std::string> calls;
    std::vector<AnalyticsEvent> events;
    std::vector<Tweet> tweets;

private:
    void note(const std::string& call) { calls.push_back(call); }

    std::string _lastScreenView;
};
