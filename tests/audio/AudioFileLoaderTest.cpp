#include "AudioFixtures.h"

#include "audio/openal/KSAudioFileLoader.h"
#include "base/FileRefusal.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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

// libsndfile takes a file it knows by no header for MPEG audio when its name says so, and its
// MPEG decoding prints what it meets: a file named .mp3 is known by its bytes, and what is not
// another container goes to the quiet MPEG decoder, which finds frames behind leading junk.
TEST(AudioFileLoader, AFileNamedMp3IsKnownByItsBytesAndDecodedQuietly)
{
    const std::string tone = writeTone("named-tone.mp3", kMp3, 1, 44100, 22050);
    ASSERT_FALSE(tone.empty()) << "this libsndfile cannot write MP3";
    std::ifstream in(tone, std::ios::binary);
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string wave = writeTone("named-wave.wav", kWav16, 1, 8000, 800);
    std::ifstream waveIn(wave, std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(waveIn)), std::istreambuf_iterator<char>());
    const struct
    {
        const char* what;
        std::string file;
        bool decoded;
    } cases[] = {
        {"a WAV file named .mp3", writeText("named-wave.mp3", wav), true},
        {"MP3 frames behind junk", writeText("named-junk.mp3", std::string(700, '\0') + mp3), true},
        {"junk", writeText("named-garbage.mp3", std::string(3000, '\x55')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_EQ(!KSGetOpenALAudioData(c.file).bytes.empty(), c.decoded);
        EXPECT_EQ(linesNotOurs(testing::internal::GetCapturedStderr()), "");
    }
}

// Each way a file gives no sound, through each of the three readers: the file is refused in one
// line naming the reader, the file and the reason, said once a run for the file (a sound played
// at every tap is read again at every tap), the reason kept for the caller every time.
TEST(AudioFileLoader, FilesThatGiveNoSoundAreRefusedOnceARunWithTheirReason)
{
    const std::string folder = scratchPath("refused-folder.wav");
    std::filesystem::create_directories(folder);
    const std::string pipe = scratchPath("refused-pipe.mp3");
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Two frame headers of MPEG audio with nothing of a frame behind them.
    const std::string notMpeg = writeText("refused-sync.mp3", "\xFF\xFB\x90\x64" + std::string(64, '\0'));
    using Reader = KSAudioData (*)(const std::string&);
    const struct
    {
        const char* what;
        Reader read;
        const char* reader;
        std::string file;
        const char* reason; // the start of it
    } cases[] = {
        {"a missing WAV file", KSGetOpenALAudioData, "KSGetOpenALAudioData", scratchPath("refused-none.wav"),
         "there is no such file"},
        {"a missing MP3 file", KSGetOpenALAudioData, "KSGetOpenALAudioData", scratchPath("refused-none.mp3"),
         "there is no such file"},
        {"no name", KSGetOpenALAudioData, "KSGetOpenALAudioData", "", "it has no name"},
        {"an empty WAV file", KSGetOpenALAudioData, "KSGetOpenALAudioData", writeText("refused-empty.wav", ""),
         "it is empty"},
        {"an empty MP3 file", KSGetOpenALAudioData, "KSGetOpenALAudioData", writeText("refused-empty.mp3", ""),
         "it is empty"},
        {"a folder", KSGetOpenALAudioData, "KSGetOpenALAudioData", folder, "it is a folder"},
        {"a pipe, which the decoders would wait on", KSGetOpenALAudioData, "KSGetOpenALAudioData", pipe,
         "it is not a regular file"},
        {"a damaged WAV header", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeText("refused-garbage.wav", "RIFF....WAVEfmt this is not a sound"), "it cannot be decoded ("},
        {"not a sound at all", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeText("refused-garbage.caf", "caff, and no more"), "it cannot be decoded ("},
        {"not a sound at all, named .mp3", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeText("refused-garbage.mp3", std::string(4096, '\x55')), "it cannot be decoded as MPEG audio ("},
        {"MPEG sync bytes and no audio", KSGetOpenALAudioData, "KSGetOpenALAudioData", notMpeg,
         "it cannot be decoded as MPEG audio ("},
        {"a WAV file without samples", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeSound("refused-zero-frames.wav", kWav16, 1, 8000, {}), "it holds no samples"},
        {"a CAF file without samples", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeSound("refused-zero-frames.caf", kCaf16, 1, 8000, {}), "it holds no samples"},
        {"three channels", KSGetOpenALAudioData, "KSGetOpenALAudioData",
         writeTone("refused-three.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 3, 8000, 400),
         "it has 3 channels, and only one or two play"},
        {"24-bit samples to the WAV reader", KSloadWaveAudioData, "KSloadWaveAudioData",
         writeTone("refused-deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 8000, 400),
         "its samples are not 8- or 16-bit linear PCM"},
        {"big-endian samples to the WAV reader", KSloadWaveAudioData, "KSloadWaveAudioData",
         writeTone("refused-bigendian.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 400),
         "its 16-bit samples are big-endian"},
        {"four channels to the general decoder", KSloadCafAudioData, "KSloadCafAudioData",
         writeTone("refused-four.wav", kWav16, 4, 8000, 400), "it has 4 channels, and only one or two play"},
        {"a missing file to the general decoder", KSloadCafAudioData, "KSloadCafAudioData",
         scratchPath("refused-none.caf"), "there is no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool noName = std::string(c.reason) == "it has no name";
        ASSERT_EQ(c.file.empty(), noName) << "the fixture was not written";
        LogCapture log;
        testing::internal::CaptureStderr();
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_TRUE(c.read(c.file).bytes.empty());
            EXPECT_EQ(lastFileRefusal().reader, c.reader);
            EXPECT_EQ(lastFileRefusal().file, c.file);
            EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
            EXPECT_FALSE(lastFileRefusal().taken);
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        // A sound named by no name is one such for the whole run, whoever asked for it first.
        const size_t said = log.count(std::string(c.reader) + ": " + c.file + " is refused: " + c.reason);
        if (noName)
            EXPECT_LE(said, 1u) << log.text();
        else
            EXPECT_EQ(said, 1u) << log.text();
        EXPECT_EQ(log.count(noName ? std::string(c.reader) : c.file), said) << log.text();
        EXPECT_EQ(linesNotOurs(printed), "") << "only our own line";
    }
    std::filesystem::remove(folder);
    ::unlink(pipe.c_str());
}

// A file cut short is found out by the length its header gives: it plays what decodes, and says
// so once a run in the reader's line, as a part left out; the decoding library prints nothing of
// its own.
TEST(AudioFileLoader, AnMp3CutShortPlaysWhatDecodesAndSaysSoOnce)
{
    const std::string whole = writeTone("whole.mp3", kMp3, 1, 44100, 22050);
    ASSERT_FALSE(whole.empty()) << "this libsndfile cannot write MP3";
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = writeText("cut.mp3", bytes.substr(0, bytes.size() / 2));

    LogCapture log;
    testing::internal::CaptureStderr();
    const KSAudioData full = KSGetOpenALAudioData(whole);
    EXPECT_TRUE(lastFileRefusal().empty());
    const KSAudioData shortened = KSGetOpenALAudioData(cut);
    const FileRefusal kept = lastFileRefusal();
    KSGetOpenALAudioData(cut);
    EXPECT_EQ(linesNotOurs(testing::internal::GetCapturedStderr()), "");
    EXPECT_FALSE(shortened.bytes.empty());
    EXPECT_LT(shortened.bytes.size(), full.bytes.size());
    EXPECT_TRUE(kept.taken);
    EXPECT_EQ(kept.reader, "KSGetOpenALAudioData");
    EXPECT_EQ(kept.file, cut);
    EXPECT_NE(kept.reason.find("s its header gives: the file is cut short: it plays what decodes"), std::string::npos)
        << kept.reason;
    EXPECT_EQ(lastFileRefusal().reason, kept.reason) << "kept again for the second caller";
    EXPECT_EQ(log.count("KSGetOpenALAudioData: " + cut + ": it ends after "), 1u) << log.text();
    EXPECT_EQ(log.count(cut), 1u) << log.text();
}
