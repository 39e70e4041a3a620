/*
 * Connects the generic property modifier to a sound engine. These hooks read and write the
 * engine's master gain, and stopping the target stops every sound the engine is playing.
 */
#include "audio/KSSoundEngineFader.h"

#include "audio/KSSoundEngine.h"

namespace kaze {

KSSoundEngineFader* KSSoundEngineFader::create(KSSoundEngine* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSSoundEngineFader>(target, interpolationType, startVal, endVal);
}

void KSSoundEngineFader::_setTargetProperty(float value)
{
    if (auto* target = targetAs<KSSoundEngine>())
        target->setMasterGain(value);
}

float KSSoundEngineFader::_getTargetProperty()
{
    auto* target = targetAs<KSSoundEngine>();
    // With no target, the gain reads as 0 and writes are dropped.
    return target ? target->masterGain() : 0.0f;
}

void KSSoundEngineFader::_stopTarget()
{
    if (auto* target = targetAs<KSSoundEngine>())
        target->stopAllSounds();
}

const std::type_info& KSSoundEngineFader::_allowableType() const
{
    return typeid(KSSoundEngine);
}

} // namespace kaze
