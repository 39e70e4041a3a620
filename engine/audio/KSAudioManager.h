#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "audio/KSAudioSession.h"
#include "audio/KSLongAudioSource.h"
#include "base/KSNotificationCenter.h"
#include "base/Ref.h"

#include <functional>
#include <string>

namespace kaze {

class KSSoundEngine;

// Posted (no object) when the shared manager has been created.
extern const char* const kKSN_AudioManagerInitialised;

// How the application's sound shares the machine: the session category and whether background
// music may play. Any other value acts as kKSAudioModeFxPlusMusicIfNoOtherAudio.
constexpr int kKSAudioModeFxOnly = 0;
constexpr int kKSAudioModeFxPlusMusic = 1;
constexpr int kKSAudioModeFxPlusMusicIfNoOtherAudio = 2;
constexpr int kKSAudioModeMediaPlayback = 3;
constexpr int kKSAudioModePlayAndRecord = 4;

constexpr int kKSAudioManagerUninitialised = 0;
constexpr int kKSAudioManagerInitialising = 1;
constexpr int kKSAudioManagerInitialised = 2;

// What happens to the long-audio channels when the application stops being active.
constexpr int kKSResignDoNothing = 0;
constexpr int kKSResignStopAndResume = 1;
constexpr int kKSResignStop = 2;

constexpr int kKSChannelLeft = 0; // background music
constexpr int kKSChannelRight = 1;

using KSCompletionSelector = void (Ref::*)();

// The root of the audio system: a singleton that picks the session category from a mode, owns
// the effects engine and two long-audio channels (channel 0 plays the background music), and
// follows interruptions, a lost sound context and, when asked, the application's activity.
class KSAudioManager : public Ref,
                       public KSAudioInterruptProtocol,
                       public KSLongAudioSourceDelegate,
                       public KSAudioSessionDelegate
{
public:
    // The shared manager, created on first use with the configured mode (mode 2 when none);
    // creating it posts "kKSN_AudioManagerInitialised".
    static KSAudioManager* sharedManager();
    // The shared manager when one exists; never creates one.
    static KSAudioManager* sharedManagerIfCreated();
    static int sharedManagerState();
    static void configure(int mode);
    // Creates the shared manager on a background operation queue (only when uninitialised).
    static void initAsynchronously(int mode);
    static void end();

    void setMode(int mode);
    int mode() const { return _mode; }
    KSAudioSessionCategory audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionSetCategory(KSAudioSessionCategory category);
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }
    bool isOtherAudioPlaying();
    bool isDeviceMuted();

    KSLongAudioSource* audioSourceForChannel(int channel);
    KSLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
    KSLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    KSSoundEngine* soundEngine() const { return _soundEngine; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    // Called (on the main thread) when the background music ends by itself.
    void setBackgroundMusicCompletionListener(Ref* listener, KSCompletionSelector selector);

    bool mute() override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // With `autoHandle` the manager follows the application's activity notifications itself.
    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // The audio session's interruption calls.
    void beginInterruption() override { audioSessionInterrupted(); }
    void endInterruption() override { audioSessionResumed(); }
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    bool interrupted() const { return _interrupted; }

    // How a failed reactivation after an interruption waits before the next attempt
    // (sleeps on the calling thread unless replaced).
    void setRetryWait(std::function<void(double seconds)> wait);

    void ksAudioSourceDidFinishPlaying(KSLongAudioSource* audioSource) override;

private:
    KSAudioManager() = default;
    ~KSAudioManager() override;
    bool init(int mode);

    KSSoundEngine* _soundEngine = nullptr;
    KSLongAudioSource* _audioSourceChannels[2] = {nullptr, nullptr};
    KSLongAudioSource* _backgroundMusic = nullptr;
    KSAudioSessionCategory _audioSessionCategory = KSAudioSessionCategory::SoloAmbient;
    int _mode = kKSAudioModeFxPlusMusicIfNoOtherAudio;
    int _resignBehavior = kKSResignDoNothing;
    bool _willPlayBackgroundMusic = false;
    Ref* _backgroundMusicCompletionListener = nullptr; // not retained
    KSCompletionSelector _backgroundMusicCompletionSelector = nullptr;
    bool _mute = false;
    bool enabled_ = true;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _isObservingAppEvents = false;
    std::function<void(double)> _retryWait;
};

} // namespace kaze
