#pragma once

#include "audio/KSPropertyModifier.h"

namespace kaze {

class KSSoundSource;

// Moves a sound source between the speakers.
class KSSoundSourcePanner : public KSPropertyModifier
{
public:
    static KSSoundSourcePanner* create(KSSoundSource* target, int interpolationType, float startVal, float endVal);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

} // namespace kaze
