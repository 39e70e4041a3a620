/*
 * Connects a video player widget to a KZMoviePlayer this object owns. setURL builds a new player
 * and wires its two observers back into this object, which turns playback states into the widget's
 * event numbers. The keep-ratio choice is applied when a player is made and whenever it changes.
 * The stored frame is pushed to the player on every play. Other calls do nothing while there is no
 * player.
 */
#include "platform/linux/UIVideoViewWrapperIos.h"

#include "platform/FileUtils.h"
#include "platform/linux/KZMoviePlayer.h"

namespace kaze {

UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* videoPlayer)
    : _videoPlayer(videoPlayer)
{
}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos()
{
    // The player goes first, with its observers cleared, so its lambdas capturing this are never
    // called after destruction.
    removePlayer();
    _videoPlayer = nullptr;
}

void UIVideoViewWrapperIos::removePlayer()
{
    if (!_moviePlayer)
        return;
    // Observers are cleared before stop(), so tearing a player down sends the widget no STOPPED
    // event.
    _moviePlayer->onPlaybackDidFinish = nullptr;
    _moviePlayer->onPlaybackStateDidChange = nullptr;
    _moviePlayer->stop();
    _moviePlayer.reset();
}

void UIVideoViewWrapperIos::setURL(int videoSource, const std::string& videoUrl)
{
    removePlayer();
    // Any value other than 1 treats the URL as a file name and resolves it along the search paths.
    const bool stream = videoSource == 1;
    _moviePlayer = std::make_unique<KZMoviePlayer>(stream ? videoUrl : fullPathFromRelativePath(videoUrl));
    _moviePlayer->movieSourceType = stream ? KZMovieSourceType::STREAMING : KZMovieSourceType::FILE;
    _moviePlayer->allowsAirPlay = false;
    _moviePlayer->controlStyle = KZMovieControlStyle::EMBEDDED;
    applyScalingMode();
    // These lambdas capture this; removePlayer clears them before the player goes.
    _moviePlayer->onPlaybackDidFinish = [this] { videoFinished(); };
    _moviePlayer->onPlaybackStateDidChange = [this] { playStateChange(); };
}

void UIVideoViewWrapperIos::applyScalingMode()
{
    _moviePlayer->scalingMode = _keepRatioEnabled ? KZMovieScalingMode::ASPECT_FIT : KZMovieScalingMode::FILL;
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height)
{
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_moviePlayer)
        _moviePlayer->frame = Rect(float(left), float(top), float(width), float(height));
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled)
{
    if (_moviePlayer)
        _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const
{
    return _moviePlayer && _moviePlayer->isFullscreen();
}

void UIVideoViewWrapperIos::seekTo(float sec)
{
    if (_moviePlayer)
        _moviePlayer->currentPlaybackTime = double(sec);
}

void UIVideoViewWrapperIos::setVisible(bool visible)
{
    // The flag goes to the view's hidden property as it is, as it always has.
    if (_moviePlayer)
        _moviePlayer->hidden = visible;
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled)
{
    _keepRatioEnabled = enabled;
    if (_moviePlayer)
        applyScalingMode();
}

void UIVideoViewWrapperIos::play()
{
    if (!_moviePlayer)
        return;
    // The stored frame is applied here, so a setFrame made before setURL still takes effect.
    _moviePlayer->frame = Rect(float(_left), float(_top), float(_width), float(_height));
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause()
{
    if (_moviePlayer)
        _moviePlayer->pause();
}

void UIVideoViewWrapperIos::resume()
{
    // A stopped or playing movie is left alone.
    if (_moviePlayer && _moviePlayer->getPlaybackState() == KZMoviePlaybackState::PAUSED)
        _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop()
{
    if (_moviePlayer)
        _moviePlayer->stop();
}

void UIVideoViewWrapperIos::videoFinished()
{
    // A finish after an explicit stop is not reported as completed.
    if (_videoPlayer != nullptr && _moviePlayer
        && _moviePlayer->getPlaybackState() != KZMoviePlaybackState::STOPPED)
        _videoPlayer->onPlayEvent(int(PlayerEvent::COMPLETED));
}

void UIVideoViewWrapperIos::playStateChange()
{
    if (_videoPlayer == nullptr || !_moviePlayer)
        return;
    switch (_moviePlayer->getPlaybackState()) {
    case KZMoviePlaybackState::STOPPED:
        _videoPlayer->onPlayEvent(int(PlayerEvent::STOPPED));
        break;
    case KZMoviePlaybackState::PLAYING:
        _videoPlayer->onPlayEvent(int(PlayerEvent::PLAYING));
        break;
    case KZMoviePlaybackState::PAUSED:
        _videoPlayer->onPlayEvent(int(PlayerEvent::PAUSED));
        break;
    // Interrupted and seeking states send no event.
    default:
        break;
    }
}

std::string UIVideoViewWrapperIos::fullPathFromRelativePath(const std::string& relPath)
{
    // An absolute path stays; a relative one is looked up along the file search paths.
    FileUtils* files = FileUtils::getInstance();
    // With no FileUtils instance the path passes through unchanged.
    return files ? files->fullPathForFilename(relPath) : relPath;
}

} // namespace kaze
