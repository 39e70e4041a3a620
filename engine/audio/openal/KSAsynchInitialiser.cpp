#include "audio/openal/KSAsynchInitialiser.h"

#include "audio/openal/KSAudioManager.h"

namespace kaze {

void KSAsynchInitialiser::main()
{
    KSAudioManager::sharedManager();
}

} // namespace kaze
