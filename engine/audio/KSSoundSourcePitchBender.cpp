/*
 * Connects the generic property modifier to a sound source's pitch. Reads and writes go through
 * pitch and setPitch, and stopping the target stops the source.
 */
#include "audio/KSSoundSourcePitchBender.h"

#include "audio/KSSoundSource.h"

namespace kaze {

KSSoundSourcePitchBender* KSSoundSourcePitchBender::create(KSSoundSource* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSSoundSourcePitchBender>(target, interpolationType, startVal, endVal);
}

void KSSoundSourcePitchBender::_setTargetProperty(float value)
{
    if (auto* target = targetAs<KSSoundSource>())
        target->setPitch(value);
}

float KSSoundSourcePitchBender::_getTargetProperty()
{
    auto* target = targetAs<KSSoundSource>();
    // With no target, the pitch reads as 0 rather than the neutral 1, and writes are dropped.
    return target ? target->pitch() : 0.0f;
}

void KSSoundSourcePitchBender::_stopTarget()
{
    if (auto* target = targetAs<KSSoundSource>())
        target->stop();
}

const std::type_info& KSSoundSourcePitchBender::_allowableType() const
{
    return typeid(KSSoundSource);
}

} // namespace kaze
