/*
 * Binds the property modifier to a long audio source: the modified value is its volume, and
 * stopping on completion pauses it. Each hook casts the target first. When the target is not a
 * KSLongAudioSource, the hook does nothing, or reads 0.
 */
#include "audio/KSLongAudioSourceFader.h"

#include "audio/KSLongAudioSource.h"

namespace kaze {

KSLongAudioSourceFader* KSLongAudioSourceFader::create(KSLongAudioSource* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSLongAudioSourceFader>(target, interpolationType, startVal, endVal);
}

void KSLongAudioSourceFader::_setTargetProperty(float value)
{
    if (auto* target = targetAs<KSLongAudioSource>())
        target->setVolume(value);
}

float KSLongAudioSourceFader::_getTargetProperty()
{
    auto* target = targetAs<KSLongAudioSource>();
    return target ? target->volume() : 0.0f;
}

void KSLongAudioSourceFader::_stopTarget()
{
    if (auto* target = targetAs<KSLongAudioSource>())
        target->pause();
}

const std::type_info& KSLongAudioSourceFader::_allowableType() const
{
    return typeid(KSLongAudioSource);
}

} // namespace kaze
