/*
 * Connects the generic property modifier to one sound source's gain. Reads and writes go through
 * gain and setGain, and stopping the target stops that source.
 */
#include "audio/KSSoundSourceFader.h"

#include "audio/KSSoundSource.h"

namespace kaze {

KSSoundSourceFader* KSSoundSourceFader::create(KSSoundSource* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSSoundSourceFader>(target, interpolationType, startVal, endVal);
}

void KSSoundSourceFader::_setTargetProperty(float value)
{
    if (auto* target = targetAs<KSSoundSource>())
        target->setGain(value);
}

float KSSoundSourceFader::_getTargetProperty()
{
    auto* target = targetAs<KSSoundSource>();
    // With no target, the gain reads as 0 and writes are dropped.
    return target ? target->gain() : 0.0f;
}

void KSSoundSourceFader::_stopTarget()
{
    if (auto* target = targetAs<KSSoundSource>())
        target->stop();
}

const std::type_info& KSSoundSourceFader::_allowableType() const
{
    return typeid(KSSoundSource);
}

} // namespace kaze
