/*
 * Keeps the movie player's fullscreen flag and playback state and calls its observers; setting the
 * same state again calls nothing.
 */
#include "platform/linux/KZMoviePlayer.h"

namespace kaze {

// The animation flag is ignored; only the fullscreen flag is kept.
void KZMoviePlayer::setFullscreen(bool fullscreen, bool)
{
    _fullscreen = fullscreen;
}

void KZMoviePlayer::setPlaybackState(KZMoviePlaybackState state)
{
    if (state == _state)
        return;
    _state = state;
    if (onPlaybackStateDidChange)
        onPlaybackStateDidChange();
}

// Does not change the playback state.
void KZMoviePlayer::finishPlayback()
{
    if (onPlaybackDidFinish)
        onPlaybackDidFinish();
}

} // namespace kaze
