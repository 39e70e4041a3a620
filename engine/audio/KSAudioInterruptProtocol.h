#pragma once

namespace kaze {

// Mute and enable switches of an audio object, so that many can be switched at once.
class KSAudioInterruptProtocol
{
public:
    virtual ~KSAudioInterruptProtocol() = default;
    virtual bool mute() = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

} // namespace kaze
