#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "base/Ref.h"

#include <string>

namespace kaze {

class KSAudioManager;
class KSBufferManager;
class KSSoundEngine;
class KSSoundSource;

// The platform side of the game's audio interface: background music through the audio
// manager, effects by full file path through the effects engine on source group 0, with one
// sound buffer per file.
class SimpleAudioEngine : public Ref, public KSAudioInterruptProtocol
{
public:
    static SimpleAudioEngine* sharedEngine();
    // Releases the shared engine and ends the audio manager (the Director does so as it ends).
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);

    float effectsVolume();
    void setEffectsVolume(float volume);
    // The source playing the effect, kKSMute or kKSNoSource.
    unsigned int playEffect(const std::string& filePath, bool loop);
    unsigned int playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source for direct control of the file's sound, or null when the file gives no buffer.
    KSSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    KSAudioManager* audioManager() const { return _audioManager; }
    KSSoundEngine* soundEngine() const { return _soundEngine; }
    KSBufferManager* bufferManager() const { return _bufferManager; }

private:
    SimpleAudioEngine() = default;
    ~SimpleAudioEngine() override;
    bool init();

    KSAudioManager* _audioManager = nullptr; // the shared manager
    KSSoundEngine* _soundEngine = nullptr; // the manager's engine
    KSBufferManager* _bufferManager = nullptr; // owned
    bool mute_ = false;
    bool enabled_ = true;
};

} // namespace kaze
