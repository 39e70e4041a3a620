/*
 * Loads a batch of buffers one after another, raising the engine's progress by an equal share per
 * file, then posts completion.
 */
#include "audio/openal/KSAsynchBufferLoader.h"

#include "audio/KSSoundEngine.h"
#include "base/KSNotificationCenter.h"

namespace kaze {

KSAsynchBufferLoader::KSAsynchBufferLoader(std::vector<KSBufferLoadRequest> loadRequests, KSSoundEngine* soundEngine)
    : _loadRequests(std::move(loadRequests))
    , _soundEngine(soundEngine)
{
}

void KSAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    const size_t total = _loadRequests.size();
    if (total > 0) {
        // Each file adds 1/total whether or not it loads, so 4 files step 0.25, 0.5, 0.75, 1.0.
        const float increment = 1.0f / static_cast<float>(total);
        for (const KSBufferLoadRequest& request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId, request.filePath);
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    // Set exactly to 1 to absorb float rounding, including for an empty list.
    _soundEngine->setAsynchLoadProgress(1.0f);
    KSNotificationCenter::defaultCenter()->postNotification(kKSN_AsynchLoadComplete);
}

} // namespace kaze
