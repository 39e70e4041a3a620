#pragma once

#include "audio/KSPropertyModifier.h"

namespace kaze {

class KSSoundSource;

// Bends a sound source's pitch.
class KSSoundSourcePitchBender : public KSPropertyModifier
{
public:
    static KSSoundSourcePitchBender* create(KSSoundSource* target, int interpolationType, float startVal, float endVal);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

} // namespace kaze
