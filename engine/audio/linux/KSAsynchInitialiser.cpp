/*
 * Creating the shared audio manager is this operation's whole job.
 */
#include "audio/linux/KSAsynchInitialiser.h"

#include "audio/linux/KSAudioManager.h"

namespace kaze {

void KSAsynchInitialiser::main()
{
    KSAudioManager::sharedManager();
}

} // namespace kaze
