#pragma once

#include "math/Rect.h"

#include <functional>
#include <string>

namespace kaze {

enum class KZMoviePlaybackState
{
    STOPPED = 0,
    PLAYING = 1,
    PAUSED = 2,
    INTERRUPTED = 3,
    SEEKING_FORWARD = 4,
    SEEKING_BACKWARD = 5,
};

enum class KZMovieSourceType
{
    UNKNOWN = 0,
    FILE = 1,
    STREAMING = 2,
};

enum class KZMovieControlStyle
{
    NONE = 0,
    EMBEDDED = 1,
    FULLSCREEN = 2,
};

enum class KZMovieScalingMode
{
    NONE = 0,
    ASPECT_FIT = 1,
    ASPECT_FILL = 2,
    FILL = 3,
};

// Stands in for the platform's movie player; this build decodes no video. It keeps what its
// owner sets (the movie's location, how it is shown, where its view is, the playback position)
// and its playback state, and calls its two observers: after every change of the playback
// state, and when playback has finished.
class KZMoviePlayer
{
public:
    explicit KZMoviePlayer(std::string contentURL)
        : _contentURL(std::move(contentURL))
    {
    }

    const std::string& getContentURL() const { return _contentURL; }

    KZMovieSourceType movieSourceType = KZMovieSourceType::UNKNOWN;
    KZMovieControlStyle controlStyle = KZMovieControlStyle::NONE;
    KZMovieScalingMode scalingMode = KZMovieScalingMode::ASPECT_FIT;
    bool allowsAirPlay = true;
    // The player's view over the GL view, in points, and whether it is hidden.
    Rect frame;
    bool hidden = false;
    double currentPlaybackTime = 0;

    void setFullscreen(bool fullscreen, bool animated);
    bool isFullscreen() const { return _fullscreen; }

    KZMoviePlaybackState getPlaybackState() const { return _state; }
    void play() { setPlaybackState(KZMoviePlaybackState::PLAYING); }
    void pause() { setPlaybackState(KZMoviePlaybackState::PAUSED); }
    void stop() { setPlaybackState(KZMoviePlaybackState::STOPPED); }
    // Playback has finished (the movie ended, failed or was left): tells the finish observer.
    void finishPlayback();

    std::function<void()> onPlaybackStateDidChange;
    std::function<void()> onPlaybackDidFinish;

private:
    void setPlaybackState(KZMoviePlaybackState state);

    std::string _contentURL;
    bool _fullscreen = false;
    KZMoviePlaybackState _state = KZMoviePlaybackState::STOPPED;
};

} // namespace kaze
