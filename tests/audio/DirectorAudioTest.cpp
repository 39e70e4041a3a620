#include "AudioFixtures.h"
#include "support/DirectorFixture.h"

#include "audio/KSAudioManager.h"
#include "audio/KSAudioSession.h"
#include "audio/KSSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

class DirectorAudioTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        kaze::KSAudioSession::sharedInstance()->reset();
    }
    void TearDown() override
    {
        kaze::SimpleAudioEngine::end();
        DirectorFixture::TearDown();
    }
};

} // namespace

// Music reports its end through the Director's scheduler: ending the Director while the music is
// finishing ends the sound first, so no report goes to the scheduler once it is freed.
TEST_F(DirectorAudioTest, EndingTheDirectorEndsTheSoundBeforeItsScheduler)
{
    const std::string music = writeTone("last-notes.wav", kWav16, 1, 22050, 22050 / 10);
    auto* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic(music.c_str(), false);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    step();

    purge();
    EXPECT_EQ(kaze::KSAudioManager::sharedManagerIfCreated(), nullptr) << "the sound is still on";
    sleepSeconds(0.2); // past the music's end
}
