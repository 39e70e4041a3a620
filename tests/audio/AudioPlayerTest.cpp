#include "AudioFixtures.h"

#include "audio/KSSoundEngine.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSMainThreadQueue.h"
#include "base/EngineServices.h"
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kaze;
using namespace audiotest;

namespace {

class FinishRecorder : public KSAudioPlayerDelegate
{
public:
    void audioPlayerDidFinishPlaying(KSAudioPlayer*, bool successfully) override
    {
        ++finished;
        allSuccessful = allSuccessful && successfully;
        at = std::chrono::steady_clock::now();
    }
    int finished = 0;
    bool allSuccessful = true;
    std::chrono::steady_clock::time_point at;
};

class AudioPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KSMainThreadQueue::drain();
        engine = new KSSoundEngine();
        engine->init();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override
    {
        KSMainThreadQueue::drain();
        if (engine)
            engine->release();
    }

    std::unique_ptr<KSAudioPlayer> open(const std::string& path)
    {
        std::string error;
        auto player = KSAudioPlayer::createWithContentsOfFile(path, &error);
        EXPECT_TRUE(player) << error;
        return player;
    }

    bool waitForFinish(FinishRecorder& recorder, double seconds = 3.0)
    {
        return waitUntil([&] {
            KSMainThreadQueue::drain();
            return recorder.finished > 0;
        }, seconds);
    }

    KSSoundEngine* engine = nullptr;
};

} // namespace

TEST_F(AudioPlayerTest, StreamsMp3AndWavFromTheirPosition)
{
    for (const char* name : {"stream.mp3", "stream.wav"}) {
        SCOPED_TRACE(name);
        const int format = std::string(name).find(".mp3") != std::string::npos ? kMp3 : kWav16;
        const std::string path = writeTone(name, format, 2, 44100, 44100 * 2);
        ASSERT_FALSE(path.empty());
        auto player = open(path);
        ASSERT_TRUE(player);
        EXPECT_NEAR(player->duration(), 2.0, 0.06);
        EXPECT_FALSE(player->isPlaying());
        player->setCurrentTime(1.0);
        EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(player->isPlaying());
        // Well past what the first queued buffers hold: the decoding thread keeps it fed.
        EXPECT_TRUE(waitUntil([&] { return player->currentTime() > 1.9; }));
        EXPECT_TRUE(player->isPlaying());
    }
}

TEST_F(AudioPlayerTest, LoopCountPlaysTheFileThatManyExtraTimes)
{
    const std::string path = writeTone("loop.wav", kWav16, 1, 22050, 22050 / 4);
    auto player = open(path);
    ASSERT_TRUE(player);
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    player->setNumberOfLoops(2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitForFinish(recorder));
    const double elapsed = std::chrono::duration<double>(recorder.at - start).count();
    EXPECT_GE(elapsed, 0.7);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(recorder.allSuccessful);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);

    // Played again, it loops as many times again.
    recorder.finished = 0;
    ASSERT_TRUE(player->play());
    sleepSeconds(0.4);
    KSMainThreadQueue::drain();
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_TRUE(waitForFinish(recorder));
}

TEST_F(AudioPlayerTest, SeekingPastTheEndFinishesAndStoppingKeepsThePosition)
{
    const std::string path = writeTone("seek.wav", kWav16, 1, 22050, 22050);
    auto player = open(path);
    ASSERT_TRUE(player);
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    ASSERT_TRUE(player->play());
    player->setCurrentTime(0.5);
    EXPECT_GE(player->currentTime(), 0.5);
    EXPECT_LT(player->currentTime(), 0.6);
    player->stop();
    const double stoppedAt = player->currentTime();
    EXPECT_GE(stoppedAt, 0.5);
    sleepSeconds(0.05);
    EXPECT_DOUBLE_EQ(player->currentTime(), stoppedAt);
    KSMainThreadQueue::drain();
    EXPECT_EQ(recorder.finished, 0) << "a stop is not an end";

    player->setCurrentTime(-3.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    player->setCurrentTime(99.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(waitForFinish(recorder, 1.0));
}

// Once the engine runs a scheduler, the end of playback comes with its update.
TEST_F(AudioPlayerTest, FinishIsDeliveredByTheSchedulerWhenThereIsOne)
{
    auto* scheduler = new Scheduler();
    EngineServices::get().scheduler = scheduler;
    const std::string path = writeTone("scheduled.wav", kWav16, 1, 22050, 2205);
    auto player = open(path);
    ASSERT_TRUE(player);
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    EXPECT_EQ(KSMainThreadQueue::drain(), 0u);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_TRUE(waitUntil([&] {
        scheduler->update(1.0f / 60);
        return recorder.finished == 1;
    }));
    EngineServices::get().scheduler = nullptr;
    scheduler->release();
}

TEST_F(AudioPlayerTest, ReportsOfADestroyedPlayerAreDropped)
{
    const std::string path = writeTone("gone.wav", kWav16, 1, 22050, 2205);
    FinishRecorder recorder;
    {
        auto player = open(path);
        ASSERT_TRUE(player);
        player->setDelegate(&recorder);
        ASSERT_TRUE(player->play());
        ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    }
    KSMainThreadQueue::drain();
    EXPECT_EQ(recorder.finished, 0);
}

TEST_F(AudioPlayerTest, NeedsASoundDeviceAndADecodableFile)
{
    std::string error;
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(scratchPath("missing.mp3"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(writeText("text.mp3", "hello"), nullptr));
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(writeTone("quad.wav", kWav16, 4, 8000, 800), nullptr));

    const std::string path = writeTone("device.wav", kWav16, 1, 8000, 8000);
    auto survivor = open(path);
    ASSERT_TRUE(survivor);
    ASSERT_TRUE(survivor->play());
    engine->release(); // closes the device under the player
    engine = nullptr;
    EXPECT_FALSE(survivor->isPlaying());
    EXPECT_FALSE(survivor->play());
    survivor->setVolume(0.5f);
    survivor->stop();
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(path, &error));
}
