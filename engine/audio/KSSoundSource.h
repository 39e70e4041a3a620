#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "audio/KSAudioTransportProtocol.h"
#include "base/Ref.h"

namespace kaze {

class KSSoundEngine;

// One source taken out of the engine's rotation for direct control of its pitch, pan,
// gain and looping. Made only by KSSoundEngine::soundSourceForSound; releasing the last
// reference returns the source to the rotation.
class KSSoundSource : public Ref, public KSAudioTransportProtocol, public KSAudioInterruptProtocol
{
public:
    ~KSSoundSource() override;

    float pitch();
    void setPitch(float pitch);
    // The x coordinate of the source position (y and z are 0).
    float pan();
    void setPan(float pan);
    // While muted these read and write the gain that unmuting restores.
    float gain();
    void setGain(float gain);
    bool looping();
    void setLooping(bool looping);

    bool play() override;
    bool stop() override;
    bool pause() override;
    bool rewind() override;
    bool isPlaying();

    int soundId() const { return _soundId; }
    // Plays another buffer from now on (stopping the source first when it plays).
    void setSoundId(int soundId);
    float durationInSeconds();

    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    unsigned int sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }
    // The backend's error from the last call; 0 for none.
    int lastError() const { return lastError_; }

private:
    friend class KSSoundEngine;

    KSSoundSource() = default;
    bool init(unsigned int sourceId, int sourceIndex, KSSoundEngine* engine);
    void engineWillBeDestroyed() { _engine = nullptr; }
    void storeError();

    unsigned int _sourceId = 0;
    int _sourceIndex = 0;
    KSSoundEngine* _engine = nullptr; // not retained; the engine detaches its sources when it goes
    int _soundId = 0;
    bool enabled_ = true;
    bool mute_ = false;
    float _preMuteGain = 1.0f;
    int lastError_ = 0;
};

} // namespace kaze
