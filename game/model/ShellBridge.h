#pragma once

#include <string>

// What the game's model asks of the app shell: whether a movie ad may be offered, and posting
// a tweet. The shell implements it; the operations that need it take it as an argument, so none
// of them can run without one.
class ShellBridge
{
public:
    virtual ~ShellBridge() = default;

    // A movie ad is loaded and ready to play.
    virtual bool isMovieRewardReady() = 0;
    // The ad configuration's review check has passed.
    virtual bool isReviewCompleted() = 0;
    // Offers the post; the shell answers later with the custom event "sendTweet" or
    // "cancelTweet".
    virtual void sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url) = 0;
};
