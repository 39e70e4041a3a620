// The app shell's free functions, recorded for the game's screen tests: the movie ad is never
// ready, everything else only notes its call.
#include "ShellBridgeFunctions.h"

#include "game/screens/ShellCalls.h"

// A single list for the whole process, built on first use and kept until exit; nothing in this
// file ever clears it.
std::vector<std::string>& shellCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace {
void note(const std::string& call)
{
    shellCalls().push_back(call);
}
// Null becomes an empty string, so the string concatenations in the callers never build a string
// from a null pointer.
std::string text(const char* value)
{
    return value != nullptr ? value : "";
}
} // namespace

void showAdForScreen(const char* screen) { note("showAdForScreen " + text(screen)); }
// Unlike screenHidden, this records nothing, so entering a screen leaves no "screenShown" entry;
// the argument is returned unchanged.
const char* screenShown(const char* screen) { return screen; }
const char* screenHidden(const char* screen)
{
    note("screenHidden " + text(screen));
    return screen;
}
void showMovieReward() { note("showMovieReward"); }
// Always false, so the code under test never finds a movie reward ready; the same goes for
// isReviewCompleted.
bool isMovieRewardReady() { return false; }
bool isReviewCompleted() { return false; }
void showNativeAdGame() { note("showNativeAdGame"); }
void closeNativeAdGame() { note("closeNativeAdGame"); }
void showNativeAdTrouble() { note("showNativeAdTrouble"); }
void showBack2GameAd() { note("showBack2GameAd"); }
// Only the text to post is recorded; the other two arguments are ignored.
void sendTwitter(const char* textToPost, const char*, const char*) { note("sendTwitter " + text(textToPost)); }
void requestReview() { note("requestReview"); }
void sendAnalyticsScreenView(const char* screen) { note("screenView " + text(screen)); }
// Records only the category and the action; the third argument is dropped.
void sendAnalyticsEvent(const char* category, const char* action, const char*)
{
    note("event " + text(category) + " " + text(action));
}
void showFacilityReward() { note("showFacilityReward"); }
void showStatusReward() { note("showStatusReward"); }
void closeNativeAdTrouble() { note("closeNativeAdTrouble"); }
