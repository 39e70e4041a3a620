/*
 * Tests kaze's KSSoundEngine directly on a real OpenAL context: loading buffers from files and
 * from memory, the buffer table and its growth, source groups and their rotation, KSSoundSource
 * objects, mute and gain, background loading, and behaviour with no device. Each fixture test
 * makes a fresh engine and requires it to be functioning with kKSMaxSources sources. It empties
 * the autorelease pool before releasing the engine. Tones are loaded straight into ids with
 * loadBufferFromData, and whether a source plays is read from OpenAL. The device-less cases run in
 * death-test children, so their environment changes stay out of this process.
 */
#include "AudioFixtures.h"

#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "audio/openal/KSSoundEngineBackend.h"
#include "base/AutoreleasePool.h"
#include "base/FileRefusal.h"
#include "base/KSNotificationCenter.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <unistd.h>

using namespace kaze;
using namespace audiotest;

namespace {

class SoundEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = new KSSoundEngine();
        ASSERT_TRUE(engine->init());
        ASSERT_TRUE(engine->functioning()) << "no OpenAL device, even the null one";
        // The group tests below count their sources against this total, which their figures take
        // as 32.
        ASSERT_EQ(engine->sourceTotal(), kKSMaxSources);
    }
    void TearDown() override
    {
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // The pool is emptied while the engine still exists, so objects the test left autoreleased
        // go before it.
        engine->release();
    }

    // A second-long mono 16-bit sound loaded into the id: long enough to be playing while
    // a test looks at it.
    void loadTone(int soundId, double seconds = 1.0)
    {
        // At 8000 Hz mono 16-bit, one second is 8000 samples and 16000 bytes, hence size() * 2 for
        // the byte count.
        const int rate = 8000;
        const auto samples = tone(static_cast<long>(rate * seconds), 1, rate);
        ASSERT_TRUE(engine->loadBufferFromData(soundId, samples.data(), AL_FORMAT_MONO16,
            static_cast<ALsizei>(samples.size() * 2), rate));
    }

    ALuint play(int soundId, int group = 0)
    {
        return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, false);
    }

    static bool isPlaying(ALuint source)
    {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    KSSoundEngine* engine = nullptr;
};

} // namespace

TEST(SoundEngineConstants, FailureValues)
{
    // Both refusal values are checked against fixed numbers; changing either constant fails here.
    EXPECT_EQ(kKSNoSource, 267313068u);
    EXPECT_EQ(kKSMute, 267312043u);
}

TEST_F(SoundEngineTest, StartsWithOneGroupOfAllSourcesAndSixtyFourBuffers)
{
    // A new engine has one group holding every source and 64 buffer entries, and is enabled and
    // unmuted. It opens its context at 44100 Hz unless setMixerSampleRate changed the rate first.
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_NE(engine->backend().context, nullptr);
    ALCint frequency = 0;
    alcGetIntegerv(alcGetContextsDevice(engine->backend().context), ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 44100);
}

// Sizes, rates and durations of WAV files written here, loaded by path. Durations are
// fractional: 4410 mono 8-bit bytes at 44100 Hz last a tenth of a second, not zero.
TEST_F(SoundEngineTest, BufferSizesAndDurationsOfGeneratedWavFiles)
{
    struct Case
    {
        const char* name;
        int format;
        int channels;
        int rate;
        long frames;
        ALsizei bytes;
        float seconds;
    };
    // Bytes are frames × channels × bytes per sample, and seconds are frames ÷ rate. For d, 5512
    // stereo 16-bit frames give 5512 × 4 = 22048 bytes, and 5512 / 22050 ≈ 0.24998 s, within the
    // 1e-3 tolerance of 0.25.
    const Case cases[] = {
        {"a.wav", kWav16, 1, 8000, 8000, 16000, 1.0f},
        {"b.wav", kWav8, 2, 8000, 4000, 8000, 0.5f},
        {"c.wav", kWav8, 1, 44100, 4410, 4410, 0.1f},
        {"d.wav", kWav16, 2, 22050, 5512, 22048, 0.25f},
        {"e.wav", kWav16, 1, 44100, 33075, 66150, 0.75f},
        {"f.wav", kWav8, 1, 11025, 11025, 11025, 1.0f},
    };
    int soundId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTone(c.name, c.format, c.channels, c.rate, c.frames);
        // Each case gets the next id, 0 to 5, so every load goes into an entry of its own.
        ASSERT_TRUE(engine->loadBuffer(soundId, path));
        EXPECT_TRUE(engine->validateBufferId(soundId));
        EXPECT_EQ(engine->bufferSizeInBytes(soundId), c.bytes);
        EXPECT_EQ(engine->bufferFrequencyInHertz(soundId), c.rate);
        EXPECT_NEAR(engine->bufferDurationInSeconds(soundId), c.seconds, 1e-3);
        ++soundId;
    }
}

TEST_F(SoundEngineTest, DurationFactorsByFormat)
{
    // One second's worth in every layout: the bytes differ, the duration does not.
    const std::vector<uint8_t> bytes(8000 * 4, 0x80);
    struct Case
    {
        ALenum format;
        ALsizei size;
        float seconds;
    };
    // Duration is size ÷ (rate × channels × bytes per sample): 1000 mono 16-bit bytes at 8000 Hz
    // give 1000 / 16000 = 0.0625 s, and 8000 stereo 8-bit bytes give 8000 / 16000 = 0.5 s. The
    // 32000-byte block covers the largest size asked for.
    const Case cases[] = {
        {AL_FORMAT_MONO8, 8000, 1.0f},
        {AL_FORMAT_MONO16, 16000, 1.0f},
        {AL_FORMAT_STEREO8, 16000, 1.0f},
        {AL_FORMAT_STEREO16, 32000, 1.0f},
        {AL_FORMAT_STEREO8, 8000, 0.5f},
        {AL_FORMAT_MONO16, 1000, 0.0625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Every case loads into id 3, so each load replaces the one before.
        ASSERT_TRUE(engine->loadBufferFromData(3, bytes.data(), c.format, c.size, 8000));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds);
    }
}

TEST_F(SoundEngineTest, InvalidIdsAnswerMinusOneAndFalse)
{
    loadTone(0);
    // Id 5 lies inside the 64-entry table but was never loaded. It answers like the ids outside
    // the table: false from the check and -1 from each query.
    for (int soundId : {-1, 5, 64, 1000}) {
        SCOPED_TRACE(soundId);
        EXPECT_FALSE(engine->validateBufferId(soundId));
        EXPECT_EQ(engine->bufferDurationInSeconds(soundId), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(soundId), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(soundId), -1);
    }
    for (int soundId : {-1, 64, 1000})
        EXPECT_FALSE(engine->unloadBuffer(soundId)) << soundId;
    // A negative id is refused even with valid data.
    EXPECT_FALSE(engine->loadBufferFromData(-1, "x", AL_FORMAT_MONO8, 1, 8000));
}

TEST_F(SoundEngineTest, TableGrowsInStepsOfSixteenPastTheHighestId)
{
    // The table grows from 64 in steps of 16 until it passes the id. 64 needs one step, to 80. 96
    // needs two, since 96 is not below 96, giving 112. 100 already fits.
    loadTone(64, 0.01);
    EXPECT_EQ(engine->bufferTotal(), 80);
    loadTone(96, 0.01);
    EXPECT_EQ(engine->bufferTotal(), 112);
    loadTone(100, 0.01);
    EXPECT_EQ(engine->bufferTotal(), 112);
    // The entries made by growing are usable like the first ones.
    EXPECT_TRUE(engine->validateBufferId(64));
    // Growing adds empty entries: 65 exists but was never loaded.
    EXPECT_FALSE(engine->validateBufferId(65));
    EXPECT_NE(play(96), kKSMute);
}

TEST_F(SoundEngineTest, UndecodableFilesLeaveTheEntryFailedAndPlaysRefused)
{
    // An empty path, a missing file and a text file named .wav all fail the same way: the entry is
    // left invalid and a play on it answers kKSMute.
    const std::string paths[] = {"", scratchPath("missing.wav"), writeText("junk.wav", "not a sound")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(engine->loadBuffer(7, path));
        EXPECT_FALSE(engine->validateBufferId(7));
        EXPECT_EQ(play(7), kKSMute);
    }
}

// A sound played at every tap says once what is wrong with its file, in one line naming the
// reader and the file; each load that fails keeps the reason for its caller. A background load
// says it from the loading thread, and the main thread's loads of the file after it say nothing
// more.
TEST_F(SoundEngineTest, AFileThatCannotBeLoadedIsSaidOnceARun)
{
    const std::string missing = scratchPath("never-there.mp3");
    const std::string noise = writeText("never-sound.wav", "RIFF noise");
    LogCapture log;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each of the three failed loads of the same file sets lastFileRefusal, but only the first
        // writes the log line. The second count shows that no other line names the file.
        EXPECT_FALSE(engine->loadBuffer(7, missing));
        EXPECT_EQ(lastFileRefusal().reader, "KSSoundEngine");
        EXPECT_EQ(lastFileRefusal().file, missing);
        EXPECT_EQ(lastFileRefusal().reason, "there is no such file");
    }
    EXPECT_EQ(log.count("KSSoundEngine: " + missing + " is refused: there is no such file"), 1u) << log.text();
    EXPECT_EQ(log.count(missing), 1u) << log.text();

    engine->loadBuffersAsynchronously({KSBufferLoadRequest(8, noise), KSBufferLoadRequest(9, noise)});
    engine->waitForAsynchronousLoads();
    EXPECT_FALSE(engine->validateBufferId(8));
    EXPECT_FALSE(engine->loadBuffer(8, noise));
    EXPECT_EQ(lastFileRefusal().file, noise);
    // rfind at position 0 is a prefix test: the reason must start with these words, and the
    // decoder detail after them is not pinned.
    EXPECT_EQ(lastFileRefusal().reason.rfind("it cannot be decoded (", 0), 0u) << lastFileRefusal().reason;
    EXPECT_EQ(log.count("KSSoundEngine: " + noise + " is refused: it cannot be decoded ("), 1u) << log.text();
    EXPECT_EQ(log.count(noise), 1u) << log.text();
}

// The default group hands out all 32 sources in turn, then starts over: the 33rd effect cuts
// off the first.
TEST_F(SoundEngineTest, DefaultGroupRotatesThroughEverySource)
{
    loadTone(0);
    std::vector<ALuint> sources;
    for (int i = 0; i < 33; ++i)
        sources.push_back(play(0));
    // Only the first 32 must be distinct. The one-second tone outlasts the 33 plays, so the 33rd
    // takes source 0 while it is still busy, and that source plays the new effect.
    const std::set<ALuint> distinct(sources.begin(), sources.begin() + 32);
    EXPECT_EQ(distinct.size(), 32u);
    EXPECT_EQ(distinct.count(kKSNoSource) + distinct.count(kKSMute), 0u);
    EXPECT_EQ(sources[32], sources[0]);
    EXPECT_TRUE(isPlaying(sources[32]));
}

TEST_F(SoundEngineTest, GroupsTakeConsecutiveSourcesAndRotateWithinThemselves)
{
    loadTone(0);
    // Group 0 gets 8 sources and group 1 another 24. 16 plays go round group 0 twice, so plays i
    // and i + 8 share a source, and no source is in both sets.
    ASSERT_TRUE(engine->defineSourceGroups({8, 24}));
    EXPECT_EQ(engine->sourceGroupTotal(), 2);
    std::vector<ALuint> first, second;
    for (int i = 0; i < 16; ++i)
        first.push_back(play(0, 0));
    for (int i = 0; i < 24; ++i)
        second.push_back(play(0, 1));
    const std::set<ALuint> firstSet(first.begin(), first.end());
    const std::set<ALuint> secondSet(second.begin(), second.end());
    EXPECT_EQ(firstSet.size(), 8u);
    EXPECT_EQ(secondSet.size(), 24u);
    for (ALuint source : firstSet)
        EXPECT_EQ(secondSet.count(source), 0u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(first[i], first[i + 8]);
}

// Each way a play can be refused, with the value that says why.
TEST_F(SoundEngineTest, RefusedPlaysAnswerTheFailureValues)
{
    loadTone(0);
    engine->loadBuffer(1, scratchPath("missing.wav"));
    ASSERT_TRUE(engine->defineSourceGroups({16, 16}));
    engine->setSourceGroupEnabled(1, true); // silences group 1

    struct Case
    {
        const char* what;
        int soundId;
        int group;
        ALuint expected;
    };
    // Problems with the sound answer kKSMute: an id outside the table, a never-loaded entry (2),
    // or one whose file failed (1). A silenced group answers kKSMute too. Only a group id outside
    // 0..1 answers kKSNoSource.
    const Case cases[] = {
        {"negative sound id", -1, 0, kKSMute},
        {"sound id past the table", 64, 0, kKSMute},
        {"sound id far past the table", 1 << 30, 0, kKSMute},
        {"empty entry", 2, 0, kKSMute},
        {"failed entry", 1, 0, kKSMute},
        {"negative group", 0, -1, kKSNoSource},
        {"group past the groups", 0, 2, kKSNoSource},
        {"silenced group", 0, 1, kKSMute},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.soundId, c.group), c.expected) << c.what;

    // Silencing group 1 left group 0 playing. Undoing that, and turning the engine-wide setEnabled
    // off and on, switch plays off and back on.
    EXPECT_NE(play(0, 0), kKSMute);
    engine->setSourceGroupEnabled(1, false);
    EXPECT_NE(play(0, 1), kKSMute);
    engine->setEnabled(false);
    EXPECT_EQ(play(0, 0), kKSMute);
    engine->setEnabled(true);
    EXPECT_NE(play(0, 0), kKSMute);
}

TEST_F(SoundEngineTest, SilencingAGroupStopsItsSourcesOnly)
{
    loadTone(0);
    ASSERT_TRUE(engine->defineSourceGroups({4, 4}));
    const ALuint a = play(0, 0);
    const ALuint b = play(0, 1);
    // Passing true silences group 0: its playing source stops and sourceGroupEnabled reads back
    // true, while group 1's source keeps playing.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(isPlaying(a));
    EXPECT_TRUE(isPlaying(b));
    // Out-of-range group ids change nothing and read as not silenced.
    engine->setSourceGroupEnabled(7, true);
    engine->setSourceGroupNonInterruptible(-3, true);
    EXPECT_FALSE(engine->sourceGroupEnabled(7));
    EXPECT_FALSE(engine->sourceGroupEnabled(-1));
}

TEST_F(SoundEngineTest, NonInterruptibleGroupWaitsForAFreeSource)
{
    loadTone(0);
    // Group 0 has two sources and is made non-interruptible. With both playing, a third play gets
    // kKSNoSource instead of cutting one off, and the next play after one is stopped takes exactly
    // that freed source.
    ASSERT_TRUE(engine->defineSourceGroups({2, 30}));
    engine->setSourceGroupNonInterruptible(0, true);
    const ALuint a = play(0, 0);
    const ALuint b = play(0, 0);
    ASSERT_NE(a, b);
    EXPECT_EQ(play(0, 0), kKSNoSource);
    EXPECT_TRUE(isPlaying(a));
    EXPECT_TRUE(isPlaying(b));

    engine->stopSound(b);
    EXPECT_EQ(play(0, 0), b);
    // The interruptible group beside it is not held back.
    EXPECT_NE(play(0, 1), kKSNoSource);
}

// Sizes that add up to more sources than exist would reach past the pool: they are refused
// and the groups in use stay as they were.
TEST_F(SoundEngineTest, GroupDefinitionsBeyondTheSourcesAreRefused)
{
    loadTone(0);
    ASSERT_TRUE(engine->defineSourceGroups({8, 24}));
    const ALuint playing = play(0, 1);
    // Each of these is refused: 40 and 33 sources exceed the 32. A negative size is refused even
    // where the total comes to 32, as in 8 − 8 + 32.
    const std::vector<int> refused[] = {{30, 10}, {33}, {16, 16, 1}, {-1, 8}, {8, -8, 32}};
    for (const auto& definition : refused) {
        EXPECT_FALSE(engine->defineSourceGroups(definition));
        EXPECT_EQ(engine->sourceGroupTotal(), 2);
    }
    // A null array with a nonzero count is refused as well.
    EXPECT_FALSE(engine->defineSourceGroups(nullptr, 2));
    EXPECT_TRUE(isPlaying(playing)) << "a refused definition must not stop the sounds";
    // The earlier definition still holds: group 1 gives 24 distinct sources, and there is no group
    // 2.
    std::set<ALuint> secondGroup;
    for (int i = 0; i < 24; ++i)
        secondGroup.insert(play(0, 1));
    EXPECT_EQ(secondGroup.size(), 24u);
    EXPECT_EQ(play(0, 2), kKSNoSource);
}

TEST_F(SoundEngineTest, EmptyGroupsGiveNoSourceWithoutSearching)
{
    loadTone(0);
    // Zero-size groups are accepted. A play asked of one gets kKSNoSource and a sound source asked
    // of one gets null, while group 1 holds all 32. An empty definition leaves no groups at all,
    // so every play answers kKSNoSource.
    ASSERT_TRUE(engine->defineSourceGroups({0, 32, 0}));
    EXPECT_EQ(play(0, 0), kKSNoSource);
    EXPECT_EQ(play(0, 2), kKSNoSource);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_NE(play(0, 1), kKSNoSource);
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{}));
    EXPECT_EQ(engine->sourceGroupTotal(), 0);
    EXPECT_EQ(play(0, 0), kKSNoSource);
}

TEST_F(SoundEngineTest, SoundSourceKeepsItsSourceOutOfTheRotationUntilReleased)
{
    loadTone(0);
    loadTone(1, 0.5);
    ASSERT_TRUE(engine->defineSourceGroups({2, 30}));
    // The test retains the source and then empties the pool, so from here its own retain is what
    // keeps the object. While kept, it holds its source out of group 0's rotation.
    KSSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->retain();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    // Group 0 has two sources and one of them is held, so all four plays go to the other.
    for (int i = 0; i < 4; ++i) {
        const ALuint source = play(1, 0);
        EXPECT_NE(source, held->sourceId());
        EXPECT_NE(source, kKSNoSource);
    }
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 1.0f);
    EXPECT_FLOAT_EQ(held->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(held->gain(), 1.0f);
    EXPECT_FALSE(held->looping());
    EXPECT_TRUE(held->play());
    EXPECT_TRUE(held->isPlaying());
    held->setSoundId(1);
    EXPECT_FALSE(held->isPlaying()) << "changing the buffer stops the source first";
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 0.5f);

    // A non-interruptible group whose free source plays has nothing left to give.
    engine->setSourceGroupNonInterruptible(0, true);
    // After the group is stopped, the next play takes the one source still rotating. The held
    // source does not count as free, so the play after that gets kKSNoSource.
    engine->stopSourceGroup(0);
    const ALuint other = play(1, 0);
    ASSERT_NE(other, kKSNoSource);
    EXPECT_EQ(play(1, 0), kKSNoSource);
    engine->setSourceGroupNonInterruptible(0, false);

    // The id is read before release, since release may free the object. Afterwards the source
    // rejoins the rotation, and one of the next two plays takes it.
    const ALuint heldSource = held->sourceId();
    held->release();
    std::set<ALuint> seen;
    for (int i = 0; i < 2; ++i)
        seen.insert(play(1, 0));
    EXPECT_EQ(seen.count(heldSource), 1u);
}

TEST_F(SoundEngineTest, SoundSourceControlsAndMute)
{
    loadTone(0);
    KSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    source->setPitch(1.5f);
    source->setPan(-0.5f);
    source->setLooping(true);
    source->setGain(0.6f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);

    source->setMute(true);
    source->setMute(true); // twice must not forget the gain
    ALfloat actual = -1.0f;
    alGetSourcef(source->sourceId(), AL_GAIN, &actual);
    EXPECT_FLOAT_EQ(actual, 0.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    // A gain set while muted is stored for unmuting, but the source stays at 0 in OpenAL until
    // then.
    source->setGain(0.3f);
    alGetSourcef(source->sourceId(), AL_GAIN, &actual);
    EXPECT_FLOAT_EQ(actual, 0.0f) << "a muted source stays silent";
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);

    EXPECT_TRUE(source->play());
    // A disabled source stops and refuses play until it is enabled again.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    source->setEnabled(true);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->pause());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->rewind());
    EXPECT_TRUE(source->stop());
}

TEST_F(SoundEngineTest, StopPauseAndResumeBySourceGroupAndAll)
{
    loadTone(0);
    ASSERT_TRUE(engine->defineSourceGroups({4, 28}));
    const ALuint a = play(0, 0);
    const ALuint b = play(0, 1);
    engine->pauseSound(a);
    EXPECT_FALSE(isPlaying(a));
    engine->resumeSound(a);
    EXPECT_TRUE(isPlaying(a));
    engine->stopSound(a);
    engine->resumeSound(a); // only a paused source resumes
    EXPECT_FALSE(isPlaying(a));

    const ALuint c = play(0, 0);
    engine->stopSourceGroup(0);
    EXPECT_FALSE(isPlaying(c));
    EXPECT_TRUE(isPlaying(b));
    // A group id past the two groups is ignored.
    engine->stopSourceGroup(9);

    const ALuint d = play(0, 0);
    // Pausing all reaches every group, and resuming all restarts both b and d.
    engine->pauseAllSounds();
    EXPECT_FALSE(isPlaying(b));
    EXPECT_FALSE(isPlaying(d));
    engine->resumeAllSounds();
    EXPECT_TRUE(isPlaying(b));
    EXPECT_TRUE(isPlaying(d));
    engine->stopAllSounds();
    EXPECT_FALSE(isPlaying(b));
    // Stopping the refusal values is harmless.
    engine->stopSound(kKSMute);
    engine->stopSound(kKSNoSource);
}

TEST_F(SoundEngineTest, MuteKeepsTheMasterGainForUnmuting)
{
    auto listenerGain = [] {
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    };
    // The master gain is the listener gain. Muting sets the listener to 0 but keeps 0.5 to
    // restore, and a second mute does not overwrite the kept value with 0. A gain set while muted
    // is stored and applied on unmute.
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);

    engine->setMute(true);
    engine->setMasterGain(0.8f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.8f);
}

TEST_F(SoundEngineTest, UnloadingStopsItsSourcesAndFreesTheId)
{
    loadTone(0);
    const ALuint source = play(0);
    ASSERT_TRUE(isPlaying(source));
    // Unloading stops the sources playing the buffer before freeing the id. The id is then empty
    // until loaded again, and a later load into it works like a first one.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(isPlaying(source));
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(play(0), kKSMute);
    loadTone(0, 0.25);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.25f);
    EXPECT_NE(play(0), kKSMute);
    // Loading over a loaded entry replaces it.
    loadTone(0, 0.5);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.5f);
}

// Loading in the background grows the table while the main thread keeps playing from it.
TEST_F(SoundEngineTest, BackgroundLoadGrowsTheTableWhilePlaybackReadsIt)
{
    loadTone(0, 0.05);
    std::vector<KSBufferLoadRequest> requests;
    for (int i = 0; i < 40; ++i) {
        const int soundId = 60 + i * 16; // every request past the table grows it
        requests.emplace_back(soundId, writeTone("bg" + std::to_string(i) + ".wav", kWav16, 1, 8000, 800 + i));
    }
    // The failing request at id 5 is in the same batch: the others still load, and a single
    // completion is still posted.
    requests.emplace_back(5, scratchPath("missing.wav"));

    std::atomic<int> completions{0};
    // The observer counts completion notices; until the first one arrives, the main thread keeps
    // playing and querying ids.
    KSNotificationCenter::defaultCenter()->addObserver(this, kKSN_AsynchLoadComplete, [&] { ++completions; });
    engine->loadBuffersAsynchronously(requests);
    int plays = 0;
    // The 200000-play bound ends the loop even if no notice comes, and waitForAsynchronousLoads
    // below still waits for the loader. Queries of ids up to 699 hit entries not yet loaded, and
    // ids past even the final table, while it grows.
    while (completions.load() == 0 && plays < 200000) {
        EXPECT_NE(play(0), kKSMute);
        engine->validateBufferId(60 + (plays % 40) * 16);
        engine->bufferDurationInSeconds(plays % 700);
        ++plays;
    }
    engine->waitForAsynchronousLoads();
    KSNotificationCenter::defaultCenter()->removeObserver(this);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    // From 64 in steps of 16, the first total above 684 is 64 + 39 × 16 = 688.
    EXPECT_EQ(engine->bufferTotal(), 688); // the highest id, 684, is the last but four
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(engine->bufferSizeInBytes(60 + i * 16), (800 + i) * 2) << i;
    EXPECT_FALSE(engine->validateBufferId(5));
}

TEST_F(SoundEngineTest, FailedPlayWithoutAContextPostsBadContext)
{
    loadTone(0);
    int posted = 0;
    KSNotificationCenter::defaultCenter()->addObserver(this, kKSN_BadAlContext, [&] { ++posted; });
    // With no current context, the play cannot get a source: it answers kKSNoSource and posts
    // kKSN_BadAlContext once. The context is made current again straight after, so later plays and
    // the teardown use it.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(play(0), kKSNoSource);
    alcMakeContextCurrent(engine->backend().context);
    KSNotificationCenter::defaultCenter()->removeObserver(this);
    EXPECT_EQ(posted, 1);
    EXPECT_NE(play(0), kKSNoSource);
}

TEST(SoundEngineMixerRate, TheRateSetBeforehandIsTheContextFrequency)
{
    // The rate is static and is taken at init. It is put back to 44100 before the check, so
    // engines made later in this process are not left at 22050.
    KSSoundEngine::setMixerSampleRate(22050.0f);
    auto* engine = new KSSoundEngine();
    engine->init();
    ALCint frequency = 0;
    alcGetIntegerv(alcGetContextsDevice(engine->backend().context), ALC_FREQUENCY, 1, &frequency);
    engine->release();
    KSSoundEngine::setMixerSampleRate(44100.0f);
    EXPECT_EQ(frequency, 22050);
}

// Without any sound device the engine still answers every call, with the failure values.
TEST(SoundEngineWithoutDevice, RefusesEverythingQuietly)
{
    // The threadsafe style runs the child as a fresh run of the test binary, so the environment
    // set inside it stays there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child folds every check into ok and exits 1 if any fails. The calls after the checks
    // only have to return, since a crash would change the exit as well.
    EXPECT_EXIT(
        {
            // A fresh process whose OpenAL has no usable backend.
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            auto* engine = new KSSoundEngine();
            engine->init();
            const std::vector<short> samples(800, 0);
            const bool ok = !engine->functioning()
                && !engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 1600, 8000)
                && !engine->loadBuffer(0, "/nonexistent.wav")
                && engine->playSound(0, 0, 1, 0, 1, false) == kKSMute
                && engine->soundSourceForSound(0, 0) == nullptr
                && engine->bufferDurationInSeconds(0) == -1.0f;
            engine->stopAllSounds();
            engine->setMute(true);
            engine->release();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without a sound card the program says once, in its own words, that sound is off, and the
// sound libraries print nothing of their own.
TEST(SoundEngineWithoutDevice, SaysOnceThatSoundIsOffAndKeepsTheLibrariesQuiet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ALSA given a card that is not there, as on a machine without one.
    const std::string alsaConfig = writeText("no-card.conf", "pcm.!default { type hw card NoSuchCard }\n");
    // This passes only if the sentence appears exactly once, with the second search starting just
    // past the first. It also requires that no line carrying the ALSA or OpenAL library prefixes
    // appears.
    const auto saysItOnceAndNothingElse = [](const std::string& output) {
        // The reason is ALSA's own.
        const std::string said = "kaze: sound is off: no audio device could be opened (Cannot get card index for NoSuchCard)";
        const size_t first = output.find(said);
        return first != std::string::npos && output.find(said, first + 1) == std::string::npos
            && output.find("ALSA lib") == std::string::npos && output.find("AL lib") == std::string::npos;
    };
    EXPECT_EXIT(
        {
            // A fresh process whose OpenAL goes through ALSA; its log on stderr with ours.
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);
            unsetenv("ALSOFT_LOGLEVEL");
            bool ok = true;
            for (int i = 0; i < 2; ++i) {
                // A second engine in the same process also fails to open a device, and must not
                // repeat the message.
                auto* engine = new KSSoundEngine();
                engine->init();
                ok = ok && !engine->functioning();
                engine->release();
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly(saysItOnceAndNothingElse));
}

