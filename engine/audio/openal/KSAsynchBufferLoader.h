#pragma once

#include "audio/KSBufferLoadRequest.h"
#include "audio/openal/KSOperationQueue.h"

#include <vector>

namespace kaze {

class KSSoundEngine;

// Loads a list of files into sound buffers on an operation queue's thread, keeping the engine's
// progress up to date, then posts "kKSN_AsynchLoadComplete" from that thread. The engine waits
// for its loaders before it goes away, so the loader does not keep it alive.
class KSAsynchBufferLoader : public KSOperation
{
public:
    KSAsynchBufferLoader(std::vector<KSBufferLoadRequest> loadRequests, KSSoundEngine* soundEngine);
    void main() override;

private:
    std::vector<KSBufferLoadRequest> _loadRequests;
    KSSoundEngine* _soundEngine;
};

} // namespace kaze
