#include "AudioFixtures.h"

#include "audio/openal/KSAudioFileLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace kaze;
using namespace audiotest;

namespace {

struct DecodeCase
{
    const char* name;
    int format;
    int channels;
    int rate;
    long frames;
    ALenum expectedFormat;
    size_t expectedBytes;
};

} // namespace

// Every container and sample size the engine reads, with the PCM layout OpenAL gets.
TEST(AudioFileLoader, DecodesGeneratedFilesIntoOpenALLayouts)
{
    const DecodeCase cases[] = {
        {"mono16.wav", kWav16, 1, 22050, 2205, AL_FORMAT_MONO16, 4410},
        {"stereo16.wav", kWav16, 2, 44100, 1000, AL_FORMAT_STEREO16, 4000},
        {"mono8.wav", kWav8, 1, 8000, 800, AL_FORMAT_MONO8, 800},
        {"stereo8.wav", kWav8, 2, 11025, 500, AL_FORMAT_STEREO8, 1000},
        {"mono.caf", kCaf16, 1, 32000, 3200, AL_FORMAT_MONO16, 6400},
        {"stereo.caf", kCaf16, 2, 48000, 4800, AL_FORMAT_STEREO16, 19200},
        {"float.wav.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1, 16000, 1600, AL_FORMAT_MONO16, 3200},
        {"mono24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 44100, 441, AL_FORMAT_MONO16, 882},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTone(c.name, c.format, c.channels, c.rate, c.frames);
        ASSERT_FALSE(path.empty());
        const KSAudioData data = KSGetOpenALAudioData(path);
        EXPECT_EQ(data.format, c.expectedFormat);
        EXPECT_EQ(data.frequency, c.rate);
        EXPECT_EQ(data.bytes.size(), c.expectedBytes);
    }
}

TEST(AudioFileLoader, WaveDataIsTheStoredSamplesAndCafIsNativeSixteenBit)
{
    const std::vector<short> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
    const std::string wav = writeSound("exact.wav", kWav16, 2, 8000, samples);
    const KSAudioData wavData = KSloadWaveAudioData(wav);
    ASSERT_EQ(wavData.bytes.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(wavData.bytes.data(), samples.data(), wavData.bytes.size()), 0);

    // CAF stores big-endian samples; the decoder hands back native ones.
    const std::string caf = writeSound("exact.caf", kCaf16, 2, 8000, samples);
    const KSAudioData cafData = KSloadCafAudioData(caf);
    ASSERT_EQ(cafData.bytes.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(cafData.bytes.data(), samples.data(), cafData.bytes.size()), 0);

    // 8-bit WAV is unsigned, as OpenAL's 8-bit formats expect: silence is 0x80.
    const std::string wav8 = writeSound("silence8.wav", kWav8, 1, 8000, std::vector<short>(16, 0));
    const KSAudioData data8 = KSloadWaveAudioData(wav8);
    ASSERT_EQ(data8.bytes.size(), 16u);
    for (uint8_t byte : data8.bytes)
        EXPECT_EQ(byte, 0x80);
}

TEST(AudioFileLoader, DecodesMp3IntoSixteenBitPcm)
{
    const int rate = 44100;
    const long frames = rate / 2;
    const std::string mono = writeTone("tone.mp3", kMp3, 1, rate, frames);
    const std::string stereo = writeTone("tone-stereo.mp3", kMp3, 2, rate, frames);
    ASSERT_FALSE(mono.empty()) << "this libsndfile cannot write MP3";
    ASSERT_FALSE(stereo.empty());

    const KSAudioData monoData = KSGetOpenALAudioData(mono);
    EXPECT_EQ(monoData.format, AL_FORMAT_MONO16);
    EXPECT_EQ(monoData.frequency, rate);
    // The encoder pads to whole frames: the length is close to, not exactly, what was written.
    const double seconds = static_cast<double>(monoData.bytes.size()) / 2 / rate;
    EXPECT_NEAR(seconds, 0.5, 0.06);

    const KSAudioData stereoData = KSGetOpenALAudioData(stereo);
    EXPECT_EQ(stereoData.format, AL_FORMAT_STEREO16);
    EXPECT_NEAR(static_cast<double>(stereoData.bytes.size()) / 4 / rate, 0.5, 0.06);

    // The tone survives: not silence.
    const auto* pcm = reinterpret_cast<const short*>(monoData.bytes.data());
    short peak = 0;
    for (size_t i = 0; i < monoData.bytes.size() / 2; ++i)
        peak = std::max<short>(peak, static_cast<short>(std::abs(pcm[i])));
    EXPECT_GT(peak, 6000);
}

// The WAV reader takes only what it can hand to OpenAL unchanged; the general decoder takes
// the rest. The extension decides which one reads a file, in any case.
TEST(AudioFileLoader, ExtensionChoosesTheReaderAndTheWaveReaderRefusesWhatItCannotPass)
{
    struct Case
    {
        const char* name;
        int format;
        int channels;
        bool decoded;
    };
    const Case cases[] = {
        {"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false},
        {"deep.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false},
        {"deep", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false},
        {"deep.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, true},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false},
        {"bigendian.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, false},
        {"bigendian.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, true},
        {"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, false},
        {"three.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 3, false},
        {"noext16", kWav16, 1, true},
        {"upper16.WAV", kWav16, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTone(c.name, c.format, c.channels, 8000, 400);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(!KSGetOpenALAudioData(path).bytes.empty(), c.decoded);
    }
}

TEST(AudioFileLoader, MissingEmptyAndGarbageFilesGiveNoData)
{
    const std::string paths[] = {
        scratchPath("does-not-exist.wav"),
        scratchPath("does-not-exist.mp3"),
        writeText("empty.wav", ""),
        writeText("garbage.wav", "RIFF....WAVEfmt this is not a sound"),
        writeText("garbage.mp3", std::string(4096, '\x55')),
        writeText("text.caf", "caff"),
        scratchPath(""),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const KSAudioData data = KSGetOpenALAudioData(path);
        EXPECT_TRUE(data.bytes.empty());
        EXPECT_FALSE(data.error.empty()) << "each says why";
    }
    EXPECT_EQ(KSGetOpenALAudioData(scratchPath("does-not-exist.mp3")).error, "no such file");
    EXPECT_EQ(KSGetOpenALAudioData(scratchPath("does-not-exist.wav")).error, "no such file");
    const std::string silentWav = writeSound("zero-frames.wav", kWav16, 1, 8000, {});
    EXPECT_TRUE(KSGetOpenALAudioData(silentWav).bytes.empty());
}

// A file cut short is found out by the length its header gives, and said by the caller in its
// own words: the decoding library prints nothing of its own.
TEST(AudioFileLoader, AnMp3CutShortPlaysWhatDecodesAndSaysSoQuietly)
{
    const std::string whole = writeTone("whole.mp3", kMp3, 1, 44100, 22050);
    ASSERT_FALSE(whole.empty()) << "this libsndfile cannot write MP3";
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = writeText("cut.mp3", bytes.substr(0, bytes.size() / 2));

    testing::internal::CaptureStderr();
    const KSAudioData full = KSGetOpenALAudioData(whole);
    const KSAudioData shortened = KSGetOpenALAudioData(cut);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(full.damage, "");
    EXPECT_FALSE(shortened.bytes.empty());
    EXPECT_LT(shortened.bytes.size(), full.bytes.size());
    EXPECT_NE(shortened.damage.find("s its header gives: the file is cut short"), std::string::npos)
        << shortened.damage;
}
