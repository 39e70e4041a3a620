/*
 * Keeps one shared audio manager, created on first use under a recursive class lock, or queued for
 * creation on a lazily made operation queue that end() waits on before it lets the manager go.
 * Creation picks the session category from the mode, then builds the sound engine and two long
 * audio sources. The left source serves as background music. Audio session interruptions
 * deactivate the session and detach the OpenAL context. Resumption retries activation and then
 * restores the engine's context. Application notifications, once observed, stop the channels while
 * inactive and can put playing ones back where they were.
 */
#include "audio/KSAudioManager.h"

#include "audio/openal/KSAsynchInitialiser.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSOperationQueue.h"
#include "audio/openal/KSSoundEngineBackend.h"
#include "base/KSNotificationCenter.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace kaze {

// Posted once, when sharedManager() creates the manager, after the class lock is released.
const char* const kKSN_AudioManagerInitialised = "kKSN_AudioManagerInitialised";

namespace {

// Recursive because initAsynchronously() calls configure() while it already holds the lock.
std::recursive_mutex g_managerClassLock;
KSAudioManager* g_sharedManager = nullptr;
// Atomic so sharedManagerState() reads it without the lock. It goes from uninitialised to
// initialising in initAsynchronously(), and to initialised only in sharedManager().
std::atomic<int> g_sharedManagerState{kKSAudioManagerUninitialised};
// Used by sharedManager() only once configure() has set g_configured; until then creation uses the
// default mode.
int g_configuredMode = kKSAudioModeFxPlusMusicIfNoOtherAudio;
bool g_configured = false;
// Never destroyed: a process may exit with an initialisation still queued.
KSOperationQueue* g_initialiserQueue = nullptr;

// After a resumption, up to 10 more activation attempts 0.5 s apart: at most 5 s of waiting on top
// of the first try.
constexpr int kActivationRetries = 10;
constexpr double kActivationRetryWait = 0.5;

} // namespace

// ---- The shared manager

KSAudioManager* KSAudioManager::sharedManager()
{
    // Records whether this call made the manager, so the notification is posted once and with the
    // lock no longer held.
    bool created = false;
    KSAudioManager* manager;
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerClassLock);
        if (!g_sharedManager) {
            auto* fresh = new KSAudioManager();
            fresh->init(g_configured ? g_configuredMode : kKSAudioModeFxPlusMusicIfNoOtherAudio);
            g_sharedManager = fresh;
            g_sharedManagerState = kKSAudioManagerInitialised;
            created = true;
        }
        manager = g_sharedManager;
    }
    if (created)
        KSNotificationCenter::defaultCenter()->postNotification(kKSN_AudioManagerInitialised);
    return manager;
}

// Never creates: null before the first sharedManager() and after end().
KSAudioManager* KSAudioManager::sharedManagerIfCreated()
{
    std::lock_guard<std::recursive_mutex> lock(g_managerClassLock);
    return g_sharedManager;
}

int KSAudioManager::sharedManagerState()
{
    return g_sharedManagerState.load();
}

void KSAudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(g_managerClassLock);
    g_configuredMode = mode;
    g_configured = true;
}

// Only the first call from the uninitialised state queues an initialiser. Later calls return at
// once, and so does any call once sharedManager() has set the state to initialised. The mode is
// stored through configure(), so creation uses it.
void KSAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(g_managerClassLock);
    if (g_sharedManagerState != kKSAudioManagerUninitialised)
        return;
    g_sharedManagerState = kKSAudioManagerInitialising;
    configure(mode);
    if (!g_initialiserQueue)
        g_initialiserQueue = new KSOperationQueue();
    g_initialiserQueue->addOperation(std::make_unique<KSAsynchInitialiser>());
}

void KSAudioManager::end()
{
    // A creation still under way finishes first.
    if (g_initialiserQueue)
        g_initialiserQueue->waitUntilAllOperationsAreFinished();
    // Detached under the lock and released outside it, so the destructor's work never runs with
    // the class lock held.
    KSAudioManager* manager;
    {
        std::lock_guard<std::recursive_mutex> lock(g_managerClassLock);
        manager = g_sharedManager;
        g_sharedManager = nullptr;
    }
    if (manager)
        manager->release();
}

// ---- Life

bool KSAudioManager::init(int mode)
{
    // The delegate is set first so session callbacks reach this manager. The flags below start
    // cleared before setMode() reads or uses any of them.
    KSAudioSession::sharedInstance()->setDelegate(this);
    _backgroundMusicCompletionSelector = nullptr;
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    enabled_ = true;
    _audioSessionActive = false;
    // Chooses the session category and whether background music may play. In the default mode this
    // depends on whether other audio is playing at this moment.
    setMode(mode);

    _soundEngine = new KSSoundEngine();
    _soundEngine->init();

    // Channels 0 and 1. Only the one equal to kKSChannelLeft is marked as background music. It
    // alone gets this manager as delegate, so only its completion reaches
    // ksAudioSourceDidFinishPlaying().
    for (int channel = 0; channel < 2; ++channel) {
        auto* source = new KSLongAudioSource();
        source->init();
        source->setBackgroundMusic(channel == kKSChannelLeft);
        _audioSourceChannels[channel] = source;
    }
    _backgroundMusic = _audioSourceChannels[kKSChannelLeft];
    _backgroundMusic->setDelegate(this);

    KSNotificationCenter::defaultCenter()->addObserver(this, kKSN_BadAlContext, [this] { badAlContextHandler(); });
    return true;
}

// Observers go first, so no notification reaches a manager being torn down. The delegate is
// cleared only if it is still this manager, and the session is deactivated last.
KSAudioManager::~KSAudioManager()
{
    KSNotificationCenter::defaultCenter()->removeObserver(this);
    stopBackgroundMusic();
    // The channels go before the engine: their players mix on the engine's device.
    for (KSLongAudioSource*& source : _audioSourceChannels)
        safeRelease(source);
    _backgroundMusic = nullptr;
    safeRelease(_soundEngine);
    KSAudioSession* session = KSAudioSession::sharedInstance();
    if (session->delegate() == this)
        session->setDelegate(nullptr);
    audioSessionSetActive(false);
}

// ---- Mode and session

void KSAudioManager::setMode(int mode)
{
    _mode = mode;
    switch (mode) {
    case kKSAudioModeFxOnly:
        _audioSessionCategory = KSAudioSessionCategory::Ambient;
        _willPlayBackgroundMusic = false;
        break;
    case kKSAudioModeFxPlusMusic:
        _audioSessionCategory = KSAudioSessionCategory::SoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case kKSAudioModeMediaPlayback:
        _audioSessionCategory = KSAudioSessionCategory::Playback;
        _willPlayBackgroundMusic = true;
        break;
    case kKSAudioModePlayAndRecord:
        _audioSessionCategory = KSAudioSessionCategory::PlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    // Covers kKSAudioModeFxPlusMusicIfNoOtherAudio and any unknown mode. For example, with another
    // app's audio playing the category becomes Ambient and background music is off:
    // playBackgroundMusic() then loads but never starts.
    default:
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = KSAudioSessionCategory::Ambient;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = KSAudioSessionCategory::SoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    // Applied on every call, including when applicationDidBecomeActive() re-runs setMode() with
    // the stored mode.
    audioSessionSetCategory(_audioSessionCategory);
}

bool KSAudioManager::audioSessionSetCategory(KSAudioSessionCategory category)
{
    return KSAudioSession::sharedInstance()->setCategory(category);
}

bool KSAudioManager::audioSessionSetActive(bool active)
{
    if (!KSAudioSession::sharedInstance()->setActive(active))
        return false;
    // Only a call the session accepts changes the recorded state.
    _audioSessionActive = active;
    return true;
}

bool KSAudioManager::isOtherAudioPlaying()
{
    return KSAudioSession::sharedInstance()->isOtherAudioPlaying();
}

bool KSAudioManager::isDeviceMuted()
{
    return KSAudioSession::sharedInstance()->currentRoute().empty();
}

// ---- Channels and background music

KSLongAudioSource* KSAudioManager::audioSourceForChannel(int channel)
{
    // Any channel other than 0 or 1 gives null; audioSourceLoad() then loads nothing and returns
    // null.
    if (channel < 0 || channel > 1)
        return nullptr;
    return _audioSourceChannels[channel];
}

KSLongAudioSource* KSAudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    KSLongAudioSource* source = audioSourceForChannel(channel);
    if (source)
        source->load(filePath);
    return source;
}

void KSAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    _backgroundMusic->load(filePath);
}

void KSAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _backgroundMusic->load(filePath);
    // -1 repeats until stopped; 0 plays once.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // While muted, or when the mode rules out music, the file is only loaded. Neither
    // setMute(false) nor resumeBackgroundMusic() starts it later, because the latter needs a
    // paused track.
    if (_willPlayBackgroundMusic && !_mute)
        _backgroundMusic->play();
}

void KSAudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void KSAudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void KSAudioManager::resumeBackgroundMusic()
{
    if (!_willPlayBackgroundMusic || _mute || !_backgroundMusic->paused())
        return;
    _backgroundMusic->resume();
}

void KSAudioManager::rewindBackgroundMusic()
{
    _backgroundMusic->rewind();
}

bool KSAudioManager::isBackgroundMusicPlaying()
{
    return _backgroundMusic->isPlaying();
}

void KSAudioManager::setBackgroundMusicCompletionListener(Ref* listener, KSCompletionSelector selector)
{
    _backgroundMusicCompletionListener = listener;
    _backgroundMusicCompletionSelector = selector;
}

void KSAudioManager::ksAudioSourceDidFinishPlaying(KSLongAudioSource* /*audioSource*/)
{
    // The listener is held as a raw pointer, and the member-function pointer is called on it only
    // when both have been set.
    if (_backgroundMusicCompletionSelector && _backgroundMusicCompletionListener)
        (_backgroundMusicCompletionListener->*_backgroundMusicCompletionSelector)();
}

void KSAudioManager::setMute(bool muteValue)
{
    // Equal values return early; a change goes to the engine and to both channels. setEnabled()
    // below follows the same pattern.
    if (_mute == muteValue)
        return;
    _mute = muteValue;
    _soundEngine->setMute(muteValue);
    for (KSLongAudioSource* source : _audioSourceChannels)
        source->setMute(muteValue);
}

void KSAudioManager::setEnabled(bool enabledValue)
{
    if (enabled_ == enabledValue)
        return;
    enabled_ = enabledValue;
    _soundEngine->setEnabled(enabledValue);
    for (KSLongAudioSource* source : _audioSourceChannels)
        source->setEnabled(enabledValue);
}

// ---- Application activity

void KSAudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    // Observers are added at most once. A call with autoHandle false changes only the behaviour
    // and leaves any existing observers in place.
    if (autoHandle && !_isObservingAppEvents) {
        KSNotificationCenter* center = KSNotificationCenter::defaultCenter();
        center->addObserver(this, kKSApplicationWillResignActiveNotification, [this] { applicationWillResignActive(); });
        center->addObserver(this, kKSApplicationDidBecomeActiveNotification, [this] { applicationDidBecomeActive(); });
        center->addObserver(this, kKSApplicationWillTerminateNotification, [this] { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void KSAudioManager::applicationWillResignActive()
{
    // Lets applicationDidBecomeActive() ignore an activation that no resign came before. The
    // category stays Ambient while the app is inactive.
    _resigned = true;
    audioSessionSetCategory(KSAudioSessionCategory::Ambient);
    switch (_resignBehavior) {
    case kKSResignStop:
        for (KSLongAudioSource* source : _audioSourceChannels)
            source->stop();
        break;
    case kKSResignStopAndResume:
        for (KSLongAudioSource* source : _audioSourceChannels) {
            // Only playing sources record their position. Stopped ones get the flag cleared, so an
            // old flag cannot resume them later.
            if (source->isPlaying()) {
                source->_systemPaused = true;
                source->_systemPauseLocation = source->audioSourcePlayer()->currentTime();
            } else {
                source->_systemPaused = false;
            }
            source->stop();
        }
        break;
    default:
        break;
    }
}

void KSAudioManager::applicationDidBecomeActive()
{
    if (!_resigned)
        return;
    _resigned = false;
    // Restores the category for the stored mode. Sources resume only under kKSResignStopAndResume,
    // and only while music is allowed.
    setMode(_mode);
    if (_resignBehavior != kKSResignStopAndResume || !_willPlayBackgroundMusic)
        return;
    for (KSLongAudioSource* source : _audioSourceChannels) {
        if (!source->_systemPaused)
            continue;
        // The position is put back on the player before it plays. A source without a player just
        // has its flag cleared.
        if (KSAudioPlayer* player = source->audioSourcePlayer()) {
            player->setCurrentTime(source->_systemPauseLocation);
            player->play();
        }
        source->_systemPaused = false;
    }
}

void KSAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

// ---- Interruptions and the OpenAL context

void KSAudioManager::audioSessionInterrupted()
{
    // Repeated interruption notices do nothing. The current context is detached so OpenAL is not
    // used until resumption.
    if (_interrupted)
        return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext())
        alcMakeContextCurrent(nullptr);
}

void KSAudioManager::audioSessionResumed()
{
    if (!_interrupted)
        return;
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // The first try plus up to kActivationRetries more. A wait set through setRetryWait() replaces
    // the sleep, which otherwise blocks the calling thread.
    for (int attempt = 0; !active && attempt < kActivationRetries; ++attempt) {
        if (_retryWait)
            _retryWait(kActivationRetryWait);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(kActivationRetryWait));
        active = audioSessionSetActive(true);
    }
    // The effects come back even when the session could not be reactivated.
    if (!alcGetCurrentContext() && _soundEngine->backend().context) {
        alcMakeContextCurrent(_soundEngine->backend().context);
        alGetError();
    }
}

void KSAudioManager::badAlContextHandler()
{
    // Runs the resumption path only while still marked interrupted with no current context.
    if (_interrupted && !alcGetCurrentContext())
        audioSessionResumed();
}

void KSAudioManager::setRetryWait(std::function<void(double seconds)> wait)
{
    _retryWait = std::move(wait);
}

} // namespace kaze
