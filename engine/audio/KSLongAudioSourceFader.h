#pragma once

#include "audio/KSPropertyModifier.h"
#include "audio/KSLongAudioSource.h"

namespace kaze {

// Fades a long audio source's volume; completing pauses it.
using KSLongAudioSourceFader = KSTargetPropertyModifier<KSLongAudioSource, &KSLongAudioSource::volume,
    &KSLongAudioSource::setVolume, &KSLongAudioSource::pause>;

} // namespace kaze
