/*
 * Tests that zentri::ensureTapSound leaves exactly the bytes of zentri::tapSoundBytes at a given
 * path. The fixture gives each test an emptied scratch folder, the target path and those expected
 * bytes, which expectTheClickAt compares against. The tests check the sound's format and shape
 * through libsndfile, that a damaged file is replaced by a new file rather than rewritten in
 * place, that an intact file keeps its inode, and that a path in a missing folder makes the call
 * return false.
 */
#include "game/support/TapSound.h"

#include "platform/FileUtils.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using kaze::test::readFileBytes;
using kaze::test::writeFileBytes;

namespace {

class TapSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
        ASSERT_NE(scratch, nullptr);
        _folder = fs::path(scratch) / "tap-sound";
        // Emptying the folder first means no file from an earlier test or run is taken for the
        // sound.
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        _path = (_folder / "tap.wav").string();
        const auto bytes = zentri::tapSoundBytes();
        _sound.assign(bytes.begin(), bytes.end());
        ASSERT_FALSE(_sound.empty());
    }

    void TearDown() override { kaze::FileUtils::destroyInstance(); }

    // Compared whole, but reported by size: the bytes themselves would fill the screen.
    void expectTheClickAt(const fs::path& path) const
    {
        const std::string bytes = readFileBytes(path);
        EXPECT_EQ(bytes.size(), _sound.size());
        EXPECT_TRUE(bytes == _sound) << "not the click's bytes";
    }

    fs::path _folder;
    std::string _path;
    std::string _sound;
};

TEST_F(TapSound, IsASixtyMillisecondMonoClick)
{
    ASSERT_TRUE(zentri::ensureTapSound(_path));
    expectTheClickAt(_path);

    SF_INFO info{};
    SNDFILE* file = sf_open(_path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 1);
    // 60 ms at 44.1 kHz is 44100 * 60 / 1000 = 2646 frames.
    EXPECT_EQ(info.frames, 44100 * 60 / 1000);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<short> samples(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    short loudest = 0;
    for (short s : samples)
        loudest = std::max<short>(loudest, static_cast<short>(std::abs(s)));
    // 16-bit samples peak at 32767, so the peak must be above roughly a third of full scale.
    EXPECT_GT(loudest, 10000);
    // It fades out to (almost) nothing, so it ends without a pop.
    EXPECT_LT(std::abs(samples.back()), 100);
}

TEST_F(TapSound, ADamagedFileIsReplacedAsAWhole)
{
    // Each case is written fresh under the target name, then must come out as the whole click.
    const std::string cases[] = {
        "",                                      // made empty by a full disk or a crash
        _sound.substr(0, _sound.size() / 2),     // cut short
        _sound.substr(0, 44),                    // a header alone
        std::string(_sound.size(), 'x'),        // the right size, wrong bytes
        _sound + "tail",                         // too long
    };
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(damaged.size());
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        writeFileBytes(_path, damaged);
        // A second name for the damaged file: a write in place would change it too.
        fs::create_hard_link(_path, _folder / "old.wav");

        ASSERT_TRUE(zentri::ensureTapSound(_path));
        expectTheClickAt(_path);
        EXPECT_TRUE(readFileBytes(_folder / "old.wav") == damaged) << "the old file was changed";
        // Only the replacement and the hard link may remain; a temporary file left behind would
        // make the count three.
        EXPECT_EQ(std::distance(fs::directory_iterator(_folder), fs::directory_iterator()), 2);
    }
}

TEST_F(TapSound, AWholeFileIsKept)
{
    writeFileBytes(_path, _sound);
    struct stat before {};
    ASSERT_EQ(stat(_path.c_str(), &before), 0);
    ASSERT_TRUE(zentri::ensureTapSound(_path));
    struct stat after {};
    ASSERT_EQ(stat(_path.c_str(), &after), 0);
    // An unchanged inode shows the whole file was not swapped for a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(TapSound, AnUnwritableFolderIsAFailure)
{
    // The failure's message is caught so it stays out of the test output; its text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zentri::ensureTapSound((_folder / "missing" / "tap.wav").string()));
    testing::internal::GetCapturedStderr();
}

} // namespace
