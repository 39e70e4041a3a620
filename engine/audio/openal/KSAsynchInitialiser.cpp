/*
 * Creates the shared audio manager as a queued operation's work.
 */
#include "audio/openal/KSAsynchInitialiser.h"

#include "audio/KSAudioManager.h"

namespace kaze {

void KSAsynchInitialiser::main()
{
    KSAudioManager::sharedManager();
}

} // namespace kaze
