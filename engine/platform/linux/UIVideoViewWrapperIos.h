#pragma once

#include <memory>
#include <string>

namespace kaze {

class KZMoviePlayer;

// Plays a video file or stream in a movie player over the GL view for a video player widget,
// and reports the player's playback events to it.
class UIVideoViewWrapperIos
{
public:
    // Events the widget hears.
    enum class PlayerEvent
    {
        PLAYING = 0,
        PAUSED = 1,
        STOPPED = 2,
        COMPLETED = 3,
    };

    // The widget's side: one operation that takes the event number.
    class VideoPlayer
    {
    public:
        virtual ~VideoPlayer() = default;
        virtual void onPlayEvent(int event) = 0;
    };

    // The widget is not owned; null reports to nobody.
    explicit UIVideoViewWrapperIos(VideoPlayer* videoPlayer);
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    // Source 1 streams from a network URL; any other value plays a file among the resources.
    // Replaces the player there was.
    void setURL(int videoSource, const std::string& videoUrl);
    // The view's frame in points; kept for players made later.
    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void seekTo(float sec);
    // The movie view's hidden flag takes the value given.
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void play();
    void pause();
    // Plays only a paused movie.
    void resume();
    void stop();

    // The player's observers: a finished movie that was not stopped is reported completed; a
    // state change is reported as the matching event.
    void videoFinished();
    void playStateChange();

    static std::string fullPathFromRelativePath(const std::string& relPath);

    KZMoviePlayer* moviePlayer() const { return _moviePlayer.get(); }

private:
    void removePlayer();
    void applyScalingMode();

    VideoPlayer* _videoPlayer;
    std::unique_ptr<KZMoviePlayer> _moviePlayer;
    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
};

} // namespace kaze
