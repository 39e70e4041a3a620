#pragma once

#include "audio/KSPropertyModifier.h"

namespace kaze {

class KSLongAudioSource;

// Fades a long audio source's volume; completing pauses it.
class KSLongAudioSourceFader : public KSPropertyModifier
{
public:
    static KSLongAudioSourceFader* create(KSLongAudioSource* target, int interpolationType, float startVal, float endVal);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

} // namespace kaze
