#pragma once

#include <string>
#include <vector>

// The app shell as the dialogs' tests see it: the bridge functions record what the game asks
// and answer as the test sets; nothing answers later unless the test dispatches the event.
struct BridgeRecord
{
    struct AnalyticsEvent
    {
        std::string screen, category, action, label;
    };
    struct Tweet
    {
        std::string text, image, url;
    };

    bool movieReady = true;
    bool reviewCompleted = true;
    int moviesShown = 0;
    int reviewsRequested = 0;
    int nativeAdGameClosed = 0;
    int nativeAdTroubleClosed = 0;
    // The reward walls opened from the equipment and status screens.
    int rewardWallsShown = 0;
    std::vector<std::string> adScreens;
    std::vector<AnalyticsEvent> events;
    std::vector<Tweet> tweets;
    std::string lastScreenView;
};

// The one record, reset by each test.
BridgeRecord& bridgeRecord();
