#pragma once

#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundSource.h"

namespace kaze {

// Fades a sound source's gain; completing stops it.
using KSSoundSourceFader = KSTargetPropertyModifier<KSSoundSource, &KSSoundSource::gain,
    &KSSoundSource::setGain, &KSSoundSource::stop>;

} // namespace kaze
