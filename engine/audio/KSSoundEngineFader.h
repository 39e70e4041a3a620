#pragma once

#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundEngine.h"

namespace kaze {

// Fades the effects engine's master gain; completing stops every effect.
using KSSoundEngineFader = KSTargetPropertyModifier<KSSoundEngine, &KSSoundEngine::masterGain,
    &KSSoundEngine::setMasterGain, &KSSoundEngine::stopAllSounds>;

} // namespace kaze
