#include "AudioFixtures.h"

#include "audio/KSAudioManager.h"
#include "audio/KSAudioSession.h"
#include "audio/KSLongAudioSource.h"
#include "audio/KSSoundEngine.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSMainThreadQueue.h"
#include "audio/openal/KSSoundEngineBackend.h"
#include "base/AutoreleasePool.h"
#include "base/FileRefusal.h"
#include "base/KSNotificationCenter.h"
#include "platform/sdl/KZEventPump.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <AL/alc.h>

using namespace kaze;
using namespace audiotest;

namespace {

// A reference-counted listener whose done member is handed to the manager as a completion
// selector; count tells how often the music finished and the callback was delivered.
class CompletionCounter : public Ref
{
public:
    void done() { ++count; }
    int count = 0;
};

// Shared setup for the manager tests: three WAV files written once per suite, plus helpers that
// read the background music's playback position.
class AudioManagerTest : public ::testing::Test
{
protected:
    // Written once for the whole suite, since every test plays the same files: at 22050 Hz, 22050
    // * 3 frames is 3 seconds, long enough that music never ends during a check; 22050 / 5 is 4410
    // frames, 0.2 seconds, short enough to finish inside one waitUntil.
    static void SetUpTestSuite()
    {
        music = writeTone("music.wav", kWav16, 1, 22050, 22050 * 3);
        otherMusic = writeTone("other.wav", kWav16, 2, 22050, 22050 * 3);
        shortMusic = writeTone("short.wav", kWav16, 1, 22050, 22050 / 5);
    }

    void SetUp() override
    {
        // An empty path means libsndfile could not write the fixture, and every test after this
        // would fail for that reason alone.
        ASSERT_FALSE(music.empty());
        // The session is a process-wide singleton; resetting it clears other-audio, route,
        // interruption and failure settings left by an earlier test before the manager reads them.
        KSAudioSession::sharedInstance()->reset();
        KSMainThreadQueue::drain();
    }
    // The order matters: end drops the manager, configure makes the next sharedManager start in
    // the default mode, draining runs any completion still queued for the dead manager, and
    // clearing the pool frees autoreleased objects before the session is reset.
    void TearDown() override
    {
        KSAudioManager::end();
        // The next manager, of this suite or another, starts in the default mode again.
        KSAudioManager::configure(kKSAudioModeFxPlusMusicIfNoOtherAudio);
        KSMainThreadQueue::drain();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        KSAudioSession::sharedInstance()->reset();
    }

    // configure has to come before sharedManager so that a newly made manager starts in this mode.
    // Retry waits go to the waits vector instead of sleeping, so the interruption test can count
    // them and still run at once.
    KSAudioManager* managerWithMode(int mode)
    {
        KSAudioManager::configure(mode);
        KSAudioManager* manager = KSAudioManager::sharedManager();
        manager->setRetryWait([this](double seconds) { waits.push_back(seconds); });
        return manager;
    }

    // Seconds into the current background music file, read from its player; this dereferences the
    // player, so it only works after a file has loaded.
    static double position(KSAudioManager* manager)
    {
        return manager->backgroundMusic()->audioSourcePlayer()->currentTime();
    }

    // Waits up to waitUntil's default of 3 seconds for playback to pass the given second. It
    // returns false if the music stalls, and the callers assert on that.
    static bool reaches(KSAudioManager* manager, double seconds)
    {
        return waitUntil([&] { return position(manager) >= seconds; });
    }

    static std::string music;
    static std::string otherMusic;
    static std::string shortMusic;
    // Every retry wait the manager asked for, in seconds, in the order it asked.
    std::vector<double> waits;
};

// Definitions of the suite's static paths; SetUpTestSuite fills them before the first test.
std::string AudioManagerTest::music;
std::string AudioManagerTest::otherMusic;
std::string AudioManagerTest::shortMusic;

} // namespace

// The mode together with whether other audio is playing chooses the session category and whether
// background music may play. Both the manager's view and the session's are checked, so the manager
// must push its category to the session.
TEST_F(AudioManagerTest, ModeChoosesTheCategoryAndWhetherMusicMayPlay)
{
    struct Case
    {
        int mode;
        bool otherAudio;
        KSAudioSessionCategory category;
        bool music;
    };
    // The last two rows use values outside the named modes: as the table records it, 7 acts like
    // effects only, and -1 acts like music without other audio.
    const Case cases[] = {
        {kKSAudioModeFxOnly, false, KSAudioSessionCategory::Ambient, false},
        {kKSAudioModeFxPlusMusic, true, KSAudioSessionCategory::SoloAmbient, true},
        {kKSAudioModeFxPlusMusicIfNoOtherAudio, false, KSAudioSessionCategory::SoloAmbient, true},
        {kKSAudioModeFxPlusMusicIfNoOtherAudio, true, KSAudioSessionCategory::Ambient, false},
        {kKSAudioModeMediaPlayback, true, KSAudioSessionCategory::Playback, true},
        {kKSAudioModePlayAndRecord, false, KSAudioSessionCategory::PlayAndRecord, true},
        {7, true, KSAudioSessionCategory::Ambient, false},
        {-1, false, KSAudioSessionCategory::SoloAmbient, true},
    };
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxOnly);
    // The cases run in sequence on one manager, so each setMode changes an existing mode rather
    // than starting fresh. Other audio is set before setMode so that the mode is judged against
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        KSAudioSession::sharedInstance()->setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSessionCategory(), c.category);
        EXPECT_EQ(KSAudioSession::sharedInstance()->category(), c.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music);
    }
}

// Initialised is the state right after sharedManager returns. An empty current route counts as a
// muted device.
TEST_F(AudioManagerTest, ReportsItsStateAndAMissingRouteAsMuted)
{
    KSAudioManager* manager = KSAudioManager::sharedManager();
    EXPECT_EQ(KSAudioManager::sharedManagerState(), kKSAudioManagerInitialised);
    EXPECT_FALSE(manager->isDeviceMuted());
    KSAudioSession::sharedInstance()->setCurrentRoute("");
    EXPECT_TRUE(manager->isDeviceMuted());
}

// The file still loads and gets a player, so that music can start later, but neither play nor
// pause followed by resume starts it while another app plays audio.
TEST_F(AudioManagerTest, WhileOtherAudioPlaysMusicLoadsButNeverStarts)
{
    KSAudioSession::sharedInstance()->setOtherAudioPlaying(true);
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusicIfNoOtherAudio);
    manager->playBackgroundMusic(music, true);
    EXPECT_EQ(manager->backgroundMusic()->state(), kKSLongAudioSourceLoaded);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The boolean loop flag maps to a loop count: true becomes -1, meaning loop forever, and false
// becomes 0, meaning play once. The count is copied down to the player.
TEST_F(AudioManagerTest, LoopFlagBecomesTheLoopCount)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, true);
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->numberOfLoops(), -1);
    manager->playBackgroundMusic(music, false);
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->numberOfLoops(), 0);
}

// The paused position must not move at all (an exact compare after 0.1 s). On resume the position
// may not jump back, and may move forward by less than 0.25 s before playback carries on.
TEST_F(AudioManagerTest, PauseThenResumeContinuesWhereItPaused)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    ASSERT_TRUE(reaches(manager, 0.2));
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    const double pausedAt = position(manager);
    sleepSeconds(0.1);
    EXPECT_DOUBLE_EQ(position(manager), pausedAt);

    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_GE(position(manager), pausedAt);
    EXPECT_LT(position(manager), pausedAt + 0.25);
    EXPECT_TRUE(reaches(manager, pausedAt + 0.1));
}

// A stop clears the wish to resume, so only a new play starts the music again, even after a pause
// and resume.
TEST_F(AudioManagerTest, StoppedMusicDoesNotResumeUntilPlayedAgain)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, false);
    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "a pause after a stop does not undo the stop";
    manager->playBackgroundMusic(music, false);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Rewinding paused music also starts it again from near zero and clears the paused flag. Playing
// the same path again restarts it instead of being ignored, and a different path replaces the
// file.
TEST_F(AudioManagerTest, RewindAndReplayStartFromTheBeginning)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, false);
    ASSERT_TRUE(reaches(manager, 0.3));
    manager->pauseBackgroundMusic();
    manager->rewindBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(position(manager), 0.25);
    EXPECT_FALSE(manager->backgroundMusic()->paused());

    ASSERT_TRUE(reaches(manager, 0.3));
    manager->playBackgroundMusic(music, false); // the same file again
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(position(manager), 0.25);

    manager->playBackgroundMusic(otherMusic, false);
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), otherMusic);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MuteSilencesBothChannelsAndTheEffects)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->backgroundMusic()->setVolume(0.4f);
    manager->playBackgroundMusic(music, true);
    KSLongAudioSource* right = manager->audioSourceLoad(otherMusic, kKSChannelRight);
    ASSERT_NE(right, nullptr);
    right->setVolume(0.7f);
    manager->soundEngine()->setMasterGain(0.9f);

    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    EXPECT_FLOAT_EQ(right->audioSourcePlayer()->volume(), 0.0f);
    manager->backgroundMusic()->setVolume(0.5f);
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);

    manager->setMute(false);
    EXPECT_FALSE(manager->soundEngine()->mute());
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.9f);
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(right->audioSourcePlayer()->volume(), 0.7f);
}

// A muted channel given another file must stay silent until it is unmuted.
TEST_F(AudioManagerTest, MutedChannelStaysSilentWhenItLoadsAnotherFile)
{
    // Loading a file puts a new player on the channel. The new player must take the mute too, on
    // the background channel and on the right channel alike, for each of the two paths.
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, true);
    manager->setMute(true);
    for (const std::string& path : {otherMusic, music}) {
        manager->preloadBackgroundMusic(path);
        EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f) << path;
        KSLongAudioSource* right = manager->audioSourceLoad(path, kKSChannelRight);
        EXPECT_FLOAT_EQ(right->audioSourcePlayer()->volume(), 0.0f) << path;
    }
    manager->playBackgroundMusic(otherMusic, true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "music does not start while muted";
    manager->setMute(false);
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 1.0f);
}

// Disabling stops the music and puts its position back to 0.0 rather than pausing it. While
// disabled, play calls do nothing, and enabling again does not resume by itself, so a new play is
// needed.
TEST_F(AudioManagerTest, DisablingStopsMusicAtItsStartAndRefusesEffects)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, false);
    ASSERT_TRUE(reaches(manager, 0.2));
    manager->setEnabled(false);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_DOUBLE_EQ(position(manager), 0.0);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    manager->playBackgroundMusic(music, false);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    manager->playBackgroundMusic(music, false);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// shortMusic lasts 0.2 s, so it ends during the first waitUntil. The player stops on its own
// thread, and the listener is called only when the test drains the main-thread queue.
TEST_F(AudioManagerTest, FinishedMusicCallsTheListenerOnTheMainThread)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    auto* listener = new CompletionCounter();
    manager->setBackgroundMusicCompletionListener(listener, static_cast<KSCompletionSelector>(&CompletionCounter::done));
    manager->playBackgroundMusic(shortMusic, false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    ASSERT_TRUE(waitUntil([&] { return !manager->isBackgroundMusicPlaying(); }));
    EXPECT_EQ(listener->count, 0) << "only the main thread's queue delivers it";
    ASSERT_TRUE(waitUntil([&] {
        KSMainThreadQueue::drain();
        return listener->count > 0;
    }));
    EXPECT_EQ(listener->count, 1);
    // A finished track is left back at its start.
    EXPECT_DOUBLE_EQ(position(manager), 0.0);

    // Looping music never finishes by itself.
    manager->playBackgroundMusic(shortMusic, true);
    sleepSeconds(0.5);
    KSMainThreadQueue::drain();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(listener->count, 1);
    // The listener is unset before release so that the manager holds no selector on a freed
    // object.
    manager->setBackgroundMusicCompletionListener(nullptr, nullptr);
    listener->release();
}

// beginInterruption pauses the music, deactivates the session and clears the current OpenAL
// context; a second begin changes nothing. With 100 activations set to fail, ending the
// interruption makes 11 attempts with ten 0.5 s waits between them, then gives up on the session
// but still restores the context and the music.
TEST_F(AudioManagerTest, InterruptionPausesMusicAndRetriesReactivationWithoutSleeping)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    KSAudioSession* session = KSAudioSession::sharedInstance();
    ASSERT_TRUE(manager->audioSessionSetActive(true));
    manager->playBackgroundMusic(music, true);
    ASSERT_TRUE(reaches(manager, 0.1));

    session->beginInterruption();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    session->beginInterruption(); // once is enough

    session->failNextActivations(100);
    const int attemptsBefore = session->activationAttempts();
    session->endInterruption();
    EXPECT_EQ(session->activationAttempts() - attemptsBefore, 11);
    EXPECT_EQ(waits, std::vector<double>(10, 0.5));
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->backend().context) << "effects come back regardless";
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // A reactivation that works at the third attempt waits twice.
    waits.clear();
    session->beginInterruption();
    session->failNextActivations(2);
    session->endInterruption();
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_TRUE(session->isActive());
}

// While interrupted the mode changes to effects only; ending the interruption then leaves the
// music paused instead of resuming it.
TEST_F(AudioManagerTest, MusicThatMayNoLongerPlayStaysPausedAfterAnInterruption)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->playBackgroundMusic(music, true);
    KSAudioSession::sharedInstance()->beginInterruption();
    manager->setMode(kKSAudioModeFxOnly);
    KSAudioSession::sharedInstance()->endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// A play that finds no OpenAL context after an interruption brings the context back.
TEST_F(AudioManagerTest, EffectsFindingNoContextRestoreIt)
{
    // The buffer is 8000 mono 16-bit frames at 8000 Hz, so its size is 8000 * 2 = 16000 bytes: one
    // second of tone in buffer 0.
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    KSSoundEngine* engine = manager->soundEngine();
    const auto samples = tone(8000, 1, 8000);
    ASSERT_TRUE(engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 16000, 8000));
    manager->audioSessionInterrupted();
    // With no context current, the first play returns no source; the manager's bad-context
    // handling restores the context and clears the interruption, so the next play gets a source.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kKSNoSource);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->backend().context);
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kKSNoSource);
    // Without an interruption a lost context is not the manager's to restore.
    alcMakeContextCurrent(nullptr);
    manager->badAlContextHandler();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    alcMakeContextCurrent(engine->backend().context);
}

// setResignBehavior takes what to do on resign and whether the manager listens to application
// notifications itself. Each step posts the notifications directly and checks the music and the
// session category.
TEST_F(AudioManagerTest, ResignBehaviours)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    KSNotificationCenter* center = KSNotificationCenter::defaultCenter();

    // Without auto-handling the application's events are not heard.
    manager->setResignBehavior(kKSResignStop, false);
    manager->playBackgroundMusic(music, true);
    center->postNotification(kKSApplicationWillResignActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Doing nothing still moves the category to Ambient on resign and back to SoloAmbient on
    // becoming active.
    manager->setResignBehavior(kKSResignDoNothing, true);
    center->postNotification(kKSApplicationWillResignActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(KSAudioSession::sharedInstance()->category(), KSAudioSessionCategory::Ambient);
    center->postNotification(kKSApplicationDidBecomeActiveNotification);
    EXPECT_EQ(KSAudioSession::sharedInstance()->category(), KSAudioSessionCategory::SoloAmbient);

    manager->setResignBehavior(kKSResignStop, true);
    center->postNotification(kKSApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    center->postNotification(kKSApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Stop-and-resume keeps the position: after at least 0.3 s of play, becoming active again
    // resumes within 0.25 s of where it stopped. Terminating always stops the music.
    manager->setResignBehavior(kKSResignStopAndResume, true);
    manager->playBackgroundMusic(music, true);
    ASSERT_TRUE(reaches(manager, 0.3));
    center->postNotification(kKSApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    const double stoppedAt = position(manager);
    EXPECT_GE(stoppedAt, 0.3);
    center->postNotification(kKSApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_NEAR(position(manager), stoppedAt, 0.25);

    center->postNotification(kKSApplicationWillTerminateNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The window's focus is the application's activity: losing it resigns, gaining it makes the
// application active again, and the manager follows both when it handles them itself.
TEST_F(AudioManagerTest, WindowFocusReachesTheResignHandling)
{
    // Builds a bare SDL window event of the given kind and feeds it to the event pump, returning
    // whatever handleEvent reports.
    const auto focus = [](SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        return KZEventPump::handleEvent(event);
    };
    // The pump keeps focus state between calls, so it is reset before and after the test so that
    // no other test sees a leftover focus.
    KZEventPump::reset();
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    manager->setResignBehavior(kKSResignStopAndResume, true);
    manager->playBackgroundMusic(music, true);
    ASSERT_TRUE(reaches(manager, 0.2));

    EXPECT_TRUE(focus(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(KSAudioSession::sharedInstance()->category(), KSAudioSessionCategory::Ambient);
    const double stoppedAt = position(manager);

    EXPECT_TRUE(focus(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(KSAudioSession::sharedInstance()->category(), KSAudioSessionCategory::SoloAmbient);
    EXPECT_NEAR(position(manager), stoppedAt, 0.25);
    KZEventPump::reset();
}

// Before any file loads, resume and rewind on the empty channel must not crash. Channel 2 and
// channel -1 give no source.
TEST_F(AudioManagerTest, ChannelsWithoutAWorkingFileStayQuiet)
{
    KSAudioManager* manager = managerWithMode(kKSAudioModeFxPlusMusic);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    manager->rewindBackgroundMusic();
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(manager->audioSourceLoad(music, -1), nullptr);
    const struct
    {
        std::string file;
        const char* reason; // the start of it
    } cases[] = {
        {scratchPath("channel-none.mp3"), "there is no such file"},
        {writeText("channel-noise.wav", "noise"), "it cannot be decoded ("},
        {std::string(), "it has no name"},
    };
    // LogCapture collects the engine's log lines for this test only, so the counts below see only
    // what these calls said.
    LogCapture log;
    // Each file twice, the other between: it is loaded again and refused again, said once.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            manager->playBackgroundMusic(c.file, true);
            // A refused file still leaves the channel loaded, but with no player; pause, rewind
            // and setVolume must then do nothing harmful.
            EXPECT_EQ(manager->backgroundMusic()->state(), kKSLongAudioSourceLoaded);
            EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
            EXPECT_FALSE(manager->isBackgroundMusicPlaying());
            EXPECT_EQ(lastFileRefusal().reader, "KSLongAudioSource");
            EXPECT_EQ(lastFileRefusal().file, c.file);
            EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
            manager->pauseBackgroundMusic();
            manager->rewindBackgroundMusic();
            manager->backgroundMusic()->setVolume(0.3f);
        }
    }
    for (const auto& c : cases) {
        // The empty name is not counted: its refusal is said at most once a run, so an earlier
        // test may already have used that line.
        if (!c.file.empty()) {
            EXPECT_EQ(log.count("KSLongAudioSource: " + c.file + " is refused: " + c.reason), 1u) << log.text();
            EXPECT_EQ(log.count(c.file), 1u) << log.text();
        }
    }
    // A good file afterwards plays at the volume set meanwhile.
    manager->playBackgroundMusic(music, true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.3f);
}

// The initialised notification fires once for each manager made, not for each sharedManager call:
// 1 after the first call, still 1 after the second, and 2 after end and a new manager.
TEST_F(AudioManagerTest, CreationPostsInitialised)
{
    int posted = 0;
    KSNotificationCenter::defaultCenter()->addObserver(this, kKSN_AudioManagerInitialised, [&] { ++posted; });
    KSAudioManager* first = KSAudioManager::sharedManager();
    EXPECT_EQ(KSAudioManager::sharedManager(), first);
    EXPECT_EQ(posted, 1);
    KSAudioManager::end();
    EXPECT_EQ(KSAudioManager::sharedManagerIfCreated(), nullptr);
    KSAudioManager::sharedManager();
    EXPECT_EQ(posted, 2);
    KSNotificationCenter::defaultCenter()->removeObserver(this);
}

// In a fresh process: the manager is made on a background queue, once.
TEST(AudioManagerAsynch, InitialisesOnAnOperationQueue)
{
    // The threadsafe death-test style makes gtest re-run the test binary for the child, so the
    // child starts with no manager at all and the state really begins uninitialised. The child
    // exits 0 only if the second asynchronous init was ignored, the manager came up in
    // effects-only mode with a working engine, and exactly one notification was posted.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> posted{0};
            KSNotificationCenter::defaultCenter()->addObserver(&posted, kKSN_AudioManagerInitialised, [&] { ++posted; });
            bool ok = KSAudioManager::sharedManagerState() == kKSAudioManagerUninitialised;
            KSAudioManager::initAsynchronously(kKSAudioModeFxOnly);
            KSAudioManager::initAsynchronously(kKSAudioModeMediaPlayback); // ignored: already under way
            ok = ok && waitUntil([&] { return KSAudioManager::sharedManagerState() == kKSAudioManagerInitialised; });
            ok = ok && waitUntil([&] { return posted.load() == 1; });
            KSAudioManager* manager = KSAudioManager::sharedManager();
            ok = ok && manager->mode() == kKSAudioModeFxOnly && manager->soundEngine()->functioning();
            KSAudioManager::end();
            KSNotificationCenter::defaultCenter()->removeObserver(&posted);
            std::exit(ok && posted.load() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
