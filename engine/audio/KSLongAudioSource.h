#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "audio/KSAudioPlayerDelegate.h"
#include "base/Ref.h"

#include <memory>
#include <string>

namespace kaze {

class KSAudioPlayer;
class KSLongAudioSource;

constexpr int kKSLongAudioSourceInitial = 0;
constexpr int kKSLongAudioSourceLoaded = 1;

// Hears a long audio source's end of playback and its change of file. Both are optional.
class KSLongAudioSourceDelegate
{
public:
    virtual ~KSLongAudioSourceDelegate() = default;
    virtual void ksAudioSourceDidFinishPlaying(KSLongAudioSource* /*audioSource*/) {}
    virtual void ksAudioSourceFileDidChange(KSLongAudioSource* /*audioSource*/) {}
};

// One long-audio channel (background music is channel 0): a file played by a streaming
// player, with pause, resume, stop, rewind, volume, loop count and mute.
class KSLongAudioSource : public Ref, public KSAudioInterruptProtocol, private KSAudioPlayerDelegate
{
public:
    static KSLongAudioSource* create();
    bool init();
    ~KSLongAudioSource() override;

    // Loads the file (the same file again: back to its start without playing). A file that
    // cannot be played leaves the source loaded and silent: it is refused (base/FileRefusal.h,
    // reader "KSLongAudioSource"), said once a run for the file, the reason kept for the caller
    // (lastFileRefusal). Without a sound device nothing is refused: nothing plays anyway.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Continues after a pause; nothing after a stop.
    void resume();
    // Plays from the start.
    void rewind();
    bool isPlaying();

    float volume() const { return _volume; }
    void setVolume(float newVolume);
    bool mute() override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    long long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long long loopCount);

    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    KSLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(KSLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    int state() const { return _state; }
    KSAudioPlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }

private:
    friend class KSAudioManager;

    KSLongAudioSource();

    void audioPlayerDidFinishPlaying(KSAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(KSAudioPlayer* player) override;
    void audioPlayerEndInterruption(KSAudioPlayer* player) override;

    std::unique_ptr<KSAudioPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    long long _numberOfLoops = 0;
    float _volume = 1.0f;
    KSLongAudioSourceDelegate* _delegate = nullptr; // not retained
    bool _mute = false;
    bool enabled_ = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0.0;
    int _state = kKSLongAudioSourceInitial;
};

} // namespace kaze
