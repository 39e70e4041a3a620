#pragma once

#include "audio/KSPropertyModifier.h"

namespace kaze {

class KSSoundEngine;

// Fades the effects engine's master gain; completing stops every effect.
class KSSoundEngineFader : public KSPropertyModifier
{
public:
    static KSSoundEngineFader* create(KSSoundEngine* target, int interpolationType, float startVal, float endVal);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

} // namespace kaze
