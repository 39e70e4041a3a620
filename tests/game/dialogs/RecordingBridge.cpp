/*
 * Replaces the shell bridge functions with recorders that append to or count in the one
 * BridgeRecord returned by bridgeRecord. The two query functions answer from flags the test sets,
 * so a test reads afterwards what the game asked for. Functions the dialogs' tests do not check do
 * nothing or hand back their argument.
 */
#include "RecordingBridge.h"

#include "ShellBridgeFunctions.h"

BridgeRecord& bridgeRecord()
{
    // A function-local static, built on first use and shared by every test in the process.
    static BridgeRecord record;
    return record;
}

void showAdForScreen(const char* screen)
{
    bridgeRecord().adScreens.emplace_back(screen);
}

const char* screenShown(const char* screen)
{
    return screen;
}

const char* screenHidden(const char* screen)
{
    return screen;
}

void showMovieReward()
{
    ++bridgeRecord().moviesShown;
}

bool isMovieRewardReady()
{
    return bridgeRecord().movieReady;
}

bool isReviewCompleted()
{
    return bridgeRecord().reviewCompleted;
}

void showNativeAdGame() {}

void closeNativeAdGame()
{
    ++bridgeRecord().nativeAdGameClosed;
}

void showNativeAdTrouble() {}

void showBack2GameAd() {}

void sendTwitter(const char* text, const char* imageFile, const char* url)
{
    bridgeRecord().tweets.push_back({text, imageFile, url});
}

void requestReview()
{
    ++bridgeRecord().reviewsRequested;
}

void sendAnalyticsScreenView(const char* screen)
{
    bridgeRecord().lastScreenView = screen;
}

void sendAnalyticsEvent(const char* category, const char* action, const char* label)
{
    BridgeRecord& record = bridgeRecord();
    // Each event is tagged with the last screen view sent. A null label is stored as "(none)"
    // because a std::string cannot be built from a null pointer.
    record.events.push_back({record.lastScreenView, category, action, label != nullptr ? label : "(none)"});
}

void showFacilityReward()
{
    // Both reward walls add to one counter, so tests here cannot tell them apart.
    ++bridgeRecord().rewardWallsShown;
}

void showStatusReward()
{
    ++bridgeRecord().rewardWallsShown;
}

void closeNativeAdTrouble()
{
    ++bridgeRecord().nativeAdTroubleClosed;
}
