/*
 * Plays one long sound file through a KSAudioPlayer that it owns and acts as delegate for. It
 * keeps volume, mute and loop count itself, so they carry over to each new player that load
 * creates. play, pause, resume, stop and rewind forward to the player when there is one and
 * otherwise only track the paused and stopped flags. The player's finish is passed on to this
 * object's delegate. The end of an interruption restarts the player unless it is background music
 * that the audio manager will not play.
 */
#include "audio/KSLongAudioSource.h"

#include "audio/KSAudioManager.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSUtilities.h"
#include "base/FileRefusal.h"

namespace kaze {

KSLongAudioSource* KSLongAudioSource::create()
{
    auto* source = new KSLongAudioSource();
    if (source->init()) {
        source->autorelease();
        return source;
    }
    delete source;
    return nullptr;
}

bool KSLongAudioSource::init()
{
    _state = kKSLongAudioSourceInitial;
    _volume = 1.0f;
    _mute = false;
    enabled_ = true;
    _paused = false;
    _stopped = false;
    return true;
}

KSLongAudioSource::KSLongAudioSource() = default;
KSLongAudioSource::~KSLongAudioSource() = default;

void KSLongAudioSource::load(const std::string& filePath)
{
    // Loading the file already loaded keeps its player and only pauses it at the start, so a
    // second load of the same path acts as a rewind without playing.
    if (_state == kKSLongAudioSourceLoaded && filePath == _audioSourceFilePath) {
        if (_audioSourcePlayer) {
            _audioSourcePlayer->pause();
            _audioSourcePlayer->setCurrentTime(0.0);
        }
    } else {
        // Any other path drops the old player first. When the new one cannot be made, the source
        // keeps no player, yet its state still becomes loaded.
        _audioSourcePlayer.reset();
        _audioSourceFilePath = filePath;
        const std::string path = KSUtilities::fullPathFromRelativePath(filePath);
        // A file that cannot be played is refused, once a run, and the source stays silent;
        // without a sound device nothing is refused, as nothing plays anyway.
        FileReading reading("KSLongAudioSource", path);
        _audioSourcePlayer = KSAudioPlayer::createWithContentsOfFile(path, nullptr);
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            _audioSourcePlayer->setDelegate(this);
            if (_delegate)
                _delegate->ksAudioSourceFileDidChange(this);
        }
    }
    if (_audioSourcePlayer) {
        // A muted channel stays silent whatever it loads; unmuting gives it the stored volume.
        _audioSourcePlayer->setVolume(_mute ? 0.0f : _volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    _state = kKSLongAudioSourceLoaded;
}

void KSLongAudioSource::play()
{
    // A disabled source ignores play entirely, flags included.
    if (!enabled_)
        return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_audioSourcePlayer)
        _audioSourcePlayer->play();
}

void KSLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_audioSourcePlayer)
        _audioSourcePlayer->stop();
}

void KSLongAudioSource::pause()
{
    _paused = true;
    if (_audioSourcePlayer)
        _audioSourcePlayer->pause();
}

void KSLongAudioSource::resume()
{
    // After stop, only play or rewind start it again; resume does nothing.
    if (_stopped)
        return;
    _paused = false;
    if (_audioSourcePlayer)
        _audioSourcePlayer->play();
}

void KSLongAudioSource::rewind()
{
    _paused = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setCurrentTime(0.0);
        _audioSourcePlayer->play();
    }
    _stopped = false;
}

bool KSLongAudioSource::isPlaying()
{
    if (_state == kKSLongAudioSourceInitial || !_audioSourcePlayer)
        return false;
    return _audioSourcePlayer->isPlaying();
}

void KSLongAudioSource::setVolume(float newVolume)
{
    _volume = newVolume;
    // The volume is always stored. It reaches the player only when loaded and unmuted; otherwise
    // the next load or unmute applies it.
    if (_state == kKSLongAudioSourceLoaded && !_mute && _audioSourcePlayer)
        _audioSourcePlayer->setVolume(newVolume);
}

void KSLongAudioSource::setMute(bool muteValue)
{
    if (_mute == muteValue)
        return;
    if (_audioSourcePlayer)
        _audioSourcePlayer->setVolume(muteValue ? 0.0f : _volume);
    _mute = muteValue;
}

void KSLongAudioSource::setEnabled(bool enabledValue)
{
    if (enabled_ == enabledValue)
        return;
    enabled_ = enabledValue;
    // Disabling also pauses the player and moves it to the start, so enabling again and calling
    // play begins from zero.
    if (!enabled_ && _audioSourcePlayer) {
        _audioSourcePlayer->pause();
        _audioSourcePlayer->setCurrentTime(0.0);
    }
}

void KSLongAudioSource::setNumberOfLoops(long long loopCount)
{
    if (_audioSourcePlayer)
        _audioSourcePlayer->setNumberOfLoops(loopCount);
    // Stored even without a player, so load applies it to the next one.
    _numberOfLoops = loopCount;
}

void KSLongAudioSource::audioPlayerDidFinishPlaying(KSAudioPlayer* /*player*/, bool /*successfully*/)
{
    if (_delegate)
        _delegate->ksAudioSourceDidFinishPlaying(this);
}

void KSLongAudioSource::audioPlayerBeginInterruption(KSAudioPlayer* /*player*/)
{
}

void KSLongAudioSource::audioPlayerEndInterruption(KSAudioPlayer* player)
{
    KSAudioManager* manager = KSAudioManager::sharedManagerIfCreated();
    // Background music stays silent after an interruption when a manager exists and says it will
    // not play it. With no manager created, the player resumes.
    if (_backgroundMusic && manager && !manager->willPlayBackgroundMusic())
        return;
    player->play();
}

} // namespace kaze
