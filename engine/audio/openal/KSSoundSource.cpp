/*
 * Wraps one OpenAL source handed out by a KSSoundEngine, reading and writing its pitch, position,
 * gain, looping and play state straight through AL calls. Each call ends in storeError, so
 * lastError_ holds the AL error of the latest operation. Mute is kept here rather than in AL:
 * while muted the source's AL gain is zero, and the gain a caller reads or sets lives in
 * _preMuteGain. The destructor and setSoundId call back into the engine that init was given.
 */
#include "audio/KSSoundSource.h"

#include "audio/KSSoundEngine.h"
#include "base/KSNotificationCenter.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace kaze {

bool KSSoundSource::init(ALuint sourceId, int sourceIndex, KSSoundEngine* engine)
{
    _sourceId = sourceId;
    _sourceIndex = sourceIndex;
    _engine = engine;
    enabled_ = true;
    mute_ = false;
    ALfloat gain = 1.0f;
    // Starts the remembered gain at the source's current AL gain, so unmuting before any setGain
    // restores the gain the source already had.
    alGetSourcef(_sourceId, AL_GAIN, &gain);
    _preMuteGain = gain;
    storeError();
    return true;
}

void KSSoundSource::storeError()
{
    lastError_ = alGetError();
}

KSSoundSource::~KSSoundSource()
{
    if (_engine)
        _engine->soundSourcePreRelease(this);
}

float KSSoundSource::pitch()
{
    ALfloat value = 1.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    storeError();
    return value;
}

void KSSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    storeError();
}

float KSSoundSource::pan()
{
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    storeError();
    // Only x is kept: setPan places the source on the x axis, so pan 0.5 is position (0.5, 0, 0).
    return x;
}

void KSSoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    storeError();
}

float KSSoundSource::gain()
{
    if (mute_)
        return _preMuteGain;
    ALfloat value = 1.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    storeError();
    return value;
}

void KSSoundSource::setGain(float gain)
{
    // While muted, the new gain is only remembered and setMute(false) applies it, so the source
    // stays silent meanwhile.
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    storeError();
}

bool KSSoundSource::looping()
{
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    storeError();
    return value == AL_TRUE;
}

void KSSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    storeError();
}

bool KSSoundSource::play()
{
    if (!enabled_)
        return false;
    // Clears any error left by earlier AL calls, so the check below sees only alSourcePlay's
    // error.
    alGetError();
    alSourcePlay(_sourceId);
    storeError();
    if (lastError_ == AL_NO_ERROR)
        return true;
    // When playing fails and there is no current OpenAL context, listeners are notified as well as
    // getting false.
    if (!alcGetCurrentContext())
        KSNotificationCenter::defaultCenter()->postNotification(kKSN_BadAlContext);
    return false;
}

bool KSSoundSource::stop()
{
    alGetError();
    alSourceStop(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool KSSoundSource::pause()
{
    alGetError();
    alSourcePause(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool KSSoundSource::rewind()
{
    alGetError();
    alSourceRewind(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool KSSoundSource::isPlaying()
{
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    storeError();
    return state == AL_PLAYING;
}

void KSSoundSource::setSoundId(int soundId)
{
    if (_engine)
        _engine->soundSourceAttachToBuffer(this, soundId);
}

float KSSoundSource::durationInSeconds()
{
    return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void KSSoundSource::setMute(bool muteValue)
{
    // Muting twice must not overwrite the remembered gain with the muted one.
    if (muteValue == mute_)
        return;
    if (muteValue) {
        // This is read while mute_ is still false, so gain() asks AL; if mute_ were set first,
        // gain() would return the stale remembered value.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        storeError();
        mute_ = true;
    } else {
        mute_ = false;
        alSourcef(_sourceId, AL_GAIN, _preMuteGain);
        storeError();
    }
}

void KSSoundSource::setEnabled(bool enabledValue)
{
    if (enabled_ == enabledValue)
        return;
    enabled_ = enabledValue;
    // Disabling also stops what is playing, and play() refuses until the source is enabled again.
    if (!enabled_)
        stop();
}

} // namespace kaze
