#pragma once

#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundSource.h"

namespace kaze {

// Bends a sound source's pitch; completing stops it.
using KSSoundSourcePitchBender = KSTargetPropertyModifier<KSSoundSource, &KSSoundSource::pitch,
    &KSSoundSource::setPitch, &KSSoundSource::stop>;

} // namespace kaze
