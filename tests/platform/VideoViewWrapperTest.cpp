/*
 * Tests UIVideoViewWrapperIos, which creates a KZMoviePlayer from a URL, passes frame, scaling,
 * seek and visibility settings on to it, and reports playback state changes to a widget.
 * RecordingPlayer is that widget: it records every event code it receives, and the events helper
 * turns a list of PlayerEvent values into the same ints for comparison. Every call is safe before
 * a URL is set, settings made earlier are applied to each new player, and replacing or destroying
 * the wrapper stops the current player without reporting anything.
 */
#include "platform/linux/KZMoviePlayer.h"
#include "platform/linux/UIVideoViewWrapperIos.h"

#include "FileFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kaze;

namespace {

using PlayerEvent = kaze::UIVideoViewWrapperIos::PlayerEvent;

// Receives the wrapper's event codes as ints, in order, so tests can compare the whole sequence at
// once.
class RecordingPlayer : public UIVideoViewWrapperIos::VideoPlayer
{
public:
    void onPlayEvent(int event) override { events.push_back(event); }
    std::vector<int> events;
};

class VideoViewWrapper : public test::FileFixture
{
protected:
    RecordingPlayer widget;
};

// Converts PlayerEvent values to the int codes that onPlayEvent receives.
std::vector<int> events(std::initializer_list<PlayerEvent> list)
{
    std::vector<int> out;
    for (PlayerEvent e : list)
        out.push_back(int(e));
    return out;
}

} // namespace

TEST_F(VideoViewWrapper, DoesNothingWithoutAMovie)
{
    UIVideoViewWrapperIos wrapper(&widget);
    wrapper.setFullScreenEnabled(true);
    wrapper.seekTo(3);
    wrapper.setVisible(true);
    wrapper.play();
    wrapper.pause();
    wrapper.resume();
    wrapper.stop();
    wrapper.videoFinished();
    wrapper.playStateChange();
    // Full screen is not remembered while no player exists, and no call sends any event.
    EXPECT_FALSE(wrapper.isFullScreenEnabled());
    EXPECT_EQ(wrapper.moviePlayer(), nullptr);
    EXPECT_TRUE(widget.events.empty());
}

TEST_F(VideoViewWrapper, MakesAPlayerForAStreamOrAFileAmongTheResources)
{
    // put's returned path is what a relative name found among the resources should resolve to.
    const std::string movie = put("movies/intro.mp4");
    struct Case
    {
        int source;
        std::string url;
        std::string expectedURL;
        KZMovieSourceType type;
    };
    // Source 1 is a stream kept verbatim. Sources 0 and 2 are files: a relative name that exists
    // resolves to its full path, while a missing name or an absolute path is kept as given.
    const Case cases[] = {
        {1, "https://example.com/a.m3u8", "https://example.com/a.m3u8", KZMovieSourceType::STREAMING},
        {0, "movies/intro.mp4", movie, KZMovieSourceType::FILE},
        {2, "movies/missing.mp4", "movies/missing.mp4", KZMovieSourceType::FILE},
        {0, "/elsewhere/b.mp4", "/elsewhere/b.mp4", KZMovieSourceType::FILE},
    };
    // One wrapper is reused; each setURL replaces the player, and every new player gets the
    // embedded, no-AirPlay, fill defaults.
    UIVideoViewWrapperIos wrapper(&widget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        wrapper.setURL(c.source, c.url);
        KZMoviePlayer* player = wrapper.moviePlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getContentURL(), c.expectedURL);
        EXPECT_EQ(player->movieSourceType, c.type);
        EXPECT_EQ(player->controlStyle, KZMovieControlStyle::EMBEDDED);
        EXPECT_FALSE(player->allowsAirPlay);
        EXPECT_EQ(player->scalingMode, KZMovieScalingMode::FILL);
    }
}

TEST_F(VideoViewWrapper, KeepsTheFrameAndTheRatioSettingForLaterPlayers)
{
    UIVideoViewWrapperIos wrapper(&widget);
    wrapper.setFrame(10, 20, 300, 200);
    wrapper.setKeepRatioEnabled(true);
    wrapper.setURL(1, "https://example.com/a");
    KZMoviePlayer* player = wrapper.moviePlayer();
    EXPECT_EQ(player->scalingMode, KZMovieScalingMode::ASPECT_FIT);
    // Clearing the frame shows that play applies the stored frame again.
    player->frame = Rect();
    wrapper.play();
    EXPECT_TRUE(player->frame.equals(Rect(10, 20, 300, 200)));

    wrapper.setKeepRatioEnabled(false);
    EXPECT_EQ(player->scalingMode, KZMovieScalingMode::FILL);
    wrapper.setFrame(1, 2, 3, 4);
    EXPECT_TRUE(player->frame.equals(Rect(1, 2, 3, 4)));
    wrapper.seekTo(12.5f);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime, 12.5);
    wrapper.setFullScreenEnabled(true);
    EXPECT_TRUE(wrapper.isFullScreenEnabled());
    // The visible flag is handed to the view's hidden flag unchanged.
    wrapper.setVisible(false);
    // The visible flag goes to hidden unchanged, so setVisible(false) leaves hidden false.
    EXPECT_FALSE(player->hidden);
    wrapper.setVisible(true);
    EXPECT_TRUE(player->hidden);
}

TEST_F(VideoViewWrapper, ReportsPlaybackStatesAndCompletion)
{
    UIVideoViewWrapperIos wrapper(&widget);
    wrapper.setURL(1, "https://example.com/a");
    KZMoviePlayer* player = wrapper.moviePlayer();

    // Traced: play gives PLAYING, resume while already playing gives nothing, pause gives PAUSED,
    // resume gives PLAYING, and finishing gives COMPLETED.
    wrapper.play();
    wrapper.resume(); // playing: nothing
    wrapper.pause();
    wrapper.resume();
    player->finishPlayback();
    // stop gives STOPPED; after that, neither resume nor a finish sends anything.
    wrapper.stop();
    wrapper.resume(); // stopped: nothing
    player->finishPlayback(); // finished after a stop: no completion
    EXPECT_EQ(widget.events, events({PlayerEvent::PLAYING, PlayerEvent::PAUSED, PlayerEvent::PLAYING, PlayerEvent::COMPLETED, PlayerEvent::STOPPED}));
}

TEST_F(VideoViewWrapper, ReplacingOrDestroyingStopsThePlayerSilently)
{
    auto wrapper = std::make_unique<UIVideoViewWrapperIos>(&widget);
    wrapper->setURL(1, "https://example.com/a");
    wrapper->play();
    // Replacing the URL stops the old player without a STOPPED event, so only the two PLAYING
    // events are recorded.
    wrapper->setURL(1, "https://example.com/b");
    EXPECT_EQ(wrapper->moviePlayer()->getContentURL(), "https://example.com/b");
    EXPECT_EQ(wrapper->moviePlayer()->getPlaybackState(), KZMoviePlaybackState::STOPPED);
    wrapper->play();
    wrapper.reset();
    EXPECT_EQ(widget.events, events({PlayerEvent::PLAYING, PlayerEvent::PLAYING}));

    // Without a widget nothing is reported at all.
    UIVideoViewWrapperIos alone(nullptr);
    alone.setURL(1, "https://example.com/a");
    alone.play();
    alone.moviePlayer()->finishPlayback();
}
