/*
 * Exercises KSAudioPlayer against a live KSSoundEngine: streaming from a set position, loops,
 * seeking and stopping, the delegate's finish report, and how unplayable files are refused. Each
 * test gets a fresh engine, and KSMainThreadQueue is drained before and after so a report left by
 * one test never reaches the next. The tests expect finish reports to wait until someone drains
 * that queue or, once a director has a scheduler, until that scheduler updates; waitForFinish
 * drains while it polls. GatedSoundFile feeds the player through libsndfile's virtual I/O so reads
 * can be held, and CallWatch tells whether main-thread calls return meanwhile.
 */
#include "AudioFixtures.h"

#include "audio/KSSoundEngine.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSMainThreadQueue.h"
#include "base/FileRefusal.h"
#include "base/Scheduler.h"
#include "support/LogCapture.h"
#include "support/ScopedPlatformDirector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

using namespace kaze;
using namespace audiotest;

namespace {

// Tallies finish reports: how many came, whether every one was successful, and when the latest
// arrived, which the loop test measures against its start.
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

// An in-memory sound file whose reads can be held at a gate: while the gate is shut every read
// waits there, as a read from a slow disk or a network share would.
class GatedSoundFile
{
public:
    // A path that cannot be opened leaves _bytes empty, so the reader sees a zero-length file.
    explicit GatedSoundFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        _bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // No notify is needed here, since no read waits on an open gate; reads that start after this
    // block until open().
    void shut()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = false;
    }
    // The flag changes under the lock, but the wake-up comes after releasing it, so woken reads do
    // not stall on a mutex still held.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }
    // Reads now waiting at the gate.
    int waiting() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _waiting;
    }

    // The entries follow libsndfile's order of length, seek, read, write and tell, and each casts
    // the user pointer back to GatedSoundFile, so the same object must be passed with the table;
    // writes report zero bytes. The table is static and shared by every instance.
    static SF_VIRTUAL_IO* io()
    {
        static SF_VIRTUAL_IO calls = {
            [](void* self) { return static_cast<sf_count_t>(static_cast<GatedSoundFile*>(self)->_bytes.size()); },
            [](sf_count_t offset, int whence, void* self) { return static_cast<GatedSoundFile*>(self)->seek(offset, whence); },
            [](void* ptr, sf_count_t count, void* self) { return static_cast<GatedSoundFile*>(self)->read(ptr, count); },
            [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
            [](void* self) { return static_cast<GatedSoundFile*>(self)->_offset; },
        };
        return &calls;
    }

private:
    sf_count_t seek(sf_count_t offset, int whence)
    {
        const sf_count_t size = static_cast<sf_count_t>(_bytes.size());
        // SEEK_CUR counts from the current offset, SEEK_END from the size, and anything else
        // (SEEK_SET) from zero.
        const sf_count_t base = whence == SEEK_CUR ? _offset : whence == SEEK_END ? size : 0;
        // Clamped into [0, size]: with 100 bytes, 40 from SEEK_END gives 140 and ends at 100, and
        // -5 from SEEK_SET ends at 0.
        _offset = std::min(std::max<sf_count_t>(base + offset, 0), size);
        return _offset;
    }
    sf_count_t read(void* ptr, sf_count_t count)
    {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // Counted as waiting for as long as it sits at the gate, which is what waiting() lets
            // the test see; the predicate form also rides out spurious wake-ups.
            ++_waiting;
            _changed.wait(lock, [this] { return _open; });
            --_waiting;
        }
        // With 100 bytes, offset 90 and count 32, n is 10; at the end n is 0, which tells the
        // reader the file is over.
        const sf_count_t n = std::min(count, static_cast<sf_count_t>(_bytes.size()) - _offset);
        std::copy_n(_bytes.data() + _offset, n, static_cast<char*>(ptr));
        _offset += n;
        return n;
    }

    std::vector<char> _bytes;
    sf_count_t _offset = 0;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = true;
    int _waiting = 0;
};

// Runs the call on a thread of its own and answers whether it returned within a generous
// while; a call that never returns is left to finish once whatever holds it lets go.
class CallWatch
{
public:
    // Every future is kept because a std::async future's destructor blocks until its task ends;
    // dropping it here would make a held call hang the test. They are joined only when the
    // CallWatch goes, after the test has let the read through.
    bool returns(std::function<void()> call)
    {
        _calls.push_back(std::async(std::launch::async, std::move(call)));
        return _calls.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }

private:
    std::vector<std::future<void>> _calls;
};

class AudioPlayerTest : public ::testing::Test
{
protected:
    // Stops the test at once when no sound device could be opened, since every test needs one.
    void SetUp() override
    {
        KSMainThreadQueue::drain();
        engine = new KSSoundEngine();
        engine->init();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override
    {
        // engine may already be null: the device test releases it itself.
        KSMainThreadQueue::drain();
        if (engine)
            engine->release();
    }

    // A failure is recorded with its reason, but the null pointer is still returned so callers can
    // ASSERT on it.
    std::unique_ptr<KSAudioPlayer> open(const std::string& path)
    {
        std::string error;
        auto player = KSAudioPlayer::createWithContentsOfFile(path, &error);
        EXPECT_TRUE(player) << error;
        return player;
    }

    // Draining on each poll is what delivers the report when no scheduler is set.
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
        // The extension picks the encoding passed to writeTone.
        const int format = std::string(name).find(".mp3") != std::string::npos ? kMp3 : kWav16;
        // 44100 * 2 frames at 44100 Hz make the two seconds duration() is checked against.
        const std::string path = writeTone(name, format, 2, 44100, 44100 * 2);
        ASSERT_FALSE(path.empty());
        auto player = open(path);
        ASSERT_TRUE(player);
        EXPECT_NEAR(player->duration(), 2.0, 0.06);
        EXPECT_FALSE(player->isPlaying());
        // A position set before play is where the stream starts.
        player->setCurrentTime(1.0);
        EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(player->isPlaying());
        // Well past what the first queued buffers hold: the decoding thread keeps it fed.
        EXPECT_TRUE(waitUntil([&] { return player->currentTime() > 1.9; }));
        EXPECT_TRUE(player->isPlaying());
    }
}

TEST_F(AudioPlayerTest, MusicCutShortPlaysWhatDecodesAndIsSaidOnceQuietly)
{
    const std::string whole = writeTone("music.mp3", kMp3, 1, 22050, 22050);
    ASSERT_FALSE(whole.empty());
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps only the first half of the bytes, so decoding stops well before the length the header
    // promises.
    const std::string cut = writeText("music-cut.mp3", bytes.substr(0, bytes.size() / 2));
    LogCapture log;
    // Stderr is captured to check the decoding library prints nothing of its own.
    testing::internal::CaptureStderr();
    // Two opens of the same file, so the warning can be checked to appear once per file rather
    // than once per open.
    for (int pass = 0; pass < 2; ++pass) {
        auto player = open(cut);
        ASSERT_TRUE(player);
        FinishRecorder recorder;
        player->setDelegate(&recorder);
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(waitForFinish(recorder));
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    // Said from the decoding thread, as a part of the file left out.
    EXPECT_EQ(log.count("KSAudioPlayer: " + cut + ": it ends after "), 1u) << "once for the file: " << log.text();
    EXPECT_EQ(log.count(cut), 1u) << log.text();
    EXPECT_NE(log.text().find("s its header gives: the file is cut short: it plays what decodes"), std::string::npos)
        << log.text();
    EXPECT_EQ(linesNotOurs(printed), "") << "nothing of the decoding library's own";
}

TEST_F(AudioPlayerTest, LoopCountPlaysTheFileThatManyExtraTimes)
{
    // 22050 / 4 frames at 22050 Hz last 0.25 s; two extra loops make three plays, 0.75 s, hence
    // the 0.7 s lower bound.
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
    // After the final loop the position rewinds to the start.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);

    // Played again, it loops as many times again.
    recorder.finished = 0;
    ASSERT_TRUE(player->play());
    // 0.4 s is past one play but short of three, so no report yet shows the loop count still holds
    // on replay.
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
    // Seeking while playing; the upper bound allows for the little that plays before the query.
    player->setCurrentTime(0.5);
    EXPECT_GE(player->currentTime(), 0.5);
    EXPECT_LT(player->currentTime(), 0.6);
    player->stop();
    const double stoppedAt = player->currentTime();
    EXPECT_GE(stoppedAt, 0.5);
    sleepSeconds(0.05);
    // A stopped player's position does not move on.
    EXPECT_DOUBLE_EQ(player->currentTime(), stoppedAt);
    KSMainThreadQueue::drain();
    EXPECT_EQ(recorder.finished, 0) << "a stop is not an end";

    // Out-of-range positions are clamped: -3 gives 0 and 99 gives the one-second duration.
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
    ScopedPlatformDirector director;
    director.scheduler = scheduler;
    // 2205 frames at 22050 Hz: a tenth of a second, so it ends quickly.
    const std::string path = writeTone("scheduled.wav", kWav16, 1, 22050, 2205);
    auto player = open(path);
    ASSERT_TRUE(player);
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    // drain() returns how many items it ran; zero shows the report did not go through the
    // main-thread queue.
    EXPECT_EQ(KSMainThreadQueue::drain(), 0u);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_TRUE(waitUntil([&] {
        scheduler->update(1.0f / 60);
        return recorder.finished == 1;
    }));
    scheduler->release();
}

// A scheduler given up by its owner while music plays (a purged Director lets its scheduler go)
// stays there for the player's report: the decoding thread never posts to freed memory.
TEST_F(AudioPlayerTest, SchedulerGivenUpWhileMusicPlaysOutlivesTheFinishReport)
{
    auto* scheduler = new Scheduler();
    auto director = std::make_unique<ScopedPlatformDirector>();
    director->scheduler = scheduler;
    const std::string path = writeTone("orphan.wav", kWav16, 1, 22050, 2205);
    auto player = open(path);
    ASSERT_TRUE(player);
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    ASSERT_TRUE(player->play());
    // The director and the test's own reference to the scheduler both go while the music plays;
    // only the player can still hold it.
    director.reset();
    scheduler->release();
    EXPECT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    sleepSeconds(0.05); // the report is posted right after the end
    player.reset();
    EXPECT_EQ(recorder.finished, 0) << "nobody runs that scheduler any more";
}

// Reading the file is the decoding thread's alone, outside the player's lock: while a read is
// held up, the main thread's controls and queries all answer, and nothing read for a position
// given up meanwhile is heard.
TEST_F(AudioPlayerTest, MainThreadNeverWaitsForAReadThatIsHeldUp)
{
    GatedSoundFile file(writeTone("gated.wav", kWav16, 1, 22050, 22050));
    std::string error;
    auto player = KSAudioPlayer::createWithVirtualFile(GatedSoundFile::io(), &file, &error);
    ASSERT_TRUE(player) << error;
    FinishRecorder recorder;
    player->setDelegate(&recorder);
    // Shut only after creation, so the header reads done while creating the player go through.
    file.shut();

    CallWatch watch;
    const auto play = [&] { EXPECT_TRUE(player->play()); };
    EXPECT_TRUE(watch.returns(play)) << "play decodes on the main thread";
    // Exactly one read is held: the decoding thread's.
    ASSERT_TRUE(waitUntil([&] { return file.waiting() == 1; })) << "the decoding thread reads";
    // Each call must return within CallWatch's five seconds while the read is still held.
    const auto controls = [&] {
        EXPECT_TRUE(player->isPlaying());
        EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
        player->setVolume(0.5f);
        EXPECT_FLOAT_EQ(player->volume(), 0.5f);
        player->setCurrentTime(0.5);
        EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
        player->pause();
        EXPECT_TRUE(player->play());
    };
    EXPECT_TRUE(watch.returns(controls)) << "the main thread waited for the file";
    EXPECT_EQ(file.waiting(), 1) << "the read was still held";

    file.open();
    // Playback goes on from the position asked for while the read was held, to the end.
    double earliest = 1.0;
    EXPECT_TRUE(waitUntil([&] {
        const double at = player->currentTime();
        if (!player->isPlaying())
            return true;
        earliest = std::min(earliest, at);
        return false;
    }));
    EXPECT_GE(earliest, 0.5) << "a chunk read for the old position was played";
    EXPECT_TRUE(waitForFinish(recorder));
}

TEST_F(AudioPlayerTest, ReportsOfADestroyedPlayerAreDropped)
{
    // 0.1 s of sound, so it ends before the scope does.
    const std::string path = writeTone("gone.wav", kWav16, 1, 22050, 2205);
    FinishRecorder recorder;
    {
        auto player = open(path);
        ASSERT_TRUE(player);
        player->setDelegate(&recorder);
        ASSERT_TRUE(player->play());
        ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    }
    // The player is destroyed before the queue is drained; the report it left must be dropped.
    KSMainThreadQueue::drain();
    EXPECT_EQ(recorder.finished, 0);
}

// A file the player cannot take is refused in one line naming the reader, the file and the
// reason, once a run for the file; the reason is kept for the caller and given in `error`.
TEST_F(AudioPlayerTest, FilesThatCannotBePlayedAreRefusedOnceWithTheirReason)
{
    // A folder given an audio file's extension.
    const std::string folder = scratchPath("player-folder.mp3");
    std::filesystem::create_directories(folder);
    const struct
    {
        const char* what;
        std::string file;
        const char* reason; // the start of it
    } cases[] = {
        {"a missing file", scratchPath("player-none.mp3"), "there is no such file"},
        {"an empty file", writeText("player-empty.ogg", ""), "it is empty"},
        {"a folder", folder, "it is a folder"},
        {"text", writeText("player-text.mp3", "hello"), "it cannot be decoded as MPEG audio ("},
        {"four channels", writeTone("player-quad.wav", kWav16, 4, 8000, 800),
         "it has 4 channels, and only one or two play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        testing::internal::CaptureStderr();
        // Both passes must give the reason and set lastFileRefusal, while the log line must appear
        // once.
        for (int pass = 0; pass < 2; ++pass) {
            std::string error;
            EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(c.file, &error));
            // rfind at position 0 checks that error starts with the expected reason.
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
            EXPECT_EQ(lastFileRefusal().reader, "KSAudioPlayer");
            EXPECT_EQ(lastFileRefusal().file, c.file);
            EXPECT_EQ(lastFileRefusal().reason, error);
        }
        EXPECT_EQ(linesNotOurs(testing::internal::GetCapturedStderr()), "");
        EXPECT_EQ(log.count("KSAudioPlayer: " + c.file + " is refused: " + c.reason), 1u) << log.text();
        EXPECT_EQ(log.count(c.file), 1u) << log.text();
    }
}

TEST_F(AudioPlayerTest, NeedsASoundDeviceAndADecodableFile)
{
    std::string error;
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(scratchPath("missing.mp3"), &error));
    EXPECT_FALSE(error.empty());
    // A null error pointer is accepted.
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(writeText("text.mp3", "hello"), nullptr));
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(writeTone("quad.wav", kWav16, 4, 8000, 800), nullptr));

    const std::string path = writeTone("device.wav", kWav16, 1, 8000, 8000);
    auto survivor = open(path);
    ASSERT_TRUE(survivor);
    ASSERT_TRUE(survivor->play());
    engine->release(); // closes the device under the player
    // Cleared so TearDown does not release the engine again.
    engine = nullptr;
    // A player left without a device reports not playing, refuses play, and must simply return
    // from setVolume and stop.
    EXPECT_FALSE(survivor->isPlaying());
    EXPECT_FALSE(survivor->play());
    survivor->setVolume(0.5f);
    survivor->stop();
    EXPECT_FALSE(KSAudioPlayer::createWithContentsOfFile(path, &error));
}
