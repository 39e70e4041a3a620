/*
 * Drives the KazeSound::SimpleAudioEngine facade against a real OpenAL context, and checks its
 * effects in kaze's buffer manager, sound engine and audio manager. Four tone files are written
 * once per suite. Each test resets the audio session and takes the facade singleton. At the end it
 * shuts the engine down with kaze::SimpleAudioEngine::end and empties the autorelease pool, so
 * every test starts on a fresh engine whose buffer ids begin at zero. Whether a returned source
 * plays is read straight from OpenAL.
 */
#include "AudioFixtures.h"

#include "audio/KSAudioManager.h"
#include "audio/KSAudioSession.h"
#include "audio/KSBufferManager.h"
#include "audio/KSSimpleAudioEngine.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <limits>

using namespace audiotest;

namespace {

class SimpleAudioEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Written once for the whole suite: coin is one second of mono 16-bit WAV at 22050 Hz, and
        // chime is 11025 stereo frames, half a second, of CAF, which the platform test reads back
        // as 0.5 s. jingle is a mono MP3 and song two seconds of stereo MP3 for the music tests.
        coin = writeTone("coin.wav", kWav16, 1, 22050, 22050);
        chime = writeTone("chime.caf", kCaf16, 2, 22050, 11025);
        jingle = writeTone("jingle.mp3", kMp3, 1, 22050, 22050);
        song = writeTone("song.mp3", kMp3, 2, 22050, 22050 * 2);
    }
    void SetUp() override
    {
        // Resetting the shared session first means the facade below is taken on a session left in
        // its starting state.
        kaze::KSAudioSession::sharedInstance()->reset();
        audio = KazeSound::SimpleAudioEngine::getInstance();
    }
    void TearDown() override
    {
        // Ending the engine here is what gives the next test empty buffer tables; the pool is then
        // emptied of whatever this test autoreleased.
        kaze::SimpleAudioEngine::end();
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    // These reach past the facade to the platform engine's parts, so tests can check buffer ids
    // and state the facade does not expose.
    static kaze::KSBufferManager* buffers() { return kaze::SimpleAudioEngine::sharedEngine()->bufferManager(); }
    static kaze::KSSoundEngine* effects() { return kaze::SimpleAudioEngine::sharedEngine()->soundEngine(); }

    static bool isPlaying(unsigned int source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    static std::string coin, chime, jingle, song;
    KazeSound::SimpleAudioEngine* audio = nullptr;
};

std::string SimpleAudioEngineTest::coin;
std::string SimpleAudioEngineTest::chime;
std::string SimpleAudioEngineTest::jingle;
std::string SimpleAudioEngineTest::song;

} // namespace

TEST_F(SimpleAudioEngineTest, IsOneInstance)
{
    EXPECT_EQ(KazeSound::SimpleAudioEngine::getInstance(), audio);
}

TEST_F(SimpleAudioEngineTest, SameFileTwiceLoadsOnceAndPlaysOnTwoSources)
{
    const unsigned int first = audio->playEffect(coin.c_str());
    const unsigned int second = audio->playEffect(coin.c_str());
    EXPECT_NE(first, kaze::kKSMute);
    EXPECT_NE(second, kaze::kKSMute);
    EXPECT_NE(first, second);
    EXPECT_TRUE(isPlaying(first));
    EXPECT_TRUE(isPlaying(second));
    // Two plays of one file share a single loaded buffer, id 0 on the fresh table, while each gets
    // a source of its own.
    EXPECT_EQ(buffers()->loadedBufferCount(), 1u);
    EXPECT_EQ(buffers()->bufferForFile(coin, false), 0);
}

TEST_F(SimpleAudioEngineTest, EveryFormatPlays)
{
    for (const std::string& path : {coin, chime, jingle}) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        const unsigned int source = audio->playEffect(path.c_str(), false, 1.2f, -0.3f, 0.8f);
        EXPECT_NE(source, kaze::kKSMute);
        EXPECT_NE(source, kaze::kKSNoSource);
        ALfloat pitch = 0, gain = 0, x = 0, y = 0, z = 0;
        alGetSourcef(source, AL_PITCH, &pitch);
        alGetSourcef(source, AL_GAIN, &gain);
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        EXPECT_FLOAT_EQ(pitch, 1.2f);
        EXPECT_FLOAT_EQ(gain, 0.8f);
        EXPECT_FLOAT_EQ(x, -0.3f);
    }
}

TEST_F(SimpleAudioEngineTest, FreedIdsAreTakenAgain)
{
    // coin takes id 0 and chime id 1. Unloading coin frees 0, and the next new file, jingle, takes
    // that freed id rather than 2. Unloading a path no longer known leaves the count at 2.
    audio->preloadEffect(coin.c_str());
    audio->preloadEffect(chime.c_str());
    EXPECT_EQ(buffers()->bufferForFile(chime, false), 1);
    audio->unloadEffect(coin.c_str());
    EXPECT_EQ(buffers()->bufferForFile(coin, false), kaze::kKSNoBuffer);
    audio->playEffect(jingle.c_str());
    EXPECT_EQ(buffers()->bufferForFile(jingle, false), 0);
    audio->unloadEffect(coin.c_str()); // unknown now: nothing happens
    EXPECT_EQ(buffers()->loadedBufferCount(), 2u);
}

TEST_F(SimpleAudioEngineTest, FilesGivingNoSoundAnswerMuteAndGiveTheirIdBack)
{
    // A missing file, an MP3 header with no audio after it, and an empty path all answer kKSMute,
    // as does a null path below.
    const std::string bad[] = {scratchPath("missing.wav"), writeText("broken.mp3", "ID3 but nothing"), ""};
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        EXPECT_EQ(audio->playEffect(path.c_str()), kaze::kKSMute);
    }
    EXPECT_EQ(audio->playEffect(nullptr), kaze::kKSMute);
    audio->preloadEffect(coin.c_str());
    EXPECT_EQ(buffers()->bufferForFile(coin, false), 0) << "the id the failures gave back";
    // Stopping, pausing or resuming with the refusal values must do nothing.
    audio->stopEffect(kaze::kKSMute);
    audio->pauseEffect(kaze::kKSNoSource);
    audio->resumeEffect(kaze::kKSMute);
}

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne)
{
    struct Case
    {
        float given;
        float stored;
    };
    // NaN stores 1.0, the top of the range, while each infinity clamps to the end it points at.
    const Case cases[] = {
        {1.5f, 1.0f},
        {-0.2f, 0.0f},
        {0.3f, 0.3f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored);
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored);
    }
}

TEST_F(SimpleAudioEngineTest, EffectsPauseResumeAndStop)
{
    // Both effects loop, so they are still playing whenever the test looks, whatever the tones'
    // length.
    const unsigned int a = audio->playEffect(coin.c_str(), true);
    const unsigned int b = audio->playEffect(chime.c_str(), true);
    audio->pauseEffect(a);
    EXPECT_FALSE(isPlaying(a));
    audio->resumeEffect(a);
    EXPECT_TRUE(isPlaying(a));
    audio->pauseAllEffects();
    EXPECT_FALSE(isPlaying(a) || isPlaying(b));
    audio->resumeAllEffects();
    EXPECT_TRUE(isPlaying(a) && isPlaying(b));
    audio->stopEffect(b);
    EXPECT_FALSE(isPlaying(b));
    audio->stopAllEffects();
    EXPECT_FALSE(isPlaying(a));
}

TEST_F(SimpleAudioEngineTest, BackgroundMusicThroughTheFacade)
{
    // Preloading readies the song without starting it: willPlayBackgroundMusic turns true while
    // isBackgroundMusicPlaying stays false.
    audio->preloadBackgroundMusic(song.c_str());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->playBackgroundMusic(song.c_str());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    auto* manager = kaze::KSAudioManager::sharedManager();
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), 0) << "the game's default is not to loop";
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Rewinding a playing track leaves it playing.
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // The release flag changes nothing: either way a stop is final until the next play.
    for (bool release : {true, false}) {
        audio->playBackgroundMusic(song.c_str(), true);
        audio->stopBackgroundMusic(release);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        audio->resumeBackgroundMusic();
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), song);
    }
}

TEST_F(SimpleAudioEngineTest, PlatformMuteAndEnableReachTheManager)
{
    // The platform engine's mute reaches both the audio manager and the sound engine below it.
    // Disabling it makes the facade's plays answer kKSMute until it is enabled again.
    auto* platform = kaze::SimpleAudioEngine::sharedEngine();
    platform->setMute(true);
    EXPECT_TRUE(platform->audioManager()->mute());
    EXPECT_TRUE(effects()->mute());
    platform->setMute(false);
    platform->setEnabled(false);
    EXPECT_FALSE(platform->audioManager()->enabled());
    EXPECT_EQ(audio->playEffect(coin.c_str()), kaze::kKSMute);
    platform->setEnabled(true);
    EXPECT_NE(audio->playEffect(coin.c_str()), kaze::kKSMute);

    // chime is 11025 frames at 22050 Hz, so its source lasts 0.5 s; a file that does not exist
    // gives no source at all.
    kaze::KSSoundSource* source = platform->soundSourceForFile(chime);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.5f);
    EXPECT_EQ(platform->soundSourceForFile(scratchPath("missing.caf")), nullptr);
}
