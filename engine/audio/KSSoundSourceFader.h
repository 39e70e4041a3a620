#pragma once

#include "audio/KSPropertyModifier.h"

namespace kaze {

class KSSoundSource;

// Fades a sound source's gain.
class KSSoundSourceFader : public KSPropertyModifier
{
public:
    static KSSoundSourceFader* create(KSSoundSource* target, int interpolationType, float startVal, float endVal);

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

} // namespace kaze
