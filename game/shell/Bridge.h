#pragma once

// The game's only road to the app shell: free functions, each handing one request to the
// installed AppController. Texts are UTF-8. Answers come back as return values or, later, as
// custom events. Calling one with no AppController installed is a programming error and throws
// std::logic_error.

void setBootAd();
void setAppBackAd();
// "opening", "game", "facility", "trouble", "status" and "howTo" place that screen's ads;
// "base" and any other name change nothing.
void showAdForScreen(const char* screen);
// Hooks around a screen's transitions; they answer the name given.
const char* screenShown(const char* screen);
const char* screenHidden(const char* screen);
// The wall ad behind the wall-ad buttons.
void showGameReward();
void showFacilityReward();
void showStatusReward();
// Plays the movie ad; the game hears "successMovieReward" or "failedMovieReward".
void showMovieReward();
bool isMovieRewardReady();
bool isReviewCompleted();
void showNativeAdGame();
void closeNativeAdGame();
void showNativeAdTrouble();
void closeNativeAdTrouble();
void showBack2GameAd();
// The game hears "sendTweet" or "cancelTweet".
void sendTwitter(const char* text, const char* imageFile, const char* url);
void requestReview();
void setLocalNotification(int seconds, const char* text);
void clearLocalNotification();
// The game's debug lines; nothing records them.
void sendKVRLog(const char* text);
void initAnalyticsTracker(const char* trackingId);
void sendAnalyticsScreenView(const char* screen);
// A null label is sent as absent.
void sendAnalyticsEvent(const char* category, const char* action, const char* label);
void sendAnalyticsSessionStart();
void sendAnalyticsSessionFinish();
void setAudienceDataValue(const char* key, const char* value);
void launchAudienceData();
