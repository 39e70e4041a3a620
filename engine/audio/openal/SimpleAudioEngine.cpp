/*
 * Puts one process-wide front on the audio stack. Background music calls go to the shared
 * KSAudioManager, and effect calls go to its KSSoundEngine. Effect files become sound ids through
 * a KSBufferManager that this class creates. sharedEngine builds and initializes the single
 * instance on first use and end tears it down, both under one class lock. Effect calls that get no
 * buffer for their file give up without reaching the sound engine, and mute and enable flags reach
 * the audio manager only when they change.
 */
#include "audio/KSSimpleAudioEngine.h"

#include "audio/KSAudioManager.h"
#include "audio/KSBufferManager.h"
#include "audio/KSSoundEngine.h"

#include <mutex>

namespace kaze {

namespace {
// Recursive, so a thread that already holds the lock can take it again.
std::recursive_mutex g_engineClassLock;
SimpleAudioEngine* g_sharedEngine = nullptr;
} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::recursive_mutex> lock(g_engineClassLock);
    if (!g_sharedEngine) {
        // init runs under the lock before the pointer is returned, so no caller of sharedEngine
        // gets an engine without its managers.
        g_sharedEngine = new SimpleAudioEngine();
        g_sharedEngine->init();
    }
    return g_sharedEngine;
}

void SimpleAudioEngine::end()
{
    std::lock_guard<std::recursive_mutex> lock(g_engineClassLock);
    if (g_sharedEngine) {
        // The manager and engine pointers are dropped before KSAudioManager::end, so nothing here
        // reaches them after that call; only the buffer manager is released by this class.
        g_sharedEngine->_audioManager = nullptr;
        g_sharedEngine->_soundEngine = nullptr;
    }
    KSAudioManager::end();
    if (g_sharedEngine) {
        safeRelease(g_sharedEngine->_bufferManager);
        safeRelease(g_sharedEngine);
    }
}

bool SimpleAudioEngine::init()
{
    _audioManager = KSAudioManager::sharedManager();
    _soundEngine = _audioManager->soundEngine();
    // The buffer manager belongs to this instance and is tied to the sound engine it loads into;
    // init always reports success.
    _bufferManager = new KSBufferManager();
    _bufferManager->initWithEngine(_soundEngine);
    mute_ = false;
    enabled_ = true;
    return true;
}

SimpleAudioEngine::~SimpleAudioEngine()
{
    _audioManager = nullptr;
    _soundEngine = nullptr;
    safeRelease(_bufferManager);
}

// ---- Music

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    _audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath)
{
    playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    _audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    _audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    _audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    _audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return _audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return _audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume()
{
    return _audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    _audioManager->backgroundMusic()->setVolume(volume);
}

// ---- Effects

float SimpleAudioEngine::effectsVolume()
{
    return _soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    _soundEngine->setMasterGain(volume);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop)
{
    // Defaults are pitch 1, pan 0 (centre) and gain 1.
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    // A file with no buffer yields kKSMute instead of a playing sound.
    if (soundId == kKSNoBuffer)
        return kKSMute;
    return _soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    _soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    _soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    _soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    _soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects()
{
    _soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::stopAllEffects()
{
    _soundEngine->stopAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    // This is the same lookup playEffect makes, with the id discarded, so the file's buffer is
    // loaded ahead of play.
    _bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    _bufferManager->releaseBufferForFile(filePath);
}

KSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == kKSNoBuffer)
        return nullptr;
    // Returns null when the file has no buffer.
    return _soundEngine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool muteValue)
{
    // Repeated values are ignored, so the audio manager sees only changes.
    if (mute_ == muteValue)
        return;
    mute_ = muteValue;
    _audioManager->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue)
{
    if (enabled_ == enabledValue)
        return;
    enabled_ = enabledValue;
    _audioManager->setEnabled(enabledValue);
}

} // namespace kaze
