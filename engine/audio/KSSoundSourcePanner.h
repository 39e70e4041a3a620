#pragma once

#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundSource.h"

namespace kaze {

// Moves a sound source between the speakers; completing stops it.
using KSSoundSourcePanner = KSTargetPropertyModifier<KSSoundSource, &KSSoundSource::pan,
    &KSSoundSource::setPan, &KSSoundSource::stop>;

} // namespace kaze
