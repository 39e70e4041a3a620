/*
 * Connects the generic property modifier to a sound source's pan, the x coordinate of its
 * position. The modifier can then sweep the sound between the speakers, and stopping the target
 * stops the source.
 */
#include "audio/KSSoundSourcePanner.h"

#include "audio/KSSoundSource.h"

namespace kaze {

KSSoundSourcePanner* KSSoundSourcePanner::create(KSSoundSource* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSSoundSourcePanner>(target, interpolationType, startVal, endVal);
}

void KSSoundSourcePanner::_setTargetProperty(float value)
{
    if (auto* target = targetAs<KSSoundSource>())
        target->setPan(value);
}

float KSSoundSourcePanner::_getTargetProperty()
{
    auto* target = targetAs<KSSoundSource>();
    // With no target, the pan reads as 0 and writes are dropped.
    return target ? target->pan() : 0.0f;
}

void KSSoundSourcePanner::_stopTarget()
{
    if (auto* target = targetAs<KSSoundSource>())
        target->stop();
}

const std::type_info& KSSoundSourcePanner::_allowableType() const
{
    return typeid(KSSoundSource);
}

} // namespace kaze
