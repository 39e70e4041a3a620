#pragma once

#include "model/ShellBridge.h"

#include <string>

// The app shell as the game's screens reach it: ads and web panels, the rewarded movie, the
// review page and analytics, besides what the model asks of it (ShellBridge). Texts are UTF-8.
// Answers come back as return values or, later, as custom events ("successMovieReward",
// "failedMovieReward", "sendTweet", "cancelTweet").
//
// The app delegate hands the shell to the root layer, which hands it to every screen and to the
// shared dialog: none of them can be made without one. Main thread only.
class GameShell : public ShellBridge
{
public:
    // Places the ads of the screen named: "opening", "game", "facility", "trouble", "status" and
    // "howTo"; "base" and any other name change nothing.
    virtual void showAdForScreen(const std::string& screen) = 0;
    // A screen's enter transition has finished, or its exit transition has started.
    virtual void screenShown(const std::string& screen) = 0;
    virtual void screenHidden(const std::string& screen) = 0;
    // The wall ad behind the wall buttons of the equipment and the status screens.
    virtual void showFacilityReward() = 0;
    virtual void showStatusReward() = 0;
    // Plays the movie ad; the game hears "successMovieReward" or "failedMovieReward".
    virtual void showMovieReward() = 0;
    // Shows or hides the office's web-ad panel.
    virtual void showNativeAdGame() = 0;
    virtual void closeNativeAdGame() = 0;
    // Shows, or hides and reloads, the smoking room's two web-ad panels.
    virtual void showNativeAdTrouble() = 0;
    virtual void closeNativeAdTrouble() = 0;
    // The back button of the tab bar was pressed.
    virtual void showBack2GameAd() = 0;
    // Opens the store's page of the game.
    virtual void requestReview() = 0;
    // One screen view; one event, whose label goes out absent when null.
    virtual void sendAnalyticsScreenView(const std::string& screen) = 0;
    virtual void sendAnalyticsEvent(const std::string& category, const std::string& action, const char* label) = 0;
};
