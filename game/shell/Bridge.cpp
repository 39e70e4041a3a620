/*
 * Free functions the game calls, each forwarding one request to the installed AppController
 * through shell(). Null text arguments become empty strings, except the analytics label, which is
 * passed on as given. screenShown, screenHidden, showBack2GameAd and sendKVRLog never reach the
 * shell, so they work even with no controller installed.
 */
#include "shell/Bridge.h"

#include "shell/AppController.h"

#include <stdexcept>
#include <string>

namespace {

// Each forwarding call looks up the controller again, and throws when none is installed.
AppController& shell()
{
    AppController* controller = AppController::current();
    if (controller == nullptr)
        throw std::logic_error("the game called the app shell before one was installed");
    return *controller;
}

// A null pointer becomes an empty string, so the shell's methods always get a valid std::string.
std::string text(const char* value)
{
    return value != nullptr ? value : "";
}

} // namespace

void setBootAd()
{
    shell().setBootAd();
}

void setAppBackAd()
{
    shell().setAppBackAd();
}

void showAdForScreen(const char* screen)
{
    shell().showAdForScreen(text(screen));
}

// Returns its argument without touching the shell.
const char* screenShown(const char* screen)
{
    return screen;
}

const char* screenHidden(const char* screen)
{
    return screen;
}

// All three reward entry points open the same wall ad.
void showGameReward()
{
    shell().showWallAd();
}

void showFacilityReward()
{
    shell().showWallAd();
}

void showStatusReward()
{
    shell().showWallAd();
}

void showMovieReward()
{
    shell().showMovieReward();
}

bool isMovieRewardReady()
{
    return shell().isMovieRewardReady();
}

bool isReviewCompleted()
{
    return shell().isReviewCompleted();
}

void showNativeAdGame()
{
    shell().showNativeAdGame();
}

void closeNativeAdGame()
{
    shell().closeNativeAdGame();
}

void showNativeAdTrouble()
{
    shell().showNativeAdTrouble();
}

void closeNativeAdTrouble()
{
    shell().closeNativeAdTrouble();
}

void showBack2GameAd()
{
}

void sendTwitter(const char* message, const char* imageFile, const char* url)
{
    shell().sendTwitter(text(message), text(imageFile), text(url));
}

void requestReview()
{
    shell().requestReview();
}

void setLocalNotification(int seconds, const char* message)
{
    shell().setLocalNotification(seconds, text(message));
}

void clearLocalNotification()
{
    shell().clearLocalNotification();
}

void sendKVRLog(const char*)
{
}

void initAnalyticsTracker(const char* trackingId)
{
    shell().initAnalyticsTracker(text(trackingId));
}

void sendAnalyticsScreenView(const char* screen)
{
    shell().sendAnalyticsScreenView(text(screen));
}

void sendAnalyticsEvent(const char* category, const char* action, const char* label)
{
    // The label is passed on raw, so the shell can tell a null label from an empty one.
    shell().sendAnalyticsEvent(text(category), text(action), label);
}

void sendAnalyticsSessionStart()
{
    shell().sendAnalyticsSessionStart();
}

void sendAnalyticsSessionFinish()
{
    shell().sendAnalyticsSessionFinish();
}

void setAudienceDataValue(const char* key, const char* value)
{
    shell().setAudienceDataValue(text(key), text(value));
}

void launchAudienceData()
{
    shell().launchAudienceData();
}
