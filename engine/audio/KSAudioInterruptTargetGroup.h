#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "base/Ref.h"

#include <cstddef>
#include <vector>

namespace kaze {

// Passes mute and enable changes on to a list of audio objects, so that they are switched
// together. The group retains its targets (each must be a Ref).
class KSAudioInterruptTargetGroup : public Ref, public KSAudioInterruptProtocol
{
public:
    static KSAudioInterruptTargetGroup* create();
    bool init();
    ~KSAudioInterruptTargetGroup() override;

    // Gives the target the group's current mute and enabled values, then adds it.
    void addAudioInterruptTarget(KSAudioInterruptProtocol* target);
    // Removes that very object.
    void removeAudioInterruptTarget(KSAudioInterruptProtocol* target);
    size_t targetCount() const { return children_.size(); }

    bool mute() override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool newEnabledValue) override;

private:
    std::vector<KSAudioInterruptProtocol*> children_;
    bool mute_ = false;
    bool enabled_ = true;
};

} // namespace kaze
