#pragma once

// The free functions through which the game reaches the app shell (ads, analytics, sharing).
// The app shell defines them; a program that links the game without a shell does not link.
// Texts are UTF-8.

void showAdForScreen(const char* screen);
// Hooks around a screen's transitions; they answer the name given.
const char* screenShown(const char* screen);
const char* screenHidden(const char* screen);
// The wall ad behind the equipment and status screens' wall buttons.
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
void sendAnalyticsScreenView(const char* screen);
// A null label is sent as absent.
void sendAnalyticsEvent(const char* category, const char* action, const char* label);
