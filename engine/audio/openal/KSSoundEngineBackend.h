#pragma once

#include "audio/KSSoundEngine.h"

#include <AL/alc.h>

namespace kaze {

// The effects engine's OpenAL device and the context its sources live in; both null when no
// device could be opened.
struct KSSoundEngine::Backend
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

} // namespace kaze
